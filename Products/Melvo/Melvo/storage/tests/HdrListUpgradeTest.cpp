// Bringing loaded records to their current forms: the record upgrades, the relinks, the datum
// pairs and the survey system.

#include <cstring>

#include "HdrListTestSupport.h"

using namespace HdrTest;

namespace {

// The search for the terminator stops at the field's end, because a text may fill its field
// completely.
std::string TextAt(const uint8_t* data, std::size_t at, std::size_t field) {
  const char* p = reinterpret_cast<const char*>(data + at);
  return std::string(p, strnlen(p, field));
}

// The packed integer at 8 is split into three: bit 0 goes to 8, bits 1-7 to 16 and bits 8-15 to
// 20. With 0x1235 the low byte 0x35 gives 1 and 0x35 >> 1 = 0x1A, the high byte 0x12. The seven
// doubles keep their order and move up by 16 bytes, from 16..64 to 32..80.
TEST_F(HdrListTest, OlderTransformationBecomesRecord206) {
  const CRecord old = CRecord(72)
                          .Put<int32_t>(0, 1)
                          .Put<int32_t>(4, 3)
                          .Put<int32_t>(8, 0x1235)  // bit 0 set; bits 1-7: 0x1A; bits 8-15: 0x12
                          .Put<double>(16, 1.5)
                          .Put<double>(24, -2.5)
                          .Put<double>(32, 3.5)
                          .Put<double>(40, 0.1)
                          .Put<double>(48, 0.2)
                          .Put<double>(56, 0.3)
                          .Put<double>(64, 4.5);
  ASSERT_TRUE(Load(CDatabase().Block(1, CHeaderBlock().Older(14, old, 8, 9))));
  EXPECT_EQ(m_list.CountRecords(14), 0);
  int32_t value = 0;
  const uint8_t* t = m_list.FindRecord(206, 1, value);
  ASSERT_NE(t, nullptr);
  // The stored values 8 and 9 do not reach the new record.
  EXPECT_EQ(value, -1);
  EXPECT_EQ(Get<int32_t>(t, 0), 1);
  EXPECT_EQ(Get<int32_t>(t, 4), 3);
  EXPECT_EQ(Get<int32_t>(t, 8), 1);
  EXPECT_EQ(Get<int32_t>(t, 12), 0);
  EXPECT_EQ(Get<int32_t>(t, 16), 0x1A);
  EXPECT_EQ(Get<int32_t>(t, 20), 0x12);
  EXPECT_EQ(Get<int32_t>(t, 24), 0);
  EXPECT_EQ(Get<int32_t>(t, 28), 0);
  const double expected[] = {1.5, -2.5, 3.5, 0.1, 0.2, 0.3, 4.5};
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(Get<double>(t, 32 + 8 * i), expected[i]) << "double " << i;
  // The new transformation gets its datum-pair records.
  EXPECT_EQ(Ids(), (std::vector<int32_t>{206, 188, 246, 247}));
}

// A pair counts once whatever its direction, so 1-3 and 3-1 together get one record each of 188,
// 246 and 247. A record that already exists for the pair is kept with its data and its own order;
// a missing one is made in the order of the first transformation, with zeros behind the two
// numbers.
TEST_F(HdrListTest, DatumPairsFollowTheTransformations) {
  ASSERT_TRUE(Load(Current(CHeaderBlock()
                               .Current(206, Pair(88, 1, 3))
                               .Current(206, Pair(88, 3, 1))
                               .Current(246, Pair(88, 3, 1).Put<double>(32, 7.0)))));
  for (auto [id, length] : {std::pair{188, 40}, std::pair{246, 88}, std::pair{247, 40}}) {
    SCOPED_TRACE(id);
    ASSERT_EQ(m_list.CountRecords(id), 1);
    const uint8_t* r = m_list.FindRecord(id, 1);
    // The 246 came from the file as (3, 1); the other two were made from the first transformation,
    // (1, 3).
    EXPECT_TRUE(id == 246 ? Get<int32_t>(r, 0) == 3 : Get<int32_t>(r, 0) == 1);
    std::vector<uint8_t> rest(r + 8, r + length);
    if (id != 246) {
      EXPECT_EQ(rest, std::vector<uint8_t>(static_cast<std::size_t>(length - 8), 0));
    }
  }
  EXPECT_EQ(Get<double>(m_list.FindDatumShift(1, 3), 32), 7.0);

  // With no transformation at all the pair records are dropped, and the unrelated record 75 stays.
  ASSERT_TRUE(Load(Current(CHeaderBlock()
                               .Current(188, Pair(40, 1, 3))
                               .Current(75, CRecord(20))
                               .Current(246, Pair(88, 1, 3))
                               .Current(247, Pair(40, 1, 3)))));
  EXPECT_EQ(Ids(), std::vector<int32_t>{75});
}

// The first record 129 whose second number is 33 goes behind the other records 129 and gets 1 in
// place of the 33. The contents shift through the slots of that id, so the 75 keeps its place: (5,
// 33), (6, 2), (7, 33) become (6, 2), (7, 33), (5, 1). The later 33 is left as it is.
TEST_F(HdrListTest, TheSurveySystemMovesBehindTheOthers) {
  ASSERT_TRUE(Load(Current(CHeaderBlock()
                               .Current(129, CRecord(8).Put<int32_t>(0, 5).Put<int32_t>(4, 33))
                               .Current(75, CRecord(20))
                               .Current(129, CRecord(8).Put<int32_t>(0, 6).Put<int32_t>(4, 2))
                               .Current(129, CRecord(8).Put<int32_t>(0, 7).Put<int32_t>(4, 33)))));
  EXPECT_EQ(Ids(), (std::vector<int32_t>{129, 75, 129, 129}));
  const std::pair<int32_t, int32_t> expected[] = {{6, 2}, {7, 33}, {5, 1}};
  for (int n = 1; n <= 3; ++n) {
    const uint8_t* r = m_list.FindRecord(129, n);
    EXPECT_EQ(Get<int32_t>(r, 0), expected[n - 1].first) << n;
    EXPECT_EQ(Get<int32_t>(r, 4), expected[n - 1].second) << n;
  }
}

// The moved record takes its value, type and file position along: a lookup by position among the
// records 129 finds the value and type that were stored with the data.
TEST_F(HdrListTest, TheSurveySystemMovesWithItsValueTypeAndPosition) {
  // Laid out by hand: block count 2; block 7 (number, size 0); block 33 (number, size 42) with
  //   offset 20: length 8, type 11, id 129, data (5, 33) at 29..36, value 1 at 37
  //   offset 41: length 8, type 12, id 129, data (6, 2) at 50..57, value 2 at 58
  std::vector<uint8_t> bytes;
  for (int32_t v : {2, 7, 0, 33, 42}) Vyk::LE::Append<int32_t>(bytes, v);
  // Writes the current form by hand: 4 + 1 + 4 bytes of head, 8 of data and 4 of value make 21
  // bytes, so two records fill the 42 of the block.
  const auto record = [&bytes](uint8_t type, int32_t a, int32_t b, int32_t value) {
    Vyk::LE::Append<int32_t>(bytes, 8);
    Vyk::LE::Append<uint8_t>(bytes, type);
    for (int32_t v : {129, a, b, value}) Vyk::LE::Append<int32_t>(bytes, v);
  };
  record(11, 5, 33, 1);
  record(12, 6, 2, 2);
  // The positions expected below hold only for exactly this layout: 20 + 42 bytes.
  ASSERT_EQ(bytes.size(), 62u);
  ASSERT_TRUE(LoadBytes(bytes));

  struct sExpected {
    int32_t first, second, value, position;
    uint8_t type;
  };
  // The positions are those of the values in the file, 20 + 9 + 8 = 37 and 41 + 9 + 8 = 58. After
  // the move they stand in descending order, since each one stays with its data.
  const sExpected expected[] = {{6, 2, 2, 58, 12}, {5, 1, 1, 37, 11}};
  ASSERT_EQ(m_list.GetCount(), 2);
  for (int n = 1; n <= 2; ++n) {
    SCOPED_TRACE(n);
    const sExpected& e = expected[n - 1];
    int32_t value = 0;
    const uint8_t* r = m_list.FindRecord(129, n, value);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Get<int32_t>(r, 0), e.first);
    EXPECT_EQ(Get<int32_t>(r, 4), e.second);
    EXPECT_EQ(value, e.value);
    const Vyk::sHdrEntry& entry = m_list.GetEntry(n - 1);
    // Both ways to a record must lead to the same array: the lookup by id counts from 1, the entry
    // index from 0.
    EXPECT_EQ(entry.data.get(), r);
    EXPECT_EQ(entry.type, e.type);
    EXPECT_EQ(entry.position, e.position);
    EXPECT_EQ(entry.value2, -1);
  }
}

