// The 3-D view in the running program: its OpenGL canvas in the 3-D pane, the first update
// once the canvas shows, points loaded through the document's hint, its commands through the main
// frame, and the camera driven by the mouse.

#include <gtest/gtest.h>

#include <wx/slider.h>
#include <wx/splitter.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "CheckComboBox.h"
#include "CleaningProfile.h"
#include "CleaningProfileList.h"
#include "FilterFactory.h"
#include "GuiActions.h"
#include "LinesDialog.h"
#include "LinesList.h"
#include "MainFrame.h"
#include "MainMenu.h"
#include "MelvoApp.h"
#include "MelvoDocument.h"
#include "MelvoFrameWnd.h"
#include "MelvoOptions.h"
#include "MelvoPointBuffer.h"
#include "SceneBuilders.h"
#include "SessionFixture.h"
#include "SideView.h"
#include "SideViewController.h"
#include "SideViewPane.h"
#include "UserInterface.h"
#include "View3DController.h"
#include "View3DPane.h"
#include "ProfileDialogWindows.h"
#include "ViewInfoDialogs.h"
#include "ViewPropertiesWindows.h"
#include "ZLD.h"
#include "ZLDIterator.h"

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
  EXPECT_TRUE(frame->IsCommandEnabled(kCmd3DManageProfiles));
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

// Presses a button of the shown dialog of type D.
template <class D>
void PressIn(int id) {
  D* dialog = Vyk::Test::FindShownTopLevel<D>();
  ASSERT_NE(dialog, nullptr);
  wxCommandEvent press(wxEVT_BUTTON, id);
  press.SetEventObject(dialog->FindWindow(id));
  dialog->GetEventHandler()->ProcessEvent(press);
}

