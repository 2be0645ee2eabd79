#include "platform/host/http_host.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <microhttpd.h>
#include <linux/tcp.h>  // tcp_info with its byte counters
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cstdarg>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cstddef>
#include <list>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace natalfit::platform::host {

namespace ext = extension;

// The C library's shutdown, past the host's own (at the end of this file).
int RealShutdown(int fd, int how) {
  using Fn = int (*)(int, int);
  static const Fn library = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "shutdown"));
  return library != nullptr ? library(fd, how) : static_cast<int>(::syscall(SYS_shutdown, fd, how));
}

// What one request carries from its first callback to its last.
struct HttpHost::Exchange {
  HttpHost* host = nullptr;
  MHD_Connection* connection = nullptr;
  std::chrono::system_clock::time_point arrived = std::chrono::system_clock::now();
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  std::string query;  // from the raw URI: libmicrohttpd hands the handler only the decoded path
  std::string target;       // the raw request target up to its first NUL
  const char* raw = nullptr;  // where the raw target lies in the library's read buffer
  std::string method;
  std::string path;
  bool headers_seen = false;
  bool too_large = false;
  std::string body;

  // Filled by the extension through the callbacks.
  std::string status_line;
  std::string header_block;
  bool header_sent = false;
  std::string response;
  bool response_too_large = false;
};


// Every connection of the library, in the order in which they began waiting for their current
// request (opened, or answered the previous one), with the deadlines of that request. A request
// must bring its head within the head time-out of that moment, and the whole of itself within the
// request time-out of its first byte (of the previous answer on a kept-alive connection), and,
// after its first second, bytes at the minimum rate on average. A connection past any of these
// is shut down; the library then sees its end and closes it. When more than the connection limit
// are open, the longest-waiting unfinished requests are shut down in the same way, so that a
// newcomer always finds room while connections only hold requests open. A request that has come
// whole (or has its answer queued) has no deadline here until its answer is sent. The library
// reports a connection's end before it closes the descriptor, so a descriptor found here is
// still that connection's. Bytes received are the kernel's count (TCP_INFO), which sees a head
// before the library has parsed it.
struct HttpHost::Watch {
  using Clock = std::chrono::steady_clock;
  struct Entry {
    int fd = -1;
    Watch* watch = nullptr;
    Clock::time_point since;              // opened, or the previous answer sent
    std::uint64_t base = 0;               // bytes received before `since`
    std::optional<Clock::time_point> first_byte;
    bool kept_alive = false;
    bool head = false;          // the library has the whole head
    bool request_line = false;  // the library has read a request line
    bool answered = false;      // the request is whole, or an answer is queued
    bool closing = false;       // shut down here
    bool listed = false;        // in `waiting`
    std::list<Entry*>::iterator place;
  };

