/*
 * Turns a terrain grid into triangles whose density follows the roughness of the ground and the
 * viewpoint. FillQuadTree rates square nodes from the smallest to the largest and stores one byte
 * per cell; RefineNode then walks from a large node down and decides which nodes are split;
 * ExportNode follows those decisions and sends triangle fans to an exporter. A node centred at (x,
 * y) keeps its built rating at (x - 1, y) and its current decision at (x, y), so refining can be
 * repeated for another viewpoint without building again. The exporter turns fans or strips into
 * single triangles.
 */
#include "QuadTree.h"

#include <algorithm>
#include <cmath>
#include <string>

// ---- the tree ----

CDTMQuadTree::CDTMQuadTree(const CDTMQuadTree& other)
    : viewpoint(other.viewpoint), mode(other.mode), minResolution(other.minResolution), detailLevel(other.detailLevel) {
  // Assigning from a matrix that was not created would mark this one as created with size 0 by 0,
  // so an empty tree is skipped and stays empty.
  if (other.matrix.IsCreated()) matrix = other.matrix;
}

CDTMQuadTree& CDTMQuadTree::operator=(const CDTMQuadTree& other) {
  if (this == &other) return *this;
  matrix.Destroy();
  if (other.matrix.IsCreated()) matrix = other.matrix;
  viewpoint = other.viewpoint;
  mode = other.mode;
  minResolution = other.minResolution;
  detailLevel = other.detailLevel;
  return *this;
}

CDTMQuadTree::~CDTMQuadTree() = default;

// Clear must come first because Create does nothing on an existing matrix. A failed allocation is
// swallowed and leaves the tree empty, which FillQuadTree detects by its zero width.
void CDTMQuadTree::Init(int columns, int rows) {
  Clear();
  if (columns <= 0 || rows <= 0) return;
  try {
    matrix.Create(uint32_t(columns), uint32_t(rows), nullptr, true);
  } catch (CMatrixException* e) {
    e->Delete();
    matrix.Destroy();
  }
}

void CDTMQuadTree::Clear() { matrix.Destroy(); }

// Outside the grid the answer is 255, the strongest rating. ExportNode relies on this: a node
// whose centre lies beyond the edge is still split, so its parts inside the grid are reached.
int CDTMQuadTree::Byte(long x, long y) const {
  if (x < 0 || y < 0 || x >= long(matrix.First()) || y >= long(matrix.Second())) return 255;
  return const_cast<CMatrix<unsigned char>&>(matrix).Data()[uint64_t(y) + uint64_t(x) * matrix.Second()];
}

void CDTMQuadTree::SetByte(long x, long y, int value) {
  if (x < 0 || y < 0 || x >= long(matrix.First()) || y >= long(matrix.Second())) return;
  matrix.Data()[uint64_t(y) + uint64_t(x) * matrix.Second()] = static_cast<unsigned char>(std::clamp(value, 0, 255));
}

// ---- exporters ----

IVertexExporter::~IVertexExporter() = default;
CTriangleExporter::~CTriangleExporter() = default;
CTriangleFileExporter::~CTriangleFileExporter() = default;

void CTriangleExporter::BeginList(_EXPORTMODE mode) {
  m_count = 0;
  m_mode = mode;
}

void CTriangleExporter::EndList() {
  m_count = 0;
  m_mode = EXPORT_NONE;
}

// A fan keeps the first vertex in slot 0 and the latest in slot 1, so vertices 1 to 4 give (1, 2,
// 3) and (1, 3, 4). A strip alternates the two slots and emits the oldest first: (1, 2, 3), then
// (2, 3, 4). Before the third vertex nothing comes out, and in any other mode vertices are merely
// counted.
void CTriangleExporter::AddVertex(double x, double y, double z, double u, double v) {
  const CTriangleExporterVertex vertex(x, y, z, u, v);
  const int n = ++m_count;
  if (m_mode == EXPORT_FAN) {
    if (n == 1) m_buffer[0] = vertex;
    if (n > 2) {
      const CTriangleExporterVertex t[3] = {m_buffer[0], m_buffer[1], vertex};
      ++m_exported;
      ExportTriangle(t);
    }
    m_buffer[1] = vertex;
  } else if (m_mode == EXPORT_STRIP) {
    if (n > 2) {
      const CTriangleExporterVertex t[3] = {m_buffer[(n + 1) % 2], m_buffer[n % 2], vertex};
      ++m_exported;
      ExportTriangle(t);
    }
    m_buffer[(n + 1) % 2] = vertex;
  }
}

