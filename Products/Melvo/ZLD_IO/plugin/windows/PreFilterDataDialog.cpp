/*
 * Shows the pre-filter settings in controls and takes them back through the model's check. The
 * constructor fills the controls from the model's editable values. OnOk copies the controls into
 * those values and calls Accept, which decides whether they become the settings that GetSettings
 * returns. A refusal leaves the window open for another try, and Cancel leaves the settings as
 * they were.
 */
#include "PreFilterDataDialog.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "PlugInStrings.h"

namespace VYK::ZLD2 {

CPreFilterDataDialog::CPreFilterDataDialog(wxWindow* parent, const sPreFilterSettings& settings)
    : wxDialog(parent, wxID_ANY, "Pre-filter data"), m_model(settings) {
  auto* top = new wxBoxSizer(wxVERTICAL);

  auto* flagsBox = new wxStaticBoxSizer(wxVERTICAL, this, "Flags filter");
  wxWindow* flagsParent = flagsBox->GetStaticBox();
  flagsBox->Add(new wxStaticText(flagsParent, wxID_ANY,
                                 "Mark soundings disabled if they are flagged with one of the following flags:"),
                0, wxALL, 4);
  m_flags = new wxCheckListBox(flagsParent, kFlagList, wxDefaultPosition, wxSize(-1, 180));
  // Flags are appended in table order to an unsorted list, so list position i is flag i. OnOk
  // relies on this when it reads the marks back; a sorted list would assign them to the wrong
  // flags.
  for (std::size_t i = 0; i < kPreFilterFlagCount; ++i) {
    const int item = m_flags->Append(wxString::FromUTF8(PreFilterFlags()[i].text));
    m_flags->Check(static_cast<unsigned>(item), m_model.checked[i]);
  }
  flagsBox->Add(m_flags, 1, wxEXPAND | wxLEFT | wxRIGHT, 4);
  m_skip = new wxCheckBox(flagsParent, kSkipRejected, "Do not import disabled soundings");
  m_skip->SetValue(m_model.skipRejected);
  flagsBox->Add(m_skip, 0, wxALL, 4);
  top->Add(flagsBox, 1, wxEXPAND | wxALL, 7);

  auto* otherBox = new wxStaticBoxSizer(wxHORIZONTAL, this, "Other");
  wxWindow* otherParent = otherBox->GetStaticBox();
  m_outliers = new wxCheckBox(otherParent, kRejectOutliers, "Do not import outliers");
  m_outliers->SetValue(m_model.rejectOutliers);
  otherBox->Add(m_outliers, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
  otherBox->AddStretchSpacer();
  otherBox->Add(new wxStaticText(otherParent, wxID_ANY, "Threshold"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
  // The threshold is held as text, so whatever was typed reaches Accept unchanged and is judged
  // there.
  m_threshold = new wxTextCtrl(otherParent, kThreshold, wxString::FromUTF8(m_model.thresholdText));
  otherBox->Add(m_threshold, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
  top->Add(otherBox, 0, wxEXPAND | wxLEFT | wxRIGHT, 7);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  auto* ok = new wxButton(this, wxID_OK, "OK");
  ok->SetDefault();
  buttons->Add(ok, 0, wxALL, 4);
  buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 4);
  top->Add(buttons, 0, wxEXPAND | wxALL, 3);

  SetSizerAndFit(top);
  Bind(wxEVT_BUTTON, &CPreFilterDataDialog::OnOk, this, wxID_OK);
}

// Copies all controls before the check, because Accept judges the values together: a threshold of
// 99 is refused while outliers are rejected but taken when that box is off.
void CPreFilterDataDialog::OnOk(wxCommandEvent&) {
  for (std::size_t i = 0; i < kPreFilterFlagCount; ++i) m_model.checked[i] = m_flags->IsChecked(static_cast<unsigned>(i));
  m_model.rejectOutliers = m_outliers->GetValue();
  m_model.skipRejected = m_skip->GetValue();
  m_model.thresholdText = m_threshold->GetValue().utf8_string();
  // Zero means accepted. Otherwise the value is the number of the string that explains the
  // refusal.
  if (const int refused = m_model.Accept()) {
    wxMessageDialog message(this, wxString::FromUTF8(PlugIn::String(refused)),
                            wxTheApp ? wxTheApp->GetAppDisplayName() : wxString("Melvo"), wxOK | wxICON_WARNING);
    message.ShowModal();
    // Puts the cursor back in the field to correct. Returning without EndModal keeps the window
    // open with everything the user entered.
    m_threshold->SetFocus();
    return;
  }
  EndModal(wxID_OK);
}

}  // namespace VYK::ZLD2
