/*
 * Checks how CProjectSettings turns a binary project file into values, folders, filters and colour
 * map paths, and how its watch thread reloads that file. A typical test changes an sFile, builds
 * its bytes, writes them through the fixture into a temporary folder and compares what a
 * CProjectSettings built on that path gives back. Messages for the user land in a recording
 * interface, so a test can count and read them. The watch tests near the end use an event name of
 * their own, and they replace the file before they look for a reload, since the event is what
 * makes the thread read.
 */
#include "ProjectSettings.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "NamedEvent.h"
#include "PjhBytes.h"
#include "Registry.h"
#include "ScopedRegistryFolder.h"
#include "TempFolder.h"
#include "TestNames.h"
#include "UserInterface.h"

using namespace Vyk;
using namespace PjhTest;
using namespace std::chrono_literals;

namespace {

// A new fixture is built for each test, so the folder and the recorded messages start out empty.
// The order of the members matters: m_scopedUi is built from m_ui, so it must be declared after it
// and is destroyed before it.
class ProjectSettingsTest : public ::testing::Test {
 protected:
  // Writes the bytes as "<name>" in the project folder and returns the path.
  std::string Write(const Bytes& bytes, const std::string& name = "project.pjh") {
    const std::string path = m_folder.File(name);
    Vyk::Test::WriteBytes(path, bytes);
    return path;
  }
  // Replaces the file at once (as a writer of the family should), so a watcher never reads half.
  void Replace(const std::string& path, const Bytes& bytes) {
    // The temporary file lies in the same folder as the target, because a rename replaces a file
    // in one step only within one file system.
    const std::string temp = path + ".tmp";
    Vyk::Test::WriteBytes(temp, bytes);
    std::filesystem::rename(temp, path);
  }
  // Carries no separator at its end; the expected folders are made by appending text such as
  // "/DtmData/" to it.
  std::string Folder() const { return m_folder.Path().string(); }

  Vyk::Test::CTempFolder m_folder{"projectsettings"};
  Ui::CRecordingUserInterface m_ui;
  Ui::CScopedUserInterface m_scopedUi{m_ui};
};

CProjectSettings::sWatch NoWatch() { return {}; }

}  // namespace

// The builder lays the fields out as the table gives them: with empty strings a version 8 file
// is 13234 bytes (1 + 4 empty strings + mask + empty string + flag + 12 values + flag + 3 x 260
// + 10080 + 260 + 2048).
TEST_F(ProjectSettingsTest, HandMadeVersion8HasTheTableSize) {
  sFile f;
  // Emptied so that the size doesn't depend on the builder's sample text. An empty string still
  // takes one byte.
  f.sharedRoot = f.secondString = f.databaseName = f.lastString = "";
  EXPECT_EQ(f.Build().size(), 13234u);
  // Five tables of seven entries make 35, and 35 x 288 is the 10080 in the sum above. Within an
  // entry the name starts at 24 and is 260 long, which ends at 284 and leaves 4 bytes up to 288.
  EXPECT_EQ(Range(0, 0, 0, "").size(), 288u);
}

