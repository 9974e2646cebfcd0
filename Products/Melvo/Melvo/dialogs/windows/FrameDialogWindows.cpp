/*
 * Builds the frame's small dialogs and one settings page from wxWidgets controls. The interactive
 * dialogs own a model or form object that holds the rules: constructors fill the controls from it,
 * event handlers pass input to it, and the controls are then set from what it reports. Their OK
 * handlers end the modal loop once that object accepts the input, so a refused OK leaves the
 * dialog open. The reference level page has no such object and parses its text in its transfer
 * methods. Two helper functions run a dialog modally and return an optional that is empty on
 * Cancel.
 */
#include "FrameDialogWindows.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/settings.h>
#include <wx/statbmp.h>

#include <algorithm>

#include "UserInterface.h"

namespace Vyk {

namespace {

// Reads the bytes as UTF-8 whatever the system's code page is. Passing c_str() means the text ends
// at its first null character.
wxString Text(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

// OK and Cancel (or OK alone) at the bottom right.
wxSizer* MakeButtons(wxWindow* parent, bool cancel) {
  // The stretch spacer takes up the spare width and so pushes the buttons to the right, which
  // works because the callers add this row with wxEXPAND. The stock ids matter: OK handlers are
  // bound to wxID_OK, and the prepare dialog looks its button up by that id.
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->AddStretchSpacer();
  row->Add(new wxButton(parent, wxID_OK, "OK"), 0, wxALL, 4);
  if (cancel) row->Add(new wxButton(parent, wxID_CANCEL, "Cancel"), 0, wxALL, 4);
  return row;
}

}  // namespace

// About box.

CAboutBoxDlg::CAboutBoxDlg(wxWindow* parent, const std::string& programName, const std::string& modulePath,
                           const wxBitmap& icon)
    : QDialog(parent, wxID_ANY, "About <Program Name>", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      m_texts(MakeAboutTexts(programName, modulePath)) {
  // Replaces the placeholder title given to the base class, since m_texts is not yet built when
  // the base constructor runs.
  SetTitle(Text(m_texts.caption));
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* body = new wxBoxSizer(wxHORIZONTAL);
  // Without a usable icon a 32 by 32 bitmap takes its place, so m_controls[0] still points to a
  // control and the layout keeps its column.
  m_controls[0] = new wxStaticBitmap(this, wxID_ANY, icon.IsOk() ? icon : wxBitmap(32, 32));
  body->Add(m_controls[0], 0, wxALL, 8);
  auto* texts = new wxBoxSizer(wxVERTICAL);
  m_controls[1] = new wxStaticText(this, wxID_ANY, Text(m_texts.name));
  m_controls[2] = new wxStaticText(this, wxID_ANY, Text(m_texts.version));
  m_controls[3] = new wxStaticText(this, wxID_ANY, Text(m_texts.legal));
  // Starts at 1 because the icon in slot 0 already sits in the outer row.
  for (int i = 1; i < 4; ++i) texts->Add(m_controls[i], 0, wxALL, 4);
  body->Add(texts, 1, wxEXPAND);
  top->Add(body, 1, wxEXPAND);
  top->Add(MakeButtons(this, false), 0, wxEXPAND);
  SetSizerAndFit(top);
}

// The ids are consecutive and in the order of m_controls, so the offset from kIconId is the index:
// 50709 gives slot 2, the version text. An id outside 50707 to 50710 gives null. Reordering the
// enum or the array breaks this mapping.
wxWindow* CAboutBoxDlg::Control(int id) const {
  return id >= kIconId && id <= kLegalId ? m_controls[id - kIconId] : nullptr;
}

// Customise toolbar.

CCustomizeToolbarDialog::CCustomizeToolbarDialog(wxWindow* parent, int toolbarId,
                                                 const std::vector<sToolbarButtonEntry>& entries,
                                                 wxImageList* images, ISettingsProvider& barState)
    : QDialog(parent, kTemplateId, "Customize toolbar buttons", wxDefaultPosition, wxSize(320, 360)),
      m_model(toolbarId, entries, barState) {
  m_list = new wxListCtrl(this, kListId, wxDefaultPosition, wxSize(260, 280),
                          wxLC_REPORT | wxLC_SINGLE_SEL | wxBORDER_SUNKEN);
  // Has to come before the CheckItem calls below, which need the check boxes switched on.
  m_list->EnableCheckBoxes(true);
  // SetImageList leaves ownership with the caller, so the image list must outlive this list
  // control.
  if (images) m_list->SetImageList(images, wxIMAGE_LIST_SMALL);
  // Leaves 30 pixels of the client width free but never goes below 50: a width of 256 gives 226, a
  // width of 60 gives 50.
  m_list->AppendColumn("Buttons", wxLIST_FORMAT_LEFT, std::max(m_list->GetClientSize().x - 30, 50));
  const auto& rows = m_model.Rows();
  // List row i is model row i. The handlers and SyncRows use the list index directly as the model
  // index, so sorting or filtering the list alone would make them change the wrong button.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const long item = m_list->InsertItem(static_cast<long>(i), Text(rows[i].text), rows[i].image);
    m_list->SetItemData(item, static_cast<long>(rows[i].entry));
    m_list->CheckItem(item, rows[i].checked);
  }
  m_enable = new wxButton(this, kEnableId, "Enable");
  m_disable = new wxButton(this, kDisableId, "Disable");
  // No row is hot yet, so there is nothing for either button to act on.
  m_enable->Disable();
  m_disable->Disable();

  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* body = new wxBoxSizer(wxHORIZONTAL);
  body->Add(m_list, 1, wxEXPAND | wxALL, 4);
  auto* side = new wxBoxSizer(wxVERTICAL);
  side->Add(m_enable, 0, wxALL, 4);
  side->Add(m_disable, 0, wxALL, 4);
  body->Add(side, 0);
  top->Add(body, 1, wxEXPAND);
  top->Add(MakeButtons(this, true), 0, wxEXPAND);
  SetSizer(top);

  // The handlers are bound after the list is filled, so the CheckItem calls above do not reach the
  // model as if the user had clicked.
  m_list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) { SetHotRow(static_cast<int>(e.GetIndex())); });
  m_list->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { SetHotRow(-1); });
  m_list->Bind(wxEVT_LIST_ITEM_CHECKED, [this](wxListEvent& e) {
    // The model gets the click first, then SyncRows copies its rows back, so a box that the model
    // did not change accordingly returns to the model's state.
    m_model.ToggleFromList(static_cast<std::size_t>(e.GetIndex()), true);
    SyncRows();
  });
  m_list->Bind(wxEVT_LIST_ITEM_UNCHECKED, [this](wxListEvent& e) {
    m_model.ToggleFromList(static_cast<std::size_t>(e.GetIndex()), false);
    SyncRows();
  });
  m_enable->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Press(true); });
  m_disable->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Press(false); });
  // The handler does not skip the event, so the stock OK handling does not run and OnOk alone
  // decides whether the dialog closes.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOk(); }, wxID_OK);
}

