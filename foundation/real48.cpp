#include "foundation/real48.h"

#include <cmath>
#include <cstdint>

#include "foundation/numeric.h"

namespace natalfit::foundation {

namespace {

// False on overflow (a magnitude of 2^127 or more after rounding, an infinity, a NaN).
bool Encode(double value, Real48& r) {
  r = Real48{};
  if (!std::isfinite(value)) return false;
  if (value == 0.0) return true;
  int exp2 = 0;
  const double m = std::frexp(std::fabs(value), &exp2);  // m in [0.5, 1)
  // 53 significant bits as an exact integer in [2^52, 2^53).
  auto mant = static_cast<std::uint64_t>(std::ldexp(m, 53));
  std::uint64_t q = mant >> 13;  // 40 bits
  if ((mant & 0x1FFFu) >= 0x1000u) ++q;
  if (q == (std::uint64_t{1} << 40)) {  // the rounding carried into the exponent
    q >>= 1;
    ++exp2;
  }
  // value = (q / 2^39) x 2^(exp2 - 1), so the biased exponent is exp2 - 1 + 129.
  const int biased = exp2 + 128;
  if (biased <= 0) return true;
  if (biased > 255) return false;
  const std::uint64_t fraction = q & ((std::uint64_t{1} << 39) - 1);
  r.bytes[0] = static_cast<std::uint8_t>(biased);
  for (int i = 0; i < 5; ++i) r.bytes[1 + i] = static_cast<std::uint8_t>(fraction >> (8 * i));
  if (value < 0) r.bytes[5] |= 0x80u;
  return true;
}

}  // namespace

Real48 DoubleToReal48(double value) {
  Real48 r;
  if (!Encode(value, r)) throw FloatError("six-byte real overflow");
  return r;
}

double Real48ToDouble(const Real48& value) {
  if (value.bytes[0] == 0) return 0.0;
  std::uint64_t fraction = 0;
  for (int i = 0; i < 5; ++i) fraction |= std::uint64_t{value.bytes[1 + i]} << (8 * i);
  const bool negative = (fraction >> 39) != 0;
  const std::uint64_t q = (fraction & ((std::uint64_t{1} << 39) - 1)) | (std::uint64_t{1} << 39);
  const double magnitude = std::ldexp(static_cast<double>(q), int{value.bytes[0]} - 129 - 39);
  return negative ? -magnitude : magnitude;
}

Real48 DoubleToReal48OrUndefined(double value) {
  Real48 r;
  return Encode(value, r) ? r : kUndefinedReal48;
}

}  // namespace natalfit::foundation
