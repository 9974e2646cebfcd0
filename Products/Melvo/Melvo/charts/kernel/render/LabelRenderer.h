#pragma once
// The label renderer draws the text instructions of chart features (names, light descriptions,
// contour values) so that no label overlaps one already placed: it keeps the boxes of the
// labels it has drawn and tries other positions along a line or inside an area before giving
// up. Every label has a one-pixel halo in the colour of the "DEPDW" token. The view makes one
// per cell in the label pass, copied from the pass's renderer, and renders the cell's points,
// then lines, then areas.

#include <array>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "Renderer.h"

namespace Vyk {

using LabelBox = std::array<DevicePoint, 4>;

// Geometry on integer device points.
namespace Label {
// The boundary result is what a point on the ring gives.
bool PointInPolygon(DevicePoint point, const Ring& ring, bool boundaryResult);
bool PointOnSegment(DevicePoint point, DevicePoint a, DevicePoint b);
enum SegmentMeeting { SegmentsApart = 0, SegmentsTouch = 1, SegmentsCross = 2 };
SegmentMeeting SegmentsIntersect(DevicePoint a1, DevicePoint a2, DevicePoint b1, DevicePoint b2);
// Whether two convex rings share interior; rings that only touch overlap only with the flag.
bool PolygonsOverlap(const Ring& a, const Ring& b, bool touching);
void TranslatePolygon(Ring& ring, DevicePoint by);
void RotatePolygon(Ring& ring, double sine, double cosine);
std::array<int32_t, 4> PolygonBounds(const Ring& ring);  // x min, y min, x max, y max
Ring ConvexHull(const Ring& ring);
// The direction in radians of the hull edge across which the convex ring is narrowest.
double MinimumWidthDirection(const Ring& hull);
// Keeps the first point, each point at least minimum pixels from the last kept one, and the last.
Ring ThinRing(const Ring& ring, double minimum);
// Brings an angle in degrees into -90 to 90.
double Upright(double degrees);
}  // namespace Label

class CLabelRenderer : public CRenderer {
 public:
  // The view's rotation in degrees.
  CLabelRenderer(const CRenderer& renderer, float rotationDegrees) : CRenderer(renderer), m_rotation(rotationDegrees) {}

  void Render(const CPresentation& presentation) override;

  // The text's box at the position, turned by the angle in degrees (clockwise on the device).
  LabelBox BoxOf(const CTextInstruction& text, DevicePoint at, double angleDegrees);
  const std::vector<LabelBox>& PlacedBoxes() const { return m_placed; }
  // Appends a box to the placed ones.
  void Place(const LabelBox& box);

  // Four copies in the "DEPDW" colour one pixel around, then the text in its own colour.
  static void DrawHaloText(CCanvasBase& canvas, DevicePoint at, const CTextInstruction& text);
  static void DrawHaloRotatedText(CCanvasBase& canvas, DevicePoint at, float angle, const CTextInstruction& text);

 private:
  bool Overlaps(const LabelBox& box) const;
  DevicePoint Offset(const CTextInstruction& text) const;
  void LabelPoint(const CTextInstruction& text, const S57::CPoint& point);
  void LabelLine(const CTextInstruction& text, const S57::CLine& line, int16_t priority);
  void LabelArea(const CTextInstruction& text, const S57::CArea& area);

  std::vector<LabelBox> m_placed;
  std::vector<std::array<int32_t, 4>> m_placedBounds;  // of each placed box, for a quick rejection
  // Text sizes by text, family, style and size: a label is measured once, not at every try.
  std::map<std::tuple<std::string, int, int, int>, TextSize> m_sizes;
  float m_rotation;
};

}  // namespace Vyk
