#pragma once
// CMelvoPointBuffer: the process-wide buffer that feeds the 3-D and side views. It keeps the
// open survey (MelvoData) and, beside it, a copy of the soundings of one area, read from the
// model or the zoom grid by the point-load worker, with a 100 x 100 cell summary of their
// heights, a straight axis fitted through that summary and a Delaunay triangulation.
//
// Points and triangles are flat blocks of fixed-size records in zeroed memory, grown in steps
// of 50000 records and never shrunk.
//
// Locking: readers (views, the triangulation, exports) hold a reader of DataLock() while they
// look at points, triangles or the model; a load job holds it as the writer for its whole run,
// so a reader never sees a half-filled buffer. Triangulate computes without the lock and takes
// the writer only to swap the new triangles in.
//
// One instance per process, reached through GetInstance; tests may destroy or replace it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "MelvoData.h"
#include "PointBufferLock.h"
#include "RealPolygon.h"
#include "RealRect.h"
#include "MelvoPoint.h"
#include "Triangulation.h"

namespace Vyk {

// One point of the buffer: the 64-byte sounding record (MelvoPoint.h).


struct sMelvoCell {
  double sum;     // the mean once the cells are finished
  int32_t count;
};

// A block of zeroed records from the C heap (calloc), so a large block costs only what is
// touched. The size limit lets tests make an allocation fail.
template <class T>
class CRecordBlock {
 public:
  CRecordBlock() = default;
  ~CRecordBlock() { Free(); }
  CRecordBlock(const CRecordBlock&) = delete;
  CRecordBlock& operator=(const CRecordBlock&) = delete;

  // A new zeroed block of `count` records; false (nothing changed) when it cannot be had.
  bool Allocate(std::size_t count, std::size_t limitBytes, CRecordBlock& out) const;
  void Free();
  void Swap(CRecordBlock& other) {
    std::swap(m_data, other.m_data);
    std::swap(m_capacity, other.m_capacity);
  }
  T* Data() const { return m_data; }
  std::size_t Capacity() const { return m_capacity; }

 private:
  T* m_data = nullptr;
  std::size_t m_capacity = 0;
};

class CMelvoPointBuffer {
 public:
  static constexpr int kCells = 100;          // per row and per column
  static constexpr int32_t kGrowStep = 50000;
  static constexpr int32_t kSpare = 250000;   // above ViewMaxPointCount
  static constexpr double kEmptyLow = 10000000.0;
  static constexpr double kEmptyHigh = -10000000.0;

  // Allocates ViewMaxPointCount + 250000 points and 2 x ViewMaxPointCount triangles.
  explicit CMelvoPointBuffer(int32_t viewMaxPointCount, std::size_t blockLimitBytes = SIZE_MAX);
  ~CMelvoPointBuffer();
  CMelvoPointBuffer(const CMelvoPointBuffer&) = delete;
  CMelvoPointBuffer& operator=(const CMelvoPointBuffer&) = delete;

  // --- the process-wide instance (created with the options' ViewMaxPointCount) -------------
  static CMelvoPointBuffer& GetInstance();
  static void DestroyInstance();
  static void ReplaceInstance(std::unique_ptr<CMelvoPointBuffer> buffer);

  MelvoData& Data() { return m_data; }
  CPointBufferLock& DataLock() { return m_lock; }

  // --- points (writers) ---------------------------------------------------------------------
  // Makes room for `count` points (a count below ViewMaxPointCount becomes ViewMaxPointCount +
  // 250000). A smaller block is replaced by a zeroed one: with keep the used points are copied,
  // and a failed allocation keeps the old block and its points; without keep the old block is
  // freed first and the count becomes 0, and a failed allocation leaves no block. The result
  // is whether a block exists.
  bool Reserve(int32_t count, bool keep);
  // Appends the point and widens the height bounds (the valid bounds for flags 0 only);
  // grows the block by 50000 when full. The new point's index, or -1 when no room can be had
  // (the points so far stay).
  int32_t AddPoint(const sMelvoPoint& point) {
    if (m_pointCount >= static_cast<int32_t>(m_points.Capacity()) && !Grow()) return -1;
    m_points.Data()[m_pointCount] = point;
    const double z = point.z;
    m_minAll = z < m_minAll ? z : m_minAll;
    m_maxAll = z > m_maxAll ? z : m_maxAll;
    if (point.flags == 0) {
      m_minValid = z < m_minValid ? z : m_minValid;
      m_maxValid = z > m_maxValid ? z : m_maxValid;
    }
    ++m_generation;
    return m_pointCount++;
  }
  // Empties the buffer: no points, no triangles, bounds reset, no area. Writers only.
  void Clear();
  // Sets the point count to 0 and resets the height bounds, keeping the block.
  void ResetPoints();