  Watch(HttpHost* owner, const Settings& s)
      : host(owner),
        head_timeout(std::chrono::seconds(s.head_timeout)),
        request_timeout(std::chrono::seconds(s.request_timeout)),
        min_rate(s.min_rate),
        max_connections(s.max_connections) {
    thread = std::thread([this] { Run(); });
  }
  ~Watch() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
    }
    wake.notify_all();
    thread.join();
  }

  Entry* Add(int fd) {
    auto* e = new Entry;
    e->fd = fd;
    e->watch = this;
    e->since = Clock::now();
    std::lock_guard<std::mutex> lock(mutex);
    entries.insert(e);
    List(e);
    // Room for the newcomer: the longest-waiting unfinished requests give way.
    while (entries.size() - closing_count > max_connections && waiting.front() != e) Close(waiting.front());
    return e;
  }
  void Remove(Entry* e) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      Unlist(e);
      if (e->closing) --closing_count;
      entries.erase(e);
    }
    delete e;
  }
  // Whether the library, ending the connection now, ends it on bytes that never made a request
  // line (a malformed one) from a client still sending, with no answer of its own.
  bool Unreadable(Entry* e) {
    std::lock_guard<std::mutex> lock(mutex);
    bool open = false;
    const std::uint64_t now = BytesReceived(e->fd, &open);
    return open && !host_stopping && !e->closing && !e->request_line && !e->answered && now > e->base;
  }
  void RequestLine(Entry* e) {
    std::lock_guard<std::mutex> lock(mutex);
    e->request_line = true;
  }
  void HeadArrived(Entry* e) {
    std::lock_guard<std::mutex> lock(mutex);
    e->head = true;
    e->request_line = true;
  }
  void Answered(Entry* e) {
    std::lock_guard<std::mutex> lock(mutex);
    e->answered = true;
    Unlist(e);
  }
  void AwaitNext(Entry* e) {
    std::lock_guard<std::mutex> lock(mutex);
    if (e->closing) return;
    e->since = Clock::now();
    e->base = BytesReceived(e->fd);
    e->first_byte.reset();
    e->kept_alive = true;
    e->head = e->request_line = e->answered = false;
    Unlist(e);
    List(e);
  }
  void HostStopping() {
    std::lock_guard<std::mutex> lock(mutex);
    host_stopping = true;
  }

  // The bytes of data received on `fd`; *open tells whether the client may still send, *counted
  // whether the kernel keeps the count.
  static std::uint64_t BytesReceived(int fd, bool* open = nullptr, bool* counted = nullptr) {
    tcp_info info{};
    socklen_t size = sizeof info;
    if (open != nullptr) *open = false;
    if (counted != nullptr) *counted = false;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0 ||
        size < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received) {
      return 0;
    }
    if (counted != nullptr) *counted = true;
    // The kernel counts the client's FIN as a byte. Its TCP states (net/tcp_states.h):
    // established 1, time-wait 6, close-wait 8, last-ack 9, closing 11.
    const unsigned state = info.tcpi_state;
    const bool fin = state == 6 || state == 8 || state == 9 || state == 11;
    if (open != nullptr) *open = state == 1;
    return info.tcpi_bytes_received - (fin && info.tcpi_bytes_received > 0 ? 1 : 0);
  }
  std::uint64_t Received(const Entry* e, bool* counted = nullptr) const {
    const std::uint64_t now = BytesReceived(e->fd, nullptr, counted);
    return now > e->base ? now - e->base : 0;
  }

  // Whether the request waiting on `e` is past one of its limits at `now`.
  bool Overdue(Entry* e, Clock::time_point now) {
    if (!e->head && head_timeout.count() > 0 && now >= e->since + head_timeout) return true;
    bool counted = false;
    const std::uint64_t received = Received(e, &counted);
    if (!e->first_byte && (received > 0 || e->head)) e->first_byte = now;
    if (!e->first_byte) return false;
    const Clock::time_point start = e->kept_alive ? e->since : *e->first_byte;
    if (request_timeout.count() > 0 && now >= start + request_timeout) return true;
    const auto late = now - *e->first_byte - kRateGrace;
    // Without the kernel's count there is no rate to judge.
    if (min_rate == 0 || !counted || late <= Clock::duration::zero()) return false;
    const double due = static_cast<double>(min_rate) * std::chrono::duration<double>(late).count();
    return static_cast<double>(received) < due;
  }

  void Run() {
    std::unique_lock<std::mutex> lock(mutex);
    while (!wake.wait_for(lock, kTick, [this] { return stopping; })) {
      const auto now = Clock::now();
      for (auto it = waiting.begin(); it != waiting.end();) {
        Entry* e = *it++;
        if (Overdue(e, now)) Close(e);
      }
    }
  }

  // Under the lock.
  void List(Entry* e) {
    e->place = waiting.insert(waiting.end(), e);
    e->listed = true;
  }
  void Unlist(Entry* e) {
    if (e->listed) waiting.erase(e->place);
    e->listed = false;
  }
  void Close(Entry* e) {
    RealShutdown(e->fd, SHUT_RDWR);
    e->closing = true;
    ++closing_count;
    Unlist(e);
  }

  static constexpr std::chrono::milliseconds kTick{100};
  static constexpr std::chrono::seconds kRateGrace{1};
  HttpHost* const host;
  const std::chrono::seconds head_timeout;
  const std::chrono::seconds request_timeout;
  const unsigned min_rate;
  const std::size_t max_connections;
  std::mutex mutex;
  std::condition_variable wake;
  bool stopping = false;
  bool host_stopping = false;
  std::unordered_set<Entry*> entries;
  std::size_t closing_count = 0;
  std::list<Entry*> waiting;  // unfinished requests, the longest-waiting first
  std::thread thread;
};

namespace {

using Exchange = HttpHost::Exchange;
using Watch = HttpHost::Watch;

// Every watched connection by its descriptor, across hosts, for the shutdown below. Taken before
// a watch's lock, never while one is held.
std::mutex g_connections_mutex;
std::unordered_map<int, Watch::Entry*> g_connections;

// The headers of the host's own answers.
const std::string kPlainHeaders = "Content-Type: text/plain; charset=utf-8\r\nCache-Control: no-store\r\n";


// A control byte in the request target, literal or percent-encoded in its path.
bool HasControlByte(const std::string& target) {
  for (const char c : target) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  }
  const std::size_t path_end = std::min(target.find('?'), target.size());
  for (std::size_t i = 0; i + 2 < path_end; ++i) {
    if (target[i] != '%') continue;
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(target.data() + i + 1, target.data() + i + 3, value, 16);
    if (ec == std::errc() && end == target.data() + i + 3 && (value < 0x20 || value == 0x7F)) return true;
  }
  return false;
}

