/*
 * Checks which chart object numbers count as computable, that cusp numbers are consecutive, and
 * that a default packed record is zero in every byte.
 */
#include "foundation/records.h"

#include <gtest/gtest.h>

#include "foundation/chart_objects.h"

namespace natalfit::foundation {
namespace {

TEST(ChartObjects, ComputablePointsAreTheBodiesAndObjects15To39) {
  for (int n = 0; n < 208; ++n) {
    EXPECT_EQ(ComputablePoints.Contains(n), n <= 9 || (n >= 15 && n <= 39)) << n;
  }
  EXPECT_EQ(obCusp1 + 11, obCusp12);
  EXPECT_EQ(obVertex, kChartObjectCount - 1);
}

TEST(Records, DefaultRecordsAreZeroed) {
  const PackedBirthRecord p;
  // Inspecting the object through unsigned char is allowed for any type.
  const auto* bytes = reinterpret_cast<const unsigned char*>(&p);
  for (std::size_t i = 0; i < sizeof p; ++i) ASSERT_EQ(bytes[i], 0) << i;
}

}  // namespace
}  // namespace natalfit::foundation
