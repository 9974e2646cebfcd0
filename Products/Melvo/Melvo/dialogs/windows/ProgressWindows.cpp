/*
 * Work that runs on the user-interface thread pushes texts and numbers into these windows and then
 * calls ProcessMessages, which lets the changes paint and the clicks arrive. Each constructor
 * builds and lays out its dialog, shows it and only then disables the other windows; each
 * destructor undoes this in reverse. In the window with a Cancel button, the button, Escape and
 * the close box all meet in one flag that ProcessMessages reads and clears.
 */
#include "ProgressWindows.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/sizer.h>

#include <algorithm>

namespace Vyk {

namespace {

// Input that is not valid UTF-8 gives an empty string, and c_str() ends the text at the first null
// character.
wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

// The bar's value inside its range: positions past the end (a wrapped percentage) fill it.
int ClampToGauge(const wxGauge* bar, int value) { return std::clamp(value, 0, std::max(0, bar->GetRange())); }

}  // namespace

void ProcessPaintAndInputEvents() {
  if (!wxTheApp) return;
  // Work started outside the main loop (a test, a start-up step) has none running: a loop of
  // its own for the time of the yield.
  wxEventLoopGuarantor loop;
  // The guarantor above ensures that GetActive() is not null here. Events outside the two
  // categories stay pending for a later pass of a loop.
  wxEventLoopBase::GetActive()->YieldFor(wxEVT_CATEGORY_UI | wxEVT_CATEGORY_USER_INPUT);
}

CProgressDialogWindow::CProgressDialogWindow(wxWindow* parent) {
  // With wxCAPTION alone there is no system menu or close box, in keeping with a dialog that
  // cannot be cancelled.
  m_dialog = new wxDialog(parent, kIdProgressDialog, "Progress", wxDefaultPosition, wxDefaultSize, wxCAPTION);
  // 271 by 74 are dialog units, so the pixel size follows the dialog's font.
  const wxSize size = m_dialog->ConvertDialogToPixels(wxSize(271, 74));
  m_list = new wxListBox(m_dialog, kIdProgressList, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
  m_bar = new wxGauge(m_dialog, kIdProgressBar, 100);
  // The statics hold the formats in the template; the logic keeps them and they start empty.
  m_percent = new wxStaticText(m_dialog, kIdProgressPercent, "%d %% done.");
  m_remaining = new wxStaticText(m_dialog, kIdProgressRemaining, "Estimated time remaining: %d %s.");
  m_percent->SetLabel(wxString());
  m_remaining->SetLabel(wxString());

  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(m_list, 1, wxEXPAND | wxALL, 7);
  column->Add(m_bar, 0, wxEXPAND | wxLEFT | wxRIGHT, 7);
  auto* texts = new wxBoxSizer(wxHORIZONTAL);
  // Proportions 1 and 2 give the percentage a third of the row and the remaining time two thirds.
  texts->Add(m_percent, 1, wxALIGN_CENTER_VERTICAL);
  texts->Add(m_remaining, 2, wxALIGN_CENTER_VERTICAL);
  column->Add(texts, 0, wxEXPAND | wxALL, 7);
  m_dialog->SetSizer(column);
  m_dialog->SetClientSize(size);
  m_dialog->SetMinClientSize(size);
  m_dialog->Layout();
  if (parent) m_dialog->CentreOnParent();
  m_dialog->Show();
  // The disabler spares only the window passed to it, so the progress dialog itself stays enabled.
  m_disabler = std::make_unique<wxWindowDisabler>(m_dialog);
}

// The other windows are enabled again before the dialog goes. If it went first, no enabled window
// of the program would be left to take the activation, and another program could come to the
// front.
CProgressDialogWindow::~CProgressDialogWindow() {
  m_disabler.reset();
  m_dialog->Destroy();
}

// A maximum of zero or less becomes 1, so the gauge never gets an empty range.
void CProgressDialogWindow::SetBarRange(int maximum) { m_bar->SetRange(std::max(1, maximum)); }

void CProgressDialogWindow::SetBarPosition(int position) { m_bar->SetValue(ClampToGauge(m_bar, position)); }

// An unchanged text is not set again, which spares a repaint when progress is reported often.
void CProgressDialogWindow::SetPercentText(const std::string& text) {
  const wxString label = FromUtf8(text);
  if (m_percent->GetLabel() != label) m_percent->SetLabel(label);
}

void CProgressDialogWindow::SetRemainingText(const std::string& text) {
  const wxString label = FromUtf8(text);
  if (m_remaining->GetLabel() != label) m_remaining->SetLabel(label);
}

// The list is unsorted, so Append returns the index of the last line; selecting it and scrolling
// to it keeps the newest line in view.
void CProgressDialogWindow::AddLine(const std::string& text) {
  const int index = m_list->Append(FromUtf8(text));
  m_list->SetSelection(index);
  m_list->EnsureVisible(index);
}

void CProgressDialogWindow::RemoveFirstLine() {
  // Deleting index 0 of an empty list is an error in wxListBox, hence the count check.
  if (m_list->GetCount() > 0) m_list->Delete(0);
}

void CProgressDialogWindow::ProcessMessages() { ProcessPaintAndInputEvents(); }

CDiaProgressWindow::CDiaProgressWindow(wxWindow* parent) {
  m_dialog = new wxDialog(parent, kIdDiaProgressDialog, wxString(), wxDefaultPosition, wxDefaultSize,
                          wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
  const wxSize size = m_dialog->ConvertDialogToPixels(wxSize(187, 89));
  // Without automatic resizing the static keeps the width its sizer gave it, and a longer text is
  // shortened in the middle so that both ends stay readable.
  m_status = new wxStaticText(m_dialog, kIdDiaProgressStatus, wxString(), wxDefaultPosition, wxDefaultSize,
                              wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_MIDDLE);
  m_bar = new wxGauge(m_dialog, kIdDiaProgressBar, 100);
  m_percent = new wxStaticText(m_dialog, kIdDiaProgressPercent, " 0 %", wxDefaultPosition, wxDefaultSize,
                               wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
  m_cancel = new wxButton(m_dialog, kIdDiaProgressCancel, "Cancel");

  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(m_status, 0, wxEXPAND | wxALL, 7);
  column->Add(m_bar, 0, wxEXPAND | wxLEFT | wxRIGHT, 7);
  column->Add(m_percent, 0, wxEXPAND | wxALL, 7);
  column->AddStretchSpacer();
  column->Add(m_cancel, 0, wxALIGN_CENTER_HORIZONTAL | wxBOTTOM, 7);
  m_dialog->SetSizer(column);
  m_dialog->SetClientSize(size);
  m_dialog->SetMinClientSize(size);
  m_dialog->Layout();

  m_cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); });
  m_dialog->SetEscapeId(kIdDiaProgressCancel);
  // The hook sees keys before the focused control does. Escape is consumed here, and other keys
  // must be skipped or they would never reach the controls.
  m_dialog->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE) OnCancel();
    else event.Skip();
  });
  // The close box is Cancel too: the dialog ends with its work, not before.
  m_dialog->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
    // A forced close cannot be vetoed, so it goes on to the default handling instead of counting
    // as Cancel.
    if (event.CanVeto()) {
      event.Veto();
      OnCancel();
    } else {
      event.Skip();
    }
  });
  if (parent) m_dialog->CentreOnParent();
  else m_dialog->Centre();
  m_dialog->Show();
  m_disabler = std::make_unique<wxWindowDisabler>(m_dialog);
}

