/*
 * Stores the survey points of one area together with the grid cells that summarise them, the axis
 * fitted through those cells and the triangle mesh over the points. Blocks grow on demand within a
 * byte limit. The axis is computed on first request and marked stale when the area or cells are
 * reset. Triangulation copies the points under a read lock, works without the lock and publishes
 * under the write lock. The generation counter ties these steps together: a change in between
 * makes the finished mesh be thrown away.
 */
#include "MelvoPointBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "LinearRegression.h"
#include "MelvoOptions.h"
#include "ProcessInstance.h"

namespace Vyk {

template <class T>
bool CRecordBlock<T>::Allocate(std::size_t count, std::size_t limitBytes, CRecordBlock& out) const {
  // Dividing the limit, rather than multiplying the count, avoids overflow: a limit of 100 bytes
  // with 24-byte records admits at most 4.
  if (count == 0 || count > limitBytes / sizeof(T)) return false;
  void* data = std::calloc(count, sizeof(T));
  if (!data) return false;
  // The old block is released only once the new one exists, so a failed call leaves out as it was,
  // even when out is this block itself.
  out.Free();
  out.m_data = static_cast<T*>(data);
  out.m_capacity = count;
  return true;
}

template <class T>
void CRecordBlock<T>::Free() {
  std::free(m_data);
  m_data = nullptr;
  m_capacity = 0;
}

// The member templates are defined in this source file, so other sources can link only against the
// record types instantiated here.
template class CRecordBlock<sMelvoPoint>;
template class CRecordBlock<sMelvoTriangle>;

namespace {

CProcessInstance<CMelvoPointBuffer> g_instance;

}  // namespace

CMelvoPointBuffer::CMelvoPointBuffer(int32_t viewMaxPointCount, std::size_t blockLimitBytes)
    : m_viewMaxPointCount(std::max<int32_t>(1, viewMaxPointCount)), m_blockLimit(blockLimitBytes) {
  m_points.Allocate(static_cast<std::size_t>(m_viewMaxPointCount) + kSpare, m_blockLimit, m_points);
  // A planar triangulation of n points has fewer than 2n triangles, so this holds a mesh over the
  // view's full point count.
  m_triangles.Allocate(2 * static_cast<std::size_t>(m_viewMaxPointCount), m_blockLimit, m_triangles);
  m_areaRect.SetNull();
}

CMelvoPointBuffer::~CMelvoPointBuffer() = default;

CMelvoPointBuffer& CMelvoPointBuffer::GetInstance() {
  return g_instance.Get(
      [] { return std::make_unique<CMelvoPointBuffer>(CMelvoOptions::GetInstance().ViewMaxPointCount); });
}

void CMelvoPointBuffer::DestroyInstance() { g_instance.Destroy(); }

void CMelvoPointBuffer::ReplaceInstance(std::unique_ptr<CMelvoPointBuffer> buffer) {
  g_instance.Replace(std::move(buffer));
}

// --- points -----------------------------------------------------------------------------------

bool CMelvoPointBuffer::Reserve(int32_t count, bool keep) {
  int64_t wanted = count;
  // With a view limit of 1000, a request for 200 becomes 1000 + kSpare, while a request for 5000
  // stays 5000.
  if (wanted < m_viewMaxPointCount) wanted = static_cast<int64_t>(m_viewMaxPointCount) + kSpare;
  wanted = std::min<int64_t>(wanted, INT32_MAX);
  if (m_points.Data() && static_cast<int64_t>(m_points.Capacity()) >= wanted) return true;

  // Counts as a change even when the points are kept, so a triangulation under way discards its
  // result.
  ++m_generation;
  if (!keep) {
    // Freeing first keeps the old and new blocks from being in memory together; the price is that
    // a failure leaves no points.
    m_points.Free();
    m_pointCount = 0;
    return m_points.Allocate(static_cast<std::size_t>(wanted), m_blockLimit, m_points);
  }
  CRecordBlock<sMelvoPoint> larger;
  if (!m_points.Allocate(static_cast<std::size_t>(wanted), m_blockLimit, larger)) {
    // Keeping what was read matters more than the room asked for.
    return m_points.Data() != nullptr;
  }
  if (m_pointCount > 0) std::memcpy(larger.Data(), m_points.Data(), sizeof(sMelvoPoint) * m_pointCount);
  m_points.Swap(larger);
  return true;
}

bool CMelvoPointBuffer::Grow() {
  const int64_t grown = static_cast<int64_t>(m_points.Capacity()) + kGrowStep;
  // Reserve also returns true when it could only keep the old block, so the capacity is tested
  // again to prove there is room for one more point.
  return grown <= INT32_MAX && Reserve(static_cast<int32_t>(grown), true) &&
         m_pointCount < static_cast<int32_t>(m_points.Capacity());
}

void CMelvoPointBuffer::ResetBounds() {
  m_minValid = m_minAll = kEmptyLow;
  m_maxValid = m_maxAll = kEmptyHigh;
}

void CMelvoPointBuffer::ResetPoints() {
  m_pointCount = 0;
  // Triangles refer to points by index and mean nothing once the points are gone. The blocks
  // themselves stay allocated for reuse.
  m_triangleCount = 0;
  ResetBounds();
  ++m_generation;
}

void CMelvoPointBuffer::Clear() {
  m_busy = true;
  ResetPoints();
  m_areaSet = false;
  m_busy = false;
}

// --- area and cells ---------------------------------------------------------------------------

void CMelvoPointBuffer::SetArea(const CRealPolygon& polygon) {
  m_areaSet = true;
  m_areaPolygon = polygon;
  double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
  polygon.GetExtents(minX, minY, maxX, maxY);
  // The larger y goes second because y points up: left, top, right, bottom.
  m_areaRect.Set(minX, maxY, maxX, minY);
  m_minX = minX;
  m_minY = minY;
  m_areaWidth = maxX - minX;
  m_areaHeight = maxY - minY;
  // The extra 0.05 keeps cells from having zero width in a flat area, and makes the full width
  // divided by the cell width come out below kCells.
  m_cellWidth = m_areaWidth / kCells + 0.05;
  m_cellHeight = m_areaHeight / kCells + 0.05;
  m_axisComputed = false;
}

void CMelvoPointBuffer::ResetCells() {
  std::memset(m_cells, 0, sizeof m_cells);
  m_axisComputed = false;
}

// Turns each sum into a mean in place, so it must run once, after the last point is added: a sum
// of 30 over 3 points becomes 10, and a second run would make it 3.33. GetCellMean relies on this
// having run.
void CMelvoPointBuffer::FinishCells() {
  for (sMelvoCell& cell : m_cells) {
    if (cell.count > 0) cell.sum /= cell.count;
  }
}

bool CMelvoPointBuffer::GetCellMean(double x, double y, double& mean) const {
  int column, row;
  GetCell(x, y, column, row);
  const sMelvoCell& cell = m_cells[column * kCells + row];
  // An empty cell has no mean; the caller's variable is left unchanged.
  if (cell.count == 0) return false;
  mean = cell.sum;
  return true;
}

// --- axis -------------------------------------------------------------------------------------

namespace {

struct sLine {
  double startX, startY, endX, endY;
  double maxDistance = 0.0;
};

// Edge lengths of survey triangles never come near overflow, so the plain formula serves
// (std::hypot guards against it at several times the cost).
inline double Length(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

// Measures to the endless line through both ends, not to the segment: from (0,0)-(4,0) the point
// (2,3) gives |4 * 3 - 0 * 2| / 4 = 3. A line without length is treated as its start point.
double Distance(const sLine& line, double x, double y) {
  const double dx = line.endX - line.startX, dy = line.endY - line.startY;
  const double length = std::hypot(dx, dy);
  if (length == 0.0) return std::hypot(x - line.startX, y - line.startY);
  return std::fabs(dx * (y - line.startY) - dy * (x - line.startX)) / length;
}

}  // namespace

void CMelvoPointBuffer::ComputeAxis() {
  // Two least-squares lines through the occupied cells' indices: the row on the column and the
  // column on the row, each drawn across the whole area; the one that keeps the cells closer
  // (the second on a tie) is the axis.
  CLinearRegression rowOnColumn, columnOnRow;
  for (int c = 0; c < kCells; ++c) {
    for (int r = 0; r < kCells; ++r) {
      if (Cell(c, r).count == 0) continue;
      rowOnColumn.AddPoint(c, r);
      columnOnRow.AddPoint(r, c);
    }
  }
  rowOnColumn.Compute();
  columnOnRow.Compute();
  // The fits work in cell indices, so estimates are scaled to area units: an estimate of 3 rows
  // with cells 2 high starts the line at y = 6.
  sLine first{0.0, rowOnColumn.Estimate(0) * m_cellHeight, kCells * m_cellWidth,
              rowOnColumn.Estimate(kCells) * m_cellHeight};
  sLine second{columnOnRow.Estimate(0) * m_cellWidth, 0.0, columnOnRow.Estimate(kCells) * m_cellWidth,
               kCells * m_cellHeight};
  for (int c = 0; c < kCells; ++c) {
    for (int r = 0; r < kCells; ++r) {
      if (Cell(c, r).count == 0) continue;
      // Each cell stands for its lower corner, matching the whole indices used in the fit.
      const double x = c * m_cellWidth, y = r * m_cellHeight;
      first.maxDistance = std::max(first.maxDistance, Distance(first, x, y));
      second.maxDistance = std::max(second.maxDistance, Distance(second, x, y));
    }
  }
  const sLine& axis = first.maxDistance < second.maxDistance ? first : second;
  m_axisStartX = axis.startX;
  m_axisStartY = axis.startY;
  // The direction is not normalised; its length is that of the line drawn across the area.
  m_axisDirX = axis.endX - axis.startX;
  m_axisDirY = axis.endY - axis.startY;
  // The band reaches equally far to both sides: a farthest cell at distance 7 gives a width of 14.
  m_axisWidth = 2.0 * axis.maxDistance;
  m_axisComputed = true;
}

void CMelvoPointBuffer::GetAxisStart(double& x, double& y) {
  if (!m_axisComputed) ComputeAxis();
  // The axis is held relative to the area's lower left corner; adding the minimum gives survey
  // coordinates. The direction needs no such shift.
  x = m_axisStartX + m_minX;
  y = m_axisStartY + m_minY;
}

void CMelvoPointBuffer::GetAxisDirection(double& x, double& y) {
  if (!m_axisComputed) ComputeAxis();
  x = m_axisDirX;
  y = m_axisDirY;
}

double CMelvoPointBuffer::GetAxisWidth() {
  if (!m_axisComputed) ComputeAxis();
  return m_axisWidth;
}

// --- triangulation ----------------------------------------------------------------------------

bool CMelvoPointBuffer::Triangulate(const TriangulationProgress& progress, const std::atomic<bool>* stop) {
  std::vector<sTriangulationPoint> valid;
  uint64_t generation;
  {
    CPointBufferReadLock reader(m_lock);
    if (m_pointCount <= 4) return false;
    generation = m_generation;
    valid.reserve(m_pointCount);
    const sMelvoPoint* p = m_points.Data();
    for (int32_t i = 0; i < m_pointCount; ++i) {
      // Points with bit 0 set stay out of the mesh. The index i travels along because the
      // triangles must refer to the full point block, not to this shorter copy.
      if ((p[i].flags & 1) == 0) valid.push_back({p[i].x, p[i].y, i});
    }
  }
  std::vector<TriangleIndices> made;
  // With fewer than 3 usable points the triangulation is skipped and an empty mesh is published,
  // whereas a failed triangulation leaves the previous mesh in place.
  if (valid.size() >= 3 && !TriangulateDelaunay(valid, made, progress)) return false;
  valid = {};

  if (!m_lock.EnterWriter(stop)) return false;
  // Releases the write lock on each return below.
  struct sLeave {
    CPointBufferLock& lock;
    ~sLeave() { lock.LeaveWriter(); }
  } leave{m_lock};
  if (generation != m_generation) return false;  // a load replaced the points meanwhile

  const auto count = static_cast<int64_t>(made.size());
  // Grows on equality too, so capacity stays above the count. The swap comes after a successful
  // allocation, which keeps the old mesh whole on failure.
  if (static_cast<int64_t>(m_triangles.Capacity()) <= count) {
    CRecordBlock<sMelvoTriangle> larger;
    if (count + kGrowStep > INT32_MAX ||
        !m_triangles.Allocate(static_cast<std::size_t>(count + kGrowStep), m_blockLimit, larger)) {
      return false;
    }
    m_triangles.Swap(larger);
  }
  const sMelvoPoint* p = m_points.Data();
  sMelvoTriangle* out = m_triangles.Data();
  double edges = 0.0;
  for (int64_t i = 0; i < count; ++i) {
    const auto& t = made[static_cast<std::size_t>(i)];
    out[i] = {t[0], t[1], t[2]};
    const sMelvoPoint &a = p[t[0]], &b = p[t[1]], &c = p[t[2]];
    // Every triangle counts its three edges, so an edge shared by two triangles counts twice.
    edges += Length(a.x - b.x, a.y - b.y) + Length(b.x - c.x, b.y - c.y) + Length(c.x - a.x, c.y - a.y);
  }
  m_triangleCount = static_cast<int32_t>(count);
  // The 3-D view lights the mesh by these normals.
  ComputeVertexNormals(m_points.Data(), m_pointCount, out, static_cast<std::size_t>(count));
  // One triangle with sides 3, 4 and 5 gives 12 / 3 = 4; an empty mesh gives 0 instead of dividing
  // by zero.
  m_meanEdgeLength = count > 0 ? edges / (3.0 * static_cast<double>(count)) : 0.0;
  return true;
}

}  // namespace Vyk
