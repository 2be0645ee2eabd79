#include "platform/webpack/page_text.h"

#include <array>
#include <cstdint>

namespace natalfit::platform::webpack {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Code points of the bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order.
constexpr std::array<std::uint16_t, 64> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

// The letters from 0xC0 up need no table: 0xE0 gives 0x0410 + 0x20 = U+0430.
char32_t Cp1251CodePoint(unsigned char b) {
  if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') return kReplacement;
  if (b < 0x80) return b;
  if (b >= 0xC0) return 0x0410 + (b - 0xC0);
  return kCp1251High[b - 0x80];
}

// The 1251 byte of a code point, or '?' when it has none.
char Cp1251Byte(char32_t cp) {
  if (cp < 0x80) return static_cast<char>(cp);
  if (cp >= 0x0410 && cp <= 0x044F) return static_cast<char>(0xC0 + (cp - 0x0410));
  for (std::size_t i = 0; i < kCp1251High.size(); ++i) {
    // The table holds U+FFFD in the slot of 0x98. Without the second test a malformed UTF-8
    // sequence, which arrives here as U+FFFD, would come out as the byte 0x98 instead of '?'.
    if (kCp1251High[i] == cp && cp != kReplacement) return static_cast<char>(0x80 + i);
  }
  return '?';
}

// Puts the length into the lead byte and six bits into each byte after it: U+0416 gives 0xC0 |
// 0x10 and 0x80 | 0x16, the bytes D0 96. The value is not checked here, so callers must pass a
// valid code point.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one UTF-8 character at s[i], advancing i. Malformed input (a stray continuation byte,
// a truncated, overlong or surrogate sequence, a value beyond U+10FFFF) gives U+FFFD for its
// first byte.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  ++i;
  if (b0 < 0x80) return b0;
  int extra = 0;
  char32_t cp = 0;
  // The smallest value that needs a sequence of this length. C0 80 decodes to 0, which is below
  // 0x80, and is refused as overlong.
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    cp = b0 & 0x1F;
    min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    cp = b0 & 0x0F;
    min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    cp = b0 & 0x07;
    min = 0x10000;
  } else {
    return kReplacement;
  }
  // i already stands past the first byte, so a sequence that ends exactly at the end of s is
  // accepted.
  if (i + extra > s.size()) return kReplacement;
  for (int k = 0; k < extra; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    // i stays just past the first byte here, so the byte that broke the sequence is read again as
    // a character of its own: E2 41 42 gives U+FFFD, 'A', 'B'.
    if ((b & 0xC0) != 0x80) return kReplacement;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  i += extra;
  return cp;
}

}  // namespace

std::string Cp1251ToUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (const char c : s) AppendUtf8(out, Cp1251CodePoint(static_cast<unsigned char>(c)));
  return out;
}

std::string Utf8ToCp1251(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) out += Cp1251Byte(NextCodePoint(s, i));
  return out;
}

namespace {

// The entity of a character that HTML text and attribute values escape, or nullptr.
const char* HtmlEntity(char c) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\'': return "&#39;";
    default: return nullptr;
  }
}

// Whether the 1251 byte goes into the page as it stands: printable ASCII that needs no entity.
// One look-up a byte, the table made from that rule.
constexpr std::array<bool, 256> MakePlainPageBytes() {
  std::array<bool, 256> plain{};
  for (int b = 0x20; b < 0x80; ++b) plain[static_cast<std::size_t>(b)] = true;
  // These must be the characters that HtmlEntity answers. AppendPageText skips plain bytes before
  // it asks for an entity, so one added there but not here would reach the page unescaped.
  for (const char c : {'&', '<', '>', '"', '\''}) plain[static_cast<unsigned char>(c)] = false;
  return plain;
}
constexpr std::array<bool, 256> kPlainPageBytes = MakePlainPageBytes();

bool PlainPageByte(unsigned char b) { return kPlainPageBytes[b]; }

}  // namespace

void AppendEscapedHtml(std::string& out, std::string_view utf8) {
  std::size_t run = 0;  // start of the bytes not yet appended
  // Going byte by byte is enough for UTF-8: the bytes of a longer character are 0x80 or above and
  // cannot match an ASCII one.
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (const char* entity = HtmlEntity(utf8[i])) {
      out.append(utf8, run, i - run);
      out.append(entity);
      run = i + 1;
    }
  }
  out.append(utf8, run, utf8.size() - run);
}

std::string EscapeHtml(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  AppendEscapedHtml(out, utf8);
  return out;
}

void AppendJsStringLiteral(std::string& out, std::string_view utf8) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '"';
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t cp = NextCodePoint(utf8, i);
    const bool plain = (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') ||
                       (cp >= '0' && cp <= '9') || cp == ' ' || cp == '.' || cp == ',' ||
                       cp == '-' || cp == '_';
    if (plain) {
      out += static_cast<char>(cp);
    } else if (cp >= 0x80 && cp != 0x2028 && cp != 0x2029 && cp < 0x10000) {
      AppendUtf8(out, cp);
    } else if (cp >= 0x10000) {
      // A surrogate pair, as JavaScript strings are UTF-16.
      const char32_t v = cp - 0x10000;
      for (const char32_t unit : {0xD800 + (v >> 10), 0xDC00 + (v & 0x3FF)}) {
        const char escape[] = {'\\', 'u', kHex[(unit >> 12) & 0xF], kHex[(unit >> 8) & 0xF], kHex[(unit >> 4) & 0xF],
                               kHex[unit & 0xF]};
        // The array has no closing zero, so its length must be given.
        out.append(escape, sizeof escape);
      }
    } else {
      const char escape[] = {'\\', 'u', kHex[(cp >> 12) & 0xF], kHex[(cp >> 8) & 0xF], kHex[(cp >> 4) & 0xF],
                             kHex[cp & 0xF]};
      out.append(escape, sizeof escape);
    }
  }
  out += '"';
}

std::string JsStringLiteral(std::string_view utf8) {
  std::string out;
  AppendJsStringLiteral(out, utf8);
  return out;
}

void AppendPageText(std::string& out, std::string_view cp1251) {
  std::size_t run = 0;  // start of the plain bytes not yet appended
  for (std::size_t i = 0; i < cp1251.size(); ++i) {
    const auto b = static_cast<unsigned char>(cp1251[i]);
    if (PlainPageByte(b)) continue;
    out.append(cp1251, run, i - run);
    run = i + 1;
    // Tab, line feed and carriage return also get here, as they lie below 0x20; they have no
    // entity and Cp1251CodePoint returns them unchanged.
    if (const char* entity = HtmlEntity(static_cast<char>(b))) {
      out.append(entity);
    } else {
      AppendUtf8(out, Cp1251CodePoint(b));
    }
  }
  out.append(cp1251, run, cp1251.size() - run);
}

std::string PageText(std::string_view cp1251) {
  std::string out;
  // A first guess: a Cyrillic letter takes two bytes in UTF-8, so the string may still grow.
  out.reserve(cp1251.size());
  AppendPageText(out, cp1251);
  return out;
}

}  // namespace natalfit::platform::webpack
