// The settings stage of start-up: the companion settings file beside the survey, the settings
// mode, and what the options take from either.

#include <gtest/gtest.h>

#include <fstream>

#include "../core/PjhBytes.h"
#include "AppSettings.h"
#include "MelvoOptions.h"
#include "ProjectSettings.h"
#include "ScopedRegistryFolder.h"
#include "TempFolder.h"

using namespace Vyk;

namespace {

// The stream is a temporary and closes at the end of the statement, so the file is complete before
// the next call reads it.
void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(AppSettings, CompanionPathReplacesTheExtension) {
  struct Case {
    const char* file;
    const char* companion;
  };
  // Only a dot after the last separator starts an extension: "/s.d/a" keeps its folder's dot and
  // gets ".xml" added, while "a.b.zld" loses just its last part. A backslash counts as a separator
  // as well, and an empty name gives the bare ".xml".
  for (const Case& c : {Case{"", ".xml"}, Case{"/s/a.zld", "/s/a.xml"}, Case{"/s.d/a", "/s.d/a.xml"},
                        Case{"a.b.zld", "a.b.xml"}, Case{"C:\\dir.x\\survey", "C:\\dir.x\\survey.xml"}}) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(CompanionSettingsPath(c.file), c.companion);
  }
}

// The database name counts only where MelvoSettings is a child of the root element. An empty name,
// text that doesn't parse and a missing file all leave "default.db".
TEST(AppSettings, OwnSettingsTakeTheCompanionDatabase) {
  Registry::CScopedRegistryFolder registry;
  Vyk::Test::CTempFolder folder("appsettings");
  struct Case {
    const char* name;
    const char* xml;  // null: no file
    const char* database;
  };
  for (const Case& c :
       {Case{"child of the root", "<Root><MelvoSettings><DatabaseName>d.db</DatabaseName></MelvoSettings></Root>",
             "d.db"},
        Case{"empty name", "<Root><MelvoSettings><DatabaseName></DatabaseName></MelvoSettings></Root>", "default.db"},
        Case{"root itself", "<MelvoSettings><DatabaseName>d.db</DatabaseName></MelvoSettings>", "default.db"},
        Case{"not XML", "<Root><MelvoSettings>", "default.db"}, Case{"no file", nullptr, "default.db"}}) {
    SCOPED_TRACE(c.name);
    // The folder is shared by all cases, so the file of the case before must go, or "no file"
    // would read an old one. Where there is nothing to remove, the failure is ignored.
    std::remove(folder.File("survey.xml").c_str());
    if (c.xml) Write(folder.File("survey.xml"), c.xml);
    CMelvoOptions options;
    sStartupEnvironment env;
    env.surveyFile = "survey.zld";  // relative: looked up in the start folder
    env.currentFolder = folder.Path().string();
    env.programFolder = "/opt/melvo/bin";
    // A null project selects the program's own settings, which is what sets Standalone.
    ApplySettingsStage(options, env, nullptr);
    EXPECT_TRUE(options.Standalone);
    EXPECT_EQ(options.GeodeticDatabasePath, c.database);
  }
}

TEST(AppSettings, MissingColourMapFallsBackBesideTheProgram) {
  Registry::CScopedRegistryFolder registry;
  Vyk::Test::CTempFolder folder("appsettings");
  sStartupEnvironment env;
  env.currentFolder = folder.Path().string();
  env.programFolder = "/opt/melvo/bin";
  CMelvoOptions options;
  options.ColorMapFileName = folder.File("missing.clr");
  ApplySettingsStage(options, env, nullptr);
  // A colour map that doesn't exist is replaced by the one below the program folder.
  EXPECT_EQ(options.ColorMapFileName, "/opt/melvo/bin/Color maps/vyk.clr");

  Write(folder.File("mine.clr"), "x");
  options.ColorMapFileName = folder.File("mine.clr");
  ApplySettingsStage(options, env, nullptr);
  // An existing file is kept, and its content "x" shows that only its presence matters at this
  // stage.
  EXPECT_EQ(options.ColorMapFileName, folder.File("mine.clr"));
}

