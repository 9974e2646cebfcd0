// The fast paths of a pass over a model: the division-free decoding of a stored sounding, the
// inline step of the iterator, and the loading of only the used slots of a section. Each must
// hand out exactly what the plain formulas and a plain walk give.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <vector>

#include "ZLD.h"
#include "ZLDIterator.h"
#include "ZLDSection.h"
#include "ZLDTestSupport.h"

using namespace VYK::ZLD2;
using namespace ZLDTest;

namespace {

uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }

// The sounding tuple from the plain formulas of the record layout, divisions and all.
SZLDSounding Reference(const uint8_t* r, double rootX, double rootY, bool tpe) {
  SZLDSounding s;
  s.x = rootX + static_cast<double>(Sounding::X(r)) / 4294967295.0 * 5000.0;
  s.y = rootY + static_cast<double>(Sounding::Y(r)) / 4294967295.0 * 5000.0;
  s.storedHeight = Sounding::Height(r);
  s.height = static_cast<double>(Sounding::Height(r)) +
             static_cast<double>(Sounding::Correction(r)) * Sounding::CorrectionScale(Sounding::Attribute(r)) / 100.0;
  s.quality = Sounding::Quality(r);
  s.tpeH = tpe ? static_cast<int16_t>(s.quality & 0xFFFFu) / 100.0 : 0.0;
  s.tpeV = tpe ? static_cast<int16_t>(s.quality >> 16) / 100.0 : 0.0;
  s.ping = Sounding::Ping(r);
  s.beam = Sounding::Beam(r);
  s.attribute = Sounding::Attribute(r);
  s.flags = static_cast<uint16_t>(Sounding::RawFlags(r) & ~0x80);
  return s;
}

void ExpectSame(const SZLDSounding& got, const SZLDSounding& want) {
  EXPECT_EQ(Bits(got.x), Bits(want.x)) << got.x << " " << want.x;
  EXPECT_EQ(Bits(got.y), Bits(want.y)) << got.y << " " << want.y;
  EXPECT_EQ(Bits(got.storedHeight), Bits(want.storedHeight));
  EXPECT_EQ(Bits(got.height), Bits(want.height)) << got.height << " " << want.height;
  EXPECT_EQ(Bits(got.tpeH), Bits(want.tpeH)) << got.tpeH << " " << want.tpeH;
  EXPECT_EQ(Bits(got.tpeV), Bits(want.tpeV)) << got.tpeV << " " << want.tpeV;
  EXPECT_EQ(got.quality, want.quality);
  EXPECT_EQ(got.ping, want.ping);
  EXPECT_EQ(got.beam, want.beam);
  EXPECT_EQ(got.attribute, want.attribute);
  EXPECT_EQ(got.flags, want.flags);
}

std::vector<uint8_t> Record(uint32_t fx, uint32_t fy, float height, int16_t correction, uint32_t quality,
                            int32_t attribute, uint16_t flags) {
  std::vector<uint8_t> r(Sounding::kSize, 0);
  Put<uint32_t>(r, Sounding::kX, fx);
  Put<uint32_t>(r, Sounding::kY, fy);
  Put<float>(r, Sounding::kHeight, height);
  Put<int16_t>(r, Sounding::kCorrection, correction);
  Put<uint32_t>(r, Sounding::kQuality, quality);
  Put<int32_t>(r, Sounding::kPing, 77);
  Put<int16_t>(r, Sounding::kBeam, -3);
  Put<int32_t>(r, Sounding::kAttribute, attribute);
  Put<uint16_t>(r, Sounding::kFlags, flags);
  return r;
}

}  // namespace

