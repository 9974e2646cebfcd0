/*
 * Builds the two ASCII dialogs in code and carries their control values into members that the
 * caller reads after OK. Both dialogs hand their layout choice to a shared helper, which fills it
 * from the layout file and can open the layout editor from its last row. In the import dialog the
 * file vector is the master and the list control is redrawn from it, while the scale text is
 * copied into the model before each calculation and back afterwards. Each OK handler collects the
 * values first and closes the dialog only when its checks pass.
 */
#include "AsciiDialogWindows.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>

#include <algorithm>
#include <filesystem>

#include "LayoutEditorWindow.h"
#include "MelvoStrings.h"
#include "UserInterface.h"

namespace Vyk {

using namespace Melvo::Imports;

namespace {

wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.c_str()); }
std::string ToUtf8(const wxString& text) { return std::string(text.utf8_str()); }


// Call this last, when `controls` holds everything: SetSizerAndFit takes the dialog's size from
// the sizer's content at that moment, and centring needs that final size.
void FinishLayout(wxDialog& dialog, wxSizer* controls) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(controls, 1, wxEXPAND | wxALL, 10);
  top->Add(dialog.CreateSeparatedButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  dialog.SetSizerAndFit(top);
  dialog.CentreOnParent();
}

}  // namespace

// --- layout combo ---------------------------------------------------------------------------------

CLayoutCombo::CLayoutCombo(wxChoice* choice, CLayoutEditorModel::EMode mode, std::string layoutFile,
                           CMelvoOptions* options, std::function<std::string()> sampleFile)
    : m_choice(choice), m_mode(mode), m_file(std::move(layoutFile)), m_options(options), m_sample(std::move(sampleFile)) {
  // The handler keeps `this`, so the object must stay at its address for as long as the choice can
  // send events. The dialogs hold it through a unique_ptr.
  m_choice->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnChoice(); });
}

// Reads the file again and rebuilds the rows so that row i is m_layouts[i]. The edit row, present
// only with options, therefore has the index m_layouts.size(). A load error is reported, and
// whatever was loaded is still listed.
void CLayoutCombo::Reload(int select) {
  std::string error;
  m_layouts = LoadLayoutList(m_file, &error);
  if (!error.empty()) Ui::Message(error, "Melvo", Ui::MessageKind::Warning);
  m_choice->Clear();
  for (const Format::ASCII::CLayout& layout : m_layouts) m_choice->Append(FromUtf8(layout.description));
  if (m_options) m_choice->Append(FromUtf8(GetMelvoString(kStringEditLayouts)));
  // An index from the caller may be out of range for the file: with three layouts, 7 selects row 2
  // and -1 selects row 0. An empty list is skipped because the upper bound would be -1, below the
  // lower one; nothing is then selected and m_last becomes -1.
  if (!m_layouts.empty()) m_choice->SetSelection(std::clamp(select, 0, static_cast<int>(m_layouts.size()) - 1));
  m_last = m_choice->GetSelection();
}

// The edit row and an empty selection both give -1, so callers can treat a negative value as "no
// layout".
int CLayoutCombo::Selected() const {
  const int index = m_choice->GetSelection();
  return index >= 0 && static_cast<std::size_t>(index) < m_layouts.size() ? index : -1;
}

void CLayoutCombo::OnChoice() {
  // An ordinary row is just remembered, as the place to return to if the editor is later left
  // without a choice.
  if (!m_options || m_choice->GetSelection() != static_cast<int>(m_layouts.size())) {
    m_last = m_choice->GetSelection();
    return;
  }
  const int index = RunLayoutEditorWindow(m_choice->GetParent(), m_mode, Format::ASCII::DefaultCategories(), m_file,
                                          *m_options, m_sample ? m_sample() : std::string());
  // The list is reloaded even when the editor returns a negative index, which also moves the
  // selection off the edit row and back to the remembered one.
  Reload(index >= 0 ? index : m_last);
  // A layout that fails the check is named but stays in the list and can still be selected.
  for (const Format::ASCII::CLayout& layout : m_layouts)
    if (!layout.CheckFields()) Ui::Message("Format " + layout.description + " is incorrect", "Melvo", Ui::MessageKind::Warning);
}

