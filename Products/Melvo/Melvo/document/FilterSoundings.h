#pragma once
// FilterSoundings ("Generate soundings", kind 12): chooses the chart's spot soundings over the
// whole survey (SpotSoundingGeneration.h): phase 1 spaces them by depth over all soundings,
// phase 2 thins the phase-1 marks, a qualification pass classifies each by the seabed around
// it, a clean-up moves each shallow mark onto the shoalest sounding reachable by 10 m steps, and
// the spot-sounding cache is refilled. Only the spot bits of the flags change; golden soundings
// (0x1000) are never cleared or reclassified. The whole run takes place in the first Next.

#include "MelvoFilterBase.h"
#include "SpotSoundingGeneration.h"
#include "ZLDSounding.h"

namespace Vyk::Melvo::Filters {

class SmartReader;

class FilterSoundings : public CMelvoFilterBase {
 public:
  static constexpr uint32_t kModeFlags = 0x1E0FFF;
  // Fixed settings of every filter object.
  static constexpr float kSectorReliefFactor = 0.25f;
  static constexpr float kLevelToleranceFactor = 0.01f;
  static constexpr float kMinPatternScore = 3.0f;

  FilterSoundings();
  void GetClassId(GUID& id) const override;
  // Ids 1 to 3 with any size are accepted and ignored; 4 to 6 with 8 bytes are stored.
  bool SetParameter(int id, const void* data, int size, bool interactive) override;
  bool Next(FilterPoint& point) override;
  bool Apply(FilterPoint&) override { return false; }
  bool Finish() override { return !m_failed; }
  void SetProgress(IProgress* progress) { m_progress = progress; }

  double GetDepthLimit() const { return m_depthLimit; }
  double GetMinimumDistance() const { return m_minDistance; }  // kept and shown, never read by the run
  double GetMinimumSlope() const { return m_minSlope; }

 private:
  bool Run(SmartReader& area);

  double m_depthLimit = 50.0;
  double m_minDistance = 20.0;
  double m_minSlope = 0.1;
  IProgress* m_progress = nullptr;
  bool m_ran = false;
  bool m_failed = false;
};

// The qualification of one spot sounding P: its new flags from the soundings around it.
uint16_t QualifySpotSounding(VYK::ZLD2::CZLD& model, double x, double y, double z, uint16_t flags,
                             const spacing_map& spacing, double zLimit);
// The clean-up of one shallow mark: the highest unrejected sounding reachable by repeated
// searches of 10 m; false when it is the sounding itself.
bool FindShoalest(VYK::ZLD2::CZLD& model, const VYK::ZLD2::SZLDSounding& start, VYK::ZLD2::SZLDSounding& best);

}  // namespace Vyk::Melvo::Filters