// The coordinate quotient equals the division for the edges of its derivation: zero, the
// largest value, the end of the exact range (2^21), and values whose sum a + b lies exactly on
// a midpoint (clz + ctz = 10), rounded down by the sum (the quotient rounds up) or up (kept).
// A random sample covers the rest; the full 2^32 range was compared when the code was written.
TEST(ZLDSoundingDecode, CoordinateQuotientIsTheDivision) {
  const std::vector<uint32_t> edges = {0u,          1u,          2u,          3u,          (1u << 21) - 1,
                                       1u << 21,    (1u << 21) + 1, 0x80000400u, 0x80000C00u, 0x80000800u,
                                       0x40000200u, 0x40000600u, 0x00400001u, 0x00400003u, 0x7FFFFFFFu,
                                       0xFFFFFC00u, 0xFFFFF400u, 0xFFFFFFFEu, 0xFFFFFFFFu};
  int midpointsRoundedDown = 0;
  for (uint32_t v : edges) {
    SCOPED_TRACE(v);
    const double naive = static_cast<double>(v) * 0x1p-32 + static_cast<double>(v) * 0x1p-64;
    const double want = static_cast<double>(v) / 4294967295.0;
    if (Bits(naive) != Bits(want)) ++midpointsRoundedDown;
    EXPECT_EQ(Bits(SoundingDecode::CoordinateQuotient(v)), Bits(want));
  }
  EXPECT_GE(midpointsRoundedDown, 3);  // the table exercises the correction

  std::mt19937 rng(11);
  for (int i = 0; i < 4000000; ++i) {
    const uint32_t v = rng() >> (i % 12);  // all magnitudes
    const double want = static_cast<double>(v) / 4294967295.0;
    const double got = SoundingDecode::CoordinateQuotient(v);
    if (Bits(got) != Bits(want)) {
      ADD_FAILURE() << "v = " << v;
      break;
    }
  }
}

// The packed decoder of the pass gives the plain formula's coordinates for fractions of every
// magnitude, the edges of the quotient's derivation included, in both lanes.
TEST(ZLDSoundingDecode, PackedCoordinatesAreThePlainFormula) {
  std::vector<uint32_t> values = {0u, 1u, (1u << 21) + 1, 0x80000000u, 0x80000400u, 0x80000C00u, 0x40000600u,
                                  0x7FFFFFFFu, 0xFFFFF400u, 0xFFFFFFFFu};
  std::mt19937 rng(5);
  for (int i = 0; i < 400000; ++i) values.push_back(rng() >> (i % 12));
  const double root[2] = {-40955000.0, 20480000.0};
  std::vector<uint8_t> r = Record(0, 0, 1.0f, 0, 0, 0, 0);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const uint32_t fx = values[i], fy = values[values.size() - 1 - i];
    Put<uint32_t>(r, Sounding::kX, fx);
    Put<uint32_t>(r, Sounding::kY, fy);
    SZLDSounding got;
    DecodeSoundingPacked(r.data(), root, true, got);
    const SZLDSounding want = Reference(r.data(), root[0], root[1], true);
    if (Bits(got.x) != Bits(want.x) || Bits(got.y) != Bits(want.y)) {
      ADD_FAILURE() << "fx = " << fx << ", fy = " << fy;
      break;
    }
  }
}

TEST(ZLDSoundingDecode, HundredthsIsTheDivisionForEverySixteenBitValue) {
  for (int v = -32768; v <= 32767; ++v) {
    const double want = static_cast<int16_t>(v) / 100.0;
    if (Bits(SoundingDecode::Hundredths(static_cast<int16_t>(v))) != Bits(want)) {
      ADD_FAILURE() << "v = " << v;
      break;
    }
  }
}