// One line holds the x, y and z of all three vertices and, with texture on, their u and v pairs
// after that, not interleaved with the coordinates.
std::string CTriangleFileExporter::Line(const CTriangleExporterVertex vertices[3], bool texture) {
  std::string line, number;
  for (int i = 0; i < 3; ++i)
    for (double value : {vertices[i].x, vertices[i].y, vertices[i].z}) {
      FormatNumberTrimmed(number, "%.2f", value);
      if (!line.empty()) line += ' ';
      line += number;
    }
  if (texture)
    for (int i = 0; i < 3; ++i)
      for (double value : {vertices[i].u, vertices[i].v}) {
        FormatNumberTrimmed(number, "%.4f", value);
        line += ' ';
        line += number;
      }
  line += '\n';
  return line;
}

void CTriangleFileExporter::ExportTriangle(const CTriangleExporterVertex vertices[3]) {
  if (!m_file) return;
  const std::string line = Line(vertices, m_texture != 0);
  std::fwrite(line.data(), 1, line.size(), m_file);
}

// ---- building, refining and exporting the tree ----

namespace {
// Finds the smallest side of the series 3, 5, 9, 17 and so on that covers the longer grid
// dimension: 600 columns give 1025. Sides of this form halve exactly, with neighbouring nodes
// sharing their border cells.
long RootSize(unsigned long columns, unsigned long rows) {
  const unsigned long m = std::max(columns, rows);
  long s = 3;
  while (static_cast<unsigned long>(s) < m && s < (1l << 40)) s = 2 * s - 1;
  return s;
}
}  // namespace

