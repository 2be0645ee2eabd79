// The atlas on the page: the evaluation of a long zone rule (against a reading that rescans the rule
// for every period, measured in the same run), and the choice of the country with the most towns as
// the page serves it, with the size of the atlas image that all sessions share.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "atlas/towns.h"
#include "foundation/file_image.h"
#include "foundation/number_text.h"
#include "foundation/numeric.h"
#include "foundation/text.h"
#include "foundation/time_scale.h"
#include "platform/webpack/application.h"
#include "web/data_dir.h"
#include "web/main_form.h"
#include "web/server_controller.h"

namespace {

using natalfit::atlas::T_Towns;
using natalfit::atlas::TZoneKind;
using natalfit::atlas::zkStandard;
using natalfit::atlas::ZonePeriod;
namespace foundation = natalfit::foundation;
namespace wp = natalfit::platform::webpack;

// A rule of n yearly changes, alternating standard and summer time.
std::string LongRule(int n) {
  std::string rule = "1E00ST";
  for (int k = 0; k < n; ++k) {
    rule += ",06/01/" + std::to_string(1000 + k % 8000) + (k % 2 == 0 ? " 1E00SZ" : " 1E00ST");
  }
  return rule;
}

// The reference: the rule read as the words of the text are counted, every period found by
// scanning the rule from its start again.
double RescanningEval(const std::string& rule, TZoneKind& kind, double longitude, double t) {
  const foundation::CharSet comma{','};
  const foundation::CharSet blank{' '};
  const int count = foundation::CountWords(rule, comma);
  std::vector<ZonePeriod> periods(static_cast<std::size_t>(count));
  for (int k = 1; k <= count; ++k) {
    const std::string part = foundation::WordAt(k, rule, comma);
    ZonePeriod& p = periods[static_cast<std::size_t>(k - 1)];
    if (k == 1) {
      if (!natalfit::atlas::ParseZonePeriod(foundation::DropChar(part, ' '), p.Offset, p.Kind, longitude)) {
        return foundation::kUndefined;
      }
      continue;
    }
    if (!natalfit::atlas::ParseZonePeriod(foundation::WordAt(2, part, blank), p.Offset, p.Kind, longitude)) {
      return foundation::kUndefined;
    }
    const std::string date = foundation::WordAt(1, part, blank);
    const foundation::CharSet slash{'/'};
    std::int32_t month = 0, day = 0, year = 0;
    if (!foundation::StrToLongTrimmed(foundation::WordAt(1, date, slash), month) ||
        !foundation::StrToLongTrimmed(foundation::WordAt(2, date, slash), day) ||
        !foundation::StrToLongTrimmed(foundation::WordAt(3, date, slash), year)) {
      return foundation::kUndefined;
    }
    p.Start = foundation::DateToT(year, month, day, 12.0);
  }
  const ZonePeriod* in_force = &periods.front();
  for (std::size_t i = periods.size() - 1; i >= 1; --i) {
    if (periods[i].Start < t) {
      in_force = &periods[i];
      break;
    }
  }
  kind = in_force->Kind;
  return in_force->Offset;
}

void BM_ZoneRuleRescanningReference(benchmark::State& state) {
  const std::string rule = LongRule(static_cast<int>(state.range(0)));
  const double t = foundation::DateToT(1990, 1, 1, 12.0);
  for (auto _ : state) {
    TZoneKind kind = zkStandard;
    benchmark::DoNotOptimize(RescanningEval(rule, kind, 15.0, t));
  }
  state.counters["periods"] = static_cast<double>(state.range(0) + 1);
}
BENCHMARK(BM_ZoneRuleRescanningReference)->Arg(300)->Arg(16000)->Unit(benchmark::kMillisecond);

void BM_EvalZoneRule(benchmark::State& state) {
  const std::string rule = LongRule(static_cast<int>(state.range(0)));
  const double t = foundation::DateToT(1990, 1, 1, 12.0);
  for (auto _ : state) {
    TZoneKind kind = zkStandard;
    benchmark::DoNotOptimize(T_Towns::EvalZoneRule(rule, kind, 15.0, t));
  }
  state.counters["periods"] = static_cast<double>(state.range(0) + 1);
}
BENCHMARK(BM_EvalZoneRule)->Arg(300)->Arg(16000)->Unit(benchmark::kMillisecond);

// The region and country indexes of the country with the most towns in the bundled atlas.
struct Largest {
  int region = -1, country = -1;
  std::size_t towns = 0;
  std::string name;
};

const Largest& LargestCountry() {
  static const Largest largest = [] {
    Largest best;
    T_Towns towns(natalfit::web::FixedDataDir());
    for (int r = 0; r < static_cast<int>(towns.RegionNames.size()); ++r) {
      towns.SelectRegion(r);
      for (int c = 0; c < static_cast<int>(towns.Countries.size()); ++c) {
        towns.SelectCountry(c);
        if (towns.TownLines.size() > best.towns) {
          best = {r, c, towns.TownLines.size(), towns.Countries[static_cast<std::size_t>(c)].Name};
        }
      }
    }
    return best;
  }();
  return largest;
}

std::string ActionOf(const std::string& page) {
  static const std::regex action("action=\"([^\"]*)\"");
  std::smatch m;
  return std::regex_search(page, m, action) ? m[1].str() : std::string();
}

// One session of the page on the bundled data, driven by posts as the browser sends them.
class PageSession {
 public:
  PageSession() {
    wp::TApplicationOptions options;
    options.StartReaper = false;
    app_ = std::make_unique<wp::TIWApplication>([] { return std::make_unique<natalfit::web::TformMain>(); },
                                                std::make_unique<natalfit::web::TIWServerController>(), options);
    page_ = app_->Handle({"GET", "", "/", "", ""}).Body;
  }
  const std::string& Post(const std::string& control, int index) {
    const std::string body = "_event=" + control + "&" + control + "=" + std::to_string(index);
    page_ = app_->Handle({"POST", "", ActionOf(page_), "application/x-www-form-urlencoded", body}).Body;
    return page_;
  }