// Whole records, decoded as the plain formulas do, through the branches of the decoder:
// corrections zero (a stored -0.0 becomes +0.0, as stored + 0 gives) and non-zero at each scale,
// TPE halves inside and outside the table, a Q model, the changed-in-memory bit.
TEST(ZLDSoundingDecode, RecordsDecodeAsThePlainFormulas) {
  struct Case {
    const char* name;
    uint32_t fx, fy;
    float height;
    int16_t correction;
    uint32_t quality;
    int32_t attribute;
    uint16_t flags;
    bool tpe;
  };
  const std::vector<Case> cases = {
      {"zero", 0, 0, 0.0f, 0, 0, 0, 0, true},
      {"negative zero height", 123, 456, -0.0f, 0, 0, 0, 0, true},
      {"plain", 0x80000400u, 0x12345678u, -12.375f, 0, (30u << 16) | 15u, 0, 0x0201, true},
      {"correction", 0xFFFFFFFFu, 1, 7.1f, 25, 0, 0, 0, true},
      {"correction x10", 77, 88, -3.3f, -13, 0, 1 << 23, 0, true},
      {"correction x100", 77, 88, -3.3f, 301, 0, 1 << 24, 0, true},
      {"correction x1000", 77, 88, -3.3f, -32768, 0, (1 << 23) | (1 << 24), 0, true},
      {"TPE outside the table", 5, 6, 1.0f, 0, (0x8000u << 16) | 0x1000u, 0, 0, true},
      {"TPE at the table's ends", 5, 6, 1.0f, 0, (0x0FFFu << 16) | 0xF000u, 0, 0, true},
      {"TPE just outside", 5, 6, 1.0f, 0, (0xEFFFu << 16) | 0x7FFFu, 0, 0, true},
      {"TPE one half outside", 5, 6, 1.0f, 0, (0x8000u << 16) | 15u, 0, 0, true},
      {"TPE other half outside", 5, 6, 1.0f, 0, (30u << 16) | 0xEFFFu, 0, 0, true},
      {"Q model", 5, 6, 1.0f, 0, std::bit_cast<uint32_t>(0.75f), 0, 0, false},
      {"changed bit", 5, 6, 1.0f, 0, 0, 0, 0x0181, true},
  };
  const double roots[][2] = {{0.0, 0.0}, {-40955000.0, 20480000.0}, {10000.0, -5000.0}};
  for (const Case& c : cases) {
    for (const auto& root : roots) {
      SCOPED_TRACE(c.name);
      const std::vector<uint8_t> r = Record(c.fx, c.fy, c.height, c.correction, c.quality, c.attribute, c.flags);
      SZLDSounding got, packed;
      DecodeSounding(r.data(), root[0], root[1], c.tpe, got);
      ExpectSame(got, Reference(r.data(), root[0], root[1], c.tpe));
      DecodeSoundingPacked(r.data(), root, c.tpe, packed);
      ExpectSame(packed, Reference(r.data(), root[0], root[1], c.tpe));
    }
  }
}

namespace {

// Soundings spread over several roots and levels, with sections partly filled.
struct SpreadModel {
  CTempFolder dir;
  std::string path = dir.File("spread.zld");
  CZLD model;
  SpreadModel() {
    EXPECT_TRUE(model.Create(path));
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0.0, 15000.0);
    std::normal_distribution<double> cluster(2600.0, 400.0);
    for (int i = 0; i < 60000; ++i) {
      const bool dense = i % 3 != 0;
      const uint32_t tpe = static_cast<uint32_t>(i % 5000) | (static_cast<uint32_t>(40000 + i) << 16);
      EXPECT_TRUE(model.AddSounding(dense ? cluster(rng) : u(rng), dense ? cluster(rng) : u(rng), -i * 0.001, &tpe,
                                    i, i % 300, i % 7 == 0 ? (1 << 23) : 0, i % 11 == 0 ? 1 : 0));
    }
    for (int id = 0; id < model.GetSectionCount(); ++id)
      for (int k = id % 5; k < 5000; k += 97) model.SetHeight(id, k, true, 0.37);  // false past the count
  }
};

// Every sounding of the model in file order of its sections, from the plain formulas.
std::vector<SZLDSounding> PlainWalk(CZLD& model, CZLDBaseIterator& order) {
  std::vector<SZLDSounding> out;
  SZLDSounding s;
  order.First(s);
  for (CZLDSection* section : order.GetSections()) {
    const int n = section->Count();
    for (int i = 0; i < n; ++i) {
      SZLDSounding w = Reference(section->Record(i), section->RootX(), section->RootY(), model.IsTpeEnabled());
      w.sectionId = section->Id();
      w.index = static_cast<uint16_t>(i);
      out.push_back(w);
    }
  }
  return out;
}

}  // namespace

