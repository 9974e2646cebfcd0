#pragma once
// The depth-area merge: a cell customizer that, when a cell is loaded, unites neighbouring depth
// areas (DEPARE) whose shallow ends lie in the same depth zone, the zones being bounded by the
// depth limits of every view's settings. The picture stays the same and far fewer polygons are
// filled. When every view hides the depth contours (viewing group 33020), contours that no longer
// lie on a depth-area boundary go, and spatial records no feature uses any more with them.

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "CellManager.h"
#include "KernelSettings.h"

namespace Vyk::S57 {

// Rounds to 0.001, halves away from zero (in double precision), stored as a float.
float Round3(double value);

class CMergeDepare : public CCellManager::CCustomizer {
 public:
  static constexpr uint32_t ContourGroup = 33020;

  ~CMergeDepare() override = default;
  void Customize(CCell& cell) override;

  void AddSettingsSource(const CKernelSettings* settings);
  void RemoveSettingsSource(const CKernelSettings* settings);
  void RecomputeZoneBoundaries();
  // Rebuilds the boundaries; true when cells merged before could now merge differently.
  bool SettingsChanged();

  // The zone key of a depth area (records its depths among the seen ones).
  int ZoneKey(const CFeature& area);

  // Hooks for the geometry repair and the ring assembly, which live with the renderer.
  void SetGeometryRepair(std::function<void(CCell&)> repair) { m_repair = std::move(repair); }
  void SetRingAssembly(RingAssembly assembly) { m_assembly = std::move(assembly); }

  const std::set<float>& ZoneBoundaries() const { return m_boundaries; }
  const std::set<float>& SeenDepths() const { return m_seenDepths; }
  bool ContoursHidden() const { return m_contoursHidden; }

 private:
  std::set<float> m_boundaries;
  std::set<float> m_seenDepths;
  std::vector<const CKernelSettings*> m_sources;
  bool m_contoursHidden = false;
  std::function<void(CCell&)> m_repair;
  RingAssembly m_assembly;
};

}  // namespace Vyk::S57
