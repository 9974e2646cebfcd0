// The 3-D view's scene on the off-screen engine: the background colour, points where the camera
// looks, the surface lit by the normals of its kept triangles, wireframe edges only, picks.

#include "View3DScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "ColorLegendFile.h"
#include "MelvoPointBuffer.h"
#include "RenderTarget.h"
#include "SurveyReferences.h"
#include "TempFolder.h"
#include "View3DController.h"
#include "ViewTextures.h"

using namespace Vyk;

namespace {

constexpr int kSize = 201;  // odd: a centre pixel

// The view's site with the engine part on the scene; no document.
class CSceneSite : public I3DViewSite {
 public:
  explicit CSceneSite(C3DViewScene& scene) : m_scene(scene) {}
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
  void ExitProgram(int code) override { exitCode = code; }
  void CloseMainFrame() override {}
  CScrollLine* ScrollLine() override { return nullptr; }
  std::vector<sAnnotation> Annotations() override { return {}; }
  CRealPolygon PolygonSelection() override { return {}; }
  bool ZoomGridOpen() override { return false; }
  double ZoomGridCellSize() override { return 1.0; }
  void RequestTriangulation() override {}
  int32_t LineFileOfPing(int32_t) override { return -1; }
  double TpuValue(const sMelvoPoint&, int) override { return 0.0; }
  void SendHint(int, const CHintObject*) override {}
  int64_t ParkLine(CRealPolygon) override { return 0; }
  std::optional<Melvo::Filters::CleaningProfileEntry> FindProfile(const std::string&) override { return {}; }
  void CompleteCleaningContext(sView3DCleaningContext&) override {}
  int exitCode = -1;

 private:
  C3DViewScene& m_scene;
};

CMelvoOptions TestOptions() {
  CMelvoOptions options;
  options.TDViewBackColor = 0x00402010;  // blue 0x40, green 0x20, red 0x10
  options.TDViewShowPivotPoint = false;
  options.TDRenderOptions = kRenderPoints | kRenderSun | kRenderColorize;
  options.VerticalExaggeration = 1.0;
  options.TDViewLightVectorX = 0;
  options.TDViewLightVectorY = -1;
  options.TDViewLightVectorZ = 0;
  return options;
}

class View3DSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(view.InitialUpdate()) << scene.LastError();
    // Looking straight down at the origin from 50 units.
    sOrbitCamera& camera = view.Navigator().Camera();
    camera = {};
    camera.pitch = -89.0;
    camera.distance = 50;
  }
  uint32_t Centre() {
    scene.DrawFrame(view, options);
    return target.Pixel(kSize / 2, kSize / 2);
  }
  static int Brightness(uint32_t argb) { return ((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF); }
  // A square of two triangles 40 wide at height 0 around the origin, tilted about the north
  // axis by the angle (degrees), through the surface builder.
  std::vector<sMeshArrays> Square(double tiltDegrees) {
    const double t = std::tan(tiltDegrees * M_PI / 180.0);
    points = {};
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{-20, -20}, {20, -20}, {20, 20}, {-20, 20}}) {
      sMelvoPoint p{};
      p.x = x;
      p.y = y;
      p.z = x * t;
      points.push_back(p);
    }
    const std::vector<sMelvoTriangle> triangles{{0, 1, 2}, {0, 2, 3}};
    sSurfaceSettings s;
    s.linkDistance = 1000;
    return BuildSurfaceMeshes(points.data(), 4, triangles.data(), 2, s);
  }

  Engine3D::COffscreenTarget target{kSize, kSize};
  C3DViewScene scene{target};
  CSceneSite site{scene};
  CMelvoPointBuffer buffer{1000};
  CMelvoOptions options = TestOptions();
  C3DViewController view{site, buffer, options};
  std::vector<sMelvoPoint> points;
};

