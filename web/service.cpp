/*
 * Brings up the computing units before the web application and turns a start-up exception into a
 * logged false.
 */
#include "web/service.h"

#include <exception>
#include <iostream>
#include <memory>

#include "events/pair_series.h"
#include "events/portfolio.h"
#include "platform/webpack/extension_application.h"
#include "web/main_form.h"
#include "web/server_controller.h"

namespace natalfit::web {

namespace wp = platform::webpack;

bool StartService() {
  try {
    events::InitPlanetarySeries();
    events::InitPortfolio();
    // Reached only if both units initialised; an exception from either skips it.
    wp::StartApplication([] { return std::make_unique<TformMain>(); }, std::make_unique<TIWServerController>());
    return true;
  } catch (const std::exception& e) {
    std::cerr << "natalfit: the service could not start: " << e.what() << '\n';
    return false;
  }
}

void StopService() {
  // Stopping first keeps forms from outliving the portfolio.
  wp::StopApplication();
  events::FinishPortfolio();
}

}  // namespace natalfit::web
