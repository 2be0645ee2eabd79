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
  bool help = false;
};

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses --bind ADDRESS, --port N, --threads N, --extension PATH (each also as --name=value) and
// --help. `default_extension` is used when --extension is not given; an empty one makes the
// option required. Raises UsageError with a message for anything else.
HostOptions ParseHostOptions(const std::vector<std::string>& args, const std::string& default_extension);

std::string HostUsage(const std::string& program);

}  // namespace natalfit::platform::host
