/*
 * Draws each pictogram from lines, boxes, polygons and arcs given in a 16 x 16 unit square, and
 * transfers the result to bitmaps. PaintPictogram builds a painter on the target image and picks
 * the shapes by a switch; PictogramImage wraps it for a new square image. PictogramBitmap fills a
 * bitmap with the background, paints on a separate image and lets DrawIconOnBitmap copy over the
 * covered pixels. The painter's pen keeps its width and dash style between calls, so the order of
 * calls within a case matters.
 */
#include "Pictograms.h"

#include <algorithm>
#include <vector>

#include "Graphics.h"
#include "GraphicsBrush.h"
#include "GraphicsPen.h"

namespace Vyk::Resource {

using namespace Vyk::Canvas;

namespace {

// Draws in a 16 x 16 unit square scaled to the image.
class CPainter {
 public:
  CPainter(CImage& image, ARGB colour) : m_g(image), m_colour(colour), m_pen(colour, 1.5f), m_brush(colour) {
    // Hard edges matter to DrawIconOnBitmap, which takes a pixel whole or not at all.
    m_g.SetSmoothingMode(SmoothingModeDefault);
    // Each axis has its own factor: on a 32 x 16 image one unit is 2 pixels across and 1 pixel
    // down, so the drawing stretches to fill.
    m_g.ScaleTransform(image.Width() / 16.0f, image.Height() / 16.0f);
  }
  void Line(float x0, float y0, float x1, float y1) { m_g.DrawLine(m_pen, {x0, y0}, {x1, y1}); }
  void Lines(std::vector<PointF> pts) { m_g.DrawLines(m_pen, pts); }
  void Box(float x, float y, float w, float h) { m_g.DrawRectangle(m_pen, {x, y, w, h}); }
  void FillBox(float x, float y, float w, float h) { m_g.FillRectangle(m_brush, {x, y, w, h}); }
  // The one-off brush leaves m_brush in the pictogram's colour for the shapes that follow.
  void FillBox(float x, float y, float w, float h, ARGB c) { m_g.FillRectangle(CGraphicsBrush(c), {x, y, w, h}); }
  void Poly(std::vector<PointF> pts) { m_g.DrawPolygon(m_pen, pts); }
  void FillPoly(std::vector<PointF> pts) { m_g.FillPolygon(m_brush, pts); }
  // Centre and radius become a bounding box: Circle(8, 8, 5) is the 10 x 10 box at (3, 3).
  void Circle(float cx, float cy, float r) { m_g.DrawEllipse(m_pen, {cx - r, cy - r, 2 * r, 2 * r}); }
  void Disc(float cx, float cy, float r) { m_g.FillEllipse(m_brush, {cx - r, cy - r, 2 * r, 2 * r}); }
  // Angles are in degrees, from the right and clockwise, so start 180 with sweep 180 is the upper
  // half of the circle.
  void Arc(float cx, float cy, float r, float start, float sweep) { m_g.DrawArc(m_pen, {cx - r, cy - r, 2 * r, 2 * r}, start, sweep); }
  void Dashed(bool on) { m_pen.SetDashStyle(on ? DashStyleDash : DashStyleSolid); }
  // The width stays until the next call. Cases need not restore it, since the painter lives for a
  // single pictogram.
  void Width(float w) { m_pen.SetWidth(w); }
  ARGB Colour() const { return m_colour; }

  // Small shapes used by several pictograms.
  void Magnifier() {
    // The ring is centred on (6.5, 6.5), and the zoom cases centre their signs there. The pen goes
    // back to 1.5, the constructor's width, so those signs are not drawn with the thick pen of the
    // handle.
    Circle(6.5f, 6.5f, 4.5f);
    Width(2.5f);
    Line(10, 10, 14.5f, 14.5f);
    Width(1.5f);
  }
  // (dx, dy) should be about 1 long, because it is multiplied by s directly; a longer vector gives
  // a bigger head.
  void ArrowHead(float x, float y, float dx, float dy, float s = 3.5f) {
    // a filled triangle pointing along (dx, dy) with its tip at (x, y)
    const float px = -dy, py = dx;
    // (px, py) is the direction turned by a quarter. The base corners lie s behind the tip and 0.8
    // s to either side: tip (8, 0.5) with direction (0, -1) and s 3.5 gives corners (10.8, 4) and
    // (5.2, 4).
    FillPoly({{x, y}, {x - dx * s + px * s * 0.8f, y - dy * s + py * s * 0.8f}, {x - dx * s - px * s * 0.8f, y - dy * s - py * s * 0.8f}});
  }
  void Triangle(float x0, float dir) {  // a play triangle from x0, pointing right (dir 1) or left (-1)
    // The tip is 6 units from the base, so Triangle(8, -1) points to x = 2, and two triangles with
    // bases 6 apart touch tip to base.
    FillPoly({{x0, 3}, {x0 + dir * 6, 8}, {x0, 13}});
  }

