#pragma once
// Both render targets for callers that make one: the interface the engine draws through and the
// off-screen target of tests and benchmarks (its library is vykengine3d_offscreen). The engine's
// own sources include only IRenderTarget.h.

#include "IRenderTarget.h"
#include "OffscreenTarget.h"
