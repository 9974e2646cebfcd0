/*
 * Checks the warp against results that can be worked out by hand: identity, half turn, doubling,
 * clipping and bottom-up rows, then against the transform's own inverse for general shapes. Source
 * images come mostly from Pattern, whose values vary with position and channel, so a pixel fetched
 * from the wrong place shows up. Destinations are filled with a marker value beforehand, which
 * lets the tests see which bytes were left alone. Refused calls are checked for both their status
 * and an unchanged destination.
 */
#include "WarpBilinear.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Vyk::Imaging;

namespace {

// Owns the pixels that View and Mutable point into, so a view must not outlive its buffer. The
// step includes the padding, which makes code that assumes tightly packed rows fail.
struct sBuffer {
  std::vector<uint8_t> bytes;
  int width, height, channels, step;
  sBuffer(int w, int h, int c, uint8_t fill = 0, int padding = 0)
      : bytes(static_cast<std::size_t>((w * c + padding) * h), fill), width(w), height(h), channels(c), step(w * c + padding) {}
  sImage8 View() const { return {bytes.data(), width, height, step, channels}; }
  sMutableImage8 Mutable() { return {bytes.data(), width, height, step, channels}; }
  // Not const, so tests holding a const buffer either copy it first or index bytes directly.
  uint8_t& At(int x, int y, int c = 0) { return bytes[static_cast<std::size_t>(y * step + x * channels + c)]; }
};

// Values wrap at 256: pixel (6, 4), channel 3 gives 186 + 28 + 150 + 1 = 365, stored as 109.
sBuffer Pattern(int w, int h, int c) {
  sBuffer b(w, h, c, 0, 3);  // rows padded, as bitmap rows are
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < c; ++k) b.At(x, y, k) = static_cast<uint8_t>(x * 31 + y * 7 + k * 50 + 1);
  return b;
}

// Takes the outer edges, not a width and height, and lists the corners in the order sQuad expects.
sQuad Rect(double x0, double y0, double x1, double y1) { return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}}; }

struct sIdentityCase {
  // Also becomes the test's name suffix, so it is limited to letters, digits and underscores.
  const char* name;
  int channels;
  EInterpolation interpolation;
};
// Found by GoogleTest through the argument's namespace; failures then show the case's name instead
// of its raw bytes.
void PrintTo(const sIdentityCase& c, std::ostream* os) { *os << c.name; }

class WarpIdentity : public testing::TestWithParam<sIdentityCase> {};

// Each centre maps back onto itself, so Linear must also return the exact byte: its weight falls
// on one pixel, and rounding to nearest hides tiny errors in the mapping.
TEST_P(WarpIdentity, GivesTheImageBack) {
  const sIdentityCase& c = GetParam();
  const sBuffer src = Pattern(7, 5, c.channels);
  sBuffer dst(7, 5, c.channels, 0xEE, 3);
  ASSERT_EQ(WarpBilinear(src.View(), {0, 0, 7, 5}, dst.Mutable(), {0, 0, 7, 5}, Rect(0, 0, 7, 5), c.interpolation),
            EStatus::Ok);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x)
      for (int k = 0; k < c.channels; ++k) {
        SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y << " channel " << k);
        EXPECT_EQ(dst.At(x, y, k), src.bytes[static_cast<std::size_t>(y * src.step + x * c.channels + k)]);
      }
}

// Three channel counts times two interpolations, so each instance of WarpRows runs in both modes.
INSTANTIATE_TEST_SUITE_P(Channels, WarpIdentity,
                         testing::Values(sIdentityCase{"Gray_Nearest", 1, EInterpolation::Nearest},
                                         sIdentityCase{"Bgr_Nearest", 3, EInterpolation::Nearest},
                                         sIdentityCase{"Bgra_Nearest", 4, EInterpolation::Nearest},
                                         sIdentityCase{"Gray_Linear", 1, EInterpolation::Linear},
                                         sIdentityCase{"Bgr_Linear", 3, EInterpolation::Linear},
                                         sIdentityCase{"Bgra_Linear", 4, EInterpolation::Linear}),
                         [](const testing::TestParamInfo<sIdentityCase>& info) { return std::string(info.param.name); });

