#include "SpotSoundingDialog.h"

#include <wx/button.h>

#include "DlgEditSpotsounding.h"
#include "SpotSoundingEdit.h"
#include "ZLDSounding.h"

namespace Vyk::Views {

std::optional<uint16_t> RunSpotSoundingDialog(wxWindow* parent, const VYK::ZLD2::SZLDSounding& sounding,
                                              CSpotSoundingCache* cache, const std::string& surveyPath,
                                              SpotDialogUse use) {
  Melvo::sSpotSoundingInput input;
  input.x = sounding.x;
  input.y = sounding.y;
  input.height = sounding.height;
  input.flags = sounding.flags;
  input.tpuHorizontal = sounding.tpeH;
  input.tpuVertical = sounding.tpeV;
  Melvo::CSpotSoundingEditModel model(input, cache, surveyPath, Melvo::sSpotMethodTables::LoadDefault());
  if (use == SpotDialogUse::kEdit && model.IsGolden() && !model.HasRecord()) return std::nullopt;
  CDlgEditSpotsounding dialog(parent, model);
  // The dialog ends an unchanged OK as cancelled; adding needs to know that OK was pressed. Bound
  // after the dialog's own handler, so it runs first and passes the click on.
  bool okPressed = false;
  dialog.Bind(
      wxEVT_BUTTON,
      [&okPressed](wxCommandEvent& event) {
        okPressed = true;
        event.Skip();
      },
      wxID_OK);
  const int answer = dialog.ShowModal();
  if (answer == wxID_OK) return dialog.GetResult().flags;
  if (use == SpotDialogUse::kAdd && okPressed) return input.flags;
  return std::nullopt;
}

}  // namespace Vyk::Views
