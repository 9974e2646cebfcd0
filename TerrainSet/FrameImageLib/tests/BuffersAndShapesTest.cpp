// Drawing buffers, the shapes' pens and fills, and the logo, by their pixels.

#include "DrawingBuffers.h"

#include <gtest/gtest.h>

using Vyk::Canvas::CBitmap;
using Vyk::Canvas::CDrawContext;
using Vyk::Canvas::COLORREF;
using Vyk::Canvas::POINT;

namespace {

// Records the order of the overridable steps.
class CRecordingBuffers : public CTrippleBuffering {
 public:
  std::string steps;
  void DrawBackground(CDrawContext* dc) override {
    // Recorded before the redraw test, so "B" proves the call and not that anything was painted.
    steps += "B";
    // Coordinates count from the buffer's own corner, not from the position on the output.
    if (MustRedrawBackground()) dc->FillSolidRect(0, 0, 4, 4, 0x00FF00);
  }
  void DrawDynamic(CDrawContext* dc) override {
    steps += "D";
    dc->SetPixelV(1, 1, 0x0000FF);
  }
};

struct Target : ::testing::Test {
  // Declared before dc, so it is destroyed after the context that has it selected.
  CBitmap bitmap;
  CDrawContext dc;
  void SetUp() override {
    // A fatal failure here keeps the test body from running on a bitmap that was not created.
    ASSERT_TRUE(bitmap.Create(120, 120, 32));
    dc.SelectBitmap(&bitmap);
    dc.FillSolidRect(0, 0, 120, 120, 0xFFFFFF);
  }
  int CountRowsWith(int column, COLORREF colour) {
    int n = 0;
    // Each comparison adds 0 or 1, so the result is the number of matching pixels in the column,
    // whether or not they adjoin.
    for (int y = 0; y < 120; ++y) n += dc.GetPixel(column, y) == colour;
    return n;
  }
};

}  // namespace

TEST_F(Target, TripleBufferOrderAndBackgroundOnce) {
  CRecordingBuffers buffers;
  buffers.AdjustForScreenSize(10, 20, 4, 4, 1);
  buffers.Draw(&dc);
  EXPECT_EQ(buffers.steps, "BD");
  // Buffer pixel (0, 0) lands at the position (10, 20), and the dynamic pixel (1, 1) at (11, 21).
  // Column 14 is 10 + 4, the first one right of the buffer, and keeps the white of SetUp.
  EXPECT_EQ(dc.GetPixel(10, 20), 0x00FF00u);
  EXPECT_EQ(dc.GetPixel(11, 21), 0x0000FFu);
  EXPECT_EQ(dc.GetPixel(14, 20), 0xFFFFFFu);
  EXPECT_EQ(buffers.MustRedrawBackground(), 0);
}

TEST_F(Target, DoubleBufferSizes) {
  CDoubleBuffering buffer;
  EXPECT_EQ(buffer.NeedsBitmap(), 1);
  buffer.AdjustForScreenSize(0, 0, 8, 6, 0);
  ASSERT_EQ(buffer.Bitmap().Width(), 8);
  EXPECT_EQ(buffer.NeedsBitmap(), 0);
  // The address of the pixels serves as the bitmap's identity: it would be expected to change if
  // either of the next two calls made a new one.
  const uint8_t* bits = buffer.Bitmap().Bits();
  buffer.AdjustForScreenSize(5, 5, 0, 6, 0);  // width 0: only the position moves
  buffer.AdjustForScreenSize(5, 5, 8, 6, 0);  // same size: the bitmap stays
  EXPECT_EQ(buffer.Bitmap().Bits(), bits);
  buffer.Clear(0x123456);
  // Copies and clears work in pixels whatever mapping the output context uses.
  dc.SetMapMode(Vyk::Canvas::MM_HIMETRIC);
  EXPECT_EQ(buffer.CopyBufferToOutput(&dc), 1);
  EXPECT_EQ(dc.GetMapMode(), Vyk::Canvas::MM_HIMETRIC);
  // Back to pixel units, so that the GetPixel coordinates below are device pixels.
  dc.SetMapMode(Vyk::Canvas::MM_TEXT);
  EXPECT_EQ(dc.GetPixel(5, 5), 0x123456u);
  // The last pixel of an 8 x 6 buffer at (5, 5) is (5 + 8 - 1, 5 + 6 - 1) = (12, 10); column 13 is
  // already outside.
  EXPECT_EQ(dc.GetPixel(12, 10), 0x123456u);
  EXPECT_EQ(dc.GetPixel(13, 10), 0xFFFFFFu);
  // After a display change the buffer asks for a bitmap again although its size is the same, and
  // the next sizing call supplies it.
  buffer.AdjustForDisplaySettings();
  EXPECT_EQ(buffer.NeedsBitmap(), 1);
  buffer.AdjustForScreenSize(5, 5, 8, 6, 1);
  EXPECT_EQ(buffer.NeedsBitmap(), 0);
  ASSERT_NE(buffer.GetBufferDC(), nullptr);
  EXPECT_EQ(buffer.GetBufferDC()->GetCurrentBitmap(), &buffer.Bitmap());
}

