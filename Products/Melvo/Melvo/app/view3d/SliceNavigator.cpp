/*
 * Moves the slice box through the survey area and keeps the camera and the hint listeners in step
 * with it. PlaceSliceBox sets the box across the buffer's axis or at m_position on the scroll
 * line, and StepSliceBox either changes m_position and places the box again or slides it along its
 * own heading. Both report the result through SendSelection, whereas the drag methods change the
 * box silently. The rest moves the camera, searches for points around a pixel and converts view
 * positions to survey coordinates by adding the area centre, with view z becoming survey y.
 */
#include "SliceNavigator.h"

#include <algorithm>
#include <cmath>

#include "MelvoPointBuffer.h"
#include "PlaneGeometry.h"
#include "ScrollLine.h"
#include "UpdateHints.h"

namespace Vyk {

namespace {

constexpr double kDegToRad = 0.017453292519943295;

// The direction of a bearing in the view's ground plane (x east, z north).
void BearingVector(double bearing, double& x, double& z) {
  x = std::sin(bearing * kDegToRad);
  z = std::cos(bearing * kDegToRad);
}

}  // namespace

CSliceNavigator::CSliceNavigator(CMelvoPointBuffer& buffer, IUpdateHints* hints)
    : m_buffer(buffer), m_hints(hints) {}

// Uses the heights of the valid soundings unless either bound still holds its empty marker or
// disabled points are shown; then the bounds of all soundings count. MidHeight and the box height
// both rest on this, so switching that option can shift them together.
void CSliceNavigator::HeightBounds(double& low, double& high) const {
  low = m_buffer.MinValidHeight();
  high = m_buffer.MaxValidHeight();
  const bool unset = low == CMelvoPointBuffer::kEmptyLow || high == CMelvoPointBuffer::kEmptyHigh;
  if (unset || m_options.showDisabledPoints) {
    low = m_buffer.MinHeight();
    high = m_buffer.MaxHeight();
  }
  if (low > high) low = high = 0.0;  // no soundings at all
}

double CSliceNavigator::MidHeight() const {
  double low, high;
  HeightBounds(low, high);
  return (low + high) / 2.0;
}

void CSliceNavigator::PlaceSliceBox(bool onLine, bool lockCamera) {
  if (!m_ready || !m_buffer.IsAreaSet()) return;
  // These are copies taken before Create, which would overwrite the scale and make a new box look
  // like one that had a size to keep.
  const bool hadScale = m_box.IsPlaced();
  const sVec3 oldScale = m_box.Scale();
  const double oldHeading = m_box.Heading();
  const sVec3 oldCentre = m_box.Centre();
  if (!hadScale) m_box.Create();

  double low, high;
  HeightBounds(low, high);
  const double ve = m_options.verticalExaggeration;
  // The box is 10 % taller than the exaggerated height range: heights 10 to 20 at an exaggeration
  // of 2 give 10 x 2 x 1.1 = 22.
  const double height = (high - low) * ve * 1.1;
  const double width = std::fabs(m_buffer.GetAxisWidth() * 1.1);
  const double cx = m_buffer.AreaCentreX(), cy = m_buffer.AreaCentreY();

  if (!onLine) {
    // Across the axis the width and height are taken afresh, but a length the box already had is
    // kept; 10 is the starting length.
    const double length = hadScale && oldScale.z > 0.0 ? oldScale.z : 10.0;
    double sx, sy, dx, dy;
    m_buffer.GetAxisStart(sx, sy);
    m_buffer.GetAxisDirection(dx, dy);
    m_box.SetScale(width, height, length);
    // The centre goes to the axis start plus half its direction vector, relative to the area
    // centre. Start (100, 200), direction (40, 0) and area centre (110, 190) give x = 10, z = 10.
    m_box.SetPosition(sx + dx / 2.0 - cx, 0.0, sy + dy / 2.0 - cy);
    m_box.SetRotation(0.0, NormalizeAngle360(BearingOfVector(dx, dy)), 0.0);
  } else {
    if (!hadScale) m_box.SetScale(width, height, 10.0);
    double x, y, bearing;
    // Without a line, or when the line yields no point for m_position, the box stays where it is;
    // the selection hint is still sent at the end.
    if (m_line && m_line->PointAtDistance(m_position, x, y, bearing)) {
      const double heading = NormalizeAngle360(bearing);
      const double change = heading - m_box.Heading();
      // This has to be a copy: Centre returns a reference that would follow the SetPosition below,
      // and the camera offset would then be measured from the new centre.
      const sVec3 from = m_box.Centre();
      m_box.SetPosition(x - cx, 0.0, y - cy);
      m_box.SetRotation(m_box.Rotation().x, heading, m_box.Rotation().z);
      if (lockCamera) {
        // The camera keeps its place relative to the box: its offset turns with the box.
        double ox = m_camera.target.x - from.x, oz = m_camera.target.z - from.z;
        RotatePoint(ox, oz, -change);
        m_camera.target.x = m_box.Centre().x + ox;
        m_camera.target.z = m_box.Centre().z + oz;
        m_camera.target.y += m_box.Centre().y - from.y;
        m_camera.heading += change;
      }
    }
  }
  // With automatic sizing off, a box that was already placed gets its former size and heading
  // back, and only the move to the new position remains.
  if (!m_options.autoSizeScrollBox && hadScale) {
    m_box.SetScale(oldScale.x, oldScale.y, oldScale.z);
    m_box.SetRotation(m_box.Rotation().x, oldHeading, m_box.Rotation().z);
  }
  (void)oldCentre;
  m_box.UpdateCorners();
  SendSelection(kHintSliceBoxChanged);
}

void CSliceNavigator::StepSliceBox(int direction) {
  if (direction < CHintPleaseMoveSelection::kForward || direction > CHintPleaseMoveSelection::kToBack) return;
  // The option multiplies the length directly, so 0.5 on a box of length 10 gives a step of 5.
  const double step = m_options.sliceMovePercentage * m_box.Length();
  const bool single = direction == CHintPleaseMoveSelection::kForward || direction == CHintPleaseMoveSelection::kBackward;
  if (m_lockBoxToLine) {
    // Along the scroll line.
    if (single && !(step > 0.0)) {
      SendHint(kHintSliceCannotMove);
      return;
    }
    switch (direction) {
      case CHintPleaseMoveSelection::kToFront: m_position = 0.0; break;
      case CHintPleaseMoveSelection::kToBack: m_position = m_lineLength; break;
      case CHintPleaseMoveSelection::kForward:
        m_position -= step;
        // A step past the end is cut to the end and also reported: from 3 with a step of 5 the
        // position becomes 0, the hint goes out, and the box is still placed at 0 below.
        if (m_position < 0.0) {
          m_position = 0.0;
          SendHint(kHintSliceCannotMove);
        }
        break;
      case CHintPleaseMoveSelection::kBackward:
        m_position += step;
        if (m_position > m_lineLength) {
          m_position = m_lineLength;
          SendHint(kHintSliceCannotMove);
        }
        break;
    }
    PlaceSliceBox(true, m_options.lockCamToSelectionBox);
    return;
  }

  // Freely along the box's own axis. A box of no length (or a step of 0) cannot move: every
  // count would pass the tests below for ever.
  if (!(step > 0.0) || !m_box.IsPlaced()) {
    SendHint(kHintSliceCannotMove);
    return;
  }
  double sx, sz;
  BearingVector(m_box.Heading(), sx, sz);
  sx *= step;
  sz *= step;
  // Forward runs against the heading: at heading 0 it moves the box towards negative z, and
  // backward towards positive z.
  if (direction == CHintPleaseMoveSelection::kForward || direction == CHintPleaseMoveSelection::kToFront) {
    sx = -sx;
    sz = -sz;
  }
  const sVec3 centre = m_box.Centre();
  const double distanceNow = std::hypot(centre.x, centre.z);
  // Accepts a position k steps away if it is nearer the area centre (the view's origin) than the
  // box is now, or if the footprint overlaps the area. The first test lets a box that lies outside
  // come back in. It works on a copy, whose SetPosition also refreshes the corners the overlap
  // test reads.
  auto passes = [&](long k) {
    CSliceBoxGeometry moved = m_box;
    moved.SetPosition(centre.x + k * sx, centre.y, centre.z + k * sz);
    const double distance = std::hypot(moved.Centre().x, moved.Centre().z);
    return distance < distanceNow || FootprintOverlapsArea(moved);
  };
  long k = 1;
  if (!passes(1)) {
    SendHint(kHintSliceCannotMove);
    return;
  }
  if (!single) {
    // The box cannot overlap the area nor be nearer the origin once it has travelled further
    // than twice its distance from the origin plus the area's size and its own.
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    m_buffer.AreaPolygon().GetExtents(minX, minY, maxX, maxY);
    const double reach = 2.0 * distanceNow + std::hypot(maxX - minX, maxY - minY) +
                         std::hypot(m_box.Width(), m_box.Length()) + std::hypot(sx, sz);
    // Example: distance 30, area 80 x 60, box 30 x 40 and step 5 give a reach of 60 + 100 + 50 + 5
    // = 215 and a limit of 44 steps. The loop ends earlier at the first count that fails, so the
    // box does not jump over a gap.
    const double limit = std::min(std::ceil(reach / step) + 1.0, 1e7);
    while (k < static_cast<long>(limit) && passes(k + 1)) ++k;
  }
  m_box.SetPosition(centre.x + k * sx, centre.y, centre.z + k * sz);
  if (m_options.lockCamToSelectionBox) {
    m_camera.target.x += k * sx;
    m_camera.target.z += k * sz;
  }
  SendSelection(kHintSliceBoxChanged);
}

// The overlap is tested in survey coordinates, where the area polygon lies. An area of fewer than
// three points encloses nothing and overlaps nothing.
bool CSliceNavigator::FootprintOverlapsArea(const CSliceBoxGeometry& box) const {
  const CRealPolygon& area = m_buffer.AreaPolygon();
  if (area.GetCount() < 3) return false;
  CRealPolygon footprint;
  for (int i : CSliceBoxGeometry::kFootprint) {
    const sVec3& c = box.Corners()[static_cast<size_t>(i)];
    footprint.AddPoint(c.x + m_buffer.AreaCentreX(), c.z + m_buffer.AreaCentreY());
  }
  return PolygonsOverlap(footprint, area);
}

CHintSelection CSliceNavigator::Selection() const {
  CHintSelection hint;
  hint.width = static_cast<float>(m_box.Width());
  hint.height = static_cast<float>(m_box.Height());
  hint.length = static_cast<float>(m_box.Length());
  hint.heading = static_cast<float>(m_box.Heading());
  hint.centreX = m_box.Centre().x;
  hint.centreZ = m_box.Centre().z;
  hint.centreY = m_box.Centre().y;
  for (size_t i = 0; i < 4; ++i) {
    const sVec3& c = m_box.Corners()[static_cast<size_t>(CSliceBoxGeometry::kFootprint[i])];
    hint.footprintX[i] = c.x + m_buffer.AreaCentreX();
    hint.footprintY[i] = c.z + m_buffer.AreaCentreY();
  }
  return hint;
}

CRealPolygon CSliceNavigator::FootprintInSurvey() const {
  const CHintSelection hint = Selection();
  CRealPolygon footprint;
  for (size_t i = 0; i < 4; ++i) footprint.AddPoint(hint.footprintX[i], hint.footprintY[i]);
  return footprint;
}

// The hint object lives on this stack frame, so a receiver that needs the values after SendHint
// returns must copy them.
void CSliceNavigator::SendSelection(int hint) {
  if (!m_hints) return;
  const CHintSelection selection = Selection();
  m_hints->SendHint(hint, &selection, nullptr);
}

void CSliceNavigator::SendHint(int hint) {
  if (m_hints) m_hints->SendHint(hint, nullptr, nullptr);
}

// Returns the lowest-numbered corner within 10 pixels in both x and y, not the nearest one, so
// index order decides where corners lie close together on screen. Corners that project refuses are
// skipped; -1 means no hit.
int CSliceNavigator::PickCorner(int x, int y,
                                const std::function<bool(const sVec3&, double&, double&)>& project) const {
  for (int i = 0; i < 8; ++i) {
    double sx, sy;
    if (!project(m_box.Corners()[static_cast<size_t>(i)], sx, sy)) continue;
    if (std::fabs(sx - x) <= 10.0 && std::fabs(sy - y) <= 10.0) return i;
  }
  return -1;
}

// Turns the box by the ground-plane angle between centre to corner and centre to hit, and returns
// the change added to the heading. If either point lies on the centre there is no direction to
// compare, so nothing turns and 0 is returned.
double CSliceNavigator::RotateByDrag(const sVec3& corner, const sVec3& hit) {
  const sVec3& c = m_box.Centre();
  double ax = corner.x - c.x, az = corner.z - c.z, bx = hit.x - c.x, bz = hit.z - c.z;
  const double la = std::hypot(ax, az), lb = std::hypot(bx, bz);
  if (la == 0.0 || lb == 0.0) return 0.0;
  // Rounding can push the quotient slightly beyond 1 for parallel vectors, and acos would then
  // return NaN and spoil the heading.
  const double dot = std::clamp((ax * bx + az * bz) / (la * lb), -1.0, 1.0);
  double angle = std::acos(dot) * kDragDegreesPerRadian;
  // x east, z north: a clockwise turn (a growing bearing) has a negative cross product.
  if (ax * bz - az * bx > 0.0) angle = -angle;
  m_box.SetRotation(m_box.Rotation().x, m_box.Heading() + angle, m_box.Rotation().z);
  return angle;
}

// The difference is added to the present centre, so corner must be the corner's present place; a
// fixed starting corner would count earlier movement again. The height stays as it was.
void CSliceNavigator::MoveByDrag(const sVec3& corner, const sVec3& hit) {
  const sVec3& c = m_box.Centre();
  m_box.SetPosition(c.x + hit.x - corner.x, c.y, c.z + hit.z - corner.z);
}

// A box locked to the line is resized with its centre kept, so widening it does not pull it off
// the line.
void CSliceNavigator::ResizeByDrag(int corner, const sVec3& hit) { m_box.DragCorner(corner, hit, m_lockBoxToLine); }

void CSliceNavigator::DragCamera(int mode, int dx, int dy) {
  switch (mode) {
    case kRotate:
      m_camera.heading += dx;
      // The pitch stops just short of vertical, where a heading no longer defines which way is up.
      m_camera.pitch = std::clamp(m_camera.pitch - dy, -89.99, 89.99);
      break;
    case kPanHorizontally: {
      // Integer halves: a movement of one pixel pans nothing here, while the vertical pan below
      // moves by 0.5. At heading 0, dx = 10 and dy = 4 shift the target by +5 in x and -2 in z.
      const int a = dx / 2, b = dy / 2;
      const double h = m_camera.heading * kDegToRad;
      m_camera.target.x += a * std::cos(h) - b * std::sin(h);
      m_camera.target.z += -a * std::sin(h) - b * std::cos(h);
      break;
    }
    case kPanVertically: m_camera.target.y += dy * 0.5; break;
    default: break;
  }
}

void CSliceNavigator::Wheel(bool forward) {
  // The floor keeps the distance above 0, from which multiplying could never bring it back. The
  // two factors are not exact inverses: 100 goes to 90 and then to 99.
  m_camera.distance = std::max(m_camera.distance * (forward ? 0.9 : 1.1), 0.1);
}

// DragCamera lets the heading grow without wrapping, so it is normalised here after the half turn:
// 270 becomes 450 and then 90.
std::pair<double, double> CSliceNavigator::HudAngles() const {
  return {NormalizeAngle360(m_camera.heading + 180.0), m_camera.pitch};
}

// Ten square rings of eight offsets, 80 in all, ordered from the innermost outwards so that a
// search stopping at the first hit favours points near the pixel.
std::vector<std::pair<int, int>> CSliceNavigator::PickSearchOffsets() {
  static constexpr int kDirections[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
  std::vector<std::pair<int, int>> offsets;
  for (int distance = 2; distance <= 20; distance += 2)
    for (const auto& d : kDirections) offsets.emplace_back(d[0] * distance, d[1] * distance);
  return offsets;
}

bool CSliceNavigator::PickPoint(int x, int y, bool search, const std::function<bool(int, int, sVec3&)>& pick,
                                sVec3& hit) {
  // The box is moved away so that the pick sees what lies behind it.
  const sVec3 centre = m_box.Centre();
  m_box.SetPosition(kPickHidePosition, kPickHidePosition, kPickHidePosition);
  bool found = pick(x, y, hit);
  if (!found && search) {
    for (const auto& [dx, dy] : PickSearchOffsets())
      if ((found = pick(x + dx, y + dy, hit))) break;
  }
  // Restored whether or not something was found; this also rebuilds the corners, which were
  // computed for the hiding place.
  m_box.SetPosition(centre.x, centre.y, centre.z);
  return found;
}

sVec3 CSliceNavigator::HitToSurvey(const sVec3& hit) const {
  const double ve = m_options.verticalExaggeration != 0.0 ? m_options.verticalExaggeration : 1.0;
  // Undoes the placement of the mesh groups, y = VE x height - VE x mid height. With VE 2 and mid
  // height 15, a hit at y = 10 gives (10 + 30) / 2 = 20. An exaggeration of 0 counts as 1 to avoid
  // dividing by zero.
  return {hit.x + m_buffer.AreaCentreX(), hit.z + m_buffer.AreaCentreY(), (hit.y + ve * MidHeight()) / ve};
}

CRealPolygon CSliceNavigator::PolygonToSurvey(const std::vector<sVec3>& polygon) const {
  CRealPolygon survey;
  for (const sVec3& p : polygon)
    survey.AddPoint(p.x + m_buffer.AreaCentreX(), p.z + m_buffer.AreaCentreY(), p.y + m_buffer.ModelMeanHeight());
  return survey;
}

}  // namespace Vyk
