#include "GeoTiffPos.h"

#include <geotiff/xtiffio.h>
#include <tiffio.h>

#include <cmath>
#include <cstdio>
#include <mutex>

namespace Vyk::DisplayManagers {

namespace {
bool Usable(double v) { return std::isfinite(v) && v != 0.0; }

// libtiff's warnings and errors go to standard error by default; the callers report failures
// themselves.
void Quiet(const char*, const char*, va_list) {}
}  // namespace

bool CGeoTiffPos::ReadWorldFile(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return false;
  double v[6] = {};
  int read = 0;
  // strtod-style reading through fscanf follows the C locale, which this process keeps.
  while (read < 6 && std::fscanf(file, "%lf", &v[read]) == 1) ++read;
  std::fclose(file);
  if (read < 6 || !Usable(v[0]) || !Usable(v[3]) || !std::isfinite(v[4]) || !std::isfinite(v[5])) return false;
  Clear();
  A = v[0];
  E = v[3];
  x0 = v[4];
  y0 = v[5];
  return true;
}

bool CGeoTiffDib::ReadGeoTiffPosition(const std::string& path, CGeoTiffPos& out) {
  out.Clear();
  static std::once_flag once;
  std::call_once(once, [] {
    TIFFSetWarningHandler(Quiet);
    TIFFSetErrorHandler(Quiet);
  });
  // XTIFFOpen registers the GeoTIFF tag extender (once per process) before opening.
  TIFF* tif = XTIFFOpen(path.c_str(), "r");
  if (!tif) return false;
  uint16_t scaleCount = 0, tieCount = 0;
  double* scale = nullptr;
  double* tie = nullptr;
  const bool haveScale = TIFFGetField(tif, TIFFTAG_GEOPIXELSCALE, &scaleCount, &scale) == 1 && scale && scaleCount >= 2;
  const bool haveTie = TIFFGetField(tif, TIFFTAG_GEOTIEPOINTS, &tieCount, &tie) == 1 && tie && tieCount >= 6;
  bool ok = false;
  if (haveScale && haveTie && Usable(scale[0]) && Usable(scale[1])) {
    out.A = std::fabs(scale[0]);
    out.E = -std::fabs(scale[1]);
    out.x0 = tie[3] - out.A * tie[0];
    out.y0 = tie[4] - out.E * tie[1];
    ok = std::isfinite(out.x0) && std::isfinite(out.y0);
  }
  XTIFFClose(tif);
  if (!ok) out.Clear();
  return ok;
}

}  // namespace Vyk::DisplayManagers
