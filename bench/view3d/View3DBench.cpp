// Frames per second of the 3-D view's scene, rendered off-screen at 1280 x 720 by Mesa:
// - points: 1.25 M soundings of a 2 km x 1 km survey as point sprites coloured by depth, in
//   point meshes of 2000 under one group (the view's layout), every mesh rendered per frame;
// - surface: a grid of 10^6 triangles lit by a directional light with the grey material and the
//   gradient texture, Gouraud shading, in triangle meshes of 2000 triangles (each with its own
//   vertices, as the view builds them);
// - each against the reference timed in the same iteration: the same vertices (and indices) in
//   one vertex buffer drawn with one OpenGL call under the same pipeline state and camera.
// Every frame the heading turns one degree and the frame is finished (glFinish) before the next.
// Counters: "fps" (the engine), "bare_fps" (the reference), "ratio" = fps / bare_fps; for the
// points also "pick_ms", one pick through the middle of the frame over all of them.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "3DEngine.h"
#include "3DMeshGroup.h"
#include "3DScene.h"
#include "RenderTarget.h"
#include "Scene.h"

using namespace Vyk;
using Engine3D::sVertex;

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kFrames = 36;

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

float Depth(float x, float z) { return -20.0f + 3.0f * std::sin(x * 0.01f) * std::cos(z * 0.013f) + 0.002f * x; }

uint32_t DepthColour(float y) {
  const float t = std::clamp((y + 25.0f) / 10.0f, 0.0f, 1.0f);
  return Engine3D::RGBA(t, 0.3f, 1.0f - t, 1.0f);
}

struct sBench {
  Engine3D::COffscreenTarget target{kWidth, kHeight};
  C3DEngine engine;
  std::unique_ptr<C3DScene> scene;
  std::unique_ptr<C3DMeshGroup> group;
  std::vector<sVertex> all;       // every vertex of the group, in mesh order
  std::vector<uint32_t> indices;  // every index, offset into `all`
  unsigned bareVertices = 0, bareIndices = 0;

  sBench() {
    if (!engine.InitWindow(&target)) throw std::runtime_error(engine.LastError());
    scene = std::make_unique<C3DScene>(engine);
    scene->SetBackgroundColour(0x00402010);
    scene->ZoomToSize(1800);
    group = scene->CreateGroup("bench");
  }
  ~sBench() {
    if (bareVertices) glDeleteBuffers(1, &bareVertices);
    if (bareIndices) glDeleteBuffers(1, &bareIndices);
    group.reset();
    scene.reset();
  }
  void MakeBare() {
    glGenBuffers(1, &bareVertices);
    glBindBuffer(GL_ARRAY_BUFFER, bareVertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(sVertex)), all.data(), GL_STATIC_DRAW);
    if (!indices.empty()) {
      glGenBuffers(1, &bareIndices);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, bareIndices);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                   GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  }
  void Turn() {
    scene->AddHeading(1, true);
    scene->UpdateCamera(true);
  }
  double EngineFrames() {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) {
      Turn();
      engine.Clear();
      group->RenderAll();
      engine.RenderToScreen();
    }
    return kFrames / Seconds(t0, std::chrono::steady_clock::now());
  }
  // One draw of the whole buffer, under the state the engine sets for the first mesh.
  double BareFrames(bool lit, bool points) {
    Engine3D::CMesh* first = group->Meshes().front();
    Engine3D::CEngine::sDrawState state;
    state.lit = lit;
    state.vertexColours = points;
    state.material = first->GetMaterial();
    state.texture = first->GetTexture();
    state.cullMode = points ? 1 : first->GetCullMode();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) {
      Turn();
      engine.Clear();
      engine.GetEngine().BeginDraw(first->GetMatrix(), state);
      glBindBuffer(GL_ARRAY_BUFFER, bareVertices);
      glEnableClientState(GL_VERTEX_ARRAY);
      glVertexPointer(3, GL_FLOAT, sizeof(sVertex), nullptr);
      if (points) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(sVertex), reinterpret_cast<const void*>(offsetof(sVertex, rgba)));
        const GLfloat attenuation[3] = {1.0f, 0.0f, 0.0f};
        glPointParameterfv(GL_POINT_DISTANCE_ATTENUATION, attenuation);
        glPointSize(2.0f);
        glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(all.size()));
      } else {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, sizeof(sVertex), reinterpret_cast<const void*>(offsetof(sVertex, nx)));
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, sizeof(sVertex), reinterpret_cast<const void*>(offsetof(sVertex, tu1)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, bareIndices);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
      }
      glDisableClientState(GL_VERTEX_ARRAY);
      glDisableClientState(GL_COLOR_ARRAY);
      glDisableClientState(GL_NORMAL_ARRAY);
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      glBindBuffer(GL_ARRAY_BUFFER, 0);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
      engine.GetEngine().EndDraw();
      engine.RenderToScreen();
    }
    return kFrames / Seconds(t0, std::chrono::steady_clock::now());
  }
};

void Report(benchmark::State& state, double fps, double bare, int frames) {
  state.counters["fps"] = fps / frames;
  state.counters["bare_fps"] = bare / frames;
  state.counters["ratio"] = fps / bare;
}

