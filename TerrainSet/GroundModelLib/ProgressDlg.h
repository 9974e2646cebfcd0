#pragma once
// CProgressDlg: the cancellable progress of every long operation of the terrain grid library,
// as a plain class that reports through the process's user-interface sink (Platform/ui). The
// first one alive owns the display; a second one made while it lives borrows its second bar;
// further ones show nothing. A sink that answers "stop" counts as the user's request to stop
// the work, which the work loop sees at its next CheckCancelButton.

#include <chrono>
#include <string>

#include "GroundModelApi.h"

class CProgressDlg;

// A window showing an outer progress dialog (the window library makes them). Update is called
// when the shown state changed; Pump lets the window's input and painting through.
class GROUNDMODEL_API IProgressView {
 public:
  virtual ~IProgressView();
  virtual void Update(const CProgressDlg& dialog) = 0;
  virtual void Pump() = 0;
};
// Makes the view of an outer dialog given its parent window; null when none can be made.
using ProgressViewFactory = IProgressView* (*)(CProgressDlg& dialog, void* parent);

class GROUNDMODEL_API CProgressDlg {
 public:
  // captionId: the string id of the caption; 0 gives 8 ("Please wait").
  explicit CProgressDlg(unsigned captionId = 0);
  CProgressDlg(const CProgressDlg&) = delete;
  CProgressDlg& operator=(const CProgressDlg&) = delete;
  virtual ~CProgressDlg();

  // Level 0: opens the display (1). Level 1: shows the outer dialog's second bar at 0 (1).
  // Deeper levels: nothing (0).
  int Create(void* parent = nullptr);
  void SetRange(int lower, int upper);
  int SetPos(int pos);
  int GetPos() const;
  int SetStep(int step);
  int OffsetPos(int delta);
  int StepIt();
  // Whether the user asked to stop since the last call (the flag is cleared by the call that
  // returns it).
  int CheckCancelButton();
  // The Cancel button: asks "Exit the current program?"; Yes stops the work and asks the
  // application to close normally (the close handler), No stops the work, Cancel goes on.
  void OnCancel();
  // How the application is asked to close (the window library installs one); none: only the
  // work stops.
  static void SetCloseApplication(void (*handler)());
  // Windows for outer dialogs; without a factory the progress goes to the user-interface sink.
  static void SetViewFactory(ProgressViewFactory factory);
  int GetLower() const { return m_lower; }
  int GetUpper() const { return m_upper; }
  int GetOwnPos() const { return m_pos; }
  int GetSecondLower() const { return m_secondLower; }
  int GetSecondUpper() const { return m_secondUpper; }
  const std::string& GetSecondCaption() const { return m_secondCaption; }
  IProgressView* GetView() const { return m_view; }
  virtual int DestroyWindow();

  int GetLevel() const { return m_level; }
  bool HasWindow() const { return m_window; }
  std::string GetCaption() const;
  // The percentage labels of the main and the second bar (" 0 %" until the first update).
  const std::string& GetPercentText() const { return m_percentText; }
  const std::string& GetSecondPercentText() const { return m_secondPercentText; }
  bool IsSecondBarShown() const { return m_secondShown; }
  int GetSecondPos() const { return m_secondPos; }

  // The number of progress dialogs alive, and the outer one once it has its display.
  static int m_Level;
  static CProgressDlg* m_this;

 protected:
  // Offers the state to the sink when the shown text changed or a second has passed; a "stop"
  // answer sets the outer dialog's cancelled flag.
  void PumpMessages(bool changed = false);
  void UpdatePercent(int pos);
  void ReEnableParent();
  CProgressDlg* Outer() const { return m_level == 0 ? const_cast<CProgressDlg*>(this) : m_this; }

  int m_level;
  unsigned m_captionId;
  int m_lower = 0;
  int m_upper = 100;
  int m_step = 1;
  int m_pos = 0;
  int m_cancelled = 0;
  bool m_window = false;
  IProgressView* m_view = nullptr;
  bool m_ownerDisabled = false;
  std::chrono::steady_clock::time_point m_lastPump{};
  std::string m_percentText = " 0 %";
  // The second bar, lent to a nested dialog.
  bool m_secondShown = false;
  int m_secondLower = 0;
  int m_secondUpper = 100;
  int m_secondPos = 0;
  std::string m_secondCaption;
  std::string m_secondPercentText = " 0 %";
};
