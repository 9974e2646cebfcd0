#pragma once
// Where a dialog reopens: its rectangle or its window placement kept under the dialog's
// settings key, with a layout version so that a stored layout of another version is ignored,
// and the rule that brings a rectangle whose top-left corner lies on no monitor back onto the
// primary screen. Free of the toolkit: the dialog passes its rectangles and the monitors in.
//
// Values under the dialog's key:
//   "Version"           REG_DWORD          layout version, kDialogLayoutVersion
//   "Dialog Rectangle"  REG_BINARY 16      left, top, right, bottom (int32 LE, screen pixels)
//   "Window"            REG_BINARY 44      the window placement (sWindowPlacement)

#include <cstdint>
#include <vector>

#include "SettingsProvider.h"

namespace Vyk {

inline constexpr uint32_t kDialogLayoutVersion = 1;

// A screen rectangle, right and bottom excluded.
struct sScreenRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool operator==(const sScreenRect&) const = default;
};

// The monitors of the desktop; `primary` indexes `monitors`.
struct sScreens {
  std::vector<sScreenRect> monitors;
  std::size_t primary = 0;
};

// The rectangle moved onto the screen, keeping its size: a side before the screen's start moves to
// the start, one past its end is shifted back so that it ends at the screen's right or bottom edge.
sScreenRect MoveOntoScreen(const sScreenRect& rect, const sScreenRect& screen);

// When the rectangle's top-left corner lies on no monitor, it is moved onto the primary screen,
// keeping its size: a side before the screen's start moves to the start, one past its end is
// shifted back so that it ends at the screen's right or bottom edge. Otherwise it is unchanged.
sScreenRect MoveOntoPrimaryScreen(const sScreenRect& rect, const sScreens& screens);

// Writes "Version" and "Dialog Rectangle"; a minimised or maximised window writes nothing, so
// the position saved before stays. False when nothing was written.
bool SaveDialogRectangle(ISettingsProvider& settings, const sScreenRect& window, bool minimised, bool maximised);
// The stored rectangle, on a monitor; false (rect unchanged) when the version is not the
// current one, the value is not 16 bytes or the rectangle is empty.
bool RestoreDialogRectangle(ISettingsProvider& settings, const sScreens& screens, sScreenRect& rect);

// The placement's show states, as the stored record numbers them.
inline constexpr int32_t kShowNormal = 1;
inline constexpr int32_t kShowMinimised = 2;
inline constexpr int32_t kShowMaximised = 3;

bool SaveDialogPlacement(ISettingsProvider& settings, const sWindowPlacement& placement);
// The stored placement with its normal rectangle on a monitor. Without restoreSize a stored
// rectangle narrower or lower than the current window is not applied (false). False too when
// the version is not the current one or the placement cannot be read.
bool RestoreDialogPlacement(ISettingsProvider& settings, const sScreens& screens, bool restoreSize,
                            const sScreenRect& current, sWindowPlacement& placement);

// The alpha (0 opaque ... 255) is 255 - trunc(percent x 2.55) for a transparency in percent,
// clamped to 0..100.
int ClampTransparency(int percent);
int AlphaForTransparency(int percent);

}  // namespace Vyk
