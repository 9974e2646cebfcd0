#pragma once
// The pictures of the view properties' shortcut bar, one per option page, painted here rather
// than loaded: a coloured grid (sounding grid), grid lines (other grid options), a landscape
// (GeoTIFF), a polyline with its vertices (PRO), stacked sheets (exchange files), scattered
// soundings (3-D points), a colour bar (TPU colours), a cube (other 3-D options) and a seabed
// section (slice view). Transparent around the picture.

#include <vector>

#include "Image.h"

namespace Vyk::OptionPages {

// The page kinds in the order of their pictures in the bar's image lists.
const std::vector<int>& IconPageKinds();
// The index of a kind's picture in that order; 0 for an unknown kind.
int PageIconIndex(int kind);
// The picture of a page kind at size x size pixels (16 and 32 are used); an unknown kind gives
// the first picture.
Canvas::CImage PageIcon(int kind, int size);

}  // namespace Vyk::OptionPages
