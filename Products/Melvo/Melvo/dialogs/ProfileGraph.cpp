/*
 * Draws a height profile as a plot of height over distance. LoadColours or SetColours sets the
 * colour map and its level range, SetProfile the data, and Paint then works in layers: white
 * ground, axes and labels, colour strip, profile columns with separators, and last the clearing of
 * columns without data. Points falling on the same pixel column are merged into one band from
 * lowest to highest height. Paint also records in m_covered which columns got a point, and the
 * final clearing relies on it.
 */
#include "ProfileGraph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Brush.h"
#include "ColorMapFile.h"
#include "DrawContext.h"
#include "Font.h"
#include "MelvoOptions.h"
#include "Pen.h"

namespace Vyk {

using Canvas::CDrawContext;
using Canvas::COLORREF;
using Canvas::CPen;

// Straight distance between the segment's end points; the points in between do not count.
double sProfileGraphSegment::Length() const { return std::hypot(endX - startX, endY - startY); }

CProfileGraphPainter::CProfileGraphPainter() = default;

bool CProfileGraphPainter::LoadColours(const CMelvoOptions& options) {
  colormap::colormap map;
  colormap::colormapfile file(map);
  // Nothing is stored before the file has loaded, so a failure keeps the previous colours.
  if (!file.Load(options.ColorMapFileName)) return false;
  const sLevelRange& range = options.LevelRanges[0];
  if (range.swap) map = map.Reversed();
  SetColours(map, range.minimum, range.maximum, static_cast<COLORREF>(options.GridManagerUnderflowColor),
             static_cast<COLORREF>(options.GridManagerOverflowColor));
  return true;
}

void CProfileGraphPainter::SetColours(const colormap::colormap& map, double minimum, double maximum,
                                      COLORREF underflow, COLORREF overflow) {
  m_map = map;
  m_minimum = minimum;
  m_maximum = maximum;
  m_underflow = underflow;
  m_overflow = overflow;
}

COLORREF CProfileGraphPainter::ColourOf(double height) const {
  if (height < m_minimum) return m_underflow;
  if (height > m_maximum) return m_overflow;
  // The map is stretched over the level range.
  double mapMinimum = 0.0, mapMaximum = 0.0;
  m_map.GetRange(mapMinimum, mapMaximum);
  double value = height;
  // Example: with levels -20 to 0 and a map from 0 to 100, height -15 becomes 5 x 100 / 20 + 0 =
  // 25. When the maximum is not above the minimum the height is looked up unscaled, which avoids a
  // division by zero.
  if (m_maximum > m_minimum) value = (height - m_minimum) * (mapMaximum - mapMinimum) / (m_maximum - m_minimum) + mapMinimum;
  colormap::RGB rgb;
  if (!m_map.GetColor(value, rgb)) return 0;
  return rgb.ToColorRef();
}

int CProfileGraphPainter::HorizontalStep(double length) {
  // Each later test overrides the earlier ones, so the limits must fall from line to line. A
  // length of 750 passes through 2000 and 1000 and ends at 200.
  int step = 5000;
  if (length < 10000) step = 2000;
  if (length < 5000) step = 1000;
  if (length < 1000) step = 200;
  if (length < 500) step = 100;
  if (length < 100) step = 20;
  return step;
}

int CProfileGraphPainter::VerticalStep(double range) {
  // Same scheme as HorizontalStep: a range of 30 goes through 100 and 20 and ends at 10.
  int step = 250;
  if (range < 500) step = 100;
  if (range < 100) step = 20;
  if (range < 50) step = 10;
  if (range < 25) step = 5;
  if (range < 10) step = 2;
  if (range < 5) step = 1;
  return step;
}

namespace {

void Line(CDrawContext& dc, int x1, int y1, int x2, int y2) {
  dc.MoveTo(x1, y1);
  dc.LineTo(x2, y2);
}

std::string IntText(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return text;
}

}  // namespace

void CProfileGraphPainter::Paint(Canvas::CImage& image) {
  const int W = image.Width(), H = image.Height();
  // Reset before the early return, so Covered() matches the image width even without a profile.
  m_covered.assign(static_cast<size_t>(std::max(W, 0)), 0);
  CDrawContext dc(&image);
  dc.FillRect(Canvas::RECT{0, 0, W, H}, Canvas::CBrush(0xFFFFFF));
  if (!m_profile) return;

  // Ranges and scales. A profile of no length or of one height would divide by zero: its
  // extent counts as 1.
  double length = 0.0;
  for (const auto& segment : m_profile->segments) length += segment.Length();
  // Start values are the wrong way round on purpose: if no point changes them, zmax stays below
  // zmin and the test after the loop notices it.
  double zmin = 10000.0, zmax = -10000.0;
  for (const auto& segment : m_profile->segments)
    for (const auto& p : segment.points) {
      zmin = std::min(zmin, p.height);
      zmax = std::max(zmax, p.height);
    }
  if (zmax < zmin) zmin = zmax = 0.0;  // no points at all
  double range = zmax - zmin;
  const double lengthUsed = length > 0.0 ? length : 1.0;
  const double rangeUsed = range > 0.0 ? range : 1.0;
  // The margins take 100 pixels across (90 left, 10 right) and 40 down (10 top, 30 bottom). With W
  // = 590 and a length of 1000, the scale is 0.49 and distance 500 falls on column 90 + 245 = 335.
  const double hs = (W - 100) / lengthUsed;
  const double vs = (H - 40) / rangeUsed;
  const int hstep = HorizontalStep(length), vstep = VerticalStep(range);

  // Axes.
  dc.SelectPen(CPen(Canvas::PS_SOLID, 1, 0x000000));
  dc.MoveTo(kAxisX, 8);
  dc.LineTo(kAxisX, H - kBottomAxis);
  dc.LineTo(W - 8, H - kBottomAxis);

  // Labels.
  dc.SelectFont(Canvas::CFont("Arial", 16));
  dc.SetTextColor(0x000000);
  dc.SetBkMode(Canvas::TRANSPARENT);
  // Labels sit on multiples of the step: with zmin = -33.5 and step 10 the first is -30. A flat
  // profile gets none, because v < zmax fails at once.
  for (double v = std::ceil(zmin / vstep) * vstep; v < zmax; v += vstep) {
    const int y = static_cast<int>(H - kPlotBottom - (v - zmin) * vs);
    Line(dc, 85, y, kAxisX, y);
    const std::string text = IntText(static_cast<int>(v));
    const Canvas::SIZE size = dc.GetTextExtent(text);
    dc.TextOut(83 - size.cx, y - size.cy / 2, text);
  }
  for (double d = 0.0; d < length; d += hstep) {
    const int x = static_cast<int>(kPlotLeft + d * hs);
    Line(dc, x, H - kBottomAxis, x, H - 26);
    const std::string text = IntText(static_cast<int>(d));
    const Canvas::SIZE size = dc.GetTextExtent(text);
    dc.TextOut(x - size.cx / 2, H - 24, text);
  }

  // Colour strip.
  if (colourScale && verticalFill) {
    for (int y = kPlotTop; y <= H - kPlotBottom - 1; ++y) {
      // Inverse of the height-to-row formula: the top row gives zmax, the rows below fall towards
      // zmin. It uses the true range, so a flat profile gives a single colour.
      const double v = zmin + range * (H - kPlotBottom - y) / (H - 40);
      dc.SelectPen(CPen(Canvas::PS_SOLID, 1, ColourOf(v)));
      Line(dc, kPlotLeft, y, W - 10, y);
    }
  }

  // The profile, column by column.
  const CPen noisePen(Canvas::PS_SOLID, 1, kNoiseColour);
  int column = -1;
  double lowHeight = 0.0, highHeight = 0.0;
  int lowRow = 0, highRow = 0;
  // Draws the merged band of the current column and marks it as covered. The order matters: fill
  // first, then the noise band, then the black profile pixel, so that each stays visible on the
  // one before.
  auto finishColumn = [&]() {
    if (column < 0) return;
    const int mid = (lowRow + highRow) / 2;
    // Without the strip, the column is filled from the bottom up to the profile in the colour of
    // its mean height.
    if (colourScale && !verticalFill) {
      dc.SelectPen(CPen(Canvas::PS_SOLID, 1, ColourOf((lowHeight + highHeight) / 2)));
      Line(dc, column, H - kPlotBottom, column, mid);
    } else if (colourScale && verticalFill) {
      // With the strip already painted, white from the top down to the profile leaves colour only
      // below it.
      dc.SelectPen(CPen(Canvas::PS_SOLID, 1, 0xFFFFFF));
      Line(dc, column, kPlotTop, column, mid);
    }
    if (noiseMargin) {
      dc.SelectPen(noisePen);
      Line(dc, column, std::min(lowRow, highRow), column, std::max(lowRow, highRow));
    }
    dc.SetPixel(column, mid, 0x000000);
    // A point's distance can put it outside the image, so the index is checked before the write.
    if (column >= 0 && column < W) m_covered[static_cast<size_t>(column)] = 1;
    column = -1;
  };
  double segmentEnd = 0.0;
  for (const auto& segment : m_profile->segments) {
    for (const auto& p : segment.points) {
      const int x = static_cast<int>(kPlotLeft + p.distance * hs);
      const int y = static_cast<int>(H - kPlotBottom - (p.height - zmin) * vs);
      // Merging compares with the current column only, so points must come in order of distance.
      if (x == column) {
        if (p.height < lowHeight) {
          lowHeight = p.height;
          lowRow = y;
        }
        if (p.height > highHeight) {
          highHeight = p.height;
          highRow = y;
        }
        continue;
      }
      finishColumn();
      column = x;
      lowHeight = highHeight = p.height;
      lowRow = highRow = y;
    }
    // Closes the band at the segment's end; a column shared by two segments is therefore drawn
    // once for each.
    finishColumn();
    segmentEnd += segment.Length();
    if (separators) {
      dc.SelectPen(CPen(Canvas::PS_DASH, 1, 0x000000));
      // The separator comes from the summed segment lengths, the points from their own distances;
      // the two line up only if distances run on from the profile's start.
      const int x = static_cast<int>(kPlotLeft + segmentEnd * hs);
      Line(dc, x, kPlotTop, x, H - kPlotBottom);
    }
  }

  // Columns the profile did not reach are cleared.
  dc.SelectPen(CPen(Canvas::PS_SOLID, 1, 0xFFFFFF));
  // The colour strip spans the whole plot width, so this has to come after it to leave the gaps
  // white.
  for (int x = kPlotLeft; x < W; ++x)
    if (!m_covered[static_cast<size_t>(x)]) Line(dc, x, kPlotTop, x, H - kPlotBottom);
}

}  // namespace Vyk
