// The ping-frame filter: pings are read through the caller's functions, gathered into frames of
// consecutive pings and despiked frame by frame over beam number and ping number in the frame.
// The filters are library-wide objects; one lock serialises every ping-frame call.
#include "SplineFilter.h"
#include "VestobrinGlissan.h"

#include <mutex>
#include <new>
#include <vector>

using Vyk::Vestobrin::CFilter_LL;
using Vyk::Vestobrin::CFilter_VASD;
using Vyk::Vestobrin::CSplineFilter;

// Zero selects the first frame buffer, any other value the second; read once per run.
int bGlobalHeadNo = 0;

namespace {

// The object behind a context handle. It is handed out only with all five functions set, so a run
// calls them without null checks.
struct sPingFrameContext {
  VESTOBRIN_LL_GetPing getPing = nullptr;
  VESTOBRIN_LL_ReleasePing releasePing = nullptr;
  VESTOBRIN_LL_GetBeam getBeam = nullptr;
  VESTOBRIN_LL_SetFlags setFlags = nullptr;
  VESTOBRIN_LL_Progress progress = nullptr;
};

struct sFrameSounding {
  uint32_t ping;
  uint32_t sounding;
};

// One frame: the soundings of up to a frame's pings, as library records and where they came from.
struct sFrame {
  // The three vectors run in parallel: index i is the same sounding in each, so they must grow and
  // clear together.
  std::vector<VESTOBRIN_POINT_ASD> records;
  std::vector<uint32_t> originalFlags;
  std::vector<sFrameSounding> origin;
  void Clear() {
    records.clear();
    originalFlags.clear();
    origin.clear();
  }
};

struct sPingFrameState {
  std::mutex lock;
  CFilter_LL horizontal;
  CFilter_VASD vertical;
  sFrame frames[2];  // one per head number
  // Both filters use bit 0: soundings arriving with it set are left out of the fit, and rejected
  // ones receive it.
  sPingFrameState() {
    horizontal.m_mask = 1;
    vertical.m_mask = 1;
  }
};

sPingFrameState& State() {
  static sPingFrameState state;
  return state;
}

constexpr uint32_t kLLFramePings = 20;
constexpr uint32_t kLLASFramePings = 10;

// Fits one frame and writes back the flags of the soundings it rejected.
void FitFrame(const sPingFrameContext& ctx, CSplineFilter& filter, sFrame& frame) {
  // A failed fit, for example with fewer than three unflagged soundings, changes no flags, so the
  // frame is dropped and the run goes on. The comparison limits setFlags to newly rejected
  // soundings.
  if (!frame.records.empty() &&
      filter.Execute(static_cast<uint32_t>(frame.records.size()), frame.records.data()) == 1) {
    for (std::size_t i = 0; i < frame.records.size(); ++i)
      if (frame.records[i].flags != frame.originalFlags[i])
        ctx.setFlags(frame.origin[i].ping, frame.origin[i].sounding, frame.records[i].flags);
  }
  frame.Clear();
}

int RunFrames(VESTOBRIN_LL_CONTEXT context, uint32_t firstPing, uint32_t lastPing, uint32_t framePings,
              CSplineFilter& filter, sFrame& frame) {
  const auto* ctx = static_cast<const sPingFrameContext*>(context);
  if (ctx == nullptr || lastPing < firstPing) return 0;
  // An exception in an earlier run may have left soundings behind.
  frame.Clear();
  // 64-bit because pings 0 to 4294967295 make 4294967296; the loop counter is wide too, so it can
  // pass the largest lastPing and stop.
  const uint64_t total = static_cast<uint64_t>(lastPing) - firstPing + 1;
  uint32_t pingInFrame = 0;
  for (uint64_t ping = firstPing; ping <= lastPing; ++ping) {
    const uint32_t p = static_cast<uint32_t>(ping);
    uint32_t soundings = 0;
    // A ping that cannot be read is not released, but still takes its place in the frame, so the
    // others keep their spacing.
    if (ctx->getPing(p, &soundings)) {
      for (uint32_t s = 0; s < soundings; ++s) {
        uint32_t beam = 0, flags = 0;
        double z = 0.0;
        if (!ctx->getBeam(p, s, &beam, &z, &flags)) continue;
        VESTOBRIN_POINT_ASD rec{};
        rec.id = static_cast<uint32_t>(frame.records.size());
        rec.x = beam;
        // At most 19, hence inside the 30-wide grid; the horizontal filter can use its kernel
        // table when the beam is below 30 too.
        rec.y = pingInFrame;
        rec.z = z;
        rec.flags = flags;
        frame.records.push_back(rec);
        frame.originalFlags.push_back(flags);
        frame.origin.push_back({p, s});
      }
      ctx->releasePing(p);
    }
    // With 20 pings per frame, pings 100 to 144 give frames 100-119 and 120-139 here; 140-144 are
    // fitted after the loop.
    if (++pingInFrame == framePings) {
      FitFrame(*ctx, filter, frame);
      pingInFrame = 0;
    }
    // Progress in ten-thousandths: the 9th of 45 pings reports 2000.
    ctx->progress(static_cast<int32_t>((ping - firstPing + 1) * 10000 / total));
  }
  if (pingInFrame > 0) FitFrame(*ctx, filter, frame);
  ctx->progress(10000);
  return 1;
}

// The two ping-frame passes under the library-wide lock: the horizontal fit over frames of 20
// pings, or the vertical fit over frames of 10, into the frame of the current head.
int RunLocked(VESTOBRIN_LL_CONTEXT context, uint32_t firstPing, uint32_t lastPing, bool vertical) {
  sPingFrameState& st = State();
  // Held for the whole run, callbacks included. The mutex is not recursive, so a callback must not
  // call the parameter or execute functions.
  std::lock_guard<std::mutex> guard(st.lock);
  try {
    CSplineFilter& filter = vertical ? static_cast<CSplineFilter&>(st.vertical) : st.horizontal;
    return RunFrames(context, firstPing, lastPing, vertical ? kLLASFramePings : kLLFramePings, filter,
                     st.frames[bGlobalHeadNo ? 1 : 0]);
  } catch (...) {
    // Flags written for frames completed before the exception stay written.
    return 0;
  }
}

}  // namespace