void BM_Points(benchmark::State& state) {
  sBench bench;
  // 1.25 M soundings on a 1250 x 1000 lattice over 2 km x 1 km, jittered.
  constexpr int kColumns = 1250, kRows = 1000, kPerMesh = 2000;
  std::vector<sVertex> batch;
  batch.reserve(kPerMesh);
  int meshes = 0;
  auto flush = [&] {
    if (batch.empty()) return;
    Engine3D::CMesh* mesh = bench.group->CreatePointMesh(std::to_string(++meshes), false, 2.0f);
    mesh->SetGeometry(batch.data(), batch.size(), nullptr, 0);
    batch.clear();
  };
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      sVertex v;
      v.x = -1000.0f + c * 1.6f + 0.3f * static_cast<float>((r * 7 + c * 3) % 5);
      v.z = -500.0f + r * 1.0f;
      v.y = Depth(v.x, v.z);
      v.tu1 = 0;
      v.tv1 = 1;
      v.SetColour(DepthColour(v.y));
      batch.push_back(v);
      bench.all.push_back(v);
      if (static_cast<int>(batch.size()) == kPerMesh) flush();
    }
  flush();
  bench.group->SetPosition(0, 20, 0);
  bench.MakeBare();
  bench.EngineFrames();  // uploads the shared buffer
  double fps = 0, bare = 0;
  int frames = 0;
  for (auto _ : state) {
    fps += bench.EngineFrames();
    bare += bench.BareFrames(false, true);
    ++frames;
  }
  state.counters["meshes"] = meshes;
  Report(state, fps, bare, frames);
  // The idle pick of the view: one ray through the middle of the frame over every point.
  const auto t0 = std::chrono::steady_clock::now();
  int hits = 0;
  for (int i = 0; i < 10; ++i) hits += bench.scene->GetScene().MousePick(kWidth / 2 + i, kHeight / 2).hit;
  state.counters["pick_ms"] = Seconds(t0, std::chrono::steady_clock::now()) * 1000.0 / 10;
  state.counters["pick_hits"] = hits;
}

void BM_Surface(benchmark::State& state) {
  sBench bench;
  // 708 x 708 vertices: 2 x 707 x 707 = 999,698 triangles over 2 km x 2 km.
  constexpr int kSide = 708, kPerMesh = 2000;
  constexpr float kStep = 2000.0f / (kSide - 1);
  auto corner = [&](int i, int j) {
    sVertex v;
    v.x = -1000.0f + i * kStep;
    v.z = -1000.0f + j * kStep;
    v.y = Depth(v.x, v.z);
    // The surface's normal from the height's slopes.
    const float dx = (Depth(v.x + 1, v.z) - Depth(v.x - 1, v.z)) / 2, dz = (Depth(v.x, v.z + 1) - Depth(v.x, v.z - 1)) / 2;
    const Engine3D::sVector3 n = Engine3D::Normalize({-dx, 1, -dz});
    v.nx = n.x;
    v.ny = n.y;
    v.nz = n.z;
    v.tu1 = std::clamp((v.y + 25.0f) / 10.0f, 0.0f, 1.0f);
    v.tv1 = 0.5f;
    return v;
  };
  std::vector<uint32_t> triangles;  // corners as grid indices
  for (int j = 0; j + 1 < kSide; ++j)
    for (int i = 0; i + 1 < kSide; ++i) {
      const uint32_t a = j * kSide + i, b = a + 1, c = a + kSide, d = c + 1;
      triangles.insert(triangles.end(), {a, c, d, a, d, b});
    }
  auto& engine = bench.engine;
  const int light = engine.GetLightEngine().CreateDirectionalLight({-0.5f, -0.7f, 0.3f}, 0.8f, 0.8f, 0.8f, "light", 0.4f);
  (void)light;
  const int grey = engine.GetMaterialFactory().CreateLightMaterial(0.8f, 0.8f, 0.8f, 1.0f, 0.2f, 0.4f, "DefaultGray");
  const int gradient = engine.GetTextureFactory().CreateTexture(512, 512, "gradient.bmp");
  engine.GetTextureFactory().LockTexture(gradient);
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) engine.GetTextureFactory().SetPixel(gradient, x, y, DepthColour(-25.0f + x * 10.0f / 512));
  engine.GetTextureFactory().UnlockTexture(gradient);
  engine.GetEngine().SetShadeMode(Engine3D::CEngine::kShadeGouraud);

  int meshes = 0;
  const size_t triangleCount = triangles.size() / 3;
  for (size_t first = 0; first < triangleCount; first += kPerMesh) {
    const size_t last = std::min(triangleCount, first + kPerMesh);
    // The batch's distinct corners, ascending, become the mesh's vertices.
    std::map<uint32_t, uint32_t> local;
    for (size_t k = first * 3; k < last * 3; ++k) local.emplace(triangles[k], 0);
    std::vector<sVertex> vertices;
    for (auto& [grid, index] : local) {
      index = static_cast<uint32_t>(vertices.size());
      vertices.push_back(corner(static_cast<int>(grid % kSide), static_cast<int>(grid / kSide)));
    }
    std::vector<uint32_t> indices;
    for (size_t k = first * 3; k < last * 3; ++k) indices.push_back(local[triangles[k]]);
    Engine3D::CMesh* mesh = bench.group->CreateTriangleMesh("Tri-" + std::to_string(++meshes));
    mesh->SetGeometry(vertices.data(), vertices.size(), indices.data(), indices.size());
    const uint32_t base = static_cast<uint32_t>(bench.all.size());
    bench.all.insert(bench.all.end(), vertices.begin(), vertices.end());
    for (uint32_t i : indices) bench.indices.push_back(base + i);
  }
  bench.group->SetMaterialAll(grey);
  bench.group->SetTextureAll(gradient);
  bench.group->SetPosition(0, 20, 0);
  bench.MakeBare();
  bench.EngineFrames();
  double fps = 0, bare = 0;
  int frames = 0;
  for (auto _ : state) {
    fps += bench.EngineFrames();
    bare += bench.BareFrames(true, false);
    ++frames;
  }
  state.counters["meshes"] = meshes;
  state.counters["triangles"] = static_cast<double>(triangleCount);
  Report(state, fps, bare, frames);
}

}  // namespace

BENCHMARK(BM_Points)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Surface)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_MAIN();
