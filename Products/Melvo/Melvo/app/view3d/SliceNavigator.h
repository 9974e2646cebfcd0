#pragma once
// How the 3-D view places the slice box, steps it along the scroll line or its own axis, and
// what the mouse does to the camera and to the box, without the 3-D engine: the engine draws
// what this class computes and answers its picks through callbacks.
//
// View coordinates are those of CSliceBoxGeometry: x east of the point buffer's area centre,
// y the exaggerated height, z north of the area centre.

#include <functional>
#include <utility>
#include <vector>

#include "RealPolygon.h"
#include "SliceBoxGeometry.h"
#include "SliceHints.h"

class CScrollLine;

namespace Vyk {

class CMelvoPointBuffer;
class IUpdateHints;

// The options the navigation reads (the program fills them from CMelvoOptions).
struct sSliceNavigatorOptions {
  double verticalExaggeration = 5.0;
  bool showDisabledPoints = false;
  double sliceMovePercentage = 0.95;
  bool lockCamToSelectionBox = false;
  bool autoSizeScrollBox = true;
  bool lockSelectionBoxToPivot = false;
};

// The orbit camera: its target, heading and pitch in degrees, its distance from the target.
struct sOrbitCamera {
  sVec3 target;
  double heading = 0.0, pitch = 0.0, distance = 100.0;
};

class CSliceNavigator {
 public:
  // Camera drag modes (NavigationMode) and box edit modes (BoxEditMode).
  enum NavigationMode : int { kRotate = 0, kPanHorizontally = 1, kPanVertically = 2, kMeasure = 3 };
  enum BoxEditMode : int { kBoxRotate = 0, kBoxMove = 1, kBoxResizeHorizontally = 2, kBoxResizeVertically = 3 };
  // Degrees per radian of the box rotation by dragging (slightly above 180 / pi, as users know it).
  static constexpr double kDragDegreesPerRadian = 57.32484;
  static constexpr double kPickHidePosition = 10000.0;

  // hints gets 25 and 31 with no sender, so that every view hears them (the side view reloads
  // its slice and stops stepping, the zoom grid draws the box); both must outlive the navigator.
  CSliceNavigator(CMelvoPointBuffer& buffer, IUpdateHints* hints);

  void SetOptions(const sSliceNavigatorOptions& options) { m_options = options; }
  const sSliceNavigatorOptions& Options() const { return m_options; }
  // Whether the engine is up: nothing is placed before.
  void SetReady(bool ready) { m_ready = ready; }
  // The document's scroll line (null: none); must outlive its use.
  void SetScrollLine(const CScrollLine* line) { m_line = line; }
  void SetLockBoxToLine(bool lock) { m_lockBoxToLine = lock; }
  bool LockBoxToLine() const { return m_lockBoxToLine; }
  // The position along the scroll line (metres) and the line's length.
  void SetPosition(double position) { m_position = position; }
  double Position() const { return m_position; }
  void SetLineLength(double length) { m_lineLength = length; }
  double LineLength() const { return m_lineLength; }

  CSliceBoxGeometry& Box() { return m_box; }
  const CSliceBoxGeometry& Box() const { return m_box; }
  sOrbitCamera& Camera() { return m_camera; }
  const sOrbitCamera& Camera() const { return m_camera; }

  // Fits the box to the loaded area (free) or puts it on the scroll line at the position;
  // sends hint 25. Nothing before the engine is ready or while the buffer has no area.
  void PlaceSliceBox(bool onLine, bool lockCamera);
  // Hint 30: one step forward or backward, or to the front or the back; hint 25 when the box
  // moved, 31 when it cannot move further.
  void StepSliceBox(int direction);
  // The box as hint 25 carries it.
  CHintSelection Selection() const;
  // The footprint (corners 0, 1, 5, 4) in survey coordinates.
  CRealPolygon FootprintInSurvey() const;

  // --- the mouse on the box -------------------------------------------------------------
  // The first corner whose screen projection lies within 10 pixels of (x, y) in x and in y;
  // project answers false for a corner behind the camera. -1 when none.
  int PickCorner(int x, int y, const std::function<bool(const sVec3&, double&, double&)>& project) const;
  // Box edit mode 0: the angle between the directions from the box centre to the corner and to
  // the hit point (horizontal), in kDragDegreesPerRadian, added to the heading (clockwise
  // positive). Answers the angle added.
  double RotateByDrag(const sVec3& corner, const sVec3& hit);
  // Mode 1: the centre moves by hit - corner in x and z.
  void MoveByDrag(const sVec3& corner, const sVec3& hit);
  // Modes 2 and 3: the corner dragged to the hit point, keeping the centre across the box when
  // the box is locked to the line.
  void ResizeByDrag(int corner, const sVec3& hit);

  // --- the camera -------------------------------------------------------------------------
  // A drag of (dx, dy) pixels in the navigation mode (rotate, pan horizontally, vertically).
  void DragCamera(int mode, int dx, int dy);
  // The wheel: forward brings the camera 10 % closer, back 10 % further (never below 0.1).
  void Wheel(bool forward);
  // The head-up display's angles: heading + 180 (0..360) and the pitch.
  std::pair<double, double> HudAngles() const;

  // --- picks ------------------------------------------------------------------------------
  // The pixel offsets a searching pick tries after the pixel itself: ten rings (2 to 20
  // pixels), each in the eight directions from up-left clockwise.
  static std::vector<std::pair<int, int>> PickSearchOffsets();
  // Picks through pick (the engine's pick at a pixel) with the box moved out of the way for
  // the time of the pick; with search, the offsets above after a miss. False: nothing hit.
  bool PickPoint(int x, int y, bool search, const std::function<bool(int, int, sVec3&)>& pick, sVec3& hit);

  // --- survey coordinates -----------------------------------------------------------------
  // A highlighted hit: (x + centre x, z + centre y, (y + VE x mid height) / VE).
  sVec3 HitToSurvey(const sVec3& hit) const;
  // The polygon tool's vertices (view coordinates) in survey coordinates: x + centre x, north
  // + centre y, height + the buffer's mean height.
  CRealPolygon PolygonToSurvey(const std::vector<sVec3>& polygon) const;
  // The middle of the buffer's height bounds (valid soundings, or all when those are unset or
  // disabled soundings are shown).
  double MidHeight() const;
  void HeightBounds(double& low, double& high) const;

 private:
  bool FootprintOverlapsArea(const CSliceBoxGeometry& box) const;
  void SendSelection(int hint);
  void SendHint(int hint);

  CMelvoPointBuffer& m_buffer;
  IUpdateHints* m_hints;
  sSliceNavigatorOptions m_options;
  const CScrollLine* m_line = nullptr;
  CSliceBoxGeometry m_box;
  sOrbitCamera m_camera;
  bool m_ready = true;
  bool m_lockBoxToLine = false;
  double m_position = 0.0, m_lineLength = 0.0;
};

}  // namespace Vyk
