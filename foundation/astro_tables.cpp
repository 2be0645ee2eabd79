#include "foundation/astro_tables.h"

#include "foundation/constants.h"

namespace natalfit::foundation {

namespace {

constexpr std::array<AspectDef, kAspectRows + 1> MakeAspectTable() {
  std::array<AspectDef, kAspectRows + 1> t{};
  // Names use the degree sign of code page 1252 (byte B0).
  const AspectDef rows[AspectCount] = {
      {"  0\xB0", 0, 1, 1.0},          {" 60\xB0", 60, 2, 1.0},
      {" 90\xB0", 90, 3, 1.0},         {"120\xB0", 120, 4, 1.0},
      {"180\xB0", 180, 5, 1.0},        {" 30\xB0", 30, 2, 0.3},
      {"150\xB0", 150, 6, 1.0},        {" 45\xB0", 45, 3, 0.3},
      {"135\xB0", 135, 3, 0.5},        {" 72\xB0", 72, 7, 1.0},
      {" 36\xB0", 36, 7, 0.5},         {"144\xB0", 144, 7, 0.5},
      {"108\xB0", 108, 7, 0.3},
      // 360/7, rounded to six decimals.
      {" 51\xB0", 51.428571, 1, 0.1},
      {" 40\xB0", 40, 1, 0.2},         {" 80\xB0", 80, 1, 0.2},
      {" 20\xB0", 20, 1, 0.1},         {"100\xB0", 100, 1, 0.2},
      {"Antis", kAngleAntiscion, 1, 0.2},
      {"ContrAntis", kAngleContraAntiscion, 1, 0.2},
      {" 18\xB0", 18, 7, 0.3},
      {"Parallel", kAngleParallel, 1, 0.2},
      {"ContrParal", kAngleContraParallel, 1, 0.2},
      {"22.5\xB0", 22.5, 3, 0.3},
  };
  for (int i = 0; i < AspectCount; ++i) t[static_cast<std::size_t>(i) + 1] = rows[i];
  for (int i = AspectCount + 1; i <= kAspectRows; ++i) t[static_cast<std::size_t>(i)] = {"  \xB0", 0, 1, 1.0};
  return t;
}

// Cubic fit of column 1 (the default zodiac) through its published rows, in degrees.
constexpr double AyanamsaColumn1(double t) {
  return 22.460502063740908 + t * (1.3962037798789462 + t * (3.022462395384833e-4 + t * 4.896037164460951e-7));
}

// Row moments: the published rows 0, 100, 136, 138 and 200 are kept exactly and the rows
// between them are evenly spaced (about a quarter century); the step from row 59 to row 60
// is 0.01 century shorter than its neighbours.
constexpr double AyanamsaRowT(int k) {
  struct Anchor { int row; double t; };
  constexpr Anchor anchors[] = {
      {0, -33.9896372}, {100, -8.9996578}, {136, 0.0000137}, {138, 0.5}, {200, 15.9996851}};
  for (int a = 0; a < 4; ++a) {
    const Anchor lo = anchors[a];
    const Anchor hi = anchors[a + 1];
    if (k < lo.row || k > hi.row) continue;
    if (k == lo.row) return lo.t;
    if (k == hi.row) return hi.t;
    if (a == 0) {
      constexpr double kShortStep = 0.01;
      const double step = (hi.t - lo.t + kShortStep) / (hi.row - lo.row);
      return lo.t + k * step - (k >= 60 ? kShortStep : 0.0);
    }
    return lo.t + (hi.t - lo.t) * (k - lo.row) / (hi.row - lo.row);
  }
  return anchors[4].t;
}

constexpr std::array<AyanamsaRow, kAyanamsaRows> MakeAyanamsaTable() {
  std::array<AyanamsaRow, kAyanamsaRows> t{};
  for (int k = 0; k < kAyanamsaRows; ++k) {
    AyanamsaRow& row = t[static_cast<std::size_t>(k)];
    row.T = AyanamsaRowT(k);
    const double v1 = AyanamsaColumn1(row.T);
    for (int c = 0; c < kAyanamsaColumns; ++c) {
      row.Values[static_cast<std::size_t>(c)] = static_cast<float>(v1 + kAyanamsaColumnOffsets[static_cast<std::size_t>(c)]);
    }
  }
  return t;
}

constexpr bool MomentsStrictlyIncrease(const std::array<AyanamsaRow, kAyanamsaRows>& rows) {
  for (std::size_t k = 0; k + 1 < rows.size(); ++k) {
    if (!(rows[k].T < rows[k + 1].T)) return false;
  }
  return true;
}
// Ayanamsa's search by halving rests on this.
static_assert(MomentsStrictlyIncrease(MakeAyanamsaTable()));

constexpr std::array<PointCycleInfo, kChartObjectCount> MakePointCycles() {
  std::array<PointCycleInfo, kChartObjectCount> t{};
  constexpr double kYear = 0.0100001742910986;
  constexpr double kEclipse = 0.00999315537255;
  constexpr double kNodes = 0.1798767967059;
  constexpr double kApsides = 0.08993839835295;
  t[obSun] = {kYear, 0, 0};
  t[obMoon] = {0.0007480263257681514, 0, 0};
  t[obMercury] = {kYear, 1, 0};
  t[obVenus] = {kYear, 1, 0};
  t[obMars] = {0.0188084873365326, 1, 0};
  t[obJupiter] = {0.11860194824889758, 1, 0};
  t[obSaturn] = {0.2944748372753193, 1, 0};
  t[obUranus] = {0.8401607989190789, 1, 0};
  t[obNeptune] = {1.647957070639172, 1, 0};
  t[obPluto] = {2.4792407259584053, 1, 0};
  t[10] = {0.5069999999755372, 1, 1};
  t[11] = {0.0459999999977805, 1, 1};
  t[12] = {0.0435999999978963, 1, 1};
  t[13] = {0.04609999999777568, 1, 1};
  t[14] = {0.036299999998248525, 1, 1};
  t[obPrenatalEclipse] = {kEclipse, 0, 1};
  t[obPostnatalEclipse] = {kEclipse, 0, 3};
  t[obPrenatalNewMoon] = {kEclipse, 0, 3};
  for (int i = obCusp1; i <= obCusp12; ++i) t[static_cast<std::size_t>(i)] = {DAY, 0, 2};
  t[obNorthNode] = {kNodes, 1, 3};
  t[obSouthNode] = {kNodes, 1, 3};
  t[obWhiteMoon] = {kApsides, 0, 3};
  t[obBlackMoon] = {kApsides, 0, 3};
  t[obFormulaPart] = {kApsides, 1, 3};
  t[obFortune] = {DAY, 0, 5};
  t[obLotMarsSaturn] = {DAY, 0, 5};
  t[obSlowPoint] = {4.996577686275, 1, 4};
  t[obEastPoint] = {DAY, 0, 3};
  t[obVertex] = {DAY, 0, 3};
  return t;
}

constexpr std::array<std::uint8_t, 60> MakePointNumberMap() {
  std::array<std::uint8_t, 60> t{};
  for (int i = 0; i < 60; ++i) {
    t[static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(i <= 14 ? i : (i <= 34 ? 255 : i - 20));
  }
  return t;
}

}  // namespace

constinit const std::array<AspectDef, kAspectRows + 1> AspectTable = MakeAspectTable();

// The detriment and fall columns are kept as the trained models were fitted with them,
// although they depart from the classical scheme: Aquarius has the Moon (not the Sun) in
// detriment, so the Moon is in detriment in both Capricorn and Aquarius and the Sun in
// neither, and Taurus, Gemini, Leo, Sagittarius and Aquarius repeat the detriment planet as
// the fall planet, so that planet scores as fallen there.
constinit const std::array<PointSet, 13> RulerSets = {
    PointSet{},         PointSet{obMars},    PointSet{obVenus},   PointSet{obMercury}, PointSet{obMoon},
    PointSet{obSun},    PointSet{obMercury}, PointSet{obVenus},   PointSet{obPluto},   PointSet{obJupiter},
    PointSet{obSaturn}, PointSet{obUranus},  PointSet{obNeptune}};
constinit const std::array<PointSet, 13> ExaltationSets = {
    PointSet{},           PointSet{obSun},    PointSet{obMoon},   PointSet{},
    PointSet{obJupiter, obNeptune},           PointSet{obPluto},  PointSet{obMercury},
    PointSet{obSaturn},   PointSet{obUranus}, PointSet{},         PointSet{obMars},
    PointSet{obMercury, obNeptune},           PointSet{obVenus}};
constinit const std::array<PointSet, 13> DetrimentSets = {
    PointSet{},          PointSet{obVenus},  PointSet{obMars},    PointSet{obJupiter}, PointSet{obSaturn},
    PointSet{obSaturn},  PointSet{obJupiter}, PointSet{obMars},   PointSet{obVenus},   PointSet{obMercury},
    PointSet{obMoon},    PointSet{obMoon},   PointSet{obMercury}};
constinit const std::array<PointSet, 13> FallSets = {
    PointSet{},          PointSet{obSaturn}, PointSet{obMars},    PointSet{obJupiter}, PointSet{obMars},
    PointSet{obSaturn},  PointSet{obVenus},  PointSet{obSun},     PointSet{obMoon},    PointSet{obMercury},
    PointSet{obJupiter}, PointSet{obMoon},   PointSet{obMercury}};

constinit const std::array<AyanamsaRow, kAyanamsaRows> AyanamsaTable = MakeAyanamsaTable();
constinit const std::array<PointCycleInfo, kChartObjectCount> PointCycles = MakePointCycles();
constinit const std::array<std::uint8_t, 60> PointNumberMap = MakePointNumberMap();

}  // namespace natalfit::foundation
