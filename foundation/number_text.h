// Lenient, locale-free parsing of whole and real numbers and fixed formatting of reals.
// The parsers never raise: they report failure through their result. Blanks are the bytes up to
// and including ' ' (space, tab, CR, LF ...). "inf", "nan" and hexadecimal reals are no numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace natalfit::foundation {

// Drops trailing blanks, skips leading blanks, then reads an optional sign and decimal digits, or
// hexadecimal digits after '$', 'x' or "0x". A value outside the 32-bit range fails.
// On success v is the number; on failure v is the 1-based position of the first byte that failed
// (one past the end when the text ends too early).
bool StrToLongTrimmed(std::string_view s, std::int32_t& v);

// The first ',' becomes '.', trailing blanks are dropped, and the rest is read as a real:
// leading blanks, optional sign, digits with an optional '.', optional exponent (e or E, optional
// sign, digits); at least one digit before the exponent. A value beyond the double range fails;
// one below it reads as zero. On failure v is the 1-based position of the first byte that failed.
bool StrToRealComma(std::string_view s, double& v);

// Reads s with '.' as the decimal point; when that fails, again with its first '.' made ','
// or, when it has no '.', its first ',' made '.'. When both fail, v = fallback and false.
bool StrToRealAnySep(std::string_view s, double& v, double fallback);

// x with `decimals` digits after the point, right-aligned with blanks to at least `width`.
// The digits are the exact binary value correctly rounded (an exact tie goes to even).
std::string RealToStrFixed(int width, int decimals, double x);

// x with a precision chosen from its magnitude, without blanks; 0 gives "0.0".
std::string RealToStrAuto(double x);

}  // namespace natalfit::foundation
