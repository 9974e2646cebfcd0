#pragma once
// The georeference of a raster background image (from a world file or the image's GeoTIFF
// tags), and the bitmap that reads the tags.

#include <string>

#include "VYKDib.h"

namespace Vyk::DisplayManagers {

// Image coordinates are those of the survey grid: the top-left corner (x0, y0) and the pixel
// width A and height E (negative for north-up images).
class CGeoTiffPos {
 public:
  virtual ~CGeoTiffPos() = default;

  // Reads the six numbers of a world file: A, two rotation terms (ignored), E, x0, y0. False
  // when the file cannot be opened, holds fewer than six numbers, or A or E is zero or not
  // finite (such a reference would divide by zero when the image is warped); the position is
  // then unchanged.
  bool ReadWorldFile(const std::string& path);
  void Clear() { *this = CGeoTiffPos(); }

  double m_unused = 0.0;
  double x0 = 0.0, y0 = 0.0;
  int32_t m_reserved1 = 0, m_reserved2 = 0;
  double A = 0.0, E = 0.0;
};

class CGeoTiffDib : public Vyk::CVYKDib {
 public:
  virtual ~CGeoTiffDib() = default;
  // Reads the model pixel scale (33550) and tie point (33922) tags through libtiff with the
  // GeoTIFF tag extender. False, `out` cleared, when the file is no TIFF, either tag is missing
  // or short (under 2 scale or 6 tie values), or the scale is zero or not finite.
  static bool ReadGeoTiffPosition(const std::string& path, CGeoTiffPos& out);
};

}  // namespace Vyk::DisplayManagers
