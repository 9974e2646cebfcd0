// The wizard's logic without windows: size-page arithmetic and finish, the three roads of Finish,
// and the difference page's limits, volumes and report texts.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>

#include "DTMWizardModel.h"
#include "DTMdiff.h"
#include "DTMgeoid.h"
#include "GuideStepLib.h"
#include "TempFolder.h"
#include "UserInterface.h"
#include "XYZfile.h"

using Vyk::Test::CTempFolder;

namespace {
// Smallest and largest X, Y and depth, in that order: an area of 1000 by 1000 with depths over a
// range of 200.
const double kPrescanMin[3] = {0, 0, -100}, kPrescanMax[3] = {1000, 1000, 100};

// A plain grid file of 3 x 2 cells of 2 m, coded 1.5..8 by 0.0001 m, holding the given depths
// (NaN: empty), row 0 first.
void WriteGrid(const std::string& file, const double depths[6]) {
  CDTM grid(file.c_str(), Gridpt(100, 200, 0), 3, 2, 2.0, 2.0, 0.0, 0);
  // The coding comes before the first Update, since the depths are stored as codes within this
  // range.
  grid.SetMinMaxDepth(1.5, 8, 0.0001, 0);
  for (int i = 0; i < 6; ++i) {
    if (std::isnan(depths[i])) continue;
    bool ok = true;
    // Index i runs along the rows, and the added 0.5 aims at the middle of the cell: i = 4 gives
    // column 1, row 1 and the position (1.5, 1.5).
    grid.Update(i % 3 + 0.5, i / 3 + 0.5, depths[i], &ok, CGPM::UPD_OVERWRITE);
    // A failing ASSERT leaves this helper but not the test that called it, which goes on with a
    // partly filled grid.
    ASSERT_TRUE(ok);
  }
}
}  // namespace

// ---- size page ----

TEST(SizePage, DefaultsTakenOverAndFinished) {
  CDTMsizeCalc size;
  size.TakeOver(kPrescanMin, kPrescanMax);
  EXPECT_EQ(size.columns, 1001u);
  EXPECT_EQ(size.rows, 1001u);
  // With centres on the limits, 1001 columns have 1000 steps between them, so the cell is 1000 /
  // 1000 = 1.
  EXPECT_DOUBLE_EQ(size.cellSizeX, 1.0);
  EXPECT_DOUBLE_EQ(size.cellSizeY, 1.0);
  EXPECT_EQ(size.totalCells, 1002001u);
  // Codes 1 to 65,534 are 65,533 steps apart, hence the divisor for the range of 200.
  EXPECT_DOUBLE_EQ(size.interval, 200.0 / 65533);
  CDTMsizeCalc::sGrid g;
  ASSERT_TRUE(size.PrepareFinish(g));
  // The limits are cell centres while the origin is a corner, so it lies half a cell further out:
  // 0 - 0.5 x 1.
  EXPECT_DOUBLE_EQ(g.originE, -0.5);
  EXPECT_DOUBLE_EQ(g.originN, -0.5);
  EXPECT_DOUBLE_EQ(g.rotation, 0.0);
  // The grid's minimum goes one interval below the page's. That gives the typed minimum the code 1
  // and not 0, as the codes further down confirm.
  EXPECT_DOUBLE_EQ(g.minDepth, -100 - 200.0 / 65533);
  EXPECT_DOUBLE_EQ(g.maxDepth, 100);
  // The page's minimum codes to 1 and its maximum to 65,534 in the grid made from it.
  CDTMWizardModel wizard;
  // Selection 0 makes an empty grid, which is enough here because only its depth coder is asked.
  wizard.selection = 0;
  ASSERT_TRUE(wizard.Finish(g, size));
  unsigned short code = 0;
  ASSERT_TRUE(wizard.result->Coder().SetDepth(-100, false, code, nullptr, CGPM::UPD_OVERWRITE));
  EXPECT_EQ(code, 1);
  ASSERT_TRUE(wizard.result->Coder().SetDepth(100, false, code, nullptr, CGPM::UPD_OVERWRITE));
  EXPECT_EQ(code, 65534);
}

