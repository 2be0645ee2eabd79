/*
 * Routes each request by its path: the start address makes a session and its form, an address
 * holding a page number and a session id serves that session, and the rest gets an error page. The
 * table of sessions and the counts behind its caps share one mutex, while each session has its own
 * lock, held as long as its form is worked on. Every rendered page raises the session's number,
 * and a post is applied only if it carries the current one. A background thread drops idle
 * sessions, and Stop ends that thread before it takes down the sessions that remain.
 */
#include "platform/webpack/application.h"

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/random.h>

#include <cerrno>
#include <charconv>
#include <iostream>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/webpack/page_text.h"

namespace natalfit::platform::webpack {
namespace {

constexpr std::size_t kSessionIdBytes = 16;
constexpr std::string_view kFormContentType = "application/x-www-form-urlencoded";

TResponse SimplePage(int status, std::string reason, std::string_view text) {
  TResponse r;
  r.Status = status;
  r.Reason = std::move(reason);
  r.Body = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + PageText(text) +
           "</title></head><body>\n<p>" + PageText(text) + "</p>\n</body></html>\n";
  return r;
}

// With a way on: the start address opens a fresh form.
TResponse SessionNotFound(const std::string& script_name) {
  TResponse r = SimplePage(404, "Not Found", kSessionNotFoundText);
  const std::string link = "<p><a href=\"" + PageText(script_name + "/") + "\">Open a new form</a></p>\n";
  // SimplePage writes the closing tag into each body, so rfind finds it; insert would throw on
  // npos.
  r.Body.insert(r.Body.rfind("</body>"), link);
  return r;
}

// A refusal that tells the client when to come back.
TResponse TryAgainLater(int status, std::string reason, std::string_view text, int retry_seconds) {
  TResponse r = SimplePage(status, std::move(reason), text);
  r.Headers.emplace_back("Retry-After", std::to_string(retry_seconds));
  return r;
}

TResponse ServiceBusy() {
  TResponse r = TryAgainLater(503, "Service Unavailable", kServiceBusyText, kServiceBusyRetrySeconds);
  r.LogPath = "/";
  return r;
}

// Hands the memory that destroyed sessions freed back to the system: the allocator keeps freed
// memory in each thread's arena, and sessions are made on many threads.
void ReleaseFreedMemory() {
#ifdef __GLIBC__
  ::malloc_trim(0);
#endif
}

TResponse TooManySessions() {
  TResponse r = TryAgainLater(429, "Too Many Requests", kTooManySessionsText, kServiceBusyRetrySeconds);
  r.LogPath = "/";
  return r;
}

TResponse SessionBusy() {
  return TryAgainLater(503, "Service Unavailable", kSessionBusyText, kSessionBusyRetrySeconds);
}

TResponse SessionNotStarted() {
  TResponse r = SimplePage(500, "Internal Server Error", "The session could not be started.");
  r.LogPath = "/";
  return r;
}

// Accepts just the form NewSessionId makes: 32 characters, digits or lower-case a to f. Handle
// turns away other text before the session table is searched.
bool IsSessionId(std::string_view s) {
  if (s.size() != 2 * kSessionIdBytes) return false;
  for (const char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// The media type of a Content-Type value, lower-cased, without parameters and blanks.
std::string MediaType(std::string_view content_type) {
  // Without a ';' find gives npos and the whole value is kept. "Text/HTML; charset=x" is cut to
  // "Text/HTML" and comes out as "text/html".
  const std::string_view type = content_type.substr(0, content_type.find(';'));
  std::string out;
  for (const char c : type) {
    if (c == ' ' || c == '\t') continue;
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

}  // namespace

std::string NewSessionId() {
  unsigned char bytes[kSessionIdBytes];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    // The call may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes
    // on from got until the array is full. Another error throws, and NewSession lets that
    // exception pass to its caller.
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    got += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (const unsigned char b : bytes) {
    // High half first, two digits per byte: 0x3F becomes "3f", and 16 bytes become 32 characters.
    id += kHex[b >> 4];
    id += kHex[b & 0xF];
  }
  return id;
}

// The key under which NewSession counts a client's sessions. An IPv4 address stands for itself, an
// IPv6 address for its 64-bit network, and text that is neither is used as given. An empty address
// gives an empty key, which is not counted.
std::string SessionClientKey(std::string_view address) {
  if (address.empty()) return "";
  // inet_pton needs a terminated string, which a string_view does not promise.
  const std::string text(address);
  in_addr v4{};
  if (::inet_pton(AF_INET, text.c_str(), &v4) == 1) return text;
  in6_addr v6{};
  if (::inet_pton(AF_INET6, text.c_str(), &v6) != 1) return text;
  char shown[INET6_ADDRSTRLEN] = "";
  // An IPv4 client seen through an IPv6 socket: the last four bytes hold its IPv4 address, so it
  // gets the same key as when it connects over IPv4.
  if (IN6_IS_ADDR_V4MAPPED(&v6)) {
    ::inet_ntop(AF_INET, v6.s6_addr + 12, shown, sizeof shown);
    return shown;
  }
  // Clears the lower 64 bits, so that hosts of one network share a key and changing the host part
  // brings no new allowance.
  std::fill(v6.s6_addr + 8, v6.s6_addr + 16, 0);
  ::inet_ntop(AF_INET6, &v6, shown, sizeof shown);
  return std::string(shown) + "/64";
}

TIWApplication::TIWApplication(TFormFactory form_factory,
                               std::unique_ptr<TIWServerControllerBase> controller,
                               TApplicationOptions options)
    : form_factory_(std::move(form_factory)),
      controller_(std::move(controller)),
      clock_(options.Clock ? std::move(options.Clock) : TClock(&std::chrono::steady_clock::now)),
      reaper_interval_(options.ReaperInterval),
      max_sessions_(options.MaxSessions),
      max_sessions_per_client_(options.MaxSessionsPerClient),
      busy_wait_(options.BusyWait),
      session_timeout_(options.SessionTimeout),
      stop_wait_(options.StopWait) {
  if (!form_factory_ || !controller_) throw std::invalid_argument("an application needs a form and a controller");
  if (controller_->ExecCmd.empty() || controller_->ExecCmd.find('/') != std::string::npos) {
    throw std::invalid_argument("ExecCmd must be one non-empty path segment");
  }
  // Started last, when the members are set and the checks have passed: the thread uses them at
  // once, and an exception after this point would destroy a joinable thread, which terminates the
  // process.
  if (options.StartReaper) reaper_ = std::thread(&TIWApplication::ReaperLoop, this);
}

TIWApplication::~TIWApplication() { Stop(); }

TResponse TIWApplication::Handle(const TRequest& request) {
  const std::string& m = request.Method;
  if (m != "GET" && m != "HEAD" && m != "POST") {
    TResponse r = SimplePage(405, "Method Not Allowed", "Method not allowed.");
    r.Headers.emplace_back("Allow", "GET, HEAD, POST");
    r.LogPath = "-";
    return r;
  }
  std::string_view path = request.Path;
  const std::string& script = request.ScriptName;
  if (!script.empty()) {
    if (path.substr(0, script.size()) != script) {
      TResponse r = SimplePage(404, "Not Found", "Not found.");
      r.LogPath = "-";
      return r;
    }
    path.remove_prefix(script.size());
  }
  if (path.empty() || path == "/") return NewSession(request);

  const std::string exec = "/" + controller_->ExecCmd + "/";
  if (path.substr(0, exec.size()) != exec) {
    TResponse r = SimplePage(404, "Not Found", "Not found.");
    r.LogPath = "-";
    return r;
  }
  path.remove_prefix(exec.size());
  // With ExecCmd "run", "/run/3/ID" has been cut to "3/ID": the number is "3" and the id "ID".
  // Without a slash the id is empty and IsSessionId refuses it.
  const std::size_t slash = path.find('/');
  const std::string_view track_text = path.substr(0, slash);
  const std::string_view id = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  std::uint64_t track = 0;
  const auto [end, ec] = std::from_chars(track_text.data(), track_text.data() + track_text.size(), track);
  // The whole text must be a number: "3x" stops before its end, and a value beyond 64 bits sets
  // ec.
  if (track_text.empty() || ec != std::errc() || end != track_text.data() + track_text.size() ||
      !IsSessionId(id)) {
    TResponse r = SessionNotFound(script);
    r.LogPath = exec + "-";
    return r;
  }
  TResponse r = ServeSession(request, track, std::string(id));
  // ServeSession leaves LogPath unset; it is filled here for all its answers, with the page number
  // but without the session id.
  r.LogPath = exec + std::to_string(track);
  return r;
}

TResponse TIWApplication::NewSession(const TRequest& request) {
  // Without an address there is no client to count; the cap on all sessions still holds.
  const std::string client = max_sessions_per_client_ != 0 ? SessionClientKey(request.ClientAddress) : "";
  {
    std::lock_guard<std::mutex> lock(sessions_mutex_);
    if (!client.empty()) {
      const auto it = per_client_.find(client);
      if (it != per_client_.end() && it->second >= max_sessions_per_client_) return TooManySessions();
    }
    // Sessions still being made count too, since their forms are built outside this lock. With a
    // cap of 100, 98 in the table and 2 starting, the next is refused. A cap of 0 means no limit.
    if (max_sessions_ != 0 && sessions_.size() + starting_ >= max_sessions_) return ServiceBusy();
    ++starting_;
    if (!client.empty()) ++per_client_[client];
  }
  // Uncounts a session that is not made, on every way out.
  struct Starting {
    TIWApplication& app;
    const std::string& client;
    bool pending = true;
    ~Starting() {
      if (!pending) return;
      std::lock_guard<std::mutex> lock(app.sessions_mutex_);
      --app.starting_;
      app.ReleaseClientSlot(client);
    }
  } starting{*this, client};
  auto session = std::make_shared<TIWSession>(NewSessionId());
  session->client_ = client;
  // No other thread knows the session yet, so the lock is free. It is held past the insertion into
  // the table, which keeps ReapIdleSessions off the session until this method returns.
  std::unique_lock<TSessionLock> hold(session->busy_);
  try {
    if (controller_->OnNewSession) controller_->OnNewSession(*session);
    session->form_ = form_factory_();
    if (!session->form_) throw std::runtime_error("no form");
    if (session->form_->OnCreate) session->form_->OnCreate(*session->form_);
    // DestroySession runs OnDestroy only for a session marked here, that is, one whose OnCreate
    // has finished.
    session->created_ = true;
  } catch (const std::exception& e) {
    // The cause may name the server's files; it goes to the operator's log, not to the visitor.
    session->form_.reset();
    std::cerr << std::string("natalfit: a session could not be started: ") + e.what() + '\n';
    return SessionNotStarted();
  } catch (...) {
    session->form_.reset();
    std::cerr << "natalfit: a session could not be started: unknown error\n";
    return SessionNotStarted();
  }
  session->last_access_ = clock_();
  TResponse r = RenderForm(*session, request.ScriptName, {});
  {
    std::lock_guard<std::mutex> lock(sessions_mutex_);
    // Insertion and uncounting share one lock, so no other thread sees the session counted twice
    // or not at all. The client's slot stays taken until the session is reaped.
    sessions_.emplace(session->Id(), session);
    --starting_;
    starting.pending = false;
  }
  r.LogPath = "/";
  return r;
}

// The body is checked before the session is looked up, so a malformed post changes nothing in it.
// A request other than POST applies no fields and only renders the form anew, under a new number.
TResponse TIWApplication::ServeSession(const TRequest& request, std::uint64_t track, const std::string& id) {
  std::optional<TFormFields> fields;
  if (request.Method == "POST") {
    if (request.Body.empty()) {
      fields.emplace();
    } else if (MediaType(request.ContentType) != kFormContentType) {
      return SimplePage(415, "Unsupported Media Type", "Unsupported request.");
    } else if (!(fields = ParseUrlEncoded(request.Body))) {
      return SimplePage(400, "Bad Request", "Malformed request.");
    }
  }

  // Declared before hold, so that on return the lock is released while the session that contains
  // it still exists.
  std::shared_ptr<TIWSession> session;
  std::unique_lock<TSessionLock> hold;
  {
    std::lock_guard<std::mutex> lock(sessions_mutex_);
    const auto it = sessions_.find(id);
    if (it == sessions_.end()) return SessionNotFound(request.ScriptName);
    session = it->second;
    // Tried under the table's lock, which the reaper also needs, so a free session cannot be
    // removed between being found and being locked. A blocking lock here would stall all other
    // sessions while one handler runs.
    hold = std::unique_lock<TSessionLock>(session->busy_, std::try_to_lock);
  }
  if (!hold.owns_lock()) {
    // Another request of the session (a double click, a second tab) is being served. Answering
    // this one as if the session did not exist would tell a visitor who clicked twice that the
    // session had expired, so it departs from answering at once: it takes its turn, waiting
    // outside the table's lock so that other sessions go on meanwhile. A wait that runs out
    // gets the busy answer, still not the not-found page.
    if (!hold.try_lock_for(busy_wait_)) return SessionBusy();
    // Ended while this request waited: Stop came first.
    if (session->ended_) return SessionNotFound(request.ScriptName);
  }
  session->last_access_ = clock_();

  std::vector<std::string> alerts;
  if (fields) {
    TIWAppForm& form = *session->form_;
    // A page rendered as number 5 posts to 5 and is answered with page 6. A second post from page
    // 5 no longer matches, so its event is not fired twice; the visitor gets the form as it now
    // stands.
    if (track == session->track_) {
      // Values go in before the event is fired, so that handlers see what the visitor entered.
      form.ApplyPost(*fields);
      try {
        form.FireNamedEvent(*fields);
      } catch (const std::exception& e) {
        // A failing handler does not end the session: its message is shown on the page, and what
        // it had already changed in the form stays.
        alerts.emplace_back(e.what());
      } catch (...) {
        alerts.emplace_back("Unknown error.");
      }
    } else if (controller_->ShowResyncWarning) {
      alerts.emplace_back(kResyncWarningText);
    }
  }
  TResponse r = RenderForm(*session, request.ScriptName, std::move(alerts));
  // Stamped again so that idle time runs from the end of a slow request, not from its start.
  session->last_access_ = clock_();
  return r;
}

TResponse TIWApplication::RenderForm(TIWSession& session, const std::string& script_name,
                                     std::vector<std::string> alerts) {
  // Raised before the address is built, so that the page posts back the number ServeSession will
  // compare. The caller must hold the session's lock.
  ++session.track_;
  const TIWAppForm& form = *session.form_;
  const std::string action =
      script_name + "/" + controller_->ExecCmd + "/" + std::to_string(session.track_) + "/" + session.Id();
  TResponse r;
  r.Body = form.RenderPage(form.Title.empty() ? controller_->AppName : form.Title, action, alerts);
  return r;
}

// The caller must hold the session's lock. OnDestroy runs while the form and Data still exist;
// ended_ then tells a request waiting in ServeSession that it came too late.
void TIWApplication::DestroySession(TIWSession& session) {
  if (session.created_ && session.form_ && session.form_->OnDestroy) {
    try {
      session.form_->OnDestroy(*session.form_);
    } catch (...) {
      // Nothing to report to: the session is gone either way.
    }
  }
  session.form_.reset();
  session.Data.reset();
  session.ended_ = true;
}

// The caller must hold sessions_mutex_. An entry that reaches 0 is erased, so the map holds only
// clients with sessions. A missing entry is accepted, since Stop clears the map.
void TIWApplication::ReleaseClientSlot(const std::string& client) {
  if (client.empty()) return;
  const auto it = per_client_.find(client);
  if (it != per_client_.end() && --it->second == 0) per_client_.erase(it);
}

std::size_t TIWApplication::ReapIdleSessions() {
  const auto now = clock_();
  const std::chrono::steady_clock::duration timeout =
      session_timeout_.count() != 0 ? std::chrono::steady_clock::duration(session_timeout_)
                                    : std::chrono::steady_clock::duration(std::chrono::minutes(controller_->SessionTimeout));
  std::vector<std::shared_ptr<TIWSession>> doomed;
  {
    std::lock_guard<std::mutex> lock(sessions_mutex_);
    for (auto it = sessions_.begin(); it != sessions_.end();) {
      TIWSession& s = *it->second;
      // A locked session is serving a request and so is not idle; it is passed over until a later
      // sweep.
      if (!s.busy_.try_lock()) {
        ++it;
        continue;
      }
      if (now - s.last_access_ >= timeout) {
        // The copied pointer keeps the session alive after the erase. Its handlers run later,
        // outside the table's lock, so they do not hold up other requests.
        doomed.push_back(it->second);
        ReleaseClientSlot(s.client_);
        it = sessions_.erase(it);
      } else {
        s.busy_.unlock();
        ++it;
      }
    }
  }
  // Still locked: a request that found the session before it left the map cannot have it.
  for (const auto& s : doomed) {
    DestroySession(*s);
    s->busy_.unlock();
  }
  const std::size_t reaped = doomed.size();
  doomed.clear();
  if (reaped != 0) ReleaseFreedMemory();
  return reaped;
}

std::size_t TIWApplication::SessionCount() const {
  std::lock_guard<std::mutex> lock(sessions_mutex_);
  return sessions_.size();
}

void TIWApplication::Stop() {
  {
    std::lock_guard<std::mutex> lock(stop_mutex_);
    if (stopped_) return;
    stopped_ = true;
    // Set under the mutex ReaperLoop waits with, so the signal cannot fall unseen between its
    // check and its sleep.
    stopping_ = true;
  }
  stop_signal_.notify_all();
  if (reaper_.joinable()) reaper_.join();
  std::map<std::string, std::shared_ptr<TIWSession>> remaining;
  {
    std::lock_guard<std::mutex> lock(sessions_mutex_);
    // Empties the table at once: requests that look up a session from now on do not find it.
    remaining.swap(sessions_);
    per_client_.clear();
  }
  // Polled rather than a timed lock: the wait is short and only at the end.
  const auto deadline = std::chrono::steady_clock::now() + stop_wait_;
  // The deadline is shared: with a wait of 2 seconds, three busy sessions delay the end by about 2
  // seconds, not 6. A session still busy then is passed over, and its OnDestroy is not run.
  for (auto& [id, s] : remaining) {
    std::unique_lock<TSessionLock> hold(s->busy_, std::try_to_lock);
    while (!hold.owns_lock() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      hold.try_lock();
    }
    if (hold.owns_lock()) DestroySession(*s);
  }
}

void TIWApplication::ReaperLoop() {
  std::unique_lock<std::mutex> lock(stop_mutex_);
  while (!stop_signal_.wait_for(lock, reaper_interval_, [this] { return stopping_; })) {
    // Released during the sweep, so that Stop can set its flags meanwhile; the loop sees them at
    // the next check without waiting out the interval.
    lock.unlock();
    ReapIdleSessions();
    lock.lock();
  }
}

}  // namespace natalfit::platform::webpack
