// Depths at world positions, inside tests, corners, polygon fill, cross sections and copies.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "CrossSection.h"
#include "DTM.h"
#include "ReckonLib.h"
#include "ProgressDlg.h"
#include "ReplaceFile.h"

namespace {
// A cell index from a coordinate compared unsigned: negatives and NaN fall outside.
bool CellIndex(double v, uint32_t limit, uint32_t& out) {
  if (!(v >= 0.0 && v < double(limit))) return false;
  // The range test has to come first, as converting a double that uint32_t cannot hold is
  // undefined. Within the limit the cast drops the fraction: 7.9 gives cell 7.
  out = uint32_t(v);
  return true;
}
}  // namespace

// ---- depth queries ----

bool CDTM::GetDepthLocalInterpolated(const double& x, const double& y, double& depth, _INTERPOLATION_MODE mode) const {
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  const double ix = std::trunc(x), iy = std::trunc(y);
  // The offset from the own cell's centre decides on which side the neighbour is taken. For x =
  // 10.3 the own column is 10 with its centre at 10.5; fx is -0.2 and dx is -1, so column 9 is the
  // neighbour.
  const double fx = x - ix - 0.5, fy = y - iy - 0.5;
  const double dx = fx >= 0 ? 1 : -1, dy = fy >= 0 ? 1 : -1;
  const double cells[4][2] = {{ix, iy}, {ix + dx, iy}, {ix, iy + dy}, {ix + dx, iy + dy}};
  int found = 0;
  double first = 0, sum = 0, weights = 0, deepest = -100000.0, own = 0;
  bool ownSet = false;
  for (int k = 0; k < 4; ++k) {
    uint32_t cx = 0, cy = 0;
    // The own cell comes first, then the x neighbour, the y neighbour and the diagonal one. Cells
    // off the grid or without a depth drop out, and INTERPOLATION_FIRST_SET takes the first one
    // left in this order.
    if (!CellIndex(cells[k][0], Header().columns, cx) || !CellIndex(cells[k][1], Header().rows, cy)) continue;
    double d = 0;
    if (!GetDepthLocal(cx, cy, d)) continue;
    if (k == 0) {
      ownSet = true;
      own = d;
    }
    ++found;
    switch (mode) {
      case INTERPOLATION_FIRST_SET:
        depth = d;
        return true;
      case INTERPOLATION_BILINEAR: {
        // The weight falls linearly with the distance to the cell's centre along both axes. At x =
        // 10.3 column 10 counts for 0.8 and column 9 for 0.2.
        const double w = (1.0 - std::fabs(cells[k][0] + 0.5 - x)) * (1.0 - std::fabs(cells[k][1] + 0.5 - y));
        sum += w * d;
        weights += w;
        break;
      }
      case INTERPOLATION_DEEPEST: deepest = std::max(deepest, d); break;
      default: break;
    }
  }
  (void)first;
  if (!found) return false;
  switch (mode) {
    case INTERPOLATION_DEEPEST: depth = deepest; return true;
    case INTERPOLATION_BILINEAR:
      // Four weights add up to 1, so the sum is already the mean. With fewer cells it is rescaled
      // if they carry more than 0.49: the own cell alone, 0.2 off centre on both axes, weighs 0.64
      // and passes. At a cell corner it weighs 0.25, and the last branch returns its depth
      // unscaled. Weak neighbours without the own cell give no depth.
      if (found == 4) {
        depth = sum;
      } else if (weights > 0.49) {
        depth = sum / weights;
      } else if (ownSet) {
        depth = own;
      } else {
        return false;
      }
      return true;
    default: return true;
  }
}

bool CDTM::GetDepth(const Gridpt& p, double& depth, _INTERPOLATION_MODE mode) const {
  if (mode == INTERPOLATION_NONE) {
    // The cell under the position; one outside the grid, however close, has no depth.
    unsigned long cx = 0, cy = 0;
    EN2xy(p, cx, cy);
    return GetDepthLocal(cx, cy, depth);
  }
  double x = 0, y = 0;
  EN2xy(p, x, y);
  return GetDepthLocalInterpolated(x, y, depth, mode);
}

// The lower edges belong to the grid and the upper ones do not: with 100 columns, x = 100 is
// outside. NaN fails the comparisons too.
bool CDTM::IsInside(const Gridpt& p) const {
  double x = 0, y = 0;
  EN2xy(p, x, y);
  return x >= 0 && x < double(Header().columns) && y >= 0 && y < double(Header().rows);
}

