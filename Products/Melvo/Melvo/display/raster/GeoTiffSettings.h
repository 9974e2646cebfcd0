#pragma once
// The ordered list of raster background images chosen on the raster layer page, their common
// opacity and a changed flag.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Vyk::DisplayManagers {

struct sGeoTiffEntry {
  std::string path;
  uint32_t colour = 0;  // the transparent colour, red in the low byte
  double value = 0.0;   // stored by the raster page with the entry; not used for drawing
  bool shown = true;
  bool operator==(const sGeoTiffEntry&) const = default;
};

class CGeoTiffSettings {
 public:
  virtual ~CGeoTiffSettings() = default;

  void Clear() { m_entries.clear(); }
  void Append(const std::string& path, uint32_t colour, bool shown, double value = 0.0) {
    m_entries.push_back({path, colour, value, shown});
  }
  bool Remove(std::size_t index);
  // Swaps the entry with the next one.
  bool SwapWithNext(std::size_t index);
  bool IsShown(std::size_t index) const { return index < m_entries.size() && m_entries[index].shown; }
  void SetShown(std::size_t index, bool shown) {
    if (index < m_entries.size()) m_entries[index].shown = shown;
  }
  // The opacity, 0 to 255 (255 opaque).
  void SetTransparency(int value) { m_opacity = value < 0 ? 0 : value > 255 ? 255 : value; }
  int GetTransparency() const { return m_opacity; }
  void SetChanged(bool changed) { m_changed = changed; }
  bool IsChanged() const { return m_changed; }
  const std::vector<sGeoTiffEntry>& Entries() const { return m_entries; }

  // Same opacity and, entry by entry, same path (byte-wise), colour, value and shown flag; the
  // changed flag takes no part.
  bool operator==(const CGeoTiffSettings& other) const {
    return m_opacity == other.m_opacity && m_entries == other.m_entries;
  }

 private:
  bool m_changed = false;
  std::vector<sGeoTiffEntry> m_entries;
  int32_t m_opacity = 255;
};

}  // namespace Vyk::DisplayManagers
