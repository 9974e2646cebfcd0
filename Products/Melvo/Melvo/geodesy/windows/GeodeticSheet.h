#pragma once
// The windows of the geodetic settings sheet: a property sheet over CGeodeticSheetModel with the
// database page, the four read-only parameter pages (survey datum, second datum, datum shift,
// projection) and the reference-level page. The model decides the pages; choosing another
// database with "..." rebuilds them in place. OK copies the database page's path and the level
// into the model (Accept); Cancel leaves it.

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/propdlg.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "GeodeticSheetModel.h"
#include "QGridCtrl.h"

namespace Vyk {

class ReferenceLevel;
class CGeodeticSheet;

// "...": the program's file dialog for an existing database, opening at the current path, the
// folder left unchanged.
class CGeodeticFileRequest : public IGeodeticFileRequest {
 public:
  static constexpr const char* kFilter = "Survey Databases (*.db)|*.db|All Files (*.*)|*.*||";
  explicit CGeodeticFileRequest(wxWindow* parent) : m_parent(parent) {}
  bool ChooseDatabase(const std::string& currentPath, std::string& chosenPath) override;

 private:
  wxWindow* m_parent;
};

class CGeodeticDatabasePage : public wxPanel {
 public:
  static constexpr int kTemplateId = CGeodeticSheetModel::kDatabasePage;
  enum : int { kEditId = 1049, kBrowseId = 1050 };

  CGeodeticDatabasePage(wxWindow* parent, CGeodeticSheet& sheet);
  wxTextCtrl* Edit() const { return m_edit; }
  wxButton* BrowseButton() const { return m_browse; }
  // The sheet's path into the edit control.
  bool TransferDataToWindow() override;

 private:
  CGeodeticSheet& m_sheet;
  wxTextCtrl* m_edit = nullptr;
  wxButton* m_browse = nullptr;
};

// A read-only grid of two columns: the fixed header row "Property", "Value" on grey, then the
// page's rows on pale yellow.
class CGeodeticParameterPage : public wxPanel {
 public:
  enum : int { kGridId = 1028 };

  CGeodeticParameterPage(wxWindow* parent, int templateId, const CGeodeticSheetModel& model);
  QGridCtrl* Grid() const { return m_grid; }
  // Rows of the grid (the header row included) and columns (always 2).
  int RowCount() const { return m_rows; }
  int ColumnCount() const { return m_columns; }

 private:
  QGridCtrl* m_grid = nullptr;
  int m_rows = 0;
  int m_columns = 2;
};

class CGeodeticSurveyDatumPage : public CGeodeticParameterPage {
 public:
  static constexpr int kTemplateId = CGeodeticSheetModel::kSurveyDatumPage;
  CGeodeticSurveyDatumPage(wxWindow* parent, const CGeodeticSheetModel& model)
      : CGeodeticParameterPage(parent, kTemplateId, model) {}
};
class CGeodeticSecondDatumPage : public CGeodeticParameterPage {
 public:
  static constexpr int kTemplateId = CGeodeticSheetModel::kSecondDatumPage;
  CGeodeticSecondDatumPage(wxWindow* parent, const CGeodeticSheetModel& model)
      : CGeodeticParameterPage(parent, kTemplateId, model) {}
};
class CGeodeticDatumShiftPage : public CGeodeticParameterPage {
 public:
  static constexpr int kTemplateId = CGeodeticSheetModel::kDatumShiftPage;
  CGeodeticDatumShiftPage(wxWindow* parent, const CGeodeticSheetModel& model)
      : CGeodeticParameterPage(parent, kTemplateId, model) {}
};
class CGeodeticProjectionPage : public CGeodeticParameterPage {
 public:
  static constexpr int kTemplateId = CGeodeticSheetModel::kProjectionPage;
  CGeodeticProjectionPage(wxWindow* parent, const CGeodeticSheetModel& model)
      : CGeodeticParameterPage(parent, kTemplateId, model) {}
};

class CGeodeticSheet : public wxPropertySheetDialog {
 public:
  // request: the "..." file request (not owned; null for the program's file dialog).
  CGeodeticSheet(wxWindow* parent, CGeodeticSheetModel& model, IGeodeticFileRequest* request = nullptr);
  ~CGeodeticSheet() override;

  CGeodeticSheetModel& Model() { return m_model; }
  // Replaces every page but the database page by the model's pages.
  void RebuildPages();
  // The pages' tab texts and windows in order.
  std::vector<std::string> PageTitles() const;
  // The page with the dialog number, or null.
  wxWindow* FindPage(int templateId) const;
  CGeodeticDatabasePage* DatabasePage() const { return m_databasePage; }
  ReferenceLevel* LevelPage() const;

  // "...": asks for a database; a choice is loaded and the pages rebuilt.
  void Browse();
  // OK: the level page must hold a number (else it is shown and the sheet stays); then the path
  // and level go to the model. False when the sheet stays.
  bool Accept();

 private:
  void OnOk(wxCommandEvent& event);

  CGeodeticSheetModel& m_model;
  IGeodeticFileRequest* m_request;
  CGeodeticFileRequest m_ownRequest;
  CGeodeticDatabasePage* m_databasePage = nullptr;
};

// Runs the sheet modally over the model with the parent window (the application's runner).
class CGeodeticSheetRunner : public IGeodeticSheetRunner {
 public:
  explicit CGeodeticSheetRunner(wxWindow* parent, IGeodeticFileRequest* request = nullptr)
      : m_parent(parent), m_request(request) {}
  bool RunSheet(CGeodeticSheetModel& model) override;

 private:
  wxWindow* m_parent;
  IGeodeticFileRequest* m_request;
};

}  // namespace Vyk
