// The view base's cache: which hints reset, rebuild and repaint, and what a paint copies where.

#include "BaseView.h"

#include <gtest/gtest.h>

#include <string>

using namespace Vyk;
using Canvas::ARGB;
using Canvas::CDrawContext;
using Canvas::CImage;
using Canvas::RECT;
using Canvas::RGB;

namespace {

class CRecordingWindow : public IBaseViewWindow {
 public:
  RECT GetClientRect() const override { return client; }
  void Invalidate() override { ++invalidated; }
  RECT client{0, 0, 20, 10};
  int invalidated = 0;
};

// The background is a red square at (2, 2)-(6, 6) on the window colour; the overlay one blue
// pixel at (8, 1) and one at (15, 8).
class CTestView : public CBaseView {
 public:
  using CBaseView::CBaseView;
  using CBaseView::SecondImage;
  using CBaseView::SetScale;
  using CBaseView::SetWorldRect;
  int backgrounds = 0, overlays = 0;

 protected:
  void DrawBackground(CDrawContext& dc) override {
    ++backgrounds;
    dc.FillRect(RECT{2, 2, 6, 6}, Canvas::CBrush(RGB(255, 0, 0)));
  }
  void DrawOverlay(CDrawContext& dc) override {
    ++overlays;
    dc.SetPixel(8, 1, RGB(0, 0, 255));
    dc.SetPixel(15, 8, RGB(0, 0, 255));
  }
};

constexpr ARGB kWindow = 0xFFF0F0F0, kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kMark = 0xFF123456;

class BaseView : public ::testing::Test {
 protected:
  BaseView() { view.SetWindowColour(RGB(240, 240, 240)); }
  CRecordingWindow window;
  CTestView view{&window};
};

TEST_F(BaseView, HintsResetRebuildAndRepaint) {
  struct sStep {
    std::string name;
    int hint;
    bool valid;
    int backgrounds, invalidated;
    bool fullRepaint;
  };
  const sStep steps[] = {
      {"other hints do nothing before", 19, false, 0, 0, false},
      {"100 takes the window's client area", CBaseView::kHintReset, true, 1, 1, true},
      {"101 rebuilds", CBaseView::kHintRebuild, true, 2, 2, true},
      {"102 repaints only", CBaseView::kHintRepaint, true, 2, 3, true},
      {"other hints do nothing after", 2, true, 2, 3, true},
  };
  for (const sStep& step : steps) {
    SCOPED_TRACE(step.name);
    view.OnUpdate(nullptr, step.hint, nullptr);
    EXPECT_EQ(view.IsValid(), step.valid);
    EXPECT_EQ(view.backgrounds, step.backgrounds);
    EXPECT_EQ(window.invalidated, step.invalidated);
    EXPECT_EQ(view.NeedsFullRepaint(), step.fullRepaint);
  }
  EXPECT_EQ(view.ClientRect(), (RECT{0, 0, 20, 10}));
  ASSERT_NE(view.Background(), nullptr);
  EXPECT_EQ(view.Background()->GetStraight(3, 3), kRed);
  EXPECT_EQ(view.Background()->GetStraight(6, 6), kWindow);
  EXPECT_EQ(view.Background()->GetStraight(8, 1), kWindow);  // the overlay is not cached
}

TEST_F(BaseView, FirstSizeResetsLaterSizesRebuildKeepingTheScales) {
  window.client = RECT{0, 0, 30, 12};
  view.OnSize(30, 12);
  EXPECT_TRUE(view.IsValid());
  EXPECT_EQ(view.ClientRect(), (RECT{0, 0, 30, 12}));
  ASSERT_NE(view.Background(), nullptr);
  EXPECT_EQ(view.Background()->Width(), 30);
  view.SetScale(2.0, 3.0);
  view.SetWorldRect(CRealRect(1, 2, 3, 4));
  view.SecondImage() = std::make_unique<CImage>(4, 4);
  window.client = RECT{0, 0, 20, 10};
  view.OnSize(25, 11);  // valid: the size given is kept
  EXPECT_EQ(view.Background()->Width(), 25);
  EXPECT_EQ(view.ScaleX(), 2.0);
  EXPECT_EQ(view.WorldRect(), CRealRect(1, 2, 3, 4));
  EXPECT_EQ(view.SecondImage(), nullptr);  // deleted with the background
  view.OnUpdate(nullptr, CBaseView::kHintReset, nullptr);
  EXPECT_EQ(view.ClientRect(), (RECT{0, 0, 20, 10}));  // reset empties it; the window's is taken
  EXPECT_EQ(view.ScaleX(), 1.0);
  EXPECT_EQ(view.ScaleY(), 1.0);
  EXPECT_TRUE(view.WorldRect().IsNull());
}

TEST_F(BaseView, EmptyClientAreaKeepsNoBackgroundAndPaintsNothing) {
  window.client = RECT{0, 0, 0, 10};
  view.OnSize(0, 10);
  EXPECT_TRUE(view.IsValid());
  EXPECT_EQ(view.Background(), nullptr);
  CImage screen;
  EXPECT_TRUE(view.Paint(RECT{0, 0, 20, 10}, screen).IsEmpty());
  EXPECT_EQ(view.overlays, 0);
  // Without a window, hint 100 has no client area to take.
  CTestView alone;
  alone.OnUpdate(nullptr, CBaseView::kHintReset, nullptr);
  EXPECT_TRUE(alone.IsValid());
  EXPECT_EQ(alone.Background(), nullptr);
}

TEST_F(BaseView, NothingIsPaintedBeforeTheViewIsValid) {
  CImage screen(20, 10);
  EXPECT_TRUE(view.Paint(RECT{0, 0, 20, 10}, screen).IsEmpty());
  EXPECT_EQ(view.overlays, 0);
}

TEST_F(BaseView, PaintCopiesTheWholeAreaAfterARebuildThenOnlyThePaintRectangle) {
  view.OnSize(20, 10);
  CImage screen(20, 10);
  screen.Clear(kMark);
  // After the rebuild the whole client area, whatever the paint rectangle.
  EXPECT_EQ(view.Paint(RECT{0, 0, 1, 1}, screen), (RECT{0, 0, 20, 10}));
  EXPECT_FALSE(view.NeedsFullRepaint());
  EXPECT_EQ(screen.GetStraight(3, 3), kRed);
  EXPECT_EQ(screen.GetStraight(8, 1), kBlue);
  EXPECT_EQ(screen.GetStraight(15, 8), kBlue);
  EXPECT_EQ(screen.GetStraight(19, 9), kWindow);
  // Then only the paint rectangle (within the client area), with the overlay drawn again.
  screen.Clear(kMark);
  EXPECT_EQ(view.Paint(RECT{5, -3, 12, 4}, screen), (RECT{5, 0, 12, 4}));
  EXPECT_EQ(view.overlays, 2);
  EXPECT_EQ(screen.GetStraight(5, 3), kRed);
  EXPECT_EQ(screen.GetStraight(8, 1), kBlue);
  EXPECT_EQ(screen.GetStraight(11, 0), kWindow);
  EXPECT_EQ(screen.GetStraight(4, 3), kMark);    // left of it
  EXPECT_EQ(screen.GetStraight(12, 3), kMark);   // right edge excluded
  EXPECT_EQ(screen.GetStraight(15, 8), kMark);   // overlay outside the rectangle is not copied
  EXPECT_TRUE(view.Paint(RECT{25, 0, 30, 5}, screen).IsEmpty());
  // A screen of another size is made the client size.
  CImage small(3, 3);
  view.OnUpdate(nullptr, CBaseView::kHintRepaint, nullptr);
  EXPECT_EQ(view.Paint(RECT{0, 0, 20, 10}, small), (RECT{0, 0, 20, 10}));
  EXPECT_EQ(small.Width(), 20);
}

TEST_F(BaseView, EndOfClippedDrawingRestoresTheContext) {
  CImage image(20, 10);
  CDrawContext dc(&image);
  view.BeginClippedDrawing(dc, RECT{2, 2, 5, 5});
  dc.SetTextColor(RGB(1, 2, 3));
  EXPECT_EQ(dc.GetClipBox(), (RECT{2, 2, 5, 5}));
  view.EndClippedDrawing(dc);
  EXPECT_EQ(dc.GetClipBox(), (RECT{0, 0, 20, 10}));
  EXPECT_EQ(dc.GetTextColor(), 0u);
}

}  // namespace
