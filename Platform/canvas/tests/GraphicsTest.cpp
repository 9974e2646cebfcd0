/*
 * Draws small shapes, images and text through CGraphics onto in-memory images and compares the
 * pixels that changed with an expected set. The Graphics fixture gives a test a white 24 x 16
 * image and a graphics object bound to it. Steps inside one test share both, so a step that needs
 * a fresh start clears the image, and a transform or clip is undone before later drawing that must
 * not feel it. The clip modes run as a parameterised suite that compares regions with a boolean
 * rule for each pixel, and the draw context test starts from a CDrawContext instead of an image.
 */
#include "Graphics.h"

#include <gtest/gtest.h>

#include <string>

#include "PixelHelpers.h"

using namespace Vyk::Canvas;
using namespace Vyk::Canvas::Test;

namespace {

class Graphics : public testing::Test {
 protected:
  // Declared before g because members are initialised in this order and g is built on the image.
  CImage image = WhiteImage(24, 16);
  CGraphics g{image};
  const CGraphicsPen black{kBlack, 1};
  const CGraphicsBrush blackBrush{kBlack};
};

TEST_F(Graphics, PensSitOnPixelCentresFillsCoverCentresInside) {
  // From x = 0 to 10 the line inks columns 0 to 9 of row 5; the end column 10 stays white. The two
  // checks together show that the ink is where it should be and pure black.
  g.DrawLine(black, {0, 5}, {10, 5});
  EXPECT_EQ(PixelsNot(image, kWhite), Box(0, 5, 10, 6));
  EXPECT_EQ(PixelsOf(image, kBlack), Box(0, 5, 10, 6));
  image.Clear(kWhite);
  g.DrawRectangle(black, {1, 1, 5, 4});  // one pixel wider and taller than the fill
  // The pen follows x = 1 to 6 and y = 1 to 5 and inks both end pixels, hence an outer box up to 7
  // and 6. Taking out the inside, 2..6 by 2..5, leaves a ring one pixel thick.
  PixelSet ring = Box(1, 1, 7, 6);
  for (const auto& p : Box(2, 2, 6, 5)) ring.erase(p);
  EXPECT_EQ(PixelsNot(image, kWhite), ring);
  image.Clear(kWhite);
  g.FillRectangle(CGraphicsBrush(kRed), {8, 1, 5, 4});
  EXPECT_EQ(PixelsNot(image, kWhite), Box(8, 1, 13, 5));
  EXPECT_EQ(PixelsOf(image, kRed), Box(8, 1, 13, 5));
  // With the half pixel offset the pen's edges fall on pixel corners.
  image.Clear(kWhite);
  g.SetPixelOffsetMode(PixelOffsetModeHalf);
  // A pen 2 wide centred on y = 5 reaches from 4 to 6, so it covers rows 4 and 5 in full.
  g.DrawLine(CGraphicsPen(kBlack, 2), {0, 5}, {10, 5});
  EXPECT_EQ(PixelsNot(image, kWhite), Box(0, 4, 10, 6));
}

TEST_F(Graphics, WorldTransformWithSaveAndRestore) {
  // Each expected box is the rectangle's corners put through the matrix. Scale: x 1..3 times 2
  // gives 2..6, and y 1..2 times 3 gives 3..6. Rotate: y 0..2 becomes x 8..10, and x 0..4 becomes
  // y 0..4.
  struct sCase {
    const char* what;
    CMatrix transform;
    RectF rect;
    PixelSet expected;
  } cases[] = {
      {"translate", CMatrix(1, 0, 0, 1, 5, 2), {0, 0, 2, 2}, Box(5, 2, 7, 4)},
      {"scale", CMatrix(2, 0, 0, 3, 0, 0), {1, 1, 2, 1}, Box(2, 3, 6, 6)},
      // 90 degrees clockwise, then 10 to the right: (x, y) -> (10 - y, x).
      {"rotate", CMatrix(0, 1, -1, 0, 10, 0), {0, 0, 4, 2}, Box(8, 0, 10, 4)},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.what);
    image.Clear(kWhite);
    // Saved before the transform is set, so that Restore brings back the identity and one case's
    // matrix doesn't carry over into the next.
    const CGraphics::GraphicsState state = g.Save();
    EXPECT_EQ(g.SetTransform(c.transform), Ok);
    g.FillRectangle(blackBrush, c.rect);
    EXPECT_EQ(PixelsNot(image, kWhite), c.expected);
    EXPECT_EQ(g.Restore(state), Ok);
    EXPECT_TRUE(g.GetTransform().IsIdentity());
  }
  // The operations compose as GDI+'s: prepend applies first.
  image.Clear(kWhite);
  // Append puts the move after the turn, which gives the matrix of the "rotate" case. Prepended,
  // the move would itself be turned: (x, y) -> (-y, x + 10), which puts the rectangle at x -2..0,
  // outside the image.
  g.RotateTransform(90);
  g.TranslateTransform(10, 0, MatrixOrderAppend);
  g.FillRectangle(blackBrush, {0, 0, 4, 2});
  EXPECT_EQ(PixelsNot(image, kWhite), Box(8, 0, 10, 4));
  g.ResetTransform();
  // A singular transform is refused and reported once.
  EXPECT_EQ(g.SetTransform(CMatrix(0, 0, 0, 0, 0, 0)), InvalidParameter);
  // Reading the status also resets it, so the order of these two calls matters: the first returns
  // the error, the second Ok.
  EXPECT_EQ(g.GetLastStatus(), InvalidParameter);
  EXPECT_EQ(g.GetLastStatus(), Ok);
  // Point units: 72 points are 96 pixels at the display's 96 dpi.
  image.Clear(kWhite);
  EXPECT_EQ(g.SetPageUnit(UnitPoint), Ok);
  // 9 points x 96 / 72 = 12 pixels. The box also shows that the refused matrix left the world
  // transform as it was.
  g.FillRectangle(blackBrush, {0, 0, 9, 9});
  EXPECT_EQ(PixelsNot(image, kWhite), Box(0, 0, 12, 12));
}

