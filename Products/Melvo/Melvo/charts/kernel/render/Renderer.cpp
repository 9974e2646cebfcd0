/*
 * Draws presentations on a canvas from edges and nodes already prepared in a render context.
 * Render picks a path by what the presentation holds: a bare edge, soundings, a point, a line or
 * an area. Lines are chained from the edge pieces whose entries the presentation's priority owns,
 * and areas are rebuilt as device polygons from the same pieces or, where the boundary is cut, by
 * intersecting the area with the clip area. Each path ends in a routine that draws one instruction
 * at a point, on a polyline or on a polygon. With merging on, vector symbols centred in areas are
 * held back, and Flush draws one for each group of touching areas.
 */
#include "Renderer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>

#include "AreaSetBoolean.h"
#include "FeatureGeometry.h"
#include "Features.h"
#include "RingGeometry.h"
#include "SoundingRenderer.h"

namespace Vyk {

namespace {

constexpr uint32_t kSOUNDG = 129;
constexpr uint32_t kDEPCNT = 43;
constexpr double kDegreesPerRadian = 57.29578;

// Every edge reference of a line, or of an area ring by ring.
std::vector<const S57::CFeatureEdge*> References(const S57::CLine& line) {
  std::vector<const S57::CFeatureEdge*> references;
  for (const auto& reference : line.edges) references.push_back(&reference);
  return references;
}

std::vector<const S57::CFeatureEdge*> References(const S57::CArea& area) {
  std::vector<const S57::CFeatureEdge*> references;
  // The breaks between rings are not kept. ChainEdges finds them again, because it starts a new
  // polyline wherever two neighbouring pieces do not meet.
  for (const auto& ring : area.rings)
    for (const auto& reference : ring) references.push_back(&reference);
  return references;
}

// One segment styles the whole line, while several are meant one for each edge. The callers use
// this to choose between chained polylines and drawing edge by edge.
bool HasMultiSegmentLine(const CPresentation& presentation) {
  for (const auto& instruction : presentation.instructions)
    if (const auto* line = std::get_if<CLineInstruction>(&instruction.Get()); line && line->segments.size() > 1) return true;
  return false;
}

bool HasLine(const CPresentation& presentation) {
  for (const auto& instruction : presentation.instructions)
    if (instruction.Kind() == InstructionLine) return true;
  return false;
}

// The attribute as a number of degrees; 0 when absent or not numeric.
double AttributeNumber(const S57::CFeature* feature, int32_t code) {
  if (!feature) return 0.0;
  const auto it = feature->attributes.find(code);
  if (it == feature->attributes.end()) return 0.0;
  if (const auto* value = std::get_if<int32_t>(&it->second)) return *value;
  if (const auto* value = std::get_if<float>(&it->second)) return *value;
  // A textual value also ends here, so a symbol turned by such an attribute gets no more than the
  // view's rotation.
  return 0.0;
}

Cad::Point ToPoint(DevicePoint p) { return {static_cast<double>(p.x), static_cast<double>(p.y)}; }

std::vector<Cad::Point> ToPoints(const Ring& ring) {
  std::vector<Cad::Point> points;
  points.reserve(ring.size());
  for (const auto& p : ring) points.push_back(ToPoint(p));
  return points;
}

// A piece in the direction of the reference.
void AppendPiece(std::vector<Cad::Point>& ring, const EdgePiece& piece, bool reversed) {
  auto add = [&](const Cad::Point& p) {
    // Neighbouring pieces share their joining point; dropping the repeat keeps zero-length steps
    // out of the chain.
    if (ring.empty() || !(ring.back() == p)) ring.push_back(p);
  };
  if (reversed)
    for (auto it = piece.points.rbegin(); it != piece.points.rend(); ++it) add(*it);
  else
    for (const auto& p : piece.points) add(p);
}

// Conversion to device coordinates can make neighbouring points equal, so repeats are dropped
// again here. The closing copy of the first point goes too, since rings are closed implicitly. A
// small ring may come out with fewer than three points, which callers must expect.
Ring DeviceRing(const std::vector<Cad::Point>& points) {
  Ring ring;
  ring.reserve(points.size());
  for (const auto& p : points) {
    const DevicePoint d{ToDevice(p.x), ToDevice(p.y)};
    if (ring.empty() || !(ring.back() == d)) ring.push_back(d);
  }
  while (ring.size() > 1 && ring.back() == ring.front()) ring.pop_back();
  return ring;
}

}  // namespace

// Sums the cross products of neighbouring points, the last paired with the first. The square
// (0,0), (10,0), (10,10), (0,10) gives 200 / 2 = 100, and the opposite direction gives -100. The
// products are formed as doubles because large device coordinates would overflow an int.
double SignedArea(const Ring& ring) {
  if (ring.size() < 3) return 0.0;
  double twice = 0.0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const DevicePoint& a = ring[i];
    const DevicePoint& b = ring[(i + 1) % ring.size()];
    twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return twice / 2.0;
}

// Needs a polygon whose outer ring has at least one point. It starts from the centre of the
// bounding box, which for a bent area or one with holes may lie outside, and then steps towards
// the outer ring's points in turn until the anchor is placed.
DevicePoint AreaAnchor(const RingList& polygon) {
  const Ring& outer = polygon.front();
  int32_t xMin = outer.front().x, xMax = xMin, yMin = outer.front().y, yMax = yMin;
  for (const auto& p : outer) {
    xMin = std::min(xMin, p.x);
    xMax = std::max(xMax, p.x);
    yMin = std::min(yMin, p.y);
    yMax = std::max(yMax, p.y);
  }
  DevicePoint anchor{ToDevice((double(xMin) + xMax) / 2.0), ToDevice((double(yMin) + yMax) / 2.0)};
  const auto outerPoints = ToPoints(outer);
  std::vector<std::vector<Cad::Point>> holes;
  for (std::size_t i = 1; i < polygon.size(); ++i) holes.push_back(ToPoints(polygon[i]));
  // Captures the anchor by reference, so each call tests the position after the latest move.
  auto placed = [&]() {
    if (!Cad::PointInRing(ToPoint(anchor), outerPoints, true)) return false;
    for (const auto& hole : holes)
      if (Cad::PointInRing(ToPoint(anchor), hole, false)) return false;
    return true;
  };
  // The step is the fraction 0.5 - d of the way to the target. It grows as d shrinks: 0.1 first,
  // then 0.14, then 0.176, always below one half. After 15 moves the last position is returned
  // whether it is placed or not.
  double d = 0.4;
  for (int move = 0; move < 15 && !placed(); ++move) {
    const DevicePoint& target = outer[static_cast<std::size_t>(move) % outer.size()];
    anchor.x = ToDevice(anchor.x + (target.x - anchor.x) * (0.5 - d));
    anchor.y = ToDevice(anchor.y + (target.y - anchor.y) * (0.5 - d));
    d *= 0.9;
  }
  return anchor;
}

// Leaves in drawnAt the highest priority among the presentations marked so far. The value is only
// ever raised, so the order in which presentations are marked does not matter.
void CEdgeOwnershipMarker::Mark(const CPresentation& presentation) {
  const auto raise = [&](const S57::EdgeRecord* edge) {
    const auto it = m_context->edges.find(edge);
    // The stored value is compared as a signed 16-bit number, so 65535 counts as -1 and lies below
    // priority 0. An edge without an entry in the context is passed over.
    if (it != m_context->edges.end() && presentation.displayPriority > static_cast<int16_t>(it->second.drawnAt))
      it->second.drawnAt = static_cast<uint16_t>(presentation.displayPriority);
  };
  if (presentation.edge) {
    raise(presentation.edge);
    return;
  }
  // A feature that draws no line lays no claim to its edges; otherwise it could take them from a
  // presentation that does.
  if (!presentation.feature || !HasLine(presentation)) return;
  if (const auto* line = dynamic_cast<const S57::CLine*>(presentation.feature)) {
    for (const auto& reference : line->edges) raise(reference.edge);
  } else if (const auto* area = dynamic_cast<const S57::CArea*>(presentation.feature)) {
    for (const auto& ring : area->rings)
      for (const auto& reference : ring) raise(reference.edge);
  }
}

double CRenderer::PolylineLength(PointList points) {
  double length = 0.0;
  // The coordinates become doubles before the subtraction, so distant points cannot overflow. An
  // empty list or a single point has length 0.
  for (std::size_t i = 1; i < points.size(); ++i)
    length += std::hypot(double(points[i].x) - points[i - 1].x, double(points[i].y) - points[i - 1].y);
  return length;
}

// Walks the segments until the wanted share of the length is reached. On (0,0), (10,0), (10,10)
// with fraction 0.75 the target is 15: the first segment ends at 10, the second is entered by
// half, and the result is (10,5).
DevicePoint CRenderer::PointAlongPolyline(PointList points, double fraction) {
  if (points.empty()) return {0, 0};
  const double target = PolylineLength(points) * fraction;
  double running = 0.0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const double dx = double(points[i].x) - points[i - 1].x;
    const double dy = double(points[i].y) - points[i - 1].y;
    const double length = std::hypot(dx, dy);
    // Repeated points make segments of length 0, which must be skipped because f divides by the
    // length.
    if (running + length >= target && length > 0.0) {
      const double f = (target - running) / length;
      return {ToDevice(points[i - 1].x + dx * f), ToDevice(points[i - 1].y + dy * f)};
    }
    running += length;
  }
  // Reached by a single point, by a line with no length, or when rounding leaves the sum just
  // short of the target.
  return points.back();
}

