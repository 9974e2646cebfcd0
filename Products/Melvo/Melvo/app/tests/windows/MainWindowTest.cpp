// The program's main window started in this process on a small survey, as `Melvo <survey>`
// starts it: its title, panes, status bar, toolbar sizes, messages and closing.

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/html/helpfrm.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>

#include "../core/PjhBytes.h"
#include "AppStrings.h"
#include "CheckComboBox.h"
#include "ControlBitmap.h"
#include "FrameDialogWindows.h"
#include "FrameEvents.h"
#include "FrameMessages.h"
#include "GeodeticSheet.h"
#include "GuiActions.h"
#include "MainFrame.h"
#include "ViewPropertiesWindows.h"
#include "MainMenu.h"
#include "MelvoApp.h"
#include "MelvoDocument.h"
#include "MelvoFrameWnd.h"
#include "MelvoOptions.h"
#include "MelvoPointBuffer.h"
#include "MelvoSplitterWnd.h"
#include "MelvoStatusbar.h"
#include "MelvoToolBar.h"
#include "ProgressDialog.h"
#include "ProjectSettings.h"
#include "Registry.h"
#include "ScopedEnvironment.h"
#include "ScopedRegistryFolder.h"
#include "SessionFixture.h"
#include "TempFolder.h"
#include "UserInterface.h"
#include "VYKRegistry.h"
#include "ZLD.h"

using namespace Vyk;

namespace {

class MainWindow : public Vyk::Test::CSessionFixture {
 protected:
  MainWindow() : CSessionFixture("mainwindow") {}
  void SetUp() override {
    CSessionFixture::SetUp();
    survey = folder.File("sample.zld");
    VYK::ZLD2::CZLD model;
    ASSERT_TRUE(model.Create(survey));
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(model.AddSounding(1000.0 + i * 7, 2000.0 + (i % 7) * 11, -5.0 - i % 3, 0));
    ASSERT_GE(model.AddLineFile("north.kvd", "north.kvd", "project", "user", "vessel"), 0);
    ASSERT_GE(model.AddLineFile("south.kvd", "south.kvd", "project", "user", "vessel"), 0);
    ASSERT_TRUE(model.Close());
  }
};

TEST_F(MainWindow, OpensOnTheSurveyResizesItsToolbarsAndKeepsItsPlaceOnClosing) {
  CMainFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetTitle(), "sample.zld - Melvo");
  ASSERT_NE(frame->Document(), nullptr);
  EXPECT_TRUE(frame->Document()->Doc().IsModelOpen());
  EXPECT_EQ(frame->StatusBar()->GetStatusText(CMelvoStatusbar::kPointCount), "No point data loaded.");

  // The four panes carry their captions' buttons; commands without their windows are disabled.
  EXPECT_EQ(frame->PaneFrame(0)->CaptionButtons(), "1v");
  EXPECT_EQ(frame->PaneFrame(1)->CaptionButtons(), "1v4");
  EXPECT_TRUE(frame->IsCommandEnabled(kCmdFileOpen));
  EXPECT_TRUE(frame->IsCommandEnabled(kCmdViewProperties));
  // The view properties open with every group; a second call replaces the first dialog.
  frame->RunCommand(kCmdViewProperties);
  wxWindowRef first = frame->ViewProperties();
  ASSERT_TRUE(first);
  EXPECT_EQ(static_cast<CDiaViewProperties*>(first.get())->Model().Groups().size(), 3u);
  frame->RunCommand(kCmdViewProperties);
  Vyk::Test::WaitFor([&] { return !first; }, 3000);
  EXPECT_FALSE(first);
  ASSERT_TRUE(frame->ViewProperties());
  static_cast<CDiaViewProperties*>(frame->ViewProperties())->Cancel();
  Vyk::Test::WaitFor([&] { return !frame->ViewProperties(); }, 3000);
  EXPECT_FALSE(frame->IsCommandEnabled(kCmdHeightProfile));

