// The S-52 procedure set under its names.

#include "Notifier.h"
#include "S52FeatureProcedures.h"
#include "S52Procedures.h"
#include "SymbolizationRegistry.h"

namespace Vyk {

namespace {

// Nine procedures that draw nothing, distinct so that each name keeps a procedure of its own.
void CLRLIN01(const S57::CFeature&, CPresentation&) {}
void DATCVR01(const S57::CFeature&, CPresentation&) {}
void DATCVR02(const S57::CFeature&, CPresentation&) {}
void DEPCNT03(const S57::CFeature&, CPresentation&) {}
void LEGLIN02(const S57::CFeature&, CPresentation&) {}
void OWNSHP02(const S57::CFeature&, CPresentation&) {}
void PASTRK01(const S57::CFeature&, CPresentation&) {}
void VESSEL01(const S57::CFeature&, CPresentation&) {}
void VRMEBL01(const S57::CFeature&, CPresentation&) {}

// Ties one registry name to the procedure it runs. Names may share a procedure: LIGHTS04 runs
// LIGHTS01, OBSTRN02 and OBSTRN04 run OBSTRN01, and OBSTRNI1 runs OBSTRN06. Such an alias needs a
// row but no function of its own.
struct Row {
  const char* name;
  SymbolizationProcedure procedure;
};

// In registration order.
constexpr Row S52Rows[] = {
    {"CLRLIN01", CLRLIN01}, {"DATCVR01", DATCVR01}, {"DATCVR02", DATCVR02}, {"DEPARE01", DEPARE01},
    {"DEPARE02", DEPARE02}, {"DEPCNT02", DEPCNT02}, {"DEPCNT03", DEPCNT03}, {"LEGLIN02", LEGLIN02},
    {"LEGLIN03", LEGLIN02}, {"LIGHTS01", LIGHTS01}, {"LIGHTS04", LIGHTS01}, {"LIGHTS05", LIGHTS05},
    {"OBSTRN01", OBSTRN01}, {"OBSTRN02", OBSTRN01}, {"OBSTRN04", OBSTRN01}, {"OBSTRN05", OBSTRN05},
    {"OBSTRN06", OBSTRN06}, {"OWNSHP02", OWNSHP02}, {"PASTRK01", PASTRK01}, {"QUAPOS01", QUAPOS01},
    {"RESARE01", RESARE02}, {"RESARE02", RESARE02}, {"RESARE03", RESARE03}, {"RESTRN01", RESTRN01},
    {"SLCONS01", SLCONS03}, {"SLCONS03", SLCONS03}, {"SOUNDG02", SOUNDG02},
    {"SYMINS01", SYMINS01}, {"TOPMAR01", TOPMAR01}, {"VESSEL01", VESSEL01}, {"VESSEL02", VESSEL01},
    {"VRMEBL01", VRMEBL01}, {"WRECKS02", WRECKS02}, {"WRECKS03", WRECKS03}, {"WRECKS04", WRECKS04},
    {"LIGHTSI1", LIGHTS05}, {"OBSTRNI1", OBSTRN06},
};

}  // namespace

void RegisterS52Symbolization() {
  NotifyKernelEvent("REGISTER_S52_SYMBOLIZATION");
  SymbolizationRegistry& registry = SymbolizationRegistry::InstanceForRegistration();
  // Assigning through the slot replaces whatever procedure held the name. If a name stood in two
  // rows, the later row would win.
  for (const Row& row : S52Rows) registry.ProcedureSlot(row.name) = row.procedure;
  // The procedures depend on this callback for their context. Until it has run, S52Settings gives
  // the defaults and the library pointer is null, so EmitSymbol and EmitPattern append nothing and
  // just post their warning, and ComplexLineSegment returns invisible segments.
  registry.AddInitCallback(S52InitCallback);
}

}  // namespace Vyk
