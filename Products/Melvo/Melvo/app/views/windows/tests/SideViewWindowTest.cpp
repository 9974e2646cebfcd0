// The side view in a real window: the slice shown, a disabling window dragged with the
// simulated mouse, the commands' states and the automatic-movement timer.

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "GuiActions.h"
#include "MelvoPointBuffer.h"
#include "SideViewWindow.h"
#include "SliceBoxGeometry.h"
#include "SpotSoundingCache.h"
#include "TempFolder.h"
#include "ZLDIterator.h"

using namespace Vyk;
using Vyk::Test::CGuiScript;

namespace {

// Stands in for the side view's surroundings: it records the zoom grid updates so that a test can
// count them, and passes timer requests to the real window. The other calls do nothing or give
// fixed answers.
class CSite : public ISideViewSite {
 public:
  bool HasScrollLine() const override { return false; }
  void UpdateZoomGrid(const CRealRectPosUp& rect) override { updates.push_back(rect); }
  void Log(const std::string&) override {}
  void PostMainMessage(int, const std::string&) override {}
  void Redraw() override {}
  void StartTimer(int, int ms) override {
    // The view is built before its window, so `window` is null until SetUp has set it.
    if (window) window->StartTimer(ms);
  }
  void StopTimer(int) override {
    if (window) window->StopTimer();
  }
  bool LineColoursAssigned() const override { return true; }
  uint32_t LineColour(int) const override { return 0x00FFFF; }
  bool EditSpotSounding(VYK::ZLD2::SZLDSounding&) override { return false; }
  Controls::CMelvoSideWxView* window = nullptr;
  std::vector<CRealRectPosUp> updates;
};

// 40 x 40 soundings at (1000.5 + c, 2000.5 + r), heights -10 .. -11.9; a box 20 wide and 4
// long over the middle, heading 0.
class SideViewWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& model = buffer.Data().Model();
    ASSERT_TRUE(model.Create(folder.File("survey.zld")));
    // The heights vary by column and row: column 1, row 0 gives -10 - 7 / 10 = -10.7, and the
    // remainder of 20 keeps them all between -11.9 and -10.
    for (int c = 0; c < 40; ++c)
      for (int r = 0; r < 40; ++r) ASSERT_TRUE(model.AddSounding(1000.5 + c, 2000.5 + r, -10 - ((7 * c + 3 * r) % 20) / 10.0, 0));
    ASSERT_TRUE(model.FlushBlocks());
    CRealPolygon area;
    area.SetRect(1000, 2000, 1040, 2040);
    buffer.SetArea(area);
    buffer.SetAreaCentre(1020, 2020, -11);
    sMelvoPoint low{}, high{};  // the loaded heights: -12 .. -10
    low.z = -12;
    high.z = -10;
    buffer.AddPoint(low);
    buffer.AddPoint(high);
    options.VerticalExaggeration = 1.0;
    view = std::make_unique<CMelvoSideView>(buffer, options, hints, site, spots);
    wxView = std::make_unique<Controls::CMelvoSideWxView>(*view);
    site.window = wxView.get();
    frame = new wxFrame(nullptr, wxID_ANY, "side");
    panel = wxView->Create(frame);
    ASSERT_TRUE(Vyk::Test::ShowFrame(*frame, 40, 40, 202, 122));
    // The size may arrive only after the frame is shown, and the pixel positions used in the tests
    // hold for exactly this client size.
    ASSERT_TRUE(Vyk::Test::WaitFor([this] { return panel->GetClientSize() == wxSize(202, 122); }));
    CSliceBoxGeometry geometry;
    geometry.Create();
    geometry.SetScale(20, 10, 4);
    CHintSelection box;
    box.width = 20;
    box.height = 10;
    box.length = 4;
    // The geometry's corners are relative to the box centre, with z along the northing, so adding
    // 1020 and 2020 places the footprint in the middle of the soundings.
    for (size_t i = 0; i < 4; ++i) {
      const sVec3& c = geometry.Corners()[static_cast<size_t>(CSliceBoxGeometry::kFootprint[i])];
      box.footprintX[i] = c.x + 1020;
      box.footprintY[i] = c.z + 2020;
    }
    Controls::CWxUpdateHint hint(kHintSliceBoxChanged, &box, nullptr);
    // The hint and the box are locals, so the view has to take what it needs during this call.
    wxView->OnUpdate(nullptr, &hint);
  }
  void TearDown() override {
    // Stopped first, so that no tick arrives while the frame is being taken down.
    wxView->StopTimer();
    frame->Destroy();
    // Destroy only schedules the deletion of a frame; the event loop has to run before the frame
    // and its panel are gone. The view object goes after them.
    Vyk::Test::Settle(50);
    wxView.reset();
  }
  // Counts bit 0 of the flags in the model itself, so the result shows what was stored and not
  // what the picture shows.
  int DisabledCount() {
    VYK::ZLD2::CZLDIterator it(buffer.Data().Model());
    VYK::ZLD2::SZLDSounding s;
    int n = 0;
    for (bool ok = it.First(s); ok; ok = it.Next(s)) n += s.flags & 1;
    return n;
  }

  // The side view is built from the members declared above it. Members are destroyed in reverse
  // order, so these outlast it.
  Vyk::Test::CTempFolder folder{"sideviewwindow"};
  CMelvoPointBuffer buffer{1000};
  CMelvoOptions options;
  CRecordingUpdateHints hints;
  CSite site;
  CSpotSoundingCache spots;
  std::unique_ptr<CMelvoSideView> view;
  std::unique_ptr<Controls::CMelvoSideWxView> wxView;
  // Not owned by a smart pointer: toolkit windows are ended with Destroy, and the panel goes with
  // its parent.
  wxFrame* frame = nullptr;
  Controls::CBaseViewPanel* panel = nullptr;
};

