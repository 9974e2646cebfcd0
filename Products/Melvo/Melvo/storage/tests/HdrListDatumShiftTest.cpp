// Turning datum transformations around: hand-computed cases per method and link kind, and PROJ's
// cct as an outside oracle that the turned-around parameters bring a point back.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "HdrListTestSupport.h"

using namespace HdrTest;
using Vyk::CHdrList;

namespace {

// Test-side view of the 88-byte transformation record. The defaults turn datum 1 into datum 3 with
// method 0 and zero parameters, so a test sets just the fields it exercises.
struct sShift {
  int32_t a = 1, b = 3, flags = 0, unit = 0, method = 0;
  double t[3] = {0, 0, 0}, r[3] = {0, 0, 0}, scale = 0;
};

// Offsets must stay in step with Parse: translations at 32, 40 and 48, rotations at 56, 64 and 72,
// and the scale at 80, whose eight bytes end the 88-byte record. Bytes 16 to 23 and 28 to 31 are
// not set here.
std::vector<uint8_t> Record(const sShift& s) {
  CRecord r(88);
  r.Put<int32_t>(0, s.a).Put<int32_t>(4, s.b).Put<int32_t>(8, s.flags).Put<int32_t>(12, s.unit).Put<int32_t>(24, s.method);
  for (std::size_t i = 0; i < 3; ++i) r.Put<double>(32 + 8 * i, s.t[i]).Put<double>(56 + 8 * i, s.r[i]);
  r.Put<double>(80, s.scale);
  return r.Bytes();
}

// Reads the fields back from the offsets Record wrote, so a record changed in place can be
// compared with the sShift it came from.
sShift Parse(const std::vector<uint8_t>& rec) {
  sShift s;
  s.a = Get<int32_t>(rec.data(), 0);
  s.b = Get<int32_t>(rec.data(), 4);
  s.flags = Get<int32_t>(rec.data(), 8);
  s.unit = Get<int32_t>(rec.data(), 12);
  s.method = Get<int32_t>(rec.data(), 24);
  for (std::size_t i = 0; i < 3; ++i) {
    s.t[i] = Get<double>(rec.data(), 32 + 8 * i);
    s.r[i] = Get<double>(rec.data(), 56 + 8 * i);
  }
  s.scale = Get<double>(rec.data(), 80);
  return s;
}

// Negation does not round, so the results are compared exactly. The three null arguments show that
// a transformation record can be turned around on its own.
TEST(HdrDatumShiftTest, TranslationMethodNegatesEverything) {
  sShift s;
  s.method = 1;
  s.t[0] = 10, s.t[1] = -20, s.t[2] = 30;
  s.r[0] = 1, s.r[1] = 2, s.r[2] = 3;
  s.scale = 4;
  auto rec = Record(s);
  CHdrList::MakeDatumShiftParameters(rec.data(), nullptr, nullptr, nullptr);
  const sShift out = Parse(rec);
  EXPECT_EQ(out.a, 3);
  EXPECT_EQ(out.b, 1);
  EXPECT_EQ(out.method, 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(out.t[i], -s.t[i]) << i;
    EXPECT_EQ(out.r[i], -s.r[i]) << i;
  }
  EXPECT_EQ(out.scale, -4.0);
}

TEST(HdrDatumShiftTest, ZeroGeneralRecordOnlySwapsTheDatums) {
  sShift s;  // method 0, all parameters zero
  auto t = Record(s);
  auto shift = Record(s);
  auto link = Pair(40, 1, 3).Bytes();
  // The int32 at offset 8 is the kind and the double at 32 a value that must survive: the swap may
  // touch the two datum numbers but not 2010.0.
  auto times = Pair(40, 1, 3).Put<int32_t>(8, 2).Put<double>(32, 2010.0).Bytes();
  CHdrList::MakeDatumShiftParameters(t.data(), link.data(), shift.data(), times.data());
  for (const auto* rec : {&t, &shift}) {
    const sShift out = Parse(*rec);
    EXPECT_EQ(out.a, 3);
    EXPECT_EQ(out.b, 1);
    for (int i = 0; i < 3; ++i) {
      // Negating 0.0 gives -0.0, which still compares equal to 0.0, so the sign bit has to be
      // checked separately.
      EXPECT_EQ(std::signbit(out.t[i]), false);
      EXPECT_EQ(out.t[i], 0.0);
      EXPECT_EQ(out.r[i], 0.0);
      EXPECT_FALSE(std::signbit(out.r[i]));
    }
    EXPECT_EQ(out.scale, 0.0);
  }
  for (const auto* rec : {&link, &times}) {
    EXPECT_EQ(Get<int32_t>(rec->data(), 0), 3);
    EXPECT_EQ(Get<int32_t>(rec->data(), 4), 1);
  }
  EXPECT_EQ(Get<double>(times.data(), 32), 2010.0);
}

// One translation along x and a rotation about z of 10 millionths of a radian: the new translation
// is -f M t, with M's first row (cos rz, sin rz, 0) and second (-sin rz, cos rz, 0).
TEST(HdrDatumShiftTest, LinearisedAndGeneralMethodsByHand) {
  struct sCase {
    const char* what;
    int32_t method, flags;
    double tx, ty;
  };
  const double rz = 1e-5;
  // Traced for the first row: t is (100, 0, 0), so the second row of M gives -100 sin rz, and the
  // minus in -f M t makes it about +0.001. The frame rotation flag reverses the angle and with it
  // the sign of ty, while tx keeps its value.
  const sCase cases[] = {
      {"linearised", -1, 0, -100.0, 100.0 * rz},
      {"linearised, frame rotation", -1, 1, -100.0, -100.0 * rz},
      {"general", 0, 0, -100.0 * std::cos(rz), 100.0 * std::sin(rz)},
      {"general, frame rotation", 3, 1, -100.0 * std::cos(rz), -100.0 * std::sin(rz)},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.what);
    sShift s;
    s.method = c.method;
    s.flags = c.flags;
    // With unit 1 the rotation of 10.0 set below counts millionths of a radian, which is the 1e-5
    // held in rz.
    s.unit = 1;
    s.t[0] = 100.0;
    s.r[2] = 10.0;
    auto rec = Record(s);
    CHdrList::MakeDatumShiftParameters(rec.data(), nullptr, nullptr, nullptr);
    const sShift out = Parse(rec);
    // The tolerance is tight enough to tell the methods apart: 100 cos(1e-5) falls short of 100 by
    // about 5e-9. In y the gap between rz and sin rz is only about 2e-14, so x is the deciding
    // check.
    EXPECT_NEAR(out.t[0], c.tx, 1e-12);
    EXPECT_NEAR(out.t[1], c.ty, 1e-12);
    EXPECT_EQ(out.t[2], 0.0);
    // Rotations are negated without rounding, and the flags stay as they were, so the new angles
    // are read under the same rotation convention as the old ones.
    EXPECT_EQ(out.r[2], -10.0);
    EXPECT_EQ(out.scale, 0.0);
    EXPECT_EQ(out.flags, c.flags);
  }
  // The scale of each method.
  for (auto [method, expected] : {std::pair{-1, -4.0 + 16e-6}, std::pair{0, (1.0 / (1.0 + 4e-6) - 1.0) * 1e6}, std::pair{2, -4.0}}) {
    sShift s;
    s.method = method;
    s.scale = 4.0;
    auto rec = Record(s);
    CHdrList::MakeDatumShiftParameters(rec.data(), nullptr, nullptr, nullptr);
    // For a scale of 4, method -1 expects -s + s² · 1e-6 = -3.999984, method 0 the true
    // reciprocal, which agrees to those digits, and method 2 the plain -4.
    EXPECT_DOUBLE_EQ(Parse(rec).scale, expected) << method;
  }
}

