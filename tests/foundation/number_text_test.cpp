/*
 * Checks the parsers that turn text into integers and reals, and the formatters that turn reals
 * into text. A parser returns whether it succeeded and always writes its output argument: on
 * failure StrToLongTrimmed and StrToRealComma store a position counted from 1, while
 * StrToRealAnySep stores the caller's fallback. CheckParsers runs both tables and is called once
 * under the current locale and once under a comma-decimal one, so a dependence on the locale shows
 * up.
 */
#include "foundation/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <string>

namespace natalfit::foundation {
namespace {

// When ok is false, v is the position of the failure: "12x" gives 3, and "2147483648" gives 10
// because its tenth digit overflows. Text that ends too early points one past its end, so "$"
// gives 2. Blank text gives 1, just like empty text.
struct LongCase { std::string text; bool ok; std::int32_t v; };
const LongCase kLongCases[] = {
    {"12  ", true, 12},       {"  +7", true, 7},         {"-0", true, 0},
    {"12x", false, 3},        {" -$1F", true, -31},      {"0x1f", true, 31},
    {"x10", true, 16},        {"$", false, 2},           {"", false, 1},
    {"  ", false, 1},         {"- 5", false, 2},         {"2147483647", true, 2147483647},
    {"-2147483648", true, INT32_MIN},                     {"2147483648", false, 10},
    {"$80000000", false, 9},  {"1 2", false, 2},         {"\t5\r\n", true, 5},
};

// Overflow and underflow differ: "1e400" fails with position 6, one past the end, while "1e-400"
// succeeds with 0.
struct RealCase { std::string text; bool ok; double v; };
// StrToRealComma: values exact in double unless noted; failure values are positions.
const RealCase kRealCases[] = {
    {"2,5", true, 2.5},       {"2,5,1", false, 4},       {"1e3", true, 1000},
    {" -1.5E-2 ", true, -0.015}, {".5", true, 0.5},      {"5.", true, 5},
    {"+3", true, 3},          {"inf", false, 1},         {"nan", false, 1},
    {"-inf", false, 2},       {"0x1p3", false, 2},       {"", false, 1},
    {"1e", false, 3},         {"1e+", false, 4},         {".", false, 2},
    {"1e400", false, 6},      {"1e-400", true, 0},       {"12a", false, 3},
    {"0.000001e-330", true, 0}, {"1.7976931348623157e308", true, 1.7976931348623157e308},
};

void CheckParsers() {
  for (const LongCase& c : kLongCases) {
    // No row expects -99, so a parser that leaves its output untouched fails the comparison below.
    std::int32_t v = -99;
    EXPECT_EQ(StrToLongTrimmed(c.text, v), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(v, c.v) << '"' << c.text << '"';
  }
  for (const RealCase& c : kRealCases) {
    double v = -99;
    EXPECT_EQ(StrToRealComma(c.text, v), c.ok) << '"' << c.text << '"';
    EXPECT_DOUBLE_EQ(v, c.v) << '"' << c.text << '"';  // 4 ulp
  }
}

TEST(NumberParsers, Table) { CheckParsers(); }

TEST(NumberParsers, IgnoreACommaDecimalLocale) {
  // Copied into a string because a later setlocale call may overwrite the buffer that the returned
  // pointer refers to.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  // A setlocale call that fails changes nothing, so the skip path has no locale to restore.
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr && std::setlocale(LC_ALL, "de_DE") == nullptr) {
    GTEST_SKIP() << "no comma-decimal locale installed";
  }
  CheckParsers();
  EXPECT_EQ(RealToStrFixed(0, 2, 2.5), "2.50");
  // The locale belongs to the whole process; left changed, it would leak into the tests that run
  // afterwards.
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(NumberParsers, AnySeparator) {
  struct Case { std::string text; bool ok; double v; };
  // Either separator is accepted, but only one of them may appear. On failure the fallback -7
  // replaces the initial 0.
  for (const Case& c : {Case{"2,5", true, 2.5}, {"2.5", true, 2.5}, {"abc", false, -7}, {"2,5,1", false, -7},
                        {"", false, -7}, {"1.2.3", false, -7}}) {
    double v = 0;
    EXPECT_EQ(StrToRealAnySep(c.text, v, -7), c.ok) << c.text;
    EXPECT_DOUBLE_EQ(v, c.v) << c.text;  // 4 ulp
  }
}

TEST(RealFormatting, FixedAndAuto) {
  EXPECT_EQ(RealToStrFixed(8, 3, -1.5), "  -1.500");
  // The width is a minimum: shorter text is padded on the left, longer text is kept whole.
  EXPECT_EQ(RealToStrFixed(2, 3, 12.25), "12.250");
  EXPECT_EQ(RealToStrFixed(0, 0, 2.5), "2");  // an exact tie goes to even
  EXPECT_EQ(RealToStrFixed(0, 2, 0.125), "0.12");
  EXPECT_EQ(RealToStrFixed(0, 1, 1e10), "10000000000.0");
  // Padding stops at 255 characters even though a width of 400 is asked for.
  EXPECT_EQ(RealToStrFixed(400, 0, 1.0).size(), 255u);

  struct Case { double x; std::string want; };
  // Nonzero values of 1 and above get five decimals. Smaller ones get as many as six significant
  // digits need, so 0.00005 has ten decimals.
  for (const Case& c : {Case{0.0, "0.0"}, {0.00005, "0.0000500000"}, {1234.5, "1234.50000"}, {-2.5, "-2.50000"},
                        {0.5, "0.500000"}, {-0.00001, "-0.0000100000"}}) {
    EXPECT_EQ(RealToStrAuto(c.x), c.want) << c.x;
  }
}

}  // namespace
}  // namespace natalfit::foundation
