#include "ToolDriver.h"

#include <wx/dcclient.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace Vyk::Views {

using DisplayManagers::sDevicePoint;
using DisplayManagers::sDeviceRect;
using DisplayManagers::sTextSize;
using DisplayManagers::sToolEvent;
using DisplayManagers::sToolPen;

namespace {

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

CWxToolPainter::CWxToolPainter(wxDC& dc, ColourResolver resolve) : m_dc(dc), m_resolve(std::move(resolve)) {}

sTextSize CWxToolPainter::MeasureText(const std::string& text) {
  const wxSize size = m_dc.GetTextExtent(wxString::FromUTF8(text));
  return {size.x, size.y};
}

void CWxToolPainter::UsePen(const sToolPen& pen) {
  const int width = std::max(1, static_cast<int>(std::lround(pen.width)));
  m_dc.SetPen(wxPen(m_resolve(pen.colour), width, PenStyle(pen.dashStyle)));
  m_dc.SetBrush(*wxTRANSPARENT_BRUSH);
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
  m_dc.DrawText(label, rect.x + (rect.width - size.x) / 2, rect.y + (rect.height - size.y) / 2);
}

CWxToolWindow::CWxToolWindow(wxWindow* window, Presenter present, CWxToolPainter::ColourResolver resolve)
    : m_window(window), m_present(std::move(present)), m_resolve(std::move(resolve)) {}

void CWxToolWindow::CaptureMouse() {
  if (!m_window->HasCapture()) m_window->CaptureMouse();
}

void CWxToolWindow::ReleaseMouse() {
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
  wxGUIEventLoop loop;
  bool ended = false;
  auto feed = [&](const sToolEvent& event) {
    if (ended) return;
    if (!handle(event)) {
      ended = true;
      if (loop.IsRunning()) loop.Exit();
    }
  };
  auto mouse = [&](sToolEvent::EKind kind) {
    return [&feed, kind](wxMouseEvent& event) {
      event.Skip();
      sToolEvent e;
      e.kind = kind;
      e.point = {event.GetX(), event.GetY()};
      feed(e);
    };
  };
  auto onMove = mouse(sToolEvent::EKind::MouseMove);
  auto onLeftDown = mouse(sToolEvent::EKind::LeftDown);
  auto onLeftUp = mouse(sToolEvent::EKind::LeftUp);
  auto onDoubleClick = mouse(sToolEvent::EKind::LeftDoubleClick);
  auto onRightUp = mouse(sToolEvent::EKind::RightUp);
  auto onCaptureLost = [&](wxMouseCaptureLostEvent&) { feed(sToolEvent::Escape()); };
  auto onKey = [&](wxKeyEvent& event) {
    if (event.GetKeyCode() != WXK_ESCAPE) {
      event.Skip();
      return;
    }
    feed(sToolEvent::Escape());
  };
  auto onClose = [&](wxCloseEvent& event) {
    event.Skip();
    feed(sToolEvent::Close());
  };

  wxWindow* top = wxGetTopLevelParent(window);
  window->Bind(wxEVT_MOTION, onMove);
  window->Bind(wxEVT_LEFT_DOWN, onLeftDown);
  window->Bind(wxEVT_LEFT_UP, onLeftUp);
  window->Bind(wxEVT_LEFT_DCLICK, onDoubleClick);
  window->Bind(wxEVT_RIGHT_UP, onRightUp);
  window->Bind(wxEVT_MOUSE_CAPTURE_LOST, onCaptureLost);
  window->Bind(wxEVT_KEY_DOWN, onKey);
  top->Bind(wxEVT_CHAR_HOOK, onKey);
  top->Bind(wxEVT_CLOSE_WINDOW, onClose);

  if (!ended) loop.Run();

  window->Unbind(wxEVT_MOTION, onMove);
  window->Unbind(wxEVT_LEFT_DOWN, onLeftDown);
  window->Unbind(wxEVT_LEFT_UP, onLeftUp);
  window->Unbind(wxEVT_LEFT_DCLICK, onDoubleClick);
  window->Unbind(wxEVT_RIGHT_UP, onRightUp);
  window->Unbind(wxEVT_MOUSE_CAPTURE_LOST, onCaptureLost);
  window->Unbind(wxEVT_KEY_DOWN, onKey);
  top->Unbind(wxEVT_CHAR_HOOK, onKey);
  top->Unbind(wxEVT_CLOSE_WINDOW, onClose);
}

bool RunRangeTool(DisplayManagers::CRangeTool& tool, CWxToolWindow& window, int x, int y) {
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
