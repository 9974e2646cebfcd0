/*
 * Holds the state behind two settings dialogs, area repair and cube cleaning, apart from any
 * window. Load fills the edit texts from the options, Spin changes the texts alone, and Accept
 * parses them into the numbers that Store and ApplyTo use. Accept must therefore succeed before
 * those numbers can be relied on. Repair is the exception in that its Store writes the radius as
 * text.
 */
#include "CleaningDialogModels.h"

#include <algorithm>
#include <cstdint>

#include "AreaRepair.h"
#include "DocumentDialogModels.h"
#include "FilterSUCT.h"
#include "MelvoOptions.h"
#include "MelvoStrings.h"

namespace Vyk {

// --- area repair -----------------------------------------------------------------------------------

void CRepairSettings::Load(const CMelvoOptions& options) {
  // Stored options may be out of range; clamping keeps them valid as choices, so a weighting of 7
  // becomes 2.
  weighting = std::clamp<int>(options.RepairAreaAlgorithm, 0, 2);
  accuracy = std::clamp<int>(options.RepairAreaAccuracy, 0, 4);
  radiusText = options.RepairAreaRadius;
  weighDensity = options.RepairAreaWeighDensity;
}

void CRepairSettings::Store(CMelvoOptions& options) const {
  options.RepairAreaAlgorithm = weighting;
  options.RepairAreaAccuracy = accuracy;
  options.RepairAreaRadius = radiusText;
  options.RepairAreaWeighDensity = weighDensity;
}

// Text that is no number counts as 0, and no lower limit applies here: a radius that is too small
// is turned down in Accept.
void CRepairSettings::Spin(int steps) {
  const double value = ParseNumberText(radiusText).value_or(0.0) + kSpinStep * steps;
  radiusText = FormatNumberText("%.03f", value);
}

std::optional<std::string> CRepairSettings::Accept() {
  const std::optional<double> value = ParseNumberText(radiusText);
  // The negated comparison also rejects NaN, which a plain "<=" test would let through. On
  // rejection the previous radius stays.
  if (!value || !(*value > kMinRadius)) return GetMelvoString(kStringRadiusZero);
  radius = *value;
  return std::nullopt;
}

// The dialog's order differs from EMethod's: choices 0, 1 and 2 give kNear (1), kAverage (0) and
// kFar (2), so the index must not be cast directly.
int CRepairSettings::RepairMethod(int weighting) {
  switch (weighting) {
    case 0: return CAreaRepair::kNear;
    case 1: return CAreaRepair::kAverage;
    default: return CAreaRepair::kFar;
  }
}

bool CRepairSettings::ApplyTo(CAreaRepair& repair) const {
  return repair.Setup(radius, RepairMethod(weighting), accuracy, weighDensity);
}

// --- cube cleaning ---------------------------------------------------------------------------------

namespace {

struct sSpinRule {
  double step;
  double floor;
  const char* format;  // "%d" reads and writes whole numbers
};

// Indexed by EField, so the rows must keep the order of that enum.
constexpr sSpinRule kSpinRules[CCubeCleaningSettings::kFieldCount] = {
    {0.5, 0.2, "%4.02f"}, {0.5, 0.0, "%4.02f"}, {0.5, 0.0, "%4.02f"}, {1.0, 0.5, "%.04f"},
    {1.0, 0.5, "%.04f"},  {1.0, 0.0, "%d"},     {0.5, 0.0, "%.04f"},
};

std::string FormatField(CCubeCleaningSettings::EField field, double value) {
  // "%d" needs an int argument, so this field cannot share the call that passes a double.
  if (field == CCubeCleaningSettings::kMedianLength) return FormatNumberText("%d", static_cast<int>(value));
  return FormatNumberText(kSpinRules[field].format, value);
}

}  // namespace

CCubeCleaningSettings::CCubeCleaningSettings() {
  for (int i = 0; i < kFieldCount; ++i) text[i] = FormatField(static_cast<EField>(i), 0.0);
  cube.method = 0;
}

void CCubeCleaningSettings::Load(const CMelvoOptions& options, const CubeSettings& record) {
  cube = record;
  cellSize = options.UncertaintyCellSize;
  above = options.UncertaintyToleranceAbove;
  below = options.UncertaintyToleranceBelow;
  text[kCellSize] = FormatNumberText("%4.02f", cellSize);
  text[kAbove] = FormatNumberText("%4.02f", above);
  text[kBelow] = FormatNumberText("%4.02f", below);
  // Any method other than 0 or 2 shows as 1, and Accept then writes that 1 back to the record.
  method = record.method == 0 ? 0 : record.method == 2 ? 2 : 1;
  text[kSearchMin] = FormatNumberText("%.04f", record.minContext);
  text[kSearchMax] = FormatNumberText("%.04f", record.maxContext);
  text[kCapture] = FormatNumberText("%.04f", record.captureDistance);
  text[kMedianLength] = FormatNumberText("%d", record.queueLength);
}

void CCubeCleaningSettings::Store(CMelvoOptions& options) const {
  options.UncertaintyCellSize = cellSize;
  options.UncertaintyToleranceAbove = above;
  options.UncertaintyToleranceBelow = below;
}

void CCubeCleaningSettings::Spin(EField field, int steps) {
  const sSpinRule& rule = kSpinRules[field];
  const double value = ParseNumberText(text[field]).value_or(rule.floor);
  // The median length moves in whole numbers: "3.7" spun by 2 gives 3 + 2 = 5. Elsewhere the
  // rule's step counts: under the first rule, 0.50 spun down once gives 0.0, which the floor
  // raises to 0.2.
  const double moved = field == kMedianLength ? static_cast<double>(static_cast<int>(value)) + steps : value + rule.step * steps;
  text[field] = FormatField(field, std::max(moved, rule.floor));
}

// The cell size and both factors are checked before anything is stored, so a message leaves the
// earlier settings whole.
CCubeCleaningSettings::EAccept CCubeCleaningSettings::Accept(std::string& message) {
  const std::optional<double> cell = ParseNumberText(text[kCellSize]);
  if (!cell || *cell < kMinCellSize) {
    message = kCellSizeTooSmall;
    return EAccept::kMessage;
  }
  const std::optional<double> up = ParseNumberText(text[kAbove]);
  const std::optional<double> down = ParseNumberText(text[kBelow]);
  if (!up || !down || *up < 0.0 || *down < 0.0) {
    message = kNegativeFactor;
    return EAccept::kMessage;
  }
  cellSize = *cell;
  above = *up;
  below = *down;
  cube.method = method;
  // The surface edits are read as they stand; one that is no number keeps the record's value.
  if (const auto v = ParseNumberText(text[kSearchMin])) cube.minContext = *v;
  if (const auto v = ParseNumberText(text[kSearchMax])) cube.maxContext = *v;
  if (const auto v = ParseNumberText(text[kCapture])) cube.captureDistance = *v;
  if (const auto v = ParseNumberText(text[kMedianLength])) cube.queueLength = static_cast<int>(*v);
  message.clear();
  // A minimum above the maximum returns kStay with an empty message, though the values have
  // already been stored by then.
  return cube.minContext > cube.maxContext ? EAccept::kStay : EAccept::kAccepted;
}

bool CCubeCleaningSettings::ApplyTo(Melvo::Filters::FilterSUCT& filter) const {
  // Methods 0, 1 and 2 become the ids 0x1001, 0x1002 and 0x1003. The chain below stops at the
  // first parameter refused, leaving those before it set.
  const int32_t methodId = 0x1001 + method;
  return filter.SetParameter(1, &cellSize, sizeof cellSize, false) &&
         filter.SetParameter(2, &methodId, sizeof methodId, false) &&
         filter.SetParameter(3, &above, sizeof above, false) &&
         filter.SetParameter(4, &below, sizeof below, false);
}

}  // namespace Vyk
