// The orbit camera's operations by tables, mesh groups, and the scene's pixels off-screen.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "3DEngine.h"
#include "3DMeshGroup.h"
#include "3DScene.h"
#include "RenderTarget.h"
#include "TestNames.h"

namespace Vyk {
namespace {

using Engine3D::sVector3;

// --- the camera ------------------------------------------------------------------------------

struct sCameraCase {
  const char* name;
  std::function<void(C3DScene&)> prepare;  // brings the camera to its start
  std::function<void(C3DScene&)> act;
  // Takes the scene as const, so reading the result cannot move the camera.
  std::function<float(const C3DScene&)> read;
  float expected;
};

// Every row of the table runs as a test of its own, with a fresh engine and scene, so no row sees
// the camera another one left.
class CameraTable : public ::testing::TestWithParam<sCameraCase> {};

TEST_P(CameraTable, GivesTheValue) {
  C3DEngine engine;  // no device: the camera's arithmetic needs none
  C3DScene scene(engine);
  GetParam().prepare(scene);
  GetParam().act(scene);
  EXPECT_NEAR(GetParam().read(scene), GetParam().expected, 0.01f);
}

const auto kHeading = [](const C3DScene& s) { return s.GetHeading(); };
const auto kPitch = [](const C3DScene& s) { return s.GetPitch(); };
const auto kDistance = [](const C3DScene& s) { return s.GetDistance(); };
const auto kTargetX = [](const C3DScene& s) { return s.GetTarget().x; };
const auto kTargetZ = [](const C3DScene& s) { return s.GetTarget().z; };
// Makes a step that sets the heading outright (false: not a delta). h is captured by value because
// the table keeps the step long after this call has returned.
auto Heading(float h) { return [h](C3DScene& s) { s.AddHeading(h, false); }; }
// The first flag asks for a delta and the second for a percentage; with both false, d is the new
// distance itself.
auto Distance(float d) { return [d](C3DScene& s) { s.ChangeDistance(d, false, false); }; }
const auto kNothing = [](C3DScene&) {};

// How some expected values come about: 50 plus 25 percent of itself is 62.5. Heading 725 becomes
// 5, then 15 with the delta; -30 becomes 330, then 340; 360 becomes 0. Zooming to 200 takes half
// of it, 100, over tan 30 = 0.57735, which is 173.205, while at 90 degrees tan 45 = 1 leaves 100.
// A quarter turn of heading moves a pan across the view from +x to -z, and a pan along it from -z
// to -x.
const sCameraCase kCameraCases[] = {
    // Distances never fall to 0 or below.
    {"distance 50 less 100 gives 0.1", Distance(50), [](C3DScene& s) { s.ChangeDistance(-100, true, false); }, kDistance, 0.1f},
    {"distance 50 plus 25 percent", Distance(50), [](C3DScene& s) { s.ChangeDistance(25, true, true); }, kDistance, 62.5f},
    {"distance 50 to 40 percent", Distance(50), [](C3DScene& s) { s.ChangeDistance(40, false, true); }, kDistance, 0.1f},
    {"distance set to 30", Distance(50), [](C3DScene& s) { s.ChangeDistance(30, false, false); }, kDistance, 30},
    {"distance 50 less 100 percent", Distance(50), [](C3DScene& s) { s.ChangeDistance(-100, true, true); }, kDistance, 0.1f},
    // Pitch is clamped short of straight up and down.
    {"pitch 0 plus 100", [](C3DScene& s) { s.AddPitch(0, false); }, [](C3DScene& s) { s.AddPitch(100, true); }, kPitch, 89.99f},
    {"pitch 0 less 200", [](C3DScene& s) { s.AddPitch(0, false); }, [](C3DScene& s) { s.AddPitch(-200, true); }, kPitch, -89.99f},
    {"pitch -35 plus 10", kNothing, [](C3DScene& s) { s.AddPitch(10, true); }, kPitch, -25},
    {"pitch set to 20", kNothing, [](C3DScene& s) { s.AddPitch(20, false); }, kPitch, 20},
    // The heading is brought into 0..360 before the delta is added, and not after.
    {"heading 725 plus 10", Heading(725), [](C3DScene& s) { s.AddHeading(10, true); }, kHeading, 15},
    {"heading -30 plus 10", Heading(-30), [](C3DScene& s) { s.AddHeading(10, true); }, kHeading, 340},
    {"heading 350 plus 20 stays 370", Heading(350), [](C3DScene& s) { s.AddHeading(20, true); }, kHeading, 370},
    {"heading 360 plus 0", Heading(360), [](C3DScene& s) { s.AddHeading(0, true); }, kHeading, 0},
    {"heading set to 725 is kept", kNothing, [](C3DScene& s) { s.AddHeading(725, false); }, kHeading, 725},
    // Zoom to a size: half the size over the tangent of half the field of view.
    {"zoom to 200 at 60 degrees", kNothing, [](C3DScene& s) { s.ZoomToSize(200); }, kDistance, 173.205f},
    {"zoom to 200 at 90 degrees", [](C3DScene& s) { s.SetFieldOfView(90); }, [](C3DScene& s) { s.ZoomToSize(200); }, kDistance, 100},
    // Panning: a across the view, b along it, at the heading.
    {"pan across at heading 0", Heading(0), [](C3DScene& s) { s.Pan(10, 0); }, kTargetX, 10},
    {"pan along at heading 0", Heading(0), [](C3DScene& s) { s.Pan(0, 10); }, kTargetZ, -10},
    {"pan across at heading 90", Heading(90), [](C3DScene& s) { s.Pan(10, 0); }, kTargetZ, -10},
    {"pan along at heading 90", Heading(90), [](C3DScene& s) { s.Pan(0, 10); }, kTargetX, -10},
    // The target moves by deltas, or from the origin.
    {"target moved relative", [](C3DScene& s) { s.MoveTarget(5, 0, 0, false); }, [](C3DScene& s) { s.MoveTarget(3, 0, 0, true); }, kTargetX, 8},
    {"target moved absolute", [](C3DScene& s) { s.MoveTarget(5, 0, 0, false); }, [](C3DScene& s) { s.MoveTarget(3, 0, 0, false); }, kTargetX, 3},
};

INSTANTIATE_TEST_SUITE_P(Orbit, CameraTable, ::testing::ValuesIn(kCameraCases), Vyk::Test::NameOfCase());

// The table's rows that prepare with kNothing lean on these starting values: pitch -35 plus 10
// gives their -25, and the zoom to 200 counts on a field of view of 60. A changed default has to
// be carried over to those rows.
TEST(OrbitCamera, StartsWhereTheViewExpectsIt) {
  C3DEngine engine;
  C3DScene scene(engine);
  EXPECT_EQ(scene.GetHeading(), 135.0f);
  EXPECT_EQ(scene.GetPitch(), -35.0f);
  EXPECT_EQ(scene.GetDistance(), 100.0f);
  EXPECT_EQ(scene.GetTarget(), (sVector3{0, 0, 0}));
  EXPECT_EQ(scene.GetFieldOfView(), 60.0f);
  EXPECT_EQ(scene.GetFarPlane(), 200000.0f);
  EXPECT_EQ(scene.GetNearPlane(), 1.0f);
}

TEST(OrbitCamera, CameraOffsetPointsFromTheOrbitPointToTheTarget) {
  C3DEngine engine;
  C3DScene scene(engine);
  scene.AddHeading(0, false);
  scene.AddPitch(0, false);
  scene.ChangeDistance(10, false, false);
  // A target away from the origin shows that the offset is a difference of two points: the 1, 2, 3
  // must not turn up in the results below.
  scene.MoveTarget(1, 2, 3, false);
  // Heading 0 puts the camera north of the target: the offset points south.
  sVector3 offset = scene.CameraOffset(0);
  EXPECT_NEAR(offset.x, 0, 1e-4);
  EXPECT_NEAR(offset.z, -10, 1e-4);
  // A quarter turn more: the camera east of the target, the offset pointing west.
  offset = scene.CameraOffset(90);
  EXPECT_NEAR(offset.x, -10, 1e-4);
  EXPECT_NEAR(offset.z, 0, 1e-4);
  // Looking down 30 degrees: the camera above the target.
  scene.AddPitch(-30, false);
  // 10 x sin 30 = 5: the camera stands 5 above the target, so the offset down to it is -5.
  EXPECT_NEAR(scene.CameraOffset(0).y, -5, 1e-4);
}

TEST(OrbitCamera, HandsTheNavigatorsCameraOverBothWays) {
  C3DEngine engine;
  C3DScene scene(engine);
  sOrbitCamera camera;
  camera.target = {1, 2, 3};
  // Three values outside the usual ranges: the heading of 400 is kept as given, the pitch of -120
  // is clamped to -89.99, and the distance of 0 is raised to 0.1.
  camera.heading = 400;
  camera.pitch = -120;
  camera.distance = 0;
  scene.SetOrbit(camera);
  EXPECT_EQ(scene.GetHeading(), 400.0f);
  EXPECT_NEAR(scene.GetPitch(), -89.99f, 1e-4);
  EXPECT_NEAR(scene.GetDistance(), 0.1f, 1e-6);
  const sOrbitCamera back = scene.GetOrbit();
  EXPECT_EQ(back.target, (sVec3{1, 2, 3}));
}

// --- groups --------------------------------------------------------------------------------

TEST(MeshGroup, MakesEachKindOfMeshAsTheViewUsesIt) {
  C3DEngine engine;
  C3DScene scene(engine);
  auto group = scene.CreateGroup("points");
  // ASSERT, not EXPECT, because everything below goes through the pointer.
  ASSERT_TRUE(group);
  EXPECT_EQ(group->GetName(), "points");
  using Engine3D::CMesh;
  CMesh* points = group->CreatePointMesh("1", true, 0.5f);
  CMesh* lines = group->CreateLineMesh("lines");
  CMesh* triangles = group->CreateTriangleMesh("Tri-1");
  CMesh* billboard = group->CreateBillboard(3, {1, 2, 3}, 8, 8, "bb 0");
  EXPECT_EQ(points->GetPrimitiveType(), CMesh::kPointList);
  EXPECT_EQ(points->GetMeshFormat(), 0xA0);
  EXPECT_EQ(lines->GetPrimitiveType(), CMesh::kLineList);
  EXPECT_EQ(lines->GetMeshFormat(), 0xA0);
  EXPECT_EQ(triangles->GetPrimitiveType(), CMesh::kTriangleList);
  EXPECT_EQ(triangles->GetMeshFormat(), 0);
  EXPECT_EQ(triangles->GetCullMode(), CMesh::kCullNone);
  EXPECT_TRUE(billboard->IsBillboard());
  EXPECT_EQ(billboard->GetMeshName(), "bb 0");
  EXPECT_EQ(group->GetMeshCount(), 4);
  // Meshes come back in the order they were made, whatever their kind.
  EXPECT_EQ(group->Meshes(), (std::vector<CMesh*>{points, lines, triangles, billboard}));
  // Hanging under the group's node is what lets one placement of the group move all its meshes.
  for (CMesh* mesh : group->Meshes()) EXPECT_EQ(mesh->GetParent(), group->GetNode());

  // Set after the meshes exist: the calls are checked on all four kinds, the billboard included.
  group->SetMaterialAll(7);
  group->SetTextureAll(2);
  for (CMesh* mesh : group->Meshes()) {
    EXPECT_EQ(mesh->GetMaterial(), 7);
    EXPECT_EQ(mesh->GetTexture(), 2);
  }
}

TEST(MeshGroup, DestroyAllDestroysMeshesWithTheirCompanions) {
  // Counts the living companions through a reference to the test's own counter, so a companion
  // that leaks or is never attached shows up in the number.
  struct sCompanion : IMeshCompanion {
    explicit sCompanion(int& alive) : m_alive(alive) { ++m_alive; }
    ~sCompanion() override { --m_alive; }
    int& m_alive;
  };
  C3DEngine engine;
  C3DScene scene(engine);
  auto group = scene.CreateGroup("annotations");
  int alive = 0;
  for (int i = 0; i < 3; ++i) {
    Engine3D::CMesh* mesh = group->CreateBillboard(2, {0, 0, 0}, 8, 8, "bb " + std::to_string(i));
    // The mesh's companion is handed over as a unique_ptr, so the test keeps no copy that could
    // hold it alive.
    EXPECT_TRUE(group->SetCompanion(mesh, std::make_unique<sCompanion>(alive)));
  }
  EXPECT_EQ(alive, 3);
  // The meshes are counted in the engine's scene as well as in the group, so that DestroyAll
  // cannot pass by merely emptying the group's own list.
  EXPECT_EQ(scene.GetScene().MeshCount(), 3u);
  EXPECT_TRUE(group->DestroyAll());
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(group->GetMeshCount(), 0);
  EXPECT_EQ(scene.GetScene().MeshCount(), 0u);
}

TEST(MeshGroup, PlacementAndScaleMakeTheWorldMatrix) {
  // As the view places soundings: group at (0, -VE x mid height, 0), meshes scaled (1, VE, 1).
  C3DEngine engine;
  C3DScene scene(engine);
  auto group = scene.CreateGroup("surface");
  Engine3D::CMesh* mesh = group->CreateTriangleMesh("Tri-1");
  // With VE = 5 and a mid height of 20 the group sits at -100. The vertex at height 20 is scaled
  // to 100 first and then moved to 0. In the other order it would be (20 - 100) x 5 = -400.
  group->SetPosition(0, -5 * 20, 0);
  group->SetScaleAll(1, 5, 1);
  const sVector3 p = Engine3D::TransformCoord(mesh->GetMatrix(), {3, 20, 4});
  EXPECT_NEAR(p.x, 3, 1e-4);
  EXPECT_NEAR(p.y, 0, 1e-4);
  EXPECT_NEAR(p.z, 4, 1e-4);
}

// --- pixels ----------------------------------------------------------------------------------

class ScenePixels : public ::testing::Test {
 protected:
  void SetUp() override {
    // The engine needs its target before the scene is used, since UpdateCamera does nothing until
    // the engine is initialised. A failed ASSERT in SetUp also keeps the test body from running
    // with a null scene.
    ASSERT_TRUE(engine.InitWindow(&target)) << engine.LastError();
    scene = std::make_unique<C3DScene>(engine);
  }
  // Groups go before the scene that made them, and the scene before the engine it refers to.
  void TearDown() override {
    groups.clear();
    scene.reset();
  }
  // The fixture owns the group. The returned reference stays valid when more groups are added,
  // because the vector then moves the pointers and not the groups.
  C3DMeshGroup& Group(const std::string& name) {
    groups.push_back(scene->CreateGroup(name));
    return *groups.back();
  }
  // Drops the alpha byte, so the expected values are plain 0xRRGGBB.
  uint32_t At(int x, int y) const { return target.Pixel(x, y) & 0xFFFFFFu; }

