/*
 * Plays scripted mouse and key events into the zoom box tool and checks the box, corners, size
 * text and drawing it leaves. Most tests hand Run a press point and an event list, then query the
 * tool for its result and the recording window for what was shown, restored and captured. The
 * drawing test goes through Begin, Handle and Finish itself, because Run returns only after the
 * picture has been restored. Tables of cases cover the aspect ratio, the minimum drag and the ways
 * to cancel.
 */
#include <gtest/gtest.h>

#include "ToolTestSupport.h"
#include "ZoomBoxTool.h"

using namespace Vyk::DisplayManagers;
using namespace Vyk::DisplayManagers::testing;

namespace {

// The tool keeps pointers to the three members above it, so it must stay declared last: it is then
// built after them and destroyed before them. Each test gets a fresh fixture, so the window's
// counters start anew.
struct sZoomBox : ::testing::Test {
  CLinearView view;
  CRecordingWindow window;
  IFormatter formatter;
  CZoomBoxTool tool{&view, &window, &formatter};
};

// A drag from (200, 150) by (dx, dy), released where the mouse was: the box it gives.
struct sAspectCase {
  const char* name;
  bool keep;
  double ratio;
  int32_t dx;
  int32_t dy;
  // Left, top, right, bottom in device pixels with y growing downwards, ordered whatever the drag
  // direction.
  sDeviceRect box;
};

// The ratio is height over width, and the side that is too long is shortened. With 0.5 and a 100
// by 40 drag, the height allows a width of 40 / 0.5 = 80, so the right edge is 280. With 3.0 and
// 100 by 20, 20 / 3 = 6.67 is cut to 6, giving 206. A ratio of 0 leaves the drag unconstrained.
const sAspectCase kAspectCases[] = {
    {"SquareRightDown", true, 1.0, 100, 40, {200, 150, 240, 190}},
    {"SquareLeftDown", true, 1.0, -100, 40, {160, 150, 200, 190}},
    {"SquareRightUp", true, 1.0, 30, -100, {200, 120, 230, 150}},
    {"SquareLeftUp", true, 1.0, -30, -100, {170, 120, 200, 150}},
    {"FlatBoxWidthFromHeight", true, 0.5, 100, 40, {200, 150, 280, 190}},
    {"TallBoxHeightFromWidth", true, 2.0, 10, 100, {200, 150, 210, 170}},
    {"TruncatedNotRounded", true, 3.0, 100, 20, {200, 150, 206, 170}},
    {"NotKept", false, 1.0, 100, 40, {200, 150, 300, 190}},
    {"ZeroRatioNotKept", true, 0.0, 100, 40, {200, 150, 300, 190}},
};

class ZoomBoxAspect : public sZoomBox, public ::testing::WithParamInterface<sAspectCase> {};

TEST_P(ZoomBoxAspect, BoxFollowsTheRatio) {
  const sAspectCase& c = GetParam();
  tool.SetKeepAspectRatio(c.keep);
  tool.SetAspectRatio(c.ratio);
  const int32_t x = 200 + c.dx, y = 150 + c.dy;
  CScriptedEvents events({sToolEvent::Move(x, y), sToolEvent::LeftUp(x, y)});
  ASSERT_TRUE(tool.Run(200, 150, events));
  EXPECT_EQ(tool.GetResultRect(), c.box);
  // The end corner is the world point of the constrained point, not of the release.
  const sDevicePoint constrained = tool.GetCurrentPoint();
  EXPECT_EQ(tool.GetEndCorner(), view.DeviceToWorld(constrained));
  EXPECT_EQ(tool.GetStartCorner(), view.DeviceToWorld({200, 150}));
}

// The case name becomes part of the test name, so it must be unique in its table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Drags, ZoomBoxAspect, ::testing::ValuesIn(kAspectCases),
                         [](const ::testing::TestParamInfo<sAspectCase>& info) { return info.param.name; });

TEST_F(sZoomBox, SquareDragOfOneHundredByFortyIsFortyByForty) {
  tool.SetKeepAspectRatio(true);
  tool.SetAspectRatio(1.0);
  CScriptedEvents events({sToolEvent::Move(300, 190), sToolEvent::LeftUp(300, 190)});
  ASSERT_TRUE(tool.Run(200, 150, events));
  EXPECT_EQ(tool.GetResultRect().Width(), 40);
  EXPECT_EQ(tool.GetResultRect().Height(), 40);
}

