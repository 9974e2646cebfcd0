// The range tool and the zoom box in a real window: the mouse and keys simulated, the tool run
// in its own event loop, the result read back.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <cmath>
#include <memory>

#include "GuiActions.h"
#include "ToolDriver.h"

using namespace Vyk::DisplayManagers;
using Vyk::Test::CGuiScript;

namespace {

// 600 pixels per degree (0.1 NM at the equator); client pixel (0, 100) is 0 N 0 E.
class CLinearView : public IToolView {
 public:
  // Matches the 400 x 300 panel, so a client pixel of the panel and a device pixel of the view are
  // the same point.
  sDeviceRect GetDeviceRect() const override { return {0, 0, 400, 300}; }
  // Device y grows downwards and latitude upwards, hence the flip about row 100: pixel (200, 200)
  // is 200/600 east and -100/600 north.
  sWorldPoint DeviceToWorld(sDevicePoint p) const override { return {p.x / 600.0, (100 - p.y) / 600.0}; }
  sDevicePoint WorldToDevice(const sWorldPoint& w) const override {
    // Rounds rather than truncates, so a pixel taken to degrees and back does not land one short
    // through floating-point error.
    return {static_cast<int32_t>(std::lround(w.x * 600.0)), static_cast<int32_t>(std::lround(100 - w.y * 600.0))};
  }
};

// Keeps the codes in the order they arrive, so a test can look at the first and the last one.
class CCodeListener : public IRangeToolListener {
 public:
  std::vector<int32_t> codes;
  void OnRangeChanged(double, double, int32_t code) override { codes.push_back(code); }
  bool GetRangeValues(std::pair<double, double>&) override { return false; }
};

// A frame whose only child, a 400 x 300 panel, is the view.
class ToolDriver : public ::testing::Test {
 protected:
  // The size check matters because the scripts' pixels and the view's device rectangle both assume
  // it. When an assertion here fails, the test body is skipped but TearDown still runs.
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "tools");
    panel = new wxPanel(frame, wxID_ANY);
    ASSERT_TRUE(Vyk::Test::ShowFrame(*frame, 40, 40, 400, 300));
    ASSERT_EQ(panel->GetClientSize(), wxSize(400, 300));
    panel->SetFocus();
    window = std::make_unique<Vyk::Views::CWxToolWindow>(panel, [](wxDC& dc) {
      dc.SetBackground(*wxWHITE_BRUSH);
      dc.Clear();
    });
  }
  void TearDown() override {
    // A frame that was closed has already been destroyed by wxWidgets' default close handling and
    // must not be touched again. Destroying a top-level window is deferred to idle time.
    if (!closed) frame->Destroy();
    Vyk::Test::Settle(50);
  }
  // Starts the script; when it sticks, the tool's loop is ended so the test fails, not hangs.
  void Start(CGuiScript& script) {
    // Appends to the script, so it has to be called once, after the test has queued its own steps.
    script.Step("done", [] {});
    script.Start();
  }
  void Finish(CGuiScript& script) {
    // The tool's loop can return before the script has run its last steps, so the rest is waited
    // for here. A timeout ends the wait too; the second check tells the two apart and names the
    // step.
    EXPECT_TRUE(Vyk::Test::WaitFor([&script] { return script.Finished() || script.TimedOut(); }, 30000));
    EXPECT_FALSE(script.TimedOut()) << "stuck at " << script.StuckAt();
  }

  // Raw pointers: wxWidgets owns the frame, and the panel goes with its parent.
  wxFrame* frame = nullptr;
  wxPanel* panel = nullptr;
  bool closed = false;
  std::unique_ptr<Vyk::Views::CWxToolWindow> window;
  CLinearView view;
  IFormatter formatter;
};

