// A view's panel in a real window: the composed picture, the update hints through the toolkit's
// view, and trackers driven with the simulated mouse and keys in their own event loop.

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <memory>
#include <vector>

#include "BaseViewWindow.h"
#include "GuiActions.h"
#include "TrackerWindow.h"
#include "UpdateHints.h"

using namespace Vyk;
using Canvas::ARGB;
using Canvas::CImage;
using Canvas::POINT;
using Canvas::RGB;
using Vyk::Controls::CWxTrackerWindow;
using Vyk::Test::CGuiScript;

namespace {

// A background of one colour, (0x20, 0x40, 0x80), and a white overlay pixel at (3, 3).
class CPlainView : public CBaseView {
 public:
  // Counts the rebuilds, so a test can tell a hint that was acted on from one that was dropped.
  int backgrounds = 0;
  std::vector<int> hints;
  void OnUpdate(const void* sender, int hint, const CHintObject* object) override {
    // The hint is noted before the base class acts on it, so the list keeps the order of arrival.
    hints.push_back(hint);
    CBaseView::OnUpdate(sender, hint, object);
  }

 protected:
  void DrawBackground(Canvas::CDrawContext& dc) override {
    ++backgrounds;
    dc.FillRect(Canvas::RECT{0, 0, 400, 300}, Canvas::CBrush(RGB(0x20, 0x40, 0x80)));
  }
  void DrawOverlay(Canvas::CDrawContext& dc) override { dc.SetPixel(3, 3, RGB(255, 255, 255)); }
};

// Each channel is the pen minus the picture: 0xFF - 0x20 = 0xDF, 0xF0 - 0x40 = 0xB0 and 0xF0 -
// 0x80 = 0x70. The pen is written with red in the lowest byte, the picture colours with red above
// green and blue.
constexpr ARGB kPicture = 0xFF204080, kInked = 0xFFDFB070;  // a 0xF0F0FF pen over the picture

class TrackerWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "view");
    wxView = std::make_unique<Controls::CWxBaseView>(view);
    panel = wxView->CreatePanel(frame);
    ASSERT_TRUE(Vyk::Test::ShowFrame(*frame, 40, 40, 400, 300));
    // The tests use fixed pixel positions and compare whole sizes, so they may only begin once the
    // panel has its 400 x 300.
    ASSERT_TRUE(Vyk::Test::WaitFor([this] { return panel->GetClientSize() == wxSize(400, 300); }));
    // Key events go to the window that has the focus.
    panel->SetFocus();
    // Figures shown go to the panel and are kept for the test.
    window = std::make_unique<CWxTrackerWindow>(
        panel, [this] { return panel->ComposedPicture(); },
        [this](const CImage* image) {
          // A null image takes the figure away and is not stored, so shown.back() is still the
          // last figure after tracking has ended.
          if (image) shown.push_back(*image);
          panel->ShowTemporary(image);
        });
  }
  void TearDown() override {
    // The tracker window goes first because its callbacks use the panel, which is deleted with the
    // frame. The toolkit's view that created the panel goes last.
    window.reset();
    frame->Destroy();
    Vyk::Test::Settle(50);
    wxView.reset();
  }
  // Call this before Track, which runs its own event loop and returns only when tracking has
  // ended. The script has to be playing by then.
  void Start(CGuiScript& script) {
    script.Step("done", [] {});
    script.Start();
  }
  void Finish(CGuiScript& script) {
    // Track can return while steps are still left, such as the closing "done", so the events are
    // kept running until the script ends.
    EXPECT_TRUE(Vyk::Test::WaitFor([&script] { return script.Finished() || script.TimedOut(); }, 30000));
    EXPECT_FALSE(script.TimedOut()) << "stuck at " << script.StuckAt();
  }
  // The returned condition refers to the tracker, which must therefore outlive the script. The
  // count must be at least 1: it is compared first and so keeps back() from being called on an
  // empty list.
  static auto EndsAt(const CTrackerBase& tracker, size_t count, POINT at) {
    return [&tracker, count, at] { return tracker.Points().size() == count && tracker.Points().back() == at; };
  }

  // Declared before wxView, which is built on it, so it is also destroyed after it.
  CPlainView view;
  wxFrame* frame = nullptr;
  std::unique_ptr<Controls::CWxBaseView> wxView;
  Controls::CBaseViewPanel* panel = nullptr;
  std::unique_ptr<CWxTrackerWindow> window;
  std::vector<CImage> shown;
};