TEST_F(ProjectSettingsTest, Version8FieldsLandWhereTheTableSays) {
  sFile f;
  const std::string path = Write(f.Build());
  CProjectSettings settings(path, NoWatch());
  ASSERT_TRUE(settings.IsLoaded()) << settings.GetLastError();
  EXPECT_EQ(settings.GetLoadState(), CProjectSettings::kLoadCurrentVersion);
  EXPECT_EQ(settings.GetProjectFolder(), Folder());
  EXPECT_EQ(settings.GetSharedRoot(), "/srv/shared");
  EXPECT_EQ(settings.GetDatabaseName(), "survey.db");
  EXPECT_EQ(settings.GetColourMapFolder(), "/maps");
  // The values are stored in the order 7 8 10 1 6 4 3 9 2 5 11 12.
  for (int n = 1; n <= 12; ++n) {
    // The index is the value's number, not its place in the file: the third one stored must come
    // back as value 10. A reader that numbered them by position would fail here for values that
    // differ.
    SCOPED_TRACE(n);
    EXPECT_EQ(settings.GetProjectValue(n), f.values[n]);
  }
  EXPECT_FALSE(settings.IsSingleColourMap());
  const sProjectSettingsValues v = settings.GetValues();
  EXPECT_EQ(v.secondString, "second");
  EXPECT_EQ(v.lastString, "last");
  // The 0 has to come from the file, since versions without this field leave the flag at 1.
  EXPECT_EQ(v.lastFlag, 0);
  EXPECT_EQ(v.projectFolderMask, 0xF9FFFFFFu);
  EXPECT_EQ(v.singleColourMapFile, "single.clr");
  EXPECT_EQ(v.secondName, "name2");
  EXPECT_EQ(v.extraName, "extra");
  // Stops the test if the block is shorter, because the next line reads its last byte.
  ASSERT_EQ(v.extraBlock.size(), 2048u);
  // 2047 x 7 is 14329, which the cast cuts to 249, so the block's end is checked as well as its
  // length.
  EXPECT_EQ(v.extraBlock[2047], static_cast<uint8_t>(2047 * 7));
  // Every entry of every table: flag at 0, minimum at 8, maximum at 16, name at 24.
  for (int t = 0; t < 5; ++t)
    for (int e = 0; e < 7; ++e) {
      SCOPED_TRACE(testing::Message() << "table " << t << " entry " << e);
      double lo = 0, hi = 0;
      ASSERT_TRUE(settings.GetRange(t, e, lo, hi));
      // One entry is unlike the rest. The others hold their table number as minimum and their
      // entry number as maximum, so table 4 entry 1 must give 4 and 1, and swapped indexes or a
      // wrong stride show up at once.
      if (t == 2 && e == 3) {
        EXPECT_EQ(v.colourTables[t][e].flag, 1);
        EXPECT_EQ(lo, -7.5);
        EXPECT_EQ(hi, 42.25);
        // With true the colour map folder is put in front of the name; with false, as in the other
        // branch, the bare name comes back.
        EXPECT_EQ(settings.GetColourMapPath(t, e, true), "/maps/shallow.clr");
      } else {
        EXPECT_EQ(lo, t);
        EXPECT_EQ(hi, e);
        EXPECT_EQ(settings.GetColourMapPath(t, e, false), std::to_string(t) + "_" + std::to_string(e) + ".clr");
      }
    }
  double lo, hi;
  // Table 5 and entry 7 are the first indexes past the end. They are answered with false and with
  // an empty path.
  EXPECT_FALSE(settings.GetRange(5, 0, lo, hi));
  EXPECT_EQ(settings.GetColourMapPath(0, 7, true), "");
}

// Values outside their accepted ranges, and versions outside 1 to 8, fail the load; with
// report errors set the message carries the archive's text (which names the file) and the
// line that says which failure it was.
struct sBadCase {
  // Becomes part of the test's name through the generator below, so it may hold only letters,
  // digits and underscores.
  std::string name;
  // Applied to a default sFile, which loads as it stands, so the one change is the cause of the
  // failure.
  std::function<void(sFile&)> change;
  std::string suffix;
  // The state expected after the failed load, which need not be 0: a range fault in a version 8
  // file still leaves 1, and one in a version 3 file leaves 2.
  int32_t loadState;
};

class ProjectSettingsBadFile : public ProjectSettingsTest, public ::testing::WithParamInterface<sBadCase> {};

TEST_P(ProjectSettingsBadFile, FailsWithTheRightMessage) {
  const sBadCase& c = GetParam();
  sFile f;
  c.change(f);
  const std::string path = Write(f.Build());
  // Built without a path so that the read happens in Load, after reporting is switched on. A read
  // in the constructor would fail before that and show nothing.
  CProjectSettings settings({}, NoWatch());
  settings.SetReportErrors(true);
  EXPECT_FALSE(settings.Load(path));
  EXPECT_FALSE(settings.IsLoaded());
  EXPECT_EQ(settings.GetLoadState(), c.loadState);
  const auto shown = m_ui.Messages();
  // Asserts one message exactly, and also guards the access to shown[0] below.
  ASSERT_EQ(shown.size(), 1u);
  const std::string& text = shown[0].text;
  EXPECT_NE(text.find(path), std::string::npos) << text;
  // Without this guard a shorter text would make the unsigned subtraction below wrap round, and
  // substr would throw.
  ASSERT_GE(text.size(), c.suffix.size());
  EXPECT_EQ(text.substr(text.size() - c.suffix.size()), c.suffix) << text;
}

