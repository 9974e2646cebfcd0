// The engine in a window: a wxGLCanvas in a frame under the test's X server (Mesa's software
// OpenGL), a point drawn at the camera's target and read back from the window's frame.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <vector>

#include "3DEngine.h"
#include "3DMeshGroup.h"
#include "3DScene.h"
#include "GLCanvasTarget.h"
#include "GuiActions.h"

namespace Vyk {
namespace {

TEST(GLCanvasTarget, TheEngineDrawsInTheWindowAndFollowsItsSize) {
  wxFrame frame(nullptr, wxID_ANY, "3d");
  wxGLCanvas* canvas = new wxGLCanvas(&frame, CGLCanvasTarget::CanvasAttributes());
  ASSERT_TRUE(Vyk::Test::ShowFrame(frame, 0, 0, 120, 90));
  CGLCanvasTarget target(canvas);
  C3DEngine engine;
  ASSERT_TRUE(engine.InitWindow(&target)) << engine.LastError();
  EXPECT_EQ(engine.GetEngine().ViewportWidth(), target.Width());
  {
    C3DScene scene(engine);
    scene.SetBackgroundColour(0x00000080);  // dark red background
    scene.UpdateCamera(true);
    auto group = scene.CreateGroup("points");
    Engine3D::CMesh* mesh = group->CreatePointMesh("1", false, 3);
    mesh->AddVertex(0, 0, 0, 0, 0, 0, 0, 1, 0, 0, Engine3D::RGBA(0, 1, 0, 1));
    ASSERT_TRUE(engine.Clear());
    group->RenderAll();
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(engine.GetEngine().ReadPixels(pixels, w, h));
    ASSERT_EQ(w, target.Width());
    ASSERT_EQ(h, target.Height());
    EXPECT_EQ(pixels[static_cast<size_t>(h / 2) * w + w / 2] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0x800000u);
    engine.RenderToScreen();

    // The viewport follows the window at the next frame.
    frame.SetClientSize(160, 100);
    Vyk::Test::Settle(100);
    ASSERT_TRUE(engine.Clear());
    EXPECT_EQ(engine.GetEngine().ViewportWidth(), target.Width());
    EXPECT_EQ(engine.GetEngine().ViewportHeight(), target.Height());
  }
}

}  // namespace
}  // namespace Vyk
