#pragma once
// The private messages of the main window that the frame itself defines (the document's and
// the workers' numbers are in MainWindowMessages.h and MelvoDoc.h).

#include <cstdint>

namespace Vyk {

enum FrameMessage : uint32_t {
  kMsgOptionsChanged = 1524,  // hint 37, the document applies the options
  kMsgPaneButton = 2560,      // word: caption button, long: pane
  kMsgPaneActivated = 2668,   // long: the pane that became active
  kMsgSelectArea = 2669,      // long: area index 0..4
  kMsgRebuildProfiles = 2670,
  kMsgSurveyOpened = 2671,      // word 1: keep the default toolbar order
  kMsgToolbarDropDown = 2672,   // word: command, long: the button's lower-left (screen)
  kMsgCustomizeToolbar = 2673,  // long: toolbar id
  kMsgToolbarValue = 2674,
  kMsgRefreshImportedFiles = 2675,
  kMsgSelectAllFiles = 2676,
  kMsgCloseFrame = 2681,
  kMsgHideFrame = 2684,
  kMsgLinesRefresh = 2685,
  kMsgLinesSelect = 2686,
  kMsgLinesUpdate = 2687,
  kMsgNew3dLine = 2688,
  kMsgNew2dLine = 2689,
  kMsgPrepareCustomize = 33163,  // long: toolbar id
};

// A screen position packed as the drop-down message carries it: each coordinate as its absolute
// value, with bit 15 set when it is negative; x in the low word, y in the high word.
inline int64_t PackScreenPoint(int x, int y) {
  auto word = [](int v) -> uint32_t {
    return (v < 0 ? (static_cast<uint32_t>(-v) | 0x8000u) : static_cast<uint32_t>(v)) & 0xFFFFu;
  };
  return static_cast<int64_t>(word(x) | (word(y) << 16));
}
// The screen position of a packed drop-down point.
inline void UnpackScreenPoint(int64_t packed, int& x, int& y) {
  auto value = [](uint32_t word) { return (word & 0x8000u) ? -static_cast<int>(word & 0x7FFFu) : static_cast<int>(word & 0x7FFFu); };
  x = value(static_cast<uint32_t>(packed) & 0xFFFFu);
  y = value((static_cast<uint32_t>(packed) >> 16) & 0xFFFFu);
}

}  // namespace Vyk