// Equal placement is required as well as equal dimensions. Only the origin has a tolerance;
// rotation and cell sizes must match exactly. Depths are not compared.
bool CDTM::HasSameSizes(const CDTM& other) const {
  return std::fabs(m_origin.x - other.m_origin.x) < 1e-6 && std::fabs(m_origin.y - other.m_origin.y) < 1e-6 &&
         m_rotation == other.m_rotation && Header().columns == other.Header().columns &&
         Header().rows == other.Header().rows && m_cellSizeX == other.m_cellSizeX &&
         m_cellSizeY == other.m_cellSizeY;
}

void CDTM::GetCorners(Gridpt corners[4]) const {
  const double c = Header().columns, r = Header().rows;
  xy2EN(0, 0, corners[0]);
  xy2EN(c, 0, corners[1]);
  xy2EN(c, r, corners[2]);
  xy2EN(0, r, corners[3]);
}

// A block is 64 cells a side and is cut off at the grid's edge: with 100 columns, block 1 runs
// from x = 64 to 100. The indices are not checked and must name a block of the grid.
void CDTM::GetCorners(int blockX, int blockY, Gridpt corners[4]) const {
  const double x0 = double(blockX) * 64, y0 = double(blockY) * 64;
  const double x1 = std::min(x0 + 64, double(Header().columns)), y1 = std::min(y0 + 64, double(Header().rows));
  xy2EN(x0, y0, corners[0]);
  xy2EN(x1, y0, corners[1]);
  xy2EN(x1, y1, corners[2]);
  xy2EN(x0, y1, corners[3]);
}

// ---- the plane ----

Face3D::Face3D(const Gridpt& p1, const Gridpt& p2, const Gridpt& p3) {
  // The plane is z = a*x + b*y + c. Each point in turn is tried as the start of the two edge
  // vectors until the determinant of their x and y parts reaches 1e-10. Points on one line in plan
  // leave none, and the coefficients become 0.
  const Gridpt* pivots[3][3] = {{&p1, &p2, &p3}, {&p2, &p1, &p3}, {&p3, &p1, &p2}};
  double u = 0, w = 0, A = 0, v = 0, B = 0, C = 0;
  bool found = false;
  for (const auto& order : pivots) {
    const Gridpt &P = *order[0], &Q = *order[1], &R = *order[2];
    u = Q.x - P.x;
    w = Q.y - P.y;
    A = R.x - P.x;
    v = R.y - P.y;
    B = Q.z - P.z;
    C = R.z - P.z;
    if (std::fabs(u * v - w * A) >= 1e-10) {
      found = true;
      break;
    }
  }
  if (!found) {
    a = b = c = 0;
    return;
  }
  // The edges give u*a + w*b = B and A*a + v*b = C; the branches look for a coefficient large
  // enough to divide by. Points (0,0,1), (2,0,5) and (0,4,9) give b = 8/4 = 2, a = 4/2 = 2 and
  // then c = 1.
  if (std::fabs(u) >= 1e-10) {
    b = (C - B * A / u) / (v - w * A / u);
    a = (B - w * b) / u;
  } else if (std::fabs(A) >= 1e-10) {
    b = (B - C * u / A) / (w - v * u / A);
    a = (C - v * b) / A;
  } else if (std::fabs(w) >= 1e-10) {
    a = (C - B * v / w) / (A - v * u / w);
    b = (B - u * a) / w;
  } else if (std::fabs(v) < 1e-10) {
    a = b = 0;
  } else {
    a = (B - C * w / v) / (u - w * A / v);
    b = (C - A * a) / v;
  }
  c = p1.z - a * p1.x - b * p1.y;
}

// ---- polygon fill ----

