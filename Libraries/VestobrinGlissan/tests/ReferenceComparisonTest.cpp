// The library against the plain reference implementation of the rules (ReferenceDespike.h):
// every batch must come back with the same result and the same flag words.
#include "ReferenceDespike.h"
#include "TestBatches.h"
#include "VestobrinGlissan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Vyk::Vestobrin::Test;

namespace {

enum class eKind { ASD, VASD };

struct sCase {
  std::string name;
  eKind kind;
  std::vector<VESTOBRIN_POINT_ASD> batch;
  uint32_t mask;
  double p1, p2, p3;
  int minRounds;   // the reference must take at least this many rounds: the case exercises the iteration
  int minFlagged;  // and the library must flag at least this many points: the case exercises rejection
  std::vector<std::size_t> flagged = {};  // when given: exactly the records the library must flag
};

std::vector<VESTOBRIN_POINT_ASD> Typed(const std::vector<std::vector<double>>& xyz, const std::vector<uint32_t>& flags = {}) {
  std::vector<VESTOBRIN_POINT_ASD> batch;
  for (std::size_t i = 0; i < xyz.size(); ++i) {
    VESTOBRIN_POINT_ASD p{};
    p.id = static_cast<uint32_t>(i);
    p.x = xyz[i][0], p.y = xyz[i][1], p.z = xyz[i][2];
    p.flags = i < flags.size() ? flags[i] : 0u;
    batch.push_back(p);
  }
  return batch;
}

// Twelve soundings over 30 m x 20 m around 18 m depth, one spike 0.8 m below its neighbours (index 11).
std::vector<VESTOBRIN_POINT_ASD> HandMadeCell(const std::vector<uint32_t>& flags = {}) {
  return Typed({{100.0, 200.0, 18.02},
                {108.5, 203.1, 18.11},
                {117.2, 199.4, 18.19},
                {126.9, 204.8, 18.33},
                {130.0, 211.6, 18.37},
                {121.4, 213.0, 18.26},
                {111.8, 209.7, 18.15},
                {103.3, 215.2, 18.09},
                {106.1, 219.9, 18.15},
                {115.6, 218.4, 18.24},
                {124.7, 220.0, 18.36},
                {113.0, 206.2, 19.05}},
               flags);
}

std::vector<sCase> Cases() {
  std::vector<sCase> cases;
  cases.push_back({"hand-made cell, one spike", eKind::ASD, HandMadeCell(), 1, 3.0, 2.0, 0.5, 1, 1, {11}});
  cases.push_back({"hand-made cell, pre-flagged points outside and inside the mask", eKind::ASD,
                   HandMadeCell({0, 0x2, 0x1, 0, 0x100, 0, 0x3, 0, 0, 0, 0, 0}), 1, 3.0, 2.0, 0.5, 1, 1});
  cases.push_back({"hand-made cell, mask 0x4", eKind::ASD, HandMadeCell({0x1, 0, 0x4, 0, 0, 0, 0, 0, 0, 0, 0x5, 0}),
                   4, 3.0, 2.0, 0.5, 1, 1});
  {
    auto b = NoisyPlane(7, 20.0, 0.05, -0.02, 0.01, 11);
    b[GridIndex(7, 3, 3)].z += 1.5;
    cases.push_back({"noisy plane, one spike", eKind::ASD, b, 1, 3.0, 2.0, 0.5, 2, 1});
  }
  for (double p2 : {1.0, 2.0, 3.0, 4.0}) {
    auto b = NoisyPlane(8, 12.0, 0.05, -0.03, 0.15, 44);
    b[9].z += 0.6;
    b[30].z -= 0.5;
    b[51].z += 0.35;
    cases.push_back({"three spikes, p2 " + std::to_string(p2), eKind::ASD, b, 1, 3.0, p2, 0.5, 1, 3});
  }
  // The first pass ends on the active count with sigma above lambda: the second pass smooths with
  // lambda, and with p2 1 its threshold is lambda too.
  for (double p2 : {1.0, 2.0})
    cases.push_back({"rough ground, p2 " + std::to_string(p2), eKind::ASD, NoisyPlane(7, 10.0, 0.0, 0.0, 1.0, 43), 1,
                     3.0, p2, 0.5, 5, 10});
  {
    auto b = NoisyPlane(6, 20.0, 0.1, 0.0, 0.5, 4);
    for (auto& p : b) p.y = 7.0;
    cases.push_back({"one y value: singular system", eKind::ASD, b, 1, 3.0, 2.0, 0.5, 0, 0});
  }

  cases.push_back({"vertical: hand-made cell", eKind::VASD, HandMadeCell(), 1, 3.0, 2.0, 0.5, 1, 1, {11}});
  {
    auto b = NoisyPlane(7, 30.0, 0.1, 0.0, 0.05, 45);
    b[20].z += 2.0;
    cases.push_back({"vertical: noisy plane, one spike", eKind::VASD, b, 1, 3.0, 2.0, 0.5, 1, 1});
  }
  {
    auto b = NoisyPlane(7, 30.0, 0.1, 0.0, 0.05, 46);
    b[12].z += 0.8;
    b[33].z -= 0.6;
    cases.push_back({"vertical: light smoothing, p1 2", eKind::VASD, b, 1, 2.0, 0.02, 0.5, 1, 2});
  }
  {
    // p3 = 100 z-min / mean height makes the first lambda' about 0, below the spread: the pass
    // repeats, dropping two points a round, until fewer than half the points are active.
    auto b = NoisyPlane(7, 4.0, 0.0, 0.0, 0.8, 47);
    double zMin = 1e300, mean = 0.0;
    for (const auto& p : b) zMin = std::min(zMin, static_cast<double>(p.z)), mean += p.z / b.size();
    cases.push_back({"vertical: lambda' near 0, rough ground", eKind::VASD, b, 1, 3.0, 2.0, 100.0 * zMin / mean, 10, 10});
  }
  return cases;
}

}  // namespace

