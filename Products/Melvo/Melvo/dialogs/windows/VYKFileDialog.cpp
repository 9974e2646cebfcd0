/*
 * Asks the user for files or a folder, with UTF-8 strings on the caller's side and wxString on the
 * toolkit's. CVYKFileDialog is set up first through its constructor and setters; ShowModal then
 * runs either the one-folder chooser (restricted mode) or the toolkit's own dialog. Both routes
 * end in m_chosen, where each path has been passed through WithDefaultExtension, and in
 * m_filterIndex. CFolderFileChooser refills its list whenever the filter changes and closes with
 * OK only after Accept has taken the name.
 */
#include "VYKFileDialog.h"

#include <wx/button.h>
#include <wx/dirdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <filesystem>

namespace Vyk {

namespace {

wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.c_str()); }
std::string ToUtf8(const wxString& text) { return std::string(text.utf8_str()); }

// Adds a slash only where one is needed: "/data" and "a.tif" give "/data/a.tif", and so does
// "/data/". An empty folder gives the bare name.
std::string JoinFolder(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

CFolderFileChooser::CFolderFileChooser(wxWindow* parent, const wxString& title, const std::string& folder,
                                       const std::vector<sFileFilter>& filters, int filterIndex,
                                       const std::string& fileName, bool fixedFileType)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_folder(folder),
      m_filters(filters) {
  // At least one filter must exist, because Refill indexes m_filters without a further check.
  if (m_filters.empty()) m_filters.push_back({"All Files (*.*)", {"*.*"}});
  m_list = new wxListBox(this, wxID_ANY, wxDefaultPosition, FromDIP(wxSize(360, 220)));
  wxArrayString descriptions;
  for (const sFileFilter& filter : m_filters) descriptions.Add(FromUtf8(filter.description));
  m_filter = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, descriptions);
  // An index outside the list falls back to the first filter: with two filters, 2 or -1 selects 0.
  m_filter->SetSelection(filterIndex >= 0 && filterIndex < static_cast<int>(m_filters.size()) ? filterIndex : 0);
  m_filter->Enable(!fixedFileType && m_filters.size() > 1);
  m_name = new wxTextCtrl(this, wxID_ANY, FromUtf8(fileName));

  auto* grid = new wxFlexGridSizer(2, 5, 5);
  grid->AddGrowableCol(1);
  grid->Add(new wxStaticText(this, wxID_ANY, "File &name:"), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(m_name, 1, wxEXPAND);
  grid->Add(new wxStaticText(this, wxID_ANY, "Files of &type:"), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(m_filter, 1, wxEXPAND);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(new wxStaticText(this, wxID_ANY, FromUtf8(folder)), 0, wxALL, 7);
  column->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT, 7);
  column->Add(grid, 0, wxEXPAND | wxALL, 7);
  column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 7);
  SetSizerAndFit(column);

  // ChangeValue, unlike SetValue, sends no text event.
  m_list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& event) { m_name->ChangeValue(event.GetString()); });
  m_list->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent& event) {
    m_name->ChangeValue(event.GetString());
    // Accept must come first: it stores the path that GetPath returns after the dialog has closed.
    if (Accept()) EndModal(wxID_OK);
  });
  m_filter->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { Refill(); });
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (Accept()) EndModal(wxID_OK);
  }, wxID_OK);
  // The first fill needs both the list and the filter choice, so it comes after they are made.
  Refill();
}

void CFolderFileChooser::Refill() {
  m_list->Clear();
  const int index = GetFilterIndex();
  for (const std::string& name : ListFolderFiles(m_folder, m_filters[index].patterns)) m_list->Append(FromUtf8(name));
}

std::vector<std::string> CFolderFileChooser::GetListedNames() const {
  std::vector<std::string> names;
  for (unsigned i = 0; i < m_list->GetCount(); ++i) names.push_back(ToUtf8(m_list->GetString(i)));
  return names;
}

// GetSelection gives wxNOT_FOUND (-1) when nothing is selected; that becomes 0, which is a valid
// index because the constructor keeps at least one filter.
int CFolderFileChooser::GetFilterIndex() const { return std::max(0, m_filter->GetSelection()); }

void CFolderFileChooser::SelectName(const std::string& name) {
  // The second argument makes the search case-sensitive, so "A.tif" does not find "a.tif".
  const int index = m_list->FindString(FromUtf8(name), true);
  if (index == wxNOT_FOUND) return;
  // Selecting from code sends no list event, so the name field has to be set here as well.
  m_list->SetSelection(index);
  m_name->ChangeValue(m_list->GetString(index));
}

bool CFolderFileChooser::Accept() {
  const std::string name = ToUtf8(m_name->GetValue());
  // "a.tif" passes; "", ".." and "sub/a.tif" ring the bell and leave m_path as it was.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
    wxBell();
    return false;
  }
  m_path = JoinFolder(m_folder, name);
  return true;
}

