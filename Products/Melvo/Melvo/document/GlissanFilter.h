#pragma once
// The despike step of one worker of the despike queue: the spline-surface fit of the despike
// library over one batch of records, behind a small interface so that the queue's own logic
// (records, area test, rejected lists, hand-over) can also be driven by stand-in work.

#include <cstdint>
#include <functional>
#include <memory>

#include "RealPolygon.h"
#include "VestobrinGlissan.h"

namespace Vyk {

// The settings a despike run hands every worker.
struct sGlissanSettings {
  uint32_t mask = 1;  // the library's flag mask; a record rejected carries exactly this value
  int batchSize = 64;
  double fpsd = 1.0, spsd = 1.0, appr = 0.5;
  double rovDepth = 0.0;
  double verticalReference = 0.0;
  CRealPolygon area;  // only a polygon of more than two points limits the rejections

  bool HasArea() const { return area.GetCount() > 2; }
};

// The library record of one sounding: its index in the batch, position, despike height
// (z + ROV depth - vertical reference, so that the library's relative terms act on depths from
// the sensor), no flags, and the two uncertainties in the carried bytes.
VESTOBRIN_POINT_ASD MakeDespikeRecord(uint32_t index, double x, double y, double despikeHeight,
                                      double horizontalUncertainty, double verticalUncertainty);

class IGlissanFilter {
 public:
  virtual ~IGlissanFilter() = default;
  // Fits and flags one batch as VESTOBRIN_ASD_ExecuteFilter does: 1 success, 0 failure (then no
  // flag changed).
  virtual int Execute(uint32_t count, VESTOBRIN_POINT_ASD* records) = 0;
};

// Creates a worker's filter on the worker's own thread; null when it cannot be made.
using GlissanFilterFactory = std::function<std::unique_ptr<IGlissanFilter>(const sGlissanSettings&)>;

// The despike library's ASD handle, set up with the run's mask, FPSD, SPSD and APPR (the library
// keeps 0.5 for the third). Used by one thread at a time.
class CGlissanLibraryFilter : public IGlissanFilter {
 public:
  // Null when the library cannot create a handle.
  static std::unique_ptr<IGlissanFilter> Create(const sGlissanSettings& settings);
  ~CGlissanLibraryFilter() override;
  CGlissanLibraryFilter(const CGlissanLibraryFilter&) = delete;
  CGlissanLibraryFilter& operator=(const CGlissanLibraryFilter&) = delete;

  int Execute(uint32_t count, VESTOBRIN_POINT_ASD* records) override;

 private:
  explicit CGlissanLibraryFilter(VESTOBRIN_HANDLE handle) : m_handle(handle) {}
  VESTOBRIN_HANDLE m_handle;
};

}  // namespace Vyk