// Whether the upgrade happens depends on the value of the first record 125, not on its data. At -1
// both records 125 give way to a single 215, which holds 0.0 and not the first one's 3.0; at 4
// nothing is touched.
TEST_F(HdrListTest, OlderFloatSettingBecomesRecord215WhenUnset) {
  const CHeaderBlock block = CHeaderBlock().Current(125, CRecord(4).Put<float>(0, 3.0f), 4).Current(125, CRecord(4), 5);
  ASSERT_TRUE(Load(CDatabase().Block(33, block)));  // no block 7: every value is -1
  EXPECT_EQ(m_list.CountRecords(125), 0);
  ASSERT_EQ(m_list.CountRecords(215), 1);
  EXPECT_EQ(Get<float>(m_list.FindRecord(215, 1), 0), 0.0f);

  ASSERT_TRUE(Load(Current(block)));  // values kept: the first is 4
  EXPECT_EQ(m_list.CountRecords(125), 2);
  EXPECT_EQ(m_list.CountRecords(215), 0);
}

// The first integer of record 16 decides what becomes of record 19: 13 turns it into a 20, 12 into
// a 21, and 3 leaves it alone. Degrees, minutes and seconds are joined into one number, and an "s"
// makes it negative, in lower case too: 45 + 0.5 + 0.01 = 45.51 and -(10 + 0.25) = -10.25.
TEST_F(HdrListTest, OlderProjectionParametersFollowTheProjectionKind) {
  const CRecord old = CRecord(88)
                          .Put<int32_t>(0, 45).Put<int32_t>(4, 30).Put<float>(8, 36.0f).Text(12, "N")
                          .Put<int32_t>(16, 10).Put<int32_t>(20, 15).Put<float>(24, 0.0f).Text(28, "s")
                          .Text(32, "Oblique zone")
                          .Put<double>(64, 100.0).Put<double>(72, 200.0).Put<double>(80, 0.9996);
  const double angle1 = 45 + 30 / 60.0 + 36.0 / 3600.0;
  const double angle2 = -(10 + 15 / 60.0);

  ASSERT_TRUE(Load(Current(CHeaderBlock().Current(16, CRecord(80).Put<int32_t>(0, 13)).Current(19, old))));
  EXPECT_EQ(Ids(), (std::vector<int32_t>{16, 20}));
  const uint8_t* r20 = m_list.FindRecord(20, 1);
  EXPECT_EQ(TextAt(r20, 0, 64), "Oblique zone");
  // Computed angles are compared with a small rounding allowance, the copied numbers below
  // exactly.
  EXPECT_DOUBLE_EQ(Get<double>(r20, 64), angle1);
  EXPECT_DOUBLE_EQ(Get<double>(r20, 72), angle2);
  EXPECT_EQ(Get<double>(r20, 80), 100.0);
  EXPECT_EQ(Get<double>(r20, 88), 200.0);
  EXPECT_EQ(Get<double>(r20, 96), 0.9996);

  ASSERT_TRUE(Load(Current(CHeaderBlock().Current(16, CRecord(80).Put<int32_t>(0, 12)).Current(19, old))));
  EXPECT_EQ(Ids(), (std::vector<int32_t>{16, 21}));
  const uint8_t* r21 = m_list.FindRecord(21, 1);
  EXPECT_EQ(TextAt(r21, 0, 32), "Oblique zone");
  // Record 21 has a shorter name field, so its numbers begin at 32, and it stores the first angle
  // times 1000: 45510 here. The second angle is not scaled.
  EXPECT_DOUBLE_EQ(Get<double>(r21, 32), angle1 * 1000.0);
  EXPECT_DOUBLE_EQ(Get<double>(r21, 40), angle2);
  EXPECT_EQ(Get<double>(r21, 48), 100.0);
  EXPECT_EQ(Get<double>(r21, 64), 0.9996);

  ASSERT_TRUE(Load(Current(CHeaderBlock().Current(16, CRecord(80).Put<int32_t>(0, 3)).Current(19, old))));
  EXPECT_EQ(Ids(), (std::vector<int32_t>{16, 19}));
}

