/*
 * Feeds short INI texts to ReadEventDefinition and checks the bytes it leaves in the event record.
 * ReadAll sends the sections of a text through one record in file order, and the tests then read
 * fields back by byte offset or through a typed view. The record is not cleared between sections,
 * so its content depends on their order and on the keys each one omits; the carry-over tests pin
 * that down. The last part checks the key table and, on records built in memory, which definitions
 * IsSingleObjectDefinition accepts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "events/event_definition.h"
#include "events/event_definition_reader.h"
#include "events/event_keys.h"
#include "tests/events/ini_fixture.h"

namespace natalfit::events {
namespace {

using testing::WriteFile;

struct SectionResult {
  std::string Name;
  bool Accepted;
  std::string Title;
  // Stays at the -1 set by ReadAll for a section without _H, and is kUndefined for an event
  // without WEIGHT.
  double Weight;
};

// Reads every section in file order through one record, as the model list does.
struct ModelRead {
  // The record as the last section left it, so bytes of an earlier section show only where no
  // later one wrote.
  EventDefinition Def;
  std::vector<SectionResult> Sections;
};

// The start argument supplies the bytes present before the first section. The object numbering
// comes from nObjMod alone; an NObjMod key in the text is not looked up here.
ModelRead ReadAll(const std::string& text, int nObjMod = 0, const EventDefinition& start = {}) {
  const TSpecIniFile ini(WriteFile("model", text));
  ModelRead r{start, {}};
  for (const std::string& name : ini.ReadSections()) {
    double weight = -1, orbProp = -1, orbShift = -1;
    std::string title;
    const bool ok = ReadEventDefinition(r.Def, weight, ini, name, title, orbProp, orbShift, nObjMod);
    r.Sections.push_back({name, ok, title, weight});
  }
  return r;
}

template <typename T>
T At(const EventDefinition& d, std::size_t offset) {
  // Copying avoids a misaligned read, since fields follow each other without padding at offsets
  // such as 57 or 61. T must be trivially copyable, and offset plus its size must stay inside
  // Bytes, as nothing checks it here. A PointSet takes 26 bytes, enough for members 0 to 207.
  T v;
  std::memcpy(&v, d.Bytes.data() + offset, sizeof v);
  return v;
}

PointSet SetAt(const EventDefinition& d, std::size_t offset) { return At<PointSet>(d, offset); }

// ---- value kinds, defaults and post-processing, one section each --------------------------------

struct KindCase {
  const char* Name;
  const char* Section;  // the body of section [E]
  std::function<void(const EventDefinition&)> Check;
  bool Accepted = true;
};

class ReaderKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(ReaderKinds, StoresTheValueAsTheTableSays) {
  const KindCase& c = GetParam();
  // Without the _H line the section would not count as an event and none of its keys would be
  // read.
  const ModelRead r = ReadAll(std::string("[E]\n_H=x\n") + c.Section);
  ASSERT_EQ(r.Sections.size(), 1u);
  EXPECT_EQ(r.Sections[0].Accepted, c.Accepted);
  // Rejected cases are checked too, because a rejection leaves the bytes read so far in the
  // record.
  c.Check(r.Def);
}

UserWave StoredWave(const EventDefinition& d) { return At<UserWave>(d, 57); }

// Offsets count from the start of the whole record, and the fields of the event type begin at byte
// 57. Each case starts from a new record, so an absent key shows its default or the initial bytes.
// A group index outside 0 to 49999 becomes 0 rather than the nearest limit: 49999 is kept, 50000
// and -1 are not.
const KindCase kKindCases[] = {
    {"ByteKeepsLow8Bits", "_T=0\nP0=300\nP4=-1\n",
     [](const EventDefinition& d) {
       // 300 is 256 + 44, so 44 remains; -1 leaves all eight bits set.
       EXPECT_EQ(d.Bytes[57], 44);
       EXPECT_EQ(d.Bytes[136], 255);
     }},
    {"HexIntegers", "_T=0\nP5=$1F\nP6=0x10\n",
     [](const EventDefinition& d) {
       EXPECT_EQ(d.Bytes[137], 0x1F);
       EXPECT_EQ(d.Bytes[138], 0x10);
     }},
    {"BadIntegerGivesDefault", "_T=2\nA9=abc\n", [](const EventDefinition& d) { EXPECT_EQ(d.Bytes[252], 1); }},
    {"SmallSetsPackLowBits", "_T=1\nV2=0 2 5\nV3=1,2\nV4=7\n",
     [](const EventDefinition& d) {
       // Members 0 and 2 give 1 + 4 = 5, and member 5 is dropped. In V3 just member 1 is kept, as
       // 2, and the 7 in V4 leaves nothing.
       EXPECT_EQ(d.Bytes[84], 5);
       EXPECT_EQ(d.Bytes[85], 2);
       EXPECT_EQ(d.Bytes[86], 0);
     }},
    {"SetDefaultsAndRealDefaults", "_T=7\n",
     [](const EventDefinition& d) {
       EXPECT_EQ(d.Bytes[57], 1);  // F0 default 1
       EXPECT_EQ(SetAt(d, 85), (PointSet{1, 2, 3}));
       EXPECT_TRUE(SetAt(d, 59).Empty());
     }},
    {"VoidOfCourseDefaults", "_T=15\n",
     [](const EventDefinition& d) {
       EXPECT_EQ(d.Bytes[57], 1);
       EXPECT_EQ(SetAt(d, 58), (PointSet{0, 2, 3, 4, 5, 6, 7, 8, 9}));
       EXPECT_EQ(SetAt(d, 84), (PointSet{1, 2, 3, 4, 5}));
     }},
    {"RealsWithEitherSeparator", "_T=2\nA6=2,5\n", [](const EventDefinition& d) { EXPECT_EQ(At<double>(d, 242), 2.5); }},
    {"RealDefault", "_T=2\n", [](const EventDefinition& d) { EXPECT_EQ(At<double>(d, 242), 1.0); }},
    {"Int32Field", "_T=14\nDAY5=-70000\n",
     [](const EventDefinition& d) {
       EXPECT_EQ(At<std::int32_t>(d, 136), -70000);
       EXPECT_EQ(At<std::int32_t>(d, 140), 59);
     }},
    {"FilterText", "_T=2\nA11=,3*,14*,201*\n",
     [](const EventDefinition& d) {
       const auto f = At<ObjectFilter>(d, 84);
       EXPECT_TRUE(f.Signs.Has(3));
       EXPECT_TRUE(f.Houses.Has(2));
       EXPECT_EQ(f.Motion, 1);
       EXPECT_FALSE(FilterNotEmpty(At<ObjectFilter>(d, 189)));
     }},
    {"PriceText", "_T=34\nPRICE3=2;;5\nPRICE0=7\nPRICE5=-3\n",
     [](const EventDefinition& d) {
       const auto p = At<PriceParam>(d, 66);
       EXPECT_EQ(p.Kind, 2);
       // Packed fields are copied out first: the assertions bind their arguments to references.
       EXPECT_EQ(double{p.Value}, 5.0);
       EXPECT_EQ(std::int32_t{p.A}, 1);
       EXPECT_EQ(std::int32_t{p.B}, 2);
       EXPECT_EQ(At<std::int32_t>(d, 57), 7);
       EXPECT_EQ(At<std::int32_t>(d, 62), -3);
     }},
    {"PriceDefaults", "_T=35\n",
     [](const EventDefinition& d) {
       // Three packed parameters of 17 bytes follow each other: 61 + 17 = 78 and 78 + 17 = 95. The
       // last one ends where the integer at 112 begins.
       for (std::size_t off : {61u, 78u, 95u}) {
         const auto p = At<PriceParam>(d, off);
         EXPECT_EQ(p.Kind, 0);
         EXPECT_EQ(double{p.Value}, 1.0);
       }
       EXPECT_EQ(At<std::int32_t>(d, 112), -1);
       EXPECT_EQ(At<std::int32_t>(d, 116), -1);
     }},
    {"AbsentWaveIsTheDefaultWave", "_T=41\n",
     [](const EventDefinition& d) {
       const UserWave w = StoredWave(d);
       const UserWave def = DefaultWave();
       EXPECT_EQ(std::memcmp(&w, &def, sizeof w), 0);
     }},
    {"TextCutTo15", "_T=22\nMM3=ABCDEFGHIJKLMNOPQRST\n",
     [](const EventDefinition& d) {
       // Byte 59 holds the length and the characters start at 60, so the field ends at byte 74.
       // The 20 letters are cut to 15.
       EXPECT_EQ(d.Bytes[59], 15);
       EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.Bytes.data() + 60), 15), "ABCDEFGHIJKLMNO");
     }},
    {"IntegersList", "_T=26\nATA2=5 0 7\n",
     [](const EventDefinition& d) {
       // The zero in the middle keeps its place instead of closing the gap, and the entry behind
       // the last number is 0.
       EXPECT_EQ(At<std::int32_t>(d, 58), 5);
       EXPECT_EQ(At<std::int32_t>(d, 62), 0);
       EXPECT_EQ(At<std::int32_t>(d, 66), 7);
       EXPECT_EQ(At<std::int32_t>(d, 70), 0);
     }},
    {"PricePatternOneKeyForAll", "_T=36\nPRICE8=1\nPRICE_1_1=5\nPRICE_1_2=9\n",
     [](const EventDefinition& d) {
       EXPECT_EQ(d.Bytes[64], 1);
       // With PRICE8 = 1 the value of PRICE_1_1 goes to all ten bytes from 65 to 74, and the 9 of
       // PRICE_1_2 is not used.
       for (int b = 65; b <= 74; ++b) EXPECT_EQ(d.Bytes[b], 5) << b;
     }},
    {"PricePatternOwnKeys", "_T=36\nPRICE8=0\nPRICE_1_1=5\nPRICE_1_10=-2\n",
     [](const EventDefinition& d) {
       // With PRICE8 = 0 each byte has its own key, and the absent PRICE_1_2 gives 0. PRICE_1_10
       // lies at 65 + 9 = 74 as a signed byte.
       EXPECT_EQ(d.Bytes[65], 5);
       EXPECT_EQ(d.Bytes[66], 0);
       EXPECT_EQ(static_cast<std::int8_t>(d.Bytes[74]), -2);
     }},
    {"GroupIndexKept", "GrInd=49999\n",
     [](const EventDefinition& d) { EXPECT_EQ(std::int32_t{d.Header().GrInd}, 49999); }},
    {"GroupIndexClampedHigh", "GrInd=50000\n",
     [](const EventDefinition& d) { EXPECT_EQ(std::int32_t{d.Header().GrInd}, 0); }},
    {"GroupIndexClampedLow", "GrInd=-1\n",
     [](const EventDefinition& d) { EXPECT_EQ(std::int32_t{d.Header().GrInd}, 0); }},
    {"HeaderDefaults", "",
     [](const EventDefinition& d) {
       const EventHeader h = d.Header();
       EXPECT_EQ(std::int32_t{h.COF}, 100);
       EXPECT_EQ(h.UVL1, 1);
       EXPECT_EQ(double{h.Probab}, 0.0);
       EXPECT_EQ(h.EventType, 0);
     }},
    {"HeaderKeys", "_CM=1\n_C=-4\n_COF=7\nVVal7=12\nUVL1=0\nProbab=0.25\n",
     [](const EventDefinition& d) {
       const EventHeader h = d.Header();
       EXPECT_EQ(h.Mode, 1);
       EXPECT_EQ(std::int32_t{h.C}, -4);
       EXPECT_EQ(std::int32_t{h.COF}, 7);
       EXPECT_EQ(std::int32_t{h.VVal7}, 12);
       EXPECT_EQ(h.UVL1, 0);
       EXPECT_EQ(double{h.Probab}, 0.25);
     }},
    {"TypeAbove42KeepsOnlyTheHeader", "_T=300\nP0=9\n",
     [](const EventDefinition& d) {
       // The type is stored in one byte: 300 - 256 = 44. No keys belong to 44, so P0 is not read.
       EXPECT_EQ(d.EventType(), 44);
       EXPECT_EQ(d.Bytes[57], 0);
     }},
    {"Reserved28ReadsNoKeys", "_T=28\nP0=9\n", [](const EventDefinition& d) { EXPECT_EQ(d.Bytes[57], 0); }},
    {"Reserved38ReadsNoKeys", "_T=38\nP0=9\n", [](const EventDefinition& d) { EXPECT_EQ(d.Bytes[57], 0); }},
    {"KeysMatchWithoutCase", "_t=4\nc1=18\nC2=1 5 9\nc5=10.5\n",
     [](const EventDefinition& d) {
       EXPECT_EQ(d.EventType(), 4);
       EXPECT_EQ(SetAt(d, 58), (PointSet{18}));
       EXPECT_EQ(SetAt(d, 84), (PointSet{1, 5, 9}));
       EXPECT_EQ(At<double>(d, 119), 10.5);
     }},
    {"PlanetaryHourReadsTheSetFirst", "_T=32\nPL_HOURS1=0 3\n",
     [](const EventDefinition& d) {
       EXPECT_EQ(SetAt(d, 59), (PointSet{0, 3}));
       EXPECT_EQ(d.Bytes[57], 0);
       EXPECT_EQ(d.Bytes[58], 1);
     }},
    {"CompositePointWithoutObjectsIsRejected", "_T=16\nPT1=3\n",
     [](const EventDefinition& d) {
       EXPECT_EQ(d.Bytes[57], 3);
       EXPECT_EQ(At<double>(d, 65), 0.0);  // read before PT8 rejects
     },
     false},
    {"ObjectKey255Rejects", "_T=6\nD1=1\nD2=255\nD3=4\n",
     [](const EventDefinition& d) {
       // Reading stops at the 255, but D1 and the 255 itself stay written.
       EXPECT_EQ(d.Bytes[57], 1);
       EXPECT_EQ(d.Bytes[58], 255);
       EXPECT_TRUE(SetAt(d, 59).Empty());  // not read
     },
     false},
    {"ObjectKeyAbove39IsAccepted", "_T=11\nLR4=200\n", [](const EventDefinition& d) { EXPECT_EQ(d.Bytes[85], 200); }},
};

INSTANTIATE_TEST_SUITE_P(Keys, ReaderKinds, ::testing::ValuesIn(kKindCases),
                         [](const auto& p) { return std::string(p.param.Name); });

// ---- a small model file with every key of the "current" types written out -------------------------

TEST(ReaderModel, SampleModelSections) {
  const ModelRead r = ReadAll(
      "[OPTIONS]\nNObjMod=0\nHEADER=Fixture model A\n\n"
      "; natal Sun or Moon in Aries or Leo\n"
      "[E1]\n_H=Sun or Moon in Aries/Leo\n_T=0\n_CM=0\nWEIGHT=1\nP0=0\nP1=0 1\nP3=1 5\nP4=0\nP5=0\nP6=0\n\n"
      "[E2]\n_H=Sun-Moon 0/90/180\n_T=2\n_CM=0\nA0=0\nA1=0\nA2=1 3 5\nA3=0\nA4=1\nA6=8.0\nV7=0\nA8=0\nA9=1\nA55=0\n\n"
      "[E3]\n_H=Mercury retrograde\n_T=1\n_CM=0\nV0=0\nV1=2\nV4=1\nV5=0\n\n"
      "[Note]\ncomment=not an event\n\n"
      "[E4]\n_H=Asc early fire\n_T=4\n_CM=0\nC0=0\nC1=18\nC2=1 5 9\nC3=0\nC4=0\nC5=10\n\n"
      "[E5]\n_H=Mars in own sign\n_T=24\n_CM=0\nPD1=0\nPD2=0\nPD3=0\nPD4=4\n");
  std::vector<bool> accepted;
  for (const SectionResult& s : r.Sections) accepted.push_back(s.Accepted);
  // OPTIONS and Note are refused because they have no _H. Results keep the file order, so index 6
  // is E5.
  EXPECT_EQ(accepted, (std::vector<bool>{false, true, true, true, false, true, true}));
  EXPECT_EQ(r.Sections[1].Weight, 1.0);
  EXPECT_EQ(r.Sections[2].Weight, kUndefined);
  EXPECT_EQ(r.Sections[6].Title, "Mars in own sign");
  const auto v = r.Def.View<DignityView>();
  EXPECT_EQ(v.PD1, 0);
  EXPECT_EQ(v.PD4, (PointSet{4}));
  // Written before: E4's C5 (10.0) still lies in bytes 119..126.
  EXPECT_EQ(At<double>(r.Def, 119), 10.0);
}

// ---- the object numbering of older files --------------------------------------------------------

TEST(ReaderNumbering, OlderNumberingMapsObjectsAndSets) {
  // Numbering 1 moves 40 and 59 down by 20, to 20 and 39, while 20 and 60 have no counterpart. A
  // set member without one simply vanishes, but a single object becomes 255 and rejects its
  // section, as D2 of B shows.
  const ModelRead r = ReadAll("[A]\n_H=a\n_T=6\nD2=40\nD3=0 20 40 59 60\n[B]\n_H=b\n_T=6\nD2=20\nD3=1\n", 1);
  ASSERT_EQ(r.Sections.size(), 2u);
  EXPECT_TRUE(r.Sections[0].Accepted);
  EXPECT_FALSE(r.Sections[1].Accepted);
  EXPECT_EQ(r.Def.Bytes[58], 255);            // B's D2 dropped
  EXPECT_EQ(SetAt(r.Def, 59), (PointSet{0, 20, 39}));  // A's D3: 20 dropped, 40 -> 20, 59 -> 39; B never read D3
}

TEST(ReaderNumbering, CurrentNumberingKeepsSetsButDropsMembersAbove200) {
  const ModelRead r = ReadAll("[A]\n_H=a\n_T=0\nP1=0 40 201 207\nP2=201\n", 0);
  EXPECT_EQ(SetAt(r.Def, 58), (PointSet{0, 40}));
  EXPECT_EQ(SetAt(r.Def, 84), (PointSet{201}));  // P2 is not renumbered
}

// ---- one record through the whole file ----------------------------------------------------------

TEST(ReaderCarryOver, OmittedCurrentKeyTakesBytesOfAnEarlierSectionOfAnotherType) {
  // FPB1 shares byte 57 with P0 of type 0, so the 1 read for S1 is taken as FPB1 in S2.
  const ModelRead r = ReadAll("[S1]\n_H=one\n_T=0\nP0=1\n[S2]\n_H=two\n_T=17\nFPB2=3\nFPB3=4\n");
  ASSERT_EQ(r.Sections.size(), 2u);
  EXPECT_TRUE(r.Sections[1].Accepted);
  const auto v = r.Def.View<NextBodyAheadView>();
  EXPECT_EQ(v.FPB1, 1);
  EXPECT_EQ(v.FPB2, 3);
}

// A rejection undoes no writes, so one refused section can cause the next to be refused as well.
TEST(ReaderCarryOver, RejectedSectionLeavesItsBytesForTheNext) {
  // R writes D1 = 3 and D2 = 255 before it is rejected; N (type 17) omits every key, so its
  // FPB1 and FPB2 are R's bytes, and the 255 rejects N in turn.
  const ModelRead r = ReadAll("[R]\n_H=r\n_T=6\nD1=3\nD2=255\n[N]\n_H=n\n_T=17\n");
  ASSERT_EQ(r.Sections.size(), 2u);
  EXPECT_FALSE(r.Sections[0].Accepted);
  EXPECT_FALSE(r.Sections[1].Accepted);
  EXPECT_EQ(r.Def.Bytes[57], 3);
  EXPECT_EQ(r.Def.Bytes[58], 255);
}

// A composite point without PT8 is rejected on a new record. Here the bytes left by S1 make the
// set non-empty, and the section passes.
TEST(ReaderCarryOver, CompositePointTakesEarlierSetBytesAsItsObjects) {
  // Type 0's P3 lies on bytes 110..135, which hold PT8 (99..124) partly; section 2 omits PT8.
  const ModelRead r = ReadAll("[S1]\n_H=a\n_T=0\nP3=0 1 2\n[S2]\n_H=b\n_T=16\nPT1=0\nPT2=1\nPT3=2\nPT35=3\n");
  ASSERT_EQ(r.Sections.size(), 2u);
  EXPECT_TRUE(r.Sections[1].Accepted);
  // P3 {0,1,2} is byte 110 = 0x07; in PT8 (from byte 99) that is members 88, 89, 90.
  EXPECT_EQ(SetAt(r.Def, 99), (PointSet{88, 89, 90}));
}

TEST(ReaderCarryOver, TextKeyKeepsTheBytesAfterTheText) {
  EventDefinition start;
  std::memset(start.Bytes.data() + 59, 'Z', 16);
  start.Bytes[59] = 3;
  const ModelRead r = ReadAll("[E]\n_H=x\n_T=22\nMM3=AB\n", 0, start);
  EXPECT_EQ(r.Def.Bytes[59], 2);
  EXPECT_EQ(r.Def.Bytes[60], 'A');
  // Only the length and the two letters are written. Users of the field must go by the length, as
  // bytes 62 to 74 still hold the older text.
  EXPECT_EQ(r.Def.Bytes[62], 'Z');
  EXPECT_EQ(r.Def.Bytes[74], 'Z');
}

TEST(ReaderCarryOver, OmittedTextKeyKeepsTheCurrentText) {
  const ModelRead r = ReadAll("[A]\n_H=a\n_T=22\nMM3=ABC\n[B]\n_H=b\n_T=22\n");
  EXPECT_EQ(r.Def.Bytes[59], 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.Def.Bytes.data() + 60), 3), "ABC");
}

TEST(ReaderTitle, SectionWithoutHeaderIsNoEventAndChangesNothing) {
  EventDefinition def;
  def.Bytes.fill(0xAB);
  const EventDefinition before = def;
  // The _H of Same equals the text the reader returns for an absent title, so it counts as having
  // none. Missing is not in the file at all and behaves the same way.
  const TSpecIniFile ini(WriteFile("model", "[Note]\ncomment=x\n_T=3\n[Same]\n_H=The string absent\n"));
  for (const char* section : {"Note", "Same", "Missing"}) {
    double weight = 7, orbProp = 8, orbShift = 9;
    std::string title = "old";
    // The title is overwritten even on failure, while the weight, both orb values and the record
    // keep what the caller had put in.
    EXPECT_FALSE(ReadEventDefinition(def, weight, ini, section, title, orbProp, orbShift, 0));
    EXPECT_EQ(title, "The string absent");
    EXPECT_EQ(weight, 7);
    EXPECT_EQ(orbProp, 8);
    EXPECT_EQ(orbShift, 9);
    EXPECT_EQ(def.Bytes, before.Bytes);
  }
}

TEST(ReaderTitle, WeightAndOrbsReadAsRealsWithUndefinedDefault) {
  const TSpecIniFile ini(WriteFile("model", "[A]\n_H=Title A\nWEIGHT=2,5\nOrb_Prop=x\n"));
  EventDefinition def;
  double weight = 0, orbProp = 0, orbShift = 0;
  std::string title;
  // Section names match without case, as "a" finds [A]. Orb_Prop holds no number and Orb_Shift is
  // absent; both give kUndefined.
  EXPECT_TRUE(ReadEventDefinition(def, weight, ini, "a", title, orbProp, orbShift, 0));
  EXPECT_EQ(title, "Title A");
  EXPECT_EQ(weight, 2.5);
  EXPECT_EQ(orbProp, kUndefined);
  EXPECT_EQ(orbShift, kUndefined);
}

TEST(ReaderTitle, WaveTextKeepsItsControlBytes) {
  UserWave w = DefaultWave();
  w.Mode = 1;
  // The fractions used here are exact in binary, so the round trip through FormatWave and the
  // reader can be compared without a tolerance.
  w.Period = 12.5;
  w.Coef3 = -7;
  w.Obj3 = 5;
  w.Harmonics[2] = {0.5f, -0.25f, 3.0f};
  const ModelRead r = ReadAll("[W]\n_H=w\n_T=41\nUWAVE=" + FormatWave(w) + "\n");
  const UserWave got = StoredWave(r.Def);
  EXPECT_EQ(got.Mode, 1);
  EXPECT_EQ(double{got.Period}, 12.5);
  EXPECT_EQ(got.Coef3, -7);
  EXPECT_EQ(got.Obj3, 5);
  EXPECT_EQ(float{got.Harmonics[2].B}, -0.25f);
  EXPECT_EQ(float{got.Harmonics[2].F}, 3.0f);
}

// ---- the key table ------------------------------------------------------------------------------

TEST(EventKeyTable, EveryTypeButTheReservedOnesHasKeys) {
  std::vector<int> keys(kEventTypeCount, 0);
  for (const KeySpec& k : EventKeys()) {
    if (k.Type != kHeaderKeys) ++keys[k.Type];
  }
  for (int t = 0; t < kEventTypeCount; ++t) {
    // The comparison works both ways: types 28 and 38 must have no key, and each other type at
    // least one.
    EXPECT_EQ(keys[static_cast<std::size_t>(t)] == 0, t == 28 || t == 38) << t;
  }
  EXPECT_EQ(keys[26], 6);
  EXPECT_EQ(keys[36], 18);
}

// ---- single-object definitions ------------------------------------------------------------------

struct SingleObjectCase {
  const char* Name;
  std::function<EventDefinition()> Make;
  bool Expected;
};

template <typename V>
EventDefinition WithView(std::uint8_t type, std::uint8_t mode, std::function<void(V&)> fill) {
  // View hands out a copy, so the changes count only after SetView writes it back. Type and mode
  // are set before fill runs, which sees the other fields as a new record has them. Callers must
  // name V because it cannot be deduced from a lambda.
  EventDefinition d;
  V v = d.View<V>();
  v.H.EventType = type;
  v.H.Mode = mode;
  fill(v);
  d.SetView(v);
  return d;
}

// An aspect, midpoint or angle combination in mode 0 qualifies when each of its object sets holds
// exactly one member; a second or a missing one fails. An extra-body event needs exactly one
// nonzero item anywhere in ATA2, so -3 at index 69 counts. Cycle and composite point qualify
// without contents, while a placement does not even with one object. Mode 1 fails in both cases
// that try it.
const SingleObjectCase kSingleObjectCases[] = {
    {"AspectOneEach", [] { return WithView<AspectView>(etAspect, 0, [](auto& v) { v.A1 = {0}; v.A4 = {1}; }); }, true},
    {"AspectTwoSecond",
     [] { return WithView<AspectView>(etAspect, 0, [](auto& v) { v.A1 = {0}; v.A4 = {0, 1}; }); }, false},
    {"AspectMemberAbove200NotCounted",
     [] { return WithView<AspectView>(etAspect, 0, [](auto& v) { v.A1 = {0, 205}; v.A4 = {3}; }); }, true},
    {"AspectChangeMode", [] { return WithView<AspectView>(etAspect, 1, [](auto& v) { v.A1 = {0}; v.A4 = {1}; }); }, false},
    {"Midpoint",
     [] { return WithView<MidpointView>(etMidpoint, 0, [](auto& v) { v.M1 = {0}; v.M2 = {1}; v.M5 = {2}; }); }, true},
    {"MidpointEmptyThird",
     [] { return WithView<MidpointView>(etMidpoint, 0, [](auto& v) { v.M1 = {0}; v.M2 = {1}; }); }, false},
    {"AngleCombination",
     [] { return WithView<AngleCombinationView>(etAngleCombination, 0, [](auto& v) { v.AN2 = {4}; v.AN4 = {5}; }); },
     true},
    {"CompositePoint", [] { return WithView<CompositePointView>(etCompositePoint, 0, [](auto&) {}); }, true},
    {"CompositePointChangeMode", [] { return WithView<CompositePointView>(etCompositePoint, 1, [](auto&) {}); }, false},
    {"ExtraBodyOneItem",
     [] { return WithView<ExtraBodyAspectView>(etExtraBodyAspect, 0, [](auto& v) { v.ATA2[69] = -3; }); }, true},
    {"ExtraBodyTwoItems",
     [] { return WithView<ExtraBodyAspectView>(etExtraBodyAspect, 0, [](auto& v) { v.ATA2[0] = 1; v.ATA2[5] = 2; }); },
     false},
    {"ExtraBodyNoItem", [] { return WithView<ExtraBodyAspectView>(etExtraBodyAspect, 0, [](auto&) {}); }, false},
    {"Cycle", [] { return WithView<CycleView>(etCycle, 0, [](auto&) {}); }, true},
    {"Placement", [] { return WithView<PlacementView>(etPlacement, 0, [](auto& v) { v.P1 = {0}; }); }, false},
};

class SingleObject : public ::testing::TestWithParam<SingleObjectCase> {};

TEST_P(SingleObject, ByType) { EXPECT_EQ(IsSingleObjectDefinition(GetParam().Make()), GetParam().Expected); }

INSTANTIATE_TEST_SUITE_P(Definitions, SingleObject, ::testing::ValuesIn(kSingleObjectCases),
                         [](const auto& p) { return std::string(p.param.Name); });

// The table above expects true for the same record under the default settings; turning the setting
// off reverses the answer.
TEST(SingleObjectSetting, CycleFollowsTheSetting) {
  const EventDefinition d = WithView<CycleView>(etCycle, 0, [](auto&) {});
  Settings settings;
  settings.CycleEventSingleObject = 0;
  EXPECT_FALSE(IsSingleObjectDefinition(d, settings));
}

}  // namespace
}  // namespace natalfit::events
