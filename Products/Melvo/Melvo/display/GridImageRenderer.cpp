/*
 * Turns an area of the survey grid into a small bitmap and stretches that bitmap onto a view. The
 * setters store the settings that Build reads, so they come before it; later changes leave the
 * finished pixels as they are. Build fixes the area and the sampling, then Fill walks the cells
 * from north to south, keeping three rows so that a cell's light can come from its neighbours. The
 * draw methods map the image corners to the device, and both pixel-drawing ones share Warp.
 */
#include "GridImageRenderer.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "DrawContext.h"
#include "Graphics.h"
#include "GridGeoConverter.h"
#include "Image.h"
#include "PlaneGeometry.h"
#include "VYKGrid.h"
#include "VYKGridIterator.h"
#include "WarpBilinear.h"

namespace Vyk::DisplayManagers {

namespace {

constexpr int kWhite = 0xFFFFFF;

// The three channels are equal, so byte order does not matter here: light 0.5 gives 127.5, rounded
// to 128, hence 0x808080.
int Grey(double light) {
  const int g = static_cast<int>(std::lround(std::clamp(light, 0.0, 1.0) * 255.0));
  return g | (g << 8) | (g << 16);
}

// The low byte of the colour is red and lands third in the B, G, R, A pixel: 0x0000FF is stored as
// 00 00 FF.
void PutPixel(uint8_t* p, int colour, uint8_t alpha) {
  p[0] = static_cast<uint8_t>((colour >> 16) & 0xFF);
  p[1] = static_cast<uint8_t>((colour >> 8) & 0xFF);
  p[2] = static_cast<uint8_t>(colour & 0xFF);
  p[3] = alpha;
}

}  // namespace

// The view's mapping takes longitude first, while the converter returns latitude first. An empty
// mapping gives false here; calling an empty std::function would throw.
bool CNewRenderTransform::operator()(double gridX, double gridY, double& deviceX, double& deviceY) const {
  double longitude = gridX, latitude = gridY;
  if (m_converter && m_converter->IsReady() && !m_converter->GridToGeographic(gridX, gridY, latitude, longitude))
    return false;
  return m_worldToDevice && m_worldToDevice(longitude, latitude, deviceX, deviceY);
}

CGridImageRenderer::CGridImageRenderer(Vyk::CVYKGrid& grid) : m_grid(grid), m_sun(std::make_unique<CSunIllumination>()) {}

// Setting a null colouring deletes an owned object and leaves a borrowed one alone.
CGridImageRenderer::~CGridImageRenderer() { SetColouring(nullptr, false); }

void CGridImageRenderer::SetColouring(IVYKGridColor* colouring, bool owned) {
  // Handing in the object already held does not delete it, so a repeated call can change who owns
  // it.
  if (m_ownsColouring && m_colouring != colouring) delete m_colouring;
  m_colouring = colouring;
  m_ownsColouring = colouring && owned;
}

void CGridImageRenderer::SetMode(int mode) {
  if (mode >= 0 && mode < 3) m_mode = mode;
}

void CGridImageRenderer::SetValueKinds(int kind, int secondKind, int operation) {
  // All or nothing: one value out of range leaves all three settings as they were.
  if (kind < 0 || kind >= 9 || secondKind < 0 || secondKind >= 9 || operation < 0 || operation >= 5) return;
  m_kind = kind;
  m_secondKind = secondKind;
  m_operation = operation;
}

void CGridImageRenderer::SetSun(int shading, double azimuth, double elevation, double exaggeration) {
  m_shading = shading;
  // Into [0, 360): -45 is the north-west sun at 315, not the north-east one at 45.
  if (std::isfinite(azimuth)) m_azimuth = NormalizeAngle360(azimuth);
  // An infinite elevation is clamped to a limit, but NaN would pass through the clamp, so it is
  // refused first.
  if (!std::isnan(elevation)) m_elevation = std::clamp(elevation, 0.0, 90.0);
  if (exaggeration > 0 && std::isfinite(exaggeration)) m_exaggeration = exaggeration;
}

void CGridImageRenderer::SetContrast(double percent) {
  if (std::isnan(percent)) return;
  m_contrast = std::clamp(percent, 0.0, 100.0);
  // 0.0078125 is 1/128, which scales a channel's distance from the middle value 128. At 80 percent
  // the factor is 0.00625 and the brightness 1/1.8, the same as the members' initial values.
  m_contrastFactor = m_contrast / 100.0 * 0.0078125;
  m_brightness = 1.0 / (m_contrast / 100.0 + 1.0);
}

void CGridImageRenderer::SetOpacity(double percent) {
  // Written as a negated range test so that NaN is refused too.
  if (!(percent >= 0 && percent <= 100)) return;
  // Truncated: rounding 255.5 would give 256, which wraps to 0 in a byte.
  m_alpha = static_cast<uint8_t>(std::trunc(percent / 100.0 * 255.0 + 0.5));
}

void CGridImageRenderer::SetGapSearch(int on, int depth) {
  m_gapSearch = on;
  m_gapSearchDepth = depth;
}

// The old image goes first, so a refused build cannot leave an earlier picture to be drawn.
bool CGridImageRenderer::Build(int valueLayer, int secondLayer, int level, const std::array<sGridPoint, 4>& corners) {
  m_image.Clear();
  m_columns = m_rows = 0;
  if (level < 0 || level >= kGridLevels || !m_grid.IsOpen() || !m_grid.IsLayer(valueLayer) || !m_grid.IsOriginSet())
    return false;
  m_level = level;
  // In coarse-step mode the cells come from level 0 and are thinned out by m_step; otherwise the
  // requested level is read directly.
  m_sourceLevel = m_coarseStep ? 0 : level;
  // The search depth counts from the requested level: depth 3 at level 4 would be 7 and is held to
  // the last level. A negative depth ends at the requested level itself.
  m_deepestLevel = std::clamp(m_gapSearchDepth + level, level, kGridLevels - 1);
  m_cellSize = m_grid.GetCellSize(level);
  m_halfCellSize = m_cellSize / 2;

  // The four corners may form a rotated or skewed shape, so the upright box around them is taken.
  // One corner that is not finite refuses the build, as it would spoil the minima and maxima.
  double west = corners[0].x, east = west, south = corners[0].y, north = south;
  for (const sGridPoint& p : corners) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    west = std::min(west, p.x), east = std::max(east, p.x);
    south = std::min(south, p.y), north = std::max(north, p.y);
  }
  // The margin is one cell of the requested level, not of the source level, on each side; even
  // four equal corners then span two cells.
  m_box[0] = west - m_cellSize, m_box[1] = south - m_cellSize;
  m_box[2] = east + m_cellSize, m_box[3] = north + m_cellSize;

