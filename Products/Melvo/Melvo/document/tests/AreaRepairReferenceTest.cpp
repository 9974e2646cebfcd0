// Area repair against a brute-force reference: on a random survey, every sounding's new height
// equals, to the bit, the one formed by walking every cell of its whole window in row order, for
// every weighting method, with and without density weighting, and for radii of the three rows
// of the cell table (up to the half-window of 75 cells).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "AreaRepair.h"
#include "TempFolder.h"
#include "ZLD.h"
#include "ZLDIterator.h"

using namespace Vyk;
using namespace VYK::ZLD2;

namespace {

struct sInput {
  double x, y, z;
  int32_t flags;
};

// A survey of uneven density: a dense patch, a sparse rest, a few rejected soundings, and
// several soundings sharing cells.
std::vector<sInput> RandomSurvey() {
  // The fixed seed repeats the same survey from run to run. The order of the draws below (x, y,
  // flag, height noise) is part of it: swapping two of them gives other soundings.
  std::mt19937 random(20261218);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<sInput> out;
  for (int k = 0; k < 3000; ++k) {
    // The first 1500 soundings fall on 12 x 10 m, about 12.5 per square metre; the other 1500
    // spread over 60 x 60 m, about 0.4, so cell counts differ widely and density weighting
    // matters.
    const bool dense = k < 1500;
    const double x = dense ? 20.0 + 12.0 * unit(random) : 60.0 * unit(random);
    const double y = dense ? 22.0 + 10.0 * unit(random) : 60.0 * unit(random);
    const int32_t flags = unit(random) < 0.05 ? 1 : 0;
    out.push_back({x, y, -20.0 + 5.0 * std::sin(x / 7.0) + 3.0 * unit(random), flags});
  }
  return out;
}

// One survey in a folder of its own. The folder is declared before the model, so it is destroyed
// after it.
struct sModel {
  Vyk::Test::CTempFolder folder{"arearepairref"};
  CZLD model;
  explicit sModel(const std::vector<sInput>& soundings) {
    // EXPECT, because gtest's ASSERT macros return from the function, which a constructor does not
    // allow.
    EXPECT_TRUE(model.Create(folder.File("survey.zld")));
    for (const sInput& s : soundings) EXPECT_TRUE(model.AddSounding(s.x, s.y, s.z, s.flags));
    EXPECT_TRUE(model.EndImport());
  }
  std::vector<SZLDSounding> All() {
    std::vector<SZLDSounding> out;
    CZLDIterator it(model);
    SZLDSounding s;
    for (bool more = it.First(s); more; more = it.Next(s)) out.push_back(s);
    return out;
  }
};

// No edge runs along an axis, so the area differs from its extents: soundings between the two feed
// the cells but must keep their own heights.
CRealPolygon Pentagon() {
  CRealPolygon area;
  for (const auto& [x, y] : {std::pair{18.0, 16.0}, {41.0, 19.0}, {44.0, 37.0}, {29.0, 44.5}, {15.5, 33.0}})
    area.AddPoint(x, y);
  return area;
}

// The repair as its definition reads: cells summed in the order the soundings of the grown
// rectangle come, then for every sounding of the area the whole window of (2n + 1)^2 cells,
// row by row.
void ReferenceRepair(CZLD& model, const CRealPolygon& area, double r, int method, int accuracy, bool density,
                     int64_t expectColumns, int64_t expectRows) {
  double c = 0;
  int n = 0;
  // Cell size and half-window come from the class under test, so this reference checks what is
  // done with them, not the values themselves.
  CAreaRepair::CellGeometry(r, accuracy, c, n);
  double minX, minY, maxX, maxY;
  ASSERT_TRUE(area.GetExtents(minX, minY, maxX, maxY));
  CRealRectPosUp grown(minX - r, maxY + r, maxX + r, minY - r);
  grown.Normalize();
  const double left = grown.x1, bottom = grown.y2;
  // The added 1 covers the last, partly filled column. With r = 30 and cells of 0.4 m the width is
  // 28.5 + 60 = 88.5 m, and trunc(1 + 221.25) gives 222 columns, or 88.8 m.
  const int64_t cols = static_cast<int64_t>(std::trunc(1.0 + grown.Width() / c));
  const int64_t rows = static_cast<int64_t>(std::trunc(1.0 + grown.Height() / c));
  ASSERT_EQ(cols, expectColumns);
  ASSERT_EQ(rows, expectRows);
  std::vector<double> sum(static_cast<std::size_t>(cols * rows), 0.0);
  std::vector<int32_t> count(sum.size(), 0);
  {
    CZLDIterator it(model);
    // The rectangle reaches to the end of the last whole cell, not just to the grown extents, so
    // the outer cells get all their soundings.
    it.SetRectangle(CRealRectPosUp(left, bottom + rows * c, left + cols * c, bottom), false);
    SZLDSounding s;
    for (bool more = it.First(s); more; more = it.Next(s)) {
      if (s.flags & 1) continue;
      const double xi = std::trunc((s.x - left) / c), yj = std::trunc((s.y - bottom) / c);
      // The range is tested on the doubles, before the casts to integers below.
      if (!(xi >= 0 && xi < cols && yj >= 0 && yj < rows)) continue;
      const std::size_t at = static_cast<std::size_t>(static_cast<int64_t>(yj) * cols + static_cast<int64_t>(xi));
      // Floating-point sums depend on their order, so heights must be added as the iterator
      // delivers them for the results to agree to the bit.
      sum[at] = count[at] == 0 ? s.height : sum[at] + s.height;
      ++count[at];
    }
  }
  // The targets are gathered before the first height is written, so no iterator is open on the
  // model while it changes. The sums are complete by then too, so a repaired height never feeds
  // another.
  std::vector<SZLDSounding> targets;
  {
    CZLDIterator it(model);
    it.SetPolygon(area, false);
    SZLDSounding s;
    for (bool more = it.First(s); more; more = it.Next(s)) targets.push_back(s);
  }
  for (const SZLDSounding& s : targets) {
    if (s.flags & 1) continue;
    const double xn = (s.x - left) / c, yn = (s.y - bottom) / c;
    const int64_t i0 = static_cast<int64_t>(std::trunc(xn)), j0 = static_cast<int64_t>(std::trunc(yn));
    double W = 0.0, S = 0.0;
    for (int64_t j = j0 - n; j <= j0 + n; ++j) {
      for (int64_t i = i0 - n; i <= i0 + n; ++i) {
        const double dx = i + 0.5 - xn, dy = j + 0.5 - yn;
        const double d = c * std::sqrt(dx * dx + dy * dy);
        // The distance runs to the cell's centre, and a centre at exactly r still counts.
        if (d > r || i < 0 || j < 0 || i >= cols || j >= rows) continue;
        const std::size_t at = static_cast<std::size_t>(j * cols + i);
        if (count[at] == 0) continue;
        // With density a cell weighs as much as its soundings, otherwise its mean counts once. For
        // method 0, cells holding {1} and {3, 3, 3} give (1 + 9) / 4 = 2.5 with density and (1 +
        // 3) / 2 = 2 without.
        const double w = density ? count[at] : 1.0;
        const double v = density ? sum[at] : sum[at] / count[at];
        // Method 1 favours near cells: for r = 5 the factor falls from 51 at distance 0 to about
        // 9.3 at 5 m. Method 2 favours far ones, rising from 1 to 11 at the radius. Other numbers
        // weigh all cells alike.
        const double f = method == 1 ? 10.0 * r / (d + 1.0) + 1.0 : method == 2 ? 10.0 * d / r + 1.0 : 1.0;
        W += f * w;
        S += f * v;
      }
    }
    // A cell with data adds at least 1, so W is either 0 or at least 1; the test keeps a sounding
    // without data around it from a division by zero.
    if (W > 0.9) {
      ASSERT_TRUE(model.SetFlagsAndHeight(s.sectionId, s.index, s.flags, S / W));
    }
  }
}

struct sRepairCase {
  std::string name;
  double radius;
  int accuracy, method;
  bool density;
};
// gtest finds this by its name and prints the case's name in place of the raw bytes.
void PrintTo(const sRepairCase& c, std::ostream* out) { *out << c.name; }

class AreaRepairReference : public ::testing::TestWithParam<sRepairCase> {};

TEST_P(AreaRepairReference, SameHeightsAsTheWholeWindow) {
  const sRepairCase& c = GetParam();
  const std::vector<sInput> input = RandomSurvey();
  const CRealPolygon area = Pentagon();
  sModel repaired(input), reference(input);

  CAreaRepair repair(repaired.model);
  ASSERT_TRUE(repair.Setup(c.radius, c.method, c.accuracy, c.density));
  repair.SetArea(area);
  ASSERT_TRUE(repair.Run()) << repair.GetLastError();
  // Runs after the repair because it takes the repair's columns and rows, which it only compares
  // with its own.
  ReferenceRepair(reference.model, area, c.radius, c.method, c.accuracy, c.density, repair.GetColumns(),
                  repair.GetRows());

  const std::vector<SZLDSounding> got = repaired.All(), want = reference.All();
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < got.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "sounding at " << want[k].x << ", " << want[k].y);
    ASSERT_EQ(got[k].sectionId, want[k].sectionId);
    ASSERT_EQ(got[k].index, want[k].index);
    // Exact equality on purpose: a tolerance would hide a change in the order of summing.
    EXPECT_EQ(got[k].height, want[k].height);
    EXPECT_EQ(got[k].flags, want[k].flags);
  }
  // Guards against both sides agreeing because nothing was repaired; the dense patch lies wholly
  // inside the pentagon.
  EXPECT_GT(repair.GetRepairedCount(), 500);
}

// Radius 30 at accuracy 4 is the heaviest case, with 151 x 151 = 22801 cells visited per sounding.
// Method 7 checks that an unknown number acts as the plain average.
INSTANTIATE_TEST_SUITE_P(
    Cases, AreaRepairReference,
    ::testing::Values(sRepairCase{"Radius0_8Average", 0.8, 2, 0, false},
                      sRepairCase{"Radius5NearDensity", 5.0, 4, 1, true},
                      sRepairCase{"Radius12Far", 12.0, 1, 2, false},
                      sRepairCase{"Radius20AverageDensity", 20.0, 3, 0, true},
                      sRepairCase{"Radius30Accuracy4Average", 30.0, 4, 0, false},
                      sRepairCase{"Radius30Accuracy4FarDensity", 30.0, 4, 2, true},
                      sRepairCase{"Radius35NearAccuracy2", 35.0, 2, 1, false},
                      sRepairCase{"Radius9_9UnknownMethodAsAverage", 9.9, 0, 7, false}),
    [](const ::testing::TestParamInfo<sRepairCase>& info) { return info.param.name; });

}  // namespace
