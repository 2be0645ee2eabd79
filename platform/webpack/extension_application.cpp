/*
 * Keeps the process's one application and translates between the host's control block and the
 * application's request and response. A request goes from HandleExtensionRequest to ServeBlock,
 * which gathers the server variables and the body, calls Handle and sends the result through
 * Write. Starting and stopping are serialized by a mutex, while requests find the application
 * through an atomic pointer and take no lock here.
 */
#include "platform/webpack/extension_application.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

namespace natalfit::platform::webpack {
namespace {

namespace ext = extension;

std::mutex g_app_mutex;
std::unique_ptr<TIWApplication> g_app;
// Does not own the application: a request that has loaded the pointer does not keep the object
// alive, which is why stopping requires that no request is in progress.
std::atomic<TIWApplication*> g_app_ptr{nullptr};

std::string ServerVariable(ext::ExtensionControlBlock& block, const char* name) {
  if (!block.GetServerVariable) return "";
  char small[256];
  std::uint32_t size = sizeof small;
  if (block.GetServerVariable(block.connection, name, small, &size)) return std::string(small);
  // The call reports the size it needs through the same variable. A size that would have fitted
  // means it failed for another reason, and the variable counts as empty; a reported 300 leads to
  // a second try with 300 bytes.
  if (size <= sizeof small) return "";
  std::string big(size, '\0');
  if (!block.GetServerVariable(block.connection, name, big.data(), &size)) return "";
  // Cuts at the first null, so the terminator and unused bytes do not stay in the string.
  big.resize(std::strlen(big.c_str()));
  return big;
}

void CopyLogData(ext::ExtensionControlBlock& block, const std::string& text) {
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(ext::kLogDataSize - 1));
  std::memcpy(block.log_data, text.data(), n);
  block.log_data[n] = '\0';
}

std::uint32_t Write(ext::ExtensionControlBlock& block, const TResponse& r) {
  block.http_status = static_cast<std::uint32_t>(r.Status);
  CopyLogData(block, r.LogPath);
  const std::string status = std::to_string(r.Status) + " " + r.Reason;
  std::string headers =
      "Content-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
      "Referrer-Policy: no-referrer\r\n"
      // The page is never framed by another site; its own inline script and handlers stay allowed.
      "X-Frame-Options: DENY\r\nContent-Security-Policy: frame-ancestors 'none'\r\n"
      "X-Content-Type-Options: nosniff\r\n";
  for (const auto& [name, value] : r.Headers) headers += name + ": " + value + "\r\n";
  headers += "\r\n";
  // Holds bare pointers into status and headers, so both strings must live, unchanged, until the
  // call below returns.
  ext::ResponseHeaderInfo info{status.data(), static_cast<std::uint32_t>(status.size()), headers.data(),
                               static_cast<std::uint32_t>(headers.size()), false};
  if (!block.ServerSupportFunction ||
      !block.ServerSupportFunction(block.connection, ext::kSendResponseHeader, &info, nullptr, nullptr)) {
    return ext::kStatusError;
  }
  std::size_t sent = 0;
  while (sent < r.Body.size()) {
    // Goes in as the size offered, at most 1 MiB, and is read back as the size written, so a
    // partial write continues where it stopped. A count of 0 ends in an error, since the loop
    // would otherwise never advance.
    auto n = static_cast<std::uint32_t>(std::min<std::size_t>(r.Body.size() - sent, 1u << 20));
    if (!block.WriteClient || !block.WriteClient(block.connection, r.Body.data() + sent, &n) || n == 0) {
      return ext::kStatusError;
    }
    sent += n;
  }
  return ext::kStatusSuccess;
}

// The whole body, or nothing when it cannot be read. The caller has checked its size.
std::optional<std::string> ReadBody(ext::ExtensionControlBlock& block) {
  // More bytes at hand than the request declares is a contradiction, and the body is treated as
  // unreadable.
  if (block.available_bytes > block.total_bytes) return std::nullopt;
  std::string body;
  if (block.available_bytes > 0) body.assign(reinterpret_cast<const char*>(block.data), block.available_bytes);
  while (body.size() < block.total_bytes) {
    char chunk[8192];
    // Never asks for more than is still due: with 20000 bytes declared and 4000 already at hand,
    // full reads bring 8192 and then 7808.
    std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(sizeof chunk, block.total_bytes - body.size()));
    if (!block.ReadClient || !block.ReadClient(block.connection, chunk, &n) || n == 0) return std::nullopt;
    body.append(chunk, n);
  }
  return body;
}

}  // namespace

