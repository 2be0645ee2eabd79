/*
 * Checks a fixed-capacity string stored as a length byte followed by its characters. Text that
 * does not fit is cut without an error, and reading limits a length byte larger than the capacity.
 */
#include "foundation/short_string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace natalfit::foundation {
namespace {

TEST(ShortString, LongerTextIsCutToTheCapacity) {
  struct Case { std::string text; std::string want; };
  for (const Case& c : {Case{"", ""}, {"abc", "abc"}, {"abcde", "abcde"}, {"abcdef", "abcde"},
                        {std::string(300, 'x'), "xxxxx"}}) {
    const ShortString<5> s(c.text);
    EXPECT_EQ(s.View(), c.want) << c.text;
    EXPECT_EQ(s.length, c.want.size());
  }
  const ShortString<> full(std::string(300, 'y'));
  // The default capacity is 255, the largest length one byte can hold.
  EXPECT_EQ(full.Length(), 255u);
}

TEST(ShortString, AppendStopsAtTheCapacity) {
  ShortString<6> s("abc");
  s.Append("de");
  EXPECT_EQ(s, "abcde");
  s.Append("fgh");
  EXPECT_EQ(s, "abcdef");
}

TEST(ShortString, ReadingClampsAnOutsideLengthByte) {
  ShortString<4> s;
  // Overwrites the whole object: a length byte of 255, then the four characters there is room for.
  std::memcpy(&s, "\xff" "wxyz", 5);
  EXPECT_EQ(s.Length(), 4u);
  EXPECT_EQ(s.View(), "wxyz");
}

TEST(ShortString, KeepsNonAsciiBytesAndCompareOnlyTheText) {
  ShortString<10> a("\xb0\xf0z");
  EXPECT_EQ(a.Length(), 3u);
  EXPECT_EQ(static_cast<unsigned char>(a[0]), 0xB0);
  ShortString<10> b("longer text");
  // The buffer still holds part of the longer text behind the third character, so a comparison of
  // whole buffers would fail.
  b.Assign("\xb0\xf0z");  // leaves stale bytes behind the length
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == ShortString<10>("\xb0\xf0"));
}

}  // namespace
}  // namespace natalfit::foundation
