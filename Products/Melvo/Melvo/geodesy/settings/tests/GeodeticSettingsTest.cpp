/*
 * Checks the settings store through its public calls: reading a file, replacing variables,
 * rejecting malformed input, switching files, searching for data files and the start-up sequence.
 * The store is process-wide, so the fixture resets it around each test and points the data folder
 * at a temporary one. The tests write small XML files, pass them to init and let the getters
 * trigger the load. The administrator tests add a registry scope and cover the default folders,
 * which apply only when the settings file is missing.
 */
#include <gtest/gtest.h>

#include <string>

#include "GeodeticSettings.h"
#include "Registry.h"
#include "ScopedEnvironment.h"
#include "ScopedRegistryFolder.h"
#include "TempFolder.h"

namespace {

using Vyk::settings;
using Vyk::Test::CTempFolder;
using Vyk::Test::WriteText;

// Every test starts from a fresh process's settings, with <data> in a temporary folder.
class GeodeticSettingsTest : public ::testing::Test {
 protected:
  // The default path is worked out on first use after a reset, so the variable must be in place
  // before a test asks for anything.
  void SetUp() override {
    m_env.Set("VYK_DATA_DIR", m_data.Path().string());
    settings::reset();
  }
  // Without this the last test's folders and variables would stay in the process-wide state for
  // whatever runs next.
  void TearDown() override { settings::reset(); }

  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = m_dir.File(name);
    WriteText(path, text);
    return path;
  }

  CTempFolder m_data{"geosettings-data"};
  CTempFolder m_dir{"geosettings"};
  Vyk::Test::CScopedEnvironment m_env;
};

// Each entry serves a case: "Geoid" in mixed case for the lower-case key, "12abc" for a failed
// number, a bare placeholder that must stay as written, and backslashes that become slashes.
const char* const kFile =
    "<?xml version=\"1.0\"?>\n"
    "<geo_settings version=\"1.0\" date=\"2009-05-01\">\n"
    "  <grid_mask_value>-998.5</grid_mask_value>\n"
    "  <geoid_models_file>MODELS.xml</geoid_models_file>\n"
    "  <not_a_number>12abc</not_a_number>\n"
    "  <paths>\n"
    "    <program>$PROGRAM_PATH$</program>\n"
    "    <data>C:\\Data\\Geo</data>\n"
    "  </paths>\n"
    "  <directories>\n"
    "    <Geoid>Geoid</Geoid>\n"
    "    <shift>/srv/grids/shift</shift>\n"
    "    <setup>$PROGRAM_PATH$\\Setup</setup>\n"
    "  </directories>\n"
    "</geo_settings>\n";

TEST_F(GeodeticSettingsTest, ReadsNamedSettingsPathsAndDirectories) {
  settings::init(Write("settings.xml", kFile));
  EXPECT_TRUE(settings::load());
  EXPECT_EQ(settings::version(), "1.0");
  EXPECT_EQ(settings::date(), "2009-05-01");
  EXPECT_EQ(settings::get_string("geoid_models_file"), "MODELS.xml");
  EXPECT_EQ(settings::get_string("missing"), "");
  EXPECT_EQ(settings::get_string("missing", "dflt"), "dflt");
  EXPECT_EQ(settings::get_string("geoid_models_file", "dflt"), "MODELS.xml");
  EXPECT_DOUBLE_EQ(settings::get_double("grid_mask_value", 0.0), -998.5);
  // Parsing stops at the a of "12abc", and a partly read number counts as none, so the default
  // comes back.
  EXPECT_DOUBLE_EQ(settings::get_double("not_a_number", 7.0), 7.0);
  EXPECT_DOUBLE_EQ(settings::get_double("missing", 3.0), 3.0);
  // "paths" and "directories" are not named settings.
  EXPECT_EQ(settings::get_string("paths"), "");
  // A placeholder is stored as written; every other value is a folder with one separator.
  const auto paths = settings::path_variables();
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0].first, "program");
  EXPECT_EQ(paths[0].second, "$PROGRAM_PATH$");
  EXPECT_EQ(paths[1].second, "C:/Data/Geo/");
  EXPECT_EQ(settings::get_directory("geoid"), "Geoid/");
  // The kind is lowered both when stored and when asked for, so its case does not matter.
  EXPECT_EQ(settings::get_directory("GEOID"), "Geoid/");
  EXPECT_EQ(settings::get_directory("shift"), "/srv/grids/shift/");
  EXPECT_EQ(settings::get_directory("nadcon"), "");
}

