// Clips and region fills that are not plain rectangles, kept texture patterns and laid-out
// texts kept between calls: each gives the pixels it would give made afresh.

#include <gtest/gtest.h>

#include <cairo.h>

#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CairoSupport.h"
#include "DrawContext.h"
#include "Graphics.h"
#include "PixelHelpers.h"

using namespace Vyk::Canvas;
using namespace Vyk::Canvas::Test;

namespace {

constexpr int kW = 24, kH = 16;

CGraphicsPath Polygon(std::vector<PointF> points, FillMode mode = FillModeAlternate) {
  CGraphicsPath path(mode);
  path.AddPolygon(points);
  return path;
}

// The pixels the region's own mask holds.
PixelSet MaskPixels(const CRegion& region) {
  cairo_surface_t* mask = region.Mask(kW, kH, 0, 0);
  const uint8_t* data = cairo_image_surface_get_data(mask);
  const int stride = cairo_image_surface_get_stride(mask);
  PixelSet set;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (data[y * stride + x]) set.insert({x, y});
  cairo_surface_destroy(mask);
  return set;
}

struct sRegionCase {
  const char* name;
  CRegion (*make)();
  // Worked out by hand where the shape allows (no pixel centre on an edge); else empty, and
  // only the mask speaks.
  PixelSet (*byHand)();
};
void PrintTo(const sRegionCase& c, std::ostream* os) { *os << c.name; }

PixelSet TriangleByHand() {
  // x + y + 1 < 8.2 at the pixel centre (x + 0.5, y + 0.5).
  PixelSet set;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (x + y <= 7) set.insert({x, y});
  return set;
}

PixelSet TriangleAndBoxByHand() {
  PixelSet set;
  for (auto [x, y] : TriangleByHand())
    if (x >= 2 && y >= 1) set.insert({x, y});
  return set;
}

const sRegionCase kRegionCases[] = {
    {"Triangle", [] { return CRegion(Polygon({{0, 0}, {8.2f, 0}, {0, 8.2f}})); }, TriangleByHand},
    // A rectangle (a box alone would be clipped as one) crossed with a triangle.
    {"TriangleAndBox",
     [] {
       CRegion r(Polygon({{0, 0}, {8.2f, 0}, {0, 8.2f}}));
       r.Intersect(CRegion(RectF{1.6f, 0.7f, 30, 30}));
       return r;
     },
     TriangleAndBoxByHand},
    {"TriangleAndInfinite",
     [] {
       CRegion r;
       r.Intersect(CRegion(Polygon({{0, 0}, {8.2f, 0}, {0, 8.2f}})));
       return r;
     },
     TriangleByHand},
    // A five-pointed star drawn in one stroke: its middle is in by winding, out by alternation.
    {"StarWinding",
     [] { return CRegion(Polygon({{12, 0.3f}, {18.7f, 15.2f}, {2.6f, 5.9f}, {21.4f, 5.9f}, {5.3f, 15.2f}}, FillModeWinding)); },
     nullptr},
    {"StarAlternate",
     [] { return CRegion(Polygon({{12, 0.3f}, {18.7f, 15.2f}, {2.6f, 5.9f}, {21.4f, 5.9f}, {5.3f, 15.2f}})); }, nullptr},
    {"EllipseAndTurnedSquare",
     [] {
       CGraphicsPath ellipse;
       ellipse.AddEllipse({1.3f, 1.1f, 20.4f, 13.2f});
       CRegion r(ellipse);
       r.Intersect(CRegion(Polygon({{11.6f, -3.2f}, {23.1f, 7.7f}, {11.6f, 18.4f}, {0.2f, 7.7f}})));
       return r;
     },
     nullptr},
    // Made through the mask: a union and an exclusion.
    {"UnionOfTriangles",
     [] {
       CRegion r(Polygon({{0, 0}, {8.2f, 0}, {0, 8.2f}}));
       r.Union(CRegion(Polygon({{23.6f, 15.4f}, {14.1f, 15.4f}, {23.6f, 4.3f}})));
       return r;
     },
     nullptr},
    {"BoxLessTriangle",
     [] {
       CRegion r(RectF{0, 0, 12, 12});
       r.Exclude(CRegion(Polygon({{0, 0}, {8.2f, 0}, {0, 8.2f}})));
       return r;
     },
     nullptr},
    {"Empty",
     [] {
       CRegion r(Polygon({{0, 0}, {8.2f, 0}, {0, 8.2f}}));
       CRegion empty;
       empty.MakeEmpty();
       r.Intersect(empty);
       return r;
     },
     [] { return PixelSet{}; }},
};

class GraphicsRegionShapes : public testing::TestWithParam<sRegionCase> {};

TEST_P(GraphicsRegionShapes, EveryDrawingThroughTheClipCoversTheMasksPixels) {
  const sRegionCase& c = GetParam();
  const CRegion region = c.make();
  const PixelSet expected = MaskPixels(region);
  if (c.byHand) {
    EXPECT_EQ(expected, c.byHand());
  } else {
    EXPECT_FALSE(expected.empty());
  }

  CImage image = WhiteImage(kW, kH);
  CGraphics g(image);
  g.SetClip(region);
  EXPECT_EQ(g.IsClipEmpty(), expected.empty());
  g.FillRectangle(CGraphicsBrush(kBlack), {-5, -5, 40, 40});
  EXPECT_EQ(PixelsNot(image, kWhite), expected);
  EXPECT_EQ(PixelsOf(image, kBlack), expected);

  // Clear replaces: a half-transparent colour lands as it is, not blended.
  image.Clear(kBlue);
  g.Clear(0x80FF0000);
  EXPECT_EQ(PixelsNot(image, kBlue), expected);
  EXPECT_EQ(PixelsOf(image, CImage::Premultiply(0x80FF0000)), expected);

  // An image drawn over everything.
  image.Clear(kWhite);
  CImage red(40, 40);
  red.Clear(kRed);
  g.DrawImage(red, -5.0f, -5.0f);
  EXPECT_EQ(PixelsNot(image, kWhite), expected);

  // A smoothed fill is cut to the same pixels.
  image.Clear(kWhite);
  g.SetSmoothingMode(SmoothingModeAntiAlias);
  g.FillEllipse(CGraphicsBrush(kBlack), {-20, -20, 64, 56});
  EXPECT_EQ(PixelsOf(image, kBlack), expected);
  EXPECT_EQ(PixelsNot(image, kWhite), expected);

  // The region filled without a clip, and through a clip of its own bounds.
  image.Clear(kWhite);
  g.ResetClip();
  g.FillRegion(CGraphicsBrush(kRed), region);
  EXPECT_EQ(PixelsNot(image, kWhite), expected);
  EXPECT_EQ(PixelsOf(image, kRed), expected);
  image.Clear(kWhite);
  g.SetClip(RectF{0, 0, 12, 8});
  g.FillRegion(CGraphicsBrush(kRed), region);
  PixelSet inBox;
  for (auto [x, y] : expected)
    if (x < 12 && y < 8) inBox.insert({x, y});
  EXPECT_EQ(PixelsNot(image, kWhite), inBox);
}

INSTANTIATE_TEST_SUITE_P(Shapes, GraphicsRegionShapes, testing::ValuesIn(kRegionCases),
                         [](const testing::TestParamInfo<sRegionCase>& info) { return std::string(info.param.name); });

TEST(GraphicsClipPaths, PathClipsFollowTheOriginOfADrawContext) {
  CImage image = WhiteImage(kW, kH);
  CDrawContext dc(&image);
  dc.SetViewportOrg(3, 2);
  CGraphics g(dc);
  g.SetClip(Polygon({{0, 0}, {8.2f, 0}, {0, 8.2f}}));
  g.Clear(kBlack);
  PixelSet moved;
  for (auto [x, y] : TriangleByHand()) moved.insert({x + 3, y + 2});
  EXPECT_EQ(PixelsNot(image, kWhite), moved);
}

TEST(GraphicsTextureBrush, ThePatternFollowsTheBrushAndOutlivesTheOriginal) {
  CImage tile(2, 1);
  tile.SetPixel(0, 0, kBlack);
  tile.SetPixel(1, 0, kBlue);
  CImage image = WhiteImage(8, 4);
  CGraphics g(image);
  std::unique_ptr<CGraphicsBrush> original = std::make_unique<CGraphicsBrush>(CGraphicsBrush::TextureBrush(tile));
  tile.SetPixel(0, 0, kRed);  // the brush keeps the image it was given
  CGraphicsBrush copy = *original;
  g.FillRectangle(*original, {0, 0, 4, 1});
  original.reset();
  // Moved one pixel along between two uses of the same brush.
  copy.TranslateTransform(1, 0);
  g.FillRectangle(copy, {0, 1, 4, 1});
  const uint32_t row0[] = {kBlack, kBlue, kBlack, kBlue}, row1[] = {kBlue, kBlack, kBlue, kBlack};
  for (int x = 0; x < 4; ++x) {
    SCOPED_TRACE(x);
    EXPECT_EQ(image.GetPixel(x, 0), row0[x]);
    EXPECT_EQ(image.GetPixel(x, 1), row1[x]);
  }
  image.Clear(kWhite);
  // Clamped: drawn once from the origin, nothing beyond (nor below).
  g.FillRectangle(CGraphicsBrush::TextureBrush(tile, WrapModeClamp), {0, 0, 8, 3});
  EXPECT_EQ(image.GetPixel(0, 0), kRed);
  EXPECT_EQ(image.GetPixel(1, 0), kBlue);
  for (int x = 2; x < 8; ++x) EXPECT_EQ(image.GetPixel(x, 0), kWhite) << x;
  for (int x = 0; x < 8; ++x) EXPECT_EQ(image.GetPixel(x, 2), kWhite) << x;
  // An empty image paints nothing.
  g.FillRectangle(CGraphicsBrush::TextureBrush(CImage()), {0, 3, 8, 1});
  for (int x = 0; x < 8; ++x) EXPECT_EQ(image.GetPixel(x, 3), kWhite) << x;
}

// One text drawing: a graphics set up by `setUp`, the text measured and drawn.
struct sTextCase {
  const char* name;
  const char* text;
  CGraphicsFont font;
  void (*setUp)(CGraphics& g);
  RectF layout;  // width 0: drawn at the origin
  StringAlignment alignment;
};

struct sTextResult {
  RectF measured;
  std::vector<uint32_t> pixels;
  bool operator==(const sTextResult& o) const {
    return measured.X == o.measured.X && measured.Y == o.measured.Y && measured.Width == o.measured.Width &&
           measured.Height == o.measured.Height && pixels == o.pixels;
  }
};

sTextResult DrawCase(const sTextCase& c) {
  CImage image = WhiteImage(160, 100);
  CGraphics g(image);
  if (c.setUp) c.setUp(g);
  const CStringFormat format{c.alignment, StringAlignmentNear};
  sTextResult result;
  if (c.layout.Width > 0) {
    result.measured = g.MeasureString(c.text, c.font, c.layout, &format);
    g.DrawString(c.text, c.font, c.layout, &format, CGraphicsBrush(kBlack));
  } else {
    result.measured = g.MeasureString(c.text, c.font, PointF{c.layout.X, c.layout.Y}, &format);
    g.DrawString(c.text, c.font, PointF{c.layout.X, c.layout.Y}, &format, CGraphicsBrush(kBlack));
  }
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) result.pixels.push_back(image.GetPixel(x, y));
  return result;
}

