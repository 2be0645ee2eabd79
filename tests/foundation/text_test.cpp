/*
 * Checks word splitting over a set of delimiters and several small string helpers against fixed
 * inputs. Words and start positions count from 1, and a missing word gives an empty string and
 * start 0.
 */
#include "foundation/text.h"

#include <gtest/gtest.h>

#include <string>

namespace natalfit::foundation {
namespace {

const CharSet kBlankComma{' ', ','};

TEST(Words, CountAndPick) {
  // In " 12,,7 " the blank is position 1, so "12" starts at 2 and "7" at 6; the doubled comma
  // makes no empty word between them.
  struct Case { std::string text; int count; std::string first, second; int second_start; };
  for (const Case& c : {Case{" 12,,7 ", 2, "12", "7", 6}, {"", 0, "", "", 0}, {" ,, ", 0, "", "", 0},
                        {"a", 1, "a", "", 0}, {"ab cd,ef", 3, "ab", "cd", 4}}) {
    EXPECT_EQ(CountWords(c.text, kBlankComma), c.count) << c.text;
    EXPECT_EQ(WordAt(1, c.text, kBlankComma), c.first) << c.text;
    EXPECT_EQ(WordAtS(2, c.text, kBlankComma), c.second) << c.text;
    EXPECT_EQ(WordStartS(2, c.text, kBlankComma), c.second_start) << c.text;
  }
  EXPECT_EQ(WordAt(0, "a b", kBlankComma), "");
  EXPECT_EQ(WordAt(-1, "a b", kBlankComma), "");
  EXPECT_EQ(WordAt(3, "a b", kBlankComma), "");
}

TEST(Words, HighBytesAreOrdinaryCharactersOrDelimiters) {
  const std::string text = "\xC0\xE1|\xFF";
  EXPECT_EQ(WordAt(1, text, CharSet{'|'}), "\xC0\xE1");
  EXPECT_EQ(WordAt(2, text, CharSet{'|'}), "\xFF");
  EXPECT_EQ(CountWords(text, CharSet{0xFF, '|'}), 1);
}

TEST(Words, ShortVariantsSeeOnlyTheFirst255Bytes) {
  // The 254 letters and the blank fill the first 255 bytes, so "bc" starts at byte 256, out of
  // reach of the S variants.
  const std::string text = std::string(254, 'a') + " bc";
  EXPECT_EQ(CountWords(text, kBlankComma), 2);
  EXPECT_EQ(CountWordsS(text, kBlankComma), 1);
  EXPECT_EQ(WordAtS(2, text, kBlankComma), "");
  EXPECT_EQ(WordAt(2, text, kBlankComma), "bc");
}

TEST(StringHelpers, DropAndShorten) {
  EXPECT_EQ(DropChar("a.b.c", '.'), "abc");
  EXPECT_EQ(DropCharSet("a, b;c", CharSet{',', ';', ' '}), "abc");
  std::string s = "abc";
  EXPECT_EQ(DropLastChar(s, 10), "ab");
  EXPECT_EQ(s, "ab");
  EXPECT_EQ(DropLastChar(s, 0), "");
  EXPECT_EQ(DropLastChar(s, 5), "");

  // The limit includes the two dots: limit 6 keeps four of the ten characters, and limit 2 leaves
  // room for the dots alone.
  struct Case { std::string text; int max_len; std::string want; };
  for (const Case& c : {Case{"0123456789", 6, "0123.."}, {"0123456789", 10, "0123456789"}, {"0123456789", 2, ".."},
                        {"0123456789", 3, "0.."}, {"", 0, ""}}) {
    EXPECT_EQ(ShortenWithDots(c.text, c.max_len), c.want) << c.text << " " << c.max_len;
  }
}

TEST(StringHelpers, ReplaceFirstAndSwap) {
  EXPECT_EQ(ReplaceFirst("ab", "X", "cabab"), "cXab");
  EXPECT_EQ(ReplaceFirst("zz", "X", "cabab"), "cabab");
  // An empty pattern counts as not found, so the text comes back unchanged.
  EXPECT_EQ(ReplaceFirst("", "X", "cabab"), "cabab");
  char p[] = "abcd";
  char q[] = "wxyz";
  SwapMemory(p, q, 3);
  EXPECT_STREQ(p, "wxyd");
  EXPECT_STREQ(q, "abcz");
}

}  // namespace
}  // namespace natalfit::foundation
