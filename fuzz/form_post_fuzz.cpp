// Form posts through the extension's request block, as the host hands them to the application.
// Input: one request per line, at most kMostRequests:
//   "G"            the session's page again;
//   "N"            a new session, which later lines then post to;
//   "U<path>"      a request to a path of the line's own;
//   "P<body>"      a post whose every value ends in a probe of markup and quotes;
//   anything else  a post of the line as its body, to the session's latest page.
// Every request is answered (a status, headers, a page); the probe never appears unescaped in a
// page; once idle for the session time-out, every session is reaped.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/file_image.h"
#include "fuzz/fuzz_support.h"
#include "platform/extension/extension_interface.h"
#include "platform/webpack/application.h"
#include "platform/webpack/extension_application.h"
#include "web/data_dir.h"
#include "web/main_form.h"
#include "web/server_controller.h"

namespace {

namespace ext = natalfit::platform::extension;
namespace wp = natalfit::platform::webpack;
using natalfit::fuzz::Finding;

constexpr std::size_t kMostRequests = 12;
constexpr std::string_view kProbe = "<q'\"x>";

std::atomic<std::chrono::steady_clock::rep> g_now{0};

std::chrono::steady_clock::time_point Now() {
  return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(g_now.load()));
}

wp::TIWApplication& App() {
  // Held here, the atlas's image is read once and not again for every input's sessions.
  static const auto atlas = natalfit::foundation::SharedFileImage(natalfit::web::FixedDataDir() + "towns.nd", "atlas");
  static wp::TIWApplication* const app = [] {
    wp::TApplicationOptions options;
    options.Clock = &Now;
    options.StartReaper = false;
    natalfit::web::TFormEnvironment environment;
    environment.Clock = [] { return natalfit::web::TLocalTime{2024, 5, 17, 15, 42}; };
    // Lives until the process ends: libFuzzer leaves by exit, without unwinding.
    return new wp::TIWApplication([environment] { return std::make_unique<natalfit::web::TformMain>(environment); },
                                  std::make_unique<natalfit::web::TIWServerController>(), options);
  }();
  return *app;
}

struct Exchange {
  std::string status;
  std::string headers;
  std::string page;
};

bool Variable(ext::ConnectionHandle, const char*, char*, std::uint32_t* size) {
  *size = 0;
  return false;
}
bool Write(ext::ConnectionHandle c, const void* buffer, std::uint32_t* bytes) {
  static_cast<Exchange*>(c)->page.append(static_cast<const char*>(buffer), *bytes);
  return true;
}
bool Read(ext::ConnectionHandle, void*, std::uint32_t* size) {
  *size = 0;
  return true;
}
bool Support(ext::ConnectionHandle c, std::uint32_t request, void* buffer, std::uint32_t*, std::uint32_t*) {
  if (request != ext::kSendResponseHeader) return request == ext::kDoneWithSession;
  const auto* info = static_cast<const ext::ResponseHeaderInfo*>(buffer);
  auto& x = *static_cast<Exchange*>(c);
  x.status.assign(info->status, info->status_length);
  x.headers.assign(info->headers, info->headers_length);
  return true;
}

Exchange Serve(const char* method, const std::string& path, const std::string& body) {
  Exchange x;
  ext::ExtensionControlBlock block{};
  block.size = sizeof block;
  block.version = ext::kInterfaceVersion;
  block.connection = &x;
  block.method = method;
  block.query_string = "";
  block.path_info = path.c_str();
  block.path_translated = "";
  block.content_type = "application/x-www-form-urlencoded";
  block.total_bytes = static_cast<std::uint32_t>(body.size());
  block.available_bytes = block.total_bytes;
  block.data = reinterpret_cast<const std::uint8_t*>(body.data());
  block.GetServerVariable = &Variable;
  block.WriteClient = &Write;
  block.ReadClient = &Read;
  block.ServerSupportFunction = &Support;
  if (wp::ServeBlock(App(), block) != ext::kStatusSuccess) Finding("a request was not served");
  if (x.status.empty() || x.headers.empty() || x.page.empty()) Finding("a request was left without an answer");
  if (x.page.find(kProbe) != std::string::npos) Finding("posted text appears unescaped in the page");
  return x;
}

// The address the page posts to, or `fallback` when it has none.
std::string ActionOf(const std::string& page, const std::string& fallback) {
  static constexpr std::string_view kAction = "action=\"";
  const std::size_t start = page.find(kAction);
  if (start == std::string::npos) return fallback;
  const std::size_t end = page.find('"', start + kAction.size());
  if (end == std::string::npos) return fallback;
  return page.substr(start + kAction.size(), end - start - kAction.size());
}

// The body with the probe after every value.
std::string Probed(std::string_view body) {
  std::string out;
  std::size_t start = 0;
  while (start <= body.size()) {
    std::size_t end = body.find('&', start);
    if (end == std::string_view::npos) end = body.size();
    if (!out.empty()) out += '&';
    out += body.substr(start, end - start);
    if (body.substr(start, end - start).find('=') == std::string_view::npos) out += '=';
    out += kProbe;
    start = end + 1;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = natalfit::fuzz::AsText(data, size);
  wp::TIWApplication& app = App();
  std::string action = ActionOf(Serve("GET", "/", "").page, "/");
  for (const std::string_view line : natalfit::fuzz::Lines(input, kMostRequests)) {
    Exchange x;
    if (line == "G") {
      x = Serve("GET", action, "");
    } else if (line == "N") {
      x = Serve("GET", "/", "");
    } else if (line.starts_with("U")) {
      x = Serve("POST", std::string(line.substr(1)), "");
    } else if (line.starts_with("P")) {
      x = Serve("POST", action, Probed(line.substr(1)));
    } else {
      x = Serve("POST", action, std::string(line));
    }
    action = ActionOf(x.page, action);
  }

  // Idle past the time-out, every session goes.
  g_now += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
               std::chrono::minutes(app.Controller().SessionTimeout + 1))
               .count();
  app.ReapIdleSessions();
  if (app.SessionCount() != 0) Finding("a session idle past the time-out was not reaped");
  return 0;
}