TEST_F(Graphics, SmoothingTurnsAntialiasingOn) {
  // Counts the pixels that are neither pure white nor pure black, which black ink on white yields
  // only where an edge is blended.
  auto greys = [&] {
    int n = 0;
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) n += image.GetPixel(x, y) != kWhite && image.GetPixel(x, y) != kBlack;
    return n;
  };
  g.FillEllipse(blackBrush, {2, 2, 12, 9});
  g.DrawLine(black, {0, 0}, {23, 13});
  EXPECT_EQ(greys(), 0);
  image.Clear(kWhite);
  g.SetSmoothingMode(SmoothingModeAntiAlias);
  g.FillEllipse(blackBrush, {2, 2, 12, 9});
  // A loose lower bound: it asks for blended edges without fixing their number or their exact
  // shades.
  EXPECT_GT(greys(), 10);
}

// One combine mode with its rule: `a` tells whether the pixel lies in the area already set, `b`
// whether it lies in the area being combined with it.
struct sClipCase {
  const char* name;
  CombineMode mode;
  bool (*inside)(bool a, bool b);
};
// googletest finds this by argument-dependent lookup and prints the case's name in failures
// instead of the bytes of the struct.
void PrintTo(const sClipCase& c, std::ostream* os) { *os << c.name; }

class GraphicsClip : public testing::TestWithParam<sClipCase> {};

TEST_P(GraphicsClip, CombinesRegionsPixelByPixel) {
  const sClipCase& c = GetParam();
  CImage image = WhiteImage(16, 16);
  CGraphics g(image);
  // A: the square 0..8; B: the square 4..12.
  g.SetClip(RectF{0, 0, 8, 8});
  // Here the mode under test applies: the clip in place is A and the new rectangle is B. The order
  // matters for Replace, Exclude and Complement, which treat the two differently.
  g.SetClip(RectF{4, 4, 8, 8}, c.mode);
  g.FillRectangle(CGraphicsBrush(kBlack), {0, 0, 16, 16});
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // The grid holds all four combinations: (0, 0) is in A only, (10, 10) in B only, (5, 5) in
      // both and (10, 0) in neither. Exclude therefore keeps (0, 0) and Complement keeps (10, 10).
      const bool a = x < 8 && y < 8, b = x >= 4 && x < 12 && y >= 4 && y < 12;
      EXPECT_EQ(image.GetPixel(x, y), c.inside(a, b) ? kBlack : kWhite) << x << "," << y;
      // The half puts the question at the pixel's centre, away from the edges at 0, 4, 8 and 12,
      // where the answer would hang on how a border point is counted.
      EXPECT_EQ(g.IsVisible({x + 0.5f, y + 0.5f}), c.inside(a, b)) << x << "," << y;
    }
  // FillRegion with the same combination, without a clip.
  image.Clear(kWhite);
  // The clip still holds the same combination. Left on, it would cut off whatever the region
  // filled in excess and hide the error.
  g.ResetClip();
  CRegion region(RectF{0, 0, 8, 8});
  region.Combine(CRegion(RectF{4, 4, 8, 8}), c.mode);
  g.FillRegion(CGraphicsBrush(kRed), region);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool a = x < 8 && y < 8, b = x >= 4 && x < 12 && y >= 4 && y < 12;
      EXPECT_EQ(image.GetPixel(x, y), c.inside(a, b) ? kRed : kWhite) << x << "," << y;
    }
}