TEST_F(View3DSceneTest, EmptySceneShowsTheBackgroundColourUnderTheHud) {
  EXPECT_EQ(Centre() & 0xFFFFFF, 0x102040u);
  // The head-up display's tapes run along the top and down the left.
  int drawn = 0;
  for (int x = 0; x < kSize; ++x)
    for (int y = 0; y < 25; ++y) drawn += (target.Pixel(x, y) & 0xFFFFFF) != 0x102040u;
  EXPECT_GT(drawn, 20);
  ASSERT_NE(scene.Hud(), nullptr);
  EXPECT_TRUE(scene.Hud()->FontsLoaded());
}

TEST_F(View3DSceneTest, ARedPointAtTheTargetFillsTheCentrePixelAndIsPicked) {
  sMeshArrays mesh;
  mesh.name = "1";
  mesh.positions = {0, 0, 0};
  mesh.colours = {1, 0, 0, 1};
  mesh.pointSize = 8;
  site.SetMeshes("points", {mesh});
  EXPECT_EQ(Centre() & 0xFFFFFF, 0xFF0000u);
  sVec3 hit;
  std::string name;
  ASSERT_TRUE(site.PickAt(kSize / 2, kSize / 2, hit, name));
  EXPECT_EQ(name, "1");
  EXPECT_FALSE(site.PickAt(2, 2, hit, name));
  // Hidden points are not drawn.
  view.RunCommand(kCmd3DShowPoints);
  EXPECT_EQ(Centre() & 0xFFFFFF, 0x102040u);
}

TEST_F(View3DSceneTest, SurfaceFacingTheLightIsBrighterThanOneTiltedSixtyDegrees) {
  view.RunCommand(kCmd3DColourMap);  // white texture, not the gradient
  ASSERT_FALSE(view.Colorize());
  view.RunCommand(kCmd3DShowSolid);
  ASSERT_TRUE(view.ShowSolid());
  site.SetMeshes("surface", Square(0));
  const int flat = Brightness(Centre());
  site.SetMeshes("surface", Square(60));
  const int tilted = Brightness(Centre());
  EXPECT_GT(flat, tilted + 60) << std::hex << flat << " " << tilted;
  EXPECT_GT(tilted, Brightness(0x102040u)) << "the tilted surface is drawn";
}

TEST_F(View3DSceneTest, WireframeDrawsEdgesOnly) {
  view.RunCommand(kCmd3DShowSolid);
  site.SetMeshes("surface", Square(0));
  const uint32_t solid = Centre() & 0xFFFFFF;
  EXPECT_NE(solid, 0x102040u);
  view.RunCommand(kCmd3DShowWireframe);
  ASSERT_TRUE(view.ShowWireframe());
  ASSERT_FALSE(view.ShowSolid());
  // Inside a triangle the background shows; the diagonal shared by the two triangles runs
  // through the centre and is drawn.
  scene.DrawFrame(view, options);
  EXPECT_EQ(target.Pixel(kSize / 2 + 20, kSize / 2 + 40) & 0xFFFFFF, 0x102040u);
  bool edge = false;
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy) edge = edge || (target.Pixel(kSize / 2 + dx, kSize / 2 + dy) & 0xFFFFFF) != 0x102040u;
  EXPECT_TRUE(edge);
}

TEST_F(View3DSceneTest, MeasuringLineAndItsLengthAreDrawn) {
  // A dark ground to measure on: the gradient of an empty colour map is black.
  view.RunCommand(kCmd3DShowSolid);
  site.SetMeshes("surface", Square(0));
  auto bright = [&] {
    int n = 0;
    for (int x = 0; x < kSize; ++x)
      for (int y = 30; y < kSize; ++y) {
        const uint32_t p = target.Pixel(x, y);
        n += ((p >> 16) & 0xFF) > 0xA0 && ((p >> 8) & 0xFF) > 0xA0 && (p & 0xFF) > 0xA0;
      }
    return n;
  };
  scene.DrawFrame(view, options);
  const int before = bright();
  // From west of the centre to east of it, both picked on the ground.
  view.RunCommand(kCmd3DMeasure);
  view.OnLeftDown(kSize / 2 - 40, kSize / 2);
  view.OnMouseMove(kSize / 2 + 40, kSize / 2, true);
  view.OnLeftUp(kSize / 2 + 40, kSize / 2);
  ASSERT_NE(view.MeasureStart(), view.MeasureEnd());
  EXPECT_NEAR(MeasuredLength(view.MeasureStart(), view.MeasureEnd(), 1.0), 80.0 * 2 * 50 * std::tan(M_PI / 6) / kSize, 1.0);
  scene.DrawFrame(view, options);
  EXPECT_GT(bright(), before + 40) << "the line, its end crosses and the text";
}

