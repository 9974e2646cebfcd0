/*
 * Pairs a menu's items with colours and gives them swatch bitmaps. Attach lists the ids and
 * separators in menu order, lets m_items assign the colours, then walks the same positions to set
 * the bitmaps. A null menu attaches an empty list.
 */
#include "ColorMenu.h"

#include <wx/dcmemory.h>
#include <wx/settings.h>

#include "ControlBitmap.h"

namespace Vyk {

using namespace Canvas;

int CColorMenu::SwatchHeight() {
  wxBitmap probe(1, 1);
  wxMemoryDC dc(probe);
  dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  const wxSize text = dc.GetTextExtent("Ag");
  // The metric can be missing (-1) on a platform; 20 then stands in.
  const int menuBar = wxSystemSettings::GetMetric(wxSYS_MENU_Y);
  return ColorMenuItemSize({text.x, text.y}, menuBar > 0 ? menuBar : 20).cy;
}

void CColorMenu::Attach(wxMenu* menu, const std::vector<COLORREF>* colours) {
  m_menu = menu;
  if (!menu) {
    m_items.Attach({}, colours);
    return;
  }
  std::vector<CColorMenuItems::sEntry> entries;
  for (const wxMenuItem* item : menu->GetMenuItems()) {
    entries.push_back({item->GetId(), item->IsSeparator()});
  }
  m_items.Attach(entries, colours);

  const COLORREF frame = Controls::ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_MENUTEXT));
  const int height = SwatchHeight();
  // A bitmap only shows when the item is (re)inserted, so each item is taken out, given its
  // swatch and put back at its place.
  const std::vector<CColorMenuItems::sItem>& items = m_items.Items();
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].separator || !items[i].swatch) continue;
    wxMenuItem* item = menu->FindItemByPosition(i);
    if (!item || item->GetKind() != wxITEM_NORMAL || item->GetSubMenu()) continue;
    // Remove hands the item over without deleting it, and inserting at i again keeps later
    // positions in step with items.
    menu->Remove(item);
    item->SetBitmap(Controls::ImageToBitmap(DrawColorMenuSwatch(items[i].colour, frame, height)));
    menu->Insert(i, item);
  }
}

}  // namespace Vyk