  // "&Large": button size 2, every button 39 x 39 with its 32 x 32 picture.
  frame->RunCommand(kCmdButtonSizeSmall + 2);
  EXPECT_EQ(CMelvoOptions::GetInstance().ToolbarButtonSize, 2);
  CMelvoToolBar* bar = frame->Toolbar(257);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(Vyk::Test::WaitFor(
      [&] { return frame->Toolbar(257)->GetToolRect(ToolkitId(57601)).GetSize() == wxSize(39, 39); }, 3000))
      << frame->Toolbar(257)->GetToolRect(ToolkitId(57601)).GetSize().x;
  EXPECT_EQ(frame->Toolbar(257)->FindTool(ToolkitId(57601))->GetBitmapBundle().GetDefaultSize(), wxSize(32, 32));
  EXPECT_TRUE(frame->IsCommandEnabled(kCmdButtonSizeSmall + 2));

  // The program's import plug-in has its entry at the end of File > Import, enabled with a survey.
  wxMenu* import =
      frame->GetMenuBar()->GetMenu(kFileMenuPosition)->FindItemByPosition(kImportMenuPosition)->GetSubMenu();
  ASSERT_NE(import, nullptr);
  ASSERT_GT(import->GetMenuItemCount(), 0u);
  EXPECT_EQ(import->FindItemByPosition(import->GetMenuItemCount() - 1)->GetId(), ToolkitId(kCmdImportPlugInFirst));
  EXPECT_TRUE(frame->IsCommandEnabled(kCmdImportPlugInFirst));
  // The point, grid and cube exchanges go with a survey.
  for (int command : {kCmdImportPoints, kCmdExportPoints, kCmdImportGrid, kCmdExportGrid, kCmdExportCubeGrid, kCmdExportCubeAscii, kCmdExportGriddedPoints})
    EXPECT_TRUE(frame->IsCommandEnabled(command)) << command;
  // The menus adjusted after the start: "Select random validation square" is gone.
  EXPECT_EQ(frame->GetMenuBar()->FindItem(ToolkitId(kCmdRandomValidationSquare)), nullptr);

  // Help: the help book's contents, opened beside the window.
  EXPECT_TRUE(frame->IsCommandEnabled(kCmdHelp)) << CMainFrame::HelpBook();
  frame->RunCommand(kCmdHelpIndex);
  EXPECT_TRUE(Vyk::Test::WaitFor([] { return Vyk::Test::FindShownTopLevel<wxHtmlHelpFrame>() != nullptr; }, 3000));

  // Closing writes the window's placement.
  frame->Close();
  EXPECT_TRUE(Vyk::Test::WaitFor([] { return CMainFrame::Instance() == nullptr; }, 3000));
  // ... and the splitters' sizes into the options.
  EXPECT_GT(CMelvoOptions::GetInstance().XSplit, 0);
  EXPECT_GT(CMelvoOptions::GetInstance().YSplitA, 0);
  EXPECT_GT(CMelvoOptions::GetInstance().YSplitB, 0);
  CVYKRegistry stored(CMelvoOptions::kProgramName, kProductMelvo, kAreaNone);
  sWindowPlacement placement;
  EXPECT_TRUE(stored.ReadWindowPlacement(placement));
  EXPECT_GT(placement.right - placement.left, 0);
}

// The geodetic settings sheet, answered with Cancel; remembers the caption it was shown with.
class CExpectGeodeticSheet : public wxExpectModalBase<CGeodeticSheet, CExpectGeodeticSheet> {
 public:
  explicit CExpectGeodeticSheet(wxString* caption) : m_caption(caption) {}

 protected:
  int OnInvoked(CGeodeticSheet* sheet) const override {
    *m_caption = sheet->GetTitle();
    return wxID_CANCEL;
  }

 private:
  wxString* m_caption;
};

