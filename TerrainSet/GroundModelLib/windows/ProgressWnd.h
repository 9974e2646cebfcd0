#pragma once
// GroundModelWindows.so: the windows of the terrain grid library over GroundModelLib.so. The
// progress window (dialog 2022) shows an outer CProgressDlg: Cancel (2), the main bar (1003)
// with its percentage (1004) and, while a nested dialog borrows it, the second bar (1005) with
// its caption (5002) and percentage (1006) under a main bar of half height.

#include <wx/dialog.h>

#include "ProgressDlg.h"

#define GROUNDMODEL_WINDOWS_API __attribute__((visibility("default")))

class wxButton;
class wxGauge;
class wxStaticText;

class GROUNDMODEL_WINDOWS_API CProgressWnd : public wxDialog, public IProgressView {
 public:
  enum { IDD = 2022, IDC_MAIN = 1003, IDC_PERCENT = 1004, IDC_SECOND = 1005, IDC_SECOND_PERCENT = 1006,
         IDC_SECOND_CAPTION = 5002 };
  // Shown modeless, centred over its owner, which stays disabled while the window lives.
  CProgressWnd(CProgressDlg& dialog, wxWindow* owner);
  ~CProgressWnd() override;

  void Update(const CProgressDlg& dialog) override;
  // Lets input and painting through (never other events, so no work re-enters).
  void Pump() override;

  wxGauge* MainBar() const { return m_main; }
  wxGauge* SecondBar() const { return m_second; }
  wxWindow* Owner() const { return m_owner; }

 private:
  void OnCancelButton(wxCommandEvent& event);
  void OnClose(wxCloseEvent& event);

  CProgressDlg& m_dialog;
  wxWindow* m_owner = nullptr;
  bool m_ownerDisabled = false;
  wxGauge* m_main = nullptr;
  wxGauge* m_second = nullptr;
  wxStaticText* m_percent = nullptr;
  wxStaticText* m_secondPercent = nullptr;
  wxStaticText* m_secondCaption = nullptr;
  bool m_secondShown = false;
};

// Starts the library's windows for the calling program: progress dialogs get their window, reports
// their dialog, and Yes in the cancel question closes the top window normally. The process locale
// is not touched.
extern "C" GROUNDMODEL_WINDOWS_API void InitDTMDLLExt();