// Four codes in the record are looked at, at 24, 296, 600 and 872: 200 becomes 900, 1200 becomes
// 1900, and another code such as 7 stays. A second record 228 keeps its old codes.
TEST_F(HdrListTest, VerticalModelCodesAreRenumberedInTheFirstRecord) {
  const CRecord models = CRecord(1192).Put<int32_t>(24, 200).Put<int32_t>(296, 1200).Put<int32_t>(600, 200).Put<int32_t>(872, 7);
  ASSERT_TRUE(Load(Current(CHeaderBlock().Current(228, models).Current(228, models))));
  const uint8_t* first = m_list.FindRecord(228, 1);
  EXPECT_EQ(Get<int32_t>(first, 24), 900);
  EXPECT_EQ(Get<int32_t>(first, 296), 1900);
  EXPECT_EQ(Get<int32_t>(first, 600), 900);
  EXPECT_EQ(Get<int32_t>(first, 872), 7);
  EXPECT_EQ(Get<int32_t>(m_list.FindRecord(228, 2), 24), 200);
}

// The numbers tie the records together: the 65 has 5 at offset 4, as the records 68 do, and 22 at
// offset 32, as the 201 has at 4. The new record 78 takes 11, 22 and the name from the 201 and 77
// from the 65. The 60 in the 65 and the 3 in the first matching 68 then become 97; the second 68
// keeps its 3.
TEST_F(HdrListTest, NodesOnKind60SystemsAreRelinkedWithoutObservationEvents) {
  const CHeaderBlock block = CHeaderBlock()
                                 .Current(201, CRecord(56).Put<int32_t>(0, 11).Put<int32_t>(4, 22).Text(8, "Gyrocompass north"))
                                 .Current(65, CRecord(104).Put<int32_t>(0, 60).Put<int32_t>(4, 5).Put<int32_t>(32, 22).Put<int32_t>(44, 77))
                                 .Current(68, CRecord(64).Put<int32_t>(0, 3).Put<int32_t>(4, 5))
                                 .Current(68, CRecord(64).Put<int32_t>(0, 3).Put<int32_t>(4, 5));
  ASSERT_TRUE(Load(CDatabase().Block(33, block)));
  ASSERT_EQ(m_list.CountRecords(78), 1);
  const uint8_t* r78 = m_list.FindRecord(78, 1);
  EXPECT_EQ(Get<int32_t>(r78, 0), 0);
  EXPECT_EQ(Get<int32_t>(r78, 4), 11);
  EXPECT_EQ(Get<int32_t>(r78, 8), 22);
  EXPECT_EQ(Get<int32_t>(r78, 12), 77);
  EXPECT_EQ(Get<double>(r78, 16), 0.0);
  EXPECT_EQ(TextAt(r78, 24, 80), "Gyrocompass nort");  // at most 16 characters
  EXPECT_EQ(Get<int32_t>(m_list.FindRecord(65, 1), 0), 97);
  EXPECT_EQ(Get<int32_t>(m_list.FindRecord(68, 1), 0), 97);
  EXPECT_EQ(Get<int32_t>(m_list.FindRecord(68, 2), 0), 3);

  // The same records with a block 7 present: no record 78 is made and the 60 stays.
  ASSERT_TRUE(Load(Current(block)));
  EXPECT_EQ(m_list.CountRecords(78), 0);
  EXPECT_EQ(Get<int32_t>(m_list.FindRecord(65, 1), 0), 60);
}

