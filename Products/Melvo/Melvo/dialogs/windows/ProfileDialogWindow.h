#pragma once
// The height profile dialog: the profile graph with its four switches and the text export
// (file request, the export dialog, then the file written through a temporary file).

#include <wx/checkbox.h>

#include "MelvoGraphView.h"
#include "PositionConversion.h"
#include "ProfileGraph.h"
#include "QDialog.h"

namespace Vyk {

class CMelvoOptions;

class CMelvoProfileDialog : public QDialog {
 public:
  static constexpr int kTemplateId = 285;
  static constexpr const char* kExportFilter =
      "Point files (*.pts)|*.pts|Text files (*.txt)|*.txt|All Files (*.*)|*.*||";
  enum : int {
    kExportId = 1124,
    kZoomOutId = 1125,
    kZoomInId = 1126,
    kGraphId = 1128,
    kNoiseId = 1129,
    kColourScaleId = 1130,
    kVerticalId = 1131,
    kSeparatorsId = 1132,
    kResetId = 1088,
  };

  // The profile and options are not owned and must outlive the dialog; `conversion` converts
  // grid positions to latitude and longitude (null when the grid has no conversion).
  CMelvoProfileDialog(wxWindow* parent, const sProfileGraph& profile, CMelvoOptions& options,
                      Format::IPositionConversion* conversion);
  Controls::CMelvoGraphView* Graph() const { return m_graph; }
  // The export: false when cancelled or failed (the failure shown).
  bool Export();

 private:
  const sProfileGraph& m_profile;
  CMelvoOptions& m_options;
  Format::IPositionConversion* m_conversion;
  Controls::CMelvoGraphView* m_graph = nullptr;
};

}  // namespace Vyk
