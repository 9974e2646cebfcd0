/*
 * Warps by going backwards: each destination pixel centre is mapped into the source rectangle and
 * a colour is fetched there, so the result has no holes when enlarging. WarpBilinear checks its
 * arguments, sets up a CBilinearTransform and hands the rows to WarpRows for the channel count.
 * WarpRows narrows each row to a span, then solves each centre either affinely or through Inverse.
 * The strict convexity demanded by Set is what later divisions and the single span per row rely
 * on.
 */
#include "WarpBilinear.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Vyk::Imaging {
namespace {

double Cross(const sPointD& a, const sPointD& b) { return a.x * b.y - a.y * b.x; }
sPointD Sub(const sPointD& a, const sPointD& b) { return {a.x - b.x, a.y - b.y}; }

// Walks round the corners and requires four turns in the same direction. A bow tie (0,0), (4,4),
// (4,0), (0,4) gives -16, -16, 16, 16 and fails; three corners in line give a turn of zero, which
// counts for neither side.
bool StrictlyConvex(const sQuad& q) {
  double scale = 0.0;
  for (const sPointD& p : q) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    scale = std::max({scale, std::fabs(p.x - q[0].x), std::fabs(p.y - q[0].y)});
  }
  if (scale == 0.0) return false;
  // Cross products grow with the square of the size, so the tolerance does too, and the answer
  // does not depend on the scale of the quadrilateral.
  const double tiny = scale * scale * 1e-12;
  int positive = 0, negative = 0;
  for (int i = 0; i < 4; ++i) {
    const double c = Cross(Sub(q[(i + 1) % 4], q[i]), Sub(q[(i + 2) % 4], q[(i + 1) % 4]));
    if (c > tiny) ++positive;
    else if (c < -tiny) ++negative;
  }
  return positive == 4 || negative == 4;
}

// floor for values already known to be within int range (std::floor is a library call on the
// baseline instruction set, and this runs per pixel).
inline int FloorInt(double v) {
  // The cast cuts towards zero, so -0.5 gives 0 and needs the step down to -1, while -2.0 stays
  // -2.
  const int i = static_cast<int>(v);
  return v < i ? i - 1 : i;
}

bool RectInside(const sRect& r, int width, int height) {
  // Subtracting the positive sizes, rather than adding r.x and r.width, keeps a huge rectangle
  // from overflowing int.
  return r.width > 0 && r.height > 0 && r.x >= 0 && r.y >= 0 && r.x <= width - r.width && r.y <= height - r.height;
}

}  // namespace

bool CBilinearTransform::Set(const sRect& source, const sQuad& quad) {
  if (source.width <= 0 || source.height <= 0 || !StrictlyConvex(quad)) return false;
  m_source = source;
  m_quad = quad;
  return true;
}

sPointD CBilinearTransform::Forward(double x, double y) const {
  const double s = (x - m_source.x) / m_source.width;
  const double t = (y - m_source.y) / m_source.height;
  const sQuad& q = m_quad;
  return {(1 - s) * (1 - t) * q[0].x + s * (1 - t) * q[1].x + s * t * q[2].x + (1 - s) * t * q[3].x,
          (1 - s) * (1 - t) * q[0].y + s * (1 - t) * q[1].y + s * t * q[2].y + (1 - s) * t * q[3].y};
}

