#pragma once
// CDiaProgress: a small progress display with a bar, a percentage, a status line and a Cancel
// button that only sets a flag (the work asks for it with CheckCancel). sProgress is the
// IProgress over it that readers, filters and the import plug-in report to.
//
// The logic is here; the window is reached through IDiaProgressWindow, which the program's
// dialog implements. Until then CUiDiaProgressWindow shows the state through the
// user-interface callback, and the callback's "stop" answer is the Cancel button.

#include <functional>
#include <memory>
#include <string>

#include "IProgress.h"

namespace Vyk {

class IDiaProgressWindow {
 public:
  virtual ~IDiaProgressWindow() = default;
  virtual void SetRange(int low, int high) = 0;
  virtual void SetPosition(int position) = 0;
  virtual void SetPercentText(const std::string& text) = 0;
  virtual void SetStatusText(const std::string& text) = 0;
  virtual void SetCaption(const std::string& text) = 0;
  virtual void EnableCancel(bool enable) = 0;
  // Handles the pending window messages; false when the user pressed Cancel meanwhile.
  virtual bool ProcessMessages() = 0;
};

class CDiaProgress {
 public:
  // captionId 0 gives string 356 "Working...". The window must outlive the object.
  CDiaProgress(IDiaProgressWindow& window, int captionId = 0);

  // Shows range, step, the low position and the caption, as the dialog does when it opens.
  void Initialise();
  void SetRange(int low, int high);
  void EnableCancel(bool enable);
  // Processes pending messages, moves the bar and refreshes the percentage.
  void SetPosition(int position);
  void SetStatus(const std::string& text);
  const std::string& GetStatus() const { return m_status; }
  void SetCaption(const std::string& text);
  const std::string& GetCaption() const { return m_caption; }
  // Processes pending messages; whether Cancel was pressed since the last call.
  bool CheckCancel();
  // The Cancel button (or Escape): sets the flag; the dialog stays open.
  void OnCancel() { m_cancelled = true; }

  const std::string& GetPercentText() const { return m_percentText; }
  int GetPosition() const { return m_position; }
  int GetLow() const { return m_low; }
  int GetHigh() const { return m_high; }
  int GetStep() const { return m_step; }

  // "%d%%" of (position - low) x 100 / (high - low) in integers; anything but 100 modulo 100.
  // An empty range (high = low) shows 0 %.
  static std::string PercentText(int position, int low, int high);

 private:
  void ProcessMessages();

  IDiaProgressWindow& m_window;
  std::string m_caption;
  std::string m_status;
  std::string m_percentText = " 0 %";
  int m_low = 0, m_high = 100, m_step = 10;
  int m_position = 0;
  bool m_cancelEnabled = true;
  bool m_cancelled = false;
};

// Reports the state through the user-interface callback, once per change; a "stop" answer is
// a press of Cancel.
class CUiDiaProgressWindow : public IDiaProgressWindow {
 public:
  void SetRange(int low, int high) override;
  void SetPosition(int position) override;
  void SetPercentText(const std::string&) override {}
  void SetStatusText(const std::string& text) override;
  void SetCaption(const std::string& text) override;
  void EnableCancel(bool) override {}
  bool ProcessMessages() override;

 private:
  ProgressInfo m_state;
  int m_low = 0, m_high = 100, m_position = 0;
  bool m_changed = false;
};

// The window sProgress shows its dialog in when none is given: the program sets a factory of
// its dialog windows at start-up; without one (tests, tools) the state goes through the
// user-interface callback (CUiDiaProgressWindow). An empty function restores that.
using DiaProgressWindowFactory = std::function<std::unique_ptr<IDiaProgressWindow>()>;
void SetDiaProgressWindowFactory(DiaProgressWindowFactory factory);

class sProgress : public IProgress {
 public:
  // A dialog with caption 356, range 0..100 and Cancel as given. Without a window, one from the
  // factory above.
  explicit sProgress(bool cancelEnabled, std::unique_ptr<IDiaProgressWindow> window = nullptr);
  ~sProgress() override;

  // Shows trunc(fraction x 100) when it changed (with the title as caption and the status as
  // status line); false when Cancel was pressed. The first update always shows.
  bool Update(ProgressInfo info) override;

  CDiaProgress& Dialog() { return m_dialog; }

 private:
  std::unique_ptr<IDiaProgressWindow> m_window;
  CDiaProgress m_dialog;
  int m_lastPercent = 101;
};

}  // namespace Vyk
