#pragma once
// The colour scale manager: the display manager that draws the colour bar of the grid colouring
// over the map views. It keeps the colour map and the legend read from the files of the current
// settings entry, places the legend box at the side of the view the settings name, and lays
// out the bar there.

#include <cstdint>

#include "ColorLegend.h"
#include "ColorMap.h"
#include "ColorScaleBar.h"
#include "ColorScaleSettings.h"
#include "DisplayManagers.h"

namespace Vyk::DisplayManagers {

class CColorScaleManager : public CLayeredManager {
 public:
  // The settings are not owned and must outlive the manager. Drawing level 11 until assigned.
  explicit CColorScaleManager(CColorScaleSettings* settings) : CLayeredManager(11), m_settings(settings) {}
  const char* KindName() const override { return "colourscale"; }

  // Reads the colour map file of the current entry into the manager's map; only when that
  // succeeds, its legend file into the legend, which falls back to a new legend when that read
  // fails. Nothing changes without a current entry; a failed map read leaves what the reader
  // left.
  void LoadColorFiles();

  // Places the legend box in a view of width x height device pixels by the settings' position
  // (1 left, 2 right, 3 top, 4 bottom; 10 pixels from the edge, centred along it). A box that
  // does not fit is hidden (all -1, false) when keep size is set, else squeezed within 10 pixels
  // of the edges. Another position hides the box.
  bool PositionLegend(int32_t width, int32_t height);

  // The colour bar of the level in a view of width x height pixels: empty unless the settings
  // are shown at a position, the level is the manager's, the current entry exists and the legend
  // box fits. Drawing paints this layout into the device context of the level.
  Vyk::Color::sColorScaleLayout Layout(int32_t width, int32_t height, int32_t level);
  // Lays the bar out for a view of width x height pixels and paints it into the device context
  // of the level; true when something was painted.
  bool Draw(Vyk::Canvas::CDrawContext* dc, int32_t width, int32_t height, int32_t level);
  // The bar of the level in the viewport's device rectangle, painted into the canvas's device
  // context of the level.
  void Draw(CViewport& viewport, int level) override;

  // The legend box of the last placing (left, top, right, bottom; all -1 when hidden).
  const Vyk::Color::sPixelRect& LegendBox() const { return m_box; }
  const Vyk::colormap::colormap& ColorMap() const { return m_colorMap; }
  const Vyk::Color::CColorLegend& Legend() const { return m_legend; }
  CColorScaleSettings* Settings() const { return m_settings; }
  void SetDecimals(int32_t decimals) { m_decimals = decimals; }
  int32_t Decimals() const { return m_decimals; }

 private:
  int32_t m_decimals = 1;
  CColorScaleSettings* m_settings;
  Vyk::colormap::colormap m_colorMap;
  Vyk::Color::CColorLegend m_legend;
  Vyk::Color::sPixelRect m_box;
};

}  // namespace Vyk::DisplayManagers