void CCustomizeToolbarDialog::SetHotRow(int row) {
  m_hot = row;
  SyncRows();
}

// Works on the hot row rather than on a check box. With no hot row (-1) it returns at once, as the
// cast to size_t would turn -1 into a huge index.
void CCustomizeToolbarDialog::Press(bool enable) {
  if (m_hot < 0) return;
  m_model.SetChecked(static_cast<std::size_t>(m_hot), enable);
  SyncRows();
}

// Goes from the model to the list, never back. Only boxes that differ are set, because CheckItem
// can itself raise the checked events, whose handlers call this method again; once list and model
// agree, that chain ends.
void CCustomizeToolbarDialog::SyncRows() {
  const auto& rows = m_model.Rows();
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (m_list->IsItemChecked(static_cast<long>(i)) != rows[i].checked) m_list->CheckItem(static_cast<long>(i), rows[i].checked);
  m_enable->Enable(m_model.CanEnable(m_hot));
  m_disable->Enable(m_model.CanDisable(m_hot));
}

// A refusal shows the model's message and keeps the dialog open. After acceptance the rows are
// synced first, so the list behind the notices shows the state Accept left, and the dialog closes
// when the last notice has been dismissed.
void CCustomizeToolbarDialog::OnOk() {
  std::string message;
  std::vector<std::string> notices;
  if (!m_model.Accept(message, notices)) {
    Ui::Message(message, "Melvo", Ui::MessageKind::Warning);
    return;
  }
  SyncRows();
  for (const std::string& notice : notices) Ui::Message(notice, "Melvo", Ui::MessageKind::Information);
  EndModal(wxID_OK);
}

