/*
 * Runs the birth form end to end in process: a small atlas is written to a temporary directory,
 * the web application builds the form over it, and requests are handed to it as a browser would
 * send them. The returned HTML is picked apart with regular expressions, and a recording scorer
 * stands in for the network so that a test can check both the page and the record that was scored.
 * Each post goes to the action address of the page before it, so posts in a test depend on their
 * order, and the session keeps values that a post leaves out. The creation tests at the end build
 * forms with other data directories, some calling the form directly, to check the model, the
 * banner and the place the atlas is read from.
 */
#include "web/main_form.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "atlas/atlas_writer.h"
#include "foundation/person_record.h"
#include "foundation/sexagesimal.h"
#include "foundation/time_scale.h"
#include "platform/webpack/application.h"
#include "tests/fixtures/page_recording.h"
#include "web/data_dir.h"
#include "web/server_controller.h"

namespace natalfit::web {
namespace {

namespace wp = platform::webpack;

// Москва in code page 866.
const std::string kMoscow866 = "\x8C\xAE\xE1\xAA\xA2\xA0";
// Serves as a town name in the fixture atlas, so markup from the atlas files has to pass through
// the town list before it reaches a page.
const std::string kHostile = "<script>alert(1)</script>&\"x'";

// Owns a fresh directory for the length of a test. The process id separates test programs running
// at once, and the counter separates directories within one program.
class TempDir {
 public:
  TempDir() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("natalfit_form_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(path_);  // never reuse what an earlier run left under this id
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    // The overload with an error code does not throw, so a failed removal cannot end the program
    // from the destructor.
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// New York: standard time 5 W, summer time from noon of 1991-04-07 to noon of 1991-10-27.
std::string NewYorkRule() {
  // The row without a date is the rule in force from the start. The summer row also carries the
  // standard offset of -300 minutes and the kind adds the hour: -300 + 60 = -240, which the form
  // shows as 4 W.
  return atlas::ZoneRuleText({{0, 0, 0, -300, atlas::zkStandard},
                              {1991, 4, 7, -300, atlas::zkSummer},
                              {1991, 10, 27, -300, atlas::zkStandard}});
}

// The tests address these entries by position: region 0 is America and region 1 is Europe, and
// towns count from 0 in the order written here. Reordering or inserting towns changes what
// ChooseTown picks. "XYZ" is a zone that cannot be read, and Southtown covers the south and east
// sides.
void WriteFixtureAtlas(const std::filesystem::path& dir) {
  atlas::AtlasCountry us{"United States of America", "US",
                         {"New York 40N43 74W00@" + NewYorkRule() + "@*",
                          kHostile + " 10N00 10E00@0E00ST@*",
                          "Nowhere 80N30 10E00@XYZ@*",
                          "Southtown 33S52 151E13@10E00ST@*"},
                         {}};
  // After Moscow, zones as the atlas gives them in history: 20 minutes east with summer time from
  // noon of 1937-05-16, a mean time 15 h 56 min west, and a mean time whose seconds read 60.
  atlas::AtlasCountry ru{"Russia",
                         "RU",
                         {kMoscow866 + " 55N45 37E35@3E00ST@*", "Summertown 52N22 4E54@0E20ST,05/16/1937 0E20SZ@*",
                          "Farwest 14N35 120E58@15W56ST@*", "Meantown 30N03 31E15@0E00LM@*"},
                         {}};
  atlas::WriteAtlas(dir, {{"America", {us}}, {"Europe and more", {ru}}});
}

// What one scoring saw.
struct ScoreCall {
  std::string model_path;
  foundation::PersonRecord person;
  foundation::Settings settings;
};

// Stands in for the network. The function from Scorer keeps a pointer to this object, so the
// object must outlive every form that holds the function; value and fail may be changed between
// posts and take effect at the next scoring.
struct Scoring {
  std::mutex mutex;
  std::vector<ScoreCall> calls;
  // The form shows this raw score of 25.0 as 50.00%, the figure the tests look for.
  double value = 25.0;
  bool fail = false;

  TNatalScorer Scorer() {
    return [this](const std::string& path, const foundation::PackedBirthRecord& record,
                  const foundation::Settings& settings) {
      std::lock_guard<std::mutex> lock(mutex);
      // Thrown before the call is recorded, so a record with a name also fails the tests that
      // count calls.
      if (!record.Name.Empty()) throw std::logic_error("the record must carry no name");
      ScoreCall call{path, {}, settings};
      foundation::PackedBirthToPerson(record, call.person);
      calls.push_back(call);
      // The call is already recorded at this point. The message holds a path on purpose: a test
      // checks that it does not reach the page.
      if (fail) throw std::runtime_error("cannot open /secret/place/Vodex7-krt352m.NN1");
      return value;
    };
  }
};

// Relies on the value attribute following the name directly. The text comes back still
// HTML-escaped, and "<absent>" keeps a missing control apart from an empty one.
std::string ControlValue(const std::string& page, const std::string& name) {
  const std::regex re("name=\"" + name + "\" value=\"([^\"]*)\"");
  std::smatch m;
  return std::regex_search(page, m, re) ? m[1].str() : "<absent>";
}

// The options of a select and its selected value.
struct Select {
  std::vector<std::string> options;  // texts, without the no-selection entry
  // The value -1 is the page's own no-selection entry, so -2 is left to mean that no option was
  // marked or that the select was not found.
  int selected = -2;
};

Select SelectOf(const std::string& page, const std::string& name) {
  Select s;
  const std::size_t start = page.find("<select class=\"c\" name=\"" + name + "\"");
  if (start == std::string::npos) return s;
  // Cutting at the closing tag keeps the options of later selects out of the result.
  const std::string body = page.substr(start, page.find("</select>", start) - start);
  static const std::regex option("<option value=\"(-?\\d+)\"( selected)?>([^<]*)</option>");
  for (auto it = std::sregex_iterator(body.begin(), body.end(), option); it != std::sregex_iterator(); ++it) {
    const int value = std::stoi((*it)[1].str());
    if ((*it)[2].matched) s.selected = value;
    // The no-selection entry has a negative value, so it can be reported as selected but does not
    // shift the texts: options[i] is the text of the option with value i when the values run from
    // 0.
    if (value >= 0) s.options.push_back((*it)[3].str());
  }
  return s;
}

// The alerts of a page, their \uXXXX escapes of ASCII characters undone.
std::vector<std::string> AlertsOf(const std::string& page) {
  std::vector<std::string> alerts;
  // The text is taken up to the next double quote, so a quote within a message has to arrive as an
  // escape for the alert to match.
  static const std::regex alert("<script>alert\\(\"([^\"]*)\"\\);</script>");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), alert); it != std::sregex_iterator(); ++it) {
    const std::string escaped = (*it)[1].str();
    std::string text;
    for (std::size_t i = 0; i < escaped.size(); ++i) {
      if (escaped.compare(i, 2, "\\u") == 0 && i + 6 <= escaped.size()) {
        text += static_cast<char>(std::stoi(escaped.substr(i + 2, 4), nullptr, 16));
        i += 5;
      } else {
        text += escaped[i];
      }
    }
    alerts.push_back(text);
  }
  return alerts;
}

std::string ActionOf(const std::string& page) {
  static const std::regex action("action=\"([^\"]*)\"");
  std::smatch m;
  return std::regex_search(page, m, action) ? m[1].str() : std::string();
}

// Gives each test its own atlas, scorer and session. page_ is the page last returned, and Post
// needs it to know where to send the next request.
class FormFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The atlas must be on disk before the first request, because the form reads it when it is
    // created.
    WriteFixtureAtlas(dir_.path());
    TFormEnvironment env;
    env.DataDir = dir_.path().string() + "/";
    // A fixed clock makes the defaults of a new form predictable: 27 December 2026, 14:30, a date
    // on which the New York rule gives standard time.
    env.Clock = [] { return TLocalTime{2026, 12, 27, 14, 30}; };
    env.Scorer = scoring_.Scorer();
    wp::TApplicationOptions options;
    options.StartReaper = false;
    app_ = std::make_unique<wp::TIWApplication>(
        [env] { return std::make_unique<TformMain>(env); }, std::make_unique<TIWServerController>(), options);
    page_ = app_->Handle({"GET", "", "/", "", ""}).Body;
  }

  // Posts the fields (name, value) and the named event; the page that comes back is current.
  wp::TResponse Post(const std::vector<std::pair<std::string, std::string>>& fields, const std::string& event) {
    // Names are joined without encoding, so they must be plain; values and the event are encoded.
    // An empty event stores the fields without running a control's handler.
    std::string body = "_event=" + fixtures::page_recording::Encode(event);
    for (const auto& [name, value] : fields) body += "&" + name + "=" + fixtures::page_recording::Encode(value);
    // The address is read from the current page each time, so the post continues the session that
    // returned that page.
    wp::TResponse r = app_->Handle({"POST", "", ActionOf(page_), "application/x-www-form-urlencoded", body});
    page_ = r.Body;
    return r;
  }

  // Takes three posts because each choice fills the next list: the countries exist after the
  // region's event, and the towns after the country's.
  void ChooseTown(int region, int country, int town) {
    Post({{"IWComboBox2", std::to_string(region)}}, "IWComboBox2");
    Post({{"IWComboBox3", std::to_string(country)}}, "IWComboBox3");
    Post({{"IWComboBox4", std::to_string(town)}}, "IWComboBox4");
  }

  // Looks for the opening of the script alone, so it also catches an alert whose text AlertsOf
  // could not match.
  static bool HasAlert(const std::string& page) { return page.find("<script>alert(") != std::string::npos; }

  // Members are destroyed in reverse order, so the application goes before the scorer it calls and
  // the directory it reads. Keep app_ below both.
  TempDir dir_;
  Scoring scoring_;
  std::unique_ptr<wp::TIWApplication> app_;
  std::string page_;
};

