// The library's interface as the program uses it: handles, parameters, batches, failures.
#include "TestBatches.h"
#include "VestobrinGlissan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <thread>

using namespace Vyk::Vestobrin::Test;

namespace {

// An ASD handle with the program's settings (mask 1), destroyed on scope exit.
struct sAsd {
  // The handle is made before the constructor body runs, so SetParameters below already has it to
  // work on.
  VESTOBRIN_HANDLE h = VESTOBRIN_ASD_Initialise();
  // p1 stays at 3.0 for all users of the struct; p3 can be set so that a test can show it has no
  // effect.
  explicit sAsd(double p2 = 2.0, double p3 = 0.5, uint32_t mask = 1) {
    VESTOBRIN_ASD_SetParameters(h, mask, 3.0, p2, p3);
  }
  ~sAsd() { VESTOBRIN_ASD_DeInitialise(h); }
  // Flags are written into b itself, so callers copy or snapshot the batch first when they need
  // the earlier state. An empty batch has count 0 and returns 0.
  int Run(std::vector<VESTOBRIN_POINT_ASD>& b) {
    return VESTOBRIN_ASD_ExecuteFilter(h, static_cast<uint32_t>(b.size()), b.data());
  }
};

// Indices come out in ascending order, so a result can be compared directly with an expected list.
// Bit 0 matches sAsd's default mask, and a point that had the bit before the run is listed too.
std::vector<std::size_t> Flagged(const std::vector<VESTOBRIN_POINT_ASD>& b) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < b.size(); ++i)
    if (b[i].flags & 1u) out.push_back(i);
  return out;
}

}  // namespace

TEST(DespikeInterface, SpikeAboveNoisyPlaneIsFlaggedAndItsNeighboursAreNot) {
  auto batch = NoisyPlane(7, 20.0, 0.05, -0.02, 0.01, 11);
  const std::size_t spike = GridIndex(7, 3, 3);
  batch[spike].z += 1.5;
  batch[spike].flags = 0x100;  // bits outside the mask are kept and do not exclude the point
  sAsd asd;
  ASSERT_EQ(asd.Run(batch), 1);
  // The mask is ORed in: 0x100 | 1 = 0x101.
  EXPECT_EQ(batch[spike].flags, 0x101u);
  // The braces build a list holding the one index; parentheses would build a vector of that many
  // zeros. Equality also shows that no other point was flagged.
  EXPECT_EQ(Flagged(batch), std::vector<std::size_t>{spike});
  // Carried fields are untouched.
  EXPECT_EQ(batch[spike].id, spike);
  EXPECT_EQ(batch[spike].horizontalUncertainty, 0.1);
  EXPECT_EQ(batch[spike].verticalUncertainty, 0.2);
}

TEST(DespikeInterface, VerticalVariantFlagsASpikeAboveAPlane) {
  auto batch = NoisyPlane(7, 20.0, 0.05, -0.02, 0.01, 12);
  const std::size_t spike = GridIndex(7, 2, 4);
  batch[spike].z += 3.0;
  VESTOBRIN_HANDLE h = VESTOBRIN_VASD_Initialise();
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(VESTOBRIN_VASD_SetParameters(h, 1, 3.0, 2.0, 0.5), 1);
  ASSERT_EQ(VESTOBRIN_VASD_ExecuteFilter(h, static_cast<uint32_t>(batch.size()), batch.data()), 1);
  // The flag word started at 0, so the exact value 1 shows that the mask bit alone was added.
  EXPECT_EQ(batch[spike].flags, 1u);
  EXPECT_EQ(VESTOBRIN_VASD_DeInitialise(h), 1);
}

