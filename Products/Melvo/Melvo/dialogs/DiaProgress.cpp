/*
 * Drives a progress window from the state of the work and passes a press of Cancel back. sProgress
 * turns fractions into whole percents for CDiaProgress, which forwards them to the window and
 * collects the cancel flag while processing messages. CUiDiaProgressWindow only stores what it is
 * told and reports it from ProcessMessages, so a change becomes visible with the next call of
 * that.
 */
#include "DiaProgress.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "MelvoStrings.h"
#include "UserInterface.h"

namespace Vyk {

CDiaProgress::CDiaProgress(IDiaProgressWindow& window, int captionId)
    : m_window(window), m_caption(GetMelvoString(captionId == 0 ? kStringWorking : captionId)) {}

void CDiaProgress::Initialise() {
  m_window.SetRange(m_low, m_high);
  m_position = m_low;
  m_window.SetPosition(m_low);
  m_window.SetCaption(m_caption);
  m_window.EnableCancel(m_cancelEnabled);
}

void CDiaProgress::SetRange(int low, int high) {
  m_low = low;
  m_high = high;
  m_window.SetRange(low, high);
}

void CDiaProgress::EnableCancel(bool enable) {
  // The window hears of a change only; Initialise is what tells it the starting state.
  if (enable == m_cancelEnabled) return;
  m_cancelEnabled = enable;
  m_window.EnableCancel(enable);
}

std::string CDiaProgress::PercentText(int position, int low, int high) {
  int percent = 0;
  if (high != low) {
    // 64-bit, so that neither the differences nor the product by 100 overflow. Position 25 in 10
    // to 30 gives 75; 250 in 0 to 200 gives 125 and is shown as 25%.
    percent = static_cast<int>((static_cast<int64_t>(position) - low) * 100 / (static_cast<int64_t>(high) - low));
  }
  if (percent != 100) percent %= 100;
  char text[32];
  std::snprintf(text, sizeof text, "%d%c", percent, '%');
  return text;
}

void CDiaProgress::SetPosition(int position) {
  // Runs before the new position is set, so a window that reports from ProcessMessages shows this
  // position with the next call, such as the one in CheckCancel.
  ProcessMessages();
  m_position = position;
  m_window.SetPosition(position);
  const std::string text = PercentText(position, m_low, m_high);
  if (text != m_percentText) {
    m_percentText = text;
    m_window.SetPercentText(text);
  }
}

void CDiaProgress::SetStatus(const std::string& text) {
  m_status = text;
  m_window.SetStatusText(text);
}

void CDiaProgress::SetCaption(const std::string& text) {
  m_caption = text;
  m_window.SetCaption(text);
}

bool CDiaProgress::CheckCancel() {
  ProcessMessages();
  const bool cancelled = m_cancelled;
  // Reading clears the flag, so one press is answered with true once.
  m_cancelled = false;
  return cancelled;
}

void CDiaProgress::ProcessMessages() {
  // While Cancel is disabled, a stop answer is dropped.
  if (!m_window.ProcessMessages() && m_cancelEnabled) m_cancelled = true;
}

void CUiDiaProgressWindow::SetRange(int low, int high) {
  m_low = low;
  m_high = high;
  m_changed = true;
}

void CUiDiaProgressWindow::SetPosition(int position) {
  m_changed |= position != m_position;
  m_position = position;
}

void CUiDiaProgressWindow::SetStatusText(const std::string& text) {
  m_changed |= text != m_state.status;
  m_state.status = text;
}

void CUiDiaProgressWindow::SetCaption(const std::string& text) {
  m_changed |= text != m_state.title;
  m_state.title = text;
}

bool CUiDiaProgressWindow::ProcessMessages() {
  // Without a change the callback is not asked, which counts as no cancel.
  if (!m_changed) return true;
  m_changed = false;
  m_state.fraction =
      m_high == m_low ? 0.0 : std::clamp(static_cast<double>(m_position - m_low) / (m_high - m_low), 0.0, 1.0);
  return Ui::Current().ReportProgress(m_state);
}

namespace {

std::mutex g_factoryLock;
DiaProgressWindowFactory g_factory;

std::unique_ptr<IDiaProgressWindow> MakeDiaProgressWindow() {
  // Copied under the lock and called outside it, so a factory may itself call
  // SetDiaProgressWindowFactory without deadlock.
  DiaProgressWindowFactory factory;
  {
    std::lock_guard<std::mutex> guard(g_factoryLock);
    factory = g_factory;
  }
  std::unique_ptr<IDiaProgressWindow> window;
  if (factory) window = factory();
  // A factory that returns null falls back to the callback window as well.
  return window ? std::move(window) : std::make_unique<CUiDiaProgressWindow>();
}

}  // namespace

// Affects only sProgress objects made afterwards; existing ones keep their window.
void SetDiaProgressWindowFactory(DiaProgressWindowFactory factory) {
  std::lock_guard<std::mutex> guard(g_factoryLock);
  g_factory = std::move(factory);
}

// m_dialog holds a reference to *m_window, so m_window must stay declared before it: it is then
// built first and destroyed last.
sProgress::sProgress(bool cancelEnabled, std::unique_ptr<IDiaProgressWindow> window)
    : m_window(window ? std::move(window) : MakeDiaProgressWindow()),
      m_dialog(*m_window, kStringWorking) {
  m_dialog.Initialise();
  m_dialog.SetRange(0, 100);
  m_dialog.EnableCancel(cancelEnabled);
}

sProgress::~sProgress() = default;

bool sProgress::Update(ProgressInfo info) {
  const int percent = static_cast<int>(info.fraction * 100.0);
  // 0.371 and 0.379 both give 37; the second returns here, without showing a new title or status
  // or asking for Cancel.
  if (percent == m_lastPercent) return true;
  if (info.title != m_dialog.GetCaption()) m_dialog.SetCaption(info.title);
  if (info.status != m_dialog.GetStatus()) m_dialog.SetStatus(info.status);
  m_dialog.SetPosition(percent);
  // Returns before the percent is stored, so a repeated call with the same fraction is not
  // skipped.
  if (m_dialog.CheckCancel()) return false;
  m_lastPercent = percent;
  return true;
}

}  // namespace Vyk
