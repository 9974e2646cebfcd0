// The total propagated error models: stored body, budget conversions, input checks, the two
// formulas on soundings worked by hand, rotation, names and the 95 % scaling.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Archive.h"
#include "TotalPropagatedError.h"

using Vyk::CTotalPropagatedError;

namespace {

constexpr double kDeg = 0.017453292519943295;

std::vector<uint8_t> Le(const void* p, std::size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  return std::vector<uint8_t>(b, b + n);
}
void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& more) { out.insert(out.end(), more.begin(), more.end()); }
template <class T>
void Put(std::vector<uint8_t>& out, T v) {
  Append(out, Le(&v, sizeof v));
}

// Budget of the worked soundings, in user units (degrees, metres, ...).
void SetWorkedBudget(CTotalPropagatedError& e) {
  const std::pair<int, double> entries[] = {{1, 2.0},  {2, 30.0},  {3, 0.05},  {4, 0.02},  {5, 0.1},  {6, 0.2},
                                            {9, 0.1},  {10, 0.05}, {12, 0.02}, {15, 0.03}, {17, 0.04}};
  for (auto [i, v] : entries) e.SetBudgetEntry(i, v);
}

void SetInput(CTotalPropagatedError& e, double sv, double sh, double sv0, double rollDeg, double pitchDeg,
              double headingDeg) {
  e.SetTpuInputEntry(1, sv);
  e.SetTpuInputEntry(2, sh);
  e.SetTpuInputEntry(3, sv0);
  e.SetMountAngles(rollDeg, pitchDeg, headingDeg);
}

}  // namespace

TEST(TotalPropagatedError, StoredBodyByteForByte) {
  CTotalPropagatedError e;
  ASSERT_TRUE(e.SetModel(2));
  e.SetBudgetEntry(1, 2.0);    // 2 degrees in radians
  e.SetBudgetEntry(3, 0.5);    // squared: 0.25
  e.SetBudgetEntry(17, 0.1);   // squared
  std::vector<uint8_t> expected;
  Put<uint8_t>(expected, 1);
  Put<int32_t>(expected, 2);
  Put<int32_t>(expected, 18);
  Put<int32_t>(expected, 7);
  std::vector<double> budget(18, 0.0);
  budget[1] = 2.0 * kDeg;
  budget[3] = 0.25;
  budget[17] = 0.1 * 0.1;
  for (double v : budget) Put<double>(expected, v);
  ASSERT_EQ(expected.size(), 1u + 12u + 144u);

  std::vector<uint8_t> out;
  Vyk::ByteVectorArchive w(out);
  e.Save(w, 5);  // every form writes the same
  EXPECT_EQ(out, expected);

  CTotalPropagatedError back;
  Vyk::ByteVectorArchive r(static_cast<const std::vector<uint8_t>&>(expected));
  back.Load(r);
  EXPECT_EQ(r.Remaining(), 0u);
  EXPECT_EQ(back.GetModel(), 2);
  EXPECT_DOUBLE_EQ(back.GetBudgetEntry(1), 2.0);
  EXPECT_DOUBLE_EQ(back.GetBudgetEntry(3), 0.5);
  EXPECT_EQ(back.GetInternalBudgetEntry(17), 0.1 * 0.1);
}

TEST(TotalPropagatedError, RefusesOtherVersionsSizesAndTruncations) {
  auto body = [](uint8_t version, int32_t budgetSize, int32_t inputSize, int doubles) {
    std::vector<uint8_t> b;
    Put<uint8_t>(b, version);
    Put<int32_t>(b, 1);
    Put<int32_t>(b, budgetSize);
    Put<int32_t>(b, inputSize);
    for (int i = 0; i < doubles; ++i) Put<double>(b, 1.0 + i);
    return b;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"version 2", body(2, 18, 7, 18)},
      {"budget size 19 would run past the budget", body(1, 19, 7, 19)},
      {"budget size 17", body(1, 17, 7, 17)},
      {"negative budget size", body(1, -1, 7, 0)},
      {"input size 6", body(1, 18, 6, 18)},
      {"budget cut short", body(1, 18, 7, 17)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTotalPropagatedError e;
    e.SetModel(3);
    e.SetBudgetEntry(4, 2.0);
    Vyk::ByteVectorArchive r(static_cast<const std::vector<uint8_t>&>(c.bytes));
    try {
      e.Load(r);
      ADD_FAILURE() << "accepted";
    } catch (const Vyk::IArchiveException& x) {
      EXPECT_EQ(x.code(), 7);
      if (std::string(c.what) != "budget cut short") {
        EXPECT_STREQ(x.what(), "Vyk archive exception: CTotalPropagatedError - code: \"7\"");
      }
    }
    EXPECT_EQ(e.GetModel(), 3);  // unchanged
    EXPECT_DOUBLE_EQ(e.GetBudgetEntry(4), 2.0);
  }
}

