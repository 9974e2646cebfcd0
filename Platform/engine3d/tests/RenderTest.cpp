// Pixels of rendered frames: points, lines, triangles, lighting, wireframe, background.
#include <cmath>

#include "EngineFixture.h"

namespace Vyk::Engine3D::Test {
namespace {

// Draws small scenes into the off-screen target and checks the pixels read back, with positions
// worked out from the 60 degree view: 64 pixels span 115.5 units at 100 units, or 0.554 pixels a
// unit. Unlit shapes are compared by colour or by counting covered pixels, lit ones by brightness
// with a tolerance. Helpers and loops that draw several variants destroy their mesh before the
// next, as scene and engine live for the whole test. The last test runs without the fixture, on an
// engine that has no target.
TEST_F(EngineTest, ClearFillsTheFrameWithTheBackgroundColour) {
  // The bytes are divided by 255 and must come back unchanged after the engine turns the floats
  // into a colour again.
  scene->SetBackgroundColour(0x12 / 255.0f, 0x34 / 255.0f, 0x56 / 255.0f);
  Frame([] {});
  for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}, {31, 31}}) EXPECT_EQ(At(x, y), 0x123456u) << x << "," << y;
}

TEST_F(EngineTest, APointAtTheTargetLandsOnTheCentrePixel) {
  // The camera stands away from the target at the orbit heading and pitch; a red sprite at the
  // target must be seen in the middle of the frame from every side.
  struct sCase {
    float heading, pitch;
  };
  // At pitch -89.99 the camera is only 50 x cos 89.99 = 0.009 units off the vertical through the
  // target, close to where the heading loses its meaning.
  for (const sCase c : {sCase{0, 0}, {135, -35}, {270, 60}, {45, -89.99f}}) {
    SCOPED_TRACE(::testing::Message() << "heading " << c.heading << " pitch " << c.pitch);
    // This local hides the fixture's render target of the same name; Frame and At still use the
    // member. It lies off the origin so that an offset left out would show.
    const sVector3 target{5, -3, 7};
    scene->SetCamera(MoveAroundPoint(target, 50, c.heading, c.pitch), target);
    CMesh* points = scene->CreateMeshBuilder("1");
    points->SetPrimitiveType(CMesh::kPointList);
    // The frame's middle, 32.0, is the border between pixels 31 and 32. A sprite three pixels wide
    // covers both sides of it.
    points->SetPointParameters(true, false, 3);
    points->SetMeshFormat(0xA0);
    points->SetLightingMode(CMesh::kLightingNone);
    points->AddVertex(target.x, target.y, target.z, 0, 0, 0, 0, 1, 0, 0, RGBA(1, 0, 0, 1));
    Frame([&] { points->Render(); });
    EXPECT_EQ(At(32, 32), 0xFF0000u);
    EXPECT_EQ(At(10, 10), 0x000000u);
    // Without this the points of earlier rounds would stay in the scene under the same name.
    scene->DestroyMesh(points);
  }
}

TEST_F(EngineTest, WorldSizedPointsShrinkWithDistanceAndPixelSizedOnesDoNot) {
  // Four world units at 100 units with a 60 degree view of 64 pixels: 4 x 64 / (2 x 100 x
  // tan 30) = 2.2 pixels; at 25 units four times as wide.
  auto width = [&](bool scaled, float distance) {
    scene->SetCamera({0, 0, -distance}, {0, 0, 0});
    CMesh* points = scene->CreateMeshBuilder("p");
    points->SetPrimitiveType(CMesh::kPointList);
    // The second argument chooses the unit of the third: world units when true, pixels when false.
    points->SetPointParameters(true, scaled, scaled ? 4.0f : 9.0f);
    points->SetMeshFormat(0xA0);
    points->SetLightingMode(0);
    points->AddVertex(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, RGBA(1, 1, 1, 1));
    int covered = 0;
    Frame([&] { points->Render(); });
    // The sprite is centred on the frame, so the lit pixels of row 32 give its width.
    for (int x = 0; x < kSize; ++x) covered += At(x, 32) != 0;
    scene->DestroyMesh(points);
    return covered;
  };
  EXPECT_NEAR(width(true, 100), 2, 1);
  // 4 x 64 / (2 x 25 x tan 30) = 8.9 pixels.
  EXPECT_NEAR(width(true, 25), 9, 1);
  EXPECT_EQ(width(false, 100), 9);
  EXPECT_EQ(width(false, 25), 9);
}

