#pragma once
// The grid manager: draws the zoom grid as a coloured, optionally sun-shaded image and owns the
// zoom grid file object that the document clears, opens, creates and fills. It holds the six
// chart-datum transforms (not owned) in the member order of kinds 0, 3, 1, 4, 5, 2, converts
// between geographic and grid coordinates, picks the level that fits the zoom, and keeps the
// value ranges of the grid for the colour scale and the property pages. A view is drawn in tiles
// of at most 1000 x 1000 pixels; BuildTile makes the straight-alpha image of one, which the
// canvas then warps into the tile.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include <vector>

#include "ColorMap.h"
#include "DisplayManagers.h"
#include "GridGeoConverter.h"
#include "GridImageRenderer.h"
#include "SoundingGridSettings.h"
#include "VYKGrid.h"

class CChartDatumTransform;

namespace Vyk::DisplayManagers {

// What UpdateValueRanges found over the cells with data of layer 0 at level 5: the value range
// (floor of the minimum, ceiling of the maximum), those of the smallest and largest values
// (attributes 4 and 5; when the layout holds both), and of field 11 (one day wider either side;
// when held); the base cell size, three facts of the grid file (layer count, index mode, file
// size in bytes) and the total index size (partitions of every layer x 1024).
struct sGridValueRanges {
  bool valid = false;  // a scan found cells with data
  double cellSize = 0;
  std::array<double, 3> gridFacts{};
  double totalIndexSize = 0;
  double valueMinimum = 0, valueMaximum = 0;
  double attribute4Minimum = 0, attribute4Maximum = 0;
  double attribute5Minimum = 0, attribute5Maximum = 0;
  double attribute11Minimum = 0, attribute11Maximum = 0;
};

// A tile of a view's device rectangle.
struct sTile {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const sTile&) const = default;
};

// What the overview's status line shows of the cell under a point.
struct sGridCellEvaluation {
  bool valid = false;  // the point lies in a cell with data
  int level = 0;       // the level shown
  double cellSize = 0;
  double easting = 0, northing = 0;
  double minimum = 0, mean = 0, maximum = 0, deviation95 = 0, count = 0;
};

// Visits every cell of a layer and level that holds data (flag bit 0), partition by partition,
// with its centre and record; only partitions overlapping the rectangle when one is given
// (minX, minY, maxX, maxY; the cells themselves are not tested). visit returns false to stop;
// the result is false when stopped.
using GridCellVisitor = std::function<bool(double x, double y, const uint8_t* record, const Vyk::CVYKGridCodec& codec)>;
bool VisitGridCells(Vyk::CVYKGrid& grid, int layer, int level, const double* rect, const GridCellVisitor& visit);

class CGridManager : public CLayeredManager {
 public:
  // The member order of the transforms, by kind.
  static constexpr std::array<int, 6> kTransformOrder = {0, 3, 1, 4, 5, 2};
  // Tiles are at most this many pixels across and down.
  static constexpr int kTileSide = 1000;
  // The level chosen keeps more than this many pixels per cell where it can.
  static constexpr double kPixelsPerCell = 1.5;
  // UpdateValueRanges: reading the grid failed.
  static constexpr int kReadError = 106;

  CGridManager();

  const char* KindName() const override { return "grid"; }

  // At the manager's level: the viewport's device rectangle tile by tile (Tiles), each tile's
  // image built (BuildTile) and drawn into the canvas layer of the level, blended into the
  // layer's image below full opacity, with the cell outlines over it when they are switched on.
  // Nothing when the grid is not open or the view is empty.
  void Draw(CViewport& viewport, int level) override;
  // The grid's extent (x longitude, y latitude) for zooming to all layers.
  bool GetExtents(point& min, point& max) override;

  Vyk::CVYKGrid& Grid() { return m_grid; }
  const Vyk::CVYKGrid& Grid() const { return m_grid; }
  CGridGeoConverter& Converter() { return m_converter; }
  const CGridGeoConverter& Converter() const { return m_converter; }
  Vyk::sJolvSoundingGridSettings& Settings() { return m_settings; }
  const Vyk::sJolvSoundingGridSettings& Settings() const { return m_settings; }

  // Kind 0..5; others are ignored (null from Get). Kinds 0, 3 (projected grids), 1 and 4
  // (geographic grids) also go to the converter.
  void SetTransform(int kind, CChartDatumTransform* transform);
  CChartDatumTransform* GetTransform(int kind) const;

  // (x, y) of the survey's grid to world coordinates (x = longitude, y = latitude, WGS 84
  // degrees) through the grid-to-WGS 84 transform (kind 3). False, outputs untouched, when it is
  // not set or cannot convert.
  bool GridToWorld(double x, double y, double& worldX, double& worldY) const;
  // Through the converter; false, outputs untouched, when it is not ready.
  bool GridToGeographic(double x, double y, double* latitude, double* longitude) const;
  bool GridToGeographic(double x, double y, double& latitude, double& longitude) const;
  bool GeographicToGrid(double latitude, double longitude, double& x, double& y) const;

