#pragma once
// The modeless dialogs of the 3-D and side views: the slice box's properties (30030), the light's
// properties (277) and the slice view's sounding information (271). The two 3-D dialogs never
// change the view: they post messages to their owner, which reads the values back from them.

#include <wx/dialog.h>

#include <cstdint>

#include "OptionPages.h"

class wxSlider;
class wxTextCtrl;

namespace Vyk {

// The view that owns one of these dialogs. Messages arrive later, from the event loop.
class IViewDialogOwner {
 public:
  virtual ~IViewDialogOwner() = default;
  virtual void OnViewDialogMessage(uint32_t message, int64_t wParam) = 0;
};

class CBoxPropertiesDialog : public wxDialog {
 public:
  static constexpr int kTemplateId = 30030;
  static constexpr uint32_t kMsgClosed = 2679, kMsgChanged = 2680;
  enum : int { kIdE = 1072, kIdN = 1080, kIdZ = 1079, kIdHeading = 1078, kIdW = 1073, kIdH = 1083, kIdD = 1081,
               kIdFlip = 1082, kIdApplySize = 1084, kIdApplyPosition = 1085, kIdRotateCw = 1086, kIdRotateCcw = 1087,
               kIdReset = 1088 };

  CBoxPropertiesDialog(wxWindow* parent, IViewDialogOwner& owner, double areaCentreX, double areaCentreY,
                       double midHeight, double exaggeration);
  // The box as the view holds it; writing it refreshes the edits.
  const OptionPages::sBox& Box() const { return m_model.box; }
  void SetBox(const OptionPages::sBox& box);
  wxTextCtrl* Edit(int id) const;

 private:
  void Fill();
  void Post(uint32_t message, int64_t wParam);
  OptionPages::CBoxPropertiesModel m_model;
  IViewDialogOwner& m_owner;
};

class CLightingPropertiesDialog : public wxDialog {
 public:
  static constexpr int kTemplateId = 277;
  static constexpr uint32_t kMsgClosed = 2682, kMsgChanged = 2683;
  enum : int { kIdAzimuthSlider = 1093, kIdElevationSlider = 1094, kIdAzimuth = 1095, kIdElevation = 1096 };

  CLightingPropertiesDialog(wxWindow* parent, IViewDialogOwner& owner, double x, double y, double z);
  double X() const { return m_model.x; }
  double Y() const { return m_model.y; }
  double Z() const { return m_model.z; }
  wxSlider* AzimuthSlider() const { return m_azimuth; }
  wxSlider* ElevationSlider() const { return m_elevation; }
  wxTextCtrl* AzimuthEdit() const { return m_azimuthText; }
  wxTextCtrl* ElevationEdit() const { return m_elevationText; }

 private:
  void OnSlider(wxCommandEvent& event);
  OptionPages::CLightModel m_model;
  IViewDialogOwner& m_owner;
  bool m_busy = false;
  wxSlider* m_azimuth = nullptr;
  wxSlider* m_elevation = nullptr;
  wxTextCtrl* m_azimuthText = nullptr;
  wxTextCtrl* m_elevationText = nullptr;
};

class CSliceViewInfoDialog : public wxDialog {
 public:
  static constexpr int kTemplateId = 271;
  explicit CSliceViewInfoDialog(wxWindow* parent);
  void SetInfo(const OptionPages::sSliceInfo& info);
  // The text of a control (1072 ... 1093).
  wxString Text(int id) const;
};

}  // namespace Vyk
