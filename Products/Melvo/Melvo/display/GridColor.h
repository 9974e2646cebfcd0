#pragma once
// How the grid image colours a cell: the colouring interface and its two implementations, over a
// colour map stretched across the values shown (CGridColorMap) and over the older gradient colour
// scale (CColorScaleV1ForGrid). Colours are 0x00BBGGRR; -1 means no colour.

#include <cstdint>

#include "ColorMap.h"
#include "ColorMapLookupTable.h"
#include "ColorScale.h"
#include "ColorValueMapping.h"

namespace Vyk {

class IVYKGridColor {
 public:
  static constexpr int kNoColour = -1;

  virtual ~IVYKGridColor() = default;
  virtual int ColourOfIndex(int index) const { return 0xFFFFFF; }
  virtual int ColourOfValue(double value) const { return 0xFFFFFF; }
  virtual int PaletteIndexOfValue(double value) const { return -1; }
  virtual int ColourAboveRange() const { return 0x0000FF; }
  virtual int ColourBelowRange() const { return 0xFF0000; }
  virtual void GetRange(double& minimum, double& maximum) const {
    minimum = 0;
    maximum = 0;
  }
};

namespace DisplayManagers {

// Colours values through a colour map (not owned; it must outlive this object) stretched over
// the value range set with SetValueRange when the mapping is enabled.
class CGridColorMap : public IVYKGridColor {
 public:
  explicit CGridColorMap(const Vyk::colormap::colormap& map);

  // The range of the values shown and whether the map is stretched over it.
  void SetValueRange(double minimum, double maximum, bool enabled);
  void SetColourAboveRange(int colour) { m_above = colour; }
  void SetColourBelowRange(int colour) { m_below = colour; }
  void SetNoDataColour(int colour) { m_noData = colour; }
  int NoDataColour() const { return m_noData; }

  // The 256-entry table of the map, each entry's value mapped back to the values shown.
  int ColourOfIndex(int index) const override;
  // The value mapped onto the map and interpolated there; -1 when either has no answer.
  int ColourOfValue(double value) const override;
  int PaletteIndexOfValue(double value) const override;
  int ColourAboveRange() const override { return m_above; }
  int ColourBelowRange() const override { return m_below; }
  // The map's own range, mapped back to the values shown.
  void GetRange(double& minimum, double& maximum) const override;

 private:
  void BuildTable();

  const Vyk::colormap::colormap& m_map;
  Vyk::Color::CColorMapLookupTable m_table;
  Vyk::colormap::colorvaluemapping m_mapping;
  int m_noData = 0xFFFFFF;
  int m_above = 0x0000FF;
  int m_below = 0xFF0000;
};

// Colours values by the band colours of an older colour scale (not owned).
class CColorScaleV1ForGrid : public IVYKGridColor {
 public:
  explicit CColorScaleV1ForGrid(const CColorScale& scale) : m_scale(scale) {}
  int ColourOfValue(double value) const override { return static_cast<int>(m_scale.ColorOf(value)); }
  int ColourAboveRange() const override { return static_cast<int>(m_scale.ColorAbove()); }
  int ColourBelowRange() const override { return static_cast<int>(m_scale.ColorBelow()); }
  void GetRange(double& minimum, double& maximum) const override {
    minimum = m_scale.Minimum();
    maximum = m_scale.Maximum();
  }

 private:
  const CColorScale& m_scale;
};

}  // namespace DisplayManagers
}  // namespace Vyk