TEST_F(FormFixture, NewFormShowsHeadingDefaultsAndRegions) {
  for (const char* text : {"To calculate how your natal charts fits the ",
                           "the natal charts of 330 full time astrologers ",
                           "fill out this form and click &quot;Calculate&quot;",
                           "---------------- Your Birth Data -----------------------", "Time (HH:MM)",
                           "deg.min", "Time Zone", "Calculate!", "title=\"Calculate Chart\"", "<title>MyIWApp</title>"}) {
    EXPECT_NE(page_.find(text), std::string::npos) << text;
  }
  EXPECT_EQ(ControlValue(page_, "IWEdit4"), "2026");
  // The month list counts from 0, so 11 is December.
  EXPECT_EQ(SelectOf(page_, "IWComboBox1").selected, 11);
  EXPECT_EQ(ControlValue(page_, "IWEdit2"), "27");
  // The clock's 14:30 is split into 2:30 and entry 1 of the half-day list, the afternoon.
  EXPECT_EQ(ControlValue(page_, "IWEdit3"), "2:30");
  EXPECT_EQ(SelectOf(page_, "IWComboBox8").selected, 1);
  // A new form starts with a place already filled in, 40 degrees 43 minutes north, 74 west, zone 5
  // west. In the side lists 0 is north or east and 1 is south or west.
  EXPECT_EQ(ControlValue(page_, "IWEdit1"), "40.43");
  EXPECT_EQ(SelectOf(page_, "IWComboBox12").selected, 0);
  EXPECT_EQ(ControlValue(page_, "IWEdit6"), "74.00");
  EXPECT_EQ(SelectOf(page_, "IWComboBox13").selected, 1);
  EXPECT_EQ(ControlValue(page_, "IWEdit7"), "5");
  EXPECT_EQ(SelectOf(page_, "IWComboBox14").selected, 1);
  EXPECT_EQ(SelectOf(page_, "IWComboBox2").options, (std::vector<std::string>{"America", "Europe and more"}));
  EXPECT_EQ(SelectOf(page_, "IWComboBox2").selected, -1);
  EXPECT_NE(page_.find(">-- No Selection --</option>"), std::string::npos);
  EXPECT_NE(page_.find("left:318px;top:266px;width:186px;height:60px;font-size:10pt;font-weight:bold;color:#FF0000;"
                       "background-color:ButtonFace;"),
            std::string::npos);
  EXPECT_NE(page_.find("font-size:10pt;font-weight:bold;font-style:italic;color:#0000A0;"), std::string::npos);
  EXPECT_NE(page_.find("rel=\"noopener noreferrer\""), std::string::npos);
}