TEST_F(GeodeticSettingsTest, VariablesReplacePlaceholdersAfterLoadingAndWhenSet) {
  settings::init(Write("settings.xml", kFile));
  // Set after init but before anything has loaded: the next line triggers the load, which leaves
  // variables alone.
  EXPECT_TRUE(settings::set_variable("$PROGRAM_PATH$", "/opt/melvo/bin"));
  EXPECT_EQ(settings::path_variables()[0].second, "/opt/melvo/bin/");
  // The doubled slash is expected: the variable's value ends in a separator and the stored
  // "$PROGRAM_PATH$/Setup/" goes on with one, since replacement does not normalise the result.
  EXPECT_EQ(settings::get_directory("setup"), "/opt/melvo/bin//Setup/");
  // Setting the variable again replaces the written placeholder, not the earlier result.
  EXPECT_TRUE(settings::set_variable("$PROGRAM_PATH$", "/usr/lib/melvo/"));
  EXPECT_EQ(settings::path_variables()[0].second, "/usr/lib/melvo/");
  // Names that are not placeholders are refused.
  EXPECT_FALSE(settings::set_variable("PROGRAM", "/x"));
  EXPECT_FALSE(settings::set_variable("", "/x"));
  // Starts with "$" but ends with "M", so the first and last characters differ.
  EXPECT_FALSE(settings::set_variable("$PROGRAM", "/x"));
  EXPECT_EQ(settings::substitute("PROGRAM"), "PROGRAM");
}

TEST_F(GeodeticSettingsTest, AVariableHoldingItsOwnNameIsReplacedOnce) {
  // The value is stored as "x$A$y/". Replaced text must not be scanned again, or a variable
  // holding its own name would never finish.
  settings::set_variable("$A$", "x$A$y");
  EXPECT_EQ(settings::substitute("[$A$]"), "[x$A$y/]");
  EXPECT_EQ(settings::substitute("$A$$A$"), "x$A$y/x$A$y/");
}

// The result of load is not checked: it is true for any existing file, even one whose content was
// rejected. What counts is that nothing was stored.
TEST_F(GeodeticSettingsTest, MalformedFilesLoadNothing) {
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"other root", "<settings version=\"1\" date=\"d\"><a>1</a></settings>"},
      {"no version", "<geo_settings date=\"d\"><a>1</a></geo_settings>"},
      {"no date", "<geo_settings version=\"1\"><a>1</a></geo_settings>"},
      {"not XML", "<geo_settings version=\"1\" date=\"d\"><a>1</b>"},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    settings::reset();
    // For the "not XML" case the root carries a version and a date, yet neither may be kept,
    // because the mismatched tag makes the parse fail before the state is filled.
    settings::init(Write("bad.xml", c.text));
    settings::load();
    EXPECT_EQ(settings::get_string("a"), "");
    EXPECT_EQ(settings::version(), "");
    EXPECT_TRUE(settings::path_variables().empty());
  }
}

TEST_F(GeodeticSettingsTest, InitOnAMissingFileThrowsAndNamesIt) {
  const std::string missing = m_dir.File("nowhere.xml");
  try {
    settings::init(missing);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "settings::init - Cannot find geodetic settings file: '" + missing + "'");
  }
  // init has kept the path although it threw, so load looks for that same missing file and reports
  // false.
  EXPECT_FALSE(settings::load());
}

TEST_F(GeodeticSettingsTest, InitOnAnotherFileForgetsTheOldFilesStateButKeepsVariables) {
  settings::init(Write("one.xml", kFile));
  settings::set_variable("$PROGRAM_PATH$", "/p");
  ASSERT_EQ(settings::get_directory("shift"), "/srv/grids/shift/");
  // This file has no directories and no named settings, so anything the checks below still found
  // would come from the first file. Its placeholder shows that the variable set earlier survived.
  settings::init(Write("two.xml", "<geo_settings version=\"2\" date=\"d\"><paths><x>$PROGRAM_PATH$</x></paths></geo_settings>"));
  EXPECT_EQ(settings::get_directory("shift"), "");
  EXPECT_EQ(settings::get_string("geoid_models_file"), "");
  EXPECT_EQ(settings::version(), "2");
  ASSERT_EQ(settings::path_variables().size(), 1u);
  EXPECT_EQ(settings::path_variables()[0].second, "/p/");
  // A missing file after a loaded one leaves nothing of the loaded one.
  EXPECT_THROW(settings::init(m_dir.File("gone.xml")), std::runtime_error);
  // version() tries to load again, finds no file at the stored path and returns the cleared text.
  EXPECT_EQ(settings::version(), "");
}

