/*
 * Finds words in delimited text, builds edited copies of strings and swaps blocks of memory. The
 * word functions share the walk of ForEachWord and stop it early by returning false from their
 * visitor. Those whose names end in S cut the text to 255 bytes first, so a word that crosses that
 * limit is shortened and later ones do not exist for them.
 */
#include "foundation/text.h"

#include <cstring>
#include <vector>

namespace natalfit::foundation {

int CountWords(std::string_view s, const CharSet& delims) {
  int count = 0;
  ForEachWord(s, delims, [&](int, std::size_t, std::size_t) {
    ++count;
    return true;
  });
  return count;
}

int CountWordsS(std::string_view s, const CharSet& delims) { return CountWords(CutToShort(s), delims); }

std::string WordAt(int n, std::string_view s, const CharSet& delims) {
  std::string word;
  if (n < 1) return word;
  ForEachWord(s, delims, [&](int index, std::size_t start, std::size_t length) {
    if (index != n) return true;
    word.assign(s.substr(start, length));
    return false;
  });
  return word;
}

std::string WordAtS(int n, std::string_view s, const CharSet& delims) { return WordAt(n, CutToShort(s), delims); }

int WordStartS(int n, std::string_view s, const CharSet& delims) {
  int position = 0;
  if (n < 1) return position;
  ForEachWord(CutToShort(s), delims, [&](int index, std::size_t start, std::size_t) {
    if (index != n) return true;
    // The walk reports offsets from 0. In " ab cd", split at blanks, word 2 starts at offset 4 and
    // gives 5, which leaves 0 free to mean no such word.
    position = static_cast<int>(start) + 1;
    return false;
  });
  return position;
}

std::string DropChar(std::string_view s, char c) {
  std::string out;
  out.reserve(s.size());
  for (const char x : s) {
    if (x != c) out.push_back(x);
  }
  return out;
}

std::string DropCharS(std::string_view s, char c) { return DropChar(CutToShort(s), c); }

std::string DropCharSet(std::string_view s, const CharSet& chars) {
  std::string out;
  out.reserve(s.size());
  for (const char x : s) {
    if (!chars.Contains(x)) out.push_back(x);
  }
  return out;
}

std::string DropCharSetS(std::string_view s, const CharSet& chars) { return DropCharSet(CutToShort(s), chars); }

std::string DropLastChar(std::string& s, int max_len) {
  if (!s.empty()) s.pop_back();
  const std::size_t limit = max_len < 0 ? 0 : static_cast<std::size_t>(max_len);
  // The cut comes after the removal: "abcd" becomes "abc" with max_len 3 or 10, and "ab" with 2.
  if (s.size() > limit) s.resize(limit);
  return s;
}

std::string ShortenWithDots(std::string_view s, int max_len) {
  // The sign is tested before the cast, since a negative max_len would turn into a huge unsigned
  // length and every text would seem to fit.
  if (max_len >= 0 && static_cast<std::size_t>(max_len) >= s.size()) return std::string(s);
  // The two dots count towards the limit: "abcdef" with max_len 5 gives "abc..".
  const std::size_t keep = max_len < 3 ? 0 : static_cast<std::size_t>(max_len - 2);
  std::string out(s.substr(0, keep));
  out += "..";
  return out;
}

std::string ReplaceFirst(std::string_view find, std::string_view repl, std::string_view s) {
  std::string out(s);
  // An empty pattern would be found at offset 0 and put repl in front of the text.
  if (find.empty()) return out;
  const std::size_t at = out.find(find);
  if (at != std::string::npos) out.replace(at, find.size(), repl);
  return out;
}

void SwapMemory(void* p, void* q, std::size_t count) {
  if (count == 0 || p == q) return;
  std::vector<unsigned char> saved(static_cast<unsigned char*>(p), static_cast<unsigned char*>(p) + count);
  // This copy must be memmove because p and q may overlap; saved is separate memory, so memcpy
  // will do for the second. Swapping 2 bytes at offsets 0 and 1 of "abc" gives "bcc", then "bab".
  std::memmove(p, q, count);
  std::memcpy(q, saved.data(), count);
}

}  // namespace natalfit::foundation
