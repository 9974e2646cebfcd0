#include "DxfReader.h"

#include "ArcStep.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iostream>
#include <map>
#include <memory>

#include "Color.h"
#include "DxfDrawing.h"
#include "PlaneGeometry.h"

namespace Vyk::CadLib {

using namespace Vyk::Cad;
using CadIo::sDxfEntity;
using CadIo::sDxfPoint;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegrees = 180.0 / kPi;
constexpr double kEllipseStep = 0.08726646259971647;  // 5 degrees in radians

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool HasPaletteColour(int number) { return number >= 0 && number <= 255; }
int32_t PaletteColour(int number) {
  return static_cast<int32_t>(Vyk::vga_color(static_cast<unsigned>(number)).ToColorRef());
}

// The angular step of a curve (the exchange files' rule).
double CurveStep(double sweep, double r) { return ArcStepDegrees(sweep, r); }

// Bearings clockwise from +y, in degrees.
Point AtBearing(double cx, double cy, double r, double bearing) {
  const double b = bearing / kDegrees;
  return {cx + r * std::sin(b), cy + r * std::cos(b)};
}

// The points of the arc from p0 to p1 that a bulge b describes (included angle 4 atan b,
// counter-clockwise when positive), p0 left out, p1 exact at the end.
void AppendBulge(const Point& p0, const Point& p1, double bulge, std::vector<Point>& out) {
  const double dx = p1.x - p0.x, dy = p1.y - p0.y;
  const double chord = std::hypot(dx, dy);
  const double theta = 4.0 * std::atan(bulge);
  if (chord == 0.0 || !std::isfinite(theta) || std::fabs(theta) < 1e-12) {
    out.push_back(p1);
    return;
  }
  const double r = chord / (2.0 * std::sin(std::fabs(theta) / 2.0));
  // The centre lies to the left of the chord for a counter-clockwise arc below a half circle.
  const double h = r * std::cos(theta / 2.0) * (theta > 0 ? 1.0 : -1.0);
  const double mx = (p0.x + p1.x) / 2.0, my = (p0.y + p1.y) / 2.0;
  const double cx = mx - h * dy / chord, cy = my + h * dx / chord;
  const double a0 = std::atan2(p0.y - cy, p0.x - cx);
  const double sweep = std::fabs(theta) * kDegrees;
  const double step = CurveStep(sweep, r) / kDegrees * (theta > 0 ? 1.0 : -1.0);
  const int n = static_cast<int>(std::floor(sweep / std::fabs(step * kDegrees)));
  for (int i = 1; i < n; ++i) {
    const double a = a0 + i * step;
    out.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  out.push_back(p1);
}

// A vertex list with its bulges densified; closed repeats the first point (through the last
// vertex's bulge).
std::vector<Point> VertexPath(const std::vector<sDxfPoint>& v, bool closed) {
  std::vector<Point> out;
  if (v.empty()) return out;
  out.push_back({v[0].x, v[0].y});
  for (std::size_t i = 1; i < v.size(); ++i) AppendBulge(out.back(), {v[i].x, v[i].y}, v[i - 1].bulge, out);
  if (closed) AppendBulge(out.back(), {v[0].x, v[0].y}, v.back().bulge, out);
  return out;
}

}  // namespace

void CDxfReader::Report(const std::string& type) {
  if (!m_reported.insert(type).second) return;
  m_notes.push_back("DXF/DWG Reader : Unsupported entity type : " + type);
  std::cout << m_notes.back() << std::endl;
}

void CDxfReader::Convert(const sDxfEntity& e, CPrimitiveCollection& layer) {
  // An entity whose extrusion points down is seen from below: its x coordinates change sign
  // (the whole figure is mirrored, curves included).
  const double sign = e.hasExtrusion && e.extrusionZ < 0 ? -1.0 : 1.0;
  std::vector<std::unique_ptr<CPrimitive>> made;
  bool elevation = true;
  double z = e.points.empty() ? 0.0 : e.points.front().z;
  auto line = [&](std::vector<Point> points) {
    made.push_back(std::make_unique<CLine>(std::move(points)));
  };
  const std::string& t = e.type;
  if (t == "LINE" && e.points.size() == 2) {
    line({{e.points[0].x, e.points[0].y}, {e.points[1].x, e.points[1].y}});
  } else if (t == "POINT" && !e.points.empty()) {
    made.push_back(std::make_unique<CPoint>(e.points[0].x, e.points[0].y));
  } else if (t == "CIRCLE" && !e.points.empty()) {
    // 71 points from bearing 0 to 350 in steps of 5 degrees, then the first again.
    std::vector<Point> points;
    const int n = static_cast<int>(std::floor(360.0 / 5.0)) - 1;
    for (int i = 0; i < n; ++i) points.push_back(AtBearing(e.points[0].x, e.points[0].y, e.radius, i * 5.0));
    points.push_back(points.front());
    line(std::move(points));
  } else if (t == "ARC" && !e.points.empty()) {
    const double start = e.start;
    double end = e.end;
    if (end < start) end += 360.0;
    const double sweep = end - start;
    const double step = CurveStep(sweep, e.radius);
    const int n = static_cast<int>(std::floor(sweep / step));
    const double first = NormalizeAngle360(450.0 - start), last = NormalizeAngle360(450.0 - end);
    std::vector<Point> points;
    for (int i = 0; i < n; ++i) points.push_back(AtBearing(e.points[0].x, e.points[0].y, e.radius, first - i * step));
    points.push_back(AtBearing(e.points[0].x, e.points[0].y, e.radius, last));
    line(std::move(points));
  } else if (t == "ELLIPSE" && e.points.size() == 2) {
    const double ux = e.points[1].x, uy = e.points[1].y;
    const double a = std::hypot(ux, uy);
    const double b = a * e.ratio;
    double end = e.end;
    // An end parameter below the start wraps once round, as an arc's end angle does.
    if (end < e.start) end += 2.0 * kPi;
    std::vector<Point> points;
    if (a > 0.0 && std::isfinite(a) && std::isfinite(end) && std::isfinite(e.start)) {
      const double cx = ux / a, cy = uy / a;  // major axis direction; the minor axis is its left normal
      auto at = [&](double p) {
        const double u = a * std::cos(p), v = b * std::sin(p);
        return Point{e.points[0].x + u * cx - v * cy, e.points[0].y + u * cy + v * cx};
      };
      const double count = (end - e.start) / kEllipseStep;
      for (int i = 0; i < count && i < 100000; ++i) points.push_back(at(e.start + i * kEllipseStep));
      points.push_back(at(end));
    }
    line(std::move(points));
  } else if (t == "TEXT" && !e.points.empty()) {
    auto point = std::make_unique<CPoint>(e.points[0].x, e.points[0].y);
    point->attributes[CadAttrText] = e.text;
    point->attributes[CadAttrTextHeight] = static_cast<float>(e.height * 0.001);
    point->attributes[CadAttrTextGround] = int32_t{1};
    point->attributes[CadAttrAngle] = static_cast<float>(-e.rotation);
    made.push_back(std::move(point));
    elevation = false;
  } else if (t == "POLYLINE") {
    if (e.flags & 64) {
      // A polyface mesh: each face an outline of its corners (vertex numbers from 1; a negative
      // number only hides the edge), closed.
      for (const auto& face : e.faces) {
        std::vector<Point> points;
        for (int number : face) {
          const int k = std::abs(number);
          if (k >= 1 && static_cast<std::size_t>(k) <= e.points.size())
            points.push_back({e.points[k - 1].x, e.points[k - 1].y});
        }
        if (points.empty()) continue;
        points.push_back(points.front());
        line(std::move(points));
      }
      elevation = false;
    } else {
      line(VertexPath(e.points, (e.flags & 1) != 0));
      z = e.points.empty() ? 0.0 : e.points.back().z;
    }
  } else if (t == "LWPOLYLINE") {
    line(VertexPath(e.points, (e.flags & 1) != 0));
    z = e.elevation;
  } else if (t == "3DFACE" && e.points.size() == 4) {
    std::vector<Point> points;
    for (const auto& p : e.points) points.push_back({p.x, p.y});
    points.push_back(points.front());
    line(std::move(points));
    elevation = false;
  } else if (t == "LEADER") {
    std::vector<Point> points;
    for (const auto& p : e.points) points.push_back({p.x, p.y});
    line(std::move(points));
    elevation = false;
  } else {
    Report(t);
    return;
  }
  for (auto& p : made) {
    if (auto* l = dynamic_cast<CLine*>(p.get())) {
      for (auto& q : l->points) q.x *= sign;
    } else if (auto* pt = dynamic_cast<CPoint*>(p.get())) {
      pt->x *= sign;
    }
    p->identifier = static_cast<int32_t>(e.handle);
    if (HasPaletteColour(e.colour)) {
      p->attributes[CadAttrColor] = PaletteColour(e.colour);
      p->attributes[CadAttrSourceColor] = PaletteColour(e.colour);
    }
    if (elevation) p->attributes[CadAttrElevation] = static_cast<float>(z);
    layer.Add(std::move(p));
  }
}

bool CDxfReader::Read(const std::string& path, CCadFile& file) {
  m_error.clear();
  CadIo::sDxfDrawing drawing;
  if (!CadIo::ReadDxfDrawing(path, drawing, m_error)) return false;

  SetRange(4);
  Step();
  CCadFile work;
  // Layer names compare without regard to case, as in the drawing programs.
  std::map<std::string, int32_t> numbers;
  auto addLayer = [&](const std::string& name, int colour) {
    const auto key = static_cast<int32_t>(numbers.size());
    const std::string shown = name.empty() ? "0" : name;
    if (!numbers.emplace(Upper(shown), key).second) return;
    CPrimitiveCollection& layer = work.Layer(key);
    layer.attributes[CadAttrName] = shown;
    if (HasPaletteColour(colour)) {
      layer.attributes[CadAttrColor] = PaletteColour(colour);
      layer.attributes[CadAttrSourceColor] = PaletteColour(colour);
    }
  };
  for (const auto& layer : drawing.layers) addLayer(layer.name, layer.colour);
  // A layer that entities name but the table lacks follows the table's, in white.
  for (const auto& list : drawing.entities)
    for (const auto& e : list)
      if (e.supported) addLayer(e.layer, 7);
  Step();
  if (work.layers.empty()) {
    m_error = path + ": the drawing has no layers";
    return false;
  }
  for (const auto& list : drawing.entities) {
    for (const auto& e : list) {
      if (!e.supported) {
        Report(e.type);
        continue;
      }
      const auto it = numbers.find(Upper(e.layer.empty() ? std::string("0") : e.layer));
      if (it == numbers.end()) continue;
      Convert(e, work.Layer(it->second));
    }
    Step();
  }
  file.layers = std::move(work.layers);
  file.name = path;
  std::string ext = Upper(path.substr(path.find_last_of('.') == std::string::npos ? path.size() : path.find_last_of('.')));
  file.sourceKind = ext == ".DWG" ? 4 : 3;
  return true;
}

}  // namespace Vyk::CadLib
