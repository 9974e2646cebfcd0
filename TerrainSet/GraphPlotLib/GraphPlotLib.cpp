// GraphPlotLib.so: the library's own class registry, in which the point classes are known.
#include "GraphPlotLib.h"

#include "Geodesy.h"

Vyk::Mfc::CClassRegistry& GraphPlotLibClassRegistry() {
  static Vyk::Mfc::CClassRegistry* registry = [] {
    auto* r = new Vyk::Mfc::CClassRegistry;
    RegisterGeodesyClasses(*r);
    return r;
  }();
  return *registry;
}
