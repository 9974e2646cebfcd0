/*
 * Builds and runs the application's main window: menu bar, main toolbars, status bar and four
 * panes held by three nested splitters. Commands arrive in OnCommand, with OnUpdateCommand giving
 * their states, while notices sent through Post are queued and handled later in HandleMessage.
 * Both mostly hand the work to the survey document, and selector changes reach its views as hints.
 * The toolbar selectors are made again when their toolbar is rebuilt, so their contents are
 * mirrored in saved members that refill the new control. After construction SetupAfterStart joins
 * the panes to the document and loads the plug-ins; closing takes two passes through
 * OnCloseWindow.
 */
#include "MainFrame.h"

#include <wx/accel.h>
#include <wx/combobox.h>
#include <wx/html/helpctrl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "AppStrings.h"
#include "BitmapMenu.h"
#include "CheckComboBox.h"
#include "DataFolders.h"
#include "DocumentDialogs.h"
#include "DynamicLibrary.h"
#include "FrameAreaCommands.h"
#include "FrameDialogWindows.h"
#include "FrameDialogs.h"
#include "CleaningProfileList.h"
#include "FrameEvents.h"
#include "FrameLines.h"
#include "FrameHints.h"
#include "FrameMessages.h"
#include "ChartDatumPositionConversion.h"
#include "GeodeticSheet.h"
#include "GridPanes.h"
#include "HeightProfile.h"
#include "ImportExportCommands.h"
#include "ImportedFiles.h"
#include "MainMenu.h"
#include "MelvoDocument.h"
#include "MelvoFrameWnd.h"
#include "MelvoOptions.h"
#include "MelvoSplitterWnd.h"
#include "MelvoStatusbar.h"
#include "MelvoToolBar.h"
#include "PathHelpers.h"
#include "ProgressDialog.h"
#include "ProfileDialogWindow.h"
#include "ProgressWindows.h"
#include "SettingsProvider.h"
#include "SideViewPane.h"
#include "View3DController.h"
#include "View3DPane.h"
#include "VYKRegistry.h"
#include "MelvoPointBuffer.h"
#include "ViewPropertiesWindows.h"
#include "VykResourceBitmaps.h"
#include "ZLD.h"

namespace Vyk {

namespace {

// Set at the start of the constructor and cleared by the destructor if it still points to that
// frame, so Instance() gives null before and after the window's life.
CMainFrame* g_instance = nullptr;

// The toolbar of a pane that the View menu's toolbar commands show and hide: the frame's first
// ("toolbar 1") or its second; 0 when it has none.
int PaneToolbar(CViewPaneFrame& frame, std::size_t index) {
  const CMelvoToolbarFrameWndImpl* bars = frame.Toolbars();
  return bars && index < bars->Ids().size() ? bars->Ids()[index] : 0;
}

// Sent while closing, right after SaveSplits has put this window's own splitter sizes into the
// options.
constexpr int kHintStoreSplits = 13;
constexpr int kHintApplyOptions = 37;
// The values written to the stored placement's showCmd. Anything that is not maximised is stored
// as normal.
constexpr int kPlacementMaximised = 3, kPlacementNormal = 1;

CMelvoOptions& Options() { return CMelvoOptions::GetInstance(); }

// The order is the meaning: an entry's position is the index that the area hint carries and that
// RefreshImportedFiles compares with 0 and 1. Reordering the names would change what each choice
// selects.
const int kAreaStrings[5] = {kStrAllInSliceView, kStrAllIn3DView, kStrEntireSurvey, kStrAllInsidePolygon,
                             kStrAllOutsidePolygon};

// Removes the item with the id from the menu bar, and the separator after it when asked.
void RemoveMenuItem(wxMenuBar& bar, int id, bool withSeparatorAfter) {
  // An id that is no longer in the bar ends the call here, before any separator is touched, so
  // calling again for the same item removes nothing more.
  wxMenu* menu = nullptr;
  wxMenuItem* item = bar.FindItem(ToolkitId(id), &menu);
  if (!item || !menu) return;
  const wxMenuItemList& items = menu->GetMenuItems();
  // The position is taken before the item is destroyed, because the entry after it then moves up
  // into that position. With the item at 4 and its separator at 5, the separator is found at 4
  // afterwards.
  int position = items.IndexOf(item);
  menu->Destroy(item);
  if (withSeparatorAfter && position >= 0 && position < static_cast<int>(menu->GetMenuItemCount())) {
    wxMenuItem* next = menu->FindItemByPosition(position);
    if (next && next->IsSeparator()) menu->Destroy(next);
  }
}

}  // namespace

// What the plug-in commands need of the document and this window.
class CMainFrame::CPlugInHostAdapter : public IPlugInHost {
 public:
  // Keeps just a reference, which is why it can be made in the frame's initialiser list before the
  // frame is complete. Doc() dereferences the current document without a test, so callers must
  // check that there is one before they run a plug-in.
  explicit CPlugInHostAdapter(CMainFrame& frame) : m_frame(frame) {}
  VYK::ZLD2::CZLD& Model() override { return Doc().Model(); }
  void SendHint(int hint) override { m_frame.Document()->SendHint(hint); }
  void PostToMainWindow(uint32_t message) override { m_frame.Post(message, 0, 0); }
  void RefillAfterImport(const CRealRectPosUp& rect) override {
    Doc().UpdateZoomGrid(rect);
    Doc().GridManager().UpdateValueRanges();
    Doc().RebuildCountGrid();
  }
  std::string ProcessedDataFolder() const override { return Options().KVDPath; }
  // The adapter owns both objects. The returned pointer is good until EndImportProgress and must
  // not be deleted by the plug-in code.
  IProgress* BeginImportProgress() override {
    m_window = std::make_unique<CProgressDialogWindow>(&m_frame);
    m_progress = std::make_unique<CProgressDialog>(*m_window);
    return m_progress.get();
  }
  void EndImportProgress() override {
    // The progress object was built on a reference to the window, so it has to go before the
    // window does.
    m_progress.reset();
    m_window.reset();
  }
  void CloseSurvey() override { Doc().CloseSurvey(); }
  // The survey the plug-in opened is opened again by its path, which runs the document's open
  // sequence (zoom grid, asking for a cell size when it has none, count grid, references, spot
  // soundings and their cache) and sets the path name and the recent-file list.
  void FinishOpen(bool) override {
    // The path is copied out of the model first, because the opening works on that same model.
    const std::string path = Doc().Model().GetPath();
    Doc().OnOpenDocument(path);
  }

