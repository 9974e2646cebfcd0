#pragma once
// The overlay state of the 2-D views: the raster backgrounds (raster/GeoTiffManager.h), the CAD
// overlay sets with their managers, and the settings of the spot-sounding layer. The colour
// scale manager has its own header, included here for the document.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CadFile.h"
#include "ColorScaleManager.h"
#include "DisplayManagers.h"
#include "GeoTiffManager.h"

class CChartDatumTransform;

namespace Vyk::DisplayManagers {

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

namespace Vyk {

// The spot-sounding layer of the 2-D views: its settings (drawing comes with the views). It
// keeps no level and draws at level 18 whatever it is given.
class CSoundingMgr : public DisplayManagers::CBaseManager {
 public:
  static constexpr int32_t kLevel = 18;
  void Draw(DisplayManagers::CViewport&, int) override {}
  const char* KindName() const override { return "sounding"; }

  bool shown = true;
  double plainScaleLimit = 40000.0;
  double goldenScaleLimit = 80000.0;
};

}  // namespace Vyk
