// The first surveys on a fresh installation: empty settings, no chart folder set, no geodetic
// database chosen and none installed. Opening a survey then asks and reports nothing; a chart
// folder or database that was set but is gone is still reported.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "FormatString.h"
#include "MelvoDoc.h"
#include "MelvoDocTestSupport.h"

using namespace Vyk;
using DocumentTest::CDocumentFixture;
namespace fs = std::filesystem;

namespace {

class MelvoDocFirstUseTest : public ::testing::Test, public CDocumentFixture {
 protected:
  MelvoDocFirstUseTest() {
    // Every folder of the user's in the temporary folder; the settings (registry) are fresh.
    m_environment.Set("XDG_CONFIG_HOME", File("config"));
    m_environment.Set("XDG_CACHE_HOME", File("cache"));
    m_environment.Set("VYK_TABRIN2_DATA", nullptr);
    DisplayManagers::CTabrinData::ResetInstance();
    options = CMelvoOptions();
    options.Load();
  }

  // A survey as a new user makes it: no references at all, not even the last user.
  std::string FirstSurvey(const std::string& name) {
    return MakeSurvey(name, 4, 4, [](CSurveyReferences& r) { r.lastUser.clear(); });
  }

  // Whether any message shown so far starts with `start`.
  bool Shown(const std::string& start) const {
    for (const auto& text : Texts())
      if (text.rfind(start, 0) == 0) return true;
    return false;
  }
};

TEST_F(MelvoDocFirstUseTest, OpeningTheFirstSurveysShowsNoMessage) {
  ASSERT_TRUE(options.GeodeticDatabasePath.empty());
  doc->PostStart();
  for (const char* name : {"first.zld", "second.zld"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(doc->OnOpenDocument(FirstSurvey(name)));
    EXPECT_TRUE(doc->IsModelOpen());
    EXPECT_EQ(Texts(), std::vector<std::string>{});
    EXPECT_FALSE(Shown("The selected BNX folder is invalid"));
    EXPECT_FALSE(Shown("Could not find the database"));
    EXPECT_TRUE(CChartDatumTransformRegistry::Instance().LoadedDatabases().empty());
    EXPECT_TRUE(options.GeodeticDatabasePath.empty()) << "no database is made up for the user";
    EXPECT_EQ(std::count(prompts.log.begin(), prompts.log.end(), "geodetic settings"), 0);
    doc->CloseSurvey();
  }
  // The surveys were stamped with the user, silently.
  EXPECT_EQ(StoredReferences(File("first.zld")).lastUser, std::vector<std::string>{kUser});
}

TEST_F(MelvoDocFirstUseTest, AnInstalledDefaultDatabaseIsTakenSilently) {
  const std::string installed = WriteDatabase(DataFolder() + "/" + CMelvoDoc::kDefaultDatabase);
  doc->PostStart();
  ASSERT_TRUE(doc->OnOpenDocument(FirstSurvey("first.zld")));
  EXPECT_EQ(Texts(), std::vector<std::string>{});
  EXPECT_EQ(options.GeodeticDatabasePath, installed);
  const auto& loaded = CChartDatumTransformRegistry::Instance().LoadedDatabases();
  EXPECT_EQ(loaded, std::vector<std::string>{installed});
  // The default database converts: WGS 84 onto UTM zone 31N.
  double e = 0, n = 0;
  ASSERT_TRUE(CChartDatumTransformRegistry::Instance().Get(0)->Forward(52, 3, e, n));
  EXPECT_NEAR(e, 500000.000, 0.0005);
  EXPECT_NEAR(n, 5761038.213, 0.0005);
}

TEST_F(MelvoDocFirstUseTest, AChartFolderSetButGoneIsStillReported) {
  const std::string gone = File("charts-gone");
  m_environment.Set("VYK_TABRIN2_DATA", gone);
  DisplayManagers::CTabrinData::ResetInstance();
  doc->PostStart();
  // The folder as the kernel's initializer gives it, with its closing slash.
  EXPECT_EQ(Texts(), std::vector<std::string>{FormatString(CMelvoDoc::kTextBnxFolder, (gone + "/").c_str())});
}

TEST_F(MelvoDocFirstUseTest, ADatabaseChosenButGoneIsStillReported) {
  const std::string gone = File("gone.db");
  options.GeodeticDatabasePath = gone;
  doc->PostStart();
  ui.ScriptAnswer(Ui::Answer::No);
  ASSERT_TRUE(doc->OnOpenDocument(FirstSurvey("first.zld")));
  const auto texts = Texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0], FormatString(CMelvoDoc::kTextDatabaseMissing, gone.c_str()));
  // "No" sets the default database, as the question says.
  EXPECT_EQ(options.GeodeticDatabasePath, (fs::path(DataFolder()) / CMelvoDoc::kDefaultDatabase).string());
}

}  // namespace
