#pragma once
// The TPU legend of the side view: in TPU colouring the colour bar of the TPU colour map is drawn
// over the graph at the right edge, 12 pixels from the top, in the look of the legend file
// "legend_dredging.xml" the document writes beside the colour map (else the one of the program's
// data folder). Nothing is drawn when that file cannot be
// read or the view is smaller than 300 x 300 pixels; the bar is never taller than the view less
// 30 pixels.
//
// The bar shows the map over its own values, which are the TPU values the points are coloured
// by, with labels of two decimals.

#include <string>

#include "ColorLegend.h"
#include "ColorMap.h"
#include "ColorScaleBar.h"

namespace Vyk::Canvas {
class CDrawContext;
}

namespace Vyk {

class CSideViewLegend {
 public:
  static constexpr const char* kFileName = "legend_dredging.xml";
  static constexpr int kMinimumViewSize = 300;
  static constexpr int kTop = 12;
  static constexpr int kHeightMargin = 30;

  // The legend file "legend_dredging.xml" of the data folder.
  static std::string DefaultPath();
  // The legend the document wrote for the colour map (beside the map) when it is there, else
  // the data folder's.
  static std::string PathFor(const std::string& colourMap);

  // Reads the legend file; false (nothing drawn until a later load succeeds) when it cannot be
  // read.
  bool Load(const std::string& path);
  bool IsLoaded() const { return m_loaded; }
  const Color::CColorLegend& Legend() const { return m_legend; }

  // The legend rectangle in a view of width x height pixels; all zero when nothing is drawn.
  Color::sPixelRect Place(int width, int height) const;
  // Draws the map's bar into the rectangle Place gives.
  void Draw(Canvas::CDrawContext& dc, int width, int height, const colormap::colormap& map) const;

 private:
  Color::CColorLegend m_legend;
  bool m_loaded = false;
};

}  // namespace Vyk
