/*
 * Turns the text instructions of a presentation into halo text at positions clear of earlier
 * labels. Render filters the instructions and hands each to a routine for points, lines or areas
 * by the feature's dynamic type. Those routines pick an anchor, get the text's turned box from
 * BoxOf, test it with Overlaps, record it with Place and then draw. The placed boxes are shared by
 * all three and only grow, so the label that comes first keeps its spot. The Label functions
 * supply the geometry underneath.
 */
#include "LabelRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Features.h"

namespace Vyk {

namespace {

constexpr uint32_t kSOUNDG = 129;
constexpr uint32_t kNAVLNE = 85;
constexpr int kORIENT = 117;
constexpr double kDegreesPerRadian = 57.29578;

// Zero when the three points are in line, otherwise signed by the side of o-a on which b lies: o =
// (0,0), a = (4,0), b = (0,3) gives 12. The products are 64-bit because two differences of 50000
// already multiply to 2.5 billion, beyond int32_t.
int64_t Cross(DevicePoint o, DevicePoint a, DevicePoint b) {
  return int64_t(a.x - o.x) * (b.y - o.y) - int64_t(a.y - o.y) * (b.x - o.x);
}

Ring AsRing(const LabelBox& box) { return Ring(box.begin(), box.end()); }

FontFamilyIndex FamilyOf(const CTextInstruction& text) { return static_cast<FontFamilyIndex>(text.flags & 3); }
FontStyle StyleOf(const CTextInstruction& text) { return static_cast<FontStyle>((text.flags >> 2) & 3); }

double Distance(DevicePoint a, DevicePoint b) { return std::hypot(double(a.x) - b.x, double(a.y) - b.y); }

}  // namespace

namespace Label {

// A zero cross product alone would accept the whole infinite line, so the coordinate limits cut it
// to the segment. When a equals b, only that one point passes.
bool PointOnSegment(DevicePoint p, DevicePoint a, DevicePoint b) {
  return Cross(a, b, p) == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y);
}

bool PointInPolygon(DevicePoint point, const Ring& ring, bool boundaryResult) {
  if (ring.size() < 3) return false;
  bool inside = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    if (PointOnSegment(point, ring[j], ring[i])) return boundaryResult;
    const DevicePoint a = ring[j], b = ring[i];
    // Half-open in y, so a ray through a vertex is not counted for both sides it passes between,
    // and level sides never reach the division.
    if ((a.y > point.y) != (b.y > point.y)) {
      const double x = a.x + double(point.y - a.y) * (b.x - a.x) / double(b.y - a.y);
      if (point.x < x) inside = !inside;
    }
  }
  return inside;
}

SegmentMeeting SegmentsIntersect(DevicePoint a1, DevicePoint a2, DevicePoint b1, DevicePoint b2) {
  const int64_t d1 = Cross(b1, b2, a1), d2 = Cross(b1, b2, a2), d3 = Cross(a1, a2, b1), d4 = Cross(a1, a2, b2);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return SegmentsCross;
  if (PointOnSegment(a1, b1, b2) || PointOnSegment(a2, b1, b2) || PointOnSegment(b1, a1, a2) || PointOnSegment(b2, a1, a2))
    return SegmentsTouch;
  return SegmentsApart;
}