// The space is left out, so a space inside a method or path is logged as '?' and cannot split the
// line's fields.
bool IsPrintable(char c) { return c >= 0x21 && c <= 0x7E; }

std::string Printable(const std::string& s, std::size_t max) {
  std::string out;
  for (const char c : s.substr(0, max)) out += IsPrintable(c) ? c : '?';
  return out.empty() ? "-" : out;
}

std::string Lookup(MHD_Connection* c, MHD_ValueKind kind, const char* key) {
  const char* v = MHD_lookup_connection_value(c, kind, key);
  return v ? v : "";
}

// *size counts the terminating zero: "GET" needs 4, so a buffer of 3 gives false and sets *size to
// 4. A null buffer takes the same path, which lets a caller ask for the size first.
bool CopyVariable(const std::string& value, char* buffer, std::uint32_t* size) {
  if (*size < value.size() + 1 || buffer == nullptr) {
    *size = static_cast<std::uint32_t>(value.size() + 1);
    return false;
  }
  std::memcpy(buffer, value.c_str(), value.size() + 1);
  *size = static_cast<std::uint32_t>(value.size() + 1);
  return true;
}

std::string ClientAddress(MHD_Connection* c) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  if (info == nullptr || info->client_addr == nullptr) return "";
  char text[INET6_ADDRSTRLEN] = "";
  const sockaddr* a = info->client_addr;
  if (a->sa_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a)->sin_addr, text, sizeof text);
  } else if (a->sa_family == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr, text, sizeof text);
  }
  return text;
}

// Answers from the Exchange or from libmicrohttpd's parsed headers. Given room, a known variable
// without a value succeeds with an empty string and *size 1, while an unknown name or an absent
// HTTP_ header fails with *size 0. So CONTENT_TYPE and HTTP_CONTENT_TYPE differ when the client
// sent no such header.
bool GetServerVariable(ext::ConnectionHandle handle, const char* name, char* buffer, std::uint32_t* size) {
  auto& x = *static_cast<Exchange*>(handle);
  MHD_Connection* c = x.connection;
  const std::string n = name ? name : "";
  std::string value;
  if (n == "SCRIPT_NAME" || n == "PATH_TRANSLATED") {
    value = "";
  } else if (n == "REMOTE_ADDR") {
    value = ClientAddress(c);
  } else if (n == "SERVER_PORT") {
    value = std::to_string(x.host->Port());
  } else if (n == "REQUEST_METHOD") {
    value = x.method;
  } else if (n == "PATH_INFO") {
    value = x.path;
  } else if (n == "QUERY_STRING") {
    value = x.query;
  } else if (n == "CONTENT_LENGTH") {
    value = std::to_string(x.body.size());
  } else if (n == "CONTENT_TYPE") {
    value = Lookup(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_TYPE);
  } else if (n.rfind("HTTP_", 0) == 0 && n.size() > 5) {
    // HTTP_USER_AGENT becomes USER-AGENT; libmicrohttpd ignores case when it looks up header
    // names.
    std::string header = n.substr(5);
    for (char& ch : header) {
      if (ch == '_') ch = '-';
    }
    const char* v = MHD_lookup_connection_value(c, MHD_HEADER_KIND, header.c_str());
    if (v == nullptr) {
      *size = 0;
      return false;
    }
    value = v;
  } else {
    *size = 0;
    return false;
  }
  return CopyVariable(value, buffer, size);
}

bool WriteClient(ext::ConnectionHandle handle, const void* buffer, std::uint32_t* bytes) {
  auto& x = *static_cast<Exchange*>(handle);
  // The flag stays set even when the extension ignores the false result and writes on, so a
  // response that lost a piece is replaced as a whole by CallExtension instead of going out cut.
  if (x.response.size() + *bytes > kMaxResponseBody) {
    x.response_too_large = true;
    *bytes = 0;
    return false;
  }
  x.response.append(static_cast<const char*>(buffer), *bytes);
  return true;
}

bool ReadClient(ext::ConnectionHandle, void*, std::uint32_t* size) {
  *size = 0;  // the whole body is in the block already
  return true;
}

