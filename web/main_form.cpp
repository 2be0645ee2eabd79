/*
 * Builds the page's controls, fills them from the clock and the atlas, and turns a click into a
 * score. The constructor only lays out controls and connects handlers; the atlas is opened when
 * OnCreate leads to InitForm and closed by OnDestroy, so the list handlers return early while
 * Towns is null. Choosing a region refills the countries and choosing a country refills the towns,
 * with combo positions doubling as indexes into the atlas's lists. town_zone_ links the choice of
 * a town to the click, which uses it to decide whether the zone may be recomputed for the date
 * entered.
 */
#include "web/main_form.h"

#include <array>
#include <ctime>
#include <iostream>
#include <stdexcept>

#include "foundation/code_pages.h"
#include "foundation/numeric.h"
#include "foundation/person_record.h"
#include "foundation/text.h"
#include "foundation/time_scale.h"
#include "platform/random/random.h"
#include "web/data_dir.h"
#include "web/demo_model.h"
#include "web/natal_scorer.h"

namespace natalfit::web {

namespace wp = platform::webpack;

namespace {

constexpr int kInputTag = 10;
constexpr wp::TColor kColorNavy = 10485760;  // 0xA00000 as BGR: #0000A0
constexpr const char* kBannerText = "natalfit: the fitness of your natal chart";
constexpr const char* kDemoBannerText = "Demonstration model: its scores mean nothing";
constexpr const char* kLinkCaption = "About this service";
constexpr const char* kLinkAddress = "https://example.org/";

constexpr wp::TIWFont kInputFont{10, true, false, wp::kColorDefault};
constexpr wp::TIWFont kLabelFont{10, false, false, wp::kColorBlue};
constexpr wp::TIWFont kHeadingFont{12, true, false, wp::kColorRed};
constexpr wp::TIWFont kBannerFont{10, true, true, kColorNavy};

// Creates a control on the form and gives it its bounds and font; the other helpers build on it
// and add what their kind of control needs.
template <class Control>
Control* Place(wp::TIWAppForm& form, const char* name, int left, int top, int width, int height,
               const wp::TIWFont& font) {
  Control* c = form.Add<Control>(name);
  c->SetBounds(left, top, width, height);
  c->Font = font;
  return c;
}

wp::TIWLabel* Label(wp::TIWAppForm& form, const char* name, const char* caption, int left, int top,
                    int width, int height) {
  auto* label = Place<wp::TIWLabel>(form, name, left, top, width, height, kLabelFont);
  label->Caption = caption;
  return label;
}

// The accessible name is a separate argument because the visible caption is a label of its own, or
// missing altogether, as for the year.
wp::TIWEdit* Edit(wp::TIWAppForm& form, const char* name, const char* accessible_name, const char* text, int left,
                  int top, int width, int height) {
  auto* edit = Place<wp::TIWEdit>(form, name, left, top, width, height, kInputFont);
  edit->AccessibleName = accessible_name;
  edit->Text = text;
  edit->Tag = kInputTag;
  return edit;
}

template <class Items>
wp::TIWComboBox* Combo(wp::TIWAppForm& form, const char* name, const char* accessible_name, const Items& items,
                       int index, int left, int top, int width, int height) {
  auto* combo = Place<wp::TIWComboBox>(form, name, left, top, width, height, kInputFont);
  combo->AccessibleName = accessible_name;
  combo->Tag = kInputTag;
  combo->RequireSelection = true;
  combo->NoSelectionText = "-- No Selection --";
  combo->Sorted = false;
  combo->Editable = true;
  for (const char* item : items) combo->AddItem(item);
  // The index is set after the items are added, so that it refers to an entry already in the list;
  // -1 leaves nothing chosen.
  combo->SetItemIndex(index);
  return combo;
}

wp::TIWRectangle* Heading(wp::TIWAppForm& form, const char* name, const char* text, int top) {
  auto* r = Place<wp::TIWRectangle>(form, name, 9, top, 487, 31, kHeadingFont);
  r->Text = text;
  r->Alignment = wp::TAlignment::Center;
  return r;
}

// Index i of a combo box when it also indexes a list of n entries; -1 otherwise.
int IndexWithin(const wp::TIWComboBox& combo, std::size_t n) {
  const int i = combo.ItemIndex();
  return i >= 0 && static_cast<std::size_t>(i) < n ? i : -1;
}

}  // namespace

TLocalTime ServerLocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's own struct, so concurrent calls do not share a result as they
  // could with localtime. It returns null when the time cannot be converted.
  if (localtime_r(&now, &local) == nullptr) throw std::runtime_error("the local time is not known");
  // std::tm counts years from 1900 and months from 0, so tm_year 106 with tm_mon 9 is October
  // 2006.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

// Members are initialised in the order the class declares them, and model_path_ is built from
// model_dir_, so model_dir_ must stay declared first. The directory and the model name are joined
// as they are, which is why the directory needs its trailing '/'.
TformMain::TformMain(TFormEnvironment environment)
    : model_dir_(environment.DataDir.empty() ? FixedDataDir() : environment.DataDir),
      model_path_(model_dir_ + kModelName + kNetworkExtension),
      clock_(environment.Clock ? std::move(environment.Clock) : TLocalClock(&ServerLocalTime)),
      scorer_(environment.Scorer ? std::move(environment.Scorer) : TNatalScorer(&ScoreNatalRecord)) {
  Width = 750;
  Height = 732;
  // These handlers and the ones below capture this, so the form must stay at the same address for
  // as long as they can be called.
  OnCreate = [this](wp::TIWAppForm& sender) { IWAppFormCreate(sender); };
  OnDestroy = [this](wp::TIWAppForm& sender) { IWAppFormDestroy(sender); };

  IWRectangle2 = Place<wp::TIWRectangle>(*this, "IWRectangle2", 10, 6, 349, 21, kBannerFont);
  IWRectangle2->Text = kBannerText;
  IWRectangle2->Alignment = wp::TAlignment::Left;
  IWURL1 = Place<wp::TIWURL>(*this, "IWURL1", 374, 7, 153, 17, kBannerFont);
  IWURL1->Caption = kLinkCaption;
  IWURL1->URL = kLinkAddress;
  IWRectangle1 = Heading(*this, "IWRectangle1", "To calculate how your natal charts fits the ", 32);
  IWRectangle3 = Heading(*this, "IWRectangle3", "the natal charts of 330 full time astrologers ", 63);
  IWRectangle4 = Heading(*this, "IWRectangle4", "fill out this form and click \"Calculate\"", 94);

  IWLabel9 = Place<wp::TIWLabel>(*this, "IWLabel9", 113, 139, 337, 16, {10, true, false, wp::kColorDefault});
  IWLabel9->Caption = "---------------- Your Birth Data -----------------------";
  // The accessible names are the captions beside the controls, as the alerts name the fields.
  static constexpr std::array<const char*, 0> kNoItems{};
  static constexpr std::array kAmPm{"AM", "PM"};
  static constexpr std::array kNorthSouth{"N", "S"};
  static constexpr std::array kEastWest{"E", "W"};
  // The date and time given here are placeholders that InitForm replaces with the current ones.
  IWEdit4 = Edit(*this, "IWEdit4", "Year", "2006", 13, 163, 61, 23);
  IWComboBox1 = Combo(*this, "IWComboBox1", "Month", kMonthNames, 9, 100, 163, 74, 21);
  IWEdit2 = Edit(*this, "IWEdit2", "Day", "1", 187, 164, 38, 23);
  IWLabel2 = Label(*this, "IWLabel2", "Time (HH:MM)", 268, 167, 95, 16);
  IWEdit3 = Edit(*this, "IWEdit3", "Time (HH:MM)", "9:00", 359, 164, 60, 21);
  IWComboBox8 = Combo(*this, "IWComboBox8", "AM or PM", kAmPm, 0, 423, 164, 63, 21);

  IWLabel3 = Label(*this, "IWLabel3", "Region", 10, 203, 48, 16);
  IWComboBox2 = Combo(*this, "IWComboBox2", "Region", kNoItems, -1, 55, 201, 114, 21);
  IWComboBox2->OnChange = [this](wp::TIWControl& sender) { IWComboBox2Change(sender); };
  IWLabel4 = Label(*this, "IWLabel4", "Country", 205, 203, 49, 16);
  IWComboBox3 = Combo(*this, "IWComboBox3", "Country", kNoItems, -1, 254, 201, 125, 21);
  IWComboBox3->OnChange = [this](wp::TIWControl& sender) { IWComboBox3Change(sender); };
  IWLabel5 = Label(*this, "IWLabel5", "Town", 415, 201, 36, 16);
  IWComboBox4 = Combo(*this, "IWComboBox4", "Town", kNoItems, -1, 452, 200, 121, 21);
  IWComboBox4->OnChange = [this](wp::TIWControl& sender) { IWComboBox4Change(sender); };

  // InitForm leaves the place values alone, so a form on which no town is chosen starts at 40.43
  // N, 74.00 W with zone 5 W, which "Calculate!" accepts.
  IWEdit1 = Edit(*this, "IWEdit1", "Latitude (deg.min)", "40.43", 10, 230, 55, 21);
  IWComboBox12 = Combo(*this, "IWComboBox12", "Latitude N or S", kNorthSouth, 0, 76, 230, 41, 21);
  IWLabel6 = Label(*this, "IWLabel6", "deg.min", 120, 232, 52, 16);
  // Wider than designed by 7 px, up to the side box, so a three-digit longitude ("151.1226") shows whole.
  IWEdit6 = Edit(*this, "IWEdit6", "Longitude (deg.min)", "74.00", 195, 230, 62, 21);
  IWComboBox13 = Combo(*this, "IWComboBox13", "Longitude E or W", kEastWest, 1, 261, 230, 42, 21);
  IWLabel1 = Label(*this, "IWLabel1", "Time Zone", 321, 233, 71, 16);
  IWEdit7 = Edit(*this, "IWEdit7", "Time Zone", "5", 395, 230, 52, 21);
  IWComboBox14 = Combo(*this, "IWComboBox14", "Time Zone E or W", kEastWest, 1, 458, 230, 48, 21);

  IWButton1 = Place<wp::TIWButton>(*this, "IWButton1", 318, 266, 186, 60, {10, true, false, wp::kColorRed});
  IWButton1->Caption = "Calculate!";
  IWButton1->Hint = "Calculate Chart";
  IWButton1->Color = wp::kColorButtonFace;
  IWButton1->OnClick = [this](wp::TIWControl& sender) { IWButton1Click(sender); };
  IWLabel7 = Place<wp::TIWLabel>(*this, "IWLabel7", 18, 276, 19, 24, {15, true, false, wp::kColorRed});
  IWLabel7->Caption = "...";
}

TformMain::~TformMain() = default;

// Must run before the place lists can work, since it creates Towns. It appends to the region list
// without clearing it, so it expects that list to be empty.
void TformMain::InitForm() {
  const TLocalTime now = clock_();
  IWEdit4->Text = std::to_string(now.Year);
  // The clock's month runs from 1 and the list's index from 0: October, 10, is item 9.
  IWComboBox1->SetItemIndex(now.Month - 1);
  IWEdit2->Text = std::to_string(now.Day);
  const ClockText clock = InitialClockText(now.Hour, now.Minute);
  IWComboBox8->SetItemIndex(clock.PmIndex);
  IWEdit3->Text = clock.Text;

  DataDir = AtlasDir(model_dir_);
  Towns = std::make_unique<atlas::T_Towns>(DataDir);
  // Regions are added in the atlas's order, because IWComboBox2Change passes the chosen position
  // straight to SelectRegion.
  for (const auto& region : Towns->RegionNames) IWComboBox2->AddItem(region.Name);

  if (IsBundledDemoModel(model_dir_ + kModelName)) IWRectangle2->Text = kDemoBannerText;
}

void TformMain::IWAppFormCreate(wp::TIWAppForm& /*sender*/) {
  InitForm();
  platform::random::SeedFromClock();
}

// Once the atlas is released, the list handlers and ZoneIsTheTowns see a null Towns and do nothing
// with it.
void TformMain::IWAppFormDestroy(wp::TIWAppForm& /*sender*/) { Towns.reset(); }

void TformMain::IWComboBox2Change(wp::TIWControl& /*sender*/) {
  if (!Towns) return;
  const int region = IndexWithin(*IWComboBox2, Towns->RegionNames.size());
  // Leaving before anything is cleared keeps the current countries and towns when the selection
  // matches no region.
  if (region < 0) return;
  IWComboBox3->ClearItems();
  IWComboBox4->ClearItems();
  // The zone box keeps its text, but with the town gone that text now counts as the visitor's own
  // and "Calculate!" will not recompute it.
  town_zone_.reset();
  Towns->SelectRegion(region);
  // Shortening affects only what is shown; a country is identified by its position, so two names
  // that shorten alike stay distinct.
  for (const auto& country : Towns->Countries) IWComboBox3->AddItem(foundation::ShortenWithDots(country.Name, 18));
  IWComboBox3->SetItemIndex(-1);
}

void TformMain::IWComboBox3Change(wp::TIWControl& /*sender*/) {
  if (!Towns) return;
  const int country = IndexWithin(*IWComboBox3, Towns->Countries.size());
  if (country < 0) return;
  IWComboBox4->ClearItems();
  town_zone_.reset();
  // SelectCountry has to come before the loop, which reads the town lines of the country just
  // selected.
  Towns->SelectCountry(country);
  static const foundation::CharSet kAt{'@'};
  for (const std::string& line : Towns->TownLines) {
    // The name is the part of the line before the first '@', converted for display. TownLines
    // keeps the full line, which ShowTown later hands to FindTown, so each line must give exactly
    // one item.
    const std::string name = foundation::WordAt(1, foundation::DosToWinCyrillic(line), kAt);
    IWComboBox4->AddItem(foundation::ShortenWithDots(name, 24));
  }
  IWComboBox4->SetItemIndex(-1);
}

void TformMain::IWComboBox4Change(wp::TIWControl& /*sender*/) {
  if (!Towns || IWComboBox3->ItemIndex() < 0) return;
  const int town = IndexWithin(*IWComboBox4, Towns->TownLines.size());
  if (town < 0) return;
  // Cleared before the lookup, so that when FindTown fails no earlier town's zone is left on
  // record.
  town_zone_.reset();
  // The lenient reader is used here: a half-typed year or day falls back to its default, and the
  // place can still be filled in. "Calculate!" checks the date strictly later.
  const TBirthDate date{ReadWholeNumber(IWEdit4->Text, kDefaultYear), IWComboBox1->ItemIndex() + 1,
                        ReadWholeNumber(IWEdit2->Text, kDefaultDay)};
  ShowTown(town, date, true);
}

void TformMain::ShowTown(int town, const TBirthDate& date, bool with_place) {
  const std::string& line = Towns->TownLines[static_cast<std::size_t>(town)];
  // The atlas is asked for a moment, not only a place, because the zone of a town can differ from
  // date to date.
  const double t = foundation::DateToT(date.Year, date.Month, date.Day, 12.0);
  std::string name;
  std::string marker;
  double latitude = 0.0;
  double longitude = 0.0;
  double zone = 0.0;
  atlas::TZoneKind kind = atlas::zkStandard;
  // When the lookup fails, the controls and town_zone_ stay as they were.
  if (!Towns->FindTown(line, name, marker, t, latitude, longitude, zone, kind)) return;
  if (with_place) {
    ShowCoordinate(*IWEdit1, *IWComboBox12, latitude);
    ShowCoordinate(*IWEdit6, *IWComboBox13, longitude);
  }
  // An unreadable zone is shown as the undefined value, so that "Calculate!" asks for a zone.
  ShowCoordinate(*IWEdit7, *IWComboBox14, zone);
  // The text is taken back from the control, so ZoneIsTheTowns compares like with like. A zone of
  // -5 is stored as "5.0000" with index 1; if the visitor retypes it as "5.00", it counts as
  // typed.
  town_zone_ = TTownZone{town, IWEdit7->Text, IWComboBox14->ItemIndex()};
}

// True only while the same town is still selected and both zone controls are unchanged. The
// recorded town is never negative, so the -1 that IndexWithin gives for no selection cannot match
// it.
bool TformMain::ZoneIsTheTowns() const {
  return Towns && town_zone_ && IWComboBox3->ItemIndex() >= 0 &&
         IndexWithin(*IWComboBox4, Towns->TownLines.size()) == town_zone_->Town && IWEdit7->Text == town_zone_->Text &&
         IWComboBox14->ItemIndex() == town_zone_->SideIndex;
}

void TformMain::IWButton1Click(wp::TIWControl& /*sender*/) {
  TProblems problems;
  const std::optional<TBirthDate> date =
      ReadBirthDate(IWEdit4->Text, IWComboBox1->ItemIndex(), IWEdit2->Text, problems);
  // The town's zone follows the date entered since the town was chosen; a typed zone stays.
  if (date && ZoneIsTheTowns()) ShowTown(town_zone_->Town, *date, false);
  const std::optional<double> time = ReadBirthTime(IWEdit3->Text, IWComboBox8->Text() == "PM", problems);
  const std::optional<double> latitude =
      ReadPlaceField(TPlaceField::Latitude, IWEdit1->Text, IWComboBox12->ItemIndex(), problems);
  const std::optional<double> longitude =
      ReadPlaceField(TPlaceField::Longitude, IWEdit6->Text, IWComboBox13->ItemIndex(), problems);
  const std::optional<double> zone =
      ReadPlaceField(TPlaceField::Zone, IWEdit7->Text, IWComboBox14->ItemIndex(), problems);
  // Thrown only after all fields are read, so the visitor gets every problem at once. Each reader
  // that returns no value also adds a problem, so past this line the optionals can be
  // dereferenced.
  if (!problems.empty()) throw foundation::Error(ProblemsMessage(problems));

  foundation::PersonRecord person;
  person.Year = date->Year;
  person.Month = date->Month;
  person.Day = date->Day;
  person.Time = *time;
  person.Latitude = *latitude;
  const foundation::Settings settings = RequestSettings(person.Latitude);
  person.Longitude = *longitude;
  person.Zone = *zone;
  person.BirthExtra = 0.0;
  person.Place = foundation::ShortString<78>(IWComboBox4->Text());

  foundation::PackedBirthRecord packed;
  foundation::PersonToPackedBirth(packed, person);
  // Replaced after the conversion, so whatever PersonToPackedBirth puts in Name does not reach the
  // scorer.
  packed.Name = foundation::ShortString<243>();

  double score = 0.0;
  // Only the scorer runs inside the try; the error FitnessFromScore raises for an undefined result
  // therefore keeps its own message.
  try {
    score = scorer_(model_path_, packed, settings);
  } catch (const std::exception& e) {
    // The visitor is not shown where the model lives; the operator finds the cause in the log.
    std::cerr << "natalfit: the model " << kModelName << " could not be run: " << e.what() << '\n';
    throw foundation::Error("The model could not be run.");
  }
  // Reached only on success, so after an error the label still shows what it showed before the
  // click. A score of 25 is shown as "Fitness (0-100 scale)=50.00%".
  IWLabel7->Caption = FitnessCaption(FitnessFromScore(score));
}

// Combines the two controls into one signed value: "74.00" with W chosen, index 1, gives -74.0.
// Text that does not parse gives the default and no error.
double TformMain::ReadCoordinate(const wp::TIWEdit& edit, const wp::TIWComboBox& side) const {
  return ReadCoordinateText(edit.Text, side.ItemIndex());
}

// The inverse of ReadCoordinate: the box gets the magnitude and the list gets the sign. The side
// must be set with the text, or a side left from the previous value would flip the sign when the
// pair is read back.
void TformMain::ShowCoordinate(wp::TIWEdit& edit, wp::TIWComboBox& side, double x) const {
  const ShownCoordinate shown = ShowCoordinateText(x);
  edit.Text = shown.Text;
  side.SetItemIndex(shown.SideIndex);
}

}  // namespace natalfit::web
