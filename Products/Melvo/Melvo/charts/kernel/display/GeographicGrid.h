#pragma once
// The overlays drawn over the chart: a geographic grid of meridians and parallels with labels in
// degrees and decimal minutes along the view's edges, and the north arrow. They need only a
// kernel canvas, the view's transform and the presentation library, so they are drawn here for
// whichever manager binds the canvas.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "CanvasBase.h"
#include "KernelTransforms.h"
#include "Primitives.h"

namespace Vyk::DisplayManagers {

// How one grid item is drawn.
struct sGridPainter {
  CCanvasBase* canvas = nullptr;
  int lineColour = 0;
  int labelColour = 0;
  uint8_t lineAlpha = 200;
  uint8_t labelAlpha = 200;
  float lineWidth = 0.0f;   // pixels
  float labelSize = 10.0f;  // points
  double minimumSpacing = 35.0;  // millimetres
  double labelOffset = 2.0;      // millimetres
  double labelHeight = 5.0;      // millimetres
  uint8_t sideMask = 15;  // 1 top, 2 left, 4 bottom, 8 right of a north-up view
  bool labels = true;
  bool antimeridian = true;
};

// The grid spacings of the degrees-and-minutes labels, in degrees, ascending: 0.00001' to 30',
// then 1, 2, 5, 10, 15 and 30 degrees.
const std::array<double, 26>& GridSpacings();

// Label texts in degrees and decimal minutes: "52° 5.150' N", "4° 03.000' E" (longitude
// minutes filled to six characters, latitude minutes to five).
std::string LatitudeLabel(double latitude);
std::string LongitudeLabel(double longitude);

// The view the grid is drawn for: the transform from world (longitude, latitude) to device,
// the device size, the view centre in world coordinates and the area the lines are clipped to.
struct sGridView {
  const C2DTransform* transform = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  Cad::Point centre;
  Cad::CAreaSet clip;
};

// The spacing chosen for the view, degrees; 0 when even the finest spacing spans the minimum
// on the device (no grid then).
double ChooseGridSpacing(const sGridPainter& painter, const sGridView& view);

// Draws the meridians, then the parallels, each followed by its labels when labels are on.
void DrawGeographicGrid(const sGridPainter& painter, const sGridView& view);

// Labels one grid line (world end points) on each visible piece long enough to carry one.
void DrawGridLabels(const sGridPainter& painter, const sGridView& view, const Cad::Point& p0, const Cad::Point& p1,
                    const std::string& text, bool meridian);

// A world line as the device pieces it shows inside the clip area: 11 points through the
// transform, clipped, truncated, thinned to 10 pixels and merged where collinear.
std::vector<std::vector<DevicePoint>> GridLinePieces(const sGridView& view, const Cad::Point& p0, const Cad::Point& p1);

// The north arrow: the library's vector symbol "NORTHAR1" at device point (40, 40), turned
// against the view's rotation (degrees), at alpha 128. A library without the symbol raises
// CIndexableMap's bad_index (the caller's pass ends there).
void DrawNorthArrow(CCanvasBase& canvas, const CPresentationLibrary& library, double viewRotationDegrees);

// The chart overlays of one view onto a bound canvas: the geographic grid in the colour given
// (labels on, 0.15 mm lines, 10-point labels at alpha 200, all four sides), then the north arrow.
void DrawChartOverlays(CCanvasBase& canvas, CViewport& viewport, int colour);

}  // namespace Vyk::DisplayManagers
