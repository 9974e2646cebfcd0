/*
 * Keeps the toolkit's events running while a test waits, and plays a script of simulated input
 * from a timer. The builder methods each append a step through Step, and Start sets the timer
 * going. Tick then alternates between performing a step and polling its condition, sharing m_next
 * and m_waiting between ticks. Since ticks are timer events, some event loop must be running or
 * the script stands still.
 */
#include "GuiActions.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

namespace Vyk::Test {

bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
  wxStopWatch watch;
  while (!condition()) {
    // The condition gets a last look after the time is up, since it may have come true during the
    // final yield or sleep.
    if (watch.Time() > timeoutMs) return condition();
    wxTheApp->Yield(true);
    wxMilliSleep(5);
  }
  return true;
}

void Settle(int ms) {
  wxStopWatch watch;
  while (watch.Time() < ms) {
    wxTheApp->Yield(true);
    wxMilliSleep(5);
  }
}

bool ShowFrame(wxFrame& frame, int x, int y, int clientWidth, int clientHeight) {
  frame.SetPosition(wxPoint(x, y));
  frame.SetClientSize(clientWidth, clientHeight);
  frame.Show();
  frame.Raise();
  frame.SetFocus();
  const bool shown = WaitFor([&frame, clientWidth, clientHeight] {
    return frame.IsShownOnScreen() && frame.GetClientSize() == wxSize(clientWidth, clientHeight);
  }, 15000);
  Settle(100);
  return shown;
}

CGuiScript::~CGuiScript() { m_timer.Stop(); }

CGuiScript& CGuiScript::Step(std::string name, std::function<void()> act, std::function<bool()> until) {
  m_steps.push_back({std::move(name), std::move(act), std::move(until)});
  return *this;
}

CGuiScript& CGuiScript::MoveTo(wxWindow* window, int x, int y, std::function<bool()> until) {
  // The client point becomes a screen point when the step runs, so a window moved since the script
  // was built is still hit; window must live until then.
  return Step("move to " + std::to_string(x) + "," + std::to_string(y),
              [this, window, x, y] { m_simulator.MouseMove(window->ClientToScreen(wxPoint(x, y))); }, std::move(until));
}

CGuiScript& CGuiScript::LeftDown(std::function<bool()> until) {
  return Step("left down", [this] { m_simulator.MouseDown(wxMOUSE_BTN_LEFT); }, std::move(until));
}

CGuiScript& CGuiScript::LeftUp(std::function<bool()> until) {
  return Step("left up", [this] { m_simulator.MouseUp(wxMOUSE_BTN_LEFT); }, std::move(until));
}

CGuiScript& CGuiScript::DoubleClick(std::function<bool()> until) {
  return Step("double click", [this] { m_simulator.MouseDblClick(wxMOUSE_BTN_LEFT); }, std::move(until));
}

CGuiScript& CGuiScript::RightClick(std::function<bool()> until) {
  return Step("right click", [this] { m_simulator.MouseClick(wxMOUSE_BTN_RIGHT); }, std::move(until));
}

CGuiScript& CGuiScript::Key(int keyCode, std::function<bool()> until) {
  return Step("key " + std::to_string(keyCode), [this, keyCode] { m_simulator.Char(keyCode); }, std::move(until));
}

void CGuiScript::Start() {
  m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Tick(); });
  m_timer.Start(m_tickMs);
}

void CGuiScript::Tick() {
  if (m_timedOut) return;
  if (m_waiting) {
    // m_next was advanced before the step acted, so the step being waited for is the one before
    // it.
    const sStep& step = m_steps[m_next - 1];
    if (step.until && !step.until()) {
      m_waitedMs += m_tickMs;
      // Ticks are counted, not clock time: with 20 and 10000, the 501st failed check makes 10020
      // and times out.
      if (m_waitedMs > m_timeoutMs) {
        m_timedOut = true;
        m_stuckAt = step.name;
        m_timer.Stop();
        // The code under test may be blocked in its own loop waiting for this step: end it, so
        // the test fails instead of hanging.
        wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        if (loop && loop->IsRunning()) loop->Exit();
      }
      return;
    }
    m_waiting = false;
  }
  if (m_next >= m_steps.size()) {
    m_timer.Stop();
    return;
  }
  // The step may run an event loop (a yield inside the simulator): no tick meanwhile.
  m_timer.Stop();
  sStep& step = m_steps[m_next++];
  m_waiting = true;
  m_waitedMs = 0;
  step.act();
  if (!m_timedOut) m_timer.Start(m_tickMs);
}

}  // namespace Vyk::Test