  // The cells of the box at the source level, within the grid's extent (nothing lies outside).
  const int source = m_sourceLevel;
  int32_t c0, r0, c1, r1;
  m_grid.GetPartitionIndex(source, m_box[0], m_box[1], c0, r0);
  m_grid.GetPartitionIndex(source, m_box[2], m_box[3], c1, r1);
  int cc0, cr0, cc1, cr1;
  m_grid.GetCellIndex(source, m_box[0], m_box[1], c0, r0, cc0, cr0);
  m_grid.GetCellIndex(source, m_box[2], m_box[3], c1, r1, cc1, cr1);
  const int f = CVYKGrid::LevelFactor(source);
  // Brings a level-0 partition index to the multiple of f at or below it, the form in which the
  // source level's partitions are compared: with f = 4, 7 becomes 4.
  auto down = [f](int32_t v) { return static_cast<int32_t>(f * GridFloorDiv(v, f)); };
  int32_t minC, maxC, minR, maxR;
  m_grid.GetLevel0Extent(minC, maxC, minR, maxR);
  // The cell index belonged to the partition that was cut off, so it restarts at the outermost
  // cell of the new boundary partition.
  if (c0 < down(minC)) c0 = down(minC), cc0 = 0;
  if (r0 < down(minR)) r0 = down(minR), cr0 = 0;
  if (c1 > down(maxC)) c1 = down(maxC), cc1 = Grid::kPartitionSide - 1;
  if (r1 > down(maxR)) r1 = down(maxR), cr1 = Grid::kPartitionSide - 1;
  // Cell indices are comparable only within one partition, so they decide only when both ends
  // share it. A box wholly outside the extent ends here.
  if (c0 > c1 || r0 > r1 || (c0 == c1 && cc0 > cc1) || (r0 == r1 && cr0 > cr1)) return false;