TEST(TotalPropagatedError, BudgetAndInputConversions) {
  CTotalPropagatedError e;
  e.SetBudgetEntry(9, 0.5);
  EXPECT_EQ(e.GetInternalBudgetEntry(9), (0.5 * kDeg) * (0.5 * kDeg));
  EXPECT_DOUBLE_EQ(e.GetBudgetEntry(9), 0.5);
  e.SetBudgetEntry(0, 7.0);
  EXPECT_EQ(e.GetInternalBudgetEntry(0), 0.0);
  e.SetBudgetEntry(2, 30.0);
  EXPECT_EQ(e.GetInternalBudgetEntry(2), 30.0 * kDeg);
  e.SetBudgetEntry(5, -3.0);
  EXPECT_EQ(e.GetInternalBudgetEntry(5), 9.0);
  EXPECT_EQ(e.GetBudgetEntry(18), 0.0);
  e.SetBudgetEntry(18, 1.0);  // nothing stored, nothing overwritten
  e.SetTpuInputEntry(5, 10.0);
  EXPECT_EQ(e.GetTpuInputEntry(5), 10.0 * kDeg * 57.29577951308232);
  EXPECT_EQ(e.GetTpuInputEntry(7), 0.0);

  // SetModel accepts 1 to 3 only; a computation sets its own model.
  EXPECT_FALSE(e.SetModel(0));
  EXPECT_FALSE(e.SetModel(4));
  EXPECT_EQ(e.GetModel(), 0);
  EXPECT_TRUE(e.SetModel(3));
  e.Compute(1, 1, 1);
  EXPECT_EQ(e.GetModel(), 2);
}

TEST(TotalPropagatedError, InputChecks) {
  {  // budget only, no TPU input: 0, and both variances 0
    CTotalPropagatedError e;
    SetWorkedBudget(e);
    EXPECT_EQ(e.Compute(3, 4, 5), 0.0);
    EXPECT_EQ(e.GetHorizontalVariance(), 0.0);
    EXPECT_EQ(e.GetVerticalVariance(), 0.0);
    EXPECT_EQ(e.GetState(), CTotalPropagatedError::kInvalid);
  }
  {  // sound velocity 15 is used as 1500; 0.15 becomes 15, then 1500 after an Invalidate
    CTotalPropagatedError e;
    SetInput(e, 15.0, 0.1, 0.2, 0, 0, 0);
    e.Compute(0, 0, 10);
    EXPECT_EQ(e.GetTpuInputEntry(1), 1500.0);
    e.SetTpuInputEntry(1, 0.15);
    e.Compute(0, 0, 10);
    EXPECT_DOUBLE_EQ(e.GetTpuInputEntry(1), 15.0);
    e.Compute(0, 0, 10);  // prepared already: no second scaling
    EXPECT_DOUBLE_EQ(e.GetTpuInputEntry(1), 15.0);
    e.Invalidate();
    e.Compute(0, 0, 10);
    EXPECT_DOUBLE_EQ(e.GetTpuInputEntry(1), 1500.0);
  }
  {  // pitch of exactly pi/2: invalid, 0, base variances
    CTotalPropagatedError e;
    SetInput(e, 1500, 0.1, 0.2, 0, 0, 0);
    e.SetTpuInputInternal(5, 1.5707963267948966);
    EXPECT_EQ(e.Compute(1, 2, 10), 0.0);
    EXPECT_EQ(e.GetState(), CTotalPropagatedError::kInvalid);
    EXPECT_DOUBLE_EQ(e.GetHorizontalVariance(), 0.01);
    EXPECT_DOUBLE_EQ(e.GetVerticalVariance(), 0.04);
  }
  {  // nearer than 0.1: base variances, V returned
    CTotalPropagatedError e;
    SetWorkedBudget(e);
    SetInput(e, 1500, 0.1, 0.2, 0, 0, 0);
    EXPECT_DOUBLE_EQ(e.Compute(0, 0, 0.05), 0.04);
    EXPECT_DOUBLE_EQ(e.GetHorizontalVariance(), 0.01);
  }
  {  // all budget terms 0, straight down: base variances; C of 0 is stored and recomputed
    CTotalPropagatedError e;
    SetInput(e, 1500, 0.1, 0.2, 0, 0, 0);
    EXPECT_DOUBLE_EQ(e.Compute(0, 0, 10), 0.04);
    EXPECT_DOUBLE_EQ(e.GetHorizontalVariance(), 0.01);
    EXPECT_EQ(e.GetInternalBudgetEntry(7), 0.0);
  }
}