// The same words, each case changing one thing a layout depends on.
const sTextCase kTextCases[] = {
    {"Plain", "Sounding 12.5 m", CGraphicsFont("Arial", 16, FontStyleRegular, UnitPixel), nullptr, {4, 4, 0, 0}, StringAlignmentNear},
    {"Larger", "Sounding 12.5 m", CGraphicsFont("Arial", 20, FontStyleRegular, UnitPixel), nullptr, {4, 4, 0, 0}, StringAlignmentNear},
    {"Points", "Sounding 12.5 m", CGraphicsFont("Arial", 16, FontStyleRegular, UnitPoint), nullptr, {4, 4, 0, 0}, StringAlignmentNear},
    {"Bold", "Sounding 12.5 m", CGraphicsFont("Arial", 16, FontStyleBold, UnitPixel), nullptr, {4, 4, 0, 0}, StringAlignmentNear},
    {"Italic", "Sounding 12.5 m", CGraphicsFont("Arial", 16, FontStyleItalic, UnitPixel), nullptr, {4, 4, 0, 0}, StringAlignmentNear},
    {"Underlined", "Sounding 12.5 m", CGraphicsFont("Arial", 16, FontStyleUnderline, UnitPixel), nullptr, {4, 4, 0, 0}, StringAlignmentNear},
    {"Struck", "Sounding 12.5 m", CGraphicsFont("Arial", 16, FontStyleStrikeout, UnitPixel), nullptr, {4, 4, 0, 0}, StringAlignmentNear},
    {"Mono", "Sounding 12.5 m", CGraphicsFont("Courier New", 16, FontStyleRegular, UnitPixel), nullptr, {4, 4, 0, 0}, StringAlignmentNear},
    {"OtherText", "Sounding 12.6 m", CGraphicsFont("Arial", 16, FontStyleRegular, UnitPixel), nullptr, {4, 4, 0, 0}, StringAlignmentNear},
    {"Moved", "Sounding 12.5 m", CGraphicsFont("Arial", 16, FontStyleRegular, UnitPixel), nullptr, {30, 50, 0, 0}, StringAlignmentNear},
    {"Smoothed", "Sounding 12.5 m", CGraphicsFont("Arial", 16, FontStyleRegular, UnitPixel),
     [](CGraphics& g) { g.SetTextRenderingHint(TextRenderingHintAntiAlias); }, {4, 4, 0, 0}, StringAlignmentNear},
    {"Turned", "Sounding 12.5 m", CGraphicsFont("Arial", 16, FontStyleRegular, UnitPixel),
     [](CGraphics& g) {
       g.TranslateTransform(80, 10);
       g.RotateTransform(60);
     },
     {0, 0, 0, 0}, StringAlignmentNear},
    {"Scaled", "Sounding 12.5 m", CGraphicsFont("Arial", 16, FontStyleRegular, UnitPixel),
     [](CGraphics& g) { g.ScaleTransform(1.5f, 2.0f); }, {4, 4, 0, 0}, StringAlignmentNear},
    {"Wrapped", "Sounding 12.5 m", CGraphicsFont("Arial", 16, FontStyleRegular, UnitPixel), nullptr, {4, 4, 70, 60}, StringAlignmentNear},
    {"WrappedWider", "Sounding 12.5 m", CGraphicsFont("Arial", 16, FontStyleRegular, UnitPixel), nullptr, {4, 4, 150, 60}, StringAlignmentFar},
    {"WrappedRight", "Sounding 12.5 m", CGraphicsFont("Arial", 16, FontStyleRegular, UnitPixel), nullptr, {4, 4, 70, 60}, StringAlignmentFar},
    {"Centred", "Sounding 12.5 m", CGraphicsFont("Arial", 16, FontStyleRegular, UnitPixel), nullptr, {80, 30, 0, 0}, StringAlignmentCenter},
};

