/*
 * Checks the conversion of CIE colours to RGB, the interpolating curves under it, the colour token
 * table and colour blending. The converter is tested twice: against fixed results for known
 * colours, and over a grid against a second, double-precision calculation. That reference takes
 * its curves from the converter itself, so it checks the matrix and the interpolation but not the
 * curve data, whose output steps have a test of their own.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Colour.h"

using namespace Vyk;

namespace {

// The display model in double precision, straight from the formulas: XYZ from xyY, the
// primaries' matrix inverted by Cramer's rule, each channel through its curve by linear
// interpolation.
CColor ReferenceConvert(double x, double y, double L) {
  const double prim[3][2] = {{0.6, 0.36}, {0.3, 0.59}, {0.125, 0.065}};
  double m[3][3];
  for (int j = 0; j < 3; ++j) {
    // Each column is the XYZ of one primary at luminance 1, so solving m * lum = xyz gives the
    // luminance each primary must contribute.
    m[0][j] = prim[j][0] / prim[j][1];
    m[1][j] = 1;
    m[2][j] = (1 - prim[j][0] - prim[j][1]) / prim[j][1];
  }
  const double xyz[3] = {x / y * L, L, (1 - x - y) / y * L};
  const auto det3 = [](const double a[3][3]) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  };
  const double d = det3(m);
  double lum[3];
  for (int j = 0; j < 3; ++j) {
    double mj[3][3];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) mj[r][c] = c == j ? xyz[r] : m[r][c];
    // Cramer's rule: column j is replaced by the target colour, and the ratio of the determinants
    // is the share of primary j.
    lum[j] = det3(mj) / d;
  }
  const CCieConverter converter;
  uint8_t out[3];
  for (int j = 0; j < 3; ++j) {
    const auto& curve = converter.Primaries()[static_cast<std::size_t>(j)].curve;
    double value = 0;
    // Stops at the first key not below the luminance; the entry before it is the lower end of the
    // segment. Outside the keys the end value is held.
    auto hi = curve.begin();
    while (hi != curve.end() && hi->first < lum[j]) ++hi;
    if (hi == curve.begin())
      value = hi->second;
    else if (hi == curve.end())
      value = std::prev(hi)->second;
    else {
      const auto lo = std::prev(hi);
      value = lo->second + (lum[j] - lo->first) / (hi->first - lo->first) * (hi->second - lo->second);
    }
    out[j] = value <= 0 ? 0 : value >= 255 ? 255 : static_cast<uint8_t>(value);
  }
  return CColor{out[0], out[1], out[2], 255};
}

TEST(CieConverter, KnownDayBrightColours) {
  const CCieConverter converter;
  struct Case {
    const char* name;
    float x, y, L;
    CColor rgb;
  };
  for (const Case& c : {Case{"NODTA", 0.28f, 0.31f, 45, {184, 187, 178, 255}},
                        Case{"CHRED", 0.48f, 0.30f, 25, {253, 62, 108, 255}},
                        Case{"CHMGD", 0.30f, 0.17f, 20, {219, 0, 189, 255}},
                        Case{"black", 0.28f, 0.311f, 0, {0, 0, 0, 255}},
                        Case{"beyond the curves", 0.28f, 0.31f, 500, {255, 255, 255, 255}}}) {
    SCOPED_TRACE(c.name);
    const CColor got = converter.Convert(c.x, c.y, c.L, 255);
    // The unary plus promotes the byte to int, so a failure prints a number and not a character.
    EXPECT_EQ(+got.red, +c.rgb.red);
    EXPECT_EQ(+got.green, +c.rgb.green);
    EXPECT_EQ(+got.blue, +c.rgb.blue);
    EXPECT_EQ(+got.alpha, 255);
  }
}

TEST(CieConverter, AgreesWithDoublePrecisionFormulasWithinOne) {
  const CCieConverter converter;
  for (double x = 0.15; x < 0.6; x += 0.05)
    for (double y = 0.1; y < 0.6; y += 0.05)
      for (double L : {0.5, 5.0, 20.0, 45.0, 80.0}) {
        // With x + y at 1 or more nothing positive is left for z = 1 - x - y.
        if (x + y >= 1) continue;
        const CColor got = converter.Convert(static_cast<float>(x), static_cast<float>(y), static_cast<float>(L), 255);
        // The reference gets the same float-rounded inputs as the converter, so the tolerance of
        // one covers the arithmetic alone.
        const CColor want = ReferenceConvert(static_cast<float>(x), static_cast<float>(y), static_cast<float>(L));
        SCOPED_TRACE(::testing::Message() << x << " " << y << " " << L);
        EXPECT_NEAR(got.red, want.red, 1);
        EXPECT_NEAR(got.green, want.green, 1);
        EXPECT_NEAR(got.blue, want.blue, 1);
      }
}

TEST(CieConverter, CurveKeysGiveTheirOutputValues) {
  const CCieConverter converter;
  for (const auto& primary : converter.Primaries()) {
    // The 33 keys give 0, 8, 16 and so on up to 256; the last lies above the byte range, so full
    // output depends on the clamp to 255.
    ASSERT_EQ(primary.curve.size(), 33u);
    int i = 0;
    for (const auto& [key, value] : primary.curve) {
      EXPECT_EQ(primary.curve.query(key), 8.0f * static_cast<float>(i));
      ++i;
    }
  }
}

TEST(InterpolateMap, QueryAndEmptyMap) {
  interpolate_map<float, float> curve;
  EXPECT_THROW(curve.query(1.0f), empty_error);
  curve.insert(1.0f, 10.0f);
  curve.insert(3.0f, 30.0f);
  EXPECT_EQ(curve.query(0.0f), 10.0f);   // below the first key
  EXPECT_EQ(curve.query(2.0f), 20.0f);   // between
  EXPECT_EQ(curve.query(99.0f), 30.0f);  // above the last key
}

TEST(ColourTokens, OrderAndNumbers) {
  EXPECT_EQ(ColourTokens.size(), 63u);
  EXPECT_EQ(ColourTokens[NODTA], "NODTA");
  EXPECT_EQ(ColourTokens[CHBLK], "CHBLK");
  EXPECT_EQ(ColourTokens[DEPDW], "DEPDW");
  EXPECT_EQ(ColourTokens[RES05], "RES05");
  EXPECT_EQ(ColourTokenNumber("CSTLN"), 23);
  // Token names are case-sensitive; an unknown one gives -1.
  EXPECT_EQ(ColourTokenNumber("cstln"), -1);
}

TEST(BlendColour, BytesClampedAndTruncated) {
  const CColor a{0, 100, 255, 255}, b{255, 0, 0, 0};
  const CColor mid = BlendColour(a, b, 0.5f);
  // Halfway from 0 to 255 is 127.5, cut to 127 and not rounded up.
  EXPECT_EQ(+mid.red, 127);
  EXPECT_EQ(+mid.green, 50);
  EXPECT_EQ(+mid.blue, 127);
  EXPECT_EQ(+mid.alpha, 127);
  const CColor beyond = BlendColour(a, b, 2.0f);
  // A factor of 2 overshoots: red reaches 510 and is held at 255, green reaches -100 and is held
  // at 0.
  EXPECT_EQ(+beyond.red, 255);
  EXPECT_EQ(+beyond.green, 0);
  const color c = CColor{255, 0, 51, 255};
  EXPECT_FLOAT_EQ(c.r, 1.0f);
  EXPECT_FLOAT_EQ(c.b, 0.2f);
}

}  // namespace
