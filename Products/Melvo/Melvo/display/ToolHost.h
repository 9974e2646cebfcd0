#pragma once
// What the interactive tools (range tool, zoom box) need of the view they run over, and the
// events they are fed.
//
// A tool takes over the mouse until the user finishes: the window side (a wx driver in the
// views, a script in the tests) captures the mouse, fetches events and hands each to the tool,
// and shows what the tool draws over a copy of the view's picture. The tools themselves are
// plain classes: IToolView gives them the viewport's device rectangle and its current
// transform, IToolWindow the window's capture and picture.

#include <cstdint>
#include <functional>

#include "ToolPainter.h"

namespace Vyk::DisplayManagers {

// A geographic position: x = longitude, y = latitude, degrees.
struct sWorldPoint {
  double x = 0;
  double y = 0;
  bool operator==(const sWorldPoint&) const = default;
};

// The viewport as the tools see it.
class IToolView {
 public:
  virtual ~IToolView() = default;
  // The viewport's device rectangle (its width and height bound the range tool's margins).
  virtual sDeviceRect GetDeviceRect() const = 0;
  // Through the viewport's current transform.
  virtual sWorldPoint DeviceToWorld(sDevicePoint device) const = 0;
  virtual sDevicePoint WorldToDevice(const sWorldPoint& world) const = 0;
};

// The window a tool runs in. A tool without a window does nothing.
class IToolWindow {
 public:
  virtual ~IToolWindow() = default;
  virtual void CaptureMouse() = 0;
  virtual void ReleaseMouse() = 0;
  // Shows the view's picture as the view composed it, without anything a tool drew.
  virtual void RestorePicture() = 0;
  // Shows the view's picture with what paint draws over it, in one step (no flicker): the
  // picture goes into an off-screen copy, paint draws on it, the copy goes to the window.
  virtual void ShowOverPicture(const std::function<void(IToolPainter&)>& paint) = 0;
};

// One event of the window, points in client coordinates of the view.
struct sToolEvent {
  enum class EKind { MouseMove, LeftDown, LeftUp, LeftDoubleClick, RightUp, KeyDown, Close, Other };
  EKind kind = EKind::Other;
  sDevicePoint point;
  int32_t key = 0;  // KeyDown: the key code (kKeyEscape)

  static constexpr int32_t kKeyEscape = 27;

  static sToolEvent Move(int32_t x, int32_t y) { return {EKind::MouseMove, {x, y}, 0}; }
  static sToolEvent LeftDown(int32_t x, int32_t y) { return {EKind::LeftDown, {x, y}, 0}; }
  static sToolEvent LeftUp(int32_t x, int32_t y) { return {EKind::LeftUp, {x, y}, 0}; }
  static sToolEvent DoubleClick(int32_t x, int32_t y) { return {EKind::LeftDoubleClick, {x, y}, 0}; }
  static sToolEvent RightUp(int32_t x, int32_t y) { return {EKind::RightUp, {x, y}, 0}; }
  static sToolEvent Key(int32_t key) { return {EKind::KeyDown, {}, key}; }
  static sToolEvent Escape() { return Key(kKeyEscape); }
  static sToolEvent Close() { return {EKind::Close, {}, 0}; }
};

// The message loop's fetch: false when fetching failed or the application is quitting, which
// ends the tool's loop.
class IToolEventSource {
 public:
  virtual ~IToolEventSource() = default;
  virtual bool Fetch(sToolEvent& event) = 0;
};

}  // namespace Vyk::DisplayManagers