TEST(WarpBilinear, MirroredQuadReversesColumnsAndRows) {
  const sBuffer src = Pattern(4, 3, 3);
  sBuffer dst(4, 3, 3);
  // Top-left of the source goes to the bottom-right of the destination.
  const sQuad quad{{{4, 3}, {0, 3}, {0, 0}, {4, 0}}};
  ASSERT_EQ(WarpBilinear(src.View(), {0, 0, 4, 3}, dst.Mutable(), {0, 0, 4, 3}, quad, EInterpolation::Nearest), EStatus::Ok);
  sBuffer expected = Pattern(4, 3, 3);
  // Destination centre (0.5, 0.5) maps back to (3.5, 2.5), which is source pixel (3, 2); hence 3 -
  // x and 2 - y.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      for (int k = 0; k < 3; ++k) EXPECT_EQ(dst.At(x, y, k), expected.At(3 - x, 2 - y, k)) << x << "," << y;
}

TEST(WarpBilinear, DoubledQuadRepeatsPixelsOrInterpolatesThem) {
  sBuffer src(2, 1, 1);
  src.At(0, 0) = 0;
  src.At(1, 0) = 100;
  // Nearest: each source pixel covers two destination pixels.
  sBuffer nearest(4, 2, 1, 9);
  ASSERT_EQ(WarpBilinear(src.View(), {0, 0, 2, 1}, nearest.Mutable(), {0, 0, 4, 2}, Rect(0, 0, 4, 2), EInterpolation::Nearest),
            EStatus::Ok);
  // Centres 0.5 and 1.5 map back to 0.25 and 0.75, both inside source pixel 0. The single source
  // row fills both destination rows.
  EXPECT_EQ(nearest.bytes, (std::vector<uint8_t>{0, 0, 100, 100, 0, 0, 100, 100}));
  // Linear: destination centres 0.5, 1.5, 2.5, 3.5 fall at source 0.25, 0.75, 1.25, 1.75; the
  // pixel centres are at 0.5 and 1.5 and the edges are held: 0, 25, 75, 100.
  sBuffer linear(4, 1, 1, 9);
  ASSERT_EQ(WarpBilinear(src.View(), {0, 0, 2, 1}, linear.Mutable(), {0, 0, 4, 1}, Rect(0, 0, 4, 1), EInterpolation::Linear),
            EStatus::Ok);
  // At source 1.25 the weight of the right pixel is 0.75, giving 75; at 1.75 both columns clamp to
  // pixel 1, giving 100.
  EXPECT_EQ(linear.bytes, (std::vector<uint8_t>{0, 25, 75, 100}));
}

TEST(WarpBilinear, PixelsOutsideTheQuadAndTheRoiAreUntouched) {
  const sBuffer src = Pattern(4, 4, 1);
  // The largest value in this pattern is 93 + 21 + 1 = 115, below the marker 0xAB (171), so a
  // written pixel cannot be mistaken for an untouched one.
  sBuffer dst(8, 8, 1, 0xAB);
  // A diamond: the corners of the destination lie outside it.
  const sQuad diamond{{{4, 0}, {8, 4}, {4, 8}, {0, 4}}};
  ASSERT_EQ(WarpBilinear(src.View(), {0, 0, 4, 4}, dst.Mutable(), {0, 0, 8, 8}, diamond, EInterpolation::Nearest), EStatus::Ok);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // Centres on the diamond's edges (distance exactly 4) may go either way.
      const double distance = std::fabs(x + 0.5 - 4) + std::fabs(y + 0.5 - 4);
      SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
      if (distance < 4) {
        EXPECT_NE(dst.At(x, y), 0xAB);
      }
      if (distance > 4) {
        EXPECT_EQ(dst.At(x, y), 0xAB);
      }
    }
  // The destination rectangle limits the writes too.
  sBuffer part(8, 8, 1, 0xAB);
  ASSERT_EQ(WarpBilinear(src.View(), {0, 0, 4, 4}, part.Mutable(), {2, 2, 2, 3}, Rect(0, 0, 8, 8), EInterpolation::Nearest),
            EStatus::Ok);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // The rectangle {2, 2, 2, 3} is left, top, width, height: columns 2 and 3, rows 2 to 4.
      const bool inRoi = x >= 2 && x < 4 && y >= 2 && y < 5;
      EXPECT_EQ(part.At(x, y) != 0xAB, inRoi) << x << "," << y;
      if (inRoi) {
        sBuffer s = src;
        // The warp doubles the size, so centre 3.5 maps back to 1.75, pixel 1, which is what 3 / 2
        // gives. The position is still counted from the quadrilateral's corner, not from the
        // destination rectangle's.
        EXPECT_EQ(part.At(x, y), s.At(x / 2, y / 2));
      }
    }
}

