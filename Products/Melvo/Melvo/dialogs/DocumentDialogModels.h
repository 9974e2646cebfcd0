#pragma once
// The logic of the small document dialogs (new survey, cell size, file properties, annotation,
// annotation export, name, surrounding polygon), free of the toolkit: what each dialog starts
// with, what it accepts and the texts it shows. The windows in dialogs/windows sit on top.

#include <optional>
#include <string>
#include <vector>

namespace VYK::ZLD2 {
class CZLD;
}

namespace Vyk {

using VYK::ZLD2::CZLD;

// printf-style formatting and number reading that never follow the process locale.
std::string FormatNumberText(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The whole text (blanks around it allowed) as a number; nothing when it is not one.
std::optional<double> ParseNumberText(const std::string& text);

// --- new survey ------------------------------------------------------------------------------------
class CNewSurveyModel {
 public:
  static constexpr const char* kDefaultExtension = "ZLD";
  static constexpr const char* kFilter = "ZLD Files (*.zld)|*.zld|All Files (*.*)|*.*||";
  static constexpr const char* kDefaultQualityName = "Quality";

  bool customQuality = false;  // false: per-sounding TPE
  std::string qualityName = kDefaultQualityName;

  // The name edit is usable only with the custom choice.
  bool IsNameEnabled() const { return customQuality; }
  // False (the file dialog stays) for a custom quality without a name.
  bool CanAccept() const { return !(customQuality && qualityName.empty()); }
};

// --- cell size -------------------------------------------------------------------------------------
class CRebuildModel {
 public:
  static constexpr double kMinCellSize = 0.000001, kMaxCellSize = 100000.0;
  static constexpr const char* kRangeMessage = "Please enter a number between 0.000001 and 100000.";

  double cellSize = 10.0;

  // The edit's text for the value.
  static std::string FormatCellSize(double value);
  // Takes the typed text when it is a number in range; otherwise the message to show.
  std::optional<std::string> Accept(const std::string& text);
};

// --- file properties -------------------------------------------------------------------------------
struct sPropertyNode {
  std::string text;
  std::vector<sPropertyNode> children;
};

// The three roots of the file-properties tree for the open model and the survey's file references.
std::vector<sPropertyNode> BuildFilePropertiesTree(CZLD& model, const std::string& surveyPath,
                                                   const std::vector<std::string>& fileReferences);
// The line above the tree.
std::string FilePropertiesHeading(const std::string& surveyPath);

// --- annotation ------------------------------------------------------------------------------------
struct sAnnotationEdit {
  int symbol = 0;  // index into the symbol list the caller gives
  std::string text;
};

// --- annotation export -----------------------------------------------------------------------------
struct sExportAnnotationsChoice {
  bool gridAnnotations = true;
  bool validationAnnotations = false;
  bool removeLineBreaks = true;
};

// --- name ------------------------------------------------------------------------------------------
struct sEnterName {
  std::string caption;  // the dialog's own caption when empty
  std::string name;
};

// --- surrounding polygon ---------------------------------------------------------------------------
struct sHullChoice {
  bool optimise = true;
  double tolerance = 5.0;
  bool automaticLinkDistance = true;
  double maxLinkDistance = 0.0;
};

class CHullModel {
 public:
  static constexpr double kSmallestValue = 0.2;

  explicit CHullModel(const sHullChoice& start = {}) : choice(start) {}
  sHullChoice choice;

  static std::string FormatTolerance(double value);        // "%.02f"
  static std::string FormatLinkDistance(double value);     // "%.04f"
  bool IsToleranceEnabled(bool optimise) const { return optimise; }
  bool IsLinkDistanceEnabled(bool automatic) const { return !automatic; }
  // Reads the values in use from the edits' texts; false (nothing stored, no message) when a
  // used value is not a number or below 0.2. Values not in use keep what they were.
  bool Accept(bool optimise, const std::string& toleranceText, bool automatic, const std::string& linkText);
};

}  // namespace Vyk
