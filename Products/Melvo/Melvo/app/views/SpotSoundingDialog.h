#pragma once
// The spot-sounding dialog run over one sounding of the terrain model, for the views that edit
// spot soundings (the zoom grid view) or add them (the side view).
//
// Editing: a golden sounding (0x1000) whose spot-list record is missing is not edited (no
// dialog); an OK that changed nothing ends as cancelled. Adding: the sounding comes with its
// spot bit set, and OK adds it even when its class was left as shown.

#include <cstdint>
#include <optional>
#include <string>

class wxWindow;
class CSpotSoundingCache;
namespace VYK::ZLD2 {
struct SZLDSounding;
}

namespace Vyk::Views {

enum class SpotDialogUse { kEdit, kAdd };

// The flags to store when the dialog ended with OK; nothing when it was cancelled (or, editing,
// not shown). `cache` holds the spot-list records (may be null: none); `surveyPath` names the
// survey whose cleaning log notes a changed sounding (empty: no log).
std::optional<uint16_t> RunSpotSoundingDialog(wxWindow* parent, const VYK::ZLD2::SZLDSounding& sounding,
                                              CSpotSoundingCache* cache, const std::string& surveyPath,
                                              SpotDialogUse use);

}  // namespace Vyk::Views