DevicePoint CRenderer::MeanPoint(DevicePoint sum, int count) {
  if (count <= 0) return {0, 0};
  // Integer division drops the fraction towards zero: a sum of (7,-7) over 2 gives (3,-3).
  return {sum.x / count, sum.y / count};
}

DevicePoint CRenderer::ScalePoint(DevicePoint point, double factor) {
  return {ToDevice(point.x * factor), ToDevice(point.y * factor)};
}

std::vector<std::vector<Cad::Point>> CRenderer::CutPolyline(const std::vector<Cad::Point>& polyline, const Cad::CAreaSet& area) {
  std::vector<std::vector<Cad::Point>> parts;
  // Only the points of each piece are kept; what CutToArea records about the piece's ends is
  // dropped.
  for (auto& piece : CutToArea(polyline, area)) parts.push_back(std::move(piece.points));
  return parts;
}

void CRenderer::SetMerge(bool merge) {
  if (merge == m_merge) return;
  // Held symbols must be drawn before the mode changes, as symbols are then drawn at once and
  // would otherwise get ahead of them.
  if (!merge) Flush();
  m_merge = merge;
}

// Gathers the held symbols into groups with the same symbol index whose areas share a device
// point, and draws one symbol for each group at the mean of the anchors. A record joins the first
// group that fits. Groups already formed are not joined with one another, so the result can depend
// on the order of the records.
void CRenderer::Flush() {
  struct Group {
    std::vector<std::size_t> members;
    std::set<std::pair<int32_t, int32_t>> points;
  };
  std::vector<Group> groups;
  for (std::size_t i = 0; i < m_pending.size(); ++i) {
    const PendingSymbol& record = m_pending[i];
    Group* home = nullptr;
    for (auto& group : groups) {
      // Comparing with the first member is enough, because a group takes in only records with its
      // own index.
      if (m_pending[group.members.front()].index != record.index) continue;
      for (const auto& p : record.points)
        if (group.points.count({p.x, p.y})) {
          home = &group;
          break;
        }
      if (home) break;
    }
    if (!home) {
      groups.emplace_back();
      // The pointer is taken after the growth, which may move the groups, and is used only within
      // this pass of the loop.
      home = &groups.back();
    }
    home->members.push_back(i);
    // The group takes over the new area's points, so contact passes on: if A touches B and B
    // touches C, in that order, all three share one symbol.
    for (const auto& p : record.points) home->points.insert({p.x, p.y});
  }
  for (const auto& group : groups) {
    DevicePoint sum{0, 0};
    for (const std::size_t i : group.members) {
      sum.x += m_pending[i].anchor.x;
      sum.y += m_pending[i].anchor.y;
    }
    const PendingSymbol& first = m_pending[group.members.front()];
    m_canvas->DrawRotatedSymbol(MeanPoint(sum, static_cast<int>(group.members.size())), first.rotation, first.index, 255);
  }
  // Without this the next flush would draw the same symbols again.
  m_pending.clear();
}