TEST_F(TrackerWindow, PanelShowsTheComposedPictureAndTakesHintsFromOthers) {
  ASSERT_TRUE(view.IsValid());
  EXPECT_EQ(view.ClientRect(), (Canvas::RECT{0, 0, 400, 300}));
  const CImage& picture = panel->ComposedPicture();
  ASSERT_EQ(picture.Width(), 400);
  EXPECT_EQ(picture.GetStraight(0, 0), kPicture);
  EXPECT_EQ(picture.GetStraight(3, 3), 0xFFFFFFFFu);
  // Hints through the toolkit's view: 101 rebuilds; a hint the view sent itself does not come back.
  const int before = view.backgrounds;
  Controls::CWxUpdateHint rebuild(CBaseView::kHintRebuild, nullptr, nullptr);
  wxView->OnUpdate(nullptr, &rebuild);
  // Comparing with the count taken before leaves out the rebuilds made while the window was being
  // shown.
  EXPECT_EQ(view.backgrounds, before + 1);
  Controls::CWxUpdateHint own(CBaseView::kHintRebuild, nullptr, wxView->HintSender());
  wxView->OnUpdate(nullptr, &own);
  EXPECT_EQ(view.backgrounds, before + 1);
  const CHintPoint size(400, 300);
  Controls::CWxUpdateHint other(kHintZoomViewSize, &size, &size);
  wxView->OnUpdate(nullptr, &other);
  EXPECT_EQ(view.hints.back(), kHintZoomViewSize);
  // A new size rebuilds at that size.
  frame->SetClientSize(300, 200);
  ASSERT_TRUE(Vyk::Test::WaitFor([this] { return view.ClientRect().right == 300 && view.ClientRect().bottom == 200; }));
  ASSERT_NE(view.Background(), nullptr);
  EXPECT_EQ(view.Background()->Width(), 300);
  // The panel's own screen image may follow later than the view's rectangle, so it gets a wait of
  // its own.
  EXPECT_TRUE(Vyk::Test::WaitFor([this] { return panel->Screen().Width() == 300; }));
}

TEST_F(TrackerWindow, PolygonDrawnByClicksEndsWithItsPointsAndThePictureBack) {
  CPolygonTracker tracker(window.get(), 1, RGB(255, 240, 240));
  const POINT a{60, 50}, b{200, 50}, c{200, 150};
  CGuiScript script;
  // Track supplies the first point, a, and the point under the mouse counts as the second. A press
  // only marks that a point is due, and the next move adds it, so the count reaches 3 at c and not
  // at the press on b.
  script.MoveTo(panel, a.x, a.y)
      .MoveTo(panel, b.x, b.y, EndsAt(tracker, 2, b))
      .LeftDown([&] { return (tracker.State() & CTrackerBase::kAddOnNextMove) != 0; })
      .LeftUp()
      .MoveTo(panel, c.x, c.y, EndsAt(tracker, 3, c))
      .Step("figure shown", [] {}, [this] { return panel->ShowsTemporary(); })
      .LeftDown([&] { return tracker.LastAction() == CTrackerBase::kButtonPressed; })
      .LeftUp()
      .RightClick([&] { return !tracker.IsTracking(); });
  Start(script);
  ASSERT_TRUE(tracker.Track(a.x, a.y, false));
  Finish(script);
  std::vector<POINT> figure;
  ASSERT_TRUE(tracker.GetFigure(figure));
  // The press at c is followed by no move, so there is no fourth point.
  EXPECT_EQ(figure, (std::vector<POINT>{a, b, c}));
  EXPECT_FALSE(panel->HasCapture());
  EXPECT_FALSE(panel->ShowsTemporary());
  // The last figure shown: the triangle's edges by difference over the picture, inside untouched.
  ASSERT_FALSE(shown.empty());
  const CImage& last = shown.back();
  EXPECT_EQ(last.GetStraight(120, 50), kInked);
  EXPECT_EQ(last.GetStraight(200, 100), kInked);
  // The slanted edge from c back to a passes x = 180 at about y = 136, so (180, 80) lies between
  // it and the top edge at y = 50.
  EXPECT_EQ(last.GetStraight(180, 80), kPicture);
  EXPECT_EQ(last.GetStraight(3, 3), 0xFFFFFFFFu);
  // Only the copies handed out for showing carry ink; the composed picture itself is never drawn
  // on.
  EXPECT_EQ(panel->ComposedPicture().GetStraight(120, 50), kPicture);
}

// A polyline tracker that keeps the keys it was given.
class CKeyPolyline : public CPolylineTracker {
 public:
  using CPolylineTracker::CPolylineTracker;
  std::vector<int> keys;
  void OnKeyDown(int key) override {
    keys.push_back(key);
    // The base class has to see the key too, since Return ends the tracking there.
    CPolylineTracker::OnKeyDown(key);
  }
};

