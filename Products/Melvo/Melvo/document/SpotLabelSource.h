#pragma once
// The survey's spot soundings as the spot-sounding layer of the views reads them: the records of
// the process-wide spot-sounding cache, placed through the zoom grid's position converter and
// labelled as everywhere else in the program.

#include "GridManager.h"
#include "SoundingMgr.h"
#include "SpotSoundingCache.h"

namespace Vyk {

class CSpotLabelSource : public ISpotSoundingSource {
 public:
  // The grid manager is not owned and must outlive the source; the cache is the process-wide
  // one, looked up on every call.
  explicit CSpotLabelSource(const DisplayManagers::CGridManager& grid) : m_grid(grid) {}
  std::size_t SpotCount() const override { return CSpotSoundingCache::Instance().Records().size(); }
  sSpotLabelSounding Spot(std::size_t index) const override;
  bool GridToGeographic(double x, double y, double& latitude, double& longitude) const override {
    return m_grid.GridToGeographic(x, y, latitude, longitude);
  }
  std::string SpotLabel(float z, uint16_t flags) const override { return FormatSpotLabel(z, flags); }

 private:
  const DisplayManagers::CGridManager& m_grid;
};

}  // namespace Vyk