// Minimum drag 5: the box is drawn only when both sides reach it, and refused on release only
// when the release is within it both ways.
struct sMinimumCase {
  const char* name;
  int32_t dx;
  int32_t dy;
  bool drawn;
  bool accepted;
};

// Sides count by absolute length. A drag of 5 by 4 is not drawn, since 4 is below 5, yet it is
// accepted because one side reaches the minimum; -4 by -4 fails both ways and is refused.
const sMinimumCase kMinimumCases[] = {
    {"WideButFlat", 10, 2, false, true},   {"FlatButTall", 2, 10, false, true},
    {"TooSmall", 4, 4, false, false},      {"ExactlyMinimum", 5, 5, true, true},
    {"MinimumOneWayOnly", 5, 4, false, true}, {"NoMove", 0, 0, false, false},
    {"TooSmallBackwards", -4, -4, false, false}, {"LargeBackwards", -50, -20, true, true},
};

class ZoomBoxMinimumDrag : public sZoomBox, public ::testing::WithParamInterface<sMinimumCase> {};

TEST_P(ZoomBoxMinimumDrag, DrawnAndAccepted) {
  const sMinimumCase& c = GetParam();
  const int32_t x = 200 + c.dx, y = 150 + c.dy;
  CScriptedEvents events({sToolEvent::Move(x, y), sToolEvent::LeftUp(x, y)});
  EXPECT_EQ(tool.Run(200, 150, events), c.accepted);
  // The move and release together give exactly one show, even in the cases where no box is drawn.
  EXPECT_EQ(window.shows, 1);
  // What was shown while dragging is gone: the picture is restored at the end.
  CToolDrawing drawing;
  // The tool can still paint its box after Run, so a fresh drawing tells whether there was one;
  // the window's own drawing is already empty by then.
  tool.Paint(drawing);
  EXPECT_EQ(!drawing.Primitives().empty(), c.drawn);
  EXPECT_TRUE(window.lastDrawing.Primitives().empty());
  EXPECT_GE(window.restores, 1);
}

INSTANTIATE_TEST_SUITE_P(Drags, ZoomBoxMinimumDrag, ::testing::ValuesIn(kMinimumCases),
                         [](const ::testing::TestParamInfo<sMinimumCase>& info) { return info.param.name; });

// Ways a drag ends without a box.
struct sCancelCase {
  const char* name;
  std::vector<sToolEvent> events;
  // Events taken from the list, counting the one that ends the drag but not a fetch that fails. In
  // the first two cases 2 of 3 are taken, which proves that the later LeftUp is left unread.
  size_t fetched;
};

const sCancelCase kCancelCases[] = {
    {"RightButtonUp", {sToolEvent::Move(300, 250), sToolEvent::RightUp(300, 250), sToolEvent::LeftUp(300, 250)}, 2},
    {"Escape", {sToolEvent::Move(300, 250), sToolEvent::Escape(), sToolEvent::LeftUp(300, 250)}, 2},
    {"QuitFetch", {sToolEvent::Move(300, 250)}, 1},
    {"OtherKeysAndClicksGoOn",
     {sToolEvent::Key('Z'), sToolEvent::LeftDown(250, 200), sToolEvent::DoubleClick(250, 200), sToolEvent::Escape()}, 4},
};

class ZoomBoxCancel : public sZoomBox, public ::testing::WithParamInterface<sCancelCase> {};

TEST_P(ZoomBoxCancel, AnswersFalseAndRestores) {
  const sCancelCase& c = GetParam();
  CScriptedEvents events(c.events);
  EXPECT_FALSE(tool.Run(200, 150, events));
  EXPECT_EQ(events.Fetched(), c.fetched);
  EXPECT_GE(window.restores, 1);
  EXPECT_TRUE(window.lastDrawing.Primitives().empty());
  // Capture and release must stay paired on every way out, including a failed fetch.
  EXPECT_EQ(window.captures, 1);
  EXPECT_EQ(window.releases, 1);
}

