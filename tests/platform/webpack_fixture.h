// A fake request block over in-memory callbacks, and a small form with one control of each kind,
// for driving the web pack without sockets.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <string>

#include "platform/extension/extension_interface.h"
#include "platform/webpack/application.h"
#include "platform/webpack/extension_application.h"

namespace natalfit::platform::webpack::testing {

namespace ext = extension;

// One request through ServeBlock or HandleExtensionRequest, and what came back.
struct FakeExchange {
  std::string method = "GET";
  std::string path = "/";
  std::string content_type;
  std::string body;
  std::string script_name;
  std::string remote_addr;  // REMOTE_ADDR; unknown to the block when empty
  std::uint32_t available_limit = UINT32_MAX;  // body bytes handed over in the block itself
  std::uint32_t total_bytes_override = 0;      // claimed body size, when not 0

  std::string status;
  std::string headers;
  std::string response;
  std::uint32_t result = 0;
  std::size_t read_client_calls = 0;
  ext::ExtensionControlBlock block{};

  std::uint32_t Serve(TIWApplication& app);
  std::uint32_t ServeGlobal();
  int StatusCode() const { return status.empty() ? 0 : std::stoi(status); }
  // The body beyond what the block holds, for ReadClient.
  bool ReadMore(void* buffer, std::uint32_t* size);

 private:
  void Prepare();
  std::size_t read_offset_ = 0;
};

inline FakeExchange Get(TIWApplication& app, const std::string& path, const std::string& from = "") {
  FakeExchange x;
  x.path = path;
  x.remote_addr = from;
  x.Serve(app);
  return x;
}

inline FakeExchange Post(TIWApplication& app, const std::string& path, const std::string& body,
                         const std::string& from = "") {
  FakeExchange x;
  x.method = "POST";
  x.path = path;
  x.content_type = "application/x-www-form-urlencoded";
  x.body = body;
  x.remote_addr = from;
  x.Serve(app);
  return x;
}

// The form's action path of a rendered page ("/EXEC/<track>/<id>"), "" when there is none.
std::string ActionOf(const std::string& page);

// What the test form reports to the test.
struct FormLog {
  std::atomic<int> created{0};
  std::atomic<int> destroyed{0};
  std::atomic<int> clicks{0};
  std::atomic<int> changes{0};
  std::mutex mutex;
  std::condition_variable changed;
  // While set, a click blocks until `release` is set.
  bool hold_clicks = false;
  bool inside_click = false;
  bool release = false;
  void NotifyDestroyed();
};

class TestForm : public TIWAppForm {
 public:
  explicit TestForm(FormLog& log);

  TIWEdit* NameEdit;
  TIWComboBox* Choice;
  TIWLabel* Result;
  TIWButton* Go;
  TIWButton* Fail;
  TIWRectangle* Heading;
  TIWURL* Link;
};

// A settable clock for the reaper.
class FakeClock {
 public:
  TClock Clock() {
    return [this] { return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(now_.load())); };
  }
  void Advance(std::chrono::nanoseconds d) { now_ += d.count(); }

 private:
  std::atomic<std::int64_t> now_{0};
};

std::unique_ptr<TIWServerControllerBase> TestController();

}  // namespace natalfit::platform::webpack::testing