void CDTM::FillQuadTree(CDTMQuadTree& tree) {
  tree.Clear();
  const long columns = long(Header().columns), rows = long(Header().rows);
  tree.Init(int(std::min<long>(columns, 2147483647)), int(std::min<long>(rows, 2147483647)));
  if (!IsOpen() || tree.GetX() == 0) return;
  const long S = RootSize(Header().columns, Header().rows);
  double mn = 0, mx = 0, interval = 0;
  m_coder.GetMinMaxDepth(mn, mx, interval);
  const float minRes = tree.GetMinResolution();
  // K weakens a rating on its way up to the next larger node: a minimum resolution of 3 gives
  // 0.75, and 2 gives 1. The resolution must be above 1 here, as 1 would divide by zero.
  const double K = minRes / (2.0 * (minRes - 1.0));
  auto inside = [&](long x, long y) { return x >= 0 && y >= 0 && x < columns && y < rows; };
  auto code = [&](long x, long y) { return int(static_cast<const CDTM&>(*this).CellAt(uint32_t(x), uint32_t(y))); };
  // Sizes must run upwards, because each larger node reads the bytes that the smaller ones left at
  // its centre and edge midpoints.
  for (long q = 3; q <= S; q = 2 * q - 1) {
    const long h = (q - 1) / 2;
    for (long y = h; y < S; y += q - 1)
      for (long x = h; x < S; x += q - 1) {
        try {
          struct STest {
            long mx, my, ax, ay, bx, by;
            bool run;
          };
          // Four edges and two diagonals: each entry names a midpoint and the two ends it lies
          // between, and runs only if these cells are inside the grid.
          const STest tests[6] = {
              {x, y + h, x - h, y + h, x + h, y + h, x - h >= 0 && x + h < columns && y + h >= 0 && y + h < rows},
              {x + h, y, x + h, y + h, x + h, y - h, x + h >= 0 && x + h < columns && y - h >= 0 && y + h < rows},
              {x, y - h, x - h, y - h, x + h, y - h, x - h >= 0 && x + h < columns && y - h >= 0 && y + h < rows},
              {x - h, y, x - h, y + h, x - h, y - h, x - h >= 0 && x - h < columns && y - h >= 0 && y + h < rows},
              {x, y, x - h, y - h, x + h, y + h, x - h >= 0 && x + h < columns && y - h >= 0 && y + h < rows},
              {x, y, x - h, y + h, x + h, y - h, x - h >= 0 && x + h < columns && y - h >= 0 && y + h < rows},
          };
          long r = 0;
          bool empty = false;
          for (const STest& t : tests) {
            if (!t.run) continue;
            const int m = code(t.mx, t.my), a = code(t.ax, t.ay), b = code(t.bx, t.by);
            // A cell code of 0 counts as no data and forces the error to its top value of 255, so
            // the area around gaps is kept fine.
            if (!m || !a || !b) {
              empty = true;
              break;
            }
            // The error is how far the middle cell lies from the average of the two ends, in code
            // units; the largest of the tests counts.
            r = std::max<long>(r, std::labs((a + b) / 2 - m));
          }
          double t = double(r) * interval * 100;
          if (t >= 255 || empty) t = 255;
          const long rc = t > 0 ? long(t) : 0;
          // Larger nodes tolerate more error. With an interval of 0.5, a difference of 1 code
          // gives 50, which rates 50 at size 3 but 30 at size 5.
          double value = std::ceil(3.0 * double(rc) / double(q));
          if (q > 3) {
            // The centre and edge midpoints were corners of smaller nodes and hold their highest
            // ratings. With K at 0.75, a 60 found here lifts a rating of 30 to 45, so a rough
            // detail keeps its larger nodes split as well.
            const long px[5] = {x, x - h, x + h, x, x};
            const long py[5] = {y, y, y, y + h, y - h};
            for (int i = 0; i < 5; ++i)
              if (inside(px[i], py[i])) value = std::ceil(std::max(value, K * tree.Byte(px[i], py[i])));
          }
          const int v = int(std::min(value, 255.0));
          if (inside(x, y)) tree.SetByte(x, y, v);
          // This second copy survives refinement, which overwrites only the centre byte.
          if (inside(x - 1, y)) tree.SetByte(x - 1, y, v);
          const long cx[4] = {x - h, x - h, x + h, x + h};
          const long cy[4] = {y - h, y + h, y + h, y - h};
          // Corners are shared by up to four nodes of this size, so the maximum is kept instead of
          // the last value written.
          for (int i = 0; i < 4; ++i)
            if (inside(cx[i], cy[i])) tree.SetByte(cx[i], cy[i], std::max(tree.Byte(cx[i], cy[i]), v));
        } catch (CMatrixException* e) {
          // A matrix error costs only the rest of this node; the build goes on with the next one.
          e->Delete();
        }
      }
  }
}