TEST(TotalPropagatedError, DefaultRangeTermIsKeptInEntry7) {
  CTotalPropagatedError e;
  SetInput(e, 1500, 0.1, 0.2, 0, 0, 0);
  e.SetBudgetEntry(3, 1.0);
  e.Compute(0, 0, 10);
  EXPECT_DOUBLE_EQ(e.GetRangeTerm(), 0.0703125);  // 1500^2 * 1 * 3.125e-8
  EXPECT_DOUBLE_EQ(e.GetInternalBudgetEntry(7), 0.0703125);
  e.SetBudgetEntry(3, 2.0);
  e.Compute(0, 0, 10);
  EXPECT_DOUBLE_EQ(e.GetRangeTerm(), 0.0703125);
  e.SetBudgetEntry(7, 0.0);
  e.Compute(0, 0, 10);
  EXPECT_DOUBLE_EQ(e.GetRangeTerm(), 0.28125);
}

// Soundings worked by hand from the formulas. Budget (user units): E1 2 deg, E2 30 deg, E3 0.05,
// E4 0.02, E5 0.1, E6 0.2, E9 0.1 deg, E10 0.05 deg, E12 0.02 deg, E15 0.03 deg, E17 0.04;
// SV 1500, sigma H 0.5, sigma V 0.3.
TEST(TotalPropagatedError, Model2SoundingWorkedByHand) {
  // Offsets (6, 0, 8), no attitude: R = 100, m = k = 0.64, w = 1, s = S(0.36) = 0.5590987776,
  // theta = beta = acos(0.8) = 0.6435011 rad; delta = 0.6435011 - 0.5235988 = 0.1199023;
  // C = 1500^2 * 0.0025 * 3.125e-8 + 0.125 * 0.0004 = 2.2578125e-4, plus 0.01 / 1500^2 * 100;
  // D from min(0.00694444 * E1^2, sqrt(E1^2 * 0.0016 * E4 / (R s))) plus the sound-velocity and
  // slope terms with b = (sqrt s - tan delta)^2.
  CTotalPropagatedError e;
  SetWorkedBudget(e);
  SetInput(e, 1500, 0.5, 0.3, 0, 0, 0);
  const double v = e.Compute(6, 0, 8);
  EXPECT_NEAR(e.GetFootprintAngle(), 0.64350110879328, 1e-12);
  EXPECT_NEAR(e.GetRangeTerm(), 2.2622569444444e-4, 1e-15);
  EXPECT_NEAR(e.GetAngleTerm(), 3.7423575160821e-6, 1e-17);
  EXPECT_NEAR(v, 0.09201807174691216, 1e-13);
  EXPECT_NEAR(e.GetVerticalVariance(), 0.09201807174691216, 1e-13);
  EXPECT_NEAR(e.GetHorizontalVariance(), 0.2607362277685573, 1e-13);
}

TEST(TotalPropagatedError, Model1SoundingWorkedByHand) {
  // Range 10 at 40 degrees relative to the vessel, roll 2 degrees: theta 40 deg, beta 42 deg,
  // k = m = cos^2 40 deg = 0.5868240888, s = S(1 - k); delta = 12 deg = 0.2094395;
  // b = (t^2 + s) - 2 sqrt(t^2 s).
  CTotalPropagatedError e;
  SetWorkedBudget(e);
  SetInput(e, 1500, 0.5, 0.3, 2.0, 0, 0);
  const double v = e.ComputeFromRangeAngle(10.0, 40.0, true);
  EXPECT_NEAR(e.GetBeamAngle(), 42.0 * kDeg, 1e-12);
  EXPECT_NEAR(e.GetAngleTerm(), 3.3560635092541e-6, 1e-17);
  EXPECT_NEAR(v, 0.09203010611389312, 1e-13);
  EXPECT_NEAR(e.GetHorizontalVariance(), 0.2606862505654227, 1e-13);
  // The same beam given absolute: beta 42 deg, theta 40 deg.
  CTotalPropagatedError a(e);
  SetInput(a, 1500, 0.5, 0.3, 2.0, 0, 0);
  EXPECT_NEAR(a.ComputeFromRangeAngle(10.0, 42.0, false), 0.09203010611389312, 1e-13);
}

