// The trackers as state machines: tables of event sequences and the figures they leave; the
// rubber figure's pixels over a canvas picture, computed by hand.

#include "Trackers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Vyk;
using Canvas::ARGB;
using Canvas::CImage;
using Canvas::POINT;
using Canvas::RGB;
using E = sTrackerEvent;

namespace {

enum class EKind { Polygon, Polyline, Line };

std::unique_ptr<CTrackerBase> MakeTracker(EKind kind, ITrackerWindow* window, int style = 2,
                                          Canvas::COLORREF colour = RGB(255, 240, 240)) {
  switch (kind) {
    case EKind::Polygon: return std::make_unique<CPolygonTracker>(window, style, colour);
    case EKind::Polyline: return std::make_unique<CPolylineTracker>(window, style, colour);
    case EKind::Line: return std::make_unique<CLineTracker>(window, style, colour);
  }
  return nullptr;
}

CImage Filled(int width, int height, ARGB colour) {
  CImage image(width, height);
  image.Clear(colour);
  return image;
}

using Points = std::vector<POINT>;
const POINT A{10, 10}, B{50, 10}, C{50, 40};

struct sSequence {
  std::string name;
  EKind kind;
  std::vector<E> events;  // after Track starts at A
  Points points;          // what the tracker holds when it ends
  bool figure;            // what the get operation answers
  uint32_t state;         // the flags at the end
  size_t eventsTaken;     // the events the tracker took before it ended
};

void PrintTo(const sSequence& sequence, std::ostream* out) { *out << sequence.name; }

class TrackerSequences : public ::testing::TestWithParam<sSequence> {};

TEST_P(TrackerSequences, EndWithTheirFigure) {
  const sSequence& c = GetParam();
  CCanvasTrackerWindow window(Filled(80, 60, 0xFF000000));
  window.Script(c.events);
  auto tracker = MakeTracker(c.kind, &window);
  ASSERT_TRUE(tracker->Track(A.x, A.y, false));
  EXPECT_EQ(tracker->Points(), c.points);
  EXPECT_EQ(tracker->State(), c.state);
  EXPECT_EQ(window.EventsTaken(), c.eventsTaken);
  EXPECT_FALSE(window.HasCapture());
  EXPECT_FALSE(tracker->IsTracking());
  const Points before{{1, 2}};
  Points out = before;
  EXPECT_EQ(tracker->GetFigure(out), c.figure);
  EXPECT_EQ(out, c.figure ? c.points : before);
}

constexpr uint32_t kEnd = CTrackerBase::kFinished, kDrop = CTrackerBase::kDropLastPoint,
                   kGone = CTrackerBase::kFinished | CTrackerBase::kAbandoned, kAdd = CTrackerBase::kAddOnNextMove;

// Moving to B: the first move adds the rubber point, the next ones move it.
const std::vector<E> kToB{E::Move(30, 10), E::Move(50, 10)};

std::vector<E> Join(std::vector<std::vector<E>> parts) {
  std::vector<E> all;
  for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

const sSequence kSequences[] = {
    // Click A, move to B, click, move to C, right click at once: the point the last move added
    // stays.
    {"PolygonRightClickKeepsTheAddedPoint", EKind::Polygon,
     Join({kToB, {E::LeftDown(50, 10), E::Move(50, 40), E::RightDown(50, 40), E::Move(0, 0)}}), {A, B, C}, true,
     kEnd, 5},
    // Two moves after C appeared: the rubber point has moved and is dropped.
    {"PolygonTwoMovesAfterCDropTheRubberPoint", EKind::Polygon,
     Join({kToB, {E::LeftDown(50, 10), E::Move(50, 40), E::Move(52, 42), E::Move(55, 45), E::RightDown(55, 45)}}),
     {A, B}, false, kEnd | kDrop, 7},
    // Clicking at C fixes it; the rubber point moved after that is dropped.
    {"PolygonClickAtCThenMovesKeepsC", EKind::Polygon,
     Join({kToB, {E::LeftDown(50, 10), E::Move(50, 40), E::LeftDown(50, 40), E::Move(60, 50), E::Move(70, 55),
                  E::RightDown(70, 55)}}),
     {A, B, C}, true, kEnd | kDrop, 8},
    {"PolygonEnterFinishesAsTheRightButton", EKind::Polygon,
     Join({kToB, {E::LeftDown(50, 10), E::Move(50, 40), E::Key(E::kKeyReturn)}}), {A, B, C}, true, kEnd, 5},
    {"PolygonOfTwoPointsGivesNoFigure", EKind::Polygon, {E::Move(50, 10), E::RightDown(50, 10)}, {A, B}, false,
     kEnd, 2},
    {"PolygonLeftUpAndRightUpDoNothing", EKind::Polygon,
     {E::Move(50, 10), E::LeftUp(50, 10), E::RightUp(50, 10), E::Key('A'), E::Key(E::kKeyReturn)}, {A, B}, false,
     kEnd, 5},
    {"PolygonEscapeGivesNothing", EKind::Polygon,
     Join({kToB, {E::LeftDown(50, 10), E::Move(50, 40), E::Key(E::kKeyEscape), E::Move(1, 1)}}), {}, false, kGone, 5},
    {"PolylineOfTwoPoints", EKind::Polyline, {E::Move(50, 10), E::RightDown(50, 10)}, {A, B}, true, kEnd, 2},
    {"PolylineOfOnePointGivesNoFigure", EKind::Polyline, {E::RightDown(10, 10)}, {A}, false, kEnd | kAdd, 1},
    {"PolylineEscapeGivesNothing", EKind::Polyline, {E::Move(50, 10), E::Key(E::kKeyEscape)}, {}, false, kGone, 2},
    // A drag of several moves ends where the button is let go.
    {"LineDraggedGivesTwoPoints", EKind::Line, Join({kToB, {E::LeftUp(50, 10)}}), {A, B}, true, kEnd, 3},
    {"LineReleasedWithoutMovingGivesOnePoint", EKind::Line, {E::LeftUp(10, 10)}, {A}, true, kEnd | kAdd, 1},
    {"LineIgnoresRightButtonEnterAndEscape", EKind::Line,
     {E::Move(50, 10), E::RightDown(50, 10), E::RightUp(50, 10), E::Key(E::kKeyReturn), E::Key(E::kKeyEscape),
      E::LeftUp(50, 10)},
     {A, B}, true, kEnd, 6},
    // Losing the mouse or the window abandons every tracker, the line tracker too.
    {"PolygonCaptureLostAbandons", EKind::Polygon,
     Join({kToB, {E::LeftDown(50, 10), E::Move(50, 40), E::Of(E::EKind::CaptureLost)}}), {}, false, kGone, 5},
    {"LineCaptureLostAbandons", EKind::Line, {E::Move(50, 10), E::Of(E::EKind::CaptureLost)}, {}, true, kGone, 2},
    {"PolylineClosedWindowAbandons", EKind::Polyline, {E::Move(50, 10), E::Of(E::EKind::Close)}, {}, false, kGone,
     2},
    // A quit ends the figure as it stands, the rubber point included.
    {"PolygonQuitKeepsThePoints", EKind::Polygon,
     Join({kToB, {E::LeftDown(50, 10), E::Move(50, 40), E::Move(50, 45), E::Of(E::EKind::Quit)}}),
     {A, B, {50, 45}}, true, kEnd, 6},
    {"PolylineEventsRunningOutEndAsAQuit", EKind::Polyline, kToB, {A, B}, true, kEnd, 2},
};

INSTANTIATE_TEST_SUITE_P(Trackers, TrackerSequences, ::testing::ValuesIn(kSequences),
                         [](const auto& info) { return info.param.name; });

TEST(Trackers, WithoutAWindowNothingIsTracked) {
  CPolygonTracker tracker(nullptr, 1, 0);
  EXPECT_FALSE(tracker.Track(1, 2, false));
  EXPECT_TRUE(tracker.Points().empty());
  EXPECT_EQ(tracker.State(), 0u);
}

TEST(Trackers, LastActionFollowsMovesAndPresses) {
  CCanvasTrackerWindow window(Filled(80, 60, 0xFF000000));
  CPolylineTracker tracker(&window, 1, 0);
  ASSERT_TRUE(tracker.Begin(10, 10, false));
  EXPECT_EQ(tracker.State(), uint32_t{CTrackerBase::kAddOnNextMove});
  EXPECT_EQ(tracker.LastAction(), CTrackerBase::kMoveAddedPoint);
  EXPECT_TRUE(window.HasCapture());
  const struct {
    E event;
    int lastAction;
    uint32_t state;
    size_t points;
  } steps[] = {
      {E::Move(20, 10), CTrackerBase::kMoveAddedPoint, 0, 2},
      {E::Move(25, 10), CTrackerBase::kMoveMovedPoint, 0, 2},
      {E::LeftDown(25, 10), CTrackerBase::kButtonPressed, CTrackerBase::kAddOnNextMove, 2},
      {E::LeftUp(25, 10), CTrackerBase::kButtonPressed, CTrackerBase::kAddOnNextMove, 2},
      {E::Move(30, 12), CTrackerBase::kMoveAddedPoint, 0, 3},
  };
  for (const auto& step : steps) {
    E event = step.event;
    EXPECT_TRUE(tracker.Handle(event));
    SCOPED_TRACE(step.points);
    EXPECT_EQ(tracker.LastAction(), step.lastAction);
    EXPECT_EQ(tracker.State(), step.state);
    EXPECT_EQ(tracker.Points().size(), step.points);
  }
}

TEST(Trackers, PassOnDecidesWhatTheWindowHandlesToo) {
  for (const bool passOn : {false, true}) {
    SCOPED_TRACE(passOn);
    CCanvasTrackerWindow window(Filled(80, 60, 0xFF000000));
    window.Script({E::Move(20, 10), E::Of(E::EKind::Other), E::Key('X'), E::RightDown(20, 10)});
    CPolygonTracker tracker(&window, 1, 0);
    ASSERT_TRUE(tracker.Track(10, 10, passOn));
    EXPECT_EQ(tracker.PassOn(), passOn);
    // Events the tracker does not handle always reach the window.
    EXPECT_EQ(window.Dispatched().size(), passOn ? 4u : 1u);
    EXPECT_EQ(window.Dispatched().front().kind, passOn ? E::EKind::MouseMove : E::EKind::Other);
  }
}

TEST(Trackers, CopyTakesTheOtherTrackersFigureAndState) {
  CCanvasTrackerWindow window(Filled(80, 60, 0xFF000000));
  window.Script({E::Move(50, 10), E::LeftDown(50, 10), E::Move(50, 40), E::Key(E::kKeyReturn)});
  CPolygonTracker drawn(&window, 2, 0);
  ASSERT_TRUE(drawn.Track(10, 10, true));
  CPolygonTracker copy(nullptr, 1, 0);
  copy.CopyFrom(drawn);
  EXPECT_EQ(copy.Points(), drawn.Points());
  EXPECT_EQ(copy.State(), drawn.State());
  EXPECT_EQ(copy.LastAction(), drawn.LastAction());
  EXPECT_TRUE(copy.PassOn());
  Points out;
  EXPECT_TRUE(copy.GetFigure(out));
  copy.Reset();
  EXPECT_TRUE(copy.Points().empty());
  EXPECT_EQ(copy.State(), 0u);
}

TEST(Trackers, PolylineGivesASinglePointWhenAllowed) {
  CCanvasTrackerWindow window(Filled(80, 60, 0xFF000000));
  window.Script({E::Key(E::kKeyReturn)});
  CPolylineTracker tracker(&window, 1, 0);
  ASSERT_TRUE(tracker.Track(7, 8, false));
  Points out;
  EXPECT_FALSE(tracker.GetFigure(out, false));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(tracker.GetFigure(out, true));
  EXPECT_EQ(out, (Points{{7, 8}}));
}

// ---------------------------------------------------------------------------------------------
// The rubber figure's pixels. The picture is opaque (R, G, B) = (0x20, 0x40, 0x80); the pen
// 0xF0F0FF is (0xFF, 0xF0, 0xF0), so an inked pixel shows (0xDF, 0xB0, 0x70).

constexpr ARGB kPicture = 0xFF204080, kInked = 0xFFDFB070;

class RubberFigure : public ::testing::Test {
 protected:
  CCanvasTrackerWindow window{Filled(40, 30, kPicture)};
  ARGB Shown(int x, int y) const { return window.Shown().GetStraight(x, y); }
  bool ShowsPicture() const {
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x)
        if (window.Shown().GetPixel(x, y) != window.Picture().GetPixel(x, y)) return false;
    return true;
  }
  static bool Feed(CTrackerBase& tracker, E event) { return tracker.Handle(event); }
};

TEST_F(RubberFigure, TwoPointsShowALineThreeAClosedPolygonEscapeRestoresThePicture) {
  CPolygonTracker tracker(&window, 1, RGB(255, 240, 240));
  ASSERT_TRUE(tracker.Begin(5, 5, false));
  EXPECT_TRUE(ShowsPicture());
  ASSERT_TRUE(Feed(tracker, E::Move(30, 5)));
  // A line from (5, 5) to (30, 5), its last pixel excluded.
  for (int x = 5; x < 30; ++x) EXPECT_EQ(Shown(x, 5), kInked) << x;
  EXPECT_EQ(Shown(4, 5), kPicture);
  EXPECT_EQ(Shown(30, 5), kPicture);
  EXPECT_EQ(Shown(10, 6), kPicture);
  EXPECT_EQ(Shown(10, 4), kPicture);
  ASSERT_TRUE(Feed(tracker, E::LeftDown(30, 5)));
  ASSERT_TRUE(Feed(tracker, E::Move(30, 20)));
  // Closed: the edge down from (30, 5) and every vertex are inked; inside and the picture not.
  for (int y = 5; y <= 20; ++y) EXPECT_EQ(Shown(30, y), kInked) << y;
  EXPECT_EQ(Shown(5, 5), kInked);
  EXPECT_EQ(Shown(20, 10), kPicture);  // inside the triangle: no brush
  EXPECT_EQ(Shown(31, 12), kPicture);
  EXPECT_EQ(window.Picture().GetStraight(30, 12), kPicture);
  // The rubber point moves: the old edge goes, the new one shows.
  ASSERT_TRUE(Feed(tracker, E::Move(35, 20)));
  EXPECT_EQ(Shown(30, 12), kPicture);
  EXPECT_EQ(Shown(35, 20), kInked);
  EXPECT_FALSE(Feed(tracker, E::Key(E::kKeyEscape)));
  EXPECT_TRUE(tracker.Points().empty());
  EXPECT_TRUE(ShowsPicture());
}

TEST_F(RubberFigure, FinishingLeavesThePictureAsItWas) {
  CPolylineTracker tracker(&window, 1, RGB(255, 240, 240));
  ASSERT_TRUE(tracker.Begin(5, 5, false));
  ASSERT_TRUE(Feed(tracker, E::Move(30, 25)));
  EXPECT_FALSE(ShowsPicture());
  EXPECT_FALSE(Feed(tracker, E::RightDown(30, 25)));
  EXPECT_TRUE(ShowsPicture());
  EXPECT_EQ(tracker.Points().size(), 2u);
}

// Pen styles 2 to 5 are GDI's one-pixel dash patterns: runs of ink and gaps along the line, the
// gaps showing the picture. Over white the pen (0xFF, 0xF0, 0xF0) differs by (0x00, 0x0F, 0x0F).
TEST(RubberFigurePens, StylesDrawTheirDashPatterns) {
  struct sCase {
    int style;
    std::string pattern;  // '#' ink, '.' picture, along x = 0 .. 35 at y = 1
  };
  const sCase cases[] = {
      {1, "####################################"},
      {2, "##################......############"},
      {3, "###...###...###...###...###...###..."},
      {4, "#########......###......#########..."},
      {5, "#########...###...###...#########..."},
      {9, "####################################"},  // unknown styles draw solid
  };
  constexpr ARGB kWhite = 0xFFFFFFFF, kOnWhite = 0xFF000F0F;
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.style);
    CCanvasTrackerWindow window(Filled(40, 3, kWhite));
    CLineTracker tracker(&window, c.style, RGB(255, 240, 240));
    ASSERT_TRUE(tracker.Begin(0, 1, false));
    E move = E::Move(36, 1);
    ASSERT_TRUE(tracker.Handle(move));
    std::string seen;
    for (int x = 0; x < 36; ++x) seen += window.Shown().GetStraight(x, 1) == kOnWhite ? '#' : '.';
    EXPECT_EQ(seen, c.pattern);
    EXPECT_EQ(window.Shown().GetStraight(36, 1), kWhite);
  }
}

// Difference on its own: |picture - figure| per channel where the figure has ink, the picture
// elsewhere.
TEST(DrawByDifference, ChannelsBecomeTheirDifference) {
  CImage target = Filled(3, 1, 0xFF102030);
  target.SetStraight(1, 0, 0xFFF0E0D0);
  CImage figure(3, 1);
  figure.SetStraight(0, 0, 0xFF305010);
  figure.SetStraight(1, 0, 0xFF305010);
  DrawByDifference(target, figure);
  EXPECT_EQ(target.GetStraight(0, 0), 0xFF203020u);
  EXPECT_EQ(target.GetStraight(1, 0), 0xFFC090C0u);
  EXPECT_EQ(target.GetStraight(2, 0), 0xFF102030u);
  // Images of another size are left alone.
  CImage small(2, 1);
  small.SetStraight(0, 0, 0xFFFFFFFF);
  DrawByDifference(target, small);
  EXPECT_EQ(target.GetStraight(0, 0), 0xFF203020u);
}

}  // namespace
