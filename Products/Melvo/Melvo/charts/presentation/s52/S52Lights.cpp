// Lights: special lights, flares, direction lines, all-round symbols and sectors.

#include <algorithm>
#include <cmath>

#include "Features.h"
#include "S52Codes.h"
#include "S52Neighbours.h"
#include "S52Procedures.h"

namespace Vyk {

namespace {

constexpr float DegreesPerRadian = 57.29578f;

// How the two light procedures differ.
struct LightVariant {
  const char* flare[4];     // red, green, white/yellow/orange, any other colour
  const char* allRound[4];  // as flare
  bool flareRotationFromCategory;  // the direction of a flare follows CATLIT (1, 16), not ORIENT alone
  float limitLength;               // sector legs when they are not drawn full length
  // When set, a narrower sector is drawn at radius 25 instead of 20, which keeps its arc clear of
  // the wider one.
  bool searchOverlap;              // enlarge the arc of a sector inside a wider one at the position
  // S-57 gives sector limits as seen from seaward, so half a turn makes them point out from the
  // light. -180 and 180 end in the same direction.
  float bearingShift;              // added to the sector limits
  uint8_t bodySize;
};

constexpr LightVariant Lights01{{"LIGHTS01", "LIGHTS02", "LIGHTS03", "LIGHTDEF"},
                                {"LIGHTS11", "LIGHTS12", "LIGHTS13", "LITDEF11"},
                                false,
                                20,
                                false,
                                -180,
                                10};
constexpr LightVariant Lights05{{"LIGHTS11", "LIGHTS12", "LIGHTS13", "LITDEF11"},
                                {"LIGHTS11", "LIGHTS12", "LIGHTS13", "LITDEF11"},
                                true,
                                25,
                                true,
                                180,
                                9};

// 0 red, 1 green, 2 white/yellow/orange, 3 any other.
int ColourClass(const S57::CFeature& feature) {
  const AttributeList* colours = ReadListAttribute(feature.attributes, S52::COLOUR);
  if (!colours) return 3;  // key "12"
  // Sorts a copy because the feature is const and list order must not matter: {3, 1} becomes {1,
  // 3} and counts as red. The match is exact, so {1, 3, 4} falls to class 3.
  AttributeList sorted = *colours;
  std::stable_sort(sorted.begin(), sorted.end());
  const auto is = [&](std::initializer_list<int16_t> key) { return std::equal(sorted.begin(), sorted.end(), key.begin(), key.end()); };
  if (is({3}) || is({1, 3})) return 0;
  if (is({4}) || is({1, 4})) return 1;
  if (is({11}) || is({6}) || is({1})) return 2;
  return 3;
}

int SectorToken(int colourClass) {
  // Indexed by ColourClass, so the order must follow its numbering, as must the flare and allRound
  // arrays.
  static constexpr int tokens[4] = {LITRD, LITGN, LITYW, CHMGD};
  return tokens[colourClass];
}

bool Overlaps(float a, float b, float c, float d) {
  // The first two tests look for an end of a..b inside c..d, the last two for the reverse.
  // Comparisons are strict, so sectors that only touch do not overlap.
  return (c < a && a < d) || (c < b && b < d) || (a < c && c < b) || (a < d && d < b);
}

// Whether another light at the same position has a wider sector overlapping this one.
bool InsideWiderSector(const S57::CFeature& light, float s1, float s2) {
  // Expects s2 already raised above s1, as Light does before calling.
  for (const S57::CFeature* other : S52::PointsAtPositionOf(light)) {
    if (other == &light || other->objectClass != S52::LIGHTS) continue;
    const std::optional<float> first = ReadFloatAttribute(other->attributes, S52::SECTR1);
    const std::optional<float> second = ReadFloatAttribute(other->attributes, S52::SECTR2);
    if (!first || !second) continue;
    const float o1 = *first;
    const float o2 = *second < o1 ? *second + 360 : *second;
    // Shifting either sector by a full turn catches overlaps across north. Another light at 350 to
    // 10 becomes 350 to 370; against 5 to 8 only the shifted 365 to 368 matches, and since 3 is
    // less than 20 the result is true.
    const bool overlap = Overlaps(o1, o2, s1, s2) || Overlaps(o1 + 360, o2 + 360, s1, s2) ||
                         Overlaps(o1, o2, s1 + 360, s2 + 360);
    if (overlap && s2 - s1 < o2 - o1) return true;
  }
  return false;
}

// Special categories return early, lights without sector limits get a flare and perhaps a
// description, and the rest get an all-round symbol or a sector arc.
void Light(const S57::CFeature& feature, CPresentation& presentation, const LightVariant& variant) {
  const PresentationSettings& settings = S52Settings();
  const CAttributes<int>& attributes = feature.attributes;
  const float range = ReadFloatAttribute(attributes, S52::VALNMR).value_or(9.0f);
  const std::optional<float> orient = ReadFloatAttribute(attributes, S52::ORIENT);
  const AttributeList* category = ReadListAttribute(attributes, S52::CATLIT);
  const bool directional = category && ListHoldsAny(*category, {1, 16});
  if (category) {
    // Categories 8 and 11 are tested before 9, and each of these symbols replaces the whole light,
    // so neither flare nor sector follows.
    if (ListHoldsAny(*category, {8, 11})) {
      EmitSymbol(presentation, "LIGHTS82", 0);
      return;
    }
    if (ListHoldsAny(*category, {9})) {
      EmitSymbol(presentation, "LIGHTS81", 0);
      return;
    }
    // Adds the direction line and carries on, so a flare or sector still follows. Equal bearings
    // make it one line; the range in nautical miles becomes metres, 9 giving 16668.
    if (directional && orient) {
      CSectorInstruction line;
      line.colour = S52Colour(CHBLK);
      line.outlineColour = S52Colour(CHBLK);
      line.startBearing = line.endBearing = *orient + 180;
      line.limitRange = range * 1852;
      presentation.instructions.emplace_back(line);
    }
  }
  const int colourClass = ColourClass(feature);
  const std::optional<float> sector1 = ReadFloatAttribute(attributes, S52::SECTR1);
  const std::optional<float> sector2 = ReadFloatAttribute(attributes, S52::SECTR2);

  if (!sector1 && !sector2) {
    bool flare45 = false;
    int lights = 0;
    for (const S57::CFeature* other : S52::CoLocatedPointsOf(feature)) {
      const AttributeList* colours = other->objectClass == S52::LIGHTS ? ReadListAttribute(other->attributes, S52::COLOUR) : nullptr;
      if (colours && ListHoldsAny(*colours, {1, 5, 11})) ++lights;
    }
    // More than one matching light in the co-located list turns the fallback flare to 45 degrees
    // instead of 135.
    flare45 = lights > 1;
    const float fallback = flare45 ? 45.0f : 135.0f;
    // LIGHTS05 turns the flare only for CATLIT 1 or 16 and shows a question mark when ORIENT is
    // then missing. LIGHTS01 needs ORIENT alone. ORIENT 90 gives 270 degrees, about 4.71 radians.
    if (variant.flareRotationFromCategory && directional) {
      if (orient)
        EmitSymbol(presentation, variant.flare[colourClass], (*orient + 180) / DegreesPerRadian);
      else
        EmitSymbol(presentation, "QUESMRK01", 0);
    } else if (!variant.flareRotationFromCategory && orient) {
      EmitSymbol(presentation, variant.flare[colourClass], (*orient + 180) / DegreesPerRadian);
    } else {
      EmitSymbol(presentation, variant.flare[colourClass], fallback / DegreesPerRadian);
    }
    if (settings.m_bShowLightDescription) {
      CTextInstruction text;
      text.text = LightDescription(feature);
      // Body size in millimetres: size 9 gives 3.175, so the offsets are cut to 6 across and 3
      // down the scale, or -3 with the 45-degree flare.
      const float millimetres = static_cast<float>(variant.bodySize) * 0.35277777f;
      text.xOffset = static_cast<int8_t>(std::trunc(2 * millimetres));
      text.yOffset = static_cast<int8_t>(std::trunc((flare45 ? -1.0f : 1.0f) * millimetres));
      // Justification 3 in the packing used by ParseText, which means HJUST 3 and VJUST 2.
      text.flags = 3u << 4;
      text.bodySize = variant.bodySize;
      text.alpha = 255;
      text.colour = static_cast<int16_t>(S52Colour(CHBLK));
      text.textGroup = 23;
      presentation.instructions.emplace_back(text);
    }
    return;
  }

  float s1 = sector1.value_or(0.0f);
  float s2 = sector2.value_or(0.0f);
  // A lone SECTR1 collapses to zero width and ends as an all-round light, while a lone SECTR2 of
  // 90 leaves a sector from 0 to 90.
  if (sector1 && !sector2) s1 = s2 = 0;
  const float width = std::fabs(s1 - s2);
  // Has to run before the wrap below, while 0 to 360 and equal limits still show as widths of 360
  // and 0.
  if (width < 1 || width == 360) {
    EmitSymbol(presentation, variant.allRound[colourClass], 135.0f / DegreesPerRadian);
    return;
  }
  // Makes a sector across north run upward: 350 to 10 becomes 350 to 370, which the overlap search
  // and the arc rely on.
  if (s1 > s2) s2 += 360;
  float radius = 20;
  // The setting chooses which of the two limits carries a value; the other is 0.
  const float limitLength = settings.m_bFullLengthSectorLightLines ? 0.0f : variant.limitLength;
  const float limitRange = settings.m_bFullLengthSectorLightLines ? range : 0.0f;
  if (variant.searchOverlap && InsideWiderSector(feature, s1, s2)) radius = 25;

  CSectorInstruction sector;
  sector.outlineColour = S52Colour(CHBLK);
  sector.startBearing = s1 + variant.bearingShift;
  sector.endBearing = s2 + variant.bearingShift;
  sector.arcRadius = radius;
  const AttributeList* visibility = ReadListAttribute(attributes, S52::LITVIS);
  // For these LITVIS values the arc is dashed with colour 0, and the leg limits keep their
  // defaults.
  if (visibility && ListHoldsAny(*visibility, {7, 8, 3})) {
    sector.colour = 0;
    sector.dashed = true;
  } else {
    sector.colour = S52Colour(SectorToken(colourClass));
    sector.limitLength = limitLength;
    sector.limitRange = limitRange;
  }
  presentation.instructions.emplace_back(sector);
}

}  // namespace

void LIGHTS01(const S57::CFeature& feature, CPresentation& presentation) { Light(feature, presentation, Lights01); }

void LIGHTS05(const S57::CFeature& feature, CPresentation& presentation) { Light(feature, presentation, Lights05); }

}  // namespace Vyk