// Sets this node's decision from its built rating and the tree's mode, then descends. 0 means not
// split, and anything else goes on to the four children.
void CDTM::RefineNode(CDTMQuadTree& tree, float x, float y, int size) {
  if (size < 3) return;
  int value = 255;
  double ex = 0, ey = 0;
  EN2xy(tree.viewpoint, ex, ey);
  const long ix = long(x), iy = long(y);
  const double dist = std::sqrt((ex - x) * (ex - x) + (ey - y) * (ey - y));
  const long X = long(tree.GetX()), Y = long(tree.GetY());
  if (ix - 1 >= 0 && ix - 1 < X && iy >= 0 && iy < Y) value = tree.Byte(ix - 1, iy);
  const float detail = tree.GetDetailLevel();
  // Compares the viewpoint's distance in cells with a reach that grows with node size and rating.
  // With minimum resolution 3, size 9, detail 1 and rating 30, the reach is 3 * 9 * 10 = 270
  // cells: closer nodes get 254, others 0.
  auto byView = [&] {
    const double f = dist / (tree.GetMinResolution() * size * std::max(double(detail) * value / 3, 1.0));
    return f < 1 ? 254 : 0;
  };
  // Ratings 0 and 255 mark flat ground and missing data, so the view and detail rules leave them
  // alone; the capped modes still cut them to 0 below size 33.
  const bool extreme = value == 0 || value == 255;
  switch (tree.GetMode()) {
    case CDTMQuadTree::MODE_DETAIL:
      if (!extreme) {
        // Lower detail subtracts more, and most from small nodes: detail 50 gives b = 127.5, so at
        // size 5 a rating of 100 loses 76.5 and ends as 23.
        const float b = 255.0f - detail * 2.55f;
        value = std::clamp(int(value - 3 * b / size), 0, 255);
      }
      break;
    case CDTMQuadTree::MODE_VIEW_CAPPED:
      if (extreme) value = size < 33 ? 0 : value;
      else value = byView();
      break;
    case CDTMQuadTree::MODE_VIEW_CAPPED_NEAR:
      if (extreme) value = size < 33 ? 0 : value;
      else value = 6.0 * size > dist ? byView() : 0;
      break;
    case CDTMQuadTree::MODE_VIEW:
      if (!extreme) value = byView();
      break;
    case CDTMQuadTree::MODE_VIEW_NEAR:
      if (!extreme) value = 6.0 * size > dist ? byView() : 0;
      break;
    default: break;
  }
  if (ix >= 0 && ix < X && iy >= 0 && iy < Y) tree.SetByte(ix, iy, value);
  // Below a 0 the descendants keep whatever bytes they had. That does no harm to the walk in
  // ExportNode, which turns back at the same 0.
  if (value != 0 && size > 3) {
    const float c = float(size - 1) / 4;
    const int child = (size + 1) / 2;
    RefineNode(tree, x - c, y - c, child);
    RefineNode(tree, x + c, y - c, child);
    RefineNode(tree, x - c, y + c, child);
    RefineNode(tree, x + c, y + c, child);
  }
}

