#pragma once
// The windows of the two progress displays, over their logic in ProgressDialog.h and
// DiaProgress.h:
// - CProgressDialogWindow: the modeless dialog 248 "Progress" with a list of status lines
//   (1038), a bar (1039) and two statics (1040 percentage, 1041 time remaining); no Cancel.
// - CDiaProgressWindow: dialog 310 with a bar (1003), a percentage (1004), a status line (1005)
//   and Cancel (2). Cancel or Escape only sets a flag, which the next ProcessMessages reports,
//   so the work asks for it at its next progress update; the dialog stays open.
// Each disables the other top-level windows (its owner among them) while it lives, and
// processing messages runs only paint and user-input events, so the work that reports on the
// user-interface thread is not re-entered by timers or idle handlers.
//
// Each object owns its dialog and destroys it when it ends.

#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <memory>

#include "DiaProgress.h"
#include "ProgressDialog.h"

namespace Vyk {

inline constexpr int kIdProgressDialog = 248;
inline constexpr int kIdProgressList = 1038;
inline constexpr int kIdProgressBar = 1039;
inline constexpr int kIdProgressPercent = 1040;
inline constexpr int kIdProgressRemaining = 1041;

inline constexpr int kIdDiaProgressDialog = 310;
inline constexpr int kIdDiaProgressCancel = 2;
inline constexpr int kIdDiaProgressBar = 1003;
inline constexpr int kIdDiaProgressPercent = 1004;
inline constexpr int kIdDiaProgressStatus = 1005;

// Runs the pending paint and user-input events.
void ProcessPaintAndInputEvents();

class CProgressDialogWindow : public IProgressDialogWindow {
 public:
  // Shows the dialog over parent (may be null) and disables the other windows.
  explicit CProgressDialogWindow(wxWindow* parent);
  ~CProgressDialogWindow() override;
  CProgressDialogWindow(const CProgressDialogWindow&) = delete;
  CProgressDialogWindow& operator=(const CProgressDialogWindow&) = delete;

  void SetBarRange(int maximum) override;
  void SetBarPosition(int position) override;
  void SetPercentText(const std::string& text) override;
  void SetRemainingText(const std::string& text) override;
  void AddLine(const std::string& text) override;
  void RemoveFirstLine() override;
  void ProcessMessages() override;

  wxDialog* GetDialog() const { return m_dialog; }

 private:
  wxDialog* m_dialog = nullptr;
  wxListBox* m_list = nullptr;
  wxGauge* m_bar = nullptr;
  wxStaticText* m_percent = nullptr;
  wxStaticText* m_remaining = nullptr;
  std::unique_ptr<wxWindowDisabler> m_disabler;
};

class CDiaProgressWindow : public IDiaProgressWindow {
 public:
  explicit CDiaProgressWindow(wxWindow* parent = nullptr);
  ~CDiaProgressWindow() override;
  CDiaProgressWindow(const CDiaProgressWindow&) = delete;
  CDiaProgressWindow& operator=(const CDiaProgressWindow&) = delete;

  void SetRange(int low, int high) override;
  void SetPosition(int position) override;
  void SetPercentText(const std::string& text) override;
  void SetStatusText(const std::string& text) override;
  void SetCaption(const std::string& text) override;
  void EnableCancel(bool enable) override;
  // False once after each press of Cancel (or Escape).
  bool ProcessMessages() override;

  wxDialog* GetDialog() const { return m_dialog; }
  bool CancelPressed() const { return m_cancelPressed; }

 private:
  void OnCancel();

  wxDialog* m_dialog = nullptr;
  wxGauge* m_bar = nullptr;
  wxStaticText* m_percent = nullptr;
  wxStaticText* m_status = nullptr;
  wxButton* m_cancel = nullptr;
  int m_low = 0, m_high = 100;
  bool m_cancelEnabled = true;
  bool m_cancelPressed = false;
  std::unique_ptr<wxWindowDisabler> m_disabler;
};

// Makes sProgress show its dialog in a CDiaProgressWindow without a parent.
void UseDiaProgressWindows();

}  // namespace Vyk
