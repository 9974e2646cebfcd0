// The spot-sounding edit: the class each flag combination shows, the flags each choice gives,
// the spot-list record's codes and the spot file written back, the log line and Cancel when
// nothing changed.

#include <gtest/gtest.h>

#include <filesystem>

#include "CleaningLog.h"
#include "ScopedLocale.h"
#include "SpotSoundingCache.h"
#include "SpotSoundingEdit.h"
#include "TempFolder.h"

using Vyk::Melvo::CSpotSoundingEditModel;
using Vyk::Melvo::sSpotMethodTables;
using Vyk::Melvo::sSpotSoundingInput;

namespace {

// One row of the table below. The name also becomes the test's suffix, so it has to be unique and
// hold only letters, digits and underscores.
struct sShownCase {
  const char* name;
  uint16_t flags;
  int shown;  // -1 none
};

class ShownClass : public ::testing::TestWithParam<sShownCase> {};

// The model gets no cache, an empty survey path and empty tables, so the flags alone decide which
// entry is shown.
TEST_P(ShownClass, FlagsSelectTheEntry) {
  const sShownCase& c = GetParam();
  CSpotSoundingEditModel model({1, 2, -3, c.flags, 0, 0}, nullptr, "", {});
  EXPECT_EQ(model.InitialClass(), c.shown);
  // Ties the index to its text once: entry 5 of the plain list. The other rows check the index
  // only.
  if (std::string(c.name) == "valley") {
    EXPECT_EQ(model.ClassItems()[static_cast<std::size_t>(c.shown)], "Valley Spotsounding");
  }
}

// Without 0x1000, bit 0x0400 is tested before 0x0800, so 0x0E00 (both set) shows 0, and 0x2000
// moves the choice to entries 3 to 5: neither bit is saddle, 0x0800 ridge, 0x0400 valley, even in
// 0x2E00. With 0x1000 set, both bits together give 2 and neither gives -1. Adding 0x2000 also
// gives -1, although 0x3600 contains 0x0400.
INSTANTIATE_TEST_SUITE_P(
    SpotSoundingEdit, ShownClass,
    ::testing::Values(sShownCase{"deep", 0x0600, 0}, sShownCase{"shallow", 0x0A00, 1},
                      sShownCase{"deep_wins_over_shallow", 0x0E00, 0}, sShownCase{"regular", 0x0200, 2},
                      sShownCase{"saddle", 0x2200, 3}, sShownCase{"ridge", 0x2A00, 4},
                      sShownCase{"valley", 0x2400, 5}, sShownCase{"valley_both_bits", 0x2E00, 5},
                      sShownCase{"golden_deep", 0x1600, 0}, sShownCase{"golden_shallow", 0x1A00, 1},
                      sShownCase{"golden_both_bits_third", 0x1E00, 2}, sShownCase{"golden_neither", 0x1200, -1},
                      sShownCase{"golden_shape_bit", 0x3600, -1}),
    [](const ::testing::TestParamInfo<sShownCase>& info) { return std::string(info.param.name); });

TEST(SpotSoundingEdit, ClassListsAndChosenFlags) {
  CSpotSoundingEditModel plain({0, 0, 0, 0x0200, 0, 0}, nullptr, "", {});
  EXPECT_EQ(plain.ClassItems(),
            (std::vector<std::string>{"Deep Spotsounding", "Shallow Spotsounding", "Regular Spotsounding",
                                      "Saddle Spotsounding", "Ridge Spotsounding", "Valley Spotsounding"}));
  EXPECT_FALSE(plain.ShowsMethods());
  // Bit 0x1000 selects the two-entry list. The index 2 shown for 0x1E00 therefore lies past its
  // end, and a caller must check the index against the list size before using it.
  CSpotSoundingEditModel golden({0, 0, 0, 0x1200, 0, 0}, nullptr, "", {});
  EXPECT_EQ(golden.ClassItems(), (std::vector<std::string>{"Deep Golden Sounding", "Shallow Golden Sounding"}));

  struct sCase {
    const char* name;
    uint16_t flags;
    int chosen;
    uint16_t expected;
  };
  // A choice replaces the class bits and leaves the others alone. 0x0E01 with choice 5 loses
  // 0x0800, gains 0x2000 and keeps 0x0400, 0x0200 and the lowest bit, giving 0x2601. Golden flags
  // keep 0x1000, and choice 2 sets both 0x0400 and 0x0800: 0x1200 becomes 0x1E00.
  for (const sCase& c : {sCase{"valley to ridge", 0x2600, 4, 0x2A00}, sCase{"valley to deep", 0x2600, 0, 0x0600},
                         sCase{"ridge to shallow", 0x2A00, 1, 0x0A00}, sCase{"deep to regular", 0x0600, 2, 0x0200},
                         sCase{"regular to saddle", 0x0200, 3, 0x2200}, sCase{"both to valley", 0x0E01, 5, 0x2601},
                         sCase{"golden deep to shallow", 0x1600, 1, 0x1A00},
                         sCase{"golden third", 0x1200, 2, 0x1E00}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CSpotSoundingEditModel::FlagsWithClass(c.flags, c.chosen), c.expected);
  }
}

// Loads a two-line spot file into the shared cache before each test. The survey file itself is
// never created; its path only serves to place the cleaning log.
class SpotEditFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The cache is one instance for the whole process, so records left by an earlier test have to
    // go before this file is loaded.
    CSpotSoundingCache::ResetInstance();
    survey = folder.File("survey.zld");
    spotFile = folder.File("survey.zls");
    Vyk::Test::WriteText(spotFile, kSpotText);
    ASSERT_TRUE(CSpotSoundingCache::Instance().LoadSpotFile(spotFile));
    // Listed out of code order on purpose: the items must come out as 1, 3, 7, which makes a list
    // index differ from both the code and the position here.
    tables.measurement = {{3, "Echo sounder"}, {1, "Lead line"}, {7, "Diver"}};
    tables.classification = {{2, "Surveyed"}, {8, "Reported"}};
  }
  void TearDown() override { CSpotSoundingCache::ResetInstance(); }

  // Two records; the golden sounding is the second, with class 11, classification 8, measurement 3.
  static constexpr const char* kSpotText =
      "P1;;S;100.5;200.25;-12.5;;;2010-10-21 08:00:01;;;;;;;;;;10;2;1;tail\r\n"
      "P2;;S;300;400;-7.25;;;2010-10-21 09:30:00;;;;;;;;;;11;8;3\r\n";
  Vyk::Test::CTempFolder folder{"spotedit"};
  std::string survey, spotFile;
  sSpotMethodTables tables;
};

