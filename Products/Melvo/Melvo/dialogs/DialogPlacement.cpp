/*
 * Keeps a dialog's position in the caller's settings and works out where it may reopen. A save
 * writes the layout version beside the data; a restore checks that version first, then reads,
 * rejects an empty rectangle and passes the rest through MoveOntoPrimaryScreen. The restores set
 * their output argument only on success, so a caller can preset it with a default. Nothing is held
 * between calls: the settings and the monitors come in as arguments. The transparency helpers at
 * the end stand apart from this.
 */
#include "DialogPlacement.h"

#include <algorithm>

#include "LittleEndian.h"

namespace Vyk {

namespace {

constexpr const char* kVersionValue = "Version";
constexpr const char* kRectangleValue = "Dialog Rectangle";
constexpr uint32_t kRectangleSize = 16;

bool OnAnyMonitor(const sScreens& screens, int32_t x, int32_t y) {
  return std::any_of(screens.monitors.begin(), screens.monitors.end(),
                     [x, y](const sScreenRect& m) { return m.Contains(x, y); });
}

bool CurrentVersion(ISettingsProvider& settings) {
  uint32_t version = 0;
  return settings.ReadDWord(kVersionValue, version) && version == kDialogLayoutVersion;
}

}  // namespace

sScreenRect MoveOntoScreen(const sScreenRect& rect, const sScreenRect& screen) {
  // Moves [start, end) so that it starts at the screen's start when before it, or ends at the
  // screen's end when past it.
  auto shiftInto = [](int32_t& start, int32_t& end, int32_t screenStart, int32_t screenEnd) {
    const int32_t size = end - start;
    if (start < screenStart) {
      start = screenStart;
    } else if (end > screenEnd) {
      // A 400 wide rectangle at 2000 on a screen from 0 to 1920 ends at 2400, so it starts at 1920
      // - 400 = 1520 instead.
      start = screenEnd - size;
    }
    end = start + size;
  };
  sScreenRect moved = rect;
  shiftInto(moved.left, moved.right, screen.left, screen.right);
  shiftInto(moved.top, moved.bottom, screen.top, screen.bottom);
  return moved;
}

sScreenRect MoveOntoPrimaryScreen(const sScreenRect& rect, const sScreens& screens) {
  // The empty check has to come first, as size() - 1 would wrap on an empty list. With monitors
  // present, a primary index past the end falls back to the last one.
  if (screens.monitors.empty() || OnAnyMonitor(screens, rect.left, rect.top)) return rect;
  return MoveOntoScreen(rect, screens.monitors[std::min(screens.primary, screens.monitors.size() - 1)]);
}

bool SaveDialogRectangle(ISettingsProvider& settings, const sScreenRect& window, bool minimised, bool maximised) {
  if (minimised || maximised) return false;
  uint8_t bytes[kRectangleSize];
  LE::Put<int32_t>(bytes, window.left);
  LE::Put<int32_t>(bytes + 4, window.top);
  LE::Put<int32_t>(bytes + 8, window.right);
  LE::Put<int32_t>(bytes + 12, window.bottom);
  // Held in a variable so that the rectangle is still written when the version write fails.
  const bool version = settings.WriteDWord(kVersionValue, kDialogLayoutVersion);
  return settings.WriteBinary(kRectangleValue, bytes, kRectangleSize) && version;
}

bool RestoreDialogRectangle(ISettingsProvider& settings, const sScreens& screens, sScreenRect& rect) {
  if (!CurrentVersion(settings)) return false;
  uint8_t bytes[kRectangleSize];
  uint32_t size = kRectangleSize;
  if (!settings.ReadBinary(kRectangleValue, bytes, size) || size != kRectangleSize) return false;
  const sScreenRect stored{LE::Get<int32_t>(bytes), LE::Get<int32_t>(bytes + 4), LE::Get<int32_t>(bytes + 8),
                           LE::Get<int32_t>(bytes + 12)};
  if (stored.IsEmpty()) return false;
  rect = MoveOntoPrimaryScreen(stored, screens);
  return true;
}

bool SaveDialogPlacement(ISettingsProvider& settings, const sWindowPlacement& placement) {
  const bool version = settings.WriteDWord(kVersionValue, kDialogLayoutVersion);
  return settings.WriteWindowPlacement(placement) && version;
}

bool RestoreDialogPlacement(ISettingsProvider& settings, const sScreens& screens, bool restoreSize,
                            const sScreenRect& current, sWindowPlacement& placement) {
  if (!CurrentVersion(settings)) return false;
  sWindowPlacement stored;
  if (!settings.ReadWindowPlacement(stored)) return false;
  sScreenRect normal{stored.left, stored.top, stored.right, stored.bottom};
  if (normal.IsEmpty()) return false;
  // One smaller side is enough to refuse: a stored 500 x 300 against a current 400 x 350 fails on
  // its height.
  if (!restoreSize && (normal.Width() < current.Width() || normal.Height() < current.Height())) return false;
  normal = MoveOntoPrimaryScreen(normal, screens);
  stored.left = normal.left;
  stored.top = normal.top;
  stored.right = normal.right;
  stored.bottom = normal.bottom;
  placement = stored;
  return true;
}

int ClampTransparency(int percent) { return std::clamp(percent, 0, 100); }

// Multiplies before dividing to stay in integers: 50 percent gives 12750 / 100 = 127 and so 128,
// while 0 gives 255 and 100 gives 0.
int AlphaForTransparency(int percent) {
  // 2.55 in hundredths, so that the truncation is exact: 255 - trunc(p x 2.55).
  return 255 - ClampTransparency(percent) * 255 / 100;
}

}  // namespace Vyk