bool CBilinearTransform::Inverse(double x, double y, sPointD& source) const {
  // P = Q0 + s e + t f + s t g; the cross products with f and e leave a quadratic in t.
  const sQuad& q = m_quad;
  const sPointD e = Sub(q[1], q[0]);
  const sPointD f = Sub(q[3], q[0]);
  // g is how far the shape departs from a parallelogram; it is zero for one.
  const sPointD g = {q[0].x - q[1].x + q[2].x - q[3].x, q[0].y - q[1].y + q[2].y - q[3].y};
  const sPointD h = {x - q[0].x, y - q[0].y};
  // With h = P - Q0, h - t f is parallel to e + t g, so their cross product vanishes: k2 t^2 + k1
  // t + k0 = 0.
  const double k2 = Cross(g, f);
  const double k1 = Cross(e, f) + Cross(h, g);
  const double k0 = Cross(h, e);

  double roots[2];
  int count = 0;
  // Happens when the left and right sides are parallel; the equation is then linear and dividing
  // by k2 is impossible.
  if (k2 == 0.0) {
    if (k1 == 0.0) return false;
    roots[count++] = -k0 / k1;
  } else {
    const double disc = k1 * k1 - 4.0 * k0 * k2;
    if (disc < 0.0) return false;
    // The stable form: no cancellation when k2 is small beside k1.
    const double qv = -0.5 * (k1 + std::copysign(std::sqrt(disc), k1));
    // qv is zero only when k1 and k0 are both zero; the double root t = 0 then comes from qv / k2
    // below.
    if (qv != 0.0) roots[count++] = k0 / qv;
    roots[count++] = qv / k2;
  }
  constexpr double kEps = 1e-12;
  for (int i = 0; i < count; ++i) {
    const double t = roots[i];
    // Half open, so that a centre on an edge shared by two quadrilaterals is meant for one of
    // them; the small shift absorbs rounding. Written negated so that a NaN is rejected too.
    if (!(t >= -kEps && t < 1.0 - kEps)) continue;
    const double dx = e.x + g.x * t;
    const double dy = e.y + g.y * t;
    double s;
    // Either coordinate gives s; dividing by the larger component keeps the error small.
    if (std::fabs(dx) >= std::fabs(dy)) {
      if (dx == 0.0) continue;
      s = (h.x - f.x * t) / dx;
    } else {
      s = (h.y - f.y * t) / dy;
    }
    if (!(s >= -kEps && s < 1.0 - kEps)) continue;
    // An s or t accepted slightly below zero is pulled back to the edge, so the point does not
    // fall before the rectangle.
    source = {m_source.x + std::max(s, 0.0) * m_source.width, m_source.y + std::max(t, 0.0) * m_source.height};
    return true;
  }
  return false;
}

namespace {

// Handles rows y0 up to but not including y1. The channel count is a template argument so that the
// per-pixel copy and blend loops have a fixed length.
template <int C>
void WarpRows(const sImage8& src, const sRect& srcRoi, const sMutableImage8& dst, const sRect& dstRoi, const sQuad& quad,
              EInterpolation interpolation, const CBilinearTransform& transform, int y0, int y1) {
  const int left = srcRoi.x, right = srcRoi.x + srcRoi.width - 1;
  const int top = srcRoi.y, bottom = srcRoi.y + srcRoi.height - 1;
  auto pixel = [&](int x, int y) { return src.data + static_cast<std::ptrdiff_t>(y) * src.step + x * C; };

  // A parallelogram maps back by an affine map: no square root per pixel.
  const sPointD e = Sub(quad[1], quad[0]), f = Sub(quad[3], quad[0]);
  const bool parallelogram = quad[0].x - quad[1].x + quad[2].x - quad[3].x == 0.0 &&
                             quad[0].y - quad[1].y + quad[2].y - quad[3].y == 0.0;
  // Cross(e, f) is the turn at corner 0, which Set has already found to be non-zero.
  const double inverseArea = 1.0 / Cross(e, f);
  constexpr double kEps = 1e-12;

  for (int y = y0; y < y1; ++y) {
    const double cy = y + 0.5;
    // The span of the row's centre line inside the quadrilateral, widened by a pixel. (A level
    // edge on the line is covered by the ends of its neighbours.)
    double spanMin = 1e300, spanMax = -1e300;
    for (int i = 0; i < 4; ++i) {
      const sPointD a = quad[i], b = quad[(i + 1) % 4];
      // An edge with both ends strictly on one side of the line does not meet it; an end exactly
      // on the line gives a product of zero and counts.
      if (a.y == b.y || (cy - a.y) * (cy - b.y) > 0) continue;
      const double x = a.x + (cy - a.y) / (b.y - a.y) * (b.x - a.x);
      spanMin = std::min(spanMin, x), spanMax = std::max(spanMax, x);
    }
    if (spanMin > spanMax) continue;
    // The span only has to be wide enough, since each pixel is tested again below. For a
    // quadrilateral from x = 0 to 4 it is -1 to 5, then cut to dstRoi.
    const int x0 = static_cast<int>(std::max<double>(dstRoi.x, std::floor(spanMin - 1.0)));
    const int x1 = static_cast<int>(std::min<double>(dstRoi.x + dstRoi.width, std::ceil(spanMax + 1.0)));
    uint8_t* row = dst.data + static_cast<std::ptrdiff_t>(y) * dst.step;
    for (int x = x0; x < x1; ++x) {
      sPointD s;
      if (parallelogram) {
        const sPointD h{x + 0.5 - quad[0].x, cy - quad[0].y};
        // Cramer's rule for h = u e + v f.
        const double u = Cross(h, f) * inverseArea, v = Cross(e, h) * inverseArea;
        if (!(u >= -kEps && u < 1.0 - kEps && v >= -kEps && v < 1.0 - kEps)) continue;
        s = {srcRoi.x + std::max(u, 0.0) * srcRoi.width, srcRoi.y + std::max(v, 0.0) * srcRoi.height};
      } else if (!transform.Inverse(x + 0.5, cy, s)) {
        continue;
      }
      uint8_t* out = row + x * C;
      if (interpolation == EInterpolation::Nearest) {
        const int sx = std::clamp(FloorInt(s.x), left, right);
        const int sy = std::clamp(FloorInt(s.y), top, bottom);
        std::copy_n(pixel(sx, sy), C, out);
        continue;
      }
      // Linear: between the four pixel centres around the point.
      const double fx = s.x - 0.5, fy = s.y - 0.5;
      const int ix = FloorInt(fx), iy = FloorInt(fy);
      const double a = fx - ix, b = fy - iy;
      // Source x = 0.25 gives fx = -0.25, ix = -1 and a = 0.75; both columns clamp to the left
      // edge, so the edge colour is held. Clamping to srcRoi also keeps neighbouring pixels
      // outside it from bleeding in.
      const int xa = std::clamp(ix, left, right), xb = std::clamp(ix + 1, left, right);
      const int ya = std::clamp(iy, top, bottom), yb = std::clamp(iy + 1, top, bottom);
      const uint8_t* p00 = pixel(xa, ya);
      const uint8_t* p10 = pixel(xb, ya);
      const uint8_t* p01 = pixel(xa, yb);
      const uint8_t* p11 = pixel(xb, yb);
      for (int c = 0; c < C; ++c) {
        const double v = (1 - a) * (1 - b) * p00[c] + a * (1 - b) * p10[c] + (1 - a) * b * p01[c] + a * b * p11[c];
        // Adding 0.5 before the cut rounds to nearest: 74.6 becomes 75.
        out[c] = static_cast<uint8_t>(std::min(255.0, v + 0.5));
      }
    }
  }
}

}  // namespace