TEST_F(FormFixture, AtlasChoiceFillsThePlaceWithTheZoneAtNoonOfTheDate) {
  Post({{"IWEdit4", "1991"}, {"IWComboBox1", "6"}, {"IWEdit2", "15"}}, "");
  Post({{"IWComboBox2", "0"}}, "IWComboBox2");
  // Long country names are cut: the first 16 characters are kept and two dots follow.
  EXPECT_EQ(SelectOf(page_, "IWComboBox3").options, (std::vector<std::string>{"United States of.."}));
  EXPECT_TRUE(SelectOf(page_, "IWComboBox4").options.empty());
  Post({{"IWComboBox3", "0"}}, "IWComboBox3");
  const Select towns = SelectOf(page_, "IWComboBox4");
  ASSERT_EQ(towns.options.size(), 4u);
  EXPECT_EQ(towns.options[0], "New York 40N43 74W00");
  EXPECT_EQ(towns.selected, -1);
  Post({{"IWComboBox4", "0"}}, "IWComboBox4");
  // A town writes four decimals where the defaults have two or none, so the text alone tells
  // whether the town filled the field.
  EXPECT_EQ(ControlValue(page_, "IWEdit1"), "40.4300");
  EXPECT_EQ(SelectOf(page_, "IWComboBox12").selected, 0);
  EXPECT_EQ(ControlValue(page_, "IWEdit6"), "74.0000");
  EXPECT_EQ(SelectOf(page_, "IWComboBox13").selected, 1);
  EXPECT_EQ(ControlValue(page_, "IWEdit7"), "4.0000");  // summer time
  EXPECT_EQ(SelectOf(page_, "IWComboBox14").selected, 1);

  // Winter: the town chosen again after the date changed.
  Post({{"IWComboBox1", "0"}, {"IWComboBox4", "0"}}, "IWComboBox4");
  EXPECT_EQ(ControlValue(page_, "IWEdit7"), "5.0000");

  Post({{"IWComboBox4", "3"}}, "IWComboBox4");
  EXPECT_EQ(ControlValue(page_, "IWEdit1"), "33.5200");
  EXPECT_EQ(SelectOf(page_, "IWComboBox12").selected, 1);
  EXPECT_EQ(ControlValue(page_, "IWEdit7"), "10.0000");
  EXPECT_EQ(SelectOf(page_, "IWComboBox14").selected, 0);

  // A new region clears both lists; a town change then does nothing.
  Post({{"IWComboBox2", "1"}}, "IWComboBox2");
  EXPECT_EQ(SelectOf(page_, "IWComboBox3").options.size(), 1u);
  EXPECT_TRUE(SelectOf(page_, "IWComboBox4").options.empty());
  Post({{"IWComboBox4", "0"}}, "IWComboBox4");
  // Still Southtown's latitude: town 0 no longer exists in the emptied list, so nothing was filled
  // in.
  EXPECT_EQ(ControlValue(page_, "IWEdit1"), "33.5200");
}

