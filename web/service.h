// Start-up and shut-down of the service inside the extension library, in the order the library's
// load and unload call for: the computing units first, then the application; at the end the
// application's sessions and reaper, then the units.
#pragma once

#include <cstddef>
#include <string>

namespace natalfit::web {

// Live sessions at most unless the host sets extension::kMaxSessionsVariable: a session takes
// about 23 KiB, so the cap keeps them to about 0.9 GiB.
inline constexpr std::size_t kDefaultMaxSessions = 40000;
// Unless the host sets extension::kMaxSessionsPerClientVariable, one client address may hold
// this share of the live sessions at most (1,000 of the default 40,000): room for many visitors
// behind one address translator, while one address alone can never fill the table.
inline constexpr std::size_t kDefaultSessionShareOfClient = 40;  // one fortieth

// Checks the data directory, then starts the units and the application with TformMain and
// TIWServerController. Returns "" when it started, else one line saying why it did not; requests
// are then refused.
std::string StartService();

// Stops the application (its reaper and every session with its form), then the units.
void StopService();

}  // namespace natalfit::web
