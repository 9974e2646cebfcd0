/*
 * Three dialogs put wx controls on top of the rule-holding models. The method dialog and the
 * profile manager own their model by value and hand it out through Model(), while the editor works
 * on a model that belongs to its caller. The editor and the manager each declare a single
 * OnCommand handler and tell their buttons apart by the ids in their enums.
 */
#pragma once
// The windows of the cleaning profile dialogs (ProfileDialogModels.h holds their rules): the
// profile manager, the profile editor and the method dialog.

#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <optional>

#include "ProfileDialogModels.h"
#include "QDialog.h"
#include "QGridCtrl.h"

namespace Vyk {

class CFilterMethodDialog : public QDialog {
 public:
  static constexpr int kTemplateId = 226;
  // Control ids are distinct only within one dialog: 1019 and 1020 are the combo and the grid
  // here, but kRemoveAllId and kUpId in the editor.
  enum : int { kComboId = 1019, kGridId = 1020 };
  CFilterMethodDialog(wxWindow* parent, Melvo::Filters::FilterEntry& entry, const Melvo::Filters::CleaningProfile& profile);
  Melvo::Filters::CFilterMethodModel& Model() { return m_model; }
  wxComboBox* Combo() const { return m_combo; }
  QGridCtrl* Grid() const { return m_grid; }

 private:
  void FillGrid();
  void OnOk(wxCommandEvent& event);
  Melvo::Filters::CFilterMethodModel m_model;
  // Null until assigned, so Combo() and Grid() can return null before the controls exist.
  wxComboBox* m_combo = nullptr;
  QGridCtrl* m_grid = nullptr;
};

class CEditFilterProfileDialog : public QDialog {
 public:
  static constexpr int kTemplateId = 225;
  enum : int {
    kAddId = 3,
    kEditId = 4,
    kDescriptionId = 1015,
    kNameId = 1016,
    kTreeId = 1017,
    kRemoveId = 1018,
    kRemoveAllId = 1019,
    kUpId = 1020,
    kDownId = 1021,
  };
  // Call Open first; a profile that fails to load is not edited.
  CEditFilterProfileDialog(wxWindow* parent, Melvo::Filters::CProfileEditorModel& model);
  wxTreeCtrl* Tree() const { return m_tree; }
  // The selected entry's index, none without a selection.
  std::optional<std::size_t> SelectedEntry() const;
  void SelectEntry(std::size_t index);

 private:
  void Refill(std::optional<std::size_t> select = std::nullopt);
  void UpdateButtons();
  void OnCommand(wxCommandEvent& event);
  // A reference, not a copy: the caller's model must outlive the dialog.
  Melvo::Filters::CProfileEditorModel& m_model;
  wxTreeCtrl* m_tree = nullptr;
};

class CFilterPresetsDialog : public QDialog {
 public:
  static constexpr int kTemplateId = 222;
  // Ids 3 and 4 mean edit and remove here, but add and edit in CEditFilterProfileDialog, so the
  // two sets cannot be interchanged.
  enum : int { kNewId = 2, kRemoveId = 4, kEditId = 3, kCopyId = 5, kListId = 1012, kDescriptionId = 1013 };
  CFilterPresetsDialog(wxWindow* parent, Melvo::Filters::CleaningProfileList& list,
                       Melvo::Filters::CleaningProfile& work);
  Melvo::Filters::CProfileManagerModel& Model() { return m_model; }
  wxListCtrl* List() const { return m_list; }
  void SelectName(const std::string& name);

 private:
  void Refill();
  void UpdateSelection();
  void Edit();
  void OnCommand(wxCommandEvent& event);
  // Both references point at the caller's objects, which must outlive the dialog. They are
  // declared before m_model and are therefore bound before it is constructed.
  Melvo::Filters::CleaningProfileList& m_listData;
  Melvo::Filters::CleaningProfile& m_work;
  Melvo::Filters::CProfileManagerModel m_model;
  wxListCtrl* m_list = nullptr;
  wxStaticText* m_description = nullptr;
};

}  // namespace Vyk