bool PolygonsOverlap(const Ring& a, const Ring& b, bool touching) {
  // Convex rings overlap unless some side of either separates them (separating axes): boxes
  // that only touch are apart unless touching counts, and equal boxes overlap.
  if (a.size() < 3 || b.size() < 3) return false;
  for (const Ring* ring : {&a, &b}) {
    for (std::size_t i = 0; i < ring->size(); ++i) {
      const DevicePoint p = (*ring)[i], q = (*ring)[(i + 1) % ring->size()];
      const double nx = -(double(q.y) - p.y), ny = double(q.x) - p.x;
      // A repeated vertex gives a side without a normal. Every projection on it would be 0, which
      // the test below would take for a gap when touching is false.
      if (nx == 0.0 && ny == 0.0) continue;
      double minA = 0, maxA = 0, minB = 0, maxB = 0;
      for (std::size_t k = 0; k < a.size(); ++k) {
        const double v = nx * a[k].x + ny * a[k].y;
        minA = k == 0 ? v : std::min(minA, v);
        maxA = k == 0 ? v : std::max(maxA, v);
      }
      for (std::size_t k = 0; k < b.size(); ++k) {
        const double v = nx * b[k].x + ny * b[k].y;
        minB = k == 0 ? v : std::min(minB, v);
        maxB = k == 0 ? v : std::max(maxB, v);
      }
      // One axis with a gap proves the rings apart. The normals stay unscaled because only the
      // order of the projections matters. Spans 0 to 100 and 100 to 200 are apart unless touching
      // is set.
      if (touching ? (maxA < minB || maxB < minA) : (maxA <= minB || maxB <= minA)) return false;
    }
  }
  return true;
}

void TranslatePolygon(Ring& ring, DevicePoint by) {
  for (auto& p : ring) p = {p.x + by.x, p.y + by.y};
}

void RotatePolygon(Ring& ring, double sine, double cosine) {
  // The braces build the whole new point from the old one before it is assigned, so the second
  // term still reads the unturned p.x. Sine 1 and cosine 0 take (10,0) to (0,10).
  for (auto& p : ring) p = {ToDevice(p.x * cosine - p.y * sine), ToDevice(p.x * sine + p.y * cosine)};
}

std::array<int32_t, 4> PolygonBounds(const Ring& ring) {
  if (ring.empty()) return {0, 0, 0, 0};
  std::array<int32_t, 4> bounds{ring[0].x, ring[0].y, ring[0].x, ring[0].y};
  for (const auto& p : ring) {
    bounds[0] = std::min(bounds[0], p.x);
    bounds[1] = std::min(bounds[1], p.y);
    bounds[2] = std::max(bounds[2], p.x);
    bounds[3] = std::max(bounds[3], p.y);
  }
  return bounds;
}