INSTANTIATE_TEST_SUITE_P(Events, ZoomBoxCancel, ::testing::ValuesIn(kCancelCases),
                         [](const ::testing::TestParamInfo<sCancelCase>& info) { return info.param.name; });

// The fixture always supplies a window, so this test builds its own tool. Zero fetched events show
// that Run gives up before its event loop.
TEST(ZoomBoxTool, WithoutAWindowAnswersFalse) {
  CLinearView view;
  IFormatter formatter;
  CZoomBoxTool tool(&view, nullptr, &formatter);
  CScriptedEvents events({sToolEvent::Move(300, 250), sToolEvent::LeftUp(300, 250)});
  EXPECT_FALSE(tool.Run(200, 150, events));
  EXPECT_EQ(events.Fetched(), 0u);
}

TEST_F(sZoomBox, ShowsTheBoxAndItsSizeWhileDragging) {
  // From (100, 100), on the equator, 100 right and 40 down: 10 NM by 4 NM.
  CScriptedEvents events({sToolEvent::Move(200, 140)});
  CToolDrawing shown;
  ASSERT_TRUE(tool.Begin(100, 100));
  sToolEvent event;
  ASSERT_TRUE(events.Fetch(event));
  ASSERT_TRUE(tool.Handle(event));
  // Copied now because Finish empties the window's drawing.
  shown = window.lastDrawing;
  // Ten pixels make 1 NM here. The text's rectangle ends at the box's lower right corner: 200 -
  // 112 = 88 on the left, and 13 pixels of height put its top at 127.
  EXPECT_EQ(tool.SizeText(), "10.0 NM x 4.0 NM");
  // "10.0 NM x 4.0 NM" is 16 bytes: 112 pixels.
  const std::vector<sToolPrimitive> expected{
      sToolPrimitive::Rectangle({"CHRED", 3.0f, 0, false}, {100, 100, 200, 140}),
      sToolPrimitive::Text("10.0 NM x 4.0 NM", {88, 127, 200, 140}, "CHBLK"),
  };
  EXPECT_EQ(shown.Primitives(), expected);
  EXPECT_FALSE(tool.Finish());  // never released
  EXPECT_TRUE(window.lastDrawing.Primitives().empty());
}

TEST_F(sZoomBox, SmallDistancesInMetresAndSizeCanBeHidden) {
  // 3 pixels is 0.3 NM: below 1 km, so metres; the minimum drag is lowered to show it.
  tool.SetMinimumDrag(2);
  CScriptedEvents events({sToolEvent::Move(203, 102), sToolEvent::LeftUp(203, 102)});
  ASSERT_TRUE(tool.Run(200, 100, events));
  // 0.3 NM is 555.6 m and 0.2 NM is 370.4 m, each rounded to the nearest metre.
  EXPECT_EQ(tool.SizeText(), "556 m x 370 m");
  tool.SetShowSize(false);
  CToolDrawing drawing;
  // Hiding the size after the run still takes effect, as Paint looks at the setting each time;
  // only the rectangle remains.
  tool.Paint(drawing);
  ASSERT_EQ(drawing.Primitives().size(), 1u);
  EXPECT_EQ(drawing.Primitives()[0].kind, sToolPrimitive::EKind::Rectangle);
}

// The result rectangle is put in order, while the world corners stay as dragged: start at the
// press, end at the release. Dragging leftwards therefore gives a start x greater than the end x.
TEST_F(sZoomBox, CornersKeepTheDragDirection) {
  CScriptedEvents events({sToolEvent::Move(120, 60), sToolEvent::LeftUp(120, 60)});
  ASSERT_TRUE(tool.Run(300, 200, events));
  EXPECT_EQ(tool.GetResultRect(), (sDeviceRect{120, 60, 300, 200}));
  EXPECT_EQ(tool.GetStartCorner(), view.DeviceToWorld({300, 200}));
  EXPECT_EQ(tool.GetEndCorner(), view.DeviceToWorld({120, 60}));
  EXPECT_GT(tool.GetStartCorner().x, tool.GetEndCorner().x);
}

}  // namespace
