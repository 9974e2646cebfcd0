#pragma once
// The range tool of the zoom grid view: the user clicks a chain of legs and sees the distance
// and bearing of each and the total, drawn over the view, until a double click, a right click,
// Escape or closing the window ends the measurement.
//
// The tool is a plain class fed events (ToolHost.h). Run drives it from an event source, as the
// view's own message loop does; a window driver that owns the loop calls Begin, Handle for each
// event until it answers false, then Finish.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Formatter.h"
#include "ToolHost.h"

namespace Vyk::DisplayManagers {

class IRangeToolListener {
 public:
  // Codes of OnRangeChanged.
  static constexpr int32_t kEndMoved = 0;     // the current leg's end moved (also when it is fixed)
  static constexpr int32_t kLegBegun = 1;     // a new leg was begun
  static constexpr int32_t kFirstLegBegun = 2;
  static constexpr int32_t kEnded = 3;        // the measurement ended

  virtual ~IRangeToolListener() = default;
  virtual void OnRangeChanged(double endLongitude, double endLatitude, int32_t code) = 0;
  // A listener that answers true supplies the distance (nautical miles, first) and bearing
  // (degrees, second) shown for the current leg.
  virtual bool GetRangeValues(std::pair<double, double>& distanceAndBearing) = 0;
};

class CRangeTool {
 public:
  struct Leg {
    double startLongitude = 0;
    double startLatitude = 0;
    double endLongitude = 0;
    double endLatitude = 0;
    std::string label;
    double distance = 0;  // nautical miles
  };

  // None of the three is owned; window may be null (the tool then measures nothing).
  CRangeTool(IToolView* viewport, IToolWindow* window, IFormatter* formatter);
  CRangeTool(const CRangeTool&) = delete;
  CRangeTool& operator=(const CRangeTool&) = delete;

  // Starts a measurement at the client point (x, y) and runs it with the events of source.
  // True at once, measuring nothing, without a window or while a measurement runs; otherwise
  // false when the window was closed (the legs are then empty), true when the user ended it.
  bool Start(int32_t x, int32_t y, IToolEventSource& source);

  // The same in steps. Begin answers false when there is nothing to run (no window, or already
  // running); Handle answers whether the measurement goes on; Finish ends it and answers.
  bool Begin(int32_t x, int32_t y);
  bool Handle(const sToolEvent& event);
  bool Finish();

  // Draws all legs (lines, cross marks, labels, range circle, total).
  void Paint(IToolPainter& painter) const;
  // Client points. Within the margin of the view's edges they are ignored.
  void OnMouseMove(sDevicePoint point);
  void OnLButtonDown(sDevicePoint point);

  // Listeners are told in the order they were added; not owned.
  void AddListener(IRangeToolListener* listener) { m_listeners.push_back(listener); }
  void RemoveListener(IRangeToolListener* listener);

  const std::vector<Leg>& GetLegs() const { return m_legs; }
  bool IsRunning() const { return m_running; }

  void SetLineColour(const std::string& token) { m_lineColour = token; }
  void SetTextColour(const std::string& token) { m_textColour = token; }
  void SetMargin(int32_t pixels) { m_margin = pixels; }
  void SetShowLegLabels(bool show) { m_showLegLabels = show; }
  void SetShowRangeCircle(bool show) { m_showRangeCircle = show; }
  void SetShowTotal(bool show) { m_showTotal = show; }
  void SetFinishOnButtonRelease(bool finish) { m_finishOnButtonRelease = finish; }
  void SetFinishOnClick(bool finish) { m_finishOnClick = finish; }
  void SetPen(float width, int32_t dashStyle) {
    m_penWidth = width;
    m_penDashStyle = dashStyle;
  }

  // The bearing shown for a leg: the mean of the azimuths at its two ends taken the short way
  // round, so 359 and 1 give 0 (not 180); in [0, 360).
  static double MeanBearing(double startAzimuth, double endAzimuth);

 private:
  void UpdateLeg(Leg& leg, int32_t code);
  bool InsideMargins(sDevicePoint point) const;
  void Repaint();
  void DrawCross(IToolPainter& painter, const sToolPen& pen, sDevicePoint p) const;
  void DrawLabel(IToolPainter& painter, const std::string& text, sDevicePoint p1, sDevicePoint p2) const;

  std::vector<Leg> m_legs;
  bool m_running = false;
  bool m_result = true;
  IFormatter* m_formatter;
  IToolWindow* m_window;
  IToolView* m_viewport;
  std::string m_lineColour = "CHRED";
  std::string m_textColour = "CHBLK";
  int32_t m_margin = 10;
  bool m_showLegLabels = true;
  bool m_showRangeCircle = true;
  bool m_showTotal = true;
  bool m_finishOnButtonRelease = false;
  float m_penWidth = 1.0f;
  int32_t m_penDashStyle = 0;
  bool m_finishOnClick = false;
  std::vector<IRangeToolListener*> m_listeners;
};

}  // namespace Vyk::DisplayManagers
