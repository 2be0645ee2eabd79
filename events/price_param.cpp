/*
 * Reads a price parameter from text and compares two of them. Kind decides which of the other
 * fields count.
 */
#include "events/price_param.h"

#include <algorithm>
#include <string>

#include "events/foundation_names.h"

namespace natalfit::events {

void ParsePriceParam(std::string_view text, PriceParam& p) {
  text = text.substr(0, std::min<std::size_t>(text.size(), 255));
  const auto word = [&](int n) { return WordAt(n, text, CharSet{';'}); };
  std::int32_t v = 0;
  // A failed parse gives the default: 0 here, 1 for A, 2 for B.
  p.Kind = StrToLongTrimmed(word(1), v) ? static_cast<std::uint8_t>(v) : 0;
  double value = 1.0;  // the record is packed: parse into an aligned double, then store
  StrToRealAnySep(word(2), value, 1.0);
  p.Value = value;
  p.A = StrToLongTrimmed(word(3), v) ? v : 1;
  p.B = StrToLongTrimmed(word(4), v) ? v : 2;
}

bool SamePriceParam(const PriceParam& p, const PriceParam& q) {
  if (p.Kind != q.Kind) return false;
  if (p.Kind == 0 || p.Kind == 1) return p.Value == q.Value;
  if (p.Kind == 2) return p.A == q.A && p.B == q.B;
  // Kinds above 2 equal nothing, not even an identical copy.
  return false;
}

bool PriceParamActive(const PriceParam& p) { return p.Kind != 3; }

}  // namespace natalfit::events
