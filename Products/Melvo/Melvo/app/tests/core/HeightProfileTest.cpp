#include "HeightProfile.h"

#include <gtest/gtest.h>

#include <cmath>

#include "MelvoPointBuffer.h"
#include "MelvoStrings.h"
#include "TempFolder.h"
#include "UserInterface.h"
#include "ZLD.h"

using namespace Vyk;

namespace {

using P = CHeightProfile::sTrianglePoint;

// ---- crossings of one edge ----------------------------------------------------------------------

TEST(HeightProfileCrossing, EdgeCrossingsAgainstHandValues) {
  struct sCase {
    const char* name;
    P p, q;
    bool kept;
    double x, y, height, distance;
  };
  // The segment runs from (-5, 0) to (5, 0); its profile starts at distance 100.
  const sCase cases[] = {
      {"crosses in the middle", {0, -1, 0}, {0, 1, 10}, true, 0, 0, 5, 105},
      // u = 1 / 4 along the edge from p: height -10 + 8 / 4.
      {"a quarter along the edge", {2, -1, -10}, {2, 3, -2}, true, 2, 0, -8, 107},
      {"slanted edge", {-4, -2, 1}, {0, 2, 3}, true, -2, 0, 2, 103},
      {"edge end on the line", {1, 0, 4}, {1, 5, 9}, true, 1, 0, 4, 106},
      {"at the segment's start", {-5, -1, 0}, {-5, 1, 2}, true, -5, 0, 1, 100},
      {"beyond the segment's end", {6, -1, 0}, {6, 1, 2}, false, 0, 0, 0, 0},
      {"before the segment's start", {-5.5, -1, 0}, {-5.5, 1, 2}, false, 0, 0, 0, 0},
      {"edge stops short of the line", {0, 0.5, 0}, {0, 2, 2}, false, 0, 0, 0, 0},
      {"edge along the line", {-1, 0, 0}, {1, 0, 2}, false, 0, 0, 0, 0},
      {"parallel edge", {-1, 1, 0}, {1, 1, 2}, false, 0, 0, 0, 0},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<sProfilePoint> out;
    CHeightProfile::CrossEdges(-5, 0, 5, 0, 100, c.p, c.q, out);
    ASSERT_EQ(out.size(), c.kept ? 1u : 0u);
    if (!c.kept) continue;
    EXPECT_NEAR(out[0].x, c.x, 1e-12);
    EXPECT_NEAR(out[0].y, c.y, 1e-12);
    EXPECT_NEAR(out[0].height, c.height, 1e-12);
    EXPECT_NEAR(out[0].distance, c.distance, 1e-12);
  }
}

TEST(HeightProfileCrossing, SortAndThinKeepsTheFirstOfEachRun) {
  std::vector<sProfilePoint> points = {
      {3, 0, 1, 3},          {0, 0, 1, 0},
      {0.005, 0, 1, 0.005},  // within 0.01 of the first in x, y and height: dropped
      {0.01, 0, 1, 0.01},    // within 0.01 of the first kept one: dropped
      {0.02, 0, 1, 0.02},    // 0.02 away: kept
      {1, 0, 1, 1},          {1, 0, 1.5, 1},  // same place, other height: kept
  };
  CHeightProfile::SortAndThin(points);
  const std::vector<sProfilePoint> expected = {
      {0, 0, 1, 0}, {0.02, 0, 1, 0.02}, {1, 0, 1, 1}, {1, 0, 1.5, 1}, {3, 0, 1, 3}};
  EXPECT_EQ(points, expected);
}

// ---- the whole computation over a survey ----------------------------------------------------

// A survey of soundings every metre over 0..100 x 0..100 on the plane z = 0.1 x - 0.05 y - 5,
// with a disabled spike in the middle of the line.
class HeightProfileSurvey : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_folder = new Vyk::Test::CTempFolder("heightprofile");
    s_path = s_folder->File("plane.zld");
    VYK::ZLD2::CZLD model;
    ASSERT_TRUE(model.Create(s_path));
    for (int x = 0; x <= 100; ++x)
      for (int y = 0; y <= 100; ++y) ASSERT_TRUE(model.AddSounding(x, y, Plane(x, y), 0));
    ASSERT_TRUE(model.AddSounding(50.5, 50.25, 100.0, 1));  // disabled
    ASSERT_TRUE(model.Close());
  }
  static void TearDownTestSuite() {
    delete s_folder;
    s_folder = nullptr;
  }
  static double Plane(double x, double y) { return 0.1 * x - 0.05 * y - 5.0; }

  void SetUp() override { ASSERT_TRUE(m_buffer.Data().Model().Open(s_path, true)); }

  // Every point lies on the plane, on its segment, with the profile distance of its place, and
  // the distances increase.
  void ExpectOnThePlane(const CHeightProfile& profile) {
    double last = -1;
    for (const sProfileSegment& s : profile.Segments()) {
      for (const sProfilePoint& p : s.points) {
        EXPECT_NEAR(p.height, Plane(p.x, p.y), 1e-5);  // positions and heights are stored packed
        EXPECT_NEAR(p.distance, s.startDistance + std::hypot(p.x - s.startX, p.y - s.startY), 1e-9);
        const double cross = (s.endX - s.startX) * (p.y - s.startY) - (s.endY - s.startY) * (p.x - s.startX);
        EXPECT_NEAR(cross, 0.0, 1e-6);
        EXPECT_GT(p.distance, last);
        last = p.distance;
      }
    }
  }

  static Vyk::Test::CTempFolder* s_folder;
  static std::string s_path;
  CMelvoPointBuffer m_buffer{1000};
  Ui::CRecordingUserInterface m_ui;
  Ui::CScopedUserInterface m_scopedUi{m_ui};
};

