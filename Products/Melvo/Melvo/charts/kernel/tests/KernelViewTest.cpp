// The kernel views over a kernel on the shipped S-52 library: scale, the settings snapshot, the
// passes (overscale pattern, sector light legs), cells across longitude 180 and the split over
// two canvases, checked on a recording canvas.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "KernelTestSupport.h"
#include "RecordingCanvas.h"
#include "TabrinView.h"

using namespace Vyk;
using namespace Vyk::KernelTest;
namespace fs = std::filesystem;

namespace {

// A point feature on an isolated node.
S57::CPoint& AddPoint(S57::CCell& cell, uint32_t objectClass, double x, double y) {
  const uint32_t id = static_cast<uint32_t>(1000 + cell.isolatedNodes.size());
  S57::NodeRecord& node = cell.isolatedNodes[id];
  node.recordId = id;
  node.recordVersion = 1;
  node.kind = S57::NodeIsolated;
  node.x = x;
  node.y = y;
  auto& point = static_cast<S57::CPoint&>(**cell.AddNewPoint());
  point.objectClass = objectClass;
  point.recordId = static_cast<uint32_t>(cell.children.size());
  point.node = &node;
  return point;
}

class KernelView : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetKernelState();
    fs::create_directories(m_maps);
  }
  void TearDown() override {
    m_view.reset();
    m_kernel.reset();
    SymbolizationRegistry::Instance().Reset();
    CNotifier::ResetInstance();
  }
  // The kernel over the cells written so far, and a view of the size on a 4 px/mm canvas.
  void Open(uint32_t width = 2000, uint32_t height = 2000) {
    CTestInit init(m_folder.Path());
    init.sources = {MELVO_S52_LIBRARY};
    init.data = m_maps.string() + "/";
    m_kernel = std::make_unique<CTabrin>(init);
    m_kernel->ScanCells();
    m_canvas = std::make_unique<CRecordingCanvas>(&m_kernel->PresentationLibrary(), 4.0f);
    m_view = m_kernel->AddView(m_canvas.get());
    m_view->SetSize(width, height);
    m_view->SetPredicate(std::make_shared<CDrawAllCells>());
  }
  void Look(double lat, double lon, uint32_t scale) {
    m_view->SetCentre(lat, lon);
    m_view->SetScale(scale);
  }
  std::vector<CCanvasCall> Draw(int pass) {
    m_canvas->ClearLog();
    m_view->DrawLevel(pass);
    return m_canvas->TakeCalls();
  }
  const S57::CCell& Cell(std::size_t n = 0) { return *std::next(m_kernel->CellManager().begin(), static_cast<long>(n)); }

  Vyk::Test::CTempFolder m_folder{"kernel-view"};
  fs::path m_maps = m_folder.Path() / "maps";
  std::unique_ptr<CTabrin> m_kernel;
  std::unique_ptr<CRecordingCanvas> m_canvas;
  std::shared_ptr<CTabrin::CView> m_view;
};

