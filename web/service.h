// Start-up and shut-down of the service inside the extension library, in the order the library's
// load and unload call for: the computing units first, then the application; at the end the
// application's sessions and reaper, then the units.
#pragma once

namespace natalfit::web {

// The units' start-up, then the application with TformMain and TIWServerController. False, with
// the cause on the log, when it fails; requests are then refused.
bool StartService();

// Stops the application (its reaper and every session with its form), then the units.
void StopService();

}  // namespace natalfit::web