// Record 207 with number 4 links to 21 and 22, which the records 201 resolve to systems 11 and 12.
// The records 208 and 210 of number 4 are handed to system 11, and a copy of each is made for
// system 12. The 1 written at offset 4 of the 207 marks it as done, so a later load does not
// repeat this.
TEST_F(HdrListTest, OlderSystemDefinitionsAreUpgraded) {
  const CHeaderBlock block = CHeaderBlock()
                                 .Current(201, CRecord(56).Put<int32_t>(0, 11).Put<int32_t>(4, 21))
                                 .Current(201, CRecord(56).Put<int32_t>(0, 12).Put<int32_t>(4, 22))
                                 .Current(197, CRecord(104).Put<int32_t>(0, 11).Put<int32_t>(4, 3))
                                 .Current(197, CRecord(104).Put<int32_t>(0, 12).Put<int32_t>(4, 3))
                                 .Current(207, CRecord(552).Put<int32_t>(0, 4).Put<int32_t>(4, 0).Put<int32_t>(8, 21).Put<int32_t>(12, 22))
                                 .Current(208, CRecord(112).Put<int32_t>(4, 4).Text(28, "old name").Put<int32_t>(60, 99))
                                 .Current(208, CRecord(112).Put<int32_t>(4, 9))
                                 .Current(210, CRecord(64).Put<int32_t>(4, 4).Put<int32_t>(8, 55));
  ASSERT_TRUE(Load(Current(block)));
  EXPECT_EQ(Get<int32_t>(m_list.FindRecord(207, 1), 4), 1);
  // Both systems get 12 here in place of 3, the first one too, so this is not the system's own
  // number.
  EXPECT_EQ(Get<int32_t>(m_list.FindRecord197(11), 4), 12);
  EXPECT_EQ(Get<int32_t>(m_list.FindRecord197(12), 4), 12);
  // The copies go to the end, so the records already there keep their places and numbers.
  EXPECT_EQ(Ids(), (std::vector<int32_t>{201, 201, 197, 197, 207, 208, 208, 210, 208, 210}));

  const uint8_t* first208 = m_list.FindRecord(208, 1);
  EXPECT_EQ(Get<int32_t>(first208, 4), 11);
  EXPECT_EQ(TextAt(first208, 28, 32), "Upgraded System 4");
  EXPECT_EQ(Get<int32_t>(first208, 60), 99);
  EXPECT_EQ(Get<int32_t>(m_list.FindRecord(208, 2), 4), 9);  // another system's record
  const uint8_t* copy208 = m_list.FindRecord(208, 3);
  EXPECT_EQ(Get<int32_t>(copy208, 4), 12);
  EXPECT_EQ(TextAt(copy208, 28, 32), "Upgraded System 4(2)");
  EXPECT_EQ(Get<int32_t>(copy208, 60), 99);
  EXPECT_EQ(Get<int32_t>(m_list.FindRecord(210, 1), 4), 11);
  EXPECT_EQ(Get<int32_t>(m_list.FindRecord(210, 2), 4), 12);
  EXPECT_EQ(Get<int32_t>(m_list.FindRecord(210, 2), 8), 55);

  // Already upgraded, or without the first system's record 201: left alone.
  for (const auto& [state, link] : {std::pair{1, 21}, std::pair{0, 23}}) {
    SCOPED_TRACE(state);
    ASSERT_TRUE(Load(Current(CHeaderBlock()
                                 .Current(201, CRecord(56).Put<int32_t>(0, 11).Put<int32_t>(4, 21))
                                 .Current(197, CRecord(104).Put<int32_t>(0, 11).Put<int32_t>(4, 3))
                                 .Current(207, CRecord(552).Put<int32_t>(0, 4).Put<int32_t>(4, state).Put<int32_t>(8, link))
                                 .Current(208, CRecord(112).Put<int32_t>(4, 4)))));
    EXPECT_EQ(Get<int32_t>(m_list.FindRecord(208, 1), 4), 4);
    EXPECT_EQ(m_list.CountRecords(208), 1);
  }
}

