#pragma once
// Import of a grid file's cells as soundings: one pseudo line file per import
// ("<grid file>-mean_<layer>" ..., project "<VYK GRID import>", system and transducer ID
// 100002, one ping), one sounding per cell holding data (its mean at the centre, or its
// shallowest or deepest value at its place inside the cell), or two for shallowest and deepest
// (the shallowest first). The grid's cell size becomes the display grid's creation cell size.
// Cells of a grid in geographical seconds are placed through the survey's geodetic conversion.

#include <string>
#include <vector>

#include "GridCommandSupport.h"

namespace Vyk::Melvo::Imports {

// Before the dialog: a file that is not a grid gives message 202, a grid that cannot be opened
// message 204 (each with the reason). True with the layer names otherwise.
bool CheckGridImportSource(const std::string& path, std::vector<std::string>& layerNames);

// The pseudo line file's name: the file's name, "-mean", "-shallowest", "-deepest" or
// "-shallowest_deepest", then "_<layer>".
std::string GridImportLineName(const std::string& path, const GridImportSettings& settings);

// Runs the import after the dialogs; the display grids are rebuilt through the context.
sGridCommandResult ImportGridFile(const GridCommandContext& context, const std::string& path,
                                  const GridImportSettings& settings);

}  // namespace Vyk::Melvo::Imports
