// 3-D view benchmark on the benchmark survey of 10^7 soundings (Bench::Survey: 20 lines of
// 500,000 soundings, 100 m apart):
// - the selection: the view is told that loading starts, the point-load worker reads the two
//   southern lines (10^6 soundings) into the point buffer, the view builds its point meshes of
//   2000 points coloured by depth and one frame of them is drawn at 1280 x 720 through OSMesa
//   (vertex and colour arrays, one draw call per mesh);
// - the reference, timed in the same run: the same point load alone; and, for the drawing, the
//   same points drawn from one joined array in one call ("bare_draw_ms").
// "ratio" = (selection to first frame) / (load alone). MELVO_BENCH_SOUNDINGS overrides the survey
// size.

#include <GL/gl.h>
#include <GL/osmesa.h>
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
#include "View3DController.h"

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

// The view's site over an OSMesa frame: meshes kept as given, one frame drawn on request.
class COffscreenSite : public I3DViewSite {
 public:
  COffscreenSite() : m_pixels(static_cast<std::size_t>(kWidth) * kHeight * 4) {
    m_context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (!m_context || !OSMesaMakeCurrent(m_context, m_pixels.data(), GL_UNSIGNED_BYTE, kWidth, kHeight)) std::abort();
  }
  ~COffscreenSite() override { OSMesaDestroyContext(m_context); }

  bool InitEngine() override { return true; }
  bool CreateGroup(const std::string&) override { return true; }
  void SetMeshes(const std::string& group, std::vector<sMeshArrays> meshes) override {
    m_groups[group] = std::move(meshes);
  }
  void PlaceGroup(const std::string& group, const sGroupPlacement& p) override { m_placement[group] = p; }
  void SetBillboards(std::vector<sBillboard>) override {}
  void SetGradientTexture(const std::vector<uint8_t>&) override {}
  void SetSurfaceLook(bool, bool) override {}
  void SetLighting(const sLighting&, const std::array<float, 3>&) override {}
  bool PickAt(int, int, sVec3&, std::string&) override { return false; }
  bool Project(const sVec3&, double&, double&) override { return false; }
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
  std::optional<Melvo::Filters::CleaningProfileEntry> FindProfile(const std::string&) override { return {}; }
  void CompleteCleaningContext(sView3DCleaningContext&) override {}

  // One frame of the point meshes seen from above at the distance; answers the number of
  // points drawn and a pixel checksum. With bare, the same points from one array in one call.
  std::pair<int64_t, uint64_t> DrawFrame(double distance, bool bare = false) {
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0.1f, 0.1f, 0.2f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double n = 1.0, f = distance * 4.0, t = n * 0.5773502691896258;  // 60 degrees
    glFrustum(-t * kWidth / kHeight, t * kWidth / kHeight, -t, t, n, f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0, 0, -distance);
    glRotated(90, 1, 0, 0);  // looking down
    const sGroupPlacement& p = m_placement["points"];
    glTranslatef(p.position[0], p.position[1], p.position[2]);
    glScalef(p.scale[0], p.scale[1], p.scale[2]);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    int64_t drawn = 0;
    if (bare) {
      glPointSize(2.0f);
      glVertexPointer(3, GL_FLOAT, 0, m_barePositions.data());
      glColorPointer(4, GL_FLOAT, 0, m_bareColours.data());
      glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(m_barePositions.size() / 3));
      drawn = static_cast<int64_t>(m_barePositions.size() / 3);
    }
    for (const sMeshArrays& mesh : bare ? std::vector<sMeshArrays>{} : m_groups["points"]) {
      glPointSize(2.0f);
      glVertexPointer(3, GL_FLOAT, 0, mesh.positions.data());
      glColorPointer(4, GL_FLOAT, 0, mesh.colours.data());
      glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(mesh.VertexCount()));
      drawn += static_cast<int64_t>(mesh.VertexCount());
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glFinish();
    uint64_t sum = 0;
    for (std::size_t i = 0; i < m_pixels.size(); i += 97) sum += m_pixels[i];
    return {drawn, sum};
  }

  // The point meshes' arrays joined, for the bare draw.
  void JoinPoints() {
    m_barePositions.clear();
    m_bareColours.clear();
    for (const sMeshArrays& mesh : m_groups["points"]) {
      m_barePositions.insert(m_barePositions.end(), mesh.positions.begin(), mesh.positions.end());
      m_bareColours.insert(m_bareColours.end(), mesh.colours.begin(), mesh.colours.end());
    }
  }

 private:
  std::vector<float> m_barePositions, m_bareColours;
  OSMesaContext m_context = nullptr;
  std::vector<uint8_t> m_pixels;
  std::map<std::string, std::vector<sMeshArrays>> m_groups;
  std::map<std::string, sGroupPlacement> m_placement;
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
  // The two southern lines: 10^6 soundings of the 10^7.
  CRealPolygon area;
  area.SetRect(0, 0, survey.maxX, std::min(200.8, survey.maxY));

  double frameMs = 0, loadMs = 0, meshMs = 0, drawMs = 0, bareMs = 0;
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
    const auto [drawn, sum] = site.DrawFrame(2500.0);
    auto t3 = std::chrono::steady_clock::now();
    meshMs += Ms(tLoaded, tMeshes);
    drawMs += Ms(tMeshes, t3);
    site.JoinPoints();
    auto t4 = std::chrono::steady_clock::now();
    site.DrawFrame(2500.0, true);
    bareMs += Ms(t4, std::chrono::steady_clock::now());
    shown += drawn;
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
  state.counters["bare_draw_ms"] = bareMs / n;
  state.counters["soundings_shown"] = static_cast<double>(shown) / n;
  state.counters["soundings_loaded"] = static_cast<double>(loaded) / n;
}
BENCHMARK(BM_SelectionToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
