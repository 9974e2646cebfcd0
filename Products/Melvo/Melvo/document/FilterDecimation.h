#pragma once
// FilterDecimation ("Tin Decimation", kind 11): thins the whole survey to the soundings a
// triangulated surface needs (TinDecimation.h). It reads the model itself in its first Next,
// which hands out no point; Finish reports whether the run completed.

#include "MelvoFilterBase.h"
#include "TinDecimation.h"

namespace Vyk::Melvo::Filters {

class SmartReader;

class FilterDecimation : public CMelvoFilterBase {
 public:
  static constexpr uint32_t kModeFlags = 0x1E0FFF;  // entire survey only, own pass, no points

  FilterDecimation();
  void GetClassId(GUID& id) const override;
  // Ids 1 to 3 with 8 bytes.
  bool SetParameter(int id, const void* data, int size, bool interactive) override;
  // The whole run; always false (no point goes on).
  bool Next(FilterPoint& point) override;
  bool Apply(FilterPoint&) override { return false; }
  // False when the run failed or was stopped.
  bool Finish() override { return !m_failed; }

  const sDecimationSettings& GetSettings() const { return m_settings; }
  // The progress the run reports to; the process-wide user interface when not set.
  void SetProgress(IProgress* progress) { m_progress = progress; }

 private:
  bool Run(SmartReader& area);

  sDecimationSettings m_settings;
  IProgress* m_progress = nullptr;
  bool m_ran = false;
  bool m_failed = false;
};

// The area reader under a filter's input (the first reader of a chain); null when none.
SmartReader* AreaReaderUnder(CReaderBase* reader);

}  // namespace Vyk::Melvo::Filters
