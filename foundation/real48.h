// The six-byte real of the positions records: byte 0 the exponent biased by 129 (0 means
// the value zero), bytes 1..5 a 39-bit fraction below a hidden leading 1, least significant
// byte first, with the sign in the top bit of byte 5. Value = (-1)^s x 1.f x 2^(e - 129).
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

namespace natalfit::foundation {

struct Real48 {
  std::array<std::uint8_t, 6> bytes = {};

  friend constexpr bool operator==(const Real48& a, const Real48& b) { return a.bytes == b.bytes; }
};

static_assert(sizeof(Real48) == 6);
static_assert(alignof(Real48) == 1);
static_assert(std::is_trivially_copyable_v<Real48>);
static_assert(std::is_standard_layout_v<Real48>);

// The undefined value 1e10 in six-byte form.
inline constexpr Real48 kUndefinedReal48{{0xA2, 0x00, 0x00, 0xF9, 0x02, 0x15}};

// Rounds the mantissa to 40 significant bits, a dropped half away from zero. Magnitudes
// below 2^-128 after rounding give zero. A magnitude of 2^127 or more, an infinity or a NaN
// overflows: raises FloatError.
Real48 DoubleToReal48(double value);

// Exact: every six-byte value fits in a double.
double Real48ToDouble(const Real48& value);

// As DoubleToReal48, but an overflow gives the undefined value's bytes.
Real48 DoubleToReal48OrUndefined(double value);

}  // namespace natalfit::foundation
