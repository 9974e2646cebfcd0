/*
 * Checks the canvas, which composes a cached background and an overlay into one picture, and the
 * painter, which draws text, polygons, pixels and keyed bitmaps. The canvas tests share a fixture
 * with a window image, its context and a prepared canvas. They draw into a layer through its
 * device context or image, let Compose or a draw call run, and read the pixels back. Frame and
 * memory image are separate, and the window changes only when Present or DrawOverlay is given its
 * context. The painter tests use no canvas: they paint through a CGraphics on local images.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Canvas.h"
#include "GdiplusPainter.h"

using namespace Vyk::DisplayManagers;
using namespace Vyk::Canvas;

namespace {

// A canvas of 40 x 30 prepared over a window image, as a view makes it.
class CanvasTest : public ::testing::Test {
 protected:
  // The order counts. PrepareDevice makes the memory image at the size set by the last Resize, and
  // the background colour is set before ClearLayers so that the cached background starts out blue.
  void SetUp() override {
    windowDC.SelectImage(&window);
    canvas.Resize(40, 30);
    canvas.PrepareDevice(&windowDC);
    canvas.SetBackgroundColour(0, 0, 255);
    canvas.ClearLayers();
  }
  // Needs a prepared canvas, because GetMemoryDC gives null before PrepareDevice. Ask again after
  // each PrepareDevice, which can bring an image of another size.
  const CImage& MemoryImage() { return *canvas.GetMemoryDC()->GetImage(); }

  // Declared before the context that has it selected: members are destroyed in reverse order, so
  // the image outlives both the context and the canvas.
  CImage window{40, 30};
  CDrawContext windowDC;
  CGdiplusCanvas canvas;
};

// Uses a canvas of its own, since SetUp has already prepared the fixture's. Compose and Present
// must simply return on an unprepared canvas, even with a null target.
TEST_F(CanvasTest, NewCanvas) {
  CGdiplusCanvas fresh;
  EXPECT_EQ(fresh.GetCachedLevelLimit(), 10);
  EXPECT_EQ(fresh.GetOverlayLevelLimit(), 10);
  EXPECT_FALSE(fresh.IsPrepared());
  EXPECT_EQ(fresh.GetMemoryDC(), nullptr);
  EXPECT_TRUE(fresh.IsAvailable());
  fresh.PrepareDevice(nullptr);  // nothing
  EXPECT_FALSE(fresh.IsPrepared());
  fresh.Compose(true);
  fresh.Present(nullptr);
  EXPECT_TRUE(canvas.IsPrepared());
}

TEST_F(CanvasTest, PremultiplicationTable) {
  struct sCase {
    int r, v, expected;
  };
  // round(v (255 - r) / 255)
  const sCase cases[] = {{0, 0, 0},     {0, 200, 200},   {255, 255, 0},   {128, 255, 127},
                         {1, 255, 254}, {100, 200, 122}, {254, 128, 1},   {127, 1, 1}, {128, 1, 0}};
  for (const sCase& c : cases) EXPECT_EQ(canvas.Premultiplied(c.r, c.v), c.expected) << c.r << " " << c.v;
}

// The level that each band limit gives to a level's device context.
TEST_F(CanvasTest, DeviceContextOfALevel) {
  struct sCase {
    const char* name;
    int cached, overlay, level;
    int which;  // 0 frame, 1 overlay, 2 background
  };
  // A level below the cached limit draws into the background, one from there up to just below the
  // overlay limit into the overlay, and the rest into the frame. So 14 at 10/15 is overlay, but at
  // 15/15 the overlay band is empty and 14 falls to the background. Level 19 goes to the frame
  // even when both limits lie above it, as at 25/30.
  const sCase cases[] = {
      {"19 at 10/10", 10, 10, 19, 0}, {"19 at 15/15", 15, 15, 19, 0}, {"19 at 0/0", 0, 0, 19, 0},
      {"19 at 19/19", 19, 19, 19, 0}, {"19 at 25/30", 25, 30, 19, 0}, {"14 at 10/15", 10, 15, 14, 1},
      {"9 at 10/15", 10, 15, 9, 2},   {"15 at 15/15", 15, 15, 15, 0}, {"14 at 15/15", 15, 15, 14, 2},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    canvas.SetCachedLevelLimit(c.cached);
    canvas.SetOverlayLevelLimit(c.overlay);
    HDC dc = canvas.GetDC(c.level);
    ASSERT_NE(dc, nullptr);
    const CImage* image = dc->GetImage();
    // What the table calls the frame is the image of the memory context, not the one that Frame()
    // returns.
    const CImage* expected = c.which == 0 ? &MemoryImage() : c.which == 1 ? &canvas.Overlay() : &canvas.Background();
    EXPECT_EQ(image, expected);
  }
}

// Equal limits: Compose draws the cached background only and no compositing runs (the frame A
// stays opaque black).
TEST_F(CanvasTest, EqualLimitsComposeTheBackgroundOnly) {
  canvas.SetCachedLevelLimit(15);
  canvas.SetOverlayLevelLimit(15);
  // Level 3 lies below the cached limit of 15, so this red square lands in the background. CBrush
  // takes red in the low byte, whereas GetPixel returns it above green and blue, as 0xFFFF0000.
  canvas.GetDC(3)->FillRect({0, 0, 10, 10}, CBrush(RGB(255, 0, 0)));
  canvas.GetOverlayDC()->FillRect({0, 0, 40, 30}, CBrush(RGB(0, 255, 0)));  // not composed
  canvas.Compose(true);
  EXPECT_TRUE(canvas.IsCacheValid());
  EXPECT_EQ(canvas.Frame().GetPixel(5, 5), 0xFF000000u);
  EXPECT_EQ(MemoryImage().GetPixel(5, 5), 0xFFFF0000u);
  EXPECT_EQ(MemoryImage().GetPixel(20, 20), 0xFF0000FFu);
  canvas.Present(&windowDC);
  EXPECT_EQ(window.GetPixel(5, 5), 0xFFFF0000u);
}

// Overlay pixels over the blue background by their alpha: 0 leaves it, 255 replaces it, and
// between them B (1 - a) + C from the table.
TEST_F(CanvasTest, OverlayComposedOverTheBackground) {
  canvas.SetCachedLevelLimit(10);
  canvas.SetOverlayLevelLimit(15);
  // Level 12 lies between the limits 10 and 15, so this is the overlay image. Its pixels are
  // premultiplied, so the values set here must be too.
  CImage& overlay = *canvas.GetImage(12);
  overlay.SetPixel(0, 0, 0x00000000);               // transparent
  overlay.SetPixel(1, 0, 0xFF00FF00);               // opaque green
  overlay.SetPixel(2, 0, CImage::Premultiply(0x80FF0000));  // red at 128: (128, 0, 0, 128)
  overlay.SetPixel(3, 0, 0x40101010);               // premultiplied grey at 64
  canvas.Compose(true);
  struct sCase {
    int x;
    uint32_t argb;
  };
  // At x 2, blue 255 under alpha 128 keeps round(255 x 127 / 255) = 127 (0x7F) and red adds its
  // premultiplied 128 (0x80), which gives 0xFF80007F.
  const sCase cases[] = {{0, 0xFF0000FF}, {1, 0xFF00FF00}, {2, 0xFF80007F}, {3, 0xFF1010CF}};
  // blue 255 under alpha 64: round(255 x 191 / 255) = 191, + 16 = 207 (0xCF).
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(canvas.Frame().GetPixel(c.x, 0), c.argb);
    // With the limits apart, the composed result stands in the frame as well as in the memory
    // image.
    EXPECT_EQ(MemoryImage().GetPixel(c.x, 0), c.argb);
  }
}

// DrawOverlay needs no Compose first. The right and bottom edges of the filled rectangle are
// excluded, so (4, 4) keeps the green of the window.
TEST_F(CanvasTest, OverlayDrawnOntoADeviceContext) {
  canvas.GetOverlayDC()->FillRect({2, 2, 4, 4}, CBrush(RGB(255, 0, 0)));
  window.Clear(0xFF00FF00);
  canvas.DrawOverlay(&windowDC);
  EXPECT_EQ(window.GetPixel(2, 2), 0xFFFF0000u);
  EXPECT_EQ(window.GetPixel(4, 4), 0xFF00FF00u);  // transparent elsewhere
}

TEST_F(CanvasTest, ResizeDiscardsTheCachedBackgroundOnlyForANewSize) {
  canvas.DrawBackground(canvas.GetMemoryDC());
  ASSERT_TRUE(canvas.IsCacheValid());
  canvas.Resize(40, 30);
  EXPECT_TRUE(canvas.IsCacheValid());
  EXPECT_EQ(canvas.Width(), 40);
  canvas.Resize(50, 20);
  EXPECT_FALSE(canvas.IsCacheValid());
  EXPECT_EQ(canvas.Frame().Width(), 50);
  EXPECT_EQ(canvas.Frame().GetPixel(49, 19), 0xFF000000u);
  EXPECT_EQ(canvas.Overlay().GetPixel(49, 19), 0u);
  EXPECT_EQ(MemoryImage().Width(), 40);  // until the next PrepareDevice
  canvas.PrepareDevice(&windowDC);
  EXPECT_EQ(MemoryImage().Width(), 50);
  // A size the images refuse leaves the canvas whole.
  EXPECT_THROW(canvas.Resize(40000, 10), std::length_error);
  EXPECT_EQ(canvas.Width(), 50);
  EXPECT_EQ(canvas.Frame().Width(), 50);
  // A negative width counts as 0 and does not throw.
  canvas.Resize(-5, 10);
  EXPECT_EQ(canvas.Width(), 0);
  canvas.Resize(50, 20);
  canvas.PrepareDevice(&windowDC);
  // Drawing into the background invalidates the cached copy.
  canvas.DrawBackground(nullptr);
  ASSERT_TRUE(canvas.IsCacheValid());
  // Asking for the context is enough to drop the cached copy, even if nothing is drawn through it.
  canvas.GetBackgroundDC();
  EXPECT_FALSE(canvas.IsCacheValid());
}

// The bounding box of the pixels that are not the given colour.
RECT InkBox(const CImage& image, uint32_t paper) {
  // Starts inverted, so an image without ink keeps right at -1, which callers test for. Right and
  // bottom are exclusive: a single pixel at (4, 5) gives {4, 5, 5, 6}.
  RECT box{image.Width(), image.Height(), -1, -1};
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      if (image.GetPixel(x, y) != paper) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
      }
  return box;
}

// A size of 6 must give the same pixels as 8.
TEST(GdiplusPainter, TextSizeAtLeast8AndCentredOnItsAnchor) {
  CImage small(200, 100), eight(200, 100);
  small.Clear(0xFFFFFFFF);
  eight.Clear(0xFFFFFFFF);
  {
    CGraphics g(small);
    CGdiplusPainter painter(&g);
    painter.DrawText("Hg 42", "Arial", 6.0f, FontStyleRegular, 0xFF000000, {100, 50}, 4);
  }
  {
    CGraphics g(eight);
    CGdiplusPainter painter(&g);
    painter.DrawText("Hg 42", "Arial", 8.0f, FontStyleRegular, 0xFF000000, {100, 50}, 4);
  }
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) ASSERT_EQ(small.GetPixel(x, y), eight.GetPixel(x, y)) << x << ", " << y;
  // Alignment 4 centres the text (its measured width less 4) on the anchor.
  CImage big(200, 100);
  big.Clear(0xFFFFFFFF);
  CGraphics g(big);
  CGdiplusPainter painter(&g);
  painter.DrawText("MMMM", "Arial", 20.0f, FontStyleRegular, 0xFF000000, {100, 50}, 4);
  const RECT box = InkBox(big, 0xFFFFFFFF);
  // Without ink, left would be 200 and right -1, and the centre worked out below would mean
  // nothing.
  ASSERT_LT(box.left, box.right);
  EXPECT_NEAR((box.left + box.right) / 2.0, 100.0, 4.0);
  EXPECT_NEAR((box.top + box.bottom) / 2.0, 50.0, 4.0);
  // No family: nothing drawn.
  CImage none(50, 50);
  CGraphics gn(none);
  CGdiplusPainter(&gn).DrawText("x", "", 12.0f, FontStyleRegular, 0xFF000000, {25, 25}, 0);
  EXPECT_EQ(InkBox(none, 0).right, -1);
}

// Both squares run in the same direction, so the hole comes from counting overlaps, not from
// winding: (30, 30) lies in two rings and stays empty, (15, 15) lies in one and is filled.
TEST(GdiplusPainter, PolygonSetWithAHole) {
  CImage image(60, 60);
  CGraphics g(image);
  CGdiplusPainter painter(&g);
  const std::vector<CGdiplusPainter::Ring> rings = {{{10, 10}, {50, 10}, {50, 50}, {10, 50}},
                                                    {{20, 20}, {40, 20}, {40, 40}, {20, 40}},
                                                    {{0, 0}, {5, 5}}};  // too short: left out
  painter.FillPolygonSet(rings, 0xFFFF0000);
  EXPECT_EQ(image.GetPixel(15, 15), 0xFFFF0000u);
  EXPECT_EQ(image.GetPixel(45, 45), 0xFFFF0000u);
  EXPECT_EQ(image.GetPixel(30, 30), 0u);
  EXPECT_EQ(image.GetPixel(5, 5), 0u);
  EXPECT_EQ(image.GetPixel(50, 50), 0u);
  // One ring of two points fills nothing; a polyline of one point draws nothing.
  CImage blank(20, 20);
  CGraphics gb(blank);
  CGdiplusPainter blankPainter(&gb);
  const std::vector<CGdiplusPainter::Ring> two = {{{0, 0}, {10, 10}}};
  blankPainter.FillPolygonSet(two, 0xFFFF0000);
  const POINT one[] = {{3, 3}};
  blankPainter.DrawPolyline(one, 0xFFFF0000, 3.0f, DashStyleSolid);
  // Must come before SetPixel, which marks the same image.
  EXPECT_EQ(InkBox(blank, 0).right, -1);
  blankPainter.SetPixel({4, 5}, 0xFF00FF00);
  EXPECT_EQ(blank.GetPixel(4, 5), 0xFF00FF00u);
  EXPECT_EQ(InkBox(blank, 0), (RECT{4, 5, 5, 6}));
}

// The bitmap is drawn unscaled from (1, 1): its key pixel leaves the green there, and its second
// pixel turns (2, 1) blue.
TEST(GdiplusPainter, KeyedBitmapLeavesTheKeyOut) {
  CImage bitmap(2, 1);
  bitmap.SetStraight(0, 0, 0xFFFF00FF);  // the key
  bitmap.SetStraight(1, 0, 0xFF0000FF);
  CImage image(4, 4);
  image.Clear(0xFF00FF00);
  CGraphics g(image);
  CGdiplusPainter(&g).DrawBitmapKeyed({1, 1}, bitmap, 0xFFFF00FF);
  EXPECT_EQ(image.GetPixel(1, 1), 0xFF00FF00u);
  EXPECT_EQ(image.GetPixel(2, 1), 0xFF0000FFu);
}

}  // namespace
