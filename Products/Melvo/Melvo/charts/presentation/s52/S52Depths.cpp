// Depth areas, dredged areas and depth contours: the seabed shades and the safety contour.

#include "Features.h"
#include "S52Codes.h"
#include "S52Procedures.h"
#include "SymbolizationRegistry.h"

namespace Vyk {

namespace {

// round3(value + tide); missing, not a float or not finite: nothing.
std::optional<float> DepthOf(const S57::CFeature& feature, int code) {
  const std::optional<float> value = ReadFloatAttribute(feature.attributes, code);
  if (!value) return std::nullopt;
  return Round3(*value + S52Settings().m_dTide);
}

void DepthArea(const S57::CFeature& feature, CPresentation& presentation, bool extended) {
  // The fallbacks bypass the tide and keep the range non-empty: with both attributes absent the
  // fill gets -1.0 to -0.99, with only DRVAL1 at 5 and no tide 5 to 5.01.
  const float d1 = DepthOf(feature, S52::DRVAL1).value_or(-1.0f);
  const float d2 = DepthOf(feature, S52::DRVAL2).value_or(d1 + 0.01f);
  SeabedFill(feature, presentation, d1, d2);
  const bool dredged = feature.objectClass == S52::DRGARE;
  if (dredged) {
    EmitPattern(presentation, "DRGARE01");
    CLineSegment segment;
    segment.kind = LineDashed;
    segment.value = S52Colour(CHGRF);
    segment.width = 1;
    segment.alpha = 255;
    presentation.instructions.emplace_back(CLineInstruction{{segment}});
  }
  // In the extended form restrictions are drawn for dredged areas only; the plain form goes on for
  // both.
  if (extended && !dredged) return;
  // A RESTRN that holds no list (an empty value) counts as absent.
  if (const AttributeList* restrictions = ReadListAttribute(feature.attributes, S52::RESTRN)) {
    if (extended)
      RestrictionSymbolExtended(feature, presentation, *restrictions);
    else
      RestrictionSymbol(feature, presentation, *restrictions);
  }
}

}  // namespace

void DEPARE01(const S57::CFeature& feature, CPresentation& presentation) { DepthArea(feature, presentation, false); }

void DEPARE02(const S57::CFeature& feature, CPresentation& presentation) { DepthArea(feature, presentation, true); }

void DEPCNT02(const S57::CFeature& feature, CPresentation& presentation) {
  // A feature that is not a line leaves the presentation untouched.
  if (!dynamic_cast<const S57::CLine*>(&feature)) return;
  const float sc = Round3(S52Settings().m_dSafetyContour);
  const S57::CCell* cell = SymbolizationRegistry::Instance().CurrentCell();
  bool safety = false;
  if (feature.objectClass == S52::DEPARE) {
    const float d1 = DepthOf(feature, S52::DRVAL1).value_or(0.0f);
    const float d2 = DepthOf(feature, S52::DRVAL2).value_or(d1);
    // A contour inside the closed range d1 to d2 marks the line directly: with 10, both 5 to 10
    // and 10 to 20 qualify. For 20 to 30 the contour is shallower than the whole range, so the
    // neighbouring areas decide. Without DRVAL2 the range shrinks to d1 alone.
    if (sc >= d1)
      safety = sc <= d2;
    else
      safety = BordersShallowerArea(cell, feature, sc);
  } else if (feature.objectClass == S52::DEPCNT) {
    const float v = DepthOf(feature, S52::VALDCO).value_or(0.0f);
    // Exact float comparison works here because both sides have been through Round3. A value below
    // the contour never counts as safety, whatever lies beside it.
    if (v == sc)
      safety = true;
    else if (v > sc)
      safety = BordersShallowerArea(cell, feature, sc);
  }
  // Every line gets exactly one solid segment, one of another class included, which is drawn in
  // the ordinary style.
  CLineSegment segment;
  segment.kind = LineSolid;
  segment.alpha = 255;
  if (safety) {
    // Only the safety contour overrides priority, category and viewing group; an ordinary line
    // keeps what the presentation already held.
    presentation.noScaleMinimum = true;
    presentation.displayPriority = 8;
    presentation.displayCategory = DisplayBase;
    presentation.viewingGroup = 13010;
    segment.value = S52Colour(DEPSC);
    segment.width = 2;
  } else {
    segment.value = S52Colour(DEPCN);
    segment.width = 1;
  }
  presentation.instructions.emplace_back(CLineInstruction{{segment}});
}

}  // namespace Vyk
