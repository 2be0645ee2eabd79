// The price data feed that the price event types consult. The service never supplies one,
// so those types never occur; the interface states what the evaluator asks of a feed.
#pragma once

#include <cstdint>

#include "events/price_param.h"

namespace natalfit::events {

class TDataFeed {
 public:
  virtual ~TDataFeed() = default;
  // The number of the bar at the event moment; -1 when there is none.
  virtual std::int32_t CurrentBar() const = 0;
  // The condition holds at the bar; value receives its strength.
  virtual bool BarValue(std::int32_t bar, std::uint8_t selector, std::int32_t code, const PriceParam& param,
                        long double& value) = 0;
  virtual bool SimpleCondition(std::int32_t bar, std::int32_t code) = 0;
  virtual bool FirstParamTest(std::int32_t bar, const PriceParam& param, long double& value) = 0;
  virtual bool SecondParamTest(std::int32_t bar, const PriceParam& param, long double& value) = 0;
  virtual bool ThirdParamTest(std::int32_t bar, const PriceParam& param, long double& value) = 0;
  // A month number, -1 when the bar has none.
  virtual std::int32_t BarMonth(std::int32_t bar) = 0;
};

}  // namespace natalfit::events