TEST_F(FormFixture, TownWithoutReadableZoneShowsTheUndefinedZoneAndCalculateAsksForOne) {
  // A readable zone is entered first, so the check below would notice if the town left the old
  // zone in place.
  Post({{"IWEdit7", "2.30"}, {"IWComboBox14", "0"}}, "");
  ChooseTown(0, 0, 2);
  EXPECT_EQ(ControlValue(page_, "IWEdit1"), "80.3000");
  EXPECT_EQ(ControlValue(page_, "IWEdit6"), "10.0000");
  EXPECT_EQ(SelectOf(page_, "IWComboBox13").selected, 0);
  // The undefined zone is a marker, 1e10 printed with four decimals, not an offset. It must stop
  // the calculation instead of reaching the scorer.
  EXPECT_EQ(ControlValue(page_, "IWEdit7"), "10000000000.0000");
  EXPECT_EQ(SelectOf(page_, "IWComboBox14").selected, 0);

  Post({}, "IWButton1");
  const std::vector<std::string> alerts = AlertsOf(page_);
  ASSERT_EQ(alerts.size(), 1u);
  // A search backwards from position 0 can match only at the start, so this tests that the alert
  // begins with the text.
  EXPECT_EQ(alerts[0].rfind("Time Zone: the atlas gives no zone for this town", 0), 0u) << alerts[0];
  EXPECT_TRUE(scoring_.calls.empty());

  // A zone typed over it is scored.
  Post({{"IWEdit7", "1"}, {"IWComboBox14", "0"}}, "IWButton1");
  EXPECT_TRUE(AlertsOf(page_).empty());
  ASSERT_EQ(scoring_.calls.size(), 1u);
  EXPECT_NEAR(double{scoring_.calls[0].person.Zone}, 1.0, 1e-12);
}

TEST_F(FormFixture, TheTownsZoneFollowsADateEnteredAfterIt) {
  // Chosen with the form's own date (December 2026: standard time), then a summer date typed.
  ChooseTown(0, 0, 0);
  EXPECT_EQ(ControlValue(page_, "IWEdit7"), "5.0000");
  Post({{"IWEdit4", "1991"}, {"IWComboBox1", "6"}, {"IWEdit2", "4"}}, "IWButton1");
  EXPECT_EQ(ControlValue(page_, "IWEdit7"), "4.0000");
  EXPECT_EQ(SelectOf(page_, "IWComboBox14").selected, 1);
  ASSERT_EQ(scoring_.calls.size(), 1u);
  // The page shows 4 with the west side chosen, and the record carries the sign: west is negative.
  EXPECT_NEAR(double{scoring_.calls[0].person.Zone}, -4.0, 1e-12);

  // Back to winter: the zone the town filled in is still the town's.
  Post({{"IWComboBox1", "0"}}, "IWButton1");
  EXPECT_EQ(ControlValue(page_, "IWEdit7"), "5.0000");
  ASSERT_EQ(scoring_.calls.size(), 2u);
  EXPECT_NEAR(double{scoring_.calls[1].person.Zone}, -5.0, 1e-12);

  // The change day itself: summer time from noon of 1991-04-07, so the 7th is still standard time.
  Post({{"IWComboBox1", "3"}, {"IWEdit2", "7"}}, "IWButton1");
  EXPECT_EQ(ControlValue(page_, "IWEdit7"), "5.0000");
  // The 8th is the first date whose noon lies after the change.
  Post({{"IWEdit2", "8"}}, "IWButton1");
  EXPECT_EQ(ControlValue(page_, "IWEdit7"), "4.0000");
}

TEST_F(FormFixture, AZoneTheVisitorTypedIsKept) {
  // Each case changes the zone after the town filled in 5.0000 west. In July 1991 the town itself
  // would give 4.0000, so a replaced zone shows up. "5.00" is the same number as the filled text
  // but not the same text, and that is enough to count as typed.
  const struct {
    std::vector<std::pair<std::string, std::string>> typed;
    const char* text;
    int side;
    double zone;
  } cases[] = {
      {{{"IWEdit7", "3"}}, "3", 1, -3.0},
      {{{"IWEdit7", "5.00"}}, "5.00", 1, -5.0},
      {{{"IWComboBox14", "0"}}, "5.0000", 0, 5.0},  // only the side changed
  };
  for (const auto& c : cases) {
    scoring_.calls.clear();
    // The session still holds July 1991 from the case before. Without this reset the town would
    // fill in 4.0000 and the assertion after it would fail.
    Post({{"IWEdit4", "2026"}, {"IWComboBox1", "11"}, {"IWEdit2", "27"}}, "");
    ChooseTown(0, 0, 0);
    ASSERT_EQ(ControlValue(page_, "IWEdit7"), "5.0000");
    auto fields = c.typed;
    fields.push_back({"IWEdit4", "1991"});
    fields.push_back({"IWComboBox1", "6"});
    Post(fields, "IWButton1");
    EXPECT_EQ(ControlValue(page_, "IWEdit7"), c.text);
    EXPECT_EQ(SelectOf(page_, "IWComboBox14").selected, c.side);
    ASSERT_EQ(scoring_.calls.size(), 1u) << c.text;
    EXPECT_NEAR(double{scoring_.calls[0].person.Zone}, c.zone, 1e-12) << c.text;
  }

  // A town change posted without its event is not the town that filled the zone.
  Post({{"IWEdit4", "2026"}, {"IWComboBox1", "11"}}, "");
  ChooseTown(0, 0, 0);
  Post({{"IWComboBox4", "3"}, {"IWEdit4", "1991"}, {"IWComboBox1", "6"}}, "IWButton1");
  // Neither 4.0000, New York's summer time, nor 10.0000, Southtown's zone: with the town in doubt
  // the field stays as it was.
  EXPECT_EQ(ControlValue(page_, "IWEdit7"), "5.0000");
  // Nor is any zone once the country's lists were chosen again.
  Post({{"IWEdit4", "2026"}, {"IWComboBox1", "11"}}, "");
  ChooseTown(0, 0, 0);
  Post({{"IWComboBox2", "0"}}, "IWComboBox2");
  Post({{"IWEdit4", "1991"}, {"IWComboBox1", "6"}}, "IWButton1");
  EXPECT_EQ(ControlValue(page_, "IWEdit7"), "5.0000");
}

