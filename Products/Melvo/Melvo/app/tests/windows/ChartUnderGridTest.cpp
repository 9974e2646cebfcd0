// The chart under the survey in the running program: an S-58 cell imported into the chart
// folder, a survey placed over it by its geodetic set-up (WGS 84, UTM zone 41S), and the
// overview and the zoom grid view showing the chart's colours where the grid has no cells and
// the grid's own where it has.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "CellImport.h"
#include "Catalog.h"
#include "CellStore.h"
#include "ChartDatumTransform.h"
#include "ChartManagers.h"
#include "GridViewWindows.h"
#include "HdrList.h"
#include "MainFrame.h"
#include "MelvoFrameWnd.h"
#include "MelvoDocument.h"
#include "SessionFixture.h"
#include "ShippedDatabases.h"
#include "SurveyDatabaseWriter.h"
#include "SurveyReferences.h"
#include "TestData.h"
#include "UpdateHints.h"
#include "ZLD.h"

using namespace Vyk;
namespace fs = std::filesystem;

namespace {

struct Geographic {
  double latitude, longitude;
};

// Places in the cell AA400016 (approach, 1:45000; an island in its east, depth areas around
// it), chosen well inside their areas: depth areas of 50 to 100 m, 20 to 50 m and 10 to 20 m,
// and land.
constexpr Geographic kDeep{-32.395, 61.275};
constexpr Geographic kSafe{-32.39, 61.29};
constexpr Geographic kShallow{-32.36, 61.28};
constexpr Geographic kLand{-32.36, 61.335};
// The survey: two blocks of 20 x 20 soundings 10 m apart, at the south-west and north-east
// corners of the part of the cell the places lie in.
constexpr Geographic kSouthWestBlock{-32.405, 61.255};
constexpr Geographic kNorthEastBlock{-32.335, 61.35};

// The DAY_BRIGHT colours of the shipped presentation library (chromaticity x, y and luminance in
// cd/m2 as the library gives them, through its display model), straight ARGB. With the views'
// mariner settings (shallow contour 5 m, safety contour 20 m, deep contour 25 m, four shades) a
// depth area of 50 to 100 m is deep water, one of 20 to 50 m lies between the safety and the
// deep contour, and one of 10 to 20 m between the shallow and the safety contour.
constexpr uint32_t kDepdw = 0xFFE9EEE3;  // DEPDW 0.28, 0.31, 80
constexpr uint32_t kDepmd = 0xFFD0DBD8;  // DEPMD 0.27, 0.30, 65
constexpr uint32_t kDepms = 0xFFB8CBE7;  // DEPMS 0.24, 0.26, 55
constexpr uint32_t kLanda = 0xFFD4C17C;  // LANDA 0.36, 0.40, 49

class ChartUnderGrid : public Vyk::Test::CSessionFixture {
 protected:
  ChartUnderGrid() : CSessionFixture("chart-under-grid") {}

  void SetUp() override {
    CSessionFixture::SetUp();
    environment.Set("VYK_TABRIN2_PATH", nullptr);
    environment.Set("VYK_TABRIN2_DATA", nullptr);
    // Without dictionary files the kernel reads the S-57 catalogue in gdal-data's form: the
    // copy the tests share.
    environment.Set("GDAL_DATA", Vyk::Test::TestDataFile("s57catalog"));
    DisplayManagers::CTabrinData::Release();
    // The kernel folder where a fresh installation keeps it, laid out as the set-up does.
    const fs::path kernel = userData.Path() / "VYK" / "Tabrin";
    fs::create_directories(kernel / "presentation");
    fs::copy_file(MELVO_S52_LIBRARY, kernel / "presentation" / "PSLB03_4.DAI");
    fs::create_directories(kernel / "preslib-vyk" / "sym");
    fs::create_directories(kernel / "preslib-vyk" / "dict");
    Vyk::Test::WriteBytes((kernel / "preslib-vyk" / "dict" / "psymiho.dic").string(), {});

    // The chart folder of the test, with the cell imported into it.
    charts = folder.File("charts");
    fs::create_directories(charts);
    ASSERT_TRUE(DisplayManagers::CTabrinData::SetDataFolder(charts));
    S57::CCatalog::ResetInstance();
    S57::CCatalog::Instance()->ReadGdalCatalogs(S57::CCatalog::GdalDataFolder());
    S57::CBnxCellStore store;
    const fs::path source = folder.Path() / "source" / "AA400016";
    fs::create_directories(source.parent_path());
    fs::copy(Vyk::Test::TestDataFile("s57/S-58/AA400016"), source, fs::copy_options::recursive);
    const auto report = ImportCells(store, source.parent_path().string(), charts, false);
    for (const ConversionMessage& m : report) ASSERT_NE(m.kind, ConversionMessage::Error) << m.fileName << ": " << m.text;
    ASSERT_TRUE(fs::exists(fs::path(charts) / "AA400016" / "AA400016.bnx"));
    S57::CCatalog::ResetInstance();

    // The survey's geodetic set-up: WGS 84 on UTM zone 41S.
    database = folder.File("utm41s.db");
    CHdrList header;
    BuildShippedDatabase({"utm41s.db", "WGS84", 41, false}, header);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(CSurveyDatabaseWriter::DatabaseBytes(header, bytes));
    Vyk::Test::WriteBytes(database, bytes);

    survey = folder.File("over-the-cell.zld");
    VYK::ZLD2::CZLD model;
    ASSERT_TRUE(model.Create(survey));
    for (const Geographic& corner : {kSouthWestBlock, kNorthEastBlock}) {
      const auto [e, n] = Grid(corner);
      for (int i = 0; i < 400; ++i) ASSERT_TRUE(model.AddSounding(e + (i % 20) * 10, n + (i / 20) * 10, -5.0, 0));
    }
    // The survey names its geodetic database.
    CSurveyReferences references;
    references.database = {database};
    ASSERT_TRUE(references.Store(model));
    ASSERT_TRUE(model.Close());
  }
  void TearDown() override {
    CSessionFixture::TearDown();
    DisplayManagers::CTabrinData::Release();
    CChartDatumTransformRegistry::ResetInstance();
    S57::CCatalog::ResetInstance();
  }

