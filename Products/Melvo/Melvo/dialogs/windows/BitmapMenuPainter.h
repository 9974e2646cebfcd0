#pragma once
// How an item of a bitmap menu is measured and drawn, on the canvas: the flat look with an image
// gutter (the XP look) and the 3D look (the classic look). Plain code over images, so the looks
// are checked by pixels.

#include <string>

#include "DrawContext.h"
#include "Font.h"
#include "GdiTypes.h"
#include "Image.h"

namespace Vyk {

enum class MenuLook { XP, Classic };

// The two look settings (the XP look by default) and the extra space of the XP look.
struct sMenuLookSettings {
  MenuLook beforeXpOrClassicTheme = MenuLook::XP;  // systems before the XP generation or with the classic theme
  MenuLook themedXp = MenuLook::XP;                // themed systems of the XP generation and later
  bool extraSpace = true;
};

// The system generation from its version: 0 before 4.0 on the 9x line, 1 NT versions not named
// below, 2 Windows 95, 3 Windows 98 (4.10), 4 Windows Me (4.90), 5 NT 4, 6 Windows 2000 (5.0),
// 7 Windows XP (5.1), 8 later.
int OsGeneration(int major, int minor, bool ntLine);
inline constexpr int kXpGeneration = 7;

// A display with a palette (8 bits per pixel or fewer) always gets the classic look.
MenuLook ChooseMenuLook(int bitsPerPixel, bool beforeXpOrClassicTheme, const sMenuLookSettings& settings);

// Each channel c becomes round(c + (255 - c) f) for 0 < f <= 1; other factors change nothing.
Canvas::COLORREF LightenColor(Canvas::COLORREF colour, double factor);

struct sMenuColours {
  Canvas::COLORREF buttonFace = 0xD8D8D8, window = 0xFFFFFF, highlight = 0xC06A30, highlightText = 0xFFFFFF,
                   menu = 0xF0F0F0, menuText = 0x000000, grayText = 0x808080, buttonHighlight = 0xFFFFFF,
                   buttonShadow = 0xA0A0A0;
};

struct sMenuItemLook {
  std::string text;  // a tab splits the label from the shortcut
  bool separator = false, selected = false, disabled = false, checked = false, radio = false;
  const Canvas::CImage* image = nullptr;  // the command's image, null for none
};

class CBitmapMenuPainter {
 public:
  CBitmapMenuPainter(MenuLook look, bool beforeXpOrClassicTheme, bool extraSpace, Canvas::CFont font, int menuBarHeight,
                     Canvas::SIZE imageSize, sMenuColours colours = {});

  MenuLook Look() const { return m_look; }
  // 4, or 7 in the XP look with the extra space.
  int Spacing() const { return m_look == MenuLook::XP && m_extraSpace ? 7 : 4; }
  // A separator: width 0, height max((image height + spacing) / 2, menu-bar height / 2). An item:
  // text width + image width + 8 + spacing (XP) or text width + 2 image widths + 1 (classic) by
  // max(image height + spacing, menu-bar height).
  Canvas::SIZE Measure(const sMenuItemLook& item) const;
  // Draws the item into `rect` of the image.
  void Draw(Canvas::CImage& target, const Canvas::RECT& rect, const sMenuItemLook& item) const;
  // The image made grey pixel by pixel, transparency kept: a disabled item's image.
  static Canvas::CImage GreyCopy(const Canvas::CImage& image);

 private:
  void DrawXP(Canvas::CDrawContext& dc, const Canvas::RECT& rect, const sMenuItemLook& item) const;
  void DrawClassic(Canvas::CDrawContext& dc, const Canvas::RECT& rect, const sMenuItemLook& item) const;
  void DrawText(Canvas::CDrawContext& dc, const sMenuItemLook& item, int left, const Canvas::RECT& rect, int dx = 0, int dy = 0) const;
  void DrawMark(Canvas::CImage& target, const Canvas::RECT& box, const sMenuItemLook& item, Canvas::COLORREF colour) const;
  void DrawImage(Canvas::CImage& target, const Canvas::CImage& image, int x, int y, bool grey) const;
  void Etch(Canvas::CDrawContext& dc, int left, int right, int y) const;

  MenuLook m_look;
  bool m_beforeXp;
  bool m_extraSpace;
  Canvas::CFont m_font;
  int m_menuBarHeight;
  Canvas::SIZE m_imageSize;
  sMenuColours m_colours;
};

}  // namespace Vyk