TEST_F(SpotEditFiles, GoldenShallowGetsCodeTenAndTheFileRewritten) {
  CSpotSoundingEditModel model({300, 400, -7.25, 0x1600, 0.1234567, 0.25}, &CSpotSoundingCache::Instance(), survey,
                               tables);
  ASSERT_TRUE(model.ShowsMethods());
  EXPECT_EQ(model.TimeText(), "2010-10-21 09:30:00");
  EXPECT_EQ(model.InitialClass(), 0);
  // Ascending codes; the record's codes selected.
  ASSERT_EQ(model.MeasurementItems().size(), 3u);
  EXPECT_EQ(model.MeasurementItems()[0].second, "Lead line");
  // An index, not a code: the record's measurement code 3 is second among 1, 3, 7, and its
  // classification code 8 is second among 2, 8.
  EXPECT_EQ(model.InitialMeasurement(), 1);
  EXPECT_EQ(model.InitialClassification(), 1);
  EXPECT_EQ(model.TpuHorizontalText(), "0.1235");
  EXPECT_EQ(model.EastText(), "300.00");

  // Only the class differs from what was shown, so the method codes 8 and 3 must survive the
  // rewrite.
  const auto result = model.Accept(1, model.InitialMeasurement(), model.InitialClassification());
  EXPECT_TRUE(result.changed);
  EXPECT_TRUE(result.recordChanged);
  EXPECT_EQ(result.flags, 0x1A00);
  EXPECT_EQ(result.error, "");
  // Field 19 (class code) now 10; every other byte as it was.
  EXPECT_EQ(Vyk::Test::ReadText(spotFile),
            "P1;;S;100.5;200.25;-12.5;;;2010-10-21 08:00:01;;;;;;;;;;10;2;1;tail\r\n"
            "P2;;S;300;400;-7.25;;;2010-10-21 09:30:00;;;;;;;;;;10;8;3\r\n");
  EXPECT_EQ(result.logText, "Changed sounding at (300.00000, 400.00000, -7.25000)");
  const std::string log = Vyk::Test::ReadText(Vyk::Melvo::Filters::CleaningLogPath(survey));
  // Searched for rather than compared whole, because the log line has other text before the arrow.
  EXPECT_NE(log.find(" -> Changed sounding at (300.00000, 400.00000, -7.25000)"), std::string::npos) << log;
}

