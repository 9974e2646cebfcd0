#include "MelvoPointBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "DocumentTestSupport.h"

using namespace Vyk;
using DocumentTest::Rectangle;

namespace {

sMelvoPoint Point(double x, double y, double z, uint16_t flags = 0) {
  sMelvoPoint p{};
  p.x = x;
  p.y = y;
  p.z = z;
  p.flags = flags;
  return p;
}

// A small buffer: ViewMaxPointCount 10 gives blocks of 250010 points and 20 triangles.
class PointBufferTest : public ::testing::Test {
 protected:
  CMelvoPointBuffer m_buffer{10};
};

}  // namespace

TEST_F(PointBufferTest, CreationAllocatesTheBlocks) {
  EXPECT_EQ(m_buffer.PointCapacity(), 10 + 250000);
  EXPECT_EQ(m_buffer.TriangleCapacity(), 20);
  EXPECT_EQ(m_buffer.PointCount(), 0);
  EXPECT_EQ(m_buffer.MinHeight(), 10000000.0);
  EXPECT_EQ(m_buffer.MaxValidHeight(), -10000000.0);
}

TEST_F(PointBufferTest, ReserveKeepsALargeEnoughBlockAndGrowsOtherwise) {
  const sMelvoPoint* block = m_buffer.Points();
  EXPECT_TRUE(m_buffer.Reserve(5, false));  // raised to 250010: the block is large enough
  EXPECT_EQ(m_buffer.Points(), block);
  ASSERT_EQ(m_buffer.AddPoint(Point(1, 2, 3)), 0);
  ASSERT_EQ(m_buffer.AddPoint(Point(4, 5, 6)), 1);

  EXPECT_TRUE(m_buffer.Reserve(300000, true));
  EXPECT_EQ(m_buffer.PointCapacity(), 300000);
  EXPECT_EQ(m_buffer.PointCount(), 2);
  EXPECT_EQ(m_buffer.Points()[1].y, 5.0);
  EXPECT_EQ(m_buffer.Points()[2].x, 0.0);  // zeroed

  EXPECT_TRUE(m_buffer.Reserve(400000, false));
  EXPECT_EQ(m_buffer.PointCount(), 0);
}

TEST_F(PointBufferTest, AddPointGrowsBy50000AndKeepsThePointsWhenMemoryRunsOut) {
  const int32_t capacity = m_buffer.PointCapacity();
  for (int32_t i = 0; i < capacity; ++i) ASSERT_EQ(m_buffer.AddPoint(Point(i, 0, 0)), i);
  EXPECT_EQ(m_buffer.AddPoint(Point(-1, 0, 0)), capacity);
  EXPECT_EQ(m_buffer.PointCapacity(), capacity + 50000);
  EXPECT_EQ(m_buffer.Points()[capacity - 1].x, capacity - 1.0);

  // No larger block can be had: -1, and nothing read so far is lost.
  m_buffer.SetBlockLimit(sizeof(sMelvoPoint) * static_cast<std::size_t>(m_buffer.PointCapacity()));
  while (m_buffer.PointCount() < m_buffer.PointCapacity()) m_buffer.AddPoint(Point(7, 7, 7));
  EXPECT_EQ(m_buffer.AddPoint(Point(8, 8, 8)), -1);
  EXPECT_EQ(m_buffer.PointCount(), capacity + 50000);
  EXPECT_EQ(m_buffer.Points()[10].x, 10.0);

  // Without keep a failed allocation leaves no block.
  EXPECT_FALSE(m_buffer.Reserve(capacity + 100000, false));
  EXPECT_EQ(m_buffer.Points(), nullptr);
  EXPECT_EQ(m_buffer.PointCount(), 0);
  m_buffer.SetBlockLimit(0);
  EXPECT_EQ(m_buffer.AddPoint(Point(1, 1, 1)), -1);
  m_buffer.SetBlockLimit(SIZE_MAX);
  EXPECT_EQ(m_buffer.AddPoint(Point(1, 1, 1)), 0);  // a new block once memory is there again
}

