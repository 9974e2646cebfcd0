/*
 * Stores a path as two parallel arrays, points and type bytes, which Append grows in step. The
 * flag m_newFigure is shared by the adding methods: while it is set, the next point begins a
 * figure, otherwise it joins the open one. Closed shapes set the flag, add their points and close,
 * so they neither join what came before nor get joined later. Replay walks the arrays figure by
 * figure into Cairo calls, and IsVisible uses it to let Cairo decide whether a point is inside.
 */
#include "GraphicsPath.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "CairoSupport.h"

namespace Vyk::Canvas {
namespace {

constexpr double kPi = std::numbers::pi;

// The parameter of the ellipse point that lies at the geometric angle (radians).
double EllipseParameter(double angle, double rx, double ry) {
  // With rx 2, ry 1 and 45 degrees this is atan2(2, 1), about 63.4 degrees.
  const double base = std::atan2(rx * std::sin(angle), ry * std::cos(angle));
  // atan2 loses whole turns, so the nearest count is added back: 405 degrees on the same ellipse
  // gives 423.4, not 63.4. Without it an arc passing 180 degrees would run the wrong way round.
  return base + 2 * kPi * std::round((angle - base) / (2 * kPi));
}

}  // namespace

void CGraphicsPath::Append(PointF p, uint8_t type) {
  m_points.push_back(p);
  m_types.push_back(type);
}

// A point equal to the last one is dropped, so lines (0,0)-(10,0) and (10,0)-(10,10) store three
// points, not four.
void CGraphicsPath::JoinOrStart(PointF p) {
  if (m_newFigure || m_points.empty()) {
    Append(p, PathPointTypeStart);
    m_newFigure = false;
  } else if (m_points.back().X != p.X || m_points.back().Y != p.Y) {
    Append(p, PathPointTypeLine);
  }
}

void CGraphicsPath::CloseFigure() {
  // The flag is added to the last point's type, whose low bits still tell line from curve. On an
  // empty path there is nothing to mark.
  if (!m_types.empty()) m_types.back() |= PathPointTypeCloseSubpath;
  m_newFigure = true;
}

void CGraphicsPath::CloseAllFigures() {
  // A figure's last point is the one followed by a start point or by the end of the array; the
  // mask ignores close flags already set.
  for (std::size_t i = 0; i < m_types.size(); ++i)
    if (i + 1 == m_types.size() || (m_types[i + 1] & 0x7F) == PathPointTypeStart) m_types[i] |= PathPointTypeCloseSubpath;
  m_newFigure = true;
}

void CGraphicsPath::Reset() {
  m_points.clear();
  m_types.clear();
  m_newFigure = true;
  // The fill mode goes back to alternate too, whatever the constructor was given.
  m_fillMode = FillModeAlternate;
}

void CGraphicsPath::AddLine(PointF from, PointF to) {
  JoinOrStart(from);
  Append(to, PathPointTypeLine);
}

void CGraphicsPath::AddLines(std::span<const PointF> points) {
  if (points.empty()) return;
  JoinOrStart(points[0]);
  for (std::size_t i = 1; i < points.size(); ++i) Append(points[i], PathPointTypeLine);
}

void CGraphicsPath::AddBezier(PointF p1, PointF p2, PointF p3, PointF p4) {
  JoinOrStart(p1);
  Append(p2, PathPointTypeBezier);
  Append(p3, PathPointTypeBezier);
  Append(p4, PathPointTypeBezier);
}

void CGraphicsPath::AddBeziers(std::span<const PointF> points) {
  // Accepts 4, 7, 10 and so on; any other count leaves the path untouched.
  if (points.size() < 4 || (points.size() - 1) % 3 != 0) return;
  JoinOrStart(points[0]);
  for (std::size_t i = 1; i < points.size(); ++i) Append(points[i], PathPointTypeBezier);
}

void CGraphicsPath::AddCurve(std::span<const PointF> points, float tension) {
  const std::size_t n = points.size();
  if (n < 2) return;
  JoinOrStart(points[0]);
  const float k = tension / 3.0f;
  // Clamping the index repeats the first and last points as their own missing neighbours.
  auto at = [&](std::ptrdiff_t i) { return points[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(i, 0, n - 1))]; };
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const std::ptrdiff_t j = static_cast<std::ptrdiff_t>(i);
    const PointF p0 = at(j - 1), p1 = at(j), p2 = at(j + 1), p3 = at(j + 2);
    // Each control point lies along the line between the neighbours of its end. For (0,0), (30,0),
    // (60,30) at tension 0.5, k is 1/6 and the first segment gets controls (5,0) and (20,-5).
    Append({p1.X + k * (p2.X - p0.X), p1.Y + k * (p2.Y - p0.Y)}, PathPointTypeBezier);
    Append({p2.X - k * (p3.X - p1.X), p2.Y - k * (p3.Y - p1.Y)}, PathPointTypeBezier);
    Append(p2, PathPointTypeBezier);
  }
}