// Every failure returns 0 and leaves every flag as it was.
TEST(DespikeInterface, FailedBatchesChangeNoFlag) {
  struct sCase {
    const char* name;
    std::vector<VESTOBRIN_POINT_ASD> batch;
  };
  std::vector<sCase> cases;
  {
    auto b = NoisyPlane(3, 20.0, 0.0, 0.0, 0.01, 1);
    for (auto& p : b) p.flags = 1;
    cases.push_back({"all points pre-flagged", b});
  }
  {
    auto b = NoisyPlane(3, 20.0, 0.0, 0.0, 0.01, 2);
    // Two points give a system of order 5. A plane in x and y has three coefficients, which two
    // points cannot determine.
    b.resize(2);
    cases.push_back({"two points", b});
  }
  {
    auto b = NoisyPlane(3, 20.0, 0.1, 0.0, 0.01, 3);
    // 0x11 & 1 is 1, so points 2 to 8 are left out although the batch still counts nine. The
    // failure must therefore follow from the active points, not from the count passed in.
    for (std::size_t i = 2; i < b.size(); ++i) b[i].flags = 0x11;
    cases.push_back({"two unflagged points of nine", b});
  }
  {
    auto b = NoisyPlane(3, 20.0, 0.1, 0.0, 0.5, 4);
    // With y constant, the plane's y term is a multiple of its constant term, so the system is
    // singular. Factor reports a pivot only when it equals 0.0 exactly.
    for (auto& p : b) p.y = 7.0;
    cases.push_back({"one y value: zero pivot", b});
  }
  {
    auto b = NoisyPlane(3, 20.0, 0.1, 0.0, 0.5, 4);
    for (auto& p : b) p.x = -3.0;
    cases.push_back({"one x value: zero pivot", b});
  }
  {
    auto b = NoisyPlane(3, 20.0, 0.0, 0.0, 0.0, 5);
    b.resize(5);
    // Five points are enough by number, so it is their shared position that has to make the call
    // fail.
    for (auto& p : b) p.x = p.y = 1.0;
    cases.push_back({"five identical points: zero extent", b});
  }
  {
    auto b = NoisyPlane(4, 20.0, 0.0, 0.0, 0.01, 6);
    // The zero-pivot test does not catch this value: NaN == 0.0 is false, and SolveFactored
    // returns no status. The expected 0 depends on a check outside Solve.
    b[5].z = std::numeric_limits<double>::quiet_NaN();
    cases.push_back({"a height that is not a number", b});
  }
  {
    auto b = NoisyPlane(4, 20.0, 0.0, 0.0, 0.01, 7);
    b[2].x = std::numeric_limits<double>::infinity();
    cases.push_back({"an infinite x", b});
  }
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = Flags(c.batch);
    // A fresh handle per case keeps arrays and settings of an earlier case from affecting this
    // one.
    sAsd asd;
    EXPECT_EQ(asd.Run(c.batch), 0);
    EXPECT_EQ(Flags(c.batch), before);
    VESTOBRIN_HANDLE v = VESTOBRIN_VASD_Initialise();
    VESTOBRIN_VASD_SetParameters(v, 1, 3.0, 2.0, 0.5);
    EXPECT_EQ(VESTOBRIN_VASD_ExecuteFilter(v, static_cast<uint32_t>(c.batch.size()), c.batch.data()), 0);
    EXPECT_EQ(Flags(c.batch), before);
    VESTOBRIN_VASD_DeInitialise(v);
  }
}

// The horizontal fit's third parameter is always 0.5: with 9.0 honoured, lambda would be 9 % of the
// 100 m depth and a 3 m spike would pass; with 0.5 (2 lambda = 1 m) it is flagged.
TEST(DespikeInterface, AsdThirdParameterIsAlwaysHalf) {
  auto batch = NoisyPlane(7, 100.0, 0.0, 0.0, 0.01, 21);
  const std::size_t spike = GridIndex(7, 4, 2);
  // The spike lies between the two limits: 2 * 0.5 % of 100 m is 1 m, while 2 * 9 % would be 18 m.
  batch[spike].z += 3.0;
  sAsd asd(2.0, 9.0);
  ASSERT_EQ(asd.Run(batch), 1);
  EXPECT_EQ(Flagged(batch), std::vector<std::size_t>{spike});
}