TEST_F(EngineTest, EastIsRightAndUpIsUpLookingNorth) {
  // The world is left-handed: looking north (+z), +x is on the right of the frame and +y on top.
  CMesh* lines = scene->CreateMeshBuilder("axes");
  lines->SetPrimitiveType(CMesh::kLineList);
  lines->SetMeshFormat(0xA0);
  lines->SetLightingMode(0);
  lines->AddVertex(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, RGBA(1, 0, 0, 1));
  lines->AddVertex(40, 0, 0, 0, 0, 0, 0, 0, 0, 0, RGBA(1, 0, 0, 1));
  lines->AddVertex(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, RGBA(0, 1, 0, 1));
  lines->AddVertex(0, 40, 0, 0, 0, 0, 0, 0, 0, 0, RGBA(0, 1, 0, 1));
  Frame([&] { lines->Render(); });
  int redRight = 0, greenUp = 0;
  // The line lies on the border between rows 31 and 32, so either may carry it. It ends at 32 + 40
  // x 0.554 = 54, which leaves about 14 lit columns in the range.
  for (int x = 40; x < 60; ++x) redRight += Red(At(x, 32)) > 200 || Red(At(x, 31)) > 200;
  for (int y = 5; y < 25; ++y) greenUp += Green(At(32, y)) > 200 || Green(At(31, y)) > 200;
  EXPECT_GT(redRight, 10);
  EXPECT_GT(greenUp, 10);
  float x = 0, y = 0;
  ASSERT_TRUE(engine.Project({40, 0, 0}, x, y));
  EXPECT_GT(x, 32);
  ASSERT_TRUE(engine.Project({0, 40, 0}, x, y));
  // Pixel rows count downwards, so a higher point has a smaller y.
  EXPECT_LT(y, 32);
  EXPECT_FALSE(engine.Project({0, 0, -200}, x, y)) << "behind the camera";
}

// A lit, grey triangle square to the camera under a light from behind the camera, its normal
// turned by an angle about the vertical axis.
class LightingTest : public EngineTest {
 protected:
  // Creates its light, material and mesh and removes them again, so it can be called repeatedly; a
  // light left behind would add to the next reading. The pixel may be read last because the target
  // keeps the finished frame.
  int Brightness(float tiltDegrees, int shadeMode) {
    engine.Lights().CreateDirectionalLight({0, 0, 1}, 1, 1, 1, "light", 0);
    const int grey = engine.Materials().CreateLightMaterial(0.8f, 0.8f, 0.8f, 1, 0.2f, 0, "DefaultGray");
    engine.SetShadeMode(shadeMode);
    CMesh* mesh = scene->CreateMeshBuilder("Tri-1");
    mesh->SetPrimitiveType(CMesh::kTriangleList);
    mesh->SetMeshFormat(0);
    mesh->SetLightingMode(CMesh::kLightingNormal);
    mesh->SetCullMode(CMesh::kCullNone);
    mesh->SetMaterial(grey);
    const float t = static_cast<float>(Deg2Rad(tiltDegrees));
    // Only the normal turns, from (0, 0, -1) at 0 degrees to (0.87, 0, -0.5) at 60. The corners
    // stay, so the same pixels are covered and only the light changes.
    AddTriangle(*mesh, {-40, -40, 0}, {0, 40, 0}, {40, -40, 0}, {std::sin(t), 0, -std::cos(t)}, 0xFFFFFFFFu);
    Frame([&] { mesh->Render(); });
    scene->DestroyMesh(mesh);
    engine.Materials().DeleteMaterial(grey);
    engine.Lights().DeleteLight(engine.Lights().GetLightFromName("light"));
    return Red(At(32, 36));
  }
};