EStatus WarpBilinear(const sImage8& src, const sRect& srcRoi, const sMutableImage8& dst, const sRect& dstRoi,
                     const sQuad& quad, EInterpolation interpolation) {
  // The first failed check decides the status, so a default view, which has neither pixels nor
  // size, reports NullPointer.
  if (src.data == nullptr || dst.data == nullptr) return EStatus::NullPointer;
  if (src.width <= 0 || src.height <= 0 || dst.width <= 0 || dst.height <= 0) return EStatus::SizeError;
  const int channels = src.channels;
  if ((channels != 1 && channels != 3 && channels != 4) || dst.channels != channels) return EStatus::ChannelError;
  // Compared in 64 bits, so width times channels cannot overflow; the absolute value admits
  // bottom-up buffers.
  if (std::abs(static_cast<long long>(src.step)) < static_cast<long long>(src.width) * channels ||
      std::abs(static_cast<long long>(dst.step)) < static_cast<long long>(dst.width) * channels)
    return EStatus::StepError;
  if (!RectInside(srcRoi, src.width, src.height) || !RectInside(dstRoi, dst.width, dst.height))
    return EStatus::RectError;
  if (interpolation != EInterpolation::Nearest && interpolation != EInterpolation::Linear)
    return EStatus::InterpolationError;
  CBilinearTransform transform;
  if (!transform.Set(srcRoi, quad)) return EStatus::QuadError;

  // Only the rows of the quadrilateral's bounding box can be written; in each row, only the
  // span between the quadrilateral's edges (it is convex).
  double minY = quad[0].y, maxY = quad[0].y;
  for (const sPointD& p : quad) minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  // Rows are kept generously: for minY = 0.7 row 0 is included although its centre 0.5 lies above
  // the shape, and WarpRows then finds no span in it.
  const int y0 = static_cast<int>(std::max<double>(dstRoi.y, std::floor(minY - 0.5)));
  const int y1 = static_cast<int>(std::min<double>(dstRoi.y + dstRoi.height, std::ceil(maxY + 0.5)));

  switch (channels) {
    case 1: WarpRows<1>(src, srcRoi, dst, dstRoi, quad, interpolation, transform, y0, y1); break;
    case 3: WarpRows<3>(src, srcRoi, dst, dstRoi, quad, interpolation, transform, y0, y1); break;
    default: WarpRows<4>(src, srcRoi, dst, dstRoi, quad, interpolation, transform, y0, y1); break;
  }
  return EStatus::Ok;
}

}  // namespace Vyk::Imaging