TEST_F(GeodeticSettingsTest, TheDefaultFileIsSettingsXmlInTheDataFolder) {
  EXPECT_EQ(settings::path(), (m_data.Path() / "settings.xml").string());
  // No file exists yet, so the load does nothing and the kind is unknown.
  EXPECT_EQ(settings::get_directory("geoid"), "");
  settings::reset();
  WriteText((m_data.Path() / "settings.xml").string(), kFile);
  EXPECT_EQ(settings::get_directory("geoid"), "Geoid/");
}

TEST_F(GeodeticSettingsTest, SetPathVariableReplacesByExactNameOrAppends) {
  settings::set_path_variable("A", "/a/");
  settings::set_path_variable("B", "/b/");
  // Path names are compared exactly, unlike directory kinds, so "a" becomes a third entry beside
  // "A".
  settings::set_path_variable("a", "/c/");
  settings::set_path_variable("A", "/d/");
  const auto paths = settings::path_variables();
  ASSERT_EQ(paths.size(), 3u);
  // The replaced entry keeps its place at the front, which matters because the position is the
  // search order.
  EXPECT_EQ(paths[0], std::make_pair(std::string("A"), std::string("/d/")));
  EXPECT_EQ(paths[2], std::make_pair(std::string("a"), std::string("/c/")));
}

TEST_F(GeodeticSettingsTest, FindFileTriesSearchFoldersThenTheKindFolderThenTheKindText) {
  const auto root = m_dir.Path();
  std::filesystem::create_directories(root / "one" / "Geoid");
  std::filesystem::create_directories(root / "two" / "Geoid");
  std::filesystem::create_directories(root / "Geoid");
  // Two folders that differ only in case separate the last two steps of the search: c.grd lies in
  // the folder set for the kind, d.grd only in the one spelled like the kind itself.
  std::filesystem::create_directories(root / "geoid");
  WriteText((root / "two" / "Geoid" / "a.grd").string(), "x");
  WriteText((root / "one" / "Geoid" / "b.grd").string(), "x");
  WriteText((root / "two" / "Geoid" / "b.grd").string(), "x");
  WriteText((root / "Geoid" / "c.grd").string(), "x");
  WriteText((root / "geoid" / "d.grd").string(), "x");
  const std::string dir = (root / "Geoid").string();
  // One search folder is given without a trailing separator and one with it; both must lead to the
  // same form of path.
  settings::set_path_variable("$ONE$", (root / "one").string());
  settings::set_path_variable("$TWO$", (root / "two").string() + "/");
  settings::set_directory("geoid", "Geoid");
  const auto previous = std::filesystem::current_path();
  // The last two search steps use relative folders, so they are resolved against the current
  // directory.
  std::filesystem::current_path(root);
  EXPECT_EQ(settings::find_file("a.grd", "geoid"), (root / "two" / "Geoid" / "a.grd").string());
  // b.grd exists under both search folders, and the earlier one wins.
  EXPECT_EQ(settings::find_file("b.grd", "geoid"), (root / "one" / "Geoid" / "b.grd").string());
  EXPECT_EQ(settings::find_file("c.grd", "geoid"), "Geoid/c.grd");
  EXPECT_EQ(settings::find_file("d.grd", "geoid"), "geoid/d.grd");
  // A miss returns the kind's folder without the file name, and without a separator because
  // set_directory stores its text unchanged.
  EXPECT_EQ(settings::find_file("e.grd", "geoid"), "Geoid");
  // No folder is set for this kind, so the fallback is empty.
  EXPECT_EQ(settings::find_file("e.grd", "nadcon"), "");
  // The current directory belongs to the whole process. The checks above use EXPECT, which carries
  // on after a mismatch, so this line is still reached.
  std::filesystem::current_path(previous);
}

