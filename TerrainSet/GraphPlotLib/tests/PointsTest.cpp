// The shared point classes: archive bytes by hand, angle entry and labels, small members.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "GraphPlotLib.h"

namespace {

// Builds the expected bytes low byte first, without the archive classes, so a mistake in the
// writer can't cancel itself out.
std::vector<uint8_t> DoubleBytes(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  std::vector<uint8_t> out;
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  return out;
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The version takes four bytes, low byte first, and latitude, longitude and height follow it: 4 +
// 3 * 8 = 28 bytes. The height is 0 because the constructor was given only two values.
TEST(PointArchive, GeogptBodyIsVersionOneThenThreeDoubles) {
  Geogpt p(52, 4);
  Vyk::Mfc::CArchiveWriter w;
  p.Serialize(w);
  EXPECT_EQ(w.Bytes(), Concat({{0x01, 0x00, 0x00, 0x00}, DoubleBytes(52.0), DoubleBytes(4.0), DoubleBytes(0.0)}));
}

// Unlike the geographic point, this one carries no version number, so its body is just 24 bytes.
TEST(PointArchive, GridptBodyIsThreeDoubles) {
  Gridpt p(1.5, -2.25, 7);
  Vyk::Mfc::CArchiveWriter w;
  p.Serialize(w);
  EXPECT_EQ(w.Bytes(), Concat({DoubleBytes(1.5), DoubleBytes(-2.25), DoubleBytes(7.0)}));
}

// The 2 stored in the body decides, even though the call passes 1. Reading stops at byte 4, which
// leaves the 24 bytes of the three doubles unread in the archive.
TEST(PointArchive, GeogptOfAnotherVersionKeepsThePointAndReadsOnlyTheVersion) {
  const std::vector<uint8_t> bytes =
      Concat({{0x02, 0x00, 0x00, 0x00}, DoubleBytes(1.0), DoubleBytes(2.0), DoubleBytes(3.0)});
  Vyk::Mfc::CArchiveReader r(bytes);
  Geogpt p(52, 4);
  p.h = 9;
  p.Deserialize(r, 1);
  EXPECT_EQ(p.lat, 52);
  EXPECT_EQ(p.lon, 4);
  EXPECT_EQ(p.h, 9);
  EXPECT_EQ(r.Position(), 4u);
}

// The reader gets the registry so that it can create objects from their class names. Objects must
// be read back in the order they were written.
TEST(PointArchive, ObjectsGoThroughTheLibraryRegistryByName) {
  const Vyk::Mfc::CClassRegistry& registry = GraphPlotLibClassRegistry();
  for (const char* name : {"DPoint", "Gridpt", "Geogpt"}) {
    SCOPED_TRACE(name);
    const Vyk::Mfc::sClassInfo* info = registry.Find(name);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->schema, 1);
  }
  Vyk::Mfc::CArchiveWriter w;
  Geogpt g(-33.5, 151.25);
  Gridpt e(100, 200, -3);
  w.WriteObject(&g);
  w.WriteObject(&e);
  const std::vector<uint8_t> bytes = w.Bytes();
  Vyk::Mfc::CArchiveReader r(bytes, registry);
  auto g2 = r.ReadObjectAs<Geogpt>();
  auto e2 = r.ReadObjectAs<Gridpt>();
  ASSERT_TRUE(g2 && e2);
  EXPECT_EQ(*g2, g);
  // The casts choose the equality of the base class for this comparison.
  EXPECT_EQ(static_cast<const DPoint&>(*e2), static_cast<const DPoint&>(e));
}

// The sign sits on the degrees or, when those are 0, on the minutes, because an integer can't hold
// minus zero.
struct sAngleCase {
  const char* name;
  int d, m;
  float s;
  double expected;
};

class SetLatitude : public testing::TestWithParam<sAngleCase> {};

// A negative sign covers the whole angle: -52 and 30 give -(52 + 0.5) = -52.5, not -51.5.
// Longitude follows the same rule.
TEST_P(SetLatitude, GivesSignedDecimalDegrees) {
  Geogpt p;
  p.SetLatitude(GetParam().d, GetParam().m, GetParam().s);
  EXPECT_DOUBLE_EQ(p.lat, GetParam().expected);
  p.SetLongitude(GetParam().d, GetParam().m, GetParam().s);
  EXPECT_DOUBLE_EQ(p.lon, GetParam().expected);
}

// The last case expects 12.3456 seconds to become 12.346 before the division by 3600. Case names
// become test names, so they must be unique and use only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SetLatitude,
                         testing::Values(sAngleCase{"North", 52, 30, 0.0f, 52.5},
                                         sAngleCase{"NegativeDegrees", -52, 30, 0.0f, -52.5},
                                         sAngleCase{"NegativeMinutesOnly", 0, -30, 0.0f, -0.5},
                                         sAngleCase{"SecondsRoundedToThousandths", 0, 0, 12.3456f, 12.346 / 3600}),
                         [](const auto& info) { return std::string(info.param.name); });

// 52.99999999 has 59.9999994 minutes, which round to 60 and carry over into 53 degrees and 0
// minutes. Labels hold no sign: -0.5 reads 0 degrees 30 minutes, and only the S tells it from the
// north.
TEST(GeogptLabels, RoundUpToTheNextMinuteAndPickTheHemisphere) {
  Geogpt p(52.99999999, 0);
  EXPECT_EQ(p.LatDegrees(), 53);
  EXPECT_EQ(p.LatMinutes(), 0);
  EXPECT_EQ(p.LatHemisphere(), "N");
  EXPECT_EQ(p.LonHemisphere(), "E");
  Geogpt q(-0.5, -4.25);
  EXPECT_EQ(q.LatDegrees(), 0);
  EXPECT_EQ(q.LatMinutes(), 30);
  EXPECT_EQ(q.LatHemisphere(), "S");
  EXPECT_EQ(q.LonDegrees(), 4);
  EXPECT_EQ(q.LonMinutes(), 15);
  EXPECT_EQ(q.LonHemisphere(), "W");
}

TEST(PointMembers, RotateBackUndoesRotateAndDistanceIsThreeDimensional) {
  DPoint p(3.5, -2.0);
  EXPECT_EQ(p.z, 0);
  // 0.36 + 0.64 = 1, so the pair is a true cosine and sine and the rotation doesn't stretch the
  // point.
  const double c = 0.6, s = 0.8;
  p.Rotate(c, s);
  p.RotateBack(c, s);
  EXPECT_NEAR(p.x, 3.5, 1e-12);
  EXPECT_NEAR(p.y, -2.0, 1e-12);
  // The square root of 9 + 16 + 144 is 13; without z it would be 5.
  EXPECT_EQ(Gridpt(0, 0, 0).Distance(Gridpt(3, 4, 12)), 13);
  EXPECT_EQ(Geogpt(52, 4).GetHeight(), 0);
}

}  // namespace