TEST(DespikeInterface, NullHandleReturnsZeroEverywhere) {
  auto batch = NoisyPlane(3, 20.0, 0.0, 0.0, 0.01, 1);
  const auto before = Flags(batch);
  EXPECT_EQ(VESTOBRIN_ASD_SetParameters(nullptr, 1, 3.0, 2.0, 0.5), 0);
  // Nine is the true size of the 3 x 3 batch, so the null handle is the one reason left for the 0.
  EXPECT_EQ(VESTOBRIN_ASD_ExecuteFilter(nullptr, 9, batch.data()), 0);
  EXPECT_EQ(VESTOBRIN_ASD_DeInitialise(nullptr), 0);
  EXPECT_EQ(VESTOBRIN_VASD_SetParameters(nullptr, 1, 3.0, 2.0, 0.5), 0);
  EXPECT_EQ(VESTOBRIN_VASD_ExecuteFilter(nullptr, 9, batch.data()), 0);
  EXPECT_EQ(VESTOBRIN_VASD_DeInitialise(nullptr), 0);
  EXPECT_EQ(Flags(batch), before);

  sAsd asd;
  // With a live handle, each of these two calls has a single bad argument: first the count, then
  // the pointer.
  EXPECT_EQ(VESTOBRIN_ASD_ExecuteFilter(asd.h, 0, batch.data()), 0);
  EXPECT_EQ(VESTOBRIN_ASD_ExecuteFilter(asd.h, 9, nullptr), 0);
}

// A handle of one kind is refused by the other kind's functions; DeInitialise takes both.
TEST(DespikeInterface, HandleKindsAreChecked) {
  auto batch = NoisyPlane(5, 20.0, 0.0, 0.0, 0.01, 1);
  VESTOBRIN_HANDLE a = VESTOBRIN_ASD_Initialise();
  VESTOBRIN_HANDLE v = VESTOBRIN_VASD_Initialise();
  EXPECT_EQ(VESTOBRIN_VASD_SetParameters(a, 1, 3.0, 2.0, 0.5), 0);
  EXPECT_EQ(VESTOBRIN_ASD_SetParameters(v, 1, 3.0, 2.0, 0.5), 0);
  EXPECT_EQ(VESTOBRIN_VASD_ExecuteFilter(a, 25, batch.data()), 0);
  EXPECT_EQ(VESTOBRIN_ASD_ExecuteFilter(v, 25, batch.data()), 0);
  // Each handle is destroyed through the other kind's function, and neither may be used
  // afterwards.
  EXPECT_EQ(VESTOBRIN_VASD_DeInitialise(a), 1);
  EXPECT_EQ(VESTOBRIN_ASD_DeInitialise(v), 1);
}

// A new handle has mask 0: it can reject nothing, and the fit still ends (no endless first pass).
TEST(DespikeInterface, MaskZeroEndsAndChangesNothing) {
  auto batch = NoisyPlane(6, 20.0, 0.0, 0.0, 0.5, 31);
  batch[7].z += 5.0;
  const auto before = Flags(batch);
  // SetParameters is left out on purpose, since sAsd would set a mask. With mask 0, flags & mask
  // is 0 for every point, so a rejected point cannot drop out of the next fit.
  VESTOBRIN_HANDLE h = VESTOBRIN_ASD_Initialise();
  EXPECT_EQ(VESTOBRIN_ASD_ExecuteFilter(h, static_cast<uint32_t>(batch.size()), batch.data()), 1);
  EXPECT_EQ(Flags(batch), before);
  VESTOBRIN_ASD_DeInitialise(h);
}

TEST(DespikeInterface, GlobalInstanceFormsRunTheLibraryWideFilter) {
  auto batch = NoisyPlane(7, 20.0, 0.05, -0.02, 0.01, 11);
  const std::size_t spike = GridIndex(7, 3, 3);
  batch[spike].z += 1.5;
  // Copied before either run, because the filter changes flags in place and both runs need the
  // same input.
  auto viaHandle = batch;
  sAsd asd;
  ASSERT_EQ(asd.Run(viaHandle), 1);

  // The argument selects the overload: with a mask this sets up the library-wide instance and
  // returns a status, without one it would create a handle.
  EXPECT_EQ(VESTOBRIN_ASD_Initialise(1u), 1);
  // 7.0 is replaced by 0.5, which is why the flags can match those of the handle above.
  EXPECT_EQ(VESTOBRIN_ASD_SetParameters(3.0, 2.0, 7.0), 1);
  ASSERT_EQ(VESTOBRIN_ASD_ExecuteFilter(static_cast<uint32_t>(batch.size()), batch.data()), 1);
  EXPECT_EQ(Flags(batch), Flags(viaHandle));
  EXPECT_EQ(VESTOBRIN_ASD_DeInitialise(), 1);
  // The instance and its settings stay: it runs again after its arrays were freed.
  auto again = NoisyPlane(7, 20.0, 0.05, -0.02, 0.01, 11);
  again[spike].z += 1.5;
  ASSERT_EQ(VESTOBRIN_ASD_ExecuteFilter(static_cast<uint32_t>(again.size()), again.data()), 1);
  EXPECT_EQ(Flags(again), Flags(viaHandle));
}

