/*
 * Checks how CMelvoOptions moves its members to and from the registry, with CVYKRegistry and CKey
 * used to prepare and inspect the stored values. The fixture's scoped folder holds the store, and
 * TearDown clears the shared instance and the file name store. VisitKeys walks the option table,
 * and Collect turns that walk into a map of texts, so two sets of options can be compared at once.
 * The usual path is to write or save values, load a new object and compare. The database tests put
 * hand-made or damaged files under the registry and check what is read, reported and left on disk.
 */
#include "MelvoOptions.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DockState.h"
#include "Registry.h"
#include "ScopedRegistryFolder.h"
#include "TempFolder.h"
#include "UserInterface.h"
#include "VYKRegistry.h"

using namespace Vyk;
using Registry::CKey;
using Registry::Status;

namespace {

// The path is spelled out here and not taken from CMelvoOptions, so the raw checks fail if the
// options move elsewhere in the registry.
std::string SectionPath(const std::string& section) { return "Software\\VYK\\Melvo\\2.0\\Melvo\\" + section + "\\Settings"; }

// Every key as "section/name" -> value text, in read order (write-only entries left out).
struct sCollector {
  std::vector<std::pair<std::string, std::string>> keys;
  std::string section;
  void Section(std::string_view name) { section = name; }
  // Called by VisitKeys for the table entries. Members are compared through their stream text,
  // which gives floating-point values six significant digits by default, so smaller differences
  // don't show.
  template <class T, class D>
  void Key(std::string_view name, const T& member, const D&, CMelvoOptions::Access access, CMelvoOptions::sLimits) {
    if (access == CMelvoOptions::Access::WriteOnly) return;
    std::ostringstream text;
    text << member;
    keys.emplace_back(section + "/" + std::string(name), text.str());
  }
};

// The map sorts by key and loses the visiting order, so the order test uses sCollector directly.
std::map<std::string, std::string> Collect(const CMelvoOptions& options) {
  sCollector c;
  CMelvoOptions::VisitKeys(options, c);
  return {c.keys.begin(), c.keys.end()};
}

// A key that can't be opened gives an empty list, just like a key without values. The names keep
// the order of EnumValues, which the save test relies on.
std::vector<std::string> ValueNames(const std::string& section) {
  CKey key;
  std::vector<std::string> names;
  if (CKey::Open(Registry::Root::CurrentUser, SectionPath(section), Registry::kRead, key) != Status::Success) return names;
  key.EnumValues(names);
  return names;
}

// Reads the stored type and bytes without converting them. A failed open or query marks the test
// as failed but doesn't end it, so the checks behind it still run.
Registry::sValue Raw(const std::string& section, const std::string& name) {
  CKey key;
  Registry::sValue value;
  EXPECT_EQ(CKey::Open(Registry::Root::CurrentUser, SectionPath(section), Registry::kRead, key), Status::Success);
  EXPECT_EQ(key.QueryValue(name, value), Status::Success) << name;
  return value;
}

class MelvoOptionsTest : public ::testing::Test {
 protected:
  // Runs after the test body, when a store declared there is already gone, so the pointer to it
  // must be dropped. The instance goes too, because it would carry one test's options into the
  // next. m_registry is destroyed later, with the fixture.
  void TearDown() override {
    CMelvoOptions::DestroyInstance();
    CMelvoOptions::SetColorMapFileNameStore(nullptr);
  }
  Registry::CScopedRegistryFolder m_registry;
};

}  // namespace

