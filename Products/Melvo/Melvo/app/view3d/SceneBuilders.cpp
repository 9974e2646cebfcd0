/*
 * Turns survey points, triangles and annotations into plain arrays and records for the 3-D view,
 * without touching the engine. Points become view coordinates by taking off the area centre and
 * swapping axes: easting, height, northing. Point and surface meshes keep true heights and rely on
 * GroupPlacement for the vertical exaggeration, while annotation positions already include it.
 * Surfaces go through three steps: long triangles are dropped, normals are summed over all that
 * remain, then batches become meshes. Depth colours on surfaces come from a texture coordinate
 * that runs along the gradient texture's rows.
 */
#include "SceneBuilders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "SurveyReferences.h"

namespace Vyk {

// Scaling by the exaggeration and then moving by the position puts the middle height at view
// height 0. With exaggeration 5 and middle height -20 the position is 100 and the scale 5, so a
// height of -18 lands at -90 + 100 = 10. AnnotationMarkerFoot works out the same sum by itself, so
// the two must change together.
sGroupPlacement GroupPlacement(double verticalExaggeration, double midHeight) {
  sGroupPlacement p;
  p.position[1] = static_cast<float>(-verticalExaggeration * midHeight);
  p.scale[1] = static_cast<float>(verticalExaggeration);
  return p;
}

std::array<float, 4> ColourFloats(uint32_t colourRef, float alpha) {
  return {static_cast<float>(colourRef & 0xFF) / 255.0f, static_cast<float>((colourRef >> 8) & 0xFF) / 255.0f,
          static_cast<float>((colourRef >> 16) & 0xFF) / 255.0f, alpha};
}

// --- colour maps ----------------------------------------------------------------------------

void CRangeColours::Set(const colormap::colormap& map, bool swap, double minimum, double maximum, uint32_t underflow,
                        uint32_t overflow) {
  m_map = swap ? map.Reversed() : map;
  // Built after m_map is set, so that the mapping and the colour look-up in ColourOf work on the
  // same map, reversed or not.
  m_mapping = colormap::colorvaluemapping(m_map);
  m_mapping.SetValueRange(minimum, maximum);
  m_mapping.SetEnabled(true);
  m_minimum = minimum;
  m_maximum = maximum;
  m_underflow = underflow;
  m_overflow = overflow;
}

uint32_t CRangeColours::ColourOf(double value) const {
  // The limits themselves belong to the range: with 0..10, the value 10 is coloured from the map
  // and 10.1 gets the overflow colour. Swapping the map leaves these two outer colours as they
  // are.
  if (value < m_minimum) return m_underflow;
  if (value > m_maximum) return m_overflow;
  double onMap = 0.0;
  colormap::RGB rgb;
  if (!m_mapping.ToMap(value, onMap)) {
    // A range of one value: the map's lowest colour.
    double low = 0.0, high = 0.0;
    m_map.GetRange(low, high);
    onMap = low;
  }
  if (!m_map.GetColor(onMap, rgb)) return 0;
  return rgb.ToColorRef();
}

// The rows are all the same and the map runs along them from low to high, so a lookup may use any
// height in the texture; AddTriangleMesh uses 0.5.
std::vector<uint8_t> BuildGradientTexture(const colormap::colormap& map) {
  constexpr int n = kGradientTextureSize;
  std::vector<uint8_t> pixels(static_cast<std::size_t>(n) * n * 4, 0);
  double low = 0.0, high = 0.0;
  map.GetRange(low, high);
  std::array<uint8_t, n * 4> row{};
  for (int i = 0; i < n; ++i) {
    colormap::RGB rgb;
    // The factor is 1/512, so column 256 takes the colour halfway through the map's range. An
    // empty map is not asked, and the row then keeps the colour a fresh colormap::RGB holds.
    if (!map.Empty()) map.GetColor(low + (high - low) * 0.001953125 * i, rgb);
    row[static_cast<std::size_t>(i) * 4 + 0] = rgb.red;
    row[static_cast<std::size_t>(i) * 4 + 1] = rgb.green;
    row[static_cast<std::size_t>(i) * 4 + 2] = rgb.blue;
    row[static_cast<std::size_t>(i) * 4 + 3] = 255;
  }
  for (int j = 0; j < n; ++j) std::copy(row.begin(), row.end(), pixels.begin() + static_cast<std::ptrdiff_t>(j) * n * 4);
  return pixels;
}

// --- the line-file palette ------------------------------------------------------------------

const std::array<uint32_t, 24> CLineFilePalette::kColours = {
    0xDCDC00, 0xDC00DC, 0x00DCDC, 0x00DC00, 0xDC0000, 0x646464, 0xDC6464, 0x64DC64,
    0x6464DC, 0xDCDC64, 0xDC64DC, 0x64DCDC, 0xAAAA00, 0xAA00AA, 0x00AAAA, 0x00AA00,
    0xAA0000, 0x4B4B4B, 0xAA4B4B, 0x4BAA4B, 0x4B4BAA, 0xAAAA4B, 0xAA4BAA, 0x4BAAAA};

// A line file gets its colour when it is first asked for and keeps it, so colours depend on the
// order of asking and not on the number itself.
uint32_t CLineFilePalette::ColourOf(int32_t lineFile) {
  // All negative numbers share one entry, so points without a line file take up a single colour.
  if (lineFile < 0) lineFile = kNoLineFile;
  const auto found = m_entries.find(lineFile);
  if (found != m_entries.end()) return found->second;
  // The number of entries so far picks the colour: the first line file gets 0xDCDC00, and the 25th
  // starts the table again because 24 % 24 is 0.
  const uint32_t colour = kColours[m_order.size() % kColours.size()];
  m_entries.emplace(lineFile, colour);
  m_order.push_back(lineFile);
  return colour;
}

// --- point meshes ---------------------------------------------------------------------------

uint32_t PointColour(const sMelvoPoint& point, const sPointMeshSettings& settings, const sPointColourSources& sources) {
  // The disabled colour wins over all colour modes, so this test must stay ahead of the switch.
  if (point.flags & 1) return settings.disabledColour;
  switch (settings.colourMode) {
    case 1:
      return sources.depth ? sources.depth->ColourOf(point.z) : settings.pointColour;
    case 2:
      // Without a palette or a way to find the ping's line file, points take the table's first
      // colour and no palette entry is used up.
      if (!sources.palette) return CLineFilePalette::kColours[0];
      if (!sources.lineFileOfPing) return CLineFilePalette::kColours[0];
      return sources.palette->ColourOf(sources.lineFileOfPing(point.ping));
    case 4:
      if (!sources.tpu) return settings.pointColour;
      // Without a value function the colour is that of 0.0, which may be the underflow or overflow
      // colour, depending on the range.
      return sources.tpu->ColourOf(sources.tpuValue ? sources.tpuValue(point) : 0.0);
    default:
      return settings.pointColour;
  }
}

std::vector<sMeshArrays> BuildPointMeshes(const sMelvoPoint* points, int32_t count, const sPointMeshSettings& settings,
                                          const sPointColourSources& sources) {
  std::vector<sMeshArrays> meshes;
  if (!points || count <= 0) return meshes;
  const float size = settings.scalePoints ? settings.pointSize : settings.pointSize / 100.0f;
  int64_t drawn = 0;
  sMeshArrays* mesh = nullptr;
  for (int32_t i = 0; i < count; ++i) {
    const sMelvoPoint& p = points[i];
    if (!IsPointDrawn(p.flags, settings.colourMode, settings.showDisabled)) continue;
    // Counting drawn points, not buffer points, fills each mesh before the next is begun. The
    // first drawn point finds 0 here and opens the first mesh, so the pointer is set before it is
    // used below.
    if (drawn % kPointsPerMesh == 0) {
      meshes.emplace_back();
      // Taken anew after each addition, because a growing vector may move its elements.
      mesh = &meshes.back();
      mesh->name = std::to_string(meshes.size());
      mesh->pointSize = size;
      mesh->scaledPoints = settings.scalePoints;
      mesh->positions.reserve(kPointsPerMesh * 3);
      mesh->colours.reserve(kPointsPerMesh * 4);
    }
    ++drawn;
    // The centre is taken off before narrowing to float: near 6000000 a float holds steps of 0.5
    // only, which would make neighbouring points fall together.
    mesh->positions.push_back(static_cast<float>(p.x - settings.centreX));
    mesh->positions.push_back(static_cast<float>(p.z));
    mesh->positions.push_back(static_cast<float>(p.y - settings.centreY));
    const std::array<float, 4> c = ColourFloats(PointColour(p, settings, sources));
    mesh->colours.insert(mesh->colours.end(), c.begin(), c.end());
  }
  return meshes;
}

// --- surface meshes -------------------------------------------------------------------------

double LinkDistance(const sSurfaceSettings& settings) {
  if (!settings.autoLinkDistance) return settings.linkDistance;
  // The larger of the two wins: a mean edge of 2 and a grid cell of 1 give a link distance of 10.
  return std::max(5.0 * settings.meanEdgeLength, 5.0 * settings.gridCellSize);
}

bool IsTriangleKept(const sMelvoPoint& a, const sMelvoPoint& b, const sMelvoPoint& c, double squaredDistance) {
  auto side = [](const sMelvoPoint& p, const sMelvoPoint& q) {
    // Sides are measured on the map without height, so a steep slope does not lose its triangles.
    // The limit itself is excluded: a side of 3 by 4 has the square 25 and is dropped at a link
    // distance of 5.
    const double dx = p.x - q.x, dy = p.y - q.y;
    return dx * dx + dy * dy;
  };
  return side(a, b) < squaredDistance && side(b, c) < squaredDistance && side(c, a) < squaredDistance;
}

std::vector<std::array<float, 3>> KeptTriangleNormals(const sMelvoPoint* points, int32_t pointCount,
                                                      const std::vector<sMelvoTriangle>& kept) {
  std::vector<std::array<double, 3>> sums(static_cast<std::size_t>(std::max(pointCount, 0)), {0.0, 0.0, 0.0});
  for (const sMelvoTriangle& t : kept) {
    const sMelvoPoint& a = points[t.a];
    const sMelvoPoint& b = points[t.b];
    const sMelvoPoint& c = points[t.c];
    // Relative to the first corner, so large easting and northing values lose no precision.
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    // The cross product's length is twice the triangle's area, so larger triangles weigh more in
    // the normals of their corners.
    double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    // Turned to point up whatever the corner order, since neighbours listed in opposite directions
    // would otherwise cancel each other in the sums.
    if (nz < 0.0) {
      nx = -nx;
      ny = -ny;
      nz = -nz;
    }
    for (const int32_t k : {t.a, t.b, t.c}) {
      auto& s = sums[static_cast<std::size_t>(k)];
      s[0] += nx;
      s[1] += ny;
      s[2] += nz;
    }
  }
  std::vector<std::array<float, 3>> normals(sums.size(), {0.0f, 0.0f, 0.0f});
  for (std::size_t i = 0; i < sums.size(); ++i) {
    const auto& s = sums[i];
    const double length = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    // A point that no kept triangle uses has a sum of zero and keeps the normal (0, 0, 0), which
    // avoids a division by zero.
    if (length > 0.0 && std::isfinite(length))
      // View order: east, up, north.
      normals[i] = {static_cast<float>(s[0] / length), static_cast<float>(s[2] / length),
                    static_cast<float>(s[1] / length)};
  }
  return normals;
}

// Builds a mesh with its own short vertex list from triangles that refer to the whole point
// buffer. The triangles must have valid point numbers, which BuildSurfaceMeshes checks beforehand,
// because they are read here without a test.
sMeshArrays AddTriangleMesh(const sMelvoPoint* points, const std::vector<sMelvoTriangle>& batch,
                            const std::vector<std::array<float, 3>>& normals, const sSurfaceSettings& settings,
                            int meshNumber) {
  sMeshArrays mesh;
  mesh.name = "Tri-" + std::to_string(meshNumber);
  mesh.cullMode = 1;
  std::vector<int32_t> vertices;
  vertices.reserve(batch.size() * 3);
  for (const sMelvoTriangle& t : batch) {
    vertices.push_back(t.a);
    vertices.push_back(t.b);
    vertices.push_back(t.c);
  }
  // Sorted and freed of duplicates, this list gives a point its vertex number by its place:
  // triangles (7, 2, 9) and (2, 9, 4) make 2, 4, 7, 9, so point 9 becomes vertex 3. The arrays
  // below are filled in the same order, and indexOf needs the sorting for its binary search.
  std::sort(vertices.begin(), vertices.end());
  vertices.erase(std::unique(vertices.begin(), vertices.end()), vertices.end());
  const std::size_t n = vertices.size();
  mesh.positions.reserve(n * 3);
  mesh.normals.reserve(n * 3);
  mesh.texCoords.reserve(n * 2);
  mesh.colours.reserve(n * 4);
  const double span = settings.depthMaximum - settings.depthMinimum;
  for (const int32_t k : vertices) {
    const sMelvoPoint& p = points[k];
    mesh.positions.push_back(static_cast<float>(p.x - settings.centreX));
    mesh.positions.push_back(static_cast<float>(p.z));
    mesh.positions.push_back(static_cast<float>(p.y - settings.centreY));
    // A point beyond the normals list gets one pointing straight up.
    const std::array<float, 3>& normal = static_cast<std::size_t>(k) < normals.size()
                                             ? normals[static_cast<std::size_t>(k)]
                                             : std::array<float, 3>{0.0f, 1.0f, 0.0f};
    mesh.normals.insert(mesh.normals.end(), normal.begin(), normal.end());
    // The place of the depth between the limits: from -30 to -10, a depth of -15 gives 0.75.
    // Depths outside are held at the ends of the gradient, and equal limits give 0 rather than a
    // division by zero.
    double u = span != 0.0 ? (p.z - settings.depthMinimum) / span : 0.0;
    u = std::isfinite(u) ? std::clamp(u, 0.0, 1.0) : 0.0;
    mesh.texCoords.push_back(static_cast<float>(u));
    mesh.texCoords.push_back(0.5f);
    mesh.colours.insert(mesh.colours.end(), {1.0f, 1.0f, 1.0f, 1.0f});
  }
  auto indexOf = [&](int32_t k) {
    return static_cast<uint32_t>(std::lower_bound(vertices.begin(), vertices.end(), k) - vertices.begin());
  };
  mesh.indices.reserve(batch.size() * 3);
  for (const sMelvoTriangle& t : batch) {
    // Each triangle faces up: in the view's right-handed frame (x east, y up, z north) that is
    // clockwise seen from above on the map, so counter-clockwise ones are turned round.
    const sMelvoPoint& a = points[t.a];
    const sMelvoPoint& b = points[t.b];
    const sMelvoPoint& c = points[t.c];
    // For corners (0, 0), (1, 0), (0, 1) the result is 1, so the last two corners change places
    // and the mesh gets a, c, b. The normals do not depend on this order, as they were turned up
    // separately.
    const bool counterClockwise = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) > 0.0;
    mesh.indices.push_back(indexOf(t.a));
    mesh.indices.push_back(indexOf(counterClockwise ? t.c : t.b));
    mesh.indices.push_back(indexOf(counterClockwise ? t.b : t.c));
  }
  return mesh;
}

