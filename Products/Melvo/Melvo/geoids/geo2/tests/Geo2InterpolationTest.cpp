#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "Geo2GridFiles.h"
#include "Geo2Operations.h"
#include "Geo2Transforms.h"

namespace Vyk::geo2::test {
namespace {

constexpr double kMask = -999.0;

// A 2 x 2 cell A (0, 0) = 10, B (1, 0) = 20, C (0, 1) = 40, D (1, 1) = 80; the corners outside
// the mask carry the null marker, which the data check rejects.
grid_interpolate<offset_height> Cell(unsigned mask) {
  grid_interpolate<offset_height> g;
  const double corner[4] = {10, 20, 40, 80};
  for (int k = 0; k < 4; ++k) g.values.push_back({(mask >> k) & 1u ? corner[k] : kMask});
  g.nx = 2;
  g.dx = g.dy = 1.0;
  g.check = std::make_unique<grid_mask_check>(1.0, kMask);
  return g;
}

struct BilinearCase {
  const char* name;
  unsigned mask;
  double fu, fv;
  std::optional<double> expected;  // none: undefined
};

class Geo2Bilinear : public ::testing::TestWithParam<BilinearCase> {};

TEST_P(Geo2Bilinear, TableOfValidCorners) {
  const BilinearCase c = GetParam();
  const auto g = Cell(c.mask);
  if (c.expected) {
    EXPECT_NEAR(g.interpolate(c.fu, c.fv).value, *c.expected, 1e-12);
  } else {
    EXPECT_THROW(g.interpolate(c.fu, c.fv), undefined_result);
  }
}

const double t9 = std::sqrt((0.3 * 0.3 + 0.4 * 0.4) / 2);     // A to D at (0.3, 0.4)
const double t6 = std::sqrt((0.3 * 0.3 + 0.6 * 0.6) / 2);     // C to B at (0.3, 0.4)
const double t7 = std::sqrt((0.7 * 0.7 + 0.4 * 0.4) / 2);     // C to B at (0.7, 0.6)
const double t11 = std::sqrt((0.3 * 0.3 + 0.6 * 0.6) / 2);    // A to D at (0.3, 0.6)
const double t14 = std::sqrt((0.3 * 0.3 + 0.7 * 0.7) / 2);    // C to B at (0.3, 0.3)

INSTANTIATE_TEST_SUITE_P(
    Masks, Geo2Bilinear,
    ::testing::Values(BilinearCase{"All", 15, 0.3, 0.6, 13 + 39 * 0.6}, BilinearCase{"OnlyA", 1, 0.7, 0.7, 10},
                      BilinearCase{"OnlyB", 2, 0.1, 0.9, 20}, BilinearCase{"OnlyC", 4, 0.9, 0.1, 40},
                      BilinearCase{"OnlyD", 8, 0.2, 0.2, 80}, BilinearCase{"ABLowerHalf", 3, 0.3, 0.4, 13},
                      BilinearCase{"ABUpperHalf", 3, 0.3, 0.6, std::nullopt},
                      BilinearCase{"ACLeftHalf", 5, 0.4, 0.3, 19}, BilinearCase{"ACRightHalf", 5, 0.6, 0.3, std::nullopt},
                      BilinearCase{"BDRightHalf", 10, 0.6, 0.3, 38}, BilinearCase{"BDLeftHalf", 10, 0.4, 0.3, std::nullopt},
                      BilinearCase{"CDUpperHalf", 12, 0.3, 0.6, 52}, BilinearCase{"CDLowerHalf", 12, 0.3, 0.4, std::nullopt},
                      BilinearCase{"ADNearDiagonal", 9, 0.3, 0.4, 10 + 70 * t9},
                      BilinearCase{"ADFarFromDiagonal", 9, 0.1, 0.9, std::nullopt},
                      BilinearCase{"BCNearDiagonal", 6, 0.3, 0.4, 40 - 20 * t6},
                      BilinearCase{"BCFarFromDiagonal", 6, 0.9, 0.9, std::nullopt},
                      BilinearCase{"ABCPlane", 7, 0.3, 0.3, 10 + 0.3 * 10 + 0.3 * 30},
                      BilinearCase{"ABCBeyondTheTriangle", 7, 0.7, 0.6, 40 - 20 * t7},
                      BilinearCase{"ABDPlane", 11, 0.6, 0.3, 34}, BilinearCase{"ABDBeyondTheTriangle", 11, 0.3, 0.6, 10 + 70 * t11},
                      BilinearCase{"ACDPlane", 13, 0.3, 0.6, 40}, BilinearCase{"BCDPlane", 14, 0.7, 0.6, 44},
                      BilinearCase{"BCDBeyondTheTriangle", 14, 0.3, 0.3, 40 - 20 * t14},
                      BilinearCase{"None", 0, 0.5, 0.5, std::nullopt}),
    [](const ::testing::TestParamInfo<BilinearCase>& info) { return std::string(info.param.name); });

TEST(Geo2Interpolation, ANodeReturnsItsValueEvenWhenRejected) {
  const auto g = Cell(0);
  EXPECT_EQ(g.interpolate(0.0, 0.0).value, kMask);
  EXPECT_EQ(g.interpolate(1.0, 1.0).value, kMask);
  // Outside the grid's extent there is nothing.
  EXPECT_THROW(g.interpolate(-0.1, 0.5), undefined_result);
  EXPECT_THROW(g.interpolate(0.5, 2.1), undefined_result);
  EXPECT_THROW(g.interpolate(std::nan(""), 0.5), undefined_result);
}

TEST(Geo2Interpolation, InvalidIndexIsAnError) {
  const auto g = Cell(15);
  try {
    g.at(2, 0);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "geo2::grid has invalid index");
  }
  EXPECT_THROW(g.at(0, 2), std::runtime_error);
}

// x squared on a 6 x 6 grid of unit spacing: the spline follows the parabola, bilinear does not.
grid_interpolate<vertex> Parabola(int method, int fallback) {
  grid_interpolate<vertex> g;
  for (int j = 0; j < 6; ++j) {
    for (int i = 0; i < 6; ++i) g.values.push_back({static_cast<double>(i * i), static_cast<double>(j)});
  }
  g.nx = 6;
  g.dx = g.dy = 1.0;
  g.method = method;
  g.fallback = fallback;
  return g;
}

TEST(Geo2Interpolation, SplineWithItsFallback) {
  auto spline = Parabola(1, 0);
  EXPECT_NEAR(spline.interpolate(2.5, 2.5).x, 6.25, 1e-12);
  EXPECT_NEAR(spline.interpolate(2.5, 2.5).y, 2.5, 1e-12);
  EXPECT_NEAR(Parabola(0, -1).interpolate(2.5, 2.5).x, 6.5, 1e-12);
  EXPECT_EQ(spline.interpolate(3.0, 2.0).x, 9.0);
  // The first column and the last two: bilinear with fallback 0, undefined without.
  for (const double x : {0.5, 4.5, 5.0 - 1e-9}) {
    SCOPED_TRACE(x);
    const double i = std::floor(x);
    EXPECT_NEAR(spline.interpolate(x, 2.5).x, i * i + (2 * i + 1) * (x - i), 1e-9);
    EXPECT_THROW(Parabola(1, -1).interpolate(x, 2.5), undefined_result);
  }
  // A rejected node in the 16 falls back too.
  auto masked = Parabola(1, 0);
  masked.values[6 * 1 + 1] = {kMask, kMask};
  masked.check = std::make_unique<grid_mask_check>(1.0, kMask);
  EXPECT_NEAR(masked.interpolate(2.5, 2.5).x, 6.5, 1e-12);
  masked.fallback = -1;
  EXPECT_THROW(masked.interpolate(2.5, 2.5), undefined_result);
  // Another method is undefined.
  EXPECT_THROW(Parabola(2, 0).interpolate(2.5, 2.5), undefined_result);
}

TEST(Geo2Interpolation, DataChecksNormalize) {
  grid_mask_check mask(0.0, -999.0);
  mask.normalize();
  EXPECT_EQ(mask.scale(), 1.0);
  EXPECT_FALSE(mask.valid(-999.0));
  EXPECT_FALSE(mask.valid(vertex{1.0, -999.0}));
  EXPECT_TRUE(mask.valid(vertex{1.0, 2.0}));
  grid_min_max_check range(2.0, 0.0, 5.0, -1.0, -5.0, 1.0);
  range.normalize();
  EXPECT_EQ(range.min_x(), -10.0);
  EXPECT_EQ(range.max_x(), 10.0);
  EXPECT_EQ(range.min_y(), -1.0);
  EXPECT_TRUE(range.valid(vertex{9.0, 0.5}));
  EXPECT_FALSE(range.valid(vertex{9.0, 1.5}));
  EXPECT_FALSE(range.valid(10.5));
}

class Geo2CoordinateTest : public Geo2Test {};

TEST_F(Geo2CoordinateTest, LongitudeWrapAndEdgeSnap) {
  EXPECT_EQ(wrap_longitude(361.0, kDegrees, 0.0, 10.0), 1.0);
  EXPECT_EQ(wrap_longitude(-359.0, kDegrees, 0.0, 10.0), 1.0);
  EXPECT_EQ(wrap_longitude(361.0, 0x1004, 0.0, 10.0), 361.0);
  EXPECT_NEAR(wrap_longitude(0.1 + 6.283185307179586, kRadians, 0.0, 0.2), 0.1, 1e-15);
  // A grid of 0..10 degrees by 0.5 degree, read in degrees.
  const std::string path = File("grid.grd");
  SurferGrid(21, 3, 0.0, 10.0, 0.0, 1.0, 0.0, 0.0, [](int i, int) { return static_cast<float>(i); }).write(path);
  grid_2d_loader pair;
  pair.create("dsbb", path);
  pair.initialize(0, {1, 1, 1}, 0.0);
  grid_height_shift shift(pair);
  EXPECT_EQ(shift.type_code(), four_cc("ghst"));
  vertex3d p{361.0, 0.5, 100.0};
  ASSERT_TRUE(shift.prepare(p, kDegrees));
  EXPECT_EQ(p.x, 1.0);
  EXPECT_NEAR(shift.apply(p).z, 98.0, 1e-12);
  p = {10.004, 0.5, 0.0};
  ASSERT_TRUE(shift.prepare(p, kDegrees));
  EXPECT_EQ(p.x, 10.0);
  p = {10.006, 0.5, 0.0};
  EXPECT_FALSE(shift.prepare(p, kDegrees));
  p = {5.0, -0.004, 0.0};
  ASSERT_TRUE(shift.prepare(p, kDegrees));
  EXPECT_EQ(p.y, 0.0);
  // The bounds are closed for contains and open for contains_strictly.
  EXPECT_TRUE(shift.contains({10.0, 1.0, 0.0}));
  EXPECT_FALSE(shift.contains_strictly({10.0, 0.5, 0.0}));
  // The grid's own flags (none here) decide the wrap of the bound tests.
  EXPECT_FALSE(shift.contains({370.0, 0.5, 0.0}));
}

// A bounded shift with its bounds only.
class box : public bounded_shift {
 public:
  box(const char* n, double x0, double x1, double y0, double y1) {
    set_name(n);
    set_bounds(x0, x1, 0, y0, y1, 0);
  }
  box(const box&) = default;
  vertex3d apply(const vertex3d& p) override { return p; }
  std::unique_ptr<transform> clone() const override { return std::make_unique<box>(*this); }
  std::unique_ptr<transform> reverse() const override { return clone(); }
};

TEST(Geo2FindTransform, TheDeepestShiftHoldingThePointStrictly) {
  std::vector<std::unique_ptr<bounded_shift>> list;
  list.push_back(std::make_unique<box>("west", 0, 10, 0, 10));
  list.push_back(std::make_unique<box>("east", 10, 20, 0, 10));
  list[0]->children().push_back(std::make_unique<box>("child", 2, 4, 2, 4));
  list[0]->children()[0]->children().push_back(std::make_unique<box>("grandchild", 3, 4, 3, 4));
  const auto name = [&](double x, double y) {
    const bounded_shift* t = find_transform({x, y, 0}, list);
    return t ? t->name() : std::string("none");
  };
  EXPECT_EQ(name(1, 1), "west");
  EXPECT_EQ(name(3, 2.5), "child");
  EXPECT_EQ(name(3.5, 3.5), "grandchild");
  EXPECT_EQ(name(2, 3), "west");  // on the child's edge
  EXPECT_EQ(name(2.5, 3.5), "child");
  EXPECT_EQ(name(4, 3.5), "west");  // on the edge of both
  EXPECT_EQ(name(10, 5), "west");  // on the shared edge: the first holding it
  EXPECT_EQ(name(15, 5), "east");
  EXPECT_EQ(name(25, 5), "none");
  // One shift alone is used only where it holds the point.
  std::vector<std::unique_ptr<bounded_shift>> one;
  one.push_back(std::make_unique<box>("only", 0, 1, 0, 1));
  EXPECT_EQ(find_transform({0.5, 0.5, 0}, one), one[0].get());
  EXPECT_EQ(find_transform({5, 5, 0}, one), nullptr);
  // Copies copy the tree.
  auto copy = list[0]->clone_shift();
  ASSERT_EQ(copy->children().size(), 1u);
  EXPECT_EQ(copy->children()[0]->children()[0]->name(), "grandchild");
}

TEST(Geo2TypeCodes, FourCharacters) {
  EXPECT_EQ(four_cc("null"), 0x6E756C6Cu);
  box b("b", 0, 1, 0, 1);
  EXPECT_EQ(b.bounded_shift::type_code(), four_cc("bdst"));
  offset_grid<vertex> o;
  EXPECT_EQ(o.type_code(), four_cc("cgrd"));
  tin_shift t;
  EXPECT_EQ(t.type_code(), four_cc("ftin"));
  EXPECT_EQ(t.reverse()->type_code(), four_cc("rtin"));
  EXPECT_EQ(t.reverse()->reverse()->type_code(), four_cc("ftin"));
}

TEST(Geo2Tin, PlaneOfTheTriangleHoldingThePoint) {
  tin_shift t({{0, 0, 1}, {10, 0, 2}, {0, 10, 3}, {10, 10, 4}}, {{0, 1, 2}, {1, 3, 2}});
  // Plane z = 1 + 0.1 x + 0.2 y over the first triangle.
  EXPECT_NEAR(t.apply({2, 3, 100}).z, 100 - (1 + 0.2 + 0.6), 1e-12);
  // The second triangle: through (10,0,2), (10,10,4), (0,10,3): z = 1 + 0.1 x + 0.2 y too.
  EXPECT_NEAR(t.apply({8, 7, 100}).z, 100 - (1 + 0.8 + 1.4), 1e-12);
  // The reverse network negates every triangle's third vertex once per triangle.
  reverse_tin_shift r(t);
  EXPECT_EQ(r.vertices()[2].value, 3.0);  // the third vertex of both triangles: negated twice
  EXPECT_EQ(r.vertices()[0].value, 1.0);
}

}  // namespace
}  // namespace Vyk::geo2::test