// The last argument turns each case's name into part of the test's name, so the names must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Modes, GraphicsClip,
    testing::Values(sClipCase{"Replace", CombineModeReplace, [](bool, bool b) { return b; }},
                    sClipCase{"Intersect", CombineModeIntersect, [](bool a, bool b) { return a && b; }},
                    sClipCase{"Union", CombineModeUnion, [](bool a, bool b) { return a || b; }},
                    sClipCase{"Xor", CombineModeXor, [](bool a, bool b) { return a != b; }},
                    sClipCase{"Exclude", CombineModeExclude, [](bool a, bool b) { return a && !b; }},
                    sClipCase{"Complement", CombineModeComplement, [](bool a, bool b) { return b && !a; }}),
    [](const testing::TestParamInfo<sClipCase>& info) { return std::string(info.param.name); });

TEST_F(Graphics, ClipFollowsTheWorldTransformAtTheTimeItIsSet) {
  g.TranslateTransform(10, 0);
  g.SetClip(RectF{0, 0, 4, 4});  // device 10..14
  // The clip was turned into device pixels when it was set, so taking the transform away leaves it
  // at 10..14.
  g.ResetTransform();
  // Clearing through the graphics object obeys the clip, whereas image.Clear fills the whole
  // image.
  g.Clear(kRed);
  EXPECT_EQ(PixelsOf(image, kRed), Box(10, 0, 14, 4));
  EXPECT_FALSE(g.IsClipEmpty());
  // With the transform gone this rectangle is device 0..2, which shares nothing with 10..14.
  g.SetClip(RectF{0, 0, 2, 2}, CombineModeIntersect);
  EXPECT_TRUE(g.IsClipEmpty());
  // A path region: a triangle clip.
  g.ResetClip();
  image.Clear(kWhite);
  CGraphicsPath triangle;
  const PointF corners[] = {{0, 0}, {8, 0}, {0, 8}};
  triangle.AddPolygon(corners);
  g.SetClip(triangle);
  g.FillRectangle(blackBrush, {0, 0, 24, 16});
  // The centre of pixel (x, y) has the coordinate sum x + y + 1, and the slanted edge lies at sum
  // 8. The bound lets in centres exactly on the edge, such as (7, 0), without demanding them; (6,
  // 0) with sum 7 must be inside.
  for (auto [x, y] : PixelsNot(image, kWhite)) EXPECT_LT(x + y + 1, 8 + 1) << x << "," << y;
  EXPECT_EQ(image.GetPixel(0, 0), kBlack);
  EXPECT_EQ(image.GetPixel(6, 0), kBlack);
  EXPECT_EQ(image.GetPixel(7, 7), kWhite);
}