Ring ConvexHull(const Ring& ring) {
  Ring points = ring;
  std::sort(points.begin(), points.end(), [](DevicePoint a, DevicePoint b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  points.erase(std::unique(points.begin(), points.end()), points.end());
  if (points.size() < 3) return points;
  // Holds two chains, one built left to right and one built back. Points that do not turn strictly
  // are popped, so points in the middle of a straight side drop out.
  Ring hull(2 * points.size());
  std::size_t k = 0;
  for (const auto& p : points) {
    while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
    hull[k++] = p;
  }
  // The limit in lower keeps the return pass from popping points of the finished first chain. The
  // decrement in the condition makes it start at the last point but one, and it ends on the first
  // point again, which the resize below removes.
  for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  hull.resize(k - 1);
  return hull;
}

double MinimumWidthDirection(const Ring& hull) {
  double best = -1.0;
  double direction = 0.0;
  for (std::size_t i = 0; i < hull.size(); ++i) {
    const DevicePoint a = hull[i], b = hull[(i + 1) % hull.size()];
    const double length = Distance(a, b);
    if (length == 0.0) continue;
    double width = 0.0;
    // The width across a side is the largest distance of a hull point from that side's line. A 40
    // by 10 rectangle gives 10 for a long side and 40 for a short one, so the long side sets the
    // direction.
    for (const auto& p : hull) width = std::max(width, std::fabs(double(Cross(a, b, p))) / length);
    if (best < 0.0 || width < best) {
      best = width;
      direction = std::atan2(double(b.y - a.y), double(b.x - a.x));
    }
  }
  return direction;
}

Ring ThinRing(const Ring& ring, double minimum) {
  if (ring.size() < 2) return {};
  // Distances run from the last kept point, so short steps add up. On a straight line with minimum
  // 5, points at 0, 3, 6, 8 and 10 leave 0, 6 and 10; the last stays although it is only 4 away.
  Ring thinned{ring.front()};
  for (std::size_t i = 1; i + 1 < ring.size(); ++i)
    if (Distance(ring[i], thinned.back()) >= minimum) thinned.push_back(ring[i]);
  thinned.push_back(ring.back());
  return thinned;
}

// Half turns keep the text on the same line but stop it from standing upside down: 135 becomes
// -45, while 90 stays as it is.
double Upright(double degrees) {
  while (degrees > 90.0) degrees -= 180.0;
  while (degrees < -90.0) degrees += 180.0;
  return degrees;
}

}  // namespace Label

DevicePoint CLabelRenderer::Offset(const CTextInstruction& text) const {
  const double ppmm = m_canvas->GetPixelsPerMillimetre();
  return {ToDevice(text.xOffset * ppmm), ToDevice(text.yOffset * ppmm)};
}

LabelBox CLabelRenderer::BoxOf(const CTextInstruction& text, DevicePoint at, double angleDegrees) {
  const auto key = std::make_tuple(text.text, int(FamilyOf(text)), int(StyleOf(text)), int(text.bodySize));
  auto cached = m_sizes.find(key);
  if (cached == m_sizes.end())
    cached = m_sizes.emplace(key, m_canvas->MeasureText(text.text, FamilyOf(text), StyleOf(text), text.bodySize)).first;
  const TextSize size = cached->second;
  const TextJustification justification = text.Justification();
  // Justification counts columns within rows: 4 is column 1 and row 1, so a 40 by 10 text shifts
  // by -20 + 2 = -18 and by -5. Values from 9 up still pick a column but use row 0.
  const int32_t column = static_cast<int32_t>(justification % 3);
  const int32_t row = justification < 9 ? static_cast<int32_t>(justification / 3) : 0;
  const int32_t shiftX = (column == 1 ? -size.width / 2 : column == 2 ? -size.width : 0) + 2;
  const int32_t shiftY = row == 1 ? -size.height / 2 : row == 2 ? -size.height : 0;
  const DevicePoint offset = Offset(text);
  Ring ring{{0, 0}, {size.width, 0}, {size.width, size.height}, {0, size.height}};
  Label::TranslatePolygon(ring, {shiftX + offset.x, shiftY + offset.y});
  const double radians = angleDegrees / kDegreesPerRadian;
  // The turn is about the origin, so the shifts for justification and offset come before it and
  // the position after it; otherwise the position itself would be turned too.
  Label::RotatePolygon(ring, std::sin(radians), std::cos(radians));
  Label::TranslatePolygon(ring, at);
  return {ring[0], ring[1], ring[2], ring[3]};
}

// The two lists run in parallel and Overlaps reads them by one index, so a box must always be
// added together with its bounds.
void CLabelRenderer::Place(const LabelBox& box) {
  m_placed.push_back(box);
  m_placedBounds.push_back(Label::PolygonBounds(AsRing(box)));
}

bool CLabelRenderer::Overlaps(const LabelBox& box) const {
  const Ring ring = AsRing(box);
  const auto bounds = Label::PolygonBounds(ring);
  for (std::size_t i = 0; i < m_placed.size(); ++i) {
    const auto& other = m_placedBounds[i];
    // Boxes whose bounds do not share interior cannot overlap.
    if (bounds[2] <= other[0] || other[2] <= bounds[0] || bounds[3] <= other[1] || other[3] <= bounds[1]) continue;
    if (Label::PolygonsOverlap(ring, AsRing(m_placed[i]), false)) return true;
  }
  return false;
}

void CLabelRenderer::DrawHaloText(CCanvasBase& canvas, DevicePoint at, const CTextInstruction& text) {
  const int halo = canvas.GetColorIndex("DEPDW");
  // The halo copies go first so that the text in its own colour covers them.
  for (const DevicePoint d : {DevicePoint{0, 1}, DevicePoint{0, -1}, DevicePoint{1, 0}, DevicePoint{-1, 0}})
    canvas.DrawText({at.x + d.x, at.y + d.y}, text.text, FamilyOf(text), StyleOf(text), text.bodySize, halo,
                    text.Justification(), text.alpha);
  canvas.DrawText(at, text.text, FamilyOf(text), StyleOf(text), text.bodySize, text.colour, text.Justification(), text.alpha);
}

void CLabelRenderer::DrawHaloRotatedText(CCanvasBase& canvas, DevicePoint at, float angle, const CTextInstruction& text) {
  const int halo = canvas.GetColorIndex("DEPDW");
  for (const DevicePoint d : {DevicePoint{0, 1}, DevicePoint{0, -1}, DevicePoint{1, 0}, DevicePoint{-1, 0}})
    canvas.DrawRotatedText({at.x + d.x, at.y + d.y}, angle, text.text, FamilyOf(text), StyleOf(text), text.bodySize, halo,
                           text.Justification(), text.alpha);
  canvas.DrawRotatedText(at, angle, text.text, FamilyOf(text), StyleOf(text), text.bodySize, text.colour,
                         text.Justification(), text.alpha);
}

void CLabelRenderer::Render(const CPresentation& presentation) {
  if (presentation.edge || !presentation.feature || !m_context) return;
  for (const auto& instruction : presentation.instructions) {
    const auto* text = std::get_if<CTextInstruction>(&instruction.Get());
    if (!text || m_HiddenTextGroups.count(static_cast<uint16_t>(text->textGroup))) continue;
    if (const auto* point = dynamic_cast<const S57::CPoint*>(presentation.feature)) {
      if (point->objectClass != kSOUNDG) LabelPoint(*text, *point);
    } else if (const auto* line = dynamic_cast<const S57::CLine*>(presentation.feature)) {
      LabelLine(*text, *line, presentation.displayPriority);
    } else if (const auto* area = dynamic_cast<const S57::CArea*>(presentation.feature)) {
      LabelArea(*text, *area);
    }
  }
}

void CLabelRenderer::LabelPoint(const CTextInstruction& text, const S57::CPoint& point) {
  if (!point.node) return;
  const auto it = m_context->isolatedNodes.find(point.node);
  if (it == m_context->isolatedNodes.end()) return;
  const DevicePoint at{ToDevice(it->second.x), ToDevice(it->second.y)};
  const LabelBox box = BoxOf(text, at, m_context->rotation * kDegreesPerRadian);
  // A point label has a single possible position, so it is dropped when that is taken.
  if (Overlaps(box)) return;
  Place(box);
  const DevicePoint offset = Offset(text);
  DrawHaloText(*m_canvas, {at.x + offset.x, at.y + offset.y}, text);
}

void CLabelRenderer::LabelLine(const CTextInstruction& text, const S57::CLine& line, int16_t priority) {
  for (const auto& polyline : LinePolylines(line, priority)) {
    const auto points = ToDevicePoints(polyline);
    if (points.empty()) continue;
    const double length = PolylineLength(points);
    // Lines shorter than 2 millimetres get no label: at 4 pixels per millimetre that is anything
    // under 8 pixels. A polyline of one point has no length to judge and is let through.
    if (points.size() > 1 && length / m_canvas->GetPixelsPerMillimetre() < 2.0) continue;
    double angle = 0.0;
    if (line.objectClass == kNAVLNE) {
      double orientation = 0.0;
      if (const auto found = line.attributes.find(kORIENT); found != line.attributes.end()) {
        if (const auto* value = std::get_if<float>(&found->second)) orientation = *value;
        if (const auto* value = std::get_if<int32_t>(&found->second)) orientation = *value;
      }
      // Orientation stays 0 unless the attribute holds a float or an int32_t. Rotation 0 and
      // orientation 45 give 135, which Upright turns into -45.
      angle = Label::Upright(m_rotation + 90.0 + orientation);
    }
    // Positions in hundredths of the length, so that 0.45 is 0.45: 50, 60, 45, 65, 40, 70, 35.
    int position = 50, step = 10;
    bool found = false;
    DevicePoint at;
    while (position >= 30 && position <= 70) {
      at = PointAlongPolyline(points, position / 100.0);
      if (!Overlaps(BoxOf(text, at, angle))) {
        found = true;
        break;
      }
      position += step;
      step = step > 0 ? -(step + 5) : -(step - 5);
    }
    if (!found) continue;
    if (text.spacing & 0x80) {
      // The direction of the segment at the chosen position.
      const double target = length * (position / 100.0);
      double running = 0.0;
      // The last segment is the fallback if running never exceeds target. For (0,0), (60,0),
      // (60,40) and position 70, target is 70; running reaches 60, then 100, so segment 1 is
      // chosen.
      std::size_t segment = points.size() > 1 ? points.size() - 2 : 0;
      for (std::size_t i = 1; i < points.size(); ++i) {
        running += Distance(points[i - 1], points[i]);
        if (running > target) {
          segment = i - 1;
          break;
        }
      }
      if (points.size() > 1)
        angle = Label::Upright(std::atan2(double(points[segment + 1].y - points[segment].y),
                                          double(points[segment + 1].x - points[segment].x)) *
                               kDegreesPerRadian);
    }
    Place(BoxOf(text, at, angle));
    const DevicePoint offset = Offset(text);
    const DevicePoint drawAt{at.x + offset.x, at.y + offset.y};
    if (angle == 0.0)
      DrawHaloText(*m_canvas, drawAt, text);
    else
      DrawHaloRotatedText(*m_canvas, drawAt, static_cast<float>(angle), text);
  }
}

void CLabelRenderer::LabelArea(const CTextInstruction& text, const S57::CArea& area) {
  for (const auto& polygon : AreaPolygons(area)) {
    if (polygon.empty()) continue;
    RingList rings;
    for (const auto& ring : polygon) rings.push_back(Label::ThinRing(ring, 5.0));
    const Ring& outer = rings.front();
    if (outer.size() < 3) continue;
    double angle = 0.0;
    if (text.spacing & 0x80)
      angle = Label::Upright(m_rotation + Label::MinimumWidthDirection(Label::ConvexHull(outer)) * kDegreesPerRadian);
    const auto bounds = Label::PolygonBounds(outer);
    DevicePoint anchor{ToDevice((double(bounds[0]) + bounds[2]) / 2), ToDevice((double(bounds[1]) + bounds[3]) / 2)};
    auto inside = [&]() {
      // A point on the outer edge counts as inside and one on a hole's edge as outside the hole,
      // so both are accepted as anchors.
      if (!Label::PointInPolygon(anchor, outer, true)) return false;
      for (std::size_t h = 1; h < rings.size(); ++h)
        if (Label::PointInPolygon(anchor, rings[h], false)) return false;
      return true;
    };
    std::size_t vertex = 1;
    int moves = 0;
    // Each call aims at the next outer vertex, wrapping around, so the anchor is pulled in
    // changing directions. From (0,0) toward (40,20), a fraction of 0.25 gives (10,5).
    auto moveToward = [&](double fraction) {
      const DevicePoint target = outer[vertex % outer.size()];
      ++vertex;
      ++moves;
      anchor = {ToDevice(anchor.x + (target.x - anchor.x) * fraction), ToDevice(anchor.y + (target.y - anchor.y) * fraction)};
    };
    while (!inside() && moves < 15) moveToward(0.5);
    // The centre of the bounds can lie outside a concave area or in a hole. If the halving moves
    // above have not brought it inside, the polygon goes without this label.
    if (!inside()) continue;
    bool placed = false;
    // The count of moves carries on from the search above, so both share one budget. If the inner
    // loop gives up with the anchor still outside, moves has passed 31 and this loop ends too, so
    // an anchor that fails the inside test is never placed.
    while (moves <= 31) {
      if (!Overlaps(BoxOf(text, anchor, angle))) {
        placed = true;
        break;
      }
      moveToward(0.25);
      while (!inside() && moves <= 31) moveToward(0.5);
    }
    if (!placed) continue;
    Place(BoxOf(text, anchor, angle));
    if (angle == 0.0)
      DrawHaloText(*m_canvas, anchor, text);
    else
      DrawHaloRotatedText(*m_canvas, anchor, static_cast<float>(angle), text);
  }
}

}  // namespace Vyk