VESTOBRIN_LL_CONTEXT VESTOBRIN_LL_FILTER_Initialise(VESTOBRIN_LL_INTERFACE_CALLBACK callback) {
  if (callback == nullptr) return nullptr;
  auto* ctx = new (std::nothrow) sPingFrameContext();
  if (ctx == nullptr) return nullptr;
  VESTOBRIN_LL_FUNCTION slots[5] = {};
  // The order must match the slot numbers cast below; one refused or null function fails the whole
  // initialisation.
  const int32_t ids[5] = {eVYK_INTERFACE_ID_GET_PING, eVYK_INTERFACE_ID_RELEASE_PING, eVYK_INTERFACE_ID_GET_BEAM,
                          eVYK_INTERFACE_ID_SET_FLAGS, eVYK_INTERFACE_ID_PROGRESS};
  for (int i = 0; i < 5; ++i) {
    if (!callback(ids[i], &slots[i]) || slots[i] == nullptr) {
      delete ctx;
      return nullptr;
    }
  }
  ctx->getPing = reinterpret_cast<VESTOBRIN_LL_GetPing>(slots[0]);
  ctx->releasePing = reinterpret_cast<VESTOBRIN_LL_ReleasePing>(slots[1]);
  ctx->getBeam = reinterpret_cast<VESTOBRIN_LL_GetBeam>(slots[2]);
  ctx->setFlags = reinterpret_cast<VESTOBRIN_LL_SetFlags>(slots[3]);
  ctx->progress = reinterpret_cast<VESTOBRIN_LL_Progress>(slots[4]);
  return ctx;
}

// The setting belongs to the shared filter, so it applies to every context. The value scales the
// second pass's threshold, max(value * s, lambda).
int VESTOBRIN_LL_FILTER_SetParameters(VESTOBRIN_LL_CONTEXT context, double value) {
  sPingFrameState& st = State();
  std::lock_guard<std::mutex> guard(st.lock);
  st.horizontal.m_p1 = value;
  st.horizontal.m_p2 = value;
  st.horizontal.m_p3 = 0.5;
  return 1;
}

int VESTOBRIN_LL_FILTER_ExecuteFilter(VESTOBRIN_LL_CONTEXT context, uint32_t firstPing, uint32_t lastPing) {
  return RunLocked(context, firstPing, lastPing, false);
}

int VESTOBRIN_LL_FILTER_DeInitialise(VESTOBRIN_LL_CONTEXT context) {
  if (context == nullptr) return 0;
  // Frees only the function table; the shared filters keep their parameters and memory.
  delete static_cast<sPingFrameContext*>(context);
  return 1;
}

// Here p1 multiplies sigma in the final rule, p2 is the smoothing on the diagonal, and p3 is the
// percentage of the mean height behind lambda, which helps decide when the rounds end.
int VESTOBRIN_LL_AS_FILTER_SetParameters(double p1, double p2, double p3) {
  sPingFrameState& st = State();
  std::lock_guard<std::mutex> guard(st.lock);
  st.vertical.m_p1 = p1;
  st.vertical.m_p2 = p2;
  st.vertical.m_p3 = p3;
  return 1;
}

int VESTOBRIN_LL_AS_FILTER_ExecuteFilter(VESTOBRIN_LL_CONTEXT context, uint32_t firstPing, uint32_t lastPing) {
  return RunLocked(context, firstPing, lastPing, true);
}