TEST(ReferenceComparison, LibraryFlagsEqualThePlainImplementation) {
  for (auto& c : Cases()) {
    SCOPED_TRACE(c.name);
    const sReferenceRun ref = c.kind == eKind::ASD ? ReferenceAsd(c.batch, c.mask, c.p2)
                                                   : ReferenceVasd(c.batch, c.mask, c.p1, c.p2, c.p3);
    SCOPED_TRACE("reference rounds " + std::to_string(ref.rounds) + ", margin " + std::to_string(ref.margin));
    // No decision of the reference may be close enough to a tie for rounding to tip it.
    ASSERT_GT(ref.margin, 1e-7);
    EXPECT_GE(ref.rounds, c.minRounds);

    auto batch = c.batch;
    int result = 0;
    if (c.kind == eKind::ASD) {
      VESTOBRIN_HANDLE h = VESTOBRIN_ASD_Initialise();
      VESTOBRIN_ASD_SetParameters(h, c.mask, c.p1, c.p2, c.p3);
      result = VESTOBRIN_ASD_ExecuteFilter(h, static_cast<uint32_t>(batch.size()), batch.data());
      VESTOBRIN_ASD_DeInitialise(h);
    } else {
      VESTOBRIN_HANDLE h = VESTOBRIN_VASD_Initialise();
      VESTOBRIN_VASD_SetParameters(h, c.mask, c.p1, c.p2, c.p3);
      result = VESTOBRIN_VASD_ExecuteFilter(h, static_cast<uint32_t>(batch.size()), batch.data());
      VESTOBRIN_VASD_DeInitialise(h);
    }
    EXPECT_EQ(result, ref.result);
    EXPECT_EQ(Flags(batch), ref.flags);
    int flagged = 0;
    for (std::size_t i = 0; i < batch.size(); ++i) flagged += (batch[i].flags & c.mask) && !(c.batch[i].flags & c.mask);
    EXPECT_GE(flagged, c.minFlagged);
    if (!c.flagged.empty()) {
      std::vector<std::size_t> got;
      for (std::size_t i = 0; i < batch.size(); ++i)
        if (batch[i].flags & c.mask) got.push_back(i);
      EXPECT_EQ(got, c.flagged);
    }
  }
}
