// The import dialog's model: file list and type texts, system rows shared between files, the
// per-path cache, the result order, the settings text; the pre-filter's flags, threshold rule and
// the refused OK that must leave the settings alone.

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "ImportRoad.h"
#include "KvdTestFiles.h"
#include "KVD.h"
#include "KvdImport.h"
#include "KvdImportModel.h"
#include "KvdStore.h"
#include "Ping.h"
#include "PlugInStrings.h"
#include "PreFilterModel.h"
#include "System.h"
#include "TempFolder.h"
#include "Transducer.h"
#include "UserInterface.h"
#include "ZLD.h"

using namespace VYK::ZLD2;

namespace {

// Files exist on disk (the kind test opens them); their systems come from the table.
class ModelFixture : public ::testing::Test {
 protected:
  // The temporary stream closes at the end of its statement, so the bytes are on disk before the
  // path is returned. The default "x" is enough for tests that only need the file to open.
  std::string Touch(const std::string& name, const std::string& bytes = "x") {
    const std::string path = dir.File(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Stands in for reading the files. The read is counted before the lookup, so a path without an
  // entry counts too and yields no systems. The lambda holds the fixture's this pointer, so a
  // model using it must not outlive the fixture.
  KvdSystemLister Lister() {
    return [this](const std::string& path) {
      ++reads[path];
      auto it = systems.find(path);
      return it == systems.end() ? std::vector<sKvdSystemInfo>{} : it->second;
    };
  }
  Vyk::Test::CTempFolder dir;
  // Keyed by the full path that Touch returns, not by the bare name.
  std::map<std::string, std::vector<sKvdSystemInfo>> systems;
  std::map<std::string, int> reads;
};

}  // namespace

TEST(KvdImportTexts, TypeAndFileTexts) {
  // 0 has its own text "?", while values outside 0 to 7, negative ones included, give "-".
  const std::pair<int32_t, const char*> types[] = {{0, "?"},       {1, "Single beam"},   {2, "Multibeam"},
                                                   {3, "Pipe tracker"}, {4, "Leveling"}, {5, "Merge"},
                                                   {6, "Detected pipe"}, {7, "Magnetometer"}, {8, "-"},
                                                   {-1, "-"}};
  for (const auto& [type, text] : types) {
    SCOPED_TRACE(type);
    EXPECT_STREQ(KvdSystemTypeText(type), text);
  }
  Vyk::Test::CTempFolder dir;
  struct sFile {
    const char* name;
    std::string bytes;
    const char* text;
  };
  // The empty b.grd can only be told by its name, while c.txt and d.txt share an extension and
  // differ by content. Strings with an explicit length keep every byte: without the 4, e.bin would
  // end at its zero byte and hold two bytes. The 7 is three mark bytes plus four letters.
  const sFile files[] = {
      {"a.kvd", "anything", "VYK KVD"},
      {"b.grd", "", "VYK Grid"},
      {"c.txt", "plain text\n", "Ascii"},
      {"d.txt", std::string("\xEF\xBB\xBFtext", 7), "Unicode"},
      {"e.bin", std::string("\x01\x02\x00\x03", 4), "Binary"},
      {"f.zld", std::string("\xFA\x8E\x32\x01", 4), "VYK ZLD"},
      {"g.flt", "VYKMELVOFLTR2.00 rest", "VYK Other"},
  };
  for (const sFile& f : files) {
    SCOPED_TRACE(f.name);
    std::ofstream(dir.File(f.name), std::ios::binary) << f.bytes;
    EXPECT_EQ(KvdFileTypeText(dir.File(f.name)), f.text);
  }
  // The name ends in .kvd, yet the failed open decides the text, so the extension alone is not
  // enough.
  EXPECT_EQ(KvdFileTypeText(dir.File("missing.kvd")), "File open error");
}

TEST_F(ModelFixture, SharedSystemIsOneRowAndUncheckingLeavesItOutOfEveryFile) {
  const std::string b = Touch("b.kvd"), a = Touch("a.kvd"), missing = dir.File("gone.kvd"), text = Touch("n.txt", "plain text\n");
  // Each entry is name, ID, type: {"B", 4, 1} becomes the row text "B (ID: 4, Type: Single beam)".
  systems[a] = {{"A", 1, 2}, {"B", 4, 1}};
  systems[b] = {{"A", 1, 2}};
  CKvdImportModel model({b, missing, a, text}, Lister());

  // The list keeps the order of choice and also shows files that cannot be imported, here the
  // missing one and the text file.
  ASSERT_EQ(model.Items().size(), 4u);
  EXPECT_EQ(model.Items()[0].name, "b.kvd");
  EXPECT_EQ(model.Items()[1].typeText, "File open error");
  EXPECT_EQ(model.Items()[3].typeText, "Ascii");
  // Three system entries in two files make two rows, because A with ID 1 occurs in both.
  ASSERT_EQ(model.Rows().size(), 2u);
  EXPECT_EQ(model.RowText(0), "A (ID: 1, Type: Multibeam)");
  EXPECT_EQ(model.RowText(1), "B (ID: 4, Type: Single beam)");
  EXPECT_EQ(model.Rows()[0].fileCount, 2);

  sKvdImportChoice all = model.Result();
  ASSERT_EQ(all.entries.size(), 2u);  // ascending path order, KVD files only
  EXPECT_EQ(all.entries[0].path, a);
  EXPECT_EQ(all.entries[0].systems, (std::vector<int32_t>{1, 4}));
  EXPECT_EQ(all.entries[1].path, b);

  // Row 0 is A, so a.kvd is left with ID 4 and b.kvd with nothing.
  model.SetChecked(0, false);
  sKvdImportChoice some = model.Result();
  EXPECT_EQ(some.entries[0].systems, (std::vector<int32_t>{4}));
  EXPECT_TRUE(some.entries[1].systems.empty());  // kept with no systems: the import skips it
}

TEST_F(ModelFixture, CacheReadsEachFileOnceAndRowsKeepTheirMarks) {
  const std::string a = Touch("a.kvd"), b = Touch("b.kvd");
  systems[a] = {{"A", 1, 2}, {"C", 7, 2}};
  systems[b] = {{"A", 1, 2}, {"B", 3, 1}};
  CKvdImportModel model({a}, Lister());
  model.SetChecked(0, false);  // A
  model.AddPaths({b, a});      // a chosen twice
  // The list is now a, b, a: a repeated path stays a separate item, but its systems come from the
  // cache.
  EXPECT_EQ(model.Paths().size(), 3u);
  EXPECT_EQ(model.Items().size(), 3u);
  EXPECT_EQ(reads[a], 1);
  EXPECT_EQ(reads[b], 1);
  ASSERT_EQ(model.Rows().size(), 3u);
  EXPECT_FALSE(model.Rows()[0].checked);
  // Counts list items, not distinct files: two copies of a plus b make 3.
  EXPECT_EQ(model.Rows()[0].fileCount, 3);
  sKvdImportChoice choice = model.Result();
  ASSERT_EQ(choice.entries.size(), 2u);  // listed twice, once in the result

  // Removing b drops its only system B; A keeps its mark.
  model.RemovePath(1);
  // Index 1 was b in the list a, b, a. A stays because both copies of a still hold it.
  ASSERT_EQ(model.Rows().size(), 2u);
  EXPECT_EQ(model.RowText(1), "C (ID: 7, Type: Multibeam)");
  EXPECT_FALSE(model.Rows()[0].checked);
  // Removing one copy of a forgets its cache entry: the other copy reads it again.
  model.RemovePath(0);
  EXPECT_EQ(reads[a], 2);
  EXPECT_EQ(model.Rows().size(), 2u);
  model.RemovePath(5);  // no such item: nothing happens
  EXPECT_EQ(model.Paths().size(), 1u);
}

// A row is identified by name and ID together; merging by ID alone would hide A2.
TEST_F(ModelFixture, SameIdDifferentNamesAreTwoRows) {
  const std::string a = Touch("a.kvd");
  systems[a] = {{"A", 1, 2}, {"A2", 1, 2}};
  CKvdImportModel model({a}, Lister());
  ASSERT_EQ(model.Rows().size(), 2u);
  model.SetChecked(1, false);
  // The result carries IDs only, so the checked A keeps ID 1 in the list although A2 with the same
  // ID is unchecked.
  EXPECT_EQ(model.Result().entries[0].systems, (std::vector<int32_t>{1}));
}

TEST(KvdImportSettings, TextAndResultFollowTheRadioAndSettings) {
  CKvdImportModel model;
  EXPECT_EQ(model.SettingsText(), "Reject outliers (threshold: 10000)");
  sKvdImportChoice defaults = model.Result();
  EXPECT_TRUE(defaults.filterOnlineFlags);
  EXPECT_TRUE(defaults.rejectOutliers);
  EXPECT_EQ(defaults.outlierThreshold, 10000);
  EXPECT_TRUE(defaults.skipRejected);

  struct sCase {
    const char* name;
    sPreFilterSettings settings;
    bool importAll;
    const char* text;
  };
  // Settings are mask, reject outliers, threshold, skip rejected. The text names only what is
  // switched on: in "flags only" the threshold 250 stays out because outlier rejection is off.
  // Import all replaces the whole text, whatever the settings say.
  const sCase cases[] = {
      {"flags and outliers", {0x40001, true, 250, false}, false, "Online flags, Reject outliers (threshold: 250)"},
      {"flags only", {0x10, false, 250, true}, false, "Online flags"},
      {"nothing", {0, false, 10000, true}, false, ""},
      {"import all", {0x40000, true, 500, false}, true, "(import filter disabled)"},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    // One model serves all cases, so each must set both the settings and the radio, or it would
    // inherit them from the case before.
    model.SetSettings(c.settings);
    model.SetImportAll(c.importAll);
    EXPECT_EQ(model.SettingsText(), c.text);
    const sKvdImportChoice choice = model.Result();
    // This flag follows the radio and not the mask: it stays true in the "nothing" case, where the
    // mask is 0.
    EXPECT_EQ(choice.filterOnlineFlags, !c.importAll);
    if (c.importAll) {
      EXPECT_FALSE(choice.rejectOutliers);
    } else {
      EXPECT_EQ(choice.rejectMask, c.settings.rejectMask);
      EXPECT_EQ(choice.rejectOutliers, c.settings.rejectOutliers);
      EXPECT_EQ(choice.outlierThreshold, c.settings.outlierThreshold);
      EXPECT_EQ(choice.skipRejected, c.settings.skipRejected);
    }
  }
}

TEST(PreFilterModel, FlagsFollowTheMaskAndOkGathersThem) {
  // The index is a position in the list, not a bit number: entry 3 is 0x800 and entry 12 is
  // 0x40000.
  const auto& flags = PreFilterFlags();
  EXPECT_STREQ(flags[3].text, "Quality blocking");
  EXPECT_EQ(flags[3].bit, 0x800u);
  EXPECT_STREQ(flags[12].text, "NOT Accepted in Melvo");
  EXPECT_EQ(flags[12].bit, 0x40000u);

  // 0x40801 is 0x40000 + 0x800 + 0x1, which ticks entries 12, 3 and 0.
  CPreFilterModel model({0x40801, false, 4321, false});
  EXPECT_TRUE(model.checked[0]);
  EXPECT_TRUE(model.checked[3]);
  EXPECT_TRUE(model.checked[12]);
  EXPECT_FALSE(model.checked[1]);
  EXPECT_EQ(model.thresholdText, "4321");
  model.checked[0] = false;
  model.checked[5] = true;
  model.rejectOutliers = true;
  model.skipRejected = true;
  model.thresholdText = "  +20000 m";
  EXPECT_EQ(model.Accept(), 0);
  // Clearing entry 0 takes 0x1 from 0x40801 and ticking entry 5 adds 0x10, giving 0x40810. The
  // threshold text is read past leading blanks and the plus sign and stops at " m", giving 20000.
  EXPECT_EQ(model.Settings(), (sPreFilterSettings{0x40810, true, 20000, true}));
}

TEST(PreFilterModel, ThresholdRule) {
  struct sCase {
    const char* text;
    bool outliers;
    int result;
    int32_t stored;
  };
  // Only the leading number counts: "12x5" reads as 12 and "abc" as 0. The minimum of 100 applies
  // only with outlier rejection on, so 99 is refused with it and stored without it. A number too
  // large for 32 bits is held at INT32_MAX. A refused case keeps the default 10000.
  const sCase cases[] = {
      {"99", true, 11, 10000},  {"99", false, 0, 99},   {"100", true, 0, 100},  {"abc", true, 11, 10000},
      {"abc", false, 0, 0},     {" -5", false, 0, -5},  {"12x5", true, 11, 10000}, {"99999999999", true, 0, INT32_MAX},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.outliers ? " with outliers" : " without"));
    // A fresh model per case, so that a refused OK can be compared with the default settings.
    CPreFilterModel model;
    // Entry 2 is bit 0x4. The mask and skipRejected are changed as well, so a refusal that stored
    // part of the input would show.
    model.checked[2] = true;
    model.rejectOutliers = c.outliers;
    model.skipRejected = false;
    model.thresholdText = c.text;
    EXPECT_EQ(model.Accept(), c.result);
    EXPECT_EQ(model.Settings().outlierThreshold, c.stored);
    if (c.result != 0) {
      // Refused: nothing was stored, the mask neither, so Cancel keeps the settings given.
      EXPECT_EQ(model.Settings(), sPreFilterSettings{});
    } else {
      EXPECT_EQ(model.Settings().rejectMask, 0x4u);
    }
  }
  EXPECT_STREQ(VYK::ZLD2::PlugIn::String(CPreFilterModel::kThresholdTooSmallString),
               "The threshold for removing outliers should be at least '100'. Recommended values are between "
               "'10000' and '50000'.");
}