TEST_F(LightingTest, ATriangleFacingTheLightIsBrighterThanOneTurnedSixtyDegrees) {
  // All three corners share one normal, so the shade modes must agree.
  for (int shade : {CEngine::kShadeFlat, CEngine::kShadeGouraud, CEngine::kShadePhong}) {
    SCOPED_TRACE(shade);
    const int facing = Brightness(0, shade);
    const int turned = Brightness(60, shade);
    // Ambient 0.2 x 0.8 plus 0.8 x cos under a white light: 0.96 facing, 0.56 at sixty degrees.
    EXPECT_NEAR(facing, 245, 3);
    EXPECT_NEAR(turned, 143, 3);
  }
}

TEST_F(EngineTest, WireframeDrawsTheEdgesOnly) {
  CMesh* mesh = scene->CreateMeshBuilder("Tri-1");
  mesh->SetMeshFormat(0xA0);
  mesh->SetLightingMode(0);
  mesh->SetCullMode(CMesh::kCullNone);
  AddTriangle(*mesh, {-40, -40, 0}, {-40, 40, 0}, {40, -40, 0}, {0, 0, -1}, RGBA(0, 1, 0, 1));
  Frame([&] { mesh->Render(); });
  // This pixel is about 21 units left of and 15 below the middle, inside the triangle and well
  // clear of its edges.
  EXPECT_EQ(At(20, 40), 0x00FF00u) << "solid: inside filled";
  // The mode belongs to the engine, so the unchanged mesh is drawn differently.
  engine.SetRenderMode(CEngine::kRenderWireframe);
  Frame([&] { mesh->Render(); });
  EXPECT_EQ(At(20, 40), 0u) << "wire: inside empty";
  int edge = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) edge += At(x, y) == 0x00FF00u;
  // Each edge crosses about 44 pixels, some 130 in all, while the filled triangle would cover
  // nearly 1000. The bounds separate the two without fixing how lines are rasterised.
  EXPECT_GT(edge, 60);
  EXPECT_LT(edge, 300);
}

TEST_F(EngineTest, CullModesHideTheFacesTheyName) {
  // Corners running clockwise on the screen face the camera.
  struct sCase {
    const char* name;
    int cull;
    bool clockwise, drawn;
  };
  const sCase cases[] = {{"back culling, facing", CMesh::kCullBack, true, true},
                         {"back culling, away", CMesh::kCullBack, false, false},
                         {"double-sided, away", CMesh::kCullNone, false, true},
                         {"front culling, facing", CMesh::kCullFront, true, false}};
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    CMesh* mesh = scene->CreateMeshBuilder("t");
    mesh->SetMeshFormat(0xA0);
    mesh->SetLightingMode(0);
    mesh->SetCullMode(c.cull);
    const sVector3 a{-40, -40, 0}, b{0, 40, 0}, d{40, -40, 0};
    // Swapping the last two corners reverses the winding. The normal stays the same, so culling
    // has to go by the corner order.
    if (c.clockwise)
      AddTriangle(*mesh, a, b, d, {0, 0, -1}, RGBA(1, 1, 1, 1));
    else
      AddTriangle(*mesh, a, d, b, {0, 0, -1}, RGBA(1, 1, 1, 1));
    Frame([&] { mesh->Render(); });
    EXPECT_EQ(At(32, 40) != 0, c.drawn);
    scene->DestroyMesh(mesh);
  }
}

