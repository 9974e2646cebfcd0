#pragma once
// The side view's window: the toolkit's view over CMelvoSideView with the panel that shows it.
// The panel's mouse goes to the view (its trackers run in the panel), the side view's commands
// and their update events to its controller, the automatic-movement timer to the controller.

#include <wx/timer.h>

#include <memory>

#include <wx/menu.h>

#include <functional>

#include "BaseViewWindow.h"
#include "GraphView.h"
#include "SideView.h"
#include "TrackerWindow.h"

namespace Vyk::Controls {

class CMelvoSideWxView : public CWxBaseView {
 public:
  explicit CMelvoSideWxView(CMelvoSideView& view);
  ~CMelvoSideWxView() override;

  // Makes the panel in parent and wires its mouse; once.
  CBaseViewPanel* Create(wxWindow* parent);
  CMelvoSideView& SideView() { return m_side; }
  // A side view command's state, for the frames' update handlers; false when it is not one.
  bool UpdateCommand(int command, bool& enabled, bool& checked) const;
  // Runs a side view command; false when it is not one.
  bool RunCommand(int command);
  void OnUpdate(wxView* sender, wxObject* hint) override;
  // Message 2672 from a tool bar's drop-down arrow: the point colour menu (33085, the current
  // mode checked) or the quick colour menu (33102 to 33104), 2 pixels right of and 4 below the
  // button's lower-left screen corner. False for other buttons.
  bool DropDown(int command, const wxPoint& screenCorner);
  // How a pop-up menu is tracked at a client point of the panel: the chosen item's id, wxID_NONE
  // for none. The panel's pop-up menu unless a tracker is given (tests).
  using MenuTracker = std::function<int(wxMenu& menu, const wxPoint& at)>;
  void SetMenuTracker(MenuTracker tracker) { m_trackMenu = std::move(tracker); }
  // The point colour menu's item ids: the first for mode 0.
  static constexpr int kPointModeFirstId = 1100;

  // The controller's timer requests.
  void StartTimer(int milliseconds);
  void StopTimer();
  bool TimerRunning() const { return m_timer.IsRunning(); }

 private:
  void OnMouse(wxMouseEvent& event);
  void OnTimer(wxTimerEvent& event);
  void OnMenu(wxCommandEvent& event);

  CMelvoSideView& m_side;
  std::unique_ptr<CWxTrackerWindow> m_trackerWindow;
  std::unique_ptr<CTrackerGraphTracking> m_tracking;
  wxTimer m_timer;
  MenuTracker m_trackMenu;
};

}  // namespace Vyk::Controls
