// The adaptive mesh: roughness bytes, refinement, fans without cracks, vertex assembly and the
// text line.
#include <gtest/gtest.h>

#include <vector>

#include "GridFixture.h"
#include "QuadTree.h"

using namespace GridTest;

namespace {

// Records lists and triangles.
class CRecorder : public CTriangleExporter {
 public:
  void BeginList(_EXPORTMODE mode) override {
    lists.push_back(0);
    CTriangleExporter::BeginList(mode);
  }
  void AddVertex(double x, double y, double z, double u, double v) override {
    if (!lists.empty()) ++lists.back();
    CTriangleExporter::AddVertex(x, y, z, u, v);
  }
  void ExportTriangle(const CTriangleExporterVertex vertices[3]) override {
    triangles.push_back({vertices[0], vertices[1], vertices[2]});
  }
  std::vector<int> lists;  // vertices per list
  std::vector<std::vector<CTriangleExporterVertex>> triangles;
};

TEST(Mesh, AssemblyOfFansAndStrips) {
  struct SCase {
    const char* name;
    IVertexExporter::_EXPORTMODE mode;
    int vertices;
    int triangles;
  };
  for (const SCase& c : {SCase{"fan", IVertexExporter::EXPORT_FAN, 6, 4}, SCase{"strip", IVertexExporter::EXPORT_STRIP, 5, 3},
                         SCase{"none", IVertexExporter::EXPORT_NONE, 5, 0}, SCase{"fan of two", IVertexExporter::EXPORT_FAN, 2, 0}}) {
    SCOPED_TRACE(c.name);
    CRecorder r;
    r.BeginList(c.mode);
    for (int i = 1; i <= c.vertices; ++i) r.AddVertex(i, 0, 0, 0, 0);
    r.EndList();
    EXPECT_EQ(r.TrianglesExported(), c.triangles);
    ASSERT_EQ(int(r.triangles.size()), c.triangles);
    if (c.mode == IVertexExporter::EXPORT_FAN && c.triangles) {
      EXPECT_EQ(r.triangles[1][0].x, 1);  // the centre first
      EXPECT_EQ(r.triangles[1][1].x, 3);
      EXPECT_EQ(r.triangles[1][2].x, 4);
    }
    if (c.mode == IVertexExporter::EXPORT_STRIP) {
      const double expected[3][3] = {{1, 2, 3}, {2, 3, 4}, {3, 4, 5}};
      for (int t = 0; t < 3; ++t)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(r.triangles[t][k].x, expected[t][k]);
    }
  }
}

TEST(Mesh, TextLineTrimsNumbers) {
  const CTriangleExporterVertex v[3] = {{100, 200, -5.5, 0.25, 1}, {101, 200, -5.25, 0.5, 0}, {101, 201, -5, 0.125, 0.00004}};
  EXPECT_EQ(CTriangleFileExporter::Line(v, false), "100 200 -5.5 101 200 -5.25 101 201 -5\n");
  EXPECT_EQ(CTriangleFileExporter::Line(v, true), "100 200 -5.5 101 200 -5.25 101 201 -5 0.25 1 0.5 0 0.125 0\n");
}

TEST(Mesh, FlatGridExportsNothing) {
  auto g = Scratch(9, 9);
  for (unsigned x = 0; x < 9; ++x)
    for (unsigned y = 0; y < 9; ++y) SetDepth(*g, x, y, 5.0);
  CDTMQuadTree tree;
  g->FillQuadTree(tree);
  EXPECT_EQ(tree.GetX(), 9u);
  EXPECT_EQ(tree.Byte(4, 4), 0);
  for (int mode = 0; mode <= 5; ++mode) {
    SCOPED_TRACE(mode);
    tree.SetMode(CDTMQuadTree::_MODE(mode));
    g->RefineNode(tree, 4, 4, 9);
    CRecorder r;
    g->ExportNode(tree, &r, 4, 4, 9, 1);
    EXPECT_EQ(r.TrianglesExported(), 0);
  }
}

TEST(Mesh, LeafFansHaveSixOrTenVertices) {
  // A 3 x 3 grid is one leaf: its neighbours lie outside the matrix and count as split, so
  // every edge takes its midpoint: 10 vertices, 8 triangles.
  auto g = Scratch(3, 3);
  for (unsigned x = 0; x < 3; ++x)
    for (unsigned y = 0; y < 3; ++y) SetDepth(*g, x, y, x == 1 && y == 1 ? 9.0 : 5.0);
  CDTMQuadTree tree;
  g->FillQuadTree(tree);
  EXPECT_EQ(tree.Byte(1, 1), 255);  // a 4 m deviation passes 2.55 m
  CRecorder r;
  g->ExportNode(tree, &r, 1, 1, 3, -1);
  ASSERT_EQ(r.lists, std::vector<int>{10});
  EXPECT_EQ(r.TrianglesExported(), 8);
  EXPECT_NEAR(r.triangles[0][0].z, 9.0, 1e-9);  // heightFactor -1: depths
  EXPECT_NEAR(r.triangles[0][0].u, 1.0 / 3, 1e-12);  // the centre takes the middle of |x - h| / X and |x + h| / X
  // Inside a 9 x 9 grid, a leaf whose four neighbours lie in the matrix and are unsplit: 6
  // vertices, 4 triangles; with two of them split, 8 vertices.
  auto big = Scratch(9, 9);
  for (unsigned x = 0; x < 9; ++x)
    for (unsigned y = 0; y < 9; ++y) SetDepth(*big, x, y, 5.0);
  CDTMQuadTree flat;
  big->FillQuadTree(flat);
  flat.SetByte(3, 3, 1);  // the leaf itself
  for (const auto& [nx, ny] : {std::pair{1, 3}, std::pair{5, 3}, std::pair{3, 1}, std::pair{3, 5}}) flat.SetByte(nx, ny, 0);
  CRecorder r2;
  big->ExportNode(flat, &r2, 3, 3, 3, 1);
  ASSERT_EQ(r2.lists, std::vector<int>{6});
  EXPECT_EQ(r2.TrianglesExported(), 4);
  flat.SetByte(5, 3, 7);
  flat.SetByte(3, 5, 7);
  CRecorder r3;
  big->ExportNode(flat, &r3, 3, 3, 3, 1);
  ASSERT_EQ(r3.lists, std::vector<int>{8});
  // A node whose byte is 0 is covered by its parent: nothing of it is exported.
  flat.SetByte(3, 3, 0);
  CRecorder r4;
  big->ExportNode(flat, &r4, 3, 3, 3, 1);
  EXPECT_TRUE(r4.lists.empty());
}

TEST(Mesh, EmptyCellsGiveTheLargestValueAndSplitAsTheModeSays) {
  // 33 x 33 cells, all set but one empty cell near the middle.
  auto g = Scratch(33, 33);
  for (unsigned x = 0; x < 33; ++x)
    for (unsigned y = 0; y < 33; ++y)
      if (!(x == 15 && y == 15)) SetDepth(*g, x, y, 5.0);
  CDTMQuadTree tree;
  g->FillQuadTree(tree);
  EXPECT_EQ(tree.Byte(16, 16), 255);  // the root over the empty cell
  EXPECT_EQ(tree.Byte(15, 16), 255);  // its copy, read by the refinement
  struct SCase {
    CDTMQuadTree::_MODE mode;
    int rootFlag;
    int leafFlag;  // the leaf (15, 15) over the empty cell
  };
  for (const SCase& c : {SCase{CDTMQuadTree::MODE_VIEW_CAPPED, 255, 0}, SCase{CDTMQuadTree::MODE_VIEW_CAPPED_NEAR, 255, 0},
                         SCase{CDTMQuadTree::MODE_VIEW, 255, 255}, SCase{CDTMQuadTree::MODE_VIEW_NEAR, 255, 255}}) {
    SCOPED_TRACE(int(c.mode));
    CDTMQuadTree t = tree;
    t.SetMode(c.mode);
    g->RefineNode(t, 16, 16, 33);
    EXPECT_EQ(t.Byte(16, 16), c.rootFlag);
    if (c.leafFlag) { EXPECT_EQ(t.Byte(15, 15), c.leafFlag); }
    CRecorder r;
    g->ExportNode(t, &r, 16, 16, 33, 1);
    EXPECT_GT(r.TrianglesExported(), 0);
  }
}

}  // namespace
