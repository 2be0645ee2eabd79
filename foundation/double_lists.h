// Small lists of doubles: the scorer's results, and (value, index) pairs sortable by value.
#pragma once

#include <cstdint>
#include <vector>

namespace natalfit::foundation {

// An ordered list of doubles. Indexes are 0-based; one outside the list raises std::out_of_range.
class TVelmDoubleList {
 public:
  TVelmDoubleList() = default;
  virtual ~TVelmDoubleList() = default;

  int Count() const { return static_cast<int>(items_.size()); }
  double Get(int index) const;
  // Inserts x before position index; index == Count() appends.
  void Insert(int index, double x);
  virtual void Add(double x);
  virtual void Clear();
  virtual void Delete(int index);

 private:
  std::vector<double> items_;
};

struct TDoubleAndInt {
  double Value;
  std::int32_t Index;
};

class TVelmDoubleAndIntList {
 public:
  void Add(std::int32_t index, double value);
  int Count() const { return static_cast<int>(items_.size()); }
  // The pair at position i (0-based); outside the list raises std::out_of_range.
  const TDoubleAndInt& Items(int i) const;
  TDoubleAndInt& Items(int i);
  void Clear() { items_.clear(); }
  // Order -1 ascending, 1 descending by Value; any other Order leaves the list as it is. A stable
  // exchange sort that only swaps a pair strictly out of order, so it is safe on NaN and keeps
  // equal values in their order.
  void Sort(std::int8_t order);

 private:
  std::vector<TDoubleAndInt> items_;
};

}  // namespace natalfit::foundation
