/*
 * Rectangle arithmetic is written once in the base class, and two derived classes supply the
 * direction of y. The base methods reach the corners' meaning through the virtual Width, Height,
 * GetCenter, DeflateSides and Normalize, so one resizing routine serves both orientations.
 * Containment and intersection compare edges directly and therefore need normalised corners. Four
 * zeros serve as the empty state, which intersections return and AddPoint starts from.
 */
#include "RealRect.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

void CRealRectBase::Save(Vyk::IArchive& archive, int32_t /*form*/) const {
  archive.WriteInt32(1);
  archive.WriteDouble(x1);
  archive.WriteDouble(y1);
  archive.WriteDouble(x2);
  archive.WriteDouble(y2);
}

void CRealRectBase::Load(Vyk::IArchive& archive) {
  int32_t version = 0;
  archive.ReadInt32(version);
  if (version != 1) archive.Error(7, "CRealRect");
  double v[4] = {};
  for (double& value : v) archive.ReadDouble(value);
  Set(v[0], v[1], v[2], v[3]);
}

void CRealRectBase::DeflatePercent(int percent) {
  // Deflate takes the total shrink and halves it per side, hence 0.02: 10 percent of width 200
  // gives dx 40, so 20 off each side.
  Deflate(Width() * percent * 0.02, Height() * percent * 0.02);
}

void CRealRectBase::DeflatePercent(int percentX, int percentY) {
  Deflate(Width() * percentX * 0.02, Height() * percentY * 0.02);
}

void CRealRectBase::Deflate(double dx, double dy) { DeflateSides(dx, dy); }

bool CRealRectBase::IsValid() const {
  // Only zero extents fail here; swapped corners with a negative width still pass.
  if (IsNull() || x1 == x2 || y1 == y2) return false;
  constexpr double limit = std::numeric_limits<double>::max();
  // Written as "not below" so that NaN fails as infinity does.
  for (double v : {x1, y1, x2, y2})
    if (!(std::fabs(v) < limit)) return false;
  return true;
}

bool CRealRectBase::operator==(const CRealRectBase& other) const {
  // Comparison is exact, without tolerance; the identity test makes a rectangle holding NaN equal
  // to itself.
  return this == &other || (x1 == other.x1 && y1 == other.y1 && x2 == other.x2 && y2 == other.y2);
}

void CRealRectBase::Round() {
  // Halves go towards positive infinity: 2.5 becomes 3 and -2.5 becomes -2.
  x1 = std::floor(x1 + 0.5);
  y1 = std::floor(y1 + 0.5);
  x2 = std::floor(x2 + 0.5);
  y2 = std::floor(y2 + 0.5);
}

double CRealRectBase::GetAspectRatio() const {
  const double width = Width();
  return width == 0.0 ? 0.0 : Height() / width;
}

void CRealRectBase::SetXRangeKeepAspect(double ax1, double ax2) {
  // Ratio and centre must be taken before x1 and x2 change. For (0, 0, 4, 2) the ratio is 0.5; the
  // new range 0 to 8 gives half = 2 around cy = 1, so y runs from -1 to 3.
  const double ratio = GetAspectRatio();
  double cx = 0.0, cy = 0.0;
  GetCenter(cx, cy);  // the centre in this rectangle's own orientation
  x1 = ax1;
  x2 = ax2;
  const double half = Width() * ratio / 2.0;
  y1 = cy - half;
  y2 = cy + half;
  // With y growing upward, the assignments above leave y1 as the lower edge, and this swap puts it
  // right.
  Normalize();
}

void CRealRectBase::SetYRangeKeepAspect(double ay1, double ay2) {
  const double ratio = GetAspectRatio();
  double cx = 0.0, cy = 0.0;
  GetCenter(cx, cy);
  y1 = ay1;
  y2 = ay2;
  // Without an aspect ratio (no width or no height before) the x range stays as it was.
  if (ratio != 0.0) {
    double height = Height();
    const double half = height / ratio / 2.0;
    x1 = cx - half;
    x2 = cx + half;
  }
  Normalize();
}

