/*
 * Pins the behaviour of two rectangle types that share the fields x1, y1, x2, y2 but differ in
 * what y1 means: the smaller y in CRealRect, the larger in CRealRectPosUp. Most checks build a
 * rectangle, change or combine it, and compare the four stored fields in order, so a result with
 * the right area but swapped corners still fails. The archive tests at the end fix the byte layout
 * and the rule that a refused load leaves the target as it was.
 */
#include "RealRect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Archive.h"
#include "ByteVectorArchive.h"

namespace {

// Takes the common base, so one helper serves both orientations. It reads the raw fields without
// normalizing, and EXPECT_DOUBLE_EQ allows four units in the last place, which absorbs rounding in
// computed edges. A NaN field would fail against any expected value.
void ExpectRect(const CRealRectBase& r, double x1, double y1, double x2, double y2) {
  EXPECT_DOUBLE_EQ(r.x1, x1);
  EXPECT_DOUBLE_EQ(r.y1, y1);
  EXPECT_DOUBLE_EQ(r.x2, x2);
  EXPECT_DOUBLE_EQ(r.y2, y2);
}

// Takes int so that byte tables need no casts at the call site; each value is then cut to its low
// eight bits.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

}  // namespace

TEST(RealRect, NullAndValidity) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Null and valid are separate questions. Only the all-zero rows are null, while a zero-width
  // rectangle is neither null nor valid. The largest finite double is refused just as infinity is,
  // and swapped corners still count as valid because their width and height are not zero.
  struct Case {
    const char* name;
    CRealRect rect;
    bool isNull, isValid;
  } cases[] = {
      {"default", CRealRect(), true, false},
      {"all zero", CRealRect(0, 0, 0, 0), true, false},
      {"zero width", CRealRect(5, 0, 5, 10), false, false},
      {"zero height", CRealRect(0, 5, 10, 5), false, false},
      {"infinite corner", CRealRect(0, 0, inf, 10), false, false},
      {"largest double", CRealRect(0, 0, std::numeric_limits<double>::max(), 10), false, false},
      {"not a number", CRealRect(0, 0, nan, 10), false, false},
      {"swapped corners", CRealRect(10, 10, 0, 0), false, true},
      {"ordinary", CRealRect(-1, -2, 3, 4), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.rect.IsNull(), c.isNull);
    EXPECT_EQ(c.rect.IsValid(), c.isValid);
  }
  CRealRect r(1, 2, 3, 4);
  r.SetNull();
  EXPECT_TRUE(r.IsNull());
}

// The all-zero rectangle means "nothing added yet". If it counted as a real point, adding (5, 5)
// would give a box reaching back to the origin instead of the single point 5, 5, 5, 5.
TEST(RealRect, AddPointStartsFromTheFirstPointNotFromTheOrigin) {
  CRealRectPosUp r;
  r.Set(0, 0, 0, 0);
  r.AddPoint(5, 5);
  ExpectRect(r, 5, 5, 5, 5);
  r.AddPoint(7, 2);
  ExpectRect(r, 5, 5, 7, 2);
  // With y upward a higher point moves y1, not y2: y = 9 replaces the old y1 of 5, while x = 6
  // already lies between 5 and 7.
  r.AddPoint(6, 9);
  ExpectRect(r, 5, 9, 7, 2);

  CRealRectPosUp grown;
  grown.AddRect(CRealRectPosUp());  // a null rectangle adds nothing
  EXPECT_TRUE(grown.IsNull());
  grown.AddRect(r);
  ExpectRect(grown, 5, 9, 7, 2);
  // The union takes the extreme of each side: x1 = min(5, -1) = -1, y1 = max(9, 20) = 20, x2 =
  // max(7, 0) = 7 and y2 = min(2, 10) = 2.
  grown.AddRect(CRealRectPosUp(-1, 20, 0, 10));
  ExpectRect(grown, -1, 20, 7, 2);
}

