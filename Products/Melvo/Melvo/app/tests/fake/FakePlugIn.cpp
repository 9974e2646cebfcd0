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