TEST_F(Graphics, RectangularClipsAgreeWithTheirMaskPixelForPixel) {
  // Rectangles with fractional edges take the pixels whose centres they hold, whether they
  // clip (a plain rectangle) or fill as a region (a mask).
  const RectF rects[] = {{0.4f, 0.6f, 2.0f, 2.0f}, {3.5f, 2.5f, 4.0f, 1.0f}, {-2, -2, 30, 5.49f}, {5, 5, 0.3f, 0.3f}};
  // The third rectangle ends at y = 3.49, just short of the centre of row 3, so it takes rows 0 to
  // 2. The last one holds no centre at all, so both ways must draw nothing.
  for (const RectF& r : rects) {
    SCOPED_TRACE(testing::Message() << r.X << " " << r.Y << " " << r.Width << " " << r.Height);
    image.Clear(kWhite);
    g.FillRegion(blackBrush, CRegion(r));
    const PixelSet masked = PixelsOf(image, kBlack);
    image.Clear(kWhite);
    g.SetClip(r);
    g.FillRectangle(blackBrush, {0, 0, 24, 16});
    // Must come before the next round, whose FillRegion would otherwise be cut by this rectangle.
    g.ResetClip();
    EXPECT_EQ(PixelsOf(image, kBlack), masked);
  }
  // x runs from 0.4 to 2.4 and holds the centres 0.5 and 1.5; y runs from 0.6 to 2.6 and holds 1.5
  // and 2.5. That gives columns 0..2 and rows 1..3, ends excluded.
  EXPECT_EQ(CRegion(RectF{0.4f, 0.6f, 2.0f, 2.0f}).PixelBox(), (RECT{0, 1, 2, 3}));
  CRegion both(RectF{0, 0, 8, 8});
  both.Intersect(CRegion(RectF{4, 2, 8, 8}));
  EXPECT_EQ(both.PixelBox(), (RECT{4, 2, 8, 8}));
  // The added pixel lies apart from 4..8 by 2..8, so the union is no longer one rectangle and
  // PixelBox has no value to give.
  both.Union(CRegion(RectF{0, 0, 1, 1}));
  EXPECT_FALSE(both.PixelBox().has_value());
  // A clip set under a quarter turn is still a rectangle on the device.
  image.Clear(kWhite);
  g.RotateTransform(90);
  g.TranslateTransform(20, 0, MatrixOrderAppend);
  // The transform maps (x, y) to (20 - y, x), so y 0..2 becomes x 18..20 and x 0..4 becomes y
  // 0..4.
  g.SetClip(RectF{0, 0, 4, 2});  // device x 18..20, y 0..4
  g.ResetTransform();
  g.FillRectangle(blackBrush, {0, 0, 24, 16});
  EXPECT_EQ(PixelsOf(image, kBlack), Box(18, 0, 20, 4));
}

TEST_F(Graphics, FillsReachingFarOutsideStillFillTheirInside) {
  // A transform that throws the figure's corners a billion pixels out.
  g.ScaleTransform(1e8f, 1e8f);
  const PointF triangle[] = {{-10, -1e-7f}, {10, -1e-7f}, {0, 10}};
  // On the device the corners are (-1e9, -10), (1e9, -10) and (0, 1e9), so the image lies wholly
  // inside and must be filled completely.
  g.FillPolygon(blackBrush, triangle);
  EXPECT_EQ(PixelsOf(image, kBlack), Box(0, 0, 24, 16));
  image.Clear(kWhite);
  g.FillEllipse(blackBrush, {-10, -10, 20, 20});  // curves too
  EXPECT_EQ(PixelsOf(image, kBlack), Box(0, 0, 24, 16));
  image.Clear(kWhite);
  g.ResetTransform();
  // Edges at 3e9 are beyond a 32-bit int, whose limit is about 2.1e9, so they can't be held as int
  // pixel coordinates. The hole cut next must still land exactly on 4..8.
  CRegion huge(RectF{-3e9f, -3e9f, 6e9f, 6e9f});
  huge.Exclude(CRegion(RectF{4, 4, 4, 4}));
  g.FillRegion(blackBrush, huge);
  PixelSet expected = Box(0, 0, 24, 16);
  for (const auto& p : Box(4, 4, 8, 8)) expected.erase(p);
  EXPECT_EQ(PixelsOf(image, kBlack), expected);
}

TEST_F(Graphics, PensNarrowerThanAPixelDrawOnePixelWide) {
  for (float width : {0.0f, 0.3f, 0.5f}) {
    SCOPED_TRACE(width);
    image.Clear(kWhite);
    g.DrawLine(CGraphicsPen(kBlack, width), {0, 5}, {10, 5});
    EXPECT_EQ(PixelsNot(image, kWhite), Box(0, 5, 10, 6));
  }
  // Also under a transform that shrinks the pen.
  image.Clear(kWhite);
  g.ScaleTransform(0.25f, 0.25f);
  // Scaled by 0.25 the pen is 0.5 wide and the line runs from (0, 5) to (10, 5), the same line as
  // in the loop above.
  g.DrawLine(CGraphicsPen(kBlack, 2), {0, 20}, {40, 20});
  EXPECT_EQ(PixelsNot(image, kWhite), Box(0, 5, 10, 6));
}

