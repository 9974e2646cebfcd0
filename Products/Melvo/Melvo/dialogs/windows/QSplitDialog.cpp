/*
 * Ties a split dialog to the settings object that keeps its layout. RestoreLayout and SaveLayout
 * wrap the dialog in a short-lived adapter, through which the settings see it as a plain rectangle
 * in screen coordinates, and hand over the bar's model when there is a bar. Extra commands collect
 * in a list, from which a popup menu is built at each context-menu event.
 */
#include "QSplitDialog.h"

#include <wx/display.h>
#include <wx/menu.h>

#include "MelvoStrings.h"
#include "ShortcutBarCtrl.h"

namespace Vyk::Dialogs {

RECT CWxDialogLayoutWindow::GetWindowRect() const {
  const wxRect r = m_window->GetScreenRect();
  // Right and bottom lie just past the window: x 100 with width 300 gives right 400.
  return {r.x, r.y, r.x + r.width, r.y + r.height};
}

bool CWxDialogLayoutWindow::IsMinimisedOrMaximised() const {
  return m_window->IsIconized() || m_window->IsMaximized();
}

bool CWxDialogLayoutWindow::HasSizingBorder() const { return m_window->HasFlag(wxRESIZE_BORDER); }

bool CWxDialogLayoutWindow::IsOnAMonitor(POINT point) const {
  return wxDisplay::GetFromPoint(wxPoint(point.x, point.y)) != wxNOT_FOUND;
}

RECT CWxDialogLayoutWindow::PrimaryScreen() const {
  const wxRect r = wxDisplay(0u).GetGeometry();
  return {r.x, r.y, r.x + r.width, r.y + r.height};
}

void CWxDialogLayoutWindow::MoveWindow(const RECT& rect) {
  // wxWidgets takes -1 as "leave unchanged"; the flag makes a stored left or top of -1 a real
  // position.
  m_window->SetSize(rect.left, rect.top, rect.Width(), rect.Height(), wxSIZE_ALLOW_MINUS_ONE);
}

CQSplitDialog::CQSplitDialog(wxWindow* parent, wxWindowID id, const wxString& title, int dialogId, int product,
                             int area, const std::string& parentKey, const wxPoint& pos, const wxSize& size,
                             long style)
    : CSplitDialog(parent, id, title, pos, size, style),
      m_settings(std::make_unique<CDialogSettings>(dialogId, product, area, parentKey)) {
  Bind(wxEVT_CONTEXT_MENU, &CQSplitDialog::OnContextMenu, this);
}

CQSplitDialog::~CQSplitDialog() = default;

void CQSplitDialog::RestoreLayout(CShortcutBarCtrl* bar, std::string_view extraKey) {
  CWxDialogLayoutWindow window(this);
  m_settings->RestoreWindow(window, bar ? &bar->Bar() : nullptr, extraKey);
  if (bar) bar->Refresh();
}

void CQSplitDialog::SaveLayout(const CShortcutBarCtrl* bar, std::string_view extraKey) {
  CWxDialogLayoutWindow window(this);
  m_settings->SaveWindow(&window, bar ? &bar->Bar() : nullptr, extraKey);
}

void CQSplitDialog::AddSystemMenuCommand(int stringId, int commandId) {
  const std::string& text = GetMelvoString(stringId);
  if (text.empty()) return;
  m_menuCommands.emplace_back(text, commandId);
}

void CQSplitDialog::SetPaneFromSettings(const sPaneSettings& pane, wxWindow* window) {
  // The window becomes the node's first child, at least 100 x 100. A stored width or height of 0
  // keeps its present size.
  SetPaneWindow(pane.node, window, 1, 100, 100, pane.width, pane.height);
}

void CQSplitDialog::OnContextMenu(wxContextMenuEvent& event) {
  if (m_menuCommands.empty()) {
    event.Skip();
    return;
  }
  wxMenu menu;
  for (const auto& [text, command] : m_menuCommands) {
    if (menu.GetMenuItemCount() > 0) menu.AppendSeparator();
    menu.Append(command, wxString::FromUTF8(text));
  }
  // PopupMenu returns only after the menu has closed, so the menu can live on the stack.
  PopupMenu(&menu);
}

}  // namespace Vyk::Dialogs
