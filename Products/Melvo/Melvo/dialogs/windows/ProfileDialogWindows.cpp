/*
 * Puts windows on three models: one filter's method and parameters, one cleaning profile's list of
 * filters, and the list of profiles. The dialogs nest: the profile manager opens the profile
 * editor, which opens the method dialog for a filter that is added or edited. The models decide
 * which buttons are enabled and what is accepted; the windows copy texts in and out and show the
 * messages. In the two list dialogs a command changes the model first and then rebuilds the whole
 * tree or list, since rows are matched to the model by position or by stored pointer.
 */
#include "ProfileDialogWindows.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include "DocumentDialogs.h"
#include "MelvoStrings.h"
#include "UserInterface.h"

namespace Vyk {

using namespace Melvo::Filters;

namespace {

wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.c_str()); }
std::string ToUtf8(const wxString& text) { return std::string(text.utf8_str()); }

void ShowProfileMessage(const sProfileMessage& message) {
  Ui::Message(message.text, GetMelvoString(kStringError),
              message.warning ? Ui::MessageKind::Warning : Ui::MessageKind::Error);
}

// The name dialog; nothing on Cancel.
std::optional<std::string> AskName(wxWindow* parent, const std::string& caption, const std::string& name) {
  CEnterNameDialog dialog(parent, sEnterName{caption, name});
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  return dialog.GetEnteredName();
}

}  // namespace

// --- method dialog ---------------------------------------------------------------------------------

CFilterMethodDialog::CFilterMethodDialog(wxWindow* parent, FilterEntry& entry, const CleaningProfile& profile)
    : QDialog(parent, kTemplateId, "Select cleaning method"), m_model(entry, profile) {
  m_combo = new wxComboBox(this, kComboId, "", wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_READONLY);
  for (const std::string& name : m_model.Methods()) m_combo->Append(FromUtf8(name));
  // A negative method leaves the box without a selection. SetSelection sends no event, so the
  // constructor fills the grid itself further down.
  if (m_model.Method() >= 0) m_combo->SetSelection(m_model.Method());
  m_combo->Enable(m_model.IsMethodEnabled());
  m_combo->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
    // Texts typed in the grid reach the model only in OnOk, so those typed for the previous method
    // are dropped here.
    m_model.SelectMethod(m_combo->GetSelection());
    FillGrid();
  });
  m_grid = new QGridCtrl(this, kGridId, wxDefaultPosition, wxSize(380, 220));
  FillGrid();
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(m_combo, 0, wxEXPAND | wxBOTTOM, 6);
  column->Add(m_grid, 1, wxEXPAND);
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(column, 1, wxEXPAND | wxALL, 10);
  top->Add(CreateSeparatedButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  SetSizerAndFit(top);
  Bind(wxEVT_BUTTON, &CFilterMethodDialog::OnOk, this, wxID_OK);
}

// Rebuilds the grid from the model's rows, one grid row for each in the same order; OnOk relies on
// that order to read the texts back.
void CFilterMethodDialog::FillGrid() {
  const auto& rows = m_model.Rows();
  // The old rows go first because the new row count may differ; the two columns are added once and
  // stay.
  if (m_grid->GetNumberRows() > 0) m_grid->DeleteRows(0, m_grid->GetNumberRows());
  if (m_grid->GetNumberCols() == 0) m_grid->AppendCols(2);
  m_grid->SetColLabelValue(0, "Parameter");
  m_grid->SetColLabelValue(1, "Value");
  m_grid->HideRowLabels();
  m_grid->AppendRows(static_cast<int>(rows.size()));
  // Red is the lowest byte: 0x00C0E0FF would give red 255, green 224 and blue 192.
  const uint32_t c = CFilterMethodModel::kNameCellColour;  // 0x00BBGGRR
  const wxColour nameColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int r = static_cast<int>(i);
    m_grid->SetCellValue(r, 0, FromUtf8(rows[i].name));
    m_grid->SetReadOnly(r, 0);
    m_grid->SetCellBackgroundColour(r, 0, nameColour);
    m_grid->SetCellValue(r, 1, FromUtf8(rows[i].text));
    // A choice cell takes only one of its listed options; the grid owns the editor from then on.
    if (rows[i].type == kParamChoice) {
      wxArrayString options;
      for (const std::string& o : rows[i].options) options.Add(FromUtf8(o));
      m_grid->SetCellEditor(r, 1, new wxGridCellChoiceEditor(options));
    }
  }
  m_grid->AutoSizeColumns(false);
}