// With a ratio of 1 the shorter side of the drag decides: (150, 120) is 50 by 20 from the start,
// so the corner is held at (120, 120), and (200, 140) gives (140, 140).
TEST_F(ToolDriver, ZoomBoxDraggedWithSquareAspectIsSquare) {
  CZoomBoxTool tool(&view, window.get(), &formatter);
  tool.SetKeepAspectRatio(true);
  tool.SetAspectRatio(1.0);
  CGuiScript script;
  script.MoveTo(panel, 100, 100)
      .LeftDown()
      .MoveTo(panel, 150, 120, [&] { return tool.GetCurrentPoint() == sDevicePoint{120, 120}; })
      .MoveTo(panel, 200, 140, [&] { return tool.GetCurrentPoint() == sDevicePoint{140, 140}; })
      .LeftUp([&] { return !tool.IsRunning(); });
  // Must precede the run call, which blocks until the tool ends; the queued steps play inside that
  // call.
  Start(script);
  const bool accepted = Vyk::Views::RunZoomBox(tool, *window, 100, 100);
  Finish(script);
  EXPECT_TRUE(accepted);
  EXPECT_EQ(tool.GetResultRect(), (sDeviceRect{100, 100, 140, 140}));
  EXPECT_EQ(tool.GetEndCorner(), view.DeviceToWorld({140, 140}));
  EXPECT_FALSE(panel->HasCapture());
}

// While a tool runs, the mouse is the tool's: the window's own handlers (which would start a tool
// again inside the running one) hear nothing of it; keys other than Escape still reach them.
TEST_F(ToolDriver, MouseStaysWithTheRunningToolKeysGoOn) {
  int ownMouse = 0, ownKeys = 0;
  const auto countMouse = [&ownMouse](wxMouseEvent& event) {
    ++ownMouse;
    // Counting must not swallow the event, so it is passed on to the handlers after this one.
    event.Skip();
  };
  for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_MOTION}) panel->Bind(type, countMouse);
  panel->Bind(wxEVT_KEY_DOWN, [&ownKeys](wxKeyEvent& event) {
    ++ownKeys;
    event.Skip();
  });
  CZoomBoxTool tool(&view, window.get(), &formatter);
  bool started = false;
  CGuiScript script;
  // The opening move may reach the panel before the tool has the mouse, so the count restarts
  // before the button goes down.
  script.MoveTo(panel, 100, 100)
      .Step("the tool runs", [&] { ownMouse = 0; }, [&] { return started; })
      .LeftDown()
      .MoveTo(panel, 180, 160, [&] { return tool.GetCurrentPoint() == sDevicePoint{180, 160}; })
      .Key('A')
      .LeftUp([&] { return !tool.IsRunning(); });
  Start(script);
  // The queued call runs only once an event loop turns, and the next one is the tool's. Setting
  // the flag directly would let the press through too early.
  wxTheApp->CallAfter([&started] { started = true; });
  const bool accepted = Vyk::Views::RunZoomBox(tool, *window, 100, 100);
  Finish(script);
  EXPECT_TRUE(accepted);
  EXPECT_EQ(ownMouse, 0);
  EXPECT_EQ(ownKeys, 1);
}

TEST_F(ToolDriver, ZoomBoxEscapeCancels) {
  CZoomBoxTool tool(&view, window.get(), &formatter);
  CGuiScript script;
  script.MoveTo(panel, 100, 100)
      .LeftDown()
      .MoveTo(panel, 220, 180, [&] { return tool.GetCurrentPoint() == sDevicePoint{220, 180}; })
      .Key(WXK_ESCAPE, [&] { return !tool.IsRunning(); });
  Start(script);
  const bool accepted = Vyk::Views::RunZoomBox(tool, *window, 100, 100);
  Finish(script);
  EXPECT_FALSE(accepted);
  EXPECT_FALSE(panel->HasCapture());
  // Let the button go again (the tool has ended; the release goes to the panel).
  CGuiScript release;
  // Escape ended the tool with the simulated button still down, which would otherwise carry over
  // into later tests.
  release.LeftUp();
  Start(release);
  Finish(release);
}

