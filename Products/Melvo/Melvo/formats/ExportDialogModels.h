#pragma once
// The logic of the import and export dialogs, free of the toolkit: the area list, what each
// dialog starts with, the checks its OK makes (in their order, with the message each shows) and
// the settings record it hands to its command; and the text of the file preview. The windows in
// dialogs/windows sit on top.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "GridExportSettings.h"
#include "HeightProfileExport.h"
#include "RealPolygon.h"

namespace Vyk::Melvo::Imports {

struct sChoiceItem {
  std::string text;
  int data = 0;
  bool operator==(const sChoiceItem&) const = default;
};

// "Entire Survey" always; the 3-D view, slice view and selection only when their polygon exists.
std::vector<sChoiceItem> BuildAreaList(const std::array<std::optional<CRealPolygon>, 4>& areas);

inline constexpr const char* kEncodingChoices[4] = {"ASCII (recommended)", "Unicode big endian",
                                                    "Unicode little endian", "UTF-8"};
inline constexpr const char* kSeparatorChoices[3] = {"Comma separated", "TAB separated", "Space separated"};

// How an OK ends: accepted, or a message (error icon) and the dialog stays, or silently stays, or
// (cube export over the entire survey) a Yes/No question whose Yes accepts.
enum class EAcceptResult { kAccepted, kMessage, kStay, kAsk };

struct sAcceptOutcome {
  EAcceptResult result = EAcceptResult::kAccepted;
  std::string message;
};

// --- Export Grid ----------------------------------------------------------------------------------
class CExportGridModel {
 public:
  struct sLayer {
    std::string name;
    int id = 0;
  };
  bool targetIsGrid = false;      // the chosen file is an existing grid: merging is possible
  std::vector<sLayer> layers;     // its layers
  bool newGrid = true;
  int layerMode = 0;              // 0 new layer, 1 overwrite existing, 2 insert into existing
  int area = kAreaEntireSurvey;
  int layerIndex = 0;             // in `layers`
  std::string layerName;
  std::string cellSizeText;
  int units = GridExportSettings::kSurveyUnits;

  sAcceptOutcome Accept();
  GridExportSettings settings;  // filled by an accepted OK
};

// --- Export grid as ASCII -------------------------------------------------------------------------
class CExportGridAsciiModel {
 public:
  GriddedPointsSettings settings;  // the choices; the cell size taken from the text on OK
  std::string cellSizeText = "1.0";
  sAcceptOutcome Accept();
};

// --- Export Cube / Export Cube grid as ASCII ------------------------------------------------------
class CExportCubeModel {
 public:
  explicit CExportCubeModel(bool text, double creationCellSize = 10.0, const CubeSettings& record = CubeSettings());

  bool text;  // the text export: no long-operation question
  int area = kAreaEntireSurvey;
  std::string cellSizeText;
  bool exportHypotheses = true;
  std::string hypothesesText = "5";
  int method = 0;  // 0 priority, 1 likelihood, 2 posterior
  std::string medianLengthText, captureText, searchMinText, searchMaxText;
  int encoding = 0, separator = 0;

  // Checks in order: cell size above 0.1 (209), hypotheses 2..255 when exported (210), median
  // length odd in 5..15 (16), capture distance 1..20 (15), search minimum not above the maximum
  // (silent); the grid export then asks 189 over the entire survey.
  sAcceptOutcome Accept();
  CubeExportSettings settings;  // filled as the checks pass
};

// --- Export Triangles -----------------------------------------------------------------------------
class CExportTrianglesModel {
 public:
  int area = kAreaEntireSurvey;
  bool automatic = true;
  std::string maximumText = "40.0";
  bool IsMaximumEnabled() const { return !automatic; }
  // OK ends the dialog with the automatic choice or a maximum of at least 0.1.
  bool Accept();
  double maximum = 40.0;
};

// --- Import ASCII ---------------------------------------------------------------------------------
class CImportAsciiModel {
 public:
  std::string scaleText = "1.000";
  bool allText = true;  // every listed file is a text file
  void Spin(int steps);   // 0.2 per step, "%.03f"
  void Invert();
  // The questions OK asks in order (string 173 for a scale within 0.0001 of 0, or no number;
  // 174 when not every file is text); No to one keeps the dialog open.
  std::vector<int> Questions() const;
  double Scale() const;
};

// The "File type" word of a file in the import list, by the input-file kind test; isText for a
// text file.
std::string ImportFileTypeText(const std::string& path, bool& isText);

// --- Export ASCII ---------------------------------------------------------------------------------
inline constexpr const char* kSoundingClassChoices[4] = {"Enabled points", "All points (enabled & disabled)",
                                                         "Disabled points", "Spotsoundings"};
inline constexpr const char* kTransformationChoices[3] = {"No transformation", "2d transformation",
                                                          "3d transformation"};
inline constexpr const char* kTransformationDatabaseMissing = "The transformation database could not be found.";
// The export's OK check of the transformation: with transformation 1 or 2 the database path must
// name an existing file, else kTransformationDatabaseMissing (shown with the exclamation icon;
// the dialog stays). Nothing for no transformation or a database found.
std::optional<std::string> CheckExportTransformation(int transformation, const std::string& databasePath);

// --- Export profile ASCII -------------------------------------------------------------------------
class CExportProfileAsciiModel {
 public:
  static constexpr const char* kLayoutChoices[2] = {"Easting Northing Depth", "Lat Lon Depth"};
  std::string scaleText = "1.000";
  int encoding = 0, separator = 0, layout = 0;
  bool everyPoint = true;
  std::string distanceText = "0";
  bool canConvert = true;  // the grid converts to latitude and longitude

  // Nothing (the dialog stays) for a scale within 0.01 of 0 or no number, a negative or
  // unreadable distance; a message for latitude and longitude without a conversion.
  sAcceptOutcome Accept();
  HeightProfileExportSettings settings;
};

// --- File preview ---------------------------------------------------------------------------------
struct sPreviewText {
  std::string text;
  std::size_t longestLine = 0;
};
inline constexpr int kPreviewLineLimit = 1000;
inline constexpr std::size_t kPreviewLineLength = 4096;
inline constexpr const char* kPreviewCutNote = "--- ONLY FIRST 1000 LINES ARE PREVIEWED ---";
// Each line numbered "%-4d ", TABs as blanks, lines cut at 4096 characters; after 1000 lines the
// note on a line of its own. A file that cannot be read gives nothing.
std::optional<sPreviewText> BuildPreviewText(const std::string& path);

}  // namespace Vyk::Melvo::Imports
