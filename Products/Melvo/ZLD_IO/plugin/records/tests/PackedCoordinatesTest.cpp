/*
 * Checks how coordinates in metres become small integer triples and return to metres, with a mode
 * in the status bits telling which step the integers count in. Packing starts from a given mode
 * and moves to coarser steps while a value exceeds the limit, so the mode it returns must travel
 * with the triple for unpacking to give the right metres. Later tests cover the vertical-only
 * form, mode codes, the validity bits, the angle factor, a mode shared by several triples and
 * truncation. The last test covers counts read from an archive, which are held against the bytes
 * left.
 */
#include "PackedCoordinates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ByteVectorArchive.h"
#include "RecordFields.h"
#include "TestNames.h"

using namespace Vyk::KVD2;

namespace {

// One row: metres to pack, the status to start from and the largest magnitude allowed, then the
// triple and mode expected.
struct sPackCase {
  const char* what;
  double x, y, z;
  uint32_t start;
  int32_t limit;
  sPackedTriple expected;
  uint32_t mode;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure
// instead of the struct's raw bytes.
void PrintTo(const sPackCase& c, std::ostream* os) { *os << c.what; }

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The limit is tested on the scaled value before rounding: 327.675 m is 32767.5 cm, over 32767, so
// it becomes 3276.75 dm and rounds to 3277. 5000 m is too large as 500000 cm and as 50000 dm, so
// it ends in metres. Metres are the last step, where values clamp to plus or minus the limit.
const sPackCase kPackCases[] = {
    {"400 m from cm steps to dm", 400.0, 0, 0, kModeCentimetres, kLimit16, {4000, 0, 0}, kModeDecimetres},
    {"5000 m from cm ends in m", 5000.0, 0, 0, kModeCentimetres, kLimit16, {5000, 0, 0}, kModeMetres},
    {"40000 m clamps in m", 40000.0, -40000.0, 0, kModeCentimetres, kLimit16, {32767, -32767, 0}, kModeMetres},
    {"40 m from mm gives cm", 0, 40.0, 0, kModeMillimetres, kLimit16, {0, 4000, 0}, kModeCentimetres},
    {"327.675 m exceeds before rounding", 0, 0, 327.675, kModeCentimetres, kLimit16, {0, 0, 3277}, kModeDecimetres},
    {"327.67 m stays cm", 0, 0, 327.67, kModeCentimetres, kLimit16, {0, 0, 32767}, kModeCentimetres},
    {"from vertical only packs as metres", 12.34, 0, 0, kModeVerticalOnly, kLimit16, {12, 0, 0}, kModeMetres},
    {"from an unknown mode packs as metres", 12.34, 0, 0, 0x11000000u, kLimit16, {12, 0, 0}, kModeMetres},
    {"halves round away from zero", 0.015, -0.025, 0, kModeCentimetres, kLimit16, {2, -3, 0}, kModeCentimetres},
    {"other status bits are ignored", 1.0, 0, 0, 0x00050000u, kLimit16, {100, 0, 0}, kModeCentimetres},
    {"32-bit limit keeps cm", 20000000.0, 0, 0, kModeCentimetres, kLimit32, {2000000000, 0, 0}, kModeCentimetres},
    {"32-bit limit steps to dm", 30000000.0, 0, 0, kModeCentimetres, kLimit32, {300000000, 0, 0}, kModeDecimetres},
    {"NaN packs as 0 in metres", kNaN, 1.0, 2.0, kModeCentimetres, kLimit16, {0, 1, 2}, kModeMetres},
    {"infinity clamps in metres", kInf, -kInf, 0, kModeMillimetres, kLimit16, {32767, -32767, 0}, kModeMetres},
};

class PackCase : public testing::TestWithParam<sPackCase> {};

TEST_P(PackCase, PacksAsTheTableSays) {
  const sPackCase& c = GetParam();
  const sPackResult r = PackCoordinates(c.x, c.y, c.z, c.start, c.limit);
  EXPECT_EQ(r.value, c.expected) << r.value.x << " " << r.value.y << " " << r.value.z;
  // The mode comes back alone: a start of 0x00050000 must give plain kModeCentimetres.
  EXPECT_EQ(r.mode, c.mode);
}

// The names are built from the row texts, and GoogleTest needs them unique within the suite, so
// keep each text distinct.
INSTANTIATE_TEST_SUITE_P(PackedCoordinates, PackCase, testing::ValuesIn(kPackCases),
                         [](const auto& info) { return Vyk::Test::TestName(info.param.what); });

}  // namespace

TEST(PackedCoordinates, UnpacksByMode) {
  struct {
    uint32_t mode;
    double x, y, z;
  } const cases[] = {
      {kModeMillimetres, 0.012, -0.034, 5.0},
      {kModeCentimetres, 0.12, -0.34, 50.0},
      {kModeDecimetres, 1.2, -3.4, 500.0},
      {kModeMetres, 12.0, -34.0, 5000.0},
      {0x11000000u, 0.0, 0.0, 0.0},
      {0x10800000u, 0.0, 0.0, 0.0},
      {0x11800000u, 0.0, 0.0, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // The extra 0x40000 proves that unpacking looks at the mode bits alone; modes it does not know
    // give 0 on all axes.
    const sMetres m = UnpackCoordinates(12, -34, 5000, c.mode | 0x40000u);
    EXPECT_DOUBLE_EQ(m.x, c.x);
    EXPECT_DOUBLE_EQ(m.y, c.y);
    EXPECT_DOUBLE_EQ(m.z, c.z);
  }
}

// The height in centimetres is split by 32767 into y and z: -40000 is -1 * 32767 - 7233. An exact
// 32767 carries over to {1, 0}, and x is still read as centimetres.
TEST(PackedCoordinates, VerticalOnlyCarriesTheSignInBothParts) {
  EXPECT_EQ(PackVerticalOnly(-40000), (sPackedTriple{0, -1, -7233}));
  EXPECT_EQ(PackVerticalOnly(32767), (sPackedTriple{0, 1, 0}));
  EXPECT_NEAR(UnpackCoordinates(0, -1, -7233, kModeVerticalOnly).z, -400.0, 1e-9);
  EXPECT_NEAR(UnpackCoordinates(7, 1, 0, kModeVerticalOnly).z, 327.67, 1e-9);
  EXPECT_DOUBLE_EQ(UnpackCoordinates(7, 1, 0, kModeVerticalOnly).x, 0.07);
}

TEST(PackedCoordinates, ModesAndCodesTranslateWithFallbacks) {
  const std::pair<uint32_t, uint8_t> pairs[] = {{kModeMillimetres, 1}, {kModeCentimetres, 2}, {kModeDecimetres, 3},
                                                {kModeMetres, 4},      {kModeVerticalOnly, 5}};
  for (const auto& [mode, code] : pairs) {
    EXPECT_EQ(ModeToResolutionCode(mode | 0x40000u), code);
    EXPECT_EQ(ResolutionCodeToMode(code), mode);
  }
  // An unknown mode takes the code of centimetres, while an unknown code gives mode 0, so such
  // values do not survive a round trip.
  EXPECT_EQ(ModeToResolutionCode(0x11000000u), 2);
  EXPECT_EQ(ResolutionCodeToMode(7), 0u);
  EXPECT_EQ(ResolutionCodeToMode(0), 0u);
}

// 0x40000 is added when neither 0x10000 nor 0x20000 is set, and removed beside 0x20000; the other
// bits stay.
TEST(PackedCoordinates, ValidityRule) {
  EXPECT_EQ(ApplyValidityRule(0x10000u), 0x10000u);
  EXPECT_EQ(ApplyValidityRule(0u), 0x40000u);
  EXPECT_EQ(ApplyValidityRule(0x60000u), 0x20000u);
  EXPECT_EQ(ApplyValidityRule(0x01800000u), 0x01840000u);
}

TEST(PackedCoordinates, AngleFactorIsTheStoredOneNotTheQuotient) {
  // The product falls about 8.3e-9 short of 90, so the 1e-11 tolerance tells the stored factor
  // from 90 / 16380.
  EXPECT_NEAR(16380 * kAngle16ToDegrees, 89.99999999172, 1e-11);
  EXPECT_NE(16380 * kAngle16ToDegrees, 90.0);
  EXPECT_NEAR(65535 * kAngle16ToDegrees, 360.08, 0.01);
}

// A single returned mode describes the whole output, so a triple packed before the step changed
// must be packed again: 1.234 m would be 123 in centimetres but ends as 1.
TEST(PackedCoordinates, CommonModeRepacksOnlyTheFinerTriples) {
  // The second triple needs metres; the first fits centimetres but is brought into metres.
  const sMetres values[2] = {{1.234, 0, 0}, {0, 5000.0, 0}};
  sPackedTriple out[2];
  EXPECT_EQ(PackCommonMode(values, out, 2, kModeCentimetres, kLimit16), kModeMetres);
  EXPECT_EQ(out[0], (sPackedTriple{1, 0, 0}));
  EXPECT_EQ(out[1], (sPackedTriple{0, 5000, 0}));
  // All fit: nothing steps.
  const sMetres small[2] = {{1.0, 2.0, 3.0}, {-1.0, -2.0, -3.0}};
  EXPECT_EQ(PackCommonMode(small, out, 2, kModeCentimetres, kLimit16), kModeCentimetres);
  EXPECT_EQ(out[1], (sPackedTriple{-100, -200, -300}));
}

// Fractions drop toward zero, values out of range saturate and NaN gives 0; a plain cast of the
// last three inputs would be undefined behaviour.
TEST(PackedCoordinates, TruncationOfOlderValuesIsSafe) {
  EXPECT_EQ(TruncateToInt32(-123.9), -123);
  EXPECT_EQ(TruncateToInt32(345.6), 345);
  EXPECT_EQ(TruncateToInt32(1e300), INT32_MAX);
  EXPECT_EQ(TruncateToInt32(-1e300), INT32_MIN);
  EXPECT_EQ(TruncateToInt32(std::nan("")), 0);
}

// --- counts read from a body -------------------------------------------------------------------

namespace {
// An archive that cannot tell how many bytes it holds, as a stream may not.
class CBlindArchive : public Vyk::ByteVectorArchive {
 public:
  using ByteVectorArchive::ByteVectorArchive;
  std::size_t RemainingBytes() const override { return kRemainingUnknown; }
};
}  // namespace

// With 100 bytes held and 10 per entry, 10 entries just fit and 11 do not.
TEST(CheckCount, RefusesNegativeAndImpossibleCounts) {
  const std::vector<uint8_t> bytes(100);
  Vyk::ByteVectorArchive archive(bytes);
  EXPECT_EQ(CheckCount(archive, 10, 10, 7, "T"), 10u);
  EXPECT_EQ(CheckCount(archive, 0, 10, 7, "T"), 0u);
  EXPECT_THROW(CheckCount(archive, 11, 10, 7, "T"), Vyk::IArchiveException);
  EXPECT_THROW(CheckCount(archive, -1, 10, 7, "T"), Vyk::IArchiveException);
  CBlindArchive blind(bytes);
  // With the size unknown, a count of 16 MB passes although only 100 bytes exist, but one near 32
  // GiB is still refused.
  EXPECT_EQ(CheckCount(blind, 1000000, 16, 7, "T"), 1000000u);
  EXPECT_THROW(CheckCount(blind, 0x7FFFFFFF, 16, 7, "T"), Vyk::IArchiveException);
}
