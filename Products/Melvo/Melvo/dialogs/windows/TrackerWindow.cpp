/*
 * Connects a tracker to a toolkit window: it holds the mouse, feeds the tracker from a nested
 * capture loop and shows its rubber figure over a picture of the window. ShowFigure draws on a
 * copy of the kept picture and hands that copy to the shower given at construction; HideFigure
 * hands over null, which brings the window's own picture back. RunEventLoop turns each loop event
 * into a tracker event before the tracker's handler sees it. The window is held as a plain
 * pointer, so it must outlive this object.
 */
#include "TrackerWindow.h"

#include <wx/dcclient.h>

#include "BaseViewWindow.h"
#include "ControlBitmap.h"
#include "MouseCaptureLoop.h"

namespace Vyk::Controls {

using Canvas::CImage;

CWxTrackerWindow::CWxTrackerWindow(wxWindow* window, PictureSource picture, Shower show)
    : m_window(window), m_source(std::move(picture)), m_show(std::move(show)) {}

CWxTrackerWindow::CWxTrackerWindow(CBaseViewPanel* panel)
    : CWxTrackerWindow(
          panel, [panel] { return panel->ComposedPicture(); },
          [panel](const CImage* image) { panel->ShowTemporary(image); }) {}

CWxTrackerWindow CWxTrackerWindow::ForWindow(wxWindow* window, PictureSource picture) {
  return CWxTrackerWindow(window, std::move(picture), [window](const CImage* image) {
    if (!image) {
      window->Refresh(false);
      // Refresh only marks the window as dirty; Update paints it at once, so the figure is gone
      // before the nested loop goes on.
      window->Update();
      return;
    }
    wxClientDC dc(window);
    const wxBitmap bitmap = OpaqueImageToBitmap(*image, wxRect(0, 0, image->Width(), image->Height()));
    if (dc.IsOk() && bitmap.IsOk()) dc.DrawBitmap(bitmap, 0, 0);
  });
}

void CWxTrackerWindow::CaptureMouse() {
  if (m_window && !m_window->HasCapture()) m_window->CaptureMouse();
}

void CWxTrackerWindow::ReleaseMouse() {
  // wxWidgets expects ReleaseMouse only from the window that has the capture, so a release after
  // the capture was lost does nothing here.
  if (m_window && m_window->HasCapture()) m_window->ReleaseMouse();
}

void CWxTrackerWindow::ShowFigure(const std::function<void(Canvas::CDrawContext&)>& draw) {
  // The picture is taken once per figure: what the window showed when the rubber figure began.
  if (!m_hasPicture) {
    m_picture = m_source ? m_source() : CImage();
    m_hasPicture = true;
  }
  // Drawing on a fresh copy keeps m_picture clean, so one figure does not pile up on the last.
  CImage shown = m_picture;
  DrawByDifference(shown, draw);
  if (m_show) m_show(&shown);
}

void CWxTrackerWindow::HideFigure() {
  if (m_hasPicture && m_show) m_show(nullptr);
  // Clearing the flag makes the next ShowFigure ask the source for a new picture.
  m_hasPicture = false;
  m_picture = CImage();
}

sTrackerEvent TrackerEventOf(const sCaptureEvent& event) {
  using From = sCaptureEvent::EKind;
  using To = sTrackerEvent::EKind;
  switch (event.kind) {
    case From::MouseMove: return sTrackerEvent::Move(event.x, event.y);
    // The toolkit reports the second press of a double click as the double click alone.
    case From::LeftDown:
    case From::LeftDoubleClick: return sTrackerEvent::LeftDown(event.x, event.y);
    case From::LeftUp: return sTrackerEvent::LeftUp(event.x, event.y);
    case From::RightDown: return sTrackerEvent::RightDown(event.x, event.y);
    case From::RightUp: return sTrackerEvent::RightUp(event.x, event.y);
    case From::KeyDown:
      return sTrackerEvent::Key(event.key == WXK_NUMPAD_ENTER ? sTrackerEvent::kKeyReturn : event.key);
    case From::CaptureLost: return sTrackerEvent::Of(To::CaptureLost);
    case From::Close: return sTrackerEvent::Of(To::Close);
    case From::LoopEnded: return sTrackerEvent::Of(To::Quit);
  }
  return sTrackerEvent::Mouse(To::Other, event.x, event.y);
}

void CWxTrackerWindow::RunEventLoop(const std::function<bool(sTrackerEvent&)>& handle) {
  RunMouseCaptureLoop(m_window, [&handle](sCaptureEvent& event) {
    sTrackerEvent tracked = TrackerEventOf(event);
    const bool goOn = handle(tracked);
    // The handler sees only the translated copy, so its dispatch choice must be copied back for
    // the loop to act on it.
    event.dispatch = tracked.dispatch;
    return goOn;
  });
}

}  // namespace Vyk::Controls