TEST_F(SideViewWindow, ShowsTheSliceAndDisablesADraggedWindow) {
  // The box covers eastings 1010 to 1030 and northings 2018 to 2022: 20 columns by 4 rows make 80
  // soundings.
  EXPECT_EQ(view->Controller().PlottedCount(), 80u);
  // The plotted points show on the panel: the sounding at column 20 (across 0.5), height
  // -10 - (140 + 3 r mod 20) / 10 for r = 18: -11.4.
  const Canvas::CImage& picture = panel->ComposedPicture();
  double px, py;
  view->WorldToPixel(0.5, -11.4, px, py);
  // The mask drops the top byte, so only the colour itself is compared with zero.
  EXPECT_NE(picture.GetStraight(static_cast<int>(px), static_cast<int>(py)) & 0xFFFFFF, 0u);
  // The disabling window tool through its command, then a window dragged over across -2..2
  // and every height: the 4 x 4 soundings of columns 18..21.
  bool enabled = false, checked = false;
  ASSERT_TRUE(wxView->RunCommand(SideViewCommand::kDisableWindow));
  ASSERT_TRUE(wxView->UpdateCommand(SideViewCommand::kDisableWindow, enabled, checked));
  EXPECT_TRUE(enabled && checked);
  view->SetWorldRect(-10, -16, 10, -6);  // 10 pixels a unit in the 200 x 100 plot
  view->OnUpdate(nullptr, CBaseView::kHintRebuild, nullptr);
  CGuiScript script;
  // From x 81 to 121 is 40 pixels, or 4 units across; from y 3 to 99 is 96 pixels, or 9.6 of the
  // 10 units of height.
  script.MoveTo(panel, 81, 3)
      .LeftDown()
      .MoveTo(panel, 100, 50)
      .MoveTo(panel, 121, 99)
      .LeftUp([this] { return DisabledCount() > 0; })
      .Step("done", [] {});
  script.Start();
  EXPECT_TRUE(Vyk::Test::WaitFor([&script] { return script.Finished() || script.TimedOut(); }, 30000));
  EXPECT_FALSE(script.TimedOut()) << "stuck at " << script.StuckAt();
  // Columns 18 to 21 lie at -1.5, -0.5, 0.5 and 1.5 across; with the slice's 4 rows that gives 16.
  EXPECT_EQ(DisabledCount(), 16);
  // The whole drag asks for one zoom grid update, not one for each sounding.
  ASSERT_EQ(site.updates.size(), 1u);
  EXPECT_FALSE(panel->HasCapture());
}

TEST_F(SideViewWindow, AutomaticMovementTicksUntilStopped) {
  options.AutoMoveDelay = 30;
  ASSERT_TRUE(wxView->RunCommand(SideViewCommand::kAutoForward));
  EXPECT_TRUE(wxView->TimerRunning());
  // Waiting for two requests shows that the movement repeats and is not a single step.
  ASSERT_TRUE(Vyk::Test::WaitFor([this] {
    const auto h = hints.Hints();
    return std::count(h.begin(), h.end(), kHintPleaseMoveSelection) >= 2;
  }));
  // The hint alone has to end the movement; no stop command is run here.
  Controls::CWxUpdateHint cannot(kHintSliceCannotMove, nullptr, nullptr);
  wxView->OnUpdate(nullptr, &cannot);
  EXPECT_FALSE(wxView->TimerRunning());
  bool enabled = false, checked = false;
  ASSERT_TRUE(wxView->UpdateCommand(SideViewCommand::kStop, enabled, checked));
  EXPECT_TRUE(checked);
  // 12345 is not in the window's command list, so no state is given.
  EXPECT_FALSE(wxView->UpdateCommand(12345, enabled, checked));
}

}  // namespace