TEST_F(MainWindow, GeodeticSettingsShowTheSheetOverTheSurveysDatabase) {
  CMainFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->IsCommandEnabled(kCmdGeodeticSettings));
  const std::string before = CMelvoOptions::GetInstance().GeodeticDatabasePath;
  // Cancel leaves the database and the level as they were.
  wxString caption;
  wxTEST_DIALOG(frame->RunCommand(kCmdGeodeticSettings), CExpectGeodeticSheet(&caption));
  EXPECT_EQ(caption, "Geodetic Settings");
  EXPECT_EQ(CMelvoOptions::GetInstance().GeodeticDatabasePath, before);
  EXPECT_TRUE(frame->Document()->Doc().GeodeticList().empty());
}

TEST_F(MainWindow, LaysOutItsPanesAndAnswersItsMessages) {
  CMainFrame* frame = Start();
  ASSERT_NE(frame, nullptr);

  // Splits of -1 in a 1200 x 900 client area: a third of the width, a third of the height, the
  // height less a third.
  frame->ApplyInitialSplits(1200, 900);
  Vyk::Test::Settle(50);
  EXPECT_EQ(frame->OuterSplitter()->GetSashPosition(), 400);
  EXPECT_EQ(frame->LeftSplitter()->GetSashPosition(), 300);
  EXPECT_EQ(frame->RightSplitter()->GetSashPosition(), 600);

  // Progress: 2662 widens the pane to 400 and shows the bar from 150 to 20 before its end;
  // 2663 hides it and narrows the pane to 10.
  CMelvoStatusbar* status = frame->StatusBar();
  frame->Post(kMsgJobStarted, 0, 0);
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return status->IsProgressShown(); }, 2000));
  EXPECT_EQ(status->FieldWidth(CMelvoStatusbar::kProgress), 400);
  wxRect pane;
  ASSERT_TRUE(status->GetFieldRect(CMelvoStatusbar::kProgress, pane));
  const wxRect bar = status->ProgressBar()->GetRect();
  EXPECT_EQ(bar.x, pane.x + 150);
  EXPECT_EQ(bar.x + bar.width, pane.x + pane.width - 20);
  EXPECT_TRUE(status->ProgressBar()->IsShown());
  frame->Post(kMsgProgress, 0, 40);
  frame->Post(kMsgStatusText, 0, kStrEntireSurvey);
  Vyk::Test::Settle(50);
  EXPECT_EQ(status->ProgressBar()->GetValue(), 40);
  EXPECT_EQ(status->GetStatusText(CMelvoStatusbar::kProgress), "Entire Survey");
  frame->Post(kMsgJobEnded, 0, 0);
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return !status->IsProgressShown(); }, 2000));
  EXPECT_EQ(status->FieldWidth(CMelvoStatusbar::kProgress), 10);
  EXPECT_FALSE(status->ProgressBar()->IsShown());
  EXPECT_EQ(status->GetStatusText(CMelvoStatusbar::kProgress), "");

  // A caption button released over the zoom grid's maximise glyph: the pane fills the window.
  CMelvoFrameWnd* zoom = frame->PaneFrame(1);
  const auto places = zoom->ButtonPlaces();
  ASSERT_EQ(places.size(), 3u);
  wxMouseEvent up(wxEVT_LEFT_UP);
  up.m_x = places[0].left + 2;
  up.m_y = zoom->CaptionHeightPixels() / 2;
  zoom->GetChildren()[0]->GetEventHandler()->ProcessEvent(up);
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return zoom->CaptionButtons() == "2v4"; }, 2000));
  EXPECT_TRUE(frame->OuterSplitter()->IsOnePaneShown());
  EXPECT_TRUE(frame->LeftSplitter()->IsOnePaneShown());
  EXPECT_FALSE(frame->PaneFrame(0)->IsShown());
  EXPECT_FALSE(frame->RightSplitter()->IsShown());
  // Restored, then laid side by side.
  frame->HandleMessage(kMsgPaneButton, 0, 1);
  frame->HandleMessage(kMsgPaneButton, 2, 1);
  EXPECT_FALSE(frame->OuterSplitter()->IsOnePaneShown());
  EXPECT_TRUE(frame->LeftSplitter()->IsTransposed());
  EXPECT_EQ(frame->LeftSplitter()->GetSplitMode(), wxSPLIT_VERTICAL);
  EXPECT_EQ(zoom->CaptionButtons(), "1v3");

  // A pane made active: the others are shown inactive, and the caption's colours follow.
  frame->PaneFrame(2)->SetActive(true);
  frame->HandleMessage(kMsgPaneActivated, 0, 3);
  EXPECT_FALSE(frame->PaneFrame(2)->IsActive());
  // A button pressed on a pane's toolbar activates the pane; the others follow message 2668.
  wxMouseEvent down(wxEVT_MIDDLE_DOWN);
  frame->PaneFrame(3)->Toolbars()->Toolbar(1281)->GetEventHandler()->ProcessEvent(down);
  EXPECT_TRUE(frame->PaneFrame(3)->IsActive());
  frame->PaneFrame(0)->SetActive(true);
  EXPECT_TRUE(Vyk::Test::WaitFor([&] { return !frame->PaneFrame(0)->IsActive(); }, 2000));
  const Canvas::CImage caption = frame->PaneFrame(0)->RenderCaption();
  const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
  EXPECT_EQ(caption.GetPixel(5, caption.Height() / 2) & 0xFFFFFF,
            static_cast<uint32_t>(face.Red()) << 16 | face.Green() << 8 | face.Blue());

  // The auto-move edit: "3000" gives a delay of 1, "0" and "" change nothing.
  CMelvoOptions::GetInstance().AutoMoveDelay = 200;
  frame->AutoMoveEdit()->ChangeValue("");
  for (const char* text : {"0", "", "3000"}) {
    frame->AutoMoveEdit()->SetValue(text);
    if (std::string(text) != "3000") {
      EXPECT_EQ(CMelvoOptions::GetInstance().AutoMoveDelay, 200) << text;
    }
  }
  EXPECT_EQ(CMelvoOptions::GetInstance().AutoMoveDelay, 1);

  // The toolbar layout kept under "BarState\Main-Summary": a bar hidden when it was saved is
  // hidden again when the layout is restored; the default order shows every bar.
  CMelvoToolbarFrameWndImpl& bars = frame->Toolbars();
  EXPECT_EQ(bars.LayoutName(), "BarState\\Main-Summary");
  bars.ShowToolbar(259, false);
  EXPECT_TRUE(bars.SaveLayout());
  bars.ShowToolbar(259, true);
  bars.RestoreLayout(false);
  EXPECT_FALSE(bars.IsToolbarVisible(259));
  EXPECT_TRUE(bars.IsToolbarVisible(257));
  bars.ShowToolbar(259, true);
  frame->RunCommand(kCmdToolbarOverview);  // toolbar 1 of the overview pane
  EXPECT_FALSE(frame->PaneFrame(0)->Toolbars()->IsToolbarVisible(513));
  frame->RunCommand(kCmdToolbarOverview);
  EXPECT_TRUE(frame->PaneFrame(0)->Toolbars()->IsToolbarVisible(513));

  // The imported-files selector: "All", "None", then the survey's line files, checked; "None"
  // unchecks every file. Without a survey it holds "No data available". (The entire survey is
  // the area here: with the slice box or the 3-D view's area only loaded soundings' files show.)
  frame->HandleMessage(kMsgSelectArea, 0, 2);
  CCheckComboBox* files = frame->ImportedFiles();
  ASSERT_EQ(files->GetCount(), 4);
  EXPECT_EQ(files->Items().Text(0), "All");
  EXPECT_EQ(files->Items().Text(1), "None");
  EXPECT_EQ(files->Items().Text(2), "north.kvd");
  EXPECT_EQ(files->Items().Text(3), "south.kvd");
  EXPECT_TRUE(files->GetCheck(2) && files->GetCheck(3));
  files->SetCurSel(1);
  wxCommandEvent chosen(wxEVT_COMBOBOX, kCmdImportedFiles);
  files->GetEventHandler()->ProcessEvent(chosen);
  EXPECT_FALSE(files->GetCheck(2) || files->GetCheck(3));
  frame->RefreshImportedFiles();  // the marks of files already listed are kept
  EXPECT_FALSE(files->GetCheck(2) || files->GetCheck(3));
  frame->SetButtonSize(1);  // ... also by the selector made again with its toolbar
  files = frame->ImportedFiles();
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return files->GetCount() == 4; }, 2000));
  EXPECT_FALSE(files->GetCheck(2) || files->GetCheck(3));
  frame->Document()->Doc().CloseSurvey();
  frame->RefreshImportedFiles();
  ASSERT_EQ(files->GetCount(), 1);
  EXPECT_EQ(files->Items().Text(0), "No data available");
  ASSERT_EQ(frame->AreaSelector()->GetCount(), 5u);
  EXPECT_EQ(frame->AreaSelector()->GetString(4), "All Outside Polygon Selection");
  frame->HandleMessage(kMsgSelectArea, 0, 2);
  EXPECT_EQ(frame->AreaSelector()->GetSelection(), 2);
}

