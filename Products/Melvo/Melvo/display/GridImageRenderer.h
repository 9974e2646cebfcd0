#pragma once
// The picture of the survey grid for one tile of a view: one pixel per grid cell of the chosen
// level (or per step cells), coloured by the cell's value, optionally shaded by an artificial sun,
// as a 32-bit bitmap of straight B, G, R, A pixels stored bottom-up (row 0 in memory is the
// southernmost row). Pixels that get no colour stay fully transparent black. The render transform
// places the image's corners in the view; drawing warps the image onto that quadrilateral of the
// tile (nearest cell per device pixel) and blends it over what the tile holds, premultiplied.
//
// Made for one tile, configured, built and dropped; the sun and an owned colouring object die
// with it.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "GridColor.h"
#include "SunIllumination.h"
#include "VYKDib.h"

namespace Vyk {
class CVYKGrid;
class CVYKGridCodec;
class CVYKGridIterator;
}

namespace Vyk::Canvas {
class CDrawContext;
class CImage;
struct RECT;
}

namespace Vyk::DisplayManagers {

class CGridGeoConverter;

// Grid coordinates to device pixels: through the converter to geographic coordinates when it is
// ready (the grid coordinates stand as longitude and latitude otherwise), then through the view's
// world-to-device mapping. The pixel is kept as doubles.
class CNewRenderTransform {
 public:
  using WorldToDevice = std::function<bool(double longitude, double latitude, double& x, double& y)>;
  CNewRenderTransform(const CGridGeoConverter* converter, WorldToDevice worldToDevice)
      : m_converter(converter), m_worldToDevice(std::move(worldToDevice)) {}
  bool operator()(double gridX, double gridY, double& deviceX, double& deviceY) const;

 private:
  const CGridGeoConverter* m_converter;
  WorldToDevice m_worldToDevice;
};

struct sGridPoint {
  double x = 0;
  double y = 0;
};

class CGridImageRenderer {
 public:
  // More cells than this are refused (3072 x 3072).
  static constexpr int64_t kMaxCells = 0x900000;
  enum eMode : int { kColour = 0, kShading = 1, kColourWithShading = 2 };

  explicit CGridImageRenderer(Vyk::CVYKGrid& grid);
  ~CGridImageRenderer();
  CGridImageRenderer(const CGridImageRenderer&) = delete;
  CGridImageRenderer& operator=(const CGridImageRenderer&) = delete;

  // Replaces the colouring object (deleting the previous one when it was owned). Null colours
  // every value white over the range 0..0.
  void SetColouring(IVYKGridColor* colouring, bool owned);
  void SetOutOfRange(int on) { m_outOfRange = on; }
  // Below 3 (0 colour, 1 shading only, 2 colour with shading); others are ignored.
  void SetMode(int mode);
  // Kinds 0..8 and operation 0..4 (1 a - b, 2 b - a, 3 a + b, 4 b), else ignored.
  void SetValueKinds(int kind, int secondKind, int operation);
  // Azimuth brought into [0, 360); elevation limited to [0, 90]; exaggeration only when > 0.
  void SetSun(int shading, double azimuth, double elevation, double exaggeration);
  // Limited to [0, 100] percent.
  void SetContrast(double percent);
  // Only within [0, 100] percent: alpha = trunc(percent / 100 x 255 + 0.5).
  void SetOpacity(double percent);
  void SetGapSearch(int on, int depth);
  void SetCountScaling(bool on) { m_countScaling = on; }
  void SetCoarseStep(bool on) { m_coarseStep = on; }

  // Builds the image of the value layer (combined with the second layer when the operation is
  // not 0 and the layer exists) at the level over the box of the four grid corners. False, and
  // no image, when the grid is not open, the level is not 0..5, the value layer does not exist,
  // the area holds one row or column of cells or less, or the image would exceed kMaxCells.
  bool Build(int valueLayer, int secondLayer, int level, const std::array<sGridPoint, 4>& corners);

  // The four image corners (south-west, south-east, north-west, north-east) through the render
  // transform, less the tile's origin. False when a corner does not map or nothing was built.
  bool DeviceCorners(const CNewRenderTransform& transform, int tileLeft, int tileTop,
                     std::array<sGridPoint, 4>& out) const;

