#pragma once
// The plain records the DXF conversion hands to the chart element classes, and the table that
// turns a DXF colour index into a colour. Colours are COLORREF values (red in the low byte).

#include <array>
#include <cstdint>
#include <string>

#ifndef GRAPHPLOT_API
#define GRAPHPLOT_API __attribute__((visibility("default")))
#endif

struct DXFLINE {
  int32_t colour = 0;
  double x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
};

struct DXFARC {
  int32_t colour = 0;
  double cx = 0, cy = 0, cz = 0, radius = 0;
  double startAngle = 0, endAngle = 0;  // degrees, as in the file
};

struct DXFCIRCLE {
  int32_t colour = 0;
  double cx = 0, cy = 0, cz = 0, radius = 0;
};

struct DXFPOINT {
  int32_t colour = 0;
  double x = 0, y = 0, z = 0;
  int32_t pointMode = 0;
  double pointSize = 0;
};

struct DXFTEXT {
  std::string text;
  std::string styleName;
  int32_t colour = 0;
  double x = 0, y = 0, z = 0;                 // insertion point
  double alignX = 0, alignY = 0, alignZ = 0;  // alignment point
  double height = 0, rotation = 0, obliqueAngle = 0;
  int32_t verticalJustify = 0, horizontalJustify = 0;
  double widthFactor = 0;
  int32_t generationFlags = 0, styleFlags = 0;
  std::string fontFile, bigFontFile;
};

// Declared beside the others; no converter fills it.
struct DXFMTEXT {
  std::string text;
  std::string styleName;
  int32_t colour = 0;
  double x = 0, y = 0, z = 0;
  double height = 0, referenceWidth = 0, rotation = 0;
  int32_t attachmentPoint = 0, drawingDirection = 0;
  double lineSpacingFactor = 0;
};

struct sDxfRgb {
  uint8_t red, green, blue;
};

// 256 entries indexed by the DXF colour index.
GRAPHPLOT_API extern const std::array<sDxfRgb, 256> DXFColorTable;

// The COLORREF of a colour index (red + green * 256 + blue * 65536); an index outside 0..255
// gives black.
GRAPHPLOT_API uint32_t DxfColourRef(int index);
