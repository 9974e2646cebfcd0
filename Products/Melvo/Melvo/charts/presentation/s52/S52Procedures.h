#pragma once
// The S-52 conditional symbology: the procedures the look-up rules call by name (depth areas
// and contours, lights, obstructions, quality of position, symbol instructions), the
// sub-procedures they share, and the registration of the whole set in the symbolisation
// registry. Every procedure reads each attribute inside its own guard and falls back to a fixed
// default: one odd attribute never stops a chart from being drawn. A symbol, line style or
// pattern that the presentation library lacks is reported ("TABRIN_ICON_NOT_AVAILABLE" with
// its name) and replaced (QUESMRK1) or left out, never raised.
// User-interface thread only; the cached settings and library pointers take no lock.

#include <cstdint>
#include <optional>
#include <string>

#include "Attributes.h"
#include "Colour.h"
#include "Presentation.h"
#include "PresentationSettings.h"

namespace Vyk {

class CPresentationLibrary;

namespace S57 {
class CCell;
class CFeature;
}  // namespace S57

// --- context ------------------------------------------------------------------------------------

// The registry's init callback: copies the registry's settings record and presentation library
// into the pointers the procedures read.
void S52InitCallback();
// The settings the procedures read: the registry's, or the defaults before any were set.
const PresentationSettings& S52Settings();
// The presentation library the procedures read; null before one was set.
const CPresentationLibrary* S52Library();
// The palette index of a colour token (ColourToken), through the registry's colour table.
int32_t S52Colour(int token);

// --- guarded attribute reads ------------------------------------------------------------------
// Absent, of another value type, or (floats) not finite: nothing.

std::optional<float> ReadFloatAttribute(const CAttributes<int>& attributes, int code);
std::optional<int32_t> ReadIntAttribute(const CAttributes<int>& attributes, int code);
const AttributeList* ReadListAttribute(const CAttributes<int>& attributes, int code);
const std::string* ReadTextAttribute(const CAttributes<int>& attributes, int code);
// Whether the list holds any of the codes (lists are not sorted in the cells).
bool ListHoldsAny(const AttributeList& list, std::initializer_list<int> codes);

// Rounds to millimetres, half away from zero, in double precision; stored as a float.
float Round3(float value);

// --- shared sub-procedures ----------------------------------------------------------------------

struct SymbolResult {
  bool found = false;
  std::string symbol;
};

// The found flag and least depth of the depth areas under or around a feature.
struct S52LeastDepth {
  bool found = false;
  float depth = 0;
};

// Appends the symbol (vector table first, then raster) at the rotation in radians. A name in
// neither table appends QUESMRK1 at rotation 0 and posts "TABRIN_ICON_NOT_AVAILABLE" with the
// name; without QUESMRK1 too, only the warning.
void EmitSymbol(CPresentation& presentation, const std::string& name, float rotation);
// Appends a one-segment complex line of the named style; a missing style turns the segment
// invisible (with the warning), so segments keep matching edges.
CLineSegment ComplexLineSegment(const std::string& name);
// Appends the named vector pattern; a missing one appends nothing (with the warning).
void EmitPattern(CPresentation& presentation, const std::string& name);

void SafetyContourLabels(CPresentation& presentation, float depth);
void SeabedFill(const S57::CFeature& feature, CPresentation& presentation, float drval1, float drval2);
void SoundingFigure(const S57::CFeature& feature, CPresentation& presentation, float depth);
void SoundingFigureDiver(const S57::CFeature& feature, CPresentation& presentation, float depth);
SymbolResult IsolatedDangerTest(const S57::CFeature& feature, CPresentation& presentation, float depth);
SymbolResult IsolatedDangerTestOrDry(const S57::CFeature& feature, CPresentation& presentation, float depth);
bool PointQualitySymbol(const S57::CFeature& feature, CPresentation& presentation);
void LineQualityStyle(const S57::CFeature& feature, CPresentation& presentation);
void RestrictionSymbol(const S57::CFeature& feature, CPresentation& presentation, const AttributeList& restrictions);
void RestrictionSymbolExtended(const S57::CFeature& feature, CPresentation& presentation,
                               const AttributeList& restrictions);
std::string LightDescription(const S57::CFeature& feature);
bool BordersShallowerArea(const S57::CCell* cell, const S57::CFeature& feature, float depth);
S52LeastDepth SubmergedLeastDepth(const S57::CFeature& feature);

// --- procedures ---------------------------------------------------------------------------------

void DEPARE01(const S57::CFeature& feature, CPresentation& presentation);
void DEPARE02(const S57::CFeature& feature, CPresentation& presentation);
void DEPCNT02(const S57::CFeature& feature, CPresentation& presentation);
void LIGHTS01(const S57::CFeature& feature, CPresentation& presentation);
void LIGHTS05(const S57::CFeature& feature, CPresentation& presentation);
void OBSTRN01(const S57::CFeature& feature, CPresentation& presentation);
void OBSTRN05(const S57::CFeature& feature, CPresentation& presentation);
void OBSTRN06(const S57::CFeature& feature, CPresentation& presentation);
void QUAPOS01(const S57::CFeature& feature, CPresentation& presentation);
void SYMINS01(const S57::CFeature& feature, CPresentation& presentation);

// Appends the drawing instructions of an S-52 instruction string (SY, LS, LC, AC, AP, TX, TE;
// CS and unknown codes ignored). Symbols, line styles and patterns are resolved to their table
// positions here. A colour the palette lacks or a number that does not convert raises; what
// was appended before stays.
void ParseSymbolInstructions(const std::string& instructions, CPresentation& presentation);

// Registers the set under its S-52 names, after posting "REGISTER_S52_SYMBOLIZATION", and adds
// S52InitCallback. Running it again replaces the procedures and keeps one callback.
void RegisterS52Symbolization();

}  // namespace Vyk