// Scale: at least 5; k = 60 x 1852 x 1000 x r / s pixels per degree at any latitude, the
// height of the view aside; near a pole as well (where the bearing walk would pass the pole).
TEST_F(KernelView, ScaleFactorFollowsTheNauticalMile) {
  Open(1000, 1000);
  struct Case {
    const char* name;
    double lat;
    uint32_t scale;
    uint32_t stored;
    float k;
  };
  const Case cases[] = {
      {"Zero", 52, 0, 5, static_cast<float>(60.0 * 1852 * 1000 * 4 / 5)},
      {"Four", 52, 4, 5, static_cast<float>(60.0 * 1852 * 1000 * 4 / 5)},
      {"HundredThousand", 52, 100000, 100000, 4444.8f},
      {"PastThePole", 89, 1780000, 1780000, static_cast<float>(60.0 * 1852 * 1000 * 4 / 1780000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Look(c.lat, 4, c.scale);
    EXPECT_EQ(m_view->GetScale(), c.stored);
    EXPECT_TRUE(std::isfinite(m_view->Transform().ScaleX()));
    EXPECT_NEAR(m_view->Transform().ScaleX(), c.k, c.k * 1e-6);
    EXPECT_EQ(m_view->Transform().ScaleY(), -m_view->Transform().ScaleX());
  }
  // The height of the view does not enter.
  m_view->SetSize(300, 200);
  Look(52, 4, 100000);
  EXPECT_FLOAT_EQ(static_cast<float>(m_view->Transform().ScaleX()), 4444.8f);
}

// Which setting changes make a cached cell symbolise again.
TEST_F(KernelView, SnapshotDecidesWhenCellsSymboliseAgain) {
  WriteCell((m_maps / "A.bnx").string(), {2, 50, 3, 51}, 50000, [](S57::CCell& cell) {
    CellTest::AddDepthArea(cell, {2, 50, 3, 51}, 0.0f, 5.0f);
  });
  Open();
  Look(50.5, 2.5, 50000);
  struct Case {
    const char* name;
    std::function<void(CKernelSettings&)> change;
    bool again;
  };
  const Case cases[] = {
      {"SafetyContour", [](CKernelSettings& s) { s.m_dSafetyContour = 3; }, true},
      {"ContourLabels", [](CKernelSettings& s) { s.m_HiddenGroups.erase(33021); }, true},
      {"ViewClass", [](CKernelSettings& s) { s.m_nViewClass = 3; }, false},
      {"Scamin", [](CKernelSettings& s) { s.m_bUseSCAMIN = !s.m_bUseSCAMIN; }, false},
      {"TextGroup", [](CKernelSettings& s) { s.m_HiddenTextGroups.insert(21); }, false},
      {"OtherViewingGroup", [](CKernelSettings& s) { s.m_HiddenGroups.insert(26000); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_view->Prepare();
    m_view->ReleaseCells();
    const CKernelSettings before = m_view->Settings();
    c.change(m_view->Settings());
    m_view->Prepare();
    const CKernelSettings* snapshot = m_view->Snapshot(Cell());
    ASSERT_NE(snapshot, nullptr);
    // A cell symbolised again keeps the new record; a reused one keeps the one it was built with.
    const bool again = snapshot->m_nViewClass == m_view->Settings().m_nViewClass &&
                       snapshot->m_bUseSCAMIN == m_view->Settings().m_bUseSCAMIN &&
                       snapshot->m_HiddenTextGroups == m_view->Settings().m_HiddenTextGroups &&
                       snapshot->m_HiddenGroups == m_view->Settings().m_HiddenGroups &&
                       snapshot->m_dSafetyContour == m_view->Settings().m_dSafetyContour;
    EXPECT_EQ(again, c.again);
    EXPECT_FALSE(m_view->Presentations(Cell())->empty());
    m_view->ReleaseCells();
    (void)before;
  }
}

// Information points hide or show viewing group 31030 at every preparation.
TEST_F(KernelView, InformationPointsSwitchTheirViewingGroup) {
  Open();
  Look(50.5, 2.5, 50000);
  m_view->Settings().m_bShowInformationPoints = false;
  m_view->Prepare();
  EXPECT_TRUE(m_view->Settings().m_HiddenGroups.count(31030));
  m_view->Settings().m_bShowInformationPoints = true;
  m_view->Prepare();
  EXPECT_FALSE(m_view->Settings().m_HiddenGroups.count(31030));
}

// At 1:20000 a cell compiled at 1:40001 shows the overscale pattern, one at 1:40000 does not.
TEST_F(KernelView, OverscalePatternBelowHalfTheCompilationScale) {
  WriteCell((m_maps / "A.bnx").string(), {2, 50, 3, 51}, 40001);
  WriteCell((m_maps / "B.bnx").string(), {4, 50, 5, 51}, 40000);
  Open(400, 400);
  const int pattern = m_kernel->PresentationLibrary().patterns.IndexOf("OVERSC01");
  for (const auto& [centre, expected] : {std::pair{2.5, true}, std::pair{4.5, false}}) {
    SCOPED_TRACE(centre);
    Look(50.5, centre, 20000);
    m_view->Prepare();
    bool patterned = false;
    for (const auto& call : Draw(4)) patterned |= call.op == CanvasOp::FillPattern && call.index == pattern;
    EXPECT_EQ(patterned, expected);
    m_view->ReleaseCells();
  }
}

// Full-length sector legs: VALNMR 1 at 1:10000 on 4 px/mm is 740.8 px; SECTR1 0 and SECTR2 90
// point down and left of the light; the legs turn with the view.
TEST_F(KernelView, SectorLegsHaveTheirLengthAndTurnWithTheView) {
  WriteCell((m_maps / "L.bnx").string(), {2, 50, 3, 51}, 10000, [](S57::CCell& cell) {
    auto& light = AddPoint(cell, 75, 2.5, 50.5);
    light.attributes[178] = 1.0f;  // VALNMR
    light.attributes[136] = 0.0f;  // SECTR1
    light.attributes[137] = 90.0f;
  });
  Open();
  m_view->Settings().m_bFullLengthSectorLightLines = true;
  for (float rotation : {0.0f, 90.0f, 30.0f}) {
    SCOPED_TRACE(rotation);
    m_view->SetRotation(rotation);
    Look(50.5, 2.5, 10000);
    m_view->Prepare();
    std::vector<CCanvasCall> legs;
    for (const auto& call : Draw(6))
      if (call.op == CanvasOp::DrawDashedPolyline) legs.push_back(call);
    ASSERT_EQ(legs.size(), 1u);
    const auto& points = legs[0].points;
    ASSERT_EQ(points.size(), 3u);
    const Cad::Point light = m_view->Transform().Apply({2.5, 50.5});
    EXPECT_EQ(points[1].x, static_cast<int32_t>(light.x));
    EXPECT_EQ(points[1].y, static_cast<int32_t>(light.y));
    // Directions of chart south and chart west on the device, from the transform itself.
    auto direction = [&](double dx, double dy) {
      const Cad::Point q = m_view->Transform().Apply({2.5 + dx, 50.5 + dy});
      const double length = std::hypot(q.x - light.x, q.y - light.y);
      return Cad::Point{(q.x - light.x) / length, (q.y - light.y) / length};
    };
    const Cad::Point south = direction(0, -1e-4), west = direction(-1e-4, 0);
    for (const auto& [end, along] : {std::pair{points[0], south}, std::pair{points[2], west}}) {
      const double ex = end.x - points[1].x, ey = end.y - points[1].y;
      EXPECT_NEAR(std::hypot(ex, ey), 740.8, 1.5);
      EXPECT_NEAR((ex * along.x + ey * along.y) / std::hypot(ex, ey), 1.0, 1e-3);
    }
    if (rotation == 0.0f) {
      EXPECT_NEAR(points[0].y - points[1].y, 740.8, 1.0);  // down
      EXPECT_NEAR(points[2].x - points[1].x, -740.8, 1.0);  // left
    }
    EXPECT_EQ(legs[0].dash, DashStyleDashed);
    EXPECT_EQ(legs[0].index, m_canvas->GetColorIndex("CHBLK"));
    m_view->ReleaseCells();
  }
  // Off: no legs.
  m_view->Settings().m_bFullLengthSectorLightLines = false;
  m_view->Prepare();
  for (const auto& call : Draw(6)) EXPECT_NE(call.op, CanvasOp::DrawDashedPolyline);
}

// A cell lying between -180 and -179 is selected through the second ring of a view centred at
// 179.9 and drawn just right of the centre.
TEST_F(KernelView, CellAcrossTheDateLineIsDrawnWhereTheViewShowsIt) {
  WriteCell((m_maps / "E.bnx").string(), {-180, 50, -179, 51}, 50000, [](S57::CCell& cell) {
    CellTest::AddDepthArea(cell, {-180, 50, -179, 51}, 0.0f, 5.0f);
  });
  Open(800, 600);
  Look(50.5, 179.9, 2000000);
  m_view->Prepare();
  EXPECT_EQ(m_view->SelectionArea().rings.size(), 2u);
  ASSERT_EQ(m_view->PreparedCells().size(), 1u);
  int32_t least = INT32_MAX;
  std::size_t drawn = 0;
  for (int pass = 0; pass <= 9; ++pass)
    for (const auto& call : Draw(pass)) {
      for (const auto& ring : call.rings)
        for (const auto& p : ring) least = std::min(least, p.x), ++drawn;
      for (const auto& p : call.points) least = std::min(least, p.x), ++drawn;
    }
  ASSERT_GT(drawn, 0u);
  EXPECT_GE(least, 400 - 1);
  m_view->ReleaseCells();
  // A view wholly inside -180..180 keeps one ring.
  Look(50.5, 2.5, 50000);
  m_view->Prepare();
  EXPECT_EQ(m_view->SelectionArea().rings.size(), 1u);
}

// Two canvases: A is cleared with "NODTA" and takes passes 0 to 5, B passes 6 to 9.
TEST_F(KernelView, TwoCanvasesSplitThePasses) {
  WriteCell((m_maps / "L.bnx").string(), {2, 50, 3, 51}, 10000, [](S57::CCell& cell) {
    CellTest::AddDepthArea(cell, {2, 50, 3, 51}, 0.0f, 5.0f);
    auto& light = AddPoint(cell, 75, 2.5, 50.5);
    light.attributes[178] = 1.0f;
    light.attributes[136] = 0.0f;
    light.attributes[137] = 90.0f;
  });
  Open();
  m_view->Settings().m_bFullLengthSectorLightLines = true;
  Look(50.5, 2.5, 10000);
  CRecordingCanvas a(&m_kernel->PresentationLibrary(), 4.0f), b(&m_kernel->PresentationLibrary(), 4.0f);
  m_view->DrawIntoTwoCanvases(&a, &b);
  ASSERT_FALSE(a.Calls().empty());
  EXPECT_EQ(a.Calls()[0].op, CanvasOp::Clear);
  EXPECT_EQ(a.Calls()[0].index, a.GetColorIndex("NODTA"));
  auto count = [](const CRecordingCanvas& canvas, CanvasOp op) {
    return std::count_if(canvas.Calls().begin(), canvas.Calls().end(), [&](const auto& c) { return c.op == op; });
  };
  // The depth area's fill is an early pass, the legs pass 6.
  EXPECT_GT(a.Calls().size(), 1u);
  EXPECT_EQ(count(a, CanvasOp::DrawDashedPolyline), 0);
  EXPECT_GE(count(b, CanvasOp::DrawDashedPolyline), 1);  // the legs, and the light's own sector lines
  EXPECT_EQ(count(b, CanvasOp::Clear), 0);
  EXPECT_TRUE(m_view->PreparedCells().empty());
}

}  // namespace