 private:
  CMelvoDoc& Doc() { return m_frame.Document()->Doc(); }
  CMainFrame& m_frame;
  std::unique_ptr<CProgressDialogWindow> m_window;
  std::unique_ptr<CProgressDialog> m_progress;
};

CMainFrame* CMainFrame::Instance() { return g_instance; }

// The steps depend on each other: the menu bar must exist before BuildBitmapMenu loads it, and the
// pane manager before BuildClient adds the splitters to it. The handlers are bound last, so events
// handled during building do not reach members that are not made yet.
CMainFrame::CMainFrame(wxDocManager* manager, bool familyMode)
    : wxDocParentFrame(manager, nullptr, wxID_ANY, wxString::FromUTF8(GetAppString(kStrAppName)), wxDefaultPosition,
                       wxSize(1200, 900)),
      m_familyMode(familyMode),
      m_plugInHost(std::make_unique<CPlugInHostAdapter>(*this)) {
  g_instance = this;
  BuildMenuBar();
  BuildBitmapMenu();
  m_aui = std::make_unique<wxAuiManager>(this, wxAUI_MGR_DEFAULT);
  BuildClient();
  m_toolbars = std::make_unique<CMelvoToolbarFrameWndImpl>(*this, *m_aui, "Main", *this);
  // The factory is set before the toolbars are created, so that the selectors and the rate field
  // are part of the very first build. A null result from it means the command has no control of
  // its own.
  m_toolbars->SetControlFactory(
      [this](int toolbarId, int commandId, CMelvoToolBar& bar) { return MakeControl(toolbarId, commandId, bar); });
  m_toolbars->CreateToolbars({257, 258, 259}, Options().ToolbarButtonSize);
  m_statusBar = new CMelvoStatusbar(this);
  SetStatusBar(m_statusBar);
  m_aui->Update();
  // Runs before the size and move handlers below are bound, which is why ReadPlacement sets
  // m_normalRect itself.
  ReadPlacement();

  wxAcceleratorEntry help(wxACCEL_NORMAL, WXK_F1, ToolkitId(kCmdHelp));
  SetAcceleratorTable(wxAcceleratorTable(1, &help));

  Bind(EVT_MELVO_MESSAGE, &CMainFrame::OnMessageEvent, this);
  // The range also covers the framework's own ids; OnCommand and OnUpdateCommand skip those. Our
  // ids are put on menus and controls through ToolkitId and turned back by CommandOf in the
  // handlers.
  Bind(wxEVT_MENU, &CMainFrame::OnCommand, this, 1, 65535);
  Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateCommand, this, 1, 65535);
  Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnCloseWindow, this);
  // Remembers the last rectangle the window had while neither maximised nor iconized.
  // WritePlacement stores that one, so a window closed while maximised still keeps its normal
  // size.
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    event.Skip();
    if (!IsMaximized() && !IsIconized()) m_normalRect = GetRect();
  });
  Bind(wxEVT_MOVE, [this](wxMoveEvent& event) {
    event.Skip();
    if (!IsMaximized() && !IsIconized()) m_normalRect = GetRect();
  });
  // The stored splits need the real client size, which is known at the first size event with a
  // positive width and height. Later events leave the sashes alone, or they would undo what the
  // user has dragged.
  m_outer->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    event.Skip();
    if (m_splitsApplied || event.GetSize().x <= 0 || event.GetSize().y <= 0) return;
    ApplyInitialSplits(event.GetSize().x, event.GetSize().y);
  });
}

CMainFrame::~CMainFrame() {
  // The side view and the 3-D view leave the document before the window goes.
  for (int pane = 3; pane >= 0; --pane)
    if (m_panes[pane]) m_panes[pane]->DetachDocument();
  // The help controller was made with this frame as its parent window, so it is released while the
  // frame still exists.
  m_help.reset();
  // The layouts are saved while the main toolbars and the panes still exist; the reset below
  // destroys the main ones.
  if (m_toolbars) m_toolbars->SaveLayout();
  for (CMelvoFrameWnd* pane : m_panes)
    if (pane && pane->Toolbars()) pane->Toolbars()->SaveLayout();
  m_plugIns.UnloadAll();
  // The toolbars were built on a reference to the pane manager, so they go first. The manager must
  // then be uninitialised before its managed frame is destroyed.
  m_toolbars.reset();
  m_aui->UnInit();
  if (g_instance == this) g_instance = nullptr;
}

// --- building -------------------------------------------------------------------------------------------

void CMainFrame::BuildMenuBar() {
  // The table is a flat list in menu order in which depth says how many popups enclose an entry.
  // The stack holds the popups still open, with their titles in step in the second vector. A
  // non-popup entry needs a depth of at least 1, since it is appended to the top of the stack.
  auto* bar = new wxMenuBar;
  std::vector<wxMenu*> stack;
  std::vector<std::string> titles;
  for (const sMenuEntry& e : MainMenuTable()) {
    // Closes popups until just the enclosing ones are left. After a submenu's items at depth 2, an
    // entry at depth 1 finds two open popups, closes the submenu into its parent and is then
    // appended after it. An entry at depth 0 closes everything, and the outermost popup goes to
    // the bar.
    while (static_cast<int>(stack.size()) > e.depth) {
      wxMenu* done = stack.back();
      stack.pop_back();
      const wxString title = wxString::FromUTF8(titles.back());
      titles.pop_back();
      if (stack.empty())
        bar->Append(done, title);
      else
        stack.back()->AppendSubMenu(done, title);
    }
    switch (e.kind) {
      case sMenuEntry::kPopup:
        stack.push_back(new wxMenu);
        titles.push_back(e.text);
        break;
      case sMenuEntry::kSeparator:
        stack.back()->AppendSeparator();
        break;
      case sMenuEntry::kCheck:
        stack.back()->AppendCheckItem(ToolkitId(e.id), wxString::FromUTF8(e.text));
        break;
      case sMenuEntry::kItem:
        stack.back()->Append(ToolkitId(e.id), wxString::FromUTF8(e.text));
        break;
    }
  }
  // No entry follows the last popups to close them, so what is still open is closed here in the
  // same way.
  while (!stack.empty()) {
    wxMenu* done = stack.back();
    stack.pop_back();
    const wxString title = wxString::FromUTF8(titles.back());
    titles.pop_back();
    if (stack.empty())
      bar->Append(done, title);
    else
      stack.back()->AppendSubMenu(done, title);
  }
  SetMenuBar(bar);
  // The placeholder item serves to find the menu that holds it. OnRebuildProfiles later empties
  // that menu, placeholder included, and fills it with the profiles; if nothing is found the
  // pointer is null and the menu part is skipped.
  bar->FindItem(ToolkitId(kCmdProfilePlaceholder), &m_profileMenu);
  // The recent-file list goes at the end of the File menu, before "Exit".
  if (wxDocManager* manager = GetDocumentManager()) manager->FileHistoryUseMenu(bar->GetMenu(kFileMenuPosition));
}

// The menu items show their commands' toolbar images, items added at run time too (converted
// when their popup opens).
void CMainFrame::BuildBitmapMenu() {
  m_bitmapMenu = std::make_unique<CBitmapMenu>();
  m_bitmapMenu->SetCommandOfItem([](int itemId) { return CommandOf(itemId); });
  // Indexed by image number: commands[i] is the command shown with image i, and 0 means none. When
  // several buttons use the same image, the first one met keeps it.
  std::vector<int> commands(kToolbarImageCount, 0);
  for (int id : ToolbarIds())
    for (const sToolbarButton& b : ToolbarButtons(id))
      if (b.image >= 0 && b.image < kToolbarImageCount && commands[b.image] == 0) commands[b.image] = b.commandId;
  std::vector<RegisteredIcons> keys;
  for (int icon : kToolbarImageIcons) keys.push_back(static_cast<RegisteredIcons>(icon));
  // Without an image list the menus still work but get no toolbar images. The list is released as
  // soon as LoadToolbar has used it.
  if (Resource::CImageList* images = CVykResourceBitmaps::CreateImageList(keys, CVykResourceBitmaps::Size16)) {
    m_bitmapMenu->LoadToolbar(commands, *images);
    CVykResourceBitmaps::FreeImageList(images);
  }
  m_bitmapMenu->LoadMenu(GetMenuBar());
  // Profiles, plug-in entries and recent files are added after LoadMenu has run, so a popup is
  // looked over again each time it opens.
  Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& event) {
    event.Skip();
    if (wxMenu* menu = event.GetMenu()) m_bitmapMenu->UpdatePopup(menu);
  });
}

void CMainFrame::BuildClient() {
  // The outer splitter holds two columns, each a splitter of its own. Panes 0 and 1 are stacked in
  // the left column, panes 2 and 3 in the right.
  m_outer = new CMelvoSplitterWnd(this, wxID_ANY, /*columns=*/true);
  m_left = new CMelvoSplitterWnd(m_outer, wxID_ANY, false);
  m_right = new CMelvoSplitterWnd(m_outer, wxID_ANY, false);
  static const int kCaptions[4] = {kStrOverview, kStrZoomView, kStr3DView, kStrSliceView};
  for (int pane = 0; pane < 4; ++pane) {
    wxWindow* parent = pane < 2 ? static_cast<wxWindow*>(m_left) : m_right;
    m_panes[pane] = MakePaneFrame(parent, pane, GetAppString(kCaptions[pane]), *this, Options().ToolbarButtonSize);
    m_panes[pane]->SetCaptionButtons(m_layout.CaptionButtons(static_cast<Pane>(pane)));
  }
  // The splitters have no real size yet, so the frame's default size of 1200 by 900 stands in.
  // ApplyInitialSplits works the sizes out again from the true client size.
  const sSplitSizes sizes = InitialSplits(1200, 900, Options().XSplit, Options().YSplitA, Options().YSplitB);
  m_left->SetPanes(m_panes[0], m_panes[1], sizes.yLeft);
  m_right->SetPanes(m_panes[2], m_panes[3], sizes.yRight);
  m_outer->SetPanes(m_left, m_right, sizes.x);
  m_aui->AddPane(m_outer, wxAuiPaneInfo().Name("panes").CenterPane().PaneBorder(false));
}

