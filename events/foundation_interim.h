// Foundation pieces the event records build on, gathered in one place so that the
// event code names them once. Interim definitions until the foundation provides them.
#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "foundation/numeric.h"

namespace natalfit::events {

using foundation::kUndefined;

inline constexpr double kDay = 2.737850787e-05;

// ---- point sets ---------------------------------------------------------------------------
struct PointSet {
  std::uint8_t Bytes[26];
};
static_assert(sizeof(PointSet) == 26);

inline bool Has(const PointSet& s, int n) {
  return n >= 0 && n <= 207 && (s.Bytes[n / 8] >> (n % 8) & 1) != 0;
}
inline void Add(PointSet& s, int n) {
  if (n >= 0 && n <= 207) s.Bytes[n / 8] = static_cast<std::uint8_t>(s.Bytes[n / 8] | 1 << (n % 8));
}
inline bool IsEmpty(const PointSet& s) {
  return std::all_of(std::begin(s.Bytes), std::end(s.Bytes), [](std::uint8_t b) { return b == 0; });
}
inline bool SameSet(const PointSet& a, const PointSet& b) { return std::memcmp(a.Bytes, b.Bytes, 26) == 0; }
inline PointSet Union(const PointSet& a, const PointSet& b) {
  PointSet r{};
  for (int i = 0; i < 26; ++i) r.Bytes[i] = static_cast<std::uint8_t>(a.Bytes[i] | b.Bytes[i]);
  return r;
}
inline int CountPoints(const PointSet& s) {
  int n = 0;
  for (int i = 0; i <= 200; ++i) n += Has(s, i) ? 1 : 0;
  return n;
}
inline std::uint8_t RemapPoint(int mode, std::uint8_t n) {
  if (mode != 1) return n;
  if (n <= 14) return n;
  if (n <= 34) return 255;
  if (n <= 59) return static_cast<std::uint8_t>(n - 20);
  return 255;
}
inline PointSet RemapPointSet(int mode, const PointSet& src) {
  PointSet r{};
  for (int i = 0; i <= 200; ++i) {
    if (!Has(src, i)) continue;
    const std::uint8_t m = RemapPoint(mode, static_cast<std::uint8_t>(i));
    if (m != 255) Add(r, m);
  }
  return r;
}

// ---- angles ---------------------------------------------------------------------------------
inline double ModReal(int n, double x) {
  double r = std::fmod(x, static_cast<double>(n));
  if (r < 0) r += n;
  if (r >= n) r = 0;
  return r;
}
inline double AngleDist(double x) {
  const double a = ModReal(360, x);
  return a > 180 ? 360 - a : a;
}
inline double AngleDiff(double a, double b) {
  return ModReal(360, b - a) <= 180 ? AngleDist(b - a) : -AngleDist(b - a);
}
inline int SignOf(double lon) {
  int s = static_cast<int>(std::trunc(lon / 30)) + 1;
  return s == 13 ? 1 : s;
}
inline double Interpolate(double y0, double y1, double x0, double x1, double x) {
  if (x1 == x0) return y0;
  return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
}

// ---- text -----------------------------------------------------------------------------------
inline std::string WordAt(int n, std::string_view s, std::string_view delims) {
  int count = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && delims.find(s[i]) != std::string_view::npos) ++i;
    if (i >= s.size()) break;
    std::size_t j = i;
    while (j < s.size() && delims.find(s[j]) == std::string_view::npos) ++j;
    if (++count == n) return std::string(s.substr(i, j - i));
    i = j;
  }
  return {};
}
inline bool StrToLongTrimmed(std::string_view s, std::int32_t& v) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  if (s.empty()) return false;
  bool neg = false;
  if (s[0] == '-' || s[0] == '+') { neg = s[0] == '-'; s.remove_prefix(1); }
  if (s.empty()) return false;
  std::int64_t acc = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    acc = acc * 10 + (c - '0');
    if (acc > 2147483648LL) return false;
  }
  if (neg) acc = -acc;
  if (acc > 2147483647LL) return false;
  v = static_cast<std::int32_t>(acc);
  return true;
}
inline bool StrToRealAnySep(std::string s, double& v, double def) {
  auto parse = [&](const std::string& t) {
    if (t.empty()) return false;
    char* end = nullptr;
    const double x = std::strtod(t.c_str(), &end);
    if (*end != 0 || !std::isfinite(x)) return false;
    v = x;
    return true;
  };
  if (parse(s)) return true;
  const auto dot = s.find('.');
  if (dot != std::string::npos) s[dot] = ',';
  else if (const auto comma = s.find(','); comma != std::string::npos) s[comma] = '.';
  if (parse(s)) return true;
  v = def;
  return false;
}
inline std::string RealToStrAuto(double x) {
  if (x == 0) return "0.0";
  const double a = std::fabs(x);
  int dec = a < 0.0001 ? 10 : a >= 1000 ? 5 : a >= 1 ? 5 : 6;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", dec, x);
  return buf;
}

