#pragma once
// "Pre-filter data": the status bits that reject a sounding, whether rejected soundings are left
// out, and the outlier switch with its threshold. A thin window over CPreFilterModel; OK keeps
// the dialog open with a message while the threshold is refused, and nothing is stored then.

#include <wx/dialog.h>

#include "PreFilterModel.h"

class wxCheckListBox;
class wxCheckBox;
class wxTextCtrl;

namespace VYK::ZLD2 {

class CPreFilterDataDialog : public wxDialog {
 public:
  enum : int { kFlagList = 1026, kSkipRejected = 1007, kRejectOutliers = 1005, kThreshold = 1006 };

  CPreFilterDataDialog(wxWindow* parent, const sPreFilterSettings& settings);

  // The values given, or those taken over by an OK that passed.
  const sPreFilterSettings& GetSettings() const { return m_model.Settings(); }

  wxCheckListBox* FlagList() const { return m_flags; }
  wxCheckBox* SkipRejectedBox() const { return m_skip; }
  wxCheckBox* RejectOutliersBox() const { return m_outliers; }
  wxTextCtrl* ThresholdEdit() const { return m_threshold; }

 private:
  void OnOk(wxCommandEvent& event);

  CPreFilterModel m_model;
  wxCheckListBox* m_flags = nullptr;
  wxCheckBox* m_skip = nullptr;
  wxCheckBox* m_outliers = nullptr;
  wxTextCtrl* m_threshold = nullptr;
};

}  // namespace VYK::ZLD2