bool ServerSupportFunction(ext::ConnectionHandle handle, std::uint32_t request, void* buffer, std::uint32_t*,
                           std::uint32_t*) {
  auto& x = *static_cast<Exchange*>(handle);
  if (request == ext::kDoneWithSession) return true;
  if (request != ext::kSendResponseHeader || buffer == nullptr || x.header_sent) return false;
  const auto* info = static_cast<const ext::ResponseHeaderInfo*>(buffer);
  if (info->status != nullptr) x.status_line.assign(info->status, info->status_length);
  if (info->headers != nullptr) x.header_block.assign(info->headers, info->headers_length);
  x.header_sent = true;
  return true;
}

// The status code at the start of a status line, 0 when there is none.
unsigned StatusOf(const std::string& line) {
  // "404 Not Found" gives 404 and a bare "200" gives 200, while "2000 OK" fails on its fourth
  // character and "099 X" on the range.
  if (line.size() < 3) return 0;
  unsigned code = 0;
  for (int i = 0; i < 3; ++i) {
    if (line[i] < '0' || line[i] > '9') return 0;
    code = code * 10 + static_cast<unsigned>(line[i] - '0');
  }
  if (line.size() > 3 && line[3] != ' ') return 0;
  return code >= 100 && code <= 599 ? code : 0;
}

bool IsTokenChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool EqualNoCase(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Adds the header block's well-formed lines. The length and framing headers are the server's.
void AddHeaders(MHD_Response* response, const std::string& block) {
  std::size_t start = 0;
  while (start < block.size()) {
    std::size_t end = block.find('\n', start);
    if (end == std::string::npos) end = block.size();
    std::string line = block.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) continue;
    const std::string name = line.substr(0, colon);
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(" \t"));
    bool ok = true;
    for (const char c : name) ok = ok && IsTokenChar(c);
    for (const char c : value) ok = ok && c != '\r' && c != '\n' && c != '\0';
    if (!ok || EqualNoCase(name, "Content-Length") || EqualNoCase(name, "Transfer-Encoding") ||
        EqualNoCase(name, "Connection")) {
      continue;
    }
    MHD_add_response_header(response, name.c_str(), value.c_str());
  }
}

}  // namespace

std::string FormatLogLine(std::chrono::system_clock::time_point when, const std::string& method,
                          const std::string& path, unsigned status, std::chrono::steady_clock::duration took) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm tm{};
  // gmtime_r fills a local tm; gmtime's shared buffer could be overwritten by another worker
  // thread logging at the same time.
  gmtime_r(&t, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(took).count();
  char ms[32];
  // The remainder is padded to three digits: 12034 microseconds give "12.034ms", not "12.34ms".
  std::snprintf(ms, sizeof ms, "%lld.%03lldms", static_cast<long long>(micros / 1000),
                static_cast<long long>(micros % 1000));
  return std::string(stamp) + " " + Printable(method, 16) + " " + Printable(path, 100) + " " +
         std::to_string(status) + " " + ms;
}

namespace {

// How many times a request carries a header.
unsigned CountHeader(MHD_Connection* c, const char* name) {
  struct Count {
    const char* name;
    unsigned n;
  } count{name, 0};
  MHD_get_connection_values(
      c, MHD_HEADER_KIND,
      [](void* cls, MHD_ValueKind, const char* key, const char*) -> MHD_Result {
        auto* k = static_cast<Count*>(cls);
        if (key != nullptr && strcasecmp(key, k->name) == 0) ++k->n;
        return MHD_YES;
      },
      &count);
  return count.n;
}

bool HeaderNamesAreTokens(MHD_Connection* c) {
  bool ok = true;
  MHD_get_connection_values(
      c, MHD_HEADER_KIND,
      [](void* cls, MHD_ValueKind, const char* key, const char*) -> MHD_Result {
        // A blank before the colon stays in the name; such a field would be read two ways.
        const bool token = key != nullptr && *key != '\0' && std::all_of(key, key + std::strlen(key), IsTokenChar);
        *static_cast<bool*>(cls) = *static_cast<bool*>(cls) && token;
        return MHD_YES;
      },
      &ok);
  return ok;
}

// Why the request's transfer codings cannot be read, or nullptr when they are a single
// "chunked", the one coding the library decodes; *status is the answer's.
const char* UnreadableCoding(MHD_Connection* c, unsigned* status) {
  std::vector<std::string> codings;
  MHD_get_connection_values(
      c, MHD_HEADER_KIND,
      [](void* cls, MHD_ValueKind, const char* key, const char* value) -> MHD_Result {
        if (key == nullptr || strcasecmp(key, MHD_HTTP_HEADER_TRANSFER_ENCODING) != 0 || value == nullptr) {
          return MHD_YES;
        }
        auto& list = *static_cast<std::vector<std::string>*>(cls);
        const std::string text = value;
        for (std::size_t start = 0; start <= text.size();) {
          std::size_t end = std::min(text.find(',', start), text.size());
          std::string item = text.substr(start, end - start);
          item = item.substr(0, item.find(';'));  // a coding's parameters
          const std::size_t first = item.find_first_not_of(" \t");
          if (first != std::string::npos) list.push_back(item.substr(first, item.find_last_not_of(" \t") - first + 1));
          start = end + 1;
        }
        return MHD_YES;
      },
      &codings);
  // Without "chunked" last the body has no length that can be found.
  *status = MHD_HTTP_BAD_REQUEST;
  if (codings.empty() || !EqualNoCase(codings.back(), "chunked")) return "Transfer-Encoding without a final chunked";
  *status = MHD_HTTP_NOT_IMPLEMENTED;
  if (codings.size() > 1) return "transfer coding other than chunked";
  // The library reads the body as chunked only when the first field is exactly that word.
  const char* first = MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_TRANSFER_ENCODING);
  if (first == nullptr || strcasecmp(first, "chunked") != 0) return "chunked spelt otherwise than the library reads it";
  return nullptr;
}

