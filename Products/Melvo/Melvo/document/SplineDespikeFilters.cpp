/*
 * Provides two spline despike filters that share survey-order settings read from the options when
 * a filter is constructed. The surface filter does its whole job in the first Next call: it tries
 * a sample through SplineDespikeDriver, may ask the user, then lets the driver work on the model
 * directly and passes no points on. The vertical filter works inside the chain: it collects a cell
 * from its reader, despikes it with a library handle, and hands the points on one at a time.
 * SetParameter has to come before Attach or the first Next, since those use the chosen order.
 */
#include "SplineDespikeFilters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "FilterDocument.h"
#include "FilterFactory.h"
#include "FormatString.h"
#include "GlissanFilter.h"
#include "MelvoOptions.h"
#include "MelvoOptionsKeys.h"
#include "MelvoStrings.h"
#include "ProgressDialog.h"
#include "SmartReader.h"
#include "SplineDespikeDriver.h"
#include "UserInterface.h"
#include "VYKRegistry.h"

namespace Vyk::Melvo::Filters {

namespace {

// The names of the survey orders, in table order (the surface filter's "Type" options).
const char* const kOrderNames[kSurveyOrderCount] = {
    "Extremely High Detail Survey (0-10m)", "SMA Exclusive Order (0 - 20m)",  "IHO S44 First Order (20 - 50m)",
    "IHO S44 Second Order (50 - 100m)",     "IHO S44 Special Order (0 - 20m)", "NL NORM A (0 - 10m)",
    "NL NORM B (0 - 20m)"};

// SplineDespikeDriver::SetParameters ignores a batch size below 3 and keeps its previous one, so
// the fallback to the order's own default has to happen before the value gets there.
constexpr int kMinimumBatchSize = 3;

}  // namespace

std::array<sSurveyOrder, kSurveyOrderCount> ReadSurveyOrders(const CMelvoOptions& options) {
  std::array<sSurveyOrder, kSurveyOrderCount> orders;
  for (int i = 0; i < kSurveyOrderCount; ++i) {
    const sSplineParameters p = options.GetSplineParameters(i);
    sSurveyOrder& o = orders[static_cast<std::size_t>(i)];
    // The batch size is held in areaPercent. A stored 2 is replaced by the table's area for the
    // same order, while a stored 3 is kept.
    o.batchSize = p.areaPercent >= kMinimumBatchSize ? p.areaPercent : OptionsKeys::kSplineOrders[i].area;
    // The options hold these three values in thousandths, so a stored 1500 becomes 1.5.
    o.fpsd = p.fpsd / 1000.0;
    o.spsd = p.spsd / 1000.0;
    o.appr = p.appr / 1000.0;
  }
  return orders;
}

sSplineDebugSettings ReadSplineDebugSettings() {
  sSplineDebugSettings s;
  CVYKRegistry debug(CMelvoOptions::kProgramName, "Debug", kProductMelvo, kAreaNone);
  int32_t value = 0;
  // A value that cannot be read leaves the default of the settings struct in place.
  if (debug.ReadInt("EnableSplineWarnings", value)) s.warnings = value != 0;
  if (debug.ReadInt("DisableSSP", value)) s.disableSsp = value != 0;
  return s;
}

CSplineFilterBase::CSplineFilterBase(int nameId, uint32_t modeFlags)
    : m_orders(ReadSurveyOrders(CMelvoOptions::GetInstance())), m_debug(ReadSplineDebugSettings()) {
  m_name = GetMelvoString(nameId);
  m_modeFlags = modeFlags;
  // Gives m_chosen valid settings even if no type parameter is ever set.
  ChooseOrder(kInitialOrder);
}

// --- FilterSurfaceSpline ------------------------------------------------------------------------

FilterSurfaceSpline::FilterSurfaceSpline() : CSplineFilterBase(kStringSplineSurfaceDespiker, 0xE0FFF) {
  std::vector<std::pair<int32_t, std::string>> options;
  for (int i = 0; i < kSurveyOrderCount; ++i) options.emplace_back(i, kOrderNames[i]);
  AddChoice(kParamType, "Type", options);
  AddDouble(kParamRovDepth, "ROV depth", 0.0);
}

void FilterSurfaceSpline::GetClassId(GUID& id) const { id = FilterClasses()[kFilterSurfaceSpline].id; }

bool FilterSurfaceSpline::SetParameter(int id, const void* data, int size, bool) {
  if (id == kParamType) {
    int32_t type;
    // The type indexes the survey orders, so anything outside the table is refused and the earlier
    // choice stays.
    if (!ReadInt(data, size, type) || type < 0 || type >= kSurveyOrderCount) return false;
    ChooseOrder(type);
    return true;
  }
  if (id == kParamRovDepth) return ReadDouble(data, size, m_rovDepth);
  return false;
}

// Returns false on every path, because the results go into the model through the driver and not
// through the point argument. Success or failure is kept in m_runSucceeded.
bool FilterSurfaceSpline::Next(FilterPoint&) {
  if (m_ran) return false;  // one despike per pass, however often the pass asks
  m_ran = true;
  auto* reader = dynamic_cast<SmartReader*>(m_reader);
  IFilterDocument* document = reader ? reader->GetDocument() : nullptr;
  CVYKGrid* zoomGrid = document ? document->GetZoomGrid() : nullptr;
  if (!zoomGrid) {
    m_runSucceeded = false;
    return false;
  }
  CUiProgressDialogWindow window;
  CProgressDialog progress(window);
  SplineDespikeDriver driver(reader->GetModel(), &reader->GetAcceptor(), *zoomGrid);
  // The entire survey has no area: the driver then takes the model's extent.
  if (reader->GetAreaKind() != kAreaEntireSurvey) driver.SetArea(reader->GetArea());
  driver.SetParameters(m_chosen.batchSize, m_chosen.fpsd, m_chosen.spsd, m_chosen.appr, m_rovDepth,
                       reader->GetVerticalReference());
  // Where the method cannot serve the survey, the user decides before anything is flagged.
  SplineDespikeDriver::sTrial trial;
  // A trial that finds nothing to fit returns false, and the run then goes ahead without a
  // question. With 30 of 100 sampled soundings rejected the share is 0.30, above 0.25, so the user
  // is asked; a share of exactly 0.25 does not ask.
  if (driver.Trial(trial) && trial.RejectedShare() > SplineDespikeDriver::kUnfitShare) {
    // The span is capped at 2.0e9 so that the rounded value still fits the int passed to the
    // format.
    const std::string question =
        FormatString(kUnfitQuestion, static_cast<int>(std::lround(100.0 * trial.RejectedShare())), m_chosen.batchSize,
                     static_cast<int>(std::lround(std::min(trial.cellSpan, 2.0e9))));
    if (!Vyk::Ui::AskYesNo(question, kUnfitCaption)) return false;  // declined: nothing to report
  }
  m_runSucceeded = driver.Run(progress);
  return false;
}

// --- FilterVerticalSurfaceSpline ----------------------------------------------------------------

FilterVerticalSurfaceSpline::FilterVerticalSurfaceSpline() : CSplineFilterBase(kStringVerticalObject, 0x10237) {
  AddChoice(kParamType, "Type", {{0, "Low detail"}, {1, "Medium detail"}, {2, "High detail"}});
  AddDouble(kParamRovDepth, "ROV depth", 0.0);
}

FilterVerticalSurfaceSpline::~FilterVerticalSurfaceSpline() { ReleaseHandle(); }

void FilterVerticalSurfaceSpline::GetClassId(GUID& id) const {
  id = FilterClasses()[kFilterVerticalSurfaceSpline].id;
}

bool FilterVerticalSurfaceSpline::SetParameter(int id, const void* data, int size, bool) {
  if (id == kParamType) {
    int32_t type;
    if (!ReadInt(data, size, type) || type < 0 || type > 2) return false;
    // The three detail levels are mapped through kTypeOrders to survey orders, so they use the
    // same configurable settings as the surface filter.
    ChooseOrder(kTypeOrders[type]);
    return true;
  }
  if (id == kParamRovDepth) {
    // Read into a local first, so that a refused negative depth leaves m_rovDepth unchanged.
    double depth;
    if (!ReadDouble(data, size, depth) || depth < 0.0) return false;
    m_rovDepth = depth;
    return true;
  }
  return false;
}

bool FilterVerticalSurfaceSpline::Attach(CReaderBase* reader) {
  const bool attached = CMelvoFilterBase::Attach(reader);
  // The reader's cell size and the handle's parameters are both taken from m_chosen here; a type
  // set after this does not reach either until the next Attach.
  if (reader) reader->SetOption(kOptionCellSize, m_chosen.batchSize);
  const std::size_t capacity = 4 * static_cast<std::size_t>(m_chosen.batchSize);
  m_points.clear();
  m_points.reserve(capacity);
  m_records.reserve(capacity);
  m_toHandOut = 0;
  // A second Attach without Finish would otherwise lose the handle still held.
  ReleaseHandle();
  m_handle = VESTOBRIN_VASD_Initialise();
  m_handleMissing = m_handle == nullptr;
  if (m_handle) VESTOBRIN_VASD_SetParameters(m_handle, kMask, m_chosen.fpsd, m_chosen.spsd, m_chosen.appr);
  return attached;
}

bool FilterVerticalSurfaceSpline::Next(FilterPoint& point) {
  if (m_toHandOut == 0) {
    m_points.clear();
    bool complete = false;
    FilterPoint p;
    while (m_reader && m_reader->Next(p)) {
      complete = (p.status & kStatusLastOfCell) != 0;
      // The end marker is taken off here because the cell is handed out from the back. If A, B, C
      // are read, C carries the marker, but the order out is C, B, A, so Next puts it on A. Left
      // on C, it would end the cell too early for whoever reads this filter.
      p.status &= ~kStatusLastOfCell;
      m_points.push_back(p);
      if (complete) break;
    }
    if (m_points.empty()) return false;
    // A reader that ends inside a cell leaves its points undespiked; they still go on, so that
    // what earlier filters of the chain did to them is written.
    if (complete) DespikeCell();
    m_lastCellComplete = complete;
    m_toHandOut = m_points.size();
  }
  point = m_points[--m_toHandOut];
  if (m_toHandOut == 0 && m_lastCellComplete) point.status |= kStatusLastOfCell;
  return true;
}

// Points already rejected stay out of the fit, so the record's id holds the index into m_points
// and not its place among the records. With points 0, 1, 2 and point 1 rejected, the records carry
// ids 0 and 2, and a flagged second record rejects point 2.
void FilterVerticalSurfaceSpline::DespikeCell() {
  m_records.clear();
  for (std::size_t i = 0; i < m_points.size(); ++i) {
    const FilterPoint& p = m_points[i];
    if (p.flags & kFlagRejected) continue;
    m_records.push_back(MakeDespikeRecord(static_cast<uint32_t>(i), p.x, p.y,
                                          p.z + m_rovDepth - p.verticalReference, p.horizontalUncertainty,
                                          p.verticalUncertainty));
  }
  if (m_records.empty()) {
    if (m_debug.warnings) WarnAllFlagged();
    return;
  }
  // Without a handle, or when the library reports failure, the cell's flags stay as they were and
  // its points still go on down the chain.
  if (!m_handle ||
      !VESTOBRIN_VASD_ExecuteFilter(m_handle, static_cast<uint32_t>(m_records.size()), m_records.data()))
    return;
  for (const VESTOBRIN_POINT_ASD& r : m_records)
    if (r.flags != 0) m_points[r.id].flags |= kFlagRejected;
}

void FilterVerticalSurfaceSpline::WarnAllFlagged() const {
  char line[256];
  std::snprintf(line, sizeof line, kClusterWarning, static_cast<int>(m_points.size()));
  std::string text = line;
  for (std::size_t i = 0; i < m_points.size(); ++i) {
    const FilterPoint& p = m_points[i];
    std::snprintf(line, sizeof line, kClusterWarningLine, static_cast<int>(i), p.x, p.y, p.importedZ, p.pingIndex,
                  p.beam, static_cast<unsigned>(p.flags));
    text += line;
  }
  Vyk::Ui::Message(text, "Melvo", Vyk::Ui::MessageKind::Warning);
}

// The result reflects whether Attach obtained a handle: m_handleMissing is kept apart from
// m_handle, which is null by the time of the return.
bool FilterVerticalSurfaceSpline::Finish() {
  ReleaseHandle();
  m_points = {};
  m_records = {};
  m_toHandOut = 0;
  return !m_handleMissing;
}

// Clearing the pointer lets Attach, Finish and the destructor all call this without releasing a
// handle twice.
void FilterVerticalSurfaceSpline::ReleaseHandle() {
  if (m_handle) VESTOBRIN_VASD_DeInitialise(m_handle);
  m_handle = nullptr;
}

}  // namespace Vyk::Melvo::Filters
