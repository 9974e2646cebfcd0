// The 3-D view in the running program: its OpenGL canvas in the 3-D pane, the first update
// once the canvas shows, points loaded through the document's hint, its commands through the main
// frame, and the camera driven by the mouse.

#include <gtest/gtest.h>

#include <wx/slider.h>
#include <wx/uiaction.h>

#include <memory>
#include <string>

#include "GuiActions.h"
#include "MainFrame.h"
#include "MainMenu.h"
#include "MelvoApp.h"
#include "MelvoDocument.h"
#include "MelvoFrameWnd.h"
#include "MelvoOptions.h"
#include "MelvoPointBuffer.h"
#include "SessionFixture.h"
#include "UserInterface.h"
#include "View3DController.h"
#include "View3DPane.h"
#include "ViewInfoDialogs.h"
#include "ZLD.h"

using namespace Vyk;

namespace {

class View3DPane : public Vyk::Test::CSessionFixture {
 protected:
  View3DPane() : CSessionFixture("view3dpane") {}
  void SetUp() override {
    CSessionFixture::SetUp();
    survey = folder.File("sample.zld");
    VYK::ZLD2::CZLD model;
    ASSERT_TRUE(model.Create(survey));
    for (int c = 0; c < 20; ++c)
      for (int r = 0; r < 20; ++r) ASSERT_TRUE(model.AddSounding(1000.5 + c, 2000.5 + r, -10.0 - c % 3, 0));
    ASSERT_TRUE(model.Close());
  }
};

TEST_F(View3DPane, ShowsTheSoundingsAndTurnsWithTheMouse) {
  CMainFrame* frame = Start();
  ASSERT_NE(frame, nullptr);

  ASSERT_NE(frame->View3D(), nullptr);
  wxWindow* canvas = frame->View3D()->Canvas();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->GetParent(), frame->PaneFrame(2)->View());
  C3DViewController& view = *frame->View3D()->Controller();
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return view.EngineReady(); }, 5000)) << "the first update runs once shown";
  // (The start may warn about the missing geodetic database; the view says nothing.)
  for (const auto& m : ui.Messages()) {
    EXPECT_NE(m.text, kTextEngineFailed);
    EXPECT_NE(m.text, kTextSceneFailed);
  }

  // 2001 soundings in the buffer and the document's hint that points were loaded: two meshes.
  CMelvoPointBuffer& buffer = CMelvoPointBuffer::GetInstance();
  buffer.DataLock().EnterWriter();
  CRealPolygon area;
  area.SetRect(1000, 2000, 1020, 2020);
  buffer.SetArea(area);
  buffer.SetAreaCentre(1010, 2010, -11);
  for (int i = 0; i < 2001; ++i) {
    sMelvoPoint p{};
    p.x = 1000 + (i % 40) * 0.5;
    p.y = 2000 + (i / 40) * 0.4;
    p.z = -10 - (i % 7) * 0.3;
    buffer.AddPoint(p);
    buffer.AddToCell(p.x, p.y, p.z);
  }
  buffer.FinishCells();
  buffer.DataLock().LeaveWriter();
  frame->Document()->SendHint(15);
  EXPECT_EQ(view.PointMeshCount(), 2u);
  EXPECT_TRUE(frame->IsCommandEnabled(kCmd3DShowPoints));
  EXPECT_TRUE(frame->IsCommandEnabled(kCmd3DZoomIn));
  EXPECT_FALSE(frame->IsCommandEnabled(kCmd3DManageProfiles)) << "its dialog is not built yet";
  // The lighting dialog opens and closes with its command; its Apply turns the light.
  ASSERT_TRUE(frame->IsCommandEnabled(kCmd3DLightProperties));
  frame->RunCommand(kCmd3DLightProperties);
  auto* light = Vyk::Test::FindShownTopLevel<CLightingPropertiesDialog>();
  ASSERT_NE(light, nullptr);
  const auto before = view.LightDirection();
  light->AzimuthSlider()->SetValue(light->AzimuthSlider()->GetMax() / 4);
  wxCommandEvent slid(wxEVT_SLIDER, light->AzimuthSlider()->GetId());
  slid.SetEventObject(light->AzimuthSlider());
  light->AzimuthSlider()->GetEventHandler()->ProcessEvent(slid);
  EXPECT_TRUE(Vyk::Test::WaitFor([&] { return view.LightDirection() != before; }, 2000));
  EXPECT_FLOAT_EQ(CMelvoOptions::GetInstance().TDViewLightVectorX, view.LightDirection()[0]);
  frame->RunCommand(kCmd3DLightProperties);
  Vyk::Test::Settle(50);
  EXPECT_EQ(Vyk::Test::FindShownTopLevel<CLightingPropertiesDialog>(), nullptr);
  frame->RunCommand(kCmd3DPanHorizontally);
  EXPECT_EQ(view.NavigationMode(), 1);
  frame->RunCommand(kCmd3DRotate);
  EXPECT_EQ(view.NavigationMode(), 0);

  // The mouse: a left drag to the right turns the heading; the wheel forward brings the camera
  // nearer.
  const double heading = view.Navigator().Camera().heading;
  const double distance = view.Navigator().Camera().distance;
  Vyk::Test::CGuiScript script;
  script.MoveTo(canvas, 100, 100);
  script.LeftDown();
  script.MoveTo(canvas, 130, 100);
  script.MoveTo(canvas, 160, 100, [&] { return view.Navigator().Camera().heading != heading; });
  script.LeftUp();
  script.Start();
  EXPECT_TRUE(Vyk::Test::WaitFor([&script] { return script.Finished() || script.TimedOut(); }, 15000));
  EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
  EXPECT_NEAR(view.Navigator().Camera().heading - heading, 60.0, 1e-9);
  // The simulator has no wheel: the canvas gets the toolkit's wheel event.
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  wheel.m_wheelRotation = 120;
  wheel.m_wheelDelta = 120;
  wheel.SetEventObject(canvas);
  canvas->GetEventHandler()->ProcessEvent(wheel);
  EXPECT_NEAR(view.Navigator().Camera().distance, distance * 0.9, 1e-9);

  // A right click on the soundings picks one through the engine: the camera turns about it.
  canvas->Refresh();
  canvas->Update();
  Vyk::Test::Settle(100);
  const sVec3 target = view.Navigator().Camera().target;
  const wxSize size = canvas->GetClientSize();
  Vyk::Test::CGuiScript pick;
  pick.MoveTo(canvas, size.x / 2, size.y / 2);
  pick.RightClick([&] { return view.Navigator().Camera().target != target; });
  pick.Start();
  EXPECT_TRUE(Vyk::Test::WaitFor([&pick] { return pick.Finished() || pick.TimedOut(); }, 15000));
  EXPECT_FALSE(pick.TimedOut()) << pick.StuckAt();
  const sVec3 picked = view.Navigator().Camera().target;
  EXPECT_NEAR(picked.x, 0.0, 12.0) << "a sounding of the 20 x 16 m patch around the area centre";
  EXPECT_NEAR(picked.z, 0.0, 12.0);
}

}  // namespace
