/*
 * Offers menu commands that reach a pane's frame to the document's views, and builds the frame
 * that belongs to each pane number. TryBefore sees an event ahead of the frame's own handlers and
 * hands it to RouteCommand; what no view takes continues in the base class.
 */
#include "ViewPaneFrame.h"

#include <wx/docview.h>

#include "GridPanes.h"
#include "MainFrame.h"
#include "MelvoDocument.h"
#include "SideViewPane.h"
#include "View3DPane.h"

namespace Vyk {

CViewPaneFrame::CViewPaneFrame(wxWindow* parent, int pane, const std::string& caption, IMainWindowMessages& messages)
    : CMelvoFrameWnd(parent, pane, caption, messages) {}

void CViewPaneFrame::KeepBackground(wxWindow& window) {
  window.SetBackgroundStyle(wxBG_STYLE_PAINT);
  // The handler does not skip the event, so wx counts it as handled and runs no default erase.
  window.Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
}

bool CViewPaneFrame::TryBefore(wxEvent& event) {
  if (event.GetEventType() == wxEVT_MENU && RouteCommand(event)) return true;
  return CMelvoFrameWnd::TryBefore(event);
}

bool CViewPaneFrame::RouteCommand(wxEvent& event) {
  CMainFrame* main = CMainFrame::Instance();
  CMelvoDocument* document = main ? main->Document() : nullptr;
  if (!document) return false;
  wxView* own = nullptr;
  // ProcessEventLocally keeps the event from climbing to parent windows or the application, so an
  // untaken command comes back here and the next view gets its turn.
  for (wxList::compatibility_iterator node = document->GetViews().GetFirst(); node; node = node->GetNext()) {
    auto* view = static_cast<wxView*>(node->GetData());
    if (IsOwnView(*view)) {
      own = view;
      continue;
    }
    if (view->ProcessEventLocally(event)) return true;
  }
  return own && own->ProcessEventLocally(event);
}

CViewPaneFrame* MakePaneFrame(wxWindow* parent, int pane, const std::string& caption, IMainWindowMessages& messages,
                              int32_t buttonSize) {
  switch (pane) {
    case CGridOverviewFrame::kPane:
      return new CGridOverviewFrame(parent, caption, messages, buttonSize);
    case CZoomGridFrame::kPane:
      return new CZoomGridFrame(parent, caption, messages, buttonSize);
    case CMelvo3DFrame::kPane:
      return new CMelvo3DFrame(parent, caption, messages, buttonSize);
    case CMelvoSideFrame::kPane:
      return new CMelvoSideFrame(parent, caption, messages, buttonSize);
    default:
      return nullptr;
  }
}

}  // namespace Vyk
