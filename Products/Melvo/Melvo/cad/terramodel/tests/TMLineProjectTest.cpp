// Line models on the Terramodel bridge: a river of cross-sections loaded into a work project,
// written as a project file with its line sets, outline and terrain model, opened again and
// asked for levels; the project file read back by the bridge itself.

#include "TMLineProject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "GeoidLine.h"
#include "ScopedEnvironment.h"
#include "ScopedRegistryFolder.h"
#include "TMProjectFile.h"
#include "TempFolder.h"
#include "UserInterface.h"

namespace {

namespace fs = std::filesystem;
using Vyk::Geoid::CGeoidLine;
using Vyk::Geoid::sLinePoint;

// The water level of the test river: falling northwards, level across (the outline's points
// take the height of the bank point they are moved from).
double Level(double, double north) { return 3.0 - 0.002 * north; }

class TMLineProjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(data.File(""));
    fs::copy_file(MELVO_TOOLPAK_ADF, data.File("LineDatabaseManager.adf"));
    environment.Set("VYK_DATA_DIR", data.Path().c_str());
    Vyk::TerraModel::RegisterLineModelProjects();
  }
  void TearDown() override { Vyk::Geoid::SetLineProjectFactory(nullptr); }

  Vyk::Test::CTempFolder folder{"tm-line"};
  Vyk::Test::CTempFolder data{"tm-line-data"};
  Vyk::Test::CScopedEnvironment environment;
  Vyk::Registry::CScopedRegistryFolder registry;
  Vyk::Ui::CRecordingUserInterface ui;
  Vyk::Ui::CScopedUserInterface scoped{ui};
};

TEST_F(TMLineProjectTest, RiverWrittenOpenedAndAskedForLevels) {
  // Cross-sections every 100 m across a river 200 m wide running north: left bank (code 2) at
  // x = 0, centre (3) at 100, right bank (4) at 200.
  std::vector<sLinePoint> points;
  for (int k = 0; k <= 5; ++k)
    for (int code = 2; code <= 4; ++code) {
      const double east = (code - 2) * 100.0, north = k * 100.0;
      points.push_back({east, north, Level(east, north), 10.0 + k * 0.1, code});
    }
  const std::string path = folder.File("river.pro");
  {
    CGeoidLine line(folder.File("river.geoid"));
    CGeoidLine::sLoadReport report;
    ASSERT_TRUE(line.LoadPoints(Vyk::Geoid::KindLineSimrad, points, report));
    EXPECT_EQ(report.sets, 6);
    EXPECT_FALSE(line.IsOpen() && line.surface >= 0);  // no terrain model before the file is written
    EXPECT_EQ(line.GetLevel(50, 250, 0), -999.0);
    ASSERT_TRUE(line.FinishLines());
    EXPECT_EQ(line.WriteLineSets("river"), 3);
    line.WriteOutline(10, 1, "river");
    ASSERT_TRUE(line.BuildSurface(1, 160, 1010, false));
    ASSERT_TRUE(line.SaveProject(path));
  }
  ASSERT_TRUE(fs::is_regular_file(path));

  // The bridge reads what was written: three survey lines, six cross-sections and the outline.
  {
    CTMProjectFile project(path.c_str(), true, false, false);
    ASSERT_EQ(project.LastResult(), 0) << project.LastError();
    const int lines = project.FindLayer("SURVEYLINES");
    const int geoid = project.FindLayer("GEOIDPOINTS");
    ASSERT_GT(lines, 0);
    ASSERT_GT(geoid, 0);
    int onLines = 0, onGeoid = 0;
    std::vector<std::string> names;
    for (int r = 1; r <= project.GetObjectCount(); ++r) {
      TMRecordInfo info;
      if (!project.GetRecordInfo(r, info) || info.type != Vyk::Toolpak::TM_SET) continue;
      if (info.layer == lines) ++onLines, names.push_back(info.name);
      if (info.layer == geoid) ++onGeoid;
    }
    EXPECT_EQ(onLines, 3);
    EXPECT_EQ(onGeoid, 7);
    EXPECT_EQ(names, (std::vector<std::string>{"river - Left / Right", "river - Center Line ", "river - Right / Left"}));
  }

  // Opened as a model file: lines back, a terrain model of the point layer, levels of the plane.
  CGeoidLine model(path);
  ASSERT_EQ(model.OpenForRead(1), 1);
  EXPECT_EQ(model.lineCount, 3);
  ASSERT_TRUE(model.BuildSurface(1, 160, 1010, false));
  model.factor = 1;
  model.offset = 0;
  for (const auto& [east, north] : std::vector<std::pair<double, double>>{{50, 250}, {150, 250}, {120, 320}, {10, 180}}) {
    SCOPED_TRACE(std::to_string(east) + ", " + std::to_string(north));
    EXPECT_NEAR(model.GetLevel(east, north, 0.5), Level(east, north) - 0.5, 1e-6);
  }
  EXPECT_EQ(model.GetLevel(5000, 250, 0), -999.0);  // outside the model
  // The survey lines come back with their chainage in metres; the bridge gives a set without a
  // chainage scale its chainage from the line's own length when it saves it.
  double s[3], e[3], cs = -1, ce = -1;
  ASSERT_TRUE(model.Line(1)->GetSection(0, s, e, &cs, &ce, nullptr, nullptr));
  EXPECT_DOUBLE_EQ(s[0], 100);
  EXPECT_NEAR(cs, 0, 1e-6);
  EXPECT_NEAR(ce, 100, 1e-6);
}

}  // namespace