// Looks the edge up by its address, not by its record id. A null result means there is no context,
// no edge or no entry for it, and callers leave such an edge out.
const EdgeEntry* CRenderer::Entry(const S57::EdgeRecord* edge) const {
  if (!m_context || !edge) return nullptr;
  const auto it = m_context->edges.find(edge);
  return it == m_context->edges.end() ? nullptr : &it->second;
}

// Joins the owned pieces of the references, in their order, into the longest runs that connect. A
// symbol set halfway along and a dash pattern then follow the whole run instead of starting afresh
// at each edge.
std::vector<CRenderer::Polyline> CRenderer::ChainEdges(const std::vector<const S57::CFeatureEdge*>& references,
                                                       int16_t priority) const {
  std::vector<Polyline> polylines;
  for (const auto* reference : references) {
    const EdgeEntry* entry = Entry(reference->edge);
    if (!entry || !Owns(*entry, priority)) continue;
    const bool reversed = reference->orientation != S57::OrientationForward;
    const std::size_t count = entry->pieces.size();
    for (std::size_t n = 0; n < count; ++n) {
      // Against the edge's direction both orders turn round. Pieces a-b and c-d are taken as d-c
      // and then b-a; turning only the points would leave the pieces in the wrong sequence.
      const EdgePiece& piece = entry->pieces[reversed ? count - 1 - n : n];
      if (piece.points.empty()) continue;
      const Cad::Point& first = reversed ? piece.points.back() : piece.points.front();
      // A gap, left by a cut or by an edge that was skipped, starts a new polyline; otherwise a
      // straight line would be drawn across it. The points are compared exactly.
      if (polylines.empty() || polylines.back().empty() || !(polylines.back().back() == first)) polylines.emplace_back();
      AppendPiece(polylines.back(), piece, reversed);
    }
  }
  return polylines;
}

std::vector<CRenderer::Polyline> CRenderer::LinePolylines(const S57::CLine& line, int16_t priority) const {
  auto polylines = ChainEdges(References(line), priority);
  // With clipping on, only this object class is cut to the renderer's clip area at this stage. One
  // polyline may become several parts or none, so the results go into a new list.
  if (m_clip && line.objectClass == kDEPCNT) {
    std::vector<Polyline> inside;
    for (const auto& polyline : polylines)
      for (auto& part : CutPolyline(polyline, m_clipArea)) inside.push_back(std::move(part));
    polylines = std::move(inside);
  }
  return polylines;
}