TEST_F(MelvoOptionsTest, FreshStoreGivesTheDefaults) {
  CMelvoOptions options;
  options.Load();
  const auto keys = Collect(options);
  // bool values print as 0/1.
  const std::map<std::string, std::string> expected = {
      {"Global/ToolbarButtonSize", "1"},          {"Global/XSplit", "-1"},
      {"Global/YSplitB", "-1"},                   {"Global/KVDPath", ""},
      {"Document/CreationCellSize", "10"},        {"Other/VerticalExaggeration", "5"},
      {"Other/DisabledPointColor", "255"},        {"Other/SliceMovePercentage", "0.95"},
      {"Other/ViewMaxPointCount", "1000000"},     {"Other/SplitMaxPointCount", "1000000"},
      {"Grid/ZoomGridScrollLineColor", std::to_string(0xC00080)},
      {"Grid/ZoomGridValidationBoxColor", std::to_string(0x3183FD)},
      {"Grid/ZoomGridRenderOptions", "3"},        {"Grid/ZoomGridShowAnnotationMarkers", "1"},
      {"Grid/GridManagerOverflowColor", std::to_string(0xFF0000)},
      {"Grid/ColorMinRange7", "-86400"},          {"Grid/ColorMaxRange7", "86400"},
      {"Grid/ColorMinRange8", "0"},               {"Grid/ColorMaxRange8", "255"},
      {"Grid/ColorMaxRange0", "10"},              {"Grid/ColorMapSwap0", "1"},
      {"Grid/ColorMapSwap1", "0"},                {"Grid/ColorMapSwap2", "0"},
      {"Grid/ColorMapSwap3", "1"},                {"Grid/ColorMapSwap8", "1"},
      {"3D/TDRenderOptions", "23"},               {"3D/TDViewLightVectorY", "-1"},
      {"3D/TDViewPivotColor", std::to_string(0x00FFFF)},
      {"3D/TPUColorMaxRange2", "10"},             {"3D/TPUColorMapSwap1", "0"},
      {"Slice/SliceViewGridColor", std::to_string(0x808080)},
      {"Slice/SliceViewShowDisabledPoints", "1"},
      {"Cleaning/SplineXHDFPSD", "4000"},         {"Cleaning/SplineAreaNLNORMB", "80"},
      {"Cleaning/SplineS44SecondOrderAPPR", "2000"},
      {"Cleaning/RepairAreaRadius", "1.0"},       {"Cleaning/RepairAreaAlgorithm", "1"},
      {"Cleaning/UncertaintyToleranceAbove", "4"},
  };
  for (const auto& [key, value] : expected) {
    SCOPED_TRACE(key);
    // Ends the test for a missing key, because at() would throw in the next line.
    ASSERT_TRUE(keys.count(key));
    EXPECT_EQ(keys.at(key), value);
  }
  // Looks at the members directly as well, which covers ranges that the table above leaves out.
  for (int i = 0; i < CMelvoOptions::kLevelRangeCount; ++i) {
    SCOPED_TRACE(i);
    const sLevelRange& r = options.LevelRanges[i];
    EXPECT_EQ(r.swap, i != 1 && i != 2);
    EXPECT_EQ(r.minimum, i == 7 ? -86400.0 : 0.0);
    EXPECT_EQ(r.maximum, i == 7 ? 86400.0 : i == 8 ? 255.0 : 10.0);
  }
  for (const sLevelRange& r : options.TpuRanges) EXPECT_EQ(r, (sLevelRange{0.0, 10.0, false}));
  // Reading a fresh store changes nothing against the built-in defaults, and writes nothing.
  EXPECT_EQ(keys, Collect(CMelvoOptions()));
  EXPECT_TRUE(ValueNames("Other").empty());
}

TEST_F(MelvoOptionsTest, KeysAreReadInTableOrder) {
  sCollector c;
  const CMelvoOptions defaults;
  CMelvoOptions::VisitKeys(defaults, c);
  std::vector<std::string> names;
  for (const auto& k : c.keys) names.push_back(k.first);
  // Gives the position of a key in the visit; a name that isn't there gives the size of the list.
  auto at = [&](const std::string& key) { return std::find(names.begin(), names.end(), key) - names.begin(); };
  // 11 + 2 + 11 + (31 + 27) + (28 + 9) + 8 + (28 + 7) keys.
  EXPECT_EQ(names.size(), 162u);
  EXPECT_EQ(names.front(), "Global/ToolbarButtonSize");
  EXPECT_EQ(names.back(), "Cleaning/UncertaintyToleranceAbove");
  // Keys are grouped by range and not by kind: swap, minimum and maximum of range 0 all come
  // before range 1.
  EXPECT_LT(at("Grid/ColorMapSwap0"), at("Grid/ColorMinRange0"));
  EXPECT_LT(at("Grid/ColorMinRange0"), at("Grid/ColorMaxRange0"));
  EXPECT_LT(at("Grid/ColorMaxRange0"), at("Grid/ColorMapSwap1"));
  EXPECT_LT(at("Grid/GridManagerContrast"), at("Grid/ColorMapSwap0"));
  EXPECT_LT(at("3D/TPETypeProperty"), at("3D/TPUColorMapSwap0"));
}

