/*
 * Builds the import window and moves state between its controls and the model. The constructor
 * lays out the controls, binds the handlers and shows the empty model; Run loads the paths,
 * refills the lists and blocks in the modal loop until a button ends it. The tree and the file
 * list are rebuilt from the model after Add and Remove, so the user's check marks have to be
 * copied into the model first. OnOk stores the result in m_choice, from which Run hands it to the
 * caller.
 */
#include "KvdImportDialog.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/treelist.h>

#include <filesystem>

#include "PreFilterDataDialog.h"
#include "UserInterface.h"

namespace VYK::ZLD2 {

namespace {

// The tree item's data: the index of its system row.
class CRowData : public wxClientData {
 public:
  // The tree control owns this object and deletes it with its item, so nothing here frees it. The
  // index fits the model's rows only as they were at the last FillLists.
  explicit CRowData(std::size_t row) : row(row) {}
  std::size_t row;
};

}  // namespace

// The model starts with no paths, so the lists stay empty until Run supplies some; the lister is
// moved into the model, which works out the system rows.
CKvdImportDialog::CKvdImportDialog(wxWindow* parent, KvdSystemLister lister)
    : wxDialog(parent, wxID_ANY, "Import KVD"), m_model({}, std::move(lister)) {
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  auto* left = new wxBoxSizer(wxVERTICAL);

  auto* kind = new wxBoxSizer(wxHORIZONTAL);
  kind->Add(new wxStaticText(this, wxID_ANY, "Import:"), 0, wxRIGHT, 40);
  kind->Add(new wxStaticText(this, kTypeText, "KVD file import"), 1);
  left->Add(kind, 0, wxEXPAND | wxALL, 4);

  auto* filesBox = new wxStaticBoxSizer(wxHORIZONTAL, this, "Import files");
  // Controls inside a static box are created as children of the box, not of the dialog. Their
  // command events still climb to the dialog, where the handlers are bound.
  wxWindow* filesParent = filesBox->GetStaticBox();
  m_files = new wxListCtrl(filesParent, kFileList, wxDefaultPosition, wxSize(330, 120), wxLC_REPORT | wxLC_SINGLE_SEL);
  filesBox->Add(m_files, 1, wxEXPAND | wxALL, 4);
  auto* fileButtons = new wxBoxSizer(wxVERTICAL);
  fileButtons->Add(new wxButton(filesParent, kAdd, "Add..."), 0, wxBOTTOM, 4);
  fileButtons->Add(new wxButton(filesParent, kRemove, "Remove"));
  filesBox->Add(fileButtons, 0, wxALL, 4);
  left->Add(filesBox, 1, wxEXPAND | wxALL, 4);

  auto* settingsBox = new wxStaticBoxSizer(wxVERTICAL, this, "Import settings");
  wxWindow* settingsParent = settingsBox->GetStaticBox();
  settingsBox->Add(new wxStaticText(settingsParent, wxID_ANY, "Use data from the following systems and transducers:"),
                   0, wxALL, 4);
  m_tree = new wxTreeListCtrl(settingsParent, kSystemTree, wxDefaultPosition, wxSize(400, 110),
                              wxTL_SINGLE | wxTL_CHECKBOX | wxTL_NO_HEADER);
  m_tree->AppendColumn("System", 380);
  settingsBox->Add(m_tree, 1, wxEXPAND | wxLEFT | wxRIGHT, 4);
  settingsBox->Add(new wxStaticText(settingsParent, wxID_ANY, "Filter data before importing:"), 0, wxALL, 4);
  // wxRB_GROUP opens the radio group. m_filter, the next radio button created, carries no such
  // flag and so joins it; setting one clears the other.
  m_all = new wxRadioButton(settingsParent, kImportAll, "Import all data", wxDefaultPosition, wxDefaultSize,
                            wxRB_GROUP);
  settingsBox->Add(m_all, 0, wxLEFT, 8);
  auto* filterRow = new wxBoxSizer(wxHORIZONTAL);
  m_filter = new wxRadioButton(settingsParent, kFilter, "Filter the data before importing");
  filterRow->Add(m_filter, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
  filterRow->AddStretchSpacer();
  filterRow->Add(new wxButton(settingsParent, kSettings, "Settings..."), 0, wxRIGHT, 4);
  settingsBox->Add(filterRow, 0, wxEXPAND | wxTOP, 2);
  auto* current = new wxBoxSizer(wxHORIZONTAL);
  current->Add(new wxStaticText(settingsParent, wxID_ANY, "Current settings:"), 0, wxRIGHT, 6);
  // This text only gives the label a size during layout; RefreshSettingsText replaces it at the
  // end of the constructor. wxST_NO_AUTORESIZE keeps the label's width when shorter or longer
  // texts follow.
  m_settingsText = new wxStaticText(settingsParent, kSettingsText, "Filter online flags, reject outliers (10000)",
                                    wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
  current->Add(m_settingsText, 1);
  settingsBox->Add(current, 0, wxEXPAND | wxALL, 4);
  left->Add(settingsBox, 1, wxEXPAND | wxALL, 4);
  top->Add(left, 1, wxEXPAND);

  auto* buttons = new wxBoxSizer(wxVERTICAL);
  buttons->AddStretchSpacer();
  auto* ok = new wxButton(this, wxID_OK, "OK");
  ok->SetDefault();
  buttons->Add(ok, 0, wxBOTTOM, 6);
  buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
  top->Add(buttons, 0, wxEXPAND | wxALL, 8);
  SetSizerAndFit(top);

  // Read after SetSizerAndFit, since only the layout gives the list its final width. The division
  // comes first and is whole-numbered: a width of 330 gives 315 / 3 = 105, so the columns get 210
  // and 105.
  const int width = m_files->GetClientSize().x;
  m_files->AppendColumn("File name", wxLIST_FORMAT_LEFT, (width - 15) / 3 * 2);
  m_files->AppendColumn("File type", wxLIST_FORMAT_LEFT, (width - 15) / 3);
  // Set before RefreshSettingsText, which reads the radio buttons to choose the text.
  m_filter->SetValue(true);
  FillLists();
  RefreshSettingsText();

  Bind(wxEVT_BUTTON, &CKvdImportDialog::OnAdd, this, kAdd);
  Bind(wxEVT_BUTTON, &CKvdImportDialog::OnRemove, this, kRemove);
  Bind(wxEVT_BUTTON, &CKvdImportDialog::OnSettings, this, kSettings);
  Bind(wxEVT_RADIOBUTTON, &CKvdImportDialog::OnRadio, this, kImportAll);
  Bind(wxEVT_RADIOBUTTON, &CKvdImportDialog::OnRadio, this, kFilter);
  Bind(wxEVT_BUTTON, &CKvdImportDialog::OnOk, this, wxID_OK);
}

// Can be called again on the same window: model, tree, radio choice and text are set anew each
// time. On cancel, choice is left untouched.
bool CKvdImportDialog::Run(const std::vector<std::string>& paths, sKvdImportChoice& choice) {
  m_model.Reset(paths);
  m_tree->DeleteAllItems();
  m_filter->SetValue(true);
  FillLists();
  RefreshSettingsText();
  if (ShowModal() != wxID_OK) return false;
  choice = m_choice;
  return true;
}

// Writes the tree's check marks into the model. It has to run before the model's rows change,
// because each item holds a row index from the last fill; after AddPaths or RemovePath the same
// index could mean another system.
void CKvdImportDialog::CopyChecks() {
  for (wxTreeListItem item = m_tree->GetFirstItem(); item.IsOk(); item = m_tree->GetNextItem(item)) {
    if (auto* data = dynamic_cast<CRowData*>(m_tree->GetItemData(item)))
      m_model.SetChecked(data->row, m_tree->GetCheckedState(item) == wxCHK_CHECKED);
  }
}

// Rebuilds both lists from the model and discards what the controls held. Marks not yet taken over
// by CopyChecks are lost here, and so is the file selection.
void CKvdImportDialog::FillLists() {
  m_files->DeleteAllItems();
  for (const sKvdFileItem& item : m_model.Items()) {
    const long at = m_files->InsertItem(m_files->GetItemCount(), wxString::FromUTF8(item.name));
    // Keeps the model's own index with the line, so OnRemove does not depend on the line's
    // position in the list.
    m_files->SetItemData(at, static_cast<long>(item.index));
    m_files->SetItem(at, 1, wxString::FromUTF8(item.typeText));
  }
  m_tree->DeleteAllItems();
  for (std::size_t row = 0; row < m_model.Rows().size(); ++row) {
    // Items hang directly under the hidden root, which makes the tree a flat list. The two -1
    // values mean no images.
    const wxTreeListItem item = m_tree->AppendItem(m_tree->GetRootItem(), wxString::FromUTF8(m_model.RowText(row)),
                                                   -1, -1, new CRowData(row));
    m_tree->CheckItem(item, m_model.Rows()[row].checked ? wxCHK_CHECKED : wxCHK_UNCHECKED);
  }
}

// Passes the radio state to the model before asking for the text, because the text depends on it:
// with all data chosen it says that the filter is disabled.
void CKvdImportDialog::RefreshSettingsText() {
  m_model.SetImportAll(m_all->GetValue());
  m_settingsText->SetLabel(wxString::FromUTF8(m_model.SettingsText()));
}

void CKvdImportDialog::OnAdd(wxCommandEvent&) {
  Vyk::Ui::sOpenFilesRequest request;
  request.filter = kKvdFileFilter;
  request.defaultExtension = "kvd";
  request.multiple = true;
  // No start folder: the request starts where the host points file requests
  // (Ui::CScopedStartFolder), never in the working folder.
  std::vector<std::string> chosen;
  // A cancelled file choice returns before anything is touched, so marks and selection stay as
  // they are.
  if (!Vyk::Ui::ChooseFilesToOpen(request, chosen)) return;
  CopyChecks();
  m_model.AddPaths(chosen);
  FillLists();
}

void CKvdImportDialog::OnRemove(wxCommandEvent&) {
  // Starting from -1 searches from the first line; the result is -1 when no line is selected, and
  // Remove then does nothing.
  const long selected = m_files->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  if (selected < 0) return;
  CopyChecks();
  m_model.RemovePath(static_cast<std::size_t>(m_files->GetItemData(selected)));
  FillLists();
}

void CKvdImportDialog::OnSettings(wxCommandEvent&) {
  CPreFilterDataDialog settings(this, m_model.Settings());
  settings.ShowModal();
  // After Cancel these are the values it was given.
  m_model.SetSettings(settings.GetSettings());
  // The text describes the settings, so it is renewed even when they come back unchanged.
  RefreshSettingsText();
}

void CKvdImportDialog::OnRadio(wxCommandEvent&) { RefreshSettingsText(); }

// Does not skip the event, so the default OK handling of wxDialog does not run and the window
// closes through EndModal here. The choice has to be stored before that, as Run copies m_choice
// once ShowModal returns.
void CKvdImportDialog::OnOk(wxCommandEvent&) {
  CopyChecks();
  m_model.SetImportAll(m_all->GetValue());
  m_choice = m_model.Result();
  EndModal(wxID_OK);
}

bool CKvdImportDialogHost::Run(const std::vector<std::string>& paths, sKvdImportChoice& choice) {
  if (!wxTheApp || !wxTheApp->IsGUI()) return CKvdImportDialogDefaults().Run(paths, choice);
  // Lives on the stack for this one call, so marks and settings do not carry over to the next
  // import.
  CKvdImportDialog dialog(wxTheApp->GetTopWindow());
  return dialog.Run(paths, choice);
}

}  // namespace VYK::ZLD2
