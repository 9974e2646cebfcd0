// Side view benchmark on the benchmark survey of 10^7 soundings (Bench::Survey: 4 km x 2 km,
// 2500 soundings per metre east over all lines; file in the benchmark's temporary folder):
// - the slice: a box 400 m wide (east) and 2000 m long (north) over the whole survey, about
//   10^6 soundings; LoadSlice (iterating the footprint, rotating, filling the series and the
//   point map) and both drawing passes of the graph view at 1920 x 1080;
// - the hover: one nearest-point search over those points at the plot's centre;
// - the reference, timed in the same iteration: a plain CZLDIterator pass over the same
//   footprint that only sums the heights.
// "load_ratio" = (load + draw) / reference; "load_draw_ms" against the 200 ms AutoMoveDelay.
// MELVO_BENCH_SOUNDINGS overrides the survey size.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "BenchSurvey.h"
#include "MelvoPointBuffer.h"
#include "SideView.h"
#include "SpotSoundingCache.h"
#include "ZLDIterator.h"

using namespace Vyk;

namespace {

Bench::Survey& TheSurvey() {
  static Bench::Survey survey("sideview", 10000000);
  return survey;
}

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

class CWindow : public IBaseViewWindow {
 public:
  Canvas::RECT GetClientRect() const override { return {0, 0, 1920, 1080}; }
  void Invalidate() override {}
};

class CSite : public ISideViewSite {
 public:
  bool HasScrollLine() const override { return false; }
  void UpdateZoomGrid(const CRealRectPosUp&) override {}
  void Log(const std::string&) override {}
  void PostMainMessage(int, const std::string&) override {}
  void Redraw() override {}
  void StartTimer(int, int) override {}
  void StopTimer(int) override {}
  bool LineColoursAssigned() const override { return true; }
  uint32_t LineColour(int) const override { return 0x00FFFF; }
  bool EditSpotSounding(VYK::ZLD2::SZLDSounding&) override { return false; }
};

void BM_SideViewSlice(benchmark::State& state) {
  Bench::Survey& survey = TheSurvey();
  CMelvoPointBuffer buffer(1000);
  VYK::ZLD2::CZLD& model = buffer.Data().Model();
  if (!model.Open(survey.path, true)) std::abort();
  buffer.SetArea(survey.Area());
  const double cx = survey.maxX / 2, cy = survey.maxY / 2;
  buffer.SetAreaCentre(cx, cy, -10.5);
  sMelvoPoint low{}, high{};
  low.z = -11;
  high.z = -10;
  buffer.AddPoint(low);
  buffer.AddPoint(high);
  CMelvoOptions options;
  options.VerticalExaggeration = 5.0;
  CRecordingUpdateHints hints;
  CSite site;
  CSpotSoundingCache spots;
  CWindow window;
  CMelvoSideView view(buffer, options, hints, site, spots, &window);
  view.OnSize(1920, 1080);
  // 400 m east by the whole survey north, heading 0, centred on the area.
  const double width = 400 * std::min(1.0, survey.maxX / 4000.0), length = survey.maxY;
  CHintSelection box;
  box.width = static_cast<float>(width);
  box.height = 10;
  box.length = static_cast<float>(length);
  box.heading = 0;
  const double xs[4] = {cx - width / 2, cx + width / 2, cx + width / 2, cx - width / 2};
  const double ys[4] = {0, 0, survey.maxY, survey.maxY};
  CRealPolygon footprint;
  for (size_t i = 0; i < 4; ++i) {
    box.footprintX[i] = xs[i];
    box.footprintY[i] = ys[i];
    footprint.AddPoint(xs[i], ys[i]);
  }
  double loadMs = 0, drawMs = 0, hoverMs = 0, referenceMs = 0;
  size_t plotted = 0;
  Canvas::CImage screen(1920, 1080);
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    view.OnUpdate(nullptr, kHintSliceBoxChanged, &box);
    auto t1 = std::chrono::steady_clock::now();
    view.OnUpdate(nullptr, CBaseView::kHintRebuild, nullptr);
    view.Paint(Canvas::RECT{0, 0, 1920, 1080}, screen);
    auto t2 = std::chrono::steady_clock::now();
    const auto nearest = view.FindNearest(960, 540, CGraphModel::kAnyShown, true);
    benchmark::DoNotOptimize(nearest);
    auto t3 = std::chrono::steady_clock::now();
    VYK::ZLD2::CZLDIterator it(model);
    it.SetPolygon(footprint, false);
    VYK::ZLD2::SZLDSounding s;
    double sum = 0;
    size_t count = 0;
    for (bool more = it.First(s); more; more = it.Next(s)) {
      sum += s.height;
      ++count;
    }
    benchmark::DoNotOptimize(sum);
    auto t4 = std::chrono::steady_clock::now();
    loadMs += Ms(t0, t1);
    drawMs += Ms(t1, t2);
    hoverMs += Ms(t2, t3);
    referenceMs += Ms(t3, t4);
    plotted = view.Controller().PlottedCount();
    if (plotted != count) std::abort();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["soundings"] = static_cast<double>(plotted);
  state.counters["load_ms"] = loadMs / n;
  state.counters["draw_ms"] = drawMs / n;
  state.counters["load_draw_ms"] = (loadMs + drawMs) / n;
  state.counters["hover_ms"] = hoverMs / n;
  state.counters["reference_ms"] = referenceMs / n;
  state.counters["load_ratio"] = (loadMs + drawMs) / referenceMs;
}
BENCHMARK(BM_SideViewSlice)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
