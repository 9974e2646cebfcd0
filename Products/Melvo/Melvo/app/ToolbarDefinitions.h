#pragma once
// The toolbars of the main frame and of the four pane frames, as one table: toolbar id -> its
// buttons (command, image index, shown by default, the name the customise dialog shows), the
// image index -> registered icon table of the icon library, and the four button sizes.
// Without the toolkit, so the tables are checked headless; the toolbar windows read them.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Vyk {

// One button of a toolbar definition.
struct sToolbarButton {
  int commandId = 0;  // 0: a separator
  int image = -1;     // index into kToolbarImageIcons; kEmbeddedControl for a control place
  bool shownByDefault = true;
  const char* name = "";  // the customise dialog's name for it
};

inline constexpr int kEmbeddedControl = -1;
// A button that has no picture of its own in the image table draws the empty (mask) square.
inline constexpr int kNoImage = -2;

// Toolbar ids of the main frame.
inline constexpr int kToolbarMainFile = 257, kToolbarMainCleaning = 258, kToolbarMainSlice = 259;

// The buttons of a toolbar; empty for an unknown id.
const std::vector<sToolbarButton>& ToolbarButtons(int toolbarId);
// Whether the button carries a drop-down arrow (its menu comes with message 2672).
bool HasDropDownArrow(int toolbarId, int commandId);
// Every toolbar id with a definition, in increasing order.
const std::vector<int>& ToolbarIds();

// Image index 0..91 -> registered icon id of the icon library.
inline constexpr int kToolbarImageCount = 92;
extern const std::array<int, kToolbarImageCount> kToolbarImageIcons;

// Button and image sizes of the options' "ToolbarButtonSize" 0..3 (out of range: size 0).
struct sToolbarSize {
  int buttonWidth, buttonHeight, imageWidth, imageHeight;
};
sToolbarSize GetToolbarSize(int32_t size);
// The font heights of the main frame's embedded controls: the selectors of toolbar 258 and the
// auto-move edit of toolbar 259.
int SelectorFontHeight(int32_t size);
int AutoMoveFontHeight(int32_t size);

}  // namespace Vyk
