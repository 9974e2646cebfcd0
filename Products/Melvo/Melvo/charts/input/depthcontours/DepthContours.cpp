/*
 * Turns the depth areas and depth contours of a cell into line records, one edge at a time. The
 * first pass gathers the distinct edges of depth and dredged areas and decides from the features
 * using each edge whether it belongs to the safety contour. The second pass walks the contours and
 * emits a record for each of their edges, whatever the first pass decided. Both passes share the
 * tide, the label switch and the colours read at the start, and both put the line instruction
 * before any label.
 */
#include "DepthContours.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

#include "EdgeExtracter.h"
#include "FeatureHelpers.h"
#include "Features.h"
#include "S52Procedures.h"
#include "SymbolizationRegistry.h"

namespace Vyk {

namespace {

constexpr uint32_t ClassDEPARE = 42;
constexpr uint32_t ClassDEPCNT = 43;
constexpr uint32_t ClassDRGARE = 46;
constexpr uint32_t ClassLNDARE = 71;
constexpr uint32_t ClassUNSARE = 154;
constexpr uint32_t ClassCANALS = 23;
constexpr uint32_t ClassDOCARE = 45;
constexpr uint32_t ClassLAKARE = 69;
constexpr uint32_t ClassRIVERS = 114;
constexpr int AttributeDRVAL1 = 87;
constexpr int AttributeVALDCO = 174;
constexpr int AttributeSCAMIN = 133;
constexpr int AttributeQUAPOS = 402;
constexpr int32_t LabelViewingGroup = 33021;

// Typed reads: an absent attribute and a value of another alternative read alike as nothing.
std::optional<float> FloatOf(const CAttributes<int>& attributes, int code) {
  const auto it = attributes.find(code);
  if (it == attributes.end()) return std::nullopt;
  if (const float* value = std::get_if<float>(&it->second)) return *value;
  return std::nullopt;
}

std::optional<int32_t> IntOf(const CAttributes<int>& attributes, int code) {
  const auto it = attributes.find(code);
  if (it == attributes.end()) return std::nullopt;
  if (const int32_t* value = std::get_if<int32_t>(&it->second)) return *value;
  return std::nullopt;
}

// A depth attribute plus the tide, rounded to single precision before any comparison.
float WithTide(float depth, float tide) { return static_cast<float>(depth + tide); }

// Dashed where the edge's position quality is 2 to 9, solid otherwise.
int32_t LinePattern(const S57::EdgeRecord& edge) {
  // A missing quality, or one that is not an integer, gives a solid line, as do 1 and 10.
  const std::optional<int32_t> quapos = IntOf(edge.attributes, AttributeQUAPOS);
  return quapos && *quapos >= 2 && *quapos <= 9 ? LineDashed : LineSolid;
}

void AddLineInstruction(CPresentation& record, const S57::EdgeRecord& edge, int32_t colour, int16_t width) {
  CLineInstruction line;
  line.segments = MakeInstructionList(LinePattern(edge), colour, width, 255);
  record.instructions.emplace_back(std::move(line));
}

// The distinct edges the features refer to, in record-id order, so the output does not depend
// on where the edge records lie in memory. Gathered into one vector and sorted once: a cell's
// depth areas refer to most edges twice.
std::vector<const S57::EdgeRecord*> DistinctEdges(const std::vector<const S57::CFeature*>& features) {
  S57::EdgeExtracter extracter;
  for (const S57::CFeature* feature : features) feature->Accept(extracter);
  std::vector<const S57::EdgeRecord*>& edges = extracter.edges;
  std::sort(edges.begin(), edges.end(), [](const S57::EdgeRecord* a, const S57::EdgeRecord* b) {
    // The address breaks ties between different records with one id. Without it their repeats
    // could interleave as a, b, a, and unique, which only removes neighbours, would leave a
    // duplicate.
    return a->recordId != b->recordId ? a->recordId < b->recordId : a < b;
  });
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  // The name is a reference to the extracter's member, so a plain return would copy the vector.
  return std::move(edges);
}

bool IsWaterClass(uint32_t c) { return c == ClassCANALS || c == ClassDOCARE || c == ClassLAKARE || c == ClassRIVERS; }

}  // namespace

void SymbolizeDepthContourEdges(const S57::CCell& cell, std::vector<CPresentation>& list) {
  const CKernelSettings& settings = CurrentSettings();
  const SymbolizationRegistry& registry = SymbolizationRegistry::Instance();
  const int32_t safetyColour = registry.ColourIndex(DEPSC);
  const int32_t contourColour = registry.ColourIndex(DEPCN);

  // The safety contour rounded half away from zero to whole millimetres.
  const double quotient = static_cast<double>(settings.m_dSafetyContour) / 0.001;
  // The cast cuts towards zero, hence the half added or subtracted first: 9.9996 gives 9999.6,
  // then 10000.1, then 10000; 9.9994 gives 9999.
  const auto millimetres = static_cast<int64_t>(quotient > 0 ? quotient + 0.5 : quotient - 0.5);
  // Brought to single precision like the depths from WithTide, so that the equality test below
  // compares like with like.
  const auto safety = static_cast<float>(static_cast<double>(millimetres) * 0.001);
  const float tide = settings.m_dTide;
  const bool labels = settings.m_HiddenGroups.count(LabelViewingGroup) == 0;

  // Safety-contour edges: every distinct edge of the depth areas, judged once.
  std::vector<const S57::CFeature*> areas;
  S57::CollectFeaturesOfClass(cell, ClassDEPARE, areas);
  S57::CollectFeaturesOfClass(cell, ClassDRGARE, areas);
  for (const S57::EdgeRecord* edge : DistinctEdges(areas)) {
    const S57::CFeature* firstArea = nullptr;
    const S57::CFeature* secondArea = nullptr;
    const S57::CFeature* contour = nullptr;
    bool land = false;
    bool water = false;
    for (const S57::CFeature* user : edge->users) {
      const uint32_t c = user->objectClass;
      if (c == ClassDEPARE || c == ClassDRGARE) {
        // Lines carrying a depth class do not count as a side. The first area stays; each later
        // one replaces the second, so of depths 5, 20, 5 only the two fives are compared.
        if (dynamic_cast<const S57::CArea*>(user) == nullptr) continue;
        (firstArea ? secondArea : firstArea) = user;
      } else if (c == ClassDEPCNT) {
        contour = user;
      } else if (c == ClassLNDARE || c == ClassUNSARE) {
        land = true;
      } else if (IsWaterClass(c)) {
        water = true;
      }
    }
    // Possible when the edge was gathered only from lines of a depth class.
    if (!firstArea) continue;

    const std::optional<float> drval1 = FloatOf(firstArea->attributes, AttributeDRVAL1);
    // A missing depth counts as -1 with no tide added, which is shallow for any safety contour
    // above that.
    const float d1 = drval1 ? WithTide(*drval1, tide) : -1.0f;
    const bool firstDeep = safety <= d1;

    std::optional<float> label;
    if (contour) {
      if (const std::optional<float> valdco = FloatOf(contour->attributes, AttributeVALDCO))
        label = WithTide(*valdco, tide);
    }
    // A contour at exactly the safety depth settles the matter alone: 8.5 with a tide of 1.5
    // matches 10.
    bool qualifies = label && *label == safety;
    if (!qualifies) {
      if (secondArea) {
        const std::optional<float> second = FloatOf(secondArea->attributes, AttributeDRVAL1);
        const float d2 = second ? WithTide(*second, tide) : -1.0f;
        // True when just one side is deep. A depth equal to the safety contour is deep, so 5
        // against 10 qualifies and 10 against 20 does not.
        qualifies = (safety <= d2) != firstDeep;
      } else {
        // With one depth area, the edge counts only if that area is deep and both a land or
        // unsurveyed feature and an inland water or dock feature use it.
        qualifies = land && water && firstDeep;
      }
    }
    if (!qualifies) continue;

    CPresentation record;
    record.displayPriority = 8;
    record.displayCategory = DisplayBase;
    record.viewingGroup = 13011;
    record.scaleMinimum = 9999999;
    record.noScaleMinimum = true;
    record.edge = edge;
    AddLineInstruction(record, *edge, safetyColour, 2);
    // The label shows the charted contour's own depth, which can differ from the safety depth when
    // the areas made the edge qualify.
    if (label && labels) SafetyContourLabels(record, *label);
    list.push_back(record);
  }

  // Depth-contour edges: one record per edge of every contour, in contour order.
  std::vector<const S57::CFeature*> contours;
  S57::CollectFeaturesOfClass(cell, ClassDEPCNT, contours);
  for (const S57::CFeature* contour : contours) {
    const std::optional<float> valdco = FloatOf(contour->attributes, AttributeVALDCO);
    // A contour without a value is treated as 0, again without the tide.
    const float value = valdco ? WithTide(*valdco, tide) : 0.0f;
    const std::optional<int32_t> scamin = IntOf(contour->attributes, AttributeSCAMIN);
    // Duplicates are removed within one contour only, so an edge shared by two contours gets two
    // records.
    for (const S57::EdgeRecord* edge : DistinctEdges({contour})) {
      CPresentation record;
      record.displayPriority = 5;
      record.displayCategory = DisplayOther;
      record.viewingGroup = 33020;
      if (scamin) {
        record.scaleMinimum = *scamin;
        record.noScaleMinimum = false;
      } else {
        record.noScaleMinimum = true;
      }
      record.edge = edge;
      AddLineInstruction(record, *edge, contourColour, 1);
      if (labels) SafetyContourLabels(record, value);
      list.push_back(record);
    }
  }
}

}  // namespace Vyk