void CMainFrame::ApplyInitialSplits(int clientWidth, int clientHeight) {
  // Set before the sashes move, so that a size event raised by the moves cannot lead back here.
  m_splitsApplied = true;
  const sSplitSizes sizes =
      InitialSplits(clientWidth, clientHeight, Options().XSplit, Options().YSplitA, Options().YSplitB);
  m_outer->SetSashPosition(sizes.x);
  m_left->SetSashPosition(sizes.yLeft);
  m_right->SetSashPosition(sizes.yRight);
}

wxControl* CMainFrame::MakeControl(int toolbarId, int commandId, CMelvoToolBar& bar) {
  // On a toolbar rebuild the selector members still point to the old controls, and their contents
  // are read before the pointer is replaced. The old controls must therefore still be alive when
  // the factory is called.
  const int32_t size = bar.ButtonSizeIndex();
  if (toolbarId == kToolbarMainCleaning) {
    const wxFont font(wxFontInfo(wxSize(0, SelectorFontHeight(size))).FaceName("Arial"));
    if (commandId == kCmdAreaSelector) {
      // The first time, the list takes the five area names with the first one selected. On a
      // rebuild it copies the old control's items and selection, so the choice survives a change
      // of button size.
      if (m_areaSelector) {
        m_savedAreaItems.clear();
        for (unsigned i = 0; i < m_areaSelector->GetCount(); ++i)
          m_savedAreaItems.push_back(m_areaSelector->GetString(i).utf8_string());
        m_savedArea = m_areaSelector->GetSelection();
      } else {
        for (int id : kAreaStrings) m_savedAreaItems.push_back(GetAppString(id));
        m_savedArea = 0;
      }
      m_areaSelector = new wxComboBox(&bar, ToolkitId(kCmdAreaSelector), wxString(), wxDefaultPosition, wxSize(200, -1),
                                      0, nullptr, wxCB_READONLY);
      m_areaSelector->SetFont(font);
      for (const auto& item : m_savedAreaItems) m_areaSelector->Append(wxString::FromUTF8(item));
      m_areaSelector->SetSelection(m_savedArea);
      m_areaSelector->Bind(wxEVT_COMBOBOX, &CMainFrame::OnAreaSelected, this);
      return m_areaSelector;
    }
    if (commandId == kCmdImportedFiles) {
      // The marks are merged into the saved ones rather than replacing them, because the saved map
      // also holds files that the control does not list at the moment.
      if (m_importedFiles) {
        for (const auto& [file, mark] : FileChecks()) m_savedFileChecks[file] = mark;
        m_savedFileSelection = m_importedFiles->GetCurSel();
      }
      // FileChecks pairs entries with this list by position. It is emptied with the new control,
      // which has no entries yet.
      m_listedFiles.clear();
      m_importedFiles = new CCheckComboBox(&bar, kCmdImportedFiles, wxDefaultPosition, wxSize(300, -1));
      m_importedFiles->SetFont(font);
      m_importedFiles->Bind(wxEVT_COMBOBOX, &CMainFrame::OnImportedFileChosen, this);
      // The refill waits until the current event is done, when the toolbar has been put together.
      // It finds an empty control then and so takes the selection and marks saved above.
      CallAfter([this] { RefreshImportedFiles(); });
      return m_importedFiles;
    }
    // Empty at the first build: the names come with OnRebuildProfiles. A rebuild carries over the
    // old items and selection, and m_savedProfile is applied just when it is not negative.
    if (commandId == kCmdProfileSelector) {
      if (m_profileSelector) {
        m_savedProfileItems.clear();
        for (unsigned i = 0; i < m_profileSelector->GetCount(); ++i)
          m_savedProfileItems.push_back(m_profileSelector->GetString(i).utf8_string());
        m_savedProfile = m_profileSelector->GetSelection();
      }
      m_profileSelector = new wxComboBox(&bar, ToolkitId(kCmdProfileSelector), wxString(), wxDefaultPosition,
                                         wxSize(size > 0 ? 300 : 200, -1), 0, nullptr, wxCB_READONLY);
      m_profileSelector->SetFont(font);
      for (const auto& item : m_savedProfileItems) m_profileSelector->Append(wxString::FromUTF8(item));
      if (m_savedProfile >= 0) m_profileSelector->SetSelection(m_savedProfile);
      m_profileSelector->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnProfileSelected(); });
      return m_profileSelector;
    }
  }
  if (toolbarId == kToolbarMainSlice && commandId == kCmdAutoMoveRate) {
    // The text comes from the options, which OnAutoMoveText keeps up to date, so a rebuild needs
    // no saved copy. The handler is bound after the text is in place, so the initial text is not
    // parsed back.
    m_autoMove =
        new wxTextCtrl(&bar, ToolkitId(kCmdAutoMoveRate), wxString::FromUTF8(AutoMoveRateText(Options().AutoMoveDelay)),
                       wxDefaultPosition, wxSize(50, -1));
    m_autoMove->SetFont(wxFont(wxFontInfo(wxSize(0, AutoMoveFontHeight(size))).FaceName("Arial")));
    m_autoMove->Bind(wxEVT_TEXT, &CMainFrame::OnAutoMoveText, this);
    return m_autoMove;
  }
  return nullptr;
}

CSideViewPane* CMainFrame::SideView() const {
  // The cast gives null when the pane is not made or is of another type, so callers must test the
  // result. View3D works the same way.
  auto* frame = dynamic_cast<CMelvoSideFrame*>(m_panes[CMelvoSideFrame::kPane]);
  return frame ? frame->SideView() : nullptr;
}

CView3DPane* CMainFrame::View3D() const {
  auto* frame = dynamic_cast<CMelvo3DFrame*>(m_panes[CMelvo3DFrame::kPane]);
  return frame ? frame->View3D() : nullptr;
}

CMelvoToolBar* CMainFrame::Toolbar(int id) const {
  // The main window's own toolbars are asked first, then those of the panes. Null means that no
  // toolbar with the id exists at present.
  if (CMelvoToolBar* bar = m_toolbars ? m_toolbars->Toolbar(id) : nullptr) return bar;
  for (CMelvoFrameWnd* pane : m_panes)
    if (pane && pane->Toolbars())
      if (CMelvoToolBar* bar = pane->Toolbars()->Toolbar(id)) return bar;
  return nullptr;
}

// --- start-up and plug-ins ----------------------------------------------------------------------------

void CMainFrame::SetupAfterStart() {
  // The side view and the 3-D view join the document (in that order, the order in which the
  // document hands its hints and commands to its views).
  if (CMelvoDocument* document = Document())
    for (int pane = 3; pane >= 0; --pane) m_panes[pane]->AttachDocument(*document);
  // Loading comes before the menus, because AddPlugInMenus takes its entries from the loaded
  // plug-ins.
  m_plugIns.LoadFolder();
  AddPlugInMenus();
  // The menus adjusted and the toolbar layout of the last run restored (the document lists the
  // cleaning profiles when it starts).
  Post(kMsgSurveyOpened, 0, 0);
}

void CMainFrame::AddPlugInMenus() {
  wxMenu* file = GetMenuBar()->GetMenu(kFileMenuPosition);
  // The Import submenu is looked up before the loop, since inserting open entries into the File
  // menu can shift the positions below them. Each open entry goes in at the same position, so the
  // last one inserted stands on top: A then B gives B, A.
  wxMenuItem* importItem = file->FindItemByPosition(kImportMenuPosition);
  wxMenu* import = importItem ? importItem->GetSubMenu() : nullptr;
  for (const sPlugInMenuEntry& entry : AssignPlugInCommands(m_plugIns)) {
    if (entry.open)
      file->Insert(kOpenPlugInPosition, ToolkitId(entry.command), wxString::FromUTF8(entry.name));
    else if (import)
      import->Append(ToolkitId(entry.command), wxString::FromUTF8(entry.name));
  }
}

