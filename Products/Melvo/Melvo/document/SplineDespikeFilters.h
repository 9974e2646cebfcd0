#pragma once
// The two spline despike filters. Both fit a smooth surface through groups of neighbouring
// soundings with the despike library and reject the soundings too far from it; both take their
// numbers from the survey-order tables of the options ("Cleaning": batch size, and FPSD, SPSD,
// APPR in thousandths) and hand the library the despike height z + ROV depth - vertical
// reference, so the library's relative terms act on depths from the sensor.
//
//   class                        kind  name                       mode     parameters
//   FilterSurfaceSpline           3    "Spline surface despiker"  0xE0FFF  0x1000 choice "Type" 0..6
//                                                                          (orders), 0x1001 double
//                                                                          "ROV depth" (any)
//   FilterVerticalSurfaceSpline   8    "Vertical object"          0x10237  0x1000 choice "Type" 0 "Low
//                                                                          detail" (order 4), 1 "Medium
//                                                                          detail" (order 1), 2 "High
//                                                                          detail" (order 0); 0x1001
//                                                                          double "ROV depth" (>= 0)
//
// FilterSurfaceSpline runs in a pass of its own in which the area reader hands out no point: its
// first Next runs the whole despike (SplineDespikeDriver, worker threads of the despike queue)
// over the area reader's model, acceptor and area and the document's zoom grid, and returns
// false. Its Finish reports whether that run completed: a stopped or failed run makes the
// cleaning run report the failure.
//
// FilterVerticalSurfaceSpline works inside the pull chain on the cells of the area reader's grid
// splitter (it asks for cells of at least its batch size): it buffers a cell up to its last
// point (status 0x4), despikes it with the library's vertical variant on the calling thread and
// hands the points out last to first, the cell-end signal on the last one handed out.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "MelvoFilterBase.h"
#include "VestobrinGlissan.h"

namespace Vyk {
class CMelvoOptions;
}

namespace Vyk::Melvo::Filters {

// One survey order's despike settings.
struct sSurveyOrder {
  int batchSize = 0;
  double fpsd = 0.0, spsd = 0.0, appr = 0.0;
};
inline constexpr int kSurveyOrderCount = 7;

// The seven orders from the options (reals in thousandths, divided by 1000). A batch size
// below 3, which another program may have stored, takes the order's default: smaller cells are
// refused by the library, and 0 would split forever.
std::array<sSurveyOrder, kSurveyOrderCount> ReadSurveyOrders(const CMelvoOptions& options);

// The values "EnableSplineWarnings" and "DisableSSP" of the program's "Debug" key (current
// user), false when missing.
struct sSplineDebugSettings {
  bool warnings = false;
  bool disableSsp = false;
};
sSplineDebugSettings ReadSplineDebugSettings();

// What both filters share: the orders, the chosen settings, the ROV depth and the debug flags.
class CSplineFilterBase : public CMelvoFilterBase {
 public:
  static constexpr int kParamType = 0x1000;
  static constexpr int kParamRovDepth = 0x1001;
  static constexpr int kInitialOrder = 2;

  const sSurveyOrder& GetChosen() const { return m_chosen; }
  double GetRovDepth() const { return m_rovDepth; }
  bool WarningsEnabled() const { return m_debug.warnings; }

 protected:
  // Reads the orders from the process-wide options and the debug flags; chooses order 2.
  CSplineFilterBase(int nameId, uint32_t modeFlags);
  // Copies the order's settings into the chosen ones.
  void ChooseOrder(int order) { m_chosen = m_orders[static_cast<std::size_t>(order)]; }
  bool Apply(FilterPoint&) override { return false; }

  std::array<sSurveyOrder, kSurveyOrderCount> m_orders;
  sSurveyOrder m_chosen;
  double m_rovDepth = 0.0;
  sSplineDebugSettings m_debug;
};

class FilterSurfaceSpline : public CSplineFilterBase {
 public:
  // Asked before the despike when a trial on a sample of its cells rejects more than a quarter
  // of their soundings (the rejected share and the cells' span, whole numbers); No runs nothing.
  static constexpr const char* kUnfitQuestion =
      "The spline surface despiker would reject about %d %% of the soundings of this survey, good "
      "ones too: its soundings lie too far apart for it. A batch of %d soundings spans about %d m "
      "here, and the fitted surface cannot follow the seabed over such a distance (the despiker is "
      "made for dense multibeam soundings).\n\nDo you want to run it all the same?";
  static constexpr const char* kUnfitCaption = "Spline surface despiker";

  FilterSurfaceSpline();
  void GetClassId(GUID& id) const override;
  bool SetParameter(int id, const void* data, int size, bool interactive) override;
  // Runs the despike over the area reader's model; false, so the pass pulls no point.
  bool Next(FilterPoint& point) override;
  // False when the despike run was stopped or failed.
  bool Finish() override { return m_runSucceeded; }

 private:
  bool m_ran = false;
  bool m_runSucceeded = true;
};

class FilterVerticalSurfaceSpline : public CSplineFilterBase {
 public:
  static constexpr uint32_t kMask = 1;
  // The vertical types' survey orders: low, medium, high detail.
  static constexpr int kTypeOrders[3] = {4, 1, 0};
  static constexpr const char* kClusterWarning = "Warning: A cluster of %d disabled points has been detected.\n\n";
  static constexpr const char* kClusterWarningLine =
      "%d - x: %lf, y: %lf, z: %lf, ping offs: %d, beam#: %d, flags: 0x%04x\n";

  FilterVerticalSurfaceSpline();
  ~FilterVerticalSurfaceSpline() override;
  void GetClassId(GUID& id) const override;
  bool SetParameter(int id, const void* data, int size, bool interactive) override;
  // Asks the reader for cells of at least the batch size and sets up the library handle.
  bool Attach(CReaderBase* reader) override;
  bool Next(FilterPoint& point) override;
  // Frees the handle; false when the library made none.
  bool Finish() override;

 private:
  void DespikeCell();
  void WarnAllFlagged() const;
  void ReleaseHandle();

  // The current cell; grows with the cell (cells reach twice the largest size any filter of the
  // pass asked for).
  std::vector<FilterPoint> m_points;
  std::vector<VESTOBRIN_POINT_ASD> m_records;
  std::size_t m_toHandOut = 0;  // points of m_points still to hand out, from the back
  bool m_lastCellComplete = true;
  VESTOBRIN_HANDLE m_handle = nullptr;
  bool m_handleMissing = false;
};

}  // namespace Vyk::Melvo::Filters
