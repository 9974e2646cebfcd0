/*
 * Draws a latitude and longitude grid with edge labels, and a north arrow, over a chart.
 * DrawChartOverlays describes the viewport as a view and a painter; DrawGeographicGrid then
 * chooses a spacing, finds the world extent and walks the meridians and parallels. World points
 * hold longitude in x and latitude in y. Lines and labels both go through GridLinePieces, so a
 * label sits on the same clipped piece that was drawn.
 */
#include "GeographicGrid.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <climits>
#include <memory>

#include "PolylineClipping.h"
#include "RingGeometry.h"
#include "Viewport.h"

namespace Vyk::DisplayManagers {

namespace {

constexpr double kMinute = 1.0 / 60.0;

// Whole degrees, decimal minutes (rounded to 0.001, halves away from zero, carried into the
// degrees at 60) and the hemisphere letter of a value.
std::string DegreesMinutes(double value, char positive, char negative, int minuteWidth) {
  // The grid loops add up steps, so the equator may come out as a tiny negative value; within 1e-9
  // of zero it still takes the positive letter.
  const char hemisphere = value <= -1e-9 ? negative : positive;
  const double magnitude = std::abs(value);
  double degrees = std::floor(magnitude);
  // Rounding on whole thousandths lets the carry be exact: 12.9999999 gives 60000 thousandths,
  // which becomes 13 degrees and 0.000 minutes instead of 60.000.
  double thousandths = std::trunc((magnitude - degrees) * 60.0 / 0.001 + 0.5);
  if (thousandths >= 60000.0) {
    thousandths -= 60000.0;
    degrees += 1.0;
  }
  std::array<char, 32> minutes{};
  const auto written = std::to_chars(minutes.data(), minutes.data() + minutes.size(), thousandths * 0.001,
                                     std::chars_format::fixed, 3);
  std::string m(minutes.data(), written.ptr);
  // Width 6 pads longitude minutes to two whole digits, so 4.125 reads 07.500; width 5 leaves
  // latitude at 7.500.
  if (static_cast<int>(m.size()) < minuteWidth) m.insert(0, static_cast<std::size_t>(minuteWidth) - m.size(), '0');
  std::array<char, 32> whole{};
  const auto end = std::to_chars(whole.data(), whole.data() + whole.size(), static_cast<long long>(degrees));
  // The two escaped bytes are the degree sign in UTF-8.
  return std::string(whole.data(), end.ptr) + "\xC2\xB0 " + m + "' " + hemisphere;
}

Cad::Point Lerp(const Cad::Point& a, const Cad::Point& b, double t) { return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)}; }

}  // namespace

// Candidate spacings in degrees. ChooseGridSpacing takes the first that fits, so the list must
// stay in ascending order.
const std::array<double, 26>& GridSpacings() {
  static const std::array<double, 26> spacings = {
      0.00001 * kMinute, 0.00002 * kMinute, 0.00005 * kMinute, 0.0001 * kMinute, 0.0002 * kMinute, 0.0005 * kMinute,
      0.001 * kMinute,   0.002 * kMinute,   0.005 * kMinute,   0.01 * kMinute,   0.02 * kMinute,   0.05 * kMinute,
      0.1 * kMinute,     0.2 * kMinute,     0.5 * kMinute,     1 * kMinute,      2 * kMinute,      5 * kMinute,
      10 * kMinute,      30 * kMinute,      1.0,               2.0,              5.0,              10.0,
      15.0,              30.0};
  return spacings;
}

std::string LatitudeLabel(double latitude) { return DegreesMinutes(latitude, 'N', 'S', 5); }
std::string LongitudeLabel(double longitude) { return DegreesMinutes(longitude, 'E', 'W', 6); }