TEST(RealRect, ContainmentIncludesTheBoundary) {
  struct Case {
    double x, y;
    bool inDown, inUp;
  } cases[] = {
      {0, 0, true, true},   {10, 10, true, true}, {5, 5, true, true},   {10, 0, true, true},
      {10.001, 5, false, false}, {5, -0.001, false, false}, {-1, 5, false, false},
  };
  const CRealRect down(0, 0, 10, 10);
  const CRealRectPosUp up(0, 10, 10, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(down.Contains(c.x, c.y), c.inDown);
    EXPECT_EQ(up.Contains(c.x, c.y), c.inUp);
  }
  CRealRect swapped;
  // Contains does not reorder corners. With x1 = 10 and x2 = 0 no x can be both at least 10 and at
  // most 0, so even the middle point is outside until Normalize is called.
  swapped.Set(10, 10, 0, 0);
  EXPECT_FALSE(swapped.Contains(5, 5));
}

TEST(RealRect, SizesCentresAndOrientation) {
  const CRealRect down(0, 2, 10, 6);
  EXPECT_DOUBLE_EQ(down.Width(), 10);
  EXPECT_DOUBLE_EQ(down.Height(), 4);
  double cx = 0, cy = 0;
  down.GetCenter(cx, cy);
  EXPECT_DOUBLE_EQ(cx, 5);
  EXPECT_DOUBLE_EQ(cy, 4);
  // The aspect ratio is height over width, here 4 / 10. The range setters rely on the same
  // direction.
  EXPECT_DOUBLE_EQ(down.GetAspectRatio(), 0.4);

  CRealRectPosUp up(0, 10, 10, 0);
  up.GetCenter(cx, cy);
  EXPECT_DOUBLE_EQ(cx, 5);
  EXPECT_DOUBLE_EQ(cy, 5);
  EXPECT_DOUBLE_EQ(up.Height(), 10);
  // SetSize keeps the centre and spreads half the size to each side: centre (5, 5) and size 4 give
  // 3 to 7, with the larger y in y1. The two-argument call takes width first, then height.
  up.SetSize(4);
  ExpectRect(up, 3, 7, 7, 3);
  up.SetSize(6, 2);
  ExpectRect(up, 2, 6, 8, 4);
  // Zero width yields a ratio of 0 instead of a division by zero.
  EXPECT_DOUBLE_EQ(CRealRect(5, 0, 5, 1).GetAspectRatio(), 0.0);
}

TEST(RealRect, NormalizeOrdersCornersPerOrientation) {
  CRealRect down;
  // Set is used because it stores the corners as passed, which leaves Normalize something to
  // reorder.
  down.Set(10, 8, 2, 1);
  down.Normalize();
  ExpectRect(down, 2, 1, 10, 8);

  CRealRectPosUp up;
  up.Set(10, 1, 2, 8);  // stored as given
  ExpectRect(up, 10, 1, 2, 8);
  up.Normalize();
  ExpectRect(up, 2, 8, 10, 1);

  // Built from minimum x, minimum y, maximum x, maximum y the upward rectangle puts the
  // upper edge first.
  ExpectRect(CRealRectPosUp(0, 0, 10, 5), 0, 5, 10, 0);
  ExpectRect(CRealRect(10, 5, 0, 0), 10, 5, 0, 0);  // the downward one keeps its values
}

TEST(RealRect, DeflateMovesEverySideByHalfTheAmount) {
  CRealRect down(0, 0, 100, 50);
  // The percentage is taken from the full width and height and applied to each side: 10 % of 100
  // moves both x edges by 10, and 10 % of 50 moves both y edges by 5. The size therefore shrinks
  // by twice the percentage.
  down.DeflatePercent(10);
  ExpectRect(down, 10, 5, 90, 45);

  CRealRectPosUp up(0, 50, 100, 0);
  up.DeflatePercent(10);
  ExpectRect(up, 10, 45, 90, 5);

  CRealRect grow(0, 0, 100, 50);
  // A negative percentage moves the edges outward by the same rule.
  grow.DeflatePercent(-10);
  ExpectRect(grow, -10, -5, 110, 55);

  CRealRect both(0, 0, 100, 50);
  both.DeflatePercent(20, 0);
  ExpectRect(both, 20, 0, 80, 50);

  CRealRectPosUp sides(0, 10, 10, 0);
  // Unlike DeflatePercent, Deflate takes the total change in size, so each side moves by half: 2
  // shifts the x edges by 1 and 4 shifts the y edges by 2.
  sides.Deflate(2, 4);
  ExpectRect(sides, 1, 8, 9, 2);
}

