#pragma once
// CMainFrame: the program's main window. Four pane frames (ViewPaneFrame.h) in three splitters
// (overview above the zoom grid on the left, the 3-D view above the side view on the right), each
// with its view and the view's toolbars; three toolbars of its own with
// the cleaning selectors and the slice auto-move rate, the status bar with its progress pane, the
// menus (MainMenu.h), the import plug-ins and the private messages that the document, the views
// and the workers post to it (queued as events, so a worker never waits for this thread).

#include <wx/aui/framemanager.h>
#include <wx/docview.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MainWindowMessages.h"
#include "PaneLayout.h"
#include "PlugInCommands.h"
#include "PlugInHost.h"
#include "ViewPaneFrame.h"

class wxComboBox;
class wxMenu;
class wxHtmlHelpController;
class wxTextCtrl;

namespace Vyk {

class CBitmapMenu;
class CCheckComboBox;
class CMelvoDocument;
class CMelvoSplitterWnd;
class CMelvoStatusbar;
class CMelvoToolBar;
class CMelvoToolbarFrameWndImpl;
class CProgressDialog;
class CProgressDialogWindow;
class CSideViewPane;
class CView3DPane;

class CMainFrame : public wxDocParentFrame, public IMainWindowMessages {
 public:
  CMainFrame(wxDocManager* manager, bool familyMode);
  ~CMainFrame() override;
  // The main frame of the process; null before it is made and after it is gone.
  static CMainFrame* Instance();

  // --- IMainWindowMessages (any thread) ------------------------------------------------------------
  void Post(uint32_t message, int64_t wParam, int64_t lParam) override;
  void PostMessageBox(const std::string& text) override;
  // Handles one message now (the user-interface thread; tests).
  void HandleMessage(uint32_t message, int64_t wParam, int64_t lParam);

  // --- operations -------------------------------------------------------------------------------------
  // After the window is shown: the plug-ins of the program's folder and their menu entries.
  void SetupAfterStart();
  bool HasOpenPlugIn() const;
  bool OpenWithPlugIn();
  void UpdateFrameTitle();
  void UpdatePaneLayout();
  // The imported-files selector refilled: every file of the survey with everyFile (after a survey
  // was opened), else the files the cleaning area chosen holds (see ImportedFiles.h).
  void RefreshImportedFiles(bool everyFile = false);
  // The splitters' first sizes for a client area (options' "XSplit", "YSplitA", "YSplitB").
  void ApplyInitialSplits(int clientWidth, int clientHeight);
  // "ToolbarButtonSize" := size; every toolbar of the main frame and the pane frames rebuilt.
  void SetButtonSize(int32_t size);
  // Runs a command as the menu would.
  void RunCommand(int id);
  // The help book's default topic (F1, "&Help Topics"); false when the book cannot be read.
  bool ShowHelp();
  // The help book: "Help/Melvo.hhp" of the shared data folder.
  static std::string HelpBook();
  bool IsCommandEnabled(int id);
  // The view properties dialog with the pages of the mask (2 grid, 4 3-D, 8 slice); 0x100 is
  // added while the zoom grid file is open, 0x200 while the point buffer holds points. An open
  // one is closed first. Null when the window could not be made.
  wxWindow* ShowViewProperties(int mask);
  wxWindow* ViewProperties() const { return m_viewProperties; }

  // --- parts (tests) ---------------------------------------------------------------------------------
  CMelvoDocument* Document() const;
  CMelvoStatusbar* StatusBar() const { return m_statusBar; }
  CViewPaneFrame* PaneFrame(int pane) const { return m_panes[pane]; }
  CMelvoSplitterWnd* OuterSplitter() const { return m_outer; }
  CMelvoSplitterWnd* LeftSplitter() const { return m_left; }
  CMelvoSplitterWnd* RightSplitter() const { return m_right; }
  CMelvoToolbarFrameWndImpl& Toolbars() { return *m_toolbars; }
  CMelvoToolBar* Toolbar(int id) const;
  CPlugInList& PlugIns() { return m_plugIns; }
  const CPaneLayout& Layout() const { return m_layout; }
  wxComboBox* AreaSelector() const { return m_areaSelector; }
  wxComboBox* ProfileSelector() const { return m_profileSelector; }
  wxMenu* ProfileMenu() const { return m_profileMenu; }
  wxTextCtrl* AutoMoveEdit() const { return m_autoMove; }
  // The side view and the 3-D view in their panes (null until the document stands).
  CSideViewPane* SideView() const;
  CView3DPane* View3D() const;
  CCheckComboBox* ImportedFiles() const { return m_importedFiles; }

