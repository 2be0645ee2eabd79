// A minimal HTTP/1.1 client over loopback for the host's tests: one raw request per connection.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>

namespace natalfit::platform::host::testing {

struct HttpReply {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case; the last of a repeated one
  int cache_control_count = 0;
  std::string body;
};

// Sends `request` as it stands to 127.0.0.1:port (from `source`, as Connection) and reads the
// reply until the server closes the connection (requests should say "Connection: close"). status
// stays 0 when nothing came back.
HttpReply Exchange(std::uint16_t port, const std::string& request, const char* source = "127.0.0.1");

// A GET or POST with Connection: close.
HttpReply Request(std::uint16_t port, const std::string& method, const std::string& target,
                  const std::string& body = "", const std::string& extra_headers = "",
                  const char* source = "127.0.0.1");

// A connection to 127.0.0.1:port from the loopback address `source` (any of 127.0.0.0/8, so
// that tests can be several clients), or to [::1]:port from "::1"; closed when it goes.
class Connection {
 public:
  Connection(std::uint16_t port, const char* source = "127.0.0.1");
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool Ok() const { return fd_ >= 0; }
  bool Send(const std::string& data);
  // What arrives until the server closes the connection or `wait` passes; `closed` tells which.
  std::string Read(std::chrono::milliseconds wait, bool* closed = nullptr);
  void Close();

 private:
  int fd_ = -1;
};

HttpReply ParseReply(const std::string& raw);

}  // namespace natalfit::platform::host::testing
