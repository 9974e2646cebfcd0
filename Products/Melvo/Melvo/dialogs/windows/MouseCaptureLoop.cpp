/*
 * Turns wx events into sCaptureEvent values while a nested event loop runs, so that a caller can
 * follow a whole drag inside one blocking call. Handlers are bound to the window and its top-level
 * parent, each builds an event, and feed hands it to the caller's handler. The first false answer
 * sets ended and exits the loop. The handlers share locals of this function by reference, so all
 * are unbound before it returns.
 */
#include "MouseCaptureLoop.h"

#include <wx/evtloop.h>
#include <wx/toplevel.h>

namespace Vyk::Controls {

using EKind = sCaptureEvent::EKind;

void RunMouseCaptureLoop(wxWindow* window, const std::function<bool(sCaptureEvent&)>& handle) {
  if (!window) return;
  wxGUIEventLoop loop;
  bool ended = false;
  // Answers whether the event goes on to the window's own handling.
  auto feed = [&](sCaptureEvent event) {
    // Once the handler has answered false it is not called again; late events go on to the window.
    if (ended) return true;
    if (!handle(event)) {
      ended = true;
      // Exit needs a running loop; an end before Run is caught by the test of ended below.
      if (loop.IsRunning()) loop.Exit();
    }
    return event.dispatch;
  };
  auto mouse = [&](EKind kind) {
    return [&feed, kind](wxMouseEvent& event) {
      sCaptureEvent e;
      e.kind = kind;
      e.x = event.GetX();
      e.y = event.GetY();
      // The mouse stays with the tool unless it says otherwise: the window's own handlers would
      // start their tools again inside this one.
      e.dispatch = false;
      if (feed(e)) event.Skip();
    };
  };
  auto onMove = mouse(EKind::MouseMove);
  auto onLeftDown = mouse(EKind::LeftDown);
  auto onLeftUp = mouse(EKind::LeftUp);
  auto onDoubleClick = mouse(EKind::LeftDoubleClick);
  auto onRightDown = mouse(EKind::RightDown);
  auto onRightUp = mouse(EKind::RightUp);
  auto lost = [&] {
    sCaptureEvent e;
    e.kind = EKind::CaptureLost;
    feed(e);
  };
  auto onCaptureLost = [&](wxMouseCaptureLostEvent&) { lost(); };
  auto onCaptureChanged = [&](wxMouseCaptureChangedEvent& event) {
    event.Skip();
    // A change that names this window as the new holder is no loss.
    if (event.GetCapturedWindow() != window) lost();
  };
  // A key the top-level's hook passed on comes again as the window's key-down: handed over once.
  bool hookPassedKey = false;
  int hookKey = 0;
  auto key = [&](wxKeyEvent& event, bool fromHook) {
    // Example: the hook passes key 13 on, so the window's key-down with 13 is skipped here without
    // reaching the handler, and the flag is cleared for the next press.
    if (!fromHook && hookPassedKey && hookKey == event.GetKeyCode()) {
      hookPassedKey = false;
      event.Skip();
      return;
    }
    sCaptureEvent e;
    e.kind = EKind::KeyDown;
    e.key = event.GetKeyCode();
    const bool pass = feed(e);
    hookPassedKey = fromHook && pass;
    hookKey = e.key;
    if (pass) event.Skip();
  };
  auto onKey = [&](wxKeyEvent& event) { key(event, false); };
  auto onHook = [&](wxKeyEvent& event) { key(event, true); };
  auto onClose = [&](wxCloseEvent& event) {
    sCaptureEvent e;
    e.kind = EKind::Close;
    feed(e);
    event.Skip();
  };

  wxWindow* top = wxGetTopLevelParent(window);
  window->Bind(wxEVT_MOTION, onMove);
  window->Bind(wxEVT_LEFT_DOWN, onLeftDown);
  window->Bind(wxEVT_LEFT_UP, onLeftUp);
  window->Bind(wxEVT_LEFT_DCLICK, onDoubleClick);
  window->Bind(wxEVT_RIGHT_DOWN, onRightDown);
  window->Bind(wxEVT_RIGHT_UP, onRightUp);
  window->Bind(wxEVT_MOUSE_CAPTURE_LOST, onCaptureLost);
  window->Bind(wxEVT_MOUSE_CAPTURE_CHANGED, onCaptureChanged);
  window->Bind(wxEVT_KEY_DOWN, onKey);
  if (top) {
    top->Bind(wxEVT_CHAR_HOOK, onHook);
    top->Bind(wxEVT_CLOSE_WINDOW, onClose);
  }

  if (!ended) loop.Run();
  // Run came back though no answer was false.
  if (!ended) {
    sCaptureEvent e;
    e.kind = EKind::LoopEnded;
    feed(e);
  }

  // Unbind finds a functor by its address, hence the named lambdas instead of temporaries.
  window->Unbind(wxEVT_MOTION, onMove);
  window->Unbind(wxEVT_LEFT_DOWN, onLeftDown);
  window->Unbind(wxEVT_LEFT_UP, onLeftUp);
  window->Unbind(wxEVT_LEFT_DCLICK, onDoubleClick);
  window->Unbind(wxEVT_RIGHT_DOWN, onRightDown);
  window->Unbind(wxEVT_RIGHT_UP, onRightUp);
  window->Unbind(wxEVT_MOUSE_CAPTURE_LOST, onCaptureLost);
  window->Unbind(wxEVT_MOUSE_CAPTURE_CHANGED, onCaptureChanged);
  window->Unbind(wxEVT_KEY_DOWN, onKey);
  if (top) {
    top->Unbind(wxEVT_CHAR_HOOK, onHook);
    top->Unbind(wxEVT_CLOSE_WINDOW, onClose);
  }
}

}  // namespace Vyk::Controls