void CGraphicsPath::AddArc(RectF rect, float startAngle, float sweepAngle) {
  const double rx = rect.Width / 2.0, ry = rect.Height / 2.0;
  const double cx = rect.X + rx, cy = rect.Y + ry;
  // Written as a negated test so that NaN sizes are refused too. It returns before any point is
  // added.
  if (!(rx > 0 && ry > 0) || !std::isfinite(rx) || !std::isfinite(ry) || !std::isfinite(cx) || !std::isfinite(cy) ||
      !std::isfinite(startAngle) || !std::isfinite(sweepAngle))
    return;
  const double sweep = std::clamp<double>(sweepAngle, -360.0, 360.0);
  const double a0 = startAngle * kPi / 180.0, a1 = (startAngle + sweep) * kPi / 180.0;
  double t0 = EllipseParameter(a0, rx, ry), t1 = EllipseParameter(a1, rx, ry);
  // A full turn is set directly from the start, so rounding in the two angle conversions cannot
  // alter it.
  if (std::fabs(sweep) >= 360.0) t1 = t0 + (sweep > 0 ? 2 * kPi : -2 * kPi);
  auto point = [&](double t) { return PointF{static_cast<float>(cx + rx * std::cos(t)), static_cast<float>(cy + ry * std::sin(t))}; };
  JoinOrStart(point(t0));
  // At most a quarter turn per curve: 360 degrees gives 4 pieces, 100 degrees on a circle gives 2.
  // The small subtraction keeps rounding from adding a fifth piece to a full turn.
  const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(t1 - t0) / (kPi / 2) - 1e-9)));
  const double step = (t1 - t0) / pieces;
  // Control arm length for a circular piece, about 0.5523 for a quarter turn. It takes the sign of
  // the step, so backward sweeps need no separate case.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  for (int i = 0; i < pieces; ++i) {
    const double s = t0 + i * step, e = s + step;
    Append({static_cast<float>(cx + rx * (std::cos(s) - k * std::sin(s))), static_cast<float>(cy + ry * (std::sin(s) + k * std::cos(s)))},
           PathPointTypeBezier);
    Append({static_cast<float>(cx + rx * (std::cos(e) + k * std::sin(e))), static_cast<float>(cy + ry * (std::sin(e) - k * std::cos(e)))},
           PathPointTypeBezier);
    Append(point(e), PathPointTypeBezier);
  }
}

void CGraphicsPath::AddPie(RectF rect, float startAngle, float sweepAngle) {
  StartFigure();
  JoinOrStart({rect.X + rect.Width / 2, rect.Y + rect.Height / 2});
  // The arc joins the open figure, which draws the edge from the centre; closing draws the other
  // edge back.
  AddArc(rect, startAngle, sweepAngle);
  CloseFigure();
}

void CGraphicsPath::AddRectangle(RectF r) {
  if (r.Width == 0 || r.Height == 0) return;
  StartFigure();
  const PointF corners[] = {{r.X, r.Y}, {r.X + r.Width, r.Y}, {r.X + r.Width, r.Y + r.Height}, {r.X, r.Y + r.Height}};
  AddLines(corners);
  CloseFigure();
}

void CGraphicsPath::AddEllipse(RectF rect) {
  // Must return before the figure calls: AddArc would add nothing, and CloseFigure would then
  // close the previous figure.
  if (rect.Width <= 0 || rect.Height <= 0) return;
  StartFigure();
  AddArc(rect, 0, 360);
  CloseFigure();
}

void CGraphicsPath::AddPolygon(std::span<const PointF> points) {
  if (points.size() < 2) return;
  StartFigure();
  AddLines(points);
  CloseFigure();
}