TEST_F(Graphics, PathsJoinFiguresAndFillByTheirMode) {
  CGraphicsPath path;
  path.AddLine({0, 0}, {10, 0});
  path.AddLine({10, 10}, {0, 10});  // joins the first line
  // 0 marks the start of a figure and 1 the end of a line. The third point is a 1, not a 0,
  // because a line was put in from (10, 0) to (10, 10).
  EXPECT_EQ(path.Types(), (std::vector<uint8_t>{0, 1, 1, 1}));
  path.CloseFigure();
  // Closing adds the flag 0x80 to the type of the last point: 0x01 | 0x80 = 0x81.
  EXPECT_EQ(path.Types().back(), 0x81);
  path.AddEllipse({20, 0, 10, 20});
  EXPECT_EQ(path.Types()[4], 0);  // a figure of its own
  const RectF bounds = path.GetBounds();
  EXPECT_FLOAT_EQ(bounds.Width, 30);
  EXPECT_FLOAT_EQ(bounds.Height, 20);
  EXPECT_TRUE(path.IsVisible(5, 5));
  EXPECT_TRUE(path.IsVisible(25, 10));
  EXPECT_FALSE(path.IsVisible(15, 5));

  // Two squares the same way round in one path: alternate leaves the overlap, winding fills it.
  for (FillMode mode : {FillModeAlternate, FillModeWinding}) {
    image.Clear(kWhite);
    CGraphicsPath squares(mode);
    squares.AddRectangle({0, 0, 8, 8});
    squares.AddRectangle({4, 4, 8, 8});
    g.FillPath(blackBrush, squares);
    // Pixel (6, 6) lies in both squares. Alternate counts two crossings, an even number, and
    // leaves it out; winding adds the two equal directions to 2, which is not zero, and fills it.
    EXPECT_EQ(image.GetPixel(6, 6), mode == FillModeWinding ? kBlack : kWhite);
    EXPECT_EQ(image.GetPixel(1, 1), kBlack);
    EXPECT_EQ(image.GetPixel(10, 10), kBlack);
  }
  // Curves pass through their points; an arc of a quarter from 0 to 90 degrees runs clockwise
  // from the right to the bottom of its ellipse.
  image.Clear(kWhite);
  const PointF through[] = {{1, 12}, {11, 2}, {21, 12}};
  g.DrawCurve(black, through);
  EXPECT_EQ(image.GetPixel(11, 2), kBlack);
  EXPECT_EQ(image.GetPixel(1, 12), kBlack);
  image.Clear(kWhite);
  g.DrawArc(black, {2, 2, 12, 12}, 0, 90);
  // The ellipse has its centre at (8, 8) and radius 6, so the quarter runs from (14, 8) to (8,
  // 14). Both end pixels are inked, and as right and bottom lie outside, they are 15.
  const sBounds arc = BoundsOf(PixelsNot(image, kWhite));
  EXPECT_EQ(arc.left, 8);
  EXPECT_EQ(arc.top, 8);
  EXPECT_EQ(arc.right, 15);
  EXPECT_EQ(arc.bottom, 15);
  image.Clear(kWhite);
  // Angles run clockwise from the right, so 180 is the left side and a sweep of 90 ends at the
  // top. The probes lie 4 pixels from the centre (8, 8), one in the pie and two in its neighbours.
  g.FillPie(blackBrush, {0, 0, 16, 16}, 180, 90);  // upper left quarter
  EXPECT_EQ(image.GetPixel(4, 4), kBlack);
  EXPECT_EQ(image.GetPixel(12, 4), kWhite);
  EXPECT_EQ(image.GetPixel(4, 12), kWhite);
}