  // False when the grid is not open. Resets what does not fit the open grid: a value layer
  // outside it to 0, a value kind the layer does not hold to 0, a second layer outside it to -1
  // with the combine operation 0, a second kind the second layer does not hold to 0; false when
  // anything was reset.
  bool ValidateSettings();
  // Whether the layer's records hold what the value kind needs: kinds 1 and 2 the smallest and
  // largest values, 3 the count, 4 the sum of squares, 7 field 11, 8 field 10; 0, 5 and 6 always.
  bool IsValueAvailable(int layer, int kind) const;

  // Scans layer 0 at level 5; 0, or kReadError (ranges unchanged) when the grid is not open or
  // a partition cannot be read.
  int UpdateValueRanges();
  const sGridValueRanges& ValueRanges() const { return m_ranges; }
  int UpdateCount() const { return m_updates; }

  // The longitude and latitude extent of the grid (through the converter when it is ready, else
  // the grid coordinates as they stand); false when the grid is not open or holds nothing. A
  // grid across the 180th meridian is compared in [0, 360) and answered in (-180, 180].
  bool GetExtents(double& minLongitude, double& minLatitude, double& maxLongitude, double& maxLatitude) const;

  // The render transform of the viewport: grid coordinates through the converter, then through
  // the viewport's transform (unrounded for the default transform) to pixels of the viewport's
  // canvas, whose (0, 0) is the device rectangle's top left.
  CNewRenderTransform RenderTransform(const CViewport& viewport) const;

  // The drawing level is the manager's level (9 until the document assigns one): SetLevel and
  // GetLevel of the layered base, both true.
  // The resolution level of the last tile built (0..5).
  int LastResolutionLevel() const { return m_resolutionLevel; }

  // Reads the colour map file and, when that succeeds, makes it the grid's colour map (its
  // reversed copy with reverse), stretched over minimum..maximum when mapping is set. A file
  // that cannot be read keeps the previous map, range and switch; the result says which.
  bool SetColorMap(const std::string& path, bool mapping, double minimum, double maximum, bool reverse);
  const Vyk::colormap::colormap& ColorMap() const { return m_colorMap; }
  double RangeMinimum() const { return m_rangeMinimum; }
  double RangeMaximum() const { return m_rangeMaximum; }
  bool IsMapping() const { return m_mapping; }
  bool SetColourAboveRange(int colour);
  bool SetColourBelowRange(int colour);

  // --- drawing a view, tile by tile --------------------------------------------------------------
  // The tiles of a device rectangle of width x height pixels: ceil(width / 1000) across and
  // ceil(height / 1000) down, each ceil(width / n) x ceil(height / m) pixels; none for an empty
  // rectangle.
  static std::vector<sTile> Tiles(int width, int height);
  // The finest level with more than 1.5 pixels per cell over a tile of tilePixels across showing
  // gridWidth of grid coordinates; 5 when none has.
  int ChooseLevel(int tilePixels, double gridWidth) const;
  // The grid box (west, south, east, north) of a tile from the longitude and latitude of its four
  // device corners; with wrapped (the view centred outside [-90, 90]) the longitudes are compared
  // in [0, 360). Through the converter when it is ready (a corner that fails keeps the
  // geographic box), else the geographic box.
  std::array<double, 4> TileGridBox(const std::array<sGridPoint, 4>& corners, bool wrapped) const;
  // Builds the image of one tile into the renderer: chooses and stores the level, validates the
  // settings, colours through the colour map and configures the renderer from the settings.
  // False when nothing was built.
  bool BuildTile(const sTile& tile, const std::array<sGridPoint, 4>& worldCorners, bool wrapped,
                 CGridImageRenderer& renderer);

  // Extent of the grid and the pan flag the views use.
  double extent[4] = {0, 0, 0, 0};
  bool panApplied = true;

 private:
  static int Slot(int kind);

  Vyk::CVYKGrid m_grid;
  CGridGeoConverter m_converter;
  Vyk::sJolvSoundingGridSettings m_settings;
  int m_resolutionLevel = 0;
  std::array<CChartDatumTransform*, 6> m_transforms{};
  Vyk::colormap::colormap m_colorMap;
  double m_rangeMinimum = 0;
  double m_rangeMaximum = 0;
  bool m_mapping = false;
  sGridValueRanges m_ranges;
  int m_updates = 0;
};

// The cell under the grid point (x, y) of the manager's grid at the level last drawn: its
// statistics from the value layer (layer 0 when the settings' layer does not exist).
sGridCellEvaluation EvaluateGridCellAt(CGridManager& manager, double x, double y);

}  // namespace Vyk::DisplayManagers
