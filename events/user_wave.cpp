/*
 * Turns user waves into text and back and computes their values. ParseWave and FormatWave share
 * one field order, so a change to either must be matched in the other. WaveValueDeg and
 * WaveValueTime both use HarmonicSum and differ in how they turn a frequency factor into radians.
 * Neither looks at Mode, so the caller must pick the one that fits the wave.
 */
#include "events/user_wave.h"

#include <cmath>
#include <numbers>

namespace natalfit::events {

namespace {

constexpr char kFieldEnd = '\x01';
constexpr char kPartEnd = '\x02';

template <typename Byte>
Byte IntField(const std::string& word) {
  std::int32_t v = 0;
  if (!StrToLongTrimmed(word, v)) v = 0;
  // Keeps the low eight bits, which lets one function serve signed and unsigned fields: -1 becomes
  // 255 and then -1 again as std::int8_t, while 300 becomes 44.
  return static_cast<Byte>(static_cast<std::uint8_t>(v));
}

double RealField(const std::string& word, double def) {
  double v = def;
  StrToRealAnySep(word, v, def);
  return v;
}

double HarmonicSum(const UserWave& w, auto angleOf) {
  double sum = 0.0;
  for (const WaveHarmonic& h : w.Harmonics) {
    const double r = angleOf(static_cast<double>(h.F));
    sum += static_cast<double>(h.A) * std::sin(r) + static_cast<double>(h.B) * std::cos(r);
  }
  return sum;
}

}  // namespace

UserWave DefaultWave() {
  UserWave w{};
  w.Mode = 0;
  w.Period = 30.0;
  w.CoordKind = 0;
  w.Coef1 = -1;
  w.Coef2 = 1;
  w.Obj1 = 1;
  w.Obj2 = 0;
  // Frequency 1 is also what ParseWave falls back to for a harmonic without a readable third part.
  for (WaveHarmonic& h : w.Harmonics) h = {0.0f, 0.0f, 1.0f};
  return w;
}

void ParseWave(std::string_view text, UserWave& w) {
  const CharSet fieldDelims{static_cast<unsigned char>(kFieldEnd)};
  const CharSet partDelims{static_cast<unsigned char>(kPartEnd)};
  auto field = [&](int n) { return WordAt(n, text, fieldDelims); };
  w.Mode = IntField<std::uint8_t>(field(1));
  w.Period = RealField(field(2), 30.0);
  w.CoordKind = IntField<std::uint8_t>(field(3));
  w.Coef1 = IntField<std::int8_t>(field(4));
  w.Coef2 = IntField<std::int8_t>(field(5));
  w.Coef3 = IntField<std::int8_t>(field(6));
  w.Coef4 = IntField<std::int8_t>(field(7));
  w.Obj1 = IntField<std::uint8_t>(field(8));
  w.Obj2 = IntField<std::uint8_t>(field(9));
  w.Obj3 = IntField<std::uint8_t>(field(10));
  w.Obj4 = IntField<std::uint8_t>(field(11));
  for (int i = 0; i < 12; ++i) {
    // Harmonics occupy fields 12 to 23, one field for each, and are split a second time into sine,
    // cosine and frequency.
    const std::string h = field(12 + i);
    w.Harmonics[i].A = static_cast<float>(RealField(WordAt(1, h, partDelims), 0.0));
    w.Harmonics[i].B = static_cast<float>(RealField(WordAt(2, h, partDelims), 0.0));
    w.Harmonics[i].F = static_cast<float>(RealField(WordAt(3, h, partDelims), 1.0));
  }
}

std::string FormatWave(const UserWave& w) {
  std::string s;
  auto add = [&](const std::string& f) {
    s += f;
    s += kFieldEnd;
  };
  add(std::to_string(w.Mode));
  add(RealToStrAuto(w.Period));
  add(std::to_string(w.CoordKind));
  // std::to_string promotes the byte to int, so a coefficient of -1 is written as the text -1 and
  // not as a character.
  for (std::int8_t c : {w.Coef1, w.Coef2, w.Coef3, w.Coef4}) add(std::to_string(c));
  for (std::uint8_t o : {w.Obj1, w.Obj2, w.Obj3, w.Obj4}) add(std::to_string(o));
  for (const WaveHarmonic& h : w.Harmonics) {
    add(RealToStrAuto(h.A) + kPartEnd + RealToStrAuto(h.B) + kPartEnd + RealToStrAuto(h.F));
  }
  return s;
}

double WaveValueDeg(const UserWave& w, double x) {
  return HarmonicSum(w, [&](double f) { return std::numbers::pi * x * f / 180.0; });
}

double WaveValueTime(const UserWave& w, double x) {
  // Converts the period from days to centuries, the unit of x, so that their quotient counts
  // periods.
  const double periodCenturies = w.Period * DAY;
  return HarmonicSum(w, [&](double f) {
    // Half a period at F = 1 gives 180 degrees, hence pi radians. The checked division turns a
    // zero period into an error, and the reduction to one turn keeps the sine's argument small.
    const double cycles = foundation::CheckedDiv(360.0 * f * x, periodCenturies);
    return std::numbers::pi / 180.0 * ModReal(360, cycles);
  });
}

bool WaveEquals(const UserWave& a, const UserWave& b) {
  if (a.Mode != b.Mode) return false;
  if (a.Mode == 0) {
    return a.CoordKind == b.CoordKind && a.Coef1 == b.Coef1 && a.Coef2 == b.Coef2 && a.Coef3 == b.Coef3 &&
           a.Coef4 == b.Coef4 && a.Obj1 == b.Obj1 && a.Obj2 == b.Obj2 && a.Obj3 == b.Obj3 && a.Obj4 == b.Obj4;
  }
  if (a.Mode == 1) return a.Period == b.Period;
  return false;
}

PointSet ObjectsOfWave(const UserWave& w) {
  PointSet s{};
  const std::int8_t coefs[] = {w.Coef1, w.Coef2, w.Coef3, w.Coef4};
  const std::uint8_t objs[] = {w.Obj1, w.Obj2, w.Obj3, w.Obj4};
  for (int i = 0; i < 4; ++i) {
    // A zero coefficient switches its object off, whatever number the object field holds. The
    // default wave yields the set of 0 and 1.
    if (coefs[i] != 0) s.Include(objs[i]);
  }
  return s;
}

}  // namespace natalfit::events