TEST(HdrDatumShiftTest, LinkKindsDecideWhereTheTranslationsGo) {
  sShift s;
  s.method = 0;
  s.t[0] = 1, s.t[1] = 2, s.t[2] = 3;
  s.r[0] = 0.5;
  s.scale = 2;
  // The second record differs in its x translation, so the checks show which of the two feeds the
  // link.
  sShift sh = s;
  sh.t[0] = 7;
  {
    SCOPED_TRACE("kind 1: the translations move into the link");
    auto t = Record(s), shift = Record(sh);
    auto link = Pair(40, 1, 3).Put<int32_t>(8, 1).Put<double>(16, 10).Put<double>(24, 20).Put<double>(32, 30).Bytes();
    CHdrList::MakeDatumShiftParameters(t.data(), link.data(), shift.data(), nullptr);
    // 10 + 1 from the transformation record; taking the 7 of the shift record instead would give
    // 17.
    EXPECT_EQ(Get<double>(link.data(), 16), 11.0);
    EXPECT_EQ(Get<double>(link.data(), 24), 22.0);
    EXPECT_EQ(Get<double>(link.data(), 32), 33.0);
    EXPECT_EQ(Get<int32_t>(link.data(), 0), 3);
    const sShift ot = Parse(t), os = Parse(shift);
    EXPECT_EQ(ot.t[0], -1.0);
    EXPECT_EQ(ot.t[2], -3.0);
    // Exactly -2, although the method is 0: for this kind the parameters are simply negated, where
    // the reciprocal would give about -1.999996.
    EXPECT_EQ(ot.scale, -2.0);
    EXPECT_EQ(ot.r[0], -0.5);
    EXPECT_EQ(os.t[0], -7.0);
    EXPECT_EQ(os.scale, -2.0);
  }
  {
    SCOPED_TRACE("kind 0: inverted by method, link zeroed");
    auto t = Record(s);
    auto link = Pair(40, 1, 3).Put<double>(16, 10).Put<double>(24, 20).Put<double>(32, 30).Bytes();
    CHdrList::MakeDatumShiftParameters(t.data(), link.data(), nullptr, nullptr);
    // The link's old 10, 20 and 30 are dropped, not added to the transformation, whose x below
    // comes out near -1 and not near -11.
    for (std::size_t at : {16, 24, 32}) EXPECT_EQ(Get<double>(link.data(), at), 0.0);
    // The factor 1 / (1 + 2e-6) makes x about -0.999998, and a rotation about x leaves it alone,
    // so the result is 2e-6 away from -1 and within the tolerance.
    EXPECT_NEAR(Parse(t).t[0], -1.0, 1e-5);
  }
  {
    SCOPED_TRACE("kind 2: only the rotations and datums change");
    auto t = Record(s);
    auto link = Pair(40, 1, 3).Put<int32_t>(8, 2).Put<double>(16, 10).Bytes();
    CHdrList::MakeDatumShiftParameters(t.data(), link.data(), nullptr, nullptr);
    const sShift ot = Parse(t);
    EXPECT_EQ(ot.t[0], 1.0);
    EXPECT_EQ(ot.scale, 2.0);
    EXPECT_EQ(ot.r[0], -0.5);
    EXPECT_EQ(Get<double>(link.data(), 16), 10.0);
  }
  {
    SCOPED_TRACE("values near zero become 0");
    // Method 1 would otherwise return these values negated, so an exact 0 proves the rounding to
    // zero. The translation is a thousand times larger than the rotation and scale, yet must
    // vanish too.
    sShift tiny;
    tiny.method = 1;
    tiny.t[0] = 5e-7;
    tiny.r[0] = 5e-10;
    tiny.scale = 5e-10;
    auto t = Record(tiny);
    CHdrList::MakeDatumShiftParameters(t.data(), nullptr, nullptr, nullptr);
    const sShift ot = Parse(t);
    EXPECT_EQ(ot.t[0], 0.0);
    EXPECT_EQ(ot.r[0], 0.0);
    EXPECT_EQ(ot.scale, 0.0);
  }
}