std::vector<sMeshArrays> BuildSurfaceMeshes(const sMelvoPoint* points, int32_t pointCount,
                                            const sMelvoTriangle* triangles, int32_t triangleCount,
                                            const sSurfaceSettings& settings) {
  std::vector<sMeshArrays> meshes;
  if (!points || pointCount <= 0 || !triangles || triangleCount <= 0) return meshes;
  const double d = LinkDistance(settings);
  const double d2 = d * d;
  std::vector<sMelvoTriangle> kept;
  kept.reserve(static_cast<std::size_t>(triangleCount));
  for (int32_t i = 0; i < triangleCount; ++i) {
    const sMelvoTriangle& t = triangles[i];
    // A triangle naming a point the buffer does not hold is skipped rather than read.
    if (t.a < 0 || t.b < 0 || t.c < 0 || t.a >= pointCount || t.b >= pointCount || t.c >= pointCount) continue;
    // Comparing squares spares three square roots a triangle.
    if (IsTriangleKept(points[t.a], points[t.b], points[t.c], d2)) kept.push_back(t);
  }
  // Worked out over all kept triangles before they are split, so that a point used by two meshes
  // has the same normal in both and no shading seam shows between them.
  const std::vector<std::array<float, 3>> normals = KeptTriangleNormals(points, pointCount, kept);
  std::vector<sMelvoTriangle> batch;
  batch.reserve(kTrianglesPerMesh);
  // The last batch may be shorter. Points on the border between batches are stored once in each
  // mesh that uses them.
  for (std::size_t i = 0; i < kept.size(); i += kTrianglesPerMesh) {
    const std::size_t end = std::min(kept.size(), i + kTrianglesPerMesh);
    batch.assign(kept.begin() + static_cast<std::ptrdiff_t>(i), kept.begin() + static_cast<std::ptrdiff_t>(end));
    meshes.push_back(AddTriangleMesh(points, batch, normals, settings, static_cast<int>(meshes.size()) + 1));
  }
  return meshes;
}

