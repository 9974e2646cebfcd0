// CAD primitives drawn on a view's canvas: the named colours and the 16-colour code, the style
// found on the primitive, the drawing and the layer, lines and texts by their pixels, and the
// depth labels of single-beam tracks.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "CadDrawVisitor.h"
#include "Canvas.h"
#include "ChartColours.h"
#include "DrawContext.h"
#include "Image.h"
#include "Viewport.h"

using namespace Vyk::DisplayManagers;
using namespace Vyk::CadLib;
using Vyk::Canvas::CDrawContext;
using Vyk::Canvas::CImage;

namespace {

constexpr uint32_t kBackground = 0xFF3264C8;
constexpr int kWidth = 120, kHeight = 80, kLevel = 12;

// One device pixel per unit, y down.
class CIdentityTransform : public ITransform {
 public:
  POINT& WorldToDevice(POINT& out, const point& w) const override {
    out = {RoundToInt32(w.x), RoundToInt32(w.y)};
    return out;
  }
  point& DeviceToWorld(point& out, const POINT& d) const override {
    out = {double(d.x), double(d.y)};
    return out;
  }
  void Update(const sViewportState&) override {}
};

TEST(ChartColours, TablesAndCodes) {
  EXPECT_EQ(Vga16Colour(11), 0xFFFF00u);
  EXPECT_EQ(Vga16Colour(17), 0x800000u);
  EXPECT_EQ(Vga16Colour(-3), 0u);
  EXPECT_EQ(ChartColourName(0), "Black");
  EXPECT_EQ(ChartColourName(23), "Purple");
  EXPECT_EQ(ChartColourName(24), "");
  EXPECT_EQ(ChartColourToken(10), "CHBRN");
  EXPECT_EQ(ChartColourToken(40), "CHBLK");
  EXPECT_EQ(ChartPaletteColour(0, 1), 0x000000u);
  EXPECT_EQ(ChartPaletteColour(11, 1), 0x00D3FFu);
  EXPECT_EQ(ChartPaletteColour(19, 3), 0x5E4200u);
  EXPECT_EQ(ChartPaletteColour(24, 1), 0u);
  EXPECT_EQ(ChartPaletteColour(1, 4), 0u);
  EXPECT_EQ(CodeColour(14), 0x00D3FFu);  // Yellow
  EXPECT_EQ(CodeColour(17), 0xBB4600u);  // 1: Blue
  EXPECT_EQ(CodeColour(3), 0xB48246u);   // Steel Blue
  EXPECT_EQ(CodeOfStandardColour(0xFFFF00, 99), 11);
  EXPECT_EQ(CodeOfStandardColour(0x123456, 99), 99);
}

class CadDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas.SetBackgroundColour(50, 100, 200);
    viewport = control.CreateViewport(&canvas);
    viewport->SetTransform(&transform);
    ASSERT_TRUE(viewport->SetDeviceRect(0, 0, kWidth, kHeight));
    viewport->Draw(&target_dc, true);  // prepares the canvas; level 12 goes to the composed frame
  }
  uint32_t At(int x, int y) { return canvas.GetImage(kLevel)->GetPixel(x, y); }
  int CountNot(uint32_t colour) {
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) n += At(x, y) != colour;
    return n;
  }

  CIdentityTransform transform;
  CGdiplusCanvas canvas;
  CManagerControl control;
  CViewport* viewport = nullptr;
  CImage target{kWidth, kHeight};
  CDrawContext target_dc{&target};
};

