// The external ephemeris wrapper (with no library, and with a scripted fake) and T to the proleptic
// Gregorian calendar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ephemeris/astronomical_kernel.h"
#include "ephemeris/external_ephemeris.h"
#include "ephemeris/proleptic_calendar.h"
#include "foundation/numeric.h"
#include "foundation/time_scale.h"

namespace natalfit::ephemeris {
namespace {

using foundation::kUndefined;

void ExpectAllUndefined(const ExternalBodyValues& v) {
  for (double x : {v.Lon, v.Lat, v.Dist, v.RA, v.Decl, v.HelioLon, v.HelioLat, v.HelioDist}) EXPECT_EQ(x, kUndefined);
}

TEST(ExternalEphemeris, AbsentLibraryReportsFalseAtOnce) {
  EXPECT_FALSE(ExternalEphemerisAvailable());
  LoadExternalEphemeris();
  EXPECT_FALSE(ExternalEphemerisAvailable());
  ExternalBodyValues v;
  v.Lon = 1.0;
  v.HelioDist = 2.0;
  EXPECT_FALSE(ExternalEphemerisBody(9, 0.5, foundation::kDefaultSettings, v));
  ExpectAllUndefined(v);

  // Entries that a request needs but are missing count as no library.
  ExternalEphemerisEntries partial;
  partial.SetPath = [](const char*) {};
  const ExternalEphemeris incomplete(partial, "a", "b");
  EXPECT_FALSE(incomplete.Available());
  EXPECT_FALSE(ExternalEphemerisBody(incomplete, 0, 0.5, foundation::kDefaultSettings, v));
  ExpectAllUndefined(v);
}

// A scripted library: records every call and fails the calls listed in fail_calls (counted from 0).
struct FakeLibrary {
  std::vector<std::string> paths;
  struct Call {
    double jd;
    int body, flags;
  };
  std::vector<Call> calls;
  std::vector<int> fail_calls;
  double geo[3] = {123.0, 1.5, 0.8};
  double helio[3] = {200.0, -0.5, 1.2};
  int closes = 0;