// Handles on 32 threads at once give the flags that one handle gives running the batches in turn.
TEST(DespikeInterface, ConcurrentHandlesMatchSequentialRun) {
  constexpr int kThreads = 32, kBatchesPerThread = 6;
  std::vector<std::vector<VESTOBRIN_POINT_ASD>> batches;
  for (int i = 0; i < kThreads * kBatchesPerThread; ++i) {
    // Grid sizes cycle through 8 to 12. For i = 1 the batch has 81 points, point 7 is raised by
    // 0.6 and point 18 lowered by 0.5.
    auto b = NoisyPlane(8 + i % 5, 15.0 + i, 0.03, 0.01 * (i % 3), 0.02 + 0.01 * (i % 4), 1000 + i);
    b[(i * 7) % b.size()].z += 0.5 + 0.1 * (i % 6);
    b[(i * 13 + 5) % b.size()].z -= 0.4 + 0.1 * (i % 5);
    batches.push_back(std::move(b));
  }
  auto sequential = batches;
  std::vector<int> sequentialResult(batches.size());
  {
    // One handle takes all batches in turn, so its arrays are reused as the sizes rise and fall;
    // leftovers from a larger batch must not show in a smaller one.
    sAsd asd;
    for (std::size_t i = 0; i < sequential.size(); ++i) sequentialResult[i] = asd.Run(sequential[i]);
  }
  auto concurrent = batches;
  // Threads write neighbouring elements without a lock, which int elements allow;
  // std::vector<bool> packs its bits and would not.
  std::vector<int> concurrentResult(batches.size());
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Created inside the thread, so no handle is shared between threads.
      sAsd asd;
      for (int k = 0; k < kBatchesPerThread; ++k) {
        // Thread 3 takes batches 3, 35, 67, 99, 131 and 163. No index falls to two threads.
        const std::size_t i = static_cast<std::size_t>(k * kThreads + t);
        concurrentResult[i] = asd.Run(concurrent[i]);
      }
    });
  for (auto& th : threads) th.join();
  int flaggedTotal = 0;
  for (std::size_t i = 0; i < batches.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(concurrentResult[i], sequentialResult[i]);
    EXPECT_EQ(Flags(concurrent[i]), Flags(sequential[i]));
    flaggedTotal += static_cast<int>(Flagged(sequential[i]).size());
  }
  EXPECT_GT(flaggedTotal, kThreads);  // the batches do exercise rejection
}

// ---- Ping-frame filter --------------------------------------------------------------------------

namespace {

// A survey of pings held by the test, reached by the filter through the callbacks.
struct sPingSurvey {
  std::map<uint32_t, std::vector<double>> heights;  // ping -> height per beam
  // Keyed by ping and sounding. Reading a missing key through operator[] inserts 0, so an
  // untouched sounding counts as unflagged.
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> flags;
  std::vector<int32_t> progress;
  int released = 0;
  // -1 matches none of the interface ids 2 to 6, so by default no request fails.
  int failId = -1;
};
// The callbacks take no user pointer, so they reach the survey through this global. It must be set
// before Initialise, because Interface reads failId from it.
sPingSurvey* gSurvey = nullptr;

int GetPing(uint32_t ping, uint32_t* count) {
  auto it = gSurvey->heights.find(ping);
  if (it == gSurvey->heights.end()) return 0;
  *count = static_cast<uint32_t>(it->second.size());
  return 1;
}
void ReleasePing(uint32_t) { ++gSurvey->released; }
// The sounding index doubles as the beam number. s must be below the count GetPing returned, as
// the height is read without a range check.
int GetBeam(uint32_t ping, uint32_t s, uint32_t* beam, double* z, uint32_t* flags) {
  *beam = s;
  *z = gSurvey->heights[ping][s];
  *flags = gSurvey->flags[{ping, s}];
  return 1;
}
// Replaces the whole word, so the caller must pass the old bits along with the new one.
int SetFlags(uint32_t ping, uint32_t s, uint32_t f) {
  gSurvey->flags[{ping, s}] = f;
  return 1;
}
void Progress(int32_t v) { gSurvey->progress.push_back(v); }

// Each function is cast to the general pointer type and has to be cast back to its own typedef
// before it is called.
int Interface(int32_t id, VESTOBRIN_LL_FUNCTION* slot) {
  if (id == gSurvey->failId) return 0;
  switch (id) {
    case eVYK_INTERFACE_ID_GET_PING: *slot = reinterpret_cast<VESTOBRIN_LL_FUNCTION>(&GetPing); return 1;
    case eVYK_INTERFACE_ID_RELEASE_PING: *slot = reinterpret_cast<VESTOBRIN_LL_FUNCTION>(&ReleasePing); return 1;
    case eVYK_INTERFACE_ID_GET_BEAM: *slot = reinterpret_cast<VESTOBRIN_LL_FUNCTION>(&GetBeam); return 1;
    case eVYK_INTERFACE_ID_SET_FLAGS: *slot = reinterpret_cast<VESTOBRIN_LL_FUNCTION>(&SetFlags); return 1;
    case eVYK_INTERFACE_ID_PROGRESS: *slot = reinterpret_cast<VESTOBRIN_LL_FUNCTION>(&Progress); return 1;
    default: return 0;
  }
}

}  // namespace

