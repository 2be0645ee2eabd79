/*
 * Drives the birth form through the web application as a browser would: a GET opens a session, and
 * each POST goes to the action address found in the page before it. The fixture writes a small
 * atlas to a temporary directory, fixes the clock and replaces the model with a recording scorer.
 * Tests then read control values back out of the returned HTML and compare the recorded birth data
 * with what was entered. Field values persist in the session between posts, so the order of posts
 * matters. The last two tests build their own environment to cover a missing model and a missing
 * atlas.
 */
#include "web/main_form.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "atlas/atlas_writer.h"
#include "foundation/person_record.h"
#include "foundation/time_scale.h"
#include "platform/webpack/application.h"
#include "web/server_controller.h"

namespace natalfit::web {
namespace {

namespace wp = platform::webpack;

// Москва in code page 866.
const std::string kMoscow866 = "\x8C\xAE\xE1\xAA\xA2\xA0";
// Holds the characters that matter in HTML text and attributes. It serves as a town name, so it
// reaches the page through the atlas.
const std::string kHostile = "<script>alert(1)</script>&\"x'";

// A directory for one test, removed with the object. The process id separates parallel test
// programs and the counter separates objects within one.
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
    // The overload with an error code does not throw on a file system error, which in a destructor
    // would end the program.
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// New York: standard time 5 W, summer time from noon of 1991-04-07 to noon of 1991-10-27.
std::string NewYorkRule() {
  // Offsets are in minutes, so -300 is five hours west. The summer row keeps that offset and its
  // kind supplies the extra hour: a date in July 1991 comes out as 4 hours west.
  return atlas::ZoneRuleText({{0, 0, 0, -300, atlas::zkStandard},
                              {1991, 4, 7, -300, atlas::zkSummer},
                              {1991, 10, 27, -300, atlas::zkStandard}});
}

// The tests pick towns by position, so the order is part of the fixture: 0 has a full zone rule, 1
// has markup in its name, 2 has an unreadable zone, and 3 lies south and east. The second region
// tests text conversion.
void WriteFixtureAtlas(const std::filesystem::path& dir) {
  atlas::AtlasCountry us{"United States of America", "US",
                         {"New York 40N43 74W00@" + NewYorkRule() + "@*",
                          kHostile + " 10N00 10E00@0E00ST@*",
                          "Nowhere 80N30 10E00@XYZ@*",
                          "Southtown 33S52 151E13@10E00ST@*"},
                         {}};
  atlas::AtlasCountry ru{"Russia", "RU", {kMoscow866 + " 55N45 37E35@3E00ST@*"}, {}};
  atlas::WriteAtlas(dir, {{"America", {us}}, {"Europe and more", {ru}}});
}

// What one scoring saw.
struct ScoreCall {
  std::string model_path;
  foundation::PersonRecord person;
  foundation::Settings settings;
};

// Stands in for the model: records each call and returns a preset value or throws. The scorer
// keeps a pointer to this object, which must therefore outlive the application using it.
struct Scoring {
  std::mutex mutex;
  std::vector<ScoreCall> calls;
  double value = 25.0;
  bool fail = false;

