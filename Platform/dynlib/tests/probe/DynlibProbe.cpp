// A small library that the dynamic-library tests load: exported functions, one counter
// that shows whether two loads share the library's state, and one hidden function.

#define PROBE_API extern "C" __attribute__((visibility("default")))

namespace {
int g_calls = 0;
}

PROBE_API int DynlibProbeAnswer() {
  ++g_calls;
  return 42;
}

PROBE_API int DynlibProbeCalls() { return g_calls; }

// Not exported: must not be found by name.
extern "C" int DynlibProbeHidden() { return 7; }
