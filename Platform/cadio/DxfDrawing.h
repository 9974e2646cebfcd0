#pragma once
// A DXF drawing as the CAD reader needs it: the layer table in order and the entities of model
// space (list 0) and paper space (list 1) in file order, each with its handle, layer, colour,
// extrusion and data. Read through libdxflib, with our own look at the group codes where the
// library passes too little (see DxfDrawing.cpp).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Vyk::CadIo {

struct sDxfPoint {
  double x = 0.0, y = 0.0, z = 0.0;
  double bulge = 0.0;  // polyline vertices only
};

struct sDxfLayer {
  std::string name;
  int colour = 7;  // AutoCAD colour index; the sign a layer that is off carries is dropped
};

struct sDxfEntity {
  std::string type;   // the entity's name in the file, e.g. "LINE", "LWPOLYLINE", "HATCH"
  bool supported = false;  // its data below was read (false: only type, handle, layer, colour)
  uint32_t handle = 0;     // the low four bytes of the handle (group 5), 0 when it has none
  std::string layer;       // group 8, "0" when absent
  int colour = 256;        // group 62: 256 by layer (also when absent), 0 by block
  bool hasExtrusion = false;
  double extrusionZ = 1.0;  // z of the extrusion direction (groups 210-230)
  int flags = 0;            // group 70 of polylines
  // LINE: start, end. POINT: the point. CIRCLE and ARC: the centre. ELLIPSE: the centre, then the
  // end of the major axis relative to it. TEXT: the insertion point. POLYLINE and LWPOLYLINE: the
  // vertices (with bulges). 3DFACE: four corners. LEADER: its vertices.
  std::vector<sDxfPoint> points;
  double radius = 0.0;
  double ratio = 0.0;                       // ELLIPSE: minor to major axis
  double start = 0.0, end = 0.0;            // ARC: degrees; ELLIPSE: parameters in radians
  double height = 0.0, rotation = 0.0;      // TEXT: height, rotation in degrees
  double elevation = 0.0;                   // LWPOLYLINE: group 38
  std::string text;
  // POLYLINE polyface meshes (flag 64): the faces' vertex numbers (groups 71-74, 1-based, a
  // negative number marks an invisible edge, 0 an unused corner).
  std::vector<std::array<int, 4>> faces;
};

struct sDxfDrawing {
  std::vector<sDxfLayer> layers;
  std::vector<sDxfEntity> entities[2];  // 0 model space, 1 paper space
};

// Reads the DXF file at path. False with `error` naming the file and what is wrong when it is
// missing, a DWG or binary DXF file ("not supported"), not DXF, or ends before its end marker.
bool ReadDxfDrawing(const std::string& path, sDxfDrawing& drawing, std::string& error);

}  // namespace Vyk::CadIo
