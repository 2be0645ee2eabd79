// Part of bench/load: holds COUNT connections to 127.0.0.1:PORT with unfinished requests for
// SECONDS, from loopback source addresses 127.0.0.2, 127.0.0.3 ... with PER_ADDRESS connections
// each, and opens a new one whenever the server closes one (as a client that tries to stall the
// server would). MODE says what each connection sends:
//   head     a request head that never ends (the default)
//   trickle  a POST head declaring a 1,000-byte body, then one byte of it every 5 seconds
//   missing  a POST head declaring a 1,000,000-byte body, and nothing of it
// Connections are opened without blocking, so that a server that stops accepting does not slow
// the others down. Prints one line a second with how many are open, and at the end how many it
// opened and how many the server closed.
//
//   load_idle PORT COUNT PER_ADDRESS SECONDS [MODE]
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Held {
  int fd = -1;
  bool connected = false;
  Clock::time_point next_byte;
};

int Open(std::uint16_t port, unsigned address_index) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  sockaddr_in from{};
  from.sin_family = AF_INET;
  from.sin_addr.s_addr = htonl(0x7F000002u + address_index);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: %s PORT COUNT PER_ADDRESS SECONDS [head|trickle|missing]\n", argv[0]);
    return 2;
  }
  const auto port = static_cast<std::uint16_t>(std::atoi(argv[1]));
  const unsigned count = static_cast<unsigned>(std::atoi(argv[2]));
  const unsigned per_address = static_cast<unsigned>(std::max(1, std::atoi(argv[3])));
  const int seconds = std::atoi(argv[4]);
  const std::string mode = argc == 6 ? argv[5] : "head";
  std::string head;
  if (mode == "head") {
    head = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: idle\r\n";
  } else if (mode == "trickle" || mode == "missing") {
    head = "POST /EXEC/1/0 HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: idle\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           std::string(mode == "trickle" ? "1000" : "1000000") + "\r\n\r\n";
  } else {
    std::fprintf(stderr, "%s: unknown mode \"%s\"\n", argv[0], mode.c_str());
    return 2;
  }
  const bool trickle = mode == "trickle";

  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);

  std::vector<Held> held(count);
  unsigned long opened = 0;
  unsigned long closed_by_server = 0;
  unsigned long failed = 0;
  const auto start = Clock::now();
  auto next_report = start;
  auto close_one = [&](Held& h, bool by_server) {
    ::close(h.fd);
    h = Held{};
    if (by_server) ++closed_by_server;
  };
  for (;;) {
    const auto now = Clock::now();
    if (now - start >= std::chrono::seconds(seconds)) break;
    for (unsigned i = 0; i < count; ++i) {
      if (held[i].fd >= 0) continue;
      held[i].fd = Open(port, i / per_address);
      (held[i].fd >= 0 ? opened : failed) += 1;
    }
    std::vector<pollfd> polls;
    for (const Held& h : held) polls.push_back({h.fd, static_cast<short>(h.connected ? POLLIN : POLLOUT), 0});
    ::poll(polls.data(), polls.size(), 100);
    const auto after = Clock::now();
    for (unsigned i = 0; i < count; ++i) {
      Held& h = held[i];
      if (h.fd < 0) continue;
      const short events = polls[i].revents;
      if (!h.connected) {
        if ((events & (POLLERR | POLLHUP)) != 0) {
          close_one(h, true);
        } else if ((events & POLLOUT) != 0) {
          h.connected = true;
          h.next_byte = after + std::chrono::seconds(5);
          if (::send(h.fd, head.data(), head.size(), MSG_NOSIGNAL) < 0) close_one(h, true);
        }
        continue;
      }
      if ((events & (POLLIN | POLLHUP | POLLERR)) != 0) {
        char buffer[4096];
        if (::recv(h.fd, buffer, sizeof buffer, MSG_DONTWAIT) <= 0) {
          close_one(h, true);
          continue;
        }
      }
      if (trickle && after >= h.next_byte) {
        h.next_byte = after + std::chrono::seconds(5);
        if (::send(h.fd, "x", 1, MSG_NOSIGNAL) < 0) close_one(h, true);
      }
    }
    if (now >= next_report) {
      unsigned open_now = 0;
      for (const Held& h : held) open_now += h.fd >= 0 && h.connected;
      std::printf("idle: %u connections open\n", open_now);
      std::fflush(stdout);
      next_report += std::chrono::seconds(1);
    }
  }
  unsigned open_now = 0;
  for (Held& h : held) {
    open_now += h.fd >= 0 && h.connected;
    if (h.fd >= 0) ::close(h.fd);
  }
  std::printf("idle: done: %u open at the end, %lu opened, %lu closed by the server, %lu failed to open\n", open_now,
              opened, closed_by_server, failed);
  return 0;
}
