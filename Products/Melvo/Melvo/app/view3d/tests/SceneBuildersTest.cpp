// The 3-D view's scene content as arrays: point meshes in batches with their colours, the
// surface's kept triangles with normals from those triangles, the gradient texture, lighting
// levels, annotation billboards and the measuring text.

#include "SceneBuilders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SurveyReferences.h"

using namespace Vyk;

namespace {

// Starts from a zeroed record, so fields not named here, such as the normal words, are 0. Flags of
// 0 make a valid point; x is east, y north and z height.
sMelvoPoint Point(double x, double y, double z, uint16_t flags = 0, int32_t ping = 0) {
  sMelvoPoint p{};
  p.x = x;
  p.y = y;
  p.z = z;
  p.flags = flags;
  p.ping = ping;
  return p;
}

// Points 1 apart at one height, for tests where just the number and the flags matter.
std::vector<sMelvoPoint> Row(int count, uint16_t flags = 0) {
  std::vector<sMelvoPoint> points;
  for (int i = 0; i < count; ++i) points.push_back(Point(i, 0, -1, flags));
  return points;
}

// A map from 0 (black) to 100 (red 200).
colormap::colormap BlackToRed() {
  // Red rises by 2 per unit of value, so 50 gives 100 and 100 gives 200. Packed colours in these
  // tests have red in the low byte, which turns those into 0x000064 and 0x0000C8.
  colormap::colormap map;
  colormap::segment s;
  s.fromValue = 0;
  s.toValue = 100;
  s.fromColor = {0, 0, 0};
  s.toColor = {200, 0, 0};
  map.AddSegment(s);
  map.ComputeSlopes();
  return map;
}

// `sizes` lists the expected points of each mesh in order, and its length is the expected number
// of meshes.
struct BatchCase {
  const char* name;
  int points;
  std::vector<std::size_t> sizes;
};

class PointBatches : public ::testing::TestWithParam<BatchCase> {};

// An empty input gives no mesh at all, and exactly 2000 points do not open a second one. Names
// count from 1, and colours take four values per vertex.
TEST_P(PointBatches, HoldAtMostTwoThousandPointsEach) {
  const auto points = Row(GetParam().points);
  const auto meshes = BuildPointMeshes(points.data(), static_cast<int32_t>(points.size()), {}, {});
  ASSERT_EQ(meshes.size(), GetParam().sizes.size());
  for (std::size_t i = 0; i < meshes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(meshes[i].name, std::to_string(i + 1));
    EXPECT_EQ(meshes[i].VertexCount(), GetParam().sizes[i]);
    EXPECT_EQ(meshes[i].colours.size(), GetParam().sizes[i] * 4);
  }
}

// The last argument names each case by its `name`, which therefore may hold just letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Counts, PointBatches,
                         ::testing::Values(BatchCase{"none", 0, {}}, BatchCase{"one", 1, {1}},
                                           BatchCase{"full", 2000, {2000}}, BatchCase{"one_over", 2001, {2000, 1}},
                                           BatchCase{"two_full", 4000, {2000, 2000}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PointMeshes, BatchesCountOnlyDrawnPoints) {
  // 2000 valid points around 500 rejected ones: the rejected ones are not drawn and do not
  // start a mesh.
  auto points = Row(1000);
  // Flag bit 0 marks a point as rejected. Counting all 2500 records would give two meshes;
  // counting the drawn ones fills exactly one.
  const auto rejected = Row(500, 1);
  points.insert(points.end(), rejected.begin(), rejected.end());
  const auto more = Row(1000);
  points.insert(points.end(), more.begin(), more.end());
  const auto meshes = BuildPointMeshes(points.data(), static_cast<int32_t>(points.size()), {}, {});
  ASSERT_EQ(meshes.size(), 1u);
  EXPECT_EQ(meshes[0].VertexCount(), 2000u);
}

// A vertex is (x - centreX, z, y - centreY), that is east, up, north: (1010.5, 2020.25, -7.5)
// becomes (10.5, -7.5, 20.25). Height stays unexaggerated here. These numbers are exact in binary,
// so the vectors can be compared for equality.
TEST(PointMeshes, VerticesAreViewCoordinatesAndSizeFollowsScaling) {
  const std::vector<sMelvoPoint> points{Point(1010.5, 2020.25, -7.5)};
  sPointMeshSettings settings;
  settings.centreX = 1000;
  settings.centreY = 2000;
  settings.pointSize = 50;
  auto meshes = BuildPointMeshes(points.data(), 1, settings, {});
  ASSERT_EQ(meshes.size(), 1u);
  EXPECT_EQ(meshes[0].positions, (std::vector<float>{10.5f, -7.5f, 20.25f}));
  EXPECT_FLOAT_EQ(meshes[0].pointSize, 0.5f);  // pixels: the option / 100
  EXPECT_FALSE(meshes[0].scaledPoints);
  // With scaling on, the option is passed through undivided, 50 instead of 0.5, and the mesh is
  // marked so that the size is read differently.
  settings.scalePoints = true;
  meshes = BuildPointMeshes(points.data(), 1, settings, {});
  EXPECT_FLOAT_EQ(meshes[0].pointSize, 50.0f);
  EXPECT_TRUE(meshes[0].scaledPoints);
}

struct DrawnCase {
  const char* name;
  uint16_t flags;
  int mode;
  bool showDisabled;
  bool drawn;
};

class PointVisibility : public ::testing::TestWithParam<DrawnCase> {};

// Bit 0 alone decides between valid and rejected, so 0x200 is valid and 0x1001 rejected. Mode 3
// turns the choice round: valid points vanish and rejected ones appear, even with `showDisabled`
// false.
TEST_P(PointVisibility, FollowsFlagsModeAndShowDisabled) {
  const auto& c = GetParam();
  EXPECT_EQ(IsPointDrawn(c.flags, c.mode, c.showDisabled), c.drawn);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointVisibility,
    ::testing::Values(DrawnCase{"valid_solid", 0, 0, false, true}, DrawnCase{"valid_disabled_only", 0, 3, false, false},
                      DrawnCase{"rejected_hidden", 1, 0, false, false}, DrawnCase{"rejected_shown", 1, 1, true, true},
                      DrawnCase{"rejected_disabled_only", 1, 3, false, true},
                      DrawnCase{"other_flag_bits_count_as_valid", 0x200, 2, false, true},
                      DrawnCase{"rejected_golden", 0x1001, 4, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct ColourCase {
  const char* name;
  int mode;
  sMelvoPoint point;
  uint32_t expected;
};

class PointColours : public ::testing::TestWithParam<ColourCase> {};

// A rejected point takes the disabled colour before the mode is looked at. `sources` holds plain
// pointers to the locals above it, which must live until the call. The palette is new for each
// case, so whichever file is asked for first gets the first entry.
TEST_P(PointColours, ByMode) {
  CRangeColours depth;
  // The last two colours are for values below and above the range: -20.5 gives 0x00FF00 and -9.5
  // gives 0xFF0000. Inside it, -15 is halfway, map value 50, red 100.
  depth.Set(BlackToRed(), false, -20, -10, 0x00FF00, 0xFF0000);  // -20 black .. -10 red
  CRangeColours tpu;
  // Swapping reverses the map within the range but not the outside colours: 2 still gets the
  // overflow colour 0x222222.
  tpu.Set(BlackToRed(), true, 0, 1, 0x111111, 0x222222);  // swapped: 0 red .. 1 black
  CLineFilePalette palette;
  sPointColourSources sources;
  sources.depth = &depth;
  sources.tpu = &tpu;
  sources.palette = &palette;
  // Ping 7 belongs to file 3; a negative result means the ping has no file.
  sources.lineFileOfPing = [](int32_t ping) { return ping == 7 ? 3 : -1; };
  // Lets a case set its TPU value through the point's z.
  sources.tpuValue = [](const sMelvoPoint& p) { return p.z; };
  sPointMeshSettings settings;
  settings.colourMode = GetParam().mode;
  settings.pointColour = 0x123456;
  settings.disabledColour = 0x0000FF;
  EXPECT_EQ(PointColour(GetParam().point, settings, sources), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PointColours,
    ::testing::Values(ColourCase{"solid", 0, Point(0, 0, -15), 0x123456},
                      ColourCase{"rejected_any_mode", 1, Point(0, 0, -15, 1), 0x0000FF},
                      ColourCase{"depth_low_end", 1, Point(0, 0, -20), 0x000000},
                      ColourCase{"depth_middle", 1, Point(0, 0, -15), 0x000064},
                      ColourCase{"depth_high_end", 1, Point(0, 0, -10), 0x0000C8},
                      ColourCase{"depth_underflow", 1, Point(0, 0, -20.5), 0x00FF00},
                      ColourCase{"depth_overflow", 1, Point(0, 0, -9.5), 0xFF0000},
                      ColourCase{"line_file_first_entry", 2, Point(0, 0, 0, 0, 7), 0xDCDC00},
                      ColourCase{"unmapped_ping_first_entry", 2, Point(0, 0, 0, 0, 9), 0xDCDC00},
                      ColourCase{"tpu_swapped_low", 4, Point(0, 0, 0), 0x0000C8},
                      ColourCase{"tpu_swapped_high", 4, Point(0, 0, 1), 0x000000},
                      ColourCase{"tpu_overflow", 4, Point(0, 0, 2), 0x222222}),
    [](const auto& info) { return std::string(info.param.name); });

// Files 40 and "none" take two entries and 100 to 121 another 22, which uses up the 24 colours;
// file 122 starts again at the first. Negative numbers are all stored as `kNoLineFile`, so -5 adds
// no entry.
TEST(LineFilePalette, AssignsInOrderOfFirstUseAndWraps) {
  CLineFilePalette palette;
  EXPECT_EQ(palette.ColourOf(40), 0xDCDC00u);
  EXPECT_EQ(palette.ColourOf(-1), 0xDC00DCu);  // "Imported data" takes the next entry
  EXPECT_EQ(palette.ColourOf(-5), 0xDC00DCu);  // every unmapped ping shares it
  EXPECT_EQ(palette.ColourOf(40), 0xDCDC00u);  // kept
  for (int file = 100; file < 122; ++file) palette.ColourOf(file);
  EXPECT_EQ(palette.ColourOf(122), 0xDCDC00u);  // the 25th entry wraps to the first colour
  EXPECT_EQ(palette.Order().front(), 40);
  EXPECT_EQ(palette.Order()[1], CLineFilePalette::kNoLineFile);
  EXPECT_EQ(palette.Order().size(), 25u);
}

TEST(LineFilePalette, ColoursMeshVerticesByFileOfPing) {
  // Pings 1 and 2 are in files 10 and 11, ping 3 in none: colours by first use.
  const std::vector<sMelvoPoint> points{Point(0, 0, 0, 0, 2), Point(0, 0, 0, 0, 1), Point(0, 0, 0, 0, 3),
                                        Point(0, 0, 0, 0, 2)};
  CLineFilePalette palette;
  sPointColourSources sources;
  sources.palette = &palette;
  // Ping 1 gives file 10 and ping 2 file 11. The points come as pings 2, 1, 3, 2, so file 11 is
  // met first although its number is higher.
  sources.lineFileOfPing = [](int32_t ping) { return ping == 3 ? -1 : 9 + ping; };
  sPointMeshSettings settings;
  settings.colourMode = 2;
  const auto meshes = BuildPointMeshes(points.data(), 4, settings, sources);
  ASSERT_EQ(meshes.size(), 1u);
  const auto& c = meshes[0].colours;
  // Colours are stored as fractions of 1, four per vertex with red first. Rounding recovers the
  // byte where the float product falls just short of it.
  auto red = [&](int vertex) { return std::lround(c[static_cast<std::size_t>(vertex) * 4] * 255.0f); };
  auto blue = [&](int vertex) { return std::lround(c[static_cast<std::size_t>(vertex) * 4 + 2] * 255.0f); };
  EXPECT_EQ(red(0), 0x00);  // 0xDCDC00: file 11 first
  EXPECT_EQ(blue(0), 0xDC);
  EXPECT_EQ(red(1), 0xDC);  // 0xDC00DC: file 10
  EXPECT_EQ(red(2), 0xDC);  // 0x00DCDC: imported data
  EXPECT_EQ(blue(2), 0x00);
  EXPECT_EQ(red(3), red(0));
  EXPECT_EQ(palette.Order(), (std::vector<int32_t>{11, 10, -1}));
}

// --- surface --------------------------------------------------------------------------------

struct LinkCase {
  const char* name;
  double longestSide;
  bool kept;
};

class LinkDistanceTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkDistanceTest, KeepsTrianglesWhoseSidesAreShorter) {
  // A right triangle with legs 6 and s: the hypotenuse is the longest side, set by the case.
  const double h = GetParam().longestSide;
  // Chosen so that the longest side in plan is h: for h = 10 the leg is 8, making a 6-8-10
  // triangle.
  const double leg = std::sqrt(h * h - 36.0);
  // The heights differ by up to 200, far more than the link distance. The 9.999 case is still
  // kept, so sides are measured in plan, without height.
  const std::vector<sMelvoPoint> points{Point(0, 0, 100), Point(6, 0, -100), Point(0, leg, 0)};
  const sMelvoTriangle t{0, 1, 2};
  sSurfaceSettings settings;
  settings.linkDistance = 10.0;
  const auto meshes = BuildSurfaceMeshes(points.data(), 3, &t, 1, settings);
  // A side equal to the link distance is already too long. When nothing is kept there is no mesh,
  // rather than an empty one.
  EXPECT_EQ(meshes.size(), GetParam().kept ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Sides, LinkDistanceTest,
                         ::testing::Values(LinkCase{"shorter", 9.999, true}, LinkCase{"equal_dropped", 10.0, false},
                                           LinkCase{"longer", 10.5, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The automatic distance is five times the larger value: max(2, 1) gives 10 and max(2, 4) gives
// 20. The manual 3 is then ignored.
TEST(LinkDistance, AutomaticTakesTheLargerOfEdgeAndCell) {
  sSurfaceSettings s;
  s.linkDistance = 3;
  EXPECT_DOUBLE_EQ(LinkDistance(s), 3.0);
  s.autoLinkDistance = true;
  s.meanEdgeLength = 2;
  s.gridCellSize = 1;
  EXPECT_DOUBLE_EQ(LinkDistance(s), 10.0);
  s.gridCellSize = 4;
  EXPECT_DOUBLE_EQ(LinkDistance(s), 20.0);
}

struct NormalCase {
  const char* name;
  std::vector<sMelvoPoint> points;
  std::array<float, 3> expected;  // view order: east, up, north
};

class Normals : public ::testing::TestWithParam<NormalCase> {};

// Both windings of the flat triangle must give (0, 1, 0), so the normal is turned upwards whatever
// the corner order. The plane z = x has the survey normal (-1, 0, 1) / root 2, which in view order
// is (-0.707, 0.707, 0).
TEST_P(Normals, ComeFromTheKeptTrianglesAndFaceUp) {
  // The records' own normal words stay zero: the builder computes its own.
  const auto& points = GetParam().points;
  const std::vector<sMelvoTriangle> triangles{{0, 1, 2}};
  sSurfaceSettings settings;
  // Far longer than the sides used here, so the triangle is kept and has normals to check.
  settings.linkDistance = 100;
  const auto meshes = BuildSurfaceMeshes(points.data(), 3, triangles.data(), 1, settings);
  ASSERT_EQ(meshes.size(), 1u);
  ASSERT_EQ(meshes[0].normals.size(), 9u);
  for (int v = 0; v < 3; ++v)
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(meshes[0].normals[static_cast<std::size_t>(v) * 3 + k], GetParam().expected[k], 1e-6)
          << "vertex " << v << " component " << k;
}

const float kHalfRoot2 = static_cast<float>(std::sqrt(0.5));

INSTANTIATE_TEST_SUITE_P(
    Planes, Normals,
    ::testing::Values(
        NormalCase{"flat_counter_clockwise", {Point(0, 0, -5), Point(1, 0, -5), Point(0, 1, -5)}, {0, 1, 0}},
        NormalCase{"flat_clockwise", {Point(0, 0, -5), Point(0, 1, -5), Point(1, 0, -5)}, {0, 1, 0}},
        // Height rises to the east by 1 per metre: the normal leans west.
        NormalCase{"rising_east", {Point(0, 0, 0), Point(1, 0, 1), Point(0, 1, 0)}, {-kHalfRoot2, kHalfRoot2, 0}},
        // Height rises to the north: the normal leans south (view z is north).
        NormalCase{"rising_north", {Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 1)}, {0, kHalfRoot2, -kHalfRoot2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Normals, DroppedTrianglesDoNotBendTheirCorners) {
  // Two triangles share the edge 0-1; the second, steep one is too long and is dropped, so the
  // shared corners keep the flat triangle's normal.
  const std::vector<sMelvoPoint> points{Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0), Point(0, -50, 40)};
  const std::vector<sMelvoTriangle> triangles{{0, 1, 2}, {0, 1, 3}};
  // Takes just the kept triangles but returns one normal per point. Point 3 is in none of them and
  // stays at zero, with no division by a zero length.
  const auto normals = KeptTriangleNormals(points.data(), 4, {triangles[0]});
  EXPECT_EQ(normals[0], (std::array<float, 3>{0, 1, 0}));
  EXPECT_EQ(normals[3], (std::array<float, 3>{0, 0, 0}));
  sSurfaceSettings settings;
  settings.linkDistance = 10;
  const auto meshes = BuildSurfaceMeshes(points.data(), 4, triangles.data(), 2, settings);
  ASSERT_EQ(meshes.size(), 1u);
  // The corner of the dropped triangle is left out of the mesh as well, so three of the four
  // points remain.
  EXPECT_EQ(meshes[0].VertexCount(), 3u);
  EXPECT_FLOAT_EQ(meshes[0].normals[1], 1.0f);
}

TEST(TriangleMesh, SortedDistinctVerticesIndicesAndDepthTexture) {
  // Points 5, 2, 9 and 2, 9, 7: vertices 2, 5, 7, 9.
  std::vector<sMelvoPoint> points(10, Point(0, 0, 0));
  // With the range -8 to -2, u is (z + 8) / 6 held to 0..1: -5 gives 0.5 and -7.5 gives 0.5 / 6,
  // about 0.083.
  points[2] = Point(102, 201, -10);  // below the range: u 0
  points[5] = Point(105, 200, -5);   // middle: u 0.5
  points[7] = Point(107, 205, 5);    // above: u 1
  points[9] = Point(109, 203, -7.5);
  const std::vector<sMelvoTriangle> batch{{5, 2, 9}, {2, 9, 7}};
  sSurfaceSettings settings;
  settings.depthMinimum = -8;
  settings.depthMaximum = -2;
  settings.centreX = 100;
  settings.centreY = 200;
  // Normals are looked up by point number, not by position in the mesh, so they are computed over
  // the whole point array first.
  const auto normals = KeptTriangleNormals(points.data(), 10, batch);
  const sMeshArrays mesh = AddTriangleMesh(points.data(), batch, normals, settings, 4);
  EXPECT_EQ(mesh.name, "Tri-4");
  EXPECT_EQ(mesh.cullMode, 1);
  // Vertices are ordered by point number, and indices refer to that order: 2, 5, 7, 9 become 0, 1,
  // 2, 3. Triangle 5, 2, 9 is then 1, 0, 3, while 2, 9, 7 would be 0, 3, 2 and has its last two
  // swapped.
  EXPECT_EQ(mesh.positions, (std::vector<float>{2, -10, 1, 5, -5, 0, 7, 5, 5, 9, -7.5, 3}));
  // The second triangle runs counter-clockwise on the map: turned round to face up.
  EXPECT_EQ(mesh.indices, (std::vector<uint32_t>{1, 0, 3, 0, 2, 3}));
  ASSERT_EQ(mesh.texCoords.size(), 8u);
  EXPECT_FLOAT_EQ(mesh.texCoords[0], 0.0f);
  EXPECT_FLOAT_EQ(mesh.texCoords[2], 0.5f);
  EXPECT_FLOAT_EQ(mesh.texCoords[4], 1.0f);
  EXPECT_FLOAT_EQ(mesh.texCoords[6], 0.0f + 0.5f / 6.0f * 1.0f);
  // The texture's rows are alike, so v can stay in the middle; depth moves u alone.
  for (std::size_t i = 1; i < 8; i += 2) EXPECT_FLOAT_EQ(mesh.texCoords[i], 0.5f);
}

TEST(TriangleMesh, TwoThousandOneKeptTrianglesMakeTwoMeshes) {
  // A strip of 2001 small triangles over 2003 points.
  std::vector<sMelvoPoint> points;
  // A zigzag with sides of at most 1, well under the link distance of 5.
  for (int i = 0; i < 2003; ++i) points.push_back(Point(i * 0.5, (i % 2) * 0.5, -1));
  std::vector<sMelvoTriangle> triangles;
  for (int i = 0; i < 2001; ++i) triangles.push_back({i, i + 1, i + 2});
  triangles.push_back({0, 1, 2002});  // too long: dropped, and does not shift the batches
  sSurfaceSettings settings;
  settings.linkDistance = 5;
  const auto meshes = BuildSurfaceMeshes(points.data(), static_cast<int32_t>(points.size()), triangles.data(),
                                         static_cast<int32_t>(triangles.size()), settings);
  ASSERT_EQ(meshes.size(), 2u);
  EXPECT_EQ(meshes[0].name, "Tri-1");
  EXPECT_EQ(meshes[1].name, "Tri-2");
  EXPECT_EQ(meshes[0].indices.size(), 6000u);
  EXPECT_EQ(meshes[1].indices.size(), 3u);
  // Triangles 0 to 1999 use points 0 to 2001, hence 2002 vertices. The second mesh repeats the
  // corners it shares with the first, as indices are local to a mesh.
  EXPECT_EQ(meshes[0].VertexCount(), 2002u);
}

// With three points the valid indices are 0 to 2. Both 3 and -1 must be caught before the points
// are read, and the good triangle after them must still be built.
TEST(TriangleMesh, TrianglesNamingMissingPointsAreSkipped) {
  const std::vector<sMelvoPoint> points{Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0)};
  const std::vector<sMelvoTriangle> triangles{{0, 1, 3}, {-1, 0, 1}, {0, 1, 2}};
  const auto meshes = BuildSurfaceMeshes(points.data(), 3, triangles.data(), 3, {});
  ASSERT_EQ(meshes.size(), 1u);
  EXPECT_EQ(meshes[0].indices.size(), 3u);
}

// --- textures, lighting, placement ------------------------------------------------------------

TEST(GradientTexture, ColumnsRunOverTheMapsOwnRange) {
  // Column c stands for the map value 100 c / 512. Column 511 is 99.8, whose red of 199.6 is cut
  // to 199, so the map's upper end itself is not reached.
  const auto pixels = BuildGradientTexture(BlackToRed());
  ASSERT_EQ(pixels.size(), 512u * 512u * 4u);
  auto at = [&](int column, int row, int channel) {
    return pixels[(static_cast<std::size_t>(row) * 512 + column) * 4 + channel];
  };
  EXPECT_EQ(at(0, 0, 0), 0);
  EXPECT_EQ(at(256, 0, 0), 100);  // value 50 of 0..100
  EXPECT_EQ(at(511, 0, 0), 199);  // value 99.8
  EXPECT_EQ(at(511, 0, 3), 255);
  for (int row : {1, 300, 511}) EXPECT_EQ(at(256, row, 0), 100) << row;
  // A map without segments gives black pixels instead of failing.
  const auto black = BuildGradientTexture({});
  EXPECT_EQ(black[4 * 100], 0);
}

struct LightCase {
  const char* name;
  int level;
  sLighting expected;
};

class Lighting : public ::testing::TestWithParam<LightCase> {};

// A level outside 0 to 3 counts as off, so an unexpected setting leaves the highlights out.
TEST_P(Lighting, Levels) {
  const sLighting l = LightingLevel(GetParam().level);
  EXPECT_EQ(l.specularOn, GetParam().expected.specularOn);
  EXPECT_FLOAT_EQ(l.materialSpecular, GetParam().expected.materialSpecular);
  EXPECT_FLOAT_EQ(l.lightSpecular, GetParam().expected.lightSpecular);
}

INSTANTIATE_TEST_SUITE_P(Levels, Lighting,
                         ::testing::Values(LightCase{"off", 0, {false, 0, 0}}, LightCase{"low", 1, {true, 0.3f, 0.3f}},
                                           LightCase{"medium", 2, {true, 0.8f, 0.5f}},
                                           LightCase{"high", 3, {true, 1.0f, 1.0f}},
                                           LightCase{"unknown_is_off", 7, {false, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The mid height should come to rest at view height 0: scaled it is 5 x -20 = -100, so the group
// moves up by 100. East and north keep their scale.
TEST(GroupPlacement, ShiftsDownByExaggeratedMidHeight) {
  const sGroupPlacement p = GroupPlacement(5.0, -20.0);
  EXPECT_FLOAT_EQ(p.position[1], 100.0f);
  EXPECT_FLOAT_EQ(p.scale[1], 5.0f);
  EXPECT_FLOAT_EQ(p.scale[0], 1.0f);
  EXPECT_FLOAT_EQ(p.scale[2], 1.0f);
}

// Annotations 0 and 3 get a board. The name carries the index in the full list, so skipped entries
// leave gaps: "bb 0" is followed by "bb 3".
TEST(AnnotationBillboards, PositionAnnotationsInsideTheAreaByIndex) {
  std::vector<sAnnotation> annotations(4);
  annotations[0] = {'A', -1, 150, 250, 1, "inside, cell filled"};
  annotations[1] = {'V', 3, 0, 0, 0, "validation"};
  annotations[2] = {'A', -1, 500, 500, 0, "outside"};
  annotations[3] = {'A', -1, 120, 220, 2, "inside, cell empty"};
  CRealPolygon area;
  area.SetRect(100, 200, 200, 300);
  // Returns false for an empty cell and leaves `m` unset, so the builder must not read it then.
  // The annotation at x 150 finds -12, the one at 120 nothing.
  const CellMeanFunction mean = [](double x, double, double& m) {
    if (x > 140) {
      m = -12;
      return true;
    }
    return false;
  };
  sAnnotationPlacement placement{2.0, -10.0, 100.0, 200.0};
  const auto boards = BuildAnnotationBillboards(annotations, area, mean, placement);
  ASSERT_EQ(boards.size(), 2u);
  EXPECT_EQ(boards[0].name, "bb 0");
  EXPECT_EQ(boards[0].texture, 3);
  EXPECT_FLOAT_EQ(boards[0].position[0], 50);
  // Exaggerated cell height relative to the exaggerated mid height, plus a lift of 30: -24 + 20 +
  // 30 = 26. Without a cell the first two terms cancel and 30 is left.
  EXPECT_FLOAT_EQ(boards[0].position[1], 2 * -12 - 2 * -10 + 30);
  EXPECT_FLOAT_EQ(boards[0].position[2], 50);
  EXPECT_EQ(boards[1].name, "bb 3");
  EXPECT_EQ(boards[1].texture, 4);
  EXPECT_FLOAT_EQ(boards[1].position[1], 30);  // an empty cell: the mid height
}

// The second component is the exaggerated height, so 20 at a factor of 5 is really 4, and the
// length is the root of 9 + 16 + 16, about 6.4.
TEST(Measuring, LengthTakesHeightBackThroughExaggeration) {
  EXPECT_DOUBLE_EQ(MeasuredLength({0, 0, 0}, {3, 20, 4}, 5.0), std::sqrt(9.0 + 16.0 + 16.0));
  EXPECT_DOUBLE_EQ(MeasuredLength({1, 1, 1}, {1, 1, 1}, 5.0), 0.0);
}

TEST(Measuring, TextHasTwoDecimalsWhateverTheLocale) {
  struct {
    double value;
    const char* text;
  } cases[] = {{12.3456, "12.35 m"}, {0.004, "0.00 m"}, {1000.0, "1000.00 m"}, {-2.5, "-2.50 m"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(MeasurementText(c.value, "m"), c.text);
  }
  // The division gives infinity, for which a dash stands in place of the number.
  EXPECT_EQ(MeasurementText(1.0 / 0.0, "m"), "- m");
}

// Both sizes stop at 20 however large the input, and the spot label does not go below 2 even for
// 0.
TEST(Sizes, LabelAndMeasurementSizesAreClamped) {
  EXPECT_DOUBLE_EQ(SpotLabelSize(0), 2.0);
  EXPECT_DOUBLE_EQ(SpotLabelSize(400), 5.0);
  EXPECT_DOUBLE_EQ(SpotLabelSize(1e6), 20.0);
  EXPECT_DOUBLE_EQ(MeasurementTextSize(81), 3.0);
  EXPECT_DOUBLE_EQ(MeasurementTextSize(1e6), 20.0);
  EXPECT_EQ(SpotLabelColour(0x1000), 0xFFFFFF00u);
  EXPECT_EQ(SpotLabelColour(0x200), 0x80FFFFFFu);
}

// A window below the limit in either direction gets no legend. In the 800 x 310 window the left
// edge is 800 - 40 = 760, and the height comes out at 280 rather than the 300 asked for, so that
// it fits below the top of 12.
TEST(Legend, PlacedAtTheRightEdgeOnlyInLargeWindows) {
  int left = -1, top = -1, height = -1;
  EXPECT_FALSE(LegendPlacement(299, 800, 40, 300, left, top, height));
  EXPECT_FALSE(LegendPlacement(800, 299, 40, 300, left, top, height));
  ASSERT_TRUE(LegendPlacement(800, 310, 40, 300, left, top, height));
  EXPECT_EQ(left, 760);
  EXPECT_EQ(top, 12);
  EXPECT_EQ(height, 280);
}

}  // namespace