TEST_F(MelvoOptionsTest, SaveWritesAllButSplineAndRepairAndUncertaintyInItsOrder) {
  CMelvoOptions options;
  options.ViewMaxPointCount = 2000000;
  options.TDViewShowPivotPoint = false;
  options.Save();

  // Vectors compare in order, so this settles the writing order too. It differs from the reading
  // order, where UncertaintyToleranceAbove comes last.
  EXPECT_EQ(ValueNames("Cleaning"),
            (std::vector<std::string>{"UncertaintyCellSize", "UncertaintyToleranceAbove", "UncertaintyToleranceBelow"}));
  // Not standalone and no project settings yet: the colour map name goes nowhere.
  EXPECT_EQ(ValueNames("Document"), std::vector<std::string>{"CreationCellSize"});
  const auto grid = ValueNames("Grid");
  EXPECT_EQ(grid.size(), 31u + 27u);
  // Index 31 is the first name behind the 31 single keys, where the range keys begin.
  EXPECT_EQ(grid[31], "ColorMapSwap0");
  EXPECT_EQ(ValueNames("3D").size(), 28u + 9u);
  EXPECT_EQ(ValueNames("Slice").size(), 8u);

  // Value kinds: ints and bools as REG_DWORD (0/1), doubles binary, text REG_SZ.
  const auto count = Raw("Other", "ViewMaxPointCount");
  EXPECT_EQ(count.type, Registry::REG_DWORD);
  // 2000000 is 0x1E8480, stored lowest byte first.
  EXPECT_EQ(count.data, (std::vector<uint8_t>{0x80, 0x84, 0x1E, 0x00}));
  const auto pivot = Raw("3D", "TDViewShowPivotPoint");
  EXPECT_EQ(pivot.type, Registry::REG_DWORD);
  EXPECT_EQ(pivot.data, (std::vector<uint8_t>{0, 0, 0, 0}));
  const auto exaggeration = Raw("Other", "VerticalExaggeration");
  EXPECT_EQ(exaggeration.type, Registry::REG_BINARY);
  // The bit pattern is 0x4014000000000000, so the two bytes that aren't zero come last.
  EXPECT_EQ(exaggeration.data, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0x14, 0x40}));  // 5.0
  const auto point = Raw("3D", "TDViewPointSize");
  EXPECT_EQ(point.data.size(), 4u);

  CMelvoOptions reloaded;
  reloaded.Load();
  // The spline and repair members were not saved, yet they match because both objects still hold
  // the defaults.
  EXPECT_EQ(Collect(reloaded), Collect(options));
}

TEST_F(MelvoOptionsTest, ValuesOfOtherProgramsAreReadAndNeverWrittenBack) {
  {
    // Plays the other program by writing straight to the keys that the options read.
    CVYKRegistry cleaning(CMelvoOptions::kProgramName, "Cleaning", kProductMelvo, kAreaNone);
    cleaning.WriteInt("SplineXHDFPSD", 1234);
    cleaning.WriteString("RepairAreaRadius", "2.5");
    CVYKRegistry grid(CMelvoOptions::kProgramName, "Grid", kProductMelvo, kAreaNone);
    grid.WriteInt("FeatureGridType", 7);  // any non-zero value is true
  }
  CMelvoOptions options;
  options.Load();
  EXPECT_EQ(options.Spline[0].fpsd, 1234);
  EXPECT_EQ(options.RepairAreaRadius, "2.5");
  EXPECT_TRUE(options.FeatureGridType);

  // Changed in memory first, so that writing them back would be noticed in the store.
  options.Spline[0].fpsd = 99;
  options.RepairAreaRadius = "9.0";
  options.Save();
  CVYKRegistry cleaning(CMelvoOptions::kProgramName, "Cleaning", kProductMelvo, kAreaNone);
  int32_t fpsd = 0;
  std::string radius;
  EXPECT_TRUE(cleaning.ReadInt("SplineXHDFPSD", fpsd));
  EXPECT_EQ(fpsd, 1234);
  EXPECT_TRUE(cleaning.ReadString("RepairAreaRadius", radius));
  EXPECT_EQ(radius, "2.5");
}