  ExternalEphemerisEntries Entries() {
    ExternalEphemerisEntries e;
    e.SetPath = [this](const char* dir) { paths.emplace_back(dir); };
    // A day count that shows which date the wrapper passed.
    e.JulianDay = [](int year, int month, int day, double hours, int gregorian) {
      return gregorian == 1 ? year * 1000.0 + month * 40.0 + day + hours / 24.0 : -1.0;
    };
    e.DeltaT = [](double) { return 0.25; };
    e.Calc = [this](double jd, int body, int flags, double* values, char* error) {
      const int n = static_cast<int>(calls.size());
      calls.push_back({jd, body, flags});
      for (int f : fail_calls) {
        if (f == n) {
          error[0] = 'x';
          return -1;
        }
      }
      const double* src = (flags & kExternalHeliocentric) ? helio : geo;
      for (int i = 0; i < 3; ++i) values[i] = src[i];
      return 0;
    };
    e.Close = [this] { ++closes; };
    return e;
  }
};

TEST(ExternalEphemeris, RequestPassesTheCalendarDateFlagsAndDeltaT) {
  FakeLibrary fake;
  const double t = foundation::DateToT(2001, 3, 4, 6.0);
  ExternalBodyValues v;
  {
    const ExternalEphemeris lib(fake.Entries(), "first", "");
    ASSERT_TRUE(lib.Available());
    foundation::Settings s;
    ASSERT_TRUE(lib.Body(4, t, s, v));
    s.ApparentPositions = 0;
    ASSERT_TRUE(lib.Body(kExternalTrueNode, t, s, v));
  }
  EXPECT_EQ(fake.closes, 1);
  ASSERT_EQ(fake.calls.size(), 4u);
  const double jd = 2001 * 1000.0 + 3 * 40.0 + 4 + 6.0 / 24.0;
  EXPECT_NEAR(fake.calls[0].jd, jd + 0.25, 1e-6);  // geocentric: ephemeris time
  EXPECT_NEAR(fake.calls[1].jd, jd, 1e-6);         // heliocentric: universal time
  EXPECT_EQ(fake.calls[0].flags, 0);
  EXPECT_EQ(fake.calls[1].flags, kExternalHeliocentric);
  EXPECT_EQ(fake.calls[2].flags, kExternalGeometric);
  EXPECT_EQ(fake.calls[3].flags, kExternalHeliocentric + kExternalGeometric);
  EXPECT_EQ(fake.calls[2].body, kExternalTrueNode);
  EXPECT_EQ(fake.paths, (std::vector<std::string>{"first", "first"}));

  EXPECT_EQ(v.Lon, 123.0);
  EXPECT_EQ(v.Lat, 1.5);
  EXPECT_EQ(v.Dist, 0.8);
  const Equatorial eq = EclipticToEquatorial(123.0, 1.5, t);
  EXPECT_EQ(v.RA, eq.RA);
  EXPECT_EQ(v.Decl, eq.Decl);
  EXPECT_EQ(v.HelioLon, 200.0);
  EXPECT_EQ(v.HelioLat, -0.5);
  EXPECT_EQ(v.HelioDist, 1.2);
}

TEST(ExternalEphemeris, OneRetryWithTheSecondDirectory) {
  struct Case {
    std::vector<int> fail;
    const char* second;
    bool result;
    std::size_t calls;
    std::size_t paths;
    bool geo_kept;
  };
  const Case cases[] = {
      {{0}, "second", true, 3, 2, false},      // geocentric fails once: start again from the second directory
      {{1}, "second", true, 4, 2, false},      // heliocentric fails once: the same, from the start
      {{0, 1}, "second", false, 2, 2, false},  // the retry fails too
      {{0}, "", false, 1, 1, false},           // no second directory: no retry
      {{1}, "", false, 2, 1, true},            // only the heliocentric request fails: geocentric kept
      {{1, 3}, "second", false, 4, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fail " << c.fail.size() << " second '" << c.second << "'");
    FakeLibrary fake;
    fake.fail_calls = c.fail;
    const ExternalEphemeris lib(fake.Entries(), "first", c.second);
    ExternalBodyValues v;
    EXPECT_EQ(lib.Body(1, 0.9, foundation::kDefaultSettings, v), c.result);
    EXPECT_EQ(fake.calls.size(), c.calls);
    EXPECT_EQ(fake.paths.size(), c.paths);
    if (c.paths == 2) {
      EXPECT_EQ(fake.paths[1], "second");
    }
    if (c.result) {
      EXPECT_EQ(v.HelioLon, 200.0);
    } else {
      EXPECT_EQ(v.HelioLon, kUndefined);
      EXPECT_EQ(v.Lon, c.geo_kept ? 123.0 : kUndefined);
    }
  }
}

TEST(ExternalEphemeris, ZeroLongitudeLeavesItUndefined) {
  FakeLibrary fake;
  fake.geo[0] = 0.0;
  fake.geo[2] = 0.0;
  fake.helio[0] = 0.0;
  const ExternalEphemeris lib(fake.Entries(), "first", "");
  ExternalBodyValues v;
  EXPECT_TRUE(lib.Body(2, 0.9, foundation::kDefaultSettings, v));
  EXPECT_EQ(v.Lon, kUndefined);
  EXPECT_EQ(v.Dist, kUndefined);
  EXPECT_EQ(v.RA, kUndefined);
  EXPECT_EQ(v.Decl, kUndefined);
  EXPECT_EQ(v.Lat, 1.5);  // the latitude is always taken
  EXPECT_EQ(v.HelioLon, kUndefined);
  EXPECT_EQ(v.HelioDist, kUndefined);
  EXPECT_EQ(v.HelioLat, -0.5);
}

TEST(ProlepticCalendar, TToCalendar) {
  std::int32_t y = 0, m = 0, d = 0;
  double h = 0.0, packed = 0.0;
  TToCalendar(0.0, y, m, d, h, packed);
  EXPECT_EQ(y, 1899);
  EXPECT_EQ(m, 12);
  EXPECT_EQ(d, 31);
  EXPECT_NEAR(h, 12.0, 1e-9);  // hours
  EXPECT_NEAR(packed, 12.0, 1e-12);

  struct Case {
    int jy, jm, jd;  // the date in the calendar of TToDate
    double hours;
    int y, m, d;  // the proleptic Gregorian date
  };
  const Case cases[] = {
      {2000, 1, 1, 18.5, 2000, 1, 1},  // Gregorian era: the same date
      {1987, 4, 10, 0.25, 1987, 4, 10},
      {1550, 3, 1, 12.0, 1550, 3, 11},  // Julian era: ten days later
      {1582, 10, 4, 12.0, 1582, 10, 14},
      {-1, 6, 15, 6.0, -1, 6, 13},     // astronomical year 0 is 1 BC
      {-44, 3, 15, 12.0, -44, 3, 13},
  };
  for (const Case& c : cases) {
    TToCalendar(foundation::DateToT(c.jy, c.jm, c.jd, c.hours), y, m, d, h, packed);
    EXPECT_EQ(y, c.y) << c.jy;
    EXPECT_EQ(m, c.m) << c.jy;
    EXPECT_EQ(d, c.d) << c.jy;
    EXPECT_NEAR(h, c.hours, 1e-6) << c.jy;  // hours
  }
}

}  // namespace
}  // namespace natalfit::ephemeris
