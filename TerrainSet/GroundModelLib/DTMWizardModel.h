#pragma once
// The logic behind the terrain model wizard, free of windows: the size page's arithmetic and its
// finish, the wizard's Finish (empty grid, XYZ file, triangle file) and the difference page's
// evaluation, finish and volume report texts. The wizard's pages hold one of these and move
// values between it and their controls.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DTM.h"
#include "Geodesy.h"
#include "GroundModelApi.h"
#include "ReportView.h"

class CDBDepthPalette;
class CXYZfile;
class CTriangleRange;

// The size page's values (defaults as the page starts) and what leaving each field recomputes.
// A recomputation that would divide by zero or give a count no grid can have keeps the old value.
class GROUNDMODEL_API CDTMsizeCalc {
 public:
  double cellSizeX = 1.0, cellSizeY = 1.0;
  unsigned columns = 1001, rows = 1001;
  double maxX = 1000, maxY = 1000, maxDepth = 100;
  double minX = 0, minY = 0, minDepth = -100;
  unsigned totalCells = 1002001;
  double gridAngle = 0, sizeX = 1000, sizeY = 1000;
  int orientation = 1;  // 0 rotated, 1 parallel to the E and N axes
  int centres = 1;      // depths at cell centres
  int useInterval = 0;
  double interval = 0.01;

  // Takes the corrected ranges (E, N, depth) of the prescan: limits, interval, cell sizes, sizes.
  void TakeOver(const double correctedMin[3], const double correctedMax[3]);
  // Leaving the count, minimum or maximum of an axis (0: X, 1: Y): the cell size follows.
  void LeaveCount(int axis);
  // Leaving a cell size: the count follows.
  void LeaveCellSize(int axis);
  // Leaving a total size (rotated grids): the cell size follows.
  void LeaveSize(int axis);
  // The orientation or the cell-centres check changed.
  void OrientationChanged();
  void CentresChanged();
  // Leaving the maximum depth: the interval follows; leaving the interval: the maximum follows.
  void LeaveMaxDepth();
  void LeaveInterval();
  void LeaveMinDepth() { useInterval ? LeaveInterval() : LeaveMaxDepth(); }

  // The geometry and coding the grid is made with.
  struct sGrid {
    double originE = 0, originN = 0, rotation = 0;
    double minDepth = 0, maxDepth = 0, interval = 0;
  };
  // The finish of the page: false (the page stays) for cell sizes that are not positive and
  // finite, or equal depth limits.
  bool PrepareFinish(sGrid& grid) const;
  // "Copy from existing ...": the values of grid file `file`; on failure the values are kept and
  // the message to show ("Failed to open DTM due to: " and the reason naming the file) returned.
  std::string CopyFromExisting(const char* file);

 private:
  double& Cell(int axis) { return axis ? cellSizeY : cellSizeX; }
  unsigned& Count(int axis) { return axis ? rows : columns; }
  double Span(int axis) const { return axis ? maxY - minY : maxX - minX; }
  double Size(int axis) const { return axis ? sizeY : sizeX; }
};

// The prescan page's corrected range of one axis: minimum and maximum of min·factor + offset and
// max·factor + offset.
GROUNDMODEL_API void CorrectedRange(double fileMin, double fileMax, double factor, double offset, double& outMin,
                                    double& outMax);

// The wizard's Finish for the empty, XYZ and triangle roads.
class GROUNDMODEL_API CDTMWizardModel {
 public:
  CDTMWizardModel();
  ~CDTMWizardModel();
  CDTMWizardModel(const CDTMWizardModel&) = delete;
  CDTMWizardModel& operator=(const CDTMWizardModel&) = delete;

  int selection = -2;  // the start page's choice: 0 empty, 1 difference, 2 XYZ, 3 triangles
  bool geoidModel = false;
  int placementMode = 0;
  DatumSurface datum;
  ProjectionX projection;
  double unitFactor = 1.0;
  CGPM::UPDATEMODE updateMode = CGPM::UPD_OVERWRITE;
  double factorE = 0, offsetE = 0, factorN = 0, offsetN = 0, factorDepth = 0, offsetDepth = 0;
  std::unique_ptr<CXYZfile> xyzFile;          // set by a successful prescan
  std::string xyzPath;                        // the prescanned file
  std::unique_ptr<CTriangleRange> triangles;  // the triangle file read on the start page

  // Builds the grid; on success the caller takes result and palette (the grid points at the
  // palette, which the caller keeps alive). On failure both are null; a failure other than the
  // XYZ file is shown as "Failed to create matrix".
  bool Finish(const CDTMsizeCalc::sGrid& grid, const CDTMsizeCalc& size);
  std::unique_ptr<CDTM> result;
  std::unique_ptr<CDBDepthPalette> palette;
  std::string fileName;
};

// The difference page without its window.
class GROUNDMODEL_API CDTMdiffCalc {
 public:
  std::string referencePath, secondaryPath;
  double minDiff = 0, maxDiff = 0, referenceDepth = 0;
  int referenceKind = 0;  // 0 reference grid, 1 reference depth
  std::vector<Gridpt> polygon;

  // Whether the named files can be used.
  bool InputsValid() const;
  // The range of the differences, in whole millimetres that include it; false (with the message
  // to show, empty when none) when the grids cannot be read.
  bool Evaluate(std::string& message);
  // Makes the difference grid and its volumes. False with a message when it fails.
  bool Finish(std::string& message);

  // Limits rounded outwards to whole millimetres.
  static void RoundLimits(double minimum, double maximum, double& outMin, double& outMax);
  // The report's token and text pairs, in report order.
  std::vector<std::pair<std::string, std::string>> ReportTokens() const;
  // The "Bounding Polygon" section of the report (empty without a polygon).
  std::string PolygonTable() const;
  // The text shown when the report cannot be shown (UTF-8).
  std::string FallbackText() const;
  // The volume report of the last Finish: the library's "VolumeReport.html", its title and tokens
  // (the polygon table as markup).
  sReportRequest ReportRequest() const;
  // Shows the report; when it cannot be shown the volumes are told in a message instead.
  void ShowVolumeReport() const;

  double volumeAbove = 0, volumeBelow = 0;
  // The reference grid's geometry, for the report.
  unsigned long columns = 0, rows = 0;
  double cellSizeX = 0, cellSizeY = 0;
  Gridpt corners[4];
  bool haveGeometry = false;
  // The in-memory difference grid and its two-colour palette, for the caller.
  std::unique_ptr<CDTM> result;
  std::unique_ptr<CDBDepthPalette> palette;
};