TEST_F(MelvoOptionsTest, ValuesThatSizeMemoryOrDivideFallBackToTheDefault) {
  // Each case stores one unusable value and expects the default after a load. 2000000000 still
  // fits an int32_t, so it is turned down for its size and not for overflow. NaN is neither below
  // nor equal to zero, so a check for "zero or less" alone would let it through, and infinity
  // passes a check for "positive".
  struct Case {
    const char* section;
    const char* key;
    bool isDouble;
    double stored;
  } cases[] = {
      {"Other", "ViewMaxPointCount", false, 0},
      {"Other", "ViewMaxPointCount", false, -5},
      {"Other", "ViewMaxPointCount", false, 2000000000},
      {"Other", "SplitMaxPointCount", false, -1},
      {"Cleaning", "SplineAreaS44FirstOrder", false, 0},
      {"Cleaning", "SplineAreaS44FirstOrder", false, 1000},
      {"Document", "CreationCellSize", true, 0.0},
      {"Document", "CreationCellSize", true, -3.0},
      {"Document", "CreationCellSize", true, std::numeric_limits<double>::quiet_NaN()},
      {"Document", "CreationCellSize", true, std::numeric_limits<double>::infinity()},
  };
  const auto defaults = Collect(CMelvoOptions());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.stored));
    {
      CVYKRegistry r(CMelvoOptions::kProgramName, c.section, kProductMelvo, kAreaNone);
      // Stored in the kind that the option itself uses, so that the value is judged and not its
      // type.
      if (c.isDouble) r.WriteDouble(c.key, c.stored);
      else r.WriteInt(c.key, static_cast<int32_t>(c.stored));
    }
    CMelvoOptions options;
    options.Load();
    const std::string key = std::string(c.section) + "/" + c.key;
    // The store lasts for the whole test and still holds values of earlier cases, so just the key
    // of the current case is compared.
    EXPECT_EQ(Collect(options).at(key), defaults.at(key));
  }
  // A sane value is kept.
  {
    CVYKRegistry r(CMelvoOptions::kProgramName, "Other", kProductMelvo, kAreaNone);
    r.WriteInt("ViewMaxPointCount", 5000);
  }
  CMelvoOptions options;
  options.Load();
  EXPECT_EQ(options.ViewMaxPointCount, 5000);
}

TEST_F(MelvoOptionsTest, ColorMapFileNameGoesToTheRegistryOnlyWhenStandalone) {
  struct CStore : IColorMapFileNameStore {
    std::vector<std::string> names;
    void SetColorMapFileName(const std::string& fileName) override { names.push_back(fileName); }
  } store;
  CMelvoOptions::SetColorMapFileNameStore(&store);

  CMelvoOptions options;
  options.ColorMapFileName = "depths.cmp";
  options.Save();
  EXPECT_EQ(store.names, std::vector<std::string>{"depths.cmp"});
  EXPECT_EQ(ValueNames("Document"), std::vector<std::string>{"CreationCellSize"});

  options.Standalone = true;
  options.Save();
  // Still one name: the standalone save writes to the registry and doesn't call the store.
  EXPECT_EQ(store.names.size(), 1u);
  CMelvoOptions reloaded;
  reloaded.Load();
  EXPECT_EQ(reloaded.ColorMapFileName, "depths.cmp");
}

TEST_F(MelvoOptionsTest, InstanceIsCreatedOnceAndCanBeReset) {
  {
    CVYKRegistry r(CMelvoOptions::kProgramName, "Other", kProductMelvo, kAreaNone);
    r.WriteInt("ViewMaxPointCount", 1234);
  }
  // The first call creates the instance and loads it, hence the stored 1234 and not the default.
  CMelvoOptions& first = CMelvoOptions::GetInstance();
  EXPECT_EQ(first.ViewMaxPointCount, 1234);
  // 77 lives in memory only. If destruction saved it, the next instance would read it back in
  // place of 1234.
  first.ViewMaxPointCount = 77;
  EXPECT_EQ(&CMelvoOptions::GetInstance(), &first);
  EXPECT_EQ(CMelvoOptions::GetInstance().ViewMaxPointCount, 77);

  // The reference first is no longer valid from here on, so the checks below ask for the instance
  // again.
  CMelvoOptions::DestroyInstance();  // nothing is saved
  EXPECT_EQ(CMelvoOptions::GetInstance().ViewMaxPointCount, 1234);

  auto replacement = std::make_unique<CMelvoOptions>();
  replacement->ViewMaxPointCount = 10;
  // The replacement is handed over with its ownership and used as it is: 10 stays, although the
  // store says 1234.
  CMelvoOptions::ReplaceInstance(std::move(replacement));
  EXPECT_EQ(CMelvoOptions::GetInstance().ViewMaxPointCount, 10);
}

