/*
 * Turns host environment variables into application options and brings the service up and down.
 * Settings are read and the data directory checked before the units are initialised, and the
 * application starts last. A failure comes back to the caller as text, whether a check reported it
 * or a standard exception carried it.
 */
#include "web/service.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>

#include "events/pair_series.h"
#include "events/portfolio.h"
#include "platform/extension/extension_interface.h"
#include "platform/webpack/extension_application.h"
#include "web/data_dir.h"
#include "web/main_form.h"
#include "web/server_controller.h"

namespace natalfit::web {

namespace wp = platform::webpack;
namespace ext = platform::extension;

namespace {

class SettingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The environment variable's whole number, nothing when it is not set.
std::optional<unsigned long> NumberSetting(const char* variable, unsigned long max) {
  const char* text = std::getenv(variable);
  // A variable set to an empty string counts as unset, so the caller's default applies.
  if (text == nullptr || *text == '\0') return std::nullopt;
  const std::string_view s(text);
  unsigned long value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // Parsing must consume the whole text: "12x" stops early, " 12" and "+12" fail at once, and a
  // value too large for the type sets ec.
  if (ec != std::errc() || end != s.data() + s.size() || value < 1 || value > max) {
    throw SettingError(std::string(variable) + " needs a whole number from 1 to " + std::to_string(max) +
                       ", not \"" + std::string(s) + "\"");
  }
  return value;
}

wp::TApplicationOptions ApplicationOptions() {
  wp::TApplicationOptions options;
  options.MaxSessions = NumberSetting(ext::kMaxSessionsVariable, 100000000).value_or(kDefaultMaxSessions);
  // Needs MaxSessions set first. The division truncates, so 30 sessions would give 0; the lower
  // bound makes that 1.
  options.MaxSessionsPerClient = NumberSetting(ext::kMaxSessionsPerClientVariable, 100000000)
                                     .value_or(std::max<std::size_t>(1, options.MaxSessions / kDefaultSessionShareOfClient));
  if (const auto seconds = NumberSetting(ext::kSessionTimeoutVariable, 86400)) {
    // A time-out of 1 second brings the sweep interval down to at most 500 ms.
    options.SessionTimeout = std::chrono::seconds(*seconds);
    // A short time-out is swept often enough to end sessions near it.
    options.ReaperInterval = std::min<std::chrono::milliseconds>(options.ReaperInterval, options.SessionTimeout / 2);
  }
  return options;
}

}  // namespace

std::string StartService() {
  try {
    const wp::TApplicationOptions options = ApplicationOptions();
    // This message is returned as it stands, without the prefix that exceptions get below.
    if (std::string missing = CheckDataDir(FixedDataDir()); !missing.empty()) return missing;
    events::InitPlanetarySeries();
    events::InitPortfolio();
    wp::StartApplication([] { return std::make_unique<TformMain>(); }, std::make_unique<TIWServerController>(),
                         options);
    return "";
  } catch (const std::exception& e) {
    return std::string("the service could not start: ") + e.what();
  }
}

void StopService() {
  wp::StopApplication();
  events::FinishPortfolio();
}

}  // namespace natalfit::web
