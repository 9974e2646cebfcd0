/*
 * Connects the two grid windows with the document through three parts. The host lets the windows
 * reach the document, options and main frame; a CGridPaneView per pane, attached to the document,
 * carries hints and commands the other way; the frames build the windows with their tool bars. A
 * window and its pane view find each other only through the weak references in Window(), so either
 * may disappear first. AttachGridPanes has to be called for a document before its hints can reach
 * the windows.
 */
#include "GridPanes.h"

#include <wx/docview.h>
#include <wx/weakref.h>

#include "FrameEvents.h"
#include "FrameMessages.h"
#include "GridViewWindows.h"
#include "MainFrame.h"
#include "MainMenu.h"
#include "MelvoDocument.h"
#include "MelvoFrameWnd.h"
#include "MelvoOptions.h"
#include "OptionPages.h"

namespace Vyk {

namespace {

using Views::CGridViewWindow;

// The document of the run as the grid views see it, found through the main window each time.
class CMainFrameGridHost : public Views::IGridViewHost {
 public:
  bool HasDocument() const override { return Doc() != nullptr; }
  bool IsGridOpen() const override {
    CMelvoDoc* doc = Doc();
    return doc && doc->ZoomGrid().IsOpen();
  }
  std::vector<DisplayManagers::CBaseManager*> Managers() override {
    CMelvoDoc* doc = Doc();
    if (!doc) return {};
    return doc->ManagerControl().Managers();
  }
  DisplayManagers::CGridManager* GridManager() override {
    CMelvoDoc* doc = Doc();
    return doc ? &doc->GridManager() : nullptr;
  }
  // The views keep the sink for their lifetime; the document behind it is found at each hint.
  IUpdateHints& Hints() override { return m_hints; }
  CMelvoOptions& Options() override { return CMelvoOptions::GetInstance(); }
  CMelvoDoc* Document() override { return Doc(); }
  void SetStatusText(const std::string& text) override {
    if (CMainFrame* frame = CMainFrame::Instance()) frame->SetStatusText(wxString::FromUTF8(text));
  }
  void PostMainMessage(uint32_t message, int64_t wParam, int64_t lParam) override {
    if (CMainFrame* frame = CMainFrame::Instance()) frame->Post(message, wParam, lParam);
  }
  void SendToChildWindows(uint32_t message, int64_t wParam, int64_t lParam) override {
    if (CMainFrame* frame = CMainFrame::Instance()) SendToChildren(*frame, message, wParam, lParam);
  }
  void ShowViewProperties() override {
    if (CMainFrame* frame = CMainFrame::Instance()) frame->ShowViewProperties(OptionPages::CViewPropertiesModel::kGrid);
  }

 private:
  // Any link of the chain may be missing: without a main frame or a document the result is null,
  // and the callers above turn that into false, an empty list or null.
  static CMelvoDoc* Doc() {
    CMainFrame* frame = CMainFrame::Instance();
    CMelvoDocument* document = frame ? frame->Document() : nullptr;
    return document ? &document->Doc() : nullptr;
  }
  // The run's document's broadcast; hints with no document go nowhere.
  class CDocumentHints : public IUpdateHints {
   public:
    void SendHint(int hint) override {
      if (CMelvoDocument* document = Current()) document->SendHint(hint);
    }
    void SendHintObject(int hint, const CHintObject& object) override {
      if (CMelvoDocument* document = Current()) document->SendHintObject(hint, object);
    }

   private:
    // Looked up at every hint, so a window that keeps this sink does not hold on to a document
    // that has been closed.
    static CMelvoDocument* Current() {
      CMainFrame* frame = CMainFrame::Instance();
      return frame ? frame->Document() : nullptr;
    }
  } m_hints;
};

CMainFrameGridHost& Host() {
  // Made on first use and kept until the program ends, so the reference given to the windows stays
  // valid.
  static CMainFrameGridHost host;
  return host;
}

wxWeakRef<CGridViewWindow>& Window(int pane) {
  static wxWeakRef<CGridViewWindow> windows[2];
  // The mask keeps the index within the two entries: 0 is the overview and 1 the zoom grid. An
  // entry turns null when its window is destroyed, so callers test it each time.
  return windows[pane & 1];
}

// A view of the document for one of the windows: the document's hints and the commands routed
// to the document's views reach the window through it. The document deletes it.
class CGridPaneView : public wxView {
 public:
  explicit CGridPaneView(int pane) : m_pane(pane) { Bind(wxEVT_MENU, &CGridPaneView::OnMenu, this); }
  int Pane() const { return m_pane; }
  void OnDraw(wxDC*) override {}
  // The pane view has nothing to save and never holds up the closing of the document.
  bool OnClose(bool) override { return true; }
  void OnUpdate(wxView*, wxObject* hint) override {
    // Updates without a CHintWrapper, a null hint included, do not reach the window.
    auto* wrapper = dynamic_cast<CHintWrapper*>(hint);
    if (CGridViewWindow* window = Window(m_pane).get(); window && wrapper) window->OnHint(wrapper->hint, wrapper->object);
  }

