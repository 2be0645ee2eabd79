// The birth-data records: the working form (the person part of every chart) and the
// 369-byte stored form. Both keep their byte layout: packed, little-endian, no gaps.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "foundation/short_string.h"

namespace natalfit::foundation {

static_assert(std::endian::native == std::endian::little, "records are stored little-endian");

#pragma pack(push, 1)

struct PersonRecord {
  std::int32_t Year = 0;   // civil year; negative is BC, -1 = 1 BC
  std::int32_t Month = 0;  // 1..12
  std::int32_t Day = 0;
  double Time = 0.0;       // local clock time, packed H.MMSS
  double Zone = 0.0;       // packed H.MMSS, east positive; universal time = local time - zone
  ShortString<78> Place;
  double Latitude = 0.0;   // packed D.MMSS, north positive
  double Longitude = 0.0;  // packed D.MMSS, east positive
  double BirthExtra = 0.0; // carried along by every conversion, read by no computation
};

struct PackedBirthRecord {
  std::int16_t Year = 0;
  std::int16_t Month = 0;
  std::int16_t Day = 0;
  double Time = 0.0;
  double Zone = 0.0;
  ShortString<78> Place;
  double Latitude = 0.0;
  double Longitude = 0.0;
  double BirthExtra = 0.0;
  // The person's name, optionally followed by '|' and an event date d.m.y.
  ShortString<243> Name;
};

#pragma pack(pop)

static_assert(sizeof(PersonRecord) == 131);
static_assert(std::is_trivially_copyable_v<PersonRecord>);
static_assert(std::is_standard_layout_v<PersonRecord>);
static_assert(offsetof(PersonRecord, Month) == 4);
static_assert(offsetof(PersonRecord, Day) == 8);
static_assert(offsetof(PersonRecord, Time) == 12);
static_assert(offsetof(PersonRecord, Zone) == 20);
static_assert(offsetof(PersonRecord, Place) == 28);
static_assert(offsetof(PersonRecord, Latitude) == 107);
static_assert(offsetof(PersonRecord, Longitude) == 115);
static_assert(offsetof(PersonRecord, BirthExtra) == 123);

static_assert(sizeof(PackedBirthRecord) == 369);
static_assert(std::is_trivially_copyable_v<PackedBirthRecord>);
static_assert(std::is_standard_layout_v<PackedBirthRecord>);
static_assert(offsetof(PackedBirthRecord, Month) == 2);
static_assert(offsetof(PackedBirthRecord, Day) == 4);
static_assert(offsetof(PackedBirthRecord, Time) == 6);
static_assert(offsetof(PackedBirthRecord, Zone) == 14);
static_assert(offsetof(PackedBirthRecord, Place) == 22);
static_assert(offsetof(PackedBirthRecord, Latitude) == 101);
static_assert(offsetof(PackedBirthRecord, Longitude) == 109);
static_assert(offsetof(PackedBirthRecord, BirthExtra) == 117);
static_assert(offsetof(PackedBirthRecord, Name) == 125);

// Bytes 0..124: what PersonToPackedBirth writes.
inline constexpr std::size_t kPackedBirthHeadSize = offsetof(PackedBirthRecord, Name);

}  // namespace natalfit::foundation