TEST(WarpBilinear, SourceRoiAndBottomUpRows) {
  // A bottom-up buffer: the view starts at the last row in memory and steps backwards.
  sBuffer memory(3, 2, 1);
  memory.At(0, 0) = 1, memory.At(1, 0) = 2, memory.At(2, 0) = 3;  // bottom row
  memory.At(0, 1) = 4, memory.At(1, 1) = 5, memory.At(2, 1) = 6;  // top row
  // Data points at the second row in memory, and the step of -3 leads from there to the first.
  const sImage8 topDown{memory.bytes.data() + memory.step, 3, 2, -memory.step, 1};
  sBuffer dst(2, 2, 1);
  ASSERT_EQ(WarpBilinear(topDown, {1, 0, 2, 2}, dst.Mutable(), {0, 0, 2, 2}, Rect(0, 0, 2, 2), EInterpolation::Nearest),
            EStatus::Ok);
  // The source rectangle starts at column 1, so 4 and 1 are left out: the top row gives 5, 6 and
  // the bottom row 2, 3.
  EXPECT_EQ(dst.bytes, (std::vector<uint8_t>{5, 6, 2, 3}));
}

TEST(WarpBilinear, RefusesDegenerateQuadsAndBadImagesWritingNothing) {
  const sBuffer src = Pattern(4, 4, 4);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Each shape fails differently in the convexity check: no extent, turns of zero, turns of both
  // signs, or a corner that is not finite. The "not convex" one turns by 4, -8, 4 and 16.
  struct sCase {
    const char* what;
    sQuad quad;
  } cases[] = {
      {"one point", {{{2, 2}, {2, 2}, {2, 2}, {2, 2}}}},
      {"collinear", {{{0, 0}, {2, 2}, {4, 4}, {6, 6}}}},
      {"flat side", {{{0, 0}, {4, 0}, {8, 0}, {0, 4}}}},
      {"bow tie", {{{0, 0}, {4, 4}, {4, 0}, {0, 4}}}},
      {"not convex", {{{0, 0}, {4, 0}, {1, 1}, {0, 4}}}},
      {"not a number", {{{0, 0}, {4, 0}, {4, nan}, {0, 4}}}},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.what);
    sBuffer dst(8, 8, 4, 0x5A);
    EXPECT_EQ(WarpBilinear(src.View(), {0, 0, 4, 4}, dst.Mutable(), {0, 0, 8, 8}, c.quad, EInterpolation::Nearest),
              EStatus::QuadError);
    // Compares the whole buffer, so a stray write anywhere in it is caught.
    EXPECT_EQ(dst.bytes, std::vector<uint8_t>(dst.bytes.size(), 0x5A));
    CBilinearTransform t;
    EXPECT_FALSE(t.Set({0, 0, 4, 4}, c.quad));
  }
  sBuffer dst(8, 8, 4, 0x5A);
  const sQuad ok = Rect(0, 0, 8, 8);
  sImage8 twoChannels = src.View();
  twoChannels.channels = 2;
  sImage8 shortStep = src.View();
  // One byte less than the 4 * 4 = 16 a row needs.
  shortStep.step = 15;
  EXPECT_EQ(WarpBilinear(twoChannels, {0, 0, 4, 4}, dst.Mutable(), {0, 0, 8, 8}, ok, EInterpolation::Nearest), EStatus::ChannelError);
  EXPECT_EQ(WarpBilinear(shortStep, {0, 0, 4, 4}, dst.Mutable(), {0, 0, 8, 8}, ok, EInterpolation::Nearest), EStatus::StepError);
  // Four columns starting at 1 would end at 5 in an image 4 wide.
  EXPECT_EQ(WarpBilinear(src.View(), {1, 0, 4, 4}, dst.Mutable(), {0, 0, 8, 8}, ok, EInterpolation::Nearest), EStatus::RectError);
  // A rectangle of zero width is reported as RectError; SizeError comes from the image sizes.
  EXPECT_EQ(WarpBilinear(src.View(), {0, 0, 4, 4}, dst.Mutable(), {0, 0, 0, 8}, ok, EInterpolation::Nearest), EStatus::RectError);
  EXPECT_EQ(WarpBilinear(src.View(), {0, 0, 4, 4}, dst.Mutable(), {0, 0, 8, 8}, ok, static_cast<EInterpolation>(7)),
            EStatus::InterpolationError);
  // The empty view also has zero sizes, so this fixes that the null check comes first.
  EXPECT_EQ(WarpBilinear({}, {0, 0, 4, 4}, dst.Mutable(), {0, 0, 8, 8}, ok, EInterpolation::Nearest), EStatus::NullPointer);
  // The same destination went through all the refused calls above, so one comparison covers them.
  EXPECT_EQ(dst.bytes, std::vector<uint8_t>(dst.bytes.size(), 0x5A));
}

