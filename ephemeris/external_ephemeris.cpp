/*
 * Turns one body request into up to two calls of the caller-supplied entries, a geocentric and
 * then a heliocentric one, and copies their raw values into named outputs. Both calls share one
 * Julian day, one set of extra flags and one retry allowance, so a failure in either restarts the
 * whole sequence. The free functions forward to a wrapper, either the process's empty one or one
 * passed in.
 */
#include "ephemeris/external_ephemeris.h"

#include <array>
#include <utility>

#include "ephemeris/astronomical_kernel.h"
#include "ephemeris/proleptic_calendar.h"

namespace natalfit::ephemeris {

ExternalEphemeris::ExternalEphemeris(ExternalEphemerisEntries entries, std::string_view first_directory,
                                     std::string_view second_directory)
    : entries_(std::move(entries)), first_directory_(first_directory), second_directory_(second_directory) {}

ExternalEphemeris::~ExternalEphemeris() {
  if (entries_.Close) entries_.Close();
}

// Close is left out of the test because no request calls it; an empty std::function among the
// other four would throw when called.
bool ExternalEphemeris::Available() const {
  return entries_.SetPath && entries_.JulianDay && entries_.DeltaT && entries_.Calc;
}

bool ExternalEphemeris::Body(int body, double T, const foundation::Settings& settings, ExternalBodyValues& out) const {
  out = ExternalBodyValues{};
  if (!Available()) return false;

  std::lock_guard lock(mutex_);
  // Set again on every request, because an earlier one may have left the second directory
  // selected.
  entries_.SetPath(first_directory_.Str().c_str());
  const int extra_flags = settings.ApparentPositions == 0 ? kExternalGeometric : 0;
  bool retried = false;
  // True when the failed request may be tried again with the second directory.
  const auto retry = [&] {
    if (retried || second_directory_.Empty()) return false;
    retried = true;
    entries_.SetPath(second_directory_.Str().c_str());
    return true;
  };

  for (;;) {
    // A second pass must not keep geocentric values found through the first directory.
    out = ExternalBodyValues{};
    std::int32_t year = 0, month = 0, day = 0;
    double hours = 0.0, packed = 0.0;
    TToCalendar(T, year, month, day, hours, packed);
    const double jd = entries_.JulianDay(year, month, day, hours, 1);

    std::array<double, kExternalValueCount> values{};
    std::array<char, kExternalErrorTextSize> error_text{};
    // DeltaT turns the universal-time day into ephemeris time for this call.
    if (entries_.Calc(jd + entries_.DeltaT(jd), body, extra_flags, values.data(), error_text.data()) == -1) {
      if (retry()) continue;
      return false;
    }
    // Zero is read as "no longitude"; latitude is stored regardless, since zero is an ordinary
    // latitude.
    if (values[0] != 0.0) out.Lon = values[0];
    out.Lat = values[1];
    if (values[2] != 0.0) out.Dist = values[2];
    if (values[0] != 0.0) {
      const Equatorial eq = EclipticToEquatorial(out.Lon, out.Lat, T);
      out.RA = eq.RA;
      out.Decl = eq.Decl;
    }

    // The heliocentric request takes the Julian day of universal time.
    values.fill(0.0);
    error_text.fill('\0');
    // With ApparentPositions at 0 the flags are 8 + 16 = 24, otherwise 8.
    if (entries_.Calc(jd, body, kExternalHeliocentric + extra_flags, values.data(), error_text.data()) == -1) {
      if (retry()) continue;
      return false;
    }
    if (values[0] != 0.0) out.HelioLon = values[0];
    out.HelioLat = values[1];
    if (values[0] != 0.0) out.HelioDist = values[2];
    return true;
  }
}

const ExternalEphemeris& ProcessExternalEphemeris() {
  static const ExternalEphemeris none;
  return none;
}

bool ExternalEphemerisAvailable() { return ProcessExternalEphemeris().Available(); }

bool ExternalEphemerisBody(int body, double T, const foundation::Settings& settings, ExternalBodyValues& out) {
  return ProcessExternalEphemeris().Body(body, T, settings, out);
}

bool ExternalEphemerisBody(const ExternalEphemeris& ephemeris, int body, double T,
                           const foundation::Settings& settings, ExternalBodyValues& out) {
  return ephemeris.Body(body, T, settings, out);
}

void LoadExternalEphemeris() {}

}  // namespace natalfit::ephemeris
