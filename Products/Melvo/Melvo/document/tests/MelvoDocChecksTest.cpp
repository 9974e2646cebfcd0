// The checks of the open sequence: the last user and missing files, and the geodetic database.

#include <gtest/gtest.h>

#include <filesystem>

#include "FormatString.h"
#include "MelvoDoc.h"
#include "MelvoDocTestSupport.h"
#include "TestNames.h"

using namespace Vyk;
using DocumentTest::CDocumentFixture;
using Ui::Answer;
namespace fs = std::filesystem;

namespace {

// Tests that look at what was written back go through OpenAndClose, then compare the recorded
// messages and buttons with the references read from the survey. Tests that need the document
// still open call OnOpenDocument themselves.
class MelvoDocChecksTest : public ::testing::Test, public CDocumentFixture {
 protected:
  // Start runs in the constructor, so the parameterized fixture derived from this one gets it as
  // well without a call of its own.
  MelvoDocChecksTest() { Start(); }
  // Opens the survey with the answers scripted, closes it and returns what it stored.
  CSurveyReferences OpenAndClose(const std::string& path, std::initializer_list<Answer> answers) {
    // Answers are queued before the open, because the questions are asked and answered inside that
    // call.
    for (Answer a : answers) ui.ScriptAnswer(a);
    EXPECT_TRUE(doc->OnOpenDocument(path));
    // Texts and buttons are taken before CloseSurvey, so nothing shown while closing can get into
    // them.
    shown = Texts();
    buttons.clear();
    for (const auto& m : ui.Messages()) buttons.push_back(m.buttons);
    doc->CloseSurvey();
    return StoredReferences(path);
  }
  std::string OtherUserText(const std::string& last) {
    return FormatString(CMelvoDoc::kTextOtherUser, last.c_str(), kUser);
  }
  std::vector<std::string> shown;
  std::vector<Ui::Buttons> buttons;
};

// No answer is scripted and no message is expected, yet the user's name must be in the survey
// afterwards.
TEST_F(MelvoDocChecksTest, EmptyLastUserIsSetSilently) {
  const std::string path = MakeSurvey("a.zld", 4, 4, [](CSurveyReferences& r) { r.lastUser = {""}; });
  const auto stored = OpenAndClose(path, {});
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(stored.lastUser, std::vector<std::string>{kUser});
}

TEST_F(MelvoDocChecksTest, OtherUserWithEveryFilePresent) {
  const std::string tif = File("present.tif");
  // The file has to exist for the check to count it as present; a single byte is enough, though it
  // is no valid image.
  Vyk::Test::WriteBytes(tif, {1});
  const std::string path = MakeSurvey("a.zld", 4, 4, [&](CSurveyReferences& r) {
    r.lastUser = {"pc7 - someone"};
    r.geoTiffs = {{0x01020304, tif}};
  });
  const auto stored = OpenAndClose(path, {});
  // Two notices come in this order, each with only an OK button: who had the survey last, then
  // that nothing is missing.
  EXPECT_EQ(shown, (std::vector<std::string>{OtherUserText("pc7 - someone"), CMelvoDoc::kTextAllPresent}));
  EXPECT_EQ(buttons, (std::vector<Ui::Buttons>{Ui::Buttons::Ok, Ui::Buttons::Ok}));
  EXPECT_EQ(stored.lastUser, std::vector<std::string>{kUser});
  ASSERT_EQ(stored.geoTiffs.size(), 1u);
}

TEST_F(MelvoDocChecksTest, MissingGeoTiffAnsweredNoKeepsTheReferences) {
  const std::string path = MakeSurvey("a.zld", 4, 4, [&](CSurveyReferences& r) {
    r.lastUser = {"pc7 - someone"};
    r.geoTiffs = {{7, File("gone.tif")}};
  });
  // One answer for each message in turn: OK for the notice about the other user, No for the
  // question about missing files.
  const auto stored = OpenAndClose(path, {Answer::Ok, Answer::No});
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], OtherUserText("pc7 - someone"));
  // Each missing path ends with a line break, including the last one.
  EXPECT_EQ(shown[1], FormatString(CMelvoDoc::kTextMissingFiles, (File("gone.tif") + "\n").c_str()));
  EXPECT_EQ(buttons[1], Ui::Buttons::YesNo);
  ASSERT_EQ(stored.geoTiffs.size(), 1u);
  EXPECT_EQ(stored.geoTiffs[0].path, File("gone.tif"));
  // Answering No keeps the reference to the missing file but does not hold back the new last user.
  EXPECT_EQ(stored.lastUser, std::vector<std::string>{kUser});
}

