#pragma once
// The PRO pair: "Export polygon to PRO" writes a polygon's rings into a Terramodel project on a
// named layer in one of sixteen colours; "Import polygon from PRO" lists a project's line and
// route elements and hands back the chosen one. Their rules live in ProPolygonExchange.h; the
// windows only fill and read their controls.

#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <optional>
#include <string>
#include <vector>

#include "ProPolygonExchange.h"
#include "QDialog.h"

class CScrollLine;

namespace Vyk {

class CExportPolyToProDialog : public QDialog {
 public:
  static constexpr int kTemplateId = 275;
  enum : int { kNameId = 1001, kFileId, kBrowseId, kColourId };
  // `startFolder`: where "Browse..." starts (may be empty).
  CExportPolyToProDialog(wxWindow* parent, std::vector<CRealPolygon> rings, const std::string& defaultName,
                         std::string startFolder = {});
  const Melvo::Imports::CExportPolyToProModel& Model() const { return m_model; }

 private:
  void OnBrowse(wxCommandEvent& event);
  void OnOk(wxCommandEvent& event);
  Melvo::Imports::CExportPolyToProModel m_model;
  std::string m_startFolder;
};

class CImportProToPolyDialog : public QDialog {
 public:
  static constexpr int kTemplateId = 276;
  enum : int { kListId = 1001 };
  // Lists the elements of the model (loaded by the caller).
  CImportProToPolyDialog(wxWindow* parent, Melvo::Imports::CImportProToPolyModel model);
  const Melvo::Imports::CImportProToPolyModel& Model() const { return m_model; }
  wxListCtrl* List() const { return m_list; }

 private:
  void OnOk(wxCommandEvent& event);
  Melvo::Imports::CImportProToPolyModel m_model;
  wxListCtrl* m_list = nullptr;
};

// The chosen PRO element: its name and points.
struct sProPolygon {
  std::string name;
  CRealPolygon polygon;
};

// The whole import as its callers run it: the open-file request (filter "PRO files", starting in
// `startFolder`), the project read (a refusal shown naming the file), then the dialog. Nothing
// when any step is cancelled or fails.
std::optional<sProPolygon> RunImportProToPoly(wxWindow* parent, const std::string& startFolder);

// The export as its callers run it: the dialog with the rings and the default name; true when it
// ended with OK (the file then written).
bool RunExportPolyToPro(wxWindow* parent, std::vector<CRealPolygon> rings, const std::string& name,
                        const std::string& startFolder);

// The scroll line to a project: its vertices at height 0 under the name "Scroll_reference"
// through the export dialog; true when it ended with OK.
bool ExportScrollLineToPro(wxWindow* parent, const CScrollLine& line, const std::string& startFolder);
// The scroll line from a project: on OK its vertices become the chosen line's (grid
// coordinates) and the result is true; the line becomes active either way.
bool ImportScrollLineFromPro(wxWindow* parent, CScrollLine& line, const std::string& startFolder);

}  // namespace Vyk
