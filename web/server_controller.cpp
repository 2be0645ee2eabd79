/*
 * Fills in the base controller's settings at construction and hooks session creation to attach a
 * data object.
 */
#include "web/server_controller.h"

#include <memory>

namespace natalfit::web {

namespace wp = platform::webpack;

TIWServerController::TIWServerController() {
  AppName = "MyIWApp";
  Description = "My Intraweb Application";
  SessionTrackingMethod = wp::TSessionTrackingMethod::tmURL;
  SessionTimeout = 10;
  ExecCmd = "EXEC";
  ExceptionDisplayMode = wp::TExceptionDisplayMode::smAlert;
  SupportedBrowsers = wp::brIE | wp::brNetscape6;
  HistoryEnabled = false;
  RestrictIPs = false;
  ShowResyncWarning = true;
  ComInitialization = wp::TComInitialization::ciNone;
  DestinationDevice = wp::TDestinationDevice::ddWeb;
  Port = 0;
  SSLPort = 0;
  // The handler captures this, so the controller must outlive every call to it.
  OnNewSession = [this](wp::TIWSession& session) { IWServerControllerBaseNewSession(session); };
}

void TIWServerController::IWServerControllerBaseNewSession(wp::TIWSession& session) {
  // A fresh object per call, so sessions share no state through it.
  session.Data = std::make_unique<TUserSession>();
}

}  // namespace natalfit::web
