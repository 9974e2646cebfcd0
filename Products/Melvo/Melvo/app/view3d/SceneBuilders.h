#pragma once
// The 3-D view's scene content as plain arrays: point meshes of the soundings, triangle meshes of
// the surface, the gradient texture, the lighting levels, annotation billboards, spot-sounding
// labels and the measuring line. Nothing here talks to the engine: the view hands the arrays to
// its mesh groups. Positions are in view coordinates (x east of the buffer's area centre, y the
// height, z north of the area centre); the groups are scaled by (1, VE, 1) and moved down by
// VE x the mid height, so the arrays hold unexaggerated heights.
//
// Colours come in as 0x00BBGGRR references and go out as four floats (r, g, b, a), 0..1.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ColorMap.h"
#include "ColorValueMapping.h"
#include "MelvoPoint.h"
#include "RealPolygon.h"

struct sAnnotation;

namespace Vyk {

class CMelvoPointBuffer;

// Batch sizes: no engine mesh grows beyond these.
inline constexpr int kPointsPerMesh = 2000;
inline constexpr int kTrianglesPerMesh = 2000;

// One mesh's arrays. Point meshes fill positions and colours (their normal is (0, 0, 0) and their
// texture coordinate (0, 1) for every vertex); triangle meshes fill every array.
struct sMeshArrays {
  std::string name;
  std::vector<float> positions;  // x, y, z per vertex
  std::vector<float> normals;    // x, y, z per vertex
  std::vector<float> texCoords;  // u, v per vertex
  std::vector<float> colours;    // r, g, b, a per vertex
  std::vector<uint32_t> indices; // three per triangle
  float pointSize = 0.0f;        // point meshes: sprite size
  bool scaledPoints = false;     // point meshes: size in world units (else pixels)
  int cullMode = 0;              // triangle meshes: 1

  std::size_t VertexCount() const { return positions.size() / 3; }
};

// Where a mesh group stands: moved down by VE x the mid height and stretched by VE in height.
struct sGroupPlacement {
  float position[3] = {0.0f, 0.0f, 0.0f};
  float scale[3] = {1.0f, 1.0f, 1.0f};
};
sGroupPlacement GroupPlacement(double verticalExaggeration, double midHeight);

// r, g, b, a from a 0x00BBGGRR reference.
std::array<float, 4> ColourFloats(uint32_t colourRef, float alpha = 1.0f);

// --- colour maps ----------------------------------------------------------------------------

// A colour map stretched over a value range: values inside the range take the map's colour of
// the value carried onto the map's own range; below it the underflow colour, above it the
// overflow colour.
class CRangeColours {
 public:
  CRangeColours() : m_mapping(m_map) {}

  // The map (reversed when swap), the range and the two outside colours.
  void Set(const colormap::colormap& map, bool swap, double minimum, double maximum, uint32_t underflow,
           uint32_t overflow);
  const colormap::colormap& Map() const { return m_map; }
  double Minimum() const { return m_minimum; }
  double Maximum() const { return m_maximum; }
  // 0x00BBGGRR; a value the map does not cover is black.
  uint32_t ColourOf(double value) const;

 private:
  colormap::colormap m_map;
  colormap::colorvaluemapping m_mapping;
  double m_minimum = 0.0, m_maximum = 0.0;
  uint32_t m_underflow = 0, m_overflow = 0;
};

// The 512 x 512 gradient texture (RGBA bytes, row by row): column i has the map's colour of
// min + (max - min) x i / 512 over the map's own range, in every row. An empty map gives black.
std::vector<uint8_t> BuildGradientTexture(const colormap::colormap& map);
inline constexpr int kGradientTextureSize = 512;

// --- the line-file palette ------------------------------------------------------------------

// Colouring by line file: a line file gets the next of 24 colours (cyclic) the first time one of
// its soundings is coloured; soundings whose ping maps to no line file share one entry, "Imported
// data". Kept for as long as the survey is open.
class CLineFilePalette {
 public:
  static constexpr int kNoLineFile = -1;
  static const std::array<uint32_t, 24> kColours;
  static constexpr const char* kImportedData = "Imported data";

  // The colour of the line file (kNoLineFile or any negative: the "Imported data" entry).
  uint32_t ColourOf(int32_t lineFile);
  // Line files (kNoLineFile for "Imported data") in the order they took their colours.
  const std::vector<int32_t>& Order() const { return m_order; }
  void Clear() {
    m_entries.clear();
    m_order.clear();
  }