// --- lighting -------------------------------------------------------------------------------

sLighting LightingLevel(int level) {
  switch (level) {
    case 1:
      return {true, 0.3f, 0.3f};
    case 2:
      return {true, 0.8f, 0.5f};
    case 3:
      return {true, 1.0f, 1.0f};
    default:
      return {false, 0.0f, 0.0f};
  }
}

// --- annotations, labels, measuring -----------------------------------------------------------

namespace {

double AnnotationHeight(const sAnnotation& a, const CellMeanFunction& cellMean, const sAnnotationPlacement& placement) {
  double mean = 0.0;
  // Where no cell mean is found, the middle height is used, which puts the marker at view height
  // 0.
  if (cellMean && cellMean(a.x, a.y, mean)) return mean;
  return placement.midHeight;
}

}  // namespace

std::array<float, 3> AnnotationMarkerFoot(const sAnnotation& annotation, const CellMeanFunction& cellMean,
                                          const sAnnotationPlacement& placement) {
  const double h = AnnotationHeight(annotation, cellMean, placement);
  const double ve = placement.verticalExaggeration;
  // The exaggeration is already in this height, so placing the result under a group scaled by
  // GroupPlacement would apply it twice.
  return {static_cast<float>(annotation.x - placement.centreX), static_cast<float>(ve * h - ve * placement.midHeight),
          static_cast<float>(annotation.y - placement.centreY)};
}