TEST_F(FormFixture, TownNamesAreConvertedAndEscaped) {
  Post({{"IWComboBox2", "0"}}, "IWComboBox2");
  Post({{"IWComboBox3", "0"}}, "IWComboBox3");
  EXPECT_EQ(page_.find("<script>alert(1)"), std::string::npos);
  // The name is cut after 22 characters and then escaped. Escaping first would count the longer
  // entities and could cut one in half.
  EXPECT_NE(page_.find("&lt;script&gt;alert(1)&lt;/scri.."), std::string::npos);
  Post({{"IWComboBox2", "1"}}, "IWComboBox2");
  Post({{"IWComboBox3", "0"}}, "IWComboBox3");
  EXPECT_NE(page_.find("\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 55N45 37E35"), std::string::npos);  // UTF-8
}

TEST_F(FormFixture, OutOfRangeIndexesAreIgnored) {
  // One index past the two regions, one below the no-selection entry, one too large for an int and
  // one that is no number.
  for (const char* bad : {"5", "-2", "99999999999", "x"}) {
    Post({{"IWComboBox2", bad}}, "IWComboBox2");
    EXPECT_EQ(SelectOf(page_, "IWComboBox2").selected, -1) << bad;
    EXPECT_TRUE(SelectOf(page_, "IWComboBox3").options.empty()) << bad;
    EXPECT_FALSE(HasAlert(page_)) << bad;
  }
  Post({{"IWComboBox2", "0"}}, "IWComboBox2");
  Post({{"IWComboBox3", "0"}, {"IWComboBox4", "4"}}, "IWComboBox4");  // four towns: 0..3
  // The default text with two decimals shows that no town was filled in.
  EXPECT_EQ(ControlValue(page_, "IWEdit1"), "40.43");
}

TEST_F(FormFixture, CalculateReadsTheFieldsAndShowsTheFitness) {
  // The date first: the town takes the zone at noon of the date entered.
  Post({{"IWEdit4", "1991"}, {"IWComboBox1", "6"}, {"IWEdit2", "4"}, {"IWEdit3", "9:30"}, {"IWComboBox8", "1"}}, "");
  ChooseTown(0, 0, 0);
  Post({}, "IWButton1");
  EXPECT_NE(page_.find(">Fitness (0-100 scale)=50.00%</span>"), std::string::npos);
  ASSERT_EQ(scoring_.calls.size(), 1u);
  const ScoreCall& call = scoring_.calls[0];
  // The data directory ends in a slash, and the path is that directory with the model's file name
  // appended.
  EXPECT_EQ(call.model_path, dir_.path().string() + "/Vodex7-krt352m.NN1");
  const foundation::PersonRecord& p = call.person;
  // Packed fields are copied out first: the assertions bind their arguments to references.
  EXPECT_EQ(std::int32_t{p.Year}, 1991);
  // Entry 6 of the list, counted from 0, becomes month 7 in the record.
  EXPECT_EQ(std::int32_t{p.Month}, 7);
  EXPECT_EQ(std::int32_t{p.Day}, 4);
  // Tolerance 1e-12: packed values through one parse and the stored record.
  EXPECT_NEAR(double{p.Time}, 21.30, 1e-12);
  EXPECT_NEAR(double{p.Latitude}, 40.43, 1e-12);
  EXPECT_NEAR(double{p.Longitude}, -74.0, 1e-12);
  EXPECT_NEAR(double{p.Zone}, -4.0, 1e-12);
  // The town's whole list text goes into the place, while the name stays empty.
  EXPECT_EQ(p.Place.View(), "New York 40N43 74W00");
  EXPECT_EQ(double{p.BirthExtra}, 0.0);
  EXPECT_EQ(call.settings.HouseSystem, foundation::hsTopocentric);
  EXPECT_EQ(call.settings.TopocentricCorrection, 0);
}