TEST(AppSettings, FamilyModeOnlyWithAProjectFileThatLoads) {
  Vyk::Test::CTempFolder folder("appsettings");
  sStartupEnvironment env;
  env.currentFolder = folder.Path().string();
  EXPECT_FALSE(FamilyModeWanted(env, true));  // no project settings file named
  env.projectSettingsFile = folder.File("project.pjh");
  EXPECT_FALSE(FamilyModeWanted(env, false));  // named, but it did not load
  // The project file is never written here: whether it loaded is told by the second argument, not
  // found out by the call.
  EXPECT_TRUE(FamilyModeWanted(env, true));
  // An empty file of this name in the current folder is enough to refuse family mode, even with a
  // project that loaded.
  Write(folder.File("pestro.exe"), "");
  EXPECT_FALSE(FamilyModeWanted(env, true));  // started from the family's own-settings folder
}

TEST(AppSettings, FamilyModeTakesTheProjectsFoldersColourMapAndRanges) {
  Registry::CScopedRegistryFolder registry;
  Vyk::Test::CTempFolder folder("appsettings");
  PjhTest::sFile file;
  file.colourMapFolder = folder.Path().string();
  Vyk::Test::WriteBytes(folder.File("project.pjh"), file.Build());
  // Table 0 entry 0 names "0_0.clr" and the project's colour map folder is this one. The file must
  // exist, or the fallback beside the program would take its place.
  Write(folder.File("0_0.clr"), "map");
  CProjectSettings project(folder.File("project.pjh"), CProjectSettings::sWatch{});
  ASSERT_TRUE(project.IsLoaded()) << project.GetLastError();

  sStartupEnvironment env;
  env.currentFolder = folder.Path().string();
  env.programFolder = "/opt/melvo/bin";
  env.projectSettingsFile = folder.File("project.pjh");
  ASSERT_TRUE(FamilyModeWanted(env, project.IsLoaded()));
  CMelvoOptions options;
  ApplySettingsStage(options, env, &project);
  EXPECT_FALSE(options.Standalone);
  // The folder already ends in a separator, so the name from the project file follows directly.
  EXPECT_EQ(options.GeodeticDatabasePath, project.GetFolder(kFolderDatabase, true) + "survey.db");
  for (const std::string* path : {&options.KVDPath, &options.AsciiPath}) {
    EXPECT_EQ(*path, project.GetFolder(kFolderDtmData, true));
    // Checks the text itself, since the line above would also hold if both sides were empty. The
    // size is tested first because the subtraction is unsigned; "/DtmData/" has 9 characters.
    EXPECT_TRUE(path->size() > 9 && path->compare(path->size() - 9, 9, "/DtmData/") == 0) << *path;
  }
  EXPECT_EQ(options.GridPath, project.GetFolder(kFolderGridData, true));
  EXPECT_EQ(options.ExportPath, project.GetFolder(kFolderExport, true));
  EXPECT_EQ(options.GraphicsPath, project.GetFolder(kFolderGraphics, true));
  EXPECT_EQ(options.LineDataPath, project.GetFolder(kFolderLineData, true));
  EXPECT_EQ(options.WDXDataPath, project.GetFolder(kFolderDxf, true));
  EXPECT_EQ(options.ColorMapFileName, folder.File("0_0.clr"));
  // Entries 0 to 4 of the first colour table (minimum 0, maximum the entry) go to the range
  // slots 0, 4, 3, 1, 2.
  const double maxima[5] = {0, 3, 4, 2, 1};
  // The array is ordered by slot, not by entry: slot 1 receives entry 3 and so expects 3, and slot
  // 4 receives entry 1 and expects 1.
  for (int slot = 0; slot < 5; ++slot) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(options.LevelRanges[slot].minimum, 0.0);
    EXPECT_EQ(options.LevelRanges[slot].maximum, maxima[slot]);
  }
}

}  // namespace