std::vector<sBillboard> BuildAnnotationBillboards(const std::vector<sAnnotation>& annotations,
                                                  const CRealPolygon& area, const CellMeanFunction& cellMean,
                                                  const sAnnotationPlacement& placement) {
  std::vector<sBillboard> boards;
  for (std::size_t i = 0; i < annotations.size(); ++i) {
    const sAnnotation& a = annotations[i];
    if (a.kind != 'A' || !area.Contains(a.x, a.y)) continue;
    sBillboard b;
    // The number is the annotation's place in the full list, not among the billboards: if the
    // second of three is left out, the names are "bb 0" and "bb 2".
    b.name = "bb " + std::to_string(i);
    b.texture = 2 + a.symbol;
    const std::array<float, 3> foot = AnnotationMarkerFoot(a, cellMean, placement);
    b.position[0] = foot[0];
    // Added after the exaggeration, so the billboard stands equally high above its foot at any
    // exaggeration.
    b.position[1] = foot[1] + kAnnotationBillboardRise;
    b.position[2] = foot[2];
    boards.push_back(b);
  }
  return boards;
}

double SpotLabelSize(double cameraDistance) {
  // Growing with the square root makes labels grow more slowly than the distance: 64 gives the
  // smallest size 2, 1600 gives 10, and from 6400 on it stays 20. A negative distance counts as 0,
  // so the root is defined.
  return std::clamp(std::sqrt(std::max(cameraDistance, 0.0)) * 0.25, 2.0, 20.0);
}

