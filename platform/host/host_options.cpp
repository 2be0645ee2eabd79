/*
 * Turns the command line into a HostOptions and supplies the usage text. ParseHostOptions starts
 * from the struct's defaults, walks the arguments once and overwrites a field for each option, so
 * the last of several repeats wins. Numbers go through ParseNumber, which checks their range
 * before they are narrowed to the field's type. The first bad argument ends the parse with a
 * UsageError, and no partly filled options are returned.
 */
#include "platform/host/host_options.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>
#include <thread>

namespace natalfit::platform::host {
namespace {

// Accepts decimal digits only, with both bounds inclusive. from_chars takes no leading blank or
// plus sign, and for an unsigned type no minus sign either.
unsigned long ParseNumber(const std::string& name, const std::string& text, unsigned long max,
                          unsigned long min = 0) {
  unsigned long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check rejects trailing text: "80x" parses as 80 but stops at the x. A number too big
  // for unsigned long is reported through ec, and one that fits is then held to min and max.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > max || value < min) {
    throw UsageError("--" + name + " needs a whole number from " + std::to_string(min) + " to " +
                     std::to_string(max) + ", not \"" + text + "\"");
  }
  return value;
}

}  // namespace

HostOptions ParseHostOptions(const std::vector<std::string>& args, const std::string& default_extension) {
  HostOptions o;
  o.extension = default_extension;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    if (arg == "--help" || arg == "-h") {
      // Parsing goes on after --help, so a bad argument later in the line still raises UsageError.
      o.help = true;
      continue;
    }
    if (arg.rfind("--", 0) != 0) throw UsageError("unexpected argument \"" + arg + "\"");
    std::string name = arg.substr(2);
    std::optional<std::string> value;
    // Only the first '=' splits, so "--extension=/a=b" gives the path "/a=b". With "--port=" the
    // value is present but empty, which ParseNumber rejects, and the next argument is not taken in
    // its place.
    if (const std::size_t eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    // Each name here needs its own branch in the chain below, except "extension", which the final
    // else handles. A name added only here would have its value stored as the extension path.
    static constexpr const char* kNames[] = {"bind",         "port",           "threads",      "extension",
                                             "max-connections", "max-per-client", "head-timeout", "max-sessions",
                                             "session-timeout", "max-sessions-per-client", "request-timeout",
                                             "min-rate"};
    if (std::find(std::begin(kNames), std::end(kNames), name) == std::end(kNames)) {
      throw UsageError("unknown option \"" + arg + "\"");
    }
    if (!value) {
      if (i + 1 >= args.size()) throw UsageError("--" + name + " needs a value");
      // The next argument is taken as it stands, even when it begins with "--", and the increment
      // keeps the loop from reading it again as an option.
      value = args[++i];
    }
    if (name == "bind") {
      if (value->empty()) throw UsageError("--bind needs an address");
      o.bind = *value;
    } else if (name == "port") {
      // The maximum of 65535 is what makes the cast to 16 bits lossless.
      o.port = static_cast<std::uint16_t>(ParseNumber(name, *value, 65535));
    } else if (name == "threads") {
      o.threads = static_cast<unsigned>(ParseNumber(name, *value, 1024));
    } else if (name == "max-connections") {
      o.max_connections = static_cast<unsigned>(ParseNumber(name, *value, 1000000, 1));
    } else if (name == "max-per-client") {
      o.max_connections_per_client = static_cast<unsigned>(ParseNumber(name, *value, 1000000, 1));
    } else if (name == "head-timeout") {
      o.head_timeout = static_cast<unsigned>(ParseNumber(name, *value, 3600, 1));
    } else if (name == "request-timeout") {
      o.request_timeout = static_cast<unsigned>(ParseNumber(name, *value, 3600, 1));
    } else if (name == "min-rate") {
      o.min_rate = static_cast<unsigned>(ParseNumber(name, *value, 1000000));
    } else if (name == "max-sessions") {
      o.max_sessions = ParseNumber(name, *value, 100000000, 1);
    } else if (name == "session-timeout") {
      o.session_timeout = ParseNumber(name, *value, 86400, 1);
    } else if (name == "max-sessions-per-client") {
      o.max_sessions_per_client = ParseNumber(name, *value, 100000000, 1);
    } else {
      if (value->empty()) throw UsageError("--extension needs a path");
      o.extension = *value;
    }
  }
  // Covers both an absent --threads and an explicit 0. hardware_concurrency may return 0 when the
  // count is unknown, hence the floor of one.
  if (o.threads == 0) o.threads = std::max(1u, std::thread::hardware_concurrency());
  // Checked after the loop because --help may stand anywhere, and asking for help must work
  // without an extension.
  if (!o.help && o.extension.empty()) throw UsageError("--extension is required");
  return o;
}

// The defaults quoted in this text are literals, not read from HostOptions, so a changed default
// there has to be changed here too.
std::string HostUsage(const std::string& program) {
  return "usage: " + program +
         " [--bind ADDRESS] [--port N] [--threads N] [--extension PATH] [OPTION ...]\n"
         "Serves the web extension PATH over HTTP on ADDRESS:N (default 127.0.0.1:8080) with N worker\n"
         "threads (default: one per core). Stops on SIGINT or SIGTERM.\n"
         "  --max-connections N   connections at once, in all (default 4096)\n"
         "  --max-per-client N    connections at once from one client address (default 64)\n"
         "  --head-timeout S      seconds for a request head to arrive, and for a kept-alive\n"
         "                        connection to stay idle (default 10)\n"
         "  --request-timeout S   seconds for a whole request, head and body, from its first byte\n"
         "                        or the previous answer on a kept-alive connection (default 20)\n"
         "  --min-rate B          bytes a second a request must average after its first second;\n"
         "                        0 for no minimum (default 500)\n"
         "  --max-sessions N      live sessions at most; past it a new visitor is asked to come back\n"
         "                        later (default: the extension's, 40000 for natalfit)\n"
         "  --session-timeout S   seconds idle before a session ends (default: the extension's,\n"
         "                        600 for natalfit)\n"
         "  --max-sessions-per-client N\n"
         "                        live sessions at most from one client address (an IPv6 /64 counts\n"
         "                        as one); past it that address is asked to come back later (default:\n"
         "                        the extension's, a fortieth of --max-sessions for natalfit)\n";
}

}  // namespace natalfit::platform::host
