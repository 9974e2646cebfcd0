// The triangle mesh from DXF: edges matched after rounding, 3DFACEs, polylines and polyface
// meshes, on hand-made drawings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DxfChartData.h"
#include "TempFolder.h"

namespace {

using G = std::vector<std::pair<int, std::string>>;

// Six fixed decimals keep 1.0004 and 1.0006 distinct in the drawing text, so what the tests see of
// rounding comes from the precision given to Mesh and not from here.
std::string Num(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", v);
  return text;
}

G Line(double x1, double y1, double x2, double y2) {
  return {{0, "LINE"}, {8, "0"}, {10, Num(x1)}, {20, Num(y1)}, {30, "0"}, {11, Num(x2)}, {21, Num(y2)}, {31, "0"}};
}

// Corner i takes group codes 10+i, 20+i and 30+i: the third corner (i = 2) is written as 12, 22
// and 32. The corners must come in drawing order, and a triangle repeats its third corner as the
// fourth.
G Face(const std::vector<std::array<double, 3>>& corners) {
  G g = {{0, "3DFACE"}, {8, "0"}};
  for (std::size_t i = 0; i < corners.size(); ++i)
    for (int a = 0; a < 3; ++a) g.push_back({10 * (a + 1) + static_cast<int>(i), Num(corners[i][a])});
  return g;
}

// Each vertex is its flags plus seven numbers: x, y, z, then up to four vertex indices, which only
// the face records of a polyface mesh use. Those indices are held as doubles and cut to int on
// writing.
G Polyline(int flags, const std::vector<std::pair<int, std::array<double, 7>>>& vertices) {
  G g = {{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, std::to_string(flags)}};
  for (const auto& [vflags, v] : vertices) {
    g.insert(g.end(), {{0, "VERTEX"}, {8, "0"}, {10, Num(v[0])}, {20, Num(v[1])}, {30, Num(v[2])}, {70, std::to_string(vflags)}});
    // An index of 0 means no corner and is left out, so {1, 2, 3, 0} writes codes 71, 72 and 73
    // but no 74.
    for (int k = 0; k < 4; ++k)
      if (v[3 + k] != 0) g.push_back({71 + k, std::to_string(static_cast<int>(v[3 + k]))});
  }
  g.push_back({0, "SEQEND"});
  return g;
}

class DxfTriangles : public testing::Test {
 protected:
  // Writes the entities into a minimal drawing, reads it back and exports its triangles. Treat the
  // returned reference as good only until the next call, which overwrites the file and replaces
  // m_data.
  const TriangleMesh& Mesh(std::initializer_list<G> entities, unsigned precision = 3) {
    std::string text = "0\nSECTION\n2\nENTITIES\n";
    for (const G& e : entities)
      for (const auto& [code, value] : e) text += std::to_string(code) + "\n" + value + "\n";
    text += "0\nENDSEC\n0\nEOF\n";
    const std::string path = m_folder.File("mesh.dxf");
    Vyk::Test::WriteText(path, text);
    m_data = std::make_unique<CDXFChartData>();
    m_data->SetStartDelay(0);
    // A failed read is reported with the reader's own message, but the steps below still run.
    EXPECT_EQ(m_data->ReadData(path.c_str()), 1) << m_data->GetReadError();
    // Set before ExportTriangles, so that the export works with this precision.
    m_data->SetTriangleLinePrecision(precision);
    m_data->ExportTriangles();
    return m_data->GetTriangleMesh();
  }
  Vyk::Test::CTempFolder m_folder{"dxftriangles"};
  std::unique_ptr<CDXFChartData> m_data;
};

// Keeps the order of the triangles and of the corners in each, so comparing with the result also
// checks winding and sequence.
std::vector<std::array<int, 3>> Triangles(const TriangleMesh& mesh) {
  std::vector<std::array<int, 3>> out;
  for (const auto& t : mesh.triangles) out.push_back({t.v[0], t.v[1], t.v[2]});
  return out;
}

}  // namespace