TEST(TotalPropagatedError, CopyKeepsModelBudgetAndInput) {
  CTotalPropagatedError e;
  SetWorkedBudget(e);
  SetInput(e, 1500, 0.5, 0.3, 0, 0, 0);
  e.Compute(6, 0, 8);
  CTotalPropagatedError c;
  c = e;
  EXPECT_EQ(c.GetModel(), 2);
  EXPECT_EQ(c.GetState(), CTotalPropagatedError::kNotPrepared);
  EXPECT_EQ(c.GetInternalBudgetEntry(7), e.GetInternalBudgetEntry(7));
  EXPECT_DOUBLE_EQ(c.Compute(6, 0, 8), e.Compute(6, 0, 8));
  CTotalPropagatedError other;
  other.SetModel(2);
  EXPECT_TRUE(other == c);  // models compare by number
}

TEST(TotalPropagatedError, RotationAndItsInverse) {
  CTotalPropagatedError e;
  e.SetMountAngles(0, 0, 90);  // heading 90: sh = 1, ch = 0
  double x, y, z;
  e.Rotate(1, 0, 0, x, y, z);  // row 1: sh*sp*sr + ch*cr = 0; row 2: -sh*cr = -1
  EXPECT_NEAR(x, 0.0, 1e-15);
  EXPECT_NEAR(y, -1.0, 1e-15);
  EXPECT_NEAR(z, 0.0, 1e-15);
  e.SetMountAngles(3, -5, 40);
  double bx, by, bz;
  e.Rotate(1.5, -2.0, 7.0, x, y, z);
  e.RotateBack(x, y, z, bx, by, bz);
  EXPECT_NEAR(bx, 1.5, 1e-12);
  EXPECT_NEAR(by, -2.0, 1e-12);
  EXPECT_NEAR(bz, 7.0, 1e-12);
}

TEST(TotalPropagatedError, NamesAndScaling) {
  CTotalPropagatedError e;
  EXPECT_EQ(e.GetModelName(1), "VYK DTM Error Analysis");
  EXPECT_EQ(e.GetModelName(2), "VYK KVD Error Analysis");
  EXPECT_EQ(e.GetModelName(3), "CHS Error Budget Analysis");
  EXPECT_EQ(e.GetModelName(7), "Undefined");
  EXPECT_EQ(e.GetModelName(), "Undefined");
  EXPECT_EQ(e.GetDescription(0), "Undefined");
  EXPECT_EQ(e.GetDescription(3),
            "Error Budget Analysis for US Naval Oceanographic Office (NAVOCEANO) Hydrographic Survey Systems, "
            "HSRC, University of Southern Mississippi, Hattiesburg, USA, September 2001");
  EXPECT_EQ(e.GetDescription(1), e.GetDescription(2));
  EXPECT_NE(e.GetDescription(1), "Undefined");
  EXPECT_EQ(Vyk::GetTpeLimitKindName(2), "Horizontal position limit");
  EXPECT_EQ(Vyk::GetTpeLimitKindName(0), "Undefined");

  using Vyk::KVD2::ScaleToConfidence95;
  EXPECT_EQ(ScaleToConfidence95(1.0, 1), 1.95996428539);
  EXPECT_EQ(ScaleToConfidence95(1.0, 2), 2.44774794454);
  EXPECT_EQ(ScaleToConfidence95(1.0, 3), 2.79548385794);
  EXPECT_EQ(ScaleToConfidence95(1.0, 4), 3.08021590152);
  EXPECT_EQ(ScaleToConfidence95(1.5, 0), 1.5);
  EXPECT_EQ(ScaleToConfidence95(1.5, 5), 1.5);
}