uint32_t SpotLabelColour(uint16_t flags) { return (flags & 0x1000) ? 0xFFFFFF00u : 0x80FFFFFFu; }

double MeasuredLength(const std::array<float, 3>& start, const std::array<float, 3>& end, double verticalExaggeration) {
  const double dx = double(end[0]) - start[0];
  const double dz = double(end[2]) - start[2];
  double dy = double(end[1]) - start[1];
  // The points are in exaggerated view space, so the height difference is brought back to true
  // scale first. At exaggeration 5, 3 across and 20 up become 3 and 4, a length of 5. An
  // exaggeration of 0 leaves the difference as it is.
  if (verticalExaggeration != 0.0) dy /= verticalExaggeration;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

std::string MeasurementText(double lengthInUnits, const std::string& unitAbbreviation) {
  // Formatted by hand so that no locale can change the decimal mark.
  const bool negative = lengthInUnits < 0.0;
  // Rounding to whole hundredths before splitting lets the carry reach the units: 1.999 becomes
  // 200 and reads 2.00.
  const double rounded = std::round(std::fabs(lengthInUnits) * 100.0);
  if (!std::isfinite(rounded)) return "- " + unitAbbreviation;
  const auto hundredths = static_cast<unsigned long long>(rounded);
  char fraction[4];
  // Padded to two digits, so that 3.05 does not read 3.5.
  std::snprintf(fraction, sizeof fraction, "%02llu", hundredths % 100);
  // The minus sign is left out when the value rounds to zero, so -0.004 reads 0.00.
  return std::string(negative && hundredths != 0 ? "-" : "") + std::to_string(hundredths / 100) + "." + fraction + " " +
         unitAbbreviation;
}

double MeasurementTextSize(double cameraDistance) {
  // The same curve as SpotLabelSize but steeper: 36 gives 2, 900 gives 10 and 3600 reaches the
  // limit of 20.
  return std::clamp(std::sqrt(std::max(cameraDistance, 0.0)) / 3.0, 2.0, 20.0);
}

bool LegendPlacement(int windowWidth, int windowHeight, int legendWidth, int legendHeight, int& left, int& top,
                     int& height) {
  // The output arguments are left untouched in this case, so a caller must look at the result
  // before using them.
  if (windowWidth < 300 || windowHeight < 300) return false;
  // A legend of 500 in a window 400 high is cut to 370; starting at 12, it ends 18 pixels above
  // the lower edge.
  height = std::min(legendHeight, windowHeight - 30);
  left = windowWidth - legendWidth;
  top = 12;
  return true;
}

}  // namespace Vyk
