// Parameters of the price event types, with their text form "kind;value;a;b".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace natalfit::events {

#pragma pack(push, 1)
struct PriceParam {
  std::uint8_t Kind;
  double Value;
  std::int32_t A;
  std::int32_t B;
};
#pragma pack(pop)
static_assert(sizeof(PriceParam) == 17);
static_assert(offsetof(PriceParam, A) == 9);

// Text is cut to 255 characters first. Empty words are skipped, so "2;;5" has the value 5.
void ParsePriceParam(std::string_view text, PriceParam& p);
bool SamePriceParam(const PriceParam& p, const PriceParam& q);
bool PriceParamActive(const PriceParam& p);

}  // namespace natalfit::events