TEST(WarpBilinear, EveryPixelComesFromWhereTheTransformMapsItBack) {
  // A turned parallelogram (mapped back affinely) and a general quadrilateral (through the
  // quadratic): each written pixel is the source pixel under its centre's inverse, and only
  // those are written.
  const sBuffer src = Pattern(5, 4, 3);
  const sQuad quads[] = {{{{2.3, 1.1}, {12.3, 4.1}, {9.3, 14.1}, {-0.7, 11.1}}},
                         {{{1.2, 0.7}, {13.6, 2.2}, {11.1, 15.3}, {0.4, 12.9}}}};
  for (const sQuad& quad : quads) {
    CBilinearTransform t;
    ASSERT_TRUE(t.Set({0, 0, 5, 4}, quad));
    sBuffer dst(16, 16, 3, 0xCD);
    ASSERT_EQ(WarpBilinear(src.View(), {0, 0, 5, 4}, dst.Mutable(), {0, 0, 16, 16}, quad, EInterpolation::Nearest), EStatus::Ok);
    sBuffer s = src;
    int written = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        sPointD back;
        // Inverse uses the same half-open edges as the warp, so it can decide which pixels should
        // have been written.
        if (!t.Inverse(x + 0.5, y + 0.5, back)) {
          EXPECT_EQ(dst.At(x, y), 0xCD) << x << "," << y;
          continue;
        }
        ++written;
        // Inverse does not return a point left of or above the source rectangle, here at (0, 0),
        // so the cast to int acts as floor.
        for (int k = 0; k < 3; ++k)
          EXPECT_EQ(dst.At(x, y, k), s.At(static_cast<int>(back.x), static_cast<int>(back.y), k)) << x << "," << y;
      }
    // Guards against passing with hardly a pixel written. The shapes cover areas of about 109 and
    // 149, so roughly that many centres lie inside.
    EXPECT_GT(written, 80);
  }
}

TEST(BilinearTransform, ForwardAndInverseAgreeOnAGeneralQuad) {
  CBilinearTransform t;
  // Here g is (1, 4) and k2 is 47, so Inverse has to take the quadratic branch.
  ASSERT_TRUE(t.Set({0, 0, 10, 20}, {{{1, 2}, {30, 5}, {27, 40}, {-3, 33}}}));
  // The samples stay off the right and bottom edges, which Inverse counts as outside.
  for (double x : {0.5, 3.25, 9.75})
    for (double y : {0.5, 11.0, 19.5}) {
      const sPointD d = t.Forward(x, y);
      sPointD back;
      ASSERT_TRUE(t.Inverse(d.x, d.y, back));
      EXPECT_NEAR(back.x, x, 1e-9);
      EXPECT_NEAR(back.y, y, 1e-9);
    }
  // At s = t = 1 three of the four weights are zero, leaving the bottom-right corner alone.
  const sPointD corner = t.Forward(10, 20);
  EXPECT_DOUBLE_EQ(corner.x, 27);
  EXPECT_DOUBLE_EQ(corner.y, 40);
  sPointD unused;
  EXPECT_FALSE(t.Inverse(100, 100, unused));
}

}  // namespace
