#pragma once
// The area repair (3-D view, command 33288) and the cube cleaning (main frame, command 33332)
// with their windows: the settings dialog, whose values go to the options, then the run over
// the area with the progress dialog (AreaCommands.h holds the steps without windows).

#include <optional>

#include "AreaCommands.h"

class wxWindow;

namespace Vyk {

class CMelvoOptions;

// The repair dialog; on OK the repair over `area` of `areaKind` (0 to 3; 4 is refused). Nothing
// when the dialog is cancelled. request.progress, when null, becomes the progress dialog.
std::optional<Melvo::Filters::AreaCommandResult> RunRepairArea(wxWindow* parent, CMelvoOptions& options, int areaKind,
                                                                const CRealPolygon& area,
                                                                Melvo::Filters::sAreaCommandRequest request);

// The area of the area selector's index (1 the point buffer's polygon, 2 the survey, 3 the
// selection polygon; 0 and 4 refused with their message), then the cube cleaning dialog, then
// the run. Nothing when the area is refused or the dialog cancelled.
std::optional<Melvo::Filters::AreaCommandResult> RunCubeCleaning(wxWindow* parent, CMelvoOptions& options,
                                                                  int selectorIndex, const CRealPolygon& bufferPolygon,
                                                                  const CRealPolygon& selection,
                                                                  Melvo::Filters::sAreaCommandRequest request);

}  // namespace Vyk