bool CMainFrame::HasOpenPlugIn() const { return Vyk::HasOpenPlugIn(m_plugIns); }

bool CMainFrame::OpenWithPlugIn() { return Document() && OpenWithFirstPlugIn(m_plugIns, *m_plugInHost); }

CMelvoDocument* CMainFrame::Document() const {
  wxDocManager* manager = GetDocumentManager();
  if (!manager) return nullptr;
  // With no active view the manager may have no current document, so the first one in its list is
  // used instead. Callers have to expect null, when there is no document at all.
  if (auto* doc = dynamic_cast<CMelvoDocument*>(manager->GetCurrentDocument())) return doc;
  const wxList& docs = manager->GetDocuments();
  return docs.GetCount() > 0 ? dynamic_cast<CMelvoDocument*>(docs.GetFirst()->GetData()) : nullptr;
}

void CMainFrame::UpdateFrameTitle() {
  const CMelvoDocument* doc = Document();
  std::string title = doc ? doc->GetTitle().utf8_string() : std::string();
  title += " - " + GetAppString(kStrAppName);
  if (m_familyMode) title += " [Ulmet]";
  SetTitle(wxString::FromUTF8(title));
}

// --- messages -------------------------------------------------------------------------------------------

void CMainFrame::Post(uint32_t message, int64_t wParam, int64_t lParam) {
  // The event is queued and the call returns at once; the handler runs later from the event loop
  // in the main thread. Queuing is also allowed from worker threads, and the queue takes ownership
  // of the event.
  wxQueueEvent(this, NewMessageEvent(message, wParam, lParam));
}

void CMainFrame::PostMessageBox(const std::string& text) {
  // The text is captured by copy, because the box appears after the caller has returned.
  CallAfter([this, text] { wxMessageBox(wxString::FromUTF8(text), "Melvo", wxOK | wxICON_INFORMATION, this); });
}

void CMainFrame::OnMessageEvent(wxThreadEvent& event) {
  const sWindowMessage m = MessageOf(event);
  HandleMessage(m.message, m.wParam, m.lParam);
}

void CMainFrame::HandleMessage(uint32_t message, int64_t wParam, int64_t lParam) {
  // Looked up once for the whole message and possibly null, so each case that uses it tests it
  // first.
  CMelvoDocument* doc = Document();
  switch (message) {
    case kMsgOptionsChanged:
      if (doc) {
        doc->SendHint(kHintApplyOptions);
        doc->Doc().ApplyOptions();
      }
      break;
    case kMsgPaneButton:
      if (m_layout.PressButton(static_cast<int>(wParam), static_cast<int>(lParam))) UpdatePaneLayout();
      break;
    case kMsgJobStarted:
      m_statusBar->BeginProgress();
      break;
    case kMsgJobEnded:
      m_statusBar->EndProgress();
      break;
    case kMsgStatusText:
      m_statusBar->SetProgressText(GetAppString(static_cast<int>(lParam)));
      break;
    case kMsgProgress:
      m_statusBar->SetProgress(static_cast<int>(lParam));
      break;
    case kMsgPointsLoaded:
      if (doc) doc->Doc().PointLoadFinished();
      break;
    case kMsgTriangulationEnded:
      if (doc) doc->Doc().TriangulationFinished();
      break;
    case kMsgPaneActivated:
      for (CMelvoFrameWnd* pane : m_panes)
        if (pane->Pane() != lParam) pane->SetActive(false);
      break;
    case kMsgSelectArea:
      // Setting the selection from code raises no combo box event, so the handler is called
      // directly to send the hint and refill the file list.
      if (wParam == 0 && lParam >= 0 && lParam <= 4 && m_areaSelector) {
        m_areaSelector->SetSelection(static_cast<int>(lParam));
        wxCommandEvent changed(wxEVT_COMBOBOX, ToolkitId(kCmdAreaSelector));
        OnAreaSelected(changed);
      }
      break;
    case kMsgRebuildProfiles:
      OnRebuildProfiles();
      break;
    case kMsgSurveyOpened:
      OnSurveyOpened(wParam);
      break;
    case kMsgCustomizeToolbar: {
      const int id = static_cast<int>(lParam);
      CMelvoToolBar* bar = Toolbar(id);
      if (!bar) break;
      std::vector<sToolbarButtonEntry> entries;
      for (const sToolbarButton& b : ToolbarButtons(id))
        entries.push_back({b.commandId, b.commandId == 0, b.name, b.image, b.shownByDefault});
      std::unique_ptr<ISettingsProvider> barState = OpenBarStateSettings();
      std::unique_ptr<wxImageList> images(CreateSmallToolbarImageList());
      CCustomizeToolbarDialog dialog(this, id, entries, images.get(), *barState);
      if (dialog.ShowModal() == wxID_OK) {
        // A toolbar belongs either to the main window or to one of the panes, and the rebuild must
        // go to the group that owns it.
        if (m_toolbars->Toolbar(id))
          m_toolbars->RebuildToolbar(Options().ToolbarButtonSize, id);
        else
          for (CMelvoFrameWnd* pane : m_panes)
            if (pane->Toolbars() && pane->Toolbars()->Toolbar(id))
              pane->Toolbars()->RebuildToolbar(Options().ToolbarButtonSize, id);
      }
      break;
    }
    case kMsgRefreshImportedFiles:
      RefreshImportedFiles();
      break;
    case kMsgSelectAllFiles:
      if (m_importedFiles && m_importedFiles->GetCount() > 0) m_importedFiles->SetCurSel(0);
      break;
    case kMsgCloseFrame:
      // The second pass of closing. The placement is written while the window still has its
      // geometry, and m_closing makes the Close call below go through OnCloseWindow without
      // another veto.
      WritePlacement();
      m_closing = true;
      Close();
      break;
    case kMsgHideFrame:
      Hide();
      break;
    case kMsgPrepareCustomize:
      HandleMessage(kMsgCustomizeToolbar, 0, lParam);
      break;
    default:
      // 2672 and 2674 are for the toolbars' owners.
      if (HandleFrameLinesMessage(*this, message, lParam)) break;
      if (CSideViewPane* side = SideView()) side->OnMessage(message);
      break;
  }
}

void CMainFrame::UpdatePaneLayout() {
  const sPaneArrangement a = m_layout.Arrange();
  // Any value other than Both is cast to the index of the one pane that stays visible.
  auto apply = [](CMelvoSplitterWnd* splitter, SplitShow show) {
    if (show == SplitShow::Both)
      splitter->ShowAllPanes();
    else
      splitter->ShowOnePane(static_cast<int>(show), 0);
  };
  // Transpose switches between the two directions, so it is called just when the present direction
  // differs from the wanted one; calling it regardless would turn the panes at every update.
  if (m_left->IsTransposed() != a.leftSideBySide) m_left->Transpose();
  apply(m_left, a.left);
  apply(m_right, a.right);
  apply(m_outer, a.outer);
  for (int pane = 0; pane < 4; ++pane)
    m_panes[pane]->SetCaptionButtons(m_layout.CaptionButtons(static_cast<Pane>(pane)));
  m_aui->Update();
}

std::map<int32_t, bool> CMainFrame::FileChecks() const {
  // Entries 0 and 1 are "All" and "None", so entry i stands for m_listedFiles[i - 2]: entry 4 is
  // the third listed file. With "No data available" alone the loop does not run and the map stays
  // empty. The control must exist.
  std::map<int32_t, bool> checks;
  for (int i = 2; i < m_importedFiles->GetCount(); ++i)
    if (m_importedFiles->IsCheckable(i) && static_cast<std::size_t>(i - 2) < m_listedFiles.size())
      checks[m_listedFiles[static_cast<std::size_t>(i - 2)]] = m_importedFiles->GetCheck(i);
  return checks;
}