  CVYKGridIterator walk(m_grid);
  // The end cells are passed one past the last, while the partition indices c1 and r1 stay
  // inclusive.
  walk.StartRange(source, c0, c1, r0, r1, cc0, cr0, cc1 + 1, cr1 + 1, true, false);
  m_cellsAcross = walk.GetTotalColumns();
  m_cellsDown = walk.GetTotalRows();
  if (m_cellsAcross <= 1 || m_cellsDown <= 1) return false;
  m_west = walk.GetExtent().x1;
  m_north = walk.GetExtent().y1;
  m_sourceCellSize = m_grid.GetCellSize(source);

  // Capped at 16, so a level factor of 32 still samples every 16th cell.
  m_step = m_coarseStep ? std::min(CVYKGrid::LevelFactor(level), 16) : 1;
  // Rounded up so that the last partial step keeps a pixel: 10 cells at step 4 give 3 columns.
  m_columns = (m_cellsAcross + m_step - 1) / m_step;
  m_rows = (m_cellsDown + m_step - 1) / m_step;
  const double span = m_step * m_sourceCellSize;
  // Measured in whole pixels, so it can pass the last cell: 3 columns at step 4 cover 12 cells
  // even when 10 were walked. The warp needs pixels of equal size.
  const double imageEast = m_west + m_columns * span, imageSouth = m_north - m_rows * span;
  m_imageCorners = {sGridPoint{m_west, imageSouth}, sGridPoint{imageEast, imageSouth}, sGridPoint{m_west, m_north},
                    sGridPoint{imageEast, m_north}};

  m_sun->SetSunPosition(m_azimuth, m_elevation, false);
  m_sun->SetSlopeFactor(m_exaggeration);
  // The slope is taken between adjacent source cells even when pixels are several cells apart, so
  // the sun gets the source cell size and not the pixel span.
  m_sun->SetCellSize(m_sourceCellSize);

  // Counts of a coarse cell add up the level-0 cells beneath it; scaled, they read per level-0
  // cell. The factor is that of the level the counts are read from.
  m_valueFactor = m_secondFactor = 1.0;
  if (m_countScaling) {
    // The cell covers f x f level-0 cells: with f = 4, a count of 32 reads as 2.
    const double scale = 1.0 / (static_cast<double>(f) * f);
    if (m_kind == 3) m_valueFactor = scale;
    if (m_secondKind == 3) m_secondFactor = scale;
  }

  // Widened to 64 bits before multiplying, so a huge area is refused instead of overflowing the
  // product.
  if (static_cast<int64_t>(m_columns) * m_rows > kMaxCells) {
    m_columns = m_rows = 0;
    return false;
  }
  if (!m_image.Create(m_columns, m_rows, 32)) return false;
  // Fill allocates its row buffers, so running out of memory surfaces here; the half-painted image
  // is then dropped.
  try {
    Fill(walk, valueLayer, secondLayer);
  } catch (const std::exception&) {
    m_image.Clear();
    return false;
  }
  return true;
}