// The line breaks at both ends belong to the expected text, as the end of the message is compared
// exactly.
const std::string kCorrupt = "\nCorrupt PJH file detected.\n";
const std::string kIncompatible = "\nIncompatible file version detected.\n";

// The range faults cover both directions. For value 12, 13 is too high and -14 too low, while the
// -13 that sFile carries by default loads. The generator at the end names each test after its
// case.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProjectSettingsBadFile,
    ::testing::Values(
        sBadCase{"Value12Is13", [](sFile& f) { f.values[12] = 13; }, kCorrupt, 1},
        sBadCase{"Value12IsMinus14", [](sFile& f) { f.values[12] = -14; }, kCorrupt, 1},
        sBadCase{"Value1IsMinus2", [](sFile& f) { f.values[1] = -2; }, kCorrupt, 1},
        sBadCase{"Value2Is12", [](sFile& f) { f.values[2] = 12; }, kCorrupt, 1},
        sBadCase{"Value7Is2", [](sFile& f) { f.values[7] = 2; }, kCorrupt, 1},
        sBadCase{"Value11Is3", [](sFile& f) { f.values[11] = 3; }, kCorrupt, 1},
        sBadCase{"LastFlagIs2", [](sFile& f) { f.lastFlag = 2; }, kCorrupt, 1},
        sBadCase{"SingleMapIsMinus1", [](sFile& f) { f.singleMap = -1; }, kCorrupt, 1},
        sBadCase{"OldVersionValue3Is2", [](sFile& f) { f.version = 3; f.values[3] = 2; }, kCorrupt, 2},
        sBadCase{"Version9", [](sFile& f) { f.version = 9; }, kIncompatible, 0},
        sBadCase{"Version0", [](sFile& f) { f.version = 0; }, kIncompatible, 1}),
    [](const auto& info) { return info.param.name; });

// A direct load that fails leaves what it had read in the object, even the refused 13 itself. A
// failed reload by the watch thread behaves differently and keeps the last good set.
TEST_F(ProjectSettingsTest, ValuesReadBeforeARangeFaultStay) {
  sFile f;
  f.values[12] = 13;
  f.databaseName = "kept.db";
  const std::string path = Write(f.Build());
  CProjectSettings settings(path, NoWatch());
  EXPECT_FALSE(settings.IsLoaded());
  EXPECT_EQ(settings.GetDatabaseName(), "kept.db");
  EXPECT_EQ(settings.GetProjectValue(12), 13);
  // Without report errors nothing is shown.
  EXPECT_TRUE(m_ui.Messages().empty());
}

