#pragma once
// GraphPlotLib.so: the chart plot library of the terrain set.

#include "Geodesy.h"

// The classes this library reads from archives; the point classes are registered.
GEODESY_API Vyk::Mfc::CClassRegistry& GraphPlotLibClassRegistry();
