#pragma once
// Fills the zoom grid from the terrain model: inside an area (or over the whole survey) the old
// cells are cleared, then every sounding adds one entry to the count layer at level 2, and every
// sounding not rejected by cleaning (flag bit 0 clear) adds its height to the value layer at
// level 0, whose coarser levels 1 to 5 are then rebuilt over the area.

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
bool FillGridFromModel(CVYKGrid& grid, VYK::ZLD2::CZLD& model, const CRealRectPosUp& area, IProgress* progress,
                       int valueLayer, int countLayer);

}  // namespace Vyk
