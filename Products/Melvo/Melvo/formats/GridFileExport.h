#pragma once
// Export of the survey's enabled soundings into a grid file: a new grid (in survey units or in
// geographical seconds) or a layer of an existing one (new, emptied first, or added to). A new
// grid of the entire survey at the display grid's cell size is a byte copy of the display grid.
//
// The target is written as a temporary file beside it (an existing grid is copied there first)
// that replaces it at the end, so a failure leaves the target as it was. Levels 1 to 5 of the
// layer are rebuilt from level 0 after the soundings are in, so coarse levels never keep
// values of cleared or older data.

#include <string>
#include <vector>

#include "GridCommandSupport.h"

namespace Vyk::Melvo::Imports {

// What the command finds at the chosen target before its dialog.
enum class GridTarget {
  New,       // no file, or a file the user agreed to replace by a new grid (question 197)
  Existing,  // a grid file; its layer names are listed
  Refused,   // not to be used: No to question 197, or the survey's own grid (message shown)
};
GridTarget CheckGridExportTarget(const GridCommandContext& context, const std::string& path,
                                 std::vector<std::string>& layerNames);

// Runs the export after the dialogs.
sGridCommandResult ExportGridFile(const GridCommandContext& context, const std::string& path,
                                  const GridExportSettings& settings);

// Copies source to target in blocks of 64 KiB through a temporary file beside the target;
// progress(fraction) after each block. False with error naming the file that failed.
bool CopyFileInBlocks(const std::string& source, const std::string& target, const std::function<void(double)>& progress,
                      std::string& error);

}  // namespace Vyk::Melvo::Imports
