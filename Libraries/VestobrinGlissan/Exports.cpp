// The library's exported functions over ASD and VASD handles and the library-wide ASD instance.
// Nothing escapes these functions: every failure, out-of-memory included, becomes a 0 result.
#include "SplineFilter.h"
#include "VestobrinGlissan.h"

#include <mutex>
#include <new>

using Vyk::Vestobrin::CFilter_ASD;
using Vyk::Vestobrin::CFilter_VASD;
using Vyk::Vestobrin::CSplineFilter;

namespace {

// A handle is the address of the filter's CSplineFilter base; the kind is checked on use, so a
// VASD handle passed to an ASD function fails instead of running the wrong object.
VESTOBRIN_HANDLE ToHandle(CSplineFilter* filter) { return static_cast<VESTOBRIN_HANDLE>(filter); }

template <class Filter>
Filter* FromHandle(VESTOBRIN_HANDLE handle) {
  if (handle == nullptr) return nullptr;
  return dynamic_cast<Filter*>(static_cast<CSplineFilter*>(handle));
}

template <class Filter>
VESTOBRIN_HANDLE CreateHandle() {
  try {
    return ToHandle(new Filter());
  } catch (...) {
    return nullptr;
  }
}

int Execute(CSplineFilter* filter, uint32_t count, VESTOBRIN_POINT_ASD* points) {
  if (filter == nullptr || count == 0 || points == nullptr) return 0;
  try {
    return filter->Execute(count, points);
  } catch (...) {
    return 0;
  }
}

int Destroy(VESTOBRIN_HANDLE handle) {
  if (handle == nullptr) return 0;
  delete static_cast<CSplineFilter*>(handle);
  return 1;
}

// The library-wide ASD instance of the global-instance forms, with a lock so that callers on
// different threads cannot corrupt it.
struct sGlobalASD {
  std::mutex lock;
  CFilter_ASD filter;
};
sGlobalASD& GlobalASD() {
  static sGlobalASD instance;
  return instance;
}

}  // namespace

// ---- Handle forms ----

VESTOBRIN_HANDLE VESTOBRIN_ASD_Initialise() { return CreateHandle<CFilter_ASD>(); }

int VESTOBRIN_ASD_SetParameters(VESTOBRIN_HANDLE handle, uint32_t mask, double p1, double p2, double /*p3*/) {
  CFilter_ASD* filter = FromHandle<CFilter_ASD>(handle);
  if (filter == nullptr) return 0;
  filter->m_mask = mask;
  filter->m_p1 = p1;
  filter->m_p2 = p2;
  filter->m_p3 = 0.5;  // the horizontal fit always smooths with 0.5 % of the mean height
  return 1;
}

int VESTOBRIN_ASD_ExecuteFilter(VESTOBRIN_HANDLE handle, uint32_t count, VESTOBRIN_POINT_ASD* points) {
  return Execute(FromHandle<CFilter_ASD>(handle), count, points);
}

int VESTOBRIN_ASD_DeInitialise(VESTOBRIN_HANDLE handle) { return Destroy(handle); }

VESTOBRIN_HANDLE VESTOBRIN_VASD_Initialise() { return CreateHandle<CFilter_VASD>(); }

int VESTOBRIN_VASD_SetParameters(VESTOBRIN_HANDLE handle, uint32_t mask, double p1, double p2, double p3) {
  CFilter_VASD* filter = FromHandle<CFilter_VASD>(handle);
  if (filter == nullptr) return 0;
  filter->m_mask = mask;
  filter->m_p1 = p1;
  filter->m_p2 = p2;
  filter->m_p3 = p3;
  return 1;
}

int VESTOBRIN_VASD_ExecuteFilter(VESTOBRIN_HANDLE handle, uint32_t count, VESTOBRIN_POINT_ASD* points) {
  return Execute(FromHandle<CFilter_VASD>(handle), count, points);
}

int VESTOBRIN_VASD_DeInitialise(VESTOBRIN_HANDLE handle) { return Destroy(handle); }

// ---- Global-instance forms ----

int VESTOBRIN_ASD_Initialise(uint32_t mask) {
  sGlobalASD& g = GlobalASD();
  std::lock_guard<std::mutex> guard(g.lock);
  g.filter.m_mask = mask;
  return 1;
}

int VESTOBRIN_ASD_SetParameters(double p1, double p2, double /*p3*/) {
  sGlobalASD& g = GlobalASD();
  std::lock_guard<std::mutex> guard(g.lock);
  g.filter.m_p1 = p1;
  g.filter.m_p2 = p2;
  g.filter.m_p3 = 0.5;
  return 1;
}

int VESTOBRIN_ASD_ExecuteFilter(uint32_t count, VESTOBRIN_POINT_ASD* points) {
  sGlobalASD& g = GlobalASD();
  std::lock_guard<std::mutex> guard(g.lock);
  return Execute(&g.filter, count, points);
}

int VESTOBRIN_ASD_DeInitialise() {
  sGlobalASD& g = GlobalASD();
  std::lock_guard<std::mutex> guard(g.lock);
  g.filter.FreeAll();
  return 1;
}