// The commands that open dialogs: the view properties on the 3-D view's pages, the profile
// manager, and the editor on the selected profile; after either profile dialog the frame takes
// the profile list again (a profile stored meanwhile shows in its selector).
TEST_F(View3DPane, PropertiesAndProfileDialogsOpenFromTheView) {
  CMainFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  C3DViewController& view = *frame->View3D()->Controller();
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return view.EngineReady(); }, 5000));

  ASSERT_TRUE(frame->IsCommandEnabled(kCmd3DProperties));
  frame->RunCommand(kCmd3DProperties);
  ASSERT_TRUE(frame->ViewProperties());
  auto* properties = static_cast<CDiaViewProperties*>(frame->ViewProperties());
  ASSERT_EQ(properties->Model().Groups().size(), 1u) << "the 3-D view's pages only";
  EXPECT_EQ(properties->Model().Groups()[0].pages,
            (std::vector<int>{OptionPages::kPage3DPoints, OptionPages::kPageTpuColours, OptionPages::kPage3DOthers}));
  properties->Cancel();
  Vyk::Test::WaitFor([&] { return !frame->ViewProperties(); }, 3000);

  // A built-in profile is selected at start: it cannot be edited.
  Vyk::Test::Settle(50);
  ASSERT_TRUE(view.Cleaning().Profile().has_value());
  EXPECT_TRUE(view.Cleaning().Profile()->isBuiltIn);
  EXPECT_FALSE(frame->IsCommandEnabled(kCmd3DEditProfile));

  // A profile stored while the program runs: the manager's OK lists it in the frame.
  const std::string stored = Melvo::Filters::CleaningProfileList::DefaultFolder() + "Harbour.ryx";
  // (Two more stored profiles, so that the renamed one need not come first in the list.)
  for (const char* name : {"Anchorage", "Harbour", "Wreck"})
    std::ofstream(Melvo::Filters::CleaningProfileList::DefaultFolder() + name + ".ryx", std::ios::binary);
  ASSERT_EQ(frame->ProfileSelector()->FindString("Harbour", true), wxNOT_FOUND);
  ASSERT_TRUE(frame->IsCommandEnabled(kCmd3DManageProfiles));
  Vyk::Test::CGuiScript manage;
  manage.Step("wait", [] {}, [] { return Vyk::Test::FindShownTopLevel<CFilterPresetsDialog>() != nullptr; });
  manage.Step("OK", [] { PressIn<CFilterPresetsDialog>(wxID_OK); });
  manage.Start();
  frame->RunCommand(kCmd3DManageProfiles);
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return manage.Finished() || manage.TimedOut(); }, 10000));
  ASSERT_FALSE(manage.TimedOut()) << manage.StuckAt();
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return frame->ProfileSelector()->FindString("Harbour", true) != wxNOT_FOUND; },
                                 3000))
      << "message 2670 refills the selector";

  // Chosen in the selector, the stored profile can be edited: its description is saved, and a
  // new name typed in the editor renames its file.
  frame->ProfileSelector()->SetSelection(frame->ProfileSelector()->FindString("Harbour", true));
  wxCommandEvent chosen(wxEVT_COMBOBOX, frame->ProfileSelector()->GetId());
  chosen.SetEventObject(frame->ProfileSelector());
  frame->ProfileSelector()->GetEventHandler()->ProcessEvent(chosen);
  ASSERT_TRUE(view.Cleaning().Profile().has_value());
  EXPECT_EQ(view.Cleaning().Profile()->name, "Harbour");
  ASSERT_TRUE(frame->IsCommandEnabled(kCmd3DEditProfile));
  Vyk::Test::CGuiScript edit;
  edit.Step("wait", [] {}, [] { return Vyk::Test::FindShownTopLevel<CEditFilterProfileDialog>() != nullptr; });
  edit.Step("describe, rename and OK", [] {
    auto* dialog = Vyk::Test::FindShownTopLevel<CEditFilterProfileDialog>();
    ASSERT_NE(dialog, nullptr);
    auto* name = static_cast<wxTextCtrl*>(dialog->FindWindow(CEditFilterProfileDialog::kNameId));
    EXPECT_EQ(name->GetValue(), "Harbour");
    name->SetValue("Harbour north");
    static_cast<wxTextCtrl*>(dialog->FindWindow(CEditFilterProfileDialog::kDescriptionId))->SetValue("Quay walls");
    PressIn<CEditFilterProfileDialog>(wxID_OK);
  });
  edit.Start();
  frame->RunCommand(kCmd3DEditProfile);
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return edit.Finished() || edit.TimedOut(); }, 10000));
  ASSERT_FALSE(edit.TimedOut()) << edit.StuckAt();
  const std::string renamed = Melvo::Filters::CleaningProfileList::DefaultFolder() + "Harbour north.ryx";
  EXPECT_FALSE(std::filesystem::exists(stored));
  ASSERT_TRUE(std::filesystem::exists(renamed));
  Melvo::Filters::CleaningProfileList list;
  Melvo::Filters::CleaningProfile profile;
  ASSERT_TRUE(profile.Load(renamed)) << profile.GetLastError();
  EXPECT_EQ(profile.description, "Quay walls");
  EXPECT_TRUE(Vyk::Test::WaitFor(
      [&] { return frame->ProfileSelector()->GetStringSelection() == "Harbour north"; }, 3000))
      << "the frame lists the new name and keeps it chosen";
  ASSERT_TRUE(view.Cleaning().Profile().has_value());
  EXPECT_EQ(view.Cleaning().Profile()->name, "Harbour north");
  for (const auto& m : ui.Messages()) EXPECT_EQ(m.text.find("profile"), std::string::npos) << m.text;
}

// The document's broadcast leaves out the view that sent a hint in its own name (the highlight
// of a hovered sounding); a hint without a sender reaches every view, the sender's too.
TEST_F(View3DPane, TheDocumentLeavesTheSenderOutOfItsHint) {
  CMainFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  C3DViewController& view = *frame->View3D()->Controller();
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return view.EngineReady(); }, 5000));
  CMelvoDocument& document = *frame->Document();
  struct sCase {
    const char* name;
    const void* sender;
    bool reachesTheView;
  };
  const sCase cases[] = {
      {"no sender", nullptr, true},
      {"the 3-D view", &view, false},
      {"another view", &document, true},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    CHintHighlightPoint off;
    off.flag = 0;
    document.SendHint(kHintHighlightPoint, &off, nullptr);
    ASSERT_FALSE(view.Highlighted());
    CHintHighlightPoint on;
    on.flag = 1;
    on.x = 1.0;
    document.SendHint(kHintHighlightPoint, &on, c.sender);
    EXPECT_EQ(view.Highlighted(), c.reachesTheView);
  }
}