TEST_F(Graphics, ImagesWithAlphaColourKeyAndOpacity) {
  CImage picture(2, 2);
  picture.SetPixel(0, 0, kBlack);
  // SetStraight takes a colour that isn't premultiplied and stores 0x80800000; SetPixel stores its
  // value as given.
  picture.SetStraight(1, 0, 0x80FF0000);  // half-transparent red
  picture.SetPixel(0, 1, 0);               // transparent
  picture.SetPixel(1, 1, 0xFFFF00FF);      // magenta, the key below
  g.DrawImage(picture, 3, 4);
  EXPECT_EQ(image.GetPixel(3, 4), kBlack);
  EXPECT_EQ(image.GetPixel(4, 4), 0xFFFF7F7Fu);  // 128 + 255 x 127 / 255 = 255; 0 + 127
  EXPECT_EQ(image.GetPixel(3, 5), kWhite);
  EXPECT_EQ(image.GetPixel(4, 5), 0xFFFF00FFu);
  EXPECT_EQ(PixelsNot(image, kWhite), (PixelSet{{3, 4}, {4, 4}, {4, 5}}));
  // Colour key: magenta is not drawn.
  image.Clear(kWhite);
  CImageAttributes keyed;
  // The key is a range from a low to a high colour; equal ends pick out this one colour.
  keyed.SetColorKey(0xFFFF00FF, 0xFFFF00FF);
  g.DrawImage(picture, {3, 4, 2, 2}, {0, 0, 2, 2}, &keyed);
  EXPECT_EQ(image.GetPixel(4, 5), kWhite);
  EXPECT_EQ(image.GetPixel(3, 4), kBlack);
  // Constant opacity 0.5: black over white comes half way.
  image.Clear(kWhite);
  CImageAttributes half;
  half.SetOpacity(0.5f);
  g.DrawImage(picture, {3, 4, 2, 2}, {0, 0, 2, 2}, &half);
  // Half of 255 is 127.5, so the tolerance of 1 accepts rounding either way.
  EXPECT_NEAR(RedOf(image.GetPixel(3, 4)), 127, 1);
  EXPECT_EQ(AlphaOf(image.GetPixel(3, 4)), 255);
  // Stretched with nearest-neighbour interpolation: each pixel becomes 2 x 2.
  image.Clear(kWhite);
  g.SetInterpolationMode(InterpolationModeNearestNeighbor);
  g.DrawImage(picture, RectF{10, 2, 4, 4});
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      // Halving in integers maps the target back to its source: offset (3, 1) comes from picture
      // pixel (1, 0).
      const uint32_t p = picture.GetPixel(x / 2, y / 2);
      // Only the opaque pixels arrive unchanged; the other two are blended with the white below.
      if (p == kBlack || p == 0xFFFF00FF) {
        EXPECT_EQ(image.GetPixel(10 + x, 2 + y), p) << x << "," << y;
      }
    }
  // A straight-alpha buffer (a bitmap of 32-bit ARGB pixels) is premultiplied before drawing.
  image.Clear(kWhite);
  // Blue, green, red, alpha in memory order: the half-transparent red from above, so the same
  // blend over white is expected.
  const uint8_t bgra[] = {0, 0, 255, 128};
  g.DrawImage(CImage::FromStraightBgra(bgra, 1, 1, 4, false), 0, 0);
  EXPECT_EQ(image.GetPixel(0, 0), 0xFFFF7F7Fu);
}

TEST_F(Graphics, HatchAndTextureBrushes) {
  image.Clear(kRed);
  // Hatch on a transparent background: the gaps keep what was there.
  g.FillRectangle(CGraphicsBrush::HatchBrush(HatchStyleCross, kBlack, 0x00FFFFFF), {0, 0, 16, 16});
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // A byte holds one row of the pattern with its highest bit at the left: x = 0 tests 0x80, x
      // = 7 tests 0x01, and x = 8 starts again.
      const bool ink = CBrush::HatchBits(HS_CROSS, y) & (0x80 >> (x % 8));
      ASSERT_EQ(image.GetPixel(x, y), ink ? kBlack : kRed) << x << "," << y;
    }
  CImage tile(2, 1);
  tile.SetPixel(0, 0, kBlack);
  tile.SetPixel(1, 0, kBlue);
  image.Clear(kWhite);
  g.FillRectangle(CGraphicsBrush::TextureBrush(tile), {1, 1, 4, 2});
  // The tiles are counted from the origin, not from the rectangle's corner: x = 1 falls on the
  // tile's second pixel, blue, and x = 2 on the first again, black.
  EXPECT_EQ(image.GetPixel(1, 1), kBlue);
  EXPECT_EQ(image.GetPixel(2, 2), kBlack);
  EXPECT_EQ(PixelsNot(image, kWhite), Box(1, 1, 5, 3));
}

