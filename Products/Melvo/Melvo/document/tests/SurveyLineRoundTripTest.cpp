// Survey lines: a position turned into line coordinates and back lands where it was, on lines whose
// chainage increases, decreases or is scaled, of straight and arc sections turning both ways.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "SurveyLine.h"

namespace {

constexpr double kDeg = M_PI / 180.0;

// Lays out sections that join tangentially, from a start point and heading (degrees clockwise
// from north), independently of the section's own arc geometry.
class CTrack {
 public:
  CTrack(double x, double y, double heading) : m_x(x), m_y(y), m_heading(heading) {}

  CTrack& Straight(double length) {
    const double ex = m_x + std::sin(m_heading * kDeg) * length, ey = m_y + std::cos(m_heading * kDeg) * length;
    Add(ex, ey, 0.0);
    return *this;
  }
  // An arc of the radius turning right (centre to the right) or left through the angle.
  CTrack& Arc(double radius, double degrees, bool right) {
    const double side = right ? 1.0 : -1.0;
    const double toCentre = m_heading + side * 90.0;
    const double cx = m_x + std::sin(toCentre * kDeg) * radius, cy = m_y + std::cos(toCentre * kDeg) * radius;
    const double radial = toCentre + 180.0 + side * degrees;
    Add(cx + std::sin(radial * kDeg) * radius, cy + std::cos(radial * kDeg) * radius, side * radius);
    m_heading += side * degrees;
    return *this;
  }
  const std::vector<CSection>& Sections() const { return m_sections; }

