#pragma once
// The windows of the import and export dialogs (ExportDialogModels.h holds their rules): each
// starts from its model, and OK hands over the model's settings record. The toolkit takes no
// template of these dialogs, so their controls carry ids of their own, listed in each class.

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "ExportDialogModels.h"
#include "QDialog.h"

class wxSpinButton;

namespace Vyk {

using Melvo::Imports::sChoiceItem;
using AreaPolygons = std::array<std::optional<CRealPolygon>, 4>;

// --- Export profile ASCII -------------------------------------------------------------------------
class CExportProfileAsciiDialog : public QDialog {
 public:
  static constexpr int kTemplateId = 30033;
  enum : int {
    kScaleId = 1001,
    kInvertId,
    kEncodingId,
    kSeparatorId,
    kLayoutId,
    kAllPointsId,
    kEveryId,
    kDistanceId,
  };
  // `canConvert`: the grid converts to latitude and longitude.
  CExportProfileAsciiDialog(wxWindow* parent, bool canConvert);
  const Melvo::Imports::HeightProfileExportSettings& Settings() const { return m_model.settings; }

 private:
  void OnOk(wxCommandEvent& event);
  Melvo::Imports::CExportProfileAsciiModel m_model;
};

// --- Export Cube / Export Cube grid as ASCII ------------------------------------------------------
class CExportCubeDialog : public QDialog {
 public:
  static constexpr int kTemplateId = 30028;
  enum : int {
    kAreaId = 1001,
    kCellSizeId,
    kExportHypothesesId,
    kHypothesesId,
    kMethodId,
    kMedianId,
    kCaptureId,
    kSearchMinId,
    kSearchMaxId,
    kFileTypeId,
    kEncodingId,
    kSeparatorId,
  };
  CExportCubeDialog(wxWindow* parent, const AreaPolygons& areas, double creationCellSize,
                    const CubeSettings& record = CubeSettings())
      : CExportCubeDialog(parent, areas, creationCellSize, record, false) {}
  const Melvo::Imports::CubeExportSettings& Settings() const { return m_model.settings; }

 protected:
  CExportCubeDialog(wxWindow* parent, const AreaPolygons& areas, double creationCellSize, const CubeSettings& record,
                    bool text);

 private:
  void OnOk(wxCommandEvent& event);
  Melvo::Imports::CExportCubeModel m_model;
  std::vector<sChoiceItem> m_areas;
};

class CExportCubeAsciiDialog : public CExportCubeDialog {
 public:
  static constexpr int kTemplateId = 30029;
  CExportCubeAsciiDialog(wxWindow* parent, const AreaPolygons& areas, double creationCellSize,
                         const CubeSettings& record = CubeSettings())
      : CExportCubeDialog(parent, areas, creationCellSize, record, true) {}
};

// --- Export Grid ----------------------------------------------------------------------------------
class CExportGridDialog : public QDialog {
 public:
  static constexpr int kTemplateId = 30027;
  enum : int {
    kNewGridId = 1001,
    kMergeId,
    kNewLayerId,
    kOverwriteLayerId,
    kInsertLayerId,
    kAreaId,
    kLayerId,
    kLayerNameId,
    kCellSizeId,
    kUnitsId,
  };
  // `layers`: the layers of the chosen file when it is an existing grid (empty otherwise, and
  // then only a new grid can be made); `cellSize` the display grid's level-0 cell size.
  CExportGridDialog(wxWindow* parent, const AreaPolygons& areas, bool targetIsGrid,
                    const std::vector<Melvo::Imports::CExportGridModel::sLayer>& layers, double cellSize);
  const Melvo::Imports::GridExportSettings& Settings() const { return m_model.settings; }

 private:
  void OnOk(wxCommandEvent& event);
  void UpdateEnabled();
  Melvo::Imports::CExportGridModel m_model;
  std::vector<sChoiceItem> m_areas;
};

// --- Export grid as ASCII -------------------------------------------------------------------------
class CExportGridAsciiDialog : public QDialog {
 public:
  static constexpr int kTemplateId = 30031;
  enum : int { kFileTypeId = 1001, kAreaId, kEncodingId, kSeparatorId, kValueId, kCellSizeId, kCellSpinId, kCentreId };
  // `matrix`: opened for the matrix export.
  CExportGridAsciiDialog(wxWindow* parent, const AreaPolygons& areas, double cellSize, bool matrix = false);
  const Melvo::Imports::GriddedPointsSettings& Settings() const { return m_model.settings; }

 private:
  void OnOk(wxCommandEvent& event);
  Melvo::Imports::CExportGridAsciiModel m_model;
  std::vector<sChoiceItem> m_areas;
};

// --- Import grid ----------------------------------------------------------------------------------
class CImportGridDialog : public QDialog {
 public:
  static constexpr int kTemplateId = 30025;
  enum : int { kLayerId = 1001, kValueId, kUsedAreaId };
  CImportGridDialog(wxWindow* parent, const std::vector<std::string>& layerNames);
  const Melvo::Imports::GridImportSettings& Settings() const { return m_settings; }

 private:
  Melvo::Imports::GridImportSettings m_settings;
};

// --- Export Triangles -----------------------------------------------------------------------------
class CExportMoxGridDialog : public QDialog {
 public:
  static constexpr int kTemplateId = 30032;
  enum : int { kFileTypeId = 1001, kAreaId, kAutomaticId, kMaximumId };
  CExportMoxGridDialog(wxWindow* parent, const AreaPolygons& areas);
  const Melvo::Imports::CExportTrianglesModel& Model() const { return m_model; }

 private:
  Melvo::Imports::CExportTrianglesModel m_model;
  std::vector<sChoiceItem> m_areas;
};

// --- File preview (modeless) ----------------------------------------------------------------------
class CDiaASCIIPreview : public QDialog {
 public:
  static constexpr int kTemplateId = 311;
  enum : int { kTextId = 1001 };
  CDiaASCIIPreview(wxWindow* parent, std::string path);
  // Reads the file again and brings the window to the front.
  void Reload();
  wxTextCtrl* Text() const { return m_text; }

 private:
  std::string m_path;
  wxTextCtrl* m_text = nullptr;
};

}  // namespace Vyk
