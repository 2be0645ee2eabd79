// The application's server controller: the session settings, and the object each new session
// carries.
#pragma once

#include "platform/webpack/application.h"
#include "platform/webpack/server_controller_base.h"

namespace natalfit::web {

// What the application keeps per session besides its form: nothing.
class TUserSession : public platform::webpack::TIWUserSessionBase {};

class TIWServerController : public platform::webpack::TIWServerControllerBase {
 public:
  TIWServerController();

  // Gives the new session its TUserSession.
  void IWServerControllerBaseNewSession(platform::webpack::TIWSession& session);
};

}  // namespace natalfit::web