// Prepare survey.

CPrepareSurveyDialog::CPrepareSurveyDialog(wxWindow* parent, int32_t maximum)
    : QDialog(parent, kTemplateId, "Prepare survey for validation", wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_DIALOG_STYLE),
      m_model(maximum) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(new wxStaticText(this, wxID_ANY, "Target size for validation boxes"), 0, wxALL, 6);
  m_combo = new wxChoice(this, kComboId);
  for (const std::string& text : m_model.Texts()) m_combo->Append(Text(text));
  // A negative selection means the model has none, which wxChoice expects as wxNOT_FOUND.
  m_combo->SetSelection(m_model.Selection() >= 0 ? m_model.Selection() : wxNOT_FOUND);
  top->Add(m_combo, 0, wxEXPAND | wxALL, 6);
  top->Add(MakeButtons(this, true), 0, wxEXPAND);
  SetSizerAndFit(top);
  // The lookup works only after MakeButtons has created the button. The handler below keeps the
  // pointer, which stays valid because the button is a child of this dialog.
  auto* ok = FindWindow(wxID_OK);
  ok->Enable(m_model.CanAccept());
  m_combo->Bind(wxEVT_CHOICE, [this, ok](wxCommandEvent&) {
    m_model.Select(m_combo->GetSelection());
    ok->Enable(m_model.CanAccept());
  });
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    // Reads the selection again, because a selection set by code through Combo() sends no
    // wxEVT_CHOICE and the model would not know of it.
    m_model.Select(m_combo->GetSelection());
    if (m_model.CanAccept()) EndModal(wxID_OK);
  }, wxID_OK);
}

// Empty on Cancel and also when the model holds no acceptable choice. The size is read while the
// dialog, and with it the model, still exists.
std::optional<int32_t> AskValidationBoxSize(wxWindow* parent, int32_t maximum) {
  CPrepareSurveyDialog dialog(parent, maximum);
  if (dialog.ShowModal() != wxID_OK || !dialog.Model().CanAccept()) return std::nullopt;
  return dialog.Chosen();
}

// Reference level page.

ReferenceLevel::ReferenceLevel(wxWindow* parent) : wxPanel(parent, kTemplateId) {
  SetName("Reference level");
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* label = new wxStaticText(this, wxID_ANY,
                                 "Reference level. Melvo assumes that water depths are negative with a reference "
                                 "level of '0'. If you use a different reference level, enter it here:");
  // Wrapping comes before the fit at the end; otherwise the page would become as wide as the
  // unbroken text.
  label->Wrap(300);
  top->Add(label, 0, wxALL, 6);
  m_edit = new wxTextCtrl(this, kEditId, "0.00");
  top->Add(m_edit, 0, wxEXPAND | wxALL, 6);
  SetSizerAndFit(top);
}

bool ReferenceLevel::TransferDataToWindow() {
  // ChangeValue, unlike SetValue, sends no text event, so filling the page does not look like
  // typing.
  m_edit->ChangeValue(Text(FormatReferenceLevel(m_referenceLevel)));
  return true;
}

// Parses into a local first, so m_referenceLevel keeps its last good value when the text is
// refused. Returning false reports the failure to the host; the whole text is selected so that the
// next key typed replaces it.
bool ReferenceLevel::TransferDataFromWindow() {
  double level = 0.0;
  if (!ParseReferenceLevel(m_edit->GetValue().utf8_string(), level)) {
    Ui::Message(kReferenceLevelNotANumber, "Melvo", Ui::MessageKind::Warning);
    m_edit->SetFocus();
    m_edit->SelectAll();
    return false;
  }
  m_referenceLevel = level;
  return true;
}

}  // namespace Vyk