// The two older forms differ in layout. Record 29 has its integer at 4, which moves to 12, and its
// text at 8; it has nothing for offset 4, which becomes 0. Record 182 keeps its integers at 4 and
// 12 and has its text at 16. Both texts go to 32, and a full 72-character one is cut to 69.
TEST_F(HdrListTest, OlderSystemsBecomeRecords197) {
  const std::string longText(72, 'T');  // fills the older field without a terminator
  ASSERT_TRUE(Load(Current(CHeaderBlock()
                               .Current(29, CRecord(80).Put<int32_t>(0, 7).Put<int32_t>(4, 0x11223344).Text(8, longText))
                               .Current(182, CRecord(88).Put<int32_t>(0, 8).Put<int32_t>(4, 9).Put<int32_t>(12, 55).Text(16, "Echosounder")))));
  EXPECT_EQ(Ids(), (std::vector<int32_t>{197, 197}));
  const uint8_t* a = m_list.FindRecord197(7);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(Get<int32_t>(a, 4), 0);
  EXPECT_EQ(Get<int32_t>(a, 12), 0x11223344);
  EXPECT_EQ(TextAt(a, 32, 72), std::string(69, 'T'));
  const uint8_t* b = m_list.FindRecord197(8);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Get<int32_t>(b, 4), 9);
  EXPECT_EQ(Get<int32_t>(b, 12), 55);
  EXPECT_EQ(TextAt(b, 32, 72), "Echosounder");
}