TEST_F(Graphics, TextInPixelsOrPoints) {
  const CGraphicsFont pixels("Arial", 16, FontStyleRegular, UnitPixel);
  const CGraphicsFont points("Arial", 12, FontStyleRegular, UnitPoint);  // 16 px at 96 dpi
  const RectF a = g.MeasureString("Depth 12.5", pixels, PointF{0, 0});
  const RectF b = g.MeasureString("Depth 12.5", points, PointF{0, 0});
  EXPECT_GT(a.Width, 30);
  EXPECT_GT(a.Height, 10);
  EXPECT_FLOAT_EQ(a.Width, b.Width);
  EXPECT_FLOAT_EQ(a.Height, b.Height);

  CImage canvas = WhiteImage(120, 40);
  // Text needs more room than the fixture's image has, so it gets its own canvas; g above serves
  // only for measuring.
  CGraphics text(canvas);
  text.DrawString("Depth 12.5", pixels, PointF{5, 5}, nullptr, CGraphicsBrush(kBlue));
  const PixelSet ink = PixelsNot(canvas, kWhite);
  ASSERT_FALSE(ink.empty());
  // Without antialiasing a touched pixel has the full text colour, so both sets must be equal.
  EXPECT_EQ(PixelsOf(canvas, kBlue), ink);
  const sBounds box = BoundsOf(ink);
  EXPECT_GE(box.left, 5);
  EXPECT_GE(box.top, 5);
  EXPECT_LE(box.right, 5 + a.Width + 1);
  EXPECT_LE(box.bottom, 5 + a.Height + 1);
  // Centred on the origin both ways.
  canvas.Clear(kWhite);
  const CStringFormat centre{StringAlignmentCenter, StringAlignmentCenter};
  text.DrawString("HHH", pixels, PointF{60, 20}, &centre, CGraphicsBrush(kBlack));
  const sBounds c = BoundsOf(PixelsNot(canvas, kWhite));
  // The tolerances allow for ink that doesn't fill its box evenly. Vertically there is more slack,
  // because capitals leave the room for descenders empty.
  EXPECT_NEAR((c.left + c.right) / 2.0, 60, 2);
  EXPECT_NEAR((c.top + c.bottom) / 2.0, 20, 4);
  // Antialiased text brings in intermediate colours.
  canvas.Clear(kWhite);
  text.SetTextRenderingHint(TextRenderingHintAntiAlias);
  text.DrawString("Depth", pixels, PointF{5, 5}, nullptr, CGraphicsBrush(kBlack));
  EXPECT_GT(PixelsNot(canvas, kWhite).size(), PixelsOf(canvas, kBlack).size());
  // A font without a family draws nothing and says so.
  canvas.Clear(kWhite);
  text.DrawString("Depth", CGraphicsFont("", 16, 0, UnitPixel), PointF{5, 5}, nullptr, CGraphicsBrush(kBlack));
  // The missing family shows up only as a status, so a caller who doesn't ask sees just an empty
  // canvas.
  EXPECT_EQ(text.GetLastStatus(), FontFamilyNotFound);
  EXPECT_TRUE(PixelsNot(canvas, kWhite).empty());
}

TEST(GraphicsOverDrawContext, TakesTheContextsClipAndOriginAndHandsOutOne) {
  CImage image = WhiteImage(16, 16);
  CDrawContext dc(&image);
  dc.SetViewportOrg(4, 2);
  // The rectangle is in logical units, so the origin has to be set first for it to land on device
  // 4..10 by 2..8.
  dc.IntersectClipRect({0, 0, 6, 6});  // device 4..10, 2..8
  CGraphics g(dc);
  g.FillRectangle(CGraphicsBrush(kBlack), {-100, -100, 200, 200});
  EXPECT_EQ(PixelsOf(image, kBlack), Box(4, 2, 10, 8));
  image.Clear(kWhite);
  // Logical (0, 0) is device (4, 2), which shows that the graphics object took over the origin as
  // well as the clip.
  g.FillRectangle(CGraphicsBrush(kBlack), {0, 0, 1, 1});
  EXPECT_EQ(PixelsNot(image, kWhite), Box(4, 2, 5, 3));
  // GDI drawing between GDI+ calls.
  image.Clear(kWhite);
  // The context handed out keeps the origin, so 0..2 becomes device 4..6 by 2..4. It has to be
  // given back before g is used again.
  CDrawContext* inner = g.GetHDC();
  inner->FillRect({0, 0, 2, 2}, CBrush(RGB(255, 0, 0)));
  g.ReleaseHDC(inner);
  EXPECT_EQ(PixelsOf(image, kRed), Box(4, 2, 6, 4));
}

}  // namespace
