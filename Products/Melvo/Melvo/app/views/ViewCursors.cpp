#include "ViewCursors.h"

#include <cmath>
#include <vector>

namespace Vyk::Views {

namespace {

constexpr int kSize = 32, kCentre = 15;
constexpr uint32_t kBlack = 0xFF000000, kWhite = 0xFFFFFFFF;

// The pixels of the figure (before the outline).
std::vector<Canvas::POINT> Figure(int id) {
  std::vector<Canvas::POINT> pixels;
  // The cross: 11 pixels each way, a gap of 2 around the centre.
  for (int d = 3; d <= 11; ++d)
    for (int sign : {-1, 1}) {
      pixels.push_back({kCentre + sign * d, kCentre});
      pixels.push_back({kCentre, kCentre + sign * d});
    }
  pixels.push_back({kCentre, kCentre});
  if (id == kCursorGrid) {
    // A cell square of 5 x 5 around the centre, at distance 2.
    for (int d = -2; d <= 2; ++d) {
      pixels.push_back({kCentre + d, kCentre - 2});
      pixels.push_back({kCentre + d, kCentre + 2});
      pixels.push_back({kCentre - 2, kCentre + d});
      pixels.push_back({kCentre + 2, kCentre + d});
    }
  } else if (id == kCursorSelect) {
    // The top-left corner of a rectangle below and right of the cross.
    for (int d = 0; d <= 8; ++d) {
      pixels.push_back({kCentre + 5 + d, kCentre + 5});
      pixels.push_back({kCentre + 5, kCentre + 5 + d});
    }
  } else if (id == kCursorRecentre) {
    // A circle of radius 7.
    for (int step = 0; step < 96; ++step) {
      const double a = step * 2 * 3.14159265358979323846 / 96;
      pixels.push_back({kCentre + static_cast<int>(std::lround(7 * std::cos(a))),
                        kCentre + static_cast<int>(std::lround(7 * std::sin(a)))});
    }
  }
  return pixels;
}

}  // namespace

Canvas::CImage PaintViewCursor(int id, Canvas::POINT& hotSpot) {
  if (id != kCursorGrid && id != kCursorSelect && id != kCursorRecentre) return Canvas::CImage();
  Canvas::CImage image(kSize, kSize);
  image.Clear(0x00000000);
  const std::vector<Canvas::POINT> figure = Figure(id);
  for (const auto& p : figure)
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) image.SetPixel(p.x + dx, p.y + dy, kWhite);
  for (const auto& p : figure) image.SetPixel(p.x, p.y, kBlack);
  hotSpot = {kCentre, kCentre};
  return image;
}

}  // namespace Vyk::Views