// The style of a primitive under a drawing's metadata and a layer's map.
TEST_F(CadDrawTest, StyleLookup) {
  CCadDrawVisitor visitor(*viewport, kLevel);
  CadAttributes drawing, layer;
  visitor.PushStyle(drawing);
  visitor.PushStyle(layer);
  Vyk::Cad::CLine line;
  {
    SCOPED_TRACE("defaults: black, width 1, solid, text 3.6");
    const sCadStyle s = visitor.Resolve(line);
    EXPECT_TRUE(s.visible);
    EXPECT_EQ(s.colour, 0u);
    EXPECT_EQ(s.width, 1.0f);
    EXPECT_EQ(s.dash, 0);
    EXPECT_FLOAT_EQ(s.textHeight, 3.6f);
  }
  {
    SCOPED_TRACE("a layer with 2000001 = 0 hides a primitive that says 1");
    layer[CadAttrVisible] = int32_t{0};
    line.attributes[CadAttrVisible] = int32_t{1};
    EXPECT_FALSE(visitor.Resolve(line).visible);
    layer[CadAttrVisible] = int32_t{1};
    EXPECT_TRUE(visitor.Resolve(line).visible);
  }
  {
    SCOPED_TRACE("the layer's 2000005 = 14 is Yellow; the primitive's 2000002 beats it");
    layer[CadAttrColorIndex] = int32_t{14};
    EXPECT_EQ(visitor.Resolve(line).colour, 0x00D3FFu);
    line.attributes[CadAttrColor] = int32_t{0x123456};
    EXPECT_EQ(visitor.Resolve(line).colour, 0x123456u);
    layer[CadAttrColorIndex] = int32_t{17};
    line.attributes.erase(CadAttrColor);
    EXPECT_EQ(visitor.Resolve(line).colour, 0xBB4600u);  // code 1, Blue
  }
  {
    SCOPED_TRACE("highlight doubles 1.5 to 3 and takes the highlight colour of the stack");
    line.attributes[CadAttrLineWidth] = 1.5f;
    drawing[CadAttrHighlightColour] = int32_t{-1};
    layer[CadAttrHighlightColour] = int32_t{0x00FF00};
    line.attributes[CadAttrHighlight] = int32_t{1};
    const sCadStyle s = visitor.Resolve(line);
    EXPECT_TRUE(s.highlight);
    EXPECT_EQ(s.width, 3.0f);
    EXPECT_EQ(s.colour, 0x00FF00u);
  }
  {
    SCOPED_TRACE("fill: 2000019 (-1 is none), else 2000020 by code, else the line colour");
    line.attributes.erase(CadAttrHighlight);
    EXPECT_EQ(visitor.Resolve(line).fillColour, visitor.Resolve(line).colour);
    layer[CadAttrFillColourCode] = int32_t{12};
    EXPECT_EQ(visitor.Resolve(line).fillColour, 0x0800DBu);  // Red
    line.attributes[CadAttrFillColour] = int32_t{-1};
    EXPECT_EQ(visitor.Resolve(line).fillColour, 0x0800DBu);
    drawing[CadAttrFillColour] = int32_t{0x0000FF};
    EXPECT_EQ(visitor.Resolve(line).fillColour, 0x0000FFu);
  }
  {
    SCOPED_TRACE("text shown only when every level that says says 1");
    drawing[CadAttrTextVisible] = int32_t{2};
    EXPECT_FALSE(visitor.Resolve(line).textVisible);
  }
}

// A line on the layer's code 14 is drawn in 00D3FF; under a hiding layer nothing is drawn.
TEST_F(CadDrawTest, LineInTheCodeColour) {
  CadAttributes layer;
  layer[CadAttrColorIndex] = int32_t{14};
  Vyk::Cad::CLine line({{10, 30}, {90, 30}});
  {
    CCadDrawVisitor visitor(*viewport, kLevel);
    visitor.PushStyle(layer);
    std::as_const(line).Accept(visitor);
  }
  for (int x : {12, 50, 88}) EXPECT_EQ(At(x, 30), 0xFFFFD300u) << x;
  EXPECT_EQ(At(50, 20), kBackground);

  layer[CadAttrVisible] = int32_t{0};
  Vyk::Cad::CLine hidden({{10, 50}, {90, 50}});
  hidden.attributes[CadAttrVisible] = int32_t{1};
  CCadDrawVisitor visitor(*viewport, kLevel);
  visitor.PushStyle(layer);
  std::as_const(hidden).Accept(visitor);
  EXPECT_EQ(At(50, 50), kBackground);
}