// A pass hands out what a plain walk of the sections gives, also when the cache is too small to
// keep the section being read: the caller reads other sections between steps (the model
// releases the current one and reuses its buffer, the pass loads it again) or keeps the whole
// model loaded.
TEST(ZLDIteratorPass, MatchesAPlainWalkWhateverTheCacheDoes) {
  SpreadModel m;
  ASSERT_GT(m.model.GetSectionCount(), 12);
  m.model.EndImport();
  CZLDIterator order(m.model);
  const std::vector<SZLDSounding> want = PlainWalk(m.model, order);
  ASSERT_EQ(want.size(), 60000u);

  struct Setup {
    const char* name;
    int cacheLimit;
    int disturbEvery;  // read a sounding of another section every n steps (0: never)
  };
  for (const Setup& setup : {Setup{"everything cached", 1000, 0}, Setup{"one section", 1, 0},
                             Setup{"one section, disturbed", 1, 7}, Setup{"two sections, disturbed", 2, 1}}) {
    SCOPED_TRACE(setup.name);
    m.model.SetCacheLimit(setup.cacheLimit);
    CZLDIterator it(m.model);
    SZLDSounding s, other;
    std::size_t i = 0;
    for (bool more = it.First(s); more; more = it.Next(s), ++i) {
      ASSERT_LT(i, want.size());
      ExpectSame(s, want[i]);
      ASSERT_EQ(s.sectionId, want[i].sectionId);
      ASSERT_EQ(s.index, want[i].index);
      // Two other sections in turn: each read loads one into the buffer just released.
      if (setup.disturbEvery && i % setup.disturbEvery == 0)
        m.model.GetSounding((s.sectionId + 5 + static_cast<int>(i / setup.disturbEvery) % 2) %
                                m.model.GetSectionCount(),
                            0, other);
    }
    EXPECT_EQ(i, want.size());
    EXPECT_LE(m.model.GetCachedSectionCount(), setup.cacheLimit);
  }
}

// A filter or a progress reporter set in the middle of a pass applies from the next step on,
// and clearing them returns to the plain pass.
TEST(ZLDIteratorPass, FilterAndProgressChangedDuringAPass) {
  struct CFlagOdd : CZLDIteratorFilter {
    int calls = 0;
    int Accept(double*, double*, double*, double*, double*, double*, int32_t*, int32_t*, int32_t*, uint16_t* flags,
               int32_t, int index) override {
      ++calls;
      if (index % 2) return 1;
      *flags = 0x4000;
      return 0;
    }
  };
  struct CCount : IProgress {
    int updates = 0;
    bool Update(ProgressInfo) override { return ++updates < 1000; }
  };
  SpreadModel m;
  CZLDIterator it(m.model);
  CFlagOdd filter;
  CCount progress;
  SZLDSounding s;
  std::vector<SZLDSounding> got;
  int step = 0;
  for (bool more = it.First(s); more; more = it.Next(s), ++step) {
    got.push_back(s);
    if (step == 100) it.SetFilter(&filter);
    if (step == 200) it.SetFilter(nullptr);
    if (step == 300) it.SetProgress(&progress);
    if (step == 400) it.SetProgress(nullptr);
  }
  CZLDIterator plain(m.model);
  const std::vector<SZLDSounding> all = PlainWalk(m.model, plain);
  // Steps 0-100 plain, 101-200 through the filter (every second index skipped), then plain.
  std::size_t a = 0;
  int skipped = 0;
  for (std::size_t g = 0; g < got.size(); ++g, ++a) {
    if (g > 100 && g <= 200)
      for (; a < all.size() && all[a].index % 2; ++a) ++skipped;
    ASSERT_LT(a, all.size());
    EXPECT_EQ(got[g].sectionId, all[a].sectionId);
    ASSERT_EQ(got[g].index, all[a].index) << g;
    EXPECT_EQ(got[g].flags, g > 100 && g <= 200 ? 0x4000 : all[a].flags);
  }
  EXPECT_EQ(a, all.size());
  EXPECT_EQ(filter.calls, 100 + skipped);
  EXPECT_GE(skipped, 90);
  EXPECT_GE(progress.updates, 1);
  EXPECT_EQ(it.GetReturnedCount(), static_cast<int64_t>(got.size()));
}