  // --- the area and its cells ---------------------------------------------------------------
  void SetArea(const CRealPolygon& polygon);
  void ResetCells();
  void AddToCell(double x, double y, double height) {
    int column, row;
    GetCell(x, y, column, row);
    sMelvoCell& cell = m_cells[column * kCells + row];
    cell.sum += height;
    ++cell.count;
  }
  void FinishCells();
  // The mean height of the cell of (x, y); false for an empty cell.
  bool GetCellMean(double x, double y, double& mean) const;
  // Column and row of a position, each clamped to 0..99.
  void GetCell(double x, double y, int& column, int& row) const {
    // Clamped as doubles first, so a point far outside (or not a number) cannot overflow the cast.
    const double c = (x - m_minX) / m_cellWidth;
    const double r = (y - m_minY) / m_cellHeight;
    column = c >= 0.0 ? static_cast<int>(c < kCells - 1.0 ? c : kCells - 1.0) : 0;
    row = r >= 0.0 ? static_cast<int>(r < kCells - 1.0 ? r : kCells - 1.0) : 0;
  }
  const sMelvoCell& Cell(int column, int row) const { return m_cells[column * kCells + row]; }

  // The axis through the occupied cells (start in world coordinates).
  void GetAxisStart(double& x, double& y);
  void GetAxisDirection(double& x, double& y);
  double GetAxisWidth();

  // --- triangulation ------------------------------------------------------------------------
  // Triangulates the points without flag bit 0 (x, y only) and writes every point's unit vertex
  // normal (zero for points in no triangle); the progress callback gets the
  // percentage and may stop the work (false). More than four points are needed; fewer than
  // three valid ones give success with no triangles. False when nothing was made: too few
  // points, stopped, the points changed meanwhile, or no room for the triangles. A set `stop`
  // flag ends a wait for the lock.
  bool Triangulate(const TriangulationProgress& progress = {}, const std::atomic<bool>* stop = nullptr);

  // --- what readers look at (under a reader) ------------------------------------------------
  const sMelvoPoint* Points() const { return m_points.Data(); }
  int32_t PointCount() const { return m_pointCount; }
  int32_t PointCapacity() const { return static_cast<int32_t>(m_points.Capacity()); }
  const sMelvoTriangle* Triangles() const { return m_triangles.Data(); }
  int32_t TriangleCount() const { return m_triangleCount; }
  int32_t TriangleCapacity() const { return static_cast<int32_t>(m_triangles.Capacity()); }
  double MeanEdgeLength() const { return m_meanEdgeLength; }
  // Smallest valid, smallest of all, largest valid, largest of all.
  double MinValidHeight() const { return m_minValid; }
  double MinHeight() const { return m_minAll; }
  double MaxValidHeight() const { return m_maxValid; }
  double MaxHeight() const { return m_maxAll; }
  const CRealPolygon& AreaPolygon() const { return m_areaPolygon; }
  const CRealRectPosUp& AreaRect() const { return m_areaRect; }
  bool IsAreaSet() const { return m_areaSet; }
  double AreaWidth() const { return m_areaWidth; }
  double AreaHeight() const { return m_areaHeight; }
  double CellWidth() const { return m_cellWidth; }
  double CellHeight() const { return m_cellHeight; }
  bool IsBusy() const { return m_busy.load(); }
  void SetBusy(bool busy) { m_busy.store(busy); }
  bool ModelPoints() const { return m_modelPoints; }
  void SetModelPoints(bool fromModel) { m_modelPoints = fromModel; }
  void SetAreaCentre(double x, double y, double meanHeight) {
    m_centreX = x;
    m_centreY = y;
    m_meanHeight = meanHeight;
  }
  double AreaCentreX() const { return m_centreX; }
  double AreaCentreY() const { return m_centreY; }
  double ModelMeanHeight() const { return m_meanHeight; }

  int32_t GetViewMaxPointCount() const { return m_viewMaxPointCount; }
  void SetViewMaxPointCount(int32_t count) { m_viewMaxPointCount = count; }
  // Largest block the buffer asks for, in bytes (tests use it to make growth fail).
  void SetBlockLimit(std::size_t bytes) { m_blockLimit = bytes; }

 private:
  void ResetBounds();
  // Makes room for one more point (50000 more); false when none can be had.
  bool Grow();
  void ComputeAxis();

  CRecordBlock<sMelvoPoint> m_points;
  CRecordBlock<sMelvoTriangle> m_triangles;
  MelvoData m_data;
  int32_t m_pointCount = 0;
  int32_t m_triangleCount = 0;
  double m_meanEdgeLength = 0.0;
  CRealPolygon m_areaPolygon;
  double m_centreX = 0.0, m_centreY = 0.0, m_meanHeight = 0.0;
  CRealRectPosUp m_areaRect;
  CPointBufferLock m_lock;
  std::atomic<bool> m_busy{false};
  bool m_modelPoints = true;
  double m_areaWidth = 0.0, m_areaHeight = 0.0;
  double m_cellWidth = 0.05, m_cellHeight = 0.05;
  double m_minX = 0.0, m_minY = 0.0;
  sMelvoCell m_cells[kCells * kCells] = {};
  bool m_axisComputed = false;
  double m_axisStartX = 0.0, m_axisStartY = 0.0, m_axisDirX = 0.0, m_axisDirY = 0.0, m_axisWidth = 0.0;
  double m_minValid = kEmptyLow, m_minAll = kEmptyLow, m_maxValid = kEmptyHigh, m_maxAll = kEmptyHigh;
  bool m_areaSet = false;
  // Counts every change of the points, so a triangulation made meanwhile is not swapped in.
  uint64_t m_generation = 0;
  int32_t m_viewMaxPointCount;
  std::size_t m_blockLimit;
};

}  // namespace Vyk