 private:
  void OnMenu(wxCommandEvent& event) {
    // The window's checks work with command numbers, so the event's id is converted first.
    const int command = CommandOf(event.GetId());
    CGridViewWindow* window = Window(m_pane).get();
    // If the window is gone, does not know the command or does not run it, the event goes on to
    // other handlers.
    if (!window || !window->IsViewCommand(command) || !window->RunCommand(command)) event.Skip();
  }
  int m_pane;
};

}  // namespace

// --- the pane frames ---------------------------------------------------------------------------------------

CGridPaneFrame::CGridPaneFrame(wxWindow* parent, int pane, const std::string& caption, IMainWindowMessages& messages)
    : CViewPaneFrame(parent, pane, caption, messages) {}

void CGridPaneFrame::Install(const std::vector<int>& toolbars, int32_t buttonSize, CGridViewWindow* view) {
  CreateToolbars(toolbars, buttonSize);
  SetView(view);
  // Registered before the first update, so the pane view can already find the window when that
  // update runs.
  Window(Pane()) = view;
  m_activeView = view;
  view->InitialUpdate();
}

bool CGridPaneFrame::IsOwnView(const wxView& view) const {
  // A view of another kind fails the cast; one of the same kind must also belong to this pane, as
  // both panes share the class.
  const auto* pane = dynamic_cast<const CGridPaneView*>(&view);
  return pane && pane->Pane() == Pane();
}

const std::vector<int>& CGridOverviewFrame::ToolbarIds() {
  static const std::vector<int> ids{513, 514};
  return ids;
}

CGridOverviewFrame::CGridOverviewFrame(wxWindow* parent, const std::string& caption, IMainWindowMessages& messages,
                                       int32_t buttonSize)
    : CGridPaneFrame(parent, kPane, caption, messages) {
  Install(ToolbarIds(), buttonSize, new Views::CGridOverview(Body(), Host()));
}

// Null when the active view is missing or of another type.
Views::CGridOverview* CGridOverviewFrame::Overview() const { return dynamic_cast<Views::CGridOverview*>(ActiveView()); }

const std::vector<int>& CZoomGridFrame::ToolbarIds() {
  static const std::vector<int> ids{769, 771, 772, 773, 774, 775, 776};
  return ids;
}

CZoomGridFrame::CZoomGridFrame(wxWindow* parent, const std::string& caption, IMainWindowMessages& messages,
                               int32_t buttonSize)
    : CGridPaneFrame(parent, kPane, caption, messages) {
  auto* zoom = new Views::CZoomGridView(Body(), Host());
  // The tool bars' drop-down arrows (message 2672 to every child window).
  zoom->Bind(EVT_MELVO_MESSAGE, [zoom](wxThreadEvent& event) {
    const sWindowMessage message = MessageOf(event);
    // Messages for child windows are sent to each of them, so other kinds arrive here too and are
    // passed on.
    if (message.message != kMsgToolbarDropDown) return event.Skip();
    int x = 0, y = 0;
    UnpackScreenPoint(message.lParam, x, y);
    // False means that the button belongs to another window, so the event is left open.
    if (!zoom->DropDown(static_cast<int>(message.wParam), wxPoint(x, y))) event.Skip();
  });
  Install(ToolbarIds(), buttonSize, zoom);
}

Views::CZoomGridView* CZoomGridFrame::ZoomView() const { return dynamic_cast<Views::CZoomGridView*>(ActiveView()); }

void AttachGridPanes(CMelvoDocument& document) {
  for (wxList::compatibility_iterator node = document.GetViews().GetFirst(); node; node = node->GetNext())
    if (dynamic_cast<CGridPaneView*>(static_cast<wxView*>(node->GetData()))) return;
  for (int pane = 0; pane < 2; ++pane) {
    auto* view = new CGridPaneView(pane);
    // Adds the view to the document's list, which is where the loop above finds it on a later
    // call.
    view->SetDocument(&document);
  }
  // A size reported before the document existed went nowhere: the overview learns it now.
  if (auto* zoom = dynamic_cast<Views::CZoomGridView*>(Window(1).get())) zoom->AnnounceSize();
}

// Asks the overview first, then the zoom grid; the first window that knows the command sets its
// state. False means that neither does, so the caller has to look elsewhere.
bool UpdateGridPaneCommand(int command, wxUpdateUIEvent& event) {
  for (int pane = 0; pane < 2; ++pane) {
    CGridViewWindow* window = Window(pane).get();
    if (!window || !window->IsViewCommand(command)) continue;
    const Views::sCommandState state = window->CommandState(command);
    event.Enable(state.enabled);
    // Only items that can be checked are given a check state.
    if (event.IsCheckable()) event.Check(state.checked);
    return true;
  }
  return false;
}

}  // namespace Vyk