TEST_F(MelvoOptionsTest, CopiesCarryEveryMember) {
  CMelvoOptions a;
  a.LevelRanges[4].maximum = 44;
  a.SoundingGrid2.settings.contrast = 12.5;
  a.SoundingGrid2.name = "second";
  a.GeodeticDatabasePath = "/data/geo.db";
  CMelvoOptions b;
  // b exists already, so this runs the assignment operator and not the copy constructor.
  b = a;
  // Members are compared one by one here, since Collect sees only those that the key table visits.
  EXPECT_EQ(b.LevelRanges, a.LevelRanges);
  EXPECT_EQ(b.SoundingGrid2.settings, a.SoundingGrid2.settings);
  EXPECT_EQ(b.SoundingGrid2.name, "second");
  EXPECT_EQ(b.GeodeticDatabasePath, "/data/geo.db");
  EXPECT_EQ(Collect(b), Collect(a));
  const sJolvSoundingGridSettings s;
  EXPECT_EQ(s.secondLayer, -1);
  EXPECT_EQ(s.unused[2], 5);
  EXPECT_EQ(s.sunElevation, 45.0);
  EXPECT_EQ(s.colourAboveRange, 0xFF0000);
  EXPECT_EQ(s.colourBelowRange, 255);
}

namespace {

// A frame kept in memory: a test fills its state before saving and looks at it after loading. It
// claims to have just the bars 257 and 258, so a test bar should use one of these ids.
class CFrame : public IDockFrame {
 public:
  sDockState state;
  sDockState GetDockState() const override { return state; }
  bool HasControlBar(uint32_t id) const override { return id == 257 || id == 258; }
  void SetDockState(const sDockState& s) override { state = s; }
};

}  // namespace

TEST_F(MelvoOptionsTest, BarStateAndKeyExists) {
  EXPECT_FALSE(CMelvoOptions::KeyExists("BarState"));
  CFrame frame;
  sDockBar bar;
  bar.id = 257;
  bar.mruWidth = 120;
  frame.state.bars.push_back(bar);
  CMelvoOptions options;
  EXPECT_TRUE(options.SaveBarState(frame));

  // A second, empty frame, so the width of 120 can only have come through the registry.
  CFrame restored;
  EXPECT_TRUE(options.LoadBarState(restored));
  ASSERT_EQ(restored.state.bars.size(), 1u);
  EXPECT_EQ(restored.state.bars[0].mruWidth, 120);

  CVYKRegistry programKey(CMelvoOptions::kProgramName, kProductMelvo, kAreaNone);
  EXPECT_TRUE(CMelvoOptions::KeyExists("Settings"));
  EXPECT_FALSE(CMelvoOptions::KeyExists("Nothing"));
}

namespace {

// A user settings database laid out by hand in the registry's stored form (tables keys and
// vals, application id "VYKR", layout version 1, rollback journal), holding the options'
// "Global" key with two values and, under "Old\Settings", enough other values to fill several
// pages.
std::vector<uint8_t> HandMadeSettingsDatabase(const std::filesystem::path& scratch) {
  // Tables in a file left from an earlier call would make CREATE TABLE fail.
  std::filesystem::remove(scratch);
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(scratch.c_str(), &db), SQLITE_OK);
  // Each key names its parent by id, with 0 at the top: ids 1 to 7 spell the path that SectionPath
  // gives for "Global". The folded column holds the lower-case name and is the unique one, so
  // names that differ only in case clash below the same parent. Type 1 is text with its closing
  // zero byte, and type 4 a four-byte integer, lowest byte first, here 2.
  std::string sql =
      "BEGIN;"
      "CREATE TABLE keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL, name TEXT NOT NULL,"
      " folded TEXT NOT NULL, UNIQUE(parent, folded));"
      "CREATE TABLE vals(id INTEGER PRIMARY KEY AUTOINCREMENT, key INTEGER NOT NULL, name TEXT NOT NULL,"
      " folded TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key, folded));"
      "INSERT INTO keys VALUES(1, 0, 'Software', 'software'), (2, 1, 'VYK', 'vyk'), (3, 2, 'Melvo', 'melvo'),"
      " (4, 3, '2.0', '2.0'), (5, 4, 'Melvo', 'melvo'), (6, 5, 'Global', 'global'), (7, 6, 'Settings', 'settings'),"
      " (8, 5, 'Old', 'old'), (9, 8, 'Settings', 'settings');"
      "INSERT INTO vals(key, name, folded, type, data) VALUES"
      " (7, 'KVDPath', 'kvdpath', 1, x'2F6F6C642F6B766400'), (7, 'ToolbarButtonSize', 'toolbarbuttonsize', 4, x'02000000');";
  // 300 values of 60 bytes are 18000 bytes of data alone, more than four pages of 4096.
  for (int i = 0; i < 300; ++i)
    sql += "INSERT INTO vals(key, name, folded, type, data) VALUES(9, 'Value" + std::to_string(i) + "', 'value" +
           std::to_string(i) + "', 1, zeroblob(60));";
  // 1448692562 is 0x56594B52, the four letters of the application id.
  sql += "COMMIT; PRAGMA application_id = 1448692562; PRAGMA user_version = 1;";
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  // Closed before the file is read, so that the bytes are those of a finished database.
  sqlite3_close(db);
  return Vyk::Test::ReadBytes(scratch.string());
}