Vyk::Test::CTempFolder* HeightProfileSurvey::s_folder = nullptr;
std::string HeightProfileSurvey::s_path;

TEST_F(HeightProfileSurvey, ProfileFollowsTheTerrainWithDistancesAlongTheWholeLine) {
  CHeightProfile profile(m_buffer, m_buffer.Data().Model());
  // Two segments: east along y = 50.25, then north-east. The disabled spike at (50.5, 50.25)
  // lies on the first one.
  const std::vector<sProfileVertex> line = {{10, 50.25}, {90, 50.25}, {95.5, 80.5}};
  ASSERT_EQ(profile.Compute(line), CHeightProfile::Result::kDone);
  ASSERT_EQ(profile.Segments().size(), 2u);
  const sProfileSegment& first = profile.Segments()[0];
  const sProfileSegment& second = profile.Segments()[1];
  EXPECT_EQ(first.startDistance, 0.0);
  EXPECT_DOUBLE_EQ(second.startDistance, 80.0);
  EXPECT_DOUBLE_EQ(profile.Length(), 80.0 + std::hypot(5.5, 30.25));
  // The line crosses every column x = 11..89 and the diagonals between: at least one point
  // per metre.
  EXPECT_GE(first.points.size(), 79u);
  EXPECT_GE(second.points.size(), 30u);
  // On the plane everywhere: the disabled spike (100 m up) does not show.
  ExpectOnThePlane(profile);
  // The buffer keeps the last corridor's soundings, the disabled one left out.
  EXPECT_GT(m_buffer.PointCount(), 0);
  EXPECT_TRUE(m_ui.Messages().empty());
}

TEST_F(HeightProfileSurvey, SegmentsWithoutSoundingsAndLinesWithoutSegments) {
  CHeightProfile profile(m_buffer, m_buffer.Data().Model());
  EXPECT_EQ(profile.Compute({{1, 1}}), CHeightProfile::Result::kNoLine);
  EXPECT_TRUE(profile.Segments().empty());
  // Far off the survey, then back onto it: the empty segment keeps its end points and length.
  ASSERT_EQ(profile.Compute({{500, 500}, {600, 500}, {600, 600}}), CHeightProfile::Result::kDone);
  ASSERT_EQ(profile.Segments().size(), 2u);
  EXPECT_TRUE(profile.Segments()[0].points.empty());
  EXPECT_EQ(profile.Segments()[0].endX, 600);
  EXPECT_EQ(profile.Segments()[1].startDistance, 100);
  // A segment of no length has no corridor.
  ASSERT_EQ(profile.Compute({{50, 50}, {50, 50}}), CHeightProfile::Result::kDone);
  EXPECT_TRUE(profile.Segments()[0].points.empty());
}

