/*
 * Turns chart features into S-52 drawing instructions appended to the caller's CPresentation,
 * covering restricted areas, shoreline constructions, soundings, topmarks and wrecks. Restricted
 * areas and wrecks each run one shared routine; the public procedures only hand it a decision
 * table or a set of variant functions, so a change to the routine reaches every edition built on
 * it. Attributes are read from the feature, while tide and boundary style come from S52Settings.
 * Instructions are appended in the order the code meets its conditions, and an absent attribute
 * leads to a default branch, not an error.
 */
#include "S52FeatureProcedures.h"

#include <array>
#include <initializer_list>
#include <set>
#include <vector>

#include "Colour.h"
#include "FeatureHelpers.h"
#include "Features.h"
#include "S52Codes.h"
#include "S52Procedures.h"

namespace Vyk {

using S57::CArea;
using S57::CFeature;
using S57::CLine;
using S57::CPoint;

namespace {

constexpr int AttrCATREA = 56;
constexpr int AttrCATSLC = 60;
constexpr int AttrCATWRK = 71;
constexpr int AttrCONDTN = 81;
constexpr int AttrTOPSHP = 171;

bool IsPointFeature(const CFeature& f) { return f.Type() == typeid(CPoint); }
bool IsLineFeature(const CFeature& f) { return f.Type() == typeid(CLine); }
bool IsAreaFeature(const CFeature& f) { return f.Type() == typeid(CArea); }

// ---- Restricted areas: the decision tables ----

// The tests a case or a symbol choice makes, as bits.
enum RestrictionTest : uint32_t {
  REntry = 1u << 0,
  RAnchoring = 1u << 1,
  RFishing = 1u << 2,
  R61 = 1u << 3,
  R71 = 1u << 4,
  C61 = 1u << 5,
  C71 = 1u << 6,
};

// Choices are tried in order and the first that holds wins, so an entry with both masks 0 has to
// stand last as the fallback.
struct SymbolChoice {
  uint32_t any;  // holds when one of these tests holds (0: always)
  uint32_t all;  // and all of these
  const char* symbol;
};

struct RestrictionCase {
  // A case matches when one of these bits is set. Since the first match wins, the order of the
  // cases ranks entry above anchoring and anchoring above fishing.
  uint32_t when;  // 0: R available (the last case of R)
  std::vector<SymbolChoice> choices;
  const char* boundary;  // complex line style when boundaries are symbolised
  // Set for cases that lift the area to display priority 6; otherwise the priority already in the
  // presentation stays.
  bool raisePriority;
};

struct RestrictionTables {
  std::vector<int32_t> entry, anchoring, fishing, restrictions61, restrictions71, categories61, categories71;
  std::vector<RestrictionCase> cases;  // in order; the last has when 0
  RestrictionCase unavailable;         // RESTRN absent or not a list
};

// Without RESTRN only the two category bits can be set, so the choices test nothing else. With the
// RESARE02 lists, CATREA {1, 4} sets both C61 and C71 and gives CTYARE71, {1} alone gives
// CTYARE51, and no match falls to RSRDEF51. The combined test must come first, or C61 alone would
// take it.
const RestrictionCase UnavailableCase = {
    0, {{0, C61 | C71, "CTYARE71"}, {C61, 0, "CTYARE51"}, {C71, 0, "INFARE51"}, {0, 0, "RSRDEF51"}}, "CTYARE51", false};

// Built on the first call and shared afterwards. Example: RESTRN {1, 3} sets RAnchoring, RFishing
// and R61; the entry case fails, the anchoring case matches, and its RFishing test picks ACHRES61
// with boundary ACHRES51 and priority 6.
const RestrictionTables& Resare02Tables() {
  static const RestrictionTables tables = {
      {7, 8, 14},
      {1, 2},
      {3, 4, 5, 6},
      {1, 2, 3, 4, 5, 6},
      {9, 10, 11, 12, 13},
      {1, 8, 9, 12, 14, 19, 21, 25},
      {4, 5, 6, 7, 10, 18, 20, 22, 23, 24},
      {
          {REntry, {{R61 | C61, 0, "ENTRES61"}, {R71 | C71, 0, "ENTRES71"}, {0, 0, "ENTRES51"}}, "CTYARE51", true},
          {RAnchoring, {{RFishing | C61, 0, "ACHRES61"}, {R71 | C71, 0, "ACHRES71"}, {0, 0, "ACHRES51"}}, "ACHRES51", true},
          {RFishing, {{C61, 0, "FSHRES61"}, {R71 | C71, 0, "FSHRES71"}, {0, 0, "FSHRES51"}}, "FSHRES51", true},
          {0, {{R71, 0, "INFARE51"}, {0, 0, "RSRDEF51"}}, "CTYARE51", false},
      },
      UnavailableCase};
  return tables;
}

// Differs from the RESARE02 tables in its code lists and in an extra R61 case before the last one.
// RESTRN {13} shows the effect: here it sets R61 and, without C71, gives CTYARE51 at priority 6,
// while the RESARE02 lists file 13 under R71 and give INFARE51 with the priority unchanged.
const RestrictionTables& Resare03Tables() {
  static const RestrictionTables tables = {
      {7, 8, 14},
      {1, 2},
      {3, 4, 5, 6, 24},
      {13, 16, 17, 23, 25, 26, 27},
      {9, 10, 11, 12, 15, 18, 19, 20, 21, 22},
      {1, 8, 9, 12, 14, 19, 21, 24, 25, 26},
      {4, 5, 6, 7, 10, 20, 22, 23},
      {
          {REntry,
           {{RAnchoring | RFishing | R61 | C61, 0, "ENTRES61"}, {R71 | C71, 0, "ENTRES71"}, {0, 0, "ENTRES51"}},
           "ENTRES51",
           true},
          {RAnchoring, {{RFishing | R61 | C61, 0, "ACHRES61"}, {R71 | C71, 0, "ACHRES71"}, {0, 0, "ACHRES51"}}, "ACHRES51", true},
          {RFishing, {{R61 | C61, 0, "FSHRES61"}, {R71 | C71, 0, "FSHRES71"}, {0, 0, "FSHRES51"}}, "FSHRES51", true},
          {R61, {{R71 | C71, 0, "CTYARE71"}, {0, 0, "CTYARE51"}}, "CTYARE51", true},
          {0, {{R71, 0, "INFARE51"}, {0, 0, "RSRDEF51"}}, "CTYARE51", false},
      },
      UnavailableCase};
  return tables;
}

// A null list matches nothing, so an absent attribute simply leaves its bits clear.
bool Holds(const AttributeList* list, const std::vector<int32_t>& table) {
  return list && ListIntersectsTable(list->begin(), list->end(), table.begin(), table.end());
}

// Works in three steps: attributes become bits, the bits pick a case, and the case picks one
// symbol and the boundary. The bits must be complete before the cases are searched, because a
// choice may combine restriction and category bits.
void RestrictedArea(const CFeature& feature, CPresentation& presentation, const RestrictionTables& t,
                    SymbolEmitter emit) {
  const AttributeList* r = ReadListAttribute(feature.attributes, S52::RESTRN);
  const AttributeList* c = ReadListAttribute(feature.attributes, AttrCATREA);
  uint32_t bits = 0;
  if (Holds(r, t.entry)) bits |= REntry;
  if (Holds(r, t.anchoring)) bits |= RAnchoring;
  if (Holds(r, t.fishing)) bits |= RFishing;
  if (Holds(r, t.restrictions61)) bits |= R61;
  if (Holds(r, t.restrictions71)) bits |= R71;
  if (Holds(c, t.categories61)) bits |= C61;
  if (Holds(c, t.categories71)) bits |= C71;
  // Stays in force only when RESTRN gives no list. An empty list still enters the search, sets no
  // R bit and ends at the final case with when 0, so the two situations take different symbol
  // choices.
  const RestrictionCase* chosen = &t.unavailable;
  if (r) {
    for (const auto& candidate : t.cases)
      if (candidate.when == 0 || (bits & candidate.when)) {
        chosen = &candidate;
        break;
      }
  }
  // A zero any mask passes by itself, and a zero all mask passes because 0 equals 0. The break
  // keeps it to a single symbol per area.
  for (const auto& choice : chosen->choices)
    if ((choice.any == 0 || (bits & choice.any)) && (bits & choice.all) == choice.all) {
      emit(presentation, choice.symbol, 0.0f);
      break;
    }
  // The boundary follows the chosen case only when symbolised boundaries are on; the plain style
  // is the same dashed line for every case.
  if (S52Settings().m_bSymbolizedAreaBoundaries)
    presentation.instructions.emplace_back(CLineInstruction{{ComplexLineSegment(chosen->boundary)}});
  else
    presentation.instructions.emplace_back(CLineInstruction{MakeInstructionList(LineDashed, S52Colour(CHMGD), 2, 255)});
  if (chosen->raisePriority) presentation.displayPriority = 6;
}

// ---- Shoreline constructions ----

bool LowQuality(const CAttributes<int>& attributes) {
  const auto quapos = ReadIntAttribute(attributes, S52::QUAPOS);
  // Both ends count, so 2 and 9 are low quality while 1 and 10 are not. An absent QUAPOS is not
  // low either.
  return quapos && *quapos >= 2 && *quapos <= 9;
}

// The integer value; 0 when present but not an integer; nothing when absent.
std::optional<int32_t> ReadPresentInt(const CFeature& feature, int code) {
  if (!feature.attributes.Has(code)) return std::nullopt;
  return ReadIntAttribute(feature.attributes, code).value_or(0);
}

bool OneOf(const std::optional<int32_t>& value, std::initializer_list<int32_t> codes) {
  if (!value) return false;
  for (int32_t c : codes)
    if (*value == c) return true;
  return false;
}

// ---- Topmarks ----

constexpr std::array<const char*, 34> FloatingTopmarks = {
    "TMARDEF2", "TOPMAR02", "TOPMAR04", "TOPMAR10", "TOPMAR12", "TOPMAR13", "TOPMAR14", "TOPMAR65", "TOPMAR17",
    "TOPMAR16", "TOPMAR08", "TOPMAR07", "TOPMAR14", "TOPMAR05", "TOPMAR06", "TMARDEF2", "TMARDEF2", "TMARDEF2",
    "TOPMAR10", "TOPMAR13", "TOPMAR14", "TOPMAR13", "TOPMAR14", "TOPMAR14", "TOPMAR02", "TOPMAR04", "TOPMAR10",
    "TOPMAR17", "TOPMAR18", "TOPMAR02", "TOPMAR17", "TOPMAR14", "TOPMAR10", "TMARDEF2"};
// Indexed by the same shape number as FloatingTopmarks, so the two arrays must keep equal length
// and order. Shape 1 is TOPMAR02 on a floating structure and TOPMAR22 on a rigid one; entry 0 is
// the default symbol.
constexpr std::array<const char*, 34> RigidTopmarks = {
    "TMARDEF1", "TOPMAR22", "TOPMAR24", "TOPMAR30", "TOPMAR32", "TOPMAR33", "TOPMAR34", "TOPMAR85", "TOPMAR86",
    "TOPMAR36", "TOPMAR28", "TOPMAR27", "TOPMAR14", "TOPMAR25", "TOPMAR26", "TOPMAR88", "TOPMAR87", "TMARDEF1",
    "TOPMAR30", "TOPMAR33", "TOPMAR34", "TOPMAR33", "TOPMAR34", "TOPMAR34", "TOPMAR22", "TOPMAR24", "TOPMAR30",
    "TOPMAR86", "TOPMAR89", "TOPMAR22", "TOPMAR86", "TOPMAR14", "TOPMAR30", "TMARDEF1"};

// Object classes that, when found at the topmark's position, make TOPMAR01 use the floating table.
const std::set<uint32_t> FloatingStructures = {76, 77, 14, 15, 16, 17, 18, 19};

// ---- Wrecks ----

struct WreckVariant {
  // Supplies the depth when VALSOU is absent and, for lines and areas, FindLeastDepth finds
  // nothing either.
  float (*defaultDepth)(int32_t catwrk, int32_t watlev);
  SymbolResult (*dangerTest)(const CFeature&, CPresentation&, float);
  void (*figure)(const CFeature&, CPresentation&, float);  // at most 20 m from VALSOU
  // Adds the WRECKS04 behaviour: viewing group 34051 when VALSOU is known, a sounding figure on
  // deeper wrecks, and the danger symbol on lines and areas.
  bool wrecks04;
};

// WATLEV decides first here, and CATWRK counts only when WATLEV is absent or not positive. CATWRK
// 1 with WATLEV 3 therefore gives 0.01, where Wrecks03Default gives 20.
float Wrecks02Default(int32_t catwrk, int32_t watlev) {
  if (watlev <= 0) return catwrk == 1 ? 20.0f : catwrk == 2 ? 0.0f : -15.0f;
  if (watlev == 3) return 0.01f;
  if (watlev == 5) return 0.0f;
  return -15.0f;
}

// CATWRK decides first here. Only an absent category (read as 0), 2 or a negative value reaches
// the WATLEV test, so CATWRK 4 gives -15 even with WATLEV 3.
float Wrecks03Default(int32_t catwrk, int32_t watlev) {
  if (catwrk == 1) return 20.0f;
  if (catwrk >= 3) return -15.0f;
  return (watlev == 3 || watlev == 5) ? 0.0f : -15.0f;
}

// The tests are ordered: CATWRK 4 with WATLEV 3 gives WRECKS01 because the category is checked
// before the water level. Combinations that match no test end as WRECKS05.
const char* WreckSymbol(int32_t catwrk, int32_t watlev) {
  if (catwrk == 1 && watlev == 3) return "WRECKS04";
  if (catwrk == 2 && watlev == 3) return "WRECKS05";
  if (catwrk == 4 || catwrk == 5) return "WRECKS01";
  if (watlev == 1 || watlev == 2 || watlev == 4 || watlev == 5) return "WRECKS01";
  return "WRECKS05";
}

void WreckFill(CPresentation& presentation, int32_t watlev) {
  const int token = (watlev == 1 || watlev == 2) ? CHBRN : watlev == 4 ? DEPIT : DEPVS;
  presentation.instructions.emplace_back(CFillInstruction{S52Colour(token), 255});
}

// The depth comes from VALSOU, then the least depth around a line or area, then the variant's
// default. fromValsou remembers the source, because an estimated depth feeds the danger test but
// is not drawn as a sounding.
void Wreck(const CFeature& feature, CPresentation& presentation, const WreckVariant& variant) {
  const int32_t catwrk = ReadIntAttribute(feature.attributes, AttrCATWRK).value_or(0);
  const int32_t watlev = ReadIntAttribute(feature.attributes, S52::WATLEV).value_or(0);
  const std::optional<float> valsou = ReadFloatAttribute(feature.attributes, S52::VALSOU);
  const bool point = IsPointFeature(feature);
  float depth = 0.0f;
  bool fromValsou = false;
  if (valsou) {
    // The tide is added before the 20 m comparisons, so VALSOU 19.5 with a tide of 1 becomes 20.5
    // and is treated as deeper than 20 m.
    depth = *valsou + S52Settings().m_dTide;
    fromValsou = true;
    if (variant.wrecks04) presentation.viewingGroup = 34051;
  } else {
    bool found = false;
    if (!point) {
      const LeastDepth least = FindLeastDepth(feature);
      if (least.found) {
        depth = least.depth;
        found = true;
      }
    }
    if (!found) depth = variant.defaultDepth(catwrk, watlev);
  }
  // Needs the final depth, so it runs after the fallbacks; its result steers both the point
  // symbols and the outline below.
  const SymbolResult danger = variant.dangerTest(feature, presentation, depth);
  PointQualitySymbol(feature, presentation);

  if (point) {
    // A danger symbol takes the place of the depth symbols and the sounding figure, so this test
    // has to come first.
    if (danger.found) {
      EmitSymbol(presentation, danger.symbol, 0.0f);
    } else if (fromValsou && depth <= 20.0f) {
      EmitSymbol(presentation, "DANGER01", 0.0f);
      variant.figure(feature, presentation, depth);
    } else if (fromValsou) {
      EmitSymbol(presentation, "DANGER02", 0.0f);
      if (variant.wrecks04) SoundingFigureDiver(feature, presentation, depth);
    } else {
      EmitSymbol(presentation, WreckSymbol(catwrk, watlev), 0.0f);
    }
    return;
  }
  if (!IsLineFeature(feature) && !IsAreaFeature(feature)) return;

  int32_t kind = LineDotted;
  int token = CHBLK;
  // A danger gives the dotted outline even when the depth was only estimated. With no danger and
  // no VALSOU, WATLEV sets the style: 1 or 2 solid, 4 dashed, anything else dotted.
  if (danger.found || (fromValsou && depth <= 20.0f)) {
    kind = LineDotted;
  } else if (fromValsou) {
    kind = LineDashed;
  } else {
    token = CSTLN;
    kind = (watlev == 1 || watlev == 2) ? LineSolid : watlev == 4 ? LineDashed : LineDotted;
  }
  presentation.instructions.emplace_back(CLineInstruction{MakeInstructionList(kind, S52Colour(token), 2, 255)});

  // For WRECKS02 and WRECKS03 a known depth adds a figure only up to 20 m; an unknown depth adds a
  // fill instead.
  if (!variant.wrecks04) {
    if (fromValsou) {
      if (depth <= 20.0f) variant.figure(feature, presentation, depth);
    } else {
      WreckFill(presentation, watlev);
    }
    return;
  }
  // The fill is added only for an unknown depth, and the danger symbol is appended after it.
  if (!fromValsou) {
    WreckFill(presentation, watlev);
    if (danger.found) EmitSymbol(presentation, danger.symbol, 0.0f);
  } else if (danger.found) {
    EmitSymbol(presentation, danger.symbol, 0.0f);
  } else {
    SoundingFigureDiver(feature, presentation, depth);
  }
}

}  // namespace

void RestrictedAreaWith(const CFeature& feature, CPresentation& presentation, SymbolEmitter emit) {
  RestrictedArea(feature, presentation, Resare02Tables(), emit);
}

void RESARE02(const CFeature& feature, CPresentation& presentation) {
  RestrictedArea(feature, presentation, Resare02Tables(), &EmitSymbol);
}

void RESARE03(const CFeature& feature, CPresentation& presentation) {
  RestrictedArea(feature, presentation, Resare03Tables(), &EmitSymbol);
}

void RESTRN01(const CFeature& feature, CPresentation& presentation) {
  // A RESTRN of another type (an empty value) counts as absent.
  if (const AttributeList* restrictions = ReadListAttribute(feature.attributes, S52::RESTRN))
    RestrictionSymbol(feature, presentation, *restrictions);
}

void SLCONS03(const CFeature& feature, CPresentation& presentation) {
  if (IsPointFeature(feature)) {
    const auto& point = static_cast<const CPoint&>(feature);
    // The node pointer can be null, so it is tested before its quality is read. A point gets at
    // most this symbol and no line.
    if (point.node && LowQuality(point.node->attributes)) EmitSymbol(presentation, "LOWACC01", 0.0f);
    return;
  }
  if (!IsLineFeature(feature) && !IsAreaFeature(feature)) return;
  // Holds one segment per edge in edge order, so a low-quality pattern lands on the right edge.
  std::vector<CLineSegment> segments;
  bool low = false, good = false;
  auto add = [&](const S57::CFeatureEdge& reference) {
    // A reference without its edge record keeps its place as an invisible segment.
    if (reference.edge && LowQuality(reference.edge->attributes)) {
      segments.push_back(ComplexLineSegment("LOWACC21"));
      low = true;
    } else {
      segments.emplace_back(LineInvisible, 0, 0, 255);
      good = true;
    }
  };
  if (IsLineFeature(feature)) {
    for (const auto& reference : static_cast<const CLine&>(feature).edges) add(reference);
  } else {
    for (const auto& ring : static_cast<const CArea&>(feature).rings)
      for (const auto& reference : ring) add(reference);
  }
  if (low) {
    // When every edge is low quality a single segment is enough for the whole line: low, low
    // shrinks to one, while low, good, low keeps three with an invisible middle. The vector cannot
    // be empty here because low is set only after a push.
    if (!good) segments.resize(1);
    presentation.instructions.emplace_back(CLineInstruction{std::move(segments)});
  }
  int32_t kind = LineSolid;
  int16_t width = 2;
  const auto condtn = ReadPresentInt(feature, AttrCONDTN);
  const auto catslc = ReadPresentInt(feature, AttrCATSLC);
  const auto watlev = ReadPresentInt(feature, S52::WATLEV);
  // Condition outranks category, and category outranks water level. CONDTN 1 with CATSLC 6 is
  // therefore dashed with width 1, not solid with width 4.
  if (OneOf(condtn, {1, 2})) {
    kind = LineDashed;
    width = 1;
  } else if (OneOf(catslc, {6, 15, 16})) {
    width = 4;
  } else if (OneOf(watlev, {2})) {
  } else if (OneOf(watlev, {3, 4})) {
    kind = LineDashed;
  }
  presentation.instructions.emplace_back(CLineInstruction{MakeInstructionList(kind, S52Colour(CSTLN), width, 255)});
}

void SOUNDG02(const CFeature& feature, CPresentation& presentation) {
  if (!IsPointFeature(feature)) return;
  const auto& point = static_cast<const CPoint&>(feature);
  if (!point.node) return;
  const float tide = S52Settings().m_dTide;
  // One node may carry many soundings; each gets its own figure with the tide added.
  for (const auto& sounding : point.node->soundings) SoundingFigure(feature, presentation, sounding.depth + tide);
}

int32_t ReadTopmarkShape(const CFeature& feature) {
  const int32_t shape = ReadIntAttribute(feature.attributes, AttrTOPSHP).value_or(0);
  return (shape < 0 || shape > 33) ? 0 : shape;
}

const char* TopmarkSymbol(int32_t shape, bool floating) {
  // Repeats the range check of ReadTopmarkShape because other callers can pass a shape directly;
  // 33 is the last valid index.
  if (shape < 0 || shape > 33) shape = 0;
  return floating ? FloatingTopmarks[static_cast<std::size_t>(shape)] : RigidTopmarks[static_cast<std::size_t>(shape)];
}

void TOPMAR01(const CFeature& feature, CPresentation& presentation) {
  const int32_t shape = ReadTopmarkShape(feature);
  if (!IsPointFeature(feature)) {
    EmitSymbol(presentation, "QUESMRK1", 0.0f);
    return;
  }
  FeatureList here;
  // Without a current cell the list stays empty, and the topmark is drawn as standing on a rigid
  // structure.
  if (const S57::CCell* cell = CurrentCell()) CollectCoLocatedPoints(*cell, static_cast<const CPoint&>(feature), here);
  const bool floating = FindFirstFeatureOfClasses(here.begin(), here.end(), FloatingStructures) != here.end();
  EmitSymbol(presentation, TopmarkSymbol(shape, floating), 0.0f);
}

void WRECKS02(const CFeature& feature, CPresentation& presentation) {
  static const WreckVariant variant{&Wrecks02Default, &IsolatedDangerTest, &SoundingFigure, false};
  Wreck(feature, presentation, variant);
}

void WRECKS03(const CFeature& feature, CPresentation& presentation) {
  static const WreckVariant variant{&Wrecks03Default, &IsolatedDangerTestOrDry, &SoundingFigureDiver, false};
  Wreck(feature, presentation, variant);
}

void WRECKS04(const CFeature& feature, CPresentation& presentation) {
  // Uses the same three functions as WRECKS03, so the two differ only through the wrecks04 flag.
  static const WreckVariant variant{&Wrecks03Default, &IsolatedDangerTestOrDry, &SoundingFigureDiver, true};
  Wreck(feature, presentation, variant);
}

}  // namespace Vyk
