#pragma once
// The depth contours and the safety contour of a cell, presented edge by edge. The safety
// contour is no attribute of a feature: it runs along the edges where water at least as deep as
// the mariner's safety contour meets shallower water, found through the users list of every
// edge (CCell::CrossReferenceEdges must have run on the cell).

#include <vector>

#include "Cell.h"
#include "Presentation.h"

namespace Vyk {

// Appends to the list one record per safety-contour edge (priority 8, viewing group 13011),
// then one record per edge of every depth contour (priority 5, viewing group 33020), each with
// a line instruction and, unless viewing group 33021 is hidden, its depth label. Reads the
// settings and the colour table of the symbolisation registry; changes nothing but the list.
void SymbolizeDepthContourEdges(const S57::CCell& cell, std::vector<CPresentation>& list);

}  // namespace Vyk
