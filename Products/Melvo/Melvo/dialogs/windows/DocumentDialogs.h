#pragma once
// The small document dialogs: new survey (a save dialog with the quality choice), the cell size
// of the overview grid, file properties, annotation text, annotation export, a name, and the
// surrounding polygon. Each is a thin window over its plain model in DocumentDialogModels.h.

#include <wx/event.h>
#include <wx/filedlg.h>
#include <wx/filedlgcustomize.h>

#include <string>
#include <vector>

#include "DocumentDialogModels.h"
#include "DocumentPrompts.h"
#include "QDialog.h"
#include "VYKFileDialog.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxStaticText;
class wxTextCtrl;
class wxTreeCtrl;

namespace Vyk {

// --- new survey ------------------------------------------------------------------------------------
class CZLDNewDialog : public CVYKFileDialog {
 public:
  CZLDNewDialog(wxWindow* parent, const std::string& initialFolder, const CNewSurveyModel& start = {});
  ~CZLDNewDialog() override;
  int ShowModal() override;

  // What the user chose so far; the quality controls update it as they change.
  const CNewSurveyModel& Model() const;
  // As a click on a quality radio / typing into the name edit does.
  void ChooseCustom(bool custom);
  void SetQualityName(const std::string& name);
  // The name edit's enabled state; false when the controls are not shown.
  bool IsNameEditEnabled() const;
  bool HasQualityControls() const;

  // The record after OK.
  sNewSurveyChoice GetChoice() const;

 private:
  class CHook;
  CHook* m_hook;
};

// Shows the new-survey dialog until the user cancels (false) or gives an acceptable choice: a
// custom quality without a name brings the dialog back.
bool RunNewSurveyDialog(wxWindow* parent, const std::string& initialFolder, sNewSurveyChoice& choice);

// --- cell size -------------------------------------------------------------------------------------
class CRebuildDlg : public QDialog {
 public:
  static constexpr int kId = 130, kIdCellSize = 1000;
  CRebuildDlg(wxWindow* parent, double cellSize);
  double GetCellSize() const { return m_model.cellSize; }
  wxTextCtrl* CellSizeEdit() const { return m_edit; }

 private:
  void OnOk(wxCommandEvent& event);
  CRebuildModel m_model;
  wxTextCtrl* m_edit = nullptr;
};

// In, the cell size offered; out, the one typed. False on Cancel.
bool RunRebuildDialog(wxWindow* parent, double& cellSize);

// --- file properties -------------------------------------------------------------------------------
class CFilePropertiesDialog : public QDialog {
 public:
  static constexpr int kId = 202, kIdTree = 1010, kIdFile = 1011;
  CFilePropertiesDialog(wxWindow* parent, CZLD& model, const std::string& surveyPath,
                        const std::vector<std::string>& fileReferences);
  wxTreeCtrl* Tree() const { return m_tree; }
  wxStaticText* Heading() const { return m_heading; }

 private:
  wxTreeCtrl* m_tree = nullptr;
  wxStaticText* m_heading = nullptr;
};

// --- annotation ------------------------------------------------------------------------------------
class CAnnotationDialog : public QDialog {
 public:
  static constexpr int kId = 269, kIdSymbol = 1069, kIdText = 1070;
  CAnnotationDialog(wxWindow* parent, const std::vector<std::string>& symbols, const sAnnotationEdit& start);
  const sAnnotationEdit& GetEdit() const { return m_edit; }
  bool TransferDataFromWindow() override;

 private:
  sAnnotationEdit m_edit;
  wxChoice* m_symbol = nullptr;
  wxTextCtrl* m_text = nullptr;
};

// --- annotation export -----------------------------------------------------------------------------
class CExportAnnotationsDialog : public QDialog {
 public:
  static constexpr int kId = 274, kIdGrid = 1077, kIdValidation = 1078, kIdLineBreaks = 1079;
  explicit CExportAnnotationsDialog(wxWindow* parent, const sExportAnnotationsChoice& start = {});
  const sExportAnnotationsChoice& GetChoice() const { return m_choice; }
  bool TransferDataFromWindow() override;

 private:
  sExportAnnotationsChoice m_choice;
  wxCheckBox* m_grid = nullptr;
  wxCheckBox* m_validation = nullptr;
  wxCheckBox* m_lineBreaks = nullptr;
};

// --- name ------------------------------------------------------------------------------------------
class CEnterNameDialog : public QDialog {
 public:
  static constexpr int kId = 224, kIdName = 1014;
  static constexpr const char* kCaption = "Enter a name";
  CEnterNameDialog(wxWindow* parent, const sEnterName& start);
  const std::string& GetEnteredName() const { return m_name; }
  bool TransferDataFromWindow() override;

 private:
  std::string m_name;
  wxTextCtrl* m_edit = nullptr;
};

// --- surrounding polygon ---------------------------------------------------------------------------
class CHullDialog : public QDialog {
 public:
  static constexpr int kId = 280, kIdOptimise = 1104, kIdTolerance = 1105, kIdLinkDistance = 1106,
                       kIdAutomatic = 1107;
  CHullDialog(wxWindow* parent, const sHullChoice& start);
  const sHullChoice& GetChoice() const { return m_model.choice; }

 private:
  void UpdateEnabled();
  void OnOk(wxCommandEvent& event);
  CHullModel m_model;
  wxCheckBox* m_optimise = nullptr;
  wxTextCtrl* m_tolerance = nullptr;
  wxCheckBox* m_automatic = nullptr;
  wxTextCtrl* m_linkDistance = nullptr;
};

}  // namespace Vyk