void CGraphicsPath::AddPath(const CGraphicsPath& other, bool connect) {
  for (std::size_t i = 0; i < other.m_points.size(); ++i) {
    uint8_t type = other.m_types[i];
    // Only an open figure can be connected to: the first start point becomes a line point, keeping
    // its close flag.
    if (i == 0 && connect && !m_newFigure && !m_points.empty()) type = (type & 0x80) | PathPointTypeLine;
    Append(other.m_points[i], type);
  }
  // Whether the next point joins now depends on how the added path ended.
  m_newFigure = other.m_newFigure;
}

void CGraphicsPath::Transform(const CMatrix& matrix) { matrix.TransformPoints(m_points); }

RectF CGraphicsPath::GetBounds() const {
  if (m_points.empty()) return {};
  float x0 = m_points[0].X, x1 = x0, y0 = m_points[0].Y, y1 = y0;
  for (const PointF& p : m_points) x0 = std::min(x0, p.X), x1 = std::max(x1, p.X), y0 = std::min(y0, p.Y), y1 = std::max(y1, p.Y);
  return {x0, y0, x1 - x0, y1 - y0};
}

void CGraphicsPath::Replay(cairo_t* cr, const CMatrix& matrix, bool fill) const {
  auto mapped = [&](std::size_t i, double& x, double& y) {
    x = m_points[i].X, y = m_points[i].Y;
    matrix.Map(x, y);
  };
  std::vector<detail::sPointD> ring;
  for (std::size_t first = 0; first < m_points.size();) {
    // One figure: from a start point up to the next start point.
    std::size_t end = first + 1;
    while (end < m_points.size() && (m_types[end] & 0x7F) != PathPointTypeStart) ++end;
    bool far = false;
    for (std::size_t i = first; i < end && !far; ++i) {
      double x, y;
      mapped(i, x, y);
      // Control points are tested as well, because a Bézier curve stays within the hull of its
      // four points. The negated test counts NaN as far.
      far = !(std::fabs(x) <= detail::kFillLimit && std::fabs(y) <= detail::kFillLimit);
    }
    if (fill && far) {
      ring.clear();
      double x, y;
      mapped(first, x, y);
      ring.push_back({x, y});
      for (std::size_t i = first + 1; i < end; ++i) {
        if ((m_types[i] & 0x7F) == PathPointTypeBezier && i + 2 < end) {
          double x1, y1, x2, y2, x3, y3;
          mapped(i, x1, y1);
          mapped(i + 1, x2, y2);
          mapped(i + 2, x3, y3);
          const detail::sPointD p0 = ring.back();
          // Starts at 1 because p0 is already in the ring; k = 16 lands on the end point. At k = 8
          // the weights are 1/8, 3/8, 3/8, 1/8.
          for (int k = 1; k <= 16; ++k) {
            const double t = k / 16.0, u = 1 - t;
            ring.push_back({u * u * u * p0.x + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t * t * t * x3,
                            u * u * u * p0.y + 3 * u * u * t * y1 + 3 * u * t * t * y2 + t * t * t * y3});
          }
          i += 2;
        } else {
          mapped(i, x, y);
          ring.push_back({x, y});
        }
      }
      detail::AppendFillRing(cr, ring);
      first = end;
      continue;
    }
    for (std::size_t i = first; i < end; ++i) {
      double x, y;
      const uint8_t type = m_types[i] & 0x7F;
      // A curve needs three points inside this figure; leftover ones are drawn as lines.
      if (type == PathPointTypeBezier && i + 2 < end) {
        double x2, y2, x3, y3;
        mapped(i, x, y);
        mapped(i + 1, x2, y2);
        mapped(i + 2, x3, y3);
        cairo_curve_to(cr, x, y, x2, y2, x3, y3);
        i += 2;
      } else {
        mapped(i, x, y);
        if (type == PathPointTypeStart) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
      }
      // After a curve, i stands on its end point, which is where the close flag is kept.
      if (m_types[i] & PathPointTypeCloseSubpath) cairo_close_path(cr);
    }
    first = end;
  }
}

bool CGraphicsPath::IsVisible(float x, float y) const {
  // Cairo needs some target for a context, but cairo_in_fill ignores the surface's size, so one
  // pixel is enough for any coordinates.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(s);
  Replay(cr, CMatrix());
  cairo_set_fill_rule(cr, m_fillMode == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  const bool inside = cairo_in_fill(cr, x, y);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return inside;
}

}  // namespace Vyk::Canvas
