#pragma once
// CXYZfile: a text file of points, one "x y z" per line (spaces, commas or tabs between), read
// in two passes: Prescan for the extent, FillCDTM to add every point to a grid (z is a height;
// the grid stores depth = -z).

#include <string>

#include "DTM.h"

class GROUNDMODEL_API CXYZfile {
 public:
  explicit CXYZfile(const char* file);
  CXYZfile(const CXYZfile&) = delete;
  CXYZfile& operator=(const CXYZfile&) = delete;
  ~CXYZfile();

  // Extent of x, y and -z over the accepted lines; false when the file cannot be opened or the
  // user cancelled.
  bool Prescan();
  // Adds every accepted point (E = x·scaleX + offsetX, N = y·scaleY + offsetY,
  // depth = -z·scaleZ + offsetZ) through the grid's point Add; false only when the file cannot
  // be opened.
  bool FillCDTM(CDTM* grid, CGPM::UPDATEMODE mode) const;

  double minX = 0, maxX = 0, minY = 0, maxY = 0, minDepth = 0, maxDepth = 0;
  double scaleX = 1, offsetX = 0, scaleY = 1, offsetY = 0, scaleZ = 1, offsetZ = 0;

  // One line split into its first three numbers; false when the line is not a point.
  static bool ScanLine(const char* line, double& x, double& y, double& z);

 private:
  char* m_file = nullptr;
};
