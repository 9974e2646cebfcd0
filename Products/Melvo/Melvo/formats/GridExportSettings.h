#pragma once
// The settings the grid and cube export and import dialogs return, as plain records the
// commands read, and what the commands take of the open survey document (GridCommandContext),
// so the document, the main frame and the tests can run them alike.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "CubeEngine.h"
#include "IProgress.h"
#include "PositionConversion.h"
#include "RealPolygon.h"

namespace VYK::ZLD2 {
class CZLD;
}

namespace Vyk {
class CVYKGrid;
class IMainWindowMessages;
}  // namespace Vyk

class CChartDatumTransform;

namespace Vyk::Melvo::Imports {

// The areas of the export dialogs.
enum ExportArea : int { kAreaEntireSurvey = 0, kArea3DView = 1, kAreaSliceView = 2, kAreaSelectedPolygon = 3 };

// Gridded points as text (or, later, a terrain matrix): the gridded-points dialog's result.
struct GriddedPointsSettings {
  enum Value : int { kMean = 0, kShallowest = 1, kDeepest = 2, kStandardDeviation = 3 };
  int fileType = 0;
  int areaIndex = 0;
  int encoding = 0;   // 0 ASCII, 1 UTF-16 big endian, 2 UTF-16 little endian, 3 UTF-8
  int separator = 0;  // 0 comma, 1 TAB, 2 space
  int area = kAreaEntireSurvey;
  double cellSize = 1.0;
  int value = kMean;
  bool cellCentre = false;  // every point at its cell's centre
  bool matrix = false;      // the matrix export (kind 5)
};

// Export of soundings into a grid file: the grid export dialog's result.
struct GridExportSettings {
  enum Units : int { kSurveyUnits = 0, kGeographicSeconds = 1 };
  bool newGrid = true;
  bool newLayer = true;
  bool addToLayer = false;  // without a new layer: false empties the existing layer first
  int area = kAreaEntireSurvey;
  int layerId = 0;          // the existing layer
  std::string layerName;    // the new layer
  double cellSize = 1.0;
  int units = kSurveyUnits;
};

// Import of a grid file as soundings: the grid import dialog's result.
struct GridImportSettings {
  enum Value : int { kMean = 0, kShallowest = 1, kDeepest = 2, kShallowestAndDeepest = 3 };
  int layer = 0;
  int value = kMean;
};

// The cube exports' dialog results (the text fields only for the text export).
struct CubeExportSettings {
  double cellSize = 1.0;
  int area = kAreaEntireSurvey;
  int alternativeHypotheses = 5;  // 0: none exported
  CubeSettings cube;
  int encoding = 0;
  int separator = 0;
};

// What the grid commands take of the open survey and the main window.
struct GridCommandContext {
  VYK::ZLD2::CZLD* model = nullptr;      // the open terrain model
  Vyk::CVYKGrid* displayGrid = nullptr;  // the document's zoom grid (open), null without one
  std::string countGridPath;             // the document's count grid file, empty without one
  // The polygons of areas 1 (3-D view), 2 (slice view) and 3 (selected polygon); an empty
  // optional when that area does not exist.
  std::array<std::optional<CRealPolygon>, 4> areas;
  // Grid and geographic positions (geographic grid exports); null when not configured.
  Vyk::Format::IPositionConversion* conversion = nullptr;
  // The survey's grid to WGS 84 transform (kind 3), for the text export's datum transformation
  // into another database; null without a geodetic configuration.
  const CChartDatumTransform* surveyToWgs84 = nullptr;
  IProgress* progress = nullptr;                   // the progress dialog; null shows nothing
  Vyk::IMainWindowMessages* status = nullptr;      // status-bar messages 2662-2665; may be null
  std::function<void()> updateZoomGrid;            // rebuilds the display grids after an import
  // The pause after a failure shown in the progress dialog (3 seconds; tests pass none).
  std::function<void(std::chrono::milliseconds)> pause;
  // The CUBE driver's worker threads (1: the caller's thread; 0: one per processor).
  int cubeThreads = 0;

  // The polygon of an area: null for the entire survey or an area that does not exist.
  const CRealPolygon* AreaPolygon(int area) const {
    return area >= 1 && area <= 3 && areas[area] ? &*areas[area] : nullptr;
  }
};

}  // namespace Vyk::Melvo::Imports