CDiaProgressWindow::~CDiaProgressWindow() {
  m_disabler.reset();
  m_dialog->Destroy();
}

// Escape and the close box do not pass through the button, so m_cancelEnabled is tested here as
// well; otherwise they would still cancel while the button is greyed.
void CDiaProgressWindow::OnCancel() {
  if (m_cancelEnabled) m_cancelPressed = true;
}

// SetPosition subtracts m_low, so set the range before the position. The gauge itself always
// starts at 0, and a range with high not above low becomes 1 wide.
void CDiaProgressWindow::SetRange(int low, int high) {
  m_low = low;
  m_high = high;
  m_bar->SetRange(std::max(1, high - low));
}

void CDiaProgressWindow::SetPosition(int position) {
  // With a range of 50 to 150, position 80 puts the bar at 30, and position 200 gives 150, which
  // is clamped to 100.
  m_bar->SetValue(ClampToGauge(m_bar, position - m_low));
}

void CDiaProgressWindow::SetPercentText(const std::string& text) {
  const wxString label = FromUtf8(text);
  if (m_percent->GetLabel() != label) m_percent->SetLabel(label);
}

void CDiaProgressWindow::SetStatusText(const std::string& text) {
  const wxString label = FromUtf8(text);
  if (m_status->GetLabel() != label) m_status->SetLabel(label);
}

void CDiaProgressWindow::SetCaption(const std::string& text) { m_dialog->SetTitle(FromUtf8(text)); }

// A press already recorded is kept when Cancel is disabled, and the next ProcessMessages still
// reports it.
void CDiaProgressWindow::EnableCancel(bool enable) {
  m_cancelEnabled = enable;
  m_cancel->Enable(enable);
}

bool CDiaProgressWindow::ProcessMessages() {
  ProcessPaintAndInputEvents();
  // The flag is read after the events have run, so a press handled in this very call is reported
  // at once. Clearing it makes several presses between two calls count as one.
  const bool pressed = m_cancelPressed;
  m_cancelPressed = false;
  return !pressed;
}

void UseDiaProgressWindows() {
  // The factory makes a new window at each call and passes its ownership to the caller.
  SetDiaProgressWindowFactory([] { return std::make_unique<CDiaProgressWindow>(nullptr); });
}

}  // namespace Vyk
