// The event-model file read and then evaluated for births, as a scorer does: with and without an
// event date. Any text either reads and evaluates, or raises the project's error.
#include <cstddef>
#include <cstdint>

#include "events/event_model_list.h"
#include "foundation/numeric.h"
#include "foundation/person_record.h"
#include "foundation/records.h"
#include "foundation/settings.h"
#include "fuzz/fuzz_support.h"
#include "neural/natal_scoring.h"

namespace {

// Larger models only slow the search down; the reader has its own target.
constexpr int kMostEvents = 40;

natalfit::foundation::PackedBirthRecord Birth(std::int16_t year, std::int16_t month, std::int16_t day, double time,
                                              double latitude, double longitude, const char* name) {
  natalfit::foundation::PackedBirthRecord r;
  r.Year = year;
  r.Month = month;
  r.Day = day;
  r.Time = time;
  r.Zone = 1.0;
  r.Latitude = latitude;
  r.Longitude = longitude;
  r.Name = name;
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace natalfit;
  const auto file = fuzz::WriteScratchFile("model.NN2", fuzz::AsText(data, size));
  events::TEvList list;
  try {
    list.LoadFromFile(file, "", 0);
  } catch (const foundation::Error&) {
    return 0;
  }
  if (list.Count() == 0 || list.Count() > kMostEvents) return 0;
  // A birth with an event date fills the transit records too.
  const foundation::PackedBirthRecord births[] = {
      Birth(1974, 3, 21, 14.3, 52.31, 13.24, "x"),
      Birth(1990, 11, 5, 3.05, -33.52, -151.13, "x|17.8.2015"),
  };
  for (const foundation::PackedBirthRecord& birth : births) {
    foundation::EventDate date;
    foundation::ParseDateField(date, birth.Name.View());
    neural::TNatalPerson person(birth, date.EventTime, date.EventLatitude, date.EventLongitude);
    try {
      person.Evaluate(list, foundation::kDefaultSettings);
    } catch (const foundation::Error&) {
      continue;
    }
    if (person.Flags.size() != static_cast<std::size_t>(list.Count())) {
      fuzz::Finding("the evaluation gave another number of flags than the model has events");
    }
  }
  return 0;
}