// Finds the smallest spacing whose step east of the centre is at least minimumSpacing millimetres
// on the device. At 8890 pixels per degree of longitude, 4 pixels per millimetre and a minimum of
// 20, half a minute gives 74 pixels or 18.5 mm and fails; one minute gives 148 pixels or 37 mm and
// is taken.
double ChooseGridSpacing(const sGridPainter& painter, const sGridView& view) {
  const double resolution = painter.canvas ? painter.canvas->GetPixelsPerMillimetre() : 1.0;
  const DevicePoint a{view.width / 2, view.height / 2};
  const auto& spacings = GridSpacings();
  for (std::size_t i = 0; i < spacings.size(); ++i) {
    const Cad::Point d = view.transform->Apply({view.centre.x + spacings[i], view.centre.y});
    const double dx = static_cast<double>(ToDevice(d.x)) - a.x, dy = static_cast<double>(ToDevice(d.y)) - a.y;
    const double distance = std::trunc(std::sqrt(dx * dx + dy * dy));
    // If even the finest spacing is wide enough, the view is zoomed in beyond the table; 0 tells
    // the caller to draw no grid.
    if (distance / resolution >= painter.minimumSpacing) return i == 0 ? 0.0 : spacings[i];
  }
  return spacings.back();
}

// Samples the line at eleven points, so a line that the transform bends is followed in ten chords,
// then clips it in device coordinates before rounding.
std::vector<std::vector<DevicePoint>> GridLinePieces(const sGridView& view, const Cad::Point& p0, const Cad::Point& p1) {
  std::vector<Cad::Point> line;
  line.reserve(11);
  for (int i = 0; i <= 10; ++i) line.push_back(view.transform->Apply(Lerp(p0, p1, i / 10.0)));
  std::vector<std::vector<Cad::Point>> clipped;
  Cad::ClipPolylineByAreaSet(line, view.clip, clipped);
  std::vector<std::vector<DevicePoint>> pieces;
  for (const auto& piece : clipped) {
    std::vector<DevicePoint> points;
    points.reserve(piece.size());
    for (const Cad::Point& p : piece) points.push_back({ToDevice(p.x), ToDevice(p.y)});
    std::vector<DevicePoint> thinned = CCanvasBase::ThinPoints(points, 10.0);
    CCanvasBase::MergeCollinear(thinned);
    // Callers take the first and last point of a piece as its two ends, so shorter remains are
    // dropped.
    if (thinned.size() >= 2) pieces.push_back(std::move(thinned));
  }
  return pieces;
}