TEST_F(ProjectSettingsTest, Version5ColourMapPathSplitsIntoFolderAndSingleFile) {
  sFile f;
  f.version = 5;
  const std::string path = Write(f.Build());
  CProjectSettings settings(path, NoWatch());
  ASSERT_TRUE(settings.IsLoaded()) << settings.GetLastError();
  EXPECT_EQ(settings.GetLoadState(), CProjectSettings::kLoadOlderVersion);
  // The file holds one full path, "C:\maps\depth.clr", which is split at its last backslash
  // although the tests run on a system that separates with slashes.
  EXPECT_EQ(settings.GetColourMapFolder(), "C:\\maps");
  EXPECT_TRUE(settings.IsSingleColourMap());
  const sProjectSettingsValues v = settings.GetValues();
  EXPECT_EQ(v.singleColourMapFile, "depth.clr");
  // Entry 6 has no name of its own after this load, as the loop below shows, so this path can only
  // come from the single file.
  EXPECT_EQ(settings.GetColourMapPath(3, 6, true), "C:\\maps\\depth.clr");
  // Values 1-10 from the file (order 7 8 10 1 6 4 3 9 2 5), 11 and 12 at their defaults.
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(settings.GetProjectValue(n), f.values[n]) << n;
  EXPECT_EQ(settings.GetProjectValue(11), 0);
  EXPECT_EQ(settings.GetProjectValue(12), 0);
  // Entries 0-5 of tables 0-3 carry the file's name; 6 and table 4 do not.
  for (int t = 0; t < 5; ++t)
    for (int e = 0; e < 7; ++e)
      EXPECT_EQ(v.colourTables[t][e].colourMapFile, t < 4 && e < 6 ? "depth.clr" : "") << t << " " << e;
  // Table 0 entries 0, 1, 2 and 5 take the file's ranges; 3 and 4 and the other tables keep
  // their defaults.
  double lo, hi;
  // The list skips 3 and 4 because those entries don't take the file's minima and maxima.
  for (int e : {0, 1, 2, 5}) {
    ASSERT_TRUE(settings.GetRange(0, e, lo, hi));
    EXPECT_EQ(lo, f.minima[e]);
    EXPECT_EQ(hi, f.maxima[e]);
  }
  settings.GetRange(0, 3, lo, hi);
  EXPECT_EQ(lo, 1136073600);
  EXPECT_EQ(hi, 1136160000);
  settings.GetRange(0, 4, lo, hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 10);
  settings.GetRange(1, 0, lo, hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 655);
}

// Each version reads exactly its fields: the whole file loads and the file one byte short
// fails, so no version reads a field too many or too few.
class ProjectSettingsVersion : public ProjectSettingsTest, public ::testing::WithParamInterface<int> {};

// The first read shows that the version asks for no more than the file holds, the second that it
// needs the last byte too.
TEST_P(ProjectSettingsVersion, ReadsExactlyItsFields) {
  sFile f;
  f.version = GetParam();
  Bytes bytes = f.Build();
  CProjectSettings settings(Write(bytes), NoWatch());
  ASSERT_TRUE(settings.IsLoaded()) << settings.GetLastError();
  // Version 8 counts as current (1); versions 1 to 7 count as older (2).
  EXPECT_EQ(settings.GetLoadState(), f.version == 8 ? 1 : 2);
  EXPECT_EQ(settings.GetDatabaseName(), "survey.db");
  EXPECT_EQ(settings.GetSharedRoot(), "/srv/shared");
  const sProjectSettingsValues v = settings.GetValues();
  EXPECT_EQ(v.projectFolderMask, f.mask);
  EXPECT_EQ(v.secondString, f.version >= 4 ? "second" : "");
  EXPECT_EQ(v.lastString, f.version >= 3 ? "last" : "");
  // The default of the flag is 1 and the file's value is 0, so the two cases can be told apart.
  EXPECT_EQ(v.lastFlag, f.version >= 3 ? 0 : 1);
  // Version 1 takes the project folder from the file's own text; later versions use the folder the
  // file lies in.
  EXPECT_EQ(settings.GetProjectFolder(), f.version == 1 ? "/old/project" : Folder());
  // Values every version stores: 1 to 9; value 10 from version 5 on and in the old block's
  // absence of it its default.
  for (int n : {1, 2, 3, 4, 5, 6, 7, 8}) EXPECT_EQ(settings.GetProjectValue(n), f.values[n]) << n;
  // Value 9 is read from version 4 on and value 10 from version 5 on. Before that both stay at 0.
  EXPECT_EQ(settings.GetProjectValue(9), f.version >= 4 ? f.values[9] : 0);
  EXPECT_EQ(settings.GetProjectValue(10), f.version >= 5 ? f.values[10] : 0);
  // Up to version 6 the file has a single colour map path, and entry 5 of table 0 takes its range
  // from the file, here -6 to 6.
  if (f.version < 7) {
    EXPECT_EQ(settings.GetColourMapPath(0, 0, true), "C:\\maps\\depth.clr");
    double lo, hi;
    settings.GetRange(0, 5, lo, hi);
    EXPECT_EQ(lo, -6);
    EXPECT_EQ(hi, 6);
  }
  bytes.pop_back();
  // Written under another name so that the search for "short.pjh" proves the error names the file
  // that failed.
  CProjectSettings shorter(Write(bytes, "short.pjh"), NoWatch());
  EXPECT_FALSE(shorter.IsLoaded());
  EXPECT_NE(shorter.GetLastError().find("short.pjh"), std::string::npos) << shorter.GetLastError();
}

