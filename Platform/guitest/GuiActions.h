#pragma once
// Helpers for window tests: simulated mouse and keys (wxUIActionSimulator) at client points of
// a window, a script of such steps run from a timer so that it goes on while the code under
// test blocks in an event loop of its own, and waits that run the toolkit's events meanwhile.

#include <wx/fontdlg.h>
#include <wx/frame.h>
#include <wx/testing.h>
#include <wx/toplevel.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Vyk::Test {

// Runs the toolkit's events until condition holds or timeoutMs passed; answers condition().
// Not from inside a running script step.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 5000);
// Runs the toolkit's events for about ms milliseconds.
void Settle(int ms);
// Shows the frame at (x, y) with the client size given and waits until it is on screen.
bool ShowFrame(wxFrame& frame, int x, int y, int clientWidth, int clientHeight);
// The shown top-level window of type T (a dialog the code under test opened), null when none.
template <class T>
T* FindShownTopLevel() {
  for (wxWindow* window : wxTopLevelWindows) {
    if (auto* found = dynamic_cast<T*>(window); found && found->IsShown()) return found;
  }
  return nullptr;
}

// Steps run one after another from a timer. A step acts once, then the script waits until its
// condition holds (when it has one) before the next step; a script that waits longer than its
// timeout stops, reports the step it stuck at and ends the event loop running then.
class CGuiScript {
 public:
  struct sStep {
    std::string name;
    std::function<void()> act;
    std::function<bool()> until;  // may be empty: go on at the next tick
  };

  explicit CGuiScript(int tickMs = 20, int timeoutMs = 10000) : m_tickMs(tickMs), m_timeoutMs(timeoutMs) {}
  ~CGuiScript();

  CGuiScript& Step(std::string name, std::function<void()> act, std::function<bool()> until = {});
  // Mouse and keys at client points of window.
  CGuiScript& MoveTo(wxWindow* window, int x, int y, std::function<bool()> until = {});
  CGuiScript& LeftDown(std::function<bool()> until = {});
  CGuiScript& LeftUp(std::function<bool()> until = {});
  CGuiScript& DoubleClick(std::function<bool()> until = {});
  CGuiScript& RightClick(std::function<bool()> until = {});
  CGuiScript& Key(int keyCode, std::function<bool()> until = {});

  // Starts the timer; the steps run while any event loop runs.
  void Start();
  bool Finished() const { return m_next >= m_steps.size() && !m_waiting; }
  bool TimedOut() const { return m_timedOut; }
  // The step the script stopped at when it timed out.
  const std::string& StuckAt() const { return m_stuckAt; }

 private:
  void Tick();

  std::vector<sStep> m_steps;
  size_t m_next = 0;
  bool m_waiting = false;
  int m_waitedMs = 0;
  int m_tickMs;
  int m_timeoutMs;
  bool m_timedOut = false;
  std::string m_stuckAt;
  wxTimer m_timer;
  wxUIActionSimulator m_simulator;
};

// Answers the font dialog with the font given and OK, as the user would (inside wxTEST_DIALOG).
class CChooseFont : public wxExpectModalBase<wxFontDialog> {
 public:
  explicit CChooseFont(wxFont font) : m_font(std::move(font)) {}

 protected:
  int OnInvoked(wxFontDialog* dialog) const override {
    dialog->GetFontData().SetChosenFont(m_font);
    return wxID_OK;
  }

 private:
  wxFont m_font;
};

}  // namespace Vyk::Test