TEST(GraphicsKeptLayouts, TextDrawnAfterOtherTextsIsAsTextDrawnFirst) {
  // Each case first on a thread of its own, where nothing has been laid out before.
  std::vector<sTextResult> first;
  for (const sTextCase& c : kTextCases) {
    std::thread([&] { first.push_back(DrawCase(c)); }).join();
  }
  // Then all of them twice over on one thread, each after the others.
  for (int round = 0; round < 2; ++round)
    for (std::size_t i = 0; i < std::size(kTextCases); ++i) {
      SCOPED_TRACE(testing::Message() << kTextCases[i].name << ", round " << round);
      const sTextResult again = DrawCase(kTextCases[i]);
      EXPECT_TRUE(again == first[i]);
    }
  // The cases are told apart: no two give the same drawing.
  for (std::size_t i = 0; i < first.size(); ++i)
    for (std::size_t j = i + 1; j < first.size(); ++j)
      EXPECT_FALSE(first[i].pixels == first[j].pixels) << kTextCases[i].name << " and " << kTextCases[j].name;
}

TEST(GraphicsKeptLayouts, TheLayoutsKeptAreBounded) {
  std::thread([] {
    CImage image = WhiteImage(64, 32);
    CGraphics g(image);
    const CGraphicsFont font("Arial", 12, FontStyleRegular, UnitPixel);
    // A long text is laid out for its call alone.
    ASSERT_EQ(detail::CachedLayoutCount(), 0u);
    const std::string longText(detail::kLongestKeptText + 1, 'x');
    EXPECT_GT(g.MeasureString(longText, font, PointF{0, 0}).Width, 1000.0f);
    g.DrawString(longText, font, PointF{0, 0}, nullptr, CGraphicsBrush(kBlack));
    EXPECT_EQ(detail::CachedLayoutCount(), 0u);
    // A layout width beyond what Pango can hold is as wide as it can hold.
    const RectF wide = g.MeasureString("a b", font, RectF{0, 0, 1e6f, 50});
    const RectF widest = g.MeasureString("a b", font, RectF{0, 0, 1e30f, 50});
    EXPECT_EQ(widest.Width, wide.Width);
    EXPECT_EQ(widest.Height, wide.Height);
    // Under a transform that is not a number nothing is kept (such keys would never match).
    const std::size_t kept = detail::CachedLayoutCount();
    {
      const CGraphics::GraphicsState saved = g.Save();
      g.ScaleTransform(std::numeric_limits<float>::quiet_NaN(), 1);
      g.MeasureString("nan", font, PointF{0, 0});
      g.MeasureString("nan", font, PointF{0, 0});
      g.Restore(saved);
    }
    EXPECT_EQ(detail::CachedLayoutCount(), kept);
    // Keys that are equal as numbers find one another: -0 is 0.
    {
      cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
      cairo_t* cr = cairo_create(surface);
      detail::sLayoutKey key;
      key.text = "k";
      key.yx = -0.0;
      detail::AddLayout(key, detail::MakeLayout(cr, "k", key.style));
      key.yx = 0.0;
      EXPECT_NE(detail::FindLayout(key), nullptr);
      cairo_destroy(cr);
      cairo_surface_destroy(surface);
    }
    const RectF first = g.MeasureString("0", font, PointF{0, 0});
    for (std::size_t i = 0; i < detail::kLayoutCacheSize + 100; ++i) {
      g.DrawString(std::to_string(i), font, PointF{0, 0}, nullptr, CGraphicsBrush(kBlack));
      ASSERT_LE(detail::CachedLayoutCount(), detail::kLayoutCacheSize);
    }
    EXPECT_EQ(detail::CachedLayoutCount(), detail::kLayoutCacheSize);
    // "0" has long gone and is laid out again, the same.
    const RectF again = g.MeasureString("0", font, PointF{0, 0});
    EXPECT_EQ(again.Width, first.Width);
    EXPECT_EQ(again.Height, first.Height);
    EXPECT_EQ(detail::CachedLayoutCount(), detail::kLayoutCacheSize);
  }).join();
}

}  // namespace

