// Picking by a ray through a pixel: triangles, points, billboards; nearest first; none on a miss.
#include "EngineFixture.h"

namespace Vyk::Engine3D::Test {
namespace {

// Asks the scene which mesh lies under a pixel; no frame is rendered, so a pick must work from the
// geometry and camera alone. MousePick returns a result with the hit flag, the mesh's name and the
// point of impact in world units. Some tests send that point back through Project and expect the
// centre of the picked pixel, which ties picking and drawing to the same camera. This helper
// builds an upright square of two triangles around the z axis.
CMesh* Square(CScene& scene, const std::string& name, float z, float half) {
  CMesh* mesh = scene.CreateMeshBuilder(name);
  mesh->SetCullMode(CMesh::kCullNone);
  AddTriangle(*mesh, {-half, -half, z}, {-half, half, z}, {half, half, z}, {0, 0, -1}, 0xFFFFFFFFu);
  AddTriangle(*mesh, {-half, -half, z}, {half, half, z}, {half, -half, z}, {0, 0, -1}, 0xFFFFFFFFu);
  return mesh;
}

TEST_F(EngineTest, APickAnswersTheNearestTriangleMeshAndWhereItWasHit) {
  // The far square is created first, so an answer in order of creation would be wrong.
  Square(*scene, "Tri-1", 0, 20);
  Square(*scene, "Tri-2", -10, 5);  // nearer the camera, smaller
  sCollisionResult hit = scene->MousePick(32, 32);
  ASSERT_TRUE(hit.hit);
  EXPECT_EQ(hit.meshName, "Tri-2");
  EXPECT_NEAR(hit.impact.z, -10, 1e-3);
  // The ray passes through the pixel's centre at 32.5, half a pixel right of the middle. At 90
  // units that is about 0.8 units, hence the wide tolerance.
  EXPECT_NEAR(hit.impact.x, 0, 1.0);
  // Beside the small square only the large one is hit.
  hit = scene->MousePick(40, 32);
  ASSERT_TRUE(hit.hit);
  // At 100 units the large square reaches about 11 pixels from the middle, and the small one at 90
  // units only 3; this pixel is 8.5 away.
  EXPECT_EQ(hit.meshName, "Tri-1");
  EXPECT_NEAR(hit.impact.z, 0, 1e-3);
  float x = 0, y = 0;
  ASSERT_TRUE(engine.Project(hit.impact, x, y));
  EXPECT_NEAR(x, 40.5, 0.01);
  EXPECT_NEAR(y, 32.5, 0.01);
  // Off both: nothing.
  hit = scene->MousePick(1, 1);
  EXPECT_FALSE(hit.hit);
  EXPECT_EQ(hit.mesh, nullptr);
  EXPECT_TRUE(hit.meshName.empty());
}

TEST_F(EngineTest, APickFollowsTheNodesPlacementAndScale) {
  // A square drawn at height 4 and scaled 5 times up, shifted down by 20: it lies at y = 0.
  CNode* node = scene->CreateNode("surface");
  node->SetPosition(0, -20, 0);
  CMesh* mesh = scene->CreateMeshBuilder("Tri-1");
  mesh->SetParent(node);
  // The mesh's scale comes before the node's shift: 4 x 5 - 20 = 0. The other way round it would
  // be (4 - 20) x 5 = -80.
  mesh->SetScale(1, 5, 1);
  mesh->SetCullMode(CMesh::kCullNone);
  AddTriangle(*mesh, {-30, 4, -30}, {-30, 4, 30}, {30, 4, 30}, {0, 1, 0}, 0xFFFFFFFFu);
  AddTriangle(*mesh, {-30, 4, -30}, {30, 4, 30}, {30, 4, -30}, {0, 1, 0}, 0xFFFFFFFFu);
  // The fixture's camera sits at height 0 and would see this level square edge-on, so it is raised
  // to look down at 45 degrees.
  scene->SetCamera({0, 50, -50}, {0, 0, 0});
  const sCollisionResult hit = scene->MousePick(32, 32);
  ASSERT_TRUE(hit.hit);
  EXPECT_NEAR(hit.impact.y, 0, 1e-3);
  float x = 0, y = 0;
  ASSERT_TRUE(engine.Project(hit.impact, x, y));
  EXPECT_NEAR(x, 32.5, 0.01);
  EXPECT_NEAR(y, 32.5, 0.01);
}

TEST_F(EngineTest, PointsAreHitNearTheirPixelAndAnswerThePointItself) {
  CMesh* points = scene->CreateMeshBuilder("7");
  points->SetPrimitiveType(CMesh::kPointList);
  points->SetPointParameters(true, false, 2);
  points->AddVertex(10, 5, 3, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFFFFu);
  float x = 0, y = 0;
  ASSERT_TRUE(engine.Project({10, 5, 3}, x, y));
  struct sCase {
    const char* name;
    int dx, dy;
    bool hit;
  };
  // The tolerance is pinned only from both sides: two pixels off on each axis still hits, five on
  // one axis does not.
  for (const sCase c : {sCase{"on it", 0, 0, true}, {"two pixels off", 2, -2, true}, {"five pixels off", 5, 0, false}}) {
    SCOPED_TRACE(c.name);
    const sCollisionResult hit = scene->MousePick(static_cast<int>(x) + c.dx, static_cast<int>(y) + c.dy);
    EXPECT_EQ(hit.hit, c.hit);
    if (!c.hit) continue;
    EXPECT_EQ(hit.meshName, "7");
    // Compared exactly, because the answer is the vertex itself and not the nearest place on the
    // ray.
    EXPECT_EQ(hit.impact, (sVector3{10, 5, 3}));
  }
}

TEST_F(EngineTest, BillboardsAreHitOnTheirSquareByName) {
  scene->CreateBillboard(-1, {0, 0, 0}, 8, 8, "bb 3");
  sCollisionResult hit = scene->MousePick(32, 32);
  ASSERT_TRUE(hit.hit);
  EXPECT_EQ(hit.meshName, "bb 3");
  EXPECT_NEAR(hit.impact.z, 0, 1e-3);
  // Eight units at 100 units cover 8 / 115.5 x 64 = 4.4 pixels: 6 pixels off is a miss.
  EXPECT_FALSE(scene->MousePick(38, 32).hit);
}

TEST_F(EngineTest, DisabledAndUnpickableMeshesAreNeverHit) {
  CMesh* hidden = Square(*scene, "hidden", -20, 20);
  CMesh* glass = Square(*scene, "glass", -10, 20);
  Square(*scene, "ground", 0, 20);
  // Both squares in front cover the picked pixel, so either one would be answered if its switch
  // were ignored. Enable and SetCollisionEnable are tested as separate ways out of picking.
  hidden->Enable(false);
  glass->SetCollisionEnable(false);
  const sCollisionResult hit = scene->MousePick(32, 32);
  ASSERT_TRUE(hit.hit);
  EXPECT_EQ(hit.meshName, "ground");
}

TEST_F(EngineTest, LinesAreNeverHit) {
  CMesh* lines = scene->CreateMeshBuilder("line");
  lines->SetPrimitiveType(CMesh::kLineList);
  // The line crosses the whole frame through its middle, so the miss is due to the primitive type
  // and not to the position.
  lines->AddVertex(-50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFFFFu);
  lines->AddVertex(50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFFFFu);
  EXPECT_FALSE(scene->MousePick(32, 32).hit);
}

}  // namespace
}  // namespace Vyk::Engine3D::Test