  // Easting and northing of a WGS 84 position in the survey's grid (before the program starts).
  std::pair<double, double> Grid(const Geographic& g) {
    CChartDatumTransformRegistry::Instance().LoadDatabaseHeader(database);
    double e = 0, n = 0;
    EXPECT_TRUE(CChartDatumTransformRegistry::Instance().Get(0)->Forward(g.latitude, g.longitude, e, n));
    return {e, n};
  }

  std::string charts;
  std::string database;
};

// The colour most pixels of the 9 x 9 block around (x, y) have, straight ARGB: a sounding figure
// or a contour crossing the block does not decide it.
uint32_t Dominant(const Canvas::CImage& image, int x, int y) {
  std::map<uint32_t, int> counts;
  for (int dy = -4; dy <= 4; ++dy)
    for (int dx = -4; dx <= 4; ++dx) {
      const int px = x + dx, py = y + dy;
      if (px < 0 || py < 0 || px >= image.Width() || py >= image.Height()) continue;
      ++counts[image.GetStraight(px, py)];
    }
  uint32_t best = 0;
  int most = 0;
  for (const auto& [colour, count] : counts)
    if (count > most) best = colour, most = count;
  return best;
}

TEST_F(ChartUnderGrid, ChartColoursWhereTheGridHasNoCellsAndTheGridsWhereItHas) {
  CMainFrame* frame = Start(300);
  ASSERT_NE(frame, nullptr);
  CMelvoDoc& doc = frame->Document()->Doc();
  ASSERT_TRUE(doc.ZoomGrid().IsOpen());
  // The kernel was built from the kernel folder and registered the imported cell.
  ASSERT_TRUE(DisplayManagers::CTabrinData::Exists());
  EXPECT_EQ(DisplayManagers::CTabrinData::Instance().Kernel().CellManager().Cells().size(), 1u);

  // Geographic positions into the survey's grid as the program converts them.
  const auto toGrid = [&doc](const Geographic& g) {
    double e = 0, n = 0;
    EXPECT_TRUE(doc.GridManager().GeographicToGrid(g.latitude, g.longitude, e, n));
    return std::pair{e, n};
  };
  auto* overview = dynamic_cast<Views::CGridOverview*>(frame->PaneFrame(0)->View());
  auto* zoom = dynamic_cast<Views::CZoomGridView*>(frame->PaneFrame(1)->View());
  ASSERT_NE(overview, nullptr);
  ASSERT_NE(zoom, nullptr);
  // The zoom view shows the whole survey.
  const auto [west, south] = toGrid(kSouthWestBlock);
  const auto [east, north] = toGrid(kNorthEastBlock);
  frame->Document()->SendHintObject(kHintOverviewSelection, CHintSelectionCoordinates(south, west, north + 200, east + 200));
  Vyk::Test::Settle(200);

  DisplayManagers::CBaseManager* chart = doc.ChartManager();
  ASSERT_NE(chart, nullptr);
  struct Place {
    const char* name;
    Geographic where;
    uint32_t colour;
  };
  const Place places[] = {
      {"Deep", kDeep, kDepdw}, {"BeyondSafety", kSafe, kDepmd}, {"Shallow", kShallow, kDepms}, {"Land", kLand, kLanda}};
  for (auto [name, picture] : {std::pair{"overview", &overview->Picture()}, std::pair{"zoom", &zoom->Picture()}}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(picture->Control().IsVisible(chart));
    picture->Render(true);
    const Canvas::CImage& image = picture->Picture();
    for (const Place& place : places) {
      SCOPED_TRACE(place.name);
      const auto [e, n] = toGrid(place.where);
      int x = 0, y = 0;
      picture->WorldToClient(e, n, x, y);
      ASSERT_TRUE(x >= 4 && y >= 4 && x < image.Width() - 4 && y < image.Height() - 4) << x << ", " << y;
      EXPECT_EQ(Dominant(image, x, y), place.colour) << std::hex << Dominant(image, x, y);
    }
    // Where the grid has cells it covers the chart: the same pixels as without the chart.
    std::vector<std::pair<int, int>> blocks;
    for (const Geographic& corner : {kSouthWestBlock, kNorthEastBlock}) {
      const auto [e, n] = toGrid(corner);
      int x = 0, y = 0;
      picture->WorldToClient(e + 100, n + 100, x, y);
      blocks.push_back({x, y});
    }
    std::vector<uint32_t> withChart;
    for (const auto& [x, y] : blocks) withChart.push_back(image.GetStraight(x, y));
    picture->Control().SetVisible(chart, false);
    picture->Render(true);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      EXPECT_EQ(withChart[i], picture->Picture().GetStraight(blocks[i].first, blocks[i].second)) << "block " << i;
      EXPECT_NE(withChart[i], 0xFF000000u) << "the grid draws its cells";
    }
    // And without the chart the empty parts of the grid show the background.
    for (const Place& place : places) {
      const auto [e, n] = toGrid(place.where);
      int x = 0, y = 0;
      picture->WorldToClient(e, n, x, y);
      EXPECT_EQ(Dominant(picture->Picture(), x, y), 0xFF000000u) << place.name;
    }
    picture->Control().SetVisible(chart, true);
  }
}

}  // namespace