Watch::Entry* WatchOf(MHD_Connection* c) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  return info != nullptr ? static_cast<Watch::Entry*>(info->socket_context) : nullptr;
}

}  // namespace

struct HostCallbacks {
  static void* Begin(void* cls, const char* uri, MHD_Connection* connection) {
    auto* x = new Exchange;
    x->host = static_cast<HttpHost*>(cls);
    x->connection = connection;
    if (Watch::Entry* e = WatchOf(connection); e != nullptr) e->watch->RequestLine(e);
    if (uri != nullptr) {
      x->raw = uri;
      x->target = uri;
      if (const std::size_t q = x->target.find('?'); q != std::string::npos) x->query = x->target.substr(q + 1);
    }
    return x;
  }

  static void End(void*, MHD_Connection* connection, void** state, MHD_RequestTerminationCode) {
    delete static_cast<Exchange*>(*state);
    *state = nullptr;
    if (Watch::Entry* e = WatchOf(connection); e != nullptr) e->watch->AwaitNext(e);
  }

  static void Connection(void* cls, MHD_Connection* connection, void** socket_context,
                         MHD_ConnectionNotificationCode code) {
    auto* host = static_cast<HttpHost*>(cls);
    if (!host->watch_) return;
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
      if (info == nullptr) return;
      Watch::Entry* e = host->watch_->Add(info->connect_fd);
      *socket_context = e;
      std::lock_guard<std::mutex> lock(g_connections_mutex);
      g_connections[info->connect_fd] = e;
    } else if (code == MHD_CONNECTION_NOTIFY_CLOSED && *socket_context != nullptr) {
      auto* e = static_cast<Watch::Entry*>(*socket_context);
      {
        std::lock_guard<std::mutex> lock(g_connections_mutex);
        if (auto it = g_connections.find(e->fd); it != g_connections.end() && it->second == e) g_connections.erase(it);
      }
      host->watch_->Remove(e);
      *socket_context = nullptr;
    }
  }

  static void Message(void* cls, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    static_cast<HttpHost*>(cls)->LibraryMessage(format, text);
  }

  // Why the request head is refused, or nullptr; *status is the answer's.
  static const char* Malformed(const Exchange& x, MHD_Connection* connection, const char* method,
                               const char* version, unsigned* status) {
    *status = MHD_HTTP_BAD_REQUEST;
    if (method == nullptr || *method == '\0' || !std::all_of(method, method + std::strlen(method), IsTokenChar)) {
      return "malformed method";
    }
    // The library ends the target at a NUL; the version follows the target in its read buffer,
    // so a gap between them is what the NUL cut off.
    if (x.raw != nullptr && version != nullptr && version > x.raw &&
        static_cast<std::size_t>(version - x.raw) != x.target.size() + 1) {
      return "NUL in the request target";
    }
    if (HasControlByte(x.target)) return "control byte in the request target";
    if (!HeaderNamesAreTokens(connection)) return "malformed header name";
    if (CountHeader(connection, MHD_HTTP_HEADER_CONTENT_LENGTH) > 1) return "repeated Content-Length";
    if (CountHeader(connection, MHD_HTTP_HEADER_HOST) > 1) return "repeated Host";
    if (CountHeader(connection, MHD_HTTP_HEADER_TRANSFER_ENCODING) > 0) {
      // Either length could be the one a proxy in front used: there is no single reading.
      if (CountHeader(connection, MHD_HTTP_HEADER_CONTENT_LENGTH) > 0) return "Content-Length with Transfer-Encoding";
      if (const char* why = UnreadableCoding(connection, status)) return why;
    }
    if (version != nullptr && std::strcmp(version, MHD_HTTP_VERSION_1_1) == 0 &&
        CountHeader(connection, MHD_HTTP_HEADER_HOST) == 0) {
      return "HTTP/1.1 without Host";
    }
    return nullptr;
  }

  static MHD_Result Handle(void* cls, MHD_Connection* connection, const char* url, const char* method,
                           const char* version, const char* upload_data, std::size_t* upload_data_size,
                           void** state) {
    auto* host = static_cast<HttpHost*>(cls);
    if (*state == nullptr) *state = Begin(cls, url, connection);
    Exchange& x = *static_cast<Exchange*>(*state);
    if (!x.headers_seen) {
      x.headers_seen = true;
      if (Watch::Entry* e = WatchOf(connection); e != nullptr && host->watch_) host->watch_->HeadArrived(e);
      unsigned status = 0;
      if (Malformed(x, connection, method, version, &status) != nullptr) {
        host->Log(x, status, method, "-");
        return status == MHD_HTTP_NOT_IMPLEMENTED
                   ? Queue(connection, status, "Transfer coding not implemented.\n", kPlainHeaders, true)
                   : Queue(connection, status, "Bad request.\n", kPlainHeaders, true);
      }
      const std::string length = Lookup(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
      std::size_t declared = 0;
      const auto [end, ec] = std::from_chars(length.data(), length.data() + length.size(), declared);
      if (!length.empty() && (ec != std::errc() || declared > kMaxRequestBody)) {
        return Refuse(*host, x, connection, method, url);
      }
      return MHD_YES;
    }
    if (*upload_data_size != 0) {
      if (!x.too_large) {
        if (x.body.size() + *upload_data_size > kMaxRequestBody) {
          x.too_large = true;
          x.body.clear();
        } else {
          x.body.append(upload_data, *upload_data_size);
        }
      }
      *upload_data_size = 0;
      return MHD_YES;
    }
    // Whole: from here on the deadlines of the request are over.
    if (Watch::Entry* e = WatchOf(connection); e != nullptr) e->watch->Answered(e);
    if (x.too_large) return Refuse(*host, x, connection, method, url);
    return CallExtension(*host, x, connection, method, url);
  }

  static MHD_Result Refuse(HttpHost& host, Exchange& x, MHD_Connection* connection, const char* method,
                           const char*) {
    host.Log(x, 413, method, "-");
    return Queue(connection, 413, "Request too large.\n", kPlainHeaders);
  }

  // `close`: nothing more of the connection is read, as what follows a refused head cannot be
  // told apart from a next request.
  static MHD_Result Queue(MHD_Connection* connection, unsigned status, const std::string& body,
                          const std::string& headers, bool close = false) {
    MHD_Response* response =
        MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
    if (response == nullptr) return MHD_NO;
    AddHeaders(response, headers);
    if (close) MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    const MHD_Result r = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    return r;
  }

  static MHD_Result CallExtension(HttpHost& host, Exchange& x, MHD_Connection* connection, const char* method,
                                  const char* url) {
    const std::string content_type = Lookup(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_TYPE);
    x.method = method;
    x.path = url;
    ext::ExtensionControlBlock block{};
    block.size = sizeof block;
    block.version = ext::kInterfaceVersion;
    block.connection = &x;
    block.method = method;
    block.query_string = x.query.c_str();
    block.path_info = url;
    block.path_translated = "";
    block.total_bytes = static_cast<std::uint32_t>(x.body.size());
    block.available_bytes = block.total_bytes;
    block.data = reinterpret_cast<const std::uint8_t*>(x.body.data());
    block.content_type = content_type.c_str();
    block.GetServerVariable = &GetServerVariable;
    block.WriteClient = &WriteClient;
    block.ReadClient = &ReadClient;
    block.ServerSupportFunction = &ServerSupportFunction;

    std::uint32_t result = ext::kStatusError;
    // An exception must not unwind through libmicrohttpd's C code, so it is caught here and counts
    // as kStatusError.
    try {
      result = host.proc_(&block);
    } catch (...) {
      result = ext::kStatusError;
    }
    // The extension may have filled the buffer to its last byte, so a zero is forced before it is
    // read as a string.
    block.log_data[ext::kLogDataSize - 1] = '\0';
    const std::string logged = block.log_data[0] != '\0' ? std::string(block.log_data) : std::string(url);

    // A status line beats http_status. A value outside 100 to 599, such as the 0 from an
    // unreadable line or an untouched field, becomes 200.
    unsigned status = x.header_sent ? StatusOf(x.status_line) : block.http_status;
    if (status < 100 || status > 599) status = 200;
    // An overflowed response fails whatever the extension returned. kStatusError fails just when
    // no header was given; after one, the gathered response goes out as it stands.
    const bool failed = x.response_too_large || (result == ext::kStatusError && !x.header_sent);
    if (failed) {
      host.Log(x, 500, method, logged);
      return Queue(connection, 500, "Internal server error.\n", kPlainHeaders);
    }
    host.Log(x, status, method, logged);
    return Queue(connection, status, x.response, x.header_block);
  }
};