TEST_F(FormFixture, CalculateAcceptsEveryZoneTheAtlasFillsIn) {
  const struct {
    int town;
    const char* shown;
    int side;
    double hours;  // the offset scored, decimal hours east
  } cases[] = {
      {1, "1.2000", 0, 1.0 + 20.0 / 60.0},     // 0E20 with summer time: 1 h 20 min, never 1.1960
      {2, "15.5600", 1, -(15.0 + 56.0 / 60.0)},  // past 15 hours
      {3, "2.0460", 0, 2.0 + 5.0 / 60.0},      // 31E15 / 15 is 2 h 4 min 59.9 s: 60 s, the next minute
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    scoring_.calls.clear();
    // 1 June 1937 comes after the change of 16 May, so Summertown has its extra hour: 0 h 20 min +
    // 1 h = 1 h 20 min.
    Post({{"IWEdit4", "1937"}, {"IWComboBox1", "5"}, {"IWEdit2", "1"}}, "");
    ChooseTown(1, 0, c.town);
    EXPECT_EQ(ControlValue(page_, "IWEdit7"), c.shown);
    EXPECT_EQ(SelectOf(page_, "IWComboBox14").selected, c.side);
    Post({}, "IWButton1");
    EXPECT_TRUE(AlertsOf(page_).empty()) << (AlertsOf(page_).empty() ? "" : AlertsOf(page_)[0]);
    ASSERT_EQ(scoring_.calls.size(), 1u);
    // The scored zone is packed, so it is converted before comparing. 2.0460 reads as 2 h 4 min 60
    // s, which is 2 h 5 min or 2.0833 hours.
    EXPECT_NEAR(foundation::DegMinToDecimal(double{scoring_.calls[0].person.Zone}), c.hours, 1e-9);
  }
}

TEST_F(FormFixture, CalculateWithABadFieldAlertsOnceAndScoresNothing) {
  // A good calculation first puts a result on the page, so that each failing case can show that
  // the line is kept.
  Post({}, "IWButton1");
  ASSERT_NE(page_.find("Fitness (0-100 scale)=50.00%"), std::string::npos);
  scoring_.calls.clear();

  // Some texts are wrong only by the form's units: 13:00 because the hour goes with a half-day
  // list, 5.75 because it means 75 minutes, and 180.30 because it lies 30 minutes past the limit.
  const struct {
    const char* control;
    const char* text;
    const char* field;
  } cases[] = {
      {"IWEdit4", "", "Year"},           {"IWEdit4", "19x5", "Year"},      {"IWEdit4", "99999999999", "Year"},
      {"IWEdit4", "0", "Year"},          {"IWEdit4", "70000", "Year"},     {"IWComboBox1", "-1", "Month"},
      {"IWEdit2", "", "Day"},            {"IWEdit2", "31", "Day"},         {"IWEdit2", "29", "Day"},
      {"IWEdit3", "", "Time (HH:MM)"},   {"IWEdit3", "25:00", "Time (HH:MM)"}, {"IWEdit3", "13:00", "Time (HH:MM)"},
      {"IWEdit3", "9:60", "Time (HH:MM)"}, {"IWEdit3", "9:30:15", "Time (HH:MM)"}, {"IWEdit3", "noon", "Time (HH:MM)"},
      {"IWEdit3", "1e15", "Time (HH:MM)"}, {"IWEdit1", "", "Latitude"},    {"IWEdit1", "91", "Latitude"},
      {"IWEdit1", "north", "Latitude"},  {"IWEdit6", "180.30", "Longitude"}, {"IWEdit6", "?", "Longitude"},
      {"IWEdit7", "", "Time Zone"},      {"IWEdit7", "24", "Time Zone"},   {"IWEdit7", "5.75", "Time Zone"},
  };
  for (const auto& c : cases) {
    // 2023-02 has 28 days: the day is the only bad field unless the case changes another.
    std::vector<std::pair<std::string, std::string>> fields = {
        {"IWEdit4", "2023"},  {"IWComboBox1", "1"}, {"IWEdit2", "28"}, {"IWEdit3", "9:30"},
        {"IWEdit1", "40.43"}, {"IWEdit6", "74.00"}, {"IWEdit7", "5"}};
    bool found = false;
    for (auto& f : fields) {
      if (f.first == c.control) {
        f.second = c.text;
        found = true;
      }
    }
    if (!found) fields.push_back({c.control, c.text});
    Post(fields, "IWButton1");
    const std::string what = std::string(c.control) + "=\"" + c.text + "\"";
    const std::vector<std::string> alerts = AlertsOf(page_);
    // One alert even with no month chosen, where the day cannot be checked against a month.
    ASSERT_EQ(alerts.size(), 1u) << what;
    EXPECT_EQ(alerts[0].rfind(std::string(c.field) + ": ", 0), 0u) << what << ": " << alerts[0];
    EXPECT_EQ(alerts[0].find('\n'), std::string::npos) << what << ": " << alerts[0];
    // The message must come from the field check and not from a failed scoring.
    EXPECT_EQ(alerts[0].find("model"), std::string::npos) << what << ": " << alerts[0];
    EXPECT_TRUE(scoring_.calls.empty()) << what;
    EXPECT_NE(page_.find("Fitness (0-100 scale)=50.00%"), std::string::npos) << what;
  }

  // "9:5" keeps its packed reading: 9 h 50 min.
  Post({{"IWEdit4", "2023"}, {"IWComboBox1", "1"}, {"IWEdit2", "28"}, {"IWEdit3", "9:5"}, {"IWComboBox8", "1"},
        {"IWEdit1", "40.43"}, {"IWEdit6", "74.00"}, {"IWEdit7", "5"}},
       "IWButton1");
  EXPECT_TRUE(AlertsOf(page_).empty());
  ASSERT_EQ(scoring_.calls.size(), 1u);
  // The digit after the colon counts as tens of minutes, as in the packed 9.5; the afternoon adds
  // 12 hours, giving 21.5 for 21 h 50 min.
  EXPECT_NEAR(double{scoring_.calls[0].person.Time}, 21.5, 1e-12);
}