// The imported-files selector per cleaning area: with the slice box or the 3-D view's area only
// the files whose soundings are loaded, with the entire survey or the polygon selection every
// file; after the survey opened every file.
TEST_F(MainWindow, ImportedFilesFollowTheCleaningArea) {
  survey = folder.File("lines.zld");
  {
    VYK::ZLD2::CZLD model;
    ASSERT_TRUE(model.Create(survey));
    // Three files side by side, 100 m apart, one ping each.
    for (const char* name : {"east.kvd", "middle.kvd", "west.kvd"}) {
      const int file = AddFileOfOnePing(model, name);
      ASSERT_EQ(file, model.GetLineFileCount() - 1);
      for (int c = 0; c < 10; ++c)
        for (int r = 0; r < 10; ++r)
          ASSERT_TRUE(model.AddSounding(1000.5 + 100 * file + c, 2000.5 + r, -10.0, nullptr, file, 1, 0, 0));
    }
    ASSERT_TRUE(model.Close());
  }
  CMainFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  CCheckComboBox* files = frame->ImportedFiles();
  const auto listed = [&] {
    std::vector<std::string> names;
    for (int i = 0; i < files->GetCount(); ++i) names.push_back(files->Items().Text(i));
    return names;
  };
  using Names = std::vector<std::string>;
  const Names every = {"All", "None", "east.kvd", "middle.kvd", "west.kvd"};
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return listed() == every; }, 3000));

  // Soundings of the first two files loaded.
  CMelvoDoc& doc = frame->Document()->Doc();
  CRealPolygon area;
  area.AddPoint(990, 1990);
  area.AddPoint(1120, 1990);
  area.AddPoint(1120, 2020);
  area.AddPoint(990, 2020);
  ASSERT_TRUE(doc.RequestPointLoad(area, 200, 0, 0));
  ASSERT_TRUE(Vyk::Test::WaitFor(
      [&] { return doc.GetPointBuffer().PointCount() == 200 && !doc.GetPointBuffer().IsBusy(); }, 10000));
  Vyk::Test::Settle(50);
  struct sCase {
    int area;
    Names expected;
  };
  const sCase cases[] = {{1, {"All", "None", "east.kvd", "middle.kvd"}},
                         {2, every},
                         {0, {"All", "None", "east.kvd", "middle.kvd"}},
                         {3, every},
                         {4, every}};
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.area);
    frame->HandleMessage(kMsgSelectArea, 0, c.area);
    EXPECT_EQ(listed(), c.expected);
  }
  // A file unticked by the user keeps its mark while it is not shown.
  frame->HandleMessage(kMsgSelectArea, 0, 2);
  files->ActivateItem(4);
  ASSERT_FALSE(files->GetCheck(4));
  frame->HandleMessage(kMsgSelectArea, 0, 1);
  frame->HandleMessage(kMsgSelectArea, 0, 2);
  ASSERT_EQ(listed(), every);
  EXPECT_FALSE(files->GetCheck(4));
  EXPECT_TRUE(files->GetCheck(2));
  // ... also through a selector made again with its toolbar, and the next refill after it.
  frame->SetButtonSize(1);
  files = frame->ImportedFiles();
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return listed() == every; }, 2000));
  frame->HandleMessage(kMsgSelectArea, 0, 3);
  ASSERT_EQ(listed(), every);
  EXPECT_FALSE(files->GetCheck(4));
  EXPECT_TRUE(files->GetCheck(3));
}

