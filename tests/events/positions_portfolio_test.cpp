/*
 * Checks the six-byte positions record and the portfolio list kept in a text file. The record
 * tests clear it, pack a chart into it or fill it for a moment, then compare its slots with the
 * chart's values converted by DoubleToReal48. The portfolio tests put bytes into a directory of
 * their own, load and save through TPortfolio or the global InitPortfolio and FinishPortfolio
 * pair, and look at the resulting bytes and directory entries. InitPortfolio has to come before
 * Portfolio() is used; FinishPortfolio saves the list unless loading failed, and leaves the
 * pointer null.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "events/portfolio.h"
#include "ephemeris/chart_engine.h"
#include "events/positions_record.h"
#include "foundation/host_program.h"
#include "tests/events/ini_fixture.h"

namespace natalfit::events {
namespace {

using testing::TempFile;

// ---- positions records ----------------------------------------------------------------------------

template <std::size_t N>
bool AllUndefined(const std::array<Real48, N>& a) {
  // Compares in the six-byte form, so no conversion to double takes part in the check.
  for (const Real48& v : a) {
    if (!(v == foundation::kUndefinedReal48)) return false;
  }
  return true;
}

TEST(PositionsRecord, NewRecordHasNoPlanetaryHourAndNoPositions) {
  const PositionsRecord rec;
  // Bodies are numbered 0 to 9, so a ruler above 9 names none of them.
  EXPECT_GT(rec.HourRuler, 9);
  EXPECT_GT(rec.DayRuler, 9);
  // Packed fields are copied out first: the assertions bind their arguments to references.
  EXPECT_EQ(double{rec.HourStart}, kUndefined);
  EXPECT_EQ(double{rec.DayStart}, kUndefined);
  EXPECT_TRUE(AllUndefined(rec.Lon) && AllUndefined(rec.Decl) && AllUndefined(rec.HousePos));
}

TEST(PositionsRecord, ClearUndefinesEveryValueAndKeepsTheHourFields) {
  PositionsRecord rec;
  rec.HourRuler = 3;
  rec.DayRuler = 4;
  rec.HourStart = 1.5;
  rec.DayStart = 1.25;
  // A defined value goes in first, so an array that clearing misses keeps its 7 and fails below.
  // The arrays have two lengths, 40 and 10 slots, hence two types and two loops.
  for (auto* a : {&rec.Lon, &rec.Helio, &rec.Decl}) a->fill(foundation::DoubleToReal48(7));
  for (auto* a : {&rec.Lat, &rec.RA, &rec.Dist, &rec.HelioDist, &rec.HelioLat, &rec.HousePos}) {
    a->fill(foundation::DoubleToReal48(7));
  }
  rec.Phase.fill(7);
  ClearPositionsRecord(rec);
  for (const auto* a : {&rec.Lon, &rec.Helio, &rec.Decl}) EXPECT_TRUE(AllUndefined(*a));
  for (const auto* a : {&rec.Lat, &rec.RA, &rec.Dist, &rec.HelioDist, &rec.HelioLat, &rec.HousePos}) {
    EXPECT_TRUE(AllUndefined(*a));
  }
  // AllUndefined compares with the shared constant; the literal bytes of the last slot also catch
  // a change of that constant.
  EXPECT_EQ(rec.Decl[39].bytes, (std::array<std::uint8_t, 6>{0xA2, 0x00, 0x00, 0xF9, 0x02, 0x15}));
  for (const double p : rec.Phase) EXPECT_EQ(p, kUndefined);
  EXPECT_EQ(rec.HourRuler, 3);
  EXPECT_EQ(rec.DayRuler, 4);
  EXPECT_EQ(double{rec.HourStart}, 1.5);
  EXPECT_EQ(double{rec.DayStart}, 1.25);
}

TEST(PositionsRecord, PackingAChartRoundsToSixBytesAndUndefinesWhatDoesNotFit) {
  ChartRecord chart;
  chart.Lon[0] = 123.456;
  // Above the largest six-byte real, about 1.7e38, so it has to come out as undefined.
  chart.Lon[1] = 1e40;
  chart.Lat[2] = -1.25;
  chart.HelioDist[9] = 39.5;
  chart.Helio[30] = 200;
  chart.Phase[1] = 90;
  PositionsRecord rec;
  rec.HourRuler = 2;
  PackChartIntoPositions(rec, chart);
  EXPECT_EQ(Real48ToDouble(rec.Lon[0]), Real48ToDouble(foundation::DoubleToReal48(123.456)));
  EXPECT_NEAR(Real48ToDouble(rec.Lon[0]), 123.456, 1e-9);  // 40-bit mantissa
  EXPECT_EQ(Real48ToDouble(rec.Lon[1]), kUndefined);
  EXPECT_EQ(Real48ToDouble(rec.Lon[2]), kUndefined);
  EXPECT_EQ(Real48ToDouble(rec.Lat[2]), -1.25);
  EXPECT_EQ(Real48ToDouble(rec.HelioDist[9]), 39.5);
  EXPECT_EQ(Real48ToDouble(rec.Helio[30]), 200);
  // The chart's phase of 90 is not carried over: packing leaves the record's phase undefined.
  EXPECT_EQ(rec.Phase[1], kUndefined);
  EXPECT_EQ(rec.HourRuler, 2);
}

TEST(PositionsRecord, FillComputesTheFlaggedObjectsAtTheMoment) {
  foundation::PersonRecord place;
  place.Latitude = 48.5;
  place.Longitude = 2.2;
  foundation::ObjectFlags flags{};
  // Bodies 0 to 9 alone are flagged, which is why the cusp slots 18 to 29 are expected to stay
  // undefined at the end.
  for (std::size_t b = 0; b < 10; ++b) flags[b] = 1;
  const double t = 0.9;  // 1990
  PositionsRecord rec;
  rec.HourRuler = 6;
  FillPositionsRecord(rec, place, flags, t, ChartRecord{}, nullptr, false);
  ChartRecord chart;
  chart.Person = place;
  chart.ComputeFlags = flags;
  chart.T = t;
  ephemeris::CalculateChart(chart, ephemeris::kCivilFromDate, kDefaultSettings);
  for (std::size_t b = 0; b < 10; ++b) {
    // Without this check the latitude comparisons below could pass with both sides undefined.
    EXPECT_NE(Real48ToDouble(rec.Lat[b]), kUndefined);
    EXPECT_EQ(rec.Phase[b], kUndefined);
  }
  // Every array of the record is the chart's of the same name, slot by slot.
  for (std::size_t i = 0; i < 40; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rec.Lon[i], foundation::DoubleToReal48(chart.Lon[i]));
    EXPECT_EQ(rec.Helio[i], foundation::DoubleToReal48(chart.Helio[i]));
    EXPECT_EQ(rec.Decl[i], foundation::DoubleToReal48(chart.Decl[i]));
  }
  for (std::size_t b = 0; b < 10; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(rec.Lat[b], foundation::DoubleToReal48(chart.Lat[b]));
    EXPECT_EQ(rec.RA[b], foundation::DoubleToReal48(chart.RA[b]));
    EXPECT_EQ(rec.Dist[b], foundation::DoubleToReal48(chart.Dist[b]));
    EXPECT_EQ(rec.HelioDist[b], foundation::DoubleToReal48(chart.HelioDist[b]));
    EXPECT_EQ(rec.HelioLat[b], foundation::DoubleToReal48(chart.HelioLat[b]));
    EXPECT_EQ(rec.HousePos[b], foundation::DoubleToReal48(chart.HousePos[b]));
  }
  for (std::size_t c = 18; c <= 29; ++c) EXPECT_EQ(Real48ToDouble(rec.Lon[c]), kUndefined);
  EXPECT_EQ(rec.HourRuler, 6);
}

// ---- the portfolio list -----------------------------------------------------------------------------

std::string ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  // For an empty file this inserts nothing and sets the fail bit of s; str() still gives an empty
  // string.
  s << in.rdbuf();
  return s.str();
}

void WriteBytes(const std::filesystem::path& p, const std::string& text) {
  // The stream closes on return, so the bytes are in the file before a test loads it.
  std::ofstream out(p, std::ios::binary);
  out << text;
}

TEST(Portfolio, LineEnds) {
  struct Case {
    const char* Text;
    std::vector<std::string> Lines;
  };
  // CR, LF and CR LF each end one line, and an end that closes the text opens no further line. So
  // LF followed by CR after "x" is two ends and gives "x" and an empty line, while a lone CR LF is
  // one end and gives a single empty line.
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
      {"a\n\nb\n", {"a", "", "b"}},
      {"\r\n", {""}},
      {"x\n\r", {"x", ""}},
      {"\xE9\x01\t z", {"\xE9\x01\t z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(SplitPortfolioLines(c.Text), c.Lines);
  }
}

class PortfolioFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = TempFile("portfolio");
    // An earlier run under the same process id may have left its directory behind.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directory(dir_);
    file_ = dir_ / kPortfolioFileName;
  }
  void TearDown() override {
    // The error_code overload reports a failure instead of throwing out of the teardown.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  // Directory order is unspecified, so the tests compare with lists of at most one name. An extra
  // name, such as a temporary left by a save, would show.
  std::vector<std::filesystem::path> Entries() const {
    std::vector<std::filesystem::path> r;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) r.push_back(e.path().filename());
    return r;
  }
  std::filesystem::path dir_, file_;
};

TEST_F(PortfolioFiles, NoFileGivesAnEmptyFileAtUnload) {
  InitPortfolio(file_);
  ASSERT_NE(Portfolio(), nullptr);
  EXPECT_TRUE(Portfolio()->List.empty());
  FinishPortfolio();
  EXPECT_EQ(Portfolio(), nullptr);
  ASSERT_TRUE(std::filesystem::is_regular_file(file_));
  EXPECT_EQ(std::filesystem::file_size(file_), 0u);
  EXPECT_EQ(Entries(), (std::vector<std::filesystem::path>{kPortfolioFileName}));
}

TEST_F(PortfolioFiles, RoundTripWritesCrLf) {
  WriteBytes(file_, "first\rsecond\nthird\r\n");
  InitPortfolio(file_);
  EXPECT_EQ(Portfolio()->List, (std::vector<std::string>{"first", "second", "third"}));
  FinishPortfolio();
  EXPECT_EQ(ReadBytes(file_), "first\r\nsecond\r\nthird\r\n");
  EXPECT_EQ(Entries(), (std::vector<std::filesystem::path>{kPortfolioFileName}));
}

TEST_F(PortfolioFiles, ChangedListIsSaved) {
  TPortfolio p;
  p.Load(file_);
  p.List = {"a", "", "b"};
  EXPECT_TRUE(p.Save());
  TPortfolio q;
  q.Load(file_);
  EXPECT_EQ(q.List, p.List);
}

TEST_F(PortfolioFiles, ExistingFileThatFailsToLoadIsNotOverwritten) {
  // A name that exists but whose reading fails: the process's own memory at address 0.
  std::filesystem::create_symlink("/proc/self/mem", file_);
  InitPortfolio(file_);
  EXPECT_TRUE(Portfolio()->LoadFailed());
  EXPECT_TRUE(Portfolio()->List.empty());
  // Gives the save something to write. A save that renamed a new file over this name would replace
  // the link, so the intact link below shows that the failed load blocked it.
  Portfolio()->List.push_back("x");
  FinishPortfolio();
  EXPECT_TRUE(std::filesystem::is_symlink(file_));
  EXPECT_EQ(std::filesystem::read_symlink(file_), "/proc/self/mem");
  EXPECT_EQ(Entries(), (std::vector<std::filesystem::path>{kPortfolioFileName}));
}

TEST_F(PortfolioFiles, UnwritableDirectoryIsIgnored) {
  TPortfolio p;
  p.Load(dir_ / "missing" / kPortfolioFileName);
  // A missing file counts as an empty list and not as a failed load, even when its directory is
  // missing too; the trouble shows in Save.
  EXPECT_FALSE(p.LoadFailed());
  p.List = {"a"};
  EXPECT_FALSE(p.Save());
  EXPECT_TRUE(Entries().empty());
}

TEST_F(PortfolioFiles, DefaultPlaceIsTheProgramDirectorySetting) {
  WriteBytes(file_, "kept\n");
  const char* old = std::getenv(foundation::kProgramDirVariable);
  // Copied because setenv may invalidate the string getenv returned.
  const std::string saved = old != nullptr ? old : "";
  ::setenv(foundation::kProgramDirVariable, dir_.c_str(), 1);
  InitPortfolio();
  EXPECT_EQ(Portfolio()->FileName(), file_);
  EXPECT_EQ(Portfolio()->List, (std::vector<std::string>{"kept"}));
  FinishPortfolio();
  // A variable that was not set before is removed again, since an empty value is not the same as
  // none.
  if (old != nullptr) {
    ::setenv(foundation::kProgramDirVariable, saved.c_str(), 1);
  } else {
    ::unsetenv(foundation::kProgramDirVariable);
  }
  EXPECT_EQ(ReadBytes(file_), "kept\r\n");
}

}  // namespace
}  // namespace natalfit::events