void CFilterMethodDialog::OnOk(wxCommandEvent&) {
  // Closing an open cell editor stores its text in the cell; without this a value still being
  // typed would be missed below.
  if (m_grid->IsCellEditControlEnabled()) m_grid->DisableCellEditControl();
  auto& rows = m_model.Rows();
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i].text = ToUtf8(m_grid->GetCellValue(static_cast<int>(i), 1));
  const CFilterMethodModel::sAcceptResult result = m_model.Accept();
  // A bad row is marked and given the focus so that the user can correct it; the dialog stays
  // open, as it does for a refusal without a row.
  if (result.badRow >= 0) {
    m_grid->SetGridCursor(result.badRow, 1);
    m_grid->SelectBlock(result.badRow, 1, result.badRow, 1);
    m_grid->SetFocus();
    return;
  }
  if (!result.accepted) {
    if (!result.message.empty()) Ui::Message(result.message, "Melvo", Ui::MessageKind::Warning);
    return;
  }
  EndModal(wxID_OK);
}

// --- profile editor --------------------------------------------------------------------------------

CEditFilterProfileDialog::CEditFilterProfileDialog(wxWindow* parent, CProfileEditorModel& model)
    : QDialog(parent, kTemplateId, "Edit cleaning profile"), m_model(model) {
  auto* form = new wxFlexGridSizer(2, 6, 8);
  form->AddGrowableCol(1);
  form->Add(new wxStaticText(this, wxID_ANY, "Name:"), 0, wxALIGN_CENTER_VERTICAL);
  auto* name = new wxTextCtrl(this, kNameId, FromUtf8(m_model.name));
  name->Enable(m_model.nameEditable);
  form->Add(name, 1, wxEXPAND);
  form->Add(new wxStaticText(this, wxID_ANY, "Description:"), 0, wxALIGN_TOP);
  form->Add(new wxTextCtrl(this, kDescriptionId, FromUtf8(m_model.description), wxDefaultPosition, wxSize(-1, 60),
                           wxTE_MULTILINE),
            1, wxEXPAND);
  m_tree = new wxTreeCtrl(this, kTreeId, wxDefaultPosition, wxSize(320, 200),
                          wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT | wxTR_SINGLE);
  auto* buttons = new wxBoxSizer(wxVERTICAL);
  for (const auto& [id, text] : {std::pair{kAddId, "&Add..."}, {kEditId, "&Edit..."}, {kRemoveId, "&Remove"},
                                 {kRemoveAllId, "Re&move all"}, {kUpId, "Move &up"}, {kDownId, "Move &down"}}) {
    buttons->Add(new wxButton(this, id, text), 0, wxEXPAND | wxBOTTOM, 4);
    Bind(wxEVT_BUTTON, &CEditFilterProfileDialog::OnCommand, this, id);
  }
  auto* middle = new wxBoxSizer(wxHORIZONTAL);
  middle->Add(m_tree, 1, wxEXPAND | wxRIGHT, 6);
  middle->Add(buttons, 0);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(form, 0, wxEXPAND | wxBOTTOM, 8);
  column->Add(middle, 1, wxEXPAND);
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(column, 1, wxEXPAND | wxALL, 10);
  top->Add(CreateSeparatedButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  SetSizerAndFit(top);
  m_tree->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent&) { UpdateButtons(); });
  // Activating an item takes the same path as the Edit button; OnCommand reads nothing from the
  // event but its id.
  m_tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent&) {
    wxCommandEvent edit(wxEVT_BUTTON, kEditId);
    OnCommand(edit);
  });
  Bind(wxEVT_BUTTON, &CEditFilterProfileDialog::OnCommand, this, wxID_OK);
  Refill();
}

// Finds which profile entry the tree selection belongs to, by its place among the root's children;
// nothing when no item is selected.
std::optional<std::size_t> CEditFilterProfileDialog::SelectedEntry() const {
  const wxTreeItemId root = m_tree->GetRootItem();
  const wxTreeItemId item = m_tree->GetSelection();
  if (!item.IsOk() || !root.IsOk() || item == root) return std::nullopt;
  // The entry is the top-level item above the selection (a parameter line selects its filter).
  wxTreeItemId top = item;
  // Climbs until the parent is the root, so top ends as a direct child of the root.
  for (wxTreeItemId parent = m_tree->GetItemParent(top); parent.IsOk() && parent != root;
       parent = m_tree->GetItemParent(top))
    top = parent;
  // With the second filter's parameter line selected, top is the second child, index reaches 1 and
  // Tree()[1].entry is the answer. This holds only while the tree shows the model's current state,
  // hence the Refill after changes.
  std::size_t index = 0;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId i = m_tree->GetFirstChild(root, cookie); i.IsOk(); i = m_tree->GetNextChild(root, cookie), ++index)
    if (i == top) return m_model.Tree()[index].entry;
  return std::nullopt;
}

