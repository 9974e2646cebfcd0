/*
 * Builds a menu whose item ids double as positions in the colour list, and turns a chosen id back
 * into a colour. An id passes through Choice, which opens the colour dialog for the last item and
 * otherwise looks the colour up.
 */
#include "QuickColourMenu.h"

#include <wx/colordlg.h>

namespace Vyk::Views {

namespace {
// The names of the colour menu's sixteen default colours, in their order.
constexpr const char* kColourNames[CQuickColourMenu::kColourCount] = {
    "Dark red", "Red",    "Orange",  "Yellow", "Dark green", "Green",     "Blue",       "Teal",
    "Cyan",     "Purple", "Magenta", "Black",  "Dark grey",  "Grey",      "Light grey", "White"};
}  // namespace

CQuickColourMenu::CQuickColourMenu() : m_menu(std::make_unique<wxMenu>()) {
  for (int i = 0; i < kColourCount; ++i) m_menu->Append(kFirstColourId + i, kColourNames[i]);
  m_menu->AppendSeparator();
  m_menu->Append(kMoreColoursId, "More colors...");
  // Attached after the items are appended, so the colour menu finds them in place.
  m_colours.Attach(m_menu.get());
}

std::optional<Canvas::COLORREF> CQuickColourMenu::ColourOf(int itemId) const {
  // Accepts 1000 to 1015; id 1016 opens the dialog instead.
  if (itemId < kFirstColourId || itemId >= kFirstColourId + kColourCount) return std::nullopt;
  return m_colours.GetColor(itemId);
}

std::optional<Canvas::COLORREF> CQuickColourMenu::Choice(wxWindow* parent, int itemId,
                                                         Canvas::COLORREF current) const {
  if (itemId == kMoreColoursId) return ChooseColourInDialog(parent, current);
  return ColourOf(itemId);
}

std::optional<Canvas::COLORREF> ChooseColourInDialog(wxWindow* parent, Canvas::COLORREF current) {
  wxColourData data;
  data.SetColour(wxColour(current & 0xFF, (current >> 8) & 0xFF, (current >> 16) & 0xFF));
  wxColourDialog dialog(parent, &data);
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  const wxColour chosen = dialog.GetColourData().GetColour();
  // Red goes into the lowest byte: red 255, green 128 and blue 0 give 0x0080FF.
  return static_cast<Canvas::COLORREF>(chosen.Red() | (chosen.Green() << 8) | (chosen.Blue() << 16));
}

}  // namespace Vyk::Views
