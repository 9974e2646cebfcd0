/*
 * Colours grid values either directly, by interpolating in the colour map, or by index through a
 * table built from it. One value mapping serves both ways: forward to look a value up in the map,
 * backward to label table entries and range ends with the values shown. The table is a snapshot,
 * so a change in the map reaches it only at the next SetValueRange.
 */
#include "GridColor.h"

namespace Vyk::DisplayManagers {

namespace {

// Lookup-table entries keep the value shown, not the map's own value.
class CFromMapTransform : public Vyk::Color::ColourMapValueTransform {
 public:
  explicit CFromMapTransform(const Vyk::colormap::colorvaluemapping& mapping) : m_mapping(mapping) {}
  double Transform(double value) const override {
    // The input stands as the result when FromMap writes nothing.
    double out = value;
    m_mapping.FromMap(value, out);
    return out;
  }

 private:
  const Vyk::colormap::colorvaluemapping& m_mapping;
};

int ColourRef(const Vyk::colormap::RGB& c) { return static_cast<int>(c.ToColorRef()); }

}  // namespace

CGridColorMap::CGridColorMap(const Vyk::colormap::colormap& map) : m_map(map), m_mapping(map) { BuildTable(); }

void CGridColorMap::SetValueRange(double minimum, double maximum, bool enabled) {
  m_mapping.SetValueRange(minimum, maximum);
  m_mapping.SetEnabled(enabled);
  // The table stores values passed through the mapping, so it is rebuilt after both settings are
  // in place.
  BuildTable();
}

void CGridColorMap::BuildTable() {
  Vyk::Color::ColourMapIntervals intervals;
  intervals.reserve(m_map.Segments().size());
  for (const auto& s : m_map.Segments())
    intervals.push_back({s.fromValue, s.toValue, s.fromColor.ToColorRef(), s.toColor.ToColorRef()});
  // A map without segments clears the table, so no entries from an earlier build remain.
  if (intervals.empty()) {
    m_table = {};
    return;
  }
  m_table.Build(intervals, 2, CFromMapTransform(m_mapping));
}

int CGridColorMap::ColourOfIndex(int index) const {
  uint8_t r, g, b;
  if (!m_table.GetColor(index, r, g, b)) return kNoColour;
  return ColourRef({r, g, b});
}

int CGridColorMap::ColourOfValue(double value) const {
  double mapped;
  if (!m_mapping.ToMap(value, mapped)) return kNoColour;
  Vyk::colormap::RGB colour;
  if (!m_map.GetColor(mapped, colour)) return kNoColour;
  return ColourRef(colour);
}

int CGridColorMap::PaletteIndexOfValue(double value) const { return m_table.FindNearest(value); }

void CGridColorMap::GetRange(double& minimum, double& maximum) const {
  double low = 0, high = 0;
  m_map.GetRange(low, high);
  // The map's own ends are set first and stay wherever FromMap writes nothing.
  minimum = low;
  maximum = high;
  m_mapping.FromMap(low, minimum);
  m_mapping.FromMap(high, maximum);
}

}  // namespace Vyk::DisplayManagers
