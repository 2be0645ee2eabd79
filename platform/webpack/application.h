// The application: sessions tracked in the URL, each with its form; one request of a session at a
// time (another one waits its turn); live sessions capped in all and per client address; the
// reaper of idle sessions; the road of one request from its path and body to the page.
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
#include <string_view>
#include <thread>
#include <unordered_map>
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
// Past its own share of sessions, a client address is asked to come back once the reaper has
// ended some of its idle ones (429 with the same Retry-After).
inline constexpr const char* kTooManySessionsText =
    "Too many sessions from your address at the moment. Please try again in a few minutes.";
// A request that waited the whole BusyWait for its session's previous request (503).
inline constexpr const char* kSessionBusyText =
    "Your previous request is still being served. Please try again in a moment.";
inline constexpr int kSessionBusyRetrySeconds = 5;

struct TApplicationOptions {
  TClock Clock;  // steady_clock::now when empty
  std::chrono::milliseconds ReaperInterval{std::chrono::minutes(1)};
  bool StartReaper = true;  // tests may sweep by hand with ReapIdleSessions
  // Live sessions at most; 0 for no cap. Past it a new visitor gets 503 with Retry-After, and
  // the live sessions go on as before.
  std::size_t MaxSessions = 0;
  // Live sessions at most from one client (SessionClientKey of the request's address); 0 for no
  // cap. Past it that client gets 429 with Retry-After, and everyone else is served as before.
  std::size_t MaxSessionsPerClient = 0;
  // How long a request waits while another request of its session is being served, before it
  // gets the busy answer (503 with Retry-After) instead of its page.
  std::chrono::milliseconds BusyWait{std::chrono::seconds(5)};
  // Replaces the controller's SessionTimeout minutes when not zero.
  std::chrono::milliseconds SessionTimeout{0};
  // How long Stop waits for a request still being served before it leaves that session.
  std::chrono::milliseconds StopWait{std::chrono::seconds(2)};
};

// The lock that one request (or the reaper) holds while it works on a session: try_lock for
// those that never wait, try_lock_for for a request that waits its turn. Built on a condition
// variable rather than std::timed_mutex, whose timed wait (pthread_mutex_clocklock) the thread
// sanitizer does not see.
class TSessionLock {
 public:
  bool try_lock() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (held_) return false;
    held_ = true;
    return true;
  }
  template <class Rep, class Period>
  bool try_lock_for(const std::chrono::duration<Rep, Period>& wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!free_.wait_for(lock, wait, [this] { return !held_; })) return false;
    held_ = true;
    return true;
  }
  void lock() {
    std::unique_lock<std::mutex> lock(mutex_);
    free_.wait(lock, [this] { return !held_; });
    held_ = true;
  }
  void unlock() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      held_ = false;
    }
    free_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable free_;
  bool held_ = false;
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
  TSessionLock busy_;       // held while a request or the reaper works on the session
  std::string client_;      // SessionClientKey of the address that opened it
  bool ended_ = false;      // destroyed: a request that waited for it finds no form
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
  std::string ClientAddress = "";  // the visitor's numeric IP address; "" when the server gives none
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
  // Uncounts one session of `client`; sessions_mutex_ is held.
  void ReleaseClientSlot(const std::string& client);
  void ReaperLoop();

  TFormFactory form_factory_;
  std::unique_ptr<TIWServerControllerBase> controller_;
  TClock clock_;
  std::chrono::milliseconds reaper_interval_;
  std::size_t max_sessions_;
  std::size_t max_sessions_per_client_;
  std::chrono::milliseconds busy_wait_;
  std::chrono::milliseconds session_timeout_;
  std::chrono::milliseconds stop_wait_;

  mutable std::mutex sessions_mutex_;
  std::map<std::string, std::shared_ptr<TIWSession>> sessions_;
  std::size_t starting_ = 0;  // sessions being made, counted against the cap
  // Live and starting sessions of each client that has any (only when the cap per client is set).
  std::unordered_map<std::string, std::size_t> per_client_;

  std::mutex stop_mutex_;
  std::condition_variable stop_signal_;
  bool stopping_ = false;
  bool stopped_ = false;
  std::thread reaper_;
};

// A new session identifier: 128 bits from the operating system's secure random source, as 32
// lower-case hexadecimal digits. Raises std::system_error when the source fails.
std::string NewSessionId();

// The client that a numeric IP address stands for when sessions are counted per client: an IPv4
// address as it is; an IPv6 address by its /64 prefix (one network, where a single host is
// usually given the whole prefix to draw addresses from), except an IPv4-mapped one, which is
// its IPv4 address. Text that is not an address stands for itself; "" (no address) for no client.
std::string SessionClientKey(std::string_view address);

}  // namespace natalfit::platform::webpack
