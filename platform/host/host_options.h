// The host program's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace natalfit::platform::host {

struct HostOptions {
  std::string bind = "127.0.0.1";
  std::uint16_t port = 8080;  // 0 takes a free port
  unsigned threads = 0;       // worker threads; 0 means one per core
  std::string extension;      // path of the extension library
  unsigned max_connections = 4096;
  unsigned max_connections_per_client = 64;
  unsigned head_timeout = 10;  // seconds
  unsigned request_timeout = 20;  // seconds
  unsigned min_rate = 500;        // bytes a second
  // Handed to the extension through the environment (extension::kMaxSessionsVariable and
  // kSessionTimeoutVariable) when given; the extension has its own defaults.
  std::optional<unsigned long> max_sessions;
  std::optional<unsigned long> session_timeout;  // seconds
  std::optional<unsigned long> max_sessions_per_client;  // extension::kMaxSessionsPerClientVariable
  bool help = false;
};


class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses --bind ADDRESS, --port N, --threads N, --extension PATH, --max-connections N,
// --max-per-client N, --head-timeout SECONDS, --request-timeout SECONDS, --min-rate BYTES, --max-sessions N,
// --session-timeout SECONDS, --max-sessions-per-client N (each
// also as --name=value) and --help. `default_extension` is used when --extension is not given; an empty one makes the
// option required. Raises UsageError with a message for anything else.
HostOptions ParseHostOptions(const std::vector<std::string>& args, const std::string& default_extension);

std::string HostUsage(const std::string& program);

}  // namespace natalfit::platform::host