// Leaving a field recomputes the one that depends on it. For the extent of 1000 and a cell of 4,
// centres give 1000 / 4 + 1 = 251 columns and corners 250. A rotated grid uses the typed size and
// no extra column: 800 / 4 = 200, although centres is set.
TEST(SizePage, FieldsRecomputeEachOther) {
  struct sCase {
    const char* name;
    int orientation, centres;
    double cell;            // typed cell size X
    unsigned columns;       // expected count after leaving the cell size
    unsigned typedColumns;  // then typed count
    double cellAfter;       // expected cell size after leaving the count
  } cases[] = {
      {"parallel, centres", 1, 1, 4.0, 251, 501, 2.0},
      {"parallel, corners", 1, 0, 4.0, 250, 500, 2.0},
      {"rotated: the total size counts", 0, 1, 4.0, 200, 400, 2.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CDTMsizeCalc size;
    size.maxX = 1000;
    size.sizeX = 800;
    size.orientation = c.orientation;
    size.centres = c.centres;
    size.cellSizeX = c.cell;
    size.LeaveCellSize(0);
    EXPECT_EQ(size.columns, c.columns);
    // Only X was left, so the rows stay at their default of 1001 and the total follows the new
    // column count.
    EXPECT_EQ(size.totalCells, c.columns * 1001u);
    size.columns = c.typedColumns;
    // The way back: 1000 / (501 - 1), 1000 / 500 and 800 / 400 each give a cell of 2.
    size.LeaveCount(0);
    EXPECT_DOUBLE_EQ(size.cellSizeX, c.cellAfter);
  }
  CDTMsizeCalc depth;
  depth.minDepth = -10;
  depth.interval = 0.001;
  depth.LeaveInterval();
  // The interval fixes the far limit: 65,533 steps of 0.001 from -10 reach 55.533. Typing that
  // maximum then has to give the interval back, apart from rounding.
  EXPECT_DOUBLE_EQ(depth.maxDepth, 65.533 - 10);
  depth.maxDepth = 55.533;
  depth.LeaveMaxDepth();
  EXPECT_NEAR(depth.interval, 0.001, 1e-12);
}

// Values that would divide by zero or overflow the count keep what the page had.
TEST(SizePage, DegenerateInputsKeepThePreviousValue) {
  CDTMsizeCalc size;
  // With centres the cell size is the extent divided by columns - 1, which is zero here.
  size.columns = 1;
  size.LeaveCount(0);
  EXPECT_DOUBLE_EQ(size.cellSizeX, 1.0) << "one column with centres";
  // The prescan limits are taken over while the count may still be degenerate, and the cell size
  // must come out finite all the same.
  size.TakeOver(kPrescanMin, kPrescanMax);
  EXPECT_DOUBLE_EQ(size.cellSizeX, 1.0);
  EXPECT_TRUE(std::isfinite(size.cellSizeX));
  size.columns = 1001;
  // 1000 / 1e-9 is about 1e12 columns, far above the 4,294,967,295 an unsigned 32-bit count can
  // hold.
  size.cellSizeX = 1e-9;
  size.LeaveCellSize(0);
  EXPECT_EQ(size.columns, 1001u) << "a count beyond 32 bits";
  CDTMsizeCalc::sGrid g;
  // Infinity and NaN are tried as well because a plain test for zero or below lets both through.
  for (double bad : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
    SCOPED_TRACE(bad);
    size.cellSizeX = bad;
    EXPECT_FALSE(size.PrepareFinish(g));
  }
  // A valid cell size again, so that the refusal below can come from the depths alone: equal
  // limits leave no range to code.
  size.cellSizeX = 1;
  size.maxDepth = size.minDepth;
  EXPECT_FALSE(size.PrepareFinish(g));
}

TEST(SizePage, FinishSwapsLimitsAndTurnsTheAngle) {
  CDTMsizeCalc size;
  size.centres = 0;
  size.orientation = 0;
  size.gridAngle = 30;
  size.minDepth = 10;
  size.maxDepth = -10;
  // The maximum is left while it lies below the minimum, so the page works with a reversed range
  // until PrepareFinish puts it in order.
  size.LeaveMaxDepth();
  CDTMsizeCalc::sGrid g;
  ASSERT_TRUE(size.PrepareFinish(g));
  // The page's angle and the grid's rotation run in opposite directions; CopyFromExisting turns
  // the sign back.
  EXPECT_DOUBLE_EQ(g.rotation, -30);
  EXPECT_GT(g.interval, 0);
  EXPECT_DOUBLE_EQ(g.maxDepth, 10);
  // The swap comes before the step down by one interval, so the extra code lies below the smaller
  // limit, -10, and not below the typed minimum of 10.
  EXPECT_DOUBLE_EQ(g.minDepth, -10 - g.interval);
  size.orientation = 1;  // parallel ignores the typed angle
  ASSERT_TRUE(size.PrepareFinish(g));
  EXPECT_DOUBLE_EQ(g.rotation, 0);
}

TEST(SizePage, CopyFromExisting) {
  Vyk::Ui::CRecordingUserInterface sink;
  Vyk::Ui::CScopedUserInterface scope(sink);
  CTempFolder folder;
  const std::string good = folder.File("made.mtr"), bad = folder.File("corrupt.mtr");
  {
    // The grid lives in a block of its own, so it is destroyed before the page opens the same
    // file.
    CDTM grid(good.c_str(), Gridpt(10, 20, 0), 30, 40, 2.0, 3.0, 25.0, 0);
    // The minimum is written as PrepareFinish would give it, one interval of 0.01 below the typed
    // -5; copying has to add that interval again.
    grid.SetMinMaxDepth(-5 - 0.01, 50, 0.01, 1);
  }
  { std::ofstream(bad, std::ios::binary) << std::string(40, 'x'); }
  CDTMsizeCalc size;
  const std::string failure = size.CopyFromExisting(bad.c_str());
  // `rfind` with position 0 can match at the start only, so this tests for a prefix. The rest of
  // the text names the file.
  EXPECT_EQ(failure.rfind("Failed to open DTM due to: ", 0), 0u) << failure;
  EXPECT_NE(failure.find("corrupt.mtr"), std::string::npos) << failure;
  EXPECT_EQ(size.columns, 1001u) << "values kept";
  EXPECT_DOUBLE_EQ(size.cellSizeX, 1.0);
  ASSERT_EQ(size.CopyFromExisting(good.c_str()), "");
  EXPECT_EQ(size.columns, 30u);
  EXPECT_EQ(size.rows, 40u);
  // The grid's rotation of 25 becomes a typed angle of -25, so finishing the page unchanged gives
  // 25 again.
  EXPECT_DOUBLE_EQ(size.gridAngle, -25.0);
  EXPECT_DOUBLE_EQ(size.minX, 10);
  // 40 rows of 3 m above the origin at 20 give 140. Counting whole cells from the corner fits the
  // centres value of 0 expected below.
  EXPECT_DOUBLE_EQ(size.maxY, 20 + 120);
  EXPECT_NEAR(size.minDepth, -5, 1e-12) << "the limit typed when it was made";
  EXPECT_EQ(size.orientation, 0);
  EXPECT_EQ(size.centres, 0);
}

TEST(Prescan, CorrectedRangeKeepsTheSmallerFirst) {
  const struct {
    const char* name;
    double fileMin, fileMax, factor, offset, min, max;
  } cases[] = {{"plain", -100, 100, 1, 0, -100, 100},
               {"factor -1 swaps", -100, 50, -1, 0, -50, 100},
               {"factor -2, offset 10 on 0..100", 0, 100, -2, 10, -190, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    double mn = 0, mx = 0;
    // The factor is applied before the offset: 100 x -2 + 10 = -190 and 0 x -2 + 10 = 10. A
    // negative factor turns the range round, so the results have to be sorted.
    CorrectedRange(c.fileMin, c.fileMax, c.factor, c.offset, mn, mx);
    EXPECT_DOUBLE_EQ(mn, c.min);
    EXPECT_DOUBLE_EQ(mx, c.max);
  }
}

// ---- Finish ----

TEST(WizardFinish, EmptyAndGeoidRoadsAndThePalette) {
  for (bool geoid : {false, true}) {
    SCOPED_TRACE(geoid ? "geoid" : "plain");
    CDTMsizeCalc size;
    size.TakeOver(kPrescanMin, kPrescanMax);
    // 11 columns and rows with centres give cells of 1000 / 10 = 100, which keeps the grid small.
    // Both counts have to be left before PrepareFinish so that the cell sizes follow.
    size.columns = size.rows = 11;
    size.LeaveCount(0);
    size.LeaveCount(1);
    CDTMsizeCalc::sGrid g;
    ASSERT_TRUE(size.PrepareFinish(g));
    CDTMWizardModel wizard;
    wizard.selection = 0;
    wizard.geoidModel = geoid;
    ASSERT_TRUE(wizard.Finish(g, size));
    // The flag decides the class of the grid, and the cast is non-null for the geoid class alone.
    EXPECT_EQ(dynamic_cast<CDTMgeoid*>(wizard.result.get()) != nullptr, geoid);
    EXPECT_EQ(wizard.fileName, "C:\\FilenameNotUsed");
    ASSERT_NE(wizard.palette, nullptr);
    // The grid points to the wizard's own palette object and not to a copy, so the palette has to
    // stay alive as long as the grid uses it.
    EXPECT_EQ(wizard.result->GetPalette(), wizard.palette.get());
    const auto& colours = wizard.palette->GetDepthColorList();
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_EQ(colours[0].colour, 0x0000FFu);
    EXPECT_EQ(colours[1].colour, 0xFF00FFu);
    // The palette spans the grid's limits, so its lower end is the minimum already moved down by
    // one interval.
    EXPECT_DOUBLE_EQ(colours[0].depth, g.minDepth);
    EXPECT_DOUBLE_EQ(colours[1].depth, g.maxDepth);
  }
}

TEST(WizardFinish, XyzRoadFillsWithCorrections) {
  CTempFolder folder;
  const std::string xyz = folder.File("points.xyz");
  { std::ofstream(xyz) << "1 1 -5\n3 1 -6\n"; }
  CDTMsizeCalc size;
  // With corners, 10 columns over 10 m make cells of 1 m, so a point's coordinates without their
  // fraction are its cell.
  size.centres = 0;
  size.minX = size.minY = 0;
  size.maxX = size.maxY = 10;
  size.columns = size.rows = 10;
  size.LeaveCount(0);
  size.LeaveCount(1);
  size.minDepth = -100;
  size.maxDepth = 100;
  size.LeaveMaxDepth();
  CDTMsizeCalc::sGrid g;
  ASSERT_TRUE(size.PrepareFinish(g));
  CDTMWizardModel wizard;
  // Selection 2 fills the new grid from the XYZ file, with the wizard's factors and offsets
  // applied to the points.
  wizard.selection = 2;
  wizard.xyzPath = xyz;
  wizard.xyzFile = std::make_unique<CXYZfile>(xyz.c_str());
  wizard.factorE = wizard.factorN = wizard.factorDepth = 1;
  wizard.offsetE = 2;
  ASSERT_TRUE(wizard.Finish(g, size));
  double depth = 0;
  ASSERT_TRUE(wizard.result->GetDepthLocal(3, 1, depth)) << "E 1 + offset 2";
  // Heights in the file count upwards, so the z of -5 is stored as the depth 5.
  EXPECT_NEAR(depth, 5, 0.01);
  EXPECT_TRUE(wizard.result->GetDepthLocal(5, 1, depth));
  // The first point's cell without the offset has to be empty; the offset moves points and does
  // not copy them.
  EXPECT_FALSE(wizard.result->GetDepthLocal(1, 1, depth));
  // A file gone between prescan and finish: no grid.
  wizard.xyzPath = folder.File("gone.xyz");
  EXPECT_FALSE(wizard.Finish(g, size));
  // The grid of the successful Finish above must not remain, or the caller could take it for the
  // result of the failed one.
  EXPECT_EQ(wizard.result, nullptr);
}

// ---- difference page ----

TEST(DiffPage, LimitsRoundOutwardsToMillimetres) {
  // The minimum goes down to a whole millimetre, -2.6544 to -2.655, and one already whole stays.
  // The maximum moves up to the next millimetre even when it is whole, 2.0 to 2.001, so the
  // largest difference lies below the upper limit.
  const struct {
    const char* name;
    double min, max, outMin, outMax;
  } cases[] = {
      {"reference 5 over 2.3456..7.8912", 2.3456 - 5, 7.8912 - 5, -2.655, 2.892},
      {"negative minimum floored", -1.2345, 0.5, -1.235, 0.501},
      {"whole millimetres", -1.0, 2.0, -1.0, 2.001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    double mn = 0, mx = 0;
    CDTMdiffCalc::RoundLimits(c.min, c.max, mn, mx);
    EXPECT_DOUBLE_EQ(mn, c.outMin);
    EXPECT_DOUBLE_EQ(mx, c.outMax);
    EXPECT_LE(mn, c.min);
    EXPECT_GE(mx, c.max);
  }
}

TEST(DiffPage, EvaluateAgainstADepthAndAGrid) {
  CTempFolder folder;
  const std::string secondary = folder.File("survey.mtr"), reference = folder.File("reference.mtr");
  const double nan = std::nan("");
  const double s[6] = {2.3456, 7.8912, 4, nan, 5, 6};
  const double r[6] = {3, 3, 3, 3, 3, 3};
  WriteGrid(secondary, s);
  WriteGrid(reference, r);
  CDTMdiffCalc page;
  std::string message;
  page.secondaryPath = secondary;
  // Kind 1 compares with the fixed depth and kind 0 with the reference grid.
  page.referenceKind = 1;
  page.referenceDepth = 5;
  ASSERT_TRUE(page.Evaluate(message)) << message;
  // The difference is secondary minus reference: 2.3456 - 5 = -2.6544, rounded outwards. The empty
  // cell of the survey takes no part in the limits.
  EXPECT_DOUBLE_EQ(page.minDiff, -2.655);
  EXPECT_DOUBLE_EQ(page.maxDiff, 2.892);
  page.referenceKind = 0;
  page.referencePath = reference;
  ASSERT_TRUE(page.Evaluate(message)) << message;
  // Against the grid of 3 the same depths give -0.6544 and 4.8912 before rounding.
  EXPECT_DOUBLE_EQ(page.minDiff, -0.655);
  EXPECT_DOUBLE_EQ(page.maxDiff, 4.892);
  page.referencePath = folder.File("missing.mtr");
  EXPECT_FALSE(page.InputsValid());
  EXPECT_FALSE(page.Evaluate(message));
}

// The most negative difference keeps a code of its own in the difference grid.
TEST(DiffPage, FinishCodesTheWholeRangeAndHandsOverAGrid) {
  CTempFolder folder;
  const std::string secondary = folder.File("survey.mtr"), reference = folder.File("reference.mtr");
  const double s[6] = {2.3456, 7.8912, 4, 4, 5, 6};
  const double r[6] = {5, 5, 5, 5, 5, 5};
  WriteGrid(secondary, s);
  WriteGrid(reference, r);
  CDTMdiffCalc page;
  std::string message;
  page.secondaryPath = secondary;
  page.referencePath = reference;
  ASSERT_TRUE(page.Evaluate(message));
  ASSERT_TRUE(page.Finish(message)) << message;
  ASSERT_NE(page.result, nullptr);
  for (unsigned long x = 0; x < 3; ++x)
    for (unsigned long y = 0; y < 2; ++y) {
      SCOPED_TRACE(::testing::Message() << x << "," << y);
      double d = 0;
      ASSERT_TRUE(page.result->GetDepthLocal(x, y, d));
      // Row y starts at index y * 3, the order WriteGrid used. The smallest difference, -2.6544 in
      // cell 0,0, must be readable too and not fall on the code of an empty cell.
      EXPECT_NEAR(d, s[y * 3 + x] - 5, 0.001);
    }
  // Above the reference means a smaller depth than 5: the cells with 2.3456, 4 and 4, each 2 x 2 =
  // 4 square metres, give 4.6544 x 4 = 18.6176. The cell with 5 adds to neither volume.
  EXPECT_NEAR(page.volumeAbove, (5 - 2.3456 + 1 + 1) * 4, 0.01);
  EXPECT_NEAR(page.volumeBelow, (7.8912 - 5 + 1) * 4, 0.01);
  EXPECT_EQ(page.columns, 3u);
  const auto tokens = page.ReportTokens();
  ASSERT_EQ(tokens.size(), 16u) << "no polygon token without a polygon";
  EXPECT_EQ(tokens[4].first, "MoxNOCX");
  EXPECT_EQ(tokens[4].second, "3");
  EXPECT_EQ(tokens[8].first, "MoxC1X");
  // Corner 1 is the origin's easting as given to WriteGrid, shown with two decimals.
  EXPECT_EQ(tokens[8].second, "100.00");
}

TEST(DiffPage, PolygonRowsFallbackTextAndPaths) {
  CDTMdiffCalc page;
  // The last point only closes the polygon, so the table has two rows for three points.
  page.polygon = {Gridpt(1, 2, 0), Gridpt(3.456, 4, 0), Gridpt(1, 2, 0)};
  page.volumeAbove = 1.5;
  page.volumeBelow = 0.25;
  page.referencePath = "a<b>&\"c\".mtr";
  const std::string row =
      "<TR><TD width=\"10%\" valign=\"top\" align=right><B>Point %d</B></TD><TD width=\"20%\" valign=\"top\" "
      "align=center>%s</TD><TD width=\"20%\" valign=\"top\" align=center>%s</TD></TR>";
  auto Row = [&](int i, const char* e, const char* n) {
    std::string r = row;
    // Each replacement uses up the first placeholder still left, so the second %s receives the
    // northing. The template was copied first and stays whole for the next row.
    r.replace(r.find("%d"), 2, std::to_string(i));
    r.replace(r.find("%s"), 2, e);
    r.replace(r.find("%s"), 2, n);
    return r;
  };
  const std::string expected =
      "<H3><U>Bounding Polygon</U></H3><TABLE border=\"2\" width=\"50%\" cellspacing=\"0\" cellpadding=\"0\"><TR><TD "
      "width=\"10%\" valign=\"top\" align=center></TD><TD width=\"20%\" valign=\"top\" align=center>Easting</TD><TD "
      "width=\"20%\" valign=\"top\" align=center>Northing</TD></TR>" +
      Row(1, "1.00", "2.00") + Row(2, "3.46", "4.00") + "</TABLE><BR>";
  EXPECT_EQ(page.PolygonTable(), expected);
  EXPECT_EQ(page.FallbackText(),
            "Volumes inside polygon:\nabove reference     1.500 m\xC2\xB3, below reference     0.250 m\xC2\xB3");
  const auto tokens = page.ReportTokens();
  EXPECT_EQ(tokens[2].second, "a<b>&\"c\".mtr") << "the report dialog escapes the texts";
  EXPECT_EQ(tokens.back().first, "MoxPOLY");
  page.polygon.clear();
  // Without a polygon the volumes cover the whole grid, and the heading of the message says so.
  EXPECT_EQ(page.FallbackText().rfind("Volumes over entire area:\n", 0), 0u);
}