  // Warps the built image into the tile (device pixels of the context, or of the bitmap) and
  // draws it there over what it holds; pixels outside the image's quadrilateral stay as they
  // were. False, nothing drawn, when the tile is empty, the grid is not open, nothing was built,
  // a corner does not map or the quadrilateral cannot be warped onto (degenerate, not convex).
  bool DrawToDC(Vyk::Canvas::CDrawContext* dc, const Vyk::Canvas::RECT& tile, const CNewRenderTransform& transform) const;
  bool DrawToBitmap(Vyk::Canvas::CImage& bitmap, const Vyk::Canvas::RECT& tile,
                    const CNewRenderTransform& transform) const;
  // Outlines, in a solid one-pixel light grey pen (0xC0C0C0), of the cells that received a
  // colour: each cell's quadrilateral under the same warp, in the context's device pixels, all in
  // one poly-polyline. False when nothing could be drawn (as for DrawToDC).
  bool DrawCellOutlines(Vyk::Canvas::CDrawContext* dc, const CNewRenderTransform& transform) const;

  const Vyk::CVYKDib& Image() const { return m_image; }
  int Columns() const { return m_columns; }
  int Rows() const { return m_rows; }
  int Step() const { return m_step; }
  int Level() const { return m_level; }
  int SourceLevel() const { return m_sourceLevel; }
  // South-west, south-east, north-west, north-east corners of the image in grid coordinates.
  const std::array<sGridPoint, 4>& ImageCorners() const { return m_imageCorners; }
  double ValueFactor() const { return m_valueFactor; }
  double SecondValueFactor() const { return m_secondFactor; }
  uint8_t Alpha() const { return m_alpha; }
  int Mode() const { return m_mode; }
  double SunAzimuth() const { return m_azimuth; }
  double SunElevation() const { return m_elevation; }
  double Exaggeration() const { return m_exaggeration; }
  double ContrastFactor() const { return m_contrastFactor; }
  double Brightness() const { return m_brightness; }
  const CSunIllumination& Sun() const { return *m_sun; }

 private:
  void Fill(Vyk::CVYKGridIterator& walk, int valueLayer, int secondLayer);
  // The colour of a cell with data (value record, second record or null), -1 for none.
  int PixelColour(const uint8_t* value, const uint8_t* second, double light) const;
  void FillGaps(int layer, std::vector<uint8_t>& row, int rowIndex);
  // The image warped into a tile of width x height pixels whose origin is at (left, top) of the
  // device, as premultiplied pixels; false when it cannot be.
  bool Warp(const CNewRenderTransform& transform, int left, int top, int width, int height,
            Vyk::Canvas::CImage& out) const;

  Vyk::CVYKGrid& m_grid;
  int m_level = 0;
  int m_sourceLevel = 0;
  int m_deepestLevel = 0;
  double m_cellSize = 0;
  double m_halfCellSize = 0;
  double m_box[4] = {0, 0, 0, 0};  // west, south, east, north
  std::array<sGridPoint, 4> m_imageCorners{};
  int m_kind = 0;
  int m_secondKind = 0;
  int m_operation = 0;
  IVYKGridColor* m_colouring = nullptr;
  bool m_ownsColouring = false;
  int m_outOfRange = 0;
  double m_lower = 0;
  double m_upper = 0;
  Vyk::CVYKDib m_image;
  std::unique_ptr<CSunIllumination> m_sun;
  int m_shading = 0;
  double m_azimuth = 0;
  double m_elevation = 45;
  double m_exaggeration = 2.0;
  double m_contrast = 80;
  double m_contrastFactor = 0.00625;
  double m_brightness = 1.0 / 1.8;
  uint8_t m_alpha = 255;
  int m_mode = kColour;
  int m_gapSearch = 0;
  int m_gapSearchDepth = 3;
  bool m_countScaling = false;
  double m_valueFactor = 1.0;
  double m_secondFactor = 1.0;
  bool m_coarseStep = false;
  int m_step = 1;
  int m_columns = 0;
  int m_rows = 0;
  // The walk: its cells across and down, and its west and north edges.
  int m_cellsAcross = 0;
  int m_cellsDown = 0;
  double m_west = 0;
  double m_north = 0;
  double m_sourceCellSize = 0;
  const Vyk::CVYKGridCodec* m_valueCodec = nullptr;
  const Vyk::CVYKGridCodec* m_secondCodec = nullptr;
};

}  // namespace Vyk::DisplayManagers
