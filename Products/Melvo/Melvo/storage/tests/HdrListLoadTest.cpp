// Reading the header block: hand-made files in both record forms, the block choice, the two
// warnings, damaged blocks, and the units the load hands to the units library.

#include <cmath>
#include <limits>

#include "FileException.h"
#include "HdrListTestSupport.h"

using namespace HdrTest;

namespace {

// Payload data starts at byte 20: a 4-byte block count and two 8-byte block heads. A current
// record is a 9-byte head (length, type, id), the data and a 4-byte value, so these take 17 and 18
// bytes and fill the 35. The stored length is what lets the unknown id 300 be kept.
TEST_F(HdrListTest, ReadsAHandMadeCurrentBlock) {
  const std::vector<uint8_t> bytes = {
      0x02, 0x00, 0x00, 0x00,                          // two blocks
      0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // block 7, empty
      0x21, 0x00, 0x00, 0x00, 0x23, 0x00, 0x00, 0x00,  // block 33, 35 bytes
      // record 139: length 4, type 2, id 139, 12.5f, value 7
      0x04, 0x00, 0x00, 0x00, 0x02, 0x8B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x48, 0x41, 0x07, 0x00, 0x00, 0x00,
      // record 300 (unknown id): length 5, type 3, data 1..5, value -2
      0x05, 0x00, 0x00, 0x00, 0x03, 0x2C, 0x01, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0xFE, 0xFF, 0xFF, 0xFF,
  };
  ASSERT_TRUE(LoadBytes(bytes));
  ASSERT_EQ(m_list.GetCount(), 2);
  const Vyk::sHdrEntry& setting = m_list.GetEntry(0);
  EXPECT_EQ(setting.id, 139);
  EXPECT_EQ(setting.length, 4);
  EXPECT_EQ(setting.value, 7);
  // The current form stores one value, so the second reads as -1.
  EXPECT_EQ(setting.value2, -1);
  EXPECT_EQ(setting.type, 2);
  // The position is the file offset of the record's value, not of its start: 20, plus 9 bytes of
  // head and 4 of data, is 33.
  EXPECT_EQ(setting.position, 20 + 9 + 4);
  EXPECT_EQ(m_list.GetSetting(), 12.5);
  const Vyk::sHdrEntry& unknown = m_list.GetEntry(1);
  EXPECT_EQ(unknown.id, 300);
  EXPECT_EQ(unknown.length, 5);
  EXPECT_EQ(unknown.value, -2);
  EXPECT_EQ(unknown.type, 3);
  EXPECT_EQ(unknown.position, 37 + 9 + 5);
  EXPECT_EQ(std::vector<uint8_t>(unknown.data.get(), unknown.data.get() + 5), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  EXPECT_TRUE(m_list.LoadError().empty());
}

// Older records store neither length nor type: the data length follows from the id (4 for 139) and
// the type reads as 0. Two values follow the data, so the record takes 16 of the 17 bytes, and the
// odd byte ends the block without an error.
TEST_F(HdrListTest, ReadsAHandMadeOlderBlock) {
  const std::vector<uint8_t> bytes = {
      0x02, 0x00, 0x00, 0x00,                          // two blocks
      0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // block 7, empty
      0x01, 0x00, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00,  // block 1, 17 bytes
      // record 139: id, 10.0f, values 5 and 6
      0x8B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x41, 0x05, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00,
      0xEE,  // fewer than 4 bytes left: not a record
  };
  ASSERT_TRUE(LoadBytes(bytes));
  ASSERT_EQ(m_list.GetCount(), 1);
  const Vyk::sHdrEntry& e = m_list.GetEntry(0);
  EXPECT_EQ(e.id, 139);
  EXPECT_EQ(e.value, 5);
  EXPECT_EQ(e.value2, 6);
  EXPECT_EQ(e.type, 0);
  EXPECT_EQ(e.position, 20 + 4 + 4);
  EXPECT_EQ(m_list.GetSetting(), 10.0);
}

// The blocks disagree on purpose: reading block 1 would give 10.0, and merging the two would also
// list the record 75.
TEST_F(HdrListTest, ReadsBlock33OnlyWhenBothHeaderBlocksExist) {
  const CDatabase db = CDatabase()
                           .Block(1, CHeaderBlock().Older(139, CRecord(4).Put<float>(0, 10.0f)).Older(75, CRecord(20)))
                           .Block(33, CHeaderBlock().Current(139, CRecord(4).Put<float>(0, 12.5f)));
  ASSERT_TRUE(Load(db));
  EXPECT_EQ(Ids(), std::vector<int32_t>{139});
  EXPECT_EQ(m_list.GetSetting(), 12.5);
}

TEST_F(HdrListTest, ListSettingDefaultsTo17) {
  ASSERT_TRUE(Load(Current(CHeaderBlock().Current(75, CRecord(20)))));
  EXPECT_EQ(m_list.GetSetting(), 17.0);
  EXPECT_EQ(m_list.GetMetresPerUnit(), 1.0);
}

// Without a block 7 the stored 5 and 6 read as -1, for the unknown id too. Current() adds that
// block, and the 5 survives.
TEST_F(HdrListTest, RecordValuesAreClearedWithoutObservationEvents) {
  ASSERT_TRUE(Load(CDatabase().Block(33, CHeaderBlock().Current(75, CRecord(20), 5).Current(300, CRecord(2), 6))));
  for (int i = 0; i < m_list.GetCount(); ++i) EXPECT_EQ(m_list.GetEntry(i).value, -1);
  ASSERT_TRUE(Load(Current(CHeaderBlock().Current(75, CRecord(20), 5))));
  EXPECT_EQ(m_list.GetEntry(0).value, 5);
}

// A record 153 has 48 bytes, so 52 is refused although the block itself is intact. The good record
// 75 before it is dropped as well, and the reason goes to LoadError() alone even with messages
// switched on.
TEST_F(HdrListTest, AKnownIdWithAnotherLengthFailsWithoutAMessage) {
  ASSERT_FALSE(Load(Current(CHeaderBlock().Current(75, CRecord(20)).Current(153, CRecord(52)))));
  EXPECT_EQ(m_list.GetCount(), 0);
  EXPECT_TRUE(m_ui.Messages().empty());
  EXPECT_NE(m_list.LoadError().find("153"), std::string::npos);
  EXPECT_NE(m_list.LoadError().find("survey.db"), std::string::npos);
}

// The two warnings, exactly, and only when asked for.
TEST_F(HdrListTest, WarningsOnlyWhenAsked) {
  struct sCase {
    const char* text;
    CDatabase db;
  };
  // The first database has neither block 1 nor block 33. In the second, an older record with an
  // unknown id gives no length, so the start of the next record cannot be found; in block 33 the
  // same id would load.
  const sCase cases[] = {
      {"No header found in file: survey.db", CDatabase().Block(7, std::vector<uint8_t>{}).Block(2, {1, 2, 3})},
      {"Unsupported header record in file: survey.db", CDatabase().Block(1, CHeaderBlock().Older(75, CRecord(20)).Older(300, CRecord(8)))},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.text);
    for (bool show : {true, false}) {
      m_ui.Clear();
      EXPECT_FALSE(Load(c.db, show));
      EXPECT_EQ(m_list.GetCount(), 0);
      const auto shown = m_ui.Messages();
      if (!show) {
        EXPECT_TRUE(shown.empty());
        continue;
      }
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].text, c.text);
      EXPECT_EQ(shown[0].kind, Vyk::Ui::MessageKind::Warning);
    }
  }
}