// A section is read again with only its used slots. A read-only model opened beside the writer
// sees soundings the writer added and saved after its first load once it reloads the section
// (the count in the file outgrew the one it remembered).
TEST(ZLDIteratorPass, ReloadedSectionSeesSoundingsAddedSinceItsLastLoad) {
  CTempFolder dir;
  const std::string path = dir.File("grow.zld");
  CZLD writer;
  ASSERT_TRUE(writer.Create(path));
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(writer.AddSounding(100 + i, 100, -i, 0));
  ASSERT_TRUE(writer.AddSounding(7000, 100, -1, 0));  // a second root
  ASSERT_TRUE(writer.EndImport());

  CZLD reader;
  ASSERT_TRUE(reader.Open(path, true));
  reader.SetCacheLimit(1);
  SZLDSounding s;
  ASSERT_TRUE(reader.GetSounding(0, 99, s));
  EXPECT_FALSE(reader.GetSounding(0, 100, s));
  ASSERT_TRUE(reader.GetSounding(1, 0, s));  // releases section 0

  for (int i = 100; i < 250; ++i) ASSERT_TRUE(writer.AddSounding(100 + i, 100, -i, 0));
  ASSERT_TRUE(writer.EndImport());

  ASSERT_TRUE(reader.GetSounding(0, 249, s));
  EXPECT_DOUBLE_EQ(s.height, -249.0);
  EXPECT_NEAR(s.x, 349.0, 1e-5);
  CZLDIterator it(reader);
  int n = 0;
  for (bool more = it.First(s); more; more = it.Next(s)) ++n;
  EXPECT_EQ(n, 251);
}

// The pass decodes the soundings of a section ahead of the caller's steps. Changes the caller
// makes during a pass to soundings not yet returned (heights and flags, in the current section
// and the next) are what the pass returns; a change to a sounding already returned does not
// return it again.
TEST(ZLDIteratorPass, ChangesAheadOfThePassAreSeen) {
  SpreadModel m;
  m.model.EndImport();
  CZLDIterator before(m.model);
  const std::vector<SZLDSounding> unchanged = PlainWalk(m.model, before);
  CZLDIterator it(m.model);
  SZLDSounding s;
  std::vector<SZLDSounding> got;
  int changed = 0;
  for (bool more = it.First(s); more; more = it.Next(s)) {
    got.push_back(s);
    const int count = m.model.FindSection(s.sectionId)->Count();
    if (got.size() % 37 == 0 && s.index + 3 < count) {
      ASSERT_TRUE(m.model.SetHeight(s.sectionId, s.index + 3, true, 100.0));
      ASSERT_TRUE(m.model.SetFlags(s.sectionId, s.index + 1, 0x0400));
      ++changed;
    }
    if (got.size() % 53 == 0) m.model.SetFlags(s.sectionId, s.index, 0x0800);  // already returned
  }
  ASSERT_GT(changed, 100);
  EXPECT_EQ(it.GetReturnedCount(), static_cast<int64_t>(got.size()));
  CZLDIterator plain(m.model);
  const std::vector<SZLDSounding> all = PlainWalk(m.model, plain);  // the model as changed
  ASSERT_EQ(got.size(), all.size());
  int raised = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    ASSERT_EQ(got[i].sectionId, all[i].sectionId);
    ASSERT_EQ(got[i].index, all[i].index);
    EXPECT_EQ(Bits(got[i].height), Bits(all[i].height)) << i;
    if (got[i].height > unchanged[i].height + 50.0) ++raised;
    if (all[i].flags != 0x0800) {
      EXPECT_EQ(got[i].flags, all[i].flags) << i;
    }
  }
  EXPECT_EQ(raised, changed);
}