// The end of the range is excluded, so this runs versions 1 to 8.
INSTANTIATE_TEST_SUITE_P(Versions, ProjectSettingsVersion, ::testing::Range(1, 9),
                         [](const auto& info) { return "Version" + std::to_string(info.param); });

TEST_F(ProjectSettingsTest, FixedTextEndsAt259BytesAndOldCodePageTextIsDecoded) {
  sFile f;
  // Fills the whole 260-byte field. The reader keeps 259 bytes and doesn't run on into the next
  // field.
  f.colourMapFolder = std::string(260, 'a');  // no terminating zero
  f.singleFile = "d\xE9pth.clr";              // Windows-1252 e acute
  CProjectSettings settings(Write(f.Build()), NoWatch());
  ASSERT_TRUE(settings.IsLoaded()) << settings.GetLastError();
  EXPECT_EQ(settings.GetColourMapFolder(), std::string(259, 'a'));
  // The single byte E9 becomes the two UTF-8 bytes C3 A9, so the text in memory is one byte longer
  // than in the file.
  EXPECT_EQ(settings.GetValues().singleColourMapFile, "d\xC3\xA9pth.clr");
  // A name set in memory is cut the same way.
  settings.SetColourMapFile(1, 1, std::string(300, 'b'));
  EXPECT_EQ(settings.GetColourMapPath(1, 1, false), std::string(259, 'b'));
}

TEST_F(ProjectSettingsTest, FoldersByKind) {
  struct sCase {
    const char* name;
    // A set bit keeps that kind below the project folder, a clear one sends a shared kind to the
    // shared root. Kind 1 is set in 0xF9FFFFFF and clear in 0x0710A85A, which is why the second
    // and third rows differ.
    uint32_t mask;
    std::string root;
    int kind;
    // Asks for a separator at the end. The last row shows that the plain project folder comes back
    // without one even then.
    bool separator;
    std::string expected;  // "<P>" stands for the project folder
  };
  // A shared kind with an empty root gives no folder instead of falling back to the project. A
  // root that already ends in a separator doesn't get a second one. Kind 3 has two bits and
  // matches no single kind, so it gets the project folder itself.
  const sCase cases[] = {
      {"DtmData below the project", 0xF9FFFFFF, "/srv/shared", 256, true, "<P>/DtmData/"},
      {"shared kind with its bit in the mask", 0xF9FFFFFF, "/srv/shared", 1, true, "<P>/Database/"},
      {"shared kind below the shared root", 0x0710A85A, "/srv/shared", 1, true, "/srv/shared/Database/"},
      {"shared kind, empty shared root", 0x0710A85A, "", 1, true, ""},
      {"shared kind, root with a separator", 0, "/srv/shared/", 524288, false, "/srv/shared/Geoid"},
      {"two-level sub-folder", 0, "", 65536, false, "<P>/Export/PRO"},
      {"project-only kind ignores the root", 0, "/srv/shared", 8192, true, "<P>/TEMP/"},
      {"kind without a sub-folder", 0, "/srv/shared", 0x40000000, false, "<P>"},
      {"two bits at once", 0, "/srv/shared", 3, true, "<P>"},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    sFile f;
    f.mask = c.mask;
    f.sharedRoot = c.root;
    CProjectSettings settings(Write(f.Build()), NoWatch());
    ASSERT_TRUE(settings.IsLoaded());
    std::string expected = c.expected;
    // The search from position 0 is a test for the prefix, and substr(3) drops the marker:
    // "<P>/TEMP/" becomes the temporary folder followed by "/TEMP/". Rows without the marker, the
    // empty one included, are compared as they are.
    if (expected.rfind("<P>", 0) == 0) expected = Folder() + expected.substr(3);
    EXPECT_EQ(settings.GetFolder(c.kind, c.separator), expected);
  }
}