TEST(RealRect, IntersectionNeedsPositiveOverlapBothWays) {
  struct Case {
    const char* name;
    CRealRect a, b;
    bool isNull;
    double x1, y1, x2, y2;
  } cases[] = {
      {"overlap", CRealRect(0, 0, 10, 10), CRealRect(5, 2, 15, 8), false, 5, 2, 10, 8},
      {"contained", CRealRect(0, 0, 10, 10), CRealRect(2, 3, 4, 5), false, 2, 3, 4, 5},
      {"shared edge", CRealRect(0, 0, 10, 10), CRealRect(10, 0, 20, 10), true, 0, 0, 0, 0},
      {"shared corner", CRealRect(0, 0, 10, 10), CRealRect(10, 10, 20, 20), true, 0, 0, 0, 0},
      {"apart", CRealRect(0, 0, 10, 10), CRealRect(11, 0, 20, 10), true, 0, 0, 0, 0},
  };
  // Touching rectangles give an overlap of zero width or height, for example x from max(0, 10) to
  // min(10, 20), and that result is reset to all zeros instead of keeping the shared edge. Each
  // pair is also intersected the other way round, since the order of operands must not matter.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CRealRect r = c.a.Intersection(c.b);
    EXPECT_EQ(r.IsNull(), c.isNull);
    ExpectRect(r, c.x1, c.y1, c.x2, c.y2);
    ExpectRect(c.b.Intersection(c.a), c.x1, c.y1, c.x2, c.y2);
  }
}

TEST(RealRect, UpwardIntersectAndItsOutput) {
  const CRealRectPosUp a(0, 10, 10, 0);
  CRealRectPosUp out(1, 2, 3, 4);
  // For upward rectangles the y rule is mirrored: y1 = min(10, 15) = 10 and y2 = max(0, 5) = 5.
  EXPECT_TRUE(a.Intersect(CRealRectPosUp(5, 15, 15, 5), out));
  ExpectRect(out, 5, 10, 10, 5);
  ExpectRect(a.Intersection(CRealRectPosUp(-5, 8, 3, -2)), 0, 8, 3, 0);

  // Intersect reports an empty overlap through its return value and leaves the output alone, so a
  // caller must check the result before using it. Intersection has no such flag and returns a null
  // rectangle instead.
  CRealRect untouched(1, 2, 3, 4);
  EXPECT_FALSE(a.Intersect(CRealRectPosUp(0, 20, 10, 10), untouched));  // touching edge
  ExpectRect(untouched, 1, 2, 3, 4);
  EXPECT_TRUE(a.Intersection(CRealRectPosUp(0, 20, 10, 10)).IsNull());
}

TEST(RealRect, RoundOffsetsAndEquality) {
  // Halves round toward positive infinity: 1.5 becomes 2 but -1.5 becomes -1, where std::round
  // would give -2.
  CRealRect r(1.4, 1.5, -1.5, -2.6);
  r.Round();
  ExpectRect(r, 1, 2, -1, -3);
  r.OffsetX(10);
  r.OffsetY(-1);
  ExpectRect(r, 11, 1, 9, -4);
  EXPECT_TRUE(r == r);
  EXPECT_TRUE(CRealRect(1, 2, 3, 4) == CRealRect(1, 2, 3, 4));
  EXPECT_FALSE(CRealRect(1, 2, 3, 4) == CRealRect(1, 2, 3, 5));
}

TEST(RealRect, RangeSettersKeepTheAspectAboutTheCentre) {
  CRealRect down(0, 0, 10, 5);  // aspect 0.5, centre y 2.5
  // The range may be given in either order. Width 20 times aspect 0.5 gives height 10, placed 5 to
  // each side of the centre y 2.5.
  down.SetXRangeKeepAspect(20, 0);
  ExpectRect(down, 0, -2.5, 20, 7.5);

  CRealRectPosUp up(0, 10, 10, 5);  // aspect 0.5, centre y 7.5
  up.SetXRangeKeepAspect(0, 20);
  ExpectRect(up, 0, 12.5, 20, 2.5);

  CRealRect tall(0, 0, 10, 20);  // aspect 2, centre x 5
  // The inverse case divides by the aspect: height 40 / 2 gives width 20, so x runs from 5 - 10 to
  // 5 + 10.
  tall.SetYRangeKeepAspect(0, 40);
  ExpectRect(tall, -5, 0, 15, 40);

  // An aspect of 0 offers no width to derive from a new height, as it would mean dividing by zero.
  CRealRect flat(0, 3, 10, 3);  // no height: the x range stays
  flat.SetYRangeKeepAspect(8, 0);
  ExpectRect(flat, 0, 0, 10, 8);
}