namespace Metadata {

// The form is built from the configuration and points to its fields, and the dialog keeps a
// reference to it, so the configuration must outlive the dialog.
MetadataDialog::MetadataDialog(const MetadataConfiguration& configuration, wxWindow* parent,
                               const std::string& application)
    : Vyk::QDialog(parent, kTemplateId, "Set metadata", wxDefaultPosition, wxSize(370, 370)),
      m_configuration(configuration),
      m_form(configuration, application) {
  m_grid = new Vyk::QGridCtrl(this, kGridId);
  auto& rows = m_form.Rows();
  // A fixed header row over one row per field.
  m_grid->Setup(static_cast<int>(rows.size()) + 1, 2, 1, 0, nullptr, false);
  m_grid->SetCellValue(0, 0, "Description");
  m_grid->SetCellValue(0, 1, "Value");
  // Form row i sits in grid row i + 1, below the header. OnOk uses the same shift both when
  // reading cells and when moving to a failing one.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    const MetadataField& field = *rows[i].field;
    m_grid->SetCellValue(row, 0, wxString::FromUTF8(field.description.c_str()));
    m_grid->SetReadOnly(row, 0);
    // Red marks the descriptions of fields that must be filled in.
    if (field.obligatory) m_grid->SetCellTextColour(row, 0, *wxRED);
    // Date and time cells show the form's text, so OK hands back what the form holds.
    if (field.type == kDate || field.type == kTime)
      m_grid->SetCellType(row, 1, field.type == kDate ? Vyk::GridCells::kShortDate : Vyk::GridCells::kTime, rows[i].value);
    else
      m_grid->SetCellValue(row, 1, wxString::FromUTF8(rows[i].value.c_str()));
    if (field.readOnly) m_grid->SetReadOnly(row, 1);
  }
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(m_grid, 1, wxEXPAND | wxALL, 6);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  buttons->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALL, 4);
  buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 4);
  top->Add(buttons, 0, wxEXPAND);
  SetSizer(top);
  Layout();
  m_grid->AutoSizeColumns();
  // Skipping the event lets the grid do its own resizing too. The description column gets at most
  // half the client width and the value column the rest, at least 10: at width 350, a first column
  // of 200 shrinks to 175 and leaves 175, while one of 120 stays and leaves 230.
  m_grid->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    e.Skip();
    if (e.GetSize().x > 0 && e.GetSize().y > 0) {
      const int width = m_grid->GetClientSize().x;
      const int first = std::min(m_grid->GetColSize(0), width / 2);
      m_grid->SetColSize(0, first);
      m_grid->SetColSize(1, std::max(width - first, 10));
    }
  });
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (OnOk()) EndModal(wxID_OK);
  }, wxID_OK);
}

bool MetadataDialog::OnOk() {
  // A cell still being edited has not stored its text yet; without this, the last entry would be
  // missing from the values read below.
  if (m_grid->IsCellEditControlEnabled()) m_grid->SaveEditControlValue();
  auto& rows = m_form.Rows();
  // Read-only fields are left out, so the form keeps its own value for them rather than the text
  // the grid displays.
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (!rows[i].field->readOnly) m_form.SetValue(i, m_grid->GetCellValue(static_cast<int>(i) + 1, 1).utf8_string());
  std::string message;
  std::size_t failed = 0;
  if (m_form.Accept(message, failed)) return true;
  Vyk::Ui::Message(message, "Melvo", Vyk::Ui::MessageKind::Error);
  // Accept reports the failing form row; one more gives its grid row, so failed = 2 puts the
  // cursor in row 3 of the value column.
  const int row = static_cast<int>(failed) + 1;
  m_grid->SetFocus();
  m_grid->SetGridCursor(row, 1);
  m_grid->MakeCellVisible(row, 1);
  return false;
}

// The result is copied into the optional before the local dialog, which owns the pairs, is
// destroyed.
std::optional<Pairs> RunMetadataForm(wxWindow* parent, const MetadataConfiguration& configuration,
                                     const std::string& application) {
  MetadataDialog dialog(configuration, parent, application);
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  return dialog.Result();
}

}  // namespace Metadata
