// Sessions scoring at once must not see each other's settings: the house system a request chooses
// (equal houses above 67 degrees of latitude, topocentric up to 67) reaches only its own charts.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/numeric.h"
#include "neural/natal_scoring.h"
#include "platform/webpack/application.h"
#include "web/main_form.h"
#include "web/server_controller.h"

namespace natalfit::web {
namespace {

namespace wp = platform::webpack;

// What the last scoring on this thread decided: the house system and the event flags of the
// bundled demo model (the network's output is left out: it carries random noise by design).
struct Decision {
  int house_system = -1;
  std::vector<std::uint8_t> flags;
  bool operator==(const Decision&) const = default;
};
thread_local Decision g_last;

// The charts stand at one latitude whatever was typed, so two requests typed either side of the
// page's threshold differ in nothing but the house system the page chose.
constexpr double kChartLatitude = 50.27;

double ScoreByFlags(const std::string& model_path, const foundation::PackedBirthRecord& record,
                    const foundation::Settings& settings) {
  neural::TSingleNeuro model(model_path);
  foundation::PackedBirthRecord at = record;
  at.Latitude = kChartLatitude;
  neural::TNatalPerson person(at, foundation::kUndefined, 0.0, 0.0);
  person.Evaluate(model.Events, settings);
  g_last = {settings.HouseSystem, person.Flags};
  return 25.0;
}

std::string ActionOf(const std::string& page) {
  static const std::regex action("action=\"([^\"]*)\"");
  std::smatch m;
  return std::regex_search(page, m, action) ? m[1].str() : std::string();
}

class Visitor {
 public:
  explicit Visitor(wp::TIWApplication& app) : app_(app), page_(app.Handle({"GET", "", "/", "", ""}).Body) {}

  Decision Calculate(const std::string& latitude) {
    const std::string body = "_event=IWButton1&IWEdit4=1991&IWComboBox1=6&IWEdit2=15&IWEdit3=9%3A30&IWComboBox8=1"
                             "&IWEdit1=" + latitude + "&IWComboBox12=0&IWEdit6=74.00&IWComboBox13=1&IWEdit7=4&IWComboBox14=1";
    g_last = {};
    page_ = app_.Handle({"POST", "", ActionOf(page_), "application/x-www-form-urlencoded", body}).Body;
    EXPECT_NE(page_.find("Fitness (0-100 scale)=50.00%"), std::string::npos);
    return g_last;
  }

 private:
  wp::TIWApplication& app_;
  std::string page_;
};

TEST(ConcurrentScoring, SessionsAtOnceDecideAsOneByOne) {
  TFormEnvironment env;
  env.Scorer = &ScoreByFlags;
  wp::TApplicationOptions options;
  options.StartReaper = false;
  wp::TIWApplication app([env] { return std::make_unique<TformMain>(env); }, std::make_unique<TIWServerController>(),
                         options);
  const std::string latitudes[] = {"67.01", "67.00"};

  std::map<std::string, Decision> expected;
  for (const std::string& lat : latitudes) expected[lat] = Visitor(app).Calculate(lat);
  EXPECT_EQ(expected["67.01"].house_system, foundation::hsEqualAsc);
  EXPECT_EQ(expected["67.00"].house_system, foundation::hsTopocentric);
  ASSERT_FALSE(expected["67.00"].flags.empty());
  // The two house systems decide differently, so requests that mixed up their settings would show.
  ASSERT_NE(expected["67.01"].flags, expected["67.00"].flags);

  constexpr int kSessions = 16;
  constexpr int kRounds = 3;
  std::vector<std::unique_ptr<Visitor>> visitors;
  for (int i = 0; i < kSessions; ++i) visitors.push_back(std::make_unique<Visitor>(app));
  std::vector<std::vector<Decision>> seen(kSessions);
  std::vector<std::thread> threads;
  for (int i = 0; i < kSessions; ++i) {
    threads.emplace_back([&, i] {
      for (int r = 0; r < kRounds; ++r) seen[i].push_back(visitors[i]->Calculate(latitudes[(i + r) % 2]));
    });
  }
  for (auto& t : threads) t.join();
  for (int i = 0; i < kSessions; ++i) {
    ASSERT_EQ(seen[i].size(), static_cast<std::size_t>(kRounds));
    for (int r = 0; r < kRounds; ++r) {
      EXPECT_EQ(seen[i][r], expected[latitudes[(i + r) % 2]]) << "session " << i << " round " << r;
    }
  }
}

}  // namespace
}  // namespace natalfit::web