TEST_F(FormFixture, AnEmptyFormGetsOneAlertListingEveryField) {
  Post({{"IWEdit4", ""}, {"IWEdit2", ""}, {"IWEdit3", ""}, {"IWEdit1", ""}, {"IWEdit6", ""}, {"IWEdit7", ""}},
       "IWButton1");
  const std::vector<std::string> alerts = AlertsOf(page_);
  ASSERT_EQ(alerts.size(), 1u);
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (start < alerts[0].size()) {
    // The last line has no line feed after it; taking the text's length instead of npos ends the
    // loop there.
    const std::size_t end = std::min(alerts[0].find('\n', start), alerts[0].size());
    fields.push_back(alerts[0].substr(start, alerts[0].find(':', start) - start));
    start = end + 1;
  }
  // Each entry is cut at its first colon, which for "Time (HH:MM)" falls inside the name. The list
  // also fixes the order of the messages.
  EXPECT_EQ(fields, (std::vector<std::string>{"Year", "Day", "Time (HH", "Latitude", "Longitude", "Time Zone"}));
  EXPECT_TRUE(scoring_.calls.empty());
  EXPECT_NE(page_.find(">...</span>"), std::string::npos);
}

TEST_F(FormFixture, ThePageHasALanguageAndEveryControlAnAccessibleName) {
  EXPECT_NE(page_.find("<html lang=\"en\">"), std::string::npos);
  static const std::regex control("<(input type=\"text\"|select) [^>]*>");
  int controls = 0;
  for (auto it = std::sregex_iterator(page_.begin(), page_.end(), control); it != std::sregex_iterator(); ++it) {
    ++controls;
    EXPECT_NE(it->str().find(" aria-label=\""), std::string::npos) << it->str();
  }
  // Six text inputs and eight selects. A control added to the form changes this count.
  EXPECT_EQ(controls, 14);
  for (const char* name : {"aria-label=\"Year\"", "aria-label=\"Month\"", "aria-label=\"Day\"",
                           "aria-label=\"Time (HH:MM)\"", "aria-label=\"Town\"", "aria-label=\"Time Zone\""}) {
    EXPECT_NE(page_.find(name), std::string::npos) << name;
  }
  // The fixture's directory holds no model: the banner is the service's own.
  EXPECT_NE(page_.find(">natalfit: the fitness of your natal chart</div>"), std::string::npos);
  EXPECT_EQ(page_.find("Demonstration model"), std::string::npos);
}

TEST_F(FormFixture, CalculateFailuresShowAnAlertAndKeepTheLine) {
  Post({}, "IWButton1");
  ASSERT_NE(page_.find("Fitness (0-100 scale)=50.00%"), std::string::npos);

  // Covers three ways to fail: a field out of range, a score of 1e12 that cannot be shown as a
  // fitness, and a scorer that throws.
  const struct {
    std::vector<std::pair<std::string, std::string>> fields;
    double score;
    bool fail;
  } cases[] = {
      {{{"IWEdit4", "70000"}}, 30.0, false},
      {{{"IWEdit1", "91"}}, 30.0, false},
      {{{"IWEdit6", "180.30"}}, 30.0, false},
      {{{"IWEdit7", "24"}}, 30.0, false},
      {{}, 1e12, false},
      {{}, 30.0, true},
  };
  for (const auto& c : cases) {
    scoring_.value = c.score;
    scoring_.fail = c.fail;
    // The session keeps the last case's bad value, so every case posts good values for all the
    // fields that the cases change.
    std::vector<std::pair<std::string, std::string>> fields = {
        {"IWEdit4", "1991"}, {"IWEdit1", "40.43"}, {"IWEdit6", "74.00"}, {"IWEdit7", "5"}};
    for (const auto& f : c.fields) {
      for (auto& g : fields) {
        if (g.first == f.first) g.second = f.second;
      }
    }
    Post(fields, "IWButton1");
    EXPECT_TRUE(HasAlert(page_)) << c.score;
    EXPECT_NE(page_.find("Fitness (0-100 scale)=50.00%"), std::string::npos) << c.score;
    EXPECT_EQ(page_.find("/secret/place"), std::string::npos);
  }
}

TEST(FormCreation, MissingModelShowsAnAlert) {
  TempDir dir;
  WriteFixtureAtlas(dir.path());
  TFormEnvironment env;
  // No scorer is set, so the form uses its own, and the directory holds an atlas but no model
  // files. The post carries just the event: the defaults of a new form have to be valid for the
  // scoring to be reached.
  env.DataDir = dir.path().string() + "/";
  wp::TApplicationOptions options;
  options.StartReaper = false;
  wp::TIWApplication app([env] { return std::make_unique<TformMain>(env); }, std::make_unique<TIWServerController>(),
                         options);
  const std::string page = app.Handle({"GET", "", "/", "", ""}).Body;
  const std::string result =
      app.Handle({"POST", "", ActionOf(page), "application/x-www-form-urlencoded", "_event=IWButton1"}).Body;
  EXPECT_NE(result.find("<script>alert(\"The model could not be run.\");</script>"), std::string::npos);
  EXPECT_NE(result.find(">...</span>"), std::string::npos);
  // The alert is a fixed sentence; the reason, which could name the directory, must stay off the
  // page.
  EXPECT_EQ(result.find(dir.path().string()), std::string::npos);
}