// Drops repeats as DeviceRing does but keeps a closing point, so a closed line is drawn right back
// to its start.
std::vector<DevicePoint> CRenderer::ToDevicePoints(const Polyline& polyline) {
  std::vector<DevicePoint> points;
  points.reserve(polyline.size());
  for (const auto& p : polyline) {
    const DevicePoint d{ToDevice(p.x), ToDevice(p.y)};
    if (points.empty() || !(points.back() == d)) points.push_back(d);
  }
  return points;
}

// Each result is an outer ring followed by its holes, in device coordinates. Three cases are told
// apart by counting the piece ends that lie on the cut: a boundary inside the clip area, one that
// never meets it, and one that crosses it. An area that cannot be resolved gives an empty list.
std::vector<RingList> CRenderer::AreaPolygons(const S57::CArea& area) const {
  std::vector<RingList> polygons;
  if (!m_context || area.rings.empty() || area.rings.front().empty()) return polygons;
  std::size_t cuts = 0;
  std::vector<bool> intact(area.rings.size(), true);
  for (std::size_t r = 0; r < area.rings.size(); ++r) {
    for (const auto& reference : area.rings[r]) {
      const EdgeEntry* entry = Entry(reference.edge);
      if (!entry) continue;
      for (const auto& piece : entry->pieces) {
        if (piece.start.onCut) ++cuts, intact[r] = false;
        if (piece.end.onCut) ++cuts, intact[r] = false;
      }
    }
  }
  // A closed boundary leaves the clip area as often as it enters, so an odd count means the pieces
  // do not fit together and no polygon is attempted.
  if (cuts % 2) return polygons;

  // A ring made of the single piece of each of its edges; it stops at an edge with no entry or
  // more than one piece.
  auto ringOfPieces = [&](const S57::EdgeReferences& references, bool& complete) {
    std::vector<Cad::Point> points;
    complete = true;
    for (const auto& reference : references) {
      const EdgeEntry* entry = Entry(reference.edge);
      if (!entry || entry->pieces.size() != 1) {
        complete = false;
        break;
      }
      AppendPiece(points, entry->pieces.front(), reference.orientation != S57::OrientationForward);
    }
    return DeviceRing(points);
  };

  // With no cuts, one edge can speak for the whole boundary: if the first has an entry, the
  // boundary is taken as inside the clip area and its pieces already form the rings.
  if (cuts == 0 && Entry(area.rings.front().front().edge)) {
    RingList polygon;
    for (const auto& references : area.rings) {
      bool complete = true;
      Ring ring = ringOfPieces(references, complete);
      if (!ring.empty()) polygon.push_back(std::move(ring));
    }
    if (polygon.empty()) return polygons;
    // Holes of the clip area inside the area (not inside one of its own holes) are cut out too.
    const auto outer = ToPoints(polygon.front());
    std::vector<std::vector<Cad::Point>> ownHoles;
    for (std::size_t r = 1; r < polygon.size(); ++r) ownHoles.push_back(ToPoints(polygon[r]));
    for (const auto& hole : m_context->clipArea.rings) {
      if (!hole.hole || hole.points.empty()) continue;
      const Cad::Point first = hole.points.front();
      // A second point, halfway round the hole, is tested as well, so that a hole touching the
      // area at its first point alone is not taken for one inside it.
      const Cad::Point middle = hole.points[hole.points.size() / 2];
      if (!Cad::PointInRing(first, outer, true) || !Cad::PointInRing(middle, outer, true)) continue;
      bool inOwnHole = false;
      for (const auto& own : ownHoles) inOwnHole = inOwnHole || Cad::PointInRing(first, own, false);
      if (!inOwnHole) polygon.push_back(DeviceRing(hole.points));
    }
    polygons.push_back(std::move(polygon));
    return polygons;
  }

  const auto& clip = m_context->clipArea.rings;
  if (cuts == 0) {
    // The boundary lies wholly outside the cell: the clip rings inside the area are its polygons.
    for (std::size_t c = 0; c < clip.size() && c < m_context->crossedEdges.size(); ++c) {
      if (clip[c].hole || clip[c].points.empty()) continue;
      std::size_t crossed = 0;
      for (const auto& references : area.rings)
        for (const auto& reference : references)
          if (reference.edge && m_context->crossedEdges[c].count(reference.edge->recordId)) ++crossed;
      // Decided by parity: an odd number of crossed boundary edges puts the clip ring inside the
      // area, an even number outside. One crossing fills the whole ring, while two, in and out
      // again, leave it empty.
      if (crossed % 2 == 0) continue;
      RingList polygon{DeviceRing(clip[c].points)};
      for (const auto& hole : clip)
        if (hole.hole && !hole.points.empty() && Cad::PointInRing(hole.points.front(), clip[c].points, false))
          polygon.push_back(DeviceRing(hole.points));
      for (std::size_t r = 1; r < area.rings.size(); ++r) {
        bool complete = true;
        Ring ring = ringOfPieces(area.rings[r], complete);
        // An inner ring is used only when every edge has exactly one piece; a partial ring would
        // cut out a wrong shape.
        if (complete && !ring.empty()) polygon.push_back(std::move(ring));
      }
      polygons.push_back(std::move(polygon));
    }
    return polygons;
  }

  // The boundary crosses the cut: the area's rings intersected with the clip area.
  if (!m_context->transform) return polygons;
  Cad::CAreaSet subject;
  for (std::size_t r = 0; r < area.rings.size(); ++r) {
    std::vector<Cad::Point> points;
    if (!S57::BuildAreaRingPoints(area, points, r)) continue;
    Cad::Ring ring;
    ring.points.reserve(points.size());
    for (const auto& p : points) ring.points.push_back(m_context->transform->Apply(p));
    // The first ring of an area is its outer boundary and the others are holes; the intersection
    // needs to be told which is which.
    ring.hole = r > 0;
    subject.rings.push_back(std::move(ring));
  }
  Cad::CAreaSet inside;
  if (!Cad::CombineAreaSets(Cad::AreaSetIntersection, subject, m_context->clipArea, inside, true)) return polygons;
  // These pointers lead into the result's ring list, which must stay unchanged until the grouping
  // is done.
  std::vector<const Cad::Ring*> outers;
  for (const auto& ring : inside.rings)
    if (!ring.hole) outers.push_back(&ring);
  std::vector<RingList> grouped(outers.size());
  for (std::size_t o = 0; o < outers.size(); ++o) {
    Ring ring = DeviceRing(outers[o]->points);
    // Outer rings are given a positive signed area and holes a negative one. DrawOnPolygon relies
    // on the sign, as it compares the signed area of the outer ring with its minimum.
    if (SignedArea(ring) < 0) std::reverse(ring.begin(), ring.end());
    grouped[o].push_back(std::move(ring));
  }
  for (const auto& ring : inside.rings) {
    if (!ring.hole || ring.points.empty()) continue;
    for (std::size_t o = 0; o < outers.size(); ++o) {
      if (!Cad::PointInRing(ring.points.front(), outers[o]->points, false)) continue;
      Ring hole = DeviceRing(ring.points);
      if (SignedArea(hole) > 0) std::reverse(hole.begin(), hole.end());
      grouped[o].push_back(std::move(hole));
      // A hole belongs to one polygon only, the first whose outer ring contains its first point.
      break;
    }
  }
  for (auto& polygon : grouped)
    if (polygon.front().size() >= 3) polygons.push_back(std::move(polygon));
  return polygons;
}