// Textures come from the graphics folder; a missing or damaged file is painted in memory.
TEST(View3DSceneTextures, FromTheFolderElsePainted) {
  Vyk::Test::CTempFolder folder{"view3dscenetextures"};
  sTextureImage small;
  small.width = small.height = 8;
  small.argb.assign(64, 0xFFFFFFFFu);
  std::string error;
  ASSERT_TRUE(WriteBmp32(folder.File("white.bmp"), small, error)) << error;
  Vyk::Test::WriteText(folder.File("i-red.bmp"), "BM not really a bitmap");
  Engine3D::COffscreenTarget target{64, 64};
  C3DViewScene scene{target};
  ASSERT_TRUE(scene.Init(folder.Path().string()));
  auto& textures = scene.Engine().GetTextureFactory();
  int w = 0, h = 0;
  ASSERT_TRUE(textures.Size(scene.TextureIndex(1), w, h));
  EXPECT_EQ(w, 8) << "white.bmp from its file";
  ASSERT_TRUE(textures.Size(scene.TextureIndex(7), w, h));
  EXPECT_EQ(w, kViewTextureSize) << "the damaged i-red.bmp painted";
  for (int i = 0; i < 24; ++i) EXPECT_GE(scene.TextureIndex(i), 0) << kViewTextureNames[static_cast<std::size_t>(i)];
}

// The TPU legend at the right edge of a window of at least 300 x 300, from its file; none
// (and the frame still drawn) when the file does not load.
TEST(View3DSceneLegend, DrawnFromItsFileAtTheRightEdge) {
  Vyk::Test::CTempFolder folder{"view3dlegend"};
  CMelvoOptions options = TestOptions();
  options.TDViewPointColorMode = 4;
  // A TPU map of one segment, green to blue over 0..1.
  options.TPEColorMapFileName = folder.File("tpu.clr");
  Vyk::Test::WriteText(options.TPEColorMapFileName, "0 0 255 0 1 0 0 255\n");
  options.TPETypeProperty = 0;
  options.TpuRanges[0] = {0.0, 1.0, false};
  CMelvoPointBuffer buffer{1000};
  struct sCase {
    const char* name;
    int width, height;
    bool file;
    bool drawn;
  } cases[] = {{"no file", 400, 400, false, false}, {"file", 400, 400, true, true}, {"small window", 400, 299, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.File(std::string(c.name) + ".xml");
    if (c.file) {
      Color::CColorLegend legend;
      legend.textShown = false;
      legend.width = 30;
      legend.height = 200;
      Color::CColorLegendFile file(legend);
      ASSERT_TRUE(file.Save(path));
    }
    Engine3D::COffscreenTarget target{c.width, c.height};
    C3DViewScene scene{target};
    CSceneSite site{scene};
    C3DViewController view{site, buffer, options};
    ASSERT_TRUE(view.InitialUpdate());
    scene.SetLegendFile(path);
    scene.DrawFrame(view, options);
    EXPECT_EQ(scene.LegendDrawn(), c.drawn);
    // The bar's strips run from green to blue: red 0, green + blue 255.
    int bar = 0;
    for (int x = c.width - 130; x < c.width; ++x)
      for (int y = 0; y < c.height; ++y) {
        const uint32_t p = target.Pixel(x, y);
        const int g = (p >> 8) & 0xFF, b = p & 0xFF;
        bar += ((p >> 16) & 0xFF) == 0 && g + b >= 250 && g + b <= 260;
      }
    if (c.drawn)
      EXPECT_GT(bar, 20 * 150);
    else
      EXPECT_EQ(bar, 0);
    EXPECT_EQ(target.Pixel(c.width / 2, c.height / 2) & 0xFFFFFF, 0x102040u) << "the frame is drawn all the same";
  }
}

}  // namespace
