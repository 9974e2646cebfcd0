#pragma once
// The hints the slice box travels in between the 3-D view and the side view.

#include <array>

#include "UpdateHints.h"

namespace Vyk {

inline constexpr int kHintSliceBoxChanged = 25;
inline constexpr int kHintSliceBoxDragged = 26;
inline constexpr int kHintScrollLineChanged = 27;
inline constexpr int kHintPleaseMoveSelection = 30;
inline constexpr int kHintSliceCannotMove = 31;
inline constexpr int kHintHighlightPoint = 38;

// Hints 25 and 26: the slice box. Width, height and length are the box's scale (height in
// exaggerated units), heading its second rotation angle; the centre is in view coordinates
// (x east of the area centre, z north of it, y the exaggerated height); the footprint is the
// bottom face's corners 0, 1, 5, 4 in survey coordinates.
class CHintSelection : public CHintObject {
 public:
  float width = 0.0f, height = 0.0f, length = 0.0f, heading = 0.0f;
  double centreX = 0.0, centreZ = 0.0, centreY = 0.0;
  std::array<double, 4> footprintX{}, footprintY{};
  int pointCount = 4;
};

// Hint 30: asks the 3-D view to step the box.
class CHintPleaseMoveSelection : public CHintObject {
 public:
  enum Direction : int { kForward = 0, kBackward = 1, kToFront = 2, kToBack = 3 };
  explicit CHintPleaseMoveSelection(int direction = kForward) : direction(direction) {}
  int direction;
};

// Hint 38: the point a view highlights (flag 1, survey coordinates) or no point (flag 0).
class CHintHighlightPoint : public CHintObject {
 public:
  CHintHighlightPoint() = default;
  CHintHighlightPoint(double x, double y, double z) : flag(1), x(x), y(y), z(z) {}
  int flag = 0;
  double x = 0.0, y = 0.0, z = 0.0;
};

}  // namespace Vyk