// --- Import ASCII ---------------------------------------------------------------------------------

CImportAsciiDialog::CImportAsciiDialog(wxWindow* parent, std::vector<std::string> files, const std::string& layoutFile,
                                       int layoutIndex, CMelvoOptions* options)
    : QDialog(parent, kTemplateId, "Import ASCII"), m_files(std::move(files)), m_layoutIndex(layoutIndex) {
  m_list = new wxListCtrl(this, kListId, wxDefaultPosition, wxSize(450, 160), wxLC_REPORT);
  m_list->AppendColumn("File name", wxLIST_FORMAT_LEFT, 300);
  m_list->AppendColumn("File type", wxLIST_FORMAT_LEFT, 150);
  auto* fileButtons = new wxBoxSizer(wxHORIZONTAL);
  fileButtons->Add(new wxButton(this, kAddId, "Add..."), 0, wxRIGHT, 6);
  fileButtons->Add(new wxButton(this, kRemoveId, "Remove"));
  auto* form = new wxFlexGridSizer(2, 6, 8);
  form->AddGrowableCol(1);
  form->Add(new wxStaticText(this, wxID_ANY, "Layout:"), 0, wxALIGN_CENTER_VERTICAL);
  auto* layoutChoice = new wxChoice(this, kLayoutId);
  form->Add(layoutChoice, 1, wxEXPAND);
  // The sample is fetched through a callback when the editor opens, so it follows files added or
  // removed after construction.
  m_combo = std::make_unique<CLayoutCombo>(layoutChoice, CLayoutEditorModel::EMode::kImport, layoutFile, options,
                                           [this] { return m_files.empty() ? std::string() : m_files.front(); });
  m_combo->Reload(layoutIndex);
  form->Add(new wxStaticText(this, wxID_ANY, "Vertical scale factor:"), 0, wxALIGN_CENTER_VERTICAL);
  auto* scaleRow = new wxBoxSizer(wxHORIZONTAL);
  scaleRow->Add(new wxTextCtrl(this, kScaleId, FromUtf8(m_model.scaleText)), 1, wxALIGN_CENTER_VERTICAL);
  auto* spin = new wxSpinButton(this, kScaleSpinId, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
  spin->SetRange(-1000000, 1000000);
  // The spin button supplies only a direction; the number itself lives in the text field. Its own
  // position is put back to 0, in the middle of the range, so that neither arrow runs into an end.
  spin->Bind(wxEVT_SPIN_UP, [this, spin](wxSpinEvent& e) { Spin(1), e.Veto(), spin->SetValue(0); });
  spin->Bind(wxEVT_SPIN_DOWN, [this, spin](wxSpinEvent& e) { Spin(-1), e.Veto(), spin->SetValue(0); });
  scaleRow->Add(spin, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  scaleRow->Add(new wxButton(this, kInvertId, "Invert"), 0, wxALIGN_CENTER_VERTICAL);
  form->Add(scaleRow, 1, wxEXPAND);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(m_list, 1, wxEXPAND | wxBOTTOM, 6);
  column->Add(fileButtons, 0, wxBOTTOM, 10);
  column->Add(form, 0, wxEXPAND);
  FinishLayout(*this, column);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    // The field may have been edited by hand since the last calculation, so the model takes its
    // text first.
    m_model.scaleText = ToUtf8(static_cast<wxTextCtrl*>(FindWindow(kScaleId))->GetValue());
    m_model.Invert();
    static_cast<wxTextCtrl*>(FindWindow(kScaleId))->ChangeValue(FromUtf8(m_model.scaleText));
  }, kInvertId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    std::vector<std::string> more;
    // The chooser opens in the folder of the first listed file, or with an empty folder when the
    // list is empty.
    const std::string folder = m_files.empty() ? std::string() : std::filesystem::path(m_files.front()).parent_path().string();
    if (Ui::ChooseFilesToOpen({"", "ASCII files (*.pts; *.txt)|*.pts;*.txt|Point files (*.pts)|*.pts|Text files "
                                   "(*.txt)|*.txt|All Files (*.*)|*.*||",
                               "pts", folder, true},
                              more)) {
      m_files.insert(m_files.end(), more.begin(), more.end());
      Refill();
    }
  }, kAddId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    // Runs from the last row to the first because erasing shifts the later files. With rows 1 and
    // 3 selected, file 3 goes first and file 1 keeps its index; the other way round, file 3 would
    // have moved to index 2.
    for (long item = m_list->GetItemCount() - 1; item >= 0; --item)
      if (m_list->GetItemState(item, wxLIST_STATE_SELECTED)) m_files.erase(m_files.begin() + item);
    Refill();
  }, kRemoveId);
  Bind(wxEVT_BUTTON, &CImportAsciiDialog::OnOk, this, wxID_OK);
  Refill();
}

