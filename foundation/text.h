// Words over a delimiter set and the small string helpers shared by the readers and the page.
// Text is single-byte; positions count from 1. Short strings hold at most kShortStringMax bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace natalfit::foundation {

inline constexpr std::size_t kShortStringMax = 255;

// The first kShortStringMax bytes of s: what a short string keeps of a longer text.
inline std::string_view CutToShort(std::string_view s) { return s.substr(0, kShortStringMax); }

// A set of byte values 0..255.
class CharSet {
 public:
  constexpr CharSet() = default;
  constexpr CharSet(std::initializer_list<unsigned char> members) {
    for (const unsigned char c : members) Add(c);
  }
  constexpr void Add(unsigned char c) { bits_[c >> 6] |= std::uint64_t{1} << (c & 63); }
  constexpr bool Contains(unsigned char c) const { return (bits_[c >> 6] >> (c & 63)) & 1U; }
  constexpr bool Contains(char c) const { return Contains(static_cast<unsigned char>(c)); }

 private:
  std::array<std::uint64_t, 4> bits_{};
};

// Walks the words of s; calls visit(index from 1, start offset, length) until it returns false.
template <typename Visit>
void ForEachWord(std::string_view s, const CharSet& delims, Visit visit) {
  std::size_t i = 0;
  int index = 0;
  while (i < s.size()) {
    while (i < s.size() && delims.Contains(s[i])) ++i;
    if (i == s.size()) return;
    const std::size_t start = i;
    while (i < s.size() && !delims.Contains(s[i])) ++i;
    if (!visit(++index, start, i - start)) return;
  }
}

// Number of words: maximal runs of bytes outside delims.
int CountWords(std::string_view s, const CharSet& delims);
int CountWordsS(std::string_view s, const CharSet& delims);

// The n-th word (from 1); empty when n < 1 or beyond the count.
std::string WordAt(int n, std::string_view s, const CharSet& delims);
std::string WordAtS(int n, std::string_view s, const CharSet& delims);

// 1-based position of the n-th word's first byte within the short string; 0 when there is none.
int WordStartS(int n, std::string_view s, const CharSet& delims);

// s without every occurrence of c / of the bytes in chars.
std::string DropChar(std::string_view s, char c);
std::string DropCharS(std::string_view s, char c);
std::string DropCharSet(std::string_view s, const CharSet& chars);
std::string DropCharSetS(std::string_view s, const CharSet& chars);

// s loses its last byte and is cut to max_len bytes (a negative max_len counts as 0);
// the result holds the same text as s afterwards.
std::string DropLastChar(std::string& s, int max_len);

// s when it fits max_len; otherwise its first max_len - 2 bytes (none when max_len < 3) and "..".
std::string ShortenWithDots(std::string_view s, int max_len);

// s with its first occurrence of find replaced by repl; unchanged when find is empty or absent.
std::string ReplaceFirst(std::string_view find, std::string_view repl, std::string_view s);

// Exchanges count bytes between p and q through a temporary copy of p, so overlapping blocks
// end as if p had been read whole first.
void SwapMemory(void* p, void* q, std::size_t count);

}  // namespace natalfit::foundation
