// Numeric policy shared by every subsystem: the undefined value, rounding words,
// checked floating-to-integer conversion and the project's error types.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

namespace natalfit::foundation {

// Marks any position, time, input or result that was not computed or not given.
// Always compared exactly.
inline constexpr double kUndefined = 1e10;

inline bool IsUndefined(double x) { return x == kUndefined; }

// Base of every error the project raises on purpose.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A floating-point fault: a zero divisor, an argument outside a function's domain, a non-finite
// value where a finite one is needed. Raised explicitly where the code checks; nothing traps.
class FloatError : public Error {
 public:
  using Error::Error;
};

// A value that cannot be converted (text that is no number, a real no integer holds).
class ConversionError : public Error {
 public:
  using Error::Error;
};

// A file that cannot be opened, read or written. The message names the file.
class IoError : public Error {
 public:
  using Error::Error;
};

// A file that was read but is truncated or malformed. The message names the file and the place.
class FormatError : public Error {
 public:
  using Error::Error;
};

// Nearest integer, halves to even (the default rounding mode), as a double.
inline double RoundHalfEven(double x) { return std::nearbyint(x); }

// Integer part toward zero, as a double (Int and Trunc always cut toward zero). The floor-like
// pair used by the angle reductions is IntPart/FracPart in foundation/angles.h.
inline double Int(double x) { return std::trunc(x); }

// x - Int(x): carries the sign of x.
inline double Frac(double x) { return x - std::trunc(x); }

// An already integral-valued real as an integer type, or nothing when it is not finite or
// outside the type's range.
template <typename Integer, std::floating_point Real>
std::optional<Integer> IntegerIfHeld(Real integral) {
  static_assert(std::numeric_limits<Integer>::is_integer);
  // Both bounds are powers of two (or zero), so the comparisons are exact:
  // max() + 1 is 2^31, 2^63, ... whether or not max() itself is representable.
  constexpr Real lo = static_cast<Real>(std::numeric_limits<Integer>::min());
  constexpr Real hi = static_cast<Real>(std::numeric_limits<Integer>::max()) + Real{1};
  if (!std::isfinite(integral) || integral < lo || integral >= hi) return std::nullopt;
  return static_cast<Integer>(integral);
}

// Checked conversion of an already integral-valued real (a double, or a long double where a
// boundary depends on extended precision) to an integer type: a non-finite value or one outside
// the type's range raises ConversionError.
template <typename Integer, std::floating_point Real = double>
Integer CheckedToInt(Real integral, const char* what = "value") {
  const std::optional<Integer> n = IntegerIfHeld<Integer>(integral);
  if (!n) throw ConversionError(std::string(what) + " out of integer range");
  return *n;
}

// Round (halves to even) to a 32-bit integer; out of range raises ConversionError.
inline std::int32_t Round(double x) { return CheckedToInt<std::int32_t>(std::nearbyint(x), "Round"); }
// Round to a 64-bit integer; out of range raises ConversionError.
inline std::int64_t Round64(double x) { return CheckedToInt<std::int64_t>(std::nearbyint(x), "Round"); }
// Truncate toward zero to a 32-bit integer; out of range raises ConversionError.
inline std::int32_t Trunc(double x) { return CheckedToInt<std::int32_t>(std::trunc(x), "Trunc"); }
// Truncate toward zero to a 64-bit integer; out of range raises ConversionError.
inline std::int64_t Trunc64(double x) { return CheckedToInt<std::int64_t>(std::trunc(x), "Trunc"); }

// Division that raises FloatError on a zero or non-finite divisor instead of producing inf/nan.
inline double CheckedDiv(double num, double den) {
  if (den == 0.0 || !std::isfinite(den) || !std::isfinite(num)) {
    throw FloatError("invalid floating-point division");
  }
  return num / den;
}

}  // namespace natalfit::foundation
