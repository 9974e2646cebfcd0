/*
 * Puts the side view on screen: mouse events of the panel go to CMelvoSideView, while commands and
 * timer ticks go to its controller. Create has to run before trackers or drop-down menus can work,
 * since it makes the panel and lends the view a tracking object, which the destructor takes back.
 * One command list decides what RunCommand and UpdateCommand accept; for other ids they return
 * false and leave the event to someone else.
 */
#include "SideViewWindow.h"

#include "QuickColourMenu.h"

namespace Vyk::Controls {

namespace {
// A command missing from this list is neither run nor given a state by this window, even if the
// controller knows it.
bool IsSideCommand(int command) {
  using namespace SideViewCommand;
  for (int c : {kZoomIn, kZoomOut, kBigDots, kPan, kZoomWindow, kDisablePolygon, kDisableWindow, kEnablePolygon,
                kEnableWindow, kZoomExtents, kAutoForward, kAutoBackward, kStop, kMoveToFront, kStepForward,
                kStepBackward, kMoveToBack, kGridLines, kColourToggle, kSolidColour, kGradient, kByFile, kLock, kAddSpot,
                kPointColour, kGridColour, kBackColour, kProperties, kExtendedInformation})
    if (c == command) return true;
  return false;
}
}  // namespace

CMelvoSideWxView::CMelvoSideWxView(CMelvoSideView& view) : CWxBaseView(view), m_side(view), m_timer(this) {
  Bind(wxEVT_TIMER, &CMelvoSideWxView::OnTimer, this);
  Bind(wxEVT_MENU, &CMelvoSideWxView::OnMenu, this);
}

CMelvoSideWxView::~CMelvoSideWxView() {
  m_timer.Stop();
  // The view is only referenced here and may live on, so it must drop its pointer before
  // m_tracking is destroyed.
  m_side.SetTracking(nullptr);
}

CBaseViewPanel* CMelvoSideWxView::Create(wxWindow* parent) {
  // A second call returns the same panel; binding the mouse again would deliver each event twice.
  if (GetPanel()) return GetPanel();
  CBaseViewPanel* panel = CreatePanel(parent);
  m_trackerWindow = std::make_unique<CWxTrackerWindow>(panel);
  m_tracking = std::make_unique<CTrackerGraphTracking>(m_trackerWindow.get());
  m_side.SetTracking(m_tracking.get());
  for (auto type : {wxEVT_LEFT_DOWN, wxEVT_MOTION, wxEVT_LEFT_UP, wxEVT_RIGHT_UP, wxEVT_MOUSEWHEEL})
    panel->Bind(type, &CMelvoSideWxView::OnMouse, this);
  return panel;
}

void CMelvoSideWxView::OnMouse(wxMouseEvent& event) {
  const int x = event.GetX(), y = event.GetY();
  const wxEventType type = event.GetEventType();
  if (type == wxEVT_LEFT_DOWN)
    m_side.OnLButtonDown(x, y);
  else if (type == wxEVT_MOTION)
    m_side.OnMouseMove(x, y);
  else if (type == wxEVT_LEFT_UP)
    m_side.OnLButtonUp(x, y);
  else if (type == wxEVT_RIGHT_UP)
    m_side.OnRButtonUp(x, y);
  else if (type == wxEVT_MOUSEWHEEL)
    m_side.OnMouseWheel(event.GetWheelRotation() > 0);
  // Skipped in every case, so the toolkit's default handling, such as taking the focus on a click,
  // still follows.
  event.Skip();
}

void CMelvoSideWxView::OnTimer(wxTimerEvent&) { m_side.Controller().OnTimer(CSideViewController::kAutoMoveTimer); }

// Without the one-shot flag the timer repeats until StopTimer.
void CMelvoSideWxView::StartTimer(int milliseconds) { m_timer.Start(milliseconds); }
void CMelvoSideWxView::StopTimer() { m_timer.Stop(); }

void CMelvoSideWxView::OnMenu(wxCommandEvent& event) {
  if (!RunCommand(event.GetId())) event.Skip();
}

bool CMelvoSideWxView::RunCommand(int command) {
  if (!IsSideCommand(command)) return false;
  m_side.Controller().Execute(command);
  return true;
}

bool CMelvoSideWxView::UpdateCommand(int command, bool& enabled, bool& checked) const {
  if (!IsSideCommand(command)) return false;
  const auto state = m_side.Controller().StateOf(command);
  enabled = state.enabled;
  checked = state.checked;
  return true;
}

void CMelvoSideWxView::OnUpdate(wxView* sender, wxObject* hint) {
  // A null hint fails the cast as well, so an update without a hint is dropped.
  if (dynamic_cast<CWxUpdateHint*>(hint)) CWxBaseView::OnUpdate(sender, hint);
}

bool CMelvoSideWxView::DropDown(int command, const wxPoint& screenCorner) {
  CBaseViewPanel* panel = GetPanel();
  if (!panel) return false;
  const wxPoint at = panel->ScreenToClient(screenCorner + wxPoint(2, 4));
  const auto track = [this, panel, &at](wxMenu& menu) {
    return m_trackMenu ? m_trackMenu(menu, at) : panel->GetPopupMenuSelectionFromUser(menu, at);
  };
  CSideViewController& controller = m_side.Controller();
  if (command == SideViewCommand::kColourToggle) {
    wxMenu menu;
    const std::vector<std::string> items = controller.PointColourMenuItems();
    for (size_t i = 0; i < items.size(); ++i)
      menu.AppendCheckItem(kPointModeFirstId + static_cast<int>(i), wxString::FromUTF8(items[i]));
    const int current = controller.PointColourMode();
    if (wxMenuItem* item = menu.FindItem(kPointModeFirstId + current)) item->Check(true);
    const int chosen = track(menu);
    // The check rejects wxID_NONE, which is negative. With 5 items the ids 1100 to 1104 pass, and
    // 1102 sets mode 2.
    if (chosen >= kPointModeFirstId && chosen < kPointModeFirstId + static_cast<int>(items.size()))
      controller.SetPointColourMode(chosen - kPointModeFirstId);
    return true;
  }
  // Only a command that has an option colour yields a value, which tells the colour buttons from
  // the rest. A menu closed without a choice still counts as handled.
  if (const std::optional<uint32_t> current = controller.OptionColour(command)) {
    Views::CQuickColourMenu menu;
    const int chosen = track(menu.Menu());
    if (const auto colour = menu.Choice(panel, chosen, *current)) controller.SetOptionColour(command, *colour);
    return true;
  }
  return false;
}

}  // namespace Vyk::Controls
