// The HTTP server: libmicrohttpd with a pool of worker threads, each request handed whole (its
// body read first, up to a limit) to the extension through a request block, one log line per
// request. It serves nothing but the extension.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/extension/extension_interface.h"

struct MHD_Daemon;

namespace natalfit::platform::host {

// Bodies beyond this are refused before they reach the extension.
inline constexpr std::size_t kMaxRequestBody = 1024 * 1024;
// Responses beyond this are replaced by an error.
inline constexpr std::size_t kMaxResponseBody = 64 * 1024 * 1024;

// Receives each log line, without its line end.
using LogSink = std::function<void(const std::string& line)>;

// One request's log line: "<UTC time> <method> <path> <status> <milliseconds>ms". Bytes outside
// printable ASCII become '?', and the path is cut to 100 characters.
std::string FormatLogLine(std::chrono::system_clock::time_point when, const std::string& method,
                          const std::string& path, unsigned status, std::chrono::steady_clock::duration took);

class HttpHost {
 public:
  struct Settings {
    std::string bind = "127.0.0.1";
    std::uint16_t port = 8080;
    unsigned threads = 1;
  };

  HttpHost(extension::HttpExtensionProcFn proc, Settings settings, LogSink log);
  // Stop().
  ~HttpHost();
  HttpHost(const HttpHost&) = delete;
  HttpHost& operator=(const HttpHost&) = delete;

  // Starts listening; raises std::runtime_error when the address is not valid or cannot be bound.
  void Start();
  // The port listened on (the one taken when 0 was asked for).
  std::uint16_t Port() const { return port_; }
  // Stops accepting, finishes the requests in progress and closes every connection. Idempotent.
  void Stop();

  struct Exchange;

 private:
  friend struct HostCallbacks;

  void Log(const Exchange& x, unsigned status, const std::string& method, const std::string& path);

  extension::HttpExtensionProcFn proc_;
  Settings settings_;
  LogSink log_;
  MHD_Daemon* daemon_ = nullptr;
  std::uint16_t port_ = 0;
};

}  // namespace natalfit::platform::host