// The cases mark out where the minimum width of 50 applies: to a dashed pen wider than one, but
// neither to a dashed pen of width one nor to a solid pen.
TEST(ShapePen, GeometricForWideStyledPens) {
  const struct {
    const char* name;
    float width;
    int style;
    int expectedWidth;
    int expectedStyle;
  } cases[] = {
      {"dash 3 wide becomes 50", 3, Vyk::Canvas::PS_DASH, 50, Vyk::Canvas::PS_DASH},
      {"dash 60 wide stays 60", 60, Vyk::Canvas::PS_DASH, 60, Vyk::Canvas::PS_DASH},
      {"dash 1 wide is an ordinary pen", 1, Vyk::Canvas::PS_DASH, 1, Vyk::Canvas::PS_DASH},
      {"solid 3 wide stays 3", 3, Vyk::Canvas::PS_SOLID, 3, Vyk::Canvas::PS_SOLID},
      {"0.4 wide rounds to the one-pixel pen", 0.4f, Vyk::Canvas::PS_SOLID, 1, Vyk::Canvas::PS_SOLID},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CPenDefinition pen;
    pen.Set(0x0000FF, c.style, c.width);
    const Vyk::Canvas::CPen made = ShapePen(pen);
    EXPECT_EQ(made.Width(), c.expectedWidth);
    EXPECT_EQ(made.Style(), c.expectedStyle);
  }
}

TEST_F(Target, DashedPolylineThreeWideDrawsFiftyWide) {
  CVLPolyline line;
  line.m_pen.Set(0x0000FF, Vyk::Canvas::PS_DASH, 3);
  line.m_points = {{30, 60}, {110, 60}};
  line.Draw(&dc);
  // Column 32 lies just right of the line's start at 30, where a dash and not a gap is expected.
  // The 50 rows are the widened pen, not the 3 that was set.
  EXPECT_EQ(CountRowsWith(32, 0x0000FF), 50);
  EXPECT_EQ(dc.GetPen().Width(), 1);  // the context's pen is given back
  CVLPolyline empty;
  // No expectation follows: a polyline without points, and one without a context, only have to
  // return.
  empty.Draw(&dc);
  empty.Draw(nullptr);
}

TEST_F(Target, PolygonInItsOwnFillColour) {
  // A brush unlike the polygon's fill, so that filling with the context's brush would show at (30,
  // 30), and failing to restore it would show at the end.
  dc.SelectBrush(Vyk::Canvas::CBrush(0x00FF00));
  CVLPolygon polygon;
  polygon.m_fill = 0x804020;
  polygon.m_pen.Set(0x000000, Vyk::Canvas::PS_SOLID, 1);
  polygon.m_points = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};
  polygon.Draw(&dc);
  EXPECT_EQ(dc.GetPixel(30, 30), 0x804020u);
  EXPECT_EQ(dc.GetPixel(10, 30), 0u);  // outline
  EXPECT_EQ(dc.GetPixel(60, 30), 0xFFFFFFu);
  EXPECT_EQ(dc.GetBrush().Colour(), 0x00FF00u);
}

TEST_F(Target, LogoBorderAndUntouchedCorners) {
  const struct {
    const char* name;
    int dimmed;
    COLORREF border, figure;
  } cases[] = {{"plain", 0, 0x0000FF, 0xFFFFFF}, {"dimmed", 1, 0x000060, 0x606060}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Repainted for each case, so the corners show what this drawing left alone and not the
    // remains of the one before.
    dc.FillSolidRect(0, 0, 120, 120, 0x00FF00);
    Vyk::Canvas::RECT rect{0, 0, 100, 100};
    const Vyk::Canvas::CPen pen = dc.GetPen();
    c.dimmed ? CSplashDraw::MoxLogo(&dc, rect, 1) : CSplashDraw::MoxLogo(&dc, rect, 0);
    EXPECT_EQ(dc.GetPixel(50, 0), c.border);
    EXPECT_EQ(dc.GetPixel(0, 50), c.border);
    // The right edge of the rectangle is exclusive: with right = 100 the border's last column is
    // 99.
    EXPECT_EQ(dc.GetPixel(99, 50), c.border);
    for (POINT corner : {POINT{0, 0}, POINT{99, 0}, POINT{0, 99}, POINT{99, 99}})
      EXPECT_EQ(dc.GetPixel(corner.x, corner.y), 0x00FF00u) << corner.x << "," << corner.y;
    EXPECT_EQ(dc.GetPixel(50, 85), c.figure);  // the base of the figure
    EXPECT_EQ(dc.GetPen().Colour(), pen.Colour());
  }
}
