// Difference grids: differences, their range, the volumes above and below the reference, and
// depths written through to the survey grid.
#include <gtest/gtest.h>

#include <cmath>

#include "DTMdiff.h"
#include "GridFixture.h"
#include "TempFolder.h"
#include "UserInterface.h"

using namespace GridTest;

namespace {

TEST(Difference, TenOverTwelveAndAHalfIsAboveTheReference) {
  auto survey = Scratch(3, 3, 2.0), reference = Scratch(3, 3, 2.0);
  SetDepth(*survey, 1, 1, 10.0);
  SetDepth(*reference, 1, 1, 12.5);
  SetDepth(*survey, 0, 0, 5.0);  // equal depths: neither volume
  SetDepth(*reference, 0, 0, 5.0);
  SetDepth(*survey, 2, 2, 8.0);  // reference empty: not compared
  CDTMdiff diff(*survey, *reference);
  diff.SetMinMaxDepth(-10, 10, 0.01, 0);
  ASSERT_TRUE(diff.Create(nullptr, nullptr, 0));
  double d = 0;
  ASSERT_TRUE(diff.GetDepthLocal(1, 1, d));
  EXPECT_NEAR(d, -2.5, 1e-9);
  EXPECT_FALSE(diff.GetDepthLocal(2, 2, d));
  double above = -1, below = -1;
  diff.CalculateVolumes(above, below, nullptr, 0);
  EXPECT_NEAR(above, 2.5 * 4.0, 1e-9);
  EXPECT_EQ(below, 0.0);
  double mn = 0, mx = 0;
  diff.GetMinMaxDiff(mn, mx);
  EXPECT_NEAR(mn, -2.5, 1e-9);
  EXPECT_NEAR(mx, 0.0, 1e-9);
}

TEST(Difference, GridsOfDifferentGeometryAreRefused) {
  auto a = Scratch(3, 3, 2.0), b = Scratch(3, 4, 2.0);
  const std::string text = Thrown([&] { CDTMdiff diff(*a, *b); });
  EXPECT_NE(text.find("Loc: CDTMdiff, Line: 172, Rsn: The two DTMs do not have the same size, EC: 0"),
            std::string::npos)
      << text;
}

// A plane sloping 0.5 m per metre along E (depth = 2 + 0.5·E) over a flat reference at 7 m: the
// survey lies above the reference for E < 10 and below it beyond; 20 x 10 cells of 1 m.
TEST(Difference, SlopingPlaneOverFlatReferenceMatchesTheWedges) {
  const unsigned columns = 20, rows = 10;
  auto survey = Scratch(columns, rows), reference = Scratch(columns, rows);
  auto surveyDepth = [](double e) { return 2.0 + 0.5 * e; };
  double numericAbove = 0, numericBelow = 0;
  for (unsigned x = 0; x < columns; ++x)
    for (unsigned y = 0; y < rows; ++y) {
      ASSERT_TRUE(SetDepth(*survey, x, y, surveyDepth(x + 0.5)));
      ASSERT_TRUE(SetDepth(*reference, x, y, 7.0));
      // A plain numerical integration over the cell, 100 x 100 samples.
      for (int i = 0; i < 100; ++i) {
        const double d = surveyDepth(x + (i + 0.5) / 100) - 7.0;
        (d <= 0 ? numericAbove : numericBelow) += std::fabs(d) * 0.01 * 1.0;
      }
    }
  CDTMdiff diff(*survey, *reference);
  double above = 0, below = 0;
  diff.CalculateVolumes(above, below, nullptr, 0);
  // By hand: wedges of 10 m x 10 m rising 5 m: 10 · 5 / 2 · 10 = 250 m³ on each side (the cell
  // centres sample the plane exactly in the mean).
  EXPECT_NEAR(above, 250.0, 1e-6);
  EXPECT_NEAR(below, 250.0, 1e-6);
  EXPECT_NEAR(above, numericAbove, 1e-6);
  EXPECT_NEAR(below, numericBelow, 1e-6);
  // Inside a polygon: the cells whose centres lie in E 0..4 (x = 0..3), all rows.
  const Gridpt polygon[4] = {Gridpt(0, 0, 0), Gridpt(4, 0, 0), Gridpt(4, 10, 0), Gridpt(0, 10, 0)};
  diff.CalculateVolumes(above, below, polygon, 4);
  EXPECT_NEAR(above, 10 * (4.75 + 4.25 + 3.75 + 3.25), 1e-6);
  EXPECT_EQ(below, 0.0);
}

TEST(Difference, DepthsWrittenThroughReachTheSurveyAndStaleDifferencesAreEmptied) {
  auto survey = Scratch(4, 4), reference = Scratch(4, 4);
  for (unsigned x = 0; x < 4; ++x)
    for (unsigned y = 0; y < 4; ++y) SetDepth(*reference, x, y, 10.0);
  SetDepth(*survey, 1, 1, 9.0);
  CDTMdiff diff(*survey, *reference);
  diff.SetMinMaxDepth(-5, 5, 0.01, 0);
  ASSERT_TRUE(diff.Create(nullptr, nullptr, 0));
  struct SSeen {
    int calls = 0;
    unsigned short oldCode = 0, newCode = 0;
  } seen;
  survey->SetMatrixCellChangedCB(
      [](const Gridpt&, unsigned short o, unsigned short n, int, CGPM::UPDATEMODE, void* user) {
        auto* s = static_cast<SSeen*>(user);
        ++s->calls;
        s->oldCode = o;
        s->newCode = n;
        return 0;
      },
      &seen);
  bool ok = true;
  diff.Add(Gridpt(1.5, 1.5, -12.0), &ok, CGPM::UPD_OVERWRITE);
  EXPECT_TRUE(ok);
  double d = 0;
  ASSERT_TRUE(survey->GetDepthLocal(1, 1, d));
  EXPECT_NEAR(d, 12.0, 1e-9);
  ASSERT_TRUE(diff.GetDepthLocal(1, 1, d));
  EXPECT_NEAR(d, 2.0, 1e-9);
  EXPECT_EQ(seen.calls, 1);
  // A survey depth whose difference is beyond the grid's coding (+8 > 5): the difference cell
  // no longer shows the old +2.
  diff.Add(Gridpt(1.5, 1.5, -18.0), &ok, CGPM::UPD_OVERWRITE);
  EXPECT_FALSE(ok);
  ASSERT_TRUE(survey->GetDepthLocal(1, 1, d));
  EXPECT_NEAR(d, 18.0, 1e-9);
  EXPECT_FALSE(diff.GetDepthLocal(1, 1, d));
  // Outside, and a polygon fill through the difference update.
  ok = true;
  diff.Update(-0.5, 1, 11.0, &ok, CGPM::UPD_OVERWRITE);
  EXPECT_FALSE(ok);
  const Gridpt square[4] = {Gridpt(2, 2, -11), Gridpt(4, 2, -11), Gridpt(4, 4, -11), Gridpt(2, 4, -11)};
  ok = true;
  diff.Add(square, 4, &ok, CGPM::UPD_OVERWRITE, 0);
  ASSERT_TRUE(diff.GetDepthLocal(3, 3, d));
  EXPECT_NEAR(d, 1.0, 1e-9);
  ASSERT_TRUE(survey->GetDepthLocal(2, 3, d));
  EXPECT_NEAR(d, 11.0, 1e-9);
}

TEST(Difference, CreateInsideAPolygonAndCancel) {
  auto survey = Scratch(10, 10), reference = Scratch(10, 10);
  for (unsigned x = 0; x < 10; ++x)
    for (unsigned y = 0; y < 10; ++y) {
      SetDepth(*survey, x, y, 4.0);
      SetDepth(*reference, x, y, 5.0);
    }
  CDTMdiff diff(*survey, *reference);
  diff.SetMinMaxDepth(-5, 5, 0.01, 0);
  const Gridpt polygon[3] = {Gridpt(0, 0, 0), Gridpt(10, 0, 0), Gridpt(0, 10, 0)};
  ASSERT_TRUE(diff.Create(nullptr, polygon, 3));
  double d = 0;
  EXPECT_TRUE(diff.GetDepthLocal(1, 1, d));
  EXPECT_FALSE(diff.GetDepthLocal(8, 8, d));
  Vyk::Ui::CRecordingUserInterface sink;
  Vyk::Ui::CScopedUserInterface scope(sink);
  sink.CancelAfter(2);
  CDTMdiff stopped(*survey, *reference);
  stopped.SetMinMaxDepth(-5, 5, 0.01, 0);
  EXPECT_FALSE(stopped.Create(nullptr, nullptr, 0));
}

}  // namespace

