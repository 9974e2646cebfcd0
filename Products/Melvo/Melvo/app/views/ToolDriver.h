#pragma once
// The window side of the range tool and the zoom box: the view's window captures the mouse,
// a nested event loop feeds the tool the window's mouse and key events until the tool ends,
// and what the tool draws goes over a copy of the view's picture.
//
// The tools themselves are plain classes in display/; this is all of them that knows wx.

#include <wx/dc.h>
#include <wx/window.h>

#include <functional>
#include <string>

#include "RangeTool.h"
#include "ToolHost.h"
#include "ZoomBoxTool.h"

namespace Vyk::Views {

// The colour of a chart colour token. Until the palette registry exists, the tools' two tokens
// have fixed day colours: "CHRED" red, "CHBLK" near black; any other token is black.
wxColour ToolTokenColour(const std::string& token);

// Paints on a device context (lines, hollow ellipses and rectangles, centred texts).
class CWxToolPainter : public DisplayManagers::IToolPainter {
 public:
  using ColourResolver = std::function<wxColour(const std::string&)>;
  CWxToolPainter(wxDC& dc, ColourResolver resolve);

  DisplayManagers::sTextSize MeasureText(const std::string& text) override;
  void DrawLine(const DisplayManagers::sToolPen& pen, DisplayManagers::sDevicePoint from,
                DisplayManagers::sDevicePoint to) override;
  void DrawEllipse(const DisplayManagers::sToolPen& pen, const DisplayManagers::sDeviceRect& box) override;
  void DrawRectangle(const DisplayManagers::sToolPen& pen, const DisplayManagers::sDeviceRect& box) override;
  void DrawText(const std::string& text, const DisplayManagers::sDeviceRect& box, const std::string& colour) override;

 private:
  void UsePen(const DisplayManagers::sToolPen& pen);
  wxDC& m_dc;
  ColourResolver m_resolve;
};

// A view's window as the tools see it. present draws the view's composed picture into a device
// context (whatever the view shows; CCanvasToolWindow of display/ is the same over a viewport's
// canvas, without a window system).
class CWxToolWindow : public DisplayManagers::IToolWindow {
 public:
  using Presenter = std::function<void(wxDC&)>;
  CWxToolWindow(wxWindow* window, Presenter present, CWxToolPainter::ColourResolver resolve = ToolTokenColour);

  void CaptureMouse() override;
  void ReleaseMouse() override;
  void RestorePicture() override;
  void ShowOverPicture(const std::function<void(DisplayManagers::IToolPainter&)>& paint) override;

  wxWindow* GetWindow() const { return m_window; }

 private:
  wxWindow* m_window;
  Presenter m_present;
  CWxToolPainter::ColourResolver m_resolve;
};

// Feeds the window's events to handle in the nested event loop of the dialogs' windows
// (RunMouseCaptureLoop) until handle answers false: mouse moves, left button, double click and
// right button up; Escape (other keys go on to the window); closing of the top-level window.
// Losing the capture ends the tool as Escape does.
void RunToolEventLoop(wxWindow* window, const std::function<bool(const DisplayManagers::sToolEvent&)>& handle);

// A range measurement from the client point (x, y) in the window's nested event loop; answers
// as CRangeTool::Start. The tool must have been made with this window.
bool RunRangeTool(DisplayManagers::CRangeTool& tool, CWxToolWindow& window, int x, int y);
// A zoom-box drag from the client point (x, y); answers as CZoomBoxTool::Run.
bool RunZoomBox(DisplayManagers::CZoomBoxTool& tool, CWxToolWindow& window, int x, int y);

}  // namespace Vyk::Views