// Row r lives in slot r % 3 of every buffer. Row i + 1 is read before row i is painted and
// overwrites row i - 2, which is no longer needed.
void CGridImageRenderer::Fill(Vyk::CVYKGridIterator& walk, int valueLayer, int secondLayer) {
  if (m_colouring) m_colouring->GetRange(m_lower, m_upper);
  else m_lower = m_upper = 0;
  const CVYKGridCodec& codec = m_grid.GetLayerCodec(valueLayer);
  const bool combining = m_operation != 0 && m_grid.IsLayer(secondLayer);
  const CVYKGridCodec& secondCodec = m_grid.GetLayerCodec(secondLayer);
  // PixelColour reads both codecs through these members, so they must be set before the first
  // pixel.
  m_valueCodec = &codec;
  m_secondCodec = &secondCodec;
  const bool shaded = m_mode != kColour;
  // Gaps are filled for the shading only, and only when there is a coarser level to take them
  // from.
  const bool gaps = shaded && m_gapSearch != 0 && m_deepestLevel > m_sourceLevel;
  const std::size_t size = codec.GetRecordSize(), secondSize = combining ? secondCodec.GetRecordSize() : 0;
  const std::size_t across = static_cast<std::size_t>(m_cellsAcross);

  // Three rows at a time: previous (north), current and next (south) of the walk, top-down.
  // The heights of the shading rows are decoded once per row, with whether each cell has data,
  // since every cell is read again as the neighbour of four others.
  std::array<std::vector<uint8_t>, 3> values, seconds, shades, hasData;
  std::array<std::vector<double>, 3> heights;
  for (int i = 0; i < 3; ++i) {
    values[i].resize(across * size);
    if (combining) seconds[i].resize(across * secondSize);
    if (gaps) shades[i].resize(across * size);
    if (shaded) heights[i].resize(across), hasData[i].resize(across);
  }
  // Filled records go to a separate buffer, so the colour still comes from the original cell. A
  // filled gap therefore appears in shading-only mode, but stays transparent in colour with
  // shading.
  auto& shading = gaps ? shades : values;
  auto read = [&](int row) {
    const int slot = row % 3;
    // Each ReadRow belongs to the row the walk stands on, so both layers have to be read before
    // the walk moves on.
    walk.ReadRow(valueLayer, values[slot].data());
    if (combining) walk.ReadRow(secondLayer, seconds[slot].data());
    if (gaps) {
      shades[slot] = values[slot];
      FillGaps(valueLayer, shades[slot], row);
    }
    if (!shaded) return;
    const uint8_t* record = shading[slot].data();
    for (std::size_t k = 0; k < across; ++k, record += size) {
      hasData[slot][k] = codec.HoldsData(record);
      // The light always comes from value kind 0 of the value layer, whatever kind is being
      // coloured.
      heights[slot][k] = hasData[slot][k] ? codec.GetValue(record, 0) : 0.0;
    }
  };

  int row;
  // Row 0 is read ahead of the loop, which then stays one row in advance to have the southern
  // neighbour at hand.
  if (!walk.FirstRow(row)) return;
  read(0);
  for (int i = 0; i < m_cellsDown; ++i) {
    if (i + 1 < m_cellsDown) {
      if (!walk.NextRow(row)) break;
      read(i + 1);
    }
    // Tested only after the read: skipped rows still have to pass through the window, as row 4 at
    // step 4 takes row 3 as its northern neighbour.
    if (i % m_step != 0) continue;
    const uint8_t* value = values[i % 3].data();
    const uint8_t* second = combining ? seconds[i % 3].data() : nullptr;
    // The heights of this row and its neighbours, each with whether the cell has data.
    const double* z0 = shaded ? heights[i % 3].data() : nullptr;
    const uint8_t* has0 = shaded ? hasData[i % 3].data() : nullptr;
    const bool hasNorth = i > 0, hasSouth = i + 1 < m_cellsDown;
    // (i + 2) % 3 is the slot of row i - 1 without a negative remainder: for i = 3 it is slot 2,
    // which holds row 2.
    const double* zNorth = shaded && hasNorth ? heights[(i + 2) % 3].data() : nullptr;
    const uint8_t* hasN = shaded && hasNorth ? hasData[(i + 2) % 3].data() : nullptr;
    const double* zSouth = shaded && hasSouth ? heights[(i + 1) % 3].data() : nullptr;
    const uint8_t* hasS = shaded && hasSouth ? hasData[(i + 1) % 3].data() : nullptr;
    // The walk starts in the north but memory row 0 is the southernmost: with 5 image rows, the
    // first one painted is Row(4).
    uint8_t* out = m_image.Row(m_rows - 1 - i / m_step);
    for (std::size_t k = 0; k < across; k += static_cast<std::size_t>(m_step), out += 4) {
      double light = 0;
      if (shaded) {
        // The pixel is left unwritten and so stays transparent; the loop header still advances
        // out, keeping it in step with k.
        if (!has0[k]) continue;
        const double z = z0[k];
        // A neighbour without data (or beyond the walk) counts as the cell itself.
        const double n = zNorth && hasN[k] ? zNorth[k] : z;
        const double s = zSouth && hasS[k] ? zSouth[k] : z;
        // East and west are the cells directly beside this one, also when the loop moves on by
        // more than one cell.
        const double e = k + 1 < across && has0[k + 1] ? z0[k + 1] : z;
        const double w = k > 0 && has0[k - 1] ? z0[k - 1] : z;
        light = m_sun->Illuminate(n, e, s, w);
        if (m_mode == kShading) {
          PutPixel(out, Grey(light), m_alpha);
          continue;
        }
      }
      const int colour = PixelColour(value + k * size, second ? second + k * secondSize : nullptr, light);
      if (colour != IVYKGridColor::kNoColour) PutPixel(out, colour, m_alpha);
    }
  }
}

