#pragma once
// The spot-sounding dialog: a sounding's coordinates and TPU (read only), its class, and for a
// golden sounding the measurement and classification methods and the time of its spot-list
// record. OK hands the picks to the edit model, which stores them; a dialog in which nothing
// changed ends as cancelled.

#include <wx/choice.h>
#include <wx/textctrl.h>

#include "QDialog.h"
#include "SpotSoundingEdit.h"

namespace Vyk {

class CDlgEditSpotsounding : public QDialog {
 public:
  enum : int {
    IDD = 291,
    kEast = 1072,
    kNorth = 1080,
    kHeight = 1081,
    kTpuHorizontal = 1082,
    kTpuVertical = 1083,
    kClass = 1147,
    kTime = 1152,
    kMeasurement = 1162,
    kClassification = 1163,
  };

  // The model must outlive the dialog.
  CDlgEditSpotsounding(wxWindow* parent, Melvo::CSpotSoundingEditModel& model);

  // What the last OK did (flags to store when it ended with wxID_OK).
  const Melvo::CSpotSoundingEditModel::sResult& GetResult() const { return m_result; }

  wxChoice* ClassChoice() const { return m_class; }
  wxChoice* MeasurementChoice() const { return m_measurement; }
  wxChoice* ClassificationChoice() const { return m_classification; }
  wxTextCtrl* Edit(int id) const;

 private:
  void OnOK(wxCommandEvent& event);

  Melvo::CSpotSoundingEditModel& m_model;
  Melvo::CSpotSoundingEditModel::sResult m_result;
  wxChoice* m_class = nullptr;
  wxChoice* m_measurement = nullptr;
  wxChoice* m_classification = nullptr;
};

}  // namespace Vyk