// ---------------------------------------------------------------------------------------------

void CRealRect::GetCenter(double& x, double& y) const {
  x = x1 + Width() / 2.0;
  y = y1 + Height() / 2.0;
}

bool CRealRect::Contains(double x, double y) const {
  return x1 <= x && x <= x2 && y1 <= y && y <= y2;
}

void CRealRect::Normalize() {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
}

void CRealRect::DeflateSides(double dx, double dy) {
  // A dx larger than the width makes the corners cross, and they are not normalised here.
  x1 += dx / 2.0;
  x2 -= dx / 2.0;
  y1 += dy / 2.0;
  y2 -= dy / 2.0;
}

CRealRect CRealRect::Intersection(const CRealRect& other) const {
  CRealRect result;
  // Strict comparisons make rectangles that merely share an edge give the null result.
  if (other.x2 > x1 && x2 > other.x1 && y2 > other.y1 && other.y2 > y1) {
    result.x1 = std::max(x1, other.x1);
    result.x2 = std::min(x2, other.x2);
    result.y1 = std::max(y1, other.y1);
    result.y2 = std::min(y2, other.y2);
  }
  return result;
}

// ---------------------------------------------------------------------------------------------

void CRealRectPosUp::GetCenter(double& x, double& y) const {
  x = x1 + Width() / 2.0;
  y = y1 - Height() / 2.0;
}

bool CRealRectPosUp::Contains(double x, double y) const {
  return x1 <= x && x <= x2 && y2 <= y && y <= y1;
}

void CRealRectPosUp::NormalizeCorners() {
  if (x1 > x2) std::swap(x1, x2);
  if (y2 > y1) std::swap(y1, y2);
}

void CRealRectPosUp::DeflateSides(double dx, double dy) {
  x1 += dx / 2.0;
  x2 -= dx / 2.0;
  // The upper edge y1 moves down and the lower edge y2 moves up, the reverse of CRealRect.
  y1 -= dy / 2.0;
  y2 += dy / 2.0;
}

void CRealRectPosUp::SetSize(double width, double height) {
  double cx = 0.0, cy = 0.0;
  GetCenter(cx, cy);
  x1 = cx - width / 2.0;
  y1 = cy + height / 2.0;
  x2 = cx + width / 2.0;
  y2 = cy - height / 2.0;
}

CRealRectPosUp CRealRectPosUp::Intersection(const CRealRectPosUp& other) const {
  CRealRectPosUp result;
  if (other.x2 > x1 && x2 > other.x1 && other.y1 > y2 && y1 > other.y2) {
    result.x1 = std::max(x1, other.x1);
    result.x2 = std::min(x2, other.x2);
    // The lower of the two upper edges bounds the overlap, so min and max trade places for y.
    result.y1 = std::min(y1, other.y1);
    result.y2 = std::max(y2, other.y2);
  }
  return result;
}

bool CRealRectPosUp::Intersect(const CRealRectPosUp& other, CRealRectBase& out) const {
  const CRealRectPosUp overlap = Intersection(other);
  if (overlap.IsNull()) return false;
  out.Set(overlap.x1, overlap.y1, overlap.x2, overlap.y2);
  return true;
}

void CRealRectPosUp::AddPoint(double x, double y) {
  if (IsNull()) {
    Set(x, y, x, y);
    return;
  }
  x1 = std::min(x1, x);
  x2 = std::max(x2, x);
  y1 = std::max(y1, y);
  y2 = std::min(y2, y);
}

void CRealRectPosUp::AddRect(const CRealRectPosUp& other) {
  // A null rectangle would otherwise pull the origin into the extent.
  if (other.IsNull()) return;
  AddPoint(other.x1, other.y1);
  AddPoint(other.x2, other.y2);
}
