// A tiny extension for the host's tests: it echoes what the request block carries, answers with
// a status taken from the path (after a wait taken from it, for /sleep/N), and records its load, termination and unload in the file named by
// NATALFIT_DUMMY_TRACE.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/extension/extension_interface.h"

namespace ext = natalfit::platform::extension;

namespace {

// Opens, appends and closes for each event, so a line is kept even if the process is killed later,
// and repeated loads add to the same file. An unset or empty variable means no trace.
void Trace(const char* event) {
  const char* file = std::getenv("NATALFIT_DUMMY_TRACE");
  if (file == nullptr || *file == '\0') return;
  if (std::FILE* f = std::fopen(file, "a")) {
    std::fprintf(f, "%s\n", event);
    std::fclose(f);
  }
}

// Works through its one static object: the constructor runs when the library is loaded, the
// destructor when it is unloaded or the process exits.
struct Lifetime {
  Lifetime() { Trace("load"); }
  ~Lifetime() { Trace("unload"); }
} lifetime;

// Asks with a small buffer first, so that the too-small answer is exercised.
std::string Variable(ext::ExtensionControlBlock* b, const char* name) {
  // Room for three characters and the terminator; a longer value makes the first call fail and
  // report the size needed.
  char small[4];
  std::uint32_t size = sizeof small;
  if (b->GetServerVariable(b->connection, name, small, &size)) return small;
  // After a failed call, a size of 0 means that there is no such variable.
  if (size == 0) return "(none)";
  std::string big(size, '\0');
  if (!b->GetServerVariable(b->connection, name, big.data(), &size)) return "(failed)";
  // The size counts the terminating zero: a four-letter value needs 5 bytes, and the string is cut
  // back to 4.
  big.resize(size - 1);
  return big;
}

bool Send(ext::ExtensionControlBlock* b, const std::string& status, const std::string& headers,
          const std::string& body) {
  ext::ResponseHeaderInfo info{status.data(), static_cast<std::uint32_t>(status.size()), headers.data(),
                               static_cast<std::uint32_t>(headers.size()), false};
  if (!b->ServerSupportFunction(b->connection, ext::kSendResponseHeader, &info, nullptr, nullptr)) return false;
  auto n = static_cast<std::uint32_t>(body.size());
  return b->WriteClient(b->connection, body.data(), &n);
}

}  // namespace

// C linkage and default visibility let the host find this function by its plain name in the loaded
// library.
extern "C" __attribute__((visibility("default"))) bool GetExtensionVersion(ext::VersionInfo* info) {
  info->version = ext::kInterfaceVersion;
  std::strcpy(info->description, "dummy extension");
  return true;
}

extern "C" __attribute__((visibility("default"))) bool TerminateExtension(std::uint32_t) {
  Trace("terminate");
  return true;
}

extern "C" __attribute__((visibility("default"))) std::uint32_t HttpExtensionProc(ext::ExtensionControlBlock* b) {
  const std::string path = b->path_info;
  if (path != "/nolog") std::strcpy(b->log_data, "/logged");
  if (path == "/error") return ext::kStatusError;
  if (path == "/hang") {
    // A request that never ends, as one blocked in a system call would.
    Trace("hang");
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
  }
  if (path == "/noheader") {
    // No header is sent on this path: the status is left in the block and the body is written
    // directly.
    b->http_status = 202;
    std::uint32_t n = 4;
    b->WriteClient(b->connection, "bare", &n);
    return ext::kStatusSuccess;
  }
  if (path.rfind("/sleep/", 0) == 0) {
    // An answer that takes its time: /sleep/N waits N milliseconds, then answers 204.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(path.c_str() + 7)));
    return Send(b, "204 Slept", "Content-Type: text/plain\r\n\r\n", "") ? ext::kStatusSuccess : ext::kStatusError;
  }
  if (path.rfind("/status/", 0) == 0) {
    // The 8 is the length of "/status/", so /status/404 is answered with "404 Chosen".
    const std::string status = path.substr(8) + " Chosen";
    return Send(b, status, "Content-Type: text/plain\r\n\r\n", "status\n") ? ext::kStatusSuccess : ext::kStatusError;
  }
  // Built from a pointer and a length, so zero bytes in the body are kept. It covers the bytes
  // held in the block; total_bytes is echoed separately.
  std::string body(reinterpret_cast<const char*>(b->data), b->available_bytes);
  std::string more(16, '\0');
  std::uint32_t n = static_cast<std::uint32_t>(more.size());
  // The count n goes in as the buffer size, and its value after the call is echoed as read_more.
  b->ReadClient(b->connection, more.data(), &n);
  const std::string echo = "method=" + std::string(b->method) + "\npath=" + path + "\nquery=" + b->query_string +
                           "\ntype=" + b->content_type + "\nbody=" + body + "\ntotal=" + std::to_string(b->total_bytes) +
                           "\nread_more=" + std::to_string(n) + "\nagent=" + Variable(b, "HTTP_USER_AGENT") +
                           "\nx-test=" + Variable(b, "HTTP_X_TEST") + "\nremote=" + Variable(b, "REMOTE_ADDR") +
                           "\nscript=" + Variable(b, "SCRIPT_NAME") + "\nvars=" + Variable(b, "REQUEST_METHOD") + " " +
                           Variable(b, "PATH_INFO") + " " + Variable(b, "QUERY_STRING") + " " +
                           Variable(b, "CONTENT_LENGTH") + " " + Variable(b, "HTTP_HOST") + "\nunknown=" + Variable(b, "NO_SUCH_THING") + "\n";
  // Beside valid lines, the headers hold one without a colon, a Content-Length that does not match
  // the body and a name with a space, so the host must cope with all three.
  const bool ok = Send(b, "200 OK",
                       "Content-Type: text/plain\r\nX-Echo: yes\r\nno colon here\r\nContent-Length: 99999\r\n"
                       "Bad Name: x\r\n\r\n",
                       echo);
  return ok ? ext::kStatusSuccess : ext::kStatusError;
}