void CRenderer::Render(const CPresentation& presentation) {
  if (presentation.instructions.empty()) return;
  // The edge is tested before the feature, so a presentation that names an edge is drawn as a bare
  // edge even if it has a feature as well.
  if (presentation.edge) return RenderEdge(presentation);
  if (!presentation.feature) return;
  if (const auto* point = dynamic_cast<const S57::CPoint*>(presentation.feature)) {
    if (point->objectClass == kSOUNDG) return RenderSoundings(presentation, *point);
    return RenderPoint(presentation, *point);
  }
  if (const auto* line = dynamic_cast<const S57::CLine*>(presentation.feature)) return RenderLine(presentation, *line);
  if (const auto* area = dynamic_cast<const S57::CArea*>(presentation.feature)) return RenderArea(presentation, *area);
}

// The instructions form one flat list shared by all soundings of the node. Each sounding takes the
// run up to and including the next sounding instruction: from symbol, sounding, sounding the first
// takes two and the second takes one.
void CRenderer::RenderSoundings(const CPresentation& presentation, const S57::CPoint& point) {
  if (!point.node || !m_context || !m_context->transform) return;
  std::size_t next = 0;
  const auto& instructions = presentation.instructions;
  for (const auto& sounding : point.node->soundings) {
    if (next >= instructions.size()) break;
    std::size_t last = next;
    while (last < instructions.size() && instructions[last].Kind() != InstructionSounding) ++last;
    // A last run without a sounding instruction ends at the list's size, and the limit keeps the
    // extra step from going past it.
    const std::size_t end = std::min(last + 1, instructions.size());
    const Cad::Point device = m_context->transform->Apply({sounding.x, sounding.y});
    const bool visible = Cad::PointInAreaSet(device, m_context->clipArea, false) &&
                         (!m_clip || Cad::PointInAreaSet(device, m_clipArea, false));
    if (visible) {
      const DevicePoint at{ToDevice(device.x), ToDevice(device.y)};
      for (std::size_t i = next; i < end; ++i) DrawAtPoint(instructions[i], &point, at);
    }
    // The run is used up even when the sounding is not visible; otherwise the following soundings
    // would be drawn with their predecessor's depth.
    next = end;
  }
}