void StartApplication(TFormFactory form_factory, std::unique_ptr<TIWServerControllerBase> controller,
                      TApplicationOptions options) {
  std::lock_guard<std::mutex> lock(g_app_mutex);
  if (g_app) throw std::logic_error("the application is running already");
  g_app = std::make_unique<TIWApplication>(std::move(form_factory), std::move(controller), std::move(options));
  // Published only once the constructor has finished, so requests never meet a half-built
  // application; if it throws, nothing is stored and a later start can succeed.
  g_app_ptr.store(g_app.get());
}

void StopApplication() {
  std::unique_ptr<TIWApplication> app;
  {
    std::lock_guard<std::mutex> lock(g_app_mutex);
    // Cleared first, so that requests arriving from now on get the 503 page. The application is
    // then moved out and stopped after the lock is released, as Stop may wait for some time; a
    // second call finds nothing to do.
    g_app_ptr.store(nullptr);
    app = std::move(g_app);
  }
  if (app) app->Stop();
}

bool FillExtensionVersion(ext::VersionInfo* info) {
  if (info == nullptr) return false;
  info->version = ext::kInterfaceVersion;
  std::string description;
  // With no application running the description is empty and the call still succeeds.
  if (TIWApplication* app = g_app_ptr.load()) description = app->Controller().Description;
  const std::size_t n = std::min<std::size_t>(description.size(), ext::kMaxDescription);
  std::memcpy(info->description, description.data(), n);
  info->description[n] = '\0';
  return true;
}

std::uint32_t HandleExtensionRequest(ext::ExtensionControlBlock* block) {
  // A block smaller than the structure known here may lack fields that Write needs, so not even an
  // error page is attempted.
  if (block == nullptr || block->size < sizeof(ext::ExtensionControlBlock)) return ext::kStatusError;
  TIWApplication* app = g_app_ptr.load();
  if (app == nullptr) {
    TResponse r;
    r.Status = 503;
    r.Reason = "Service Unavailable";
    r.Body = "<!DOCTYPE html>\n<html><body><p>The application is not running.</p></body></html>\n";
    r.LogPath = "-";
    return Write(*block, r);
  }
  return ServeBlock(*app, *block);
}

bool TerminateExtensionRequest(std::uint32_t /*flags*/) { return true; }

std::uint32_t ServeBlock(TIWApplication& app, ext::ExtensionControlBlock& block) {
  TRequest request;
  // The host's pointers may be null, and a std::string must not be built from a null pointer.
  request.Method = block.method ? block.method : "";
  request.Path = block.path_info ? block.path_info : "";
  request.ContentType = block.content_type ? block.content_type : "";
  request.ScriptName = ServerVariable(block, "SCRIPT_NAME");
  request.ClientAddress = ServerVariable(block, "REMOTE_ADDR");
  TResponse response;
  // Judged by the declared size before reading, so an oversized body is never collected in memory.
  if (block.total_bytes > kMaxBodyBytes) {
    response = TResponse{413, "Content Too Large", {},
                         "<!DOCTYPE html>\n<html><body><p>The request is too large.</p></body></html>\n", "-"};
  } else if (auto body = ReadBody(block)) {
    request.Body = std::move(*body);
    // Whatever Handle throws becomes a 500 page here instead of passing on to the host.
    try {
      response = app.Handle(request);
    } catch (...) {
      response = TResponse{500, "Internal Server Error", {},
                           "<!DOCTYPE html>\n<html><body><p>Internal error.</p></body></html>\n", "-"};
    }
  } else {
    response = TResponse{400, "Bad Request", {},
                         "<!DOCTYPE html>\n<html><body><p>The request could not be read.</p></body></html>\n", "-"};
  }
  return Write(block, response);
}

}  // namespace natalfit::platform::webpack
