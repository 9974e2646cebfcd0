#pragma once
// The windows of the area repair and cube cleaning settings dialogs (CleaningDialogModels.h
// holds their rules). Each OK hands over the model's record.

#include <wx/choice.h>
#include <wx/checkbox.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include "CleaningDialogModels.h"
#include "QDialog.h"

namespace Vyk {

class CRepairFilterDialog : public QDialog {
 public:
  static constexpr int kTemplateId = 272;
  enum : int { kAccuracyId = 1073, kRadiusId = 1074, kSpinId = 1075, kDensityId = 1076, kWeightingId = 1077 };

  // Starts from the options' four repair values.
  CRepairFilterDialog(wxWindow* parent, const CMelvoOptions& options);
  // After OK: the radius, the two choices and the density flag.
  const CRepairSettings& Settings() const { return m_model; }
  void Spin(int steps);

 private:
  void OnOk(wxCommandEvent& event);
  void ReadControls();

  CRepairSettings m_model;
  wxTextCtrl* m_radius = nullptr;
  wxChoice* m_accuracy = nullptr;
  wxChoice* m_weighting = nullptr;
  wxCheckBox* m_density = nullptr;
};

// Runs the repair dialog; on OK the settings are written back to the options and returned.
bool RunRepairFilterDialog(wxWindow* parent, CMelvoOptions& options, CRepairSettings& settings);

class CSUCTSettingsDlg : public QDialog {
 public:
  static constexpr int kTemplateId = 283;
  enum : int {
    kMethodId = 1047,
    kMedianId = 1063,
    kCaptureId = 1064,
    kSearchMinId = 1065,
    kSearchMaxId = 1066,
    kAboveId = 1117,
    kCellSizeId = 1118,
    kBelowId = 1119,
    kCellSpinId = 1120,
    kAboveSpinId = 1121,
    kBelowSpinId = 1122,
    kMedianSpinId = 1123,
    kCaptureSpinId = 1124,
    kSearchMinSpinId = 1125,
    kSearchMaxSpinId = 1126,
  };

  CSUCTSettingsDlg(wxWindow* parent, const CMelvoOptions& options, const CubeSettings& record = CubeSettings());
  const CCubeCleaningSettings& Settings() const { return m_model; }
  void Spin(CCubeCleaningSettings::EField field, int steps);
  wxTextCtrl* Edit(CCubeCleaningSettings::EField field) const { return m_edits[field]; }

 private:
  void OnOk(wxCommandEvent& event);
  void ReadControls();
  void UpdateEnabled();

  CCubeCleaningSettings m_model;
  wxTextCtrl* m_edits[CCubeCleaningSettings::kFieldCount] = {};
  wxChoice* m_method = nullptr;
};

// Runs the cube cleaning settings; on OK the cell size and factors go to the options.
bool RunCubeCleaningDialog(wxWindow* parent, CMelvoOptions& options, CCubeCleaningSettings& settings);

}  // namespace Vyk
