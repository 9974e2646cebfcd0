#include "WarpBilinear.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Vyk::Imaging {
namespace {

double Cross(const sPointD& a, const sPointD& b) { return a.x * b.y - a.y * b.x; }
sPointD Sub(const sPointD& a, const sPointD& b) { return {a.x - b.x, a.y - b.y}; }

bool StrictlyConvex(const sQuad& q) {
  double scale = 0.0;
  for (const sPointD& p : q) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    scale = std::max({scale, std::fabs(p.x - q[0].x), std::fabs(p.y - q[0].y)});
  }
  if (scale == 0.0) return false;
  const double tiny = scale * scale * 1e-12;
  int positive = 0, negative = 0;
  for (int i = 0; i < 4; ++i) {
    const double c = Cross(Sub(q[(i + 1) % 4], q[i]), Sub(q[(i + 2) % 4], q[(i + 1) % 4]));
    if (c > tiny) ++positive;
    else if (c < -tiny) ++negative;
  }
  return positive == 4 || negative == 4;
}

bool RectInside(const sRect& r, int width, int height) {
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
  const sPointD g = {q[0].x - q[1].x + q[2].x - q[3].x, q[0].y - q[1].y + q[2].y - q[3].y};
  const sPointD h = {x - q[0].x, y - q[0].y};
  const double k2 = Cross(g, f);
  const double k1 = Cross(e, f) + Cross(h, g);
  const double k0 = Cross(h, e);

  double roots[2];
  int count = 0;
  if (k2 == 0.0) {
    if (k1 == 0.0) return false;
    roots[count++] = -k0 / k1;
  } else {
    const double disc = k1 * k1 - 4.0 * k0 * k2;
    if (disc < 0.0) return false;
    // The stable form: no cancellation when k2 is small beside k1.
    const double qv = -0.5 * (k1 + std::copysign(std::sqrt(disc), k1));
    if (qv != 0.0) roots[count++] = k0 / qv;
    roots[count++] = qv / k2;
  }
  constexpr double kEps = 1e-12;
  for (int i = 0; i < count; ++i) {
    const double t = roots[i];
    if (!(t >= -kEps && t < 1.0 - kEps)) continue;
    const double dx = e.x + g.x * t;
    const double dy = e.y + g.y * t;
    double s;
    if (std::fabs(dx) >= std::fabs(dy)) {
      if (dx == 0.0) continue;
      s = (h.x - f.x * t) / dx;
    } else {
      s = (h.y - f.y * t) / dy;
    }
    if (!(s >= -kEps && s < 1.0 - kEps)) continue;
    source = {m_source.x + std::max(s, 0.0) * m_source.width, m_source.y + std::max(t, 0.0) * m_source.height};
    return true;
  }
  return false;
}

EStatus WarpBilinear(const sImage8& src, const sRect& srcRoi, const sMutableImage8& dst, const sRect& dstRoi,
                     const sQuad& quad, EInterpolation interpolation) {
  if (src.data == nullptr || dst.data == nullptr) return EStatus::NullPointer;
  if (src.width <= 0 || src.height <= 0 || dst.width <= 0 || dst.height <= 0) return EStatus::SizeError;
  const int channels = src.channels;
  if ((channels != 1 && channels != 3 && channels != 4) || dst.channels != channels) return EStatus::ChannelError;
  if (std::abs(static_cast<long long>(src.step)) < static_cast<long long>(src.width) * channels ||
      std::abs(static_cast<long long>(dst.step)) < static_cast<long long>(dst.width) * channels)
    return EStatus::StepError;
  if (!RectInside(srcRoi, src.width, src.height) || !RectInside(dstRoi, dst.width, dst.height))
    return EStatus::RectError;
  if (interpolation != EInterpolation::Nearest && interpolation != EInterpolation::Linear)
    return EStatus::InterpolationError;
  CBilinearTransform transform;
  if (!transform.Set(srcRoi, quad)) return EStatus::QuadError;

  // Only the rows and columns of the quadrilateral's bounding box can be written.
  double minX = quad[0].x, maxX = quad[0].x, minY = quad[0].y, maxY = quad[0].y;
  for (const sPointD& p : quad) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  const int x0 = static_cast<int>(std::max<double>(dstRoi.x, std::floor(minX - 0.5)));
  const int x1 = static_cast<int>(std::min<double>(dstRoi.x + dstRoi.width, std::ceil(maxX + 0.5)));
  const int y0 = static_cast<int>(std::max<double>(dstRoi.y, std::floor(minY - 0.5)));
  const int y1 = static_cast<int>(std::min<double>(dstRoi.y + dstRoi.height, std::ceil(maxY + 0.5)));

  const int left = srcRoi.x, right = srcRoi.x + srcRoi.width - 1;
  const int top = srcRoi.y, bottom = srcRoi.y + srcRoi.height - 1;
  auto pixel = [&](int x, int y) { return src.data + static_cast<std::ptrdiff_t>(y) * src.step + x * channels; };

  for (int y = y0; y < y1; ++y) {
    uint8_t* row = dst.data + static_cast<std::ptrdiff_t>(y) * dst.step;
    for (int x = x0; x < x1; ++x) {
      sPointD s;
      if (!transform.Inverse(x + 0.5, y + 0.5, s)) continue;
      uint8_t* out = row + x * channels;
      if (interpolation == EInterpolation::Nearest) {
        const int sx = std::clamp(static_cast<int>(std::floor(s.x)), left, right);
        const int sy = std::clamp(static_cast<int>(std::floor(s.y)), top, bottom);
        std::copy_n(pixel(sx, sy), channels, out);
        continue;
      }
      // Linear: between the four pixel centres around the point.
      const double fx = s.x - 0.5, fy = s.y - 0.5;
      const double ix = std::floor(fx), iy = std::floor(fy);
      const double a = fx - ix, b = fy - iy;
      const int xa = std::clamp(static_cast<int>(ix), left, right), xb = std::clamp(static_cast<int>(ix) + 1, left, right);
      const int ya = std::clamp(static_cast<int>(iy), top, bottom), yb = std::clamp(static_cast<int>(iy) + 1, top, bottom);
      const uint8_t* p00 = pixel(xa, ya);
      const uint8_t* p10 = pixel(xb, ya);
      const uint8_t* p01 = pixel(xa, yb);
      const uint8_t* p11 = pixel(xb, yb);
      for (int c = 0; c < channels; ++c) {
        const double v = (1 - a) * (1 - b) * p00[c] + a * (1 - b) * p10[c] + (1 - a) * b * p01[c] + a * b * p11[c];
        out[c] = static_cast<uint8_t>(std::min(255.0, v + 0.5));
      }
    }
  }
  return EStatus::Ok;
}

}  // namespace Vyk::Imaging