// Without a settings file there is no project folder: no kind has a folder then (never one
// below the file system's root).
TEST_F(ProjectSettingsTest, NoProjectGivesNoFolder) {
  for (int32_t source : {CProjectSettings::kSourceSettingsFile, CProjectSettings::kSourceLastProject}) {
    SCOPED_TRACE(source);
    CProjectSettings none({}, NoWatch(), source);
    EXPECT_EQ(none.GetFolder(1, true), "");
    EXPECT_EQ(none.GetFolder(256, true), "");
    EXPECT_EQ(none.GetFolder(0x40000000, true), "");
    // The default mask depends on the source. Bit 0 is set in both masks, so kind 1 belongs to the
    // project here and is empty because there is no project folder.
    EXPECT_EQ(none.GetValues().projectFolderMask, source == 1 ? 0x0710A85Bu : 0xF9FFFFFFu);
  }
}

TEST_F(ProjectSettingsTest, FiltersAndExtensionsByKind) {
  // No file is loaded, since the answers depend on the kind alone.
  CProjectSettings settings({}, NoWatch());
  struct sCase {
    int kind;
    const char* extension;
    // Pairs of description and pattern, with a bar after each part, the last one too.
    const char* filter;
  };
  // Kinds without an entry of their own, such as 7 with its three bits, fall back to the project
  // settings filter and an empty extension. An empty extension doesn't mean an empty filter, as 64
  // and 256 show.
  const sCase cases[] = {
      {1, "db", "VYK Databases (*.db)|*.db|"},
      {16384, "db", "VYK Databases (*.db)|*.db|"},
      {16, "hwk", "Tide Files (*.hwk; *.hwm)|*.hwk; *.hwm|"},
      {64, "", "Support Files (*.lsf; *.shp; *.par; *.asc)|*.lsf; *.shp; *.par; *.asc|"},
      {256, "", "DTM Files (*.pts; *.txt)|*.pts; *.txt|All Files (*.*)|*.*|"},
      {524288, "pro", "Geoid Files (*.pro; *.bin)|*.pro; *.bin|"},
      {8388608, "xml", "Generic Layout Files (*.xml)|*.xml|"},
      {16777216, "twb", "Annotation Files (*.twb)|*.twb|"},
      {536870912, "", "Icon Files (*.png)|*.png|"},
      {33554432, "", "Project Settings (*.pjh)|*.pjh|"},
      {7, "", "Project Settings (*.pjh)|*.pjh|"},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(settings.GetDefaultExtension(c.kind), c.extension);
    EXPECT_EQ(settings.GetFileFilter(c.kind), c.filter);
  }
}

TEST_F(ProjectSettingsTest, ValueFormatAndColourMapStore) {
  sFile f;
  f.values[2] = 3;
  CProjectSettings settings(Write(f.Build()), NoWatch());
  // Value 2 is the number of decimals, so 3 gives "%.3lf". An argument, as in the next line, takes
  // its place.
  EXPECT_EQ(settings.GetValueFormat(), "%.3lf");
  EXPECT_EQ(settings.GetValueFormat(0), "%.0lf");
  // The options' colour-map path goes to the entry of table 0 (single-map flag clear here)...
  IColorMapFileNameStore& store = settings;
  store.SetColorMapFileName("/maps/new/deep.clr");
  // A name that is already a full path comes back unchanged, although the folder was asked for;
  // "/maps" isn't put before it.
  EXPECT_EQ(settings.GetColourMapPath(0, 0, true), "/maps/new/deep.clr");
  // ...and, with the flag set, to the single file that every entry then names.
  f.singleMap = 1;
  CProjectSettings single(Write(f.Build(), "single.pjh"), NoWatch());
  IColorMapFileNameStore& singleStore = single;
  singleStore.SetColorMapFileName("C:\\maps\\depth.clr");
  EXPECT_EQ(single.GetColourMapPath(2, 3, true), "C:\\maps\\depth.clr");
}

