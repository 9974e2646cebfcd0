#pragma once
// CColorMenu: a pop-up menu whose items show colour swatches. The toolkit's menus are not drawn
// by their owners, so each item gets a swatch image drawn on the canvas (DrawColorMenuSwatch)
// as its bitmap; the colour is kept per command for GetColor.

#include <wx/menu.h>

#include <vector>

#include "ColorMenuItems.h"

namespace Vyk {

class CColorMenu {
 public:
  // Gives every item of the menu except separators the next colour of the list (the 16 default
  // colours without one) and its swatch. Items past the end of a shorter list get no swatch and
  // colour 0. The menu stays the caller's and must outlive this object's use of it.
  void Attach(wxMenu* menu, const std::vector<Canvas::COLORREF>* colours = nullptr);
  // The colour of the item with that command; 0 when no item has it.
  Canvas::COLORREF GetColor(int command) const { return m_items.GetColor(command); }
  wxMenu* GetMenu() const { return m_menu; }
  const CColorMenuItems& Items() const { return m_items; }
  // The height of the swatch images: the menu font's text height + 4.
  static int SwatchHeight();

 private:
  wxMenu* m_menu = nullptr;
  CColorMenuItems m_items;
};

}  // namespace Vyk
