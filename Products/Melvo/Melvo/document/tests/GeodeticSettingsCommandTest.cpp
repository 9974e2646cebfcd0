// The geodetic settings command's result reaching the document: another database or reference
// level rebuilds the survey's transforms, tells the views and is stored with the survey; the
// same values change nothing.

#include <gtest/gtest.h>

#include "ChartDatumTransform.h"
#include "HdrList.h"
#include "LittleEndian.h"
#include "MelvoDoc.h"
#include "MelvoDocTestSupport.h"
#include "ShippedDatabases.h"
#include "SurveyDatabaseWriter.h"

using namespace Vyk;
using DocumentTest::CDocumentFixture;

namespace {

class GeodeticSettingsCommandTest : public ::testing::Test, public CDocumentFixture {
 protected:
  // The shipped database of ED50 / UTM zone 31N, written into the test's folder.
  std::string WriteEd50Database(const std::string& name) {
    for (const auto& shipped : ShippedDatabases()) {
      if (shipped.datum != "ED50" || shipped.zone != 31 || !shipped.north) continue;
      CHdrList list;
      BuildShippedDatabase(shipped, list);
      std::vector<uint8_t> bytes;
      CSurveyDatabaseWriter::DatabaseBytes(list, bytes);
      Vyk::Test::WriteBytes(File(name), bytes);
      return File(name);
    }
    ADD_FAILURE() << "no ED50 UTM 31N database is shipped";
    return {};
  }

  // Easting and northing of (52N, 3E) through the document's kind 0.
  std::pair<double, double> GridOf52N3E() {
    double e = 0, n = 0;
    EXPECT_TRUE(doc->GridManager().GetTransform(0) && doc->GridManager().GetTransform(0)->Forward(52.0, 3.0, e, n));
    return {e, n};
  }
};

TEST_F(GeodeticSettingsCommandTest, AnotherDatabaseOrLevelReachesTransformsViewsAndTheSurvey) {
  Start();
  const std::string survey = MakeSurvey("s.zld");
  ASSERT_TRUE(doc->OnOpenDocument(survey));
  const std::string first = options.GeodeticDatabasePath;
  const auto wgs84 = GridOf52N3E();
  EXPECT_NEAR(wgs84.first, 500000.000, 0.001);
  EXPECT_NEAR(wgs84.second, 5761038.213, 0.001);
  ClearRecords();

  // The sheet closed with the values it was given (Cancel, or OK on nothing changed).
  EXPECT_FALSE(doc->ApplyGeodeticSettings(first, doc->References().GetGeodeticValue(), {"ignored"}));
  EXPECT_TRUE(Hints().empty());
  EXPECT_TRUE(doc->GeodeticList().empty());

  // Another database and level.
  const std::string ed50 = WriteEd50Database("ed50.db");
  ASSERT_TRUE(doc->ApplyGeodeticSettings(ed50, 1.25, {"from the sheet"}));
  EXPECT_EQ(options.GeodeticDatabasePath, ed50);
  EXPECT_EQ(CChartDatumTransformRegistry::Instance().LoadedDatabases().back(), ed50);
  EXPECT_EQ(Hints(), (std::vector<int>{2, 10}));
  EXPECT_EQ(doc->GeodeticList(), std::vector<std::string>{"from the sheet"});
  // The same WGS 84 position lies elsewhere on the ED50 grid (about 90 m east and 200 m north).
  const auto ed50Grid = GridOf52N3E();
  EXPECT_GT(ed50Grid.first - wgs84.first, 50.0);
  EXPECT_GT(ed50Grid.second - wgs84.second, 100.0);

  // Only the level changes: still a change, stored with the survey.
  ClearRecords();
  EXPECT_TRUE(doc->ApplyGeodeticSettings(ed50, -0.5, {}));
  EXPECT_EQ(Hints(), (std::vector<int>{2, 10}));
  doc->CloseSurvey();
  EXPECT_EQ(StoredReferences(survey).GetGeodeticValue(), -0.5);
}

}  // namespace
