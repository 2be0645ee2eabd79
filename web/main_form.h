// The one form of the application: the birth data, the place from the atlas or typed in, and
// "Calculate!", which scores the birth data with the model and shows the fitness line.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "atlas/towns.h"
#include "foundation/records.h"
#include "foundation/settings.h"
#include "platform/webpack/app_form.h"
#include "platform/webpack/controls.h"
#include "web/form_fields.h"

namespace natalfit::web {

inline constexpr const char* kModelName = "Vodex7-krt352m";
inline constexpr const char* kNetworkExtension = ".NN1";

// The server's local date and time (the TZ environment variable's zone).
struct TLocalTime {
  int Year = 0;
  int Month = 1;  // 1..12
  int Day = 1;
  int Hour = 0;
  int Minute = 0;
};
using TLocalClock = std::function<TLocalTime()>;
TLocalTime ServerLocalTime();

// Scores one stored birth record with the model whose network file is model_path, under the
// given settings; returns the network's output times 100.
using TNatalScorer = std::function<double(const std::string& model_path,
                                          const foundation::PackedBirthRecord& record,
                                          const foundation::Settings& settings)>;

// What a form takes from its surroundings; empty members take the service's own.
struct TFormEnvironment {
  std::string DataDir;  // with a trailing '/'; FixedDataDir() when empty
  TLocalClock Clock;    // ServerLocalTime when empty
  TNatalScorer Scorer;  // ScoreNatalRecord when empty
};

class TformMain : public platform::webpack::TIWAppForm {
 public:
  explicit TformMain(TFormEnvironment environment = {});
  ~TformMain() override;

  // The session's atlas, made with the form and freed with it.
  std::unique_ptr<atlas::T_Towns> Towns;
  // The directory of the atlas files: the data directory, or "" when "towns.nd" is not there.
  std::string DataDir;

  void InitForm();
  void IWAppFormCreate(platform::webpack::TIWAppForm& sender);
  void IWAppFormDestroy(platform::webpack::TIWAppForm& sender);
  void IWComboBox2Change(platform::webpack::TIWControl& sender);
  void IWComboBox3Change(platform::webpack::TIWControl& sender);
  void IWComboBox4Change(platform::webpack::TIWControl& sender);
  void IWButton1Click(platform::webpack::TIWControl& sender);

  double ReadCoordinate(const platform::webpack::TIWEdit& edit, const platform::webpack::TIWComboBox& side) const;
  void ShowCoordinate(platform::webpack::TIWEdit& edit, platform::webpack::TIWComboBox& side, double x) const;

  // Heading, banner and link.
  platform::webpack::TIWRectangle* IWRectangle2;
  platform::webpack::TIWURL* IWURL1;
  platform::webpack::TIWRectangle* IWRectangle1;
  platform::webpack::TIWRectangle* IWRectangle3;
  platform::webpack::TIWRectangle* IWRectangle4;
  // Birth date and time.
  platform::webpack::TIWLabel* IWLabel9;
  platform::webpack::TIWEdit* IWEdit4;          // year
  platform::webpack::TIWComboBox* IWComboBox1;  // month
  platform::webpack::TIWEdit* IWEdit2;          // day
  platform::webpack::TIWLabel* IWLabel2;
  platform::webpack::TIWEdit* IWEdit3;          // time, 12-hour
  platform::webpack::TIWComboBox* IWComboBox8;  // AM, PM
  // Place.
  platform::webpack::TIWLabel* IWLabel3;
  platform::webpack::TIWComboBox* IWComboBox2;  // regions
  platform::webpack::TIWLabel* IWLabel4;
  platform::webpack::TIWComboBox* IWComboBox3;  // countries
  platform::webpack::TIWLabel* IWLabel5;
  platform::webpack::TIWComboBox* IWComboBox4;  // towns
  platform::webpack::TIWEdit* IWEdit1;           // latitude
  platform::webpack::TIWComboBox* IWComboBox12;  // N, S
  platform::webpack::TIWLabel* IWLabel6;
  platform::webpack::TIWEdit* IWEdit6;           // longitude
  platform::webpack::TIWComboBox* IWComboBox13;  // E, W
  platform::webpack::TIWLabel* IWLabel1;
  platform::webpack::TIWEdit* IWEdit7;           // zone
  platform::webpack::TIWComboBox* IWComboBox14;  // E, W
  // The score.
  platform::webpack::TIWButton* IWButton1;
  platform::webpack::TIWLabel* IWLabel7;

 private:
  // What choosing a town wrote into the zone controls, so that "Calculate!" tells it from a zone
  // the visitor typed.
  struct TTownZone {
    int Town;
    std::string Text;
    int SideIndex;
  };

  // Fills the place from town line `town` at noon of the date (the zone alone unless with_place).
  void ShowTown(int town, const TBirthDate& date, bool with_place);
  bool ZoneIsTheTowns() const;

  std::optional<TTownZone> town_zone_;
  std::string model_dir_;
  std::string model_path_;  // the network file of the model in model_dir_
  TLocalClock clock_;
  TNatalScorer scorer_;
};

}  // namespace natalfit::web
