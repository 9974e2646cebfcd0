/*
 * Turns what the user typed or chose in the import and export dialogs into checked settings,
 * without touching any window. A dialog fills a model's public fields; its Accept parses the
 * number texts, stops at the first check that fails and answers with an outcome telling the window
 * to close, show a message, ask or do nothing. The settings record is for the command to read, and
 * only after an accepted outcome. Alongside the models stand helpers for the area list, the file
 * type word, the file preview and the transformation database check.
 */
#include "ExportDialogModels.h"

#include <filesystem>

#include <cmath>
#include <fstream>
#include <strings.h>

#include "DocumentDialogModels.h"
#include "FileKind.h"
#include "MelvoStrings.h"

namespace Vyk::Melvo::Imports {

namespace {

sAcceptOutcome Message(int stringId) { return {EAcceptResult::kMessage, GetMelvoString(stringId)}; }
sAcceptOutcome Stay() { return {EAcceptResult::kStay, {}}; }

}  // namespace

// The areas array is indexed by the area number itself, so slot 0 is not looked at. Each item
// carries that number in data, because list positions shift when a polygon is missing: with only
// the slice view present the list holds data 0 and 2, and the slice view sits at position 1.
std::vector<sChoiceItem> BuildAreaList(const std::array<std::optional<CRealPolygon>, 4>& areas) {
  std::vector<sChoiceItem> items{{GetMelvoString(kStringAreaEntireSurvey), kAreaEntireSurvey}};
  const std::pair<int, int> optional[] = {{kStringArea3DView, kArea3DView},
                                          {kStringAreaSliceView, kAreaSliceView},
                                          {kStringAreaPolygonSelection, kAreaSelectedPolygon}};
  for (const auto& [text, data] : optional)
    if (areas[static_cast<std::size_t>(data)]) items.push_back({GetMelvoString(text), data});
  return items;
}

// --- Export Grid ----------------------------------------------------------------------------------

sAcceptOutcome CExportGridModel::Accept() {
  // Asking to merge into a target that is not a grid counts as making a new grid, and then
  // layerMode is ignored as well.
  const bool merging = !newGrid && targetIsGrid;
  const std::optional<double> cell = ParseNumberText(cellSizeText);
  // The limit lies a hair under 0.01 so that a typed 0.01 passes despite rounding, while 0.009 is
  // refused. A merge keeps the target's own cells, so its text is not checked here.
  if (!merging && (!cell || *cell < 0.00999999)) return Message(kStringCellSizeInvalid);
  const bool creatingLayer = !merging || layerMode == 0;
  // Only a merge can clash with existing layers; a new grid is accepted even with an empty layer
  // name. Names differing only in case count as equal.
  if (merging && creatingLayer) {
    if (layerName.empty()) return Message(kStringLayerNameMissing);
    for (const sLayer& layer : layers)
      if (strcasecmp(layer.name.c_str(), layerName.c_str()) == 0) return Message(kStringLayerNameExists);
  }
  if (!creatingLayer && (layerIndex < 0 || static_cast<std::size_t>(layerIndex) >= layers.size())) return Stay();
  // Starting from a fresh record drops anything a previous OK stored. It also means that an
  // unreadable cell size in a merge falls back to the record's default of 1.0.
  settings = GridExportSettings();
  settings.newGrid = !merging;
  settings.newLayer = creatingLayer;
  // Mode 2 adds to the chosen layer; mode 1 leaves this false, which makes the export empty the
  // layer first.
  settings.addToLayer = !creatingLayer && layerMode == 2;
  settings.area = area;
  settings.layerId = creatingLayer ? 0 : layers[static_cast<std::size_t>(layerIndex)].id;
  settings.layerName = layerName;
  settings.cellSize = cell.value_or(settings.cellSize);
  settings.units = units;
  return {};
}

// --- Export grid as ASCII -------------------------------------------------------------------------

sAcceptOutcome CExportGridAsciiModel::Accept() {
  const std::optional<double> cell = ParseNumberText(cellSizeText);
  // Read as a single-precision number, as the command keeps it.
  const float single = cell ? static_cast<float>(*cell) : 0.0f;
  // The comparison is made in single precision on both sides: 0.01 becomes slightly less than 0.01
  // as a float, so testing it against the double 0.01 would refuse a typed 0.01. The finite test
  // refuses infinity, which the lower limit alone would let through.
  if (!cell || !std::isfinite(single) || single < 0.01f) return Message(kStringCellSizeInvalid);
  settings.cellSize = single;
  return {};
}

// --- Export Cube ----------------------------------------------------------------------------------

CExportCubeModel::CExportCubeModel(bool textExport, double creationCellSize, const CubeSettings& record)
    : text(textExport) {
  // The whole record is copied, so cube parameters that have no field in the dialog reach the
  // command unchanged.
  settings.cube = record;
  cellSizeText = FormatNumberText("%4.04f", creationCellSize);
  // Methods other than 0 and 2 become 1, so the dialog always has a valid choice.
  method = record.method == 0 ? 0 : record.method == 2 ? 2 : 1;
  medianLengthText = FormatNumberText("%d", record.queueLength);
  captureText = FormatNumberText("%.04f", record.captureDistance);
  searchMinText = FormatNumberText("%.04f", record.minContext);
  searchMaxText = FormatNumberText("%.04f", record.maxContext);
}

// Settings are stored as each check passes, so a refused OK can leave a mixture of new and old
// values. They are complete only once the search range has been accepted.
sAcceptOutcome CExportCubeModel::Accept() {
  const std::optional<double> cell = ParseNumberText(cellSizeText);
  // Written as a negated comparison so that a value that is not a number is refused too; exactly
  // 0.1 is also refused.
  if (!cell || !(*cell > 0.1)) return Message(kStringCubeCellSizeSmall);
  settings.cellSize = *cell;
  settings.area = area;
  settings.encoding = encoding;
  settings.separator = separator;
  if (exportHypotheses) {
    const std::optional<double> count = ParseNumberText(hypothesesText);
    // Comparing with the floor refuses fractions such as 2.5, and the range test comes before the
    // cast to int.
    if (!count || *count != std::floor(*count) || *count < 2 || *count > 255) return Message(kStringHypothesesRange);
    settings.alternativeHypotheses = static_cast<int>(*count);
  } else {
    settings.alternativeHypotheses = 0;
  }
  const std::optional<double> median = ParseNumberText(medianLengthText);
  // 7 passes, 8 fails the odd test and 7.5 the whole-number test. The range is tested first, so
  // the cast to int cannot overflow.
  if (!median || *median != std::floor(*median) || *median < 5 || *median > 15 ||
      static_cast<int>(*median) % 2 == 0)
    return Message(kStringMedianLengthRange);
  settings.cube.queueLength = static_cast<int>(*median);
  const std::optional<double> capture = ParseNumberText(captureText);
  if (!capture || *capture < 1.0 || *capture > 20.0) return Message(kStringCaptureDistanceRange);
  settings.cube.captureDistance = *capture;
  settings.cube.method = method;
  const std::optional<double> low = ParseNumberText(searchMinText);
  const std::optional<double> high = ParseNumberText(searchMaxText);
  if (!low || !high || *low > *high) return Stay();
  settings.cube.minContext = *low;
  settings.cube.maxContext = *high;
  // The settings are already complete here, so a Yes needs no second call.
  if (!text && area == kAreaEntireSurvey) return {EAcceptResult::kAsk, GetMelvoString(kStringLongOperation)};
  return {};
}

// --- Export Triangles -----------------------------------------------------------------------------

bool CExportTrianglesModel::Accept() {
  // The automatic choice leaves maximumText unread and maximum at its earlier value, so the caller
  // must look at automatic first.
  if (automatic) return true;
  const std::optional<double> value = ParseNumberText(maximumText);
  if (!value || *value < 0.1) return false;
  maximum = *value;
  return true;
}

// --- Import ASCII ---------------------------------------------------------------------------------

void CImportAsciiModel::Spin(int steps) {
  // The text is the only state: each step reads it back and rewrites it with three decimals. From
  // "1.000", -2 steps give "0.600"; a text without a number counts as 0, so one step up gives
  // "0.200".
  scaleText = FormatNumberText("%.03f", ParseNumberText(scaleText).value_or(0.0) + 0.2 * steps);
}

void CImportAsciiModel::Invert() { scaleText = FormatNumberText("%.03f", -Scale()); }

double CImportAsciiModel::Scale() const { return ParseNumberText(scaleText).value_or(0.0); }

std::vector<int> CImportAsciiModel::Questions() const {
  std::vector<int> questions;
  if (std::fabs(Scale()) <= 0.0001) questions.push_back(kStringZeroVerticalScale);
  if (!allText) questions.push_back(kStringNotAllAscii);
  return questions;
}

std::string ImportFileTypeText(const std::string& path, bool& isText) {
  isText = false;
  uint32_t kind = 0, flags = 0;
  if (!Vyk::DetectFileKind(path, kind, flags)) return "Error";
  switch (kind) {
    case Vyk::FileKindGrid: return "Grid";
    case Vyk::FileKindProcessedData: return "KVD";
    case Vyk::FileKindTerrainModel: return "ZLD";
    case Vyk::FileKindCleaningProfile: return "VYK Proprietary";
    case Vyk::FileKindText:
      isText = true;
      return flags & Vyk::TextFlagPlain ? "Ascii" : "Unicode";
    default: return "Binary";
  }
}

// --- Export profile ASCII -------------------------------------------------------------------------

sAcceptOutcome CExportProfileAsciiModel::Accept() {
  const std::optional<double> scale = ParseNumberText(scaleText);
  // A negative scale is allowed, since only its size is tested; 0.01 itself passes.
  if (!scale || std::fabs(*scale) < 0.01) return Stay();
  // Step 0 stands for every point, so a typed distance of 0 hands the command the same step.
  double step = 0.0;
  if (!everyPoint) {
    const std::optional<double> distance = ParseNumberText(distanceText);
    if (!distance || *distance < 0.0) return Stay();
    step = *distance;
  }
  if (layout == 1 && !canConvert)
    return {EAcceptResult::kMessage,
            "The survey's grid has no conversion to latitude and longitude. Please choose \"Easting Northing Depth\"."};
  // Nothing is stored before the last check has passed, so a refused OK leaves the earlier
  // settings whole.
  settings.verticalScale = *scale;
  settings.encoding = encoding;
  settings.separator = separator;
  settings.layout = layout;
  settings.step = step;
  return {};
}

// --- File preview ---------------------------------------------------------------------------------

std::optional<sPreviewText> BuildPreviewText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  sPreviewText preview;
  std::string line;
  int number = 0;
  bool more = true;
  while (more) {
    // One line, at most kPreviewLineLength characters; the rest of a longer line is skipped.
    line.clear();
    int c = 0;
    bool any = false;
    while ((c = in.get()) != EOF && c != '\n') {
      any = true;
      if (line.size() < kPreviewLineLength) line.push_back(static_cast<char>(c));
    }
    more = c != EOF;
    if (!any && !more) break;
    // The file is read in binary, so the carriage return of a CR LF line end is still there and
    // must go.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Tested only after a further line has been read, so a file of exactly 1000 lines gets no
    // note.
    if (number == kPreviewLineLimit) {
      preview.text += kPreviewCutNote;
      preview.text += '\n';
      break;
    }
    ++number;
    for (char& ch : line)
      if (ch == '\t') ch = ' ';
    std::string shown = FormatNumberText("%-4d ", number) + line;
    preview.longestLine = std::max(preview.longestLine, shown.size());
    preview.text += shown;
    preview.text += '\n';
  }
  return preview;
}

std::optional<std::string> CheckExportTransformation(int transformation, const std::string& databasePath) {
  if (transformation != 1 && transformation != 2) return std::nullopt;
  // The error code keeps the file test from throwing; a path that cannot be examined then counts
  // as missing, as does a directory.
  std::error_code ec;
  if (!databasePath.empty() && std::filesystem::is_regular_file(databasePath, ec)) return std::nullopt;
  return std::string(kTransformationDatabaseMissing);
}

}  // namespace Vyk::Melvo::Imports