// Scales, combines, tests the range and then colours, in that order, so the range applies to the
// combined value and not to the single layers.
int CGridImageRenderer::PixelColour(const uint8_t* value, const uint8_t* second, double light) const {
  const CVYKGridCodec& codec = *m_valueCodec;
  if (!codec.HoldsData(value)) return IVYKGridColor::kNoColour;
  double v = codec.GetValue(value, m_kind) * m_valueFactor;
  if (second) {
    // Both cells need data for every operation, even for 4, which shows only the second value.
    if (!m_secondCodec->HoldsData(second)) return IVYKGridColor::kNoColour;
    const double a = v, b = m_secondCodec->GetValue(second, m_secondKind) * m_secondFactor;
    switch (m_operation) {
      case 1: v = a - b; break;
      case 2: v = b - a; break;
      case 3: v = a + b; break;
      case 4: v = b; break;
      default: break;
    }
  }
  // The lower limit is excluded and the upper included: over 10 to 20, the value 20 is coloured
  // while 10 counts as below the range.
  if (m_lower < v && v <= m_upper) {
    const int colour = m_colouring ? m_colouring->ColourOfValue(v) : kWhite;
    if (colour == IVYKGridColor::kNoColour || m_mode != kColourWithShading) return colour;
    auto channel = [&](int shift) {
      const double c = (colour >> shift) & 0xFF;
      // Contrast spreads the channel around 128 before the light scales it. With the initial
      // settings, c = 200 and light 0.5: (72 x 0.00625 + 1) x 0.5 x 255 / 1.8 = 102.7, stored as
      // 103.
      const double shadedValue = ((c - 128) * m_contrastFactor + 1) * light * 255 * m_brightness;
      return static_cast<int>(std::lround(std::clamp(shadedValue, 0.0, 255.0))) << shift;
    };
    return channel(0) | channel(8) | channel(16);
  }
  if (!m_outOfRange) return IVYKGridColor::kNoColour;
  // Without a colouring object, values above the range are red and the others blue, as the low
  // byte is red. These colours are returned unshaded in every mode.
  if (v > m_lower) return m_colouring ? m_colouring->ColourAboveRange() : 0x0000FF;
  return m_colouring ? m_colouring->ColourBelowRange() : 0xFF0000;
}

// Gives each empty cell of the row the record of the finest coarser level that has data at its
// centre. Cells with no data up to the deepest level stay empty.
void CGridImageRenderer::FillGaps(int layer, std::vector<uint8_t>& row, int rowIndex) {
  const CVYKGridCodec& codec = m_grid.GetLayerCodec(layer);
  const std::size_t size = codec.GetRecordSize();
  std::vector<uint8_t> record(size);
  // Half a cell is added to aim at the centre, away from the cell borders: north edge 100 and cell
  // size 2 put row 0 at y = 99.
  const double y = m_north - (rowIndex + 0.5) * m_sourceCellSize;
  for (int k = 0; k < m_cellsAcross; ++k) {
    uint8_t* cell = row.data() + static_cast<std::size_t>(k) * size;
    if (codec.HoldsData(cell)) continue;
    const double x = m_west + (k + 0.5) * m_sourceCellSize;
    for (int level = m_sourceLevel + 1; level <= m_deepestLevel; ++level) {
      int32_t column, partitionRow;
      int cellColumn, cellRow;
      if (!m_grid.GetPartitionIndex(level, x, y, column, partitionRow)) continue;
      m_grid.GetCellIndex(level, x, y, column, partitionRow, cellColumn, cellRow);
      // Read into a scratch record, so a failed or empty read leaves the cell unchanged for the
      // next level.
      if (m_grid.ReadRecord(layer, level, column, partitionRow, cellColumn, cellRow, record.data()) &&
          codec.HoldsData(record.data())) {
        std::copy(record.begin(), record.end(), cell);
        break;
      }
    }
  }
}