void DrawGridLabels(const sGridPainter& painter, const sGridView& view, const Cad::Point& p0, const Cad::Point& p1,
                    const std::string& text, bool meridian) {
  CCanvasBase& canvas = *painter.canvas;
  const double resolution = canvas.GetPixelsPerMillimetre();
  // The caller passes meridians from south to north and parallels from west to east, so bits 4 and
  // 1 choose the south and north ends, bits 2 and 8 the west and east ends.
  const bool atStart = painter.sideMask & (meridian ? 4 : 2);
  const bool atEnd = painter.sideMask & (meridian ? 1 : 8);
  for (const auto& piece : GridLinePieces(view, p0, p1)) {
    double length = 0;
    for (std::size_t i = 1; i < piece.size(); ++i)
      length += std::hypot(static_cast<double>(piece[i].x) - piece[i - 1].x,
                           static_cast<double>(piece[i].y) - piece[i - 1].y);
    // A piece of 40 mm or less gets no label.
    if (length / resolution <= 40.0) continue;

    float angle = 0.0f;
    double ux = 0.0, uy = 0.0;
    const DevicePoint first = piece.front();
    for (std::size_t i = 1; i < piece.size(); ++i) {
      const double dx = static_cast<double>(piece[i].x) - first.x, dy = static_cast<double>(piece[i].y) - first.y;
      // Points too close to the start give an unreliable direction. The loop runs on, so the last
      // point far enough away decides, close to the overall direction of the piece.
      if (dx * dx + dy * dy >= 10.0 * resolution) {
        const double norm = std::sqrt(dx * dx + dy * dy);
        ux = dx / norm;
        uy = dy / norm;
        angle = std::atan2(static_cast<float>(dy), static_cast<float>(dx));
      }
    }
    const float halfPi = 1.5707964f, pi = 3.1415927f;
    bool flipped = false;
    // Turns text that would stand on its head by half a circle. The 0.001 settles vertical lines:
    // -90 degrees stays and +90 becomes -90, so both read upwards.
    if (angle + 0.001f < -halfPi) {
      angle += pi;
      flipped = true;
    } else if (angle + 0.001f > halfPi) {
      angle -= pi;
      flipped = true;
    }
    const double d = painter.labelOffset * resolution, h = painter.labelHeight * resolution;
    // Both offsets follow the line's own direction, not the turned text angle: step is the label
    // offset, move is one millimetre.
    const DevicePoint step{ToDevice(ux * d), ToDevice(uy * d)};
    const DevicePoint move{ToDevice(ux * resolution), ToDevice(uy * resolution)};
    const double c = std::cos(static_cast<double>(angle)), s = std::sin(static_cast<double>(angle));
    const auto inside = [&](const DevicePoint& q, double x, double y) {
      return Cad::PointInAreaSet({q.x + x * c - y * s, q.y + x * s + y * c}, view.clip, false);
    };
    const float degrees = angle * 57.29578f;
    const auto place = [&](DevicePoint q, double side, int direction, TextJustification justification) {
      // Two test points, one level with the anchor and one a label height off, must lie in the
      // clip area. Otherwise the anchor moves a millimetre inwards, and after nine misses the
      // label is left out.
      for (int attempt = 0; attempt < 9; ++attempt) {
        if (inside(q, side, 0.0) && inside(q, side, h)) {
          const DevicePoint at{ToDevice(static_cast<double>(q.x) + direction * step.x),
                               ToDevice(static_cast<double>(q.y) + direction * step.y)};
          canvas.DrawRotatedText(at, degrees, text, FontSerif, FontRegular, painter.labelSize, painter.labelColour,
                                 justification, painter.labelAlpha);
          return;
        }
        q = {ToDevice(static_cast<double>(q.x) + direction * move.x), ToDevice(static_cast<double>(q.y) + direction * move.y)};
      }
    };
    // Turned text runs against the line, so its right edge is anchored at the start to keep it
    // reaching inwards.
    if (atStart) place(piece.front(), -d, 1, flipped ? JustifyTopRight : JustifyTopLeft);
    if (atEnd) place(piece.back(), d, -1, flipped ? JustifyTopLeft : JustifyTopRight);
  }
}

