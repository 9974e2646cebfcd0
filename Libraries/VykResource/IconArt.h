#pragma once
// The library's icons: one row per icon, naming its key, its icon identifier and how it is drawn.

#include <span>

#include "Pictograms.h"
#include "VykResourceBitmaps.h"

namespace Vyk::Resource {

struct sIconArt {
  RegisteredIcons key;
  unsigned resource;  // the icon identifier, 1000-1772
  Pictogram pictogram;
  uint32_t colour;  // 0xRRGGBB
};

std::span<const sIconArt> IconArt();
// The row of an icon identifier; null when the library has no such icon.
const sIconArt* FindIconArt(unsigned resource);

}  // namespace Vyk::Resource
