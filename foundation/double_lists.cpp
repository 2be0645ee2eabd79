/*
 * Keeps doubles, alone or paired with an integer, in vectors behind signed indexes. Each indexed
 * access is checked first, and a bad index raises an exception before the list is touched.
 */
#include "foundation/double_lists.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace natalfit::foundation {
namespace {

[[noreturn]] void IndexError(int index) {
  throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
}

}  // namespace

double TVelmDoubleList::Get(int index) const {
  if (index < 0 || index >= Count()) IndexError(index);
  return items_[static_cast<std::size_t>(index)];
}

void TVelmDoubleList::Insert(int index, double x) {
  // Unlike Get and Delete, this accepts index == Count(), the position just past the end; Add
  // relies on that to append.
  if (index < 0 || index > Count()) IndexError(index);
  items_.insert(items_.begin() + index, x);
}

void TVelmDoubleList::Add(double x) { Insert(Count(), x); }

void TVelmDoubleList::Clear() { items_.clear(); }

void TVelmDoubleList::Delete(int index) {
  if (index < 0 || index >= Count()) IndexError(index);
  items_.erase(items_.begin() + index);
}

void TVelmDoubleAndIntList::Add(std::int32_t index, double value) { items_.push_back({value, index}); }

const TDoubleAndInt& TVelmDoubleAndIntList::Items(int i) const {
  if (i < 0 || i >= Count()) IndexError(i);
  return items_[static_cast<std::size_t>(i)];
}

TDoubleAndInt& TVelmDoubleAndIntList::Items(int i) {
  if (i < 0 || i >= Count()) IndexError(i);
  return items_[static_cast<std::size_t>(i)];
}

void TVelmDoubleAndIntList::Sort(std::int8_t order) {
  if (order != -1 && order != 1) return;
  const std::size_t n = items_.size();
  // Runs n full passes without an early exit, so the cost grows with the square of the length.
  // Comparisons with NaN are false, so a NaN stays put and blocks exchanges across it: 1, NaN, 2
  // is unchanged by a descending sort.
  for (std::size_t pass = 0; pass < n; ++pass) {
    for (std::size_t i = 0; i + 1 < n; ++i) {
      const double a = items_[i].Value;
      const double b = items_[i + 1].Value;
      if (order == -1 ? a > b : a < b) std::swap(items_[i], items_[i + 1]);
    }
  }
}

}  // namespace natalfit::foundation
