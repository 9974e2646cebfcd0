#pragma once
// The nested event loop of the tools and trackers that take over the mouse: while it runs, a
// window's mouse and key events (and the closing of its top-level window) are handed to a
// handler one at a time, until the handler answers false. The caller captures the mouse before
// and releases it after; losing the capture reaches the handler as an event of its own.

#include <wx/window.h>

#include <functional>

namespace Vyk::Controls {

struct sCaptureEvent {
  enum class EKind {
    MouseMove,
    LeftDown,
    LeftUp,
    LeftDoubleClick,
    RightDown,
    RightUp,
    KeyDown,
    // The window lost the mouse: to the system, or to another window that captured it.
    CaptureLost,
    // The window's top-level window is being closed.
    Close,
    // The loop was ended from outside (the application is quitting); the last event handed over.
    LoopEnded,
  };
  EKind kind = EKind::MouseMove;
  int x = 0, y = 0;  // client coordinates of the window
  int key = 0;       // KeyDown: the toolkit's key code (WXK_RETURN 13, WXK_ESCAPE 27, letters upper case)
  // Set by the handler: whether the window's own handling gets the event too. Mouse events stay
  // with the handler unless it sets this; keys, a lost capture and closing go on unless it
  // clears it.
  bool dispatch = true;
};

// Runs the loop. Mouse events come from the window (captured, so also from outside it); keys
// from the window (while it holds the mouse, GTK sends them there) and from its top-level
// window's key hook, each key once; closing from the top-level window.
void RunMouseCaptureLoop(wxWindow* window, const std::function<bool(sCaptureEvent&)>& handle);

}  // namespace Vyk::Controls
