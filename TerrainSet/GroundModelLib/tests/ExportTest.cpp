// Point files, point streams, triangle files and the triangle quadtree, statistics and the
// report's tokens; GDAL reads our point file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "GridFixture.h"
#include "SharedFile.h"
#include "TempFolder.h"
#include "TestNames.h"
#include "TriSpanLib.h"
#include "UserInterface.h"

using namespace GridTest;

namespace {

// The file comes back as raw bytes, so the comparisons below also cover line endings and the final
// newline.
std::string Text(const std::string& file) {
  const auto b = Vyk::Test::ReadBytes(file);
  return std::string(b.begin(), b.end());
}

// Members are built in declaration order and destroyed in reverse: m_scope refers to m_sink, so it
// must stay declared after it, and it ends while m_sink is still alive.
class Exports : public ::testing::Test {
 protected:
  Vyk::Test::CTempFolder m_dir{"dtmexports"};
  Vyk::Ui::CRecordingUserInterface m_sink;
  Vyk::Ui::CScopedUserInterface m_scope{m_sink};
};

TEST_F(Exports, PointFileLinesAreTrimmedRowsOuter) {
  auto g = Scratch(3, 2, 0.5, 100, 200);
  SetDepth(*g, 2, 0, 12.3);
  SetDepth(*g, 0, 1, 0.0);
  SetDepth(*g, 1, 1, -5.25);
  const std::string file = m_dir.File("points.txt");
  ASSERT_TRUE(g->Export(file.c_str(), false, false));
  // Rows are the outer loop, so cell (2, 0) comes before (0, 1), and empty cells give no line.
  // Coordinates are cell corners: 100 + 2 * 0.5 = 101 for the first point. Trailing zeros are
  // trimmed, so 0.0 reads 0.
  EXPECT_EQ(Text(file), "101 200 12.3\n100 200.5 0\n100.5 200.5 -5.25\n");
  // The first flag flips the sign of the depth, the second moves each point from the cell's corner
  // to its centre, here by 0.25. Flipping a depth of 0.0 gives a floating-point negative zero,
  // which the file shows as -0.
  ASSERT_TRUE(g->Export(file.c_str(), true, true));
  EXPECT_EQ(Text(file), "101.25 200.25 -12.3\n100.25 200.75 -0\n100.75 200.75 5.25\n");
}

TEST_F(Exports, PointFileThatCannotBeMadeIsNamedAndACancelLeavesNoFile) {
  auto g = Scratch(4, 300);
  for (unsigned y = 0; y < 300; ++y) SetDepth(*g, 1, y, 1.0);
  // The folder "missing" is never created, so the file cannot be opened for writing.
  const std::string bad = m_dir.File("missing/points.txt");
  EXPECT_FALSE(g->Export(bad.c_str(), false, false));
  ASSERT_EQ(m_sink.Messages().size(), 1u);
  EXPECT_NE(m_sink.Messages()[0].text.find(bad), std::string::npos);
  const std::string file = m_dir.File("points.txt");
  // A file already stands under the target name. The cancelled export must neither truncate nor
  // replace it.
  Vyk::Test::WriteBytes(file, {'o', 'l', 'd'});
  m_sink.CancelAfter(3);
  EXPECT_FALSE(g->Export(file.c_str(), false, false));
  EXPECT_EQ(Text(file), "old");
  // The one entry is points.txt itself; a partial file left behind under another name would make
  // it two.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.Path()), {}), 1);
}

TEST_F(Exports, GdalReadsThePointFileWithOurOriginCellSizeAndValues) {
  if (std::system("gdalinfo --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "gdal-bin is not installed";
  // GDAL's XYZ reader wants every cell of the lattice, so the empty ones are exported as depth
  // lines too: a full grid with two distinctive cells.
  auto g = Scratch(5, 4, 2.0, 1000, 5000);
  // Values run from 1 at cell (0, 0) to 1 + 4 + 30 = 35 at cell (4, 3), the Min/Max expected
  // below. With x below 10 no two cells share a value, so a swapped or shifted axis would show.
  for (unsigned x = 0; x < 5; ++x)
    for (unsigned y = 0; y < 4; ++y) SetDepth(*g, x, y, 1.0 + x + 10.0 * y);
  const std::string file = m_dir.File("points.xyz");
  // The centre flag matters here: GDAL takes XYZ points as pixel centres, so a first point at
  // (1001, 5001) with a step of 2 gives the origin (1000, 5000).
  ASSERT_TRUE(g->Export(file.c_str(), false, true));
  const std::string out = m_dir.File("gdal.txt");
  const std::string command = "gdalinfo -mm '" + file + "' > '" + out + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << Text(out);
  const std::string info = Text(out);
  EXPECT_NE(info.find("Size is 5, 4"), std::string::npos) << info;
  EXPECT_NE(info.find("Origin = (1000.000000000000000,5000.000000000000000)"), std::string::npos) << info;
  // The second size is positive because the rows run towards growing northing, not down from the
  // top.
  EXPECT_NE(info.find("Pixel Size = (2.000000000000000,2.000000000000000)"), std::string::npos) << info;
  EXPECT_NE(info.find("Min/Max=1.000,35.000"), std::string::npos) << info;
  // Cell (3, 2) at E 1007, N 5005.
  const std::string cell = m_dir.File("cell.txt");
  // The point is the centre of cell (3, 2): 1000 + 3.5 * 2 = 1007 and 5000 + 2.5 * 2 = 5005. Its
  // value is 1 + 3 + 20 = 24.
  const std::string locate = "gdallocationinfo -valonly -geoloc '" + file + "' 1007 5005 > '" + cell + "' 2>&1";
  ASSERT_EQ(std::system(locate.c_str()), 0) << Text(cell);
  EXPECT_EQ(Text(cell), "24\n");
}

TEST_F(Exports, GdalReadsAGridWithEmptyCellsAsNoData) {
  if (std::system("gdalinfo --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "gdal-bin is not installed";
  // Some cells empty: GDAL still finds the lattice from the points that are there.
  auto g = Scratch(4, 3, 1.0, 10, 20);
  // Only the two inner cells of the middle row stay empty, so every column and every row still has
  // at least one point.
  for (unsigned x = 0; x < 4; ++x)
    for (unsigned y = 0; y < 3; ++y)
      if (!(x == 1 && y == 1) && !(x == 2 && y == 1)) SetDepth(*g, x, y, 2.0 + x);
  const std::string file = m_dir.File("sparse.xyz");
  ASSERT_TRUE(g->Export(file.c_str(), false, true));
  const std::string cell = m_dir.File("cell.txt");
  // Both places are centres of filled cells: (13.5, 20.5) is cell (3, 0) with 2 + 3 = 5, and
  // (10.5, 22.5) is cell (0, 2) with 2.
  for (const auto& [e, n, expected] : {std::tuple{13.5, 20.5, "5\n"}, std::tuple{10.5, 22.5, "2\n"}}) {
    const std::string locate = "gdallocationinfo -valonly -geoloc '" + file + "' " + std::to_string(e) + " " +
                               std::to_string(n) + " > '" + cell + "' 2>&1";
    ASSERT_EQ(std::system(locate.c_str()), 0) << Text(cell);
    EXPECT_EQ(Text(cell), expected);
  }
}

TEST_F(Exports, RingSectorStreamUsesEveryCellWhenDenseEnough) {
  auto g = Scratch(4, 4, 1.5, 0, 0);
  SetDepth(*g, 0, 0, 12.3);
  SetDepth(*g, 3, 0, 4.0);
  SetDepth(*g, 0, 3, 7.0);
  CSharedFile out;
  // A quarter ring north-east of (-1, -1) holds every cell corner.
  EXPECT_EQ(g->Export(-1, -1, 0, 20, 0, 90, 0, 1.0, &out, true, false), 3);
  // The stream is a G header, one P record for each point and a closing E, each ended by a
  // carriage return alone. The header shows the cell size 1.5, not the 1.0 passed in. The return
  // value counts the P records only.
  EXPECT_EQ(out.Bytes(), "G1.50\rP0,0,-12.3\rP4.5,0,-4\rP0,4.5,-7\rE\r");
  EXPECT_EQ(g->Export(-1, -1, 0, 20, 0, 90, 0, 1.0, nullptr, true, false), 0);
  // No density: no step, nothing written.
  CSharedFile none;
  EXPECT_EQ(g->Export(-1, -1, 0, 20, 0, 90, 0, 0.0, &none, true, false), 0);
  // Every ordered comparison with NaN is false, so a plain "not above zero" test written as x <= 0
  // would let it through.
  EXPECT_EQ(g->Export(-1, -1, 0, 20, 0, 90, 0, NAN, &none, true, false), 0);
  EXPECT_TRUE(none.Bytes().empty());
  // A sector that holds none of the cells writes nothing at all.
  EXPECT_EQ(g->Export(100, 100, 0, 1, 0, 90, 0, 1.0, &none, false, false), 0);
  // The same stream served all the refused calls, so its being empty shows that not even a header
  // or an E record was written.
  EXPECT_TRUE(none.Bytes().empty());
}

TEST_F(Exports, LineAndArcStreamsSampleTheGrid) {
  auto g = Scratch(10, 10);
  for (unsigned x = 0; x < 10; ++x)
    for (unsigned y = 0; y < 10; ++y) SetDepth(*g, x, y, x + 0.25);
  // The third point counts only in arc mode, chosen by the last flag, where it is the centre; for
  // a line it stays at its default.
  Gridpt line[3] = {Gridpt(0.5, 0.5, 0), Gridpt(4.5, 0.5, 0), Gridpt()};
  CSharedFile out;
  // The line is 4 m long at 0.5 samples per metre, so there are two steps of 2 m and both ends are
  // sampled. The depth depends on x alone, so each value tells which column was read: x = 2.5 lies
  // in column 2 and gives 2.25.
  EXPECT_EQ(g->Export(line, 100, 0.5, &out, false, false, false), 3);  // n = 2: three samples
  EXPECT_EQ(out.Bytes(), "G0.50\rP0.5,0.5,0.25\rP2.5,0.5,2.25\rP4.5,0.5,4.25\rE\r");
  CSharedFile capped;
  // The second argument limits the number of points; a limit of zero suppresses the header as
  // well.
  EXPECT_EQ(g->Export(line, 0, 0.5, &capped, false, false, false), 0);
  EXPECT_TRUE(capped.Bytes().empty());
  // A quarter circle of radius 4 about (0.5, 0.5), clockwise from north to east: arc length
  // 2π, sampled about once per metre.
  Gridpt arc[3] = {Gridpt(0.5, 4.5, 0), Gridpt(4.5, 0.5, 0), Gridpt(0.5, 0.5, 0)};
  CSharedFile arcOut;
  const int n = g->Export(arc, 100, 1.0, &arcOut, false, false, true);
  // 2π is about 6.28, which gives six steps and therefore seven samples with both ends.
  EXPECT_EQ(n, 7);
  // These 20 bytes are the 6-byte header and the 14-byte record of the arc's start point.
  EXPECT_EQ(arcOut.Bytes().substr(0, 20), "G1.00\rP0.5,4.5,0.25\r");
  // A degenerate arc (start = end) has no sweep: nothing.
  Gridpt degenerate[3] = {Gridpt(0.5, 4.5, 0), Gridpt(0.5, 4.5, 0), Gridpt(0.5, 0.5, 0)};
  CSharedFile none;
  // Equal ends must not be taken for a full circle.
  EXPECT_EQ(g->Export(degenerate, 100, 1.0, &none, false, false, true), 0);
  EXPECT_TRUE(none.Bytes().empty());
}

TEST_F(Exports, TriangleFileTwoPerFullSquare) {
  struct SCase {
    const char* name;
    bool emptyCorner;
    const char* file;
    const char* expected;
  };
  // Each line holds three x y z corners. A square is split along the diagonal from (1, 0) to (0,
  // 1), so an empty cell (1, 1) costs only the second triangle. In texture mode three u v pairs
  // follow, the cell indices divided by the grid's 2 columns and 2 rows: corner (1, 0) gets 0.5 0.
  const SCase cases[] = {
      {"all set", false, "t.txt", "1 0 2 0 1 3 0 0 1\n1 0 2 1 1 4 0 1 3\n"},
      {"cell 1 1 empty", true, "t.txt", "1 0 2 0 1 3 0 0 1\n"},
      {"capital RAX is texture mode", false, "t.RAX",
       "1 0 2 0 1 3 0 0 1 0.5 0 0 0.5 0 0\n1 0 2 1 1 4 0 1 3 0.5 0 0.5 0.5 0 0.5\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = Scratch(2, 2);
    SetDepth(*g, 0, 0, 1);
    SetDepth(*g, 0, 1, 3);
    SetDepth(*g, 1, 0, 2);
    if (!c.emptyCorner) SetDepth(*g, 1, 1, 4);
    const std::string file = m_dir.File(c.file);
    ASSERT_TRUE(g->ExportTriangles(file.c_str(), false, false));
    EXPECT_EQ(Text(file), c.expected);
  }
  auto g = Scratch(2, 2);
  const std::string bad = m_dir.File("missing/t.rax");
  EXPECT_FALSE(g->ExportTriangles(bad.c_str(), false, false));
  ASSERT_EQ(m_sink.Messages().size(), 1u);
  EXPECT_NE(m_sink.Messages()[0].text.find(bad), std::string::npos);
}

TEST_F(Exports, StreamWritesMinusZeroAfterNegation) {
  auto g = Scratch(2, 1);
  SetDepth(*g, 0, 0, 0.0);
  Gridpt line[3] = {Gridpt(0.5, 0.5, 0), Gridpt(1.5, 0.5, 0), Gridpt()};
  CSharedFile out;
  // One metre at one sample per metre gives two samples, but a sample on an empty cell is neither
  // written nor counted.
  EXPECT_EQ(g->Export(line, 10, 1.0, &out, true, false, false), 1);  // the second sample is empty
  EXPECT_EQ(out.Bytes(), "G1.00\rP0.5,0.5,-0\rE\r");
}

TEST_F(Exports, QuadtreeReceivesTheSameTriangles) {
  auto g = Scratch(3, 2);
  for (unsigned x = 0; x < 3; ++x)
    for (unsigned y = 0; y < 2; ++y)
      if (!(x == 2 && y == 1)) SetDepth(*g, x, y, 1.0 + x);
  CTriangleQuadTree tree(4, 10, CBox(-1, 5, 5, -1), 0);
  g->ExportTriangles(&tree, true, true);
  // The first square is full and gives two triangles. The second lacks its corner (2, 1) and keeps
  // only the one on (2, 0), (1, 1) and (1, 0), so three in all.
  ASSERT_EQ(tree.store().size(), 3u);
  CTriangle first;
  ASSERT_TRUE(tree.store().GetTriangle(0, first));
  EXPECT_EQ(first.p[0].x, 1.5);  // P10 of the first square, at its centre, height minus depth
  EXPECT_EQ(first.p[0].y, 0.5);
  EXPECT_NEAR(first.p[0].z, -2.0, 1e-9);
}

TEST_F(Exports, StatisticsAndReportTokens) {
  const std::string file = m_dir.File("grid.mtr");
  CDTM g(file.c_str(), Gridpt(10, 20, 0), 100ul, 100ul, 1.0, 2.0, 0.0, 1);
  g.SetMinMaxDepth(-10, 10, 0.01, 0);
  // The -1 start values are markers that show whether GetStats wrote to its outputs.
  double mn = -1, mx = -1, mean = -1, used = -1;
  g.GetStats(mn, mx, mean, used);
  EXPECT_EQ(mn, -1);  // no cell set: outputs untouched
  SetDepth(g, 1, 1, 2.0);
  SetDepth(g, 2, 1, 4.0);
  SetDepth(g, 50, 99, -3.0);
  SetDepth(g, 99, 99, 9.0);
  g.GetStats(mn, mx, mean, used);
  EXPECT_NEAR(mn, -3.0, 1e-9);
  EXPECT_NEAR(mx, 9.0, 1e-9);
  // Only the filled cells enter the mean: (2 + 4 - 3 + 9) / 4 = 3.
  EXPECT_NEAR(mean, 3.0, 1e-9);
  // The share in use is a percentage: 4 of 10000 cells is 0.04. The report token below shows it as
  // a whole number, hence 0.
  EXPECT_NEAR(used, 0.04, 1e-12);
  const auto tokens = g.GetReportTokens();
  // A missing token yields "(absent)", which keeps it apart from a token that is there with an
  // empty value.
  auto value = [&](const std::string& token) {
    for (const auto& [k, v] : tokens)
      if (k == token) return v;
    return std::string("(absent)");
  };
  EXPECT_EQ(value("MoxDATASIZE"), "20,096");
  EXPECT_EQ(value("MoxNOCXCY"), "10000");
  EXPECT_EQ(value("MoxSIZEY"), "2.00");
  // C3 is the corner opposite the origin of this unrotated grid: 10 + 100 * 1 = 110 east and 20 +
  // 100 * 2 = 220 north.
  EXPECT_EQ(value("MoxC3X"), "110.00");
  EXPECT_EQ(value("MoxC3Y"), "220.00");
  EXPECT_EQ(value("MoxINTERVAL"), "0.010000");
  EXPECT_EQ(value("Mox_HDR_P_MODE"), "Unknown internal coordinates ( destination grid assumed )");
  EXPECT_EQ(value("Mox_HDR_DATUM"), "(absent)");
  EXPECT_EQ(value("MoxFILECOMPRESSIONPERCENTAGE"), "(absent)");  // not saved yet: no file size
  EXPECT_EQ(value("MoxACTUALMEANDEPTH"), "3.00");
  EXPECT_EQ(value("MoxPERCENTAGEINUSE"), "0");
  EXPECT_EQ(tokens.front().first, "MoxFREF");
  EXPECT_EQ(tokens.front().second, file);
}

}  // namespace