void CMainFrame::MarkEveryFile(bool mark) {
  // Ticks the listed files in the control and puts the same mark for the others into the saved
  // marks. With five files of which 1 and 3 are listed, "None" unticks those two and saves false
  // for 0, 2 and 4, so the choice also holds for files hidden by the area.
  for (int i = 2; i < m_importedFiles->GetCount(); ++i)
    if (m_importedFiles->IsCheckable(i)) m_importedFiles->SetCheck(i, mark);
  CMelvoDocument* doc = Document();
  if (!doc || !doc->Doc().IsModelOpen()) return;
  const std::set<int32_t> listed(m_listedFiles.begin(), m_listedFiles.end());
  for (int32_t file = 0; file < doc->Doc().Model().GetLineFileCount(); ++file)
    if (!listed.count(file)) m_savedFileChecks[file] = mark;
}

void CMainFrame::ApplyFileMarks() {
  // Without a survey the document has reset its selection (close, new).
  CMelvoDocument* doc = Document();
  // The marks are kept by file index and belong to the survey in m_marksSurvey. Applied to another
  // survey they would select unrelated files.
  if (!doc || !doc->Doc().IsModelOpen() || doc->Doc().GetSurveyPath() != m_marksSurvey) return;
  // The control supplies the marks of the listed files and the saved map those of the rest, so
  // together they cover more than what is shown.
  SelectMarkedLineFiles(doc->Doc().LineSelection(), doc->Doc().Model().GetLineFileCount(), FileChecks(),
                        m_savedFileChecks);
}

void CMainFrame::RefreshImportedFiles(bool everyFile) {
  if (!m_importedFiles) return;
  CMelvoDocument* doc = Document();
  std::vector<int32_t> files;
  std::vector<std::string> names;
  // Each file in the colour the views colour its soundings with (the document's one assignment).
  std::vector<Canvas::COLORREF> colours;
  const bool open = doc && doc->Doc().IsModelOpen();
  if (open) {
    VYK::ZLD2::CZLD& model = doc->Doc().Model();
    // With the slice box or the 3-D view's area only the files of the loaded soundings.
    const int area = m_areaSelector ? m_areaSelector->GetSelection() : m_savedArea;
    // No value means no restriction, while an empty set means that no file has loaded soundings.
    // If the buffer has points but ModelPoints() is false, the value stays unset and the files are
    // not narrowed down.
    std::optional<std::set<int32_t>> present;
    if (!everyFile && (area == 0 || area == 1)) {
      CMelvoPointBuffer& buffer = doc->Doc().GetPointBuffer();
      // Held while the points are scanned, so that they cannot be exchanged in between, and
      // released before the list is built.
      CPointBufferReadLock reading(buffer.DataLock());
      if (buffer.PointCount() <= 0)
        present.emplace();
      else if (buffer.ModelPoints())
        present = LineFilesOfPoints(buffer.Points(), buffer.PointCount(), [&](int32_t ping) {
          return doc->Doc().LineSelection().LineFileOfPing(model, ping);
        });
    }
    for (const int32_t i : ListedLineFiles(area, model.GetLineFileCount(), present)) {
      std::string name, original, project, user, vessel;
      // A file whose record cannot be read is left out, so a position in the list is not the
      // file's index. That is why m_listedFiles keeps the index of each entry.
      if (!model.GetLineFile(i, name, original, project, user, vessel)) continue;
      files.push_back(i);
      names.push_back(name);
      colours.push_back(doc->LineFilePalette().ColourOf(i));
    }
  }
  // Check marks of files already listed are kept, also of files the last refill left out (the
  // saved marks hold those). A selector just made again for a rebuilt toolbar takes the marks its
  // predecessor had. Marks are kept by line-file index, within one survey: another survey starts
  // without marks.
  const std::string survey = open ? doc->Doc().GetSurveyPath() : std::string();
  std::map<int32_t, bool> known;
  if (survey == m_marksSurvey) {
    // The saved marks come first and those in the control overwrite them, since the control has
    // the latest state of the files it lists.
    known = m_savedFileChecks;
    for (const auto& [file, mark] : FileChecks()) known[file] = mark;
  }
  m_marksSurvey = survey;
  // "No data available" alone is no choice of "All".
  const int count = m_importedFiles->GetCount();
  // More than two entries means a real list, whose current entry counts. One entry is the "No data
  // available" text and gives -1. No entry means a control just made, which takes the selection
  // saved from its predecessor.
  const int current = count > 2 ? m_importedFiles->GetCurSel() : count > 0 ? -1 : m_savedFileSelection;
  // From here on the saved map holds just the files that are not listed. With marks for files 0, 1
  // and 2 and file 1 listed, 0 and 2 stay saved while the mark of 1 goes into the control.
  m_savedFileChecks = known;
  for (const int32_t file : files) m_savedFileChecks.erase(file);
  m_savedFileSelection = -1;
  m_listedFiles = files;
  m_importedFiles->ResetContent();
  m_importedFiles->SetColors(colours);
  // The saved marks still hold for the files not shown, so they are applied here too although no
  // file can be ticked.
  if (names.empty()) {
    m_importedFiles->AddString(GetAppString(kStrNoDataAvailable));
    m_importedFiles->SetCurSel(0);
    ApplyFileMarks();
    return;
  }
  m_importedFiles->AddString("All");
  m_importedFiles->AddString("None");
  for (std::size_t i = 0; i < names.size(); ++i) {
    const int index = m_importedFiles->AddString(names[i]);
    // Entries become checkable one by one, which leaves "All" and "None" without a box. Both
    // FileChecks and MarkEveryFile rely on this.
    m_importedFiles->SetCheckable(index, true);
    m_importedFiles->SetItemColor(index, static_cast<int>(i));
    const auto it = known.find(files[i]);
    // A file without a known mark starts ticked, so newly imported files are selected.
    m_importedFiles->SetCheck(index, it == known.end() ? true : it->second);
  }
  // "All" or "None" stays in force across a refill, also for files that were not listed before.
  if (current == 0 || current == 1) MarkEveryFile(current == 0);
  // After files were ticked one by one no item is current: a later refill must not take "All".
  // (A selector made again for a rebuilt toolbar had files when marks were kept.)
  const bool ticked = current < 0 && (count > 2 || (count == 0 && !known.empty()));
  // On the very first fill the control is empty, no marks are known and current is -1, so "All"
  // becomes current. After single files were ticked in a list of seven entries, current is -1 with
  // count 7, and nothing is made current.
  m_importedFiles->SetCurSel(current >= 0 && current < m_importedFiles->GetCount() ? current : ticked ? -1 : 0);
  ApplyFileMarks();
}

void CMainFrame::OnSurveyOpened(int64_t word) {
  if (wxMenuBar* bar = GetMenuBar()) {
    // This runs again for later surveys, when the items are already gone; RemoveMenuItem then does
    // nothing.
    if (!Options().TDViewEnablePointSplitterReview) RemoveMenuItem(*bar, kCmdReviewSplinePoints, true);
    RemoveMenuItem(*bar, kCmdRandomValidationSquare, false);
  }
  // Lists every file whatever the area selector says, because this call is about the survey as a
  // whole and not about the soundings loaded so far.
  RefreshImportedFiles(true);
  m_toolbars->OnSurveyOpened(word == 1);
  for (CMelvoFrameWnd* pane : m_panes)
    if (pane->Toolbars()) pane->Toolbars()->OnSurveyOpened(word == 1);
}

void CMainFrame::OnRebuildProfiles() {
  // The document's profiles: the stored profile files, then the built-ins.
  std::vector<std::string> names;
  if (CMelvoDocument* doc = Document())
    for (const auto& entry : doc->Doc().Profiles().Entries())
      if (names.size() < 999) names.push_back(entry.name);
  // Maps each menu command to its profile's name. At most 999 names are taken, so the highest
  // command is kCmdProfileFirst + 998.
  m_profileCommands.clear();
  if (m_profileMenu) {
    while (m_profileMenu->GetMenuItemCount() > 0) m_profileMenu->Destroy(m_profileMenu->FindItemByPosition(0));
    for (std::size_t i = 0; i < names.size(); ++i) {
      const int command = kCmdProfileFirst + static_cast<int>(i);
      m_profileMenu->AppendCheckItem(ToolkitId(command), wxString::FromUTF8(names[i]));
      m_profileCommands[command] = names[i];
    }
  }
  if (m_profileSelector) {
    // The choice is kept by name, because a profile's position can change when the list is
    // rebuilt. If the name is gone the first profile is selected, or nothing when there are no
    // profiles.
    const wxString previous = m_profileSelector->GetStringSelection();
    m_profileSelector->Clear();
    for (const auto& name : names) m_profileSelector->Append(wxString::FromUTF8(name));
    const int kept = previous.empty() ? wxNOT_FOUND : m_profileSelector->FindString(previous, true);
    m_profileSelector->SetSelection(kept != wxNOT_FOUND ? kept : names.empty() ? wxNOT_FOUND : 0);
  }
  OnProfileSelected();
}

