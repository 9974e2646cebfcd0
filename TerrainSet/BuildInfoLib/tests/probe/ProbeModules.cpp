// Modules with chosen version records for the version tests; PROBE_KIND picks one.
#include <cstdint>

#include "ModuleVersion.h"

#if PROBE_KIND == 1
// A program: file version 2.1.0.15 and a description only.
VYK_MODULE_VERSION2(2, 1, 0, 15, 2, 1, 0, 15, "Probe program", "", "", "", "", "", "", "", "", "", "");
int main() { return 0; }
#elif PROBE_KIND == 2
// A library whose file version is 0.0.0.0 and product version 1.0.0.1, answering DllGetVersion.
VYK_MODULE_VERSION2(0, 0, 0, 0, 1, 0, 0, 1, "Zero probe", "Melvo", "VYK", "(C) VYK", "A comment",
                    "Probe product", "Probe company", "private", "special", "ZeroProbe.so", "Probes");
struct sDllVersionInfo {
  uint32_t cbSize, dwMajorVersion, dwMinorVersion, dwBuildNumber, dwPlatformID;
};
extern "C" __attribute__((visibility("default"))) int32_t DllGetVersion(sDllVersionInfo* info) {
  if (!info || info->cbSize != 20) return -1;
  info->dwMajorVersion = 1, info->dwMinorVersion = 0, info->dwBuildNumber = 1, info->dwPlatformID = 2;
  return 0;
}
#else
// A library with a version part of 40000, in an old (version 1) record.
VYK_MODULE_VERSION(1, 40000, 0, 0, "Wide probe");
#endif
