#pragma once
// The logic of the area repair and cube cleaning settings dialogs, free of the toolkit: what each
// starts with, how its spin buttons step, what OK accepts and what it hands to the repair and to
// the cube cleaning filter. The windows in dialogs/windows sit on top.

#include <optional>
#include <string>

#include "CubeEngine.h"

namespace Vyk {

class CAreaRepair;
class CMelvoOptions;

namespace Melvo::Filters {
class FilterSUCT;
}

// --- area repair -----------------------------------------------------------------------------------
class CRepairSettings {
 public:
  static constexpr double kSpinStep = 0.5;
  static constexpr double kMinRadius = 0.01;  // the radius must exceed it
  static constexpr const char* kAccuracyChoices[5] = {"Very low accuracy, fast execution", "Low accuracy",
                                                      "Medium accuracy", "High accuracy",
                                                      "Very high accuracy, slow execution"};
  static constexpr const char* kWeightingChoices[3] = {"Near", "Average", "Far"};

  // What the edit, the two combos and the check box show.
  std::string radiusText = "1.0";
  int weighting = 1;  // 0 near, 1 average, 2 far
  int accuracy = 3;   // 0..4
  bool weighDensity = false;
  // The radius OK accepted.
  double radius = 1.0;

  void Load(const CMelvoOptions& options);
  // Writes the four options (the radius as the edit shows it).
  void Store(CMelvoOptions& options) const;

  // One spin step (up positive): the radius read from the edit, moved by 0.5, written "%.03f".
  // A text that is no number counts as 0.
  void Spin(int steps);
  // Nothing when accepted (radius set); otherwise the message to show (string 234). A text that is
  // no number (also "nan" or "inf") is refused like a radius of 0.
  std::optional<std::string> Accept();

  // The repair's method for the weighting choice: near and average swap, far stays.
  static int RepairMethod(int weighting);
  bool ApplyTo(CAreaRepair& repair) const;
};

// --- cube cleaning ---------------------------------------------------------------------------------
class CCubeCleaningSettings {
 public:
  static constexpr double kMinCellSize = 0.2;
  static constexpr const char* kMethodChoices[3] = {"Priority (95% conf. int.)", "Likelihood (95% conf. int.)",
                                                    "Posterior (95% conf. int.)"};
  static constexpr const char* kCellSizeTooSmall = "The cell size value is too small.";
  static constexpr const char* kNegativeFactor = "Uncertainty factors must be larger than or equal to zero.";

  enum EField { kCellSize, kAbove, kBelow, kSearchMin, kSearchMax, kMedianLength, kCapture, kFieldCount };

  CCubeCleaningSettings();

  // The edits' texts, by field.
  std::string text[kFieldCount];
  int method = 0;  // combo index: 0 priority, 1 likelihood, 2 posterior

  // Results after OK.
  double cellSize = 2.0, above = 4.0, below = 2.0;
  CubeSettings cube;

  // Fills the edits from the options' cube cleaning values and the record (its method 0 gives
  // priority, 2 posterior, any other likelihood).
  void Load(const CMelvoOptions& options, const CubeSettings& record = CubeSettings());
  // The caller keeps the cell size and the factors in the options.
  void Store(CMelvoOptions& options) const;

  // The four search and surface edits are usable only away from the priority method.
  bool AreSurfaceEditsEnabled() const { return method != 0; }
  // One spin step of a field (up positive), with the field's step, floor and format.
  void Spin(EField field, int steps);

  enum class EAccept { kAccepted, kMessage, kStay };
  // kMessage: show `message` and stay; kStay: stay silently (search minimum above maximum);
  // kAccepted: the results and the record hold the values.
  EAccept Accept(std::string& message);

  // Hands the four parameters to the cube cleaning filter (method 0x1001 + index).
  bool ApplyTo(Melvo::Filters::FilterSUCT& filter) const;
};

}  // namespace Vyk