void CMainFrame::OnProfileSelected() {
  // The selector is the one source of the current profile. With nothing selected the hint still
  // goes out, carrying an empty name and index -1.
  const int index = m_profileSelector ? m_profileSelector->GetSelection() : wxNOT_FOUND;
  const std::string name = index == wxNOT_FOUND ? std::string() : m_profileSelector->GetString(index).utf8_string();
  if (CMelvoDocument* doc = Document())
    doc->SendHintObject(kHintFilterSchemeSelectionChanged,
                        CHintFrameFilterSchemeSelectionChanged(name, index == wxNOT_FOUND ? -1 : index));
}

void CMainFrame::SelectProfileCommand(int command) {
  // The menu command works through the selector, so both show the same profile; OnUpdateCommand
  // sets the menu's check mark from the selector too. An unknown command or name changes nothing.
  const auto it = m_profileCommands.find(command);
  if (it == m_profileCommands.end() || !m_profileSelector) return;
  const int index = m_profileSelector->FindString(wxString::FromUTF8(it->second), true);
  if (index == wxNOT_FOUND) return;
  m_profileSelector->SetSelection(index);
  OnProfileSelected();
}

// --- commands -------------------------------------------------------------------------------------------

void CMainFrame::RunCommand(int id) {
  // Sent through the window's full event processing, so a command run from code takes the same
  // route as one from the menu, including TryBefore.
  wxCommandEvent event(wxEVT_MENU, ToolkitId(id));
  event.SetEventObject(this);
  ProcessWindowEvent(event);
}

bool CMainFrame::IsCommandEnabled(int id) {
  // Runs the update handler on an event of its own and reads the answer. If the handler sets no
  // state, the command counts as enabled.
  wxUpdateUIEvent event(ToolkitId(id));
  event.SetEventObject(this);
  OnUpdateCommand(event);
  return event.GetSetEnabled() ? event.GetEnabled() : true;
}

void CMainFrame::SetButtonSize(int32_t size) {
  // Sizes run from 0 to 3, matching the four button size commands; other values are brought to the
  // nearest end. Rebuilding makes the selectors again through MakeControl, which carries their
  // contents over.
  Options().ToolbarButtonSize = std::clamp(size, 0, 3);
  m_toolbars->RebuildAll(Options().ToolbarButtonSize);
  for (CMelvoFrameWnd* pane : m_panes)
    if (pane->Toolbars()) pane->Toolbars()->RebuildAll(Options().ToolbarButtonSize);
  m_aui->Update();
}

void CMainFrame::OnCommand(wxCommandEvent& event) {
  // Framework ids must be passed on, or the document framework would never see its own commands.
  if (event.GetId() >= wxID_LOWEST && event.GetId() <= wxID_HIGHEST) {
    event.Skip();
    return;
  }
  const int id = CommandOf(event.GetId());
  CMelvoDocument* doc = Document();
  if (id >= kCmdImportPlugInFirst && id <= kCmdImportPlugInLast) {
    if (doc) RunPlugInImport(m_plugIns, id, *m_plugInHost);
    return;
  }
  if (id >= kCmdOpenPlugInFirst && id <= kCmdOpenPlugInLast) {
    if (doc) RunPlugInOpen(m_plugIns, id, *m_plugInHost);
    return;
  }
  if (id >= kCmdButtonSizeSmall && id <= kCmdButtonSizeVeryLarge) {
    // The size is the distance from the first of these commands, so kCmdButtonSizeSmall itself
    // gives 0.
    SetButtonSize(id - kCmdButtonSizeSmall);
    return;
  }
  if (id >= kCmdProfileFirst && id <= kCmdProfileLast) {
    SelectProfileCommand(id);
    return;
  }
  switch (id) {
    case kCmdFileNew:
      if (doc) doc->Doc().OnFileNew();
      return;
    case kCmdFileOpen:
      if (doc) {
        // A plug-in that can open surveys takes the place of the usual file dialog. The dialog is
        // not tried afterwards if the plug-in opens nothing.
        if (HasOpenPlugIn())
          OpenWithPlugIn();
        else
          doc->Doc().OnFileOpen();
      }
      return;
    case kCmdAppExit:
      Close();
      return;
    case kCmdAppAbout: {
      CAboutBoxDlg about(this, GetAppString(kStrAppName), DynLib::ProgramPath());
      about.ShowModal();
      return;
    }
    case kCmdToolbarOverview:
    case kCmdToolbar3D:
    case kCmdToolbarEdit:
    case kCmdToolbarCleaning: {
      // Overview is pane 0 and edit is pane 3, while the 3-D and cleaning commands share pane 2 as
      // its first and second toolbar. OnUpdateCommand uses the same mapping for the check marks,
      // and the two must stay alike.
      const int pane = id == kCmdToolbarOverview ? 0 : id == kCmdToolbarEdit ? 3 : 2;
      const int toolbar = PaneToolbar(*m_panes[pane], id == kCmdToolbarCleaning ? 1 : 0);
      if (CMelvoToolbarFrameWndImpl* bars = m_panes[pane]->Toolbars())
        bars->ShowToolbar(toolbar, !bars->IsToolbarVisible(toolbar));
      return;
    }
    case kCmdViewStatusBar:
      m_statusBar->Show(!m_statusBar->IsShown());
      // Showing or hiding the bar does not lay the frame out again by itself; the size event does.
      SendSizeEvent();
      return;
    case kCmdClearSurroundingPolygon:
      if (doc) doc->Doc().ClearSurroundingPolygon();
      return;
    case kCmdSurroundingPolygon:
      CalculateSurroundingPolygon();
      return;
    case kCmdHeightProfile:
      ShowHeightProfile();
      return;
    case kCmdGeodeticSettings:
      RunGeodeticSettings();
      return;
    case kCmdCubeCleaning:
      RunFrameCubeCleaning(*this);
      return;
    case kCmdExportSurroundingPolygon:
      ExportSurroundingPolygonToPro(*this);
      return;
    case kCmdManageLines:
      ShowFrameLinesDialog(*this);
      return;
    case kCmdImportPoints:
    case kCmdExportPoints:
    case kCmdImportGrid:
    case kCmdExportGrid:
    case kCmdExportCubeGrid:
    case kCmdExportCubeAscii:
    case kCmdExportGriddedPoints:
      RunImportExportCommand(id);
      return;
    case kCmdViewProperties:
      ShowViewProperties(2 | 4 | 8);
      return;
    case kCmdHelp:
    case kCmdHelpIndex:
      // Tried once more when the first attempt fails.
      if (!ShowHelp()) ShowHelp();
      return;
    default:
      event.Skip();
      return;
  }
}

wxWindow* CMainFrame::ShowViewProperties(int mask) {
  CMelvoDocument* doc = Document();
  if (!doc) return nullptr;
  // The views are told to store their state before the dialog is built on the options. An earlier
  // properties window is then destroyed, so there is at most one.
  doc->SendHint(CMelvoDoc::kHintStoreState);
  if (m_viewProperties) m_viewProperties->Destroy();
  m_viewProperties = nullptr;
  if (doc->Doc().ZoomGrid().IsOpen()) mask |= 0x100;
  if (doc->Doc().GetPointBuffer().PointCount() > 0) mask |= 0x200;
  // The TPU page's Auto walks the open survey.
  CPageLayersTPEColors::SetModelSource([this]() -> VYK::ZLD2::CZLD* {
    // The document is looked up at each call and not captured, because the dialog is not modal and
    // the survey can be closed or changed while it is open.
    CMelvoDocument* current = Document();
    return current && current->Doc().IsModelOpen() ? &current->Doc().Model() : nullptr;
  });
  // The dialog's callback just posts a message, so the options are applied from the event loop and
  // not inside the dialog's own handler.
  auto* dialog = new CDiaViewProperties(this, Options(), mask, [this] { Post(kMsgOptionsChanged, 0, 0); });
  m_viewProperties = dialog;
  dialog->Show();
  return dialog;
}