namespace {

TEST(Difference, BlockRefreshRecomputesAndEmptiesDifferencesThatNoLongerCode) {
  auto survey = Scratch(70, 3), reference = Scratch(70, 3);
  for (unsigned x = 0; x < 70; ++x)
    for (unsigned y = 0; y < 3; ++y) {
      SetDepth(*survey, x, y, 9.0);
      SetDepth(*reference, x, y, 10.0);
    }
  CDTMdiff diff(*survey, *reference);
  diff.SetMinMaxDepth(-5, 5, 0.01, 0);
  ASSERT_TRUE(diff.Create(nullptr, nullptr, 0));
  // The survey changes behind the difference grid's back.
  SetDepth(*survey, 1, 1, 12.0);   // difference +2
  SetDepth(*survey, 2, 1, 18.0);   // difference +8: beyond the coding
  SetDepth(*survey, 66, 1, 12.0);  // in the second block
  diff.UpdateByCell(0, 0);
  double d = 0;
  ASSERT_TRUE(diff.GetDepthLocal(1, 1, d));
  EXPECT_NEAR(d, 2.0, 1e-9);
  EXPECT_FALSE(diff.GetDepthLocal(2, 1, d));
  ASSERT_TRUE(diff.GetDepthLocal(66, 1, d));
  EXPECT_NEAR(d, -1.0, 1e-9);  // another block: not refreshed
  diff.UpdateByCell(1, 0);
  ASSERT_TRUE(diff.GetDepthLocal(66, 1, d));
  EXPECT_NEAR(d, 2.0, 1e-9);
  diff.UpdateByCell(5, 0);  // no such block: nothing
}

}  // namespace