// Must follow every change to m_files, since removal relies on row and file index being equal. It
// also recomputes allText, which stays true only while each file is text and is true for an empty
// list.
void CImportAsciiDialog::Refill() {
  m_list->DeleteAllItems();
  m_model.allText = true;
  long index = 0;
  for (const std::string& file : m_files) {
    bool isText = false;
    const std::string type = ImportFileTypeText(file, isText);
    m_model.allText = m_model.allText && isText;
    m_list->InsertItem(index, FromUtf8(file));
    m_list->SetItem(index, 1, FromUtf8(type));
    ++index;
  }
}

void CImportAsciiDialog::Spin(int steps) {
  m_model.scaleText = ToUtf8(static_cast<wxTextCtrl*>(FindWindow(kScaleId))->GetValue());
  m_model.Spin(steps);
  static_cast<wxTextCtrl*>(FindWindow(kScaleId))->ChangeValue(FromUtf8(m_model.scaleText));
}

// Any answer but Yes to one of the model's questions keeps the dialog open and skips the remaining
// questions. Without files or a layout it stays open too, with no message.
void CImportAsciiDialog::OnOk(wxCommandEvent&) {
  m_model.scaleText = ToUtf8(static_cast<wxTextCtrl*>(FindWindow(kScaleId))->GetValue());
  for (int question : m_model.Questions())
    if (Ui::Message(GetMelvoString(question), "Melvo", Ui::MessageKind::Question, Ui::Buttons::YesNo) != Ui::Answer::Yes)
      return;
  m_layoutIndex = m_combo->Selected();
  if (m_files.empty() || m_layoutIndex < 0) return;
  EndModal(wxID_OK);
}

// --- Export ASCII ---------------------------------------------------------------------------------

