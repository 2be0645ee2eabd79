// The application behind the extension interface: the library entry starts it, the three exports
// of the extension library hand their work to the functions below.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/extension/extension_interface.h"
#include "platform/webpack/application.h"

namespace natalfit::platform::webpack {

// Makes the process's application from the form class and the controller. Raises
// std::logic_error when one is running already.
void StartApplication(TFormFactory form_factory, std::unique_ptr<TIWServerControllerBase> controller,
                      TApplicationOptions options = {});
// Stops the reaper and destroys every session, then the application. Does nothing when none runs.
// No request may be in progress: the host has stopped serving before the library unloads.
void StopApplication();

// GetExtensionVersion: the interface version and the controller's description.
bool FillExtensionVersion(extension::VersionInfo* info);
// HttpExtensionProc: serves one request with the process's application.
std::uint32_t HandleExtensionRequest(extension::ExtensionControlBlock* block);
// TerminateExtension: only reports success; the application stops when the library unloads.
bool TerminateExtensionRequest(std::uint32_t flags);

// Serves one request block with the given application: reads the body (limited to
// kMaxBodyBytes), and writes the status, the headers (every response is text/html in UTF-8,
// neither cached nor referred, never framed nor sniffed) and the page.
std::uint32_t ServeBlock(TIWApplication& app, extension::ExtensionControlBlock& block);

}  // namespace natalfit::platform::webpack