HttpHost::HttpHost(ext::HttpExtensionProcFn proc, Settings settings, LogSink log)
    : proc_(proc), settings_(std::move(settings)), log_(std::move(log)) {
  if (proc_ == nullptr) throw std::invalid_argument("no extension to serve");
}

HttpHost::~HttpHost() { Stop(); }

void HttpHost::Start() {
  if (daemon_ != nullptr) return;
  sockaddr_in v4{};
  sockaddr_in6 v6{};
  const sockaddr* address = nullptr;
  // epoll: the number of connections is bounded by the limits below, not by select's descriptor
  // range.
  unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_ITC | MHD_USE_ERROR_LOG;
  using Logger = void (*)(void*, const char*, va_list);
  if (inet_pton(AF_INET, settings_.bind.c_str(), &v4.sin_addr) == 1) {
    v4.sin_family = AF_INET;
    v4.sin_port = htons(settings_.port);
    address = reinterpret_cast<const sockaddr*>(&v4);
  } else if (inet_pton(AF_INET6, settings_.bind.c_str(), &v6.sin6_addr) == 1) {
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(settings_.port);
    address = reinterpret_cast<const sockaddr*>(&v6);
    flags |= MHD_USE_IPv6;
  } else {
    throw std::runtime_error("--bind needs a numeric IPv4 or IPv6 address, not \"" + settings_.bind + "\"");
  }
  // A pool of one thread is the polling thread alone.
  std::vector<MHD_OptionItem> options = {
      // First, so that the library's messages about the options go through it too.
      {MHD_OPTION_EXTERNAL_LOGGER, reinterpret_cast<intptr_t>(static_cast<Logger>(&HostCallbacks::Message)), this},
      {MHD_OPTION_SOCK_ADDR, 0, const_cast<sockaddr*>(address)},
      {MHD_OPTION_URI_LOG_CALLBACK, reinterpret_cast<intptr_t>(&HostCallbacks::Begin), this},
      {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&HostCallbacks::End), this},
      {MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(&HostCallbacks::Connection), this},
      {MHD_OPTION_CONNECTION_TIMEOUT, settings_.idle_timeout, nullptr},
      // The watch keeps the connections to the limit; the library's own one is the limit with
      // those in passing, so that it never stops accepting while some give way.
      {MHD_OPTION_CONNECTION_LIMIT, settings_.max_connections + ConnectionsInPassing(settings_.max_connections), nullptr},
      {MHD_OPTION_PER_IP_CONNECTION_LIMIT, settings_.max_connections_per_client, nullptr},
  };
  if (settings_.threads > 1) options.push_back({MHD_OPTION_THREAD_POOL_SIZE, settings_.threads, nullptr});
  options.push_back({MHD_OPTION_END, 0, nullptr});
  watch_ = std::make_unique<Watch>(this, settings_);
  daemon_ = MHD_start_daemon(flags, settings_.port, nullptr, nullptr, &HostCallbacks::Handle, this,
                             MHD_OPTION_ARRAY, options.data(), MHD_OPTION_END);
  if (daemon_ == nullptr) {
    watch_.reset();
    throw std::runtime_error("cannot listen on " + settings_.bind + " port " + std::to_string(settings_.port));
  }
  const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
  port_ = info != nullptr ? info->port : settings_.port;
}