// ---- six-byte real and records ---------------------------------------------------------------
struct Real48 {
  std::uint8_t Bytes[6];
};
inline double Real48ToDouble(const Real48& r) {
  if (r.Bytes[0] == 0) return 0.0;
  std::uint64_t frac = 0;
  for (int i = 5; i >= 1; --i) frac = frac << 8 | r.Bytes[i];
  const bool neg = (frac >> 39) & 1;
  frac &= (std::uint64_t{1} << 39) - 1;
  const double m = 1.0 + std::ldexp(static_cast<double>(frac), -39);
  const double v = std::ldexp(m, r.Bytes[0] - 129);
  return neg ? -v : v;
}
inline Real48 DoubleToReal48(double x) {
  Real48 r{};
  if (x == 0) return r;
  int e = 0;
  double m = std::frexp(std::fabs(x), &e);  // m in [0.5,1)
  std::uint64_t f = static_cast<std::uint64_t>(std::llround(std::ldexp(m, 40)));
  if (f >> 40) { f >>= 1; ++e; }
  const int ex = e - 1 + 129;
  r.Bytes[0] = static_cast<std::uint8_t>(ex);
  f &= (std::uint64_t{1} << 39) - 1;
  if (x < 0) f |= std::uint64_t{1} << 39;
  for (int i = 1; i <= 5; ++i) { r.Bytes[i] = static_cast<std::uint8_t>(f); f >>= 8; }
  return r;
}

struct ChartRecord {
  double T = kUndefined;
  std::int16_t ComputeFlags[40]{};
  double Lon[40];
  double Helio[40];
  double RA[10];
  double HousePos[10];
  double Phase[10];
  ChartRecord() {
    std::fill(std::begin(Lon), std::end(Lon), kUndefined);
    std::fill(std::begin(Helio), std::end(Helio), kUndefined);
    std::fill(std::begin(RA), std::end(RA), kUndefined);
    std::fill(std::begin(HousePos), std::end(HousePos), kUndefined);
    std::fill(std::begin(Phase), std::end(Phase), kUndefined);
  }
};

inline bool CuspsDefinedValues(const double (&v)[40]) {
  for (int i = 18; i <= 29; ++i) if (v[i] == kUndefined) return false;
  return true;
}
inline bool IsBetween(double a, double x, double b) {
  if (!(ModReal(360, b - a) <= 180)) std::swap(a, b);
  return ModReal(360, x - a) <= ModReal(360, b - a);
}
inline int HouseOfValues(const double (&v)[40], double lon) {
  const double x = ModReal(360, lon);
  for (int i = 1; i <= 12; ++i) {
    const int j = i == 12 ? 1 : i + 1;
    if (IsBetween(v[17 + i], x, v[17 + j])) return i;
  }
  return 0;
}
// Rulers of the signs (traditional and modern), by sign 1..12.
inline PointSet HouseRulers(int house, const double (&v)[40]) {
  static constexpr int kRuler[13][2] = {{-1, -1}, {4, -1}, {3, -1}, {2, -1}, {1, -1}, {0, -1}, {2, -1},
                                        {3, -1}, {4, 9}, {5, -1}, {6, -1}, {6, 7}, {5, 8}};
  PointSet r{};
  const double x = v[17 + house];
  if (x == kUndefined) return r;
  const int s = SignOf(ModReal(360, x));
  for (int k : kRuler[s]) if (k >= 0) Add(r, k);
  return r;
}

// ---- INI ------------------------------------------------------------------------------------
class TSpecIniFile {
 public:
  explicit TSpecIniFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line, section;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == ';') continue;
      if (line[0] == '[') {
        section = Lower(line.substr(1, line.find(']') - 1));
        continue;
      }
      const auto eq = line.find('=');
      if (eq == std::string::npos) continue;
      const std::string key = Lower(line.substr(0, eq));
      values_.emplace(section + '\n' + key, line.substr(eq + 1));
    }
  }
  std::string ReadString(const std::string& sec, const std::string& key, const std::string& def) const {
    const auto it = values_.find(Lower(sec) + '\n' + Lower(key));
    return it == values_.end() ? def : it->second;
  }
  std::int32_t ReadInteger(const std::string& sec, const std::string& key, std::int32_t def) const {
    std::int32_t v = 0;
    return StrToLongTrimmed(ReadString(sec, key, ""), v) ? v : def;
  }
  bool ReadBool(const std::string& sec, const std::string& key, bool def) const {
    return ReadInteger(sec, key, def ? 1 : 0) != 0;
  }
  double ReadFloat(const std::string& sec, const std::string& key, double def, double& value) const {
    std::string t = ReadString(sec, key, "");
    if (const auto c = t.find(','); c != std::string::npos) t[c] = '.';
    if (!StrToRealAnySep(t, value, def)) value = def;
    return value;
  }
  void ReadByteSet(const std::string& sec, const std::string& key, const PointSet& def, PointSet& value) const {
    const std::string t = ReadString(sec, key, "");
    if (t.empty()) { value = def; return; }
    value = PointSet{};
    for (int i = 1;; ++i) {
      const std::string w = WordAt(i, t, kDelims);
      if (w.empty()) break;
      std::int32_t n = 0;
      if (StrToLongTrimmed(w, n) && n >= 0 && n <= 207) Add(value, n);
    }
  }
  void ReadIntegers(const std::string& sec, const std::string& key, std::span<const std::int32_t> def,
                    std::span<std::int32_t> values) const {
    std::copy(def.begin(), def.end(), values.begin());
    const std::string t = ReadString(sec, key, "");
    for (std::size_t i = 0; i < values.size(); ++i) {
      const std::string w = WordAt(static_cast<int>(i + 1), t, kDelims);
      if (w.empty()) break;
      std::int32_t n = 0;
      if (StrToLongTrimmed(w, n)) values[i] = n;
    }
  }

 private:
  static constexpr std::string_view kDelims{
      "\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f"
      "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f ,",
      34};
  static std::string Lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }
  std::map<std::string, std::string> values_;
};

}  // namespace natalfit::events