void CEditFilterProfileDialog::SelectEntry(std::size_t index) { Refill(index); }

void CEditFilterProfileDialog::Refill(std::optional<std::size_t> select) {
  // Deleting the items loses the selection, so the caller names the entry to select again.
  m_tree->DeleteAllItems();
  const wxTreeItemId root = m_tree->AddRoot("");
  for (const sProfileTreeItem& item : m_model.Tree()) {
    const wxTreeItemId node = m_tree->AppendItem(root, FromUtf8(item.text));
    for (const std::string& child : item.children) m_tree->AppendItem(node, FromUtf8(child));
    if (select && item.entry == *select) m_tree->SelectItem(node);
  }
  // Called directly because with nothing to select no selection event need come.
  UpdateButtons();
}

void CEditFilterProfileDialog::UpdateButtons() {
  const CProfileEditorModel::sButtons buttons = m_model.Buttons(SelectedEntry());
  FindWindow(kEditId)->Enable(buttons.edit);
  FindWindow(kRemoveId)->Enable(buttons.remove);
  FindWindow(kRemoveAllId)->Enable(buttons.removeAll);
  FindWindow(kUpId)->Enable(buttons.up);
  FindWindow(kDownId)->Enable(buttons.down);
}

void CEditFilterProfileDialog::OnCommand(wxCommandEvent& event) {
  CleaningProfile& profile = m_model.Profile();
  // Read before the profile changes, while the tree still matches it.
  const std::optional<std::size_t> selected = SelectedEntry();
  std::optional<std::size_t> select = selected;
  switch (event.GetId()) {
    case kAddId: {
      FilterEntry entry{};
      CFilterMethodDialog dialog(this, entry, profile);
      if (dialog.ShowModal() == wxID_OK) {
        profile.AddEntry(entry);
        // The last entry becomes the selected one; after Cancel the former selection stays.
        select = profile.entries.size() - 1;
      }
      break;
    }
    case kEditId:
      if (selected && *selected < profile.entries.size()) {
        // The dialog gets the profile's own entry by reference, so there is nothing to copy back
        // and its result is not needed; the tree is refilled either way.
        CFilterMethodDialog dialog(this, profile.entries[*selected], profile);
        dialog.ShowModal();
      }
      break;
    case kRemoveId:
      if (selected) profile.RemoveEntry(*selected), select.reset();
      break;
    case kRemoveAllId:
      profile.Clear();
      select.reset();
      break;
    case kUpId:
      // Entry 2 moves to place 1 and the selection follows; entry 0 stays, which also keeps the
      // unsigned index from going below zero.
      if (selected && *selected > 0) profile.MoveEntryUp(*selected), select = *selected - 1;
      break;
    case kDownId:
      // Adding to the index instead of subtracting from the size avoids a wrap on an empty
      // profile. Of three entries, 1 moves to 2 and 2 stays.
      if (selected && *selected + 1 < profile.entries.size()) profile.MoveEntryDown(*selected), select = *selected + 1;
      break;
    case wxID_OK:
      // The two texts enter the model only on OK, whereas the entries have been changed by each
      // command as it ran.
      m_model.name = ToUtf8(static_cast<wxTextCtrl*>(FindWindow(kNameId))->GetValue());
      m_model.description = ToUtf8(static_cast<wxTextCtrl*>(FindWindow(kDescriptionId))->GetValue());
      if (const auto message = m_model.Accept()) ShowProfileMessage(*message);
      EndModal(wxID_OK);
      return;
    default:
      return;
  }
  Refill(select);
}

// --- profile manager -------------------------------------------------------------------------------

