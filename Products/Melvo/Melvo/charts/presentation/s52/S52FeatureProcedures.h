#pragma once
// The S-52 procedures for restricted areas and restrictions, shoreline constructions,
// soundings, topmarks and wrecks, and the tables the Inland set shares with them.

#include <cstdint>
#include <string>

#include "Presentation.h"

namespace Vyk {

namespace S57 {
class CFeature;
}  // namespace S57

// RESARE01 and RESARE02 (one procedure), RESARE03, RESTRN01.
void RESARE02(const S57::CFeature& feature, CPresentation& presentation);
void RESARE03(const S57::CFeature& feature, CPresentation& presentation);
void RESTRN01(const S57::CFeature& feature, CPresentation& presentation);
// SLCONS01 and SLCONS03 (one procedure).
void SLCONS03(const S57::CFeature& feature, CPresentation& presentation);
void SOUNDG02(const S57::CFeature& feature, CPresentation& presentation);
void TOPMAR01(const S57::CFeature& feature, CPresentation& presentation);
void WRECKS02(const S57::CFeature& feature, CPresentation& presentation);
void WRECKS03(const S57::CFeature& feature, CPresentation& presentation);
void WRECKS04(const S57::CFeature& feature, CPresentation& presentation);

// Emits a symbol by name at a rotation in radians (the S-52 emission, or the silent Inland one).
using SymbolEmitter = void (*)(CPresentation& presentation, const std::string& name, float rotation);

// The RESARE01/RESARE02 decision table with the given emission (the Inland RESAREI1 uses it).
void RestrictedAreaWith(const S57::CFeature& feature, CPresentation& presentation, SymbolEmitter emit);

// TOPSHP as the topmark procedures read it: 0 when absent, not an integer, negative or above 33.
int32_t ReadTopmarkShape(const S57::CFeature& feature);
// The topmark symbol of a shape (0..33) on a floating or a rigid structure.
const char* TopmarkSymbol(int32_t shape, bool floating);

}  // namespace Vyk
