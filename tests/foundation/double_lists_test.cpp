/*
 * Covers two lists, one of plain doubles with checked positions and one of number and value pairs
 * that can be sorted. The helpers copy a list out through its public accessors so that a whole
 * result can be compared at once. A bad position is expected to throw std::out_of_range.
 */
#include "foundation/double_lists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "foundation/numeric.h"

namespace natalfit::foundation {
namespace {

std::vector<double> Contents(const TVelmDoubleList& list) {
  std::vector<double> v;
  for (int i = 0; i < list.Count(); ++i) v.push_back(list.Get(i));
  return v;
}

TEST(VelmDoubleList, InsertAddDeleteClear) {
  TVelmDoubleList list;
  EXPECT_THROW(list.Get(0), std::out_of_range);
  list.Insert(0, 2.0);  // at Count: appends
  list.Add(3.0);
  list.Insert(0, 1.0);
  list.Insert(3, 4.0);
  EXPECT_EQ(Contents(list), (std::vector<double>{1, 2, 3, 4}));
  list.Delete(1);
  EXPECT_EQ(Contents(list), (std::vector<double>{1, 3, 4}));
  for (const int bad : {-1, 3}) {
    EXPECT_THROW(list.Get(bad), std::out_of_range) << bad;
    EXPECT_THROW(list.Delete(bad), std::out_of_range) << bad;
  }
  // Insert accepts one position more than Get and Delete, namely Count itself. With three items 3
  // would append and 4 throws, and the failed calls leave the list as it was.
  EXPECT_THROW(list.Insert(4, 0.0), std::out_of_range);
  EXPECT_THROW(list.Insert(-1, 0.0), std::out_of_range);
  EXPECT_EQ(list.Count(), 3);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

std::vector<int> SortedIndexes(const std::vector<double>& values, std::int8_t order) {
  TVelmDoubleAndIntList list;
  // Index records the starting position plus 10, so the result 11, 12, 10 means that the second
  // item came first and the first one last.
  for (std::size_t i = 0; i < values.size(); ++i) list.Add(static_cast<std::int32_t>(10 + i), values[i]);
  list.Sort(order);
  std::vector<int> indexes;
  for (int i = 0; i < list.Count(); ++i) indexes.push_back(list.Items(i).Index);
  return indexes;
}

TEST(VelmDoubleAndIntList, SortIsAStableExchangeSort) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case { std::vector<double> values; std::int8_t order; std::vector<int> want; };
  // Order -1 sorts upwards, 1 downwards, and other values leave the list alone. kUndefined sorts
  // as an ordinary large number. std::sort would not do as a replacement: it does not keep equal
  // values in order, and a NaN breaks the ordering it requires.
  const Case cases[] = {
      {{3, 1, 2}, -1, {11, 12, 10}},
      {{3, 1, 2}, 1, {10, 12, 11}},
      {{5, 1, 5, 1}, -1, {11, 13, 10, 12}},  // equal values keep their order
      {{5, 1, 5, 1}, 1, {10, 12, 11, 13}},
      {{3, 1, 2}, 0, {10, 11, 12}},
      {{3, 1, 2}, 2, {10, 11, 12}},
      {{kUndefined, 1, 2}, -1, {11, 12, 10}},
      {{kUndefined, 1, 2}, 1, {10, 12, 11}},
      {{}, -1, {}},
      // A NaN is never out of order with its neighbour, so it blocks exchanges across it.
      {{3, nan, 2, 1}, -1, {10, 11, 13, 12}},
  };
  for (const Case& c : cases) {
    // The braces turn the order into an int, since a stream would print std::int8_t as a
    // character.
    EXPECT_EQ(SortedIndexes(c.values, c.order), c.want) << "order " << int{c.order} << ", " << c.values.size();
  }
}

TEST(VelmDoubleAndIntList, ItemsAndClear) {
  TVelmDoubleAndIntList list;
  list.Add(7, 0.5);
  EXPECT_EQ(list.Items(0).Value, 0.5);
  EXPECT_THROW(list.Items(1), std::out_of_range);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
}  // namespace natalfit::foundation