// Upgrades without a field-by-field mapping carry the older bytes into the start of the new record.
TEST_F(HdrListTest, OtherUpgradesCarryTheOlderBytes) {
  struct sCase {
    int32_t oldId, oldLength, newId, newLength;
  };
  const sCase cases[] = {{1, 56, 176, 120},  {25, 2880, 166, 28080}, {28, 2864, 169, 28064}, {203, 1184, 228, 1192},
                         {160, 16, 228, 1192}, {36, 20, 194, 32},     {73, 72, 205, 664},     {157, 4, 238, 88},
                         {177, 4, 254, 88},    {218, 248, 226, 312},  {162, 32, 213, 32}};
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.oldId);
    CRecord old(static_cast<std::size_t>(c.oldLength));
    // The bytes run from 1 to 251 and then repeat. None is zero, so a lost byte cannot pass for
    // padding, and the period of 251 makes a shift by 256 visible.
    for (int32_t i = 0; i < c.oldLength; ++i) old.Put<uint8_t>(static_cast<std::size_t>(i), static_cast<uint8_t>(i % 251 + 1));
    ASSERT_TRUE(Load(Current(CHeaderBlock().Current(300, CRecord(1)).Current(c.oldId, old, 6))));
    // The upgraded record takes the place of the older one, behind the 300.
    EXPECT_EQ(Ids(), (std::vector<int32_t>{300, c.newId}));
    int32_t value = 0;
    const uint8_t* r = m_list.FindRecord(c.newId, 1, value);
    // The older record's value 6 is not carried over, even though block 7 keeps values.
    EXPECT_EQ(value, -1);
    EXPECT_EQ(m_list.GetEntry(1).length, c.newLength);
    std::vector<uint8_t> expected(static_cast<std::size_t>(c.newLength), 0);
    std::copy(old.Bytes().begin(), old.Bytes().end(), expected.begin());
    if (c.newId == 228) {  // the vertical-model codes are renumbered afterwards; none here is 200 or 1200
      for (std::size_t at : {24, 296, 600, 872}) ASSERT_NE(Get<int32_t>(expected.data(), at), 200);
    }
    EXPECT_EQ(std::vector<uint8_t>(r, r + c.newLength), expected);
  }
}

}  // namespace
