// Input providers for the network tests.
#pragma once

#include <string>
#include <vector>

#include "neural/network_input.h"

namespace natalfit::neural::testing {

class VectorInput : public TInputAbstract {
 public:
  explicit VectorInput(std::vector<double> values) : values_(std::move(values)) {}
  int GetCount() const override { return static_cast<int>(values_.size()); }
  // Inputs are numbered from 1; an index of 0 or beyond GetCount() makes at() throw
  // std::out_of_range.
  double GetValue(int I) const override { return values_.at(static_cast<std::size_t>(I - 1)); }
  std::string GetName(int I) const override { return "input " + std::to_string(I); }

 private:
  std::vector<double> values_;
};

// Any count, every value the same.
class ConstantInput : public TInputAbstract {
 public:
  ConstantInput(int count, double value) : count_(count), value_(value) {}
  // The count has no values behind it, so it may be negative or larger than a network holds, and
  // GetValue answers for any index.
  int GetCount() const override { return count_; }
  double GetValue(int) const override { return value_; }
  std::string GetName(int) const override { return "constant"; }

 private:
  int count_;
  double value_;
};

}  // namespace natalfit::neural::testing
