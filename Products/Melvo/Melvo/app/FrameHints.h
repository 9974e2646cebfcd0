#pragma once
// What the main frame's update hints carry to the views.

#include <string>

#include "UpdateHints.h"

namespace Vyk {

// Hint 32: the cleaning area chosen in the area selector (0 slice view ... 4 outside the polygon).
class CHintFrameAreaSelectionChanged : public CHintObject {
 public:
  explicit CHintFrameAreaSelectionChanged(int area) : area(area) {}
  int area;
};

// Hint 33: the cleaning profile chosen in the profile selector (none: an empty name, index -1).
class CHintFrameFilterSchemeSelectionChanged : public CHintObject {
 public:
  CHintFrameFilterSchemeSelectionChanged(std::string name, int index) : name(std::move(name)), index(index) {}
  std::string name;
  int index;
};

inline constexpr int kHintAreaSelectionChanged = 32;
inline constexpr int kHintFilterSchemeSelectionChanged = 33;
// The views redraw after an edit and rebuild their selection marks.
inline constexpr int kHintRedrawAfterEdit = 6;

}  // namespace Vyk