// Colouring by line file: the 3-D view and the side view take one assignment kept with the
// survey's document: each line file the next colour in the order the views first colour it,
// whichever view that is; closing the survey starts the order again.
TEST_F(View3DPane, BothViewsColourALineFileAlike) {
  CMainFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  C3DViewController& view = *frame->View3D()->Controller();
  ISideViewSite& side = frame->SideView()->Site();
  EXPECT_EQ(&view.Palette(), &frame->Document()->LineFilePalette());
  struct sUse {
    bool bySideView;
    int32_t lineFile;
    std::size_t entry;  // of the 24 colours
  };
  const sUse uses[] = {{false, 7, 0}, {true, 2, 1}, {true, 7, 0}, {false, -1, 2}, {true, 30, 3}, {false, 2, 1}};
  for (const sUse& use : uses) {
    SCOPED_TRACE(testing::Message() << "line file " << use.lineFile << (use.bySideView ? " in the side view" : " in 3-D"));
    const uint32_t colour = use.bySideView ? side.LineColour(use.lineFile) : view.Palette().ColourOf(use.lineFile);
    EXPECT_EQ(colour, CLineFilePalette::kColours[use.entry]);
    EXPECT_EQ(side.LineColour(use.lineFile), view.Palette().ColourOf(use.lineFile));
  }
  frame->Document()->SendHint(12);
  EXPECT_EQ(side.LineColour(30), CLineFilePalette::kColours[0]) << "a closed survey's colours go with it";
}

// Once the 3-D view has had its first update, its frame keeps its height in "YSplitB" whenever
// it is resized (here by the splitter's sash).
TEST_F(View3DPane, ItsFrameKeepsItsHeightInTheLayout) {
  CMainFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  C3DViewController& view = *frame->View3D()->Controller();
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return view.EngineReady(); }, 5000));
  wxWindow* pane = frame->PaneFrame(2);
  auto* splitter = dynamic_cast<wxSplitterWindow*>(pane->GetParent());
  ASSERT_NE(splitter, nullptr);
  CMelvoOptions& options = CMelvoOptions::GetInstance();
  for (const int change : {-60, 90}) {
    SCOPED_TRACE(change);
    const int before = pane->GetSize().y;
    options.YSplitB = -1;
    splitter->SetSashPosition(splitter->GetSashPosition() + change);
    ASSERT_TRUE(Vyk::Test::WaitFor([&] { return pane->GetSize().y != before; }, 3000));
    EXPECT_TRUE(Vyk::Test::WaitFor([&] { return options.YSplitB == pane->GetSize().y; }, 3000))
        << options.YSplitB << " for " << pane->GetSize().y;
  }
}