CExportAsciiDialog::CExportAsciiDialog(wxWindow* parent, const AreaPolygons& areas, const std::string& layoutFile,
                                       int layoutIndex, CMelvoOptions* options)
    : QDialog(parent, kTemplateId, "Export ASCII"), m_areas(BuildAreaList(areas)), m_layoutIndex(layoutIndex) {
  auto* form = new wxFlexGridSizer(2, 6, 8);
  form->AddGrowableCol(1);
  // Adds two cells at a time, label then control, which keeps the two-column grid aligned.
  const auto row = [this, form](const char* label, wxWindow* control) {
    form->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    form->Add(control, 1, wxEXPAND);
  };
  auto* area = new wxChoice(this, kAreaId);
  for (const sChoiceItem& item : m_areas) area->Append(FromUtf8(item.text));
  area->SetSelection(0);
  row("Area:", area);
  auto* soundingClass = new wxChoice(this, kClassId);
  for (const char* text : kSoundingClassChoices) soundingClass->Append(text);
  soundingClass->SetSelection(0);
  row("Export:", soundingClass);
  auto* layoutChoice = new wxChoice(this, kLayoutId);
  row("Layout:", layoutChoice);
  // There is no sample file for an export; the empty function is tested before it is called, and
  // the editor gets an empty string.
  m_combo = std::make_unique<CLayoutCombo>(layoutChoice, CLayoutEditorModel::EMode::kExport, layoutFile, options,
                                           std::function<std::string()>());
  m_combo->Reload(layoutIndex);
  auto* transformation = new wxChoice(this, kTransformationId);
  for (const char* text : kTransformationChoices) transformation->Append(text);
  transformation->SetSelection(0);
  row("Transformation:", transformation);
  auto* database = new wxBoxSizer(wxHORIZONTAL);
  database->Add(new wxTextCtrl(this, kDatabaseId, ""), 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  database->Add(new wxButton(this, kBrowseId, "...", wxDefaultPosition, wxSize(30, -1)), 0, wxALIGN_CENTER_VERTICAL);
  // Matches the transformation row 0 selected above. Setting a selection from code sends no choice
  // event, so the handler below would not do this at the start.
  FindWindow(kDatabaseId)->Enable(false);
  FindWindow(kBrowseId)->Enable(false);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(form, 0, wxEXPAND);
  column->Add(new wxCheckBox(this, kPerLineId, " Create separate output files for each line"), 0, wxTOP, 8);
  column->Add(database, 0, wxEXPAND | wxTOP, 8);
  FinishLayout(*this, column);
  Bind(wxEVT_BUTTON, &CExportAsciiDialog::OnOk, this, wxID_OK);
  // A transformation enables the database path and its "..." button.
  transformation->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
    const bool on = static_cast<wxChoice*>(FindWindow(kTransformationId))->GetSelection() > 0;
    FindWindow(kDatabaseId)->Enable(on);
    FindWindow(kBrowseId)->Enable(on);
  });
  Bind(
      wxEVT_BUTTON,
      [this](wxCommandEvent&) {
        auto* path = static_cast<wxTextCtrl*>(FindWindow(kDatabaseId));
        std::vector<std::string> chosen;
        const std::string current = ToUtf8(path->GetValue());
        // The chooser starts beside the current database: "geo/base.db" gives the folder "geo".
        const std::string folder = current.empty() ? std::string() : std::filesystem::path(current).parent_path().string();
        if (Ui::ChooseFilesToOpen({"", kDatabaseFilter, "db", folder, false}, chosen) && !chosen.empty())
          path->ChangeValue(FromUtf8(chosen.front()));
      },
      kBrowseId);
}

// Copies the controls to the members before checking them, so the values count only once the
// dialog has ended with wxID_OK.
void CExportAsciiDialog::OnOk(wxCommandEvent&) {
  const int area = static_cast<wxChoice*>(FindWindow(kAreaId))->GetSelection();
  // The result is the data value stored with the chosen item, not its row number; without a valid
  // row it is 0.
  m_area = area >= 0 && static_cast<std::size_t>(area) < m_areas.size() ? m_areas[static_cast<std::size_t>(area)].data : 0;
  m_class = static_cast<wxChoice*>(FindWindow(kClassId))->GetSelection();
  m_layoutIndex = m_combo->Selected();
  m_perLine = static_cast<wxCheckBox*>(FindWindow(kPerLineId))->GetValue();
  // A missing selection is -1 and is raised to 0, meaning no transformation.
  m_transformation = std::max(0, static_cast<wxChoice*>(FindWindow(kTransformationId))->GetSelection());
  // Disabling the path field does not clear it, so a path left from an earlier choice is dropped
  // here when no transformation is selected.
  m_databasePath = m_transformation > 0 ? ToUtf8(static_cast<wxTextCtrl*>(FindWindow(kDatabaseId))->GetValue()) : "";
  if (m_layoutIndex < 0) return;
  // A returned message means the transformation and path do not pass; it is shown and the dialog
  // stays open for correction.
  if (const auto message = CheckExportTransformation(m_transformation, m_databasePath)) {
    Ui::Message(*message, "Melvo", Ui::MessageKind::Warning);
    return;
  }
  EndModal(wxID_OK);
}

}  // namespace Vyk