TEST_F(PointBufferTest, HeightBoundsOfValidAndAllPoints) {
  m_buffer.AddPoint(Point(0, 0, -5));
  m_buffer.AddPoint(Point(0, 0, -50, 1));
  m_buffer.AddPoint(Point(0, 0, 3, 0x100));
  m_buffer.AddPoint(Point(0, 0, 1));
  EXPECT_EQ(m_buffer.MinValidHeight(), -5.0);
  EXPECT_EQ(m_buffer.MaxValidHeight(), 1.0);
  EXPECT_EQ(m_buffer.MinHeight(), -50.0);
  EXPECT_EQ(m_buffer.MaxHeight(), 3.0);
  m_buffer.Clear();
  EXPECT_EQ(m_buffer.PointCount(), 0);
  EXPECT_EQ(m_buffer.MinValidHeight(), 10000000.0);
  EXPECT_EQ(m_buffer.MaxHeight(), -10000000.0);
  EXPECT_FALSE(m_buffer.IsAreaSet());
}

TEST_F(PointBufferTest, CellsOfPositions) {
  m_buffer.SetArea(Rectangle(1000, 2000, 1100, 2050));
  EXPECT_TRUE(m_buffer.IsAreaSet());
  EXPECT_DOUBLE_EQ(m_buffer.CellWidth(), 100.0 / 100 + 0.05);
  EXPECT_DOUBLE_EQ(m_buffer.CellHeight(), 50.0 / 100 + 0.05);
  EXPECT_EQ(m_buffer.AreaRect().x1, 1000.0);
  EXPECT_EQ(m_buffer.AreaRect().y1, 2050.0);
  EXPECT_EQ(m_buffer.AreaRect().y2, 2000.0);
  struct Case {
    double x, y;
    int column, row;
  } cases[] = {
      {1000, 2000, 0, 0},    {1100, 2050, 95, 90},  // 100 / 1.05 = 95.2, 50 / 0.55 = 90.9
      {999, 1990, 0, 0},     {900, 2000, 0, 0},     {1e300, -1e300, 99, 0},
      {NAN, NAN, 0, 0},      {1001.06, 2000.56, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    int column = -1, row = -1;
    m_buffer.GetCell(c.x, c.y, column, row);
    EXPECT_EQ(column, c.column);
    EXPECT_EQ(row, c.row);
  }
  // A point exactly on the maximum x of a wide area falls in column 99, not 100.
  m_buffer.SetArea(Rectangle(0, 0, 1e7, 10));
  int column, row;
  m_buffer.GetCell(1e7, 10, column, row);
  EXPECT_EQ(column, 99);

  m_buffer.ResetCells();
  m_buffer.AddToCell(1, 1, -4);
  m_buffer.AddToCell(2, 1, -6);
  m_buffer.FinishCells();
  double mean = 0;
  EXPECT_TRUE(m_buffer.GetCellMean(1, 1, mean));
  EXPECT_EQ(mean, -5.0);
  EXPECT_FALSE(m_buffer.GetCellMean(5e6, 5, mean));
}

TEST_F(PointBufferTest, AxisFollowsTheOccupiedCells) {
  // Cells along a row: the row-on-column line wins, lying along x.
  m_buffer.SetArea(Rectangle(100, 200, 200, 300));
  m_buffer.ResetCells();
  for (int i = 0; i < 100; ++i) m_buffer.AddToCell(100 + i, 250, -1);
  m_buffer.FinishCells();
  double x, y, dx, dy;
  m_buffer.GetAxisStart(x, y);
  m_buffer.GetAxisDirection(dx, dy);
  const double row = std::trunc(50 / 1.05);
  EXPECT_DOUBLE_EQ(x, 100.0);
  EXPECT_NEAR(y, 200 + row * 1.05, 1e-9);
  EXPECT_NEAR(dx, 105.0, 1e-9);
  EXPECT_NEAR(dy, 0.0, 1e-9);
  EXPECT_NEAR(m_buffer.GetAxisWidth(), 0.0, 1e-9);

  // Cells along a column: the column-on-row line wins.
  m_buffer.ResetCells();
  for (int i = 0; i < 100; ++i) m_buffer.AddToCell(130, 200 + i, -1);
  for (int i = 0; i < 100; ++i) m_buffer.AddToCell(131.1, 200 + i, -1);
  m_buffer.FinishCells();
  m_buffer.GetAxisStart(x, y);
  m_buffer.GetAxisDirection(dx, dy);
  EXPECT_NEAR(y, 200.0, 1e-9);
  EXPECT_NEAR(x, 100 + 28.5 * 1.05, 1e-9);  // midway between columns 28 and 29
  EXPECT_NEAR(dx, 0.0, 1e-9);
  EXPECT_NEAR(dy, 105.0, 1e-9);
  EXPECT_NEAR(m_buffer.GetAxisWidth(), 2 * 0.5 * 1.05, 1e-9);
}

namespace {

// Whether d lies strictly inside the circle through a, b, c (counter-clockwise).
bool InCircle(const sMelvoPoint& a, const sMelvoPoint& b, const sMelvoPoint& c, const sMelvoPoint& d) {
  const double ax = a.x - d.x, ay = a.y - d.y, bx = b.x - d.x, by = b.y - d.y, cx = c.x - d.x, cy = c.y - d.y;
  const double det = (ax * ax + ay * ay) * (bx * cy - cx * by) - (bx * bx + by * by) * (ax * cy - cx * ay) +
                     (cx * cx + cy * cy) * (ax * by - bx * ay);
  return det > 1e-9;
}

}  // namespace

TEST_F(PointBufferTest, RandomPointsGiveADelaunayTriangulationOf2nMinus2MinusHTriangles) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> coordinate(0.0, 1000.0);
  const int n = 400;
  CRealPolygon all;
  for (int i = 0; i < n; ++i) {
    const double x = coordinate(random), y = coordinate(random);
    m_buffer.AddPoint(Point(x, y, -1));
    all.AddPoint(x, y);
  }
  CRealPolygon hull;
  all.GetConvexHull(hull);
  const int h = static_cast<int>(hull.GetCount());

  std::vector<int> percents;
  ASSERT_TRUE(m_buffer.Triangulate([&](int p) {
    percents.push_back(p);
    return true;
  }));
  EXPECT_EQ(m_buffer.TriangleCount(), 2 * n - 2 - h);
  EXPECT_GT(m_buffer.TriangleCapacity(), m_buffer.TriangleCount());  // grown beyond the first 20
  EXPECT_EQ(percents.back(), 100);

  const sMelvoPoint* p = m_buffer.Points();
  double edges = 0;
  for (int t = 0; t < m_buffer.TriangleCount(); ++t) {
    const sMelvoTriangle& tri = m_buffer.Triangles()[t];
    const sMelvoPoint &a = p[tri.a], &b = p[tri.b], &c = p[tri.c];
    edges += std::hypot(a.x - b.x, a.y - b.y) + std::hypot(b.x - c.x, b.y - c.y) + std::hypot(c.x - a.x, c.y - a.y);
    for (int i = 0; i < n; ++i) {
      if (i == tri.a || i == tri.b || i == tri.c) continue;
      ASSERT_FALSE(InCircle(a, b, c, p[i])) << "triangle " << t << " point " << i;
    }
  }
  EXPECT_NEAR(m_buffer.MeanEdgeLength(), edges / (3.0 * m_buffer.TriangleCount()), 1e-9);
}