TEST_F(MelvoDocChecksTest, MissingFilesAnsweredYesAreRemoved) {
  const std::string tif = File("present.tif");
  Vyk::Test::WriteBytes(tif, {1});
  const std::string path = MakeSurvey("a.zld", 4, 4, [&](CSurveyReferences& r) {
    r.database = {File("gone.db")};
    r.auxiliary = {File("gone.aux")};
    r.geoTiffs = {{1, tif}, {2, File("gone.tif")}};
    r.proFiles = {File("gone.wcd"), File("other.wcd")};
    r.wdxFiles = {File("gone.wcd")};
  });
  const auto stored = OpenAndClose(path, {Answer::Yes});
  // The order is that of the check, not of the assignments above: auxiliary, database, GeoTIFFs,
  // pro files, wdx files. gone.wcd appears twice because two kinds of reference name it; repeated
  // paths are not merged.
  const std::string list = File("gone.aux") + "\n" + File("gone.db") + "\n" + File("gone.tif") + "\n" +
                           File("gone.wcd") + "\n" + File("other.wcd") + "\n" + File("gone.wcd") + "\n";
  EXPECT_EQ(shown, std::vector<std::string>{FormatString(CMelvoDoc::kTextMissingFiles, list.c_str())});
  // The database and auxiliary references keep one entry each, while missing paths are taken out
  // of the three lists altogether. The GeoTIFF that exists stays.
  EXPECT_EQ(stored.database, std::vector<std::string>{""});
  EXPECT_EQ(stored.auxiliary, std::vector<std::string>{""});
  ASSERT_EQ(stored.geoTiffs.size(), 1u);
  EXPECT_EQ(stored.geoTiffs[0].path, tif);
  EXPECT_TRUE(stored.wdxFiles.empty());
  EXPECT_TRUE(stored.proFiles.empty());
  EXPECT_EQ(stored.lastUser, std::vector<std::string>{kUser});
}

TEST_F(MelvoDocChecksTest, GeoTiffReferencesOfExistingFilesReachTheManager) {
  const std::string tif = File("present.tif");
  Vyk::Test::WriteBytes(tif, {1});
  const std::string path = MakeSurvey("a.zld", 4, 4, [&](CSurveyReferences& r) {
    r.geoTiffs = {{0x00FF00FF, tif}, {3, ""}};
  });
  ASSERT_TRUE(doc->OnOpenDocument(path));
  const auto& settings = doc->GeoTiffSettings();
  ASSERT_EQ(settings.Entries().size(), 1u);
  // The number stored with the reference arrives unchanged as the second value of the entry.
  EXPECT_EQ(settings.Entries()[0], (DisplayManagers::sGeoTiffEntry{tif, 0x00FF00FF, 0.0, true}));
  EXPECT_EQ(settings.GetTransparency(), 255);
  // Taking over the references while opening already marks the settings as changed, without any
  // action by the user.
  EXPECT_TRUE(settings.IsChanged());
  EXPECT_EQ(doc->GeoTiffManager().Settings().Entries(), settings.Entries());
}

// --- the geodetic database ------------------------------------------------------------------------------------

struct GeodeticCase {
  const char* what;
  const char* survey;   // the survey's database: "" none, a name of a file made in the folder, "!x" missing
  const char* project;  // the options' database, the same way
  bool standalone;
  // Scripted in order; empty in the cases that expect neither the question nor the message.
  std::vector<Answer> answers;
  bool question;        // the differs question is asked
  bool missingMessage;  // the could-not-find message is shown
  const char* chosen;   // "survey", "project", "default", "other"
};

// GoogleTest finds this overload by the parameter's type and prints the description in reports
// instead of the raw bytes of the struct.
void PrintTo(const GeodeticCase& c, std::ostream* os) { *os << c.what; }

// WithParamInterface only adds GetParam; the test base already comes from MelvoDocChecksTest.
class GeodeticTest : public MelvoDocChecksTest, public ::testing::WithParamInterface<GeodeticCase> {
 protected:
  // Turns a case's short name into the path to store. "!gone.db" gives a path in the test folder
  // where no file is made, "rel.db" makes the file in the data folder but returns the bare name,
  // and other names are written and returned as WriteDatabase gives them.
  std::string Name(const std::string& spec) {
    if (spec.empty()) return "";
    if (spec[0] == '!') return File(spec.substr(1));
    if (spec.find('/') == std::string::npos && spec.rfind("rel", 0) == 0) {
      WriteDatabase(DataFolder() + "/" + spec);
      return spec;  // relative: taken from the shared data folder
    }
    return WriteDatabase(spec);
  }
};

