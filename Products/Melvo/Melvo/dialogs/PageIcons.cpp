/*
 * Paints one small picture per option page straight into pixels, at whatever size is asked for.
 * PageIcon maps the kind to an index in IconPageKinds, so that an unknown kind lands on the first
 * entry, then passes a CPainter bound to the new image to that kind's paint function. The paint
 * functions work in 16-unit coordinates, and later calls overwrite earlier ones, so the order of
 * calls decides what lies on top. The same list fixes the order that PageIconIndex reports.
 */
#include "PageIcons.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "OptionPages.h"

namespace Vyk::OptionPages {
namespace {

// Paints on a 16-unit square scaled to the image; pictures stay inside 1..14.5, so a border of
// at least one pixel stays transparent.
class CPainter {
 public:
  CPainter(Canvas::CImage& image, int size) : m_image(image), m_scale(size / 16.0) {}

  // Fills the unit rectangle [x0, x1) x [y0, y1).
  void Fill(double x0, double y0, double x1, double y1, uint32_t argb) {
    // Both edges are floored and the far one is exclusive: at size 16, 5 to 6.5 covers pixel 5
    // only. The max keeps a rectangle thinner than a pixel from vanishing.
    const int px0 = P(x0), py0 = P(y0), px1 = std::max(P(x1), px0 + 1), py1 = std::max(P(y1), py0 + 1);
    for (int y = py0; y < py1; ++y)
      for (int x = px0; x < px1; ++x) m_image.SetStraight(x, y, argb);
  }
  // A line between unit points, as wide as the scale (one pixel at 16).
  void Line(double x0, double y0, double x1, double y1, uint32_t argb) {
    // Two samples per pixel along the longer axis leave no holes in the line. At least one step
    // keeps the division by steps valid when both ends coincide.
    const int steps = std::max(1, static_cast<int>(std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)) * m_scale * 2)));
    // The pen is a square growing right and down from the sample: 2 x 2 pixels at size 32.
    const int width = std::max(1, static_cast<int>(m_scale));
    for (int i = 0; i <= steps; ++i) {
      const double t = static_cast<double>(i) / steps;
      const int x = P(x0 + (x1 - x0) * t), y = P(y0 + (y1 - y0) * t);
      for (int dy = 0; dy < width; ++dy)
        for (int dx = 0; dx < width; ++dx) m_image.SetStraight(x + dx, y + dy, argb);
    }
  }
  // Lines include their end point, so the right and lower edges fall just outside a Fill with the
  // same corners: at size 16, Fill from 1 to 14.5 ends at pixel 13 and the frame uses pixel 14.
  void Frame(double x0, double y0, double x1, double y1, uint32_t argb) {
    Line(x0, y0, x1, y0, argb);
    Line(x1, y0, x1, y1, argb);
    Line(x1, y1, x0, y1, argb);
    Line(x0, y1, x0, y0, argb);
  }

 private:
  int P(double unit) const { return static_cast<int>(std::floor(unit * m_scale)); }
  Canvas::CImage& m_image;
  double m_scale;
};

constexpr uint32_t kInk = 0xFF1F3A68, kWhite = 0xFFFFFFFF, kGrey = 0xFF8A8F99;

// Blue to red through green and yellow, t in 0..1.
uint32_t Ramp(double t) {
  t = std::clamp(t, 0.0, 1.0);
  const auto channel = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  // The halves of each channel must meet at t = 0.5, here at red 0.9, green 0.9 and blue 0.1, or
  // the ramp would show a jump.
  const double r = t < 0.5 ? 0.0 + 2 * t * 0.9 : 0.9 + (t - 0.5) * 0.2;
  const double g = t < 0.5 ? 0.3 + t * 1.2 : 0.9 - (t - 0.5) * 1.6;
  const double b = t < 0.5 ? 0.9 - t * 1.6 : 0.1;
  return 0xFF000000u | channel(r) << 16 | channel(g) << 8 | channel(b);
}

void PaintSoundingGrid(CPainter& p) {
  // Cells are 3 units wide at a pitch of 3.5. The index sum runs from 0 to 6, so the colour goes
  // from blue at the top left to red at the bottom right.
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) p.Fill(1 + i * 3.5, 1 + j * 3.5, 4 + i * 3.5, 4 + j * 3.5, Ramp((i + j) / 6.0));
  p.Frame(0.5, 0.5, 14.5, 14.5, kInk);
}

void PaintGridLines(CPainter& p) {
  p.Fill(1, 1, 14.5, 14.5, kWhite);
  // Five lines in each direction make four cells, as 4 x 3.375 = 13.5 spans 1 to 14.5. The frame
  // then covers the grey outer lines.
  for (int k = 0; k <= 4; ++k) {
    p.Line(1 + k * 3.375, 1, 1 + k * 3.375, 14.5, kGrey);
    p.Line(1, 1 + k * 3.375, 14.5, 1 + k * 3.375, kGrey);
  }
  p.Frame(1, 1, 14.5, 14.5, kInk);
}