// With precision 3, 1.0004 and 1.0001 both become 1.000 and join, while 1.0006 becomes 1.001 and
// leaves the outline open. A line whose own ends round together still gives two vertices but no
// triangle, and a doubled line gives its triangle twice.
TEST_F(DxfTriangles, EdgeGraphTable) {
  struct sCase {
    const char* name;
    std::vector<G> lines;
    std::size_t vertices;
    std::vector<std::array<int, 3>> triangles;
  } cases[] = {
      {"closed_triangle", {Line(0, 0, 1, 0), Line(1, 0, 1.0004, 1), Line(1.0001, 1, 0, 0)}, 3, {{0, 1, 2}}},
      {"square_with_diagonal",
       {Line(0, 0, 1, 0), Line(1, 0, 1, 1), Line(1, 1, 0, 1), Line(0, 1, 0, 0), Line(0, 0, 1, 1)},
       4,
       {{0, 1, 2}, {0, 2, 3}}},
      {"rounding_apart", {Line(0, 0, 1, 0), Line(1.0006, 0, 1, 1), Line(1.0004, 1, 0, 0)}, 4, {}},
      {"ends_round_together", {Line(2, 2, 2.0001, 2)}, 2, {}},
      {"line_twice", {Line(0, 0, 1, 0), Line(0, 0, 1, 0), Line(1, 0, 0, 1), Line(0, 1, 0, 0)}, 3, {{0, 1, 2}, {0, 1, 2}}},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    G all;
    // Mesh takes an initializer list, which can't be filled from a vector at run time. Joining the
    // lines into one list gives the same drawing, since each LINE begins with its own code 0.
    for (const G& l : c.lines) all.insert(all.end(), l.begin(), l.end());
    const TriangleMesh& mesh = Mesh({all});
    EXPECT_EQ(mesh.vertices.size(), c.vertices);
    EXPECT_EQ(Triangles(mesh), c.triangles);
  }
}

// The repeated corner makes the first face a single triangle with vertices 0 to 2. The second has
// four distinct corners, 3 to 6, and splits into (3, 4, 5) and (5, 6, 3). Equal corners of the two
// faces are not shared, hence 3 + 4 = 7 vertices.
TEST_F(DxfTriangles, FacesAddTheirOwnVertices) {
  const TriangleMesh& mesh = Mesh({Face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}}),
                                   Face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}})});
  EXPECT_EQ(mesh.vertices.size(), 7u);
  EXPECT_EQ(Triangles(mesh), (std::vector<std::array<int, 3>>{{0, 1, 2}, {3, 4, 5}, {5, 6, 3}}));
}

TEST_F(DxfTriangles, OpenPolylineClosesAndPolyfaceIndicesCountFromItsFirstVertex) {
  const G open = Polyline(0, {{0, {0, 0, 0, 0, 0, 0, 0}}, {0, {1, 0, 0, 0, 0, 0, 0}}, {0, {1, 1, 0, 0, 0, 0, 0}},
                              {0, {0, 1, 0, 0, 0, 0, 0}}});
  const TriangleMesh& plain = Mesh({open});
  ASSERT_EQ(plain.vertices.size(), 4u);
  // An edge is listed at both of its ends, so the sum is halved: 8 entries make 4 edges. Four
  // vertices in an open chain would have 3, and the fourth is the closing edge.
  std::size_t edges = 0;
  for (const auto& v : plain.vertices) edges += v.neighbours.size();
  EXPECT_EQ(edges / 2, 4u);

  // Flag 64 marks a polyface mesh, 192 its coordinate vertices and 128 its face records. The face
  // records add no vertices of their own, and their indices count from 1.
  const G polyface = Polyline(64, {{192, {5, 5, 0, 0, 0, 0, 0}},
                                   {192, {6, 5, 0, 0, 0, 0, 0}},
                                   {192, {6, 6, 0, 0, 0, 0, 0}},
                                   {128, {0, 0, 0, 1, 2, 3, 0}},
                                   {128, {0, 0, 0, -1, 3, 2, 0}},   // an invisible edge counts by magnitude
                                   {128, {0, 0, 0, 1, 2, 9, 0}}});  // no vertex 9: dropped
  const TriangleMesh& mesh = Mesh({open, polyface});
  // The open polyline gave four vertices (0-3); the polyface's vertex 1 is at position 4.
  ASSERT_EQ(mesh.vertices.size(), 7u);
  // Index i lands at i + 3, so (1, 2, 3) becomes (4, 5, 6) and (-1, 3, 2) becomes (4, 6, 5), with
  // the winding of each record kept.
  EXPECT_EQ(Triangles(mesh), (std::vector<std::array<int, 3>>{{4, 5, 6}, {4, 6, 5}}));
}
