// The event-model file (".NN2"): any text reads into a list of events, or raises the project's
// error; the list answers what its events need.
#include <cstddef>
#include <cstdint>

#include "events/event_model_list.h"
#include "foundation/numeric.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace natalfit;
  const auto file = fuzz::WriteScratchFile("model.NN2", fuzz::AsText(data, size));
  events::TEvList list;
  try {
    bool existed = false;
    list.LoadFromFile(file, "", 0, existed);
    if (!existed) fuzz::Finding("the model file written was reported missing");
  } catch (const foundation::Error&) {
    return 0;
  }
  foundation::PointSet natal, transit;
  list.GetRequiredObjects(natal, transit);
  for (int i = 0; i < list.Count(); ++i) {
    events::EventItem item;
    list.GetItem(i, item);
  }
  return 0;
}
