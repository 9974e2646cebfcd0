// A stand-in plug-in for the host's tests. FAKE_TYPE is its type; FAKE_NO_INIT leaves out
// Q_InitPlugIn. Q_DestroyPlugIn counts its calls in a file named by FAKE_PLUGIN_LOG.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

#ifndef FAKE_NO_INIT
FAKE_EXPORT bool Q_InitPlugIn() { return true; }
#endif
FAKE_EXPORT uint32_t Q_GetType() { return FAKE_TYPE; }
FAKE_EXPORT void Q_DestroyPlugIn() {
  if (const char* log = std::getenv("FAKE_PLUGIN_LOG")) {
    if (FILE* f = std::fopen(log, "a")) {
      std::fputs("destroyed\n", f);
      std::fclose(f);
    }
  }
}

// FAKE_NAME, FAKE_ACTIONS: Q_GetName and Q_GetActions (left out when not defined). FAKE_IMPORTED
// (0 or 1): Q_ImportZLDEx answers true with that "imported" flag and the extent x 10..30,
// y 10..40 given with its corners swapped.
#ifdef FAKE_NAME
FAKE_EXPORT const char* Q_GetName() { return FAKE_NAME; }
#endif
#ifdef FAKE_ACTIONS
FAKE_EXPORT uint32_t Q_GetActions() { return FAKE_ACTIONS; }
#endif
#ifdef FAKE_IMPORTED
FAKE_EXPORT bool Q_ImportZLDEx(void*, bool* imported, double* x1, double* y1, double* x2, double* y2, void*) {
  *imported = FAKE_IMPORTED != 0;
  *x1 = 30.0;
  *y1 = 10.0;
  *x2 = 10.0;
  *y2 = 40.0;
  return true;
}
#endif
