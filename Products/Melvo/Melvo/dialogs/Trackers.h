#pragma once
// The trackers: the user draws a polygon, a polyline or a line with the mouse in a view. A
// tracker takes the window's mouse, runs an event loop of its own until the figure is finished
// or abandoned, and shows the rubber figure over the window's picture meanwhile.
//
// The trackers are state machines fed one event at a time; the window (ITrackerWindow) is a wx
// driver in the program and a canvas image with a script of events in the tests. The rubber
// figure is combined with the picture by difference (|picture - pen|, per channel), which
// shows on any background; it is drawn over an untouched copy of the picture each time, so
// ending the tracker leaves the picture exactly as it was.

#include <cstdint>
#include <functional>
#include <vector>

#include "DrawContext.h"
#include "GdiTypes.h"
#include "Image.h"
#include "Pen.h"

namespace Vyk {

// One event of the window a tracker runs in; points in client coordinates.
struct sTrackerEvent {
  enum class EKind { MouseMove, LeftDown, LeftUp, RightDown, RightUp, KeyDown, Quit, CaptureLost, Close, Other };
  EKind kind = EKind::Other;
  int x = 0, y = 0;
  int key = 0;  // KeyDown: the key code (kKeyReturn, kKeyEscape, ...)
  // Set by the tracker: whether the window's own handling gets the event as well.
  bool dispatch = true;

  static constexpr int kKeyReturn = 13;
  static constexpr int kKeyEscape = 27;

  static sTrackerEvent Mouse(EKind kind, int x, int y) { return {kind, x, y, 0, true}; }
  static sTrackerEvent Move(int x, int y) { return Mouse(EKind::MouseMove, x, y); }
  static sTrackerEvent LeftDown(int x, int y) { return Mouse(EKind::LeftDown, x, y); }
  static sTrackerEvent LeftUp(int x, int y) { return Mouse(EKind::LeftUp, x, y); }
  static sTrackerEvent RightDown(int x, int y) { return Mouse(EKind::RightDown, x, y); }
  static sTrackerEvent RightUp(int x, int y) { return Mouse(EKind::RightUp, x, y); }
  static sTrackerEvent Key(int key) { return {EKind::KeyDown, 0, 0, key, true}; }
  static sTrackerEvent Of(EKind kind) { return {kind, 0, 0, 0, true}; }
};

// The window a tracker runs in.
class ITrackerWindow {
 public:
  virtual ~ITrackerWindow() = default;
  virtual void CaptureMouse() = 0;
  virtual void ReleaseMouse() = 0;
  // Shows the window's picture with the figure over it: draw paints the figure on a transparent
  // image of the window's size, which is then combined with a copy of the picture by difference
  // (DrawByDifference). The picture itself is not changed.
  virtual void ShowFigure(const std::function<void(Canvas::CDrawContext&)>& draw) = 0;
  // Shows the picture without the figure.
  virtual void HideFigure() = 0;
  // Hands the window's events to handle one at a time until handle answers false, or the loop
  // ends by itself (the application quits, the source runs dry).
  virtual void RunEventLoop(const std::function<bool(sTrackerEvent&)>& handle) = 0;
};

// Combines figure with target where figure has ink: each colour channel becomes |target - figure|
// (Cairo's difference operator); where figure is transparent, target stays as it is. Both images
// must have the same size; nothing happens otherwise.
void DrawByDifference(Canvas::CImage& target, const Canvas::CImage& figure);
// The figure drawn into a transparent image of the target's size and combined by difference.
void DrawByDifference(Canvas::CImage& target, const std::function<void(Canvas::CDrawContext&)>& draw);

class CTrackerBase {
 public:
  // State flags.
  enum : uint32_t { kFinished = 1, kAddOnNextMove = 2, kDropLastPoint = 8, kAbandoned = 16 };
  // Last action.
  enum : int { kButtonPressed = 0, kMoveAddedPoint = 1, kMoveMovedPoint = 2 };

  // Pen style 1 to 5: solid, dashed, dotted, dash-dot, dash-dot-dot, one pixel wide, in the
  // colour (0x00BBGGRR); another style draws solid. A null window tracks nothing.
  CTrackerBase(ITrackerWindow* window, int penStyle, Canvas::COLORREF colour);
  virtual ~CTrackerBase();
  CTrackerBase(const CTrackerBase&) = delete;
  CTrackerBase& operator=(const CTrackerBase&) = delete;

  // Tracks from the client point (x, y) until the figure is finished or abandoned: the window
  // holds the mouse meanwhile. With passOn every event also reaches the window's own handling.
  // False only without a window.
  bool Track(int x, int y, bool passOn);

