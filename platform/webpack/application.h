// The application: sessions tracked in the URL, each with its form; one request of a session at a
// time; the reaper of idle sessions; the road of one request from its path and body to the page.
//
// URLs: the start address (the script name, or "/" under it) opens a new session;
// <script>/<ExecCmd>/<track>/<session id> serves one. The track is the number of the session's
// last page; a post that carries another one comes from an older page and is not applied.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/webpack/app_form.h"
#include "platform/webpack/server_controller_base.h"

namespace natalfit::platform::webpack {

inline constexpr const char* kSessionNotFoundText = "Session not found. Session may have expired.";
inline constexpr const char* kResyncWarningText =
    "This page was out of date, so what you entered there was not applied. The current page is "
    "shown again.";

using TClock = std::function<std::chrono::steady_clock::time_point()>;
using TFormFactory = std::function<std::unique_ptr<TIWAppForm>()>;

inline constexpr const char* kServiceBusyText =
    "Too many visitors at the moment. Please try again in a minute.";
// The Retry-After of the busy answer: the reaper's default sweep.
inline constexpr int kServiceBusyRetrySeconds = 60;

struct TApplicationOptions {
  TClock Clock;  // steady_clock::now when empty
  std::chrono::milliseconds ReaperInterval{std::chrono::minutes(1)};
  bool StartReaper = true;  // tests may sweep by hand with ReapIdleSessions
  // Live sessions at most; 0 for no cap. Past it a new visitor gets 503 with Retry-After, and
  // the live sessions go on as before.
  std::size_t MaxSessions = 0;
  // Replaces the controller's SessionTimeout minutes when not zero.
  std::chrono::milliseconds SessionTimeout{0};
  // How long Stop waits for a request still being served before it leaves that session.
  std::chrono::milliseconds StopWait{std::chrono::seconds(2)};
};

class TIWSession {
 public:
  explicit TIWSession(std::string id) : id_(std::move(id)) {}
  const std::string& Id() const { return id_; }
  TIWAppForm* Form() const { return form_.get(); }

  // The application's own object for this session (set by OnNewSession).
  std::unique_ptr<TIWUserSessionBase> Data;

 private:
  friend class TIWApplication;
  std::string id_;
  std::mutex busy_;  // held while a request or the reaper works on the session
  std::chrono::steady_clock::time_point last_access_;
  std::unique_ptr<TIWAppForm> form_;
  std::uint64_t track_ = 0;
  bool created_ = false;  // the form's OnCreate completed, so its OnDestroy is due
};

struct TRequest {
  std::string Method;
  std::string ScriptName;
  std::string Path;
  std::string ContentType;
  std::string Body;
};

struct TResponse {
  int Status = 200;
  std::string Reason = "OK";
  std::vector<std::pair<std::string, std::string>> Headers;
  std::string Body;
  std::string LogPath;  // the path as the host may log it: never a session identifier
};

class TIWApplication {
 public:
  TIWApplication(TFormFactory form_factory, std::unique_ptr<TIWServerControllerBase> controller,
                 TApplicationOptions options = {});
  // Stop().
  ~TIWApplication();
  TIWApplication(const TIWApplication&) = delete;
  TIWApplication& operator=(const TIWApplication&) = delete;

  const TIWServerControllerBase& Controller() const { return *controller_; }

  TResponse Handle(const TRequest& request);

  // Destroys, with their forms, the sessions idle for SessionTimeout minutes or more; a session
  // that is being served is skipped. What they freed goes back to the system. Returns how many
  // were destroyed.
  std::size_t ReapIdleSessions();
  std::size_t SessionCount() const;

  // Stops and joins the reaper, then destroys every session, waiting up to StopWait for requests
  // still being served; a session whose request is still running then is left to it. Idempotent.
  void Stop();

 private:
  TResponse NewSession(const TRequest& request);
  TResponse ServeSession(const TRequest& request, std::uint64_t track, const std::string& id);
  TResponse RenderForm(TIWSession& session, const std::string& script_name, std::vector<std::string> alerts);
  void DestroySession(TIWSession& session);
  void ReaperLoop();

  TFormFactory form_factory_;
  std::unique_ptr<TIWServerControllerBase> controller_;
  TClock clock_;
  std::chrono::milliseconds reaper_interval_;
  std::size_t max_sessions_;
  std::chrono::milliseconds session_timeout_;
  std::chrono::milliseconds stop_wait_;

  mutable std::mutex sessions_mutex_;
  std::map<std::string, std::shared_ptr<TIWSession>> sessions_;
  std::size_t starting_ = 0;  // sessions being made, counted against the cap

  std::mutex stop_mutex_;
  std::condition_variable stop_signal_;
  bool stopping_ = false;
  bool stopped_ = false;
  std::thread reaper_;
};

// A new session identifier: 128 bits from the operating system's secure random source, as 32
// lower-case hexadecimal digits. Raises std::system_error when the source fails.
std::string NewSessionId();

}  // namespace natalfit::platform::webpack
