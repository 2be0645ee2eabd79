// The optional external ephemeris library: the chart engine may take the bodies, the lunar node and
// the lunar apogee from it instead of its own series. The library is reached through five entries.
// This system never loads one: the process's wrapper has no entries, ExternalEphemerisAvailable() is
// false, and every request reports the library absent. A wrapper with entries (a test's fake, or a
// library plugged in later) follows the same contract.
#pragma once

#include <functional>
#include <mutex>
#include <string_view>

#include "foundation/numeric.h"
#include "foundation/settings.h"
#include "foundation/short_string.h"

namespace natalfit::ephemeris {

// Body numbers of the library beyond the chart's bodies 0..9.
inline constexpr int kExternalMeanNode = 10;
inline constexpr int kExternalTrueNode = 11;
inline constexpr int kExternalMeanApogee = 12;

// Flags of a position request: heliocentric, and geometric places when ApparentPositions is 0.
inline constexpr int kExternalHeliocentric = 8;
inline constexpr int kExternalGeometric = 16;

inline constexpr int kExternalValueCount = 51;
inline constexpr int kExternalErrorTextSize = 256;

// Where the library looks for its files first; a build can set its own with
// -DNATALFIT_EXTERNAL_EPHEMERIS_DIR="...". At most 83 characters are kept.
#ifdef NATALFIT_EXTERNAL_EPHEMERIS_DIR
inline constexpr std::string_view kExternalEphemerisDirectory = NATALFIT_EXTERNAL_EPHEMERIS_DIR;
#else
inline constexpr std::string_view kExternalEphemerisDirectory = "ephe";
#endif

using EphemerisDirectory = foundation::ShortString<83>;

// The library's entries. Calc fills values[0..2] with longitude, latitude (degrees) and distance (AU),
// ecliptic of date, and returns -1 on failure with a message in the error text.
struct ExternalEphemerisEntries {
  std::function<void(const char* directory)> SetPath;
  // The Julian day of a Gregorian date and time (gregorian = 1).
  std::function<double(int year, int month, int day, double hours, int gregorian)> JulianDay;
  // Ephemeris time minus universal time in days.
  std::function<double(double jd)> DeltaT;
  std::function<int(double jd, int body, int flags, double* values, char* error_text)> Calc;
  std::function<void()> Close;
};

// The eight outputs of a request; undefined where the library gave nothing.
struct ExternalBodyValues {
  double Lon = foundation::kUndefined;
  double Lat = foundation::kUndefined;
  double Dist = foundation::kUndefined;
  double RA = foundation::kUndefined;
  double Decl = foundation::kUndefined;
  double HelioLon = foundation::kUndefined;
  double HelioLat = foundation::kUndefined;
  double HelioDist = foundation::kUndefined;
};

class ExternalEphemeris {
 public:
  // No library.
  ExternalEphemeris() = default;
  ExternalEphemeris(ExternalEphemerisEntries entries, std::string_view first_directory,
                    std::string_view second_directory);
  ExternalEphemeris(const ExternalEphemeris&) = delete;
  ExternalEphemeris& operator=(const ExternalEphemeris&) = delete;
  // Calls the library's closing entry once, when it is set.
  ~ExternalEphemeris();

  // The library is loaded: every entry that a request calls is set.
  bool Available() const;

  // The body's geocentric and heliocentric position at T (universal time). False at once when the
  // library is absent; a failing request is tried once more from the start with the second directory
  // when that is not empty. False when the heliocentric request fails keeps the geocentric outputs.
  // A zero longitude from the library leaves the longitude and the equatorial place undefined.
  bool Body(int body, double T, const foundation::Settings& settings, ExternalBodyValues& out) const;

 private:
  ExternalEphemerisEntries entries_;
  EphemerisDirectory first_directory_{kExternalEphemerisDirectory};
  EphemerisDirectory second_directory_;
  // The library's directory is its own global state: one request at a time.
  mutable std::mutex mutex_;
};

// The process's wrapper: empty, as no library is ever loaded.
const ExternalEphemeris& ProcessExternalEphemeris();

// ExternalEphemerisAvailable of the process: always false.
bool ExternalEphemerisAvailable();

// A request to the process's wrapper (always false, every output undefined) or to the given one.
bool ExternalEphemerisBody(int body, double T, const foundation::Settings& settings, ExternalBodyValues& out);
bool ExternalEphemerisBody(const ExternalEphemeris& ephemeris, int body, double T,
                           const foundation::Settings& settings, ExternalBodyValues& out);

// Run once when the chart library starts. No library is loaded, so there is nothing to do.
void LoadExternalEphemeris();

}  // namespace natalfit::ephemeris
