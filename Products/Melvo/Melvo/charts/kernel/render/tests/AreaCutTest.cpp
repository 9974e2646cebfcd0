// Area polygons cut to the cell's clip area against Boost.Geometry's intersection of the same
// area with the same clip area.

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <gtest/gtest.h>

#include <cmath>

#include "RenderFixture.h"

namespace Vyk {
namespace {

namespace bg = boost::geometry;
using BgPoint = bg::model::d2::point_xy<double>;
using BgPolygon = bg::model::polygon<BgPoint, false, false>;  // anticlockwise, open
using BgMulti = bg::model::multi_polygon<BgPolygon>;
using Shape = std::vector<std::vector<Cad::Point>>;  // outer ring, then holes

// Makes the Boost polygon for one shape. The correct call turns each ring to the direction the
// polygon type asks for, since wrongly wound rings would upset the intersection and its area.
BgPolygon ToBoost(const Shape& shape) {
  BgPolygon polygon;
  for (std::size_t r = 0; r < shape.size(); ++r) {
    // The comma expression appends an empty inner ring and then yields a reference to it. The
    // reference is used only until the next ring is added, which may move the inner rings.
    auto& ring = r == 0 ? polygon.outer() : (polygon.inners().emplace_back(), polygon.inners().back());
    for (const auto& p : shape[r]) ring.push_back(BgPoint(p.x, p.y));
  }
  bg::correct(polygon);
  return polygon;
}

// The clip shapes of one case must not overlap, because they become one multi-polygon and Boost
// expects its members to have separate interiors.
struct CutCase {
  const char* name;
  Shape area;
  std::vector<Shape> clip;
};

const Shape kSquare{{{0, 0}, {100, 0}, {100, 100}, {0, 100}}};
const Shape kLShape{{{0, 0}, {100, 0}, {100, 40}, {40, 40}, {40, 100}, {0, 100}}};
// The hole is listed in the opposite direction to the outer ring.
const Shape kHoled{{{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {{30, 30}, {30, 70}, {70, 70}, {70, 30}}};
const Shape kHalf{{{50, -50}, {150, -50}, {150, 150}, {50, 150}}};
// The hole lies inside the part shared with the square, so 50 * 100 - 20 * 10 = 4800 remains.
const Shape kHalfWithHole{{{50, -50}, {150, -50}, {150, 150}, {50, 150}}, {{60, 10}, {60, 20}, {80, 20}, {80, 10}}};
// A strip that the hole of kHoled splits into two pieces of 30 by 10, 600 in total.
const Shape kAcrossHole{{{-10, 50}, {110, 50}, {110, 60}, {-10, 60}}};
const Shape kCorner{{{-20, -20}, {20, -20}, {20, 20}, {-20, 20}}};
// The hole of kHoled lies wholly inside this one, so kSquare and kHoled both leave 6400.
const Shape kFrame{{{-50, -50}, {150, -50}, {150, 150}, {-50, 150}}, {{20, 20}, {20, 80}, {80, 80}, {80, 20}}};

class AreaCut : public Test::RenderFixture, public testing::WithParamInterface<CutCase> {};

TEST_P(AreaCut, FillsEqualTheIntersection) {
  const auto& param = GetParam();
  std::vector<std::vector<int>> rings;
  uint32_t next = 1;
  for (const auto& ring : param.area) {
    rings.push_back(Path(next, ring, true));
    next += 100;
  }
  auto& area = AreaOf(10, rings);
  clip.rings.clear();
  for (const auto& shape : param.clip)
    for (std::size_t r = 0; r < shape.size(); ++r) {
      Cad::Ring ring;
      ring.points = shape[r];
      ring.hole = r > 0;
      clip.rings.push_back(ring);
    }
  Build();
  CPresentation presentation(&area);
  presentation.instructions.push_back(CFillInstruction{1, 255});
  renderer.Render(presentation);

  // Within each call the first ring counts as filled and the later ones as holes. The absolute
  // value is needed because the sign of SignedArea depends on the ring's direction.
  double drawn = 0.0;
  for (const auto& call : CallsOf(CanvasOp::FillPolygons))
    for (std::size_t r = 0; r < call.rings.size(); ++r) drawn += (r == 0 ? 1 : -1) * std::fabs(SignedArea(call.rings[r]));

  BgMulti clipShapes;
  for (const auto& shape : param.clip) clipShapes.push_back(ToBoost(shape));
  BgMulti expected;
  bg::intersection(ToBoost(param.area), clipShapes, expected);
  // Only total areas are compared, so pieces may be split or ordered differently from Boost's. The
  // check below keeps two empty results from passing as equal.
  EXPECT_NEAR(drawn, bg::area(expected), 1e-6);
  EXPECT_GT(drawn, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, AreaCut,
                         testing::Values(CutCase{"SquareHalf", kSquare, {kHalf}},
                                         CutCase{"SquareHalfWithHole", kSquare, {kHalfWithHole}},
                                         CutCase{"SquareCorner", kSquare, {kCorner}},
                                         CutCase{"SquareTwoPieces", kSquare, {kCorner, kHalf}},
                                         CutCase{"SquareInFrame", kSquare, {kFrame}},
                                         CutCase{"LShapeHalf", kLShape, {kHalf}},
                                         CutCase{"LShapeHalfWithHole", kLShape, {kHalfWithHole}},
                                         CutCase{"LShapeAcross", kLShape, {kAcrossHole}},
                                         CutCase{"HoledHalf", kHoled, {kHalf}},
                                         CutCase{"HoledAcrossItsHole", kHoled, {kAcrossHole}},
                                         CutCase{"HoledInFrame", kHoled, {kFrame}},
                                         CutCase{"HoledHalfWithHole", kHoled, {kHalfWithHole}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Vyk