TEST_F(PointBufferTest, TriangulationEdgeCases) {
  // Four points: nothing is triangulated.
  for (int i = 0; i < 4; ++i) m_buffer.AddPoint(Point(i, i * i, 0));
  EXPECT_FALSE(m_buffer.Triangulate());
  EXPECT_EQ(m_buffer.TriangleCount(), 0);

  // Five points of which two are valid: success without triangles.
  m_buffer.Clear();
  for (int i = 0; i < 5; ++i) m_buffer.AddPoint(Point(i, i * i, 0, i < 3 ? 1 : 0));
  EXPECT_TRUE(m_buffer.Triangulate());
  EXPECT_EQ(m_buffer.TriangleCount(), 0);

  // A square with its centre, the centre given twice, one corner flagged and given again as a
  // valid point: four triangles of the valid points, the doubled centre one vertex (the lower
  // index), and the mean edge length counting the shared edges twice.
  m_buffer.Clear();
  m_buffer.AddPoint(Point(0, 0, 0));
  m_buffer.AddPoint(Point(2, 0, 0));
  m_buffer.AddPoint(Point(2, 2, 0, 1));
  m_buffer.AddPoint(Point(0, 2, 0));
  m_buffer.AddPoint(Point(1, 1, 0));
  m_buffer.AddPoint(Point(1, 1, 5));
  m_buffer.AddPoint(Point(2, 2, 0));
  ASSERT_TRUE(m_buffer.Triangulate());
  ASSERT_EQ(m_buffer.TriangleCount(), 4);
  std::set<int32_t> used;
  for (int t = 0; t < 4; ++t) {
    const sMelvoTriangle& tri = m_buffer.Triangles()[t];
    used.insert({tri.a, tri.b, tri.c});
  }
  EXPECT_EQ(used, (std::set<int32_t>{0, 1, 3, 4, 6}));
  EXPECT_NEAR(m_buffer.MeanEdgeLength(), (2 + 2 * std::sqrt(2.0)) / 3, 1e-12);
}