void CDTM::Add(const Gridpt* const points, int count, bool* ok, CGPM::UPDATEMODE mode, int showProgress) {
  if (count <= 0 || !points) return;
  if (count == 1) {
    Add(points[0], ok, mode);
    return;
  }
  if (count == 2) {
    Add(points[0], points[1], ok, mode);
    return;
  }
  std::vector<double> polygon(size_t(count) * 2);
  double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  for (int i = 0; i < count; ++i) {
    double x = 0, y = 0;
    EN2xy(points[i], x, y);
    if (!std::isfinite(x) || !std::isfinite(y)) {
      if (ok) *ok = false;
      return;
    }
    polygon[2 * i] = x;
    polygon[2 * i + 1] = y;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  // Clipping the box to the grid keeps the casts to uint32_t below in range. For a polygon beside
  // the grid the minimum ends up at or beyond the maximum, and no cell is visited.
  minX = std::max(minX, 0.0);
  minY = std::max(minY, 0.0);
  maxX = std::min(maxX, double(Header().columns));
  maxY = std::min(maxY, double(Header().rows));
  // The first three points alone fix the plane; later ones shape the outline, but their heights
  // are not used.
  const Face3D plane(points[0], points[1], points[2]);
  std::unique_ptr<CProgressDlg> progress;
  if (showProgress) {
    progress = std::make_unique<CProgressDlg>(3032);
    progress->Create();
  }
  auto* pairs = reinterpret_cast<double(*)[2]>(polygon.data());
  int steps = 0;
  const double width = maxX - minX;
  for (double x = std::trunc(minX); x < maxX; x += 1.0) {
    if (progress && width > 0) {
      if (int((x - minX) * 100 / width) > steps) {
        ++steps;
        progress->StepIt();
      }
      // Cancelling stops between columns, and the cells updated so far keep their new values.
      if (progress->CheckCancelButton()) break;
    }
    for (double y = std::trunc(minY); y < maxY; y += 1.0) {
      if (!CheckInside(pairs, count, x + 0.5, y + 0.5)) continue;
      Gridpt centre;
      xy2EN(x + 0.5, y + 0.5, centre);
      // The plane was built from world coordinates, so the cell centre is converted back to them.
      // The minus sign turns a height into a depth.
      UpdateCell(uint32_t(x), uint32_t(y), -plane.HeightAt(centre.x, centre.y), ok, mode);
    }
  }
}

// ---- cross sections ----

bool CDTM::ClipLine(const Gridpt& from, const Gridpt& to, double& x1, double& y1, double& x2, double& y2) const {
  // The results are written before the tests, so after a false return they hold the unclipped
  // ends.
  EN2xy(from, x1, y1);
  EN2xy(to, x2, y2);
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return false;
  const double C = double(Header().columns) - 1, R = double(Header().rows) - 1;
  auto inside = [&](double x, double y) { return x >= 0 && x <= C && y >= 0 && y <= R; };
  if (inside(x1, y1) && inside(x2, y2)) return true;
  const Point edges[4][2] = {{{0, 0}, {0, R}}, {{0, R}, {C, R}}, {{C, R}, {C, 0}}, {{C, 0}, {0, 0}}};
  std::vector<Point> crossings;
  for (const auto& edge : edges) {
    Point crossing;
    if (!CalculateCrossPoint(Point(x1, y1), Point(x2, y2), edge[0], edge[1], &crossing)) continue;
    // A line through a corner can meet two edges there. The corner ends one edge and starts the
    // next, so dropping hits on an edge's start keeps it from counting twice.
    if (crossing == edge[0]) continue;
    crossings.push_back(crossing);
  }
  if (crossings.empty() || crossings.size() > 2) return false;
  if (crossings.size() == 1) {
    if (!inside(x1, y1)) {
      x1 = crossings[0].x;
      y1 = crossings[0].y;
    } else {
      x2 = crossings[0].x;
      y2 = crossings[0].y;
    }
    return true;
  }
  const Point start(x1, y1);
  // Ordering the crossings by distance from the original start keeps the direction of the section.
  const bool firstNearer = CalculateDistance(start, crossings[0]) < CalculateDistance(start, crossings[1]);
  const Point& a = firstNearer ? crossings[0] : crossings[1];
  const Point& b = firstNearer ? crossings[1] : crossings[0];
  x1 = a.x;
  y1 = a.y;
  x2 = b.x;
  y2 = b.y;
  return true;
}

namespace {
// An upper bound for the samples: the whole x and y values between the ends, plus 16 spare. From
// (1.2, 3.4) to (5.7, 4.1) that is 5 + 4 - 2 - 4 + 16 = 19. NaN or a count too large for int gives
// 0.
int SectionCapacity(double x1, double y1, double x2, double y2) {
  const double n = std::floor(std::max(x1, x2)) + std::floor(std::max(y1, y2)) - std::ceil(std::min(x1, x2)) -
                   std::ceil(std::min(y1, y2)) + 16;
  return n > 0 && n < 2147483647.0 ? int(n) : 0;
}
}  // namespace

// The caller's arrays must hold SectionCapacity elements for the same four coordinates, as that is
// the limit applied here. Positions without a depth are left out, so distances, measured in cells
// from the start, can have gaps.
void CDTM::GetInternalCrossSection(double x1, double y1, double x2, double y2, double** const distances,
                                   double** const depths, int* count, _INTERPOLATION_MODE mode) const {
  const int capacity = SectionCapacity(x1, y1, x2, y2);
  int n = 0;
  auto sample = [&](double x, double y, double distance) {
    double depth = 0;
    if (n >= capacity || !GetDepthLocalInterpolated(x, y, depth, mode)) return;
    (*distances)[n] = distance;
    (*depths)[n] = depth;
    ++n;
  };
  if (std::trunc(x1) == std::trunc(x2) && std::trunc(y1) == std::trunc(y2)) {
    sample(x1, y1, 0);
    *count = n;
    return;
  }
  x1 = std::max(x1, 0.0);
  y1 = std::max(y1, 0.0);
  const double sx = x2 > x1 ? 1 : -1, sy = y2 > y1 ? 1 : -1;
  bool xLive = std::trunc(x1) != std::trunc(x2), yLive = std::trunc(y1) != std::trunc(y2);
  // A vertical line makes k infinite and a level one makes it 0, which can turn the position on
  // the unmoving axis into NaN. That axis is not live, and the live flags are tested before the
  // distances.
  const double k = (y2 - y1) / (x2 - x1);
  double cx = x1, cy = y1;
  auto passed = [](double v, double end, double step) { return step > 0 ? v > end : v < end; };
  while (xLive || yLive) {
    const double xy = y1 + (cx - x1) * k;     // y of the next x sample
    const double yx = x1 + (cy - y1) / k;     // x of the next y sample
    const double dxs = std::hypot(cx - x1, xy - y1);
    const double dys = std::hypot(yx - x1, cy - y1);
    // Taking the nearer candidate keeps the distances ascending. From (0, 0) to (4, 2), the x
    // sample (1, 0.5) at 1.12 comes before the y sample (2, 1) at 2.24.
    if (yLive && (!xLive || dys <= dxs)) {
      sample(yx, cy, dys);
      cy += sy;
      if (passed(cy, y2, sy) || cy < 0 || x1 + (cy - y1) / k < 0) yLive = false;
    } else {
      sample(cx, xy, dxs);
      cx += sx;
      if (passed(cx, x2, sx) || cx < 0 || y1 + (cx - x1) * k < 0) xLive = false;
    }
  }
  *count = n;
}

// The caller owns both arrays and frees them with delete[], even when count is 0 because no
// position had a depth. If the model is closed or the line misses the grid, both stay null.
void CDTM::GetCrossSection(const Gridpt& from, const Gridpt& to, double** const distances, double** const depths,
                           int* count, _INTERPOLATION_MODE mode) const {
  if (!distances || !depths || !count) return;
  *distances = nullptr;
  *depths = nullptr;
  *count = 0;
  double ux = 0, uy = 0;
  EN2xy(from, ux, uy);
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (!IsOpen() || !ClipLine(from, to, x1, y1, x2, y2)) return;
  const int capacity = SectionCapacity(x1, y1, x2, y2);
  if (capacity <= 0) return;
  *distances = new double[size_t(capacity)];
  *depths = new double[size_t(capacity)];
  const double offset = CalculateDistance(Point(ux, uy), Point(x1, y1));
  GetInternalCrossSection(x1, y1, x2, y2, distances, depths, count, mode);
  Gridpt a, b;
  xy2EN(x1, y1, a);
  xy2EN(x2, y2, b);
  const double gridLength = std::hypot(x2 - x1, y2 - y1);
  // A section that shrinks to one point has no length to measure a scale on: the cell size
  // along x serves.
  const double scale = gridLength > 0 ? std::hypot(b.x - a.x, b.y - a.y) / gridLength : m_cellSizeX;
  // Distances become world lengths counted from the requested start, not the clipped one. With a
  // scale of 0.5 and 3 cells clipped off, a sample 4 cells along is at 2 + 1.5 = 3.5.
  for (int i = 0; i < *count; ++i) (*distances)[i] = scale * (*distances)[i] + scale * offset;
}

CCrossSection::~CCrossSection() {
  delete[] m_distances;
  delete[] m_depths;
  delete[] m_points;
  m_distances = m_depths = nullptr;
  m_points = nullptr;
  m_count = 0;
}

// An object that already holds a section is left alone, since filling it again would leak its
// arrays. Without samples there is no maximum to take and no point array.
void CCrossSection::Initialize(CDTM* model, Gridpt& from, Gridpt& to, CDTM::_INTERPOLATION_MODE mode) {
  if (!model || m_distances || m_depths) return;
  model->GetCrossSection(from, to, &m_distances, &m_depths, &m_count, mode);
  if (m_count > 0) {
    m_maxDepth = *std::max_element(m_depths, m_depths + m_count);
    m_points = new CPoint[size_t(m_count) + 6];
  }
}

// ---- copies ----

namespace {
// Both models are walked in step and cells are matched by their position in the block, so columns
// and rows must agree. Zero cells are skipped, and a target block is marked modified only if
// something was written to it.
void CopyCells(CDTM& from, CDTM& to) {
  int bx = 0, by = 0, w = 0, h = 0, bx2 = 0, by2 = 0, w2 = 0, h2 = 0;
  unsigned short *cells = nullptr, *target = nullptr;
  int *modified = nullptr, *targetModified = nullptr;
  while (from.GetCellNext(bx, by, w, h, cells, modified) && to.GetCellNext(bx2, by2, w2, h2, target, targetModified)) {
    const size_t n = size_t(w) * size_t(h);
    bool any = false;
    for (size_t i = 0; i < n; ++i)
      if (cells[i]) {
        target[i] = cells[i];
        any = true;
      }
    if (any) *targetModified = 1;
  }
}
}  // namespace

// The caller owns the result. Failures end as null: a CMatrixException is thrown by pointer and
// has to be released with Delete, and a half-filled copy is deleted.
CDTM* CDTM::CopyInMemory(const char* file) {
  if (!IsOpen()) return nullptr;
  CDTM* copy = nullptr;
  try {
    copy = new CDTM(file, m_origin, Header().columns, Header().rows, m_cellSizeX, m_cellSizeY, m_rotation, 1);
    double mn = 0, mx = 0, iv = 0;
    m_coder.GetMinMaxDepth(mn, mx, iv);
    copy->SetMinMaxDepth(mn, mx, iv, 0);
    copy->m_placementMode = m_placementMode;
    copy->m_internalDatum = m_internalDatum;
    copy->m_internalProjection = m_internalProjection;
    copy->m_internalUnit = m_internalUnit;
    copy->m_internalDatumRecord = m_internalDatumRecord;
    copy->m_internalProjectionRecord = m_internalProjectionRecord;
    CopyCells(*this, *copy);
    if (file) copy->m_updated = true;
    return copy;
  } catch (CMatrixException* e) {
    e->Delete();
    delete copy;
    return nullptr;
  } catch (...) {
    delete copy;
    return nullptr;
  }
}

// Returns 0 for a closed model or an empty name. Unlike CopyInMemory, failures of the plain copy
// reach the caller as a thrown CMatrixException pointer.
int64_t CDTM::Copy(const char* file, int compressed, int level) {
  if (!IsOpen() || !file || !*file) return 0;
  if (compressed) return SaveCompressed(file, level);
  // The new plain file is made beside the target and renamed over it once complete.
  Vyk::File::CReplaceFile replace(file);
  if (!replace.Ok()) {
    const std::string reason = "CreateFile error: " + std::string(file) + ": " + replace.Error();
    throw new CMatrixException("CDTM::Copy", 843, reason.c_str(), 0);
  }
  {
    // The inner scope destroys the copy before Commit puts the finished file in the target's
    // place.
    CDTM copy(replace.TempPath().c_str(), m_origin, Header().columns, Header().rows, m_cellSizeX, m_cellSizeY,
              m_rotation, 0);
    double mn = 0, mx = 0, iv = 0;
    m_coder.GetMinMaxDepth(mn, mx, iv);
    copy.SetMinMaxDepth(mn, mx, iv, 0);
    CopyCells(*this, copy);
    copy.SetNewUpdateTime(true);
    if (!copy.FlushViewOfFile()) {
      const std::string reason = "Failed to write: " + std::string(file);
      throw new CMatrixException("CDTM::Copy", 843, reason.c_str(), 0);
    }
  }
  if (!replace.Commit()) {
    const std::string reason = "Failed to write: " + std::string(file) + ": " + replace.Error();
    throw new CMatrixException("CDTM::Copy", 843, reason.c_str(), 0);
  }
  return 1;
}