void PaintLandscape(CPainter& p) {
  p.Fill(1, 2, 15, 9, 0xFF7EC8F0);
  p.Fill(1, 9, 15, 14, 0xFF3C9A3C);
  p.Fill(10, 3.5, 13, 6.5, 0xFFF5C518);
  p.Line(1, 11, 6, 7, 0xFF2E7D32);
  p.Line(6, 7, 10, 10, 0xFF2E7D32);
  p.Frame(1, 2, 15, 14, kInk);
}

void PaintPolyline(CPainter& p) {
  const double xs[] = {1.5, 5, 9, 14}, ys[] = {12, 4, 10, 3};
  for (int i = 0; i < 3; ++i) p.Line(xs[i], ys[i], xs[i + 1], ys[i + 1], 0xFFC62828);
  // The vertex squares come after the lines so that they cover the joints.
  for (int i = 0; i < 4; ++i) p.Fill(xs[i] - 1, ys[i] - 1, xs[i] + 1, ys[i] + 1, kInk);
}

void PaintSheets(CPainter& p) {
  // Painted from back to front: each nearer sheet hides part of the one behind, and only the front
  // one (k = 0) gets the dark outline.
  for (int k = 2; k >= 0; --k) {
    p.Fill(1 + k * 2, 5 - k * 2, 11 + k * 2, 15 - k * 2, kWhite);
    p.Frame(1 + k * 2, 5 - k * 2, 11 + k * 2, 15 - k * 2, k == 0 ? kInk : kGrey);
  }
  p.Line(3, 10, 9, 8, 0xFF1565C0);
}

void PaintSoundings(CPainter& p) {
  const double pts[][2] = {{2, 10}, {4, 6}, {6, 12}, {8, 4}, {9, 9}, {11, 13}, {12, 6}, {14, 10}, {5, 2.5}, {13, 2.5}};
  int i = 0;
  for (const auto& pt : pts) {
    // Colours follow the order in the list, not the position. Ten points give i / 9 the full range
    // 0 to 1, so adding a point means changing the divisor.
    p.Fill(pt[0] - 1, pt[1] - 1, pt[0] + 1, pt[1] + 1, Ramp(i / 9.0));
    ++i;
  }
}

void PaintColourBar(CPainter& p) {
  // Row k = 0 at the top gets 1.0 (red) and row k = 11 gets 0.0 (blue).
  for (int k = 0; k < 12; ++k) p.Fill(5, 2 + k, 11, 3 + k, Ramp(1.0 - k / 11.0));
  p.Frame(5, 2, 11, 14, kInk);
}

void PaintCube(CPainter& p) {
  p.Frame(2, 5, 11, 14, kInk);
  // The back face is the front one moved 3 units right and 3 up, and the joining lines connect
  // matching corners.
  p.Frame(5, 2, 14, 11, kGrey);
  p.Line(2, 5, 5, 2, kInk);
  p.Line(11, 5, 14, 2, kInk);
  p.Line(11, 14, 14, 11, kInk);
  p.Line(2, 14, 5, 11, kGrey);
}

void PaintSection(CPainter& p) {
  p.Frame(1, 1, 14.5, 14.5, kGrey);
  const double xs[] = {1, 4, 7, 10, 13, 14.5}, ys[] = {9, 11, 10, 12, 9, 10};
  for (int i = 0; i < 5; ++i) p.Line(xs[i], ys[i], xs[i + 1], ys[i + 1], 0xFF6D4C41);
  for (double x : {2.5, 5.5, 8.5, 11.5}) p.Fill(x - 0.75, 5, x + 0.75, 6.5, 0xFF1565C0);
}

}  // namespace

const std::vector<int>& IconPageKinds() {
  // Built on the first call and kept for the program's life, so the returned reference stays
  // valid. Reordering it changes the indices.
  static const std::vector<int> kinds = {kPageSgLayers, kPageGridOthers, kPageGeoTiff,   kPagePro,        kPageWdx,
                                         kPage3DPoints, kPageTpuColours, kPage3DOthers, kPageSliceOthers};
  return kinds;
}

int PageIconIndex(int kind) {
  const auto& kinds = IconPageKinds();
  const auto it = std::find(kinds.begin(), kinds.end(), kind);
  return it == kinds.end() ? 0 : static_cast<int>(it - kinds.begin());
}

Canvas::CImage PageIcon(int kind, int size) {
  Canvas::CImage image(size, size);
  CPainter p(image, size);
  switch (IconPageKinds()[static_cast<std::size_t>(PageIconIndex(kind))]) {
    case kPageSgLayers: PaintSoundingGrid(p); break;
    case kPageGridOthers: PaintGridLines(p); break;
    case kPageGeoTiff: PaintLandscape(p); break;
    case kPagePro: PaintPolyline(p); break;
    case kPageWdx: PaintSheets(p); break;
    case kPage3DPoints: PaintSoundings(p); break;
    case kPageTpuColours: PaintColourBar(p); break;
    case kPage3DOthers: PaintCube(p); break;
    case kPageSliceOthers: PaintSection(p); break;
    // Reached only if a kind is added to the list without a case here; nothing is painted then.
    default: break;
  }
  return image;
}

}  // namespace Vyk::OptionPages
