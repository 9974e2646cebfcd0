#pragma once
// The windows of the ASCII point import and export dialogs: the layout list of the layout
// file, the import's file list and vertical scale, the export's area, class and target kind.
// The export's transformations stay unavailable until the geodetic configuration provides one.

#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "ASCIILayout.h"
#include "ExportDialogWindows.h"

namespace Vyk {

class CImportAsciiDialog : public QDialog {
 public:
  static constexpr int kTemplateId = 246;
  enum : int { kListId = 1001, kAddId, kRemoveId, kLayoutId, kScaleId, kScaleSpinId, kInvertId };
  CImportAsciiDialog(wxWindow* parent, std::vector<std::string> files,
                     const std::vector<Format::ASCII::CLayout>& layouts, int layoutIndex);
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
};

class CExportAsciiDialog : public QDialog {
 public:
  static constexpr int kTemplateId = 30026;
  enum : int { kAreaId = 1001, kClassId, kLayoutId, kPerLineId, kTransformationId, kDatabaseId, kBrowseId };
  CExportAsciiDialog(wxWindow* parent, const AreaPolygons& areas, const std::vector<Format::ASCII::CLayout>& layouts,
                     int layoutIndex);
  int Area() const { return m_area; }
  int SoundingClass() const { return m_class; }
  int LayoutIndex() const { return m_layoutIndex; }
  bool FilePerLine() const { return m_perLine; }

 private:
  void OnOk(wxCommandEvent& event);
  std::vector<sChoiceItem> m_areas;
  int m_area = 0, m_class = 0, m_layoutIndex = 0;
  bool m_perLine = false;
};

}  // namespace Vyk
