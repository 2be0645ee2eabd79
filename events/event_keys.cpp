/*
 * Describes, as one constant table, how the keys of an event section map onto the bytes of an
 * EventDefinition, and hands that table out through EventKeys. A row gives the event type it
 * belongs to, the key text, the kind of value, the byte offset, the default and an optional step
 * after reading. The rest of the code runs at compile time: it compares the table with the
 * per-type view structs and with the header struct, and checks for overlapping and misplaced keys.
 * A field that is moved, added or resized must therefore be changed both in its view and in the
 * table, or the build stops.
 */
#include "events/event_keys.h"

#include <array>
#include <initializer_list>

#include "events/event_definition.h"

namespace natalfit::events {

namespace {

using K = KeyKind;
using P = KeyPost;

// The leading true marks a default that keeps the value already in the record. Rows with this
// default therefore depend on what the caller put into the definition beforehand.
constexpr KeyDefault kCur{true};
// I, R and S each fill one value slot of KeyDefault, for integers, reals and sets, and leave the
// keep-current flag false. The slot must suit the row's kind.
constexpr KeyDefault I(std::int32_t v) { return KeyDefault{false, v, 0.0, 0}; }
constexpr KeyDefault R(double v) { return KeyDefault{false, 0, v, 0}; }
constexpr KeyDefault S(std::uint64_t members) { return KeyDefault{false, 0, 0.0, members}; }
// Used by rows of the set, filter, price and wave kinds that name no default value of their own.
constexpr KeyDefault kNone{};
// Builds a set default with bit i standing for member i, so {1, 2, 3} gives 2 + 4 + 8 = 14.
// Members must lie between 0 and 63; the table is a constant expression, so a larger one would not
// compile.
constexpr std::uint64_t Bits(std::initializer_list<int> members) {
  std::uint64_t m = 0;
  for (int i : members) m |= std::uint64_t{1} << i;
  return m;
}
// A short name that keeps the header rows readable. They carry this marker in place of an event
// type.
constexpr std::uint8_t H = kHeaderKeys;

// Offsets count from the start of the record. The header rows end with _T at byte 56, and the keys
// of a type start at 57. Different types reuse the same bytes and sometimes the same key text:
// PRICE3 is a Price at 66 in type 34 and a Byte at 59 in type 36. A row is therefore identified by
// type and key together. Rows need not follow byte order; PL_HOURS1 at 59 stands before PL_HOURS2
// at 57.
constexpr KeySpec kKeys[] = {
    {H, "_CM", K::Byte, 0, I(0)},
    {H, "_C", K::Int32, 1, I(0)},
    {H, "_T", K::Byte, 56, I(0)},
    {H, "_COF", K::Int32, 17, I(100)},
    {H, "VVal1", K::Int32, 28, I(0)},
    {H, "VVal2", K::Int32, 32, I(0)},
    {H, "VVal3", K::Int32, 36, I(0)},
    {H, "VVal4", K::Int32, 40, I(0)},
    {H, "VVal5", K::Int32, 44, I(0)},
    {H, "VVal6", K::Int32, 48, I(0)},
    {H, "VVal7", K::Int32, 52, I(0)},
    {H, "UVL1", K::Bool, 22, I(1)},
    {H, "GrInd", K::Int32, 5, I(0), P::GroupIndexClamp},
    {H, "Probab", K::Real, 9, R(0.0)},

    {0, "P0", K::Byte, 57, I(0)},
    {0, "P1", K::Set, 58, kNone, P::Remap},
    {0, "P2", K::Set, 84, kNone},
    {0, "P3", K::Set, 110, kNone},
    {0, "P4", K::Byte, 136, I(0)},
    {0, "P5", K::Byte, 137, I(0)},
    {0, "P6", K::Byte, 138, I(0)},

    {1, "V0", K::Byte, 57, I(0)},
    {1, "V1", K::Set, 58, kNone, P::Remap},
    {1, "V2", K::SmallSet3, 84, kNone},
    {1, "V3", K::SmallSet2, 85, kNone},
    {1, "V4", K::SmallSet2, 86, kNone},
    {1, "V5", K::Byte, 87, I(0)},

    {2, "A0", K::Byte, 57, I(0)},
    {2, "A1", K::Set, 58, kNone, P::Remap},
    {2, "A11", K::Filter, 84, kNone},
    {2, "A2", K::Set, 136, kNone},
    {2, "A3", K::Byte, 162, I(0)},
    {2, "A4", K::Set, 163, kNone, P::Remap},
    {2, "A44", K::Filter, 189, kNone},
    {2, "A5", K::SmallSet2, 241, kNone},
    {2, "A6", K::Real, 242, R(1.0)},
    {2, "V7", K::Byte, 250, I(0)},
    {2, "A8", K::Byte, 251, I(0)},
    {2, "A9", K::Byte, 252, I(1)},
    {2, "A55", K::Byte, 253, I(0)},

    {3, "M0", K::Byte, 57, I(0)},
    {3, "M1", K::Set, 58, kNone, P::Remap},
    {3, "M2", K::Set, 84, kNone, P::Remap},
    {3, "M3", K::Set, 110, kNone},
    {3, "M4", K::Byte, 136, I(0)},
    {3, "M5", K::Set, 137, kNone, P::Remap},
    {3, "M6", K::Real, 163, R(1.0)},
    {3, "M7", K::Byte, 171, I(0)},
    {3, "M8", K::Byte, 172, I(1)},

    {4, "C0", K::Byte, 57, I(0)},
    {4, "C1", K::Set, 58, kNone, P::Remap},
    {4, "C2", K::Set, 84, kNone},
    {4, "C3", K::Byte, 110, I(0)},
    {4, "C4", K::Real, 111, R(0.0)},
    {4, "C5", K::Real, 119, R(0.0)},

    {5, "V1", K::Byte, 57, I(0)},
    {5, "V2", K::Set, 58, kNone, P::Remap},
    {5, "V3", K::Byte, 84, I(0)},
    {5, "V4", K::Real, 85, R(0.0)},
    {5, "V5", K::Real, 93, R(0.0)},
    {5, "V6", K::Byte, 101, I(2)},

    {6, "D1", K::Byte, 57, I(0)},
    {6, "D2", K::Byte, 58, I(0), P::RemapObject},
    {6, "D3", K::Set, 59, kNone, P::Remap},
    {6, "D4", K::Byte, 85, I(0)},
    {6, "D5", K::Real, 86, R(0.0)},
    {6, "D6", K::Real, 94, R(0.0)},
    {6, "D7", K::Byte, 102, I(2)},

    {7, "F0", K::Byte, 57, I(1), P::RemapObject},
    {7, "F1", K::Byte, 58, I(0)},
    {7, "F2", K::Set, 59, kNone},
    {7, "F3", K::Set, 85, S(Bits({1, 2, 3}))},

    {8, "AN1", K::Byte, 57, I(0)},
    {8, "AN2", K::Set, 58, kNone, P::Remap},
    {8, "AN3", K::Byte, 84, I(0)},
    {8, "AN4", K::Set, 85, kNone, P::Remap},
    {8, "AN5", K::Real, 111, R(0.0)},
    {8, "AN6", K::Real, 119, R(1.0)},
    {8, "AN61", K::Byte, 127, I(0)},
    {8, "AN7", K::Byte, 128, I(0)},
    {8, "AN8", K::SmallSet2, 129, kNone},

    {9, "O1", K::Byte, 57, I(0)},
    {9, "O2", K::Set, 58, kNone, P::Remap},
    {9, "O3", K::Set, 84, kNone},
    {9, "O4", K::Real, 110, R(1.0)},

    {10, "F1", K::Byte, 57, I(0)},
    {10, "F2", K::Set, 58, kNone, P::Remap},
    {10, "F2A", K::Filter, 84, kNone},
    {10, "F3", K::Byte, 136, I(0)},
    {10, "F4", K::Set, 137, kNone, P::Remap},
    {10, "F5", K::Set, 163, kNone},
    {10, "F6", K::Real, 189, R(1.0)},
    {10, "F7", K::Byte, 197, I(0)},

    {11, "LR1", K::Byte, 57, I(0)},
    {11, "LR2", K::Set, 58, kNone, P::Remap},
    {11, "LR3", K::Byte, 84, I(0)},
    {11, "LR4", K::Byte, 85, I(0), P::RemapObject},
    {11, "LR5", K::Byte, 86, I(0)},
    {11, "LR6", K::Real, 87, R(1.0)},

    {12, "BT1", K::Byte, 57, I(0)},
    {12, "BT2", K::Set, 58, kNone, P::Remap},
    {12, "BT3", K::Byte, 84, I(0)},
    {12, "BT4", K::Byte, 85, I(0), P::RemapObject},
    {12, "BT5", K::Byte, 86, I(0), P::RemapObject},
    {12, "BT6", K::Real, 87, R(1.0)},

    {13, "CT0", K::Byte, 57, I(0)},
    {13, "CT1", K::Byte, 58, I(0)},
    {13, "CT2", K::Set, 59, kNone, P::Remap},
    {13, "CT3", K::Byte, 85, I(0)},
    {13, "CT4", K::Byte, 86, I(0), P::RemapObject},
    {13, "CT5", K::Byte, 87, I(0)},
    {13, "CT6", K::Real, 88, R(1.0)},

    {14, "DAY1", K::Byte, 57, I(0)},
    {14, "DAY2", K::Set, 58, kNone},
    {14, "DAY3", K::Set, 84, kNone},
    {14, "DAY4", K::Set, 110, kNone},
    {14, "DAY5", K::Int32, 136, I(0)},
    {14, "DAY6", K::Int32, 140, I(59)},

    {15, "VC0", K::Byte, 57, I(1)},
    {15, "VC1", K::Set, 58, S(Bits({0, 2, 3, 4, 5, 6, 7, 8, 9}))},
    {15, "VC2", K::Set, 84, S(Bits({1, 2, 3, 4, 5}))},

    {16, "PT1", K::Byte, 57, kCur, P::RemapObject},
    {16, "PT2", K::Byte, 58, kCur, P::RemapObject},
    {16, "PT3", K::Byte, 59, kCur, P::RemapObject},
    {16, "PT35", K::Byte, 60, kCur, P::RemapObject},
    {16, "PT4", K::Byte, 61, kCur},
    {16, "PT5", K::Byte, 62, kCur},
    {16, "PT6", K::Byte, 63, kCur},
    {16, "PT65", K::Byte, 64, kCur},
    {16, "PT100", K::Real, 65, R(0.0)},
    {16, "PT7", K::Set, 73, kCur},
    {16, "PT8", K::Set, 99, kCur, P::RemapRejectEmpty},
    {16, "PT9", K::Byte, 125, kCur},
    {16, "PT10", K::Real, 126, R(4.0)},
    {16, "PT11", K::Byte, 134, kCur},
    {16, "PT12", K::Byte, 135, kCur},

    {17, "FPB1", K::Byte, 57, kCur},
    {17, "FPB2", K::Byte, 58, kCur, P::RemapObject},
    {17, "FPB3", K::Byte, 59, kCur, P::RemapObject},

    {18, "IPL4", K::Byte, 57, I(0)},
    {18, "IPL5", K::Set, 58, S(Bits({1}))},
    {18, "IPL1", K::Byte, 84, kCur},
    {18, "IPL2", K::Byte, 85, kCur, P::RemapObject},
    {18, "IPL3", K::Byte, 86, kCur},

    {19, "ZR1", K::Byte, 57, kCur},
    {19, "ZR2", K::Byte, 58, kCur, P::RemapObject},
    {19, "ZR3", K::Byte, 59, kCur, P::RemapObject},

    {20, "HR1", K::Byte, 57, kCur},
    {20, "HR2", K::Byte, 58, kCur},
    {20, "HR3", K::Byte, 59, kCur},

    {21, "RS1", K::Byte, 57, kCur},
    {21, "RS1A", K::Byte, 58, kCur},
    {21, "RS2", K::Byte, 59, kCur},
    {21, "RS3", K::Byte, 60, kCur},
    {21, "RS4", K::Set, 61, kCur},
    {21, "RS5", K::Set, 87, kCur},
    {21, "RS6", K::Byte, 113, kCur},
    {21, "RS7", K::Byte, 114, kCur},
    {21, "RS8", K::Set, 115, kCur},
    {21, "RS9", K::Real, 141, kCur},
    {21, "RS10", K::Byte, 149, kCur},

    {22, "MM1", K::Byte, 57, kCur},
    {22, "MM2", K::Byte, 58, kCur},
    {22, "MM3", K::Text15, 59, kCur},
    {22, "MM4", K::Real, 75, kCur},
    {22, "MM5", K::Byte, 83, kCur},

    {23, "IS1", K::Byte, 57, kCur},
    {23, "IS2", K::Byte, 58, kCur},
    {23, "IS3", K::Set, 59, kCur, P::Remap},
    {23, "IS4", K::Byte, 85, kCur},
    {23, "IS5", K::Real, 86, kCur},
    {23, "IS6", K::Real, 94, kCur},
    {23, "IS7", K::Byte, 102, kCur},

    {24, "PD1", K::Byte, 57, kCur},
    {24, "PD2", K::Byte, 58, kCur},
    {24, "PD3", K::Byte, 59, kCur},
    {24, "PD4", K::Set, 60, kCur, P::Remap},

    {25, "MA1", K::Byte, 57, kCur},
    {25, "MA2", K::Byte, 58, kCur},
    {25, "MA3", K::Set, 59, kCur, P::Remap},
    {25, "MA3A", K::Set, 85, kCur, P::Remap},
    {25, "MA4", K::Filter, 111, kNone},
    {25, "MA5", K::Set, 163, kCur},

    {26, "ATA1", K::Byte, 57, kCur},
    {26, "ATA2", K::Integers, 58, kCur},
    {26, "ATA3", K::Set, 338, kCur},
    {26, "ATA4", K::Byte, 364, kCur},
    {26, "ATA5", K::Set, 365, kCur, P::Remap},
    {26, "ATA6", K::Real, 391, kCur},

    {27, "ZA1", K::Byte, 57, kCur},
    {27, "ZA2", K::Set, 58, kCur, P::Remap},
    {27, "ZA3", K::Filter, 84, kNone},
    {27, "ZA4", K::Byte, 136, kCur},
    {27, "ZA5", K::Set, 137, kCur, P::Remap},
    {27, "ZA6", K::Filter, 163, kNone},
    {27, "ZA7", K::Byte, 215, kCur},
    {27, "ZA8", K::Byte, 216, kCur},
    {27, "ZA9", K::Set, 217, kCur},

    {29, "TST1", K::Byte, 57, kCur},
    {29, "TST2", K::Real, 58, kCur},
    {29, "TST3", K::Real, 66, kCur},

    {30, "NEV1", K::Byte, 57, kCur},
    {30, "NEV2", K::Byte, 58, kCur},
    {30, "NEV3", K::Real, 59, kCur},
    {30, "NEV4", K::Real, 67, kCur},
    {30, "NEV5", K::Byte, 75, kCur},
    {30, "NEV6", K::Byte, 76, kCur, P::RemapObject},
    {30, "NEV7", K::Byte, 77, kCur, P::RemapObject},
    {30, "NEV8", K::Byte, 78, kCur},
    {30, "NEV9", K::Real, 79, kCur},

    {31, "NUMANGL1", K::Byte, 57, kCur},
    {31, "NUMANGL2", K::Byte, 58, kCur, P::RemapObject},
    {31, "NUMANGL3", K::Byte, 59, kCur, P::RemapObject},
    {31, "NUMANGL4", K::Byte, 60, kCur},
    {31, "NUMANGL5", K::Byte, 61, I(0)},
    {31, "NUMANGL6", K::Byte, 62, I(0)},
    {31, "NUMANGL7", K::Byte, 63, I(1)},
    {31, "NUMANGL8", K::Real, 64, R(1.0)},
    {31, "NUMANGL9", K::Real, 72, R(0.0)},

    {32, "PL_HOURS1", K::Set, 59, kCur},
    {32, "PL_HOURS2", K::Byte, 57, I(0)},
    {32, "PL_HOURS3", K::Byte, 58, I(1)},

    {33, "METR1", K::Byte, 57, I(0)},
    {33, "METR11", K::Byte, 58, I(0)},
    {33, "METR2", K::Byte, 59, I(0)},
    {33, "METR3", K::Byte, 60, I(0)},
    {33, "METR4", K::Real, 61, R(1.0)},
    {33, "METR5", K::Byte, 69, I(1)},

    {34, "PRICE0", K::Int32, 57, kCur},
    {34, "PRICE2", K::Byte, 61, kCur},
    {34, "PRICE3", K::Price, 66, kNone},
    {34, "PRICE5", K::Int32, 62, kCur},

    {35, "PRICE1", K::Int32, 57, kCur},
    {35, "PRICE3", K::Price, 61, kNone},
    {35, "PRICE5", K::Price, 78, kNone},
    {35, "PRICE7", K::Price, 95, kNone},
    {35, "PRICE8", K::Int32, 112, I(-1)},
    {35, "PRICE9", K::Int32, 116, I(-1)},
    {35, "PRICE10", K::Int32, 120, I(0)},

    {36, "PRICE1", K::Byte, 57, kCur},
    {36, "PRICE2", K::Byte, 58, kCur},
    {36, "PRICE3", K::Byte, 59, kCur},
    {36, "PRICE4", K::Byte, 60, kCur},
    {36, "PRICE5", K::Byte, 61, kCur},
    {36, "PRICE6", K::Byte, 62, kCur},
    {36, "PRICE7", K::Byte, 63, kCur},
    {36, "PRICE8", K::Bool, 64, kCur},
    {36, "PRICE_1_1", K::Byte, 65, kCur, P::PricePattern},
    {36, "PRICE_1_2", K::Byte, 66, kCur, P::PricePattern},
    {36, "PRICE_1_3", K::Byte, 67, kCur, P::PricePattern},
    {36, "PRICE_1_4", K::Byte, 68, kCur, P::PricePattern},
    {36, "PRICE_1_5", K::Byte, 69, kCur, P::PricePattern},
    {36, "PRICE_1_6", K::Byte, 70, kCur, P::PricePattern},
    {36, "PRICE_1_7", K::Byte, 71, kCur, P::PricePattern},
    {36, "PRICE_1_8", K::Byte, 72, kCur, P::PricePattern},
    {36, "PRICE_1_9", K::Byte, 73, kCur, P::PricePattern},
    {36, "PRICE_1_10", K::Byte, 74, kCur, P::PricePattern},

    {37, "PR_M0", K::Int32, 57, I(0)},
    {37, "PR_M1", K::Int32, 61, kCur},
    {37, "PR_M2", K::Set, 65, kNone},

    {39, "IMPORTANT_T1", K::Int32, 57, kCur},
    {39, "IMPORTANT_T2", K::Real, 61, kCur},

    {40, "INTERACT_1", K::Real, 57, kCur},
    {40, "INTERACT_2", K::Real, 65, kCur},
    {40, "INTERACT_3", K::Real, 73, kCur},
    {40, "INTERACT_4", K::Byte, 81, I(0)},

    {41, "UWAVE", K::Wave, 57, kNone},

    {42, "U_R_1", K::Byte, 57, kCur},
    {42, "U_R_2", K::Byte, 58, kCur},
    {42, "U_R_3", K::Byte, 59, kCur},
    {42, "U_R_4", K::Byte, 60, kCur},
    {42, "U_R_5", K::Set, 61, kCur},
    {42, "U_R_6", K::Byte, 87, I(0)},
};

// ---- compile-time agreement of the table with the per-type views -------------------------------

struct ViewField {
  // Compared as text with the Key of a table row, so it must be spelled exactly as in the model
  // file.
  std::string_view Name;
  // Measured from the start of the view. Since it has to equal a table offset, a view must also
  // cover the header bytes in front of its own fields.
  std::size_t Offset;
  std::size_t Size;
};

// Every key of the type has a view field of its name at its byte and of its width, every view
// field has a key, and no key reaches past the record.
template <std::size_t N>
constexpr bool ViewMatchesTable(std::uint8_t type, const ViewField (&fields)[N]) {
  // Counts the rows of this type for the comparison with N at the end.
  std::size_t keys = 0;
  for (const KeySpec& k : kKeys) {
    if (k.Type != type) continue;
    ++keys;
    // Tests the end of the field, not its start: a field that begins inside the record may still
    // run past it.
    if (k.Offset + KeyFieldSize(k.Kind) > kEventDefinitionSize) return false;
    bool found = false;
    for (const ViewField& f : fields) {
      // The first field with the right name settles the matter. If its offset or size differs,
      // found stays false and the row fails, even though the name exists.
      if (f.Name == k.Key) found = f.Offset == k.Offset && f.Size == KeyFieldSize(k.Kind);
      if (f.Name == k.Key) break;
    }
    if (!found) return false;
  }
  // At this point each row has found its field. Equal counts then show that no view field lacks a
  // key: a view with 7 fields and 6 matching rows fails here. This relies on names not being
  // repeated within a type.
  return keys == N;
}

// Within one type no two keys share a byte.
constexpr bool NoOverlaps() {
  for (const KeySpec& a : kKeys) {
    for (const KeySpec& b : kKeys) {
      // Skips a row compared with itself, and rows of different types, which may share bytes
      // because a record has one type at a time. Header rows are thus compared with one another
      // but not with the rows of a type.
      if (&a == &b || a.Type != b.Type) continue;
      const std::size_t a0 = a.Offset, a1 = a.Offset + KeyFieldSize(a.Kind);
      const std::size_t b0 = b.Offset, b1 = b.Offset + KeyFieldSize(b.Kind);
      // The ranges are half open, so fields that merely touch are accepted. A1 covers 58 up to 84
      // and A11 starts at 84: 84 < 84 is false. Were A11 to start at 83, both comparisons would
      // hold and the check would fail.
      if (a0 < b1 && b0 < a1) return false;
    }
  }
  return true;
}
static_assert(NoOverlaps());

// Takes the key text from the field name itself, so a view field must be named exactly like its
// key. Offset and size come from the compiler and are not typed a second time.
#define NF_FIELD(View, Name) ViewField{#Name, offsetof(View, Name), sizeof(View::Name)}
// The header struct uses field names of its own, such as Mode for _CM, so here the key text is
// passed separately.
#define NF_HFIELD(Key, Name) ViewField{Key, offsetof(EventHeader, Name), sizeof(EventHeader::Name)}

constexpr ViewField kHeaderFields[] = {
    NF_HFIELD("_CM", Mode),     NF_HFIELD("_C", C),         NF_HFIELD("_T", EventType),
    NF_HFIELD("_COF", COF),     NF_HFIELD("VVal1", VVal1),  NF_HFIELD("VVal2", VVal2),
    NF_HFIELD("VVal3", VVal3),  NF_HFIELD("VVal4", VVal4),  NF_HFIELD("VVal5", VVal5),
    NF_HFIELD("VVal6", VVal6),  NF_HFIELD("VVal7", VVal7),  NF_HFIELD("UVL1", UVL1),
    NF_HFIELD("GrInd", GrInd),  NF_HFIELD("Probab", Probab),
};
static_assert(ViewMatchesTable(kHeaderKeys, kHeaderFields));

// Builds a named field array for the view and asserts on it. The view's name is passed in full
// although V already stands for it, because operands of ## are not expanded: passing V would name
// each array kVFields, and the second one would clash.
#define NF_CHECK(type, View, ...)                                        \
  constexpr ViewField k##View##Fields[] = {__VA_ARGS__};                 \
  static_assert(ViewMatchesTable(type, k##View##Fields), #View " and the key table differ")

// V is looked up where F is used, not here, so one F serves all the views. V must be defined as
// the right view before each check and undefined after it, or the next definition would conflict.
#define F(Name) NF_FIELD(V, Name)

#define V PlacementView
// P0 takes byte 57, the first one after the header. The sets that follow are 26 bytes apart: P1 at
// 58, P2 at 84, P3 at 110 and P4 at 136.
NF_CHECK(0, PlacementView, F(P0), F(P1), F(P2), F(P3), F(P4), F(P5), F(P6));
#undef V
#define V MotionView
NF_CHECK(1, MotionView, F(V0), F(V1), F(V2), F(V3), F(V4), F(V5));
#undef V
#define V AspectView
// A11 is a filter between bytes 84 and 136, twice the room of a set. Widening a filter or a set
// would shift the fields behind it, here and in the other types that use one.
NF_CHECK(2, AspectView, F(A0), F(A1), F(A11), F(A2), F(A3), F(A4), F(A44), F(A5), F(A6), F(V7), F(A8), F(A9),
         F(A55));
#undef V
#define V MidpointView
NF_CHECK(3, MidpointView, F(M0), F(M1), F(M2), F(M3), F(M4), F(M5), F(M6), F(M7), F(M8));
#undef V
#define V DegreeWindowView
NF_CHECK(4, DegreeWindowView, F(C0), F(C1), F(C2), F(C3), F(C4), F(C5));
#undef V
#define V SpeedRangeView
NF_CHECK(5, SpeedRangeView, F(V1), F(V2), F(V3), F(V4), F(V5), F(V6));
#undef V
#define V DifferenceSpeedRangeView
NF_CHECK(6, DifferenceSpeedRangeView, F(D1), F(D2), F(D3), F(D4), F(D5), F(D6), F(D7));
#undef V
#define V PhaseSectorView
// F0 defaults to 1 and F3 to the members 1, 2 and 3, so a section without these keys still gets
// values for them.
NF_CHECK(7, PhaseSectorView, F(F0), F(F1), F(F2), F(F3));
#undef V
#define V AngleCombinationView
NF_CHECK(8, AngleCombinationView, F(AN1), F(AN2), F(AN3), F(AN4), F(AN5), F(AN6), F(AN61), F(AN7), F(AN8));
#undef V
#define V OrbitalPointView
NF_CHECK(9, OrbitalPointView, F(O1), F(O2), F(O3), F(O4));
#undef V
#define V AspectFigureView
// F1, F2 and F3 also exist in type 7, with other offsets or kinds. The check keeps them apart
// because it skips rows of another type before it compares names.
NF_CHECK(10, AspectFigureView, F(F1), F(F2), F(F2A), F(F3), F(F4), F(F5), F(F6), F(F7));
#undef V
#define V LeftRightView
NF_CHECK(11, LeftRightView, F(LR1), F(LR2), F(LR3), F(LR4), F(LR5), F(LR6));
#undef V
#define V BetweenView
NF_CHECK(12, BetweenView, F(BT1), F(BT2), F(BT3), F(BT4), F(BT5), F(BT6));
#undef V
#define V SeparationView
NF_CHECK(13, SeparationView, F(CT0), F(CT1), F(CT2), F(CT3), F(CT4), F(CT5), F(CT6));
#undef V
#define V CalendarView
// DAY5 and DAY6 are four-byte integers at 136 and 140. Without their keys they become 0 and 59,
// while the three sets in front of them use kNone.
NF_CHECK(14, CalendarView, F(DAY1), F(DAY2), F(DAY3), F(DAY4), F(DAY5), F(DAY6));
#undef V
#define V VoidOfCourseView
// The default of VC1 leaves out member 1: bits 0 and 2 to 9 give 1023 - 2 = 1021. The default of
// VC2, members 1 to 5, gives 62.
NF_CHECK(15, VoidOfCourseView, F(VC0), F(VC1), F(VC2));
#undef V
#define V CompositePointView
// The numbers in the names do not give the order: PT100 lies at 65, between PT65 and PT7. It and
// PT10 have fixed defaults, 0 and 4, whereas the other keys of this type keep the current value.
NF_CHECK(16, CompositePointView, F(PT1), F(PT2), F(PT3), F(PT35), F(PT4), F(PT5), F(PT6), F(PT65), F(PT100),
         F(PT7), F(PT8), F(PT9), F(PT10), F(PT11), F(PT12));
#undef V
#define V NextBodyAheadView
NF_CHECK(17, NextBodyAheadView, F(FPB1), F(FPB2), F(FPB3));
#undef V
#define V InterceptedView
// IPL4 and IPL5 come first in the record, at 57 and 58, ahead of IPL1 at 84. The expander fills
// its single event in this same order.
NF_CHECK(18, InterceptedView, F(IPL4), F(IPL5), F(IPL1), F(IPL2), F(IPL3));
#undef V
#define V SignRulerView
NF_CHECK(19, SignRulerView, F(ZR1), F(ZR2), F(ZR3));
#undef V
#define V HouseRulerView
NF_CHECK(20, HouseRulerView, F(HR1), F(HR2), F(HR3));
#undef V
#define V RelationView
NF_CHECK(21, RelationView, F(RS1), F(RS1A), F(RS2), F(RS3), F(RS4), F(RS5), F(RS6), F(RS7), F(RS8), F(RS9),
         F(RS10));
#undef V
#define V LetterGroupView
// MM3 has 16 bytes, from 59 up to MM4 at 75, which is room for a length byte and 15 characters.
NF_CHECK(22, LetterGroupView, F(MM1), F(MM2), F(MM3), F(MM4), F(MM5));
#undef V
#define V HarmonicClusterView
NF_CHECK(23, HarmonicClusterView, F(IS1), F(IS2), F(IS3), F(IS4), F(IS5), F(IS6), F(IS7));
#undef V
#define V DignityView
NF_CHECK(24, DignityView, F(PD1), F(PD2), F(PD3), F(PD4));
#undef V
#define V MoonNextAspectView
// MA4, the filter, is the one key of this type that does not keep the current value when it is
// absent.
NF_CHECK(25, MoonNextAspectView, F(MA1), F(MA2), F(MA3), F(MA3A), F(MA4), F(MA5));
#undef V
#define V ExtraBodyAspectView
// ATA2 is by far the largest field here, from 58 up to 338. Its length is tied to the slot count
// that the expander scans, so both have to change together.
NF_CHECK(26, ExtraBodyAspectView, F(ATA1), F(ATA2), F(ATA3), F(ATA4), F(ATA5), F(ATA6));
#undef V
#define V SharedSignHouseView
NF_CHECK(27, SharedSignHouseView, F(ZA1), F(ZA2), F(ZA3), F(ZA4), F(ZA5), F(ZA6), F(ZA7), F(ZA8), F(ZA9));
#undef V
#define V AgeWindowView
// The numbering passes from 27 to 29 because type 28 has no keys and thus no view to compare.
NF_CHECK(29, AgeWindowView, F(TST1), F(TST2), F(TST3));
#undef V
#define V NumericIndicatorView
NF_CHECK(30, NumericIndicatorView, F(NEV1), F(NEV2), F(NEV3), F(NEV4), F(NEV5), F(NEV6), F(NEV7), F(NEV8),
         F(NEV9));
#undef V
#define V NumericAngleView
NF_CHECK(31, NumericAngleView, F(NUMANGL1), F(NUMANGL2), F(NUMANGL3), F(NUMANGL4), F(NUMANGL5), F(NUMANGL6),
         F(NUMANGL7), F(NUMANGL8), F(NUMANGL9));
#undef V
#define V PlanetaryHourView
// The fields are listed in table order, not byte order. That makes no difference to the check,
// which looks them up by name.
NF_CHECK(32, PlanetaryHourView, F(PL_HOURS1), F(PL_HOURS2), F(PL_HOURS3));
#undef V
#define V PairSeriesView
NF_CHECK(33, PairSeriesView, F(METR1), F(METR11), F(METR2), F(METR3), F(METR4), F(METR5));
#undef V
#define V PriceBarView
NF_CHECK(34, PriceBarView, F(PRICE0), F(PRICE2), F(PRICE3), F(PRICE5));
#undef V
#define V PriceDateView
// The three prices lie 17 bytes apart, at 61, 78 and 95, and PRICE8 follows at 112. PRICE8 and
// PRICE9 default to -1, a value that differs from the 0 used for PRICE10.
NF_CHECK(35, PriceDateView, F(PRICE1), F(PRICE3), F(PRICE5), F(PRICE7), F(PRICE8), F(PRICE9), F(PRICE10));
#undef V
#define V PricePatternView
// PRICE_1_1 to PRICE_1_10 fill the consecutive bytes 65 to 74, and they are the rows that carry
// the PricePattern step.
NF_CHECK(36, PricePatternView, F(PRICE1), F(PRICE2), F(PRICE3), F(PRICE4), F(PRICE5), F(PRICE6), F(PRICE7),
         F(PRICE8), F(PRICE_1_1), F(PRICE_1_2), F(PRICE_1_3), F(PRICE_1_4), F(PRICE_1_5), F(PRICE_1_6),
         F(PRICE_1_7), F(PRICE_1_8), F(PRICE_1_9), F(PRICE_1_10));
#undef V
#define V PriceMonthView
NF_CHECK(37, PriceMonthView, F(PR_M0), F(PR_M1), F(PR_M2));
#undef V
#define V BeforeAfterView
NF_CHECK(39, BeforeAfterView, F(IMPORTANT_T1), F(IMPORTANT_T2));
#undef V
#define V CycleView
NF_CHECK(40, CycleView, F(INTERACT_1), F(INTERACT_2), F(INTERACT_3), F(INTERACT_4));
#undef V
#define V UserWaveView
// With a single key there is nothing it could overlap within its type, so its length is limited by
// the record-size test alone.
NF_CHECK(41, UserWaveView, F(UWAVE));
#undef V
#define V DegreeRulerView
NF_CHECK(42, DegreeRulerView, F(U_R_1), F(U_R_2), F(U_R_3), F(U_R_4), F(U_R_5), F(U_R_6));
#undef V

#undef F
#undef NF_CHECK
#undef NF_FIELD
#undef NF_HFIELD

// Types 28 and 38 have no keys, and no key names a type above 42.
constexpr bool KeylessTypes() {
  for (const KeySpec& k : kKeys) {
    // Header rows are exempt from the upper limit because their marker is not an event type.
    // Adding a type above 42 means raising this limit as well as adding its rows and its view
    // check.
    if (k.Type == 28 || k.Type == 38 || (k.Type > 42 && k.Type != kHeaderKeys)) return false;
  }
  return true;
}
static_assert(KeylessTypes());

}  // namespace

// Returns a view of the static table without copying it, so the span stays valid for the whole run
// of the program. It covers the header and all types together; a reader must pick the rows by
// Type.
std::span<const KeySpec> EventKeys() { return kKeys; }

}  // namespace natalfit::events