 private:
  class CPlugInHostAdapter;

  void BuildMenuBar();
  void BuildBitmapMenu();
  void BuildClient();
  wxControl* MakeControl(int toolbarId, int commandId, CMelvoToolBar& bar);
  void AddPlugInMenus();
  void ReadPlacement();
  void WritePlacement();
  void SaveSplits();

  void OnMessageEvent(wxThreadEvent& event);
  void OnCommand(wxCommandEvent& event);
  void OnUpdateCommand(wxUpdateUIEvent& event);
  void OnCloseWindow(wxCloseEvent& event);
  void OnAutoMoveText(wxCommandEvent& event);
  void OnAreaSelected(wxCommandEvent& event);
  void OnImportedFileChosen(wxCommandEvent& event);
  void OnSurveyOpened(int64_t word);
  // The check marks of the imported-files selector's files, by line-file index.
  std::map<int32_t, bool> FileChecks() const;
  // "All" or "None": every file of the survey takes the mark, also the files not listed now.
  void MarkEveryFile(bool mark);
  // The marks into the document's line selection, which the cleaning readers consult.
  void ApplyFileMarks();
  void CalculateSurroundingPolygon();
  // Command 33330: the profile along the scroll line, shown in the profile dialog.
  void ShowHeightProfile();
  // The point, grid and cube import and export commands (33183, 33184, 33214, 33218, 33227, 33258,
  // 33312).
  void RunImportExportCommand(int id);
 public:
  // Command 33177 and the document's question about a missing database: the geodetic settings
  // sheet over the options' database path and the survey's reference level; a changed path or
  // level goes to the document.
  void RunGeodeticSettings();

 private:
  void OnRebuildProfiles();
  void OnProfileSelected();
  void SelectProfileCommand(int command);
  bool TryBefore(wxEvent& event) override;

  bool m_familyMode;
  bool m_closing = false;
  bool m_splitsApplied = false;
  wxRect m_normalRect;
  std::unique_ptr<wxAuiManager> m_aui;
  std::unique_ptr<CMelvoToolbarFrameWndImpl> m_toolbars;
  CMelvoSplitterWnd* m_outer = nullptr;
  CMelvoSplitterWnd* m_left = nullptr;
  CMelvoSplitterWnd* m_right = nullptr;
  std::array<CViewPaneFrame*, 4> m_panes{};
  CPlugInList m_plugIns;
  std::unique_ptr<CPlugInHostAdapter> m_plugInHost;
  wxComboBox* m_areaSelector = nullptr;
  wxComboBox* m_profileSelector = nullptr;
  CCheckComboBox* m_importedFiles = nullptr;
  wxTextCtrl* m_autoMove = nullptr;
  // The selectors' items and choices, kept while their toolbar is rebuilt.
  std::vector<std::string> m_savedAreaItems, m_savedProfileItems;
  int m_savedArea = 0, m_savedProfile = -1;
  // The imported-files selector's marks by line-file index: the marks of the files it does not
  // list now (all of them while its toolbar is rebuilt), the line file of each file item (item
  // 2 + i), and the survey the marks belong to.
  std::map<int32_t, bool> m_savedFileChecks;
  std::vector<int32_t> m_listedFiles;
  std::string m_marksSurvey;
  int m_savedFileSelection = -1;
  CPaneLayout m_layout;
  CMelvoStatusbar* m_statusBar = nullptr;
  std::unique_ptr<CBitmapMenu> m_bitmapMenu;
  std::unique_ptr<wxHtmlHelpController> m_help;
  wxWindowRef m_viewProperties;
  // The cleaning-profile menu ("&Cleaning profile") and its items: command -> profile name.
  wxMenu* m_profileMenu = nullptr;
  std::map<int, std::string> m_profileCommands;
};

}  // namespace Vyk