// The slice box's hints reach the side view through the document: placing and stepping the box
// (25) move its slice, and a step the box cannot make (31) stops its automatic stepping.
TEST_F(View3DPane, TheSideViewFollowsTheBoxAndStopsWhereItCannotMove) {
  CMainFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  C3DViewController& view = *frame->View3D()->Controller();
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return view.EngineReady(); }, 5000));
  ASSERT_NE(frame->SideView(), nullptr);
  CSideViewController& side = frame->SideView()->View().Controller();

  // The survey's soundings in the buffer, then the zoom view's rectangle around them.
  CMelvoPointBuffer& buffer = CMelvoPointBuffer::GetInstance();
  buffer.DataLock().EnterWriter();
  buffer.Clear();
  CRealPolygon area;
  area.SetRect(1000, 2000, 1020, 2020);
  buffer.SetArea(area);
  buffer.SetAreaCentre(1010, 2010, -11);
  for (int c = 0; c < 20; ++c) {
    for (int r = 0; r < 20; ++r) {
      sMelvoPoint p{};
      p.x = 1000.5 + c;
      p.y = 2000.5 + r;
      p.z = -10.0 - c % 3;
      buffer.AddPoint(p);
      buffer.AddToCell(p.x, p.y, p.z);
    }
  }
  buffer.FinishCells();
  buffer.DataLock().LeaveWriter();
  frame->Document()->SendHint(15);
  frame->Document()->SendHintObject(19, CHintSelectionCoordinates(2000, 1000, 2020, 1020));
  ASSERT_TRUE(view.Navigator().Box().IsPlaced());
  ASSERT_TRUE(side.HasBox()) << "the placed box reaches the side view";
  EXPECT_NEAR(side.Box().centreX, view.Navigator().Box().Centre().x, 1e-9);
  EXPECT_NEAR(side.Box().centreZ, view.Navigator().Box().Centre().z, 1e-9);

  // On the scroll line, one step back asked for by the side view: the box moves, the slice too.
  ASSERT_TRUE(frame->IsCommandEnabled(kCmd3DLockBoxToLine));
  frame->RunCommand(kCmd3DLockBoxToLine);
  ASSERT_TRUE(view.Navigator().LockBoxToLine());
  const double middle = view.Navigator().Position();
  const CHintSelection placed = side.Box();
  frame->RunCommand(SideViewCommand::kStepBackward);
  EXPECT_GT(view.Navigator().Position(), middle);
  EXPECT_NE(side.Box().centreZ, placed.centreZ);
  EXPECT_NEAR(side.Box().centreX, view.Navigator().Box().Centre().x, 1e-9);
  EXPECT_NEAR(side.Box().centreZ, view.Navigator().Box().Centre().z, 1e-9);

  // Stepping forward automatically from the front of the line: the first step cannot be made,
  // and the side view stops.
  view.Navigator().SetPosition(0.0);
  CMelvoOptions::GetInstance().AutoMoveDelay = 20;
  frame->RunCommand(SideViewCommand::kAutoForward);
  ASSERT_EQ(side.AutoMoveState(), CSideViewController::kMovingForward);
  EXPECT_TRUE(Vyk::Test::WaitFor([&] { return side.AutoMoveState() == CSideViewController::kMovingNone; }, 3000));
  EXPECT_DOUBLE_EQ(view.Navigator().Position(), 0.0);
}

// Colouring by line file: the frame's imported-files selector shows each file in the colour the
// 3-D view's builder gives its soundings, in the order the builder first coloured them.
class View3DPaneLineFiles : public Vyk::Test::CSessionFixture {
 protected:
  View3DPaneLineFiles() : CSessionFixture("view3dlinefiles") {}
  // Three line files of one ping each; column c's soundings belong to ping c mod 3.
  void SetUp() override {
    CSessionFixture::SetUp();
    survey = folder.File("lines.zld");
    VYK::ZLD2::CZLD model;
    ASSERT_TRUE(model.Create(survey));
    for (const char* name : {"north.kvd", "middle.kvd", "south.kvd"}) {
      const int file = AddFileOfOnePing(model, name);
      ASSERT_EQ(file, model.GetLineFileCount() - 1);
    }
    for (int c = 0; c < 6; ++c)
      for (int r = 0; r < 6; ++r) ASSERT_TRUE(model.AddSounding(1000.5 + c, 2000.5 + r, -10.0, nullptr, c % 3, 1, 0, 0));
    ASSERT_TRUE(model.Close());
  }
};