  TNatalScorer Scorer() {
    return [this](const std::string& path, const foundation::PackedBirthRecord& record,
                  const foundation::Settings& settings) {
      std::lock_guard<std::mutex> lock(mutex);
      // Thrown before the call is recorded, so a record with a name also shows up as a missing
      // entry in calls.
      if (!record.Name.Empty()) throw std::logic_error("the record must carry no name");
      ScoreCall call{path, {}, settings};
      foundation::PackedBirthToPerson(record, call.person);
      // Recorded before the failure switch is looked at, so a failing call is listed too.
      calls.push_back(call);
      // The path in this message is bait: the failure test checks that it does not reach the page.
      if (fail) throw std::runtime_error("cannot open /secret/place/Vodex7-krt352m.NN1");
      return value;
    };
  }
};

// Finds an input whose value attribute directly follows its name. The marker for a missing control
// keeps it apart from one with an empty value. HTML escapes are left as they are.
std::string ControlValue(const std::string& page, const std::string& name) {
  const std::regex re("name=\"" + name + "\" value=\"([^\"]*)\"");
  std::smatch m;
  return std::regex_search(page, m, re) ? m[1].str() : "<absent>";
}

// The options of a select and its selected value.
struct Select {
  std::vector<std::string> options;  // texts, without the no-selection entry
  // -1 means the no-selection entry is selected; -2 means that the list was not found or no option
  // is marked.
  int selected = -2;
};

Select SelectOf(const std::string& page, const std::string& name) {
  Select s;
  const std::size_t start = page.find("<select class=\"c\" name=\"" + name + "\"");
  if (start == std::string::npos) return s;
  // Cut at the closing tag, so the options of later lists are not counted.
  const std::string body = page.substr(start, page.find("</select>", start) - start);
  static const std::regex option("<option value=\"(-?\\d+)\"( selected)?>([^<]*)</option>");
  for (auto it = std::sregex_iterator(body.begin(), body.end(), option); it != std::sregex_iterator(); ++it) {
    const int value = std::stoi((*it)[1].str());
    if ((*it)[2].matched) s.selected = value;
    if (value >= 0) s.options.push_back((*it)[3].str());
  }
  return s;
}

// Returns the first action address on the page, or an empty string when there is none.
std::string ActionOf(const std::string& page) {
  static const std::regex action("action=\"([^\"]*)\"");
  std::smatch m;
  return std::regex_search(page, m, action) ? m[1].str() : std::string();
}

// Percent-encodes a form value byte by byte. A colon, 0x3A, splits into 3 and 10 and becomes %3A,
// so separators and ampersands in a value cannot break up the body.
std::string Encode(const std::string& s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned, because a negative char would be invalid for isalnum and would give a negative index
  // into kHex.
  for (const unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Opens one session on the fixture atlas for each test. Members are destroyed in reverse order, so
// app_ goes before the scoring_ object its forms point to and before the directory.
class FormFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFixtureAtlas(dir_.path());
    TFormEnvironment env;
    env.DataDir = dir_.path().string() + "/";
    // A fixed afternoon time makes the defaults predictable: month index 11, day 27, and 2:30 with
    // PM selected.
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
    std::string body = "_event=" + Encode(event);
    // Only values are encoded; the field names used here are plain letters and digits.
    for (const auto& [name, value] : fields) body += "&" + name + "=" + Encode(value);
    // The address comes from the latest page, which is why page_ is replaced after every post.
    wp::TResponse r = app_->Handle({"POST", "", ActionOf(page_), "application/x-www-form-urlencoded", body});
    page_ = r.Body;
    return r;
  }

  // Each choice needs its own post, since the country list is filled by the region event and the
  // town list by the country event.
  void ChooseTown(int region, int country, int town) {
    Post({{"IWComboBox2", std::to_string(region)}}, "IWComboBox2");
    Post({{"IWComboBox3", std::to_string(country)}}, "IWComboBox3");
    Post({{"IWComboBox4", std::to_string(town)}}, "IWComboBox4");
  }

  // Looks for the opening of an alert script. The hostile town name, if it were written unescaped,
  // would match as well.
  static bool HasAlert(const std::string& page) { return page.find("<script>alert(") != std::string::npos; }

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
  // Month indexes count from zero, so 11 is December.
  EXPECT_EQ(SelectOf(page_, "IWComboBox1").selected, 11);
  EXPECT_EQ(ControlValue(page_, "IWEdit2"), "27");
  EXPECT_EQ(ControlValue(page_, "IWEdit3"), "2:30");
  EXPECT_EQ(SelectOf(page_, "IWComboBox8").selected, 1);
  EXPECT_EQ(ControlValue(page_, "IWEdit1"), "40.43");
  EXPECT_EQ(SelectOf(page_, "IWComboBox12").selected, 0);
  EXPECT_EQ(ControlValue(page_, "IWEdit6"), "74.00");
  EXPECT_EQ(SelectOf(page_, "IWComboBox13").selected, 1);
  EXPECT_EQ(ControlValue(page_, "IWEdit7"), "5");
  EXPECT_EQ(SelectOf(page_, "IWComboBox14").selected, 1);
  EXPECT_EQ(SelectOf(page_, "IWComboBox2").options, (std::vector<std::string>{"America", "Europe and more"}));
  // The regions are listed from the start, but none is chosen until the visitor picks one.
  EXPECT_EQ(SelectOf(page_, "IWComboBox2").selected, -1);
  EXPECT_NE(page_.find(">-- No Selection --</option>"), std::string::npos);
  EXPECT_NE(page_.find("left:318px;top:266px;width:186px;height:60px;font-size:10pt;font-weight:bold;color:#FF0000;"
                       "background-color:ButtonFace;"),
            std::string::npos);
  EXPECT_NE(page_.find("font-size:10pt;font-weight:bold;font-style:italic;color:#0000A0;"), std::string::npos);
  EXPECT_NE(page_.find("rel=\"noopener noreferrer\""), std::string::npos);
}

TEST_F(FormFixture, AtlasChoiceFillsThePlaceWithTheZoneAtNoonOfTheDate) {
  // With no event named, this post only delivers the date. It has to precede the town choice,
  // because the zone is worked out for the date held by the form at that moment.
  Post({{"IWEdit4", "1991"}, {"IWComboBox1", "6"}, {"IWEdit2", "15"}}, "");
  Post({{"IWComboBox2", "0"}}, "IWComboBox2");
  // Long names are shortened for display: 16 characters remain, followed by two dots.
  EXPECT_EQ(SelectOf(page_, "IWComboBox3").options, (std::vector<std::string>{"United States of.."}));
  EXPECT_TRUE(SelectOf(page_, "IWComboBox4").options.empty());
  Post({{"IWComboBox3", "0"}}, "IWComboBox3");
  const Select towns = SelectOf(page_, "IWComboBox4");
  ASSERT_EQ(towns.options.size(), 4u);
  EXPECT_EQ(towns.options[0], "New York 40N43 74W00");
  EXPECT_EQ(towns.selected, -1);
  Post({{"IWComboBox4", "0"}}, "IWComboBox4");
  // The atlas text 40N43 becomes packed 40.43 and is shown with four decimals, unlike the typed
  // default 40.43. This difference lets other tests tell whether a town was applied.
  EXPECT_EQ(ControlValue(page_, "IWEdit1"), "40.4300");
  EXPECT_EQ(SelectOf(page_, "IWComboBox12").selected, 0);
  EXPECT_EQ(ControlValue(page_, "IWEdit6"), "74.0000");
  EXPECT_EQ(SelectOf(page_, "IWComboBox13").selected, 1);
  EXPECT_EQ(ControlValue(page_, "IWEdit7"), "4.0000");  // summer time
  EXPECT_EQ(SelectOf(page_, "IWComboBox14").selected, 1);

  // Winter: the town chosen again after the date changed.
  Post({{"IWComboBox1", "0"}, {"IWComboBox4", "0"}}, "IWComboBox4");
  // 15 January 1991 lies before the summer row of the rule, so the standard five hours apply.
  EXPECT_EQ(ControlValue(page_, "IWEdit7"), "5.0000");

  // South is side 1 for latitude and east is side 0 for the zone, the reverse of New York in both
  // controls.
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
  // Still the latitude of the town chosen before, as index 0 points into an empty list.
  EXPECT_EQ(ControlValue(page_, "IWEdit1"), "33.5200");
}

// An unreadable zone does not block the rest: the coordinates are taken from the town, while zone
// text and side stay exactly as typed, without being reformatted to four decimals.
TEST_F(FormFixture, TownWithoutReadableZoneKeepsTheTypedZone) {
  Post({{"IWEdit7", "2.30"}, {"IWComboBox14", "0"}}, "");
  ChooseTown(0, 0, 2);
  EXPECT_EQ(ControlValue(page_, "IWEdit1"), "80.3000");
  EXPECT_EQ(ControlValue(page_, "IWEdit6"), "10.0000");
  EXPECT_EQ(SelectOf(page_, "IWComboBox13").selected, 0);
  EXPECT_EQ(ControlValue(page_, "IWEdit7"), "2.30");
  EXPECT_EQ(SelectOf(page_, "IWComboBox14").selected, 0);
}

TEST_F(FormFixture, TownNamesAreConvertedAndEscaped) {
  Post({{"IWComboBox2", "0"}}, "IWComboBox2");
  Post({{"IWComboBox3", "0"}}, "IWComboBox3");
  EXPECT_EQ(page_.find("<script>alert(1)"), std::string::npos);
  // The name is shortened first and escaped afterwards: 22 raw characters remain before the dots.
  // In the other order the cut could fall inside an escape sequence.
  EXPECT_NE(page_.find("&lt;script&gt;alert(1)&lt;/scri.."), std::string::npos);
  Post({{"IWComboBox2", "1"}}, "IWComboBox2");
  Post({{"IWComboBox3", "0"}}, "IWComboBox3");
  EXPECT_NE(page_.find("\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 55N45 37E35"), std::string::npos);  // UTF-8
}

TEST_F(FormFixture, OutOfRangeIndexesAreIgnored) {
  // In turn: past the two regions, below the no-selection value -1, too large for 32 bits, and not
  // a number.
  for (const char* bad : {"5", "-2", "99999999999", "x"}) {
    Post({{"IWComboBox2", bad}}, "IWComboBox2");
    EXPECT_EQ(SelectOf(page_, "IWComboBox2").selected, -1) << bad;
    EXPECT_TRUE(SelectOf(page_, "IWComboBox3").options.empty()) << bad;
    EXPECT_FALSE(HasAlert(page_)) << bad;
  }
  Post({{"IWComboBox2", "0"}}, "IWComboBox2");
  Post({{"IWComboBox3", "0"}, {"IWComboBox4", "4"}}, "IWComboBox4");  // four towns: 0..3
  // The untouched default, without the four decimals a chosen town would bring, shows that index 4
  // was ignored.
  EXPECT_EQ(ControlValue(page_, "IWEdit1"), "40.43");
}

TEST_F(FormFixture, CalculateReadsTheFieldsAndShowsTheFitness) {
  // The date first: the town takes the zone at noon of the date entered.
  Post({{"IWEdit4", "1991"}, {"IWComboBox1", "6"}, {"IWEdit2", "4"}, {"IWEdit3", "9:30"}, {"IWComboBox8", "1"}}, "");
  ChooseTown(0, 0, 0);
  // Sends the event alone, so the calculation must use the fields and the town kept in the session
  // by the earlier posts.
  Post({}, "IWButton1");
  EXPECT_NE(page_.find(">Fitness (0-100 scale)=50.00%</span>"), std::string::npos);
  ASSERT_EQ(scoring_.calls.size(), 1u);
  const ScoreCall& call = scoring_.calls[0];
  EXPECT_EQ(call.model_path, dir_.path().string() + "/Vodex7-krt352m.NN1");
  const foundation::PersonRecord& p = call.person;
  // Packed fields are copied out first: the assertions bind their arguments to references.
  EXPECT_EQ(std::int32_t{p.Year}, 1991);
  // The list index 6 turns into month 7, as the record counts months from one.
  EXPECT_EQ(std::int32_t{p.Month}, 7);
  EXPECT_EQ(std::int32_t{p.Day}, 4);
  // Tolerance 1e-12: packed values through one parse and the stored record.
  EXPECT_NEAR(double{p.Time}, 21.30, 1e-12);
  // The record holds signed values: side 1 makes longitude 74 into -74.0 and zone 4 into -4.0. The
  // time joins 9:30 with PM to 21.30.
  EXPECT_NEAR(double{p.Latitude}, 40.43, 1e-12);
  EXPECT_NEAR(double{p.Longitude}, -74.0, 1e-12);
  EXPECT_NEAR(double{p.Zone}, -4.0, 1e-12);
  EXPECT_EQ(p.Place.View(), "New York 40N43 74W00");
  EXPECT_EQ(double{p.BirthExtra}, 0.0);
  EXPECT_EQ(call.settings.HouseSystem, foundation::hsTopocentric);
  EXPECT_EQ(call.settings.TopocentricCorrection, 0);
}

// Unreadable fields do not stop the calculation; each takes its own default and the model still
// runs.
TEST_F(FormFixture, CalculateWithUnparsableFieldsUsesTheDefaults) {
  scoring_.value = -10.0;
  Post({{"IWEdit4", "year"}, {"IWEdit2", "day"}, {"IWEdit3", "noon"}, {"IWComboBox8", "0"},
        {"IWEdit1", "67.01"}, {"IWComboBox12", "1"}, {"IWEdit6", "?"}, {"IWEdit7", ""}},
       "IWButton1");
  EXPECT_NE(page_.find(">Fitness (0-100 scale)= 0.00%</span>"), std::string::npos);
  ASSERT_EQ(scoring_.calls.size(), 1u);
  const foundation::PersonRecord& p = scoring_.calls[0].person;
  EXPECT_EQ(std::int32_t{p.Year}, 2006);
  EXPECT_EQ(std::int32_t{p.Day}, 1);
  EXPECT_EQ(double{p.Time}, 0.0);  // 12.0 on the 12-hour clock, AM
  // Side 1 negates the typed 67.01. At one minute beyond 67 degrees the house system changes to
  // equal houses, as checked below.
  EXPECT_NEAR(double{p.Latitude}, -67.01, 1e-12);
  EXPECT_EQ(double{p.Longitude}, 0.0);
  EXPECT_EQ(double{p.Zone}, 0.0);
  // No town was chosen in this session, so the place stays empty.
  EXPECT_TRUE(p.Place.Empty());
  EXPECT_EQ(scoring_.calls[0].settings.HouseSystem, foundation::hsEqualAsc);
}

// A first good calculation puts 50.00% on the page. Each failing case must then raise an alert and
// leave that line alone.
TEST_F(FormFixture, CalculateFailuresShowAnAlertAndKeepTheLine) {
  Post({}, "IWButton1");
  ASSERT_NE(page_.find("Fitness (0-100 scale)=50.00%"), std::string::npos);

  // The four field cases use a score of 30, which would show as 40 / 70 = 57.14%, so a record
  // wrongly accepted would change the line. The last two cases have good fields and fail in the
  // score or the scorer.
  const struct {
    std::vector<std::pair<std::string, std::string>> fields;
    double score;
    bool fail;
  } cases[] = {
      {{{"IWEdit4", "70000"}}, 30.0, false},
      {{{"IWEdit1", "91"}}, 30.0, false},
      {{{"IWEdit6", "180.30"}}, 30.0, false},
      {{{"IWEdit7", "16"}}, 30.0, false},
      {{}, 1e12, false},
      {{}, 30.0, true},
  };
  for (const auto& c : cases) {
    scoring_.value = c.score;
    scoring_.fail = c.fail;
    // The full set of good values is sent every time, since a bad value from the previous case
    // would otherwise remain in the session.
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

// No scorer is set, so the form's own one runs. The directory holds an atlas but no model file,
// which lets the form open and fail only on Calculate.
TEST(FormCreation, MissingModelShowsAnAlert) {
  TempDir dir;
  WriteFixtureAtlas(dir.path());
  TFormEnvironment env;
  env.DataDir = dir.path().string() + "/";
  wp::TApplicationOptions options;
  options.StartReaper = false;
  wp::TIWApplication app([env] { return std::make_unique<TformMain>(env); }, std::make_unique<TIWServerController>(),
                         options);
  const std::string page = app.Handle({"GET", "", "/", "", ""}).Body;
  const std::string result =
      app.Handle({"POST", "", ActionOf(page), "application/x-www-form-urlencoded", "_event=IWButton1"}).Body;
  EXPECT_NE(result.find("<script>alert(\"The model could not be run.\");</script>"), std::string::npos);
  // The result line still shows its initial dots, as no fitness was ever calculated.
  EXPECT_NE(result.find(">...</span>"), std::string::npos);
  EXPECT_EQ(result.find(dir.path().string()), std::string::npos);
}

TEST(FormCreation, MissingAtlasFailsTheSession) {
  TempDir dir;
  TFormEnvironment env;
  env.DataDir = dir.path().string() + "/";
  // Built without an application, so the exception from OnCreate reaches the test directly.
  TformMain form(env);
  // Without "towns.nd" in the data directory the atlas is opened by bare name.
  const auto cwd = std::filesystem::current_path();
  // Moving into the empty directory keeps the bare name from matching an atlas where the tests
  // were started. The working directory belongs to the whole process, so it is restored right
  // after the call.
  std::filesystem::current_path(dir.path());
  EXPECT_THROW(form.OnCreate(form), std::exception);
  std::filesystem::current_path(cwd);
  // A failed creation must not leave the data directory set on the form.
  EXPECT_TRUE(form.DataDir.empty());
}

}  // namespace
}  // namespace natalfit::web
