// The server controller base: the application's settings and its hook for new sessions.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace natalfit::platform::webpack {

// The session identifier travels in the URL (the only tracking there is: no cookies).
enum class TSessionTrackingMethod { tmURL };
// An exception raised in a handler is shown to the visitor as a JavaScript alert.
enum class TExceptionDisplayMode { smAlert };
enum class TComInitialization { ciNone };
enum class TDestinationDevice { ddWeb };

// A set of browsers. Kept as configured, but every user agent is served: the names are of
// browsers no one runs any more.
enum TBrowser : std::uint32_t { brIE = 1, brNetscape6 = 2 };
using TBrowsers = std::uint32_t;

// What an application keeps per session besides its form.
class TIWUserSessionBase {
 public:
  virtual ~TIWUserSessionBase() = default;
};

class TIWSession;

class TIWServerControllerBase {
 public:
  virtual ~TIWServerControllerBase() = default;

  std::string AppName;
  std::string Description;
  TSessionTrackingMethod SessionTrackingMethod = TSessionTrackingMethod::tmURL;
  int SessionTimeout = 10;  // minutes idle before a session is destroyed
  std::string ExecCmd = "EXEC";
  TExceptionDisplayMode ExceptionDisplayMode = TExceptionDisplayMode::smAlert;
  TBrowsers SupportedBrowsers = 0;
  bool HistoryEnabled = false;
  bool RestrictIPs = false;
  bool ShowResyncWarning = true;
  TComInitialization ComInitialization = TComInitialization::ciNone;
  TDestinationDevice DestinationDevice = TDestinationDevice::ddWeb;
  int Port = 0;
  int SSLPort = 0;

  // Runs for every new session, before its form is made.
  std::function<void(TIWSession& session)> OnNewSession;
};

}  // namespace natalfit::platform::webpack
