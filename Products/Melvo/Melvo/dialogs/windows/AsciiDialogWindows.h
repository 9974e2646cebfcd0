#pragma once
// The windows of the ASCII point import and export dialogs: the layout list of the layout
// file, the import's file list and vertical scale, the export's area, class and target kind.
// The export's transformations stay unavailable until the geodetic configuration provides one.

#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ASCIILayout.h"
#include "ExportDialogWindows.h"
#include "LayoutEditorModel.h"

namespace Vyk {

class CMelvoOptions;

// The layout combo of both ASCII dialogs: the layouts of the layout file, each with its index,
// and last "<Edit layouts...>", which runs the layout editor in the dialog's mode, reloads the
// list, names each layout that fails its field check and selects the editor's layout.
class CLayoutCombo {
 public:
  CLayoutCombo(wxChoice* choice, Melvo::Imports::CLayoutEditorModel::EMode mode, std::string layoutFile,
               CMelvoOptions* options, std::function<std::string()> sampleFile);
  void Reload(int select);
  // The selected layout index, -1 without one.
  int Selected() const;
  const std::vector<Format::ASCII::CLayout>& Layouts() const { return m_layouts; }

 private:
  void OnChoice();
  wxChoice* m_choice;
  Melvo::Imports::CLayoutEditorModel::EMode m_mode;
  std::string m_file;
  CMelvoOptions* m_options;
  std::function<std::string()> m_sample;
  std::vector<Format::ASCII::CLayout> m_layouts;
  int m_last = 0;
};

class CImportAsciiDialog : public QDialog {
 public:
  static constexpr int kTemplateId = 246;
  enum : int { kListId = 1001, kAddId, kRemoveId, kLayoutId, kScaleId, kScaleSpinId, kInvertId };
  // Without options the layout combo offers no editor.
  CImportAsciiDialog(wxWindow* parent, std::vector<std::string> files, const std::string& layoutFile,
                     int layoutIndex, CMelvoOptions* options = nullptr);
  const std::vector<Format::ASCII::CLayout>& Layouts() const { return m_combo->Layouts(); }
  const std::vector<std::string>& Files() const { return m_files; }
  int LayoutIndex() const { return m_layoutIndex; }
  double VerticalScale() const { return m_model.Scale(); }
  wxListCtrl* List() const { return m_list; }
  void Spin(int steps);

 private:
  void Refill();
  void OnOk(wxCommandEvent& event);
  std::vector<std::string> m_files;
  Melvo::Imports::CImportAsciiModel m_model;
  int m_layoutIndex = 0;
  wxListCtrl* m_list = nullptr;
  std::unique_ptr<CLayoutCombo> m_combo;
};

class CExportAsciiDialog : public QDialog {
 public:
  static constexpr int kTemplateId = 30026;
  enum : int { kAreaId = 1001, kClassId, kLayoutId, kPerLineId, kTransformationId, kDatabaseId, kBrowseId };
  CExportAsciiDialog(wxWindow* parent, const AreaPolygons& areas, const std::string& layoutFile, int layoutIndex,
                     CMelvoOptions* options = nullptr);
  const std::vector<Format::ASCII::CLayout>& Layouts() const { return m_combo->Layouts(); }
  int Area() const { return m_area; }
  int SoundingClass() const { return m_class; }
  int LayoutIndex() const { return m_layoutIndex; }
  bool FilePerLine() const { return m_perLine; }
  // 0 none, 1 two-dimensional, 2 three-dimensional; with 1 or 2 the database OK found.
  int Transformation() const { return m_transformation; }
  const std::string& DatabasePath() const { return m_databasePath; }
  // The "..." button's filter.
  static constexpr const char* kDatabaseFilter = "VYK Databases (*.db)|*.db|All Files (*.*)|*.*||";

 private:
  void OnOk(wxCommandEvent& event);
  std::vector<sChoiceItem> m_areas;
  int m_area = 0, m_class = 0, m_layoutIndex = 0, m_transformation = 0;
  std::string m_databasePath;
  bool m_perLine = false;
  std::unique_ptr<CLayoutCombo> m_combo;
};

}  // namespace Vyk