TEST_F(TrackerWindow, KeysReachTheTrackerOnceAndTheWindowOnlyWhenPassedOn) {
  std::vector<int> windowKeys;
  panel->Bind(wxEVT_KEY_DOWN, [&windowKeys](wxKeyEvent& event) {
    windowKeys.push_back(event.GetKeyCode());
    event.Skip();
  });
  for (const bool passOn : {false, true}) {
    SCOPED_TRACE(passOn);
    // The handler is bound once for both rounds, so the keys of the first must be cleared.
    windowKeys.clear();
    CKeyPolyline tracker(window.get(), 1, RGB(255, 240, 240));
    CGuiScript script;
    script.MoveTo(panel, 50, 50)
        .MoveTo(panel, 150, 80, EndsAt(tracker, 2, POINT{150, 80}))
        .LeftDown([&] { return tracker.LastAction() == CTrackerBase::kButtonPressed; })
        .LeftUp()
        .Key('A', [&] { return !tracker.keys.empty(); })
        .Key(WXK_RETURN, [&] { return !tracker.IsTracking(); });
    Start(script);
    ASSERT_TRUE(tracker.Track(50, 50, passOn));
    Finish(script);
    // Each key arrives once, and Return arrives as the tracker's own code, not the toolkit's.
    EXPECT_EQ(tracker.keys, (std::vector<int>{'A', sTrackerEvent::kKeyReturn}));
    std::vector<POINT> figure;
    EXPECT_TRUE(tracker.GetFigure(figure));
    EXPECT_EQ(figure.size(), 2u);
    if (passOn) {
      ASSERT_FALSE(windowKeys.empty());
      // Only the first key is compared, so whether Return follows it is left open.
      EXPECT_EQ(windowKeys.front(), 'A');
    } else {
      EXPECT_TRUE(windowKeys.empty());
    }
  }
}

TEST_F(TrackerWindow, EscapeAndALostCaptureAbandonLeavingThePicture) {
  {
    CPolylineTracker tracker(window.get(), 2, RGB(255, 240, 240));
    CGuiScript script;
    script.MoveTo(panel, 50, 50)
        .MoveTo(panel, 150, 80, EndsAt(tracker, 2, POINT{150, 80}))
        .Key(WXK_ESCAPE, [&] { return !tracker.IsTracking(); });
    Start(script);
    ASSERT_TRUE(tracker.Track(50, 50, false));
    Finish(script);
    EXPECT_TRUE(tracker.Points().empty());
    EXPECT_NE(tracker.State() & CTrackerBase::kAbandoned, 0u);
    // The figure starts with a point of its own, to show that a refused GetFigure leaves the
    // caller's list as it was.
    std::vector<POINT> figure{{9, 9}};
    EXPECT_FALSE(tracker.GetFigure(figure, true));
    EXPECT_EQ(figure, (std::vector<POINT>{{9, 9}}));
    EXPECT_FALSE(panel->HasCapture());
    EXPECT_FALSE(panel->ShowsTemporary());
  }
  {
    // The line tracker has no key of its own to end it: losing the mouse does.
    CLineTracker tracker(window.get(), 3, RGB(255, 240, 240));
    CGuiScript script;
    script.MoveTo(panel, 80, 60)
        .MoveTo(panel, 120, 90, EndsAt(tracker, 2, POINT{120, 90}))
        .Step("lose the capture", [this] {
          // The event is only delivered, it does not take the mouse away. HasCapture below
          // therefore shows that the tracker lets go of it.
          wxMouseCaptureLostEvent lost(panel->GetId());
          lost.SetEventObject(panel);
          panel->GetEventHandler()->ProcessEvent(lost);
        }, [&] { return !tracker.IsTracking(); });
    Start(script);
    ASSERT_TRUE(tracker.Track(80, 60, false));
    Finish(script);
    EXPECT_TRUE(tracker.Points().empty());
    EXPECT_NE(tracker.State() & CTrackerBase::kAbandoned, 0u);
    EXPECT_FALSE(panel->HasCapture());
    EXPECT_FALSE(panel->ShowsTemporary());
  }
  const CImage& picture = panel->ComposedPicture();
  // The grid is coarse, but a line left from (50, 50) to (150, 80) would be met at (70, 56).
  for (int y = 0; y < 300; y += 7) {
    for (int x = 0; x < 400; x += 5) {
      if (x == 3 && y == 3) continue;
      ASSERT_EQ(picture.GetStraight(x, y), kPicture) << x << ", " << y;
    }
  }
}

}  // namespace
