/*
 * Adapts the despike library's handle-based C calls to the queue's small filter interface, with
 * each filter object owning one library handle for its lifetime.
 */
#include "GlissanFilter.h"

namespace Vyk {

VESTOBRIN_POINT_ASD MakeDespikeRecord(uint32_t index, double x, double y, double despikeHeight,
                                      double horizontalUncertainty, double verticalUncertainty) {
  // Zeroed first, so any field not set below holds zero.
  VESTOBRIN_POINT_ASD r{};
  r.id = index;
  r.x = x;
  r.y = y;
  r.z = despikeHeight;
  r.flags = 0;
  r.horizontalUncertainty = horizontalUncertainty;
  r.verticalUncertainty = verticalUncertainty;
  return r;
}

std::unique_ptr<IGlissanFilter> CGlissanLibraryFilter::Create(const sGlissanSettings& settings) {
  VESTOBRIN_HANDLE handle = VESTOBRIN_ASD_Initialise();
  // Leaving before an object exists means the destructor only releases a handle that was really
  // created.
  if (!handle) return nullptr;
  VESTOBRIN_ASD_SetParameters(handle, settings.mask, settings.fpsd, settings.spsd, settings.appr);
  return std::unique_ptr<IGlissanFilter>(new CGlissanLibraryFilter(handle));
}

CGlissanLibraryFilter::~CGlissanLibraryFilter() { VESTOBRIN_ASD_DeInitialise(m_handle); }

int CGlissanLibraryFilter::Execute(uint32_t count, VESTOBRIN_POINT_ASD* records) {
  return VESTOBRIN_ASD_ExecuteFilter(m_handle, count, records);
}

}  // namespace Vyk