void CDTM::ExportNode(CDTMQuadTree& tree, IVertexExporter* exporter, float x, float y, int size, int heightFactor) {
  if (!exporter || size < 3) return;
  const long ix = long(std::floor(x)), iy = long(std::floor(y));
  // A node at 0 draws nothing itself, because its parent's fan covers the area.
  if (tree.Byte(ix, iy) == 0) return;
  const float h = float(size - 1) / 2;
  const double X = double(tree.GetX()), Y = double(tree.GetY());
  if (X <= 0 || Y <= 0) return;
  const double uMin = std::fabs(x - h) / X, uMax = std::fabs(x + h) / X, uMid = (uMin + uMax) / 2;
  const double vMin = std::fabs(y - h) / Y, vMax = std::fabs(y + h) / Y, vMid = (vMin + vMax) / 2;
  double lastH = 0;
  auto emit = [&](float gx, float gy) {
    Gridpt p;
    // If the conversion fails, the height of this node's last successful point is used, or 0
    // before there was one.
    if (xy2ENH(gx, gy, p)) lastH = p.z;
    const double u = gx < x ? uMin : (gx > x ? uMax : uMid);
    const double v = gy < y ? vMin : (gy > y ? vMax : vMid);
    exporter->AddVertex(p.x, p.y, heightFactor * lastH, u, v);
  };
  double centreDepth = 0;
  // Without a depth at the centre no fan can be drawn, but the children are still visited, since
  // they may have data.
  const bool fans = ix >= 0 && iy >= 0 && GetDepthLocal(static_cast<unsigned long>(ix), static_cast<unsigned long>(iy), centreDepth);
  auto begin = [&] {
    exporter->BeginList(IVertexExporter::EXPORT_FAN);
    emit(x, y);
  };
  const float step = float(size - 1);
  auto required = [&](float nx, float ny) {
    const long cx = long(std::floor(nx)), cy = long(std::floor(ny));
    return tree.Byte(cx, cy) != 0;  // outside the matrix reads 255
  };
  // An edge midpoint is used only if the equally large neighbour on that side is active. Were it
  // added next to a coarser neighbour, that side's straight edge would not meet it and a crack
  // could open.
  const bool bottom = required(x, y - step), right = required(x + step, y), top = required(x, y + step),
             left = required(x - step, y);
  // Goes once around the border and repeats the first corner to close the ring, giving four
  // triangles, plus one for each edge midpoint that is needed.
  auto fullFan = [&] {
    if (!fans) return;
    begin();
    emit(x - h, y - h);
    if (bottom) emit(x, y - h);
    emit(x + h, y - h);
    if (right) emit(x + h, y);
    emit(x + h, y + h);
    if (top) emit(x, y + h);
    emit(x - h, y + h);
    if (left) emit(x - h, y);
    emit(x - h, y - h);
    exporter->EndList();
  };
  if (size == 3) {
    fullFan();
    return;
  }
  const float c = float(size - 1) / 4;
  const int child = (size + 1) / 2;
  const float qx[4] = {x + c, x - c, x - c, x + c};
  const float qy[4] = {y - c, y - c, y + c, y + c};
  // Bit t is set when quadrant t draws itself; this node's fan has to fill the quadrants whose bit
  // is clear. Quadrants 0 to 3 are right-lower, left-lower, left-upper and right-upper in grid
  // coordinates.
  int pattern = 0;
  for (int t = 0; t < 4; ++t)
    if (tree.Byte(long(std::floor(qx[t])), long(std::floor(qy[t]))) != 0) pattern |= 1 << t;
  auto visit = [&](int t) { ExportNode(tree, exporter, qx[t], qy[t], child, heightFactor); };
  switch (pattern) {
    case 0: fullFan(); return;
    case 15:
      visit(1);
      visit(0);
      visit(2);
      visit(3);
      return;
    // Quadrants 0 and 2 are active and the empty ones lie diagonally opposite, so two separate
    // fans are needed; a single one would run across an active child. Case 10 is the mirror image.
    case 5:
      if (fans) {
        begin();
        emit(x + h, y);
        emit(x + h, y + h);
        emit(x, y + h);
        exporter->EndList();
        begin();
        emit(x - h, y);
        emit(x - h, y - h);
        emit(x, y - h);
        exporter->EndList();
      }
      visit(2);
      visit(0);
      return;
    case 10:
      if (fans) {
        begin();
        emit(x, y + h);
        emit(x - h, y + h);
        emit(x - h, y);
        exporter->EndList();
        begin();
        emit(x, y - h);
        emit(x + h, y - h);
        emit(x + h, y);
        exporter->EndList();
      }
      visit(3);
      visit(1);
      return;
    default: break;
  }
  // The start quadrant and the number of empty quadrants for each pattern, which lie side by side
  // in the cases that get here. Pattern 3 starts at 3 with a count of 2, so the fan covers
  // quadrants 3 and 2.
  static const int kStart[16] = {0, 3, 0, 3, 1, 0, 0, 3, 2, 2, 0, 2, 1, 1, 0, 0};
  static const int kCount[16] = {0, 3, 3, 2, 3, 0, 2, 1, 3, 2, 0, 1, 2, 1, 1, 0};
  // Leading midpoint, corner and trailing midpoint of each quadrant, and whether the leading
  // midpoint's edge needs it.
  const float lead[4][2] = {{x, y - h}, {x - h, y}, {x, y + h}, {x + h, y}};
  const float corner[4][2] = {{x + h, y - h}, {x - h, y - h}, {x - h, y + h}, {x + h, y + h}};
  const float trail[4][2] = {{x + h, y}, {x, y - h}, {x - h, y}, {x, y + h}};
  const bool leadRequired[4] = {bottom, left, top, right};
  const int k = kCount[pattern];
  int t = kStart[pattern];
  if (fans) begin();
  for (int j = k; j >= 1; --j) {
    if (fans) {
      // The first midpoint borders an active child that has it as a corner, so it is emitted
      // regardless of the outer neighbour. Later ones lie inside the fan's arc and depend on that
      // neighbour.
      if (j == k || leadRequired[t]) emit(lead[t][0], lead[t][1]);
      emit(corner[t][0], corner[t][1]);
      if (j == 1) emit(trail[t][0], trail[t][1]);
    }
    // The step runs even when no fan is drawn, because the loop below continues from the last
    // empty quadrant: for pattern 3 it goes on to the active quadrants 1 and 0.
    if (j > 1) t = (t + 3) % 4;
  }
  if (fans) exporter->EndList();
  for (int m = 0; m < 4 - k; ++m) {
    t = (t + 3) % 4;
    visit(t);
  }
}
