#pragma once
// The overlay state of the 2-D views: the GeoTIFF images to draw with their manager, the CAD
// overlay sets with their managers. The colour scale manager and the spot-sounding layer have
// their own headers, included here for the document.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CadFile.h"
#include "ColorScaleManager.h"
#include "DisplayManagers.h"
#include "SoundingMgr.h"

class CChartDatumTransform;

namespace Vyk::DisplayManagers {

// --- GeoTIFF ---------------------------------------------------------------------------------------

struct sGeoTiffEntry {
  std::string path;
  uint32_t colour = 0;  // the 32-bit value stored with the reference
  bool shown = true;
  bool operator==(const sGeoTiffEntry&) const = default;
};

// The ordered list of GeoTIFF images to draw, their transparency and a changed flag.
class CGeoTiffSettings {
 public:
  void Clear() { m_entries.clear(); }
  void Append(const std::string& path, uint32_t colour, bool shown) { m_entries.push_back({path, colour, shown}); }
  bool Remove(std::size_t index);
  // Swaps the entry with the next one.
  bool SwapWithNext(std::size_t index);
  bool IsShown(std::size_t index) const { return index < m_entries.size() && m_entries[index].shown; }
  void SetShown(std::size_t index, bool shown) {
    if (index < m_entries.size()) m_entries[index].shown = shown;
  }
  void SetTransparency(int value) { m_transparency = value < 0 ? 0 : value > 255 ? 255 : value; }
  int GetTransparency() const { return m_transparency; }
  void SetChanged(bool changed) { m_changed = changed; }
  bool IsChanged() const { return m_changed; }
  const std::vector<sGeoTiffEntry>& Entries() const { return m_entries; }
  bool operator==(const CGeoTiffSettings&) const = default;

 private:
  std::vector<sGeoTiffEntry> m_entries;
  int m_transparency = 255;
  bool m_changed = false;
};

class CGeoTiffManager : public CLayeredManager {
 public:
  const char* KindName() const override { return "geotiff"; }
  // Replaces the raster images by those the settings list (nothing for empty settings).
  void ApplySettings(const CGeoTiffSettings& settings);
  const std::vector<sGeoTiffEntry>& Images() const { return m_images; }
  int ApplyCount() const { return m_applied; }

  CChartDatumTransform* transformKind0 = nullptr;
  CChartDatumTransform* transformKind3 = nullptr;

 private:
  std::vector<sGeoTiffEntry> m_images;
  int m_applied = 0;
};

// --- CAD overlays -----------------------------------------------------------------------------------

// CAD layers keyed by name (the layer's source path), each a CAD file; guarded by its own lock.
class CCadData {
 public:
  CCadData() = default;
  CCadData(const CCadData& other);
  CCadData& operator=(const CCadData& other);

  // Adds (or replaces) the layer of that key.
  void Add(const std::string& key, const Vyk::CadLib::CCadFile& file);
  bool Remove(const std::string& key);
  bool Contains(const std::string& key) const;
  void Clear();
  std::size_t Count() const;
  // The keys in key order.
  std::vector<std::string> Keys() const;
  // Calls visit(key, file) for each layer in key order, under the lock.
  template <class Visit>
  void ForEach(Visit&& visit) const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (const auto& [key, layer] : m_layers) visit(key, layer.file);
  }
  // Switches a layer on or off.
  void SetShown(const std::string& key, bool shown);
  bool IsShown(const std::string& key) const;

 private:
  struct sLayer {
    Vyk::CadLib::CCadFile file;
    bool shown = true;
  };
  mutable std::recursive_mutex m_lock;
  std::map<std::string, sLayer> m_layers;
};

class CCadManager : public CLayeredManager {
 public:
  explicit CCadManager(CCadData* data) : CLayeredManager(9), m_data(data) {}
  const char* KindName() const override { return "cad"; }
  CCadData* Data() const { return m_data; }

 private:
  CCadData* m_data;
};

}  // namespace Vyk::DisplayManagers
