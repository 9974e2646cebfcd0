// 3-D view benchmark on the benchmark survey of 10^7 soundings (Bench::Survey: 20 lines of
// 500,000 soundings, 100 m apart):
// - the selection: the view is told that loading starts, the point-load worker reads the two
//   southern lines (10^6 soundings) into the point buffer, the view builds its point meshes of
//   2000 points coloured by depth, hands them to the engine and draws one frame at 1280 x 720
//   (off-screen, Mesa's software rasteriser);
// - the reference, timed in the same run: the same point load alone.
// Counters: "first_frame_ms" (selection to first frame), "load_alone_ms", "ratio" of the two,
// and the frame's parts after the load: "meshes_ms" (building and handing over the meshes),
// "draw_ms" (the frame).
// "ratio" = (selection to first frame) / (load alone). MELVO_BENCH_SOUNDINGS overrides the survey
// size.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <map>

#include "BenchSurvey.h"
#include "MainWindowMessages.h"
#include "MelvoPointBuffer.h"
#include "PointLoadWorker.h"
#include "SurveyReferences.h"
#include "UpdateHints.h"
#include "RenderTarget.h"
#include "View3DController.h"
#include "View3DScene.h"

using namespace Vyk;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

Bench::Survey& TheSurvey() {
  static Bench::Survey survey("view3d", 10000000);
  return survey;
}

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

class CQuietMessages : public IMainWindowMessages {
 public:
  void Post(uint32_t, int64_t, int64_t) override {}
  void PostMessageBox(const std::string&) override {}
};

class CQuietHints : public IUpdateHints {
 public:
  using IUpdateHints::SendHint;
  void SendHint(int) override {}
  void SendHint(int, const CHintObject*, const void*) override {}
};

// The view's site: the engine part on the view's scene over an off-screen target.
class COffscreenSite : public I3DViewSite {
 public:
  COffscreenSite() : m_scene(m_target) {}
  bool InitEngine() override { return m_scene.Init(""); }
  bool CreateGroup(const std::string& name) override { return m_scene.CreateGroup(name); }
  void SetMeshes(const std::string& group, std::vector<sMeshArrays> meshes) override { m_scene.SetMeshes(group, meshes); }
  void PlaceGroup(const std::string& group, const sGroupPlacement& p) override { m_scene.PlaceGroup(group, p); }
  void SetBillboards(std::vector<sBillboard> b) override { m_scene.SetBillboards(b); }
  void SetGradientTexture(const std::vector<uint8_t>& rgba) override { m_scene.SetGradientTexture(rgba); }
  void SetSurfaceLook(bool gradient, bool sun) override { m_scene.SetSurfaceLook(gradient, sun); }
  void SetLighting(const sLighting& l, const std::array<float, 3>& d) override { m_scene.SetLighting(l, d); }
  bool PickAt(int x, int y, sVec3& hit, std::string& mesh) override { return m_scene.PickAt(x, y, hit, mesh); }
  bool Project(const sVec3& p, double& x, double& y) override { return m_scene.Project(p, x, y); }
  void Redraw() override {}
  void StartTimer(int, int) override {}
  void PostMainMessage(uint32_t, int64_t, int64_t) override {}
  void SetStatusText(const std::string&) override {}
  void ShowTip(const std::string&, int, int) override {}
  void ExitProgram(int) override { std::abort(); }
  void CloseMainFrame() override {}
  CScrollLine* ScrollLine() override { return nullptr; }
  std::vector<sAnnotation> Annotations() override { return {}; }
  CRealPolygon PolygonSelection() override { return {}; }
  bool ZoomGridOpen() override { return false; }
  double ZoomGridCellSize() override { return 1.0; }
  void RequestTriangulation() override {}
  int32_t LineFileOfPing(int32_t) override { return 0; }
  double TpuValue(const sMelvoPoint&, int) override { return 0.0; }
  void SendHint(int, const CHintObject*) override {}
  int64_t ParkLine(CRealPolygon) override { return 0; }
  std::optional<Melvo::Filters::CleaningProfileEntry> FindProfile(const std::string&) override { return {}; }
  void CompleteCleaningContext(sView3DCleaningContext&) override {}

  // One frame of the view; answers a checksum of some of its pixels.
  uint64_t DrawFrame(C3DViewController& view, const CMelvoOptions& options) {
    m_scene.DrawFrame(view, options);
    uint64_t sum = 0;
    for (int y = 0; y < kHeight; y += 37)
      for (int x = 0; x < kWidth; x += 41) sum += m_target.Pixel(x, y);
    return sum;
  }

 private:
  Engine3D::COffscreenTarget m_target{kWidth, kHeight};
  C3DViewScene m_scene;
};

void BM_SelectionToFirstFrame(benchmark::State& state) {
  Bench::Survey& survey = TheSurvey();
  CMelvoPointBuffer buffer(1000000);
  if (!buffer.Data().Model().Open(survey.path, true)) std::abort();
  CQuietMessages messages;
  CQuietHints hints;
  CPointLoadWorker worker(buffer, messages, hints);
  CMelvoOptions options;
  options.TDViewPointColorMode = 1;
  options.TDRenderOptions = kRenderPoints | kRenderSun | kRenderColorize;
  options.LevelRanges[0] = {-11.0, -10.0, false};
  COffscreenSite site;
  C3DViewController view(site, buffer, options, &hints);
  if (!view.InitialUpdate()) std::abort();
  sOrbitCamera& camera = view.Navigator().Camera();
  camera.pitch = -60;
  camera.distance = 2500;
  // The two southern lines: 10^6 soundings of the 10^7.
  CRealPolygon area;
  area.SetRect(0, 0, survey.maxX, std::min(200.8, survey.maxY));

  double frameMs = 0, loadMs = 0, meshMs = 0, drawMs = 0;
  int64_t shown = 0, loaded = 0;
  uint64_t checksum = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    worker.RequestPointLoad(area, CPointLoadWorker::kModel, 1000000, 0);
    worker.WaitUntilIdle();
    auto t1 = std::chrono::steady_clock::now();
    loaded += buffer.PointCount();

    auto t2 = std::chrono::steady_clock::now();
    view.OnUpdate(14, nullptr);
    worker.RequestPointLoad(area, CPointLoadWorker::kModel, 1000000, 0);
    worker.WaitUntilIdle();
    auto tLoaded = std::chrono::steady_clock::now();
    view.OnUpdate(15, nullptr);
    auto tMeshes = std::chrono::steady_clock::now();
    const uint64_t sum = site.DrawFrame(view, options);
    auto t3 = std::chrono::steady_clock::now();
    meshMs += Ms(tLoaded, tMeshes);
    drawMs += Ms(tMeshes, t3);
    shown += static_cast<int64_t>(view.PointMeshCount()) > 0 ? buffer.PointCount() : 0;
    checksum += sum;
    loadMs += Ms(t0, t1);
    frameMs += Ms(t2, t3);
    state.SetIterationTime(Ms(t2, t3) / 1000.0);
  }
  benchmark::DoNotOptimize(checksum);
  const double n = static_cast<double>(state.iterations());
  state.counters["first_frame_ms"] = frameMs / n;
  state.counters["load_alone_ms"] = loadMs / n;
  state.counters["ratio"] = frameMs / loadMs;
  state.counters["meshes_ms"] = meshMs / n;
  state.counters["draw_ms"] = drawMs / n;
  state.counters["soundings_shown"] = static_cast<double>(shown) / n;
  state.counters["soundings_loaded"] = static_cast<double>(loaded) / n;
}
BENCHMARK(BM_SelectionToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
