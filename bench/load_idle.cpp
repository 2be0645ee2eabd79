// Part of bench/load: holds COUNT connections to 127.0.0.1:PORT with unfinished request heads
// for SECONDS, from loopback source addresses 127.0.0.2, 127.0.0.3 ... with PER_ADDRESS
// connections each, and opens a new one whenever the server closes one (as a client that tries
// to stall the server would). Prints one line a second with how many are open, and at the end
// how many it opened and how many the server closed.
//
//   load_idle PORT COUNT PER_ADDRESS SECONDS
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int Open(std::uint16_t port, unsigned address_index) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in from{};
  from.sin_family = AF_INET;
  from.sin_addr.s_addr = htonl(0x7F000002u + address_index);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  static const char kHead[] = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: idle\r\n";
  if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 ||
      ::send(fd, kHead, sizeof kHead - 1, MSG_NOSIGNAL) < 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s PORT COUNT PER_ADDRESS SECONDS\n", argv[0]);
    return 2;
  }
  const auto port = static_cast<std::uint16_t>(std::atoi(argv[1]));
  const unsigned count = static_cast<unsigned>(std::atoi(argv[2]));
  const unsigned per_address = static_cast<unsigned>(std::max(1, std::atoi(argv[3])));
  const int seconds = std::atoi(argv[4]);

  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);

  std::vector<int> fds(count, -1);
  unsigned long opened = 0;
  unsigned long closed_by_server = 0;
  unsigned long failed = 0;
  const auto start = std::chrono::steady_clock::now();
  auto next_report = start;
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    if (now - start >= std::chrono::seconds(seconds)) break;
    for (unsigned i = 0; i < count; ++i) {
      if (fds[i] >= 0) continue;
      fds[i] = Open(port, i / per_address);
      (fds[i] >= 0 ? opened : failed) += 1;
    }
    std::vector<pollfd> polls;
    for (const int fd : fds) polls.push_back({fd, POLLIN, 0});
    ::poll(polls.data(), polls.size(), 100);
    for (unsigned i = 0; i < count; ++i) {
      if (fds[i] < 0 || (polls[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      char buffer[4096];
      if (::recv(fds[i], buffer, sizeof buffer, MSG_DONTWAIT) <= 0) {
        ::close(fds[i]);
        fds[i] = -1;
        ++closed_by_server;
      }
    }
    if (now >= next_report) {
      unsigned open_now = 0;
      for (const int fd : fds) open_now += fd >= 0;
      std::printf("idle: %u connections open\n", open_now);
      std::fflush(stdout);
      next_report += std::chrono::seconds(1);
    }
  }
  unsigned open_now = 0;
  for (const int fd : fds) {
    open_now += fd >= 0;
    if (fd >= 0) ::close(fd);
  }
  std::printf("idle: done: %u open at the end, %lu opened, %lu closed by the server, %lu failed to open\n", open_now,
              opened, closed_by_server, failed);
  return 0;
}