void CMainFrame::OnUpdateCommand(wxUpdateUIEvent& event) {
  if (event.GetId() >= wxID_LOWEST && event.GetId() <= wxID_HIGHEST) {
    event.Skip();
    return;
  }
  const int id = CommandOf(event.GetId());
  CMelvoDocument* doc = Document();
  const bool modelOpen = doc && doc->Doc().IsModelOpen();
  if (id >= kCmdOpenPlugInFirst && id <= kCmdOpenPlugInLast) return event.Enable(true);
  if (id >= kCmdImportPlugInFirst && id <= kCmdImportPlugInLast) return event.Enable(modelOpen);
  if (id >= kCmdButtonSizeSmall && id <= kCmdButtonSizeVeryLarge) {
    event.Enable(true);
    event.Check(Options().ToolbarButtonSize == id - kCmdButtonSizeSmall);
    return;
  }
  if (id >= kCmdProfileFirst && id <= kCmdProfileLast) {
    event.Enable(true);
    const auto it = m_profileCommands.find(id);
    event.Check(it != m_profileCommands.end() && m_profileSelector &&
                m_profileSelector->GetStringSelection().utf8_string() == it->second);
    return;
  }
  switch (id) {
    // The selectors, the rate field and the progress pane get update events like commands do. They
    // are listed here because the default branch would disable them.
    case kCmdFileNew:
    case kCmdFileOpen:
    case kCmdAppExit:
    case kCmdAppAbout:
    case kCmdSurroundingPolygon:
    case kCmdAreaSelector:
    case kCmdImportedFiles:
    case kCmdProfileSelector:
    case kCmdAutoMoveRate:
    case CMelvoStatusbar::kProgressPaneId:
      return event.Enable(true);
    case kCmdToolbarOverview:
    case kCmdToolbar3D:
    case kCmdToolbarEdit:
    case kCmdToolbarCleaning: {
      const int pane = id == kCmdToolbarOverview ? 0 : id == kCmdToolbarEdit ? 3 : 2;
      const int toolbar = PaneToolbar(*m_panes[pane], id == kCmdToolbarCleaning ? 1 : 0);
      CMelvoToolbarFrameWndImpl* bars = m_panes[pane]->Toolbars();
      event.Enable(true);
      event.Check(bars && bars->IsToolbarVisible(toolbar));
      return;
    }
    case kCmdViewStatusBar:
      event.Enable(true);
      event.Check(m_statusBar && m_statusBar->IsShown());
      return;
    case kCmdClearSurroundingPolygon:
      return event.Enable(doc && !doc->Doc().SurroundingPolygon().empty());
    case kCmdHeightProfile:
      return event.Enable(modelOpen && doc->Doc().ScrollLine().GetVertexCount() >= 1);
    case kCmdExportSurroundingPolygon:
      return event.Enable(doc && !doc->Doc().SurroundingPolygon().empty());
    case kCmdManageLines:
      return UpdateFrameLinesCommand(*this, event);
    case kCmdCubeCleaning:  // the area is checked when it runs
      return event.Enable(modelOpen);
    case kCmdGeodeticSettings:
    case kCmdImportPoints:
    case kCmdExportPoints:
    case kCmdImportGrid:
    case kCmdExportGrid:
    case kCmdExportCubeGrid:
    case kCmdExportCubeAscii:
    case kCmdExportGriddedPoints:
      return event.Enable(modelOpen);
    case kCmdViewProperties:
      return event.Enable(doc != nullptr);
    case kCmdHelp:
    case kCmdHelpIndex:
      return event.Enable(wxFileExists(wxString::FromUTF8(HelpBook())));
    default:
      // The grid views, the side view and the 3-D view are asked in this order, and the first that
      // knows the command sets its state. A new command that none of them handles needs a case
      // above to become usable.
      if (UpdateGridPaneCommand(id, event)) return;
      if (CSideViewPane* side = SideView(); side && side->UpdateCommand(event)) return;
      if (CView3DPane* view = View3D(); view && view->UpdateCommand(event)) return;
      // Commands whose windows are not built yet stay disabled.
      return event.Enable(false);
  }
}

bool CMainFrame::TryBefore(wxEvent& event) {
  // A recent file opens in the one survey document of the run (the framework would make a new
  // document for it).
  if (event.GetEventType() == wxEVT_MENU && event.GetId() >= wxID_FILE1 && event.GetId() <= wxID_FILE9) {
    // The event is consumed even when nothing can be opened, so the framework never gets to make a
    // document of its own for it. The id's distance from wxID_FILE1 is the position in the
    // history.
    wxFileHistory* history = GetDocumentManager() ? GetDocumentManager()->GetFileHistory() : nullptr;
    const size_t index = static_cast<size_t>(event.GetId() - wxID_FILE1);
    CMelvoDocument* doc = Document();
    if (history && doc && index < history->GetCount())
      doc->Doc().OnOpenDocument(history->GetHistoryFile(index).utf8_string());
    return true;
  }
  // A command goes first to the views of the document other than the active one.
  if (event.GetEventType() == wxEVT_MENU) {
    if (CMelvoDocument* doc = Document()) {
      wxView* active = GetDocumentManager() ? GetDocumentManager()->GetCurrentView() : nullptr;
      for (wxList::compatibility_iterator node = doc->GetViews().GetFirst(); node; node = node->GetNext()) {
        auto* view = static_cast<wxView*>(node->GetData());
        // Just the view's own handlers are tried, without passing the event up to the frame. The
        // active view is left out because the framework's routing below offers it the command;
        // otherwise it would be asked twice.
        if (view != active && view->ProcessEventLocally(event)) return true;
      }
    }
  }
  return wxDocParentFrame::TryBefore(event);
}

void CMainFrame::OnAutoMoveText(wxCommandEvent& event) {
  // Text that gives no valid delay, such as a half-typed number, leaves the option at its last
  // value.
  if (const auto delay = AutoMoveDelayFromText(event.GetString().utf8_string())) Options().AutoMoveDelay = *delay;
}

void CMainFrame::OnAreaSelected(wxCommandEvent&) {
  const int index = m_areaSelector ? m_areaSelector->GetSelection() : -1;
  // The hint goes out before the refill, and the list is refilled in any case because the files
  // shown depend on the area.
  if (index >= 0 && index <= 4)
    if (CMelvoDocument* doc = Document())
      doc->SendHintObject(kHintAreaSelectionChanged, CHintFrameAreaSelectionChanged(index));
  RefreshImportedFiles();
}

void CMainFrame::OnImportedFileChosen(wxCommandEvent&) {
  // A file ticked or unticked, or "All" or "None" chosen ("No data available" alone is neither).
  const int chosen = m_importedFiles->GetCurSel();
  if ((chosen == 0 || chosen == 1) && !m_listedFiles.empty()) MarkEveryFile(chosen == 0);
  ApplyFileMarks();
}

void CMainFrame::RunGeodeticSettings() {
  CMelvoDocument* doc = Document();
  if (!doc) return;
  CGeodeticSettingsArgs args;
  args.databasePath = Options().GeodeticDatabasePath;
  args.referenceLevel = doc->Doc().References().GetGeodeticValue();
  CGeodeticSheetRunner runner(this);
  args.Edit(runner);
  doc->Doc().ApplyGeodeticSettings(args.databasePath, args.referenceLevel, args.geodeticList);
}

std::string CMainFrame::HelpBook() { return JoinPath(DataDirectory(), "Help/Melvo.hhp"); }

