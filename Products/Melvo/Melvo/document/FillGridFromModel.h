#pragma once
// Fills the zoom grid from the terrain model: inside an area (or over the whole survey) the old
// cells are cleared, then every sounding adds one entry to the count layer at level 2, and every
// sounding not rejected by cleaning (flag bit 0 clear) adds its height to the value layer at
// level 0, whose coarser levels 1 to 5 are then rebuilt over the area.

#include <cstdint>

#include "RealRect.h"

class IProgress;

namespace VYK::ZLD2 {
class CZLD;
}

namespace Vyk {

class CVYKGrid;

// True when the model holds no soundings (nothing is touched) or the fill completed. False when
// a layer number is not a layer of the grid (nothing touched), when a whole-survey fill cannot
// empty the grid (read-only, or it cannot be made anew; nothing added), when a write failed, or
// when the progress asked to stop (the area is then cleared and partly filled). An empty `area`
// means the whole survey. Progress: "Importing <path>...\n" / "Importing ZLD File...", after
// every (sounding count / 100, at least 1) soundings.
//
// A grid indexes at most 1,048,576 level-0 cells either way from its origin (10.5 km at a 1 cm
// cell). Soundings beyond that cannot be shown in the grid: they are passed over, the fill still
// completes, and their number goes to `outside` when given (0 when all fit).
bool FillGridFromModel(CVYKGrid& grid, VYK::ZLD2::CZLD& model, const CRealRectPosUp& area, IProgress* progress,
                       int valueLayer, int countLayer, int64_t* outside = nullptr);

// The smallest base cell size, rounded up to two significant digits, at which a grid whose origin
// lies inside `extent` holds every point of it (with the origin snapped to that cell size).
double SmallestCellSizeHolding(const CRealRectPosUp& extent);

// What the user is told when soundings lie outside the display grid: their count and the
// smallest cell size that shows them.
inline constexpr const char* kTextSoundingsOutsideGrid =
    "%lld soundings lie outside the display grid and are not shown in it: they are more than 1048576 cells from "
    "its origin.\nRebuild the display grid with a larger cell size (at least %g) to show them.";

}  // namespace Vyk
