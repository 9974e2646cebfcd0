#pragma once
// The windows of the frame's small dialogs (FrameDialogs.h holds their content and rules): the
// about box, the toolbar customising dialog, the dialog that prepares a survey for validation,
// the reference-level page of the geodetic settings, and the export metadata form.

#include <wx/bitmap.h>
#include <wx/choice.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ExportMetadata.h"
#include "FrameDialogs.h"
#include "QDialog.h"
#include "QGridCtrl.h"

namespace Vyk {

class CAboutBoxDlg : public QDialog {
 public:
  static constexpr int kTemplateId = 50706;
  enum : int { kIconId = 50707, kNameId = 50708, kVersionId = 50709, kLegalId = 50710 };

  // The program's name, the path of its module (for the version record) and its icon.
  CAboutBoxDlg(wxWindow* parent, const std::string& programName, const std::string& modulePath,
               const wxBitmap& icon = wxNullBitmap);
  const sAboutTexts& Texts() const { return m_texts; }
  // The control of a template id (the toolkit takes no window ids above 32766, so the
  // controls carry their template ids here rather than as window ids).
  wxWindow* Control(int id) const;

 private:
  sAboutTexts m_texts;
  wxWindow* m_controls[4] = {};
};

class CCustomizeToolbarDialog : public QDialog {
 public:
  static constexpr int kTemplateId = 242;
  enum : int { kListId = 1026, kEnableId = 4, kDisableId = 3 };

  // The toolbar's id, its button definition and its small button images (not owned); the
  // visibility is read from and stored in `barState`.
  CCustomizeToolbarDialog(wxWindow* parent, int toolbarId, const std::vector<sToolbarButtonEntry>& entries,
                          wxImageList* images, ISettingsProvider& barState);

  CCustomizeToolbarModel& Model() { return m_model; }
  wxListCtrl* List() const { return m_list; }
  // The row whose buttons are offered (the list's hot item); -1 for none.
  void SetHotRow(int row);
  // "Enable" (true) or "Disable" (false) on the hot row.
  void Press(bool enable);
  void OnOk();

 private:
  // Brings the check boxes and the two buttons in line with the rows.
  void SyncRows();

  CCustomizeToolbarModel m_model;
  wxListCtrl* m_list = nullptr;
  wxButton* m_enable = nullptr;
  wxButton* m_disable = nullptr;
  int m_hot = -1;
};

class CPrepareSurveyDialog : public QDialog {
 public:
  static constexpr int kTemplateId = 281;
  enum : int { kComboId = 1113 };

  CPrepareSurveyDialog(wxWindow* parent, int32_t maximum);
  const CPrepareSurveyModel& Model() const { return m_model; }
  wxChoice* Combo() const { return m_combo; }
  // The chosen size after OK; -1 without one.
  int32_t Chosen() const { return m_model.Chosen(); }

 private:
  CPrepareSurveyModel m_model;
  wxChoice* m_combo = nullptr;
};

// The reference-level page: a panel the geodetic settings sheet adds as a page. The sheet sets
// the level before showing it and reads it after TransferDataFromWindow passed.
class ReferenceLevel : public wxPanel {
 public:
  static constexpr int kTemplateId = 305;
  enum : int { kEditId = 1002 };

  explicit ReferenceLevel(wxWindow* parent);
  double m_referenceLevel = 0.0;

  wxTextCtrl* Edit() const { return m_edit; }
  bool TransferDataToWindow() override;
  // Leaving the page: text that does not begin with a number keeps the page, with a message.
  bool TransferDataFromWindow() override;

 private:
  wxTextCtrl* m_edit = nullptr;
};

// Modal prepare dialog as the zoom grid view opens it: the chosen size, or nothing on Cancel.
std::optional<int32_t> AskValidationBoxSize(wxWindow* parent, int32_t maximum);

}  // namespace Vyk

namespace Metadata {

class MetadataDialog : public Vyk::QDialog {
 public:
  static constexpr int kTemplateId = 290;
  enum : int { kGridId = 1146 };

  MetadataDialog(const MetadataConfiguration& configuration, wxWindow* parent,
                 const std::string& application = "Melvo");

  Vyk::QGridCtrl* Grid() const { return m_grid; }
  CMetadataForm& Form() { return m_form; }
  // The pairs the form produced after OK.
  const Pairs& Result() const { return m_form.Result(); }
  // OK: the cells go to the form, which checks them; a failure shows its message with the
  // error icon and puts the focus on the failing cell.
  bool OnOk();

 private:
  const MetadataConfiguration& m_configuration;
  CMetadataForm m_form;
  Vyk::QGridCtrl* m_grid = nullptr;
};

// The form for the export: the pairs, or nothing when the user cancelled.
std::optional<Pairs> RunMetadataForm(wxWindow* parent, const MetadataConfiguration& configuration,
                                     const std::string& application = "Melvo");

}  // namespace Metadata