// The options whose values differ from the defaults, as "section/name=value " each.
std::string NotAtTheDefault(const CMelvoOptions& options) {
  // Both maps come from the same table walk, so at() finds each key.
  const auto defaults = Collect(CMelvoOptions());
  std::string out;
  for (const auto& [key, value] : Collect(options))
    if (defaults.at(key) != value) out += key + "=" + value + " ";
  return out;
}

// Puts the bytes in place as a new file (as another run of the program finds it).
void PutFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  // The new file is written beside the old one and renamed over it. On POSIX systems a connection
  // that is still open keeps the old file, while the next open gets the new one.
  const auto temporary = file.string() + ".new";
  Vyk::Test::WriteBytes(temporary, bytes);
  std::filesystem::rename(temporary, file);
}

}  // namespace

// The hand-made database is read as it stands: the test below damages it.
TEST_F(MelvoOptionsTest, HandMadeSettingsDatabaseIsRead) {
  const auto file = m_registry.Folder() / "registry-user.db";
  PutFile(file, HandMadeSettingsDatabase(m_registry.Folder() / "scratch.db"));
  // Records messages for the check below. It is declared before the scoped object that uses it, so
  // it is destroyed after that object.
  Ui::CRecordingUserInterface ui;
  Ui::CScopedUserInterface scoped(ui);
  CMelvoOptions options;
  options.Load();
  EXPECT_EQ(options.KVDPath, "/old/kvd");
  EXPECT_EQ(options.ToolbarButtonSize, 2);
  EXPECT_TRUE(ui.Messages().empty());
}

// A damaged settings database is reported and left exactly as it was, by the load and by a
// later save, so that the user's old settings can still be rescued from it; the options in
// memory are the defaults.
TEST_F(MelvoOptionsTest, DamagedSettingsDatabaseIsReportedAndLeftAsItWas) {
  struct sCase {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing. They can still use
    // kPage, since it is a constexpr value.
    void (*damage)(std::vector<uint8_t>&);
    const char* what;  // in the report
  };
  // SQLite's default page size, which the hand-made database leaves unchanged. The offsets in the
  // cases depend on it.
  constexpr std::size_t kPage = 4096;
  // The damage lands in different places: the last page but one, the fifth page behind its first
  // eight bytes, the tail, which leaves fewer pages than the header states, and the 16-byte
  // signature at the start. Without that signature SQLite doesn't take the file for a database at
  // all, hence the other wording in the report.
  const sCase cases[] = {
      {"a page of values overwritten",
       [](std::vector<uint8_t>& b) { std::fill(b.end() - 2 * kPage, b.end() - kPage, uint8_t{0xA5}); }, "damaged"},
      {"the first value page overwritten",
       [](std::vector<uint8_t>& b) { std::fill(b.begin() + 4 * kPage + 8, b.begin() + 5 * kPage, uint8_t{0x11}); },
       "damaged"},
      {"cut short by two pages", [](std::vector<uint8_t>& b) { b.erase(b.end() - 2 * kPage, b.end()); }, "damaged"},
      {"header overwritten", [](std::vector<uint8_t>& b) { std::fill(b.begin(), b.begin() + 16, uint8_t{'x'}); },
       "not a database"},
  };
  const auto file = m_registry.Folder() / "registry-user.db";
  const auto good = HandMadeSettingsDatabase(m_registry.Folder() / "scratch.db");
  // Eight pages keep the damaged ranges inside the file and apart: the fifth page ends at byte
  // 20480, and the last page but one starts at 24576 or later.
  ASSERT_GE(good.size(), 8 * kPage);
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case damages a fresh copy, so the damage doesn't add up. The same copy is what the file
    // must still equal at the end.
    auto bytes = good;
    c.damage(bytes);
    PutFile(file, bytes);
    Ui::CRecordingUserInterface ui;
    Ui::CScopedUserInterface scoped(ui);

    CMelvoOptions options;
    // Load has to replace this with the default; a load that gave up early would leave "/changed"
    // for the next check to find.
    options.KVDPath = "/changed";
    options.Load();
    EXPECT_EQ(NotAtTheDefault(options), "");

    // Taken before the save, so this counts the messages of the load alone. Several sections are
    // read, yet the damage must be reported once and not once for each.
    const auto shown = ui.Messages();
    EXPECT_EQ(shown.size(), 1u);
    if (!shown.empty()) {
      EXPECT_EQ(shown[0].kind, Ui::MessageKind::Warning);
      EXPECT_NE(shown[0].text.find(file.string()), std::string::npos) << shown[0].text;
      EXPECT_NE(shown[0].text.find(c.what), std::string::npos) << shown[0].text;
    }

    options.KVDPath = "/new/kvd";
    options.Save();
    // Dropped so that GetInstance loads anew. The empty path shows that neither "/new/kvd" nor the
    // file's own "/old/kvd" came through.
    CMelvoOptions::DestroyInstance();
    EXPECT_EQ(CMelvoOptions::GetInstance().KVDPath, "");
    EXPECT_EQ(Vyk::Test::ReadBytes(file.string()), bytes);
    // SQLite keeps such files beside a database while changing it, so one left here would point to
    // an attempted write.
    for (const char* beside : {"-wal", "-journal"})
      EXPECT_FALSE(std::filesystem::exists(file.string() + beside)) << beside;
  }
}