TEST(KvdImportModelFiles, UntouchedChoiceImportsWhatTheDefaultsImport) {
  Vyk::Test::CTempFolder dir;
  const std::string a = dir.File("a.kvd"), b = dir.File("b.kvd");
  ASSERT_TRUE(KvdTest::WriteKvdFile(a, {{"A", 1, 2}, {"B", 4, 1}}, 10.0));
  ASSERT_TRUE(KvdTest::WriteKvdFile(b, {{"A", 1, 2}}, 20.0));
  // Out of order and with b twice, so both ways of choosing must sort and drop the repeat to
  // agree.
  const std::vector<std::string> chosen = {b, a, b};

  CKvdImportModel model(chosen);  // the plug-in's own reading of the files
  ASSERT_EQ(model.Rows().size(), 2u);
  EXPECT_EQ(model.RowText(0), "A (ID: 1, Type: Multibeam)");
  // Taken while every row is still checked. It lists the system IDs one by one, where the defaults
  // use -1 for all systems; both must import the same.
  KvdTest::CFixedChoice untouched(model.Result());
  CKvdImportDialogDefaults defaults;
  const auto byDefaults = KvdTest::ImportedSoundings(dir.File("one.zld"), chosen, defaults);
  // Three system records, two in a and one in b, with two soundings each; importing b twice would
  // give 8.
  EXPECT_EQ(byDefaults.size(), 6u);  // no status bit in the default mask
  EXPECT_EQ(KvdTest::ImportedSoundings(dir.File("two.zld"), chosen, untouched), byDefaults);

  // System A unchecked: only the soundings of B in a arrive.
  model.SetChecked(0, false);
  // b is left with an empty system list and adds nothing, so the two soundings come from system 4
  // in a.
  KvdTest::CFixedChoice withoutA(model.Result());
  EXPECT_EQ(KvdTest::ImportedSoundings(dir.File("three.zld"), chosen, withoutA).size(), 2u);
}
