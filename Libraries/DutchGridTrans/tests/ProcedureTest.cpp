// The procedure against its published validation points, both directions, and its round trips.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "DutchGridTrans.h"
#include "GridFixtures.h"
#include "TestNames.h"

namespace {

using T = CDutchGridTrans;

// One place in both systems: each direction takes one half as its input and checks its result
// against the other.
struct sValidationPoint {
  std::string name;
  double phi, lambda, h;  // ETRS89
  double x, y, nap;       // RD and NAP
};

// The procedure's two published examples.
const sValidationPoint kValidationPoints[] = {
    {"Amersfoort", 52.155172897, 5.387203657, 43.2551, 155000.0000, 463000.0000, 0.0000},
    {"Texel", 53.160753042, 4.824761912, 42.8614, 117380.1200, 575040.3400, 1.0000},
};

class ValidationTest : public ::testing::TestWithParam<sValidationPoint> {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so missing grids are reported with
  // their folder and not as wrong coordinates.
  void SetUp() override {
    if (!T::grids[T::GRID_DX].open || !T::grids[T::GRID_GEOID].open)
      GTEST_FAIL() << "the published grids are not in " << T::data_folder();
  }
};

TEST_P(ValidationTest, EtrsToRdNapWithinOneMillimetre) {
  const auto& p = GetParam();
  double x = 0, y = 0, nap = 0;
  ASSERT_EQ(T::etrs2rdnap(p.phi, p.lambda, p.h, x, y, nap), 0);
  EXPECT_NEAR(x, p.x, 0.001);
  EXPECT_NEAR(y, p.y, 0.001);
  EXPECT_NEAR(nap, p.nap, 0.001);
}

// 1e-8 degree is about 1.1 mm in latitude and 0.7 mm in longitude here, in line with the
// millimetre allowed for the height.
TEST_P(ValidationTest, RdNapToEtrsWithinOneMillimetreAndTenNanodegrees) {
  const auto& p = GetParam();
  double phi = 0, lambda = 0, h = 0;
  ASSERT_EQ(T::rdnap2etrs(p.x, p.y, p.nap, phi, lambda, h), 0);
  EXPECT_NEAR(phi, p.phi, 1e-8);
  EXPECT_NEAR(lambda, p.lambda, 1e-8);
  EXPECT_NEAR(h, p.h, 0.001);
}

// The point's name becomes part of the test's name, so it has to be unique and without spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Published, ValidationTest, ::testing::ValuesIn(kValidationPoints),
                         [](const ::testing::TestParamInfo<sValidationPoint>& info) { return info.param.name; });

TEST(ProcedureTest, NapCarriesTheProcedureConstant) {
  // At Amersfoort NAP is 0.0000 while h - N alone is -0.0088.
  EXPECT_EQ(T::NAP_CONSTANT, 0.0088);
  double n = 0;
  // The interpolation takes the x direction first, so longitude comes before latitude, the reverse
  // of etrs2nap below.
  ASSERT_EQ(T::grid_interpolation(5.387203657, 52.155172897, T::GRID_GEOID, n), 0);
  EXPECT_NEAR(43.2551 - n, -0.0088, 0.001);
  double nap = 0, h = 0;
  ASSERT_EQ(T::etrs2nap(52.155172897, 5.387203657, 43.2551, nap), 0);
  // NAP = h - N + 0.0088. With N near 43.2639 at this point, 43.2551 - 43.2639 + 0.0088 gives 0.
  EXPECT_NEAR(nap, 43.2551 - n + 0.0088, 1e-12);
  ASSERT_EQ(T::nap2etrs(52.155172897, 5.387203657, nap, h), 0);
  // Both directions use the same N and constant, so these cancel and only rounding remains; hence
  // the much tighter limit.
  EXPECT_NEAR(h, 43.2551, 1e-9);
}

TEST(ProcedureTest, SimilarityParametersAreThe2008Set) {
  EXPECT_EQ(T::TX_BESSEL_ETRS, CDutchGridTrans2008::TX_BESSEL_ETRS);
  EXPECT_EQ(T::TY_BESSEL_ETRS, CDutchGridTrans2008::TY_BESSEL_ETRS);
  EXPECT_EQ(T::TZ_BESSEL_ETRS, CDutchGridTrans2008::TZ_BESSEL_ETRS);
  EXPECT_EQ(T::ALPHA_BESSEL_ETRS, CDutchGridTrans2008::ALPHA_BESSEL_ETRS);
  EXPECT_EQ(T::BETA_BESSEL_ETRS, CDutchGridTrans2008::BETA_BESSEL_ETRS);
  EXPECT_EQ(T::GAMMA_BESSEL_ETRS, CDutchGridTrans2008::GAMMA_BESSEL_ETRS);
  EXPECT_EQ(T::DELTA_BESSEL_ETRS, CDutchGridTrans2008::DELTA_BESSEL_ETRS);
  // Literal values, because the comparisons above would still pass if both classes were changed
  // together.
  EXPECT_EQ(CDutchGridTrans2008::TX_ETRS_BESSEL, -593.0248);
  EXPECT_EQ(CDutchGridTrans2008::DELTA_ETRS_BESSEL, -4.0725e-6);
  // The pivot: Amersfoort's Bessel cartesian coordinates as the 2008 set states them.
  double x, y, z;
  T::geographic2cartesian(T::PHI_AMERSFOORT_BESSEL, T::LAMBDA_AMERSFOORT_BESSEL, 0, T::A_BESSEL, T::INV_F_BESSEL,
                          x, y, z);
  EXPECT_NEAR(x, 3903453.1482, 0.001);
  EXPECT_NEAR(y, 368135.3134, 0.001);
  EXPECT_NEAR(z, 5012970.3051, 0.001);
}

