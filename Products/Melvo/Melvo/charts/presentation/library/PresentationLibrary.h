#pragma once
// The kernel's symbol library: complex line styles, vector symbols, vector patterns (small
// drawings in the S-52 pen-plotter language), raster symbols (colour-indexed bitmaps) and the
// colour tables. Every table is sorted by name and addressed by position; the look-up rules
// are resolved to positions once all library files are read.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Colour.h"
#include "IndexableMap.h"

namespace Vyk {

struct CVectorlet;

enum VectorElementKind : int32_t {
  ElementNone = 0,
  ElementPolyline = 1,
  ElementCircle = 2,
  ElementSymbolCall = 4,
};

// One drawing element; sizes and points in millimetres from the pivot (x right, y down).
struct CVectorElement {
  int32_t kind = ElementNone;
  std::vector<std::pair<float, float>> points;
  int32_t fillColour = 0;
  uint8_t fillAlpha = 0;  // 0: not filled
  int32_t lineColour = 0;
  uint8_t lineAlpha = 255;  // 0: no outline
  float diameter = 0;       // circles
  float lineWidth = 0;
  std::string symbolName;             // symbol calls
  const CVectorlet* symbol = nullptr;  // set by LinkReferences; not owned
  uint8_t symbolOrientation = 0;
};

// A vector symbol, pattern or complex line style.
struct CVectorlet {
  std::vector<CVectorElement> elements;
  float offsetX = 0;  // upper-left corner of the box relative to the pivot
  float offsetY = 0;
  bool linear = true;           // patterns: false when staggered
  bool scaleDependent = false;  // patterns: spacing not constant
  float distance = 0;           // patterns: minimum spacing; line styles: length of one repetition
  float maxDistance = 0;        // patterns
  float width = 0;
  float height = 0;
};

// One raster cell: a palette colour index and an opacity (255 shown, 0 transparent).
struct CRasterPixel {
  uint16_t colour = 0;
  uint8_t alpha = 255;

  bool operator==(const CRasterPixel&) const = default;
};

struct CRaster {
  std::vector<CRasterPixel> pixels;  // width x height, row by row
  int32_t width = 0;
  int32_t height = 0;
  int32_t pivotColumn = 0;
  int32_t pivotRow = 0;

  const CRasterPixel& At(int column, int row) const {
    return pixels.at(static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + static_cast<std::size_t>(column));
  }
};

class CPresentationLibrary {
 public:
  using VectorTable = CIndexableMap<CVectorlet>;

  VectorTable lineStyles;
  VectorTable symbols;
  VectorTable patterns;
  CIndexableMap<CRaster> rasters;
  CIndexableMap<CPalette> palettes;

  // Binds every symbol call of the patterns, line styles and symbols to the symbol it names (a
  // missing name gets an empty symbol), then widens each definition to cover what it calls:
  // patterns, line styles, symbols, each after all three tables are bound.
  // Links stay valid until the tables next change.
  void LinkReferences();

  // Binds the symbol calls of one table to the symbol table's entries and widens its
  // definitions. Every called name must already be in the symbol table (LinkReferences adds the
  // missing ones first); a name still missing gets an empty symbol here, which may move entries
  // already linked, so run LinkReferences after any table change.
  void LinkTable(VectorTable& table);

  // Widens one definition's width and height to cover the symbols it calls at their pen
  // positions, callees first. A call that leads back into a definition being measured adds
  // nothing (a cycle has no finite measure) and posts "TABRIN_SYMBOL_CALL_CYCLE" (a warning)
  // with the called name.
  void ExtendExtent(CVectorlet& definition);

 private:
  void BindCalls(VectorTable& table);
  void ExtendExtent(CVectorlet& definition, std::vector<const CVectorlet*>& active);
};

}  // namespace Vyk
