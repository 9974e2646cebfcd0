/*
 * Builds the modal windows for area repair and cube cleaning settings around a model that holds
 * the values as text and choices. A constructor loads the model and fills the controls from it;
 * spin steps and OK copy the controls back into the model first, since the user types into the
 * controls alone. The model then steps or checks the values, and OK closes the window when it
 * accepts them. The two Run functions show a window and, after OK, copy the model out and store it
 * in the options; Cancel changes neither.
 */
#include "CleaningDialogWindows.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "MelvoOptions.h"
#include "UserInterface.h"

namespace Vyk {

namespace {

wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.c_str()); }
std::string ToUtf8(const wxString& text) { return std::string(text.utf8_str()); }

// Call this last: the fit measures the controls already in the sizer, and centring needs the
// fitted size. The dialog takes over the sizer.
void FinishLayout(wxDialog& dialog, wxSizer* controls) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(controls, 1, wxEXPAND | wxALL, 10);
  top->Add(dialog.CreateSeparatedButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  dialog.SetSizerAndFit(top);
  dialog.CentreOnParent();
}

// A spin button beside an edit whose steps go to `step` (+1 up, -1 down); its own position
// never limits the steps.
wxSpinButton* AddSpin(wxWindow* parent, int id, std::function<void(int)> step) {
  auto* spin = new wxSpinButton(parent, id, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
  // The wide range and the reset to 0 after each step keep the button away from its ends, where it
  // would stop sending steps.
  spin->SetRange(-1000000, 1000000);
  spin->SetValue(0);
  spin->Bind(wxEVT_SPIN_UP, [spin, step](wxSpinEvent& e) {
    step(1);
    e.Veto();
    spin->SetValue(0);
  });
  spin->Bind(wxEVT_SPIN_DOWN, [spin, step](wxSpinEvent& e) {
    step(-1);
    e.Veto();
    spin->SetValue(0);
  });
  return spin;
}

// Reads exactly count texts from the array, so a caller's count must not exceed its length. The
// entry's position is what GetSelection later gives the model.
wxChoice* AddChoice(wxWindow* parent, int id, const char* const* texts, int count, int selected) {
  auto* choice = new wxChoice(parent, id);
  for (int i = 0; i < count; ++i) choice->Append(texts[i]);
  choice->SetSelection(selected);
  return choice;
}

}  // namespace

// --- area repair -----------------------------------------------------------------------------------