TEST_F(HeightProfileSurvey, CrowdedCorridorIsSplitAtItsMidpoint) {
  CHeightProfile whole(m_buffer, m_buffer.Data().Model());
  ASSERT_EQ(whole.Compute({{5, 20.5}, {95, 70.5}}), CHeightProfile::Result::kDone);
  EXPECT_EQ(whole.SplitCount(), 0);

  CHeightProfile split(m_buffer, m_buffer.Data().Model());
  split.SetSoundingLimit(600);  // the corridor holds about 2100 soundings
  ASSERT_EQ(split.Compute({{5, 20.5}, {95, 70.5}}), CHeightProfile::Result::kDone);
  EXPECT_GE(split.SplitCount(), 2);
  EXPECT_EQ(split.Segments().size(), static_cast<std::size_t>(split.SplitCount()) + 1);
  EXPECT_NEAR(split.Length(), whole.Length(), 1e-9);
  ExpectOnThePlane(split);
  // Each half's corridor holds at most the limit.
  EXPECT_LE(m_buffer.PointCount(), 600);
  // About as many crossings (each corridor's triangulation of the lattice picks its own
  // diagonals).
  EXPECT_NEAR(static_cast<double>(split.PointCount()), static_cast<double>(whole.PointCount()),
              0.1 * static_cast<double>(whole.PointCount()));
}

TEST_F(HeightProfileSurvey, ProgressShowsEachStepAndMayStop) {
  struct CProgress : IProgress {
    std::vector<ProgressInfo> seen;
    std::size_t stopAt = SIZE_MAX;
    bool Update(ProgressInfo info) override {
      seen.push_back(info);
      return seen.size() < stopAt;
    }
  } progress;
  CHeightProfile profile(m_buffer, m_buffer.Data().Model());
  ASSERT_EQ(profile.Compute({{10, 10}, {20, 10}, {30, 10}}, &progress), CHeightProfile::Result::kDone);
  std::vector<std::string> texts;
  for (const ProgressInfo& i : progress.seen) texts.push_back(i.status);
  const std::vector<std::string> expected = {
      "Loading data for line segment 1...", "Processing...", "Loading data for line segment 2...",
      "Processing...", "Sorting segment 1 for display...", "Sorting segment 2 for display...",
      "Optimizing segment 1...", "Optimizing segment 2..."};
  EXPECT_EQ(texts, expected);
  EXPECT_DOUBLE_EQ(progress.seen[2].fraction, 0.9 / 3);
  EXPECT_DOUBLE_EQ(progress.seen[4].fraction, 0.90);
  EXPECT_DOUBLE_EQ(progress.seen[6].fraction, 0.95);

  progress.seen.clear();
  progress.stopAt = 2;
  EXPECT_EQ(profile.Compute({{10, 10}, {20, 10}, {30, 10}}, &progress), CHeightProfile::Result::kStopped);
}

// No memory for the corridor's soundings: the buffer is emptied, the message shown, and the
// program goes on (the next profile with memory works).
TEST_F(HeightProfileSurvey, OutOfMemoryEmptiesTheBufferShowsTheMessageAndGoesOn) {
  // No block of 64 x 1000 bytes or more can be had.
  CMelvoPointBuffer starved(100, 64 * 1000);
  ASSERT_TRUE(starved.Data().Model().Open(s_path, true));
  CHeightProfile profile(starved, starved.Data().Model());
  EXPECT_EQ(profile.Compute({{10, 50}, {90, 50}}), CHeightProfile::Result::kOutOfMemory);
  EXPECT_EQ(starved.PointCount(), 0);
  EXPECT_TRUE(profile.Segments().empty());
  const auto shown = m_ui.Messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, GetMelvoString(kStringOutOfMemory));
  EXPECT_EQ(shown[0].text, "There is not enough memory available to continue.");

  starved.SetBlockLimit(SIZE_MAX);
  EXPECT_EQ(profile.Compute({{10, 50}, {90, 50}}), CHeightProfile::Result::kDone);
  EXPECT_GE(profile.PointCount(), 79u);
}

}  // namespace
