// The settings stage of start-up: the companion settings file beside the survey, the settings
// mode, and what the options take from either.

#include <gtest/gtest.h>

#include <fstream>

#include "AppSettings.h"
#include "MelvoOptions.h"
#include "ScopedRegistryFolder.h"
#include "TempFolder.h"

using namespace Vyk;

namespace {

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(AppSettings, CompanionPathReplacesTheExtension) {
  struct Case {
    const char* file;
    const char* companion;
  };
  for (const Case& c : {Case{"", ".xml"}, Case{"/s/a.zld", "/s/a.xml"}, Case{"/s.d/a", "/s.d/a.xml"},
                        Case{"a.b.zld", "a.b.xml"}, Case{"C:\\dir.x\\survey", "C:\\dir.x\\survey.xml"}}) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(CompanionSettingsPath(c.file), c.companion);
  }
}

TEST(AppSettings, OwnSettingsTakeTheCompanionDatabase) {
  Registry::CScopedRegistryFolder registry;
  Vyk::Test::CTempFolder folder("appsettings");
  struct Case {
    const char* name;
    const char* xml;  // null: no file
    const char* database;
  };
  for (const Case& c : {Case{"child of the root", "<Root><MelvoSettings><DatabaseName>d.db</DatabaseName></MelvoSettings></Root>", "d.db"},
                        Case{"empty name", "<Root><MelvoSettings><DatabaseName></DatabaseName></MelvoSettings></Root>", "default.db"},
                        Case{"root itself", "<MelvoSettings><DatabaseName>d.db</DatabaseName></MelvoSettings>", "default.db"},
                        Case{"not XML", "<Root><MelvoSettings>", "default.db"},
                        Case{"no file", nullptr, "default.db"}}) {
    SCOPED_TRACE(c.name);
    std::remove(folder.File("survey.xml").c_str());
    if (c.xml) Write(folder.File("survey.xml"), c.xml);
    CMelvoOptions options;
    sStartupEnvironment env;
    env.surveyFile = "survey.zld";  // relative: looked up in the start folder
    env.currentFolder = folder.Path().string();
    env.programFolder = "/opt/melvo/bin";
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
  EXPECT_EQ(options.ColorMapFileName, "/opt/melvo/bin/Color maps/vyk.clr");

  Write(folder.File("mine.clr"), "x");
  options.ColorMapFileName = folder.File("mine.clr");
  ApplySettingsStage(options, env, nullptr);
  EXPECT_EQ(options.ColorMapFileName, folder.File("mine.clr"));
}

TEST(AppSettings, FamilyModeOnlyWithAProjectFileThatLoads) {
  Vyk::Test::CTempFolder folder("appsettings");
  sStartupEnvironment env;
  env.currentFolder = folder.Path().string();
  EXPECT_FALSE(FamilyModeWanted(env, true));  // no project settings file named
  env.projectSettingsFile = folder.File("project.pjh");
  EXPECT_FALSE(FamilyModeWanted(env, false));  // named, but it did not load
  EXPECT_TRUE(FamilyModeWanted(env, true));
  Write(folder.File("pestro.exe"), "");
  EXPECT_FALSE(FamilyModeWanted(env, true));  // started from the family's own-settings folder
}

}  // namespace