TEST_F(MainWindow, StartsOnANewDocumentAndCustomisesAToolbar) {
  survey.clear();
  CMainFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetTitle(), "Untitled - Melvo");
  EXPECT_FALSE(frame->Document()->Doc().IsModelOpen());
  EXPECT_FALSE(frame->IsCommandEnabled(kCmdImportPlugInFirst));
  EXPECT_FALSE(frame->IsCommandEnabled(kCmdClearSurroundingPolygon));
  EXPECT_FALSE(frame->IsCommandEnabled(kCmdExportGrid));
  EXPECT_TRUE(frame->IsCommandEnabled(kCmdFileNew));

  // The cleaning profiles (the built-ins, with no profile files of the user's) in the menu from
  // 29000 and in the selector; a profile's command selects it there and sends hint 33.
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return frame->ProfileSelector()->GetCount() > 0; }, 2000));
  const unsigned profiles = frame->ProfileSelector()->GetCount();
  EXPECT_EQ(profiles, 10u);
  ASSERT_EQ(frame->ProfileMenu()->GetMenuItemCount(), profiles);
  EXPECT_EQ(frame->ProfileMenu()->FindItemByPosition(0)->GetId(), ToolkitId(kCmdProfileFirst));
  EXPECT_EQ(frame->ProfileMenu()->FindItemByPosition(3)->GetItemLabelText(), frame->ProfileSelector()->GetString(3));
  EXPECT_EQ(frame->ProfileSelector()->GetSelection(), 0);
  frame->RunCommand(kCmdProfileFirst + 3);
  EXPECT_EQ(frame->ProfileSelector()->GetSelection(), 3);
  EXPECT_EQ(frame->Document()->SentHints().back(), 33);
  // Listed again, the selected profile stays selected.
  frame->HandleMessage(kMsgRebuildProfiles, 0, 0);
  EXPECT_EQ(frame->ProfileSelector()->GetSelection(), 3);

  // "Customize..." of toolbar 258: the customise dialog, and on OK the bar made again at the
  // current size, its selectors keeping their items.
  CMelvoToolBar* before = frame->Toolbar(258);
  frame->AreaSelector()->SetSelection(3);
  wxTEST_DIALOG(frame->HandleMessage(kMsgPrepareCustomize, 0, 258),
                wxExpectDismissableModal<CCustomizeToolbarDialog>(wxID_OK).Describe("customise toolbar 258"));
  EXPECT_NE(frame->Toolbar(258), before);
  EXPECT_EQ(frame->AreaSelector()->GetParent(), frame->Toolbar(258));
  EXPECT_EQ(frame->AreaSelector()->GetSelection(), 3);
  EXPECT_EQ(frame->ProfileSelector()->GetSelection(), 3);
  // Cancelled: the bar stays.
  before = frame->Toolbar(258);
  wxTEST_DIALOG(frame->HandleMessage(kMsgPrepareCustomize, 0, 258),
                wxExpectDismissableModal<CCustomizeToolbarDialog>(wxID_CANCEL).Describe("customise, cancelled"));
  EXPECT_EQ(frame->Toolbar(258), before);

  // A drop-down button: message 2672 with the command and the button's lower-left screen point
  // reaches the windows inside the frame (the views).
  std::vector<sWindowMessage> received;
  frame->PaneFrame(1)->View()->Bind(EVT_MELVO_MESSAGE,
                                    [&](wxThreadEvent& event) { received.push_back(MessageOf(event)); });
  CMelvoToolBar* fileBar = frame->Toolbar(257);
  frame->Toolbars().DropDown(*fileBar, 57601);
  ASSERT_EQ(received.size(), 1u);
  const wxRect button = fileBar->GetToolRect(ToolkitId(57601));
  const wxPoint lowerLeft = fileBar->ClientToScreen(wxPoint(button.x, button.GetBottom() + 1));
  EXPECT_EQ(received[0], (sWindowMessage{kMsgToolbarDropDown, 57601, PackScreenPoint(lowerLeft.x, lowerLeft.y)}));

  // A survey dropped on the window opens; it goes to the recent-file list, kept at the end.
  const std::string dropped = folder.File("sample.zld");
  auto* files = new wxString[1]{wxString::FromUTF8(dropped)};  // the event deletes it
  wxDropFilesEvent drop(wxEVT_DROP_FILES, 1, files);
  frame->GetEventHandler()->ProcessEvent(drop);
  EXPECT_TRUE(frame->Document()->Doc().IsModelOpen());
  EXPECT_EQ(frame->GetTitle(), "sample.zld - Melvo");
  // The first recent file opens it again, in the same document.
  CMelvoDocument* document = frame->Document();
  document->Doc().CloseSurvey();
  EXPECT_FALSE(document->Doc().IsModelOpen());
  frame->RunCommand(wxID_FILE1);
  EXPECT_EQ(frame->Document(), document);
  EXPECT_TRUE(document->Doc().IsModelOpen());
  frame->Close();
  ASSERT_TRUE(Vyk::Test::WaitFor([] { return CMainFrame::Instance() == nullptr; }, 3000));
  session->ExitInstance();
  session.reset();
  CVYKRegistry recent("Recent File List", kProductMelvo, kAreaNone);
  std::string first;
  EXPECT_TRUE(recent.ReadString("File1", first));
  EXPECT_EQ(first, dropped);
}

