#pragma once
// The side view's window: the toolkit's view over CMelvoSideView with the panel that shows it.
// The panel's mouse goes to the view (its trackers run in the panel), the side view's commands
// and their update events to its controller, the automatic-movement timer to the controller.

#include <wx/timer.h>

#include <memory>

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
};

}  // namespace Vyk::Controls
