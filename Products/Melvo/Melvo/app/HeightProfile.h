#pragma once
// CHeightProfile: the heights of the terrain along a polyline (the document's scroll line),
// as the main frame's "Show height profile" command computes them for the profile dialog.
//
// For each segment of the line the soundings of the terrain model inside a corridor reaching
// 10 units to both sides of the segment (disabled soundings left out) are loaded into the point
// buffer and triangulated; wherever the segment crosses a triangle edge, the point is kept with
// its height interpolated along the edge. A corridor holding more than the buffer's
// ViewMaxPointCount + 250000 soundings is split at the segment's midpoint and done again. The
// points of each segment are then sorted by distance, and runs of points that differ by at most
// 0.01 in x, y and height are thinned to their first point.
//
// Distances are measured along the whole profile: a point's distance is the length of the
// segments before its own plus its distance from its segment's start, which is what the profile
// graph and the profile export lay out on their horizontal axis.
//
// The computation empties the point buffer before each segment and leaves the last segment's
// points and triangles in it. It runs on the caller's thread and holds the buffer's writer while
// it fills it. When the buffer cannot grow (no memory), the buffer is emptied, message 59245
// is shown through Vyk::Ui and the computation ends with kOutOfMemory; the program goes on.

#include <cstdint>
#include <string>
#include <vector>

#include "IProgress.h"
#include "ProfileGraph.h"
#include "RealPolygon.h"

namespace VYK::ZLD2 {
class CZLD;
}
class CScrollLine;

namespace Vyk {

class CMelvoPointBuffer;

// One point of the profile.
struct sProfilePoint {
  double x = 0.0, y = 0.0, height = 0.0;
  double distance = 0.0;  // along the profile, from the start of its first segment

  bool operator==(const sProfilePoint&) const = default;
};

// One segment of the profile: its two end points and its points in order of distance (none
// when its corridor held no soundings).
struct sProfileSegment {
  double startX = 0.0, startY = 0.0, endX = 0.0, endY = 0.0;
  double startDistance = 0.0;  // the profile distance of the segment's start
  std::vector<sProfilePoint> points;

  double Length() const;
};

struct sProfileVertex {
  double x = 0.0, y = 0.0;
};

class CHeightProfile {
 public:
  static constexpr double kCorridorHalfWidth = 10.0;
  static constexpr double kSamePointTolerance = 0.01;

  enum class Result {
    kDone,
    kNoLine,       // fewer than two vertices: no segment
    kOutOfMemory,  // the buffer could not hold a corridor's soundings; message 59245 shown
    kStopped,      // the progress display asked to stop
  };

  // Reads the soundings of `model` through `buffer`; both must outlive the object.
  CHeightProfile(CMelvoPointBuffer& buffer, VYK::ZLD2::CZLD& model);

  // The vertices of the scroll line in grid coordinates: the copy the command works on.
  static std::vector<sProfileVertex> VerticesOf(const CScrollLine& line);

  // Computes the profile along `line`. Progress goes to `progress` (may be null): the position
  // as a fraction, the status as strings 17 to 21 say.
  Result Compute(const std::vector<sProfileVertex>& line, IProgress* progress = nullptr);

  // The most soundings a corridor may hold before its segment is split; by default (0) the
  // buffer's ViewMaxPointCount + 250000.
  void SetSoundingLimit(int64_t limit) { m_limit = limit; }

  const std::vector<sProfileSegment>& Segments() const { return m_segments; }
  // The sum of the segments' lengths.
  double Length() const;
  // Number of profile points over all segments.
  std::size_t PointCount() const;
  // How many times a corridor was split because it held too many soundings.
  int SplitCount() const { return m_splits; }

  // --- the steps, for callers that hold points of their own ------------------------------------
  // The corridor of segment a-b: the rectangle reaching 10 units to both sides of it (empty for
  // a segment of no length).
  static CRealPolygon Corridor(const sProfileVertex& a, const sProfileVertex& b);
  // Appends the points where segment (ax, ay)-(bx, by) crosses the triangles' edges, with
  // distances from the segment's start plus `startDistance`. Points outside the segment or
  // outside the edge are not kept; an edge parallel to the segment gives none.
  struct sTrianglePoint {
    double x, y, z;
  };
  static void CrossEdges(double ax, double ay, double bx, double by, double startDistance, const sTrianglePoint& p,
                         const sTrianglePoint& q, std::vector<sProfilePoint>& out);
  // Sorts by distance and keeps only the first of consecutive points that differ by at most
  // 0.01 in x, y and height.
  static void SortAndThin(std::vector<sProfilePoint>& points);
  // Only the thinning, of points already in order.
  static void Thin(std::vector<sProfilePoint>& points);

 private:
  enum class SegmentLoad { kLoaded, kTooMany, kOutOfMemory, kStopped };
  SegmentLoad LoadCorridor(const sProfileVertex& a, const sProfileVertex& b, int64_t limit);
  void CollectCrossings(sProfileSegment& segment);
  bool Report(IProgress* progress, double fraction, const std::string& status);

  CMelvoPointBuffer& m_buffer;
  VYK::ZLD2::CZLD& m_model;
  std::vector<sProfileSegment> m_segments;
  int m_splits = 0;
  int64_t m_limit = 0;
};

// The profile as the profile dialog and its graph show it: each segment's end points and its
// points with their distances along the whole profile.
sProfileGraph ToProfileGraph(const std::vector<sProfileSegment>& segments);

}  // namespace Vyk
