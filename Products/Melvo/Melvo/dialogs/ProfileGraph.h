#pragma once
// The height profile's plot: distance along the profile to the right, height upwards, labelled
// axes, an optional strip in the depth colours, the band between the lowest and highest height
// of each pixel column and dashed separators between the profile's segments.
//
// Plain class drawing on a canvas image; the owner-drawn control of the profile dialog
// (windows/MelvoGraphView.h) paints through it. The profile is a plain record that the height
// profile command fills.

#include <cstdint>
#include <string>
#include <vector>

#include "ColorMap.h"
#include "GdiTypes.h"
#include "Image.h"

namespace Vyk {

class CMelvoOptions;

// One point of a profile: position, height and distance along the profile from its start.
struct sProfileGraphPoint {
  double x = 0.0, y = 0.0, height = 0.0;
  double distance = 0.0;
};

// One segment: its two end points and its points in order of distance.
struct sProfileGraphSegment {
  double startX = 0.0, startY = 0.0, endX = 0.0, endY = 0.0;
  std::vector<sProfileGraphPoint> points;
  double Length() const;
};

struct sProfileGraph {
  std::vector<sProfileGraphSegment> segments;
};

class CProfileGraphPainter {
 public:
  // Margins of the plot, in pixels.
  static constexpr int kAxisX = 88;      // the vertical axis; the plot starts 2 pixels right of it
  static constexpr int kPlotLeft = 90;
  static constexpr int kPlotTop = 10;
  static constexpr int kBottomAxis = 28;  // the horizontal axis at H - 28
  static constexpr int kPlotBottom = 30;  // the plot's bottom row at H - 30
  static constexpr Canvas::COLORREF kNoiseColour = 0x00FFFF;

  CProfileGraphPainter();

  // The four switches, all on at construction.
  bool noiseMargin = true;
  bool colourScale = true;
  bool verticalFill = true;
  bool separators = true;

  // The profile drawn; not owned, it must outlive the painting. Null: nothing drawn.
  void SetProfile(const sProfileGraph* profile) { m_profile = profile; }
  const sProfileGraph* Profile() const { return m_profile; }

  // The depth colours from the options: the colour map file "ColorMapFileName", level range 0
  // (reversed map when its swap flag is set), the under- and overflow colours of the grid.
  // False when the map file cannot be read (the colours stay as they were).
  bool LoadColours(const CMelvoOptions& options);
  // The same from values (tests, callers with a map at hand).
  void SetColours(const colormap::colormap& map, double minimum, double maximum, Canvas::COLORREF underflow,
                  Canvas::COLORREF overflow);
  // The colour of a height: underflow below the range, overflow above, else the map's colour.
  Canvas::COLORREF ColourOf(double height) const;

  // Tick steps for a profile length and a height range.
  static int HorizontalStep(double length);
  static int VerticalStep(double range);

  // Paints the whole image (its size is the client size).
  void Paint(Canvas::CImage& image);

  // After a paint: per pixel column whether the profile covered it.
  const std::vector<uint8_t>& Covered() const { return m_covered; }

 private:
  const sProfileGraph* m_profile = nullptr;
  colormap::colormap m_map;
  double m_minimum = 0.0, m_maximum = 10.0;
  Canvas::COLORREF m_underflow = 0x0000FF, m_overflow = 0xFF0000;
  std::vector<uint8_t> m_covered;
};

}  // namespace Vyk