// The corners are collected aside, so out keeps its old content when one of them does not map.
bool CGridImageRenderer::DeviceCorners(const CNewRenderTransform& transform, int tileLeft, int tileTop,
                                       std::array<sGridPoint, 4>& out) const {
  if (m_image.IsEmpty()) return false;
  std::array<sGridPoint, 4> result;
  for (int i = 0; i < 4; ++i) {
    if (!transform(m_imageCorners[i].x, m_imageCorners[i].y, result[i].x, result[i].y)) return false;
    result[i].x -= tileLeft;
    result[i].y -= tileTop;
  }
  out = result;
  return true;
}

namespace {

// A device coordinate as a whole pixel, held within +-2^30 so that a corner far outside the view
// (or not a number) cannot overflow the drawing arithmetic.
int32_t DevicePixel(double value) {
  constexpr double kLimit = 1073741824.0;
  if (!(value == value)) return 0;
  return static_cast<int32_t>(std::lround(std::clamp(value, -kLimit, kLimit)));
}

// The image rectangle's top-left, top-right, bottom-right and bottom-left corners are its
// north-west, north-east, south-east and south-west corners.
Vyk::Imaging::sQuad QuadOf(const std::array<sGridPoint, 4>& corners) {
  return {{{corners[2].x, corners[2].y}, {corners[3].x, corners[3].y}, {corners[1].x, corners[1].y},
           {corners[0].x, corners[0].y}}};
}

}  // namespace

