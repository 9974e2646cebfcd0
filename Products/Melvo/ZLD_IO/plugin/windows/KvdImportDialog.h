#pragma once
// "Import KVD": the chosen files with their types, Add and Remove, the systems of the KVD files
// as a check tree, and all data or filtered data with the pre-filter's settings. A thin window
// over CKvdImportModel; OK hands over the model's choice, which the import command takes.

#include <wx/dialog.h>

#include <string>
#include <vector>

#include "ImportRoad.h"
#include "KvdImportModel.h"

class wxListCtrl;
class wxTreeListCtrl;
class wxRadioButton;
class wxStaticText;

namespace VYK::ZLD2 {

class CKvdImportDialog : public wxDialog, public IKvdImportDialog {
 public:
  enum : int {
    kTypeText = 1035,
    kFileList = 1034,
    kAdd = 1036,
    kRemove = 1037,
    kSystemTree = 1000,
    kImportAll = 1001,
    kFilter = 1002,
    kSettings = 1003,
    kSettingsText = 1004,
  };

  explicit CKvdImportDialog(wxWindow* parent, KvdSystemLister lister = ListKvdSystems);

  // Lists the paths as a new dialog does, shows the dialog modally and, on OK, gives its choice.
  // False: the user cancelled.
  bool Run(const std::vector<std::string>& paths, sKvdImportChoice& choice) override;

  // The choice of the last OK.
  const sKvdImportChoice& GetChoice() const { return m_choice; }
  const CKvdImportModel& Model() const { return m_model; }

  wxListCtrl* FileList() const { return m_files; }
  wxTreeListCtrl* SystemTree() const { return m_tree; }
  wxRadioButton* ImportAllRadio() const { return m_all; }
  wxRadioButton* FilterRadio() const { return m_filter; }
  wxStaticText* SettingsText() const { return m_settingsText; }

 private:
  void CopyChecks();
  void FillLists();
  void RefreshSettingsText();
  void OnAdd(wxCommandEvent& event);
  void OnRemove(wxCommandEvent& event);
  void OnSettings(wxCommandEvent& event);
  void OnRadio(wxCommandEvent& event);
  void OnOk(wxCommandEvent& event);

  CKvdImportModel m_model;
  sKvdImportChoice m_choice;
  wxListCtrl* m_files = nullptr;
  wxTreeListCtrl* m_tree = nullptr;
  wxRadioButton* m_all = nullptr;
  wxRadioButton* m_filter = nullptr;
  wxStaticText* m_settingsText = nullptr;
};

// The import dialog the plug-in's command uses: the window above on the application's top
// window when a wxWidgets application runs in the process, else the dialog confirmed unchanged
// (CKvdImportDialogDefaults), as a host without windows needs.
class CKvdImportDialogHost : public IKvdImportDialog {
 public:
  bool Run(const std::vector<std::string>& paths, sKvdImportChoice& choice) override;
};

}  // namespace VYK::ZLD2