TEST_F(ToolDriver, RangeToolDoubleClickKeepsLegsAndEndsWithCodeThree) {
  CRangeTool tool(&view, window.get(), &formatter);
  CCodeListener listener;
  tool.AddListener(&listener);
  // The returned check runs later, from the script, so x and y are copied. Exact comparison works
  // because the view computes the same divisions.
  auto lastEndIs = [&tool](int x, int y) {
    return [&tool, x, y] {
      const CRangeTool::Leg& leg = tool.GetLegs().back();
      return leg.endLongitude == x / 600.0 && leg.endLatitude == (100 - y) / 600.0;
    };
  };
  CGuiScript script;
  script.MoveTo(panel, 100, 100)
      .MoveTo(panel, 200, 100, lastEndIs(200, 100))
      .LeftDown([&] { return tool.GetLegs().size() == 2; })
      .LeftUp()
      .MoveTo(panel, 200, 200, lastEndIs(200, 200))
      .DoubleClick([&] { return !tool.IsRunning(); });
  Start(script);
  const bool answer = Vyk::Views::RunRangeTool(tool, *window, 100, 100);
  Finish(script);
  EXPECT_TRUE(answer);
  // The double click's first press fixes the leg at (200, 200) and begins another.
  ASSERT_GE(tool.GetLegs().size(), 2u);
  const CRangeTool::Leg& first = tool.GetLegs()[0];
  EXPECT_DOUBLE_EQ(first.startLongitude, 100 / 600.0);
  EXPECT_DOUBLE_EQ(first.endLongitude, 200 / 600.0);
  // 100 pixels are 100/600 of a degree, and 60 NM to the degree makes 10 NM.
  EXPECT_NEAR(first.distance, 10.0, 1e-9);
  const CRangeTool::Leg& second = tool.GetLegs()[1];
  EXPECT_DOUBLE_EQ(second.endLatitude, -100 / 600.0);
  EXPECT_NEAR(second.distance, 10.0, 1e-9);
  ASSERT_FALSE(listener.codes.empty());
  EXPECT_EQ(listener.codes.front(), 2);
  EXPECT_EQ(listener.codes.back(), 3);
  EXPECT_FALSE(tool.IsRunning());
  EXPECT_FALSE(panel->HasCapture());
}

TEST_F(ToolDriver, RangeToolClosingTheWindowEmptiesTheLegs) {
  CRangeTool tool(&view, window.get(), &formatter);
  CCodeListener listener;
  tool.AddListener(&listener);
  CGuiScript script;
  script.MoveTo(panel, 100, 100)
      .MoveTo(panel, 250, 150, [&] { return tool.GetLegs().back().endLongitude == 250 / 600.0; })
      .LeftDown([&] { return tool.GetLegs().size() == 2; })
      .LeftUp()
      .Step("close the frame", [&] {
        // Set before closing, so that TearDown leaves the frame alone.
        closed = true;
        frame->Close();
      }, [&] { return !tool.IsRunning(); });
  Start(script);
  const bool answer = Vyk::Views::RunRangeTool(tool, *window, 100, 100);
  Finish(script);
  EXPECT_FALSE(answer);
  // Two legs existed before the close, so an empty list shows they were dropped.
  EXPECT_TRUE(tool.GetLegs().empty());
  EXPECT_NE(listener.codes.back(), 3);
}

TEST_F(ToolDriver, PainterDrawsTheBoxInTheTokenColour) {
  wxBitmap bitmap(60, 40);
  {
    // The inner block ends the DC's life, which releases the bitmap before it is converted to an
    // image.
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    Vyk::Views::CWxToolPainter painter(dc, Vyk::Views::ToolTokenColour);
    painter.DrawRectangle({"CHRED", 3.0f, 0, false}, {10, 10, 50, 30});
  }
  const wxImage image = bitmap.ConvertToImage();
  auto pixel = [&image](int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)).GetAsString(wxC2S_HTML_SYNTAX);
  };
  // Taken from the same lookup the painter was given, so the test does not depend on the token's
  // actual shade.
  const wxString red = Vyk::Views::ToolTokenColour("CHRED").GetAsString(wxC2S_HTML_SYNTAX);
  const wxString white = wxWHITE->GetAsString(wxC2S_HTML_SYNTAX);
  EXPECT_EQ(pixel(10, 20), red);    // left side, on the line
  EXPECT_EQ(pixel(30, 10), red);    // top side
  EXPECT_EQ(pixel(50, 20), red);    // right side
  EXPECT_EQ(pixel(30, 20), white);  // hollow
  EXPECT_EQ(pixel(2, 2), white);
}

}  // namespace
