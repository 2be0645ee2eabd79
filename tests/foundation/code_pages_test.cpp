/*
 * Checks the byte-for-byte conversion from code page 866 to 1251 and the step from 1251 to UTF-8,
 * first separately and then chained. Expected spells out the first mapping for all 256 bytes, and
 * the string and single-byte forms are both held to it.
 */
#include "foundation/code_pages.h"

#include <gtest/gtest.h>

#include <string>

namespace natalfit::foundation {
namespace {

// Expected code page 1251 byte for every code page 866 byte, written out range by range.
unsigned char Expected(int c) {
  if (c < 128) return static_cast<unsigned char>(c);
  // Code page 866 splits the Cyrillic letters around its box-drawing characters: 128 to 175 land
  // on C0 to EF, and 224 to 239 continue at F0. The drawing characters between have no counterpart
  // and become spaces.
  if (c < 176) return static_cast<unsigned char>(0xC0 + (c - 128));
  if (c < 224) return ' ';
  if (c < 240) return static_cast<unsigned char>(0xF0 + (c - 224));
  const unsigned char high[16] = {0xA8, 0xB8, 0xAB, 0xBB, '"', '"', ' ', ' ', 0xB0, 0xB7, 0xB7, ' ', ' ', 0xA4, 0xB7, ' '};
  return high[c - 240];
}

TEST(DosToWinCyrillic, EveryByte) {
  std::string all;
  for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
  const std::string out = DosToWinCyrillic(all);
  ASSERT_EQ(out.size(), 256u);
  for (int c = 0; c < 256; ++c) {
    EXPECT_EQ(static_cast<unsigned char>(out[c]), Expected(c)) << c;
    EXPECT_EQ(DosToWinCyrillicByte(static_cast<unsigned char>(c)), Expected(c)) << c;
  }
}

TEST(Cp1251ToUtf8, LettersAndSigns) {
  struct Case { std::string in, want; };
  // Byte 98 is unassigned in code page 1251 and becomes the replacement character. A zero byte is
  // ordinary data and does not end the string.
  for (const Case& c : {Case{"abc", "abc"}, {"\xC0\xFF", "\u0410\u044F"}, {"\xA8\xB8", "\u0401\u0451"},
                        {"\x88", "\u20AC"}, {"\xB9", "\u2116"}, {"\x98", "\uFFFD"}, {std::string(1, '\0'), std::string(1, '\0')}}) {
    EXPECT_EQ(Cp1251ToUtf8(c.in), c.want);
  }
  // The whole chain: code page 866 "Ёлка" to UTF-8.
  EXPECT_EQ(Cp1251ToUtf8(DosToWinCyrillic("\xF0\xAB\xAA\xA0")), "\u0401\u043B\u043A\u0430");
}

}  // namespace
}  // namespace natalfit::foundation