CFilterPresetsDialog::CFilterPresetsDialog(wxWindow* parent, CleaningProfileList& list, CleaningProfile& work)
    : QDialog(parent, kTemplateId, "Manage cleaning profiles"), m_listData(list), m_work(work), m_model(list, work) {
  m_list = new wxListCtrl(this, kListId, wxDefaultPosition, wxSize(300, 220),
                          wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL);
  m_list->AppendColumn("Presets", wxLIST_FORMAT_LEFT, 270);
  m_description = new wxStaticText(this, kDescriptionId, "", wxDefaultPosition, wxSize(300, 60));
  auto* buttons = new wxBoxSizer(wxVERTICAL);
  for (const auto& [id, text] : {std::pair{kNewId, "&New..."}, {kEditId, "&Edit..."}, {kCopyId, "&Copy..."},
                                 {kRemoveId, "&Remove"}}) {
    buttons->Add(new wxButton(this, id, text), 0, wxEXPAND | wxBOTTOM, 4);
    Bind(wxEVT_BUTTON, &CFilterPresetsDialog::OnCommand, this, id);
  }
  auto* left = new wxBoxSizer(wxVERTICAL);
  left->Add(m_list, 1, wxEXPAND | wxBOTTOM, 6);
  left->Add(m_description, 0, wxEXPAND);
  auto* middle = new wxBoxSizer(wxHORIZONTAL);
  middle->Add(left, 1, wxEXPAND | wxRIGHT, 6);
  middle->Add(buttons, 0);
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(middle, 1, wxEXPAND | wxALL, 10);
  top->Add(CreateSeparatedButtonSizer(wxOK), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  SetSizerAndFit(top);
  m_list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { UpdateSelection(); });
  m_list->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { UpdateSelection(); });
  m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { Edit(); });
  Refill();
}

void CFilterPresetsDialog::Refill() {
  // Taken before the list is emptied, since list events run UpdateSelection, which would replace
  // the model's selection.
  const CleaningProfileEntry* selected = m_model.Selected();
  m_list->DeleteAllItems();
  long index = 0;
  for (const CProfileManagerModel::sItem& item : m_model.Items()) {
    m_list->InsertItem(index, FromUtf8(item.name));
    // The row carries the entry's address for UpdateSelection to cast back, so a row must not be
    // used after its entry is gone.
    m_list->SetItemPtrData(index, reinterpret_cast<wxUIntPtr>(item.entry));
    if (item.entry == selected) m_list->SetItemState(index, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    ++index;
  }
  UpdateSelection();
}

void CFilterPresetsDialog::SelectName(const std::string& name) {
  m_model.Select(m_listData.Find(name));
  Refill();
}

// Carries the highlighted row into the model, then sets the buttons and the description from it.
// No row gives a null selection.
void CFilterPresetsDialog::UpdateSelection() {
  const long item = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  m_model.Select(item >= 0 ? reinterpret_cast<CleaningProfileEntry*>(m_list->GetItemData(item)) : nullptr);
  const CProfileManagerModel::sButtons buttons = m_model.Buttons();
  FindWindow(kCopyId)->Enable(buttons.copy);
  FindWindow(kEditId)->Enable(buttons.edit);
  FindWindow(kRemoveId)->Enable(buttons.remove);
  m_description->SetLabel(FromUtf8(m_model.Description()));
}

void CFilterPresetsDialog::Edit() {
  CleaningProfileEntry* entry = m_model.Selected();
  if (!entry || entry->isBuiltIn) return;
  // A copy, because the entry's name can change while the editor works on it; Cancel puts this
  // name back, and FinishEdit needs it after OK.
  const std::string oldName = entry->name;
  CProfileEditorModel editor(m_listData, *entry, m_work);
  if (const auto message = editor.Open()) {
    ShowProfileMessage(*message);
    return;
  }
  CEditFilterProfileDialog dialog(this, editor);
  if (dialog.ShowModal() != wxID_OK) {
    entry->name = oldName;
    return;
  }
  if (const auto message = m_model.FinishEdit(oldName)) ShowProfileMessage(*message);
}

void CFilterPresetsDialog::OnCommand(wxCommandEvent& event) {
  switch (event.GetId()) {
    case kNewId:
      if (const auto name = AskName(this, CProfileManagerModel::NewCaption(), CProfileManagerModel::NewDefaultName())) {
        if (const auto message = m_model.New(*name)) {
          ShowProfileMessage(*message);
        } else {
          // Refilled before the editor opens, so the list already matches the model behind it;
          // Edit then takes the model's selection.
          Refill();
          Edit();
        }
      }
      break;
    case kEditId:
      Edit();
      break;
    case kCopyId:
      if (const auto name = AskName(this, CProfileManagerModel::CopyCaption(), m_model.CopyDefaultName()))
        if (const auto message = m_model.Copy(*name)) ShowProfileMessage(*message);
      break;
    case kRemoveId:
      m_model.Remove();
      break;
    default:
      return;
  }
  // Runs after a cancelled or refused command too, and picks up a name changed in Edit.
  Refill();
}

}  // namespace Vyk