TEST_F(SpotEditFiles, MethodsChangedWriteTheirCodes) {
  CSpotSoundingEditModel model({300, 400, -7.25, 0x1600, 0, 0}, &CSpotSoundingCache::Instance(), survey, tables);
  // The arguments are list positions. With the class left as shown, the flags stay 0x1600 and the
  // class code stays 11; only the last two fields change, classification before measurement.
  const auto result = model.Accept(model.InitialClass(), 2, 0);  // Diver (7), Surveyed (2)
  EXPECT_TRUE(result.changed);
  EXPECT_EQ(result.flags, 0x1600);
  EXPECT_EQ(Vyk::Test::ReadText(spotFile),
            "P1;;S;100.5;200.25;-12.5;;;2010-10-21 08:00:01;;;;;;;;;;10;2;1;tail\r\n"
            "P2;;S;300;400;-7.25;;;2010-10-21 09:30:00;;;;;;;;;;11;2;7\r\n");
}

TEST_F(SpotEditFiles, NothingChangedEndsAsCancelAndWritesNothing) {
  // The write time also reveals a rewrite with identical content, which comparing the text would
  // miss.
  const auto before = std::filesystem::last_write_time(spotFile);
  struct sCase {
    const char* name;
    sSpotSoundingInput sounding;
  };
  for (const sCase& c : {sCase{"golden with record", {300, 400, -7.25, 0x1600, 0, 0}},
                         sCase{"plain", {100.5, 200.25, -12.5, 0x2400, 0, 0}},
                         sCase{"golden without class", {300, 400, -7.25, 0x1E00, 0, 0}}}) {
    SCOPED_TRACE(c.name);
    CSpotSoundingEditModel model(c.sounding, &CSpotSoundingCache::Instance(), survey, tables);
    // For 0x1E00 the initial class is 2 but the list has two entries, so nothing can be selected
    // and -1 is passed. Accept must treat that as unchanged and return 0x1E00.
    const int shown = model.InitialClass() < static_cast<int>(model.ClassItems().size()) ? model.InitialClass() : -1;
    const auto result = model.Accept(shown, model.InitialMeasurement(), model.InitialClassification());
    EXPECT_FALSE(result.changed);
    EXPECT_EQ(result.flags, c.sounding.flags);
  }
  EXPECT_EQ(std::filesystem::last_write_time(spotFile), before);
  EXPECT_FALSE(std::filesystem::exists(Vyk::Melvo::Filters::CleaningLogPath(survey)));
}

TEST_F(SpotEditFiles, PlainSoundingLeavesTheSpotFileAndLogsInTheCLocale) {
  // German writes a decimal comma, so a number formatted with the global locale would show up in
  // the log text as 100,50000.
  Vyk::Test::CScopedGlobalLocale german("de_DE.UTF-8");
  CSpotSoundingEditModel model({100.5, 200.25, -12.5, 0x2600, 0, 0}, &CSpotSoundingCache::Instance(), survey, tables);
  EXPECT_FALSE(model.ShowsMethods());
  // A plain sounding still finds its record by position, here the first line, and takes the time
  // from it.
  EXPECT_EQ(model.TimeText(), "2010-10-21 08:00:01");
  // No method lists are shown, so both method indexes are -1. Choice 4 turns 0x2600 into 0x2A00
  // and the record stays untouched.
  const auto result = model.Accept(4, -1, -1);
  EXPECT_TRUE(result.changed);
  EXPECT_FALSE(result.recordChanged);
  EXPECT_EQ(result.flags, 0x2A00);
  EXPECT_EQ(result.logText, "Changed sounding at (100.50000, 200.25000, -12.50000)");
  EXPECT_EQ(Vyk::Test::ReadText(spotFile), kSpotText);
}

TEST_F(SpotEditFiles, UnwritableSpotFileIsReported) {
  // The records are already in the cache from SetUp, so the model still finds its record and only
  // the write back fails. The file has to go first, since a folder cannot be created under a name
  // in use.
  std::filesystem::remove(spotFile);
  std::filesystem::create_directory(spotFile);  // a folder where the file should go
  CSpotSoundingEditModel model({300, 400, -7.25, 0x1600, 0, 0}, &CSpotSoundingCache::Instance(), survey, tables);
  const auto result = model.Accept(1, model.InitialMeasurement(), model.InitialClassification());
  // The edit still counts as changed when the file cannot be written; the failure is reported only
  // through the error text, which names the path.
  EXPECT_TRUE(result.changed);
  EXPECT_NE(result.error.find(spotFile), std::string::npos) << result.error;
}

}  // namespace
