#pragma once
// A tracker's window in the toolkit: the mouse captured, the tracker fed from the nested event
// loop of RunMouseCaptureLoop, and its rubber figure shown over the window's picture.

#include <wx/window.h>

#include <functional>

#include "Image.h"
#include "Trackers.h"

namespace Vyk::Controls {

class CBaseViewPanel;

class CWxTrackerWindow : public ITrackerWindow {
 public:
  // The window's picture as it shows it now.
  using PictureSource = std::function<Canvas::CImage()>;
  // Shows an image in the window, or (null) the window's own picture again.
  using Shower = std::function<void(const Canvas::CImage*)>;

  CWxTrackerWindow(wxWindow* window, PictureSource picture, Shower show);
  // Over a view's panel: its composed picture, figures shown as its temporary picture.
  explicit CWxTrackerWindow(CBaseViewPanel* panel);
  // Over any window whose picture the caller gives: figures drawn through a client device
  // context, the window repainted when the figure goes.
  static CWxTrackerWindow ForWindow(wxWindow* window, PictureSource picture);

  void CaptureMouse() override;
  void ReleaseMouse() override;
  void ShowFigure(const std::function<void(Canvas::CDrawContext&)>& draw) override;
  void HideFigure() override;
  void RunEventLoop(const std::function<bool(sTrackerEvent&)>& handle) override;

  wxWindow* GetWindow() const { return m_window; }

 private:
  wxWindow* m_window;
  PictureSource m_source;
  Shower m_show;
  Canvas::CImage m_picture;
  bool m_hasPicture = false;
};

// The tracker event of a loop event; the toolkit's key codes become the trackers' (Enter on the
// keypad is Enter), a double click is the press it is.
sTrackerEvent TrackerEventOf(const struct sCaptureEvent& event);

}  // namespace Vyk::Controls