TEST_F(View3DPaneLineFiles, TheSelectorShowsEachFileInItsColourInTheView) {
  CMainFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  C3DViewController& view = *frame->View3D()->Controller();
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return view.EngineReady(); }, 5000));
  CCheckComboBox* selector = frame->ImportedFiles();
  ASSERT_NE(selector, nullptr);
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return selector->GetCount() == 5; }, 3000)) << "All, None and three files";
  auto swatchOf = [&](int lineFile) {
    Canvas::COLORREF colour = 0;
    EXPECT_TRUE(selector->Items().ItemSwatch(2 + lineFile, colour)) << "file " << lineFile << " has a swatch";
    return colour;
  };
  // Listed before any view coloured them, the files take the colours in their order.
  for (int file = 0; file < 3; ++file) EXPECT_EQ(swatchOf(file), CLineFilePalette::kColours[file]) << file;

  // The survey's soundings coloured by line file in the 3-D view, on a fresh assignment: the
  // first sounding belongs to the last file, so that file takes the first colour.
  frame->Document()->LineFilePalette().Clear();
  CMelvoOptions::GetInstance().TDViewPointColorMode = 2;
  CMelvoPointBuffer& buffer = CMelvoPointBuffer::GetInstance();
  buffer.DataLock().EnterWriter();
  buffer.Clear();
  CRealPolygon area;
  area.SetRect(1000, 2000, 1006, 2006);
  buffer.SetArea(area);
  buffer.SetAreaCentre(1003, 2003, -10);
  buffer.SetModelPoints(true);
  for (const int ping : {2, 0, 2, 1}) {
    sMelvoPoint p{};
    p.x = 1000.5 + ping;
    p.y = 2000.5;
    p.z = -10;
    p.ping = ping;
    buffer.AddPoint(p);
    buffer.AddToCell(p.x, p.y, p.z);
  }
  buffer.FinishCells();
  buffer.DataLock().LeaveWriter();
  frame->Document()->SendHint(15);
  ASSERT_EQ(view.PointMeshCount(), 1u);
  const uint32_t expected[3] = {CLineFilePalette::kColours[1], CLineFilePalette::kColours[2],
                                CLineFilePalette::kColours[0]};
  // The view's build tells the frame (2675), which lists the files again in the view's colours.
  EXPECT_TRUE(Vyk::Test::WaitFor([&] { return swatchOf(2) == expected[2]; }, 3000));
  for (int file = 0; file < 3; ++file) {
    SCOPED_TRACE(testing::Message() << "file " << file);
    EXPECT_EQ(swatchOf(file), expected[file]);
    EXPECT_EQ(swatchOf(file), view.Palette().ColourOf(file));
  }
}

// Cleaning inside and outside the polygon selection in the running program: a polygon finished
// in the 3-D view arrives in the lines dialog, is made the selection there, and the profile run
// over the chosen side changes only the soundings on that side.
struct sPolygonRunCase {
  const char* name;
  int command;  // "Clean area in polygon selection" or "... outside polygon selection"
  int areaIndex;
  bool inside;
};

class View3DPanePolygonCleaning : public Vyk::Test::CSessionFixture,
                                  public testing::WithParamInterface<sPolygonRunCase> {
 protected:
  View3DPanePolygonCleaning() : CSessionFixture("view3dpolygon") {}
  // 10 x 10 soundings 1 m apart from (1000.5, 2000.5), heights -(column + row) / 10; the stored
  // profile "Deep" rejects those below -1.05 (column + row of 11 or more: 36 soundings).
  void SetUp() override {
    CSessionFixture::SetUp();
    survey = folder.File("polygon.zld");
    VYK::ZLD2::CZLD model;
    ASSERT_TRUE(model.Create(survey));
    for (int c = 0; c < 10; ++c)
      for (int r = 0; r < 10; ++r) ASSERT_TRUE(model.AddSounding(1000.5 + c, 2000.5 + r, -(c + r) / 10.0, 0));
    ASSERT_TRUE(model.Close());
    using namespace Melvo::Filters;
    std::filesystem::create_directories(CleaningProfileList::DefaultFolder());
    CleaningProfile deep;
    deep.entries.push_back({FilterClasses()[kFilterClipBelow].id, {ParameterValue::Double(0xFFFF, -1.05)}});
    Vyk::Test::WriteBytes(CleaningProfileList::DefaultFolder() + "Deep.ryx", deep.ToBytes());
  }
};