void HttpHost::Log(const Exchange& x, unsigned status, const std::string& method, const std::string& path) {
  LogLine(x.arrived, x.started, status, method, path);
}

void HttpHost::LogLine(std::chrono::system_clock::time_point arrived, std::chrono::steady_clock::time_point started,
                       unsigned status, const std::string& method, const std::string& path) {
  if (log_) log_(FormatLogLine(arrived, method, path, status, std::chrono::steady_clock::now() - started));
}

void HttpHost::LibraryMessage(const char* format, const std::string& text) {
  if (!log_) return;
  std::string line = text;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  for (char& c : line) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  const auto now = std::chrono::steady_clock::now();
  {
    std::lock_guard<std::mutex> lock(library_messages_mutex_);
    auto [it, first] = library_messages_.try_emplace(format);
    MessageKind& kind = it->second;
    if (!first && now - kind.last < kLibraryMessageQuiet) {
      ++kind.left_out;
      return;
    }
    if (kind.left_out != 0) line += " (and " + std::to_string(kind.left_out) + " more like it, not logged)";
    kind = {now, 0};
  }
  log_("libmicrohttpd: " + line);
}

void HttpHost::Stop() {
  if (daemon_ == nullptr) return;
  if (watch_) watch_->HostStopping();
  MHD_quiesce_daemon(daemon_);
  MHD_stop_daemon(daemon_);
  daemon_ = nullptr;
  watch_.reset();
}

