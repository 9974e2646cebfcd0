/*
 * Draws a zoom grid into a viewport's canvas and answers queries on its coordinates, extent, value
 * ranges and single cells. Draw cuts the view into tiles, turns each tile's device corners into
 * world coordinates and hands them to BuildTile, which finds the grid box, picks the level,
 * corrects the settings and fills a renderer; the renderer then paints through the viewport's
 * render transform. BuildTile leaves the chosen level behind and EvaluateGridCellAt reads it
 * later, so its answer refers to the level of the tile built last. Geographic conversions go
 * through the converter, except in GridToWorld, which uses the kind 3 transform directly.
 */
#include "GridManager.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Canvas.h"
#include "ChartDatumTransform.h"
#include "ColorMapFile.h"
#include "DrawContext.h"
#include "PlaneGeometry.h"
#include "Viewport.h"

namespace Vyk::DisplayManagers {

// Loads into a local map, so a failed load returns before a member has changed. A new map or range
// shows from the next BuildTile on, which copies both into the colouring of its tile.
bool CGridManager::SetColorMap(const std::string& path, bool mapping, double minimum, double maximum, bool reverse) {
  Vyk::colormap::colormap read;
  if (!Vyk::colormap::colormapfile(read).Load(path)) return false;
  m_colorMap = reverse ? read.Reversed() : read;
  m_rangeMinimum = minimum;
  m_rangeMaximum = maximum;
  m_mapping = mapping;
  return true;
}

// The converter is constructed from m_grid, so m_grid must stay declared before m_converter in the
// class: members are built in declaration order, not in the order written here.
CGridManager::CGridManager() : CLayeredManager(9), m_converter(m_grid) {}

// The position found in kTransformOrder is the index into m_transforms: kind 3 gives 1 and kind 2
// gives 5. An unknown kind gives -1, which callers must test before they index.
int CGridManager::Slot(int kind) {
  for (int i = 0; i < 6; ++i)
    if (kTransformOrder[i] == kind) return i;
  return -1;
}

// Stores the bare pointer here and passes it to the converter as well, so a transform must outlive
// its use by both or be replaced through this method first.
void CGridManager::SetTransform(int kind, CChartDatumTransform* transform) {
  const int slot = Slot(kind);
  if (slot < 0) return;
  m_transforms[slot] = transform;
  m_converter.SetTransform(kind, transform);
}

CChartDatumTransform* CGridManager::GetTransform(int kind) const {
  const int slot = Slot(kind);
  return slot >= 0 ? m_transforms[slot] : nullptr;
}

bool CGridManager::GridToWorld(double x, double y, double& worldX, double& worldY) const {
  // Grid to WGS 84 geographic: the inverse of the WGS 84 to grid transform (kind 3).
  const CChartDatumTransform* transform = GetTransform(3);
  if (!transform) return false;
  // Inverse answers latitude first while world points carry longitude in x, hence the crossed
  // assignment below. The locals keep the caller's outputs untouched when the conversion fails.
  double latitude, longitude;
  if (!transform->Inverse(x, y, latitude, longitude)) return false;
  worldX = longitude;
  worldY = latitude;
  return true;
}

bool CGridManager::GridToGeographic(double x, double y, double* latitude, double* longitude) const {
  if (!latitude || !longitude) return false;
  return GridToGeographic(x, y, *latitude, *longitude);
}

bool CGridManager::GridToGeographic(double x, double y, double& latitude, double& longitude) const {
  return m_converter.GridToGeographic(x, y, latitude, longitude);
}

bool CGridManager::GeographicToGrid(double latitude, double longitude, double& x, double& y) const {
  return m_converter.GeographicToGrid(latitude, longitude, x, y);
}

// The layer is tested before its codec is fetched. Kinds 1 and 2 stand or fall together: a layer
// that holds only one of the two extremes offers neither.
bool CGridManager::IsValueAvailable(int layer, int kind) const {
  if (!m_grid.IsLayer(layer)) return false;
  const Vyk::CVYKGridCodec& codec = m_grid.GetLayerCodec(layer);
  using C = Vyk::CVYKGridCodec;
  switch (kind) {
    case 0: case 5: case 6: return true;
    case 1: case 2: return codec.HasField(C::kSmallest) && codec.HasField(C::kLargest);
    case 3: return codec.HasField(C::kCount);
    case 4: return codec.HasField(C::kSumSquares);
    case 7: return codec.HasField(C::kSecondary);
    case 8: return codec.HasField(C::kClass);
    default: return false;
  }
}

// Corrects the settings in place, so a reset made while drawing remains afterwards. The layer is
// settled before its kind, because the kind is judged against the corrected layer: value layer 4
// in a grid of two layers becomes 0, and the kind is then checked against layer 0.
bool CGridManager::ValidateSettings() {
  if (!m_grid.IsOpen()) return false;
  bool valid = true;
  auto& s = m_settings;
  if (!m_grid.IsLayer(s.valueLayer)) s.valueLayer = 0, valid = false;
  if (!IsValueAvailable(s.valueLayer, s.valueKind)) s.valueKind = 0, valid = false;
  // -1 is a legitimate choice of no second layer, so clearing the operation here does not count as
  // a reset. An unavailable second kind, further down, falls back to 0 and leaves the operation
  // alone, since the layer can still be combined.
  if (s.secondLayer == -1) {
    s.combineOperation = 0;  // nothing to combine with
  } else if (!m_grid.IsLayer(s.secondLayer)) {
    s.secondLayer = -1, s.combineOperation = 0, valid = false;
  } else if (!IsValueAvailable(s.secondLayer, s.secondValueKind)) {
    s.secondValueKind = 0, valid = false;
  }
  return valid;
}

// The call is counted even when it fails, so UpdateCount counts attempts. Results gather in a
// local and replace m_ranges only after a complete scan. An open grid without data cells also
// replaces them and returns 0, with valid false.
int CGridManager::UpdateValueRanges() {
  ++m_updates;
  if (!m_grid.IsOpen()) return kReadError;
  constexpr int layer = 0, level = Vyk::kGridLevels - 1;
  sGridValueRanges r;
  r.cellSize = m_grid.GetBaseCellSize();
  r.gridFacts = {static_cast<double>(m_grid.GetLayerCount()), static_cast<double>(m_grid.GetIndexMode()),
                 m_grid.GetFileSize()};
  for (int l = 0; l < m_grid.GetLayerCount(); ++l)
    for (int v = 0; v < Vyk::kGridLevels; ++v) r.totalIndexSize += m_grid.GetLevelPartitionCount(l, v) * 1024.0;
  if (m_grid.IsLayer(layer)) {
    using C = Vyk::CVYKGridCodec;
    const C& codec = m_grid.GetLayerCodec(layer);
    const bool extremes = codec.HasField(C::kSmallest) && codec.HasField(C::kLargest);
    const bool secondary = codec.HasField(C::kSecondary);
    const int size = codec.GetRecordSize();
    double value[2] = {0, 0}, smallest[2] = {0, 0}, largest[2] = {0, 0}, field11[2] = {0, 0};
    // The first cell with data sets both ends, which keeps the initial zeros out: values 12 and 47
    // give 12..47, not 0..47. One flag serves all the ranges because the codec decides for the
    // whole layer which fields are held. It may be raised only after each range has taken its
    // first value.
    auto widen = [&](double (&range)[2], double v) {
      if (!r.valid) range[0] = range[1] = v;
      range[0] = std::min(range[0], v), range[1] = std::max(range[1], v);
    };
    // The column and row pairs are copied out first, so the scan does not rely on the partition
    // pointers while records are being fetched.
    std::vector<std::pair<int32_t, int32_t>> partitions;
    for (const auto* p : m_grid.GetPartitions(layer, level)) partitions.emplace_back(p->column, p->row);
    for (const auto& [column, row] : partitions) {
      const uint8_t* records = m_grid.GetPartitionRecords(layer, level, column, row);
      // One unreadable partition ends the scan, since ranges from the remaining ones could be too
      // narrow.
      if (!records) return kReadError;
      for (int i = 0; i < Vyk::Grid::kPartitionCells; ++i) {
        const uint8_t* record = records + static_cast<std::size_t>(i) * size;
        if (!codec.TestFlags(record, C::kHasData)) continue;
        widen(value, codec.GetValue(record, 0));
        if (extremes) widen(smallest, codec.GetValue(record, 1)), widen(largest, codec.GetValue(record, 2));
        if (secondary) widen(field11, codec.GetValue(record, 7));
        r.valid = true;
      }
    }
    // Rounds outward so that the stored range still covers each value: 12.3..47.8 becomes 12..48,
    // and -47.8..-12.3 becomes -48..-12.
    auto store = [](const double (&range)[2], double& minimum, double& maximum) {
      minimum = std::floor(range[0]);
      maximum = std::ceil(range[1]);
      if (minimum > maximum) std::swap(minimum, maximum);
    };
    if (r.valid) {
      store(value, r.valueMinimum, r.valueMaximum);
      if (extremes) store(smallest, r.attribute4Minimum, r.attribute4Maximum), store(largest, r.attribute5Minimum, r.attribute5Maximum);
      // Field 11 is widened by 86400 on either side, the seconds of one day, and is not rounded.
      if (secondary) r.attribute11Minimum = field11[0] - 86400, r.attribute11Maximum = field11[1] + 86400;
    }
  }
  m_ranges = r;
  return 0;
}

bool CGridManager::GetExtents(double& minLongitude, double& minLatitude, double& maxLongitude,
                              double& maxLatitude) const {
  if (!m_grid.IsOpen()) return false;
  bool any = false;
  // Only level 0 partitions count as content, because the extent below is taken from that level.
  for (int layer = 0; layer < m_grid.GetLayerCount(); ++layer) any = any || m_grid.GetLevelPartitionCount(layer, 0) > 0;
  if (!any) return false;
  int32_t minC, maxC, minR, maxR;
  m_grid.GetLevel0Extent(minC, maxC, minR, maxR);
  double west, south, east, north;
  m_grid.GetPartitionOrigin(0, minC, minR, west, south);
  // The origin of the partition one past the last column and row is the far corner of the last
  // one: with columns 0 to 3, the origin of column 4 is the east edge of column 3.
  m_grid.GetPartitionOrigin(0, maxC + 1, maxR + 1, east, north);
  // South-west, south-east, north-west, north-east. The meridian test below relies on this order,
  // comparing corners 0 with 1 and 2 with 3 as west and east ends of the same edge.
  std::array<sGridPoint, 4> corners = {sGridPoint{west, south}, sGridPoint{east, south}, sGridPoint{west, north},
                                       sGridPoint{east, north}};
  if (m_converter.IsReady())
    for (sGridPoint& p : corners) {
      double latitude, longitude;
      // A corner that cannot be converted ends the call before an output has been written.
      if (!m_converter.GridToGeographic(p.x, p.y, latitude, longitude)) return false;
      p = {longitude, latitude};
    }
  auto bounds = [&](bool shifted) {
    minLongitude = maxLongitude = shifted ? NormalizeAngle360(corners[0].x) : corners[0].x;
    minLatitude = maxLatitude = corners[0].y;
    for (const sGridPoint& p : corners) {
      const double longitude = shifted ? NormalizeAngle360(p.x) : p.x;
      minLongitude = std::min(minLongitude, longitude), maxLongitude = std::max(maxLongitude, longitude);
      minLatitude = std::min(minLatitude, p.y), maxLatitude = std::max(maxLatitude, p.y);
    }
  };
  bounds(false);
  // Corners west and east of the 180th meridian: the western ones come out with the largest
  // longitudes when the converter brings them into (-180, 180].
  if (m_converter.IsReady() && (corners[0].x > corners[1].x || corners[2].x > corners[3].x)) {
    // Corners at 179 and -179 are compared as 179 and 181, then brought back to 179 and -179. The
    // minimum longitude is therefore greater than the maximum for a grid across the meridian, and
    // callers must be ready for that.
    bounds(true);
    minLongitude = NormalizeAngle180(minLongitude);
    maxLongitude = NormalizeAngle180(maxLongitude);
  }
  return true;
}

bool CGridManager::SetColourAboveRange(int colour) {
  m_settings.colourAboveRange = colour;
  return true;
}

bool CGridManager::SetColourBelowRange(int colour) {
  m_settings.colourBelowRange = colour;
  return true;
}

std::vector<sTile> CGridManager::Tiles(int width, int height) {
  std::vector<sTile> tiles;
  if (width <= 0 || height <= 0) return tiles;  // an empty view draws nothing
  // Both divisions round up, so the tiles cover the view and may reach slightly beyond it. A width
  // of 1001 gives two tiles of 501 pixels, ending at 1002; Draw cuts the last one back to 1001.
  const int across = (width + kTileSide - 1) / kTileSide, down = (height + kTileSide - 1) / kTileSide;
  const int tileWidth = (width + across - 1) / across, tileHeight = (height + down - 1) / down;
  for (int j = 0; j < down; ++j)
    for (int i = 0; i < across; ++i) tiles.push_back({i * tileWidth, j * tileHeight, tileWidth, tileHeight});
  return tiles;
}

// Tries the levels from 0 upwards and takes the first that passes. With 1000 pixels over 2000 grid
// units, a cell size of 2 gives 1000 cells and 1 pixel each, which is too few; a cell size of 4
// gives 2 pixels and is taken.
int CGridManager::ChooseLevel(int tilePixels, double gridWidth) const {
  for (int level = 0; level < Vyk::kGridLevels; ++level) {
    const double cells = gridWidth / m_grid.GetCellSize(level);
    // Written as a negation so that a zero, negative or NaN width also stops here, at level 0,
    // instead of reaching the division.
    if (!(cells > 0) || tilePixels / cells > kPixelsPerCell) return level;
  }
  return Vyk::kGridLevels - 1;
}

std::array<double, 4> CGridManager::TileGridBox(const std::array<sGridPoint, 4>& corners, bool wrapped) const {
  auto longitude = [wrapped](double x) { return wrapped ? NormalizeAngle360(x) : x; };
  double west = longitude(corners[0].x), east = west, south = corners[0].y, north = south;
  for (const sGridPoint& p : corners) {
    west = std::min(west, longitude(p.x)), east = std::max(east, longitude(p.x));
    south = std::min(south, p.y), north = std::max(north, p.y);
  }
  // The comparison in [0, 360) is over, so both ends return to the usual range: corners at 170 and
  // -170 were compared as 170 and 190 and leave as west 170, east -170.
  if (wrapped) west = NormalizeAngle180(west), east = NormalizeAngle180(east);
  std::array<double, 4> box = {west, south, east, north};
  if (!m_converter.IsReady()) return box;
  const sGridPoint geographic[4] = {{west, south}, {east, south}, {west, north}, {east, north}};
  std::array<double, 4> grid{};
  for (int i = 0; i < 4; ++i) {
    double x, y;
    // One failing corner discards the grid values gathered so far, so the result never mixes grid
    // and geographic coordinates.
    if (!m_converter.GeographicToGrid(geographic[i].y, geographic[i].x, x, y)) return box;
    // The first corner seeds all four sides; starting from zeros would stretch the box to the
    // grid's origin.
    if (i == 0) grid = {x, y, x, y};
    grid[0] = std::min(grid[0], x), grid[1] = std::min(grid[1], y);
    grid[2] = std::max(grid[2], x), grid[3] = std::max(grid[3], y);
  }
  return grid;
}

bool CGridManager::BuildTile(const sTile& tile, const std::array<sGridPoint, 4>& worldCorners, bool wrapped,
                             CGridImageRenderer& renderer) {
  if (!m_grid.IsOpen() || tile.width <= 0 || tile.height <= 0) return false;
  const std::array<double, 4> box = TileGridBox(worldCorners, wrapped);
  m_resolutionLevel = ChooseLevel(tile.width, box[2] - box[0]);
  // Must run before the settings are read below. Its result is not needed, because s refers to the
  // corrected settings themselves.
  ValidateSettings();
  const auto& s = m_settings;
  auto colouring = std::make_unique<CGridColorMap>(m_colorMap);
  colouring->SetValueRange(m_rangeMinimum, m_rangeMaximum, m_mapping);
  colouring->SetColourAboveRange(s.colourAboveRange);
  colouring->SetColourBelowRange(s.colourBelowRange);
  // release gives up the unique_ptr's hold, so from here on this function no longer deletes the
  // colouring.
  renderer.SetColouring(colouring.release(), true);
  renderer.SetOutOfRange(1);
  renderer.SetMode(s.colouringMode);
  renderer.SetSun(s.shading, s.sunAzimuth, s.sunElevation, s.exaggeration);
  renderer.SetContrast(s.contrast);
  renderer.SetOpacity(s.opacity);
  renderer.SetGapSearch(s.gapSearch, s.gapSearchDepth);
  renderer.SetCountScaling(s.countScaling);
  renderer.SetCoarseStep(s.coarseStep);
  renderer.SetValueKinds(s.valueKind, s.secondValueKind, s.combineOperation);
  // The image covers the upright box in grid coordinates, not the tile's own outline; the render
  // transform fits it to the screen when it is drawn. The order is again south-west, south-east,
  // north-west, north-east.
  const std::array<sGridPoint, 4> corners = {sGridPoint{box[0], box[1]}, sGridPoint{box[2], box[1]},
                                             sGridPoint{box[0], box[3]}, sGridPoint{box[2], box[3]}};
  return renderer.Build(s.valueLayer, s.secondLayer, m_resolutionLevel, corners);
}

bool CGridManager::GetExtents(point& min, point& max) {
  double west, south, east, north;
  if (!GetExtents(west, south, east, north)) return false;
  min = {west, south};
  max = {east, north};
  return true;
}

// The result holds the converter's address and the viewport's transform pointer, so it must not
// outlive either. Left and top are copied, so a viewport that moves later needs a new render
// transform.
CNewRenderTransform CGridManager::RenderTransform(const CViewport& viewport) const {
  const ITransform* transform = viewport.GetTransform();
  const auto* exact = dynamic_cast<const CDefaultTransform*>(transform);
  const double left = viewport.GetState().left, top = viewport.GetState().top;
  return CNewRenderTransform(&m_converter, [transform, exact, left, top](double longitude, double latitude, double& x,
                                                                          double& y) {
    if (!transform) return false;
    point device;
    // The default transform gives fractional device coordinates. Others answer through an integer
    // POINT, so their positions are whole pixels.
    if (exact) {
      device = exact->WorldToDevicePoint(point{longitude, latitude});
    } else {
      POINT pixel;
      transform->WorldToDevice(pixel, point{longitude, latitude});
      device = {static_cast<double>(pixel.x), static_cast<double>(pixel.y)};
    }
    x = device.x - left;
    y = device.y - top;
    return std::isfinite(x) && std::isfinite(y);
  });
}

void CGridManager::Draw(CViewport& viewport, int level) {
  if (level != m_layer || !m_grid.IsOpen()) return;
  CCanvas* canvas = viewport.GetCanvas();
  const ITransform* transform = viewport.GetTransform();
  if (!canvas || !transform) return;
  const sViewportState& state = viewport.GetState();
  // The canvas's images are the device rectangle's size; a tile beyond them is cut at their edge.
  const int width = std::min<int64_t>(state.WidthPixels(), canvas->Width());
  const int height = std::min<int64_t>(state.HeightPixels(), canvas->Height());
  // Past 90 degrees either way the view lies nearer the 180th meridian than Greenwich, so the seam
  // of the longitude comparison is moved to 0.
  const bool wrapped = state.centreLon < -90.0 || state.centreLon > 90.0;
  const CNewRenderTransform render = RenderTransform(viewport);
  auto* gdiplus = dynamic_cast<CGdiplusCanvas*>(canvas);
  for (const sTile& tile : Tiles(width, height)) {
    const int right = std::min(tile.left + tile.width, width), bottom = std::min(tile.top + tile.height, height);
    const int xs[4] = {tile.left, right, tile.left, right};
    // Device y grows downwards, so the bottom edge comes first to give the south-west, south-east,
    // north-west, north-east order in a north-up view.
    const int ys[4] = {bottom, bottom, tile.top, tile.top};
    std::array<sGridPoint, 4> corners;
    for (int i = 0; i < 4; ++i) {
      point world;
      transform->DeviceToWorld(world, POINT{state.left + xs[i], state.top + ys[i]});
      corners[static_cast<std::size_t>(i)] = {world.x, world.y};
    }
    CGridImageRenderer renderer(m_grid);
    // A tile that yields no image is left out together with its outlines; the remaining tiles are
    // still drawn.
    if (!BuildTile(tile, corners, wrapped, renderer)) continue;
    const Vyk::Canvas::RECT rect{tile.left, tile.top, right, bottom};
    // Blending needs the layer's image, which only the GDI+ canvas offers here. On another canvas
    // the tile goes through the device context whatever the opacity.
    if (m_settings.opacity >= 100.0 || !gdiplus) {
      renderer.DrawToDC(canvas->GetDC(m_layer), rect, render);
    } else if (Vyk::Canvas::CImage* image = gdiplus->GetImage(m_layer)) {
      renderer.DrawToBitmap(*image, rect, render);
    }
    if (m_settings.cellOutlines) renderer.DrawCellOutlines(canvas->GetDC(m_layer), render);
  }
}

// Level, cell size and position are filled in before the checks, so they can be shown even where
// no cell with data is found and valid stays false.
sGridCellEvaluation EvaluateGridCellAt(CGridManager& manager, double x, double y) {
  sGridCellEvaluation e;
  Vyk::CVYKGrid& grid = manager.Grid();
  e.level = manager.LastResolutionLevel();
  e.cellSize = grid.GetCellSize(e.level);
  e.easting = x;
  e.northing = y;
  if (!grid.IsOpen()) return e;
  const int layer = grid.IsLayer(manager.Settings().valueLayer) ? manager.Settings().valueLayer : 0;
  if (!grid.IsLayer(layer)) return e;
  int32_t column, row;
  int cellColumn, cellRow;
  if (!grid.GetPartitionIndex(e.level, x, y, column, row)) return e;
  grid.GetCellIndex(e.level, x, y, column, row, cellColumn, cellRow);
  const Vyk::CVYKGridCodec& codec = grid.GetLayerCodec(layer);
  std::vector<uint8_t> record(static_cast<std::size_t>(codec.GetRecordSize()));
  if (!grid.ReadRecord(layer, e.level, column, row, cellColumn, cellRow, record.data()) ||
      !codec.HoldsData(record.data()))
    return e;
  e.valid = true;
  e.mean = codec.GetValue(record.data(), 0);
  e.minimum = codec.GetValue(record.data(), 1);
  e.maximum = codec.GetValue(record.data(), 2);
  e.count = codec.GetValue(record.data(), 3);
  e.deviation95 = codec.GetValue(record.data(), 4);
  return e;
}

// An unknown layer counts as a finished visit, hence true. The overlap test is strict, so a
// partition that merely touches the rectangle's edge is skipped.
bool VisitGridCells(Vyk::CVYKGrid& grid, int layer, int level, const double* rect, const GridCellVisitor& visit) {
  if (!grid.IsLayer(layer)) return true;
  const Vyk::CVYKGridCodec& codec = grid.GetLayerCodec(layer);
  const int size = codec.GetRecordSize();
  std::vector<std::pair<int32_t, int32_t>> partitions;
  for (const auto* p : grid.GetPartitions(layer, level))
    if (!rect || (p->west < rect[2] && p->east > rect[0] && p->south < rect[3] && p->north > rect[1]))
      partitions.emplace_back(p->column, p->row);
  for (const auto& [column, row] : partitions) {
    const uint8_t* records = grid.GetPartitionRecords(layer, level, column, row);
    // Unlike UpdateValueRanges, the visit passes over a partition that cannot be read, and the
    // result does not tell.
    if (!records) continue;
    for (int cellRow = 0; cellRow < Vyk::Grid::kPartitionSide; ++cellRow)
      for (int cellColumn = 0; cellColumn < Vyk::Grid::kPartitionSide; ++cellColumn) {
        // Records lie row by row: row 2, column 3 is record 2 * kPartitionSide + 3, times the
        // record size in bytes.
        const uint8_t* record =
            records + static_cast<std::size_t>(cellRow * Vyk::Grid::kPartitionSide + cellColumn) * size;
        if (!codec.TestFlags(record, Vyk::CVYKGridCodec::kHasData)) continue;
        double x, y;
        grid.GetCellCenter(level, column, row, cellColumn, cellRow, x, y);
        if (!visit(x, y, record, codec)) return false;
      }
  }
  return true;
}

}  // namespace Vyk::DisplayManagers
