#pragma once
// CColorMenuItems: which colour each item of a colour menu shows, and the swatch drawn for it.
// The window (CColorMenu in dialogs/windows) describes its items to this class, then puts the
// swatch images on them (menus of the toolkit are not drawn by their owners).

#include <array>
#include <string>
#include <vector>

#include "DrawContext.h"
#include "Image.h"

namespace Vyk {

// The 16 colours (0x00BBGGRR) a colour menu uses when its caller gives none.
const std::array<Canvas::COLORREF, 16>& DefaultColorMenuColors();

class CColorMenuItems {
 public:
  struct sEntry {
    int command = 0;
    bool separator = false;
  };
  struct sItem {
    int command = 0;
    bool separator = false;
    bool swatch = false;  // false for separators and items past the end of the caller's list
    Canvas::COLORREF colour = 0;
  };

  // Every item except separators takes the next colour of the list, or of the 16 defaults
  // without one. A list shorter than the items leaves the rest without a swatch and with colour 0.
  void Attach(const std::vector<sEntry>& entries, const std::vector<Canvas::COLORREF>* colours);
  // The colour of the item with that command; 0 when no item has it.
  Canvas::COLORREF GetColor(int command) const;
  const std::vector<sItem>& Items() const { return m_items; }

 private:
  std::vector<sItem> m_items;
};

// Item size: the text's width + 5 + 32 by its height + 4; the menu-bar height when the text
// cannot be measured (a zero height).
Canvas::SIZE ColorMenuItemSize(Canvas::SIZE text, int menuBarHeight);

// The swatch shown at the left of an item of the given height: an image 32 pixels wide and that
// high, transparent but for the swatch from 2 to 28 pixels from the left and from 2 pixels below
// the top to 2 above the bottom, framed one pixel wide in the frame colour (the menu-text colour)
// with the item's colour inside.
Canvas::CImage DrawColorMenuSwatch(Canvas::COLORREF colour, Canvas::COLORREF frame, int height);

}  // namespace Vyk
