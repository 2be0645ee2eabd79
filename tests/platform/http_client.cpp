/*
 * Opens a TCP connection to a loopback server, sends raw request text and splits what comes back
 * into status, headers and body. Request builds the text and hands it to Exchange, which connects,
 * sends, reads until the server closes or time runs out, and passes the bytes to ParseReply. The
 * socket descriptor is the state that Connection's methods share: -1 means not connected, and
 * sending and reading then do nothing.
 */
#include "tests/platform/http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

namespace natalfit::platform::host::testing {

Connection::Connection(std::uint16_t port, const char* source) {
  // A colon marks an IPv6 address. It then serves as the destination and nothing is bound, whereas
  // an IPv4 source is bound first and the destination is fixed.
  if (std::strchr(source, ':') != nullptr) {
    fd_ = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in6 to{};
    to.sin6_family = AF_INET6;
    to.sin6_port = htons(port);
    if (fd_ >= 0 && (::inet_pton(AF_INET6, source, &to.sin6_addr) != 1 ||
                     ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)) {
      Close();
    }
    return;
  }
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return;
  sockaddr_in from{};
  from.sin_family = AF_INET;
  ::inet_pton(AF_INET, source, &from.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in `from` is left at 0, so the system picks a free one and only the address is chosen
  // here.
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    Close();
  }
}

Connection::~Connection() { Close(); }

void Connection::Close() {
  if (fd_ >= 0) ::close(fd_);
  // Resetting to -1 lets the destructor run after an explicit Close without closing a reused
  // descriptor number.
  fd_ = -1;
}

bool Connection::Send(const std::string& data) {
  std::size_t sent = 0;
  while (fd_ >= 0 && sent < data.size()) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a closed
    // peer into an error return instead of a SIGPIPE that would end the test process.
    const ssize_t n = ::send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return fd_ >= 0;
}

std::string Connection::Read(std::chrono::milliseconds wait, bool* closed) {
  std::string raw;
  if (closed != nullptr) *closed = false;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (fd_ >= 0) {
    // Each round waits only for what is left of the one deadline, so a server that trickles bytes
    // cannot prolong the read.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[8192];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    // A receive error, such as a reset, counts as closed just like an orderly end.
    if (n <= 0) {
      if (closed != nullptr) *closed = true;
      break;
    }
    raw.append(buffer, static_cast<std::size_t>(n));
  }
  return raw;
}

HttpReply ParseReply(const std::string& raw) {
  HttpReply reply;
  const std::size_t head_end = raw.find("\r\n\r\n");
  if (raw.rfind("HTTP/1.", 0) != 0 || head_end == std::string::npos) return reply;
  // In "HTTP/1.1 200 OK" the code starts at offset 9, giving 200.
  reply.status = std::stoi(raw.substr(9, 3));
  std::size_t line = raw.find("\r\n") + 2;
  while (line < head_end) {
    const std::size_t end = raw.find("\r\n", line);
    const std::string header = raw.substr(line, end - line);
    const std::size_t colon = header.find(':');
    std::string name = header.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string value = colon == std::string::npos ? "" : header.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    // The map keeps only the last of repeated headers, so this count is what reveals a duplicate.
    if (name == "cache-control") ++reply.cache_control_count;
    reply.headers[name] = value;
    line = end + 2;
  }
  reply.body = raw.substr(head_end + 4);
  return reply;
}

HttpReply Exchange(std::uint16_t port, const std::string& request, const char* source) {
  Connection c(port, source);
  if (!c.Ok()) return {};
  c.Send(request);
  return ParseReply(c.Read(std::chrono::seconds(60)));
}

HttpReply Request(std::uint16_t port, const std::string& method, const std::string& target, const std::string& body,
                  const std::string& extra_headers, const char* source) {
  // Each line in `extra_headers` must bring its own "\r\n", since the next header or the blank
  // line follows directly.
  std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + extra_headers;
  if (method == "POST") request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  request += "\r\n" + body;
  return Exchange(port, request, source);
}

}  // namespace natalfit::platform::host::testing
