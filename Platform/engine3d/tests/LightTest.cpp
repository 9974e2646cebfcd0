// Lights, materials and shade modes as pixels show them.
#include <cmath>

#include "EngineFixture.h"

namespace Vyk::Engine3D::Test {
namespace {

// Renders a lit square that fills the frame and reads its middle pixel, so the expected light can
// be worked out by hand. Square builds the mesh with a chosen material and normal spread, and
// Centre draws it and returns the red channel, which is enough for grey light. The tests keep one
// mesh and change the engine's lights, materials or shade mode between frames, so each reading
// differs from the one before by a single setting. Lights and materials are addressed by the ids
// their creators return, with -1 for a refusal or an unknown name.
class Lit : public EngineTest {
 protected:
  // A large square facing the camera; its corner normals lean outwards by `spread` so that
  // per-vertex and per-pixel shading differ in the middle.
  CMesh* Square(int material, float spread) {
    CMesh* mesh = scene->CreateMeshBuilder("Tri-1");
    mesh->SetMaterial(material);
    mesh->SetCullMode(CMesh::kCullNone);
    auto corner = [&](float x, float y) {
      // Spread 0 gives (0, 0, -1), straight at the camera. Spread 1 gives a z of -1 / sqrt 3 =
      // -0.577 at all four corners.
      const sVector3 n = Normalize({x * spread, y * spread, -1});
      // At 100 units a 60 degree view reaches 100 x tan 30 = 57.7 units from the middle, so 60
      // covers the whole frame.
      mesh->AddVertex(x * 60, y * 60, 0, n.x, n.y, n.z, 0, 0, 0, 0, 0xFFFFFFFFu);
    };
    corner(-1, -1), corner(-1, 1), corner(1, 1);
    corner(-1, -1), corner(1, 1), corner(1, -1);
    return mesh;
  }
  int Centre(CMesh* mesh) {
    // Frame clears first, so a reading holds nothing of the previous draw.
    Frame([&] { mesh->Render(); });
    return Red(At(32, 32));
  }
};

TEST_F(Lit, SpecularHighlightsFollowTheSwitchAndTheMaterial) {
  // Light and eye straight along z: the middle of the square catches the highlight.
  engine.Lights().CreateDirectionalLight({0, 0, 1}, 0.5f, 0.5f, 0.5f, "light", 1.0f);
  // The two materials differ only in the specular factor, 0.5 against 0, so any difference in
  // brightness comes from it.
  const int shiny = engine.Materials().CreateLightMaterial(0.5f, 0.5f, 0.5f, 1, 0.0f, 0.5f, "shiny");
  const int matt = engine.Materials().CreateLightMaterial(0.5f, 0.5f, 0.5f, 1, 0.0f, 0.0f, "matt");
  // The highlight has to be computed per pixel: the corners see the eye at a slant, and only the
  // middle has light, normal and eye in one line.
  engine.SetShadeMode(CEngine::kShadePhong);
  CMesh* mesh = Square(shiny, 0);
  const int highlight = Centre(mesh);
  EXPECT_NEAR(highlight, 255 * (0.25 + 0.5), 4) << "diffuse 0.5 x 0.5, specular 0.5 x 1";
  engine.Lights().SetSpecularLighting(false);
  // Only the diffuse part is left: 255 x 0.5 x 0.5 = 63.75.
  EXPECT_NEAR(Centre(mesh), 64, 3) << "specular lighting off";
  engine.Lights().SetSpecularLighting(true);
  mesh->SetMaterial(matt);
  EXPECT_NEAR(Centre(mesh), 64, 3) << "a material without specular";
  EXPECT_EQ(engine.Materials().GetMaterialByName("matt"), matt);
  // The mesh has already moved to the matt material, so nothing drawn here still refers to the
  // deleted id.
  ASSERT_TRUE(engine.Materials().DeleteMaterial(shiny));
  EXPECT_EQ(engine.Materials().GetMaterialByName("shiny"), -1);
}

TEST_F(Lit, PerPixelShadingLightsTheMiddleThatCornersMiss) {
  // Corner normals lean 45 degrees away from the light: per vertex the middle is interpolated
  // from dim corners, per pixel its interpolated normal faces the light.
  engine.Lights().CreateDirectionalLight({0, 0, 1}, 1, 1, 1, "light", 0);
  const int grey = engine.Materials().CreateLightMaterial(1, 1, 1, 1, 0, 0, "grey");
  CMesh* mesh = Square(grey, 1);
  engine.SetShadeMode(CEngine::kShadeGouraud);
  const int gouraud = Centre(mesh);
  engine.SetShadeMode(CEngine::kShadePhong);
  const int phong = Centre(mesh);
  // Each corner gets the cosine 0.577 between its normal and the light, and blending equal values
  // keeps it: 255 x 0.577 = 147.
  EXPECT_NEAR(gouraud, 255 / std::sqrt(3.0), 4);
  EXPECT_GT(phong, 245);
  // Flat: one corner's light for the whole triangle.
  engine.SetShadeMode(CEngine::kShadeFlat);
  // All corners are equally bright, so the result is the same whichever corner supplies the light.
  EXPECT_NEAR(Centre(mesh), 255 / std::sqrt(3.0), 4);
  engine.SetShadeMode(0);
  EXPECT_EQ(engine.GetShadeMode(), CEngine::kShadeGouraud) << "0 is the default";
}

TEST_F(Lit, LightsAreFoundByNameTurnedAndSwitched) {
  CLightEngine& lights = engine.Lights();
  // One light is pure red and the other pure blue, so on a white material each shows in its own
  // channel and can be told apart in a single pixel.
  const int light = lights.CreateDirectionalLight({0, 0, 1}, 1, 0, 0, "light", 0);
  const int compass = lights.CreateDirectionalLight({0, 0, 1}, 0, 0, 1, "compass", 0);
  EXPECT_EQ(lights.GetLightFromName("compass"), compass);
  EXPECT_EQ(lights.GetLightFromName("none"), -1);
  const int white = engine.Materials().CreateLightMaterial(1, 1, 1, 1, 0, 0, "white");
  CMesh* mesh = Square(white, 0);
  Frame([&] { mesh->Render(); });
  EXPECT_EQ(At(32, 32), 0xFF00FFu) << "both lights";
  lights.EnableLight(compass, false);
  Frame([&] { mesh->Render(); });
  EXPECT_EQ(At(32, 32), 0xFF0000u) << "the compass light off";
  lights.SetLightDirection(light, {0, 0, -1});  // shining from behind the square
  Frame([&] { mesh->Render(); });
  // The light now runs the same way as the normal points. The negative cosine counts as zero, and
  // with no ambient part the square is black.
  EXPECT_EQ(At(32, 32), 0x000000u);
  EXPECT_TRUE(lights.DeleteLight(light));
  // The id is dead after the first deletion: deleting or enabling it again must report failure.
  EXPECT_FALSE(lights.DeleteLight(light));
  EXPECT_FALSE(lights.EnableLight(light, true));
  // The compass light still holds its place although it is switched off, so seven more make eight.
  for (int i = 0; i < 7; ++i) EXPECT_GE(lights.CreateDirectionalLight({0, -1, 0}, 1, 1, 1, "more", 0), 0);
  EXPECT_EQ(lights.CreateDirectionalLight({0, -1, 0}, 1, 1, 1, "ninth", 0), -1) << "eight at most";
}

TEST_F(Lit, UnlitMeshesKeepTheirVertexColours) {
  // Were this light applied, the point would not keep its colour, as its normal is zero and the
  // light comes from the far side.
  engine.Lights().CreateDirectionalLight({0, 0, -1}, 1, 1, 1, "light", 0);  // from behind
  CMesh* mesh = scene->CreateMeshBuilder("points");
  mesh->SetPrimitiveType(CMesh::kPointList);
  mesh->SetMeshFormat(0xA0);
  mesh->SetLightingMode(CMesh::kLightingNone);
  mesh->SetPointParameters(true, false, 5);
  mesh->AddVertex(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, RGBA(0.2f, 0.4f, 0.6f, 1));
  Frame([&] { mesh->Render(); });
  // 0.2, 0.4 and 0.6 of 255 are 51, 102 and 153, or 0x33, 0x66 and 0x99.
  EXPECT_EQ(At(32, 32), 0x336699u);
}

TEST_F(EngineTest, TheViewportFollowsTheTargetsSize) {
  // The engine was initialised at 64 x 64 and is not told of the change; drawing the next frame
  // must pick it up.
  target->Resize(96, 32);
  CMesh* mesh = scene->CreateMeshBuilder("p");
  mesh->SetPrimitiveType(CMesh::kPointList);
  mesh->SetMeshFormat(0xA0);
  mesh->SetLightingMode(0);
  mesh->SetPointParameters(true, false, 3);
  mesh->AddVertex(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, RGBA(1, 1, 1, 1));
  Frame([&] { mesh->Render(); });
  EXPECT_EQ(engine.ViewportWidth(), 96);
  EXPECT_EQ(engine.ViewportHeight(), 32);
  // The middle of 96 x 32. With the old viewport the point would land elsewhere.
  EXPECT_EQ(At(48, 16), 0xFFFFFFu);
  engine.SetAutoResize(false);
  target->Resize(40, 40);
  Frame([] {});
  EXPECT_EQ(engine.ViewportWidth(), 96) << "kept until resized by hand";
  engine.ResizeDevice();
  EXPECT_EQ(engine.ViewportWidth(), 40);
}

}  // namespace
}  // namespace Vyk::Engine3D::Test
