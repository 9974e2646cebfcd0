/*
 * Shows the layouts of a model in a dialog and writes the user's edits back into them. The model
 * is held by reference and carries the layouts and the index of the current one. ShowLayout copies
 * from the model to the controls, while ReadSettings and ReadFields copy the other way. Those two
 * must run before the current index or the field list changes, or typed edits would be lost or
 * land in another layout. OnButton therefore reads first, lets the model act and then shows the
 * result.
 */
#include "LayoutEditorWindow.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>

#include "DocumentDialogModels.h"
#include "ExportDialogWindows.h"
#include "MelvoOptions.h"
#include "UserInterface.h"

namespace Vyk {

using namespace Melvo::Imports;

namespace {

// Conversion goes through c_str(), so text ends at the first null character, and bytes that are
// not valid UTF-8 give an empty string.
wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.c_str()); }
std::string ToUtf8(const wxString& text) { return std::string(text.utf8_str()); }

// Entries are appended in the order of `choices`, so an entry's index in the control is also its
// index in the vector. Select and ValueOf depend on this and must be given the same list.
wxChoice* ChoiceOf(wxWindow* parent, int id, const std::vector<sLayoutChoice>& choices, const char* tip) {
  auto* choice = new wxChoice(parent, id);
  for (const sLayoutChoice& c : choices) choice->Append(FromUtf8(c.text));
  if (tip) choice->SetToolTip(tip);
  return choice;
}

// A value that is not in the list clears the selection instead of picking a neighbour. ValueOf
// then returns its fallback, so an unlisted value survives being shown and read back.
void Select(wxChoice* choice, const std::vector<sLayoutChoice>& choices, int value) {
  const auto it = std::find_if(choices.begin(), choices.end(), [value](const sLayoutChoice& c) { return c.value == value; });
  choice->SetSelection(it == choices.end() ? wxNOT_FOUND : static_cast<int>(it - choices.begin()));
}

// The index is -1 when nothing is selected, and it is tested before the cast to an unsigned type.
// Callers pass the stored value as `fallback`, which makes "no selection" mean "unchanged".
int ValueOf(wxChoice* choice, const std::vector<sLayoutChoice>& choices, int fallback) {
  const int index = choice->GetSelection();
  return index >= 0 && static_cast<std::size_t>(index) < choices.size() ? choices[static_cast<std::size_t>(index)].value
                                                                         : fallback;
}

// The order is fixed: ShowLayout fills the columns from FieldTexts by the same index, and
// ReadFields reads columns 1 to 5 by number.
const char* const kColumns[7] = {"Field", "Category", "Attribute", "Start", "Length", "Scalefactor", "Format"};

}  // namespace

