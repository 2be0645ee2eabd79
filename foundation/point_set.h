// A set of the numbers 0..207 in 26 bytes: member n is bit n mod 8 of byte n div 8.
// Chart objects, aspect-table rows, signs and houses are kept in such sets, and the
// byte image is part of stored records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <type_traits>

namespace natalfit::foundation {

struct PointSet {
  static constexpr int kMaxMember = 207;
  static constexpr std::size_t kBytes = 26;

  std::array<std::uint8_t, kBytes> bytes = {};

  constexpr PointSet() = default;
  constexpr PointSet(std::initializer_list<int> members) {
    for (int n : members) Include(n);
  }

  // The numbers first..last (inclusive), clipped to 0..207.
  static constexpr PointSet Range(int first, int last) {
    PointSet s;
    const int lo = first < 0 ? 0 : first;
    const int hi = last > kMaxMember ? kMaxMember : last;
    for (int n = lo; n <= hi; ++n) s.Include(n);
    return s;
  }

  // A number outside 0..207 is never a member; including or excluding one does nothing.
  constexpr bool Contains(int n) const {
    return n >= 0 && n <= kMaxMember &&
           (bytes[static_cast<std::size_t>(n) / 8] >> (static_cast<unsigned>(n) % 8) & 1u) != 0;
  }
  constexpr void Include(int n) {
    if (n < 0 || n > kMaxMember) return;
    bytes[static_cast<std::size_t>(n) / 8] |= static_cast<std::uint8_t>(1u << (static_cast<unsigned>(n) % 8));
  }
  constexpr void Exclude(int n) {
    if (n < 0 || n > kMaxMember) return;
    bytes[static_cast<std::size_t>(n) / 8] &= static_cast<std::uint8_t>(~(1u << (static_cast<unsigned>(n) % 8)));
  }
  constexpr void Clear() { bytes = {}; }

  constexpr bool Empty() const {
    if (!std::is_constant_evaluated()) {
      const Words w = ToWords(*this);
      return (w[0] | w[1] | w[2] | w[3]) == 0;
    }
    for (std::uint8_t b : bytes) {
      if (b != 0) return false;
    }
    return true;
  }

  // Union (+), intersection (*) and difference (-).
  friend constexpr PointSet operator+(const PointSet& a, const PointSet& b) {
    if (!std::is_constant_evaluated()) {
      const Words x = ToWords(a), y = ToWords(b);
      return FromWords({x[0] | y[0], x[1] | y[1], x[2] | y[2], x[3] | y[3]});
    }
    PointSet r;
    for (std::size_t i = 0; i < kBytes; ++i) r.bytes[i] = static_cast<std::uint8_t>(a.bytes[i] | b.bytes[i]);
    return r;
  }
  friend constexpr PointSet operator*(const PointSet& a, const PointSet& b) {
    if (!std::is_constant_evaluated()) {
      const Words x = ToWords(a), y = ToWords(b);
      return FromWords({x[0] & y[0], x[1] & y[1], x[2] & y[2], x[3] & y[3]});
    }
    PointSet r;
    for (std::size_t i = 0; i < kBytes; ++i) r.bytes[i] = static_cast<std::uint8_t>(a.bytes[i] & b.bytes[i]);
    return r;
  }
  friend constexpr PointSet operator-(const PointSet& a, const PointSet& b) {
    if (!std::is_constant_evaluated()) {
      const Words x = ToWords(a), y = ToWords(b);
      return FromWords({x[0] & ~y[0], x[1] & ~y[1], x[2] & ~y[2], x[3] & ~y[3]});
    }
    PointSet r;
    for (std::size_t i = 0; i < kBytes; ++i) r.bytes[i] = static_cast<std::uint8_t>(a.bytes[i] & ~b.bytes[i]);
    return r;
  }
  constexpr PointSet& operator+=(const PointSet& o) { return *this = *this + o; }
  constexpr PointSet& operator*=(const PointSet& o) { return *this = *this * o; }
  constexpr PointSet& operator-=(const PointSet& o) { return *this = *this - o; }

  // a <= b: every member of a is a member of b.
  friend constexpr bool operator<=(const PointSet& a, const PointSet& b) { return (a - b).Empty(); }
  friend constexpr bool operator==(const PointSet& a, const PointSet& b) { return a.bytes == b.bytes; }

 private:
  // The 26 bytes as three whole words and the last two bytes, in memory order, for the set
  // operations outside constant evaluation.
  using Words = std::array<std::uint64_t, 4>;
  static Words ToWords(const PointSet& s) {
    Words w{};
    std::memcpy(&w[0], s.bytes.data(), 8);
    std::memcpy(&w[1], s.bytes.data() + 8, 8);
    std::memcpy(&w[2], s.bytes.data() + 16, 8);
    std::memcpy(&w[3], s.bytes.data() + 24, 2);
    return w;
  }
  static PointSet FromWords(const Words& w) {
    PointSet s;
    std::memcpy(s.bytes.data(), &w[0], 8);
    std::memcpy(s.bytes.data() + 8, &w[1], 8);
    std::memcpy(s.bytes.data() + 16, &w[2], 8);
    std::memcpy(s.bytes.data() + 24, &w[3], 2);
    return s;
  }
};

static_assert(sizeof(PointSet) == 26);
static_assert(alignof(PointSet) == 1);
static_assert(std::is_trivially_copyable_v<PointSet>);
static_assert(std::is_standard_layout_v<PointSet>);

}  // namespace natalfit::foundation
