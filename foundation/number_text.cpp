/*
 * Parses numbers by scanning the text by hand and formats reals through std::to_chars. The real
 * parsers first bring the separator to '.', drop trailing blanks and pass the rest to ParseReal,
 * which checks the syntax itself before std::from_chars computes the value. The index reached by
 * the scan doubles as the error position, so on failure the output argument holds a position
 * instead of a number, except where a fallback replaces it.
 */
#include "foundation/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "foundation/text.h"

namespace natalfit::foundation {
namespace {

// Without the cast, bytes from 0x80 up would be negative where char is signed and would count as
// blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view DropTrailingBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

int Position(std::size_t index) { return static_cast<int>(index) + 1; }

// Moves i past leading blanks and an optional '+' or '-'; true when the sign was '-'.
bool SkipBlanksAndSign(std::string_view s, std::size_t& i) {
  while (i < s.size() && IsBlank(s[i])) ++i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) return s[i++] == '-';
  return false;
}

// Reads a real with '.' as the decimal point from the whole of s (trailing blanks already gone).
bool ParseReal(std::string_view s, double& v) {
  std::size_t i = 0;
  const bool negative = SkipBlanksAndSign(s, i);
  // The conversion starts behind the sign, since std::from_chars accepts no '+'; the sign is
  // applied at the end.
  const std::size_t number_start = i;
  std::size_t int_digits = 0;
  std::size_t significant_int_digits = 0;
  while (i < s.size() && IsDigit(s[i])) {
    // Leading zeros do not count: "0012" has four whole digits but two significant ones.
    if (significant_int_digits > 0 || s[i] != '0') ++significant_int_digits;
    ++int_digits;
    ++i;
  }
  std::size_t frac_digits = 0;
  std::size_t frac_leading_zeros = 0;
  bool frac_nonzero_seen = false;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) {
      if (!frac_nonzero_seen) {
        if (s[i] == '0') {
          ++frac_leading_zeros;
        } else {
          frac_nonzero_seen = true;
        }
      }
      ++frac_digits;
      ++i;
    }
  }
  // One digit on either side of the point is enough: ".5" and "5." pass, "." fails at position 2.
  // This test also stops "inf" and "nan", which std::from_chars would accept.
  if (int_digits + frac_digits == 0) {
    v = Position(i);
    return false;
  }
  long long exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool exp_negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
      exp_negative = s[i] == '-';
      ++i;
    }
    // An exponent mark needs a digit after it: "1e+" fails at position 4, one past the end.
    if (i == s.size() || !IsDigit(s[i])) {
      v = Position(i);
      return false;
    }
    while (i < s.size() && IsDigit(s[i])) {
      // Beyond a million the value is out of range either way; stop growing the count.
      if (exponent < 1000000) exponent = exponent * 10 + (s[i] - '0');
      ++i;
    }
    if (exp_negative) exponent = -exponent;
  }
  if (i != s.size()) {
    v = Position(i);
    return false;
  }

  double magnitude = 0.0;
  const std::string_view number = s.substr(number_start);
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), magnitude,
                                         std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Decimal order of the leading significant digit tells overflow from underflow.
    const long long order = significant_int_digits > 0
                                ? static_cast<long long>(significant_int_digits) + exponent
                                : -static_cast<long long>(frac_leading_zeros) + exponent;
    // A positive order means a value of at least 1, so out of range can only mean too large.
    // "1e400" has order 1 + 400 = 401 and fails; "0.001e-400" has order -2 - 400 = -402 and
    // becomes zero.
    if (order > 0) {
      v = Position(s.size());
      return false;
    }
    magnitude = 0.0;
  } else if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(magnitude)) {
    v = Position(number_start);
    return false;
  }
  v = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace

bool StrToLongTrimmed(std::string_view s, std::int32_t& v) {
  s = DropTrailingBlanks(CutToShort(s));
  std::size_t i = 0;
  const bool negative = SkipBlanksAndSign(s, i);
  int base = 10;
  if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // The magnitude may reach 2^31 only for a negative number.
  const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
  std::int64_t magnitude = 0;
  const std::size_t digits_start = i;
  while (i < s.size()) {
    const int digit = base == 16 ? HexValue(s[i]) : (IsDigit(s[i]) ? s[i] - '0' : -1);
    if (digit < 0) break;
    magnitude = magnitude * base + digit;
    // Testing after each digit keeps the 64-bit magnitude from overflowing however long the text
    // is. "2147483648" fails at its tenth digit, while "-2147483648" passes.
    if (magnitude > limit) {
      v = Position(i);
      return false;
    }
    ++i;
  }
  // Catches both a missing number and leftover text: "$" gives position 2, "12a" gives position 3.
  if (i == digits_start || i != s.size()) {
    v = Position(i);
    return false;
  }
  v = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return true;
}

bool StrToRealComma(std::string_view s, double& v) {
  std::string text(CutToShort(s));
  const std::size_t comma = text.find(',');
  // Only the first comma is replaced, so "1,234,5" becomes "1.234,5" and fails at position 6. A
  // text already written with '.' is read unchanged.
  if (comma != std::string::npos) text[comma] = '.';
  return ParseReal(DropTrailingBlanks(text), v);
}

bool StrToRealAnySep(std::string_view s, double& v, double fallback) {
  const std::string_view text = CutToShort(s);
  if (ParseReal(DropTrailingBlanks(text), v)) return true;
  std::string other(text);
  const std::size_t dot = other.find('.');
  if (dot != std::string::npos) {
    other[dot] = ',';
  } else if (const std::size_t comma = other.find(','); comma != std::string::npos) {
    other[comma] = '.';
  }
  if (ParseReal(DropTrailingBlanks(other), v)) return true;
  // The failed reads left an error position in v; the fallback overwrites it, so callers never see
  // that position here.
  v = fallback;
  return false;
}

std::string RealToStrFixed(int width, int decimals, double x) {
  // Enough for 309 whole digits, a sign, the point and 255 decimals.
  char buffer[640];
  const int precision = decimals < 0 ? 0 : (decimals > 255 ? 255 : decimals);
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, precision);
  std::string digits = ec == std::errc() ? std::string(buffer, end) : std::string("?");
  std::string out;
  // The width is a minimum and never shortens the number: width 8 with 2 decimals turns -3.14159
  // into three blanks and "-3.14".
  if (width > 0 && static_cast<std::size_t>(width) > digits.size()) {
    out.assign(static_cast<std::size_t>(width) - digits.size(), ' ');
  }
  out += digits;
  // The cut takes characters from the right end, so a very large width loses digits, not padding.
  if (out.size() > kShortStringMax) out.resize(kShortStringMax);
  return out;
}

std::string RealToStrAuto(double x) {
  // Negative zero compares equal too and gives "0.0" without a sign.
  if (x == 0.0) return "0.0";
  const double a = std::fabs(x);
  std::string text;
  // Smaller magnitudes get more decimals: 0.00005 gives "0.0000500000", 0.25 gives "0.250000" and
  // 12.5 gives "12.50000". The widths only add padding, which is removed at the end.
  if (a < 0.0001) {
    text = RealToStrFixed(12, 10, x);
  } else if (a >= 1000) {
    text = RealToStrFixed(15, 5, x);
  } else if (a >= 1) {
    text = RealToStrFixed(9, 5, x);
  } else {
    text = RealToStrFixed(8, 6, x);
  }
  return DropChar(text, ' ');
}

}  // namespace natalfit::foundation