TEST_P(GeodeticTest, ChoosesAndLoadsTheDatabase) {
  const GeodeticCase& c = GetParam();
  const std::string survey = Name(c.survey);
  const std::string project = Name(c.project);
  // Made for every case, so the cases that end elsewhere also show that an existing default does
  // not take precedence.
  const std::string defaultDb = WriteDatabase(DataFolder() + "/default.db");
  const std::string other = WriteDatabase("other.db");
  options.GeodeticDatabasePath = project;
  options.Standalone = c.standalone;
  // Plays the user picking a database in the settings prompt, so the path "other" can only be
  // chosen if that prompt is opened.
  prompts.onGeodeticSettings = [&] { options.GeodeticDatabasePath = other; };
  const std::string path = MakeSurvey("a.zld", 4, 4, [&](CSurveyReferences& r) { r.database = {survey}; });
  for (Answer a : c.answers) ui.ScriptAnswer(a);
  ASSERT_TRUE(doc->OnOpenDocument(path));

  const auto texts = Texts();
  // Built from the names as stored, so for "rel.db" the question must show the bare name and not
  // its full path.
  const std::string question = FormatString(CMelvoDoc::kTextGeodeticDiffers, survey.c_str(), project.c_str());
  EXPECT_EQ(std::count(texts.begin(), texts.end(), question), c.question ? 1 : 0);
  bool missing = false;
  for (const auto& t : texts) missing |= t.rfind("Could not find the database:", 0) == 0;
  EXPECT_EQ(missing, c.missingMessage);

  const std::string chosen = std::string(c.chosen) == "survey"    ? survey
                             : std::string(c.chosen) == "project" ? project
                             : std::string(c.chosen) == "default" ? defaultDb
                                                                  : other;
  // The choice is written back to the options even when it came from the survey, and a relative
  // name stays relative there.
  EXPECT_EQ(options.GeodeticDatabasePath, chosen);
  auto& registry = CChartDatumTransformRegistry::Instance();
  ASSERT_FALSE(registry.LoadedDatabases().empty());
  // The registry records the resolved path, so "rel.db" must be resolved before comparing. back()
  // is the database loaded last.
  EXPECT_EQ(registry.LoadedDatabases().back(), CMelvoDoc::ResolveDataPath(chosen));
  // The grid manager must hold the transforms of the database just loaded; one left from before
  // the load would differ from the registry's.
  for (int kind = 0; kind < 6; ++kind) EXPECT_EQ(doc->GridManager().GetTransform(kind), registry.Get(kind));
  // The comparison on the right counts as 1 or 0: the prompt opens exactly once when "other" is
  // expected and not at all otherwise.
  EXPECT_EQ(std::count(prompts.log.begin(), prompts.log.end(), "geodetic settings"), std::string(c.chosen) == "other");
}

// Only two different databases that both exist, outside standalone, lead to the question. A
// missing survey database gives way to the project's without a word; the could-not-find message
// comes only when the project's is missing too, and there No takes the default and Yes opens the
// settings. The last argument builds test names from the descriptions, since GoogleTest does not
// accept spaces or punctuation in them.
INSTANTIATE_TEST_SUITE_P(
    Cases, GeodeticTest,
    ::testing::Values(
        GeodeticCase{"differs, Yes takes the project", "survey.db", "project.db", false, {Answer::Yes}, true, false, "project"},
        GeodeticCase{"differs, No takes the survey", "survey.db", "project.db", false, {Answer::No}, true, false, "survey"},
        GeodeticCase{"standalone: no question", "survey.db", "project.db", true, {}, false, false, "survey"},
        GeodeticCase{"no survey database", "", "project.db", false, {}, false, false, "project"},
        GeodeticCase{"the same database", "project.db", "project.db", false, {}, false, false, "project"},
        GeodeticCase{"survey database missing", "!gone.db", "project.db", false, {}, false, false, "project"},
        GeodeticCase{"both missing, No: default", "!gone.db", "!lost.db", false, {Answer::No}, false, true, "default"},
        GeodeticCase{"both missing, Yes: settings", "", "!lost.db", false, {Answer::Yes}, false, true, "other"},
        GeodeticCase{"relative names from the data folder", "rel.db", "project.db", false, {Answer::No}, true, false,
                     "survey"}),
    [](const ::testing::TestParamInfo<GeodeticCase>& info) { return Vyk::Test::TestName(info.param.what); });

}  // namespace