void CRenderer::RenderPoint(const CPresentation& presentation, const S57::CPoint& point) {
  if (!m_context || !point.node) return;
  const auto it = m_context->isolatedNodes.find(point.node);
  // The context holds the positions of the nodes to be drawn, and a node it does not list draws
  // nothing.
  if (it == m_context->isolatedNodes.end()) return;
  const DevicePoint at{ToDevice(it->second.x), ToDevice(it->second.y)};
  for (const auto& instruction : presentation.instructions) DrawAtPoint(instruction, &point, at);
}

void CRenderer::RenderLine(const CPresentation& presentation, const S57::CLine& line) {
  // Chaining would lose track of which edge a stretch came from, and that is what selects the
  // segment.
  if (HasMultiSegmentLine(presentation)) return RenderEdgeByEdge(presentation, References(line), false, true);
  for (const auto& polyline : LinePolylines(line, presentation.displayPriority)) {
    const auto points = ToDevicePoints(polyline);
    for (const auto& instruction : presentation.instructions) DrawOnPolyline(instruction, &line, points, false, -1);
  }
}

void CRenderer::RenderEdgeByEdge(const CPresentation& presentation,
                                 const std::vector<const S57::CFeatureEdge*>& references, bool linesOnly, bool onLine) {
  int counter = -1;
  for (const auto* reference : references) {
    // Counts every reference, including those skipped below, because the number selects the line
    // segment. If edge 0 is masked, edge 1 must still use segment 1.
    ++counter;
    // Masks and truncated exterior edges matter only on an area's boundary; for a line feature
    // they are ignored.
    if (!onLine && (reference->mask || reference->usage == S57::UsageExteriorTruncated)) continue;
    const EdgeEntry* entry = Entry(reference->edge);
    if (!entry || !Owns(*entry, presentation.displayPriority)) continue;
    const bool reversed = reference->orientation != S57::OrientationForward;
    for (const auto& piece : entry->pieces) {
      Polyline polyline;
      AppendPiece(polyline, piece, reversed);
      const auto points = ToDevicePoints(polyline);
      for (const auto& instruction : presentation.instructions) {
        // Set for areas, whose other instructions were already drawn on the polygons and would
        // otherwise appear again on each edge.
        if (linesOnly && instruction.Kind() != InstructionLine) continue;
        DrawOnPolyline(instruction, presentation.feature, points, false, counter);
      }
    }
  }
}

// Draws fills, patterns and centred symbols first and the boundary afterwards, so the line is not
// covered by the fill. The two parts are independent: the boundary is attempted even when no
// polygon could be built.
void CRenderer::RenderArea(const CPresentation& presentation, const S57::CArea& area) {
  for (const auto& polygon : AreaPolygons(area)) {
    if (polygon.empty() || polygon.front().empty()) continue;
    for (const auto& instruction : presentation.instructions) DrawOnPolygon(instruction, area, polygon);
  }
  if (!HasLine(presentation)) return;
  if (HasMultiSegmentLine(presentation)) return RenderEdgeByEdge(presentation, References(area), true, false);
  std::vector<const S57::CFeatureEdge*> boundary;
  // Hidden edges are left out before chaining, so the visible stretches on either side of them
  // become separate polylines.
  for (const auto* reference : References(area))
    if (!reference->mask && reference->usage != S57::UsageExteriorTruncated) boundary.push_back(reference);
  for (const auto& polyline : ChainEdges(boundary, presentation.displayPriority)) {
    const auto points = ToDevicePoints(polyline);
    for (const auto& instruction : presentation.instructions)
      if (instruction.Kind() == InstructionLine) DrawOnPolyline(instruction, &area, points, false, -1);
  }
}

void CRenderer::RenderEdge(const CPresentation& presentation) {
  const EdgeEntry* entry = Entry(presentation.edge);
  if (!entry || !Owns(*entry, presentation.displayPriority)) return;
  S57::CFeatureEdge reference;
  // The reference exists only to pass the edge through ChainEdges, which reads it; the cast
  // satisfies the field's type and nothing is written through it.
  reference.edge = const_cast<S57::EdgeRecord*>(presentation.edge);
  std::vector<Polyline> polylines = ChainEdges({&reference}, presentation.displayPriority);
  // Only edges of these two viewing groups are cut to the renderer's clip area; the others keep
  // their full pieces.
  if (m_clip && (presentation.viewingGroup == 13011 || presentation.viewingGroup == 33020)) {
    std::vector<Polyline> inside;
    for (const auto& polyline : polylines)
      for (auto& part : CutPolyline(polyline, m_clipArea)) inside.push_back(std::move(part));
    polylines = std::move(inside);
  }
  for (const auto& polyline : polylines) {
    const auto points = ToDevicePoints(polyline);
    for (const auto& instruction : presentation.instructions)
      if (instruction.Kind() == InstructionSymbol || instruction.Kind() == InstructionLine)
        DrawOnPolyline(instruction, nullptr, points, true, 0);
  }
}

