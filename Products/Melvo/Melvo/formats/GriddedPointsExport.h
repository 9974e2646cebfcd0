#pragma once
// Gridded points: one point per grid cell (its mean, shallowest, deepest value or standard
// deviation) written through a grid point writer: as text (CGridAsciiWriter) or, later, as a
// terrain matrix. The cells come from a level of the survey's display grid when its cell size
// matches and the user agrees (question 242), or from a temporary grid "<target>.tgrd" built
// from the soundings and removed on every path.
// Each source has its own cell lattice: a display grid level's cells lie at multiples of the
// level's cell size from the display grid's origin (the survey's first sounding snapped to the
// display grid's base cell), the temporary grid's at multiples of the chosen cell size (its
// origin is its first sounding snapped to that size). The two agree at level 0 only.

#include <string>

#include "ExportMetadata.h"
#include "GridCommandSupport.h"
#include "GridXWriter.h"

namespace Vyk {
class CVYKGrid;
}

namespace Vyk::Melvo::Imports {

// The display grid's level (0 to 4) whose cell size lies within 5e-05 of cellSize; -1 for none.
int MatchingDisplayLevel(const Vyk::CVYKGrid* displayGrid, double cellSize);

// The position of a value inside its cell: centre - s/2 + (b + 0.5) / 256 x s for the position
// byte b and the cell size s.
double SubCellPosition(double centre, double cellSize, int positionByte);

// Runs the export after the dialogs into path. writer: null for the text writer. The metadata
// lines go first when the writer is the text writer.
sGridCommandResult ExportGriddedPoints(const GridCommandContext& context, const std::string& path,
                                       const GriddedPointsSettings& settings, const Metadata::Pairs& metadata,
                                       CGridXWriter* writer = nullptr);

// Writes the points of one level of a grid's layer 0 inside the polygon's bounding box (the
// whole extent without polygon), as the export does; progress from barStart over barShare.
// Returns the points written; false in ok when the progress asked to stop.
struct sCellWalkResult {
  bool ok = true;
  int64_t written = 0;
};
sCellWalkResult WriteGridPoints(Vyk::CVYKGrid& grid, int level, const CRealPolygon* polygon,
                                const GriddedPointsSettings& settings, CGridXWriter& writer, IProgress* progress,
                                double barStart, double barShare);

}  // namespace Vyk::Melvo::Imports
