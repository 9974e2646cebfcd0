/*
 * Gives the progress and report classes their wxWidgets windows. InitDTMDLLExt registers three
 * functions: one creates a CProgressWnd for a CProgressDlg, one closes the application's top
 * window, one shows a report. The progress window holds no progress of its own: Update copies the
 * state from the dialog, Pump lets paints and clicks through, and a cancel goes back to the
 * dialog. While it exists its owner is disabled, so input handled by Pump cannot reach the owner.
 */
#include "ProgressWnd.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include "GuideStepWindows.h"
#include "ReportView.h"

namespace {
constexpr int kBarLeft = 12, kBarTop = 34, kBarWidth = 300, kBarHeight = 20;

// Climbs from any control to its top-level window, starting from the application's top window when
// no parent is given. The result may be null.
wxWindow* OwnerOf(wxWindow* parent) {
  wxWindow* w = parent ? parent : (wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
  while (w && !w->IsTopLevel()) w = w->GetParent();
  return w;
}
}  // namespace

CProgressWnd::CProgressWnd(CProgressDlg& dialog, wxWindow* owner)
    : wxDialog(owner, IDD, wxString::FromUTF8(dialog.GetCaption()), wxDefaultPosition, wxSize(340, 130),
               wxCAPTION),
      m_dialog(dialog),
      m_owner(owner) {
  m_percent = new wxStaticText(this, IDC_PERCENT, " 0 %", wxPoint(kBarLeft, 12), wxSize(80, -1));
  m_secondCaption = new wxStaticText(this, IDC_SECOND_CAPTION, "", wxPoint(100, 12), wxSize(140, -1));
  m_secondPercent = new wxStaticText(this, IDC_SECOND_PERCENT, " 0 %", wxPoint(250, 12), wxSize(60, -1));
  m_main = new wxGauge(this, IDC_MAIN, 100, wxPoint(kBarLeft, kBarTop), wxSize(kBarWidth, kBarHeight));
  m_second = new wxGauge(this, IDC_SECOND, 100, wxPoint(kBarLeft, kBarTop + kBarHeight / 2),
                         wxSize(kBarWidth, kBarHeight / 2));
  auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel", wxPoint(130, 66));
  m_secondCaption->Hide();
  m_secondPercent->Hide();
  m_second->Hide();
  Bind(wxEVT_BUTTON, &CProgressWnd::OnCancelButton, this, wxID_CANCEL);
  Bind(wxEVT_CLOSE_WINDOW, &CProgressWnd::OnClose, this);
  (void)cancel;
  // Only an owner found enabled is disabled and later enabled again; one that something else had
  // disabled stays so.
  if (m_owner && m_owner->IsEnabled()) {
    m_owner->Disable();
    m_ownerDisabled = true;
  }
  CentreOnParent();
  // Filled before Show, so the window first appears with current values.
  Update(dialog);
  Show();
}

CProgressWnd::~CProgressWnd() {
  // Runs before the base class removes the window, so the owner can take activation back as it
  // closes.
  if (m_ownerDisabled && m_owner) m_owner->Enable();
}

void CProgressWnd::Update(const CProgressDlg& dialog) {
  const int lower = dialog.GetLower(), upper = dialog.GetUpper();
  // Bounds may run downwards: from 100 to 0 at position 30 the range is 100 and the value |30 -
  // 100| = 70. At least 1 keeps equal bounds from giving an empty range.
  m_main->SetRange(std::max(1, std::abs(upper - lower)));
  const int pos = std::clamp(std::abs(dialog.GetOwnPos() - lower), 0, m_main->GetRange());
  if (m_main->GetValue() != pos) m_main->SetValue(pos);
  if (m_percent->GetLabel() != wxString::FromUTF8(dialog.GetPercentText()))
    m_percent->SetLabel(wxString::FromUTF8(dialog.GetPercentText()));
  const bool second = dialog.IsSecondBarShown();
  // Sizes are halved and doubled relative to the current ones, so this may run only when the state
  // changes; repeated calls would keep shrinking the bar.
  if (second != m_secondShown) {
    m_secondShown = second;
    // The nested dialog takes the lower half of the main bar's place.
    const wxSize size = m_main->GetSize();
    // From height 20 at top 34, the main bar shrinks to 10 and the second bar takes 10 from top
    // 44.
    if (second) {
      m_main->SetSize(size.x, size.y / 2);
      m_second->SetSize(kBarLeft, m_main->GetPosition().y + size.y / 2, size.x, size.y - size.y / 2);
    } else {
      m_main->SetSize(size.x, size.y * 2);
      m_second->Move(kBarLeft, m_main->GetPosition().y + size.y * 2);
    }
    m_second->Show(second);
    m_secondCaption->Show(second);
    m_secondPercent->Show(second);
    Refresh();
  }
  if (second) {
    m_secondCaption->SetLabel(wxString::FromUTF8(dialog.GetSecondCaption()));
    const int sl = dialog.GetSecondLower(), su = dialog.GetSecondUpper();
    m_second->SetRange(std::max(1, std::abs(su - sl)));
    m_second->SetValue(std::clamp(std::abs(dialog.GetSecondPos() - sl), 0, m_second->GetRange()));
    if (m_secondPercent->GetLabel() != wxString::FromUTF8(dialog.GetSecondPercentText()))
      m_secondPercent->SetLabel(wxString::FromUTF8(dialog.GetSecondPercentText()));
  }
}

void CProgressWnd::Pump() {
  // Only paints and user input are handled; timer and socket events wait for the normal loop.
  // Without an active loop nothing happens.
  if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_UI | wxEVT_CATEGORY_USER_INPUT);
}

void CProgressWnd::OnCancelButton(wxCommandEvent&) { m_dialog.OnCancel(); }

void CProgressWnd::OnClose(wxCloseEvent& event) {
  // Escape and the close box ask as the Cancel button does; the window goes with its dialog.
  if (event.CanVeto()) {
    event.Veto();
    m_dialog.OnCancel();
  }
}

namespace {
int ShowReportWindow(const sReportRequest& request) {
  // Without a wxWidgets application no window can be made, and -1 is the answer.
  if (!wxTheApp) return -1;
  CVolumeDlg dialog(nullptr);
  dialog.m_strPageAddress = request.address;
  dialog.m_strTitle = request.title;
  dialog.m_tokens = request.tokens;
  dialog.m_markupTokens = request.markupTokens;
  dialog.SetWizResource();
  const int result = dialog.DoModal();
  dialog.SetOrgResource();
  return result;
}

IProgressView* MakeProgressWindow(CProgressDlg& dialog, void* parent) {
  if (!wxTheApp) return nullptr;
  // The void pointer must have been made from a wxWindow*, as the cast cannot check it.
  return new CProgressWnd(dialog, OwnerOf(static_cast<wxWindow*>(parent)));
}

void CloseTopWindow() {
  if (!wxTheApp) return;
  // Deferred until the event loop runs again, so the calling code can unwind before windows close.
  // The top window is looked up then, as it may have changed.
  wxTheApp->CallAfter([] {
    if (wxWindow* top = wxTheApp->GetTopWindow()) top->Close();
  });
}
}  // namespace

// Must run before progress or report windows are needed; calling it again just sets the same
// functions.
extern "C" void InitDTMDLLExt() {
  CProgressDlg::SetViewFactory(&MakeProgressWindow);
  CProgressDlg::SetCloseApplication(&CloseTopWindow);
  SetReportViewer(&ShowReportWindow);
}
