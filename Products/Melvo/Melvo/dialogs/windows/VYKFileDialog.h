#pragma once
// CVYKFileDialog: the program's file dialog. It opens in the project's folder of a folder kind
// with that kind's filter and default extension. In the restricted mode it shows our own
// chooser (CFolderFileChooser), which lists the files of that one folder and offers no way to
// another folder (the toolkit's chooser cannot hide folders). BrowseForFolder picks a folder.

#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "FolderKindSettings.h"

namespace Vyk {

// Lists the files of one folder that match the chosen filter; sub-folders are never listed
// and the name typed may not lead out of the folder.
class CFolderFileChooser : public wxDialog {
 public:
  CFolderFileChooser(wxWindow* parent, const wxString& title, const std::string& folder,
                     const std::vector<sFileFilter>& filters, int filterIndex, const std::string& fileName,
                     bool fixedFileType);

  const std::string& GetFolder() const { return m_folder; }
  // The names listed now.
  std::vector<std::string> GetListedNames() const;
  int GetFilterIndex() const;
  // The chosen file's full path; empty before OK.
  const std::string& GetPath() const { return m_path; }
  // Selects a listed name as a click does.
  void SelectName(const std::string& name);
  // OK: takes the typed name when it is a plain name in the folder (no separator, not "." or
  // ".."); false (and the dialog stays) otherwise.
  bool Accept();

  wxListBox* GetList() const { return m_list; }
  wxChoice* GetFilterChoice() const { return m_filter; }
  wxTextCtrl* GetNameEdit() const { return m_name; }

 private:
  void Refill();

  std::string m_folder;
  std::vector<sFileFilter> m_filters;
  std::string m_path;
  wxListBox* m_list = nullptr;
  wxChoice* m_filter = nullptr;
  wxTextCtrl* m_name = nullptr;
};

class CVYKFileDialog : public wxFileDialog {
 public:
  // open: an open dialog (the file must exist) or a save dialog (asks before overwriting).
  CVYKFileDialog(wxWindow* parent, bool open, const wxString& title = wxString(), const std::string& fileName = {},
                 const std::string& filter = {}, const std::string& defaultExtension = {}, long extraStyle = 0);

  // Takes the initial folder, the filter and (when setDefaultExtension) the default extension
  // of the kind from the settings, and the filter index. useKindFileName keeps the name given.
  void SetFolderKind(const IFolderKindSettings& settings, int kind, bool useKindFileName = false,
                     bool setDefaultExtension = true);
  int GetFolderKind() const { return m_folderKind; }
  const std::string& GetDefaultExtension() const { return m_defaultExtension; }

  // Restricted: only the files of the initial folder, no folder navigation.
  void SetRestricted(bool restricted) { m_restricted = restricted; }
  bool IsRestricted() const { return m_restricted; }
  // The file type cannot be changed: the chooser offers only the type chosen now.
  void DisableFileType() { m_fixedFileType = true; }

  int ShowModal() override;

  // The chosen paths after OK, each with the default extension when it had none.
  const std::vector<std::string>& GetChosenPaths() const { return m_chosen; }
  std::string GetChosenPath() const { return m_chosen.empty() ? std::string() : m_chosen.front(); }

 private:
  bool m_open;
  int m_folderKind = 0;
  bool m_useKindFileName = false;
  int m_filterIndex = 0;
  std::string m_filter;
  std::string m_defaultExtension;
  bool m_restricted = false;
  bool m_fixedFileType = false;
  std::vector<std::string> m_chosen;
};

// The toolkit's folder chooser as BrowseForFolder opens it. It keeps the folder it opened at,
// and a folder can be given as chosen without the user (the toolkit learns the user's choice
// only when its own window accepts it, which a test's stand-in for the user never opens).
class CFolderBrowser : public wxDirDialog {
 public:
  CFolderBrowser(wxWindow* owner, const wxString& title, const wxString& initialFolder, long style)
      : wxDirDialog(owner, title, initialFolder, style), m_initialFolder(initialFolder) {}
  const wxString& GetInitialFolder() const { return m_initialFolder; }
  void SetChosenFolder(const wxString& folder) { m_path = folder; }

 private:
  wxString m_initialFolder;
};

// The toolkit's folder chooser, opening at initialFolder; a new folder may be made there only
// when allowed. False when cancelled.
bool BrowseForFolder(const std::string& title, wxWindow* owner, const std::string& initialFolder, bool allowNewFolder,
                     std::string& chosen);

}  // namespace Vyk