TEST(CadDrawVisitorAngles, TextNeverReadsUpsideDown) {
  struct sCase {
    double in, out;
  } cases[] = {{135, -45}, {-135, 45}, {200, 20}, {-100, 80}, {80, 80}, {-80, -80}, {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(CCadDrawVisitor::UprightAngle(c.in), c.out) << c.in;
  EXPECT_EQ(CCadDrawVisitor::AlignmentCode(0, 8), 6);
  EXPECT_EQ(CCadDrawVisitor::AlignmentCode(6, 24), 4);
  EXPECT_EQ(CCadDrawVisitor::AlignmentCode(1, 1), 0);
}

// A text at 135 degrees lands on the pixels of the same text drawn at -45, not at 135.
TEST_F(CadDrawTest, TextAt135IsDrawnAtMinus45) {
  Vyk::Cad::CPoint point(60, 40);
  point.attributes[CadAttrText] = std::string("Spud");
  point.attributes[CadAttrTextHeight] = 16.0f;
  point.attributes[CadAttrAngle] = 135.0f;
  point.attributes[CadAttrFillColour] = int32_t{0xFFFFFF};
  {
    CCadDrawVisitor visitor(*viewport, kLevel);
    std::as_const(point).Accept(visitor);
  }
  const auto reference = [&](float angle) {
    CImage image(kWidth, kHeight);
    image.Clear(kBackground);
    CDrawContext dc(&image);
    CGdiplusPainter painter(&dc, Vyk::Canvas::SmoothingModeHighSpeed,
                            Vyk::Canvas::TextRenderingHintSingleBitPerPixelGridFit);
    painter.DrawEllipse({59, 39}, 2, 2, 0xFF000000, 1.0f, Vyk::Canvas::DashStyleSolid);
    painter.DrawTextRotated("Spud", "Arial", 16.0f, 0, 0xFFFFFFFF, {60, 40}, 0, angle);
    return image;
  };
  const CImage minus45 = reference(-45.0f), plus135 = reference(135.0f);
  int same = 0, other = 0, ink = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      ink += At(x, y) == 0xFFFFFFFF;
      same += At(x, y) == minus45.GetPixel(x, y);
      other += At(x, y) == plus135.GetPixel(x, y);
    }
  EXPECT_GT(ink, 20);
  EXPECT_EQ(same, kWidth * kHeight);
  EXPECT_LT(other, kWidth * kHeight);
}

// A text of 0.5 pixels is not drawn: only the point's dot.
TEST_F(CadDrawTest, TinyTextIsNotDrawn) {
  Vyk::Cad::CPoint point(60, 40);
  point.attributes[CadAttrText] = std::string("Spud");
  point.attributes[CadAttrTextHeight] = 0.5f;
  point.attributes[CadAttrColor] = int32_t{0xFFFFFF};
  CCadDrawVisitor visitor(*viewport, kLevel);
  std::as_const(point).Accept(visitor);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (std::abs(x - 60) > 2 || std::abs(y - 40) > 2) {
        ASSERT_EQ(At(x, y), kBackground) << x << ", " << y;
      }
  EXPECT_GT(CountNot(kBackground), 0);  // the dot
}

// Depth labels of a single-beam track: of two soundings 3 pixels apart only the first is
// labelled; far apart both; a point outside the view draws nothing.
TEST_F(CadDrawTest, TrackLabelsDoNotOverlap) {
  const auto sounding = [](double x, double y, float z) {
    auto p = std::make_shared<Vyk::Cad::CPoint>(x, y);
    p->attributes[CadAttrElevation] = z;
    p->attributes[CadAttrTextHeight] = 11.0f;
    return std::shared_ptr<const Vyk::Cad::CPoint>(p);
  };
  {
    CSBETrack_points_draw_visitor visitor(*viewport, kLevel);
    sounding(30, 40, -12.3f)->Accept(visitor);
    sounding(33, 40, -12.4f)->Accept(visitor);
    EXPECT_EQ(visitor.LabelsDrawn(), 1);
  }
  {
    CSBETrack_points_draw_visitor visitor(*viewport, kLevel);
    sounding(20, 20, -1.5f)->Accept(visitor);
    sounding(90, 60, 2.5f)->Accept(visitor);
    EXPECT_EQ(visitor.LabelsDrawn(), 2);
  }
  SetUp();  // a fresh frame
  CSBETrack_points_draw_visitor visitor(*viewport, kLevel);
  sounding(500, 40, -1.0f)->Accept(visitor);
  EXPECT_EQ(visitor.LabelsDrawn(), 0);
  EXPECT_EQ(CountNot(kBackground), 0);
}

// An area set is outlined in the line colour; filled in the fill colour only with 2000050 and
// 2000052 set, its hole left open.
TEST_F(CadDrawTest, AreaSetFillAndHole) {
  Vyk::Cad::CAreaSet areas;
  areas.rings.push_back({{{20, 20}, {80, 20}, {80, 60}, {20, 60}}, false});
  areas.rings.push_back({{{40, 30}, {60, 30}, {60, 50}, {40, 50}}, true});
  areas.attributes[CadAttrColor] = int32_t{0x00FF00};
  areas.attributes[CadAttrFillColour] = int32_t{0x0000FF};
  {
    CCadDrawVisitor visitor(*viewport, kLevel);
    std::as_const(areas).Accept(visitor);
  }
  EXPECT_EQ(At(50, 20), 0xFF00FF00u);  // outline
  EXPECT_EQ(At(20, 40), 0xFF00FF00u);  // closed back to the first point
  EXPECT_EQ(At(30, 40), kBackground);  // no fill asked for

  areas.attributes[CadAttrFill] = int32_t{1};
  areas.attributes[CadAttrFillShown] = int32_t{1};
  CCadDrawVisitor visitor(*viewport, kLevel);
  std::as_const(areas).Accept(visitor);
  EXPECT_EQ(At(30, 40), 0xFFFF0000u);
  EXPECT_EQ(At(50, 40), kBackground);  // the hole
}

// Range rings of a waypoint pass through their items' positions, on every side.
TEST_F(CadDrawTest, WaypointRangeRing) {
  Vyk::CadLib::CWaypoint waypoint(60, 40);
  waypoint.attributes[CadAttrColor] = int32_t{0xFFFFFF};
  waypoint.items.push_back({{60, 15}, ""});  // 25 units north
  {
    CCadDrawVisitor visitor(*viewport, kLevel);
    std::as_const(static_cast<const Vyk::Cad::CPoint&>(waypoint)).Accept(visitor);
  }
  EXPECT_EQ(At(60, 15), 0xFFFFFFFFu);
  EXPECT_EQ(At(60, 65), 0xFFFFFFFFu);  // south
  EXPECT_EQ(At(60, 25), kBackground);  // inside the ring
  EXPECT_EQ(At(60, 34), 0xFFFFFFFFu);  // the symbol above the waypoint
  // East and west at 25 ground units: 25 / cos(40 degrees) units of longitude.
  const int east = static_cast<int>(std::lround(60 + 25 / std::cos(40 * 3.14159265358979 / 180)));
  EXPECT_EQ(At(east, 40), 0xFFFFFFFFu);
  EXPECT_EQ(At(120 - east, 40), 0xFFFFFFFFu);
}

// A point with an icon draws the icon (key-colour pixels left out) and gives it back.
TEST_F(CadDrawTest, PointIconFromTheSource) {
  struct CIcons : ICadIconSource {
    const CImage* GetIcon(int id) override {
      ++got;
      return id == 7 ? &icon : nullptr;
    }
    void DeleteIcon(const CImage* released) override { deleted += released == &icon; }
    CImage icon{3, 3};
    int got = 0, deleted = 0;
  } icons;
  icons.icon.Clear(0xFFFF0000);
  icons.icon.SetStraight(1, 1, 0xFF00FF00);  // the key colour
  Vyk::Cad::CPoint point(30, 30);
  point.attributes[CadAttrIcon] = int32_t{7};
  point.attributes[CadAttrIconKey] = int32_t{0x00FF00};
  {
    CCadDrawVisitor visitor(*viewport, kLevel, &icons);
    std::as_const(point).Accept(visitor);
  }
  EXPECT_EQ(icons.got, 1);
  EXPECT_EQ(icons.deleted, 1);
  EXPECT_EQ(At(29, 29), 0xFFFF0000u);
  EXPECT_EQ(At(31, 31), 0xFFFF0000u);
  EXPECT_EQ(At(30, 30), kBackground);
  // An unknown icon leaves the dot.
  point.attributes[CadAttrIcon] = int32_t{8};
  point.x = 80;
  CCadDrawVisitor visitor(*viewport, kLevel, &icons);
  std::as_const(point).Accept(visitor);
  EXPECT_NE(At(80, 30), kBackground);
}

}  // namespace
