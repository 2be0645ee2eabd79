/*
 * Loads an extension with dlopen, resolves its three exports and lets it accept or refuse through
 * the version call. An object exists only if all of that succeeded, since each failure in the
 * constructor closes the handle and throws. Unload() later undoes the work, called by the owner or
 * by the destructor.
 */
#include "platform/host/extension_library.h"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>

namespace natalfit::platform::host {
namespace {

std::string LastDlError() {
  const char* e = dlerror();
  return e ? e : "unknown error";
}

}  // namespace

ExtensionLibrary::ExtensionLibrary(const std::string& path) {
  // An absolute path, so that dlopen never searches the library path for it.
  const std::string file = std::filesystem::absolute(path).string();
  handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) throw ExtensionError("cannot load the extension " + file + ": " + LastDlError());
  // The destructor does not run for an object whose constructor throws, so a failed lookup must
  // close the handle here before throwing.
  auto find = [&](const char* name) {
    void* symbol = dlsym(handle_, name);
    if (symbol == nullptr) {
      dlclose(handle_);
      handle_ = nullptr;
      throw ExtensionError("the extension " + file + " does not export " + name);
    }
    return symbol;
  };
  auto version = reinterpret_cast<extension::GetExtensionVersionFn>(find(extension::kGetExtensionVersionName));
  proc_ = reinterpret_cast<extension::HttpExtensionProcFn>(find(extension::kHttpExtensionProcName));
  terminate_ = reinterpret_cast<extension::TerminateExtensionFn>(find(extension::kTerminateExtensionName));

  extension::VersionInfo info{};
  if (!version(&info)) {
    dlclose(handle_);
    handle_ = nullptr;
    // The terminator goes in before the text is read, so a description that fills the array still
    // ends.
    info.description[extension::kMaxDescription] = '\0';
    const std::string why = info.description;
    throw ExtensionError("the extension " + file + " refused to start" + (why.empty() ? "" : ": " + why));
  }
  info.description[extension::kMaxDescription] = '\0';
  description_ = info.description;
}

ExtensionLibrary::~ExtensionLibrary() { Unload(); }

void ExtensionLibrary::Unload() {
  if (handle_ == nullptr) return;
  // This must precede dlclose, as terminate_ points into the library's code.
  terminate_(extension::kTerminateMustUnload);
  dlclose(handle_);
  handle_ = nullptr;
  proc_ = nullptr;
  terminate_ = nullptr;
}

}  // namespace natalfit::platform::host
