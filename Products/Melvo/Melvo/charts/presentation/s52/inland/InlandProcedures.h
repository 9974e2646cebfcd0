#pragma once
// The Inland ENC procedure set: bridge areas by their vertical clearance, daymarks, topmarks,
// restricted areas and notice marks with the Inland symbols. A set of its own in the
// symbolisation registry, with its own init callback and its own (silent) symbol emission.

#include <list>
#include <string>

#include "Presentation.h"

namespace Vyk {

namespace S57 {
class CFeature;
}  // namespace S57

// The presentations of bare edges: owned by the kernel, handed in before a cell is drawn.
using InlandEdgePresentationList = std::list<CPresentation>;

// Posts "REGISTER_INLAND_SYMBOLIZATION", assigns BRIDGEI1, DAYMAR01, RESAREI1, TOPMARI1 and
// NOTMRKI1, then adds InlandInitCallback. Run after the S-52 registration.
void RegisterInlandSymbolization();
// Copies the registry's settings and presentation library into the set's pointers.
void InlandInitCallback();
// The list BRIDGEI1 appends edge presentations to; null: bridges get their fill only.
void SetInlandEdgePresentationList(InlandEdgePresentationList* list);
// The start of a cell's symbolisation: the list is emptied and handed in, so the bare edges
// gathered for the cell are its own and none of an earlier cell's.
void InlandStartCell(InlandEdgePresentationList* list);
// The vector symbol of that name, else the raster symbol, else the vector symbol QUESMRK1 at
// rotation 0; posts nothing.
void EmitInlandSymbol(CPresentation& presentation, const std::string& name, float rotation);

void BRIDGEI1(const S57::CFeature& feature, CPresentation& presentation);
void DAYMAR01(const S57::CFeature& feature, CPresentation& presentation);
void RESAREI1(const S57::CFeature& feature, CPresentation& presentation);
void TOPMARI1(const S57::CFeature& feature, CPresentation& presentation);
void NOTMRKI1(const S57::CFeature& feature, CPresentation& presentation);

}  // namespace Vyk