 private:
  CGraphics m_g;
  ARGB m_colour;
  CGraphicsPen m_pen;
  CGraphicsBrush m_brush;
};

}  // namespace

void PaintPictogram(CImage& image, Pictogram pictogram, ARGB colour) {
  // Without pixels there is nothing to draw, and the scale would be 0 or negative.
  if (image.Width() <= 0 || image.Height() <= 0) return;
  CPainter p(image, colour);
  const ARGB black = 0xFF000000, white = 0xFFFFFFFF;
  // There is no default: a value outside the enumeration leaves the image as it was, and a new
  // enumerator needs its own case here.
  switch (pictogram) {
    case Pictogram::Cells:
      p.Box(1.5f, 1.5f, 13, 13);
      p.Line(6, 1.5f, 6, 14.5f), p.Line(10.5f, 1.5f, 10.5f, 14.5f);
      p.Line(1.5f, 6, 14.5f, 6), p.Line(1.5f, 10.5f, 14.5f, 10.5f);
      break;
    case Pictogram::Check:
      p.Width(2.5f);
      p.Lines({{2, 8}, {6, 12.5f}, {14, 3}});
      break;
    case Pictogram::Checker:
      // Squares with an even x + y are painted, 8 of the 16; the others keep what the image held.
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
          if ((x + y) % 2 == 0) p.FillBox(x * 4.0f, y * 4.0f, 4, 4);
      break;
    case Pictogram::Cross:
      p.Width(2.5f);
      p.Line(3, 3, 13, 13), p.Line(13, 3, 3, 13);
      break;
    case Pictogram::Crosshair:
      p.Circle(8, 8, 5);
      p.Line(8, 0.5f, 8, 15.5f), p.Line(0.5f, 8, 15.5f, 8);
      break;
    case Pictogram::Cube:
      p.Poly({{2, 5}, {8, 2}, {14, 5}, {14, 12}, {8, 15}, {2, 12}});
      // The three inner edges meet at (8, 8), the cube's near corner.
      p.Lines({{2, 5}, {8, 8}, {14, 5}}), p.Line(8, 8, 8, 15);
      break;
    case Pictogram::DashedBox:
      p.Dashed(true);
      p.Box(2, 3, 12, 10);
      break;
    case Pictogram::Export:
      p.Box(1.5f, 4.5f, 8, 10);
      // The head's direction is the line's own: from (6, 9) to (14, 3) is (8, -6), divided by its
      // length 10.
      p.Line(6, 9, 14, 3), p.ArrowHead(14.5f, 2.5f, 0.8f, -0.6f);
      break;
    case Pictogram::FastBackward:
      p.Triangle(8, -1), p.Triangle(14, -1);
      break;
    case Pictogram::FastForward:
      p.Triangle(2, 1), p.Triangle(8, 1);
      break;
    case Pictogram::Flag:
      p.Line(3, 1, 3, 15);
      p.FillPoly({{3, 2}, {13, 5}, {3, 9}});
      break;
    case Pictogram::Gear:
      p.Width(2.5f);
      // With the 2.5 pen the ring reaches out to 5.25 from the centre. The upright teeth begin at
      // 4.5 and the slanted ones at about 4.95, so they join it without a gap.
      p.Circle(8, 8, 4);
      p.Line(8, 0.5f, 8, 3.5f), p.Line(8, 12.5f, 8, 15.5f), p.Line(0.5f, 8, 3.5f, 8), p.Line(12.5f, 8, 15.5f, 8);
      p.Line(2.5f, 2.5f, 4.5f, 4.5f), p.Line(11.5f, 11.5f, 13.5f, 13.5f), p.Line(13.5f, 2.5f, 11.5f, 4.5f), p.Line(2.5f, 13.5f, 4.5f, 11.5f);
      break;
    case Pictogram::Gradient:
      for (int i = 0; i < 4; ++i) {
        // The strips ignore `colour`. Red runs 0, 80, 160, 240 and blue 255, 175, 95, 15; a fifth
        // strip would take red to 320, which no longer fits a byte.
        const ARGB c = MakeARGB(255, static_cast<uint8_t>(i * 80), static_cast<uint8_t>(60 + i * 40), static_cast<uint8_t>(255 - i * 80));
        p.FillBox(2.0f + i * 3.0f, 2, 3, 12, c);
      }
      break;
    case Pictogram::Grid:
      p.Width(1);
      // Lines fall at 2, 6, 10 and 14; these values are exact in float, so the count does not
      // depend on rounding.
      for (float v = 2; v < 15; v += 4) p.Line(v, 1, v, 15), p.Line(1, v, 15, v);
      break;
    case Pictogram::Layers:
      p.Poly({{8, 2}, {15, 5}, {8, 8}, {1, 5}});
      p.Lines({{1, 8}, {8, 11}, {15, 8}}), p.Lines({{1, 11}, {8, 14}, {15, 11}});
      break;
    case Pictogram::List:
      // Three rows, at 3, 7 and 11, each with its bullet centred on the line.
      for (float y = 3; y < 14; y += 4) p.FillBox(1.5f, y - 1, 2, 2), p.Line(5, y, 14.5f, y);
      break;
    case Pictogram::Lock:
      p.FillBox(3, 7, 10, 8);
      // The arc's centre lies on the top edge of the body, so its upper half stands on the body as
      // the shackle.
      p.Arc(8, 7, 3.5f, 180, 180);
      break;
    case Pictogram::Logo:
      p.FillPoly({{1, 12}, {4, 8}, {7, 11}, {10, 6}, {15, 12}});
      p.Width(1);
      p.Line(1, 14, 15, 14);
      break;
    case Pictogram::Marker:
      p.Disc(8, 6, 4.5f);
      // At y = 7.5 the disc is still about 4.24 wide on each side, a little more than the
      // triangle's 4, so the two merge into one shape.
      p.FillPoly({{4, 7.5f}, {12, 7.5f}, {8, 15}});
      // The white square has to come after the disc, which would otherwise cover it.
      p.FillBox(7, 4.5f, 2, 2, white);
      break;
    case Pictogram::OpenFolder:
      p.FillPoly({{1, 4}, {6, 4}, {7, 6}, {14, 6}, {14, 14}, {1, 14}});
      p.FillBox(3, 8, 10, 1, white);
      break;
    case Pictogram::Pan:
      p.Line(8, 1, 8, 15), p.Line(1, 8, 15, 8);
      // The shafts end half a unit short of the tips, so their ends stay under the heads.
      p.ArrowHead(8, 0.5f, 0, -1), p.ArrowHead(8, 15.5f, 0, 1), p.ArrowHead(0.5f, 8, -1, 0), p.ArrowHead(15.5f, 8, 1, 0);
      break;
    case Pictogram::PanH:
      p.Line(1, 8, 15, 8), p.ArrowHead(0.5f, 8, -1, 0), p.ArrowHead(15.5f, 8, 1, 0);
      break;
    case Pictogram::PanV:
      p.Line(8, 1, 8, 15), p.ArrowHead(8, 0.5f, 0, -1), p.ArrowHead(8, 15.5f, 0, 1);
      break;
    case Pictogram::Path:
      p.Lines({{1, 13}, {5, 5}, {10, 11}, {15, 3}});
      break;
    case Pictogram::PathEye:
      p.Lines({{1, 14}, {5, 10}, {10, 13}, {15, 9}});
      // From 200 the sweep of 140 ends at 340, which is symmetric about the top at 270.
      p.Arc(8, 8, 6, 200, 140), p.Disc(8, 5, 2);
      break;
    case Pictogram::Pencil:
      p.FillPoly({{2, 14}, {3, 10}, {11, 2}, {14, 5}, {6, 13}});
      p.Width(1);
      p.Line(2, 14, 4, 12);
      break;
    case Pictogram::Play:
      p.FillPoly({{4, 2}, {13, 8}, {4, 14}});
      break;
    case Pictogram::Points:
      for (auto [x, y] : std::vector<std::pair<float, float>>{{3, 4}, {8, 3}, {13, 5}, {5, 9}, {11, 10}, {3, 13}, {8, 13}, {13, 14}})
        p.FillBox(x - 1.5f, y - 1.5f, 3, 3);
      break;
    case Pictogram::PolyLine:
      p.Lines({{1, 12}, {5, 3}, {10, 9}, {15, 4}});
      // The corner list repeats the points of the line above; change both together.
      for (auto [x, y] : std::vector<std::pair<float, float>>{{1, 12}, {5, 3}, {10, 9}, {15, 4}}) p.FillBox(x - 1, y - 1, 2.5f, 2.5f);
      break;
    case Pictogram::Polygon:
      p.Poly({{2, 5}, {8, 1.5f}, {14.5f, 6}, {12, 14.5f}, {4, 13}});
      break;
    case Pictogram::PolygonMinus:
      p.Poly({{1, 4}, {7, 1.5f}, {12, 5}, {10, 11}, {3, 10}});
      p.FillBox(8, 12, 8, 3, 0xFFC00000);
      break;
    case Pictogram::PolygonPlus:
      p.Poly({{1, 4}, {7, 1.5f}, {12, 5}, {10, 11}, {3, 10}});
      // Both bars are centred on (12, 13.5), which makes the plus; they keep their green whatever
      // `colour` is.
      p.FillBox(8, 12, 8, 3, 0xFF008000), p.FillBox(10.5f, 9.5f, 3, 8, 0xFF008000);
      break;
    case Pictogram::RangeBearing:
      // The quarter arc runs from straight up (270) to the right, around the corner (2, 14) where
      // both lines start.
      p.Arc(2, 14, 10, 270, 90);
      p.Line(2, 14, 13, 3), p.Line(2, 14, 2, 2);
      break;
    case Pictogram::Redo:
      // The arc spans x = 3 to 13. Undo draws the same arc and differs just in having its head at
      // the left end.
      p.Arc(8, 10, 5, 180, 180), p.ArrowHead(13, 12.5f, 0, 1);
      break;
    case Pictogram::Region:
      p.Dashed(true);
      p.Poly({{2, 3}, {13, 2}, {14, 13}, {4, 14}});
      break;
    case Pictogram::Resize:
      p.Box(1.5f, 5.5f, 9, 9);
      p.Line(7, 9, 14, 2), p.ArrowHead(14.5f, 1.5f, 0.7f, -0.7f);
      break;
    case Pictogram::Rotate:
      // The arc runs from 30 to 330 degrees, leaving a gap on the right; the head sits near the 30
      // degree end.
      p.Arc(8, 8, 5.5f, 30, 300), p.ArrowHead(13, 11.5f, 0.2f, 1);
      break;
    case Pictogram::Ruler:
      p.Poly({{1, 11}, {11, 1}, {15, 5}, {5, 15}});
      p.Width(1);
      // Each mark starts on the edge from (1, 11) to (11, 1), where x + y = 12, and runs straight
      // inwards.
      p.Line(4, 8, 6, 10), p.Line(7, 5, 9, 7), p.Line(10, 2, 12, 4);
      break;
    case Pictogram::Sheet:
      p.Poly({{3, 1.5f}, {10, 1.5f}, {13.5f, 5}, {13.5f, 14.5f}, {3, 14.5f}});
      p.Width(1);
      p.Line(5, 7, 11.5f, 7), p.Line(5, 10, 11.5f, 10), p.Line(5, 12.5f, 11.5f, 12.5f);
      break;
    case Pictogram::Solid:
      p.FillPoly({{8, 1.5f}, {15, 14}, {1, 14}});
      break;
    case Pictogram::StepBackward:
      p.Triangle(11, -1);
      break;
    case Pictogram::StepForward:
      p.Triangle(5, 1);
      break;
    case Pictogram::Stop:
      p.FillBox(3, 3, 10, 10);
      break;
    case Pictogram::Sun:
      // The disc ends 3.5 from the centre and the upright rays start at 5, a gap that sets the sun
      // apart from the gear.
      p.Disc(8, 8, 3.5f);
      p.Line(8, 0.5f, 8, 3), p.Line(8, 13, 8, 15.5f), p.Line(0.5f, 8, 3, 8), p.Line(13, 8, 15.5f, 8);
      p.Line(2.5f, 2.5f, 4, 4), p.Line(12, 12, 13.5f, 13.5f), p.Line(13.5f, 2.5f, 12, 4), p.Line(2.5f, 13.5f, 4, 12);
      break;
    case Pictogram::Swatch:
      p.FillBox(2, 2, 12, 12);
      // The frame is made of filled strips because the pen would draw it in the swatch's own
      // colour.
      p.FillBox(1, 1, 14, 1, black), p.FillBox(1, 14, 14, 1, black), p.FillBox(1, 1, 1, 14, black), p.FillBox(14, 1, 1, 14, black);
      break;
    case Pictogram::ToBegin:
      p.FillBox(2, 3, 2, 10), p.Triangle(11, -1);
      break;
    case Pictogram::ToEnd:
      p.Triangle(5, 1), p.FillBox(12, 3, 2, 10);
      break;
    case Pictogram::Undo:
      p.Arc(8, 10, 5, 180, 180), p.ArrowHead(3, 12.5f, 0, 1);
      break;
    case Pictogram::Wireframe:
      p.Width(1);
      // The inner lines join the midpoints of the sides: (1 + 8) / 2 = 4.5 and (14 + 2) / 2 = 8 on
      // the left.
      p.Poly({{1, 14}, {8, 2}, {15, 14}}), p.Line(4.5f, 8, 11.5f, 8), p.Line(4.5f, 8, 8, 14), p.Line(11.5f, 8, 8, 14);
      p.Line(1, 14, 15, 14);
      break;
    case Pictogram::ZoomExtents:
      p.Magnifier();
      p.Width(1);
      p.Box(4, 4, 5, 5);
      break;
    case Pictogram::ZoomIn:
      p.Magnifier();
      p.Line(4, 6.5f, 9, 6.5f), p.Line(6.5f, 4, 6.5f, 9);
      break;
    case Pictogram::ZoomOut:
      p.Magnifier();
      p.Line(4, 6.5f, 9, 6.5f);
      break;
    case Pictogram::Arrow:
      p.FillPoly({{1, 1}, {1, 13}, {4.5f, 10}, {7, 15}, {9, 14}, {6.5f, 9}, {11, 9}});
      break;
    case Pictogram::Hand:
      p.FillBox(4, 7, 9, 7);
      // Four fingers, at 4, 6.5, 9 and 11.5; they reach down to y = 8 and so overlap the palm,
      // which starts at 7.
      for (float x = 4; x < 13; x += 2.5f) p.FillBox(x, 2, 1.8f, 6);
      p.FillPoly({{4, 10}, {1, 7}, {2, 6}, {4, 8}});
      break;
  }
}

CImage PictogramImage(Pictogram pictogram, ARGB colour, int size) {
  CImage image(size, size);
  PaintPictogram(image, pictogram, colour);
  return image;
}

void DrawIconOnBitmap(ImageProcessing::CBitmap32& bitmap, const CImage& icon) {
  const int w = std::min(bitmap.Width(), icon.Width()), h = std::min(bitmap.Height(), icon.Height());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The bitmap holds straight colours, so the icon's premultiplied pixel has to be converted
      // back first.
      const ARGB c = icon.GetStraight(x, y);
      // No blending: a mix of icon and background would no longer equal the mask colour and would
      // show as a fringe in an image list.
      if (AlphaOf(c) < 128) continue;
      bitmap.At(x, y) = {BlueOf(c), GreenOf(c), RedOf(c), 255};
    }
  }
}

ImageProcessing::CBitmap32 PictogramBitmap(Pictogram pictogram, ARGB colour, SIZE size, COLORREF background) {
  ImageProcessing::CBitmap32 bitmap(size.cx, size.cy);
  // Negative sizes end here too, as the constructor leaves them 0 x 0, so the product below is
  // taken from positive sizes.
  if (bitmap.IsNull()) return bitmap;
  const ImageProcessing::RGBA bg{GetBValue(background), GetGValue(background), GetRValue(background), 0};
  std::fill(bitmap.Pixels(), bitmap.Pixels() + static_cast<std::size_t>(size.cx) * size.cy, bg);
  // Painting goes to a separate image, so untouched pixels can be told apart by their alpha and
  // the background survives exactly.
  CImage image(size.cx, size.cy);
  PaintPictogram(image, pictogram, colour);
  DrawIconOnBitmap(bitmap, image);
  return bitmap;
}

}  // namespace Vyk::Resource
