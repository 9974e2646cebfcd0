#pragma once
// The quick colour menu of the views' colour drop-downs: the sixteen colours of the colour menu
// with their swatches, then "More colors..." for the colour dialog. The menu is tracked where the
// caller says; a view that is tested hands in its own tracker.

#include <wx/menu.h>

#include <functional>
#include <memory>
#include <optional>

#include "ColorMenu.h"

class wxWindow;

namespace Vyk::Views {

class CQuickColourMenu {
 public:
  // The item ids: the colours first, in the colour menu's order, then "More colors...".
  static constexpr int kFirstColourId = 1000;
  static constexpr int kColourCount = 16;
  static constexpr int kMoreColoursId = kFirstColourId + kColourCount;

  CQuickColourMenu();
  wxMenu& Menu() { return *m_menu; }
  // The colour of an item (0x00BBGGRR); nothing for "More colors..." and unknown ids.
  std::optional<Canvas::COLORREF> ColourOf(int itemId) const;
  // The colour an answer stands for: the item's colour; for "More colors..." the colour dialog
  // on `current` (nothing when cancelled); nothing when no item was chosen.
  std::optional<Canvas::COLORREF> Choice(wxWindow* parent, int itemId, Canvas::COLORREF current) const;

 private:
  std::unique_ptr<wxMenu> m_menu;
  CColorMenu m_colours;
};

// The framework's colour dialog on a colour (0x00BBGGRR); nothing when cancelled.
std::optional<Canvas::COLORREF> ChooseColourInDialog(wxWindow* parent, Canvas::COLORREF current);

}  // namespace Vyk::Views
