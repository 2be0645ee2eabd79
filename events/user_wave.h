// User waves: a periodic function of up to twelve harmonics over an angle or over time,
// with its text form in the event-model file (fields ended by #1, harmonic parts split by #2).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "events/foundation_names.h"

namespace natalfit::events {

#pragma pack(push, 1)
struct WaveHarmonic {
  float A;  // sine amplitude
  float B;  // cosine amplitude
  float F;  // frequency factor
};

struct UserWave {
  std::uint8_t Mode;  // 0 over an angle, 1 over time
  double Period;      // days, for Mode 1
  std::uint8_t CoordKind;
  std::int8_t Coef1, Coef2, Coef3, Coef4;  // 0: the object is not used
  std::uint8_t Obj1, Obj2, Obj3, Obj4;
  WaveHarmonic Harmonics[12];
};
#pragma pack(pop)
static_assert(sizeof(WaveHarmonic) == 12);
static_assert(sizeof(UserWave) == 162);
static_assert(offsetof(UserWave, Harmonics) == 18);

// The Sun's longitude minus the Moon's, all amplitudes zero.
UserWave DefaultWave();

void ParseWave(std::string_view text, UserWave& w);
std::string FormatWave(const UserWave& w);

// X in degrees.
double WaveValueDeg(const UserWave& w, double x);
// X in Julian centuries from T = 0; F cycles per Period days. A zero period raises FloatError.
double WaveValueTime(const UserWave& w, double x);

bool WaveEquals(const UserWave& a, const UserWave& b);
PointSet ObjectsOfWave(const UserWave& w);

}  // namespace natalfit::events