CRepairFilterDialog::CRepairFilterDialog(wxWindow* parent, const CMelvoOptions& options)
    : QDialog(parent, kTemplateId, "Repair area", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE) {
  m_model.Load(options);
  auto* grid = new wxFlexGridSizer(2, 6, 6);
  grid->AddGrowableCol(1);
  grid->Add(new wxStaticText(this, wxID_ANY, "Radius:"), 0, wxALIGN_CENTER_VERTICAL);
  auto* radiusRow = new wxBoxSizer(wxHORIZONTAL);
  m_radius = new wxTextCtrl(this, kRadiusId, FromUtf8(m_model.radiusText));
  radiusRow->Add(m_radius, 1, wxALIGN_CENTER_VERTICAL);
  radiusRow->Add(AddSpin(this, kSpinId, [this](int steps) { Spin(steps); }), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(radiusRow, 1, wxEXPAND);
  grid->Add(new wxStaticText(this, wxID_ANY, "Accuracy:"), 0, wxALIGN_CENTER_VERTICAL);
  m_accuracy = AddChoice(this, kAccuracyId, CRepairSettings::kAccuracyChoices, 5, m_model.accuracy);
  grid->Add(m_accuracy, 1, wxEXPAND);
  grid->Add(new wxStaticText(this, wxID_ANY, "Weighting:"), 0, wxALIGN_CENTER_VERTICAL);
  m_weighting = AddChoice(this, kWeightingId, CRepairSettings::kWeightingChoices, 3, m_model.weighting);
  grid->Add(m_weighting, 1, wxEXPAND);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(grid, 0, wxEXPAND);
  m_density = new wxCheckBox(this, kDensityId, "Use survey density when calculating averages");
  m_density->SetValue(m_model.weighDensity);
  column->Add(m_density, 0, wxTOP, 8);
  FinishLayout(*this, column);
  // OnOk does not skip the event, so the toolkit's own OK handling does not run as well and a
  // refused value can keep the window open.
  Bind(wxEVT_BUTTON, &CRepairFilterDialog::OnOk, this, wxID_OK);
}

void CRepairFilterDialog::ReadControls() {
  m_model.radiusText = ToUtf8(m_radius->GetValue());
  m_model.accuracy = m_accuracy->GetSelection();
  m_model.weighting = m_weighting->GetSelection();
  m_model.weighDensity = m_density->GetValue();
}

// Takes the text from the edit first, so a step starts from what was just typed. ChangeValue
// writes the result back without a text event.
void CRepairFilterDialog::Spin(int steps) {
  m_model.radiusText = ToUtf8(m_radius->GetValue());
  m_model.Spin(steps);
  m_radius->ChangeValue(FromUtf8(m_model.radiusText));
}

void CRepairFilterDialog::OnOk(wxCommandEvent&) {
  ReadControls();
  // An empty optional means accepted. A message keeps the window open, with the focus back in the
  // radius edit for correction.
  if (const std::optional<std::string> message = m_model.Accept()) {
    Ui::Message(*message, "Melvo", Ui::MessageKind::Warning);
    m_radius->SetFocus();
    return;
  }
  EndModal(wxID_OK);
}

bool RunRepairFilterDialog(wxWindow* parent, CMelvoOptions& options, CRepairSettings& settings) {
  CRepairFilterDialog dialog(parent, options);
  if (dialog.ShowModal() != wxID_OK) return false;
  settings = dialog.Settings();
  settings.Store(options);
  return true;
}

// --- cube cleaning ---------------------------------------------------------------------------------

CSUCTSettingsDlg::CSUCTSettingsDlg(wxWindow* parent, const CMelvoOptions& options, const CubeSettings& record)
    : QDialog(parent, kTemplateId, "Dorvel++ settings", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE) {
  using F = CCubeCleaningSettings;
  m_model.Load(options, record);
  struct sRow {
    F::EField field;
    int editId, spinId;
    const char* label;
  };
  // The rows stand in display order, and field picks the slot in m_edits. ReadControls
  // dereferences each slot up to kFieldCount, so a field without a row here would leave a null
  // pointer.
  const sRow rows[] = {
      {F::kCellSize, kCellSizeId, kCellSpinId, "Cell size:"},
      {F::kAbove, kAboveId, kAboveSpinId, "Uncertainty factor above:"},
      {F::kBelow, kBelowId, kBelowSpinId, "Uncertainty factor below:"},
      {F::kSearchMin, kSearchMinId, kSearchMinSpinId, "Search distance min (nodes):"},
      {F::kSearchMax, kSearchMaxId, kSearchMaxSpinId, "Search distance max (nodes):"},
      {F::kMedianLength, kMedianId, kMedianSpinId, "Approximate surface median length:"},
      {F::kCapture, kCaptureId, kCaptureSpinId, "Capture distance (% of water depth):"},
  };
  auto* grid = new wxFlexGridSizer(2, 6, 6);
  grid->AddGrowableCol(1);
  for (const sRow& row : rows) {
    // The method choice goes in just above the minimum search distance. Without that row m_method
    // would stay null and the Bind below the loop would fail.
    if (row.field == F::kSearchMin) {
      grid->Add(new wxStaticText(this, wxID_ANY, "Surface extraction method:"), 0, wxALIGN_CENTER_VERTICAL);
      m_method = AddChoice(this, kMethodId, F::kMethodChoices, 3, m_model.method);
      grid->Add(m_method, 1, wxEXPAND);
    }
    grid->Add(new wxStaticText(this, wxID_ANY, row.label), 0, wxALIGN_CENTER_VERTICAL);
    auto* line = new wxBoxSizer(wxHORIZONTAL);
    m_edits[row.field] = new wxTextCtrl(this, row.editId, FromUtf8(m_model.text[row.field]));
    line->Add(m_edits[row.field], 1, wxALIGN_CENTER_VERTICAL);
    // Copied, because the lambda is called long after rows has gone out of scope.
    const F::EField field = row.field;
    line->Add(AddSpin(this, row.spinId, [this, field](int steps) { Spin(field, steps); }), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(line, 1, wxEXPAND);
  }
  // The model must get the new method first, as UpdateEnabled asks the model and not the choice.
  m_method->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
    m_model.method = m_method->GetSelection();
    UpdateEnabled();
  });
  UpdateEnabled();
  FinishLayout(*this, grid);
  Bind(wxEVT_BUTTON, &CSUCTSettingsDlg::OnOk, this, wxID_OK);
}

void CSUCTSettingsDlg::ReadControls() {
  for (int i = 0; i < CCubeCleaningSettings::kFieldCount; ++i) m_model.text[i] = ToUtf8(m_edits[i]->GetValue());
  m_model.method = m_method->GetSelection();
}

void CSUCTSettingsDlg::UpdateEnabled() {
  using F = CCubeCleaningSettings;
  const bool enabled = m_model.AreSurfaceEditsEnabled();
  for (F::EField field : {F::kSearchMin, F::kSearchMax, F::kMedianLength, F::kCapture}) m_edits[field]->Enable(enabled);
}

// Reads the whole window into the model but writes back just the stepped field, so text typed in
// the others stays as it is.
void CSUCTSettingsDlg::Spin(CCubeCleaningSettings::EField field, int steps) {
  ReadControls();
  m_model.Spin(field, steps);
  m_edits[field]->ChangeValue(FromUtf8(m_model.text[field]));
}

void CSUCTSettingsDlg::OnOk(wxCommandEvent&) {
  ReadControls();
  std::string message;
  // kMessage warns and leaves the window open, kStay leaves it open without a message, and
  // kAccepted alone closes it.
  switch (m_model.Accept(message)) {
    case CCubeCleaningSettings::EAccept::kMessage:
      Ui::Message(message, "Melvo", Ui::MessageKind::Warning);
      return;
    case CCubeCleaningSettings::EAccept::kStay:
      return;
    case CCubeCleaningSettings::EAccept::kAccepted:
      EndModal(wxID_OK);
      return;
  }
}

bool RunCubeCleaningDialog(wxWindow* parent, CMelvoOptions& options, CCubeCleaningSettings& settings) {
  CSUCTSettingsDlg dialog(parent, options);
  if (dialog.ShowModal() != wxID_OK) return false;
  settings = dialog.Settings();
  settings.Store(options);
  return true;
}

}  // namespace Vyk
