// The elimination in the manner of DGEFA/DGESL: pivot order, factors, solution and zero pivots.
#include "SystemLinearEquation.h"

#include <gtest/gtest.h>

#include <vector>

using Vyk::Vestobrin::CSystemLinearEquation;

namespace {

// A system whose matrix the test supplies (row by row); Solve(n) solves order n + 3.
class CGivenSystem : public CSystemLinearEquation {
public:
  int Build(int, double) override { return 0; }
  void Set(const std::vector<std::vector<double>>& rows, const std::vector<double>& b) {
    const int n = static_cast<int>(rows.size());
    ASSERT_EQ(Reserve(n), 0);
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) Matrix()[j * n + i] = rows[i][j];
      RightHandSide()[i] = b[i];
    }
  }
};

}  // namespace

// Hand-worked factorisation of
//   | 1 2 1 |
//   | 4 2 0 |
//   | 2 8 4 |
// Column 0 pivots on row 1 (4 > 2 > 1); the multipliers are -1/4 and -1/2. Column 1 then holds
// 1.5 and 7 below the diagonal and pivots on row 2; its multiplier is -1.5/7. A solver without
// pivoting would divide by 1 first and give other factors.
TEST(Solver, FactorsFollowTheDgefaPivotOrder) {
  CGivenSystem s;
  s.Set({{1, 2, 1}, {4, 2, 0}, {2, 8, 4}}, {8, 8, 30});  // b = A (1, 2, 3)
  std::vector<double> a(s.Matrix(), s.Matrix() + 9);
  std::vector<int> pivots(3);
  ASSERT_EQ(CSystemLinearEquation::Factor(a.data(), 3, pivots.data()), 0);
  EXPECT_EQ(pivots, (std::vector<int>{1, 2, 2}));
  const std::vector<double> expected = {
      4.0, -0.25, -0.5,            // column 0: pivot, multipliers
      2.0, 7.0, -1.5 / 7.0,        // column 1
      0.0, 4.0, 1.0 - 6.0 / 7.0};  // column 2: U(0,2), U(1,2), U(2,2) = 1 - 4 * 1.5 / 7
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(a[i], expected[i], 1e-15) << "element " << i;

  ASSERT_EQ(s.Solve(0), 0);
  EXPECT_NEAR(s.RightHandSide()[0], 1.0, 1e-14);
  EXPECT_NEAR(s.RightHandSide()[1], 2.0, 1e-14);
  EXPECT_NEAR(s.RightHandSide()[2], 3.0, 1e-14);
}

// Equal magnitudes: the first one found is the pivot (no swap for a tie with the diagonal).
TEST(Solver, TiesPivotOnTheFirstRow) {
  std::vector<double> a = {-2, 2, 1, /*col1*/ 1, 3, 1, /*col2*/ 0, 1, 5};  // column by column
  std::vector<int> pivots(3);
  ASSERT_EQ(CSystemLinearEquation::Factor(a.data(), 3, pivots.data()), 0);
  EXPECT_EQ(pivots[0], 0);
}

// A zero pivot is noted (as the 1-based column of the last one) and its column skipped; the
// elimination goes on, and Solve fails. Worked by hand:
//   zero column: column 0 pivots on 5 (row 2); column 1 stays zero, so pivot 2 is zero; column 2
//     becomes 6, 4 - 6 * 0.6 = 0.4, 2 - 6 * 0.2 = 0.8, and the last pivot 0.8 is not zero: 2.
//   dependent rows: column 0 pivots on 2 (row 1); below it column 1 holds 0 and -1, pivots on -1;
//     column 2 then holds -2 over 0 - 2 * 0 = 0 on the diagonal: 3.
TEST(Solver, ZeroPivotFails) {
  struct sCase {
    const char* name;
    std::vector<std::vector<double>> rows;
    int zeroColumn;
  };
  const std::vector<sCase> cases = {
      {"zero column", {{1, 0, 2}, {3, 0, 4}, {5, 0, 6}}, 2},
      {"dependent rows", {{1, 2, 3}, {2, 4, 6}, {1, 1, 1}}, 3},
      {"zero last pivot", {{2, 0, 0}, {0, 3, 0}, {0, 0, 0}}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CGivenSystem s;
    s.Set(c.rows, {1, 2, 3});
    std::vector<double> a(s.Matrix(), s.Matrix() + 9);
    std::vector<int> pivots(3);
    EXPECT_EQ(CSystemLinearEquation::Factor(a.data(), 3, pivots.data()), c.zeroColumn);
    EXPECT_EQ(s.Solve(0), -1);
  }
  // The zero column's factors: column 2 was still eliminated past the zero pivot.
  CGivenSystem s;
  s.Set(cases[0].rows, {1, 2, 3});
  std::vector<double> a(s.Matrix(), s.Matrix() + 9);
  std::vector<int> pivots(3);
  CSystemLinearEquation::Factor(a.data(), 3, pivots.data());
  EXPECT_EQ(pivots, (std::vector<int>{2, 1, 2}));
  EXPECT_NEAR(a[6], 6.0, 1e-15);
  EXPECT_NEAR(a[7], 0.4, 1e-15);
  EXPECT_NEAR(a[8], 0.8, 1e-15);
}

TEST(Solver, ReserveGrowsOnly) {
  CGivenSystem s;
  ASSERT_EQ(s.Reserve(10), 0);
  double* before = s.Matrix();
  ASSERT_EQ(s.Reserve(4), 0);
  EXPECT_EQ(s.Matrix(), before);
  EXPECT_EQ(s.Capacity(), 10);
  ASSERT_EQ(s.Reserve(12), 0);
  EXPECT_EQ(s.Capacity(), 12);
  s.Free();
  EXPECT_EQ(s.Capacity(), 0);
  EXPECT_EQ(s.Matrix(), nullptr);
}
