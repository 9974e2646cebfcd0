#pragma once
// The one list of the cleaning filter classes: kind, class name and class id, and the factory
// that makes a filter by kind or by class id. Each kind has one creator function, defined in
// its filter's own source file (the point filters in PointFilters.cpp; kinds 3, 8, 10, 11 and
// 12 each in a file of their own).

#include <array>
#include <memory>

#include "MelvoFilterBase.h"

namespace Vyk::Melvo::Filters {

enum FilterKind : int {
  kFilterOnlineFlags = 0,
  kFilterClipAbove = 1,
  kFilterClipBelow = 2,
  kFilterSurfaceSpline = 3,
  kFilterRawValue = 4,
  kFilterRemoveBeams = 5,
  kFilterDisablePoints = 6,
  kFilterZShift = 7,
  kFilterVerticalSurfaceSpline = 8,
  kFilterRefraction = 9,
  kFilterSUCT = 10,
  kFilterDecimation = 11,
  kFilterSoundings = 12,
  kFilterKindCount = 13,
};

using FilterCreator = std::unique_ptr<CMelvoFilterBase> (*)();

struct sFilterClass {
  FilterKind kind;
  const char* className;
  GUID id;
  FilterCreator create;
};

// The 13 classes in kind order.
const std::array<sFilterClass, kFilterKindCount>& FilterClasses();

// A new filter of the kind; null for an unknown kind.
std::unique_ptr<CMelvoFilterBase> CreateFilter(int kind);
// A new filter of the class with this id (classes compared in kind order); null when none.
std::unique_ptr<CMelvoFilterBase> CreateFilter(const GUID& id);

// Creator functions, one per kind.
std::unique_ptr<CMelvoFilterBase> CreateFilterOnlineFlags();
std::unique_ptr<CMelvoFilterBase> CreateFilterClipAbove();
std::unique_ptr<CMelvoFilterBase> CreateFilterClipBelow();
std::unique_ptr<CMelvoFilterBase> CreateFilterSurfaceSpline();
std::unique_ptr<CMelvoFilterBase> CreateFilterRawValue();
std::unique_ptr<CMelvoFilterBase> CreateFilterRemoveBeams();
std::unique_ptr<CMelvoFilterBase> CreateFilterDisablePoints();
std::unique_ptr<CMelvoFilterBase> CreateFilterZShift();
std::unique_ptr<CMelvoFilterBase> CreateFilterVerticalSurfaceSpline();
std::unique_ptr<CMelvoFilterBase> CreateFilterRefraction();
std::unique_ptr<CMelvoFilterBase> CreateFilterSUCT();
std::unique_ptr<CMelvoFilterBase> CreateFilterDecimation();
std::unique_ptr<CMelvoFilterBase> CreateFilterSoundings();

}  // namespace Vyk::Melvo::Filters