// The banner of a new form whose data directory holds the given model files.
std::string BannerWith(const std::function<void(const std::filesystem::path&)>& put_model) {
  TempDir dir;
  WriteFixtureAtlas(dir.path());
  // The model files have to be in place before OnCreate, which sets the banner.
  put_model(dir.path());
  TFormEnvironment env;
  env.DataDir = dir.path().string() + "/";
  env.Scorer = [](const std::string&, const foundation::PackedBirthRecord&, const foundation::Settings&) { return 0.0; };
  TformMain form(env);
  // Called directly, without an application or a session; the form is passed as its own sender.
  form.OnCreate(form);
  return form.IWRectangle2->Text;
}

TEST(FormCreation, TheBannerSaysWhenTheBundledDemonstrationModelIsServed) {
  const char* source = std::getenv("NATALFIT_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "NATALFIT_SOURCE_DIR names the source tree";
  const std::filesystem::path data = std::filesystem::path(source) / "data";
  const auto copy_demo = [&](const std::filesystem::path& to) {
    for (const char* ext : {".NN1", ".NN2"}) {
      std::filesystem::copy_file(data / (std::string(kModelName) + ext), to / (std::string(kModelName) + ext));
    }
  };
  EXPECT_EQ(BannerWith(copy_demo), "Demonstration model: its scores mean nothing")
      << "web/demo_model.cpp holds the size and hash of the bundled model files: update them when data/ changes";

  // An operator's own model: here the demo's event model with one more line.
  EXPECT_EQ(BannerWith([&](const std::filesystem::path& to) {
              copy_demo(to);
              // One added line is enough to make the model differ from the bundled one, though the
              // other file is unchanged. The temporary stream closes at the end of the statement,
              // so the line is on disk before the form is created.
              std::ofstream(to / (std::string(kModelName) + ".NN2"), std::ios::app) << "; trained\n";
            }),
            "natalfit: the fitness of your natal chart");
  // Only one of the two files.
  EXPECT_EQ(BannerWith([&](const std::filesystem::path& to) {
              std::filesystem::copy_file(data / (std::string(kModelName) + ".NN1"), to / (std::string(kModelName) + ".NN1"));
            }),
            "natalfit: the fitness of your natal chart");
}

TEST(FormCreation, MissingAtlasFailsTheSession) {
  TempDir dir;
  TFormEnvironment env;
  env.DataDir = dir.path().string() + "/";
  TformMain form(env);
  // Without "towns.nd" in the data directory the atlas is opened by bare name.
  const auto cwd = std::filesystem::current_path();
  // An empty current directory makes sure that no atlas lying where the tests were started is
  // picked up.
  std::filesystem::current_path(dir.path());
  EXPECT_THROW(form.OnCreate(form), std::exception);
  std::filesystem::current_path(cwd);
  // Empty means that the bare file name was chosen, as no atlas was found in the data directory.
  EXPECT_TRUE(form.DataDir.empty());
}

// Restores the test's current directory however the test ends.
class CurrentDirectory {
 public:
  explicit CurrentDirectory(const std::filesystem::path& dir) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~CurrentDirectory() { std::filesystem::current_path(saved_); }

 private:
  std::filesystem::path saved_;
};

TEST(FormCreation, WithoutTownsInTheDataDirectoryTheAtlasIsReadFromTheCurrentDirectory) {
  TempDir data;
  TempDir run;
  WriteFixtureAtlas(run.path());
  TFormEnvironment env;
  env.DataDir = data.path().string() + "/";
  env.Scorer = [](const std::string&, const foundation::PackedBirthRecord&, const foundation::Settings&) { return 0.0; };
  EXPECT_EQ(AtlasDir(env.DataDir), "");
  TformMain form(env);
  {
    // The current directory matters just while the form is created; the checks after this block
    // use the lists already loaded.
    CurrentDirectory in(run.path());
    form.OnCreate(form);
  }
  EXPECT_TRUE(form.DataDir.empty());
  ASSERT_EQ(form.IWComboBox2->Items().size(), 2u);
  EXPECT_EQ(form.IWComboBox2->Items()[0], "America");

  // Only the data directory's atlas is read once it holds "towns.nd".
  WriteFixtureAtlas(data.path());
  EXPECT_EQ(AtlasDir(env.DataDir), env.DataDir);
  // Leaves "towns.nd" in place but the atlas incomplete. The current directory below still holds a
  // complete one, so the exception shows that the form does not fall back to it.
  std::filesystem::remove(data.path() / "towns.ndx");
  TformMain second(env);
  CurrentDirectory in(run.path());
  EXPECT_THROW(second.OnCreate(second), std::exception);
  // The directory is chosen before the atlas is opened, so it is set even though creation failed.
  EXPECT_EQ(second.DataDir, env.DataDir);
}

}  // namespace
}  // namespace natalfit::web
