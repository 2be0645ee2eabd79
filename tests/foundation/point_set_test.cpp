/*
 * Checks the set's byte layout, its limits and its operators, both in constant expressions and at
 * run time. Members run from 0 to 207, one bit each in 26 bytes.
 */
#include "foundation/point_set.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace natalfit::foundation {
namespace {

TEST(PointSet, MemberNIsBitNMod8OfByteNDiv8) {
  const PointSet s{0, 7, 8, 9, 39, 200, 207};
  std::array<std::uint8_t, 26> golden{};
  // 0 and 7 set the lowest and highest bit of byte 0, giving 0x81. 39 is 4 * 8 + 7, so byte 4 is
  // 0x80, and 200 and 207 share byte 25.
  golden[0] = 0x81;
  golden[1] = 0x03;
  golden[4] = 0x80;
  golden[25] = 0x81;
  EXPECT_EQ(s.bytes, golden);
}

TEST(PointSet, NumbersOutsideTheRangeAreNeverMembers) {
  PointSet s = PointSet::Range(-2147483647, 2147483647);
  // The set is already full, so an Exclude that wrapped an outside number onto a real bit would
  // clear it and show up as a byte other than 0xFF.
  for (const int n : {-1, 208, 255, 1000}) {
    EXPECT_FALSE(s.Contains(n)) << n;
    s.Include(n);
    s.Exclude(n);
  }
  EXPECT_TRUE(s.Contains(0));
  EXPECT_TRUE(s.Contains(207));
  for (const std::uint8_t b : s.bytes) EXPECT_EQ(b, 0xFF);
}

TEST(PointSet, SetOperations) {
  const PointSet a{1, 2, 3, 100};
  const PointSet b{3, 4, 100, 150};
  EXPECT_EQ(a + b, (PointSet{1, 2, 3, 4, 100, 150}));
  EXPECT_EQ(a * b, (PointSet{3, 100}));
  EXPECT_EQ(a - b, (PointSet{1, 2}));
  EXPECT_TRUE((PointSet{3, 100}) <= a);
  EXPECT_FALSE(b <= a);
  EXPECT_TRUE((a - a).Empty());
  PointSet c = a;
  c.Exclude(100);
  c -= PointSet{1};
  EXPECT_EQ(c, (PointSet{2, 3}));
}

// Every member, in every byte up to the last two, takes part in the operations at run time as in
// constant evaluation.
TEST(PointSet, OperationsReachEveryMember) {
  static_assert((PointSet{207} + PointSet{0}) == (PointSet{0, 207}));
  static_assert((PointSet{200, 207} * PointSet{207}) == PointSet{207});
  static_assert((PointSet{192, 207} - PointSet{207}) == PointSet{192});
  static_assert(!PointSet{206}.Empty());
  for (int n = 0; n <= PointSet::kMaxMember; ++n) {
    const PointSet one{n};
    // 97 is not a multiple of 208, so the second member always differs from n; for n = 111 it
    // wraps to 0.
    const int other = (n + 97) % (PointSet::kMaxMember + 1);
    const PointSet two{n, other};
    EXPECT_FALSE(one.Empty()) << n;
    EXPECT_EQ(one + PointSet{other}, two) << n;
    EXPECT_EQ(two * one, one) << n;
    EXPECT_EQ(two - PointSet{other}, one) << n;
    EXPECT_TRUE((one - two).Empty()) << n;
    EXPECT_TRUE(one <= two) << n;
    EXPECT_FALSE(two <= one) << n;
    EXPECT_TRUE((one * PointSet{other}).Empty()) << n;
  }
}

}  // namespace
}  // namespace natalfit::foundation
