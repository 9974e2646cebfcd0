/*
 * Turns progress reports into a bar, a percentage, a time estimate and status lines. Update
 * filters the reports and passes them to AddMessage and SetProgress, which keep their own copy of
 * the state, push it to the window and then call ProcessMessages. CUiProgressDialogWindow only
 * collects these calls and sends one combined report per ProcessMessages if something changed.
 */
#include "ProgressDialog.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "MelvoStrings.h"
#include "UserInterface.h"

namespace Vyk {

namespace {

std::atomic<CProgressDialog*> g_current{nullptr};

std::string Format(const char* format, int value) {
  char text[128];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string Format(const char* format, int value, const std::string& unit) {
  char text[256];
  std::snprintf(text, sizeof text, format, value, unit.c_str());
  return text;
}

}  // namespace

MillisecondClock SteadyMillisecondClock() {
  return [] {
    // The steady clock does not jump when the system time is set, so elapsed times cannot turn
    // negative.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
}

CProgressDialog::CProgressDialog(IProgressDialogWindow& window, MillisecondClock clock)
    : m_window(window), m_clock(std::move(clock)), m_start(m_clock()) {
  g_current.store(this);
}

CProgressDialog::~CProgressDialog() {
  // Only this dialog's own entry is cleared, so an older dialog ending after a newer one began
  // does not hide the newer one.
  CProgressDialog* self = this;
  g_current.compare_exchange_strong(self, nullptr);
}

CProgressDialog* CProgressDialog::GetCurrent() { return g_current.load(); }

void CProgressDialog::AddMessage(const std::string& text) {
  // Dropping the oldest line first, here and in the window, keeps both lists alike and within the
  // limit.
  if (static_cast<int>(m_lines.size()) >= kMaxLines) {
    m_lines.pop_front();
    m_window.RemoveFirstLine();
  }
  m_lines.push_back(text);
  m_window.AddLine(text);
  m_lastStatus = text;
  m_window.ProcessMessages();
}

void CProgressDialog::SetProgress(int position, bool growth) {
  // After 100, position 25 raises the maximum to 200 and puts the bar at 125, shown as 62 %. Any
  // step back counts as a new pass, so positions must not fall within one.
  if (position < m_lastPosition && growth) {
    m_maximum += 100;
    m_window.SetBarRange(m_maximum);
  }
  m_barPosition = position + m_maximum - 100;
  m_window.SetBarPosition(m_barPosition);

  const double done = static_cast<double>(m_barPosition) / m_maximum;
  m_percentText = Format(kPercentFormat, static_cast<int>(std::min(1.0, done) * 100.0));
  m_window.SetPercentText(m_percentText);

  // At bar position 0 the estimate would divide by zero.
  if (m_barPosition != 0) {
    const double elapsed = static_cast<double>(m_clock() - m_start);
    const double total = elapsed / done;
    const int leftSeconds = static_cast<int>((total - elapsed) / 1000.0);
    const int remaining = leftSeconds + 1;
    // From 44 seconds left, minutes are shown, rounded up: 44 gives 1 minute, 70 gives 71 / 60 + 1
    // = 2.
    if (leftSeconds >= 44) {
      const int minutes = remaining / 60;
      m_remainingText = Format(kRemainingFormat, minutes + 1,
                               GetMelvoString(minutes == 0 ? kStringMinute : kStringMinutes));
    } else {
      m_remainingText = Format(kRemainingFormat, remaining, GetMelvoString(kStringSeconds));
    }
    m_window.SetRemainingText(m_remainingText);
  }
  // Equals the position passed in, without the offset of earlier passes, ready for the next
  // comparison.
  m_lastPosition = m_barPosition - m_maximum + 100;
  m_window.ProcessMessages();
}

bool CProgressDialog::Update(ProgressInfo info) {
  // Only a repeat of the latest line is dropped; an older text may appear again.
  if (!info.status.empty() && info.status != m_lastStatus) AddMessage(info.status);
  const int percent = static_cast<int>(info.fraction * 100.0);
  if (percent != m_lastPosition && percent > 2) SetProgress(percent, true);
  return true;
}

void CUiProgressDialogWindow::SetBarRange(int maximum) {
  // At least 1, because ProcessMessages divides by it.
  m_maximum = std::max(1, maximum);
  m_changed = true;
}

void CUiProgressDialogWindow::SetBarPosition(int position) {
  m_position = position;
  m_changed = true;
}

void CUiProgressDialogWindow::SetPercentText(const std::string& text) {
  // The |= keeps a change already noted by another setter.
  m_changed |= m_state.title != text;
  m_state.title = text;
}

void CUiProgressDialogWindow::SetRemainingText(const std::string&) {}

void CUiProgressDialogWindow::AddLine(const std::string& text) {
  m_state.status = text;
  m_changed = true;
}

void CUiProgressDialogWindow::ProcessMessages() {
  if (!m_changed) return;
  // Cleared before the callback, so a change made during it counts for the next report.
  m_changed = false;
  m_state.fraction = std::clamp(static_cast<double>(m_position) / m_maximum, 0.0, 1.0);
  Ui::Current().ReportProgress(m_state);
}

}  // namespace Vyk