TEST_F(ProjectSettingsTest, MissingFileKeepsTheDefaultsAndIsReported) {
  const std::string path = m_folder.File("missing.pjh");
  CProjectSettings settings(path, NoWatch());
  EXPECT_FALSE(settings.IsLoaded());
  EXPECT_EQ(settings.GetProjectValue(5), 24);
  // The path is kept although the read failed, so the Load without an argument below tries the
  // same file again.
  EXPECT_EQ(settings.GetSettingsFilePath(), path);
  settings.SetReportErrors(true);
  EXPECT_FALSE(settings.Load());
  const auto shown = m_ui.Messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].text.find(path), std::string::npos);
  // The message carries the system's own text for a file that doesn't exist.
  EXPECT_NE(shown[0].text.find("No such file"), std::string::npos) << shown[0].text;
}

TEST_F(ProjectSettingsTest, RegistryNamesTheFileOfEachSourceKind) {
  Registry::CScopedRegistryFolder registry;
  sFile own, last;
  own.databaseName = "own.db";
  last.databaseName = "last.db";
  const std::string ownPath = Write(own.Build(), "own.pjh"), lastPath = Write(last.Build(), "last.pjh");
  Registry::CKey key;
  ASSERT_EQ(Registry::CKey::Create(Registry::Root::CurrentUser, "Software\\VYK", Registry::kAllAccess, key),
            Registry::Status::Success);
  ASSERT_EQ(key.SetString("ProjectSettingsFile", ownPath), Registry::Status::Success);
  ASSERT_EQ(Registry::CKey::Create(Registry::Root::CurrentUser, "Software\\VYK\\Dastel\\2.0\\Project",
                                   Registry::kAllAccess, key),
            Registry::Status::Success);
  ASSERT_EQ(key.SetString("Last Project", lastPath), Registry::Status::Success);

  // Each source has its own registry value: "ProjectSettingsFile" for the settings file, "Last
  // Project" for the last project. The different database names show which file was read.
  CProjectSettings fromSettings(false, CProjectSettings::kSourceSettingsFile);
  EXPECT_TRUE(fromSettings.IsLoaded());
  EXPECT_EQ(fromSettings.GetDatabaseName(), "own.db");
  CProjectSettings fromProject(false, CProjectSettings::kSourceLastProject);
  EXPECT_TRUE(fromProject.IsLoaded());
  EXPECT_EQ(fromProject.GetDatabaseName(), "last.db");

  // Drops an instance that an earlier test may have left, so that GetInstance reads the registry
  // as set here. The second call at the end keeps this test's instance from reaching later ones.
  CProjectSettings::DestroyInstance();
  EXPECT_EQ(CProjectSettings::GetInstance().GetDatabaseName(), "own.db");
  EXPECT_FALSE(CProjectSettings::GetInstance().IsWatching());
  CProjectSettings::DestroyInstance();
}

// ---- the watch thread ------------------------------------------------------------------------

