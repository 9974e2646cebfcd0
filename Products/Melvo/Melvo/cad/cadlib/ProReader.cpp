/*
 * Turns a Terramodel project into drawing layers by reading its records once and then building the
 * primitives layer by layer. Read first sorts the records by layer and gathers the numbers of
 * points that survey lines own, because a point can be judged free only when those lines are
 * known. Line flattens segments and arcs into vertices on the project grid, and an optional
 * transform then converts the finished vertices. m_file and m_transform carry the context from
 * Read into Line, so Line depends on Read having set them.
 */
#include "ProReader.h"

#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <set>

#include "ArcStep.h"
#include "ChartDatumTransform.h"
#include "PlaneGeometry.h"
#include "TMProjectFile.h"
#include "VYKTime.h"

namespace Vyk::CadLib {
namespace {

using Cad::Point;

// to_chars ignores the locale, so the decimal separator is a point everywhere: 12.34 gives "12.3"
// and 50 gives "50.0".
std::string OneDecimal(double v) {
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 1);
  return std::string(buffer, r.ptr);
}

// Neighbouring segments share a corner, which would otherwise be stored twice. The comparison is
// exact and looks at the last point alone, so a closed outline keeps its repeated first point at
// the end.
void AppendUnlessLast(std::vector<Point>& points, const Point& p) {
  if (points.empty() || points.back().x != p.x || points.back().y != p.y) points.push_back(p);
}

}  // namespace

// An empty text leaves its key out instead of storing an empty string. The identifier is the
// record number, which leads back to the record in the project.
void CProReader::Attributes(CTMProjectFile&, const TMRecordInfo& info, Cad::CPrimitive& p) const {
  if (!info.name.empty()) {
    p.attributes[CadAttrName] = info.name;
    p.attributes[CadAttrText] = info.name;
  }
  if (!info.comment.empty()) p.attributes[CadAttrComment] = info.comment;
  if (!info.hyperlink.empty()) p.attributes[CadAttrHyperlink] = info.hyperlink;
  p.attributes[CadAttrLineWidth] = lineWidth;
  p.attributes[CadAttrColorIndex] = info.colour;
  p.attributes[CadAttrSourceColor] = info.colour;
  p.identifier = info.record;
}

std::unique_ptr<Cad::CPrimitive> CProReader::Line(CTMProjectFile& project, const TMRecordInfo& info) {
  auto line = std::make_unique<Cad::CLine>();
  const std::vector<TMSegment> segments = project.GetSegments(info.record);
  AttributeList ends;
  bool endsFit = true;
  for (std::size_t k = 0; k < segments.size(); ++k) {
    const TMSegment& s = segments[k];
    auto& points = line->points;
    double direction = Vyk::BearingDegrees(s.startX, s.startY, s.endX, s.endY, 0.0, false);
    double cx = 0, cy = 0;
    // A radius of 0 marks a straight segment. When ArcCentre finds no centre, the segment is drawn
    // as its chord and a note records it.
    const bool arc = s.radius != 0.0 && CTMProjectFile::ArcCentre(s.startX, s.startY, s.endX, s.endY, s.radius, cx, cy);
    if (s.radius != 0.0 && !arc)
      m_notes.push_back(m_file->name + ": record " + std::to_string(info.record) + ", segment " + std::to_string(k + 1) +
                        ": the radius " + OneDecimal(s.radius) + " is shorter than half the chord; drawn straight");
    AppendUnlessLast(points, {s.startX, s.startY});
    if (arc) {
      const double r = std::fabs(s.radius);
      const double start = Vyk::BearingDegrees(cx, cy, s.startX, s.startY, 0.0, false);
      const double end = Vyk::BearingDegrees(cx, cy, s.endX, s.endY, 0.0, false);
      // A positive radius has its centre on the right: the arc turns clockwise (bearings grow).
      const double turn = s.radius > 0 ? 1.0 : -1.0;
      // Adding 720 keeps the argument of fmod positive, so the sweep lies in [0, 360). From
      // bearing 0 to 90 a positive radius gives 810 mod 360 = 90, a negative one 630 mod 360 =
      // 270, the long way round.
      double sweep = std::fmod(turn * (end - start) + 720.0, 360.0);
      const double step = ArcStepDegrees(sweep, r);
      const int n = static_cast<int>(std::floor(sweep / step));
      // Interior vertices only: the exact end point is appended after the loop, free of rounding.
      // A sweep of 95 with a step of 10 gives n = 9, vertices at 10 to 80 and a last piece of 15.
      for (int i = 1; i < n; ++i) {
        double x = 0, y = 0;
        Vyk::PolarPoint(cx, cy, r, start + turn * i * step, x, y);
        AppendUnlessLast(points, {x, y});
      }
      direction = start;
    }
    AppendUnlessLast(points, {s.endX, s.endY});
    if (k == 0) {
      line->attributes[CadAttrAngle] = static_cast<float>(direction - 90.0);
      line->attributes[CadAttrTextOption] = 1;
    }
    // Index of the vertex that closes this segment. A straight segment followed by an arc with
    // three interior vertices gives 1 and 5. The list holds int16 values, so an index above 32767
    // drops the whole list, not just its tail.
    const std::size_t last = points.size() - 1;
    if (last > 32767) endsFit = false;
    if (endsFit) ends.push_back(static_cast<int16_t>(last));
  }
  if (!endsFit)
    m_notes.push_back(m_file->name + ": record " + std::to_string(info.record) +
                      ": more vertices than the segment-end list can index; the list is left out");
  else if (!ends.empty())
    line->attributes[CadAttrSegmentEnds] = ends;
  if (info.type == 5) line->attributes[CadAttrSegmentCount] = static_cast<int32_t>(segments.size());
  // Converting after the arcs are cut keeps radii and bearings in grid units. Vertices are
  // replaced one for one, so the segment-end indices stay valid.
  if (m_transform)
    for (auto& p : line->points) {
      const CVertex3D v = (*m_transform)(CVertex3D{p.x, p.y, 0.0});
      p = {v.x, v.y};
    }
  return line;
}