float CRenderer::SymbolRotation(const CSymbolInstruction& symbol, const S57::CFeature* feature, bool withViewRotation) const {
  // Without an attribute the symbol's own rotation is returned unchanged, and the view's rotation
  // is not added.
  if (symbol.rotationAttribute == 0) return symbol.rotation;
  const double view = withViewRotation && m_context ? m_context->rotation : 0.0;
  // The view's rotation is in radians and the attribute in degrees: 90 becomes about 1.5708, to
  // which a view turned by 0.1 adds up to 1.6708.
  return static_cast<float>(view + AttributeNumber(feature, symbol.rotationAttribute) / kDegreesPerRadian);
}

// Rasters are drawn without rotation. The plain vector call is used only for a fixed angle of 0;
// an angle from an attribute takes the rotated call even when it works out as 0.
void CRenderer::DrawSymbol(const CSymbolInstruction& symbol, DevicePoint at, float rotation) {
  if (!symbol.isVector) return m_canvas->DrawRaster(at, symbol.index, 255);
  if (symbol.rotationAttribute == 0 && rotation == 0.0f) return m_canvas->DrawSymbol(at, symbol.index, 255);
  m_canvas->DrawRotatedSymbol(at, rotation, symbol.index, 255);
}

void CRenderer::DrawAtPoint(const CInstruction& instruction, const S57::CFeature* feature, DevicePoint at) {
  switch (instruction.Kind()) {
    case InstructionSymbol: {
      const auto& symbol = std::get<CSymbolInstruction>(instruction);
      DrawSymbol(symbol, at, SymbolRotation(symbol, feature, true));
      break;
    }
    case InstructionSounding: {
      const auto& sounding = std::get<CSoundingInstruction>(instruction);
      if (!sounding.visible) break;
      // Both ways receive the depth after the same division, so the unit does not depend on
      // whether a sounding renderer is set.
      if (m_soundingRenderer)
        m_soundingRenderer->DrawSounding(at, sounding.depth / m_depthDivisor);
      else
        DrawDepthText(sounding, at);
      break;
    }
    case InstructionSector:
      DrawSector(std::get<CSectorInstruction>(instruction), at);
      break;
    default:
      break;
  }
}

// Writes whole metres and, when shown, the tenth as separate texts: 12.4 gives "12" to the left of
// the position and a "4" set off to the right. An underscore marks a negative depth.
void CRenderer::DrawDepthText(const CSoundingInstruction& sounding, DevicePoint at) {
  const float depth = sounding.depth / m_depthDivisor;
  const double a = std::fabs(static_cast<double>(depth));
  // A depth that is not a number or whose whole metres do not fit an int has no figure.
  if (!std::isfinite(a) || a >= 2147483647.0) return;
  const int32_t w = static_cast<int32_t>(a);
  // The factor slightly above 10 offsets float rounding. 2.3 is stored as about 2.29999995; times
  // 10 it would be cut to 22 and show 2, while this gives 23 and shows 3.
  const int32_t t = static_cast<int32_t>(a * 10.000001) % 10;
  auto text = [&](DevicePoint p, const std::string& s, TextJustification justification) {
    m_canvas->DrawText(p, s, FontMono, FontBold, 9.0f, sounding.colour, justification, 255);
  };
  // The tenth is left out when it is 0 or the depth is 31 or more: 30.5 keeps its 5, but 31.9 is
  // written as 31 because the figure is cut, not rounded.
  if (t == 0 || w > 30) {
    text(at, std::to_string(w), JustifyCentre);
    if (depth < 0) text(at, "_", JustifyCentre);
    return;
  }
  const DevicePoint moved{at.x + ToDevice(0.6 * m_canvas->GetPixelsPerMillimetre()), at.y};
  text(at, std::to_string(w), JustifyMiddleRight);
  text(moved, std::to_string(t), JustifyTopLeft);
  if (depth < 0) text(moved, "_", JustifyMiddleRight);
}

void CRenderer::DrawSector(const CSectorInstruction& sector, DevicePoint at) {
  const float ppmm = m_canvas->GetPixelsPerMillimetre();
  const float w = 0.3f * ppmm;
  // Bearings are in degrees and the view's rotation in radians, so the rotation is converted
  // before the two are added.
  const double viewDegrees = (m_context ? m_context->rotation : 0.0) * 180.0 / std::numbers::pi;
  const int32_t length = ToDevice(25.0 * ppmm);
  for (const float bearing : {sector.startBearing, sector.endBearing}) {
    const double radians = (bearing + viewDegrees) * std::numbers::pi / 180.0;
    // Device y grows downwards, hence the minus: bearing 0 points straight up and bearing 90 to
    // the right. Each leg is 25 millimetres long.
    const DevicePoint line[2] = {at, {at.x + ToDevice(length * std::sin(radians)), at.y - ToDevice(length * std::cos(radians))}};
    m_canvas->DrawDashedPolyline(line, DashStyleDashed, sector.outlineColour, w, 255);
  }
  const int32_t diameter = ToDevice(2.0 * sector.arcRadius * ppmm);
  const float start = static_cast<float>(sector.startBearing + viewDegrees);
  const float end = static_cast<float>(sector.endBearing + viewDegrees);
  if (sector.dashed) {
    m_canvas->DrawDashedArc(at.x, at.y, diameter, diameter, start, end, DashStyleDashed, sector.outlineColour, w, 255);
  } else {
    // The order matters: the wide outline goes first and the colour, half as wide, on top of it,
    // so that the outline shows along both sides.
    m_canvas->DrawArc(at.x, at.y, diameter, diameter, start, end, sector.outlineColour, 4 * w, 255);
    m_canvas->DrawArc(at.x, at.y, diameter, diameter, start, end, sector.colour, 2 * w, 255);
  }
}

