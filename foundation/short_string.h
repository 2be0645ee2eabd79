// Fixed-capacity, length-prefixed single-byte string: the layout of the string fields
// of stored records (a length byte followed by N character bytes).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace natalfit::foundation {

template <std::size_t N = 255>
struct ShortString {
  static_assert(N >= 1 && N <= 255, "the length is held in one byte");
  static constexpr std::size_t kCapacity = N;

  // Raw layout. A length byte read from outside may exceed N; every reader clamps it.
  std::uint8_t length = 0;
  char chars[N] = {};

  constexpr ShortString() = default;
  // Longer text is cut to the capacity.
  constexpr ShortString(std::string_view text) { Assign(text); }  // NOLINT: implicit on purpose
  constexpr ShortString(const char* text) : ShortString(std::string_view(text)) {}  // NOLINT
  ShortString(const std::string& text) : ShortString(std::string_view(text)) {}  // NOLINT

  // Writes the length byte and the characters; bytes beyond the new length keep their
  // contents, as they are not significant.
  constexpr void Assign(std::string_view text) {
    const std::size_t n = std::min(text.size(), N);
    for (std::size_t i = 0; i < n; ++i) chars[i] = text[i];
    length = static_cast<std::uint8_t>(n);
  }

  // Appends what still fits.
  constexpr void Append(std::string_view text) {
    const std::size_t old = Length();
    const std::size_t n = std::min(text.size(), N - old);
    for (std::size_t i = 0; i < n; ++i) chars[old + i] = text[i];
    length = static_cast<std::uint8_t>(old + n);
  }

  constexpr std::size_t Length() const { return std::min<std::size_t>(length, N); }
  constexpr bool Empty() const { return Length() == 0; }
  constexpr std::string_view View() const { return std::string_view(chars, Length()); }
  std::string Str() const { return std::string(View()); }
  constexpr operator std::string_view() const { return View(); }  // NOLINT

  // Character i of the text, counted from 0 (the caller keeps i below Length()).
  constexpr char operator[](std::size_t i) const { return chars[i]; }

  // Equality of the significant text only.
  template <std::size_t M>
  constexpr bool operator==(const ShortString<M>& other) const { return View() == other.View(); }
  constexpr bool operator==(std::string_view other) const { return View() == other; }
  constexpr bool operator==(const char* other) const { return View() == std::string_view(other); }
};

static_assert(sizeof(ShortString<78>) == 79);
static_assert(sizeof(ShortString<>) == 256);
static_assert(alignof(ShortString<243>) == 1);
static_assert(std::is_trivially_copyable_v<ShortString<10>>);
static_assert(std::is_standard_layout_v<ShortString<10>>);

}  // namespace natalfit::foundation