void DrawGeographicGrid(const sGridPainter& painter, const sGridView& view) {
  if (!painter.canvas || !view.transform) return;
  const double s = ChooseGridSpacing(painter, view);
  if (s <= 0.0) return;

  // The extent: the device corners taken back to the world.
  const std::unique_ptr<C2DTransform> inverse = view.transform->Inverse();
  double west = 1e300, south = 1e300, east = -1e300, north = -1e300;
  for (const Cad::Point corner : {Cad::Point{0, 0}, Cad::Point{static_cast<double>(view.width), 0},
                                  Cad::Point{static_cast<double>(view.width), static_cast<double>(view.height)},
                                  Cad::Point{0, static_cast<double>(view.height)}}) {
    const Cad::Point w = inverse->Apply(corner);
    west = std::min(west, w.x), east = std::max(east, w.x);
    south = std::min(south, w.y), north = std::max(north, w.y);
  }
  if (!std::isfinite(west) || !std::isfinite(east) || !std::isfinite(south) || !std::isfinite(north)) return;
  bool crosses = false;
  // Corners on both sides of the 180th meridian look almost a world apart. With -170 and 170 the
  // width is 340, so the range becomes 170 to 190, the 20 degrees really in view.
  if (painter.antimeridian && west >= -360.0 && east <= 360.0 && south >= -90.0 && north <= 90.0 && east - west > 180.0) {
    crosses = true;
    const double oldWest = west;
    west = east;
    east = oldWest + 360.0;
  }
  // A view wider than the whole world still draws a bounded number of lines.
  if ((east - west) / s > 10000.0 || (north - south) / s > 10000.0) return;

  const auto drawLine = [&](Cad::Point p0, Cad::Point p1) {
    for (const auto& piece : GridLinePieces(view, p0, p1))
      painter.canvas->DrawPolyline(piece, painter.lineColour, painter.lineWidth, painter.lineAlpha);
  };
  // Starting at a multiple of the spacing ties the lines to the world and not to the view edge:
  // west 10.3 with spacing 0.5 starts at 10.0. The extra step at the end covers rounding in the
  // sum, and lines outside are clipped away.
  for (double x = std::floor(west / s) * s; x <= (std::ceil(east / s) + 1) * s; x += s) {
    drawLine({x, south}, {x, north});
    if (painter.labels) {
      // Just the label is wrapped; the line keeps its unwrapped position. A meridian at 190 is
      // labelled as 170 west.
      double lon = x;
      if (lon > 180.0) lon -= 360.0;
      if (lon < -180.0) lon += 360.0;
      DrawGridLabels(painter, view, {x, south}, {x, north}, LongitudeLabel(lon), true);
    }
  }
  for (double y = std::floor(south / s) * s; y <= (std::ceil(north / s) + 1) * s; y += s) {
    Cad::Point p0{west, y}, p1{east, y};
    // After the swap above, west exceeds east when the corners spanned more than 360 degrees; one
    // end then moves by a full turn, chosen by the side the centre is on.
    if (crosses && p0.x > p1.x) {
      if (view.centre.x > 0) p1.x += 360.0;
      else p0.x -= 360.0;
    }
    drawLine(p0, p1);
    if (painter.labels) DrawGridLabels(painter, view, p0, p1, LatitudeLabel(y), false);
  }
}

// The arrow turns against the view rotation, which arrives in degrees and is handed on in radians.
void DrawNorthArrow(CCanvasBase& canvas, const CPresentationLibrary& library, double viewRotationDegrees) {
  const int symbol = library.symbols.IndexOf("NORTHAR1");
  canvas.DrawRotatedSymbol({40, 40}, static_cast<float>(-viewRotationDegrees * 3.14159 / 180.0), symbol, 128);
}

void DrawChartOverlays(CCanvasBase& canvas, CViewport& viewport, int colour) {
  const sViewportState& state = viewport.GetState();
  // The viewport's size is clamped in 64 bits first, so a negative size becomes 0 and a huge one
  // does not wrap when narrowed.
  const auto width = static_cast<int32_t>(std::clamp<int64_t>(state.WidthPixels(), 0, INT32_MAX));
  const auto height = static_cast<int32_t>(std::clamp<int64_t>(state.HeightPixels(), 0, INT32_MAX));
  Impl::CViewport2DTransform transform(viewport);
  transform.SetRotation(-state.rotation * 3.14159 / 180.0);

  sGridView view;
  view.transform = &transform;
  view.width = width;
  view.height = height;
  view.centre = {state.centreLon, state.centreLat};
  // The clip area is the full viewport rectangle in device pixels, the coordinates in which
  // GridLinePieces clips.
  view.clip.rings.push_back({{{0, 0}, {static_cast<double>(width), 0},
                              {static_cast<double>(width), static_cast<double>(height)},
                              {0, static_cast<double>(height)}},
                             false});
  sGridPainter painter;
  painter.canvas = &canvas;
  painter.lineColour = painter.labelColour = colour;
  // A line width of 0.15 mm at the canvas resolution.
  painter.lineWidth = 0.15f * canvas.GetPixelsPerMillimetre();
  painter.labelSize = std::max(10.0f * 1.0f, 8.0f);
  DrawGeographicGrid(painter, view);
  // The symbol comes from the canvas's library; without one the grid is drawn and the arrow is
  // not.
  if (const CPresentationLibrary* library = canvas.Library()) DrawNorthArrow(canvas, *library, state.rotation);
}

}  // namespace Vyk::DisplayManagers
