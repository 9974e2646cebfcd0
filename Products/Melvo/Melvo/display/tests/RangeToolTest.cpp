/*
 * Runs the range tool on scripted mouse and key events and checks the legs it keeps, the codes its
 * listeners hear, its calls on the window and the shapes it paints. The fixture ties a tool to a
 * linear view, a recording window and a recording listener; Start then takes events from the
 * script until one ends the measurement or the script runs out. Positions are in pixels at 600 to
 * the degree, so 100 pixels are 10 NM and expected values can be worked out by hand. Tables cover
 * the endings, the view margins and the mean bearing, and the last test checks the base formatter
 * by itself.
 */
#include <gtest/gtest.h>

#include "RangeTool.h"
#include "ToolTestSupport.h"

using namespace Vyk::DisplayManagers;
using namespace Vyk::DisplayManagers::testing;

namespace {

struct sChange {
  double longitude;
  double latitude;
  int32_t code;
};

// Records every change; answers GetRangeValues with values when set.
class CRecordingListener : public IRangeToolListener {
 public:
  std::vector<sChange> changes;
  bool supply = false;
  std::pair<double, double> values{0.0, 0.0};

  void OnRangeChanged(double lon, double lat, int32_t code) override { changes.push_back({lon, lat, code}); }
  // When supply is false, out is left untouched and the false answer tells the tool to look
  // elsewhere for its values.
  bool GetRangeValues(std::pair<double, double>& out) override {
    if (supply) out = values;
    return supply;
  }
  std::vector<int32_t> Codes() const {
    std::vector<int32_t> codes;
    for (const sChange& c : changes) codes.push_back(c.code);
    return codes;
  }
};

// The tool is built from the addresses of view, window and formatter, so these must be declared
// before it: members are constructed in order of declaration and destroyed in reverse.
struct sRangeTool : ::testing::Test {
  CLinearView view;
  CRecordingWindow window;
  IFormatter formatter;
  CRangeTool tool{&view, &window, &formatter};
  CRecordingListener listener;
  void SetUp() override { tool.AddListener(&listener); }
};

// How a measurement ends: the answer, the legs kept, the codes the listener heard, how often
// the picture was restored.
struct sEndingCase {
  const char* name;
  bool finishOnClick;
  bool finishOnRelease;
  std::vector<sToolEvent> events;
  bool answer;
  size_t legs;
  std::vector<int32_t> codes;
  int restores;
  // How many events Start took from the script; a number below the script's length means the rest
  // was never read.
  size_t fetched;
};

// With a start at (100, 100) this gives a first leg of 100 pixels east, closed by a click at (200,
// 100), and an open second leg of 100 pixels south. The tail decides how the measurement ends;
// with an empty tail the fifth fetch fails.
std::vector<sToolEvent> OneLegThen(std::vector<sToolEvent> tail) {
  std::vector<sToolEvent> events{sToolEvent::Move(200, 100), sToolEvent::LeftDown(200, 100),
                                 sToolEvent::LeftUp(200, 100), sToolEvent::Move(200, 200)};
  events.insert(events.end(), tail.begin(), tail.end());
  return events;
}

// The codes in order: 2 at the start, 0 for the first move, 0 and 1 for the click, 0 for the
// second move and 3 at the end. The button release in between adds none.
const std::vector<int32_t> kTwoLegsEnded{2, 0, 0, 1, 0, 3};

// OneLegThen supplies four events, so an ending event in the tail makes five fetched and an
// ignored key before it six. Finishing on the click stops after two events and on the release
// after three, with the new second leg still empty. The release after a double click stays unread.
// Close is the odd one out: it answers false, drops the legs, sends no code 3 and does not restore
// the picture.
const sEndingCase kEndingCases[] = {
    {"DoubleClickKeepsLegs", false, false,
     OneLegThen({sToolEvent::DoubleClick(200, 200), sToolEvent::LeftUp(200, 200)}), true, 2, kTwoLegsEnded, 2, 5},
    {"RightButtonUp", false, false, OneLegThen({sToolEvent::RightUp(200, 200)}), true, 2, kTwoLegsEnded, 2, 5},
    {"Escape", false, false, OneLegThen({sToolEvent::Escape()}), true, 2, kTwoLegsEnded, 2, 5},
    {"OtherKeysGoOn", false, false, OneLegThen({sToolEvent::Key('A'), sToolEvent::Escape()}), true, 2, kTwoLegsEnded,
     2, 6},
    {"CloseEmptiesLegs", false, false, OneLegThen({sToolEvent::Close(), sToolEvent::Escape()}), false, 0,
     {2, 0, 0, 1, 0}, 0, 5},
    {"QuitFetchEnds", false, false, OneLegThen({}), true, 2, kTwoLegsEnded, 1, 4},
    {"FinishOnClick", true, false, OneLegThen({}), true, 2, {2, 0, 0, 1, 3}, 1, 2},
    {"FinishOnButtonRelease", false, true, OneLegThen({}), true, 2, {2, 0, 0, 1, 3}, 1, 3},
    {"ReleaseIgnoredByDefault", false, false, {sToolEvent::LeftUp(150, 100), sToolEvent::RightUp(150, 100)}, true, 1,
     {2, 3}, 2, 2},
};

// The fixture already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class RangeToolEnding : public sRangeTool, public ::testing::WithParamInterface<sEndingCase> {};

TEST_P(RangeToolEnding, AnswersKeepsLegsAndTellsListeners) {
  const sEndingCase& c = GetParam();
  tool.SetFinishOnClick(c.finishOnClick);
  tool.SetFinishOnButtonRelease(c.finishOnRelease);
  CScriptedEvents events(c.events);
  EXPECT_EQ(tool.Start(100, 100, events), c.answer);
  EXPECT_EQ(tool.GetLegs().size(), c.legs);
  EXPECT_EQ(listener.Codes(), c.codes);
  EXPECT_EQ(window.restores, c.restores);
  EXPECT_EQ(events.Fetched(), c.fetched);
  // The mouse is captured once and released once however the measurement ends, including Close and
  // a failed fetch.
  EXPECT_EQ(window.captures, 1);
  EXPECT_EQ(window.releases, 1);
  EXPECT_FALSE(tool.IsRunning());
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Events, RangeToolEnding, ::testing::ValuesIn(kEndingCases),
                         [](const ::testing::TestParamInfo<sEndingCase>& info) { return info.param.name; });

TEST_F(sRangeTool, DoubleClickEndsWithCodeThreeAtTheLastEnd) {
  CScriptedEvents events(OneLegThen({sToolEvent::DoubleClick(200, 200)}));
  ASSERT_TRUE(tool.Start(100, 100, events));
  // An assertion that stops the test, because the legs are indexed right after it.
  ASSERT_EQ(tool.GetLegs().size(), 2u);
  const CRangeTool::Leg& first = tool.GetLegs()[0];
  // Pixel x divided by 600 gives degrees of longitude, and pixel row 100 is the equator, so the
  // start at (100, 100) is 0.1667 east at latitude 0.
  EXPECT_DOUBLE_EQ(first.startLongitude, 100 / 600.0);
  EXPECT_DOUBLE_EQ(first.startLatitude, 0.0);
  EXPECT_DOUBLE_EQ(first.endLongitude, 200 / 600.0);
  EXPECT_NEAR(first.distance, 10.0, 1e-9);  // 100 pixels along the equator
  // The two escaped bytes are the degree sign in UTF-8.
  EXPECT_EQ(first.label, "10.0 NM 90.0\xC2\xB0");
  const CRangeTool::Leg& second = tool.GetLegs()[1];
  EXPECT_NEAR(second.distance, 10.0, 1e-9);  // 100 pixels due south
  EXPECT_EQ(second.label, "10.0 NM 180.0\xC2\xB0");
  const sChange& last = listener.changes.back();
  EXPECT_EQ(last.code, 3);
  EXPECT_DOUBLE_EQ(last.longitude, 200 / 600.0);
  // Row 200 lies 100 pixels below the equator row, hence the negative latitude.
  EXPECT_DOUBLE_EQ(last.latitude, -100 / 600.0);
}

TEST_F(sRangeTool, StartsAgainAfterAMeasurementEnded) {
  CScriptedEvents first(OneLegThen({sToolEvent::Escape()}));
  ASSERT_TRUE(tool.Start(100, 100, first));
  CScriptedEvents second({sToolEvent::Move(100, 150), sToolEvent::Escape()});
  EXPECT_TRUE(tool.Start(300, 150, second));
  // Only the new leg is left: the two legs of the first run are gone, and the start is that of the
  // second call.
  ASSERT_EQ(tool.GetLegs().size(), 1u);
  EXPECT_DOUBLE_EQ(tool.GetLegs()[0].startLongitude, 300 / 600.0);
  EXPECT_EQ(window.captures, 2);
  EXPECT_EQ(second.Fetched(), 2u);
}

// Without a window Start answers true, as after a normal ending, so a caller has to look at the
// legs to see that nothing was measured. No event is taken from the source.
TEST(RangeTool, WithoutAWindowAnswersTrueAndMeasuresNothing) {
  CLinearView view;
  IFormatter formatter;
  CRangeTool tool(&view, nullptr, &formatter);
  CRecordingListener listener;
  tool.AddListener(&listener);
  CScriptedEvents events({sToolEvent::Move(200, 100), sToolEvent::Escape()});
  EXPECT_TRUE(tool.Start(100, 100, events));
  EXPECT_TRUE(tool.GetLegs().empty());
  EXPECT_TRUE(listener.changes.empty());
  EXPECT_EQ(events.Fetched(), 0u);
}

TEST_F(sRangeTool, WhileRunningStartAnswersTrueAtOnce) {
  // Begin opens a measurement without fetching events, which leaves the tool running when Start is
  // called.
  ASSERT_TRUE(tool.Begin(100, 100));
  CScriptedEvents events({sToolEvent::Escape()});
  EXPECT_TRUE(tool.Start(50, 50, events));
  EXPECT_EQ(events.Fetched(), 0u);
  // The first leg still starts at x 100, not 50, so the second call left the running measurement
  // alone.
  EXPECT_DOUBLE_EQ(tool.GetLegs()[0].startLongitude, 100 / 600.0);
  EXPECT_TRUE(tool.Finish());
}

// The leg follows the mouse only at least the margin (10) inside the 400 x 300 view.
struct sMarginCase {
  const char* name;
  sDevicePoint point;
  bool followed;
};

// The limits themselves still count as inside: 10 and 400 - 10 = 390 across, 10 and 300 - 10 = 290
// down. One pixel further out is ignored.
const sMarginCase kMarginCases[] = {
    {"LeftEdgeInside", {10, 150}, true},      {"LeftEdgeOutside", {9, 150}, false},
    {"RightEdgeInside", {390, 150}, true},    {"RightEdgeOutside", {391, 150}, false},
    {"TopEdgeInside", {200, 10}, true},       {"TopEdgeOutside", {200, 9}, false},
    {"BottomEdgeInside", {200, 290}, true},   {"BottomEdgeOutside", {200, 291}, false},
    {"NegativeOutside", {-5, -5}, false},
};

class RangeToolMargins : public sRangeTool, public ::testing::WithParamInterface<sMarginCase> {};

TEST_P(RangeToolMargins, MovesAndClicksNearTheEdgesAreIgnored) {
  const sMarginCase& c = GetParam();
  const sDevicePoint p = c.point;
  // The click falls on the same point as the move. Inside the margin it adds a second leg;
  // outside, both events are ignored and the single leg remains.
  CScriptedEvents events({sToolEvent::Move(p.x, p.y), sToolEvent::LeftDown(p.x, p.y), sToolEvent::Escape()});
  ASSERT_TRUE(tool.Start(100, 100, events));
  EXPECT_EQ(tool.GetLegs().size(), c.followed ? 2u : 1u);
  // Only the move draws over the picture; the click at the same point does not draw again.
  EXPECT_EQ(window.shows, c.followed ? 1 : 0);
  const CRangeTool::Leg& first = tool.GetLegs()[0];
  // A leg that never followed the mouse ends where it starts, at (100, 100).
  const sWorldPoint expected = c.followed ? view.DeviceToWorld(p) : view.DeviceToWorld({100, 100});
  EXPECT_DOUBLE_EQ(first.endLongitude, expected.x);
  EXPECT_DOUBLE_EQ(first.endLatitude, expected.y);
}

INSTANTIATE_TEST_SUITE_P(Points, RangeToolMargins, ::testing::ValuesIn(kMarginCases),
                         [](const ::testing::TestParamInfo<sMarginCase>& info) { return info.param.name; });

// The bearing is the middle of the shorter arc between the azimuths at the two ends.
struct sBearingCase {
  const char* name;
  double start;
  double end;
  double bearing;
};

// A plain mean of 359 and 1 would be 180, the opposite direction. The shorter arc is 2 degrees
// wide and its middle is 0. Likewise 350 and 20 are 30 degrees apart, and 350 + 15 = 365 wraps to
// 5. The result must come out as 0 rather than 360, since the tolerance is tiny.
const sBearingCase kBearingCases[] = {
    {"AcrossNorthFromWest", 359, 1, 0},  {"AcrossNorthFromEast", 1, 359, 0}, {"Plain", 10, 20, 15},
    {"WideAcrossNorth", 350, 20, 5},     {"South", 170, 190, 180},           {"Same", 90, 90, 90},
    {"JustWestOfNorth", 355, 357, 356},  {"ZeroAndZero", 0, 0, 0},
};

class RangeToolBearing : public ::testing::TestWithParam<sBearingCase> {};

TEST_P(RangeToolBearing, MeanOfTheEndAzimuths) {
  const sBearingCase& c = GetParam();
  EXPECT_NEAR(CRangeTool::MeanBearing(c.start, c.end), c.bearing, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Azimuths, RangeToolBearing, ::testing::ValuesIn(kBearingCases),
                         [](const ::testing::TestParamInfo<sBearingCase>& info) { return info.param.name; });

// 80 pixels up make 8 NM. Due north is where the end azimuths can fall on either side of 0, and a
// plain mean would then turn the label to the south.
TEST_F(sRangeTool, LegDueNorthIsLabelledZeroNotOneEighty) {
  CScriptedEvents events({sToolEvent::Move(100, 20), sToolEvent::Escape()});
  ASSERT_TRUE(tool.Start(100, 100, events));
  EXPECT_EQ(tool.GetLegs()[0].label, "8.0 NM 0.0\xC2\xB0");
}

TEST_F(sRangeTool, ListenerValuesReplaceTheMeasuredOnes) {
  CRecordingListener silent;  // answers false: the next is asked
  // A second tool is needed because SetUp has already registered the supplying listener on the
  // first, and here the silent one must be asked before it.
  CRangeTool tool2(&view, &window, &formatter);
  tool2.AddListener(&silent);
  tool2.AddListener(&listener);
  listener.supply = true;
  listener.values = {2.5, 45.0};
  CScriptedEvents events({sToolEvent::Move(200, 100), sToolEvent::Escape()});
  ASSERT_TRUE(tool2.Start(100, 100, events));
  EXPECT_EQ(tool2.GetLegs()[0].label, "2.5 NM 45.0\xC2\xB0");
  EXPECT_DOUBLE_EQ(tool2.GetLegs()[0].distance, 2.5);
  // Supplying values does not cut the notifications short: both listeners hear the same codes.
  EXPECT_EQ(silent.Codes(), listener.Codes());
}

// Every primitive is compared in drawing order: the leg, a cross with arms of 6 pixels and a
// circle of radius 5 at the start, the leg label, the same marks at the end, the range circle and
// the total. The label is 98 pixels wide and its box ends at the middle of the leg, 150 - 98 = 52.
// The total is 49 wide and ends at the last point, 200 - 49 = 151. The range circle has radius 100
// about the start.
TEST_F(sRangeTool, PaintsOneLegAsDrawnByHand) {
  CScriptedEvents events({sToolEvent::Move(200, 100), sToolEvent::Escape()});
  ASSERT_TRUE(tool.Start(100, 100, events));
  CToolDrawing drawing;  // 7 pixels a byte, 13 high
  tool.Paint(drawing);
  const sToolPen pen{"CHRED", 1.0f, 0, true};
  // "10.0 NM 90.0°" is 14 bytes (98 pixels), "10.0 NM" 7 (49).
  const std::vector<sToolPrimitive> expected{
      sToolPrimitive::Line(pen, {100, 100}, {200, 100}),
      sToolPrimitive::Line(pen, {94, 100}, {106, 100}),
      sToolPrimitive::Line(pen, {100, 94}, {100, 106}),
      sToolPrimitive::Ellipse(pen, {95, 95, 105, 105}),
      sToolPrimitive::Text("10.0 NM 90.0\xC2\xB0", {52, 87, 150, 100}, "CHBLK"),
      sToolPrimitive::Line(pen, {194, 100}, {206, 100}),
      sToolPrimitive::Line(pen, {200, 94}, {200, 106}),
      sToolPrimitive::Ellipse(pen, {195, 95, 205, 105}),
      sToolPrimitive::Ellipse(pen, {0, 0, 200, 200}),
      sToolPrimitive::Text("10.0 NM", {151, 87, 200, 100}, "CHBLK"),
  };
  EXPECT_EQ(drawing.Primitives(), expected);
  // The window showed the same drawing when the mouse moved.
  CScriptedEvents again({sToolEvent::Move(200, 100)});
  // The script runs out after one move, so the failed fetch ends the measurement, and restoring
  // the picture clears the drawing that the move had shown.
  ASSERT_TRUE(tool.Start(100, 100, again));
  EXPECT_TRUE(window.lastDrawing.Primitives().empty());  // restored at the end
}

TEST_F(sRangeTool, EveryClickAddsALegAndTheTotalSitsAtTheLastPoint) {
  // Three legs of 10, 5 and 3 NM (100, 50 and 30 pixels), then the mouse rests at the last click.
  CScriptedEvents events({sToolEvent::Move(200, 100), sToolEvent::LeftDown(200, 100), sToolEvent::Move(200, 150),
                          sToolEvent::LeftDown(200, 150), sToolEvent::Move(230, 150), sToolEvent::LeftDown(230, 150),
                          sToolEvent::Escape()});
  ASSERT_TRUE(tool.Start(100, 100, events));
  // The third click opens a fourth leg, which stays empty because the mouse does not move again;
  // it adds nothing to the total.
  ASSERT_EQ(tool.GetLegs().size(), 4u);
  double total = 0;
  for (const CRangeTool::Leg& leg : tool.GetLegs()) total += leg.distance;
  // The tolerance is wider than for a single leg on the equator, because the third leg runs east
  // at a slightly southern latitude, where a degree of longitude is a little shorter.
  EXPECT_NEAR(total, 18.0, 1e-4);
  CToolDrawing drawing;
  tool.Paint(drawing);
  const sToolPrimitive& last = drawing.Primitives().back();
  EXPECT_EQ(last.kind, sToolPrimitive::EKind::Text);
  EXPECT_EQ(last.text, "18.0 NM");
  EXPECT_EQ(last.box, (sDeviceRect{230 - 49, 150 - 13, 230, 150}));
  // The last leg is empty: the range circle about its start has radius 0.
  EXPECT_EQ(drawing.Primitives()[drawing.Primitives().size() - 2], sToolPrimitive::Ellipse({"CHRED", 1.0f, 0, true},
                                                                                           {230, 150, 230, 150}));
}

TEST_F(sRangeTool, SwitchesLeaveOutLabelsCircleAndTotal) {
  tool.SetShowLegLabels(false);
  tool.SetShowRangeCircle(false);
  tool.SetPen(2.0f, 1);
  tool.SetLineColour("CHGRD");
  CScriptedEvents events({sToolEvent::Move(200, 100), sToolEvent::Escape()});
  ASSERT_TRUE(tool.Start(100, 100, events));
  CToolDrawing drawing;
  tool.Paint(drawing);
  // Line, two crosses; no texts (the total needs the labels too) and no range circle.
  ASSERT_EQ(drawing.Primitives().size(), 7u);
  for (const sToolPrimitive& p : drawing.Primitives()) {
    EXPECT_NE(p.kind, sToolPrimitive::EKind::Text);
    // The width, style and colour set above must reach every shape, the end marks as well as the
    // leg.
    EXPECT_EQ(p.pen, (sToolPen{"CHGRD", 2.0f, 1, true}));
  }
}

// The limit is 1000 metres, at 1852 to the nautical mile: 0.5394 is 998.97 m and is written as 999
// m, while 0.54 is 1000.08 m and switches to miles. The last case is 1000 / 1852, which shows that
// exactly one kilometre is already written in miles.
TEST(Formatter, BaseWritesMetresBelowOneKilometre) {
  struct {
    double nauticalMiles;
    const char* text;
  } const cases[] = {{0.5394, "999 m"}, {0.54, "0.5 NM"}, {0.0, "0 m"}, {12.345, "12.3 NM"}, {0.5399568034557235, "0.5 NM"}};
  IFormatter formatter;
  for (const auto& c : cases) {
    // Adds the distance to the message of a failure inside the loop, which would otherwise not
    // tell which case it was.
    SCOPED_TRACE(c.nauticalMiles);
    std::string text;
    formatter.FormatDistance(text, c.nauticalMiles);
    EXPECT_EQ(text, c.text);
  }
  std::string bearing, speed;
  formatter.FormatBearing(bearing, 271.25);
  formatter.FormatSpeed(speed, 7.06);
  // 271.25 is exact in binary, so one decimal is a true tie, and it goes to the even digit, 271.2,
  // not up to 271.3.
  EXPECT_EQ(bearing, "271.2\xC2\xB0");
  EXPECT_EQ(speed, "7.1 kn");
}

}  // namespace
