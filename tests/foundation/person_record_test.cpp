/*
 * Checks the conversion between PersonRecord and the packed birth record down to the byte, then
 * the reading of coordinates and of an event date embedded in a name. The expected image is
 * assembled field by field with the Put helpers rather than copied from the struct, so a change in
 * field order, width or padding of the packed type is noticed. SamplePerson supplies the same
 * values to the packing tests. The conversion does not write Name, so a test that needs it sets it
 * separately.
 */
#include "foundation/person_record.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/numeric.h"
#include "foundation/time_scale.h"

namespace natalfit::foundation {
namespace {

// Writes the low byte first, whatever the byte order of the host. For example, -500 is 0xFE0C as
// an unsigned value and is stored as 0C FE.
void PutInt16(std::vector<std::uint8_t>& out, std::int16_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  out.push_back(static_cast<std::uint8_t>(u & 0xFF));
  out.push_back(static_cast<std::uint8_t>(u >> 8));
}

// Takes the bit pattern of the double unchanged and emits it from the least significant byte up.
void PutDouble(std::vector<std::uint8_t>& out, double v) {
  const auto u = std::bit_cast<std::uint64_t>(v);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

// Emits a length byte and then exactly capacity bytes, zero-filled behind the text, so a field
// takes capacity + 1 bytes. The text must not exceed the capacity, because the length byte is
// written from its full size.
void PutString(std::vector<std::uint8_t>& out, std::string_view s, std::size_t capacity) {
  out.push_back(static_cast<std::uint8_t>(s.size()));
  for (std::size_t i = 0; i < capacity; ++i) out.push_back(i < s.size() ? static_cast<std::uint8_t>(s[i]) : 0);
}

// 78 characters with a code-page-866 byte in them.
const std::string kPlace = "Sankt-Peterburg \xF0 " + std::string(60, 'x');

// Year, zone and both coordinates are negative so that the sign handling of each is exercised.
PersonRecord SamplePerson() {
  PersonRecord p;
  p.Year = -500;
  p.Month = 3;
  p.Day = 15;
  p.Time = 10.3015;
  p.Zone = -3.30;
  p.Place = kPlace;
  p.Latitude = -33.52;
  p.Longitude = -151.1230;
  p.BirthExtra = -1.5;
  return p;
}

TEST(PackedBirthRecord, MatchesTheGoldenByteImage) {
  ASSERT_EQ(kPlace.size(), 78u);
  std::vector<std::uint8_t> golden;
  PutInt16(golden, -500);
  PutInt16(golden, 3);
  PutInt16(golden, 15);
  PutDouble(golden, 10.3015);
  PutDouble(golden, -3.30);
  PutString(golden, kPlace, 78);
  PutDouble(golden, -33.52);
  PutDouble(golden, -151.1230);
  PutDouble(golden, -1.5);
  PutString(golden, "Client|12.5.1960", 243);
  // The sum is 6 for the date, 16 for time and zone, 79 for the place, 24 for the three reals
  // after it and 244 for the name.
  ASSERT_EQ(golden.size(), 369u);

  PackedBirthRecord packed;
  packed.Name = "Client|12.5.1960";
  PersonToPackedBirth(packed, SamplePerson());
  std::vector<std::uint8_t> bytes(sizeof packed);
  std::memcpy(bytes.data(), &packed, sizeof packed);
  // Compares sizes as well as bytes, so padding inside the packed type would fail here. The unused
  // part of Name has to be zero to match the image.
  EXPECT_EQ(bytes, golden);

  PackedBirthRecord from_bytes;
  std::memcpy(&from_bytes, golden.data(), golden.size());
  PersonRecord p;
  PackedBirthToPerson(from_bytes, p);
  const PersonRecord want = SamplePerson();
  // Packed fields are copied out first: the assertions bind their arguments to references.
  EXPECT_EQ(std::int32_t{p.Year}, -500);
  EXPECT_EQ(std::int32_t{p.Month}, 3);
  EXPECT_EQ(std::int32_t{p.Day}, 15);
  EXPECT_EQ(double{p.Time}, double{want.Time});
  EXPECT_EQ(double{p.Zone}, double{want.Zone});
  EXPECT_EQ(p.Place.View(), kPlace);
  EXPECT_EQ(double{p.Latitude}, double{want.Latitude});
  EXPECT_EQ(double{p.Longitude}, double{want.Longitude});
  EXPECT_EQ(double{p.BirthExtra}, double{want.BirthExtra});
}

TEST(PackedBirthRecord, HeadConversionLeavesTheNameAlone) {
  PackedBirthRecord packed;
  packed.Name = "Somebody";
  PersonToPackedBirth(packed, SamplePerson());
  EXPECT_EQ(packed.Name, "Somebody");
}

TEST(PackedBirthRecord, LongPlaceIsCutAndAnOutsideLengthByteIsClamped) {
  PersonRecord p = SamplePerson();
  // 80 characters go into a field of 78, so the assignment itself drops the final "yz" before any
  // packing happens.
  p.Place = kPlace + "yz";
  EXPECT_EQ(p.Place.View(), kPlace);
  PackedBirthRecord packed;
  PersonToPackedBirth(packed, p);
  EXPECT_EQ(packed.Place.length, 78);

  std::vector<std::uint8_t> raw(sizeof packed);
  std::memcpy(raw.data(), &packed, sizeof packed);
  // Offset 22 follows three 16-bit date fields and two 8-byte reals.
  raw[22] = 255;  // length byte of Place from untrusted bytes
  std::memcpy(&packed, raw.data(), raw.size());
  PersonRecord back;
  PackedBirthToPerson(packed, back);
  // The length byte itself must be corrected in the unpacked record, not just the view of the
  // text.
  EXPECT_EQ(back.Place.length, 78);
  EXPECT_EQ(back.Place.View(), kPlace);
}

TEST(PackedBirthRecord, DateFieldsOutside16BitsAreRefused) {
  // PersonRecord keeps wider date fields than the packed form. Plain narrowing would turn month
  // 65537 into 1, a believable but wrong date, so such values must raise an error.
  struct Case { std::int32_t year, month, day; bool ok; };
  for (const Case& c : {Case{32767, 1, 1, true}, {-32768, 12, 31, true}, {70000, 1, 1, false},
                        {-32769, 1, 1, false}, {2000, 65537, 1, false}, {2000, 1, 40000, false}}) {
    PersonRecord p = SamplePerson();
    p.Year = c.year;
    p.Month = c.month;
    p.Day = c.day;
    PackedBirthRecord packed;
    if (c.ok) {
      PersonToPackedBirth(packed, p);
      PersonRecord back;
      PackedBirthToPerson(packed, back);
      EXPECT_EQ(std::int32_t{back.Year}, c.year);
    } else {
      EXPECT_THROW(PersonToPackedBirth(packed, p), ConversionError) << c.year << " " << c.month << " " << c.day;
    }
  }
}

TEST(BirthPosition, SouthAndWestAreNegativeDecimalDegrees) {
  // The packed form puts minutes and seconds in the decimals: -74.0030 is 74 degrees, 0 minutes
  // and 30 seconds, and the sign covers all three parts.
  struct Case { double packed; double decimal; };
  for (const Case& c : {Case{40.43, 40.0 + 43.0 / 60.0}, {-33.52, -(33.0 + 52.0 / 60.0)},
                        {-74.0030, -(74.0 + 30.0 / 3600.0)}, {0.0, 0.0}}) {
    PersonRecord p;
    p.Latitude = c.packed;
    p.Longitude = c.packed;
    EXPECT_NEAR(BirthLatitude(p), c.decimal, 1e-9) << c.packed;  // tolerance 1e-9 degree
    EXPECT_NEAR(BirthLongitude(p), c.decimal, 1e-9) << c.packed;
  }
}

TEST(ParseDateField, EventDateOfAName) {
  const double may12 = DateToT(1960, 5, 12, 12.0);
  struct Case { std::string text; double want; };
  // The date is day.month.year after the name and stands for noon. The cases fit a date taken from
  // the second non-empty part between bars: a doubled bar does no harm, but a missing name leaves
  // the time undefined. A day past the month's end rolls over, so 31.2.1960 becomes 2 March.
  for (const Case& c : {Case{"Client|12.5.1960", may12}, {"Client", kUndefined}, {"Client|", kUndefined},
                        {"|12.5.1960", kUndefined}, {"Client||12.5.1960", may12}, {"Client|12.5", kUndefined},
                        {"Client|12.x.1960", kUndefined}, {"Client|31.2.1960", DateToT(1960, 3, 2, 12.0)},
                        {"Client| 12 . 5 . 1960 ", may12}, {"", kUndefined}}) {
    EventDate e;
    // Nonzero coordinates make the reset visible; they must return to 0 even when no date is
    // found.
    e.EventLatitude = 5.0;
    e.EventLongitude = 6.0;
    ParseDateField(e, c.text);
    EXPECT_EQ(e.EventTime, c.want) << c.text;
    EXPECT_EQ(e.EventLatitude, 0.0) << c.text;
    EXPECT_EQ(e.EventLongitude, 0.0) << c.text;
  }
}

}  // namespace
}  // namespace natalfit::foundation