  // An odd size has a true middle pixel: 32, with 32 on either side. The target is declared before
  // the engine and so is destroyed after it.
  Engine3D::COffscreenTarget target{65, 65};
  C3DEngine engine;
  std::unique_ptr<C3DScene> scene;
  std::vector<std::unique_ptr<C3DMeshGroup>> groups;
};

TEST_F(ScenePixels, ARedPointAtTheTargetIsTheCentrePixelAndTheRestIsBackground) {
  scene->MoveTarget(10, 4, -7, false);
  scene->SetBackgroundColour(0x00604020);  // 0x00BBGGRR: red 0x20, green 0x40, blue 0x60
  // Called after MoveTarget, so that the view matrix takes in the new target.
  scene->UpdateCamera(true);
  // Size 1 keeps the point to a single pixel, which is why the neighbour at (31, 32) can be
  // expected to be background.
  Engine3D::CMesh* mesh = Group("points").CreatePointMesh("1", false, 1);
  mesh->AddVertex(10, 4, -7, 0, 0, 0, 0, 1, 0, 0, Engine3D::RGBA(1, 0, 0, 1));
  // A frame runs in this order: clear, draw the groups, then RenderToScreen; the pixels are read
  // only after that.
  ASSERT_TRUE(engine.Clear());
  groups[0]->RenderAll();
  engine.RenderToScreen();
  EXPECT_EQ(At(32, 32), 0xFF0000u);
  // The background was given as 0x00BBGGRR and is read back as 0xRRGGBB, so 0x604020 turns into
  // 0x204060.
  EXPECT_EQ(At(31, 32), 0x204060u);
  EXPECT_EQ(At(0, 0), 0x204060u);
}

TEST_F(ScenePixels, TurnedRoundTheCameraLooksAwayFromTheTarget) {
  // lookAtTarget false: the camera stands at the target looking at the orbit point, so a point
  // at the orbit point is in the middle and one at the target is not seen.
  scene->UpdateCamera(false);
  // Read after UpdateCamera, and used as the place for the point, so the test holds for whatever
  // heading, pitch and distance the scene starts with.
  const sVector3 orbit = scene->GetCameraPosition();
  Engine3D::CMesh* mesh = Group("points").CreatePointMesh("1", false, 1);
  mesh->AddVertex(orbit.x, orbit.y, orbit.z, 0, 0, 0, 0, 1, 0, 0, Engine3D::RGBA(0, 1, 0, 1));
  ASSERT_TRUE(engine.Clear());
  groups[0]->RenderAll();
  engine.RenderToScreen();
  EXPECT_EQ(At(32, 32), 0x00FF00u);
}

TEST(SceneWithoutDevice, UpdateCameraWaitsForTheEngine) {
  C3DEngine engine;
  C3DScene scene(engine);
  // A copy, not a reference, or the comparison below would set the matrix against itself.
  const Engine3D::sMatrix4 before = scene.GetViewMatrix();
  // Moves the target so that an UpdateCamera that did go ahead would have something new to put
  // into the matrix.
  scene.MoveTarget(50, 0, 0, false);
  scene.UpdateCamera(true);
  EXPECT_EQ(scene.GetViewMatrix().m, before.m);
  engine.Resize();  // nothing before initialisation
  EXPECT_FALSE(engine.IsInitialised());
}

}  // namespace
}  // namespace Vyk