TEST_F(PointBufferTest, TriangulationCanBeStopped) {
  for (int i = 0; i < 200000; ++i) m_buffer.AddPoint(Point(i % 500, i / 500 + (i % 7) * 0.01, 0));
  int calls = 0;
  EXPECT_FALSE(m_buffer.Triangulate([&](int) { return ++calls < 2; }));
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(m_buffer.TriangleCount(), 0);
}

TEST(PointBufferLock, ReadersExcludeWritersButNotEachOther) {
  CPointBufferLock lock;
  lock.EnterReader();
  lock.EnterReader();  // a thread may hold several readers
  std::atomic<bool> written{false};
  std::thread writer([&] {
    ASSERT_TRUE(lock.EnterWriter());
    written = true;
    lock.LeaveWriter();
  });
  std::thread reader([&] {
    lock.EnterReader();  // readers do not exclude each other
    lock.LeaveReader();
  });
  reader.join();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(written.load());
  // The readers may be given back on another thread.
  std::thread([&] {
    lock.LeaveReader();
    lock.LeaveReader();
  }).join();
  writer.join();
  EXPECT_TRUE(written.load());
  EXPECT_EQ(lock.ReaderCount(), 0);
}

TEST(PointBufferLock, OwnReadersDoNotBlockTheWriterAndStopEndsTheWait) {
  CPointBufferLock lock;
  lock.EnterReader();
  EXPECT_TRUE(lock.HoldsReader());
  ASSERT_TRUE(lock.EnterWriter());  // only this thread reads
  lock.EnterReader();               // the writer may read
  lock.LeaveReader();
  lock.LeaveWriter();

  std::atomic<bool> stop{false};
  std::atomic<bool> result{true};
  std::thread waiting([&] { result = lock.EnterWriter(&stop); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  stop = true;
  lock.WakeAll();
  waiting.join();
  EXPECT_FALSE(result.load());
  EXPECT_FALSE(lock.IsWriting());
  lock.LeaveReader();
}

TEST(PointBufferInstance, CreatedFromTheOptionsAndReplaceable) {
  auto small = std::make_unique<CMelvoPointBuffer>(3);
  CMelvoPointBuffer* raw = small.get();
  CMelvoPointBuffer::ReplaceInstance(std::move(small));
  EXPECT_EQ(&CMelvoPointBuffer::GetInstance(), raw);
  EXPECT_EQ(CMelvoPointBuffer::GetInstance().GetViewMaxPointCount(), 3);
  CMelvoPointBuffer::DestroyInstance();
}

// The mesh's vertex normals for the 3-D view: a pyramid's top points straight up, a corner
// along the sum of its two faces, a flagged point (in no triangle) has none, and normals of an
// earlier triangulation do not add onto the new ones.
TEST_F(PointBufferTest, TriangulationWritesUnitVertexNormals) {
  m_buffer.AddPoint(Point(0, 0, 0));
  m_buffer.AddPoint(Point(2, 0, 0));
  m_buffer.AddPoint(Point(2, 2, 0));
  m_buffer.AddPoint(Point(0, 2, 0));
  m_buffer.AddPoint(Point(1, 1, 1));
  m_buffer.AddPoint(Point(9, 9, 5, 1));
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    ASSERT_TRUE(m_buffer.Triangulate());
    ASSERT_EQ(m_buffer.TriangleCount(), 4);
    const sMelvoPoint* p = m_buffer.Points();
    EXPECT_NEAR(p[4].normal[0], 0.0f, 1e-6);
    EXPECT_NEAR(p[4].normal[1], 0.0f, 1e-6);
    EXPECT_NEAR(p[4].normal[2], 1.0f, 1e-6);
    const float k = 1.0f / std::sqrt(6.0f);
    EXPECT_NEAR(p[2].normal[0], k, 1e-6);
    EXPECT_NEAR(p[2].normal[1], k, 1e-6);
    EXPECT_NEAR(p[2].normal[2], 2 * k, 1e-6);
    for (float n : p[5].normal) EXPECT_EQ(n, 0.0f);
  }
}
