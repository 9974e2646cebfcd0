#pragma once
// The two CUBE exports: the reconstructed surface into a new grid file (kind 2) or as text with
// its hypotheses (kind 3), after their dialogs. Both write temporary files that replace their
// targets only when the whole run succeeded; a failure is reported naming the file, and a stop
// (the progress, or Yes to the invalid-TPU question of the grid export) leaves every target
// as it was. So does a run in which no node received a sounding (no sounding with both
// uncertainties in the area, for instance): that is reported as a failure saying why.

#include <string>

#include "GridCommandSupport.h"
#include "VykCube.h"

namespace Vyk {
class CVYKGrid;
}

namespace Vyk::Melvo::Imports {

sGridCommandResult ExportCubeGrid(const GridCommandContext& context, const std::string& path,
                                  const CubeExportSettings& settings);
sGridCommandResult ExportCubeText(const GridCommandContext& context, const std::string& path,
                                  const CubeExportSettings& settings);

// The driver's runs into a grid writer of their own on an open grid (whole survey, or inside
// the polygon when not null).
bool RunCubeIntoGrid(Vyk::VykCube& cube, VYK::ZLD2::CZLD& model, Vyk::CVYKGrid& grid, IProgress* progress,
                     std::string* error = nullptr);
bool RunCubeIntoGrid(Vyk::VykCube& cube, VYK::ZLD2::CZLD& model, const CRealPolygon& polygon, Vyk::CVYKGrid& grid,
                     IProgress* progress, std::string* error = nullptr);

}  // namespace Vyk::Melvo::Imports