CDiaLayoutAscii::CDiaLayoutAscii(wxWindow* parent, CLayoutEditorModel& model, std::string sampleFile)
    : QDialog(parent, kTemplateId, FromUtf8(model.Title())), m_model(model), m_sample(std::move(sampleFile)) {
  SetRegistryKey(2, "DiaLayout");
  // The caller's index is remembered across Load and put back only if it fits the loaded list.
  // With three layouts a start of 2 is kept, while 3 is ignored and the index Load left stands.
  const int start = m_model.current;
  if (const auto error = m_model.Load()) Ui::Message(*error, "Melvo", Ui::MessageKind::Warning);
  if (start >= 0 && start < static_cast<int>(m_model.layouts.size())) m_model.current = start;
  // With no current layout the first one is taken. An empty list leaves the index negative, and
  // the rest of the dialog copes with having no layout.
  if (m_model.current < 0 && !m_model.layouts.empty()) m_model.current = 0;

  auto* current = new wxStaticBoxSizer(wxHORIZONTAL, this, "Current Layout");
  m_layouts = new wxChoice(this, kLayoutId);
  current->Add(m_layouts, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  for (const auto& [id, text] : {std::pair{kNewId, "New"}, {kCopyId, "Copy"}, {kDeleteId, "Delete..."}})
    current->Add(new wxButton(this, id, text), 0, wxRIGHT, 4);

  auto* settings = new wxStaticBoxSizer(wxVERTICAL, this, "Settings");
  auto* grid = new wxFlexGridSizer(2, 4, 8);
  grid->AddGrowableCol(1);
  const auto row = [this, grid](const char* label, wxWindow* control) {
    grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(control, 1, wxEXPAND);
  };
  row("Name:", new wxTextCtrl(this, kNameId, ""));
  row("Delimited:", ChoiceOf(this, kDelimitedId, CLayoutEditorModel::SeparationChoices(),
                             "Set Delimited to [None] if the required fields have fixed column width"));
  row("Header:", ChoiceOf(this, kHeaderId, CLayoutEditorModel::HeaderChoices(),
                          "Exported data may be proceeded by a header (with column/field explanation)"));
  row("Alignment:", ChoiceOf(this, kAlignmentId, CLayoutEditorModel::AlignmentChoices(),
                             "Alignment between the given Start and End column"));
  for (const auto& [label, editId, spinId, tip, isStart] :
       {std::tuple{"Start Row:", kStartRowId, kStartSpinId, "Set Start Row to zero to import from the start", true},
        {"End Row:", kEndRowId, kEndSpinId, "Set End Row to zero to import all the way to the end", false}}) {
    auto* line = new wxBoxSizer(wxHORIZONTAL);
    auto* edit = new wxTextCtrl(this, editId, "0");
    edit->SetToolTip(tip);
    line->Add(edit, 1, wxALIGN_CENTER_VERTICAL);
    auto* spin = new wxSpinButton(this, spinId, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    // The range hardly matters, because each arrow event is vetoed and the value set back to 0.
    // The button only reports a direction; the row number itself lives in the model.
    spin->SetRange(-1000000, 1000000);
    // A structured binding cannot be captured by a lambda before C++20, so the flag is copied into
    // an ordinary variable first.
    const bool startRow = isStart;
    spin->Bind(wxEVT_SPIN_UP, [this, spin, startRow](wxSpinEvent& e) { SpinRow(startRow, 1), e.Veto(), spin->SetValue(0); });
    spin->Bind(wxEVT_SPIN_DOWN, [this, spin, startRow](wxSpinEvent& e) { SpinRow(startRow, -1), e.Veto(), spin->SetValue(0); });
    line->Add(spin, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(line, 1, wxEXPAND);
  }
  settings->Add(grid, 1, wxEXPAND);

  auto* fieldsBox = new wxStaticBoxSizer(wxVERTICAL, this, "Fields");
  m_fields = new wxGrid(this, kFieldsId, wxDefaultPosition, wxSize(560, 180));
  m_fields->CreateGrid(0, 7);
  m_fields->HideRowLabels();
  for (int c = 0; c < 7; ++c) m_fields->SetColLabelValue(c, kColumns[c]);
  fieldsBox->Add(m_fields, 1, wxEXPAND | wxBOTTOM, 4);
  auto* fieldButtons = new wxBoxSizer(wxHORIZONTAL);
  for (const auto& [id, text] : {std::pair{kAddId, "Add"}, {kFieldDeleteId, "Delete"}, {kInsertId, "Insert"},
                                 {kUpId, "Up"}, {kDownId, "Dn"}})
    fieldButtons->Add(new wxButton(this, id, text), 0, wxRIGHT, 4);
  fieldsBox->Add(fieldButtons);

  auto* bottom = new wxBoxSizer(wxHORIZONTAL);
  bottom->Add(new wxButton(this, kPreviewId, "Preview"));
  bottom->AddStretchSpacer();
  bottom->Add(new wxButton(this, wxID_OK, "OK"), 0, wxRIGHT, 4);
  bottom->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxRIGHT, 4);
  bottom->Add(new wxButton(this, wxID_HELP, "Help"));
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(current, 0, wxEXPAND | wxALL, 8);
  top->Add(settings, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
  top->Add(fieldsBox, 1, wxEXPAND | wxALL, 8);
  top->Add(bottom, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
  SetSizerAndFit(top);
  RestorePosition();

  // The edits are read while the model's index still names the layout being left. Only then does
  // the index move, and ShowLayout fills the controls from the new one.
  m_layouts->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
    ReadSettings();
    ReadFields();
    m_model.current = m_layouts->GetSelection();
    ShowLayout();
  });
  // The casts give the list one element type, since wxID_OK belongs to a different enum than the
  // dialog's own ids. Cancel and Help are not bound here and keep the handling of the base
  // classes.
  for (int id : {int(kNewId), int(kCopyId), int(kDeleteId), int(kAddId), int(kFieldDeleteId), int(kInsertId), int(kUpId),
                 int(kDownId), int(kPreviewId), int(wxID_OK)})
    Bind(wxEVT_BUTTON, &CDiaLayoutAscii::OnButton, this, id);
  ShowLayout();
}

// An open preview is destroyed along with the editor. The pointer is null if the user has already
// closed it, because the close handler set in OnButton clears it.
CDiaLayoutAscii::~CDiaLayoutAscii() {
  SavePosition();
  if (m_preview) m_preview->Destroy();
}

// Refills every control from the model, so anything typed but not yet read is overwritten. It also
// works without a current layout: the settings get default values and the grid stays empty.
void CDiaLayoutAscii::ShowLayout() {
  m_layouts->Clear();
  for (const std::string& text : m_model.LayoutTexts()) m_layouts->Append(FromUtf8(text));
  m_layouts->SetSelection(m_model.current);
  Format::ASCII::CLayout* layout = m_model.Current();
  const bool editable = m_model.IsCurrentEditable();
  // New is left out of this list, so a layout can be created even when the current one cannot be
  // edited. Copy is handled separately below, since it needs a layout but not an editable one.
  for (int id : {kNameId, kDelimitedId, kHeaderId, kAlignmentId, kStartRowId, kStartSpinId, kEndRowId, kEndSpinId,
                 kAddId, kFieldDeleteId, kInsertId, kUpId, kDownId, kDeleteId})
    FindWindow(id)->Enable(editable);
  FindWindow(kCopyId)->Enable(layout != nullptr);
  static_cast<wxTextCtrl*>(FindWindow(kNameId))->ChangeValue(layout ? FromUtf8(layout->description) : wxString());
  // A negative separation is shown as the entry for 0.
  Select(static_cast<wxChoice*>(FindWindow(kDelimitedId)), CLayoutEditorModel::SeparationChoices(),
         layout ? std::max(0, layout->separation) : 0);
  Select(static_cast<wxChoice*>(FindWindow(kHeaderId)), CLayoutEditorModel::HeaderChoices(), layout ? layout->header : 0);
  Select(static_cast<wxChoice*>(FindWindow(kAlignmentId)), CLayoutEditorModel::AlignmentChoices(),
         layout ? layout->alignment : 3);
  static_cast<wxTextCtrl*>(FindWindow(kStartRowId))->ChangeValue(FormatNumberText("%d", layout ? layout->startRow : 0));
  static_cast<wxTextCtrl*>(FindWindow(kEndRowId))->ChangeValue(FormatNumberText("%d", layout ? layout->endRow : 0));
  // Rows are removed and built again, so cell editors and read-only marks set for the previous
  // layout do not carry over to this one.
  if (m_fields->GetNumberRows() > 0) m_fields->DeleteRows(0, m_fields->GetNumberRows());
  if (!layout) return;
  const std::vector<sLayoutChoice> categories = m_model.CategoryChoices();
  wxArrayString categoryTexts;
  for (const sLayoutChoice& c : categories) categoryTexts.Add(FromUtf8(c.text));
  m_fields->AppendRows(static_cast<int>(layout->fields.size()));
  for (std::size_t i = 0; i < layout->fields.size(); ++i) {
    const int r = static_cast<int>(i);
    const std::vector<std::string> texts = m_model.FieldTexts(i);
    // FieldTexts must return at least seven texts in column order, as they are indexed without a
    // check.
    for (int c = 0; c < 7; ++c) m_fields->SetCellValue(r, c, FromUtf8(texts[static_cast<std::size_t>(c)]));
    // Field and Format are display only, and ReadFields does not read them back.
    for (int c : {0, 6}) m_fields->SetReadOnly(r, c);
    if (editable) {
      // The grid takes ownership of the editor, so each row gets its own. It offers only the
      // listed texts, which ReadFields later matches to find the category value.
      m_fields->SetCellEditor(r, 1, new wxGridCellChoiceEditor(categoryTexts));
    } else {
      for (int c = 1; c < 6; ++c) m_fields->SetReadOnly(r, c);
    }
  }
  m_fields->AutoSizeColumns(false);
}

// Writes the setting controls into the current layout. Without a layout, or with a read-only one,
// it does nothing, so callers need no check of their own.
void CDiaLayoutAscii::ReadSettings() {
  Format::ASCII::CLayout* layout = m_model.Current();
  if (!layout || layout->readOnly) return;
  layout->description = ToUtf8(static_cast<wxTextCtrl*>(FindWindow(kNameId))->GetValue());
  layout->separation = ValueOf(static_cast<wxChoice*>(FindWindow(kDelimitedId)), CLayoutEditorModel::SeparationChoices(),
                               layout->separation);
  layout->header = ValueOf(static_cast<wxChoice*>(FindWindow(kHeaderId)), CLayoutEditorModel::HeaderChoices(),
                           layout->header);
  layout->alignment = ValueOf(static_cast<wxChoice*>(FindWindow(kAlignmentId)), CLayoutEditorModel::AlignmentChoices(),
                              layout->alignment);
  // Text that does not parse leaves the stored row as it was, and negative numbers become 0:
  // typing -3 stores 0, while "abc" keeps the old value.
  for (const auto& [id, row] : {std::pair{kStartRowId, &layout->startRow}, {kEndRowId, &layout->endRow}})
    if (const auto value = ParseNumberText(ToUtf8(static_cast<wxTextCtrl*>(FindWindow(id))->GetValue())))
      *row = std::max(0, static_cast<int>(*value));
}

void CDiaLayoutAscii::ReadFields() {
  Format::ASCII::CLayout* layout = m_model.Current();
  if (!layout || layout->readOnly) return;
  // A cell still being edited holds its text in the editor, not in the grid. Closing the editor
  // first moves that text into the cell, so the last edit is not missed.
  if (m_fields->IsCellEditControlEnabled()) m_fields->DisableCellEditControl();
  const std::vector<sLayoutChoice> categories = m_model.CategoryChoices();
  // Grid row i stands for field i. The second condition keeps the loop inside the grid if it has
  // fewer rows than the layout has fields.
  for (std::size_t i = 0; i < layout->fields.size() && static_cast<int>(i) < m_fields->GetNumberRows(); ++i) {
    Format::ASCII::CField& field = layout->fields[i];
    const int r = static_cast<int>(i);
    const std::string category = ToUtf8(m_fields->GetCellValue(r, 1));
    // The cell holds the display text, so the value is looked up by comparing texts. Without a
    // match the field keeps its category.
    for (const sLayoutChoice& c : categories)
      if (c.text == category) field.category = c.value;
    const auto number = [this, r](int c) { return ParseNumberText(ToUtf8(m_fields->GetCellValue(r, c))); };
    // A cell that does not parse as a number leaves its member unchanged; nothing is reported to
    // the user.
    if (const auto v = number(2)) field.id = static_cast<int>(*v);
    if (const auto v = number(3)) field.start = static_cast<int>(*v);
    if (const auto v = number(4)) field.length = static_cast<int>(*v);
    if (const auto v = number(5)) field.scaleFactor = *v;
  }
}

// Prefers a selected row and falls back to the row of the grid cursor. An empty grid gives -1,
// which callers must test before casting to an unsigned index.
int CDiaLayoutAscii::SelectedField() const {
  const wxArrayInt rows = m_fields->GetSelectedRows();
  if (!rows.empty()) return rows[0];
  return m_fields->GetNumberRows() > 0 ? m_fields->GetGridCursorRow() : -1;
}

// The settings are read first, so the step starts from the number just typed: with 12 typed over a
// stored 5, the model steps from 12. Only the one text box is updated, which leaves unread edits
// in the grid alone.
void CDiaLayoutAscii::SpinRow(bool start, int steps) {
  ReadSettings();
  m_model.SpinRow(start, steps);
  if (const Format::ASCII::CLayout* layout = m_model.Current())
    static_cast<wxTextCtrl*>(FindWindow(start ? kStartRowId : kEndRowId))
        ->ChangeValue(FormatNumberText("%d", start ? layout->startRow : layout->endRow));
}

void CDiaLayoutAscii::OnButton(wxCommandEvent& event) {
  ReadSettings();
  ReadFields();
  // Taken before the switch, because ShowLayout rebuilds the rows afterwards and the index refers
  // to the field list as it is now.
  const int field = SelectedField();
  switch (event.GetId()) {
    case kNewId: m_model.New(); break;
    case kCopyId: m_model.CopyCurrent(); break;
    case kDeleteId: {
      // An empty question means there is nothing to ask, and then nothing is deleted.
      const std::string question = m_model.DeleteQuestion();
      if (!question.empty() &&
          Ui::Message(question, "Melvo", Ui::MessageKind::Question, Ui::Buttons::YesNo) == Ui::Answer::Yes)
        m_model.DeleteCurrent();
      break;
    }
    case kAddId: m_model.AddField(); break;
    case kFieldDeleteId: if (field >= 0) m_model.DeleteField(static_cast<std::size_t>(field)); break;
    // With no row to insert at, as in an empty grid, the new field goes to index 0. Delete, Up and
    // Dn do nothing in that case.
    case kInsertId: m_model.InsertField(field >= 0 ? static_cast<std::size_t>(field) : 0); break;
    case kUpId: if (field >= 0) m_model.MoveFieldUp(static_cast<std::size_t>(field)); break;
    case kDownId: if (field >= 0) m_model.MoveFieldDown(static_cast<std::size_t>(field)); break;
    case kPreviewId:
      // The edits have been read by now, so an open preview is only told to reload. A new one is
      // created only when there is a sample file.
      if (m_preview) {
        m_preview->Reload();
      } else if (!m_sample.empty()) {
        m_preview = new CDiaASCIIPreview(this, m_sample);
        m_preview->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
          // Clearing the pointer lets the next Preview click open a new window and keeps the
          // destructor from destroying this one again. Skip lets the normal close go on.
          m_preview = nullptr;
          e.Skip();
        });
        m_preview->Show();
      }
      // Previewing does not change the layout, so the controls need no refill.
      return;
    case wxID_OK: {
      std::string error;
      // Only acceptance ends the dialog. After an error or a stay it remains open, and the
      // controls are filled again from the model.
      switch (m_model.Accept(error)) {
        case CLayoutEditorModel::EAccept::kAccepted:
          EndModal(wxID_OK);
          return;
        case CLayoutEditorModel::EAccept::kError:
          Ui::Message(error, "Melvo", Ui::MessageKind::Error);
          break;
        case CLayoutEditorModel::EAccept::kStay:
          break;
      }
      break;
    }
    default:
      return;
  }
  ShowLayout();
}

int RunLayoutEditorWindow(wxWindow* parent, CLayoutEditorModel::EMode mode,
                          const Format::ASCII::CCategoryContainer& categories, const std::string& layoutFile,
                          CMelvoOptions& options, const std::string& sampleFile) {
  // The dialog lives only for this call and works on the model that RunLayoutEditor hands over.
  // Any way of closing it other than OK is reported as false.
  return RunLayoutEditor(mode, categories, layoutFile, options, [&](CLayoutEditorModel& model) {
    CDiaLayoutAscii dialog(parent, model, sampleFile);
    return dialog.ShowModal() == wxID_OK;
  });
}

}  // namespace Vyk
