/*
 * Pairs menu items with colours by position, skipping separators, and draws the swatch image for
 * one colour.
 */
#include "ColorMenuItems.h"

namespace Vyk {

using namespace Canvas;

const std::array<COLORREF, 16>& DefaultColorMenuColors() {
  static const std::array<COLORREF, 16> colours{0x000080, 0x0000FF, 0x3183FD, 0x00FFFF, 0x008000, 0x00FF00,
                                                0xFF0000, 0x808000, 0xFFFF00, 0x800080, 0xFF00FF, 0x000000,
                                                0x404040, 0x808080, 0xC0C0C0, 0xFFFFFF};
  return colours;
}

void CColorMenuItems::Attach(const std::vector<sEntry>& entries, const std::vector<COLORREF>* colours) {
  m_items.clear();
  // Null selects the defaults, whereas an empty list is used as it is and gives no item a swatch.
  const COLORREF* list = colours ? colours->data() : DefaultColorMenuColors().data();
  const size_t count = colours ? colours->size() : DefaultColorMenuColors().size();
  size_t next = 0;
  for (const sEntry& entry : entries) {
    sItem item{entry.command, entry.separator, false, 0};
    if (!entry.separator) {
      // The caller's list need not be as long as the menu: the items past its end get no colour.
      if (next < count) {
        item.swatch = true;
        item.colour = list[next];
      }
      // Advances for items only: with item, separator, item the colours used are 0 and 1.
      ++next;
    }
    m_items.push_back(item);
  }
}

COLORREF CColorMenuItems::GetColor(int command) const {
  for (const sItem& item : m_items) {
    // The first item with the command wins. A 0 can also be a real black or an item without a
    // swatch.
    if (!item.separator && item.command == command) return item.colour;
  }
  return 0;
}

SIZE ColorMenuItemSize(SIZE text, int menuBarHeight) {
  return {text.cx + 5 + 32, text.cy > 0 ? text.cy + 4 : menuBarHeight};
}

CImage DrawColorMenuSwatch(COLORREF colour, COLORREF frame, int height) {
  CImage image(32, height);
  // Up to a height of 4 the rectangle from 2 to height - 2 has no extent, so the image is returned
  // without a swatch.
  if (height <= 4) return image;
  CDrawContext dc(&image);
  dc.SelectPen(CPen(PS_SOLID, 1, frame));
  dc.SelectBrush(CBrush(colour));
  dc.Rectangle(2, 2, 28, height - 2);
  return image;
}

}  // namespace Vyk