namespace {

// What one call leaves behind must not reach the next: each of these, then the same probe, gives
// what the probe gives on a graphics of its own.
struct sLeftoverCase {
  const char* name;
  void (*first)(CGraphics& g);
};
void PrintTo(const sLeftoverCase& c, std::ostream* os) { *os << c.name; }

void Probe(CGraphics& g) {
  const PointF star[] = {{20, 1}, {31, 26}, {4, 10}, {36, 10}, {9, 26}};
  g.FillPolygon(CGraphicsBrush(0xFF00A000), star);
  const PointF line[] = {{1, 30}, {38, 30}, {38, 2}};
  g.DrawLines(CGraphicsPen(kBlack, 1), line);
  g.DrawString("Ab", CGraphicsFont("Arial", 10, FontStyleRegular, UnitPixel), PointF{2, 12}, nullptr,
               CGraphicsBrush(kBlue));
}

const sLeftoverCase kLeftoverCases[] = {
    {"DashedRoundPen",
     [](CGraphics& g) {
       CGraphicsPen pen(kRed, 3);
       pen.SetDashStyle(DashStyleDashDot);
       pen.SetLineCap(LineCapRound, LineCapRound);
       pen.SetLineJoin(LineJoinBevel);
       g.DrawRectangle(pen, {3, 3, 20, 20});
     }},
    {"TextureFill",
     [](CGraphics& g) {
       CImage tile(3, 3);
       tile.SetPixel(1, 1, kRed);
       g.FillRectangle(CGraphicsBrush::TextureBrush(tile), {0, 0, 40, 32});
     }},
    {"HatchFill", [](CGraphics& g) { g.FillEllipse(CGraphicsBrush::HatchBrush(HatchStyleCross, kRed, kWhite), {2, 2, 30, 20}); }},
    {"WindingFill",
     [](CGraphics& g) {
       const PointF star[] = {{20, 1}, {31, 26}, {4, 10}, {36, 10}, {9, 26}};
       g.FillPolygon(CGraphicsBrush(kRed), star, FillModeWinding);
     }},
    {"TurnedText",
     [](CGraphics& g) {
       const CGraphics::GraphicsState saved = g.Save();
       g.TranslateTransform(20, 16);
       g.RotateTransform(45);
       g.DrawString("Wreck", CGraphicsFont("Times New Roman", 14, FontStyleBold, UnitPixel), PointF{0, 0}, nullptr,
                    CGraphicsBrush(kRed));
       g.Restore(saved);
     }},
    {"FadedImage",
     [](CGraphics& g) {
       CImage red(10, 10);
       red.Clear(kRed);
       CImageAttributes faded;
       faded.SetOpacity(0.5f);
       g.DrawImage(red, RectF{5, 5, 20, 20}, RectF{0, 0, 10, 10}, &faded);
     }},
    {"PathClipThenReset",
     [](CGraphics& g) {
       g.SetClip(Polygon({{0, 0}, {30.2f, 0}, {0, 30.2f}}));
       g.FillRectangle(CGraphicsBrush(kRed), {0, 0, 40, 32});
       g.ResetClip();
     }},
    {"MaskClipThenReset",
     [](CGraphics& g) {
       CRegion r(Polygon({{0, 0}, {30.2f, 0}, {0, 30.2f}}));
       r.Union(CRegion(RectF{30, 20, 10, 10}));
       g.SetClip(r);
       g.FillRectangle(CGraphicsBrush(kRed), {0, 0, 40, 32});
       g.ResetClip();
     }},
    {"SmoothedThenNot",
     [](CGraphics& g) {
       g.SetSmoothingMode(SmoothingModeAntiAlias);
       g.DrawEllipse(CGraphicsPen(kRed, 2.5f), {4, 4, 25, 17});
       g.SetSmoothingMode(SmoothingModeDefault);
     }},
    {"RegionFill",
     [](CGraphics& g) {
       CRegion r(RectF{0, 0, 20, 20});
       r.Xor(CRegion(RectF{10, 10, 20, 20}));
       g.FillRegion(CGraphicsBrush(kRed), r);
     }},
};

class GraphicsLeftovers : public testing::TestWithParam<sLeftoverCase> {};

TEST_P(GraphicsLeftovers, TheNextCallStartsAfresh) {
  CImage image = WhiteImage(40, 32);
  CGraphics g(image);
  GetParam().first(g);
  CImage alone = image;
  Probe(g);
  {
    CGraphics fresh(alone);
    Probe(fresh);
  }
  EXPECT_EQ(PixelsNot(image, kWhite), PixelsNot(alone, kWhite));
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) ASSERT_EQ(image.GetPixel(x, y), alone.GetPixel(x, y)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Calls, GraphicsLeftovers, testing::ValuesIn(kLeftoverCases),
                         [](const testing::TestParamInfo<sLeftoverCase>& info) { return std::string(info.param.name); });

TEST(GraphicsImage, DrawingFollowsTheImageWhenItTakesOtherPixels) {
  CImage image = WhiteImage(8, 8);
  CGraphics g(image);
  g.FillRectangle(CGraphicsBrush(kBlack), {0, 0, 2, 2});
  EXPECT_EQ(PixelsOf(image, kBlack), Box(0, 0, 2, 2));
  // The same image object, now holding a larger picture: drawing reaches it, within the
  // rectangle the graphics was made for.
  image = WhiteImage(16, 12);
  g.FillRectangle(CGraphicsBrush(kRed), {4, 4, 40, 40});
  EXPECT_EQ(PixelsNot(image, kWhite), Box(4, 4, 8, 8));
  EXPECT_EQ(PixelsOf(image, kRed), Box(4, 4, 8, 8));
}

}  // namespace