TEST(ProcedureTest, RoundTripsOverTheRdArea) {
  // Ten values of x and eleven of y: 110 points, each taken first through the projection alone and
  // then through the whole chain.
  for (double x = 10000; x <= 280000; x += 30000)
    for (double y = 310000; y <= 610000; y += 30000) {
      SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
      double phi, lambda, xx, yy;
      T::inv_rd_projection(x, y, phi, lambda);
      T::rd_projection(phi, lambda, xx, yy);
      EXPECT_NEAR(xx, x, 1e-4);
      EXPECT_NEAR(yy, y, 1e-4);
      double h, xr, yr, hb;
      // The chain starts at height 0.0, and hb has to bring that height back at the end.
      T::rd2etrs(x, y, 0.0, phi, lambda, h);
      const int code = T::etrs2rd(phi, lambda, h, xr, yr, hb);
      // Without a correction the forward result is not the inverse of rd2etrs, so comparing it
      // would say nothing about the round trip.
      if (code != 0) continue;  // outside the correction grid's valid area
      // The chain adds the similarity transformation and the correction grids, and is held to 1 mm
      // where the projection alone is held to 0.1 mm.
      EXPECT_NEAR(xr, x, 1e-3);
      EXPECT_NEAR(yr, y, 1e-3);
      EXPECT_NEAR(hb, 0.0, 1e-3);
    }
}

TEST(ProcedureTest, OriginProjectsOntoItself) {
  double x = 1, y = 1, phi = 0, lambda = 0;
  T::rd_projection(T::PHI_AMERSFOORT_BESSEL, T::LAMBDA_AMERSFOORT_BESSEL, x, y);
  // Exact on purpose: at the origin the projected offset must vanish, leaving just the false
  // easting and northing.
  EXPECT_EQ(x, T::X_AMERSFOORT_RD);
  EXPECT_EQ(y, T::Y_AMERSFOORT_RD);
  T::inv_rd_projection(T::X_AMERSFOORT_RD, T::Y_AMERSFOORT_RD, phi, lambda);
  EXPECT_NEAR(phi, T::PHI_AMERSFOORT_BESSEL, 1e-9);
  EXPECT_NEAR(lambda, T::LAMBDA_AMERSFOORT_BESSEL, 1e-12);
}

TEST(ProcedureTest, PositionsThatAreNotNumbersGiveNoNumbers) {
  const double nan = std::nan("");
  double x = 0, y = 0, phi = 0, lambda = 0, nap = 0;
  T::rd_projection(nan, 5.0, x, y);
  // A NaN has to pass through to both results; a plausible number here would hide the bad input
  // from the caller.
  EXPECT_TRUE(std::isnan(x) && std::isnan(y));
  T::inv_rd_projection(nan, 463000, phi, lambda);
  EXPECT_TRUE(std::isnan(phi) || std::isnan(lambda));
  // The grids refuse them: the preset height stays.
  nap = 5;
  // Comparisons with NaN are false, so a range check that only looks for too small or too large
  // would let it through. nap starts at 5, so the error value must have been written by the call.
  EXPECT_NE(T::etrs2rdnap(nan, 5.0, 43, x, y, nap), 0);
  EXPECT_EQ(nap, T::DUMMYERROR);
}

TEST(ProcedureTest, ConstantsAndHelpers) {
  // The allowance is about ten steps of a double at this size, enough for a constant that is
  // computed.
  EXPECT_NEAR(T::DEG_PRECISION, 9e-10, 1e-24);
  EXPECT_NEAR(T::PHI_AMERSFOORT_BESSEL, 52.156160556, 1e-9);
  EXPECT_NEAR(T::LAMBDA_AMERSFOORT_BESSEL, 5.387638889, 1e-9);
  // 52 + 9/60 + 22.178/3600 = 52.1561605556; the way back must give 9 whole minutes, not 8 minutes
  // and 60 seconds or more.
  EXPECT_DOUBLE_EQ(T::deg_min_sec2decimal(52, 9, 22.178), T::PHI_AMERSFOORT_BESSEL);
  int d, m;
  double s;
  T::decimal2deg_min_sec(T::PHI_AMERSFOORT_BESSEL, d, m, s);
  EXPECT_EQ(d, 52);
  EXPECT_EQ(m, 9);
  EXPECT_NEAR(s, 22.178, 1e-9);
  EXPECT_NEAR(T::deg_sin(30), 0.5, 1e-15);
  EXPECT_NEAR(T::deg_atan(1), 45, 1e-13);
  EXPECT_NEAR(T::atanh(0.5), std::atanh(0.5), 1e-15);
}

}  // namespace