 private:
  std::map<int32_t, uint32_t> m_entries;
  std::vector<int32_t> m_order;
};

// --- point meshes ---------------------------------------------------------------------------

struct sPointMeshSettings {
  int colourMode = 0;  // 0 solid, 1 by depth, 2 by line file, 3 disabled only, 4 by TPU
  bool showDisabled = false;
  float pointSize = 10.0f;  // the option; divided by 100 when points are not scaled
  bool scalePoints = false;
  uint32_t pointColour = 0xFFFFFF;
  uint32_t disabledColour = 0x0000FF;
  double centreX = 0.0, centreY = 0.0;
};

// Where the colours of modes 1, 2 and 4 come from.
struct sPointColourSources {
  const CRangeColours* depth = nullptr;  // mode 1
  const CRangeColours* tpu = nullptr;    // mode 4
  // Mode 2: the line file of a ping (negative: none); null when the points did not come from the
  // model (then every point takes palette entry 0).
  std::function<int32_t(int32_t ping)> lineFileOfPing;
  CLineFilePalette* palette = nullptr;
  // Mode 4: the sounding's uncertainty value.
  std::function<double(const sMelvoPoint&)> tpuValue;
};

// Whether a point with these flags is drawn in the colour mode.
inline bool IsPointDrawn(uint16_t flags, int colourMode, bool showDisabled) {
  const bool rejected = (flags & 1) != 0;
  return rejected ? (showDisabled || colourMode == 3) : colourMode != 3;
}

// The colour of a drawn point (0x00BBGGRR).
uint32_t PointColour(const sMelvoPoint& point, const sPointMeshSettings& settings, const sPointColourSources& sources);

// The drawn points of points[0..count) in meshes of 2000, named "1", "2", ...
std::vector<sMeshArrays> BuildPointMeshes(const sMelvoPoint* points, int32_t count,
                                          const sPointMeshSettings& settings, const sPointColourSources& sources);

// --- surface meshes -------------------------------------------------------------------------

struct sSurfaceSettings {
  double linkDistance = 10.0;  // TDViewMaxLinkDistance
  bool autoLinkDistance = false;
  double meanEdgeLength = 0.0;  // the buffer's, for the automatic distance
  double gridCellSize = 0.0;    // the zoom grid's level-0 cell, for the automatic distance
  double depthMinimum = 0.0, depthMaximum = 10.0;  // ColorMinRange0, ColorMaxRange0
  double centreX = 0.0, centreY = 0.0;
};

// The link distance used: the option, or max(5 x mean edge, 5 x grid cell) when automatic.
double LinkDistance(const sSurfaceSettings& settings);

// Whether a triangle is kept: each side, in x and y only, strictly shorter than the distance
// (squared lengths compared).
bool IsTriangleKept(const sMelvoPoint& a, const sMelvoPoint& b, const sMelvoPoint& c, double squaredDistance);

// Unit vertex normals (view order: east, up, north) of every point from the kept triangles,
// each triangle turned to face up and weighted by its area; (0, 0, 0) for points in none.
std::vector<std::array<float, 3>> KeptTriangleNormals(const sMelvoPoint* points, int32_t pointCount,
                                                      const std::vector<sMelvoTriangle>& kept);

// One triangle mesh of up to 2000 triangles: the batch's distinct point indices in ascending
// order become its vertices, each triangle's corners ordered so that it faces up; named
// "Tri-<meshNumber>", cull mode 1.
sMeshArrays AddTriangleMesh(const sMelvoPoint* points, const std::vector<sMelvoTriangle>& batch,
                            const std::vector<std::array<float, 3>>& normals, const sSurfaceSettings& settings,
                            int meshNumber);

// The kept triangles of the buffer's triangulation in meshes of 2000 triangles.
std::vector<sMeshArrays> BuildSurfaceMeshes(const sMelvoPoint* points, int32_t pointCount,
                                            const sMelvoTriangle* triangles, int32_t triangleCount,
                                            const sSurfaceSettings& settings);

// --- lighting -------------------------------------------------------------------------------

struct sLighting {
  bool specularOn = false;
  float materialSpecular = 0.0f;  // of "DefaultGray"
  float lightSpecular = 0.0f;     // of the light "light"
};
// TDViewSpecularHighlights 0..3 (others: as 0).
sLighting LightingLevel(int level);

// --- annotations, labels, measuring -----------------------------------------------------------

struct sBillboard {
  std::string name;  // "bb <annotation index>"
  int texture = 2;   // 2 + the annotation's icon
  float size = 8.0f;
  float position[3] = {0, 0, 0};  // view coordinates, exaggerated height
};

struct sAnnotationPlacement {
  double verticalExaggeration = 1.0, midHeight = 0.0;
  double centreX = 0.0, centreY = 0.0;
};

// The annotation's height for its marker: the cell mean at its position, or the mid height.
using CellMeanFunction = std::function<bool(double x, double y, double& mean)>;

// Billboards of the position annotations ('A') inside the area; the index in the list names them.
std::vector<sBillboard> BuildAnnotationBillboards(const std::vector<sAnnotation>& annotations,
                                                  const CRealPolygon& area, const CellMeanFunction& cellMean,
                                                  const sAnnotationPlacement& placement);
// The marker line's foot (view coordinates, exaggerated height); it rises 26 units.
std::array<float, 3> AnnotationMarkerFoot(const sAnnotation& annotation, const CellMeanFunction& cellMean,
                                          const sAnnotationPlacement& placement);
inline constexpr float kAnnotationMarkerLength = 26.0f;
inline constexpr float kAnnotationBillboardRise = 30.0f;

// Spot-sounding label size: sqrt(distance) x 0.25 within 2..20.
double SpotLabelSize(double cameraDistance);
// Label colour (0xAARRGGBB): yellow for golden soundings (flag 0x1000), else white at alpha 0x80.
uint32_t SpotLabelColour(uint16_t flags);

// The measuring line's length in metres (the height difference taken back through VE).
double MeasuredLength(const std::array<float, 3>& start, const std::array<float, 3>& end, double verticalExaggeration);
// "<value> <unit>" with two decimals, independent of the locale.
std::string MeasurementText(double lengthInUnits, const std::string& unitAbbreviation);
// Text size of the measurement: sqrt(distance) / 3 within 2..20.
double MeasurementTextSize(double cameraDistance);

// Where the TPU legend goes: at the right edge, 12 pixels from the top, no taller than the window
// minus 30; nothing (false) in a window under 300 x 300.
bool LegendPlacement(int windowWidth, int windowHeight, int legendWidth, int legendHeight, int& left, int& top,
                     int& height);

}  // namespace Vyk
