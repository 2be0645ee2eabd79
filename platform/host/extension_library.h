// An extension library loaded with dlopen: its three exports, and its unloading (the termination
// export, then dlclose, which runs the library's finalisations).
#pragma once

#include <stdexcept>
#include <string>

#include "platform/extension/extension_interface.h"

namespace natalfit::platform::host {

class ExtensionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ExtensionLibrary {
 public:
  // Loads the library, finds its exports and asks for its version. Raises ExtensionError naming
  // the file when it cannot be loaded, lacks an export or refuses to start.
  explicit ExtensionLibrary(const std::string& path);
  // Unload().
  ~ExtensionLibrary();
  ExtensionLibrary(const ExtensionLibrary&) = delete;
  ExtensionLibrary& operator=(const ExtensionLibrary&) = delete;

  extension::HttpExtensionProcFn Proc() const { return proc_; }
  const std::string& Description() const { return description_; }

  // Calls the termination export and unloads the library. Idempotent.
  void Unload();

 private:
  void* handle_ = nullptr;
  extension::HttpExtensionProcFn proc_ = nullptr;
  extension::TerminateExtensionFn terminate_ = nullptr;
  std::string description_;
};

}  // namespace natalfit::platform::host
