// The engine's vector and matrix helpers: the orbit point, rotations, inverses, planes.
#include <gtest/gtest.h>

#include "Engine.h"
#include "Math3D.h"
#include "TestNames.h"

namespace Vyk::Engine3D {
namespace {

// Checks the helpers against results worked out by hand. Matrices are judged by where they send a
// point through TransformCoord, not by their elements, so the tests hold whatever the storage
// layout. This function compares component by component and allows 0.001 for float rounding. The
// orbit cases are a table whose rows each run as a test of their own.
void ExpectNear(sVector3 actual, sVector3 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Angles are in degrees. Heading turns from north (+z) towards east (+x), and a negative pitch
// looks down, which puts the viewpoint above the target.
struct sOrbitCase {
  const char* name;
  float heading, pitch;
  sVector3 expected;  // from a target at (1, 2, 3), distance 10
};

class OrbitPoint : public ::testing::TestWithParam<sOrbitCase> {};

TEST_P(OrbitPoint, LiesAtTheHeadingAndAboveTheTargetWhenLookingDown) {
  // For pitch -30 the height is 2 + 10 x sin 30 = 7 and the level distance 10 x cos 30 = 8.66,
  // giving z = 11.66 at heading 0.
  ExpectNear(MoveAroundPoint({1, 2, 3}, 10, GetParam().heading, GetParam().pitch), GetParam().expected);
}

const sOrbitCase kOrbitCases[] = {
    {"north, level", 0, 0, {1, 2, 13}},
    {"east, level", 90, 0, {11, 2, 3}},
    {"south, level", 180, 0, {1, 2, -7}},
    {"west, level", 270, 0, {-9, 2, 3}},
    {"north, looking down 30", 0, -30, {1, 7, 3 + 8.6603f}},
    {"north, looking up 30", 0, 30, {1, -3, 3 + 8.6603f}},
    {"a turn and a half", 540, 0, {1, 2, -7}},
};
INSTANTIATE_TEST_SUITE_P(Table, OrbitPoint, ::testing::ValuesIn(kOrbitCases), Vyk::Test::NameOfCase());

TEST(Matrices, RotationYTurnsNorthToEast) {
  ExpectNear(TransformCoord(RotationY(90), {0, 0, 1}), {1, 0, 0});
  ExpectNear(TransformCoord(Rotation({0, 90, 0}), {0, 0, 1}), {1, 0, 0});
  ExpectNear(TransformCoord(RotationY(-90), {0, 0, 1}), {-1, 0, 0});
}

TEST(Matrices, AnInverseUndoesTranslationRotationAndScale) {
  // The unequal scale matters: for a pure rotation a transpose would pass as the inverse, here it
  // would not.
  const sMatrix4 m = Multiply(Translation({5, -3, 2}), Multiply(Rotation({10, 20, 30}), Scaling({1, 5, 2})));
  bool ok = false;
  const sMatrix4 inverse = Inverse(m, &ok);
  ASSERT_TRUE(ok);
  ExpectNear(TransformCoord(inverse, TransformCoord(m, {7, 8, 9})), {7, 8, 9});
  // ok is still true from the call above, so the failing call has to write false itself.
  Inverse(Scaling({1, 0, 1}), &ok);
  EXPECT_FALSE(ok) << "a flattening scale has no inverse";
}

TEST(Matrices, LookAtPutsTheTargetStraightAhead) {
  const sMatrix4 view = LookAt({10, 20, 30}, {0, 0, 0});
  const sVector3 eye = TransformCoord(view, {0, 0, 0});
  // The camera is the first argument. In view space, straight ahead is negative z, here at
  // sqrt(100 + 400 + 900) = 37.4.
  ExpectNear(eye, {0, 0, -Length({10, 20, 30})});
}

TEST(Planes, ALineMeetsThePlaneThroughThreePoints) {
  // The horizontal plane y = 4.
  const auto plane = PlaneFromPoints({0, 4, 0}, {0, 4, 1}, {1, 4, 0});
  sVector3 hit;
  // The line drops from y = 10 to 0 and meets y = 4 after six tenths of its length.
  ASSERT_TRUE(PlaneIntersectLine(plane, {2, 10, 3}, {2, 0, 3}, hit));
  ExpectNear(hit, {2, 4, 3});
  // A line beside the plane, parallel to it: no point.
  EXPECT_FALSE(PlaneIntersectLine(plane, {0, 5, 0}, {1, 5, 0}, hit));
}

TEST(Colours, RgbaPacksClampedFloats) {
  EXPECT_EQ(RGBA(1, 0, 0, 1), 0xFFFF0000u);
  // Alpha takes the top byte, then red, green and blue. 0.5 x 255 = 127.5 rounds up to 0x80.
  EXPECT_EQ(RGBA(0, 0.5f, 1, 0.5f), 0x800080FFu);
  EXPECT_EQ(RGBA(2, -1, 0, 1), 0xFFFF0000u);
}

}  // namespace
}  // namespace Vyk::Engine3D