bool CProReader::Read(const std::string& path, CCadFile& target, const Vyk::Geo::CTransform* toGeographic) {
  m_error.clear();
  m_notes.clear();
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    m_error = path + ": the project file does not exist";
    return false;
  }
  // The bridge shows nothing: a project that cannot be opened is reported once, by the caller,
  // through Error().
  CTMProjectFile project(path.c_str(), true, false, true);
  if (project.LastResult() != 0) {
    m_error = project.LastError().empty() ? path + ": the project cannot be opened" : project.LastError();
    return false;
  }
  if (!project.AttributesLoaded() && !project.AttributeError().empty())
    m_notes.push_back(path + ": comments and hyperlinks are not read: " + project.AttributeError());
  CCadFile work;
  work.name = path;
  work.sourceTime = CVYKTime(static_cast<double>(info.st_mtime)).GetSeconds();
  m_file = &work;
  m_transform = toGeographic;
  const int layers = project.NumLayers();
  SetRange(layers);

  // The records, read once, by layer in record order; the points that lines own.
  const int objects = project.GetObjectCount();
  std::vector<std::vector<TMRecordInfo>> byLayer(static_cast<std::size_t>(std::max(layers, 0)));
  std::set<int> setMembers;
  // Record numbers start at 1 and include the count itself. A record that cannot be read or names
  // a layer outside the project is passed over, along with any points it owns.
  for (int r = 1; r <= objects; ++r) {
    TMRecordInfo record;
    if (!project.GetRecordInfo(r, record) || record.layer < 0 || record.layer >= layers) continue;
    // The sign of a member's number is dropped, so that the lookup by plain point number below
    // finds it.
    if (record.type == 5)
      for (int i = 1; i <= record.itemCount; ++i) setMembers.insert(std::abs(project.GetSetPointNumber(r, i)));
    if (record.type == 1 || record.type == 3 || record.type == 5) byLayer[static_cast<std::size_t>(record.layer)].push_back(record);
  }

  for (int i = 0; i < layers; ++i) {
    TMLayerInfo layerInfo;
    layerInfo.index = i;
    project.GetLayerInfo(layerInfo);
    Step();
    Cad::CPrimitiveCollection& layer = work.Layer(i);
    layer.identifier = i;
    layer.attributes[CadAttrName] = layerInfo.name;
    layer.attributes[CadAttrColorIndex] = layerInfo.colour;
    layer.attributes[CadAttrSourceColor] = layerInfo.colour;
    layer.attributes[CadAttrVisible] = layerInfo.visible ? 1 : 0;
    for (const TMRecordInfo& record : byLayer[static_cast<std::size_t>(i)]) {
      std::unique_ptr<Cad::CPrimitive> primitive;
      if (record.type == 1) {
        TMPointValue point;
        int number = 0;
        if (!project.GetPoint(record.record, point) ||
            Vyk::Toolpak::TM_PtRec2PtNum(project.Context(), record.record, &number) != 0)
          continue;
        // Ownership is tested both ways: by the point's own reference to a set and by the member
        // lists gathered above.
        if (point.attributes.setrec != 0 || setMembers.count(number)) continue;  // a survey line's point
        auto waypoint = std::make_unique<CWaypoint>(point.x, point.y);
        for (double r : {point.attributes.radius1, point.attributes.radius2}) {
          // Written as a negation so that a radius that is not a number is dropped together with
          // zero and negative ones.
          if (!(r > 0.0)) continue;
          CWaypoint::Item item;
          Vyk::PolarPoint(point.x, point.y, r, 180.0, item.position.x, item.position.y);
          item.label = OneDecimal(r);
          waypoint->items.push_back(item);
        }
        // The ring items were placed in grid units and are converted here with their centre; the
        // labels keep the grid radius.
        if (m_transform) {
          const CVertex3D v = (*m_transform)(CVertex3D{waypoint->x, waypoint->y, 0.0});
          waypoint->x = v.x, waypoint->y = v.y;
          for (auto& item : waypoint->items) {
            const CVertex3D w = (*m_transform)(CVertex3D{item.position.x, item.position.y, 0.0});
            item.position = {w.x, w.y};
          }
        }
        primitive = std::move(waypoint);
      } else {
        primitive = Line(project, record);
      }
      Attributes(project, record, *primitive);
      layer.Add(std::move(primitive));
    }
  }
  work.sourceKind = 2;
  // The target is first touched here, and its former layers are replaced as a whole.
  target.layers = std::move(work.layers);
  target.name = work.name;
  target.sourceTime = work.sourceTime;
  target.sourceKind = 2;
  m_file = nullptr;
  return true;
}

}  // namespace Vyk::CadLib
