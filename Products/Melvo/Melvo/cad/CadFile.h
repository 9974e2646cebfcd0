#pragma once
// A CAD drawing as the document keeps its overlays: named layers of polylines. Load and Save
// read and write one binary CAD file. Until the CAD library exists the file is a small format of
// our own (little-endian):
//   "VYKCAD01"                 8 bytes
//   uint32 polyline count
//   per polyline: uint32 layer name length, the name (UTF-8), uint32 point count,
//                 per point x, y, z (doubles)
// Every count is checked against the bytes left before anything is allocated.

#include <cstdint>
#include <string>
#include <vector>

namespace Vyk::CadLib {

struct sCadPoint {
  double x = 0.0, y = 0.0, z = 0.0;
  bool operator==(const sCadPoint&) const = default;
};

struct sCadPolyline {
  std::string layer;
  std::vector<sCadPoint> points;
  bool operator==(const sCadPolyline&) const = default;
};

class CCadFile {
 public:
  static constexpr char kMagic[9] = "VYKCAD01";

  // Reads one file; false (the object left empty, `error` naming the file and the fault) when it
  // cannot be read or is not a valid file.
  bool Load(const std::string& path, std::string& error);
  bool Load(const std::string& path) {
    std::string error;
    return Load(path, error);
  }
  // Writes the drawing through a temporary file renamed over the target.
  bool Save(const std::string& path, std::string& error) const;
  bool Save(const std::string& path) const {
    std::string error;
    return Save(path, error);
  }

  void Clear() { polylines.clear(); }
  bool IsEmpty() const { return polylines.empty(); }
  bool operator==(const CCadFile&) const = default;

  std::vector<sCadPolyline> polylines;
};

}  // namespace Vyk::CadLib