// The zoom grid's settings record is not stored: a fresh install and a restart draw what the
// stored grid keys say, so the record and the keys (and the render menu checked by them) agree.
TEST_F(MelvoOptionsTest, ZoomGridRecordFollowsTheStoredGridKeys) {
  const CMelvoOptions fresh;
  // Render option 3 and colouring mode 2 are the same choice: the record counts from 0 and the key
  // from 1.
  EXPECT_EQ(fresh.ZoomGridRenderOptions, 3);
  EXPECT_EQ(fresh.SoundingGrid1.settings.colouringMode, 2);  // "Gradient & Sun"
  EXPECT_EQ(fresh.SoundingGrid1.settings.opacity, 100.0);
  EXPECT_EQ(fresh.SoundingGrid1.settings.gapSearch, 0);

  struct Case {
    const char* name;
    int32_t renderOptions;
    int32_t expectedMode;
  } cases[] = {
      {"gradient", 1, 0}, {"sun", 2, 1}, {"gradient and sun", 3, 2}, {"unknown value keeps the record", 7, 2}};
  // The known options map to the mode one lower, so 1 gives 0 and 3 gives 2. There is no mode for
  // 7, and the record stays at its default of 2.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMelvoOptions stored;
    stored.ZoomGridRenderOptions = c.renderOptions;
    stored.ZoomGridTransparency = 25.0f;
    stored.ZoomGridShowCellBorders = true;
    stored.GridManagerSunAzimuth = 135.0;
    stored.GridManagerContrast = 40.0;
    stored.GridManagerImproveCoverage = true;
    stored.GridManagerBorrowLevels = 4;
    stored.Save();
    // The new object starts with the default record, and Load then fills it from the stored keys.
    CMelvoOptions options;
    options.Load();
    const auto& s = options.SoundingGrid1.settings;
    EXPECT_EQ(s.colouringMode, c.expectedMode);
    // The number is taken over as it is and not turned round to 75, although the key is called a
    // transparency.
    EXPECT_EQ(s.opacity, 25.0);
    EXPECT_EQ(s.cellOutlines, 1);
    EXPECT_EQ(s.sunAzimuth, 135.0);
    EXPECT_EQ(s.contrast, 40.0);
    // The boolean for coverage becomes 1, and the borrow levels become the depth of the search.
    EXPECT_EQ(s.gapSearch, 1);
    EXPECT_EQ(s.gapSearchDepth, 4);
    EXPECT_EQ(options.SoundingGrid2.settings, sJolvSoundingGridSettings());  // only the zoom grid's
  }
}