// Records that do not fit in their block fail the load: nothing is read beyond the block.
TEST_F(HdrListTest, RecordsThatDoNotFitTheirBlockFailTheLoad) {
  // The file runs on behind the damaged block, so a read past the block's size would meet real
  // bytes instead of the end of the file.
  const std::vector<uint8_t> next = {0x21, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};  // bytes after the block
  struct sCase {
    const char* what;
    int32_t block;
    CHeaderBlock payload;
  };
  // The last argument of Current() here is a stored length that contradicts the 4 data bytes. In
  // the older case 8 bytes remain, enough to count as a record, but id 75 needs 4 + 20 + 8 = 32.
  const sCase cases[] = {
      {"negative length", 33, CHeaderBlock().Current(300, CRecord(4), 0, 0, -8)},
      {"unknown id longer than the block", 33, CHeaderBlock().Current(300, CRecord(4), 0, 0, 40)},
      {"value cut off", 33, CHeaderBlock().Current(75, CRecord(20)).Raw({0x14, 0, 0, 0, 0, 0x4B, 0, 0, 0})},
      {"record head cut short", 33, CHeaderBlock().Current(75, CRecord(20)).Raw({0x14, 0, 0, 0, 0})},
      {"older record cut short", 1, CHeaderBlock().Older(75, CRecord(20)).Raw({0x4B, 0, 0, 0, 1, 2, 3, 4})},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.what);
    m_ui.Clear();
    auto bytes = CDatabase().Block(7, std::vector<uint8_t>{}).Block(c.block, c.payload).Bytes();
    bytes.insert(bytes.end(), next.begin(), next.end());
    EXPECT_FALSE(LoadBytes(bytes));
    EXPECT_EQ(m_list.GetCount(), 0);
    EXPECT_NE(m_list.LoadError().find("survey.db"), std::string::npos) << m_list.LoadError();
    EXPECT_TRUE(m_ui.Messages().empty());
  }
}

