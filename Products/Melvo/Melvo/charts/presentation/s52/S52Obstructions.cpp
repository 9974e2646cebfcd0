// Obstructions and underwater rocks: one procedure, three variants given as data.

#include "Features.h"
#include "S52Codes.h"
#include "S52Neighbours.h"
#include "S52Procedures.h"

namespace Vyk {

namespace {

using DangerTest = SymbolResult (*)(const S57::CFeature&, CPresentation&, float);
using Figure = void (*)(const S57::CFeature&, CPresentation&, float);

// The values in which the three procedures differ; the body they share is Obstruction. It settles
// a depth, from VALSOU or a substitute, lets dangerTest decide whether the isolated danger symbol
// takes the place of the normal one, and then draws by geometry.
struct ObstructionVariant {
  bool inlandWaterLevel;        // WATLEV missing: the Inland ENC water level, else 0
  bool submergedSubstitute;     // without VALSOU: the submerged least depth (any geometry), else
                                // the least depth of the depth areas (areas only)
  DangerTest dangerTest;
  Figure pointFigure;           // points and lines
  bool soundingGroup;           // a readable VALSOU puts the feature in viewing group 34051
  bool inlandRock;              // the Inland ENC rock class is a rock too
  bool soundingWithDanger02;
  bool lineSoundingAlways;      // else only for depths of 20 m or less
};

// The values are matched to the fields by position. Adjacent flags are all bool, so a field added
// or moved in the struct shifts them without a type error; change all three rows together.
constexpr ObstructionVariant Obstruction01{false, false, IsolatedDangerTest, SoundingFigure, false, false, false, false};
constexpr ObstructionVariant Obstruction05{false, true, IsolatedDangerTestOrDry, SoundingFigureDiver, false, false, false, false};
constexpr ObstructionVariant Obstruction06{true, true, IsolatedDangerTestOrDry, SoundingFigureDiver, true, true, true, true};

// For a plain kind, value holds a palette index; in the segments of ComplexLineSegment it holds a
// line style's table position.
CLineSegment PlainSegment(int32_t kind, int token) {
  CLineSegment segment;
  segment.kind = kind;
  segment.value = S52Colour(token);
  segment.width = 2;
  segment.alpha = 255;
  return segment;
}

void Outline(CPresentation& presentation, int32_t kind, int token) {
  presentation.instructions.emplace_back(CLineInstruction{{PlainSegment(kind, token)}});
}

void Fill(CPresentation& presentation, int token) {
  presentation.instructions.emplace_back(CFillInstruction{S52Colour(token), 255});
}

void Obstruction(const S57::CFeature& feature, CPresentation& presentation, const ObstructionVariant& variant) {
  const CAttributes<int>& attributes = feature.attributes;
  const float offset = S52Settings().m_dTide;
  std::optional<int32_t> watlevRead = ReadIntAttribute(attributes, S52::WATLEV);
  if (!watlevRead && variant.inlandWaterLevel) watlevRead = ReadIntAttribute(attributes, S52::InlandWaterLevel);
  const int32_t watlev = watlevRead.value_or(0);
  const int32_t catobs = ReadIntAttribute(attributes, S52::CATOBS).value_or(0);
  const bool isPoint = dynamic_cast<const S57::CPoint*>(&feature) != nullptr;
  const auto* line = dynamic_cast<const S57::CLine*>(&feature);
  const bool isArea = dynamic_cast<const S57::CArea*>(&feature) != nullptr;

  const std::optional<float> valsou = ReadFloatAttribute(attributes, S52::VALSOU);
  float depth = 0;
  if (valsou) {
    // The later comparisons with 20 use the depth with the tide: a VALSOU of 19.5 with a tide of 1
    // gives 20.5 and counts as deeper than 20.
    depth = *valsou + offset;
    // Set before the danger test, which may overwrite it with 14010 or 14050.
    if (variant.soundingGroup) presentation.viewingGroup = 34051;
  } else {
    // No tide is added to a substitute depth here. Without submergedSubstitute, points and lines
    // skip the search and go straight to the CATOBS and WATLEV values. The last resort of -15 lies
    // below a safety contour of 0 or more, so the depth check of the danger test passes and the
    // surrounding depth areas decide.
    S52LeastDepth least;
    if (variant.submergedSubstitute)
      least = SubmergedLeastDepth(feature);
    else if (isArea)
      least = S52::LeastDepthOf(feature);
    if (least.found)
      depth = least.depth;
    else if (catobs == 6)
      depth = 0.01f;
    else if (watlev == 5)
      depth = 0;
    else if (watlev == 3)
      depth = 0.01f;
    else
      depth = -15;
  }
  // Runs once for every geometry and before any drawing, since it may also change the
  // presentation's viewing group, category and priority.
  const SymbolResult danger = variant.dangerTest(feature, presentation, depth);

  if (isPoint) {
    // Comes before the danger branch, so a poorly placed point keeps its quality mark beside the
    // danger symbol.
    PointQualitySymbol(feature, presentation);
    if (danger.found) {
      EmitSymbol(presentation, danger.symbol, 0);
      return;
    }
    const bool rock = feature.objectClass == S52::UWTROC || (variant.inlandRock && feature.objectClass == S52::InlandRock);
    const char* symbol = nullptr;
    bool sounding = false;
    // VALSOU + tide of exactly 0 is drawn as an unknown depth.
    if (valsou && depth != 0) {
      if (depth > 20) {
        symbol = "DANGER02";
        sounding = variant.soundingWithDanger02;
      } else if (rock) {
        // A rock with WATLEV 4 or 5 gets UWTROC04 without a figure. Any other value, a missing one
        // (0) included, gets DANGER01 with the figure.
        sounding = !(watlev == 4 || watlev == 5);
        symbol = sounding ? "DANGER01" : "UWTROC04";
      } else if (watlev == 1 || watlev == 2) {
        symbol = "OBSTRN11";
      } else if (watlev == 4 || watlev == 5) {
        symbol = "DANGER03";
        sounding = true;
      } else {
        symbol = "DANGER01";
        sounding = true;
      }
    } else if (rock) {
      symbol = watlev == 3 ? "UWTROC03" : "UWTROC04";
    } else {
      symbol = watlev == 1 || watlev == 2 ? "OBSTRN11" : watlev == 4 || watlev == 5 ? "OBSTRN03" : "OBSTRN01";
    }
    EmitSymbol(presentation, symbol, 0);
    // In the unknown-depth branches sounding stays false: VALSOU -1 with a tide of 1 gives 0 and
    // draws no figure.
    if (valsou && sounding) variant.pointFigure(feature, presentation, depth);
    return;
  }

  if (line) {
    CLineInstruction instruction;
    // Adds one segment per edge, so the style can change along the line. A reference without an
    // edge has no QUAPOS and gets a plain segment.
    for (const S57::CFeatureEdge& reference : line->edges) {
      const std::optional<int32_t> quapos = reference.edge ? ReadIntAttribute(reference.edge->attributes, S52::QUAPOS) : std::nullopt;
      if (quapos && *quapos >= 2 && *quapos <= 9) {
        instruction.segments.push_back(ComplexLineSegment(danger.found ? "LOWACC41" : "LOWACC31"));
      } else {
        // Dashed needs a read VALSOU, a depth over 20 and no danger. A substitute depth leaves the
        // line dotted, however deep it is.
        const bool dotted = danger.found || !valsou || depth <= 20;
        instruction.segments.push_back(PlainSegment(dotted ? LineDotted : LineDashed, CHBLK));
      }
    }
    presentation.instructions.emplace_back(std::move(instruction));
    if (danger.found)
      EmitSymbol(presentation, danger.symbol, 0);
    else if (valsou && (variant.lineSoundingAlways || depth <= 20))
      variant.pointFigure(feature, presentation, depth);
    return;
  }

  if (!isArea) return;
  if (danger.found) {
    Fill(presentation, DEPVS);
    EmitPattern(presentation, "FOULAR01");
    Outline(presentation, LineDotted, CHBLK);
    EmitSymbol(presentation, danger.symbol, 0);
    return;
  }
  if (valsou) {
    if (depth <= 20)
      Outline(presentation, LineDotted, CHBLK);
    else
      Outline(presentation, LineDashed, CHGRD);
    // Areas use SoundingFigure in every variant, not pointFigure, so TECSOU 4 adds no mark here.
    // An area with VALSOU gets an outline and a figure but no fill.
    SoundingFigure(feature, presentation, depth);
    return;
  }
  // Without VALSOU, WATLEV alone picks fill and outline; the substitute depth served only the
  // danger test. WATLEV 5, 0 or missing ends in the last branch.
  if (watlev == 3) {
    Fill(presentation, DEPVS);
    if (catobs == 1) EmitPattern(presentation, "FOULAR01");
    Outline(presentation, LineDotted, CHBLK);
  } else if (watlev == 1 || watlev == 2) {
    Fill(presentation, CHBRN);
    Outline(presentation, LineSolid, CSTLN);
  } else if (watlev == 4) {
    Fill(presentation, DEPIT);
    Outline(presentation, LineDashed, CSTLN);
  } else {
    Fill(presentation, DEPVS);
    Outline(presentation, LineDotted, CHBLK);
  }
}

}  // namespace

void OBSTRN01(const S57::CFeature& feature, CPresentation& presentation) { Obstruction(feature, presentation, Obstruction01); }

void OBSTRN05(const S57::CFeature& feature, CPresentation& presentation) { Obstruction(feature, presentation, Obstruction05); }

void OBSTRN06(const S57::CFeature& feature, CPresentation& presentation) { Obstruction(feature, presentation, Obstruction06); }

}  // namespace Vyk