// Works on an image of its own and moves it into out at the end, so out is untouched on every
// failure.
bool CGridImageRenderer::Warp(const CNewRenderTransform& transform, int left, int top, int width, int height,
                              Vyk::Canvas::CImage& out) const {
  constexpr int kMaxSide = 32767;  // the largest image side the canvas holds
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
  if (!m_grid.IsOpen() || m_image.IsEmpty() || m_image.BitsPerPixel() != 32) return false;
  std::array<sGridPoint, 4> corners;
  if (!DeviceCorners(transform, left, top, corners)) return false;

  const int columns = m_image.Width(), rows = m_image.Height();
  // The dib runs bottom-up: its top row is the last in memory, and rows step backwards.
  const Vyk::Imaging::sImage8 source{m_image.Row(rows - 1), columns, rows, -m_image.BytesPerRow(), 4};
  try {
    Vyk::Canvas::CImage warped(width, height);
    const Vyk::Imaging::sMutableImage8 target{warped.Data(), width, height, warped.Stride(), 4};
    if (Vyk::Imaging::WarpBilinear(source, {0, 0, columns, rows}, target, {0, 0, width, height}, QuadOf(corners),
                                   Vyk::Imaging::EInterpolation::Nearest) != Vyk::Imaging::EStatus::Ok)
      return false;
    // The warped pixels are the dib's straight B, G, R, A: premultiplied here, as a bitmap of
    // 32-bit ARGB pixels is drawn.
    for (int y = 0; y < height; ++y) {
      uint32_t* row = warped.Row(y);
      for (int x = 0; x < width; ++x) {
        // Alpha is the fourth byte in memory, which is the top byte of the pixel on a
        // little-endian machine.
        const uint32_t alpha = row[x] >> 24;
        if (alpha == 0) {
          // A premultiplied pixel with alpha 0 must have no colour either, or its channels would
          // be added to the background.
          row[x] = 0;
        } else if (alpha != 255) {
          row[x] = Vyk::Canvas::CImage::Premultiply(row[x]);
        }
      }
    }
    out = std::move(warped);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// The tile's origin is subtracted for the warp and added back as the drawing position, so the
// picture lands where the transform puts it.
bool CGridImageRenderer::DrawToDC(Vyk::Canvas::CDrawContext* dc, const Vyk::Canvas::RECT& tile,
                                  const CNewRenderTransform& transform) const {
  if (!dc || !dc->GetImage()) return false;
  Vyk::Canvas::CImage warped;
  if (!Warp(transform, tile.left, tile.top, tile.Width(), tile.Height(), warped)) return false;
  Vyk::Canvas::CGraphics graphics(*dc);
  // With the page unit set to pixels, the float rectangle means device pixels and the warped image
  // is drawn at its own size.
  graphics.SetPageUnit(Vyk::Canvas::UnitPixel);
  graphics.DrawImage(warped, Vyk::Canvas::RectF{static_cast<float>(tile.left), static_cast<float>(tile.top),
                                                static_cast<float>(warped.Width()), static_cast<float>(warped.Height())});
  return true;
}

bool CGridImageRenderer::DrawToBitmap(Vyk::Canvas::CImage& bitmap, const Vyk::Canvas::RECT& tile,
                                      const CNewRenderTransform& transform) const {
  Vyk::Canvas::CImage warped;
  if (!Warp(transform, tile.left, tile.top, tile.Width(), tile.Height(), warped)) return false;
  Vyk::Canvas::CGraphics graphics(bitmap);
  graphics.SetPageUnit(Vyk::Canvas::UnitPixel);
  graphics.DrawImage(warped, Vyk::Canvas::RectF{static_cast<float>(tile.left), static_cast<float>(tile.top),
                                                static_cast<float>(warped.Width()), static_cast<float>(warped.Height())});
  return true;
}

// Works in whole-device coordinates, hence the tile origin of 0, 0. Forward mapping of the pixel
// grid gives the same quadrilateral that Warp fills.
bool CGridImageRenderer::DrawCellOutlines(Vyk::Canvas::CDrawContext* dc, const CNewRenderTransform& transform) const {
  if (!dc || !dc->GetImage() || !m_grid.IsOpen() || m_image.IsEmpty() || m_image.BitsPerPixel() != 32) return false;
  std::array<sGridPoint, 4> corners;
  if (!DeviceCorners(transform, 0, 0, corners)) return false;
  const int columns = m_image.Width(), rows = m_image.Height();
  Vyk::Imaging::CBilinearTransform map;
  if (!map.Set({0, 0, columns, rows}, QuadOf(corners))) return false;

  using Vyk::Canvas::POINT;
  std::vector<POINT> points;
  std::vector<int> counts;
  // The corners of the cells along the upper and the lower edge of one image row.
  std::vector<POINT> upper(static_cast<std::size_t>(columns) + 1), lower(upper.size());
  // A row of n pixels has n + 1 corners. Each corner is computed once and shared, so neighbouring
  // outlines meet exactly.
  auto edge = [&](int y, std::vector<POINT>& out) {
    for (int x = 0; x <= columns; ++x) {
      const Vyk::Imaging::sPointD p = map.Forward(x, y);
      out[static_cast<std::size_t>(x)] = {DevicePixel(p.x), DevicePixel(p.y)};
    }
  };
  edge(0, upper);
  for (int y = 0; y < rows; ++y) {
    edge(y + 1, lower);
    const uint8_t* pixel = m_image.PixelAt(0, y);
    for (int x = 0; x < columns; ++x, pixel += 4) {
      // Alpha 0 marks a pixel without colour; an image built at 0 percent opacity therefore has no
      // outlines at all.
      if (pixel[3] == 0) continue;
      const std::size_t i = static_cast<std::size_t>(x);
      // The first corner is repeated because a polyline does not close itself, which makes five
      // points per cell.
      points.insert(points.end(), {upper[i], upper[i + 1], lower[i + 1], lower[i], upper[i]});
      counts.push_back(5);
    }
    // The lower edge of this row is the upper edge of the next; the other buffer is overwritten on
    // the next pass.
    std::swap(upper, lower);
  }
  // No coloured cell is a success with nothing to draw.
  if (counts.empty()) return true;
  const Vyk::Canvas::CPen previous = dc->SelectPen(Vyk::Canvas::CPen(Vyk::Canvas::PS_SOLID, 1, Vyk::Canvas::RGB(192, 192, 192)));
  dc->PolyPolyline(points, counts);
  // The caller's pen goes back into the context, which outlives this call.
  dc->SelectPen(previous);
  return true;
}

}  // namespace Vyk::DisplayManagers