// The block head promises 1000 bytes where one record follows. A file that ends too early throws
// out of Load, whereas records that overrun their block make it return false; the list ends up
// empty in both cases.
TEST_F(HdrListTest, APayloadPastTheEndOfTheFileThrowsNamingTheFile) {
  const auto bytes = CDatabase().Block(7, std::vector<uint8_t>{}).BlockWithSize(33, 1000, CHeaderBlock().Current(75, CRecord(20)).Bytes()).Bytes();
  try {
    LoadBytes(bytes);
    FAIL() << "no exception";
  } catch (const Vyk::File::UnexpectedEOF& e) {
    EXPECT_EQ(e.fileName(), m_path);
  }
  EXPECT_EQ(m_list.GetCount(), 0);
}

// The name is 4 + 1 + 35 = 40 bytes, directly followed by the factor, so reading must stop at the
// field's end. In UTF-8 the accented letter takes two bytes, and the unit library's 35 bytes hold
// 6 for "Pied" with that letter and 29 of the x's.
TEST_F(HdrListTest, TheSurveyUnitBecomesTheProcessUnit) {
  // A Windows-1252 name that fills its 40-byte field without a terminator.
  const std::string name = std::string("Pied") + '\xE9' + std::string(35, 'x');
  ASSERT_TRUE(Load(Current(CHeaderBlock().Current(153, CRecord(48).Text(0, name).Put<double>(40, 0.3048)))));
  EXPECT_EQ(GetConvToMeters(), 0.3048);
  EXPECT_EQ(m_list.GetMetresPerUnit(), 0.3048);
  const std::string expected = std::string("Pied\xC3\xA9") + std::string(35, 'x');
  EXPECT_EQ(std::string(GetUnitName()), expected.substr(0, 35));
  EXPECT_STREQ(GetAngUnitName(), "Degrees");
  EXPECT_EQ(GetConvToDegrees(), 1.0);
}

TEST_F(HdrListTest, WithoutAUsableSurveyUnitTheLengthUnitIsMetres) {
  // A plain "greater than 0" test would turn away the first three but let infinity through.
  const double bad[] = {0.0, -0.3048, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
  std::vector<CHeaderBlock> blocks = {CHeaderBlock().Current(75, CRecord(20))};
  for (double factor : bad) blocks.push_back(CHeaderBlock().Current(153, CRecord(48).Text(0, "Odd").Put<double>(40, factor)));
  for (const CHeaderBlock& block : blocks) {
    // The library's unit outlives a load, so each pass starts from the same one and not from what
    // the pass before left.
    SetUnit(2);
    ASSERT_TRUE(Load(Current(block)));
    EXPECT_STREQ(GetUnitName(), "Meters");
    EXPECT_EQ(GetConvToMeters(), 1.0);
    EXPECT_EQ(m_list.GetMetresPerUnit(), 1.0);
    EXPECT_STREQ(GetAngUnitName(), "Degrees");
  }
}

}  // namespace
