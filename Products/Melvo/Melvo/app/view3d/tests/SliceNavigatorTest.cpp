// The slice box: its corners and cage, dragging corners, placing it on the scroll line and
// stepping it there or along its own axis, the camera drags and the pick's search order.

#include "SliceNavigator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "MelvoPointBuffer.h"
#include "ScrollLine.h"

using namespace Vyk;

namespace {

// Records hint numbers and copies of the slice box hints.
class CHintRecorder : public IUpdateHints {
 public:
  using IUpdateHints::SendHint;
  void SendHint(int hint) override { SendHint(hint, nullptr, nullptr); }
  void SendHint(int hint, const CHintObject* object, const void* sender) override {
    hints.push_back(hint);
    senders.push_back(sender);
    if (auto* s = dynamic_cast<const CHintSelection*>(object)) selections.push_back(*s);
  }
  std::vector<int> hints;
  std::vector<const void*> senders;
  std::vector<CHintSelection> selections;
};

// A 100 x 100 survey area from (1000, 2000), centre (1050, 2050); a scroll line north from
// (1050, 2000) to (1050, 2100).
class SliceNavigator : public ::testing::Test {
 protected:
  SliceNavigator() {
    CRealPolygon area;
    area.SetRect(1000, 2000, 1100, 2100);
    buffer.SetArea(area);
    buffer.SetAreaCentre(1050, 2050, -20);
    line.AppendGridPoint(1050, 2000);
    line.AppendGridPoint(1050, 2100);
    navigator.SetScrollLine(&line);
    navigator.SetLineLength(line.GetLength());
  }
  // A free box 4 wide, 2 high and 10 long at view (x, z) with the heading.
  void FreeBox(double x, double z, double heading) {
    navigator.Box().Create();
    navigator.Box().SetScale(4, 2, 10);
    navigator.Box().SetPosition(x, 0, z);
    navigator.Box().SetRotation(0, heading, 0);
  }
  CMelvoPointBuffer buffer{1000};
  CScrollLine line;
  CHintRecorder hints;
  CSliceNavigator navigator{buffer, &hints};
};

TEST_F(SliceNavigator, CornersFollowScaleHeadingAndCentre) {
  FreeBox(5, 1, 90);  // the length axis points east
  const auto& c = navigator.Box().Corners();
  // Corner 0 (-x, -y, -z): back left bottom; with the box turned east, back is west and left
  // is north.
  EXPECT_NEAR(c[0].x, 5 - 5, 1e-9);
  EXPECT_NEAR(c[0].z, 1 + 2, 1e-9);
  EXPECT_NEAR(c[0].y, -1, 1e-9);
  EXPECT_NEAR(c[7].x, 5 + 5, 1e-9);
  EXPECT_NEAR(c[7].z, 1 - 2, 1e-9);
  EXPECT_NEAR(c[7].y, 1, 1e-9);
  const CHintSelection s = navigator.Selection();
  // Footprint 0, 1, 5, 4 in survey coordinates.
  EXPECT_NEAR(s.footprintX[0], 1050, 1e-9);
  EXPECT_NEAR(s.footprintY[0], 2053, 1e-9);
  EXPECT_NEAR(s.footprintX[2], 1060, 1e-9);
  EXPECT_NEAR(s.footprintY[2], 2049, 1e-9);
  // Angles are kept in 0..360.
  navigator.Box().SetRotation(-90, 450, 720);
  EXPECT_DOUBLE_EQ(navigator.Box().Rotation().x, 270);
  EXPECT_DOUBLE_EQ(navigator.Box().Heading(), 90);
  EXPECT_DOUBLE_EQ(navigator.Box().Rotation().z, 0);
}

TEST_F(SliceNavigator, CageLinesAndColours) {
  const auto cage = CSliceBoxGeometry::Cage(0x00A01080);
  const uint32_t b = 0x00A01080, l = 0x00FF90FF;
  EXPECT_EQ(CSliceBoxGeometry::LighterColour(b), l);
  int back = 0, doubled = 0, front = 0, lengthwise = 0;
  for (const auto& line : cage) {
    if (line.from.z == -0.5 && line.to.z == -0.5 && line.fromColour == l && line.toColour == l) ++back;
    if (line.from.z == -0.48 && line.to.z == -0.48 && line.fromColour == l) ++doubled;
    if (line.from.z == 0.5 && line.to.z == 0.5 && line.fromColour == b && line.toColour == b) ++front;
    if (line.from.z == -0.5 && line.to.z == 0.5 && line.fromColour == l && line.toColour == b &&
        line.from.x == line.to.x && line.from.y == line.to.y)
      ++lengthwise;
  }
  EXPECT_EQ(back, 4);
  EXPECT_EQ(doubled, 4);
  EXPECT_EQ(front, 4);
  EXPECT_EQ(lengthwise, 4);
}

TEST_F(SliceNavigator, DraggingCorners) {
  FreeBox(0, 0, 30);
  CSliceBoxGeometry& box = navigator.Box();
  const sVec3 opposite = box.Corners()[0];
  // Corner 7 dragged outwards to twice its distance along the box's own axes: the box grows to
  // 6 x 3 x 15 about the fixed opposite corner.
  const sVec3 target = box.ToView({1.0, 1.0, 1.0});
  box.DragCorner(7, target, false);
  EXPECT_NEAR(box.Width(), 6, 1e-9);
  EXPECT_NEAR(box.Height(), 3, 1e-9);
  EXPECT_NEAR(box.Length(), 15, 1e-9);
  EXPECT_NEAR(box.Corners()[0].x, opposite.x, 1e-9);
  EXPECT_NEAR(box.Corners()[0].z, opposite.z, 1e-9);
  EXPECT_NEAR(box.Corners()[7].x, target.x, 1e-9);
  EXPECT_NEAR(box.Corners()[7].z, target.z, 1e-9);
  // Keeping the centre, the width grows on both sides.
  FreeBox(0, 0, 0);
  box.DragCorner(1, {4, -1, -5}, true);
  EXPECT_NEAR(box.Width(), 8, 1e-9);
  EXPECT_NEAR(box.Centre().x, 0, 1e-9);
  // A width that would fall below 1 stays 1.
  FreeBox(0, 0, 0);
  box.DragCorner(1, {-30, -1, -5}, false);
  EXPECT_DOUBLE_EQ(box.Width(), 1);
  FreeBox(0, 0, 0);
  box.DragCorner(1, {-30, -1, -5}, true);
  EXPECT_DOUBLE_EQ(box.Width(), 1);
}

TEST_F(SliceNavigator, RotateAndMoveByDrag) {
  FreeBox(3, 4, 10);
  // A quarter turn clockwise (north to east about the centre) adds 90 x 57.32484 / 57.29578.
  const double added = navigator.RotateByDrag({3, 0, 9}, {8, 0, 4});
  EXPECT_NEAR(added, 90.0 * 57.32484 / 57.29577951308232, 1e-9);
  EXPECT_NEAR(navigator.Box().Heading(), 100.0456, 1e-3);
  // Back the other way.
  navigator.RotateByDrag({8, 0, 4}, {3, 0, 9});
  EXPECT_NEAR(navigator.Box().Heading(), 10, 1e-9);
  navigator.MoveByDrag({1, 5, 1}, {3, 9, -2});
  EXPECT_NEAR(navigator.Box().Centre().x, 5, 1e-12);
  EXPECT_NEAR(navigator.Box().Centre().y, 0, 1e-12);
  EXPECT_NEAR(navigator.Box().Centre().z, 1, 1e-12);
}

TEST_F(SliceNavigator, StepsAlongTheLineStopAtItsEnds) {
  navigator.SetLockBoxToLine(true);
  navigator.PlaceSliceBox(true, false);  // first placement: length 10, step 9.5
  ASSERT_EQ(hints.hints, std::vector<int>{kHintSliceBoxChanged});
  EXPECT_EQ(hints.senders[0], nullptr) << "every view hears of the box, the 3-D view too";
  EXPECT_FLOAT_EQ(hints.selections[0].length, 10);
  struct sCase {
    std::string name;
    double start;
    int direction;
    double position;
    std::vector<int> hints;
  };
  const double step = 0.95 * 10;
  for (const sCase& c : {sCase{"forward past the front", 0.3 * step, 0, 0, {31, 25}},
                         sCase{"forward", 50, 0, 50 - step, {25}},
                         sCase{"backward", 50, 1, 50 + step, {25}},
                         sCase{"backward past the back", 95, 1, 100, {31, 25}},
                         sCase{"to the front", 60, 2, 0, {25}}, sCase{"to the back", 60, 3, 100, {25}}}) {
    SCOPED_TRACE(c.name);
    hints.hints.clear();
    hints.selections.clear();
    navigator.SetPosition(c.start);
    navigator.StepSliceBox(c.direction);
    EXPECT_NEAR(navigator.Position(), c.position, 1e-9);
    EXPECT_EQ(hints.hints, c.hints);
    ASSERT_FALSE(hints.selections.empty());
    // The box sits on the line: x 1050, y 2000 + position, heading north.
    EXPECT_NEAR(hints.selections.back().centreX, 0, 1e-9);
    EXPECT_NEAR(hints.selections.back().centreZ, c.position - 50, 1e-9);
    EXPECT_FLOAT_EQ(hints.selections.back().heading, 0);
  }
}

TEST_F(SliceNavigator, FreeStepsToTheFrontAndBack) {
  struct sCase {
    std::string name;
    double z, heading;
    int direction;
    double endZ;
    std::vector<int> hints;
  };
  // Step 9.5. Heading 0 and "to the front" moves south; from z 200 every count that comes
  // nearer the origin passes: 200 - 9.5 k > -200 up to k = 42. From the middle to the back
  // the footprint (5 either side of the centre) overlaps the area (to z 50) up to k = 5.
  for (const sCase& c : {sCase{"to the front, towards the area", 200, 0, 2, 200 - 42 * 9.5, {25}},
                         sCase{"to the front, away from the area", 200, 180, 2, 200, {31}},
                         sCase{"one step away outside", 200, 180, 0, 200, {31}},
                         sCase{"one step inside", 0, 0, 1, 9.5, {25}},
                         sCase{"to the back from the middle", 0, 0, 3, 5 * 9.5, {25}}}) {
    SCOPED_TRACE(c.name);
    hints.hints.clear();
    FreeBox(0, c.z, c.heading);
    navigator.StepSliceBox(c.direction);
    EXPECT_NEAR(navigator.Box().Centre().z, c.endZ, 1e-9);
    EXPECT_NEAR(navigator.Box().Centre().x, 0, 1e-9);
    EXPECT_EQ(hints.hints, c.hints);
  }
}

TEST_F(SliceNavigator, AStepOfNothingMovesNothing) {
  for (int direction = 0; direction < 4; ++direction) {
    SCOPED_TRACE(direction);
    hints.hints.clear();
    FreeBox(0, 0, 0);
    navigator.SetOptions({.sliceMovePercentage = 0.0});
    navigator.StepSliceBox(direction);
    EXPECT_EQ(hints.hints, std::vector<int>{31});
    EXPECT_EQ(navigator.Box().Centre().z, 0);
  }
}

TEST_F(SliceNavigator, PlacingOnTheLineCarriesTheCamera) {
  navigator.SetLockBoxToLine(true);
  navigator.PlaceSliceBox(true, false);
  navigator.Camera().target = {10, 0, -50};  // 10 east of the box at the line's start
  navigator.Camera().heading = 0;
  // A line that turns east after 50: at 80 the box lies 30 along the second leg.
  line.Clear();
  line.AppendGridPoint(1050, 2000);
  line.AppendGridPoint(1050, 2050);
  line.AppendGridPoint(1100, 2050);
  navigator.SetPosition(80);
  navigator.PlaceSliceBox(true, true);
  EXPECT_NEAR(navigator.Box().Centre().x, 30, 1e-9);
  EXPECT_NEAR(navigator.Box().Centre().z, 0, 1e-9);
  EXPECT_DOUBLE_EQ(navigator.Box().Heading(), 90);
  // The camera's offset turned with the box: 10 east became 10 south.
  EXPECT_NEAR(navigator.Camera().target.x, 30, 1e-9);
  EXPECT_NEAR(navigator.Camera().target.z, -10, 1e-9);
  EXPECT_DOUBLE_EQ(navigator.Camera().heading, 90);
  // Without automatic sizing a placed box keeps its size and heading, only the centre moves.
  navigator.SetOptions({.autoSizeScrollBox = false});
  navigator.Box().SetScale(7, 3, 12);
  navigator.SetPosition(20);
  navigator.PlaceSliceBox(true, false);
  EXPECT_NEAR(navigator.Box().Centre().z, -30, 1e-9);
  EXPECT_DOUBLE_EQ(navigator.Box().Heading(), 90);
  EXPECT_DOUBLE_EQ(navigator.Box().Length(), 12);
  // Nothing is placed before the engine is up.
  hints.hints.clear();
  navigator.SetReady(false);
  navigator.PlaceSliceBox(true, false);
  EXPECT_TRUE(hints.hints.empty());
}

TEST_F(SliceNavigator, CameraDragsAndWheel) {
  sOrbitCamera& camera = navigator.Camera();
  camera.heading = 90;
  navigator.DragCamera(CSliceNavigator::kPanHorizontally, 5, -3);  // a = 2, b = -1
  EXPECT_NEAR(camera.target.x, 1, 1e-12);
  EXPECT_NEAR(camera.target.z, -2, 1e-12);
  navigator.DragCamera(CSliceNavigator::kPanVertically, 0, 7);
  EXPECT_DOUBLE_EQ(camera.target.y, 3.5);
  navigator.DragCamera(CSliceNavigator::kRotate, 15, -200);
  EXPECT_DOUBLE_EQ(camera.heading, 105);
  EXPECT_DOUBLE_EQ(camera.pitch, 89.99);
  EXPECT_DOUBLE_EQ(navigator.HudAngles().first, 285);
  camera.distance = 0.105;
  navigator.Wheel(true);
  EXPECT_DOUBLE_EQ(camera.distance, 0.1);
  navigator.Wheel(false);
  EXPECT_NEAR(camera.distance, 0.11, 1e-12);
}

TEST_F(SliceNavigator, PicksSearchOutwardsWithTheBoxOutOfTheWay) {
  const auto offsets = CSliceNavigator::PickSearchOffsets();
  ASSERT_EQ(offsets.size(), 80u);
  EXPECT_EQ(offsets[0], std::make_pair(-2, -2));
  EXPECT_EQ(offsets[1], std::make_pair(0, -2));
  EXPECT_EQ(offsets[3], std::make_pair(2, 0));
  EXPECT_EQ(offsets[8], std::make_pair(-4, -4));
  EXPECT_EQ(offsets.back(), std::make_pair(-20, 0));
  FreeBox(1, 2, 0);
  std::vector<std::pair<int, int>> tried;
  sVec3 hit;
  // Something lies at (x + 4, y) and (x - 4, y - 4): the ring of 4 finds (-4, -4) first.
  const bool found = navigator.PickPoint(100, 50, true, [&](int x, int y, sVec3& out) {
    EXPECT_EQ(navigator.Box().Centre().x, CSliceNavigator::kPickHidePosition);
    tried.emplace_back(x, y);
    if ((x == 104 && y == 50) || (x == 96 && y == 46)) {
      out = {double(x), double(y), 0};
      return true;
    }
    return false;
  }, hit);
  EXPECT_TRUE(found);
  EXPECT_EQ(hit.x, 96);
  EXPECT_EQ(tried.size(), 10u);
  EXPECT_EQ(navigator.Box().Centre().x, 1);
  // Without search only the pixel itself.
  tried.clear();
  EXPECT_FALSE(navigator.PickPoint(0, 0, false, [&](int x, int y, sVec3&) {
    tried.emplace_back(x, y);
    return false;
  }, hit));
  EXPECT_EQ(tried.size(), 1u);
}

TEST_F(SliceNavigator, SurveyCoordinatesOfHitsAndPolygons) {
  sMelvoPoint low{}, high{};
  low.z = -30;
  high.z = -10;
  buffer.AddPoint(low);
  buffer.AddPoint(high);
  // VE 5, mid height -20: a hit at exaggerated height 10 is at -20 + 2.
  const sVec3 s = navigator.HitToSurvey({1, 10, -2});
  EXPECT_DOUBLE_EQ(s.x, 1051);
  EXPECT_DOUBLE_EQ(s.y, 2048);
  EXPECT_DOUBLE_EQ(s.z, (10 + 5 * -20.0) / 5);
  const CRealPolygon p = navigator.PolygonToSurvey({{1, 2, 3}, {-4, 0, 5}});
  ASSERT_EQ(p.GetCount(), 2u);
  EXPECT_DOUBLE_EQ(p[0].x, 1051);
  EXPECT_DOUBLE_EQ(p[0].y, 2053);
  EXPECT_DOUBLE_EQ(p[0].z, 2 - 20);
  // The corner pick: the first corner projected within 10 pixels.
  FreeBox(0, 0, 0);
  auto project = [](const sVec3& v, double& x, double& y) {
    x = 100 + v.x * 10;
    y = 100 - v.z * 10;
    return true;
  };
  EXPECT_EQ(navigator.PickCorner(100 + 20 + 9, 100 + 50 - 9, project), 1);  // corner 1: x +2, z -5
  EXPECT_EQ(navigator.PickCorner(100, 100, project), -1);
}

}  // namespace