// The library closes a connection whose request line it cannot read ("HELLO", a line that
// starts with a blank) without a word; the client is told before the library shuts the
// connection for writing.
namespace {

// The library closes a connection whose request line it cannot read ("HELLO", a line that
// starts with a blank) without a word; the client is told before the library shuts the
// connection for writing.
void AnswerUnreadable(HttpHost::Watch& watch, int fd) {
  static const std::string kAnswer = std::string("HTTP/1.1 400 Bad Request\r\n") + kPlainHeaders +
                                     "X-Frame-Options: " + kFrameOptions +
                                     "\r\nContent-Security-Policy: " + kSecurityPolicy +
                                     "\r\nX-Content-Type-Options: " + kContentTypeOptions +
                                     "\r\nConnection: close\r\nContent-Length: 13\r\n\r\nBad request.\n";
  ::send(fd, kAnswer.data(), kAnswer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  watch.host->LogLine(std::chrono::system_clock::now(), std::chrono::steady_clock::now(), 400, "-", "-");
}

}  // namespace

void BeforeShutdown(int fd, int how) {
  if (how != SHUT_WR && how != SHUT_RDWR) return;
  std::lock_guard<std::mutex> lock(g_connections_mutex);
  const auto it = g_connections.find(fd);
  if (it != g_connections.end() && it->second->watch->Unreadable(it->second)) AnswerUnreadable(*it->second->watch, fd);
}

void NoteAnswer(MHD_Connection* connection) {
  if (connection == nullptr) return;
  if (HttpHost::Watch::Entry* e = WatchOf(connection); e != nullptr) e->watch->Answered(e);
}

void AddDefaultHeaders(MHD_Response* response) {
  static constexpr std::pair<const char*, const char*> kDefaults[] = {
      // The library's own error pages are HTML.
      {MHD_HTTP_HEADER_CONTENT_TYPE, "text/html; charset=utf-8"},
      {MHD_HTTP_HEADER_CACHE_CONTROL, "no-store"},
      {"X-Frame-Options", kFrameOptions},
      {"Content-Security-Policy", kSecurityPolicy},
      {"X-Content-Type-Options", kContentTypeOptions},
  };
  for (const auto& [name, value] : kDefaults) {
    if (MHD_get_response_header(response, name) == nullptr) MHD_add_response_header(response, name, value);
  }
}

}  // namespace natalfit::platform::host

// Every answer passes here, the library's own included: its error pages (400, 413, 414, 431, 505
// ...) are built and queued inside the library with nothing but a length, and it calls this
// function through its symbol table, so this definition takes its place. The library's own one
// does the queuing.
extern "C" MHD_Result MHD_queue_response(MHD_Connection* connection, unsigned int status_code,
                                         MHD_Response* response) {
  using Fn = MHD_Result (*)(MHD_Connection*, unsigned int, MHD_Response*);
  static const Fn library = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "MHD_queue_response"));
  if (library == nullptr) return MHD_NO;
  if (response != nullptr) natalfit::platform::host::AddDefaultHeaders(response);
  natalfit::platform::host::NoteAnswer(connection);
  return library(connection, status_code, response);
}

// The library shuts a connection for writing before it closes it; a connection it ends on a
// request line it cannot read is answered first (see BeforeShutdown).
extern "C" int shutdown(int fd, int how) noexcept {
  natalfit::platform::host::BeforeShutdown(fd, how);
  return natalfit::platform::host::RealShutdown(fd, how);
}