// ---------------------------------------------------------------------------------------------
// Archive form: int32 version 1, doubles x1, y1, x2, y2 (36 bytes).

TEST(RealRectArchive, SavesThirtySixBytesComputedByHand) {
  const CRealRect r(1.5, -2.0, 10.0, 0.25);
  std::vector<uint8_t> bytes;
  Vyk::EncodeToBytes(bytes, r, 1024);
  // Numbers are little-endian IEEE doubles, so sign and exponent sit in the last two bytes of each
  // group: 1.5 is 0x3FF8000000000000 and ends in F8 3F. Comparing with fixed bytes catches a
  // format change that a save-and-load round trip would miss.
  EXPECT_EQ(bytes, Bytes({0x01, 0x00, 0x00, 0x00,                            // version 1
                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F,    // 1.5
                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0,    // -2.0
                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x24, 0x40,    // 10.0
                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD0, 0x3F})); // 0.25
  EXPECT_EQ(bytes.size(), 36u);

  std::vector<uint8_t> upBytes;
  Vyk::EncodeToBytes(upBytes, CRealRectPosUp(1.5, 0.25, 10.0, -2.0), 1024);
  EXPECT_EQ(upBytes.size(), 36u);
}

TEST(RealRectArchive, LoadsHandMadeBytesAsStored) {
  // x1 10.0, y1 -2.0, x2 1.5, y2 0.25: swapped corners are kept as stored.
  const std::vector<uint8_t> bytes = Bytes({1, 0, 0, 0,
                                            0, 0, 0, 0, 0, 0, 0x24, 0x40,
                                            0, 0, 0, 0, 0, 0, 0x00, 0xC0,
                                            0, 0, 0, 0, 0, 0, 0xF8, 0x3F,
                                            0, 0, 0, 0, 0, 0, 0xD0, 0x3F});
  // Loading bypasses the ordering done by the four-value constructor: y1 stays -2.0 although it is
  // below y2, so code that needs ordered corners must normalize after a load.
  CRealRectPosUp up;
  Vyk::DecodeFromBytes(up, bytes);
  ExpectRect(up, 10.0, -2.0, 1.5, 0.25);
  CRealRect down;
  Vyk::DecodeFromBytes(down, bytes);
  ExpectRect(down, 10.0, -2.0, 1.5, 0.25);
}

TEST(RealRectArchive, RefusesOtherVersionsAndShortInputUnchanged) {
  std::vector<uint8_t> good;
  Vyk::EncodeToBytes(good, CRealRect(5, 6, 7, 8), 64);
  std::vector<uint8_t> version2 = good;
  // The version is little-endian, so changing its first byte turns 1 into 2.
  version2[0] = 2;
  // 28 bytes hold the version and three doubles; only y2 is missing. The target must still be
  // unchanged, so the fields may not be assigned one by one while reading.
  std::vector<uint8_t> cut(good.begin(), good.begin() + 28);
  const struct {
    std::vector<uint8_t> bytes;
    const char* tag;
  } cases[] = {{version2, "CRealRect"}, {cut, "Tried to serialize outside block"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    CRealRect r(1, 2, 3, 4);
    try {
      Vyk::DecodeFromBytes(r, c.bytes);
      // ADD_FAILURE does not leave the function, so the comparison below and the remaining case
      // still run.
      ADD_FAILURE() << "no exception";
    } catch (const Vyk::IArchiveException& e) {
      // Both refusals carry the same code, so the message text is what tells a wrong version from
      // short input.
      EXPECT_EQ(e.code(), 7);
      EXPECT_NE(std::string(e.what()).find(c.tag), std::string::npos) << e.what();
    }
    ExpectRect(r, 1, 2, 3, 4);
  }
}
