#pragma once
// The zoom box of the 2-D views: the user drags a rectangle (to zoom to it) and sees its width
// and height while dragging. Releasing the left button accepts the box unless it is smaller
// than the minimum drag in both directions; a right click or Escape cancels.
//
// A plain class fed events (ToolHost.h), made for one drag. Run drives it from an event source;
// a window driver that owns the loop calls Begin, Handle for each event until it answers false,
// then Finish.

#include <cstdint>
#include <string>

#include "Formatter.h"
#include "ToolHost.h"

namespace Vyk::DisplayManagers {

class CZoomBoxTool {
 public:
  // None of the three is owned; window may be null (Run then answers false).
  CZoomBoxTool(IToolView* viewport, IToolWindow* window, IFormatter* formatter);
  CZoomBoxTool(const CZoomBoxTool&) = delete;
  CZoomBoxTool& operator=(const CZoomBoxTool&) = delete;

  // Drags from the client point (x, y) with the events of source. True when a box was
  // accepted: GetResultRect (normalised) and the two world corners (start, end: not
  // normalised) describe it.
  bool Run(int32_t x, int32_t y, IToolEventSource& source);

  // The same in steps: Begin answers false without a window; Handle answers whether the drag
  // goes on; Finish restores the picture, releases the mouse and answers.
  bool Begin(int32_t x, int32_t y);
  bool Handle(const sToolEvent& event);
  bool Finish();

  // Draws the box as it stands: nothing while either side is below the minimum drag.
  void Paint(IToolPainter& painter) const;
  // "<width> x <height>" of the box from the start point to the current point.
  std::string SizeText() const;

  // Set before Run. The aspect ratio is height / width; kept only when it is not 0.
  void SetAspectRatio(double ratio) { m_aspectRatio = ratio; }
  void SetKeepAspectRatio(bool keep) { m_keepAspectRatio = keep; }
  void SetMinimumDrag(int32_t pixels) { m_minimumDrag = pixels; }
  void SetShowSize(bool show) { m_showSize = show; }
  void SetLineColour(const std::string& token) { m_lineColour = token; }
  void SetTextColour(const std::string& token) { m_textColour = token; }

  const sDeviceRect& GetResultRect() const { return m_result; }
  const sWorldPoint& GetStartCorner() const { return m_startCorner; }
  const sWorldPoint& GetEndCorner() const { return m_endCorner; }
  sDevicePoint GetCurrentPoint() const { return m_current; }
  bool IsRunning() const { return m_running; }

 private:
  void MoveTo(sDevicePoint point);
  bool Accept(sDevicePoint buttonUp);
  bool LargeEnough() const;

  sDeviceRect m_result;
  sWorldPoint m_startCorner;
  sWorldPoint m_endCorner;
  IToolWindow* m_window;
  IToolView* m_viewport;
  IFormatter* m_formatter;
  sDevicePoint m_start;
  sDevicePoint m_current;
  double m_aspectRatio = 1.0;
  bool m_keepAspectRatio = false;
  sWorldPoint m_startWorld;
  int32_t m_minimumDrag = 5;
  bool m_showSize = true;
  std::string m_lineColour = "CHRED";
  std::string m_textColour = "CHBLK";
  bool m_running = false;
  bool m_accepted = false;
};

}  // namespace Vyk::DisplayManagers
