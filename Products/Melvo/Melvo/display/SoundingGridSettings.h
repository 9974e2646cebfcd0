#pragma once
// The settings record of a sounding-grid display: which layer and value kind colour the grid,
// how it is shaded, and the colours out of range. The options keep two of them, the property
// pages edit them, and the grid manager draws by one. Field order and defaults are fixed; the
// four integers after the colouring mode and the one after the opacity are not used by the
// drawing and are kept for the property pages.

#include <array>
#include <cstdint>

namespace Vyk {

struct sJolvSoundingGridSettings {
  int32_t valueLayer = 0;
  int32_t valueKind = 0;         // 0 mean, 1 minimum, 2 maximum, 3 count, 4 95 % confidence ...
  int32_t secondLayer = -1;      // -1: none
  int32_t secondValueKind = 0;
  int32_t shading = 0;           // switch
  int32_t combineOperation = 0;  // 0 none, 1 a - b, 2 b - a, 3 a + b, 4 b
  int32_t cellOutlines = 0;      // switch
  int32_t gapSearch = 0;         // switch: fill cells without data from coarser levels
  int32_t gapSearchDepth = 0;    // levels searched
  int32_t colouringMode = 0;     // 0 colour, 1 shading only, 2 colour with shading
  std::array<int32_t, 4> unused = {-1, 0, 5, 0};
  double sunAzimuth = 0.0;    // degrees
  double sunElevation = 45.0;  // degrees
  double exaggeration = 2.0;   // vertical factor of the shading
  double contrast = 100.0;     // percent
  double opacity = 100.0;      // percent
  int32_t unusedFlag = 1;
  int32_t colourAboveRange = 0xFF0000;  // 0x00BBGGRR
  int32_t colourBelowRange = 255;
  bool countScaling = false;  // counts of coarser levels scaled to level-0 cells
  bool coarseStep = false;    // coarse levels drawn from level 0 in steps

  bool operator==(const sJolvSoundingGridSettings&) const = default;
};

}  // namespace Vyk
