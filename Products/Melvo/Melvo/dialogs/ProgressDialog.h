#pragma once
// CProgressDialog: the progress display of long operations on the user-interface thread: a
// bar, a scrolling list of status lines (at most 51) and a remaining-time estimate. A task that
// runs several passes, each from 0 to 100 %, shows one growing bar: a position below the last
// one adds 100 to the bar's range.
//
// This class holds the logic only and draws through IProgressDialogWindow, so it is tested
// without a window; the program's dialog implements the window interface. Until then
// CUiProgressDialogWindow shows the state through the user-interface callback.
//
// At most one CProgressDialog is current: the document's grid updates reuse the current one.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "IProgress.h"

namespace Vyk {

// What the dialog's window shows.
class IProgressDialogWindow {
 public:
  virtual ~IProgressDialogWindow() = default;
  virtual void SetBarRange(int maximum) = 0;  // the bar runs 0..maximum
  virtual void SetBarPosition(int position) = 0;
  virtual void SetPercentText(const std::string& text) = 0;
  virtual void SetRemainingText(const std::string& text) = 0;
  virtual void AddLine(const std::string& text) = 0;  // appended and selected
  virtual void RemoveFirstLine() = 0;
  // Handles the window messages pending, so the window stays responsive.
  virtual void ProcessMessages() = 0;
};

// Milliseconds from an arbitrary start; replaceable for tests.
using MillisecondClock = std::function<int64_t()>;
MillisecondClock SteadyMillisecondClock();

class CProgressDialog : public IProgress {
 public:
  static constexpr int kMaxLines = 51;
  static constexpr const char* kPercentFormat = "%d %% done.";
  static constexpr const char* kRemainingFormat = "Estimated time remaining: %d %s.";

  // Takes the start time from the clock and becomes the current progress dialog. The window
  // must outlive the object.
  explicit CProgressDialog(IProgressDialogWindow& window, MillisecondClock clock = SteadyMillisecondClock());
  ~CProgressDialog() override;
  CProgressDialog(const CProgressDialog&) = delete;
  CProgressDialog& operator=(const CProgressDialog&) = delete;

  // The current progress dialog, null when none exists.
  static CProgressDialog* GetCurrent();

  // Appends a status line (the first goes when the list is full) and keeps it as the last one.
  void AddMessage(const std::string& text);
  // Position 0..100 of the current pass; with growth a position below the last one starts a
  // new pass on a bar 100 longer.
  void SetProgress(int position, bool growth = true);
  // Adds the status line when new, then shows trunc(fraction x 100) when it changed and is
  // above 2. Always true: the dialog has no Cancel.
  bool Update(ProgressInfo info) override;

  const std::deque<std::string>& GetLines() const { return m_lines; }
  int GetRangeMaximum() const { return m_maximum; }
  int GetBarPosition() const { return m_barPosition; }
  const std::string& GetPercentText() const { return m_percentText; }
  const std::string& GetRemainingText() const { return m_remainingText; }

 private:
  IProgressDialogWindow& m_window;
  MillisecondClock m_clock;
  int64_t m_start;
  std::deque<std::string> m_lines;
  std::string m_lastStatus;
  int m_lastPosition = 0;
  int m_maximum = 100;
  int m_barPosition = 0;
  std::string m_percentText, m_remainingText;
};

// A window that shows nothing: for runs without a screen, where only the dialog's logic counts.
class CSilentProgressDialogWindow : public IProgressDialogWindow {
 public:
  void SetBarRange(int) override {}
  void SetBarPosition(int) override {}
  void SetPercentText(const std::string&) override {}
  void SetRemainingText(const std::string&) override {}
  void AddLine(const std::string&) override {}
  void RemoveFirstLine() override {}
  void ProcessMessages() override {}
};

// Shows a progress dialog's state through the user-interface callback (Vyk::Ui), one report
// per change: fraction of the bar, last status line, percentage text as the title.
class CUiProgressDialogWindow : public IProgressDialogWindow {
 public:
  void SetBarRange(int maximum) override;
  void SetBarPosition(int position) override;
  void SetPercentText(const std::string& text) override;
  void SetRemainingText(const std::string& text) override;
  void AddLine(const std::string& text) override;
  void RemoveFirstLine() override {}
  void ProcessMessages() override;

 private:
  ProgressInfo m_state;
  int m_maximum = 100;
  int m_position = 0;
  bool m_changed = false;
};

}  // namespace Vyk