TEST(PingFrameFilter, FlagsASpikeAndReportsProgress) {
  sPingSurvey survey;
  gSurvey = &survey;
  for (uint32_t ping = 100; ping < 130; ++ping)
    for (uint32_t beam = 0; beam < 24; ++beam)
      survey.heights[ping].push_back(30.0 + 0.02 * beam + 0.01 * std::sin(ping * 7.0 + beam * 3.0));
  // Ping 107 belongs to the first frame of either filter. With 20 pings a frame, the 30 pings
  // leave a shorter last frame of 10.
  survey.heights[107][12] += 2.0;

  VESTOBRIN_LL_CONTEXT ctx = VESTOBRIN_LL_FILTER_Initialise(&Interface);
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(VESTOBRIN_LL_FILTER_SetParameters(ctx, 2.0), 1);
  ASSERT_EQ(VESTOBRIN_LL_FILTER_ExecuteFilter(ctx, 100, 129), 1);
  // One release for each of the 30 pings that GetPing supplied.
  EXPECT_EQ(survey.released, 30);
  // Must stop the test here, because back() on an empty vector is undefined.
  ASSERT_FALSE(survey.progress.empty());
  EXPECT_EQ(survey.progress.back(), 10000);
  uint32_t flaggedCount = 0;
  for (auto& [key, f] : survey.flags) flaggedCount += f & 1u;
  // The extra parentheses keep the comma in the key from splitting the macro's arguments.
  EXPECT_EQ((survey.flags[{107, 12}]), 1u);
  EXPECT_EQ(flaggedCount, 1u);

  // The vertical ping-frame filter (frames of 10 pings) on the same pings, flags cleared.
  survey.flags.clear();
  // Emptied so that the final value checked below can come from the second run alone.
  survey.progress.clear();
  EXPECT_EQ(VESTOBRIN_LL_AS_FILTER_SetParameters(3.0, 2.0, 0.5), 1);
  ASSERT_EQ(VESTOBRIN_LL_AS_FILTER_ExecuteFilter(ctx, 100, 129), 1);
  EXPECT_EQ((survey.flags[{107, 12}]), 1u);
  EXPECT_EQ(survey.progress.back(), 10000);
  EXPECT_EQ(VESTOBRIN_LL_FILTER_DeInitialise(ctx), 1);
  // survey is local to the test, so the global must not keep pointing at it.
  gSurvey = nullptr;
}

TEST(PingFrameFilter, InitialiseFailsWhenAnInterfaceIsMissing) {
  for (int32_t id : {2, 3, 4, 5, 6}) {
    SCOPED_TRACE(id);
    sPingSurvey survey;
    // Interface refuses this one id and serves the other four, so each callback is shown to be
    // required.
    survey.failId = id;
    gSurvey = &survey;
    EXPECT_EQ(VESTOBRIN_LL_FILTER_Initialise(&Interface), nullptr);
  }
  gSurvey = nullptr;
  EXPECT_EQ(VESTOBRIN_LL_FILTER_Initialise(nullptr), nullptr);
  EXPECT_EQ(VESTOBRIN_LL_FILTER_DeInitialise(nullptr), 0);
}
