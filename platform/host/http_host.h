// The HTTP server: libmicrohttpd's epoll loop with a pool of worker threads, each request handed
// whole (its body read first, up to a limit) to the extension through a request block, one log
// line per request. It serves nothing but the extension.
//
// One client must not be able to stall or exhaust it: connections are limited in total and per
// client address, a request head must arrive within a short time of the connection opening (or
// of the previous answer on a kept-alive connection), the whole request within a longer one and
// at a minimum rate, the longest-waiting unfinished requests give way to newcomers when every
// connection is taken, and malformed requests, or requests that could be read two ways, are
// refused (400, or 501 for a transfer coding it does not decode) before the extension sees them. Every answer, the library's own error pages included, carries a
// content type, Cache-Control: no-store and headers that forbid framing and content sniffing.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/extension/extension_interface.h"

struct MHD_Connection;
struct MHD_Daemon;
struct MHD_Response;

namespace natalfit::platform::host {

// Bodies beyond this are refused before they reach the extension.
inline constexpr std::size_t kMaxRequestBody = 1024 * 1024;
// Responses beyond this are replaced by an error.
inline constexpr std::size_t kMaxResponseBody = 64 * 1024 * 1024;

// Headers that every answer carries unless it sets them itself.
inline constexpr const char* kFrameOptions = "DENY";
inline constexpr const char* kSecurityPolicy = "frame-ancestors 'none'";
inline constexpr const char* kContentTypeOptions = "nosniff";

// What the host does before a socket is shut down, and the C library's shutdown itself.
void BeforeShutdown(int fd, int how);
int RealShutdown(int fd, int how);

// Tells the connection's watch that an answer is queued: the request has no deadline any more.
void NoteAnswer(MHD_Connection* connection);

// How many connections the library may hold beyond the limit, while those that give way to
// newcomers close; each needs a descriptor.
inline unsigned ConnectionsInPassing(unsigned max_connections) { return 16 + max_connections / 16; }

// Adds to an answer the headers above, a content type and Cache-Control: no-store where it has
// none of its own.
void AddDefaultHeaders(MHD_Response* response);

inline constexpr std::chrono::seconds kLibraryMessageQuiet{10};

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
    unsigned max_connections = 4096;
    unsigned max_connections_per_client = 64;
    // Seconds for a request head to arrive; also how long a kept-alive connection may stay idle.
    unsigned head_timeout = 10;
    // Seconds for the whole request, head and body, from its first byte (from the previous answer
    // on a kept-alive connection), and the bytes a second it must average after its first second;
    // 0 for none.
    unsigned request_timeout = 20;
    unsigned min_rate = 500;
    // Seconds without any traffic while a request body arrives or an answer is sent.
    unsigned idle_timeout = 30;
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
  struct Watch;

 private:
  friend struct HostCallbacks;

  void Log(const Exchange& x, unsigned status, const std::string& method, const std::string& path);

 public:
  // One request's log line, for those answered outside a request's callbacks.
  void LogLine(std::chrono::system_clock::time_point arrived, std::chrono::steady_clock::time_point started,
               unsigned status, const std::string& method, const std::string& path);

 private:
  // One of the library's own messages. Each kind is logged at most once in kLibraryMessageQuiet,
  // with how many were left out, so that a flood of refused connections cannot flood the log.
  void LibraryMessage(const char* format, const std::string& text);

  struct MessageKind {
    std::chrono::steady_clock::time_point last;
    unsigned long left_out = 0;
  };
  std::mutex library_messages_mutex_;
  std::map<const char*, MessageKind> library_messages_;

  extension::HttpExtensionProcFn proc_;
  Settings settings_;
  LogSink log_;
  MHD_Daemon* daemon_ = nullptr;
  std::unique_ptr<Watch> watch_;
  std::uint16_t port_ = 0;
};

}  // namespace natalfit::platform::host