// --- PROJ's cct as an oracle ------------------------------------------------------------------

std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  // PATH may be unset, and building a stream from a null pointer is undefined, hence the fallback
  // folders.
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::filesystem::path candidate = std::filesystem::path(folder) / name;
    if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  // An empty result means not found; the caller skips its test on it.
  return {};
}

// Runs cct with the Helmert parameters on one geocentric point (argument vector, no shell).
std::array<double, 3> Helmert(const std::string& cct, const Vyk::Test::CTempFolder& folder, const sShift& s,
                              const std::array<double, 3>& p) {
  // Seventeen significant digits carry a double through text unchanged, and the classic locale
  // keeps a decimal comma or digit grouping out of the arguments and the input file.
  auto num = [](double v) {
    std::ostringstream o;
    o.imbue(std::locale::classic());
    o.precision(17);
    o << v;
    return o.str();
  };
  const std::string in = folder.File("in.txt"), out = folder.File("out.txt");
  Vyk::Test::WriteText(in, num(p[0]) + " " + num(p[1]) + " " + num(p[2]) + "\n");
  std::vector<std::string> args = {cct, "-d", "6", "-o", out, "+proj=helmert",
                                   "+x=" + num(s.t[0]), "+y=" + num(s.t[1]), "+z=" + num(s.t[2]),
                                   "+rx=" + num(s.r[0]), "+ry=" + num(s.r[1]), "+rz=" + num(s.r[2]),
                                   "+s=" + num(s.scale),
                                   (s.flags & 1) ? "+convention=coordinate_frame" : "+convention=position_vector",
                                   in};
  // The pointers refer to the strings in args, which must therefore stay unchanged until the
  // spawn. The closing null marks the end of the argument list.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  EXPECT_EQ(::posix_spawn(&pid, cct.c_str(), nullptr, nullptr, argv.data(), environ), 0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The exit code has meaning only after a normal exit, so that is tested first.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream result(out);
  result.imbue(std::locale::classic());
  std::array<double, 3> q{};
  // cct prints a time after the three coordinates; it is left unread.
  result >> q[0] >> q[1] >> q[2];
  EXPECT_TRUE(result) << "no output from cct";
  return q;
}