  // Track in steps, for a driver that feeds the events itself: Begin takes the mouse (false
  // without a window), Handle answers false once the tracker has ended and cleaned up.
  bool Begin(int x, int y, bool passOn);
  bool Handle(sTrackerEvent& event);
  bool IsTracking() const { return m_tracking; }

  // The figure in client points; false, with points untouched, when it has too few.
  virtual bool GetFigure(std::vector<Canvas::POINT>& points) const;
  // Takes over the other tracker's points, flags, last action and pass-on flag.
  virtual void CopyFrom(const CTrackerBase& other);
  // Draws the figure with the tracker's pen (an open polyline here).
  virtual void Draw(Canvas::CDrawContext& dc) const;
  virtual void OnKeyDown(int key) {}
  virtual void OnLButtonUp(int x, int y) {}
  virtual void OnLButtonDown(int x, int y);
  virtual void OnRButtonUp(int x, int y) {}
  virtual void OnRButtonDown(int x, int y) {}

  // Back to the state before set-up: no window, no points, flags cleared.
  void Reset();

  uint32_t State() const { return m_state; }
  int LastAction() const { return m_lastAction; }
  const std::vector<Canvas::POINT>& Points() const { return m_points; }
  const Canvas::CPen& Pen() const { return m_pen; }
  bool PassOn() const { return m_passOn; }

 protected:
  // Sets flag 1, and flag 8 when the rubber point has moved since it was added (unless it is
  // to be kept).
  void Finish(bool keepRubberPoint = false);
  // Sets flags 1 and 16.
  void Abandon();
  // Prepares the device context the figure is drawn with.
  void SelectPen(Canvas::CDrawContext& dc) const;

 private:
  void ShowFigure();
  void End();

  ITrackerWindow* m_window = nullptr;
  Canvas::CPen m_pen;
  uint32_t m_state = 0;
  int m_lastAction = kButtonPressed;
  std::vector<Canvas::POINT> m_points;
  bool m_passOn = false;
  bool m_tracking = false;
};

// A closed polygon (a line while it has two points); right button or Enter finishes, Escape
// abandons; a figure of at least three points.
class CPolygonTracker : public CTrackerBase {
 public:
  using CTrackerBase::CTrackerBase;
  bool GetFigure(std::vector<Canvas::POINT>& points) const override;
  void Draw(Canvas::CDrawContext& dc) const override;
  void OnKeyDown(int key) override;
  void OnRButtonDown(int x, int y) override;
};

// An open polyline; right button or Enter finishes, Escape abandons; a figure of at least two
// points, or one when allowSingle.
class CPolylineTracker : public CTrackerBase {
 public:
  using CTrackerBase::CTrackerBase;
  bool GetFigure(std::vector<Canvas::POINT>& points) const override;
  virtual bool GetFigure(std::vector<Canvas::POINT>& points, bool allowSingle) const;
  void OnKeyDown(int key) override;
  void OnRButtonDown(int x, int y) override;
};

// A line dragged with the left button: releasing it finishes, keeping the point under the
// cursor; the figure is whatever was drawn (the press point alone when the mouse did not move).
class CLineTracker : public CTrackerBase {
 public:
  using CTrackerBase::CTrackerBase;
  bool GetFigure(std::vector<Canvas::POINT>& points) const override;
  virtual bool GetFigure(std::vector<Canvas::POINT>& points, bool allowSingle) const;
  void OnLButtonUp(int x, int y) override;
};

// A window without a window system: a picture in a canvas image and a script of events, for
// tests and for drawing a tracker's figure anywhere.
class CCanvasTrackerWindow : public ITrackerWindow {
 public:
  explicit CCanvasTrackerWindow(Canvas::CImage picture);

  void Script(std::vector<sTrackerEvent> events) { m_script = std::move(events); }
  void CaptureMouse() override { m_captured = true; }
  void ReleaseMouse() override { m_captured = false; }
  void ShowFigure(const std::function<void(Canvas::CDrawContext&)>& draw) override;
  void HideFigure() override { m_shown = m_picture; }
  // Feeds the script; stops when handle answers false or the script ends.
  void RunEventLoop(const std::function<bool(sTrackerEvent&)>& handle) override;

  const Canvas::CImage& Picture() const { return m_picture; }
  // What the window shows now.
  const Canvas::CImage& Shown() const { return m_shown; }
  bool HasCapture() const { return m_captured; }
  // The script's events that the tracker passed on to the window's own handling.
  const std::vector<sTrackerEvent>& Dispatched() const { return m_dispatched; }
  size_t EventsTaken() const { return m_taken; }

 private:
  Canvas::CImage m_picture, m_shown;
  std::vector<sTrackerEvent> m_script;
  std::vector<sTrackerEvent> m_dispatched;
  size_t m_taken = 0;
  bool m_captured = false;
};

}  // namespace Vyk