 private:
  std::unique_ptr<wp::TIWApplication> app_;
  std::string page_;
};

// Choosing the country: the form reads its section and the page comes back with every town listed.
void BM_ChooseLargestCountry(benchmark::State& state) {
  const Largest& largest = LargestCountry();
  PageSession session;
  session.Post("IWComboBox2", largest.region);
  std::size_t page_bytes = 0;
  for (auto _ : state) page_bytes = session.Post("IWComboBox3", largest.country).size();
  state.counters["towns"] = static_cast<double>(largest.towns);
  state.counters["page_bytes"] = static_cast<double>(page_bytes);
  state.SetLabel(largest.name);
}
BENCHMARK(BM_ChooseLargestCountry)->Unit(benchmark::kMillisecond);

// The atlas part of that answer alone: the section read into the session's lists.
void BM_SelectLargestCountrySection(benchmark::State& state) {
  const Largest& largest = LargestCountry();
  T_Towns towns(natalfit::web::FixedDataDir());
  towns.SelectRegion(largest.region);
  std::size_t line_bytes = 0;
  for (auto _ : state) {
    towns.SelectCountry(largest.country);
    benchmark::DoNotOptimize(towns.TownLines.data());
  }
  for (const std::string& line : towns.TownLines) line_bytes += line.capacity() + sizeof line;
  for (const std::string& line : towns.TimeRules) line_bytes += line.capacity() + sizeof line;
  state.counters["towns"] = static_cast<double>(largest.towns);
  state.counters["session_list_bytes"] = static_cast<double>(line_bytes);
}
BENCHMARK(BM_SelectLargestCountrySection)->Unit(benchmark::kMillisecond);

// A new session's atlas object: the shared image is not read again.
void BM_OpenAtlas(benchmark::State& state) {
  const std::string dir = natalfit::web::FixedDataDir();
  const auto image = foundation::SharedFileImage(dir + "towns.nd", "town file");
  for (auto _ : state) {
    T_Towns towns(dir);
    benchmark::DoNotOptimize(towns.RegionNames.data());
  }
  state.counters["image_bytes"] = static_cast<double>(image->Bytes().size());
  state.counters["image_index_bytes"] = static_cast<double>((image->LineCount() + 1) * sizeof(std::size_t));
}
BENCHMARK(BM_OpenAtlas)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