 private:
  void Add(double ex, double ey, double radius) {
    m_sections.emplace_back(m_x, m_y, 0.0, ex, ey, 0.0, radius, 0.0, 0.0, 0.0, 0.0, false, false);
    m_x = ex, m_y = ey;
  }
  double m_x, m_y, m_heading;
  std::vector<CSection> m_sections;
};

struct sLineCase {
  std::string name;
  CTrack track;
  int32_t type;
  double startChainage, endChainage;
  bool otherSide;
};
void PrintTo(const sLineCase& c, std::ostream* out) { *out << c.name; }

CSurveyLine MakeLine(const sLineCase& c) {
  CSurveyLine line;
  EXPECT_EQ(line.SetSections(c.track.Sections()), static_cast<int>(c.track.Sections().size()));
  line.type = c.type;
  line.AssignChainage(c.startChainage, c.endChainage);
  if (c.otherSide) line.flags |= CSurveyLine::kOtherSide;
  return line;
}

class SurveyLineRoundTrip : public ::testing::TestWithParam<sLineCase> {};

TEST_P(SurveyLineRoundTrip, PositionToLineCoordinatesAndBack) {
  const sLineCase& c = GetParam();
  const CSurveyLine line = MakeLine(c);
  int checked = 0;
  for (std::size_t k = 0; k < line.Sections().size(); ++k) {
    const CSection& s = line.Sections()[k];
    // Offsets stay inside an arc's radius and well within the reach of the section's neighbours.
    const double reach = s.IsArc() ? std::min(10.0, 0.6 * std::fabs(s.Radius())) : 10.0;
    for (double along : {0.1, 0.5, 0.9}) {
      for (double side : {-1.0, -0.3, 0.0, 0.45, 1.0}) {
        // The position: the point of the section at that share of its length, moved sideways.
        double x0, y0;
        s.PointAt(s.StartChainage() + along * (s.EndChainage() - s.StartChainage()), 0.0, x0, y0);
        const double normal = s.BearingAt(along * s.Length()) + 90.0;
        const double x = x0 + std::sin(normal * kDeg) * side * reach, y = y0 + std::cos(normal * kDeg) * side * reach;
        SCOPED_TRACE(testing::Message() << "section " << k << ", share " << along << ", sideways " << side * reach);
        double first = 0, second = 0, bx = 0, by = 0;
        ASSERT_TRUE(line.ToLine(x, y, first, second));
        ASSERT_TRUE(line.FromLine(first, second, bx, by));
        EXPECT_LT(std::hypot(bx - x, by - y), 1e-6) << "line coordinates (" << first << ", " << second << ")";
        // The chainage is that of the foot point, in kilometres on a polyline.
        const double chainage = s.StartChainage() + along * (s.EndChainage() - s.StartChainage());
        EXPECT_NEAR(first, c.type == CSurveyLine::kPolyline ? chainage / 1000.0 : chainage, 1e-9);
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 0);
}

std::vector<sLineCase> LineCases() {
  // A chain of straights and arcs of 60 m to the right, 5 m to the left and 100 km to the right,
  // turning gently enough that each section's sampled positions lie in its own region.
  const CTrack chain = CTrack(1000, 2000, 20)
                           .Straight(100)
                           .Arc(60, 90, true)
                           .Straight(80)
                           .Arc(5, 40, false)
                           .Straight(120)
                           .Arc(100000, 0.05, true)
                           .Straight(60);
  double length = 0;
  for (const CSection& s : chain.Sections()) length += s.Length();
  const CTrack north = CTrack(0, 0, 0).Straight(100);
  return {
      {"StraightIncreasing", CTrack(10, -20, 30).Straight(200), CSurveyLine::kStraight, 0, 200, false},
      {"StraightDecreasing", north, CSurveyLine::kStraight, 100, 0, false},
      {"StraightDecreasingKilometres", north, CSurveyLine::kPolyline, 100, 0, false},
      {"StraightDecreasingOtherSide", north, CSurveyLine::kStraight, 100, 0, true},
      {"StraightScaledDecreasing", CTrack(-50, 40, 250).Straight(150), CSurveyLine::kStraight, 1000, 700, false},
      {"StraightScaledIncreasing", CTrack(0, 0, 135).Straight(80), CSurveyLine::kPolyline, 20, 60, false},
      {"ArcRightIncreasing", CTrack(0, 0, 10).Arc(50, 120, true), CSurveyLine::kPolyline, 300, 300 + 50 * 120 * kDeg, false},
      {"ArcRightDecreasing", CTrack(0, 0, 10).Arc(50, 120, true), CSurveyLine::kStraight, 500, 500 - 50 * 120 * kDeg, false},
      {"ArcLeftDecreasing", CTrack(5, 5, 200).Arc(30, 60, false), CSurveyLine::kPolyline, 800, 800 - 30 * 60 * kDeg, false},
      {"ArcLeftScaledDecreasingOtherSide", CTrack(5, 5, 200).Arc(30, 60, false), CSurveyLine::kStraight, 500, 400, true},
      {"ArcLeftIncreasingOtherSide", CTrack(0, 0, 300).Arc(5, 150, false), CSurveyLine::kPolyline, 0, 5 * 150 * kDeg, true},
      {"ChainIncreasing", chain, CSurveyLine::kPolyline, 250, 250 + length, false},
      {"ChainDecreasing", chain, CSurveyLine::kPolyline, 5000, 5000 - length, false},
      {"ChainScaledIncreasing", chain, CSurveyLine::kPolyline, 0, 3 * length, false},
      {"ChainScaledDecreasingOtherSide", chain, CSurveyLine::kPolyline, 9000, 8000, true},
  };
}

INSTANTIATE_TEST_SUITE_P(Lines, SurveyLineRoundTrip, ::testing::ValuesIn(LineCases()),
                         [](const ::testing::TestParamInfo<sLineCase>& info) { return info.param.name; });

// The sign of the offset: to the right of the direction in which the chainage grows, to the left
// with the other-side flag; on a line run northward with decreasing chainage, east is left.
TEST(SurveyLineOffset, PositiveToTheRightOfGrowingChainage) {
  struct sCase {
    const char* name;
    double startChainage, endChainage;
    int32_t type;
    bool otherSide;
    double chainage, offset;
  };
  const sCase cases[] = {
      {"increasing", 0, 100, CSurveyLine::kStraight, false, 50, 5},
      {"increasing, other side", 0, 100, CSurveyLine::kStraight, true, 50, -5},
      {"decreasing", 100, 0, CSurveyLine::kStraight, false, 50, -5},
      {"decreasing, kilometres", 100, 0, CSurveyLine::kPolyline, false, 0.05, -5},
      {"decreasing, other side", 100, 0, CSurveyLine::kStraight, true, 50, 5},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    CSurveyLine line;
    ASSERT_TRUE(line.SetStraight(0, 0, 0, 0, 100, 0, c.startChainage, c.endChainage));
    line.type = c.type;
    if (c.otherSide) line.flags |= CSurveyLine::kOtherSide;
    double first = 0, second = 0, x = 0, y = 0;
    ASSERT_TRUE(line.ToLine(5, 50, first, second));
    EXPECT_NEAR(first, c.chainage, 1e-12);
    EXPECT_NEAR(second, c.offset, 1e-12);
    ASSERT_TRUE(line.FromLine(first, second, x, y));
    EXPECT_NEAR(x, 5.0, 1e-12);
    EXPECT_NEAR(y, 50.0, 1e-12);
  }
}

}  // namespace
