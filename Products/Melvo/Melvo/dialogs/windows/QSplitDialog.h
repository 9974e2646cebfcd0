#pragma once
// A split dialog that remembers its layout (window rectangle, pane sizes, shortcut bar) per user
// through its CDialogSettings, and takes extra commands into its window menu.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DialogSettings.h"
#include "SplitDialog.h"

namespace Vyk::Dialogs {

class CShortcutBarCtrl;

// The dialog window as the layout settings see it: screen rectangles, monitors through wxDisplay.
class CWxDialogLayoutWindow : public IDialogLayoutWindow {
 public:
  explicit CWxDialogLayoutWindow(wxTopLevelWindow* window) : m_window(window) {}
  RECT GetWindowRect() const override;
  bool IsMinimisedOrMaximised() const override;
  bool HasSizingBorder() const override;
  bool IsOnAMonitor(POINT point) const override;
  RECT PrimaryScreen() const override;
  void MoveWindow(const RECT& rect) override;

 private:
  wxTopLevelWindow* m_window;
};

class CQSplitDialog : public CSplitDialog {
 public:
  // parentKey: the key name of the dialog this one belongs to (empty: none).
  CQSplitDialog(wxWindow* parent, wxWindowID id, const wxString& title, int dialogId, int product, int area,
                const std::string& parentKey = {}, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  ~CQSplitDialog() override;

  CDialogSettings& Settings() { return *m_settings; }
  // Puts the window where it was and the bar (may be null) as it was; call when the dialog opens.
  void RestoreLayout(CShortcutBarCtrl* bar, std::string_view extraKey = {});
  // Keeps the window, panes and bar; call when the dialog closes.
  void SaveLayout(const CShortcutBarCtrl* bar, std::string_view extraKey = {});

  // Appends a separator and the string as a command to the window menu (a context menu of the
  // dialog here: the window manager's menu cannot be extended); nothing for an empty string.
  void AddSystemMenuCommand(int stringId, int commandId);
  const std::vector<std::pair<std::string, int>>& SystemMenuCommands() const { return m_menuCommands; }
  // The window of the stored pane's node, sized as stored.
  void SetPaneFromSettings(const sPaneSettings& pane, wxWindow* window);

 private:
  void OnContextMenu(wxContextMenuEvent& event);

  std::unique_ptr<CDialogSettings> m_settings;
  std::vector<std::pair<std::string, int>> m_menuCommands;
};

}  // namespace Vyk::Dialogs
