// The web server's extension interface: the request block that the host hands to the extension for
// one HTTP request, and the three entry points that an extension library exports.
//
// The host fills the request's method, path, query, content type and the body bytes it has read;
// headers and other request variables are asked for through GetServerVariable. The extension
// answers through the callbacks: ServerSupportFunction(kSendResponseHeader) with a status line and
// a header block, then WriteClient with the body. All pointers in the block stay valid until
// HttpExtensionProc returns; the callbacks may only be called during that call.
//
// The host unloads the library with dlclose after TerminateExtension, and the library's static
// destructors are its finalisations. GCC's unique symbols (inline functions' statics) make a
// library impossible to unload, so an extension and everything linked into it is built with
// -fno-gnu-unique; otherwise the finalisations run only at the host's exit.
#pragma once

#include <cstdint>

namespace natalfit::platform::extension {

inline constexpr std::uint32_t kInterfaceVersion = 0x00010000;  // 1.0, major in the high word

// Longest description GetExtensionVersion may write, without its terminating zero.
inline constexpr std::uint32_t kMaxDescription = 256;
// Size of the log-data buffer, with its terminating zero.
inline constexpr std::uint32_t kLogDataSize = 80;

// Results of HttpExtensionProc.
inline constexpr std::uint32_t kStatusSuccess = 1;
inline constexpr std::uint32_t kStatusSuccessAndKeepConn = 2;
inline constexpr std::uint32_t kStatusError = 4;

// Requests of ServerSupportFunction.
// kSendResponseHeader: buffer is a ResponseHeaderInfo; size and data_type are unused.
inline constexpr std::uint32_t kSendResponseHeader = 1;
// kDoneWithSession: the extension has finished the request; all arguments are unused.
inline constexpr std::uint32_t kDoneWithSession = 2;

// Flags of TerminateExtension.
inline constexpr std::uint32_t kTerminateMustUnload = 1;

using ConnectionHandle = void*;

// When GetExtensionVersion refuses to start, description may say why.
struct VersionInfo {
  std::uint32_t version;                   // the interface version the extension was built for
  char description[kMaxDescription + 1];   // zero-terminated
};

// The response's status line ("200 OK") and header block ("Name: value\r\n" lines), neither
// necessarily zero-terminated.
struct ResponseHeaderInfo {
  const char* status;
  std::uint32_t status_length;
  const char* headers;
  std::uint32_t headers_length;
  bool keep_connection;
};

struct ExtensionControlBlock {
  std::uint32_t size;       // sizeof(ExtensionControlBlock)
  std::uint32_t version;    // kInterfaceVersion
  ConnectionHandle connection;
  std::uint32_t http_status;          // out: the status code, for the host's log
  char log_data[kLogDataSize];        // out: what the host logs as the request's path
  const char* method;                 // "GET", "POST" ...
  const char* query_string;           // without the '?'; "" when there is none
  const char* path_info;              // the decoded path, without the query
  const char* path_translated;        // "" (the host maps no path to a file)
  std::uint32_t total_bytes;          // the body's length
  std::uint32_t available_bytes;      // how much of it `data` holds
  const std::uint8_t* data;
  const char* content_type;           // "" when there is none

  // Copies the variable `name` with a terminating zero into buffer. On success *size is the
  // length copied with its zero. When the buffer is too small it returns false and sets *size to
  // the size needed; an unknown variable gives false and *size 0. Known variables: SCRIPT_NAME,
  // HTTP_HOST, HTTP_USER_AGENT, REMOTE_ADDR, SERVER_PORT, REQUEST_METHOD, CONTENT_TYPE,
  // CONTENT_LENGTH, QUERY_STRING, PATH_INFO and HTTP_<NAME> for any request header (upper case,
  // '-' written as '_').
  bool (*GetServerVariable)(ConnectionHandle connection, const char* name, char* buffer,
                            std::uint32_t* size);
  // Sends *bytes bytes of the body; *bytes becomes the number accepted.
  bool (*WriteClient)(ConnectionHandle connection, const void* buffer, std::uint32_t* bytes);
  // Reads the body beyond its available part: up to *size bytes; *size becomes the number read,
  // 0 at its end.
  bool (*ReadClient)(ConnectionHandle connection, void* buffer, std::uint32_t* size);
  bool (*ServerSupportFunction)(ConnectionHandle connection, std::uint32_t request, void* buffer,
                                std::uint32_t* size, std::uint32_t* data_type);
};

// The three exports of an extension library, looked up by these names.
using GetExtensionVersionFn = bool (*)(VersionInfo* info);
using HttpExtensionProcFn = std::uint32_t (*)(ExtensionControlBlock* block);
using TerminateExtensionFn = bool (*)(std::uint32_t flags);

// Session settings a host may hand to the extension through the environment before it loads it
// (decimal numbers; an extension uses its own defaults for those not set).
inline constexpr const char* kMaxSessionsVariable = "NATALFIT_MAX_SESSIONS";        // live sessions at most
inline constexpr const char* kSessionTimeoutVariable = "NATALFIT_SESSION_TIMEOUT";  // seconds idle
// Live sessions at most from one client address.
inline constexpr const char* kMaxSessionsPerClientVariable = "NATALFIT_MAX_SESSIONS_PER_CLIENT";

inline constexpr const char* kGetExtensionVersionName = "GetExtensionVersion";
inline constexpr const char* kHttpExtensionProcName = "HttpExtensionProc";
inline constexpr const char* kTerminateExtensionName = "TerminateExtension";

}  // namespace natalfit::platform::extension
