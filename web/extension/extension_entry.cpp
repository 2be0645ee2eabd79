// The extension library's three exports.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/file_image.h"
#include "platform/extension/extension_interface.h"
#include "platform/webpack/extension_application.h"
#include "web/service.h"

namespace {

namespace ext = natalfit::platform::extension;

// Made on the first call into the library, after every static object of the library exists, so
// it is destroyed before them when the host unloads the library.
class ServiceLifetime {
 public:
  ServiceLifetime() : failure_(natalfit::web::StartService()) {}
  ~ServiceLifetime() { natalfit::web::StopService(); }
  ServiceLifetime(const ServiceLifetime&) = delete;
  ServiceLifetime& operator=(const ServiceLifetime&) = delete;
  bool Started() const { return failure_.empty(); }
  const std::string& Failure() const { return failure_; }

 private:
  std::string failure_;
};

ServiceLifetime& Service() {
  static ServiceLifetime service;
  return service;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) bool GetExtensionVersion(ext::VersionInfo* info) {
  if (Service().Started()) return natalfit::platform::webpack::FillExtensionVersion(info);
  // The host shows why: the operator's first error is this one.
  if (info != nullptr) {
    const std::string& why = Service().Failure();
    const std::size_t n = std::min<std::size_t>(why.size(), ext::kMaxDescription);
    std::memcpy(info->description, why.data(), n);
    info->description[n] = '\0';
  }
  return false;
}

extern "C" __attribute__((visibility("default"))) std::uint32_t HttpExtensionProc(ext::ExtensionControlBlock* block) {
  Service();
  return natalfit::platform::webpack::HandleExtensionRequest(block);
}

// The host serves no more requests. The file images stay with the sessions that hold them until the
// unload destroys those; the cache lets go of its own records now, as they live on the heap and the
// library's memory that points to them is about to go.
extern "C" __attribute__((visibility("default"))) bool TerminateExtension(std::uint32_t flags) {
  natalfit::foundation::ReleaseSharedFileImages();
  return natalfit::platform::webpack::TerminateExtensionRequest(flags);
}