bool CMainFrame::ShowHelp() {
  if (!m_help) {
    m_help = std::make_unique<wxHtmlHelpController>(wxHF_DEFAULT_STYLE, this);
    // The controller is kept only once its book has loaded. After a failure it is dropped, so the
    // next call starts afresh, which is what the second attempt in OnCommand relies on.
    if (!m_help->AddBook(wxFileName(wxString::FromUTF8(HelpBook())))) {
      m_help.reset();
      return false;
    }
  }
  return m_help->DisplayContents();
}

void CMainFrame::RunImportExportCommand(int id) {
  CMelvoDocument* doc = Document();
  if (!doc || !doc->Doc().IsModelOpen()) return;
  CMelvoDoc& survey = doc->Doc();
  Melvo::Imports::GridCommandContext context;
  context.model = &survey.Model();
  if (survey.ZoomGrid().IsOpen()) context.displayGrid = &survey.ZoomGrid();
  // The extent is read when the function is called and not now, so it includes what an import has
  // added. The survey is captured by reference and belongs to the document, which outlives this
  // call.
  context.updateZoomGrid = [&survey] {
    CRealRectPosUp extent;
    survey.Model().GetExtents(extent);
    survey.UpdateZoomGrid(extent);
  };
  // Geographic layouts convert through the survey's chart-datum transforms (kinds 0 and 3); without
  // a geodetic configuration they are refused by the import and export.
  Vyk::Format::CChartDatumPositionConversion conversion(survey.GridManager().GetTransform(0),
                                                        survey.GridManager().GetTransform(3));
  // Left unset when the transforms are not ready, which is how the import and export learn that
  // there is no conversion.
  if (conversion.IsReady()) context.conversion = &conversion;
  context.surveyToWgs84 = survey.GridManager().GetTransform(3);
  // The export areas the views know (hint 39): the 3-D view's area, the slice view's footprint
  // and the polygon selection.
  CHintExportAreas areas;
  // The views fill in the areas during this call, so it must come before the context is completed
  // and the commands object is made from it. An area that no view has set stays absent from slots
  // 1 to 3.
  doc->SendHintObject(kHintCollectExportAreas, areas);
  if (areas.hasPointBufferArea) context.areas[1] = areas.pointBufferArea;
  if (areas.hasSliceBoxFootprint) context.areas[2] = areas.sliceBoxFootprint;
  if (areas.hasSelectionPolygon) context.areas[3] = areas.selectionPolygon;
  CImportExportCommands commands(this, context, Options());
  using namespace Melvo::Imports;
  switch (id) {
    case kCmdImportPoints: RunImport(kKindAsciiPoints, commands); break;
    case kCmdExportPoints: RunExport(kKindAsciiPoints, commands); break;
    case kCmdImportGrid: RunImport(kKindGridFile, commands); break;
    case kCmdExportGrid: RunExport(kKindGridFile, commands); break;
    case kCmdExportCubeGrid: RunExport(kKindCubeGrid, commands); break;
    case kCmdExportCubeAscii: RunExport(kKindCubeText, commands); break;
    case kCmdExportGriddedPoints: RunExport(kKindGriddedText, commands); break;
    default: break;
  }
}

// Command 33320: the hull dialog, then the outline of the soundings with the progress dialog.
void CMainFrame::CalculateSurroundingPolygon() {
  CMelvoDocument* doc = Document();
  if (!doc) return;
  CHullDialog dialog(this, sHullChoice{});
  if (dialog.ShowModal() != wxID_OK) return;
  // A reference into the dialog, which therefore has to stay alive until the settings have been
  // copied.
  const sHullChoice& choice = dialog.GetChoice();
  CMelvoDoc::sSurroundingPolygonSettings settings;
  settings.optimise = choice.optimise;
  settings.tolerance = choice.tolerance;
  settings.automatic = choice.automaticLinkDistance;
  settings.linkDistance = choice.maxLinkDistance;
  CProgressDialogWindow window(this);
  CProgressDialog progress(window);
  doc->Doc().CalculateSurroundingPolygon(settings, &progress);
}

// Command 33330. The progress dialog closes before the profile dialog opens; the computation
// leaves its last corridor in the point buffer, so the views hear hint 6 whatever came of it.
void CMainFrame::ShowHeightProfile() {
  CMelvoDocument* doc = Document();
  if (!doc || !doc->Doc().IsModelOpen()) return;
  CMelvoDoc& survey = doc->Doc();
  const std::vector<sProfileVertex> line = CHeightProfile::VerticesOf(survey.ScrollLine());
  if (line.empty()) return;
  CHeightProfile profile(survey.GetPointBuffer(), survey.Model());
  CHeightProfile::Result result;
  {
    // The inner block ends the life of the progress window before the profile dialog is shown.
    CProgressDialogWindow window(this);
    CProgressDialog progress(window);
    result = profile.Compute(line, &progress);
  }
  // A result of kNoLine still opens the dialog, with whatever segments there are; the other
  // results show nothing. All of them reach the hint below.
  if (result == CHeightProfile::Result::kDone || result == CHeightProfile::Result::kNoLine) {
    const sProfileGraph graph = ToProfileGraph(profile.Segments());
    Vyk::Format::CChartDatumPositionConversion conversion(survey.GridManager().GetTransform(0),
                                                          survey.GridManager().GetTransform(3));
    CMelvoProfileDialog dialog(this, graph, Options(), conversion.IsReady() ? &conversion : nullptr);
    dialog.ShowModal();
  }
  doc->SendHint(kHintRedrawAfterEdit);
}

// --- placement and closing -------------------------------------------------------------------------------

void CMainFrame::ReadPlacement() {
  CVYKRegistry registry(CMelvoOptions::kProgramName, kProductMelvo, kAreaNone);
  sWindowPlacement placement;
  if (!registry.ReadWindowPlacement(placement)) return;
  // The stored values are edges, so the size is their difference. With left 100 and right 250 the
  // width is 150, below the minimum of 200, and the whole record is ignored, leaving the default
  // size.
  const int width = placement.right - placement.left, height = placement.bottom - placement.top;
  if (width < 200 || height < 150 || width > 32767 || height > 32767) return;
  SetSize(placement.left, placement.top, width, height);
  m_normalRect = GetRect();
}

void CMainFrame::WritePlacement() {
  sWindowPlacement placement;
  placement.showCmd = IsMaximized() ? kPlacementMaximised : kPlacementNormal;
  // The remembered rectangle is empty if no size or move event has set it yet, and the present one
  // is used then. Edges are stored: x 100 with width 1200 gives a right edge of 1300, matching
  // what ReadPlacement subtracts.
  const wxRect normal = m_normalRect.IsEmpty() ? GetRect() : m_normalRect;
  placement.left = normal.x;
  placement.top = normal.y;
  placement.right = normal.x + normal.width;
  placement.bottom = normal.y + normal.height;
  CVYKRegistry registry(CMelvoOptions::kProgramName, kProductMelvo, kAreaNone);
  registry.WriteWindowPlacement(placement);
}

void CMainFrame::SaveSplits() {
  // Just the first pane's size is stored per splitter, in the form that InitialSplits takes back
  // at the next start.
  Options().XSplit = m_outer->FirstPaneSize();
  Options().YSplitA = m_left->FirstPaneSize();
  Options().YSplitB = m_right->FirstPaneSize();
}

void CMainFrame::OnCloseWindow(wxCloseEvent& event) {
  if (m_closing) {
    event.Skip();  // the framework's close: the document closes, the window goes
    return;
  }
  // The first pass of closing: the splits are stored while the panes still have their sizes, and
  // the views then hear the hint to do the same.
  SaveSplits();
  if (CMelvoDocument* doc = Document()) doc->SendHint(kHintStoreSplits);
  // A close that cannot be refused has no second pass, so the placement is written and the window
  // let go at once.
  if (!event.CanVeto()) {
    WritePlacement();
    m_closing = true;
    event.Skip();
    return;
  }
  // The close is refused for now and taken up again by kMsgCloseFrame, so the window goes from the
  // event loop after messages already queued have been handled.
  event.Veto();
  Post(kMsgCloseFrame, 0, 0);
}

}  // namespace Vyk
