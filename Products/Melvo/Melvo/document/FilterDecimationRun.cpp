/*
 * Runs the TIN decimation as a one-shot filter: the first Next finds the area reader beneath the
 * filter's input, and Run then thins that reader's model directly. Parameters must be set before
 * that Next, because Run hands m_settings to the helper. Next returns false either way, so the
 * outcome travels through m_failed to Finish.
 */
#include <chrono>

#include "ChainReader.h"
#include "FilterDecimation.h"
#include "FilterFactory.h"
#include "Logging.h"
#include "MelvoOptions.h"
#include "SmartReader.h"
#include "UserInterface.h"
#include "VYKGrid.h"
#include "ZLD.h"

namespace Vyk::Melvo::Filters {

// Behind another filter the input is a ChainReader, so its first reader is taken before the cast.
// A null input stays null through both casts.
SmartReader* AreaReaderUnder(CReaderBase* reader) {
  if (auto* chain = dynamic_cast<ChainReader*>(reader)) reader = chain->GetFirst();
  return dynamic_cast<SmartReader*>(reader);
}

FilterDecimation::FilterDecimation() {
  m_name = "Tin Decimation";
  m_modeFlags = kModeFlags;
  AddDouble(1, "Vertical tolerance (m)", 0.5);
  AddDouble(2, "Relative tolerance (% of depth)", 0.0);
  AddDouble(3, "Maximum link distance (m)", 50.0);
}

void FilterDecimation::GetClassId(GUID& id) const { id = FilterClasses()[kFilterDecimation].id; }

bool FilterDecimation::SetParameter(int id, const void* data, int size, bool) {
  double value;
  // A refused id or value leaves the settings as they were.
  if (id < 1 || id > 3 || !ReadDouble(data, size, value)) return false;
  (id == 1 ? m_settings.verticalTolerance : id == 2 ? m_settings.relativeTolerance : m_settings.maximumLinkDistance) =
      value;
  return true;
}

bool FilterDecimation::Next(FilterPoint&) {
  if (m_ran) return false;
  m_ran = true;
  SmartReader* area = AreaReaderUnder(m_reader);
  m_failed = !area || !Run(*area);
  return false;
}

bool FilterDecimation::Run(SmartReader& area) {
  const auto start = std::chrono::steady_clock::now();
  VYK::ZLD2::CZLD& model = area.GetModel();
  if (!model.IsOpen()) return false;
  // An empty model counts as success, and no report is written for it.
  if (model.IsEmpty()) return true;
  Vyk::Ui::CUiProgress uiProgress;
  IProgress* progress = m_progress ? m_progress : &uiProgress;
  IFilterDocument* document = area.GetDocument();
  CVYKGrid* countGrid = document ? document->GetCountGrid() : nullptr;
  std::vector<CRealRectPosUp> rectangles;
  // The target is a quarter of the view's point limit: 1,000,000 would give 250,000.
  const int64_t target = CMelvoOptions::GetInstance().ViewMaxPointCount / 4;
  if (!CZLDDecimationHelper::PassRectangles(model, countGrid, target, false, rectangles)) {
    // Soundings but no rectangle to read them by: nothing was decimated.
    LogMessage(2, "Tin Decimation: no count grid rectangles for %s", model.GetPath().c_str());
    return false;
  }
  CZLDDecimationHelper helper(model, m_settings);
  helper.SetProgress(progress);
  const bool ran = helper.Run(rectangles);
  const int64_t total = model.GetSoundingCount();
  const double ratio = total ? static_cast<double>(helper.GetAccepted()) / static_cast<double>(total) : 0.0;
  const auto seconds = static_cast<long long>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count());
  // Hours, minutes and seconds are split by hand: 3725 s prints as "1: 2: 5".
  LogMessage(1, "Accepted %lld of %lld (%.3f %%) in %lld:%2lld:%2lld s", static_cast<long long>(helper.GetAccepted()),
             static_cast<long long>(total), ratio * 100.0, seconds / 3600, seconds / 60 % 60, seconds % 60);
  std::string error;
  // The report is attempted even when the run failed, and both must succeed.
  const bool reported = helper.WriteReport(error);
  if (!reported) LogMessage(2, "%s", error.c_str());
  return ran && reported;
}

}  // namespace Vyk::Melvo::Filters
