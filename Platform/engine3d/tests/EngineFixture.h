#pragma once
// For the engine's tests: an engine on an off-screen target of 64 x 64 pixels with a scene
// whose camera looks north at the origin from 100 units south.

#include <gtest/gtest.h>

#include <memory>

#include "Engine.h"
#include "RenderTarget.h"
#include "Scene.h"
#include "Screen2D.h"

namespace Vyk::Engine3D::Test {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    target = std::make_unique<COffscreenTarget>(kSize, kSize);
    ASSERT_TRUE(engine.Init(target.get())) << engine.LastError();
    scene = std::make_unique<CScene>(engine);
    scene->SetViewFrustum(60, 1000, 1);
    scene->SetCamera({0, 0, -100}, {0, 0, 0});
  }
  void TearDown() override { scene.reset(); }

  // Clears, draws, and reads the frame back.
  template <class Draw>
  void Frame(Draw draw) {
    ASSERT_TRUE(engine.Clear());
    draw();
    engine.RenderToScreen();
  }
  uint32_t At(int x, int y) const { return target->Pixel(x, y) & 0x00FFFFFFu; }
  static int Red(uint32_t c) { return (c >> 16) & 0xFF; }
  static int Green(uint32_t c) { return (c >> 8) & 0xFF; }
  static int Blue(uint32_t c) { return c & 0xFF; }

  static constexpr int kSize = 64;
  std::unique_ptr<COffscreenTarget> target;
  CEngine engine;
  std::unique_ptr<CScene> scene;
};

// A triangle of three vertices with one normal and colour.
inline void AddTriangle(CMesh& mesh, sVector3 a, sVector3 b, sVector3 c, sVector3 normal, uint32_t colour) {
  for (const sVector3& p : {a, b, c}) mesh.AddVertex(p.x, p.y, p.z, normal.x, normal.y, normal.z, 0, 0, 0, 0, colour);
}

}  // namespace Vyk::Engine3D::Test
