/*
 * Shows one spot sounding from an edit model and hands the picked list positions back to it on OK.
 * The constructor fills two columns of captioned groups through the helpers, taking texts and
 * first selections from the model. OnOK passes the selections to the model's Accept, keeps the
 * result for GetResult and ends the dialog by it. The dialog holds just a reference to the model.
 */
#include "DlgEditSpotsounding.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace Vyk {

namespace {

wxTextCtrl* AddEdit(wxWindow* parent, wxFlexGridSizer* grid, int id, const char* label, const std::string& text,
                    bool readOnly) {
  grid->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
  auto* edit = new wxTextCtrl(parent, id, wxString::FromUTF8(text), wxDefaultPosition, wxSize(160, -1),
                              readOnly ? wxTE_READONLY : 0);
  grid->Add(edit, 1, wxEXPAND);
  return edit;
}

wxChoice* AddChoice(wxWindow* parent, wxFlexGridSizer* grid, int id, const char* label,
                    const std::vector<std::string>& items, int selected) {
  if (label) grid->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
  auto* choice = new wxChoice(parent, id);
  for (const std::string& item : items) choice->Append(wxString::FromUTF8(item));
  // A selection outside the list, such as 3 with three items or -1, leaves the choice empty, and
  // GetSelection then gives wxNOT_FOUND.
  if (selected >= 0 && static_cast<unsigned>(selected) < choice->GetCount()) choice->SetSelection(selected);
  grid->Add(choice, 1, wxEXPAND);
  return choice;
}

// Drops the numbers and keeps the order, so a position in the choice is also the position in the
// model's list.
std::vector<std::string> Texts(const std::vector<std::pair<int, std::string>>& items) {
  std::vector<std::string> texts;
  for (const auto& item : items) texts.push_back(item.second);
  return texts;
}

// Returns the inner two-column grid to fill. The outer sizer owns the group; box hands out the
// frame for a caller that must hide it.
wxFlexGridSizer* Group(wxWindow* parent, wxSizer* outer, const char* caption, wxStaticBox** box = nullptr) {
  auto* group = new wxStaticBoxSizer(wxVERTICAL, parent, caption);
  if (box) *box = group->GetStaticBox();
  auto* grid = new wxFlexGridSizer(2, 5, 8);
  grid->AddGrowableCol(1);
  group->Add(grid, 1, wxEXPAND | wxALL, 4);
  outer->Add(group, 0, wxEXPAND | wxALL, 4);
  return grid;
}

}  // namespace

CDlgEditSpotsounding::CDlgEditSpotsounding(wxWindow* parent, Melvo::CSpotSoundingEditModel& model)
    : QDialog(parent, IDD, "Edit spotsounding", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      m_model(model) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* columns = new wxBoxSizer(wxHORIZONTAL);
  auto* left = new wxBoxSizer(wxVERTICAL);
  auto* right = new wxBoxSizer(wxVERTICAL);

  wxFlexGridSizer* coordinates = Group(this, left, "Coordinates");
  AddEdit(this, coordinates, kEast, "E:", model.EastText(), true);
  AddEdit(this, coordinates, kNorth, "N:", model.NorthText(), true);
  AddEdit(this, coordinates, kHeight, "Z:", model.HeightText(), true);
  wxFlexGridSizer* tpu = Group(this, left, "TPU");
  AddEdit(this, tpu, kTpuHorizontal, "H:", model.TpuHorizontalText(), false);
  AddEdit(this, tpu, kTpuVertical, "V:", model.TpuVerticalText(), false);

  wxFlexGridSizer* sounding = Group(this, right, "Sounding");
  m_class = AddChoice(this, sounding, kClass, "Classification:", model.ClassItems(), model.InitialClass());
  wxStaticBox* selectedBox = nullptr;
  wxFlexGridSizer* selected = Group(this, right, "Selected sounding", &selectedBox);
  m_measurement = AddChoice(this, selected, kMeasurement, "Measurement method:", Texts(model.MeasurementItems()),
                            model.InitialMeasurement());
  m_classification = AddChoice(this, selected, kClassification, "Classification method:",
                               Texts(model.ClassificationItems()), model.InitialClassification());
  AddEdit(this, selected, kTime, "Time:", model.TimeText(), true);
  // The controls are children of the dialog, not of the frame, so hiding the frame alone would
  // leave them visible. This comes before the fit, which then leaves no room for them.
  if (!model.IsGolden()) {
    selectedBox->Hide();
    for (wxSizerItem* item : selected->GetChildren())
      if (item->GetWindow()) item->GetWindow()->Hide();
  }

  columns->Add(left, 1, wxEXPAND);
  columns->Add(right, 1, wxEXPAND);
  top->Add(columns, 1, wxEXPAND | wxALL, 4);
  top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
  SetSizerAndFit(top);
  Bind(wxEVT_BUTTON, &CDlgEditSpotsounding::OnOK, this, wxID_OK);
}

// Null when no child has the id or it is not a text control.
wxTextCtrl* CDlgEditSpotsounding::Edit(int id) const { return dynamic_cast<wxTextCtrl*>(FindWindow(id)); }

void CDlgEditSpotsounding::OnOK(wxCommandEvent&) {
  // A hidden choice may still hold a selection, so wxNOT_FOUND is passed instead to tell the model
  // that nothing was picked there.
  const int measurement = m_measurement->IsShown() ? m_measurement->GetSelection() : wxNOT_FOUND;
  const int classification = m_classification->IsShown() ? m_classification->GetSelection() : wxNOT_FOUND;
  m_result = m_model.Accept(m_class->GetSelection(), measurement, classification);
  if (!m_result.error.empty())
    wxMessageBox(wxString::FromUTF8(m_result.error), "Error", wxOK | wxICON_ERROR, this);
  // The changed flag alone decides the return code; an error message does not keep the dialog
  // open.
  EndModal(m_result.changed ? wxID_OK : wxID_CANCEL);
}

}  // namespace Vyk