TEST_F(MainWindow, StartUpEndsWhenTheSurveyCannotBeOpened) {
  survey = folder.File("missing.zld");
  session = std::make_unique<CMelvoSession>(survey, &ui);
  EXPECT_FALSE(session->InitInstance());
  EXPECT_TRUE(Vyk::Test::WaitFor([] { return CMainFrame::Instance() == nullptr; }, 3000));
  ASSERT_FALSE(ui.Messages().empty());
  EXPECT_NE(ui.Messages().front().text.find("missing.zld"), std::string::npos) << ui.Messages().front().text;
}

TEST_F(MainWindow, FamilyModeWhenTheProjectSettingsFileLoads) {
  PjhTest::sFile project;
  project.colourMapFolder = folder.Path().string();
  Vyk::Test::WriteBytes(folder.File("project.pjh"), project.Build());
  Registry::CKey key;
  ASSERT_EQ(Registry::CKey::Create(Registry::Root::CurrentUser, "Software\\VYK", Registry::kAllAccess, key),
            Registry::Status::Success);
  ASSERT_EQ(key.SetString("ProjectSettingsFile", folder.File("project.pjh")), Registry::Status::Success);

  CMainFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(session->IsFamilyMode());
  EXPECT_EQ(frame->GetTitle(), "sample.zld - Melvo [Ulmet]");
  const std::string kvd = CMelvoOptions::GetInstance().KVDPath;
  EXPECT_EQ(kvd, CProjectSettings::GetInstance().GetFolder(kFolderDtmData, true));
  EXPECT_FALSE(CMelvoOptions::GetInstance().Standalone);
}

}  // namespace