void CRenderer::DrawSegment(const CLineSegment& segment, PointList points) {
  // Widths count in units of 0.3 millimetre: width 2 at 4 pixels per millimetre is 2.4 pixels.
  const float width = static_cast<float>(segment.width * 0.3 * m_canvas->GetPixelsPerMillimetre());
  switch (segment.kind) {
    case LineSolid:
      m_canvas->DrawPolyline(points, segment.value, width, segment.alpha);
      break;
    case LineDashed:
      m_canvas->DrawDashedPolyline(points, DashStyleDashed, segment.value, width, segment.alpha);
      break;
    case LineDotted:
      m_canvas->DrawDashedPolyline(points, DashStyleDotted, segment.value, width, segment.alpha);
      break;
    case LineComplex:
      // For this kind the value selects a line style, not a colour as above, and the computed
      // width and the segment's alpha are not used.
      m_canvas->DrawLineStyle(points, segment.value, 255);
      break;
    default:
      break;
  }
}

void CRenderer::DrawOnPolyline(const CInstruction& instruction, const S57::CFeature* feature, PointList points,
                               bool bareEdge, int segment) {
  if (points.empty()) return;
  if (const auto* symbol = std::get_if<CSymbolInstruction>(&instruction.Get())) {
    // Stretches shorter than 2 millimetres are too small for a symbol. A single point is exempt,
    // since its length is always 0, and so is a bare edge.
    if (!bareEdge && points.size() > 1 && PolylineLength(points) / m_canvas->GetPixelsPerMillimetre() < 2.0) return;
    const float rotation = bareEdge ? symbol->rotation : SymbolRotation(*symbol, feature, false);
    DrawSymbol(*symbol, PointAlongPolyline(points, 0.5), rotation);
  } else if (const auto* line = std::get_if<CLineInstruction>(&instruction.Get())) {
    // A single segment applies whatever the edge number is. The callers that chain edges pass -1,
    // which is good only for such instructions.
    if (line->segments.size() == 1) return DrawSegment(line->segments.front(), points);
    // A multi-segment instruction carries one segment per edge; an edge past its segments draws
    // nothing.
    if (segment >= 0 && static_cast<std::size_t>(segment) < line->segments.size())
      DrawSegment(line->segments[static_cast<std::size_t>(segment)], points);
  }
}

void CRenderer::DrawOnPolygon(const CInstruction& instruction, const S57::CFeature& feature, const RingList& polygon) {
  switch (instruction.Kind()) {
    case InstructionSymbol: {
      const auto& symbol = std::get<CSymbolInstruction>(instruction);
      const double ppmm = m_canvas->GetPixelsPerMillimetre();
      // The outer ring must cover more than 80 square millimetres: at 4 pixels per millimetre that
      // is 1280 square pixels. A ring with negative signed area does not pass either.
      if (SignedArea(polygon.front()) <= 80.0 * ppmm * ppmm) break;
      const DevicePoint anchor = AreaAnchor(polygon);
      const float rotation = SymbolRotation(symbol, &feature, true);
      if (m_merge && symbol.isVector) {
        PendingSymbol record{anchor, symbol.index, rotation, feature.objectClass, {}};
        // The points of all rings, holes included, are kept because Flush finds touching areas by
        // the points they share.
        for (const auto& ring : polygon) record.points.insert(record.points.end(), ring.begin(), ring.end());
        m_pending.push_back(std::move(record));
      } else {
        DrawSymbol(symbol, anchor, rotation);
      }
      break;
    }
    case InstructionFill: {
      const auto& fill = std::get<CFillInstruction>(instruction);
      // The outer ring and its holes go to the canvas in one call; filling them one by one would
      // paint the holes over.
      m_canvas->FillPolygons(polygon, fill.colour, fill.alpha);
      break;
    }
    case InstructionPattern: {
      const auto& pattern = std::get<CPatternInstruction>(instruction);
      // Only vector patterns are drawn; for the others the area gets no pattern.
      if (pattern.isVector) m_canvas->FillPattern(polygon, pattern.index, 255);
      break;
    }
    default:
      break;
  }
}

}  // namespace Vyk
