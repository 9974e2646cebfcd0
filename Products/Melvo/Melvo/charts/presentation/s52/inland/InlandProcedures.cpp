/*
 * Draws the inland chart features: bridge areas, daymarks, topmarks, restricted areas and notice
 * marks, appending instructions to the caller's presentation. Registration puts the procedures in
 * the registry. The init callback must then run before symbols can appear, because it supplies the
 * library that the shared emit function searches. The mark procedures read shape, colours and
 * pattern, pick a symbol name from ordered tables and pass it to that emit function. Bridges also
 * write line presentations for edges to a separate list, which has to be handed in before the
 * bridge procedure runs. Settings, library and list are non-owning pointers shared by the whole
 * namespace.
 */
#include "InlandProcedures.h"

#include <cmath>
#include <initializer_list>
#include <set>
#include <string_view>
#include <vector>

#include "Colour.h"
#include "FeatureHelpers.h"
#include "Features.h"
#include "Notifier.h"
#include "PresentationLibrary.h"
#include "S52FeatureProcedures.h"
#include "SymbolizationRegistry.h"

namespace Vyk {

using S57::CArea;
using S57::CFeature;
using S57::CPoint;

namespace {

constexpr uint32_t ClassBridgeArea = 17011;
constexpr uint32_t ClassNoticeMark = 17050;
constexpr int AttrNoticeFunction = 17063;
constexpr int AttrVERCLR = 181;
constexpr int AttrCOLOUR = 75;
constexpr int AttrCOLPAT = 76;

// Null until InlandInitCallback runs, and only as fresh as its last run: settings or a library
// given to the registry later are not seen here until it runs again.
const CKernelSettings* g_settings = nullptr;
const CPresentationLibrary* g_library = nullptr;
InlandEdgePresentationList* g_edgePresentations = nullptr;

// Falls back to default-constructed settings, so a clearance can be judged even before the init
// callback has run.
const CKernelSettings& Settings() {
  static const CKernelSettings defaults;
  return g_settings ? *g_settings : defaults;
}

int32_t Colour(int token) { return SymbolizationRegistry::Instance().ColourIndex(token); }

// Compares the exact type. The callers rely on a true result before they cast to CPoint.
bool IsPointFeature(const CFeature& f) { return f.Type() == typeid(CPoint); }

// The comparison is strict, so a clearance equal to the limit is not clear. A missing or
// non-finite VERCLR reads as absent and also counts as not clear.
bool Clear(const CFeature& feature) {
  const auto verclr = ReadFloatAttribute(feature, AttrVERCLR);
  return verclr && *verclr > Settings().m_fClearanceLimit;
}

// ---- Daymarks and topmarks ----

struct MarkRow {
  // The row matches when the mark's shape is any one of these.
  std::vector<int32_t> shapes;
  std::vector<std::string_view> colours;  // COLOUR texts, compared exactly
  int32_t pattern;                        // COLPAT; -1 any
  const char* symbol;
  bool topmarkOnly;  // a row of TOPMARI1 only
};

// The first matching row wins, so a row with a given pattern must stand before a row with the same
// shape and colours that takes any pattern. Shape 10 with "3,4" and pattern 6 gives TOPMA105; with
// another pattern it falls through to TOPMA104. In the opposite order TOPMA105 could not be
// reached for those colours.
const std::vector<MarkRow>& FixedRows() {
  static const std::vector<MarkRow> rows = {
      {{1}, {"4"}, -1, "TOPMA102", false},
      {{1}, {"1,4", "4,1"}, 6, "TOPMA103", false},
      {{2}, {"3"}, -1, "TOPMA100", false},
      {{2}, {"1,3", "3,1"}, 6, "TOPMA101", false},
      {{6}, {"1,3", "3,1"}, 6, "TOPMA107", false},
      {{6}, {"1,3,1"}, 1, "TOPMA106", false},
      {{6}, {"6,2,6"}, 2, "TOPMA110", false},
      {{7}, {"6"}, -1, "TOPMA113", false},
      {{8}, {"6"}, -1, "TOPMA111", false},
      {{10}, {"3,4", "4,3"}, 6, "TOPMA105", false},
      {{10}, {"1,3,4"}, 6, "TOPMA105", true},
      {{10}, {"3,4", "4,3"}, -1, "TOPMA104", false},
      {{12}, {"1,4", "4,1"}, 6, "TOPMA109", false},
      {{12}, {"4,1"}, 1, "TOPMA108", false},
      {{12}, {"6,2,6"}, 2, "TOPMA112", false},
  };
  return rows;
}

const std::vector<MarkRow>& FloatingRows() {
  static const std::vector<MarkRow> rows = {
      {{1}, {"4"}, -1, "TOPMA115", false},
      {{3}, {"3,4", "3,4,3,4"}, 1, "TOPMA117", false},
      {{5}, {"3"}, -1, "TOPMA114", false},
      {{5, 6}, {"3,1,3"}, -1, "TOPMA116", false},
  };
  return rows;
}

// Object classes that make a topmark at the same position use the floating rows.
const std::set<uint32_t> FloatingStructures = {76, 77, 14, 15, 16, 17, 18, 19, 17061, 17029};

// COLPAT may be stored as a single value or as a list, of which the first value counts: {1, 6}
// reads as 1. An absent or empty value gives 0, which no row names, so such a mark can match only
// rows with pattern -1.
int32_t ReadPattern(const CFeature& feature) {
  if (const auto value = ReadIntAttribute(feature, AttrCOLPAT)) return *value;
  if (const AttributeList* list = ReadListAttribute(feature, AttrCOLPAT)) return list->empty() ? 0 : (*list)[0];
  return 0;
}

// Joins the values in stored order, so {4, 1} becomes "4,1". A mark without a colour list gives an
// empty text, which is in no row, and so takes the symbol chosen by shape.
std::string ReadColours(const CFeature& feature) {
  std::string text;
  if (const AttributeList* list = ReadListAttribute(feature, AttrCOLOUR)) FormatValueList(*list, text);
  return text;
}

// Shape, colours and pattern must all fit one row; otherwise the shape alone decides through
// TopmarkSymbol. A daymark of shape 2 with colours "1,3" and pattern 1 fails the "3" row on its
// colours and the "1,3" row on its pattern, and so reaches the fallback.
const char* ChooseMark(const CFeature& feature, bool floating, bool topmark) {
  const int32_t shape = ReadTopmarkShape(feature);
  const int32_t pattern = ReadPattern(feature);
  const std::string colours = ReadColours(feature);
  for (const MarkRow& row : floating ? FloatingRows() : FixedRows()) {
    if (row.topmarkOnly && !topmark) continue;
    if (std::find(row.shapes.begin(), row.shapes.end(), shape) == row.shapes.end()) continue;
    if (std::find(row.colours.begin(), row.colours.end(), colours) == row.colours.end()) continue;
    if (row.pattern >= 0 && row.pattern != pattern) continue;
    return row.symbol;
  }
  return TopmarkSymbol(shape, floating);
}

// Functions 2 and 3 share a symbol, as do 4 and 5. Null means that the mark is not drawn.
const char* NoticeSymbol(int32_t function, bool paired) {
  switch (function) {
    case 1: return paired ? "NOTMRK04" : "NOTMRK01";
    case 2:
    case 3: return paired ? "NOTMRK05" : "NOTMRK02";
    case 4:
    case 5: return paired ? "NOTMRK06" : "NOTMRK03";
    default: return nullptr;
  }
}

}  // namespace

void RegisterInlandSymbolization() {
  NotifyKernelEvent("REGISTER_INLAND_SYMBOLIZATION");
  SymbolizationRegistry& registry = SymbolizationRegistry::InstanceForRegistration();
  registry.ProcedureSlot("BRIDGEI1") = &BRIDGEI1;
  registry.ProcedureSlot("DAYMAR01") = &DAYMAR01;
  registry.ProcedureSlot("RESAREI1") = &RESAREI1;
  registry.ProcedureSlot("TOPMARI1") = &TOPMARI1;
  registry.ProcedureSlot("NOTMRKI1") = &NOTMRKI1;
  // Registering twice must leave one callback in the registry; the tests check this.
  registry.AddInitCallback(&InlandInitCallback);
}

void InlandInitCallback() {
  const SymbolizationRegistry& registry = SymbolizationRegistry::Instance();
  g_settings = registry.Settings();
  g_library = registry.PresentationLibrary();
}

void SetInlandEdgePresentationList(InlandEdgePresentationList* list) { g_edgePresentations = list; }

void InlandStartCell(InlandEdgePresentationList* list) {
  if (list) list->clear();
  SetInlandEdgePresentationList(list);
}

// Indexes count from the start of the table that held the name, so isVector has to agree with the
// table searched. Without a library nothing is appended. A rotation that is not finite is replaced
// by 0.
void EmitInlandSymbol(CPresentation& presentation, const std::string& name, float rotation) {
  const CPresentationLibrary* library = g_library;
  if (!library) return;
  CSymbolInstruction symbol;
  symbol.rotation = std::isfinite(rotation) ? rotation : 0.0f;
  if (const auto it = library->symbols.FindNode(name); it != library->symbols.end()) {
    symbol.isVector = true;
    symbol.index = static_cast<int32_t>(it - library->symbols.begin());
  } else if (const auto raster = library->rasters.FindNode(name); raster != library->rasters.end()) {
    symbol.index = static_cast<int32_t>(raster - library->rasters.begin());
  } else if (const auto fallback = library->symbols.FindNode("QUESMRK1"); fallback != library->symbols.end()) {
    symbol.isVector = true;
    symbol.index = static_cast<int32_t>(fallback - library->symbols.begin());
    symbol.rotation = 0.0f;
  } else {
    return;  // nothing to draw with
  }
  presentation.instructions.emplace_back(symbol);
}

// The fill goes to the caller's presentation and the edge lines to the shared list. A line is left
// out where the bridge on the other side has the same clearance state, so adjoining bridges of one
// state look like a single area.
void BRIDGEI1(const CFeature& feature, CPresentation& presentation) {
  if (feature.Type() != typeid(CArea)) return;
  const auto& area = static_cast<const CArea&>(feature);
  const bool ownClear = Clear(feature);
  if (g_edgePresentations) {
    for (const auto& ring : area.rings)
      for (const auto& reference : ring) {
        const S57::EdgeRecord* edge = reference.edge;
        if (!edge) continue;
        const CFeature* neighbour = nullptr;
        // The first other bridge area using this edge is taken as the neighbour.
        for (const CFeature* user : edge->users)
          if (user && user != &feature && user->Type() == typeid(CArea) && user->objectClass == ClassBridgeArea) {
            neighbour = user;
            break;
          }
        // An edge without a bridge beyond it is an outer edge and gets a line. Where the states
        // differ, both bridges add their own line when each is run, the clear one with width 1 and
        // the other with width 2.
        if (neighbour && Clear(*neighbour) == ownClear) continue;
        CPresentation& edgePresentation = g_edgePresentations->emplace_back();
        edgePresentation.displayPriority = 5;
        edgePresentation.displayCategory = DisplayBase;
        edgePresentation.viewingGroup = 12210;
        edgePresentation.scaleMinimum = 99999999;
        edgePresentation.overRadar = 1;
        edgePresentation.noScaleMinimum = false;
        edgePresentation.feature = nullptr;
        // The entry points at the cell's edge record without owning it, so it must not be used
        // after the cell is gone.
        edgePresentation.edge = edge;
        edgePresentation.instructions.emplace_back(CLineInstruction{
            ownClear ? MakeInstructionList(LineSolid, Colour(CHGRD), 1, 255)
                     : MakeInstructionList(LineSolid, Colour(DEPSC), 2, 255)});
      }
  }
  presentation.instructions.emplace_back(CFillInstruction{Colour(CHBRN), static_cast<uint8_t>(ownClear ? 128 : 192)});
}

// A daymark uses the fixed rows whatever structure stands at its position.
void DAYMAR01(const CFeature& feature, CPresentation& presentation) {
  if (!IsPointFeature(feature)) {
    EmitInlandSymbol(presentation, "QUESMRK1", 0.0f);
    return;
  }
  EmitInlandSymbol(presentation, ChooseMark(feature, false, false), 0.0f);
}

void TOPMARI1(const CFeature& feature, CPresentation& presentation) {
  if (!IsPointFeature(feature)) {
    EmitInlandSymbol(presentation, "QUESMRK1", 0.0f);
    return;
  }
  FeatureList here;
  if (const S57::CCell* cell = CurrentCell())
    CollectCoLocatedPointsByPosition(*cell, static_cast<const CPoint&>(feature), here);
  // One floating structure at the position is enough. With no current cell the collection stays
  // empty and the topmark is treated as fixed.
  const bool floating = FindFirstFeatureOfClasses(here.begin(), here.end(), FloatingStructures) != here.end();
  EmitInlandSymbol(presentation, ChooseMark(feature, floating, true), 0.0f);
}

void RESAREI1(const CFeature& feature, CPresentation& presentation) {
  // Passing the inland emit function keeps the shared restricted area logic and changes just how
  // its symbols are drawn.
  RestrictedAreaWith(feature, presentation, &EmitInlandSymbol);
}

// Among marks at one position, the one with the lowest function draws for the group. With
// functions 1 and 2, the first draws NOTMRK04 and the second returns without drawing. Marks with
// equal functions do not suppress each other.
void NOTMRKI1(const CFeature& feature, CPresentation& presentation) {
  if (!IsPointFeature(feature)) {
    EmitInlandSymbol(presentation, "QUESMRK1", 0.0f);
    return;
  }
  const auto function = ReadIntAttribute(feature, AttrNoticeFunction);
  if (!function) {
    EmitInlandSymbol(presentation, "QUESMRK1", 0.0f);
    return;
  }
  FeatureList here;
  if (const S57::CCell* cell = CurrentCell())
    CollectCoLocatedPointsByPosition(*cell, static_cast<const CPoint&>(feature), here);
  bool paired = false;
  for (const CFeature* other : here) {
    if (other == &feature || other->objectClass != ClassNoticeMark) continue;
    const auto g = ReadIntAttribute(*other, AttrNoticeFunction);
    // A neighbour whose function cannot be read neither makes a pair nor suppresses this mark.
    if (!g) continue;
    paired = true;
    if (*g < *function) return;
  }
  // A readable function outside 1 to 5 draws nothing, unlike an unreadable one, which gets
  // QUESMRK1 above.
  if (const char* symbol = NoticeSymbol(*function, paired)) EmitInlandSymbol(presentation, symbol, 0.0f);
}

}  // namespace Vyk