TEST(HdrDatumShiftTest, TurnedAroundParametersBringAPointBackThroughCct) {
  const std::string cct = FindOnPath("cct");
  if (cct.empty()) GTEST_SKIP() << "cct (proj-bin) is not installed";
  Vyk::Test::CTempFolder folder("hdrcct");
  // Geocentric metres, about 6348 km from the Earth's centre, so rotations and scale act with
  // realistic leverage.
  const std::array<double, 3> p = {3900000.0, 300000.0, 5000000.0};
  for (int32_t method : {0, -1}) {
    for (int32_t flags : {0, 1}) {
      SCOPED_TRACE(::testing::Message() << "method " << method << " flags " << flags);
      sShift s;
      s.method = method;
      s.flags = flags;
      s.t[0] = 565.04, s.t[1] = 49.91, s.t[2] = 465.84;
      // The unit stays 0 here, and the same numbers go to cct, which reads rotations as arc
      // seconds and the scale as parts per million.
      s.r[0] = 1.9848, s.r[1] = -1.7439, s.r[2] = 4.0;
      s.scale = 4.0772;
      const std::array<double, 3> q = Helmert(cct, folder, s, p);
      // Guards against an empty success: if the forward step hardly moved the point, coming back
      // to it would prove nothing.
      ASSERT_GT(std::hypot(q[0] - p[0], q[1] - p[1], q[2] - p[2]), 100.0);
      auto rec = Record(s);
      CHdrList::MakeDatumShiftParameters(rec.data(), nullptr, nullptr, nullptr);
      const std::array<double, 3> back = Helmert(cct, folder, Parse(rec), q);
      // Small-angle rotations do not cancel exactly when negated. Here the combined rotation is
      // about 4.8 arc seconds or 2.3e-5 radians; its square times 6.3e6 m leaves roughly 3 mm, so
      // the limit is 1 cm.
      EXPECT_LT(std::hypot(back[0] - p[0], back[1] - p[1], back[2] - p[2]), 0.01);
    }
  }
}

}  // namespace