TEST_F(EngineTest, MeshesUnderANodeShareItsPlacementAndBuffers) {
  CNode* node = scene->CreateNode("points");
  node->SetPosition(0, -10, 0);
  node->SetScale(1, 2, 1);
  std::vector<CMesh*> meshes;
  // The points stand at x = -20, 0 and 20, about 11 pixels apart, so that one-pixel sprites cannot
  // merge in the count.
  for (int i = 0; i < 3; ++i) {
    CMesh* mesh = scene->CreateMeshBuilder(std::to_string(i + 1));
    mesh->SetParent(node);
    mesh->SetPrimitiveType(CMesh::kPointList);
    mesh->SetPointParameters(true, false, 1);
    mesh->SetMeshFormat(0xA0);
    mesh->SetLightingMode(0);
    // y 5 goes to (5 x 2) - 10 = 0: every point on the middle row.
    mesh->AddVertex(static_cast<float>(-20 + 20 * i), 5, 0, 0, 0, 0, 0, 0, 0, 0, RGBA(0, 0, 1, 1));
    meshes.push_back(mesh);
  }
  Frame([&] {
    for (CMesh* m : meshes) m->Render();
  });
  int blue = 0;
  for (int x = 0; x < kSize; ++x) blue += Blue(At(x, 32)) > 200;
  EXPECT_EQ(blue, 3);
  // One mesh changed: the node's buffer is laid out again and the others still draw.
  scene->DestroyMesh(meshes[1]);
  // meshes[1] now points to a destroyed mesh and must not be used; only its two neighbours are
  // drawn.
  Frame([&] {
    meshes[0]->Render();
    meshes[2]->Render();
  });
  blue = 0;
  for (int x = 0; x < kSize; ++x) blue += Blue(At(x, 32)) > 200;
  EXPECT_EQ(blue, 2);
}

TEST_F(EngineTest, IndexedGeometryRefusesIndicesOutsideItsVertices) {
  CMesh* mesh = scene->CreateMeshBuilder("m");
  sVertex v[3];
  // Three vertices allow the indices 0 to 2, so 3 is the first one out of range.
  const uint32_t good[3] = {0, 1, 2}, bad[3] = {0, 1, 3};
  EXPECT_TRUE(mesh->SetGeometry(v, 3, good, 3));
  EXPECT_FALSE(mesh->SetGeometry(v, 3, bad, 3));
  EXPECT_EQ(mesh->Indices().size(), 3u);
}

TEST_F(EngineTest, ReadPixelsReturnsRowsTopDown) {
  engine.SetBackgroundColour(0xFF000000u);
  Frame([&] { engine.Screen2D().Draw_FilledBox(0, 0, 64, 8, RGBA(1, 1, 0, 1)); });
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(engine.ReadPixels(pixels, w, h));
  ASSERT_EQ(w, 64);
  ASSERT_EQ(h, 64);
  // The box fills rows 0 to 7. The first element is in the top row and 63 x 64 starts the bottom
  // one; rows in the opposite order would swap the two colours. Unlike At, this comparison
  // includes alpha.
  EXPECT_EQ(pixels[0], 0xFFFFFF00u);
  EXPECT_EQ(pixels[63 * 64], 0xFF000000u);
}

TEST(EngineWithoutDevice, CallsBeforeInitDoNothing) {
  // The fixture would initialise the engine in SetUp, so this test makes its own.
  CEngine engine;
  EXPECT_FALSE(engine.Clear());
  // A null target is refused, and the engine stays uninitialised.
  EXPECT_FALSE(engine.Init(nullptr));
  EXPECT_FALSE(engine.IsInitialised());
  CScene scene(engine);
  CMesh* mesh = scene.CreateMeshBuilder("m");
  mesh->AddVertex(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  // Scenes and meshes can still be built and filled; only drawing reports failure.
  EXPECT_FALSE(mesh->Render());
}

}  // namespace
}  // namespace Vyk::Engine3D::Test