CVYKFileDialog::CVYKFileDialog(wxWindow* parent, bool open, const wxString& title, const std::string& fileName,
                               const std::string& filter, const std::string& defaultExtension, long extraStyle)
    : wxFileDialog(parent, title.empty() ? wxString(open ? "Open" : "Save As") : title, wxString(),
                   FromUtf8(fileName), wxString(),
                   (open ? wxFD_OPEN | wxFD_FILE_MUST_EXIST : wxFD_SAVE | wxFD_OVERWRITE_PROMPT) | extraStyle),
      m_open(open),
      m_filter(filter),
      m_defaultExtension(defaultExtension) {
  if (!filter.empty()) SetWildcard(FromUtf8(ToToolkitWildcard(ParseFileFilter(filter))));
}

void CVYKFileDialog::SetFolderKind(const IFolderKindSettings& settings, int kind, bool useKindFileName,
                                   bool setDefaultExtension) {
  m_folderKind = kind;
  m_useKindFileName = useKindFileName;
  const std::string folder = settings.GetFolder(kind, false);
  // An empty folder in the settings leaves the dialog's present directory alone.
  if (!folder.empty()) SetDirectory(FromUtf8(folder));
  m_filter = settings.GetFileFilter(kind);
  if (!m_filter.empty()) SetWildcard(FromUtf8(ToToolkitWildcard(ParseFileFilter(m_filter))));
  if (setDefaultExtension) m_defaultExtension = settings.GetDefaultExtension(kind);
  // The old index counted the types of the previous filter, so it starts again at the first type
  // of the new one.
  m_filterIndex = 0;
  SetFilterIndex(m_filterIndex);
}

int CVYKFileDialog::ShowModal() {
  // Cleared before either chooser runs, so a cancelled dialog leaves no paths from an earlier run.
  m_chosen.clear();
  if (m_restricted) {
    CFolderFileChooser chooser(GetParent(), GetMessage(), ToUtf8(GetDirectory()), ParseFileFilter(m_filter),
                               m_filterIndex, ToUtf8(GetFilename()), m_fixedFileType);
    const int result = chooser.ShowModal();
    if (result == wxID_OK) {
      m_chosen.push_back(WithDefaultExtension(chooser.GetPath(), m_defaultExtension));
      m_filterIndex = chooser.GetFilterIndex();
      // The toolkit's dialog was never opened on this route; setting its path and index keeps its
      // own getters in step with the choice.
      SetPath(FromUtf8(m_chosen.front()));
      SetFilterIndex(m_filterIndex);
    }
    return result;
  }
  // A fixed type: the toolkit's chooser cannot disable its type list, so it is given only the
  // one type.
  const std::vector<sFileFilter> filters = ParseFileFilter(m_filter);
  if (m_fixedFileType && m_filterIndex >= 0 && m_filterIndex < static_cast<int>(filters.size())) {
    // The toolkit's index must be 0 for a list of one type, while m_filterIndex keeps its place in
    // the full list: type 2 of 3 is still 2 after OK.
    SetWildcard(FromUtf8(ToToolkitWildcard({filters[m_filterIndex]})));
    SetFilterIndex(0);
  }
  const int result = wxFileDialog::ShowModal();
  if (result == wxID_OK) {
    wxArrayString paths;
    if (HasFlag(wxFD_MULTIPLE)) GetPaths(paths);
    // The toolkit reads the path from its own window; a path set on the dialog (a test's stand-in
    // for the user) is kept by the common base only.
    else paths.Add(GetPath().empty() ? m_path : GetPath());
    for (const wxString& path : paths) m_chosen.push_back(WithDefaultExtension(ToUtf8(path), m_defaultExtension));
    // With a fixed type the toolkit reports the index in the one-type list, which would overwrite
    // the real one.
    if (!m_fixedFileType) m_filterIndex = GetFilterIndex();
  }
  return result;
}

bool BrowseForFolder(const std::string& title, wxWindow* owner, const std::string& initialFolder, bool allowNewFolder,
                     std::string& chosen) {
  long style = wxDD_DEFAULT_STYLE;
  // Without this style the chooser lets the user make a new folder.
  if (!allowNewFolder) style |= wxDD_DIR_MUST_EXIST;
  CFolderBrowser dialog(owner, FromUtf8(title), FromUtf8(initialFolder), style);
  if (dialog.ShowModal() != wxID_OK) return false;
  const std::string path = ToUtf8(dialog.GetPath());
  if (path.empty()) return false;
  // The caller's string is written only on success; a cancel or an empty path leaves it untouched.
  chosen = path;
  return true;
}

}  // namespace Vyk