// Inherits the reset and the temporary data folder, and adds a registry scope for the tests that
// go through the start-up functions.
class GeodeticAdministratorTest : public GeodeticSettingsTest {
 protected:
  Vyk::Registry::CScopedRegistryFolder m_registry;
};

TEST_F(GeodeticAdministratorTest, WithoutASettingsFileTheDefaultsApply) {
  EXPECT_EQ(settings::get_directory("geoid"), "");
  settings::reset();
  Vyk::sGeodeticFolders folders{m_dir.File("Geo") + "/", "/opt/melvo/bin/", "/home/u/project/"};
  EXPECT_FALSE(Vyk::InitializeGeodeticSettings(folders));
  // The defaults come back without a trailing separator, while the same kind read from a file
  // gives "Geoid/".
  EXPECT_EQ(settings::get_directory("geoid"), "Geoid");
  EXPECT_EQ(settings::get_directory("shift"), "Shift");
  EXPECT_EQ(settings::get_directory("nadcon"), "NadCon");
  EXPECT_EQ(settings::get_directory("setup"), "Setup");
  const auto paths = settings::path_variables();
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0].first, "$PROGRAM_PATH$");
  EXPECT_EQ(paths[0].second, "/opt/melvo/bin/");
  EXPECT_EQ(paths[1].first, "$PROJECT_PATH$");
  EXPECT_EQ(paths[1].second, "/home/u/project/");
  // The variables are set even when the file is missing, so placeholders can still be replaced.
  EXPECT_EQ(settings::substitute("$SETTINGS_PATH$"), m_dir.File("Geo") + "/");
}

TEST_F(GeodeticAdministratorTest, WithASettingsFileItsPlaceholdersTakeTheFolders) {
  std::filesystem::create_directories(m_dir.Path() / "Geo");
  WriteText(m_dir.File("Geo/settings.xml"), kFile);
  Vyk::sGeodeticFolders folders{m_dir.File("Geo") + "/", "/opt/melvo/bin/", ""};
  EXPECT_TRUE(Vyk::InitializeGeodeticSettings(folders));
  EXPECT_EQ(settings::path(), m_dir.File("Geo/settings.xml"));
  // Here the search folder comes from the file's own "program" entry, whose placeholder takes the
  // folder passed in.
  EXPECT_EQ(settings::path_variables()[0].second, "/opt/melvo/bin/");
  EXPECT_EQ(settings::get_directory("geoid"), "Geoid/");
}

TEST_F(GeodeticAdministratorTest, FoldersComeFromTheDataFolderProgramAndRegistry) {
  auto folders = Vyk::DefaultGeodeticFolders();
  EXPECT_EQ(folders.settingsFolder, (m_data.Path() / "Geo").string() + "/");
  // The program folder depends on where the test runs, so only its form is checked.
  EXPECT_FALSE(folders.programFolder.empty());
  EXPECT_EQ(folders.programFolder.back(), '/');
  EXPECT_EQ(folders.projectFolder, "");

  Vyk::Registry::CKey key;
  ASSERT_EQ(Vyk::Registry::CKey::Create(Vyk::Registry::Root::CurrentUser, "Software\\VYK", Vyk::Registry::kAllAccess, key),
            Vyk::Registry::Status::Success);
  key.SetString("ProjectSettingsFile", "/home/u/survey/project.xml");
  EXPECT_EQ(Vyk::DefaultGeodeticFolders().projectFolder, "/home/u/survey/");
  // 1023 characters fit the buffer; 1024 do not, and the value is ignored.
  const std::string folder = "/" + std::string(1010, 'f') + "/";
  // folder is 1012 characters long, so 11 more make exactly 1023, the longest text accepted.
  key.SetString("ProjectSettingsFile", folder + std::string(1023 - folder.size(), 'n'));
  EXPECT_EQ(Vyk::DefaultGeodeticFolders().projectFolder, folder);
  // One character more, 12 after the folder, makes 1024.
  key.SetString("ProjectSettingsFile", folder + std::string(1024 - folder.size(), 'n'));
  EXPECT_EQ(Vyk::DefaultGeodeticFolders().projectFolder, "");
}

}  // namespace