namespace {

// The process id separates test runs going on at the same time, the counter separates the tests
// within one run. With a shared name, one test's event could wake another's thread.
std::string UniqueEventName(const char* what) {
  static int counter = 0;
  return std::string("/melvo_pjh_test_") + what + "_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
}

// Tests the condition before the clock, so one that already holds returns without sleeping, and it
// is tried once more after the last sleep. The steady clock keeps the limit right when the system
// time is changed.
template <class Pred>
bool WaitFor(Pred pred, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// Sets the named event from another process, as another program of the family does.
void SetFromAnotherProcess(const std::string& name) {
  // After the fork the child has only the calling thread. The parent's watch thread doesn't exist
  // there, so it is the parent's thread that must notice the event.
  const pid_t child = fork();
  if (child == 0) {
    int code = 1;
    try {
      Ipc::CNamedEvent theirs(name, true, false);
      theirs.Set();
      code = 0;
    } catch (...) {
    }
    // Leaves without running exit handlers or flushing copied output buffers, which belong to the
    // parent. The catch above keeps an exception from carrying the child on into the test code.
    _exit(code);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// User and system time of the whole process, all threads together, so a watch thread that spins
// shows up in the difference between two calls.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

TEST_F(ProjectSettingsTest, EventSetByAnotherProcessReloadsAndIsReset) {
  sFile f;
  const std::string path = Write(f.Build());
  CProjectSettings::sWatch watch{true, UniqueEventName("reload"), 200};
  CProjectSettings settings(path, watch);
  ASSERT_TRUE(settings.IsWatching());
  ASSERT_EQ(settings.GetDatabaseName(), "survey.db");

  f.databaseName = "changed.db";
  f.values[2] = 7;
  // The new file must be in place before the event is set, as the thread may read it at once.
  Replace(path, f.Build());
  SetFromAnotherProcess(watch.eventName);
  ASSERT_TRUE(WaitFor([&] { return settings.GetDatabaseName() == "changed.db"; }, 5s));
  EXPECT_EQ(settings.GetValueFormat(), "%.7lf");
  Ipc::CNamedEvent mine(watch.eventName, true, false);
  // Needs a wait of its own, because the new values can be visible before the event is reset.
  EXPECT_TRUE(WaitFor([&] { return !mine.IsSet(); }, 5s));
  // One event leads to one reload, and the read in the constructor isn't counted.
  EXPECT_EQ(settings.ReloadCount(), 1);
}

// A file that fails keeps the values of the last good read whole (not a half-read set), the
// event stays set and the read is tried again only after the pause, then succeeds once the file
// is good again.
TEST_F(ProjectSettingsTest, FailedReloadKeepsTheGoodValuesAndWaitsBeforeRetrying) {
  sFile f;
  const std::string path = Write(f.Build());
  CProjectSettings::sWatch watch{true, UniqueEventName("retry"), 200};
  CProjectSettings settings(path, watch);
  sFile bad = f;
  bad.databaseName = "half.db";
  // The range fault is found only after the database name has been read, so a set taken over half
  // read would show "half.db" below.
  bad.values[12] = 13;
  Replace(path, bad.Build());
  Ipc::CNamedEvent mine(watch.eventName, true, false);
  const double cpuBefore = CpuSeconds();
  mine.Set();
  std::this_thread::sleep_for(1000ms);
  const double cpu = CpuSeconds() - cpuBefore;
  const int failed = settings.FailedReloadCount();
  // A try at once and then one every 200 ms makes about 5 or 6 in the second slept. The limits of
  // 2 and 7 leave room for a slow machine.
  EXPECT_GE(failed, 2);
  EXPECT_LE(failed, 7);  // one try per 200 ms pause, not a spin
  EXPECT_LT(cpu, 0.3);
  EXPECT_EQ(settings.GetDatabaseName(), "survey.db");
  EXPECT_EQ(settings.GetProjectValue(12), -13);
  EXPECT_TRUE(mine.IsSet());

  f.databaseName = "fixed.db";
  // The event isn't set again: it is still set from before, and the next try after the pause finds
  // the good file.
  Replace(path, f.Build());
  EXPECT_TRUE(WaitFor([&] { return settings.GetDatabaseName() == "fixed.db"; }, 5s));
  EXPECT_TRUE(WaitFor([&] { return !mine.IsSet(); }, 5s));
}

TEST_F(ProjectSettingsTest, ThreadStopsWithin1000Ms) {
  const std::string path = Write(sFile{}.Build());
  struct sCase {
    const char* name;
    bool failing;
  };
  for (const sCase c : {sCase{"waiting for the event", false}, sCase{"pausing after a failed read", true}}) {
    SCOPED_TRACE(c.name);
    // The pause of 60 s is far beyond the limit, so a stop that had to sit it out would fail the
    // test.
    CProjectSettings::sWatch watch{true, UniqueEventName("stop"), 60000};
    auto settings = std::make_unique<CProjectSettings>(c.failing ? m_folder.File("missing.pjh") : path, watch);
    ASSERT_TRUE(settings->IsWatching());
    if (c.failing) {
      Ipc::CNamedEvent(watch.eventName, true, false).Set();
      // A count of 1 shows that the first read has failed, so the thread is in its long pause when
      // it is told to stop.
      ASSERT_TRUE(WaitFor([&] { return settings->FailedReloadCount() == 1; }, 5s));
    }
    const auto start = std::chrono::steady_clock::now();
    // Runs the destructor inside the timed stretch, which is why the object is held by a pointer.
    settings.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms);
  }
}
