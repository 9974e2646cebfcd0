/*
 * Runs a mouse tool inside a wx window. RunRangeTool and RunZoomBox let the tool begin, pass its
 * Handle to RunToolEventLoop, which turns capture events into tool events until the tool answers
 * false, and then take the result from Finish. CWxToolWindow gives the tool its mouse capture and
 * its drawing: the view's picture and the tool's figure are composed in a bitmap and reach the
 * screen in one copy, so the half-drawn state is not seen.
 */
#include "ToolDriver.h"

#include <wx/dcclient.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "MouseCaptureLoop.h"

namespace Vyk::Views {

using DisplayManagers::sDevicePoint;
using DisplayManagers::sDeviceRect;
using DisplayManagers::sTextSize;
using DisplayManagers::sToolEvent;
using DisplayManagers::sToolPen;

namespace {

// Puts the corners in order, since a box dragged up or to the left has its right below its left:
// left 50 and right 20 become x 20 and width 30.
wxRect Normalised(const sDeviceRect& box) {
  const int left = std::min(box.left, box.right), right = std::max(box.left, box.right);
  const int top = std::min(box.top, box.bottom), bottom = std::max(box.top, box.bottom);
  return wxRect(left, top, right - left, bottom - top);
}

// GDI's pen styles: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot.
wxPenStyle PenStyle(int32_t dashStyle) {
  switch (dashStyle) {
    case 1: return wxPENSTYLE_LONG_DASH;
    case 2: return wxPENSTYLE_DOT;
    case 3:
    case 4: return wxPENSTYLE_DOT_DASH;
    default: return wxPENSTYLE_SOLID;
  }
}

}  // namespace

wxColour ToolTokenColour(const std::string& token) {
  if (token == "CHRED") return wxColour(241, 84, 105);
  if (token == "CHBLK") return wxColour(7, 7, 7);
  return *wxBLACK;
}

// The device context is held by reference and must outlive the painter.
CWxToolPainter::CWxToolPainter(wxDC& dc, ColourResolver resolve) : m_dc(dc), m_resolve(std::move(resolve)) {}

sTextSize CWxToolPainter::MeasureText(const std::string& text) {
  const wxSize size = m_dc.GetTextExtent(wxString::FromUTF8(text));
  return {size.x, size.y};
}

void CWxToolPainter::UsePen(const sToolPen& pen) {
  // A width is rounded and then held at one pixel or more: 0.4 rounds to 0 and is drawn as 1,
  // while 2.5 is drawn as 3.
  const int width = std::max(1, static_cast<int>(std::lround(pen.width)));
  m_dc.SetPen(wxPen(m_resolve(pen.colour), width, PenStyle(pen.dashStyle)));
  m_dc.SetBrush(*wxTRANSPARENT_BRUSH);
  // A plain wxDC has no graphics context and answers null, so the antialias choice takes effect on
  // a context such as the wxGCDC made in ShowOverPicture.
  if (wxGraphicsContext* gc = m_dc.GetGraphicsContext())
    gc->SetAntialiasMode(pen.antialiased ? wxANTIALIAS_DEFAULT : wxANTIALIAS_NONE);
}

void CWxToolPainter::DrawLine(const sToolPen& pen, sDevicePoint from, sDevicePoint to) {
  UsePen(pen);
  m_dc.DrawLine(from.x, from.y, to.x, to.y);
}

void CWxToolPainter::DrawEllipse(const sToolPen& pen, const sDeviceRect& box) {
  UsePen(pen);
  m_dc.DrawEllipse(Normalised(box));
}

void CWxToolPainter::DrawRectangle(const sToolPen& pen, const sDeviceRect& box) {
  UsePen(pen);
  m_dc.DrawRectangle(Normalised(box));
}

void CWxToolPainter::DrawText(const std::string& text, const sDeviceRect& box, const std::string& colour) {
  const wxString label = wxString::FromUTF8(text);
  const wxRect rect = Normalised(box);
  const wxSize size = m_dc.GetTextExtent(label);
  m_dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  m_dc.SetTextForeground(m_resolve(colour));
  // Half the spare room goes before the text: 40 pixels of text in a box 100 wide at x 10 start at
  // x 40. A text larger than its box gets a negative offset and sticks out on both sides.
  m_dc.DrawText(label, rect.x + (rect.width - size.x) / 2, rect.y + (rect.height - size.y) / 2);
}

CWxToolWindow::CWxToolWindow(wxWindow* window, Presenter present, CWxToolPainter::ColourResolver resolve)
    : m_window(window), m_present(std::move(present)), m_resolve(std::move(resolve)) {}

void CWxToolWindow::CaptureMouse() {
  // wxWidgets stacks captures and expects a release for each, so a window that already holds the
  // mouse does not capture it again.
  if (!m_window->HasCapture()) m_window->CaptureMouse();
}

void CWxToolWindow::ReleaseMouse() {
  // The system may have taken the capture away already, and releasing a mouse that is not held is
  // an error in wxWidgets.
  if (m_window->HasCapture()) m_window->ReleaseMouse();
}

void CWxToolWindow::RestorePicture() {
  wxClientDC dc(m_window);
  if (!dc.IsOk() || !m_present) return;
  m_present(dc);
}

void CWxToolWindow::ShowOverPicture(const std::function<void(DisplayManagers::IToolPainter&)>& paint) {
  const wxSize size = m_window->GetClientSize();
  if (size.x <= 0 || size.y <= 0) return;
  wxClientDC window(m_window);
  if (!window.IsOk()) return;
  wxBitmap copy(size);
  {
    // The inner block ends the memory context before DrawBitmap below, because a bitmap should not
    // be drawn while it is still selected into one.
    wxMemoryDC memory(copy);
    if (m_present) m_present(memory);
    wxGCDC smooth(memory);
    smooth.SetFont(m_window->GetFont());
    CWxToolPainter painter(smooth, m_resolve);
    paint(painter);
  }
  window.DrawBitmap(copy, 0, 0);
}

void RunToolEventLoop(wxWindow* window, const std::function<bool(const sToolEvent&)>& handle) {
  using EKind = Controls::sCaptureEvent::EKind;
  Controls::RunMouseCaptureLoop(window, [&handle](Controls::sCaptureEvent& event) {
    auto mouse = [&event](sToolEvent::EKind kind) {
      sToolEvent e;
      e.kind = kind;
      e.point = {event.x, event.y};
      return e;
    };
    switch (event.kind) {
      case EKind::MouseMove: return handle(mouse(sToolEvent::EKind::MouseMove));
      case EKind::LeftDown: return handle(mouse(sToolEvent::EKind::LeftDown));
      case EKind::LeftUp: return handle(mouse(sToolEvent::EKind::LeftUp));
      case EKind::LeftDoubleClick: return handle(mouse(sToolEvent::EKind::LeftDoubleClick));
      case EKind::RightUp: return handle(mouse(sToolEvent::EKind::RightUp));
      case EKind::KeyDown:
        // Escape is the tools' own; other keys go on to the window.
        if (event.key != WXK_ESCAPE) return true;
        event.dispatch = false;
        return handle(sToolEvent::Escape());
      case EKind::CaptureLost: return handle(sToolEvent::Escape());
      case EKind::Close: return handle(sToolEvent::Close());
      case EKind::RightDown:
      case EKind::LoopEnded: return true;
    }
    return true;
  });
}

bool RunRangeTool(DisplayManagers::CRangeTool& tool, CWxToolWindow& window, int x, int y) {
  // When Begin refuses, neither the loop nor Finish runs; the answer is then true here, but false
  // in RunZoomBox.
  if (!tool.Begin(x, y)) return true;
  RunToolEventLoop(window.GetWindow(), [&tool](const sToolEvent& event) { return tool.Handle(event); });
  return tool.Finish();
}

bool RunZoomBox(DisplayManagers::CZoomBoxTool& tool, CWxToolWindow& window, int x, int y) {
  if (!tool.Begin(x, y)) return false;
  RunToolEventLoop(window.GetWindow(), [&tool](const sToolEvent& event) { return tool.Handle(event); });
  return tool.Finish();
}

}  // namespace Vyk::Views
