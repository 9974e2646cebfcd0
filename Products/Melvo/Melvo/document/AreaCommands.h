#pragma once
// Two area commands that run one filter over a part of the survey, without their windows:
// the area repair of the 3-D view (after its settings dialog) and the frame's cube cleaning
// (its area from the area selector, then its settings dialog). Both ask before a long run while
// the caller's ask flag is set, report a failed run, and refresh the zoom grid over the area's
// extent before update hints 2 and 6.

#include <string>

#include "FilterDocument.h"
#include "RealPolygon.h"
#include "RealRect.h"

class IProgress;

namespace Vyk {
class CMelvoPointBuffer;
class CRepairSettings;
class CCubeCleaningSettings;
class IMainWindowMessages;
class IUpdateHints;
}  // namespace Vyk

namespace Vyk::Melvo::Filters {

// The message of an area a command cannot work on.
inline constexpr const char* kTextAreaNotSupported = "The area selected is not supported by this cleaning method.";

enum class AreaCommandResult {
  Unsupported,  // the area cannot be used: kTextAreaNotSupported was shown (or nothing to do)
  Declined,     // the user did not want the long run
  Failed,       // the run failed: its message was shown
  Succeeded,
};

struct sAreaCommandRequest {
  IFilterDocument* document = nullptr;
  CMelvoPointBuffer* buffer = nullptr;  // null: the process-wide point buffer
  IMainWindowMessages* mainWindow = nullptr;
  IUpdateHints* hints = nullptr;
  IProgress* progress = nullptr;
  // While set, a long run is asked for first (with "Don't ask me again", which clears it);
  // null: always asked.
  bool* askBeforeLongOperations = nullptr;
};

// --- area repair (3-D view, command 33288) -------------------------------------------------------
// `areaKind` 0 to 3 with its polygon (kinds 0, 1, 3: the polygon the view gives; 2: the model's
// extent is used); kind 4 is not supported. The repair takes the dialog's radius, its weighting
// (near and average swapped), accuracy and density flag.
AreaCommandResult ExecuteRepairCommand(const CRepairSettings& settings, int areaKind, const CRealPolygon& area,
                                       const sAreaCommandRequest& request);

// --- cube cleaning (main frame, command 33332) ---------------------------------------------------
// The rectangle the cube cleaning works on for the area selector's index: 1 the extent of the
// point buffer's polygon, 2 the model's extent, 3 the extent of the selection polygon. Index 0
// and 4 show kTextAreaNotSupported and give false; an empty polygon gives false silently.
bool CubeCleaningArea(int selectorIndex, const CRealPolygon& bufferPolygon, const CRealPolygon& selection,
                      CMelvoPointBuffer& buffer, CRealRectPosUp& rect);
// Runs the cube filter with the dialog's values over `rect` on the model of the point buffer:
// "Error running filter" when it fails; the zoom grid refilled over the rectangle, hints 2, 6.
AreaCommandResult ExecuteCubeCleaningCommand(const CCubeCleaningSettings& settings, const CRealRectPosUp& rect,
                                             const sAreaCommandRequest& request);

}  // namespace Vyk::Melvo::Filters