TEST_P(View3DPanePolygonCleaning, ChangesOnlyTheSoundingsOnItsSide) {
  const sPolygonRunCase& c = GetParam();
  CMainFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  C3DViewController& view = *frame->View3D()->Controller();
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return view.EngineReady(); }, 5000));
  CMelvoDoc& doc = frame->Document()->Doc();

  // The side and the profile, chosen in the view's menu and the frame's selector.
  ASSERT_TRUE(frame->IsCommandEnabled(c.command));
  frame->RunCommand(c.command);
  EXPECT_EQ(view.Cleaning().AreaKind(), c.areaIndex);
  EXPECT_TRUE(Vyk::Test::WaitFor([&] { return frame->AreaSelector()->GetSelection() == c.areaIndex; }, 3000))
      << "the frame's area selector follows (2669)";
  wxComboBox* profiles = frame->ProfileSelector();
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return profiles->FindString("Deep", true) != wxNOT_FOUND; }, 3000));
  profiles->SetSelection(profiles->FindString("Deep", true));
  wxCommandEvent chosen(wxEVT_COMBOBOX, profiles->GetId());
  chosen.SetEventObject(profiles);
  profiles->GetEventHandler()->ProcessEvent(chosen);
  ASSERT_TRUE(view.Cleaning().Profile().has_value());
  ASSERT_EQ(view.Cleaning().Profile()->name, "Deep");
  EXPECT_FALSE(frame->IsCommandEnabled(kCmd3DExecuteProfile)) << "no polygon selection yet";
  EXPECT_FALSE(frame->IsCommandEnabled(kCmd3DRepairArea));

  // A triangle over the upper right corner, right of the line x + y = 3014.2, finished in the
  // 3-D view: parked in the document's lines, its ticket posted to the frame (2688).
  CRealPolygon triangle;
  triangle.AddPoint(1004.2, 2010);
  triangle.AddPoint(1010, 2010);
  triangle.AddPoint(1010, 2004.2);
  frame->Post(Melvo::CLinesList::kMsgNew3dLine, 0, doc.Lines().Park(triangle));
  ASSERT_TRUE(Vyk::Test::WaitFor([] { return Vyk::Test::FindShownTopLevel<CLinesDialog>() != nullptr; }, 3000));
  CLinesDialog* lines = Vyk::Test::FindShownTopLevel<CLinesDialog>();
  const int row = lines->GetSelected();
  ASSERT_GE(row, Melvo::CLinesList::kFixedEntries);
  EXPECT_EQ(doc.Lines().Line(row).name, "New 3d line");
  // "Use as polygon": the line becomes the selection polygon.
  PressIn<CLinesDialog>(CLinesDialog::kPolygon);
  ASSERT_EQ(doc.Polygon(0).GetCount(), 3u);
  ASSERT_TRUE(frame->IsCommandEnabled(kCmd3DExecuteProfile));
  EXPECT_EQ(frame->IsCommandEnabled(kCmd3DRepairArea), c.inside) << "the repair works inside only";

  const std::size_t hintsBefore = frame->Document()->SentHints().size();
  ui.Clear();
  ui.ScriptAnswer(Ui::Answer::Yes, /*dontAskAgain=*/false);
  frame->RunCommand(kCmd3DExecuteProfile);
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].text, kTextLongOperation);
  const auto& hints = frame->Document()->SentHints();
  ASSERT_GE(hints.size(), hintsBefore + 2);
  EXPECT_EQ(std::vector<int>(hints.end() - 2, hints.end()), (std::vector<int>{2, 6}));

  int rejected = 0, soundings = 0;
  VYK::ZLD2::CZLDIterator it(doc.Model());
  VYK::ZLD2::SZLDSounding s;
  for (bool more = it.First(s); more; more = it.Next(s)) {
    const int col = static_cast<int>(s.x - 1000), row = static_cast<int>(s.y - 2000);
    SCOPED_TRACE(testing::Message() << "sounding " << col << ", " << row);
    const bool insideSelection = col + row >= 14;
    const bool deep = col + row >= 11;
    EXPECT_EQ((s.flags & 1) != 0, deep && insideSelection == c.inside);
    rejected += s.flags & 1;
    ++soundings;
  }
  EXPECT_EQ(soundings, 100);
  // Inside: the 15 soundings whose column + row is 14 or more. Outside: the other 21 deep ones.
  EXPECT_EQ(rejected, c.inside ? 15 : 21);
}

INSTANTIATE_TEST_SUITE_P(
    Sides, View3DPanePolygonCleaning,
    testing::Values(sPolygonRunCase{"InsideThePolygon", kCmd3DCleanInsidePolygon, 3, true},
                    sPolygonRunCase{"OutsideThePolygon", kCmd3DCleanOutsidePolygon, 4, false}),
    [](const testing::TestParamInfo<sPolygonRunCase>& info) { return info.param.name; });

}  // namespace
