// The keys of an event section: one table drives the reader for all event types.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace natalfit::events {

enum class KeyKind : std::uint8_t {
  Byte,       // integer, low 8 bits stored (signed fields read back as -128..127)
  Int32,      // integer
  Bool,       // integer, stored as 0 or 1
  Real,       // Double, '.' or ',' as decimal separator
  Set,        // PointSet
  SmallSet2,  // set packed into one byte: bit i for member i, i in 0..1
  SmallSet3,  // the same for i in 0..2
  Integers,   // 70 Int32 values
  Filter,     // ObjectFilter from its text (cut to 255)
  Price,      // PriceParam from its text (cut to 255)
  Wave,       // UserWave from its text
  Text15,     // string of at most 15 characters
};

enum class KeyPost : std::uint8_t {
  None,
  Remap,             // set renumbered by the file's object numbering
  RemapObject,       // object renumbered; a dropped object (255) rejects the section
  RemapRejectEmpty,  // set renumbered; an empty result rejects the section
  GroupIndexClamp,   // <= 0 or >= 50000 becomes 0
  PricePattern,      // when PRICE8 is 1 the key PRICE_1_1 is read in its place
};

struct KeyDefault {
  bool Current = false;  // the value the field's bytes hold when the reader is called
  std::int32_t Int = 0;
  double Real = 0.0;
  std::uint64_t Set = 0;  // members 0..63
};

struct KeySpec {
  std::uint8_t Type;  // kHeaderKeys for the common header
  std::string_view Key;
  KeyKind Kind;
  std::uint16_t Offset;
  KeyDefault Default;
  KeyPost Post = KeyPost::None;
};

inline constexpr std::uint8_t kHeaderKeys = 255;

constexpr std::size_t KeyFieldSize(KeyKind k) {
  switch (k) {
    case KeyKind::Byte:
    case KeyKind::Bool:
    case KeyKind::SmallSet2:
    case KeyKind::SmallSet3:
      return 1;
    case KeyKind::Int32:
      return 4;
    case KeyKind::Real:
      return 8;
    case KeyKind::Set:
      return 26;
    case KeyKind::Integers:
      return 280;
    case KeyKind::Filter:
      return 52;
    case KeyKind::Price:
      return 17;
    case KeyKind::Wave:
      return 162;
    case KeyKind::Text15:
      return 16;
  }
  return 0;
}

// Every key in reading order: the header first, then each type's keys in the order they are read.
std::span<const KeySpec> EventKeys();

}  // namespace natalfit::events
