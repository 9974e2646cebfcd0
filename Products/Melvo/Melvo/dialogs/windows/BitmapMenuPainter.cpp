/*
 * Measures and paints single menu items on a canvas image in one of two looks, and holds the rules
 * that choose the look. Measure and Draw share the spacing, the image size and the splitting of
 * the text at its tab, so a change to one of these has to be followed through both. Draw selects
 * the font and hands over to the flat or the 3D routine, each of which lays down the background
 * first, ends early for a separator, then adds the image or mark and last the text. The painter
 * keeps no state between items.
 */
#include "BitmapMenuPainter.h"

#include <algorithm>
#include <cmath>

#include "Brush.h"
#include "Pen.h"
#include "Pictograms.h"

namespace Vyk {

using namespace Canvas;

// The two lines are told apart first because they share version numbers: 4.0 gives 2 on the 9x
// line and 5 on the NT line.
int OsGeneration(int major, int minor, bool ntLine) {
  if (!ntLine) {
    if (major < 4) return 0;
    if (major == 4 && minor == 0) return 2;
    if (major == 4 && minor == 10) return 3;
    if (major == 4 && minor == 90) return 4;
    return 0;
  }
  if (major == 4) return 5;
  if (major == 5 && minor == 0) return 6;
  if (major == 5 && minor == 1) return 7;
  if (major > 5) return 8;
  return 1;
}

MenuLook ChooseMenuLook(int bitsPerPixel, bool beforeXpOrClassicTheme, const sMenuLookSettings& settings) {
  // The colour depth is tested before the settings, so neither setting can bring the XP look to a
  // palette display.
  if (bitsPerPixel <= 8) return MenuLook::Classic;
  return beforeXpOrClassicTheme ? settings.beforeXpOrClassicTheme : settings.themedXp;
}

COLORREF LightenColor(COLORREF colour, double factor) {
  // Written as a negated range test so that a NaN factor also returns the colour unchanged.
  if (!(factor > 0.0 && factor <= 1.0)) return colour;
  // For example, channel 216 with factor 0.25 gives 216 + 39 * 0.25 = 225.75, rounded to 226.
  // Factor 1 gives 255, so the result cannot leave the byte range.
  auto lift = [factor](uint8_t c) { return static_cast<uint8_t>(std::lround(c + (255 - c) * factor)); };
  return RGB(lift(GetRValue(colour)), lift(GetGValue(colour)), lift(GetBValue(colour)));
}

CBitmapMenuPainter::CBitmapMenuPainter(MenuLook look, bool beforeXpOrClassicTheme, bool extraSpace, CFont font, int menuBarHeight,
                                       SIZE imageSize, sMenuColours colours)
    : m_look(look),
      m_beforeXp(beforeXpOrClassicTheme),
      m_extraSpace(extraSpace),
      m_font(std::move(font)),
      m_menuBarHeight(menuBarHeight),
      m_imageSize(imageSize),
      m_colours(colours) {}

namespace {
// Without a tab, find gives npos and substr returns the whole text. Only the first tab splits; a
// later one stays in the shortcut.
std::string Label(const std::string& text) { return text.substr(0, text.find('\t')); }
std::string Shortcut(const std::string& text) {
  const auto tab = text.find('\t');
  return tab == std::string::npos ? std::string() : text.substr(tab + 1);
}
}  // namespace

SIZE CBitmapMenuPainter::Measure(const sMenuItemLook& item) const {
  const int spacing = Spacing();
  // With a 16 pixel image, spacing 7 and a menu bar of 20, this is max(23 / 2, 20 / 2) = 11 in
  // whole numbers.
  if (item.separator) return {0, std::max((m_imageSize.cy + spacing) / 2, m_menuBarHeight / 2)};
  // Text can only be measured through a drawing context, and a context needs an image; one pixel
  // is enough as nothing is drawn.
  CImage scratch(1, 1);
  CDrawContext dc(&scratch);
  dc.SelectFont(m_font);
  std::string text = item.text;
  std::replace(text.begin(), text.end(), '\t', ' ');
  const int textWidth = dc.GetTextExtent(Shortcut(item.text).empty() ? text : Label(item.text) + "    " + Shortcut(item.text)).cx;
  // A text 100 wide with a 16 pixel image takes 100 + 16 + 8 + 7 = 131 in the XP look with extra
  // space, and 100 + 32 + 1 = 133 in the classic look.
  const int width = m_look == MenuLook::XP ? textWidth + m_imageSize.cx + 8 + spacing : textWidth + 2 * m_imageSize.cx + 1;
  return {width, std::max(m_imageSize.cy + spacing, m_menuBarHeight)};
}

CImage CBitmapMenuPainter::GreyCopy(const CImage& image) {
  CImage grey(image.Width(), image.Height());
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const ARGB c = image.GetStraight(x, y);
      // The weights add up to 10, so white stays 255 and the sum always fits a byte after the
      // division; pure red becomes 765 / 10 = 76.
      const uint8_t g = static_cast<uint8_t>((3 * RedOf(c) + 6 * GreenOf(c) + BlueOf(c)) / 10);
      grey.SetStraight(x, y, MakeARGB(AlphaOf(c), g, g, g));
    }
  }
  return grey;
}

void CBitmapMenuPainter::DrawImage(CImage& target, const CImage& image, int x, int y, bool grey) const {
  const CImage copy = grey ? GreyCopy(image) : image;
  for (int sy = 0; sy < copy.Height(); ++sy) {
    for (int sx = 0; sx < copy.Width(); ++sx) {
      const ARGB c = copy.GetStraight(sx, sy);
      // Nothing is blended: a pixel at least half opaque is written fully opaque, and a fainter
      // one leaves the target as it was.
      if (AlphaOf(c) >= 128) target.SetStraight(x + sx, y + sy, c | 0xFF000000u);
    }
  }
}

void CBitmapMenuPainter::DrawMark(CImage& target, const RECT& box, const sMenuItemLook& item, COLORREF colour) const {
  // A 16 x 16 check mark, or a bullet for a radio item, centred in the box.
  const int x = box.left + (box.Width() - 16) / 2, y = box.top + (box.Height() - 16) / 2;
  CImage mark(16, 16);
  if (item.radio) {
    // The centre 7.5 lies between pixels 7 and 8, which keeps the dot symmetric. Radius 3 reaches
    // pixels 5 to 10 each way, without the four corners of that square.
    for (int my = 0; my < 16; ++my)
      for (int mx = 0; mx < 16; ++mx)
        if ((mx - 7.5) * (mx - 7.5) + (my - 7.5) * (my - 7.5) <= 9.0) mark.SetStraight(mx, my, ArgbOf(colour));
  } else {
    Resource::PaintPictogram(mark, Resource::Pictogram::Check, ArgbOf(colour));
  }
  DrawImage(target, mark, x, y, false);
}

void CBitmapMenuPainter::Etch(CDrawContext& dc, int left, int right, int y) const {
  if (right <= left) return;
  // Right edges are exclusive, so each fill is one pixel high and the light line lies directly
  // under the dark one.
  dc.FillRect({left, y, right, y + 1}, CBrush(m_colours.buttonShadow));
  dc.FillRect({left, y + 1, right, y + 2}, CBrush(m_colours.buttonHighlight));
}

void CBitmapMenuPainter::DrawText(CDrawContext& dc, const sMenuItemLook& item, int left, const RECT& rect, int dx, int dy) const {
  dc.SetBkMode(TRANSPARENT);
  // The offsets move the whole rectangle, which lets the embossed text be drawn twice with the
  // same layout. One image width stays free at the right.
  RECT r{left + dx, rect.top + dy, rect.right - m_imageSize.cx + dx, rect.bottom + dy};
  std::string label = Label(item.text);
  dc.DrawText(label, r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  const std::string shortcut = Shortcut(item.text);
  if (!shortcut.empty()) {
    RECT s = r;
    dc.DrawText(shortcut, s, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  }
}

void CBitmapMenuPainter::Draw(CImage& target, const RECT& rect, const sMenuItemLook& item) const {
  CDrawContext dc(&target);
  dc.SelectFont(m_font);
  if (m_look == MenuLook::XP) DrawXP(dc, rect, item);
  else DrawClassic(dc, rect, item);
}

void CBitmapMenuPainter::DrawXP(CDrawContext& dc, const RECT& rect, const sMenuItemLook& item) const {
  CImage& target = *dc.GetImage();
  const int spacing = Spacing();
  const RECT gutter{rect.left, rect.top, rect.left + m_imageSize.cx + spacing, rect.bottom};
  const COLORREF gutterColour = m_beforeXp ? LightenColor(m_colours.buttonFace, 0.25) : m_colours.buttonFace;
  dc.FillRect(rect, CBrush(m_colours.window));
  // A selected separator is drawn like an unselected one, with gutter and no highlight.
  if (item.selected && !item.separator) {
    dc.FillRect(rect, CBrush(LightenColor(m_colours.highlight, m_beforeXp ? 0.4 : 0.25)));
    dc.SelectPen(CPen(PS_SOLID, 1, m_colours.highlight));
    // The first corner is repeated to close the frame, and the right and bottom edges are pulled
    // in by one to stay inside the rectangle.
    const POINT frame[] = {{rect.left, rect.top}, {rect.right - 1, rect.top}, {rect.right - 1, rect.bottom - 1},
                           {rect.left, rect.bottom - 1}, {rect.left, rect.top}};
    dc.Polyline(frame);
  } else {
    dc.FillRect(gutter, CBrush(gutterColour));
  }
  if (item.separator) {
    Etch(dc, gutter.right + spacing, rect.right, rect.top + rect.Height() / 2);
    return;
  }
  if (item.image) {
    DrawImage(target, *item.image, gutter.left + (gutter.Width() - item.image->Width()) / 2,
              gutter.top + (gutter.Height() - item.image->Height()) / 2, item.disabled);
  } else if (item.checked) {
    DrawMark(target, gutter, item, item.disabled ? m_colours.grayText : m_colours.menuText);
  }
  COLORREF text = m_colours.menuText;
  // Only disabled text that is unselected and in the look for older systems is lightened: grey 128
  // becomes 128 + 127 * 0.4, rounded to 179.
  if (item.disabled) text = !item.selected && m_beforeXp ? LightenColor(m_colours.grayText, 0.4) : m_colours.grayText;
  dc.SetTextColor(text);
  DrawText(dc, item, gutter.right + 8, rect);
}

void CBitmapMenuPainter::DrawClassic(CDrawContext& dc, const RECT& rect, const sMenuItemLook& item) const {
  CImage& target = *dc.GetImage();
  const COLORREF background = m_beforeXp ? m_colours.menu : m_colours.buttonFace;
  dc.FillRect(rect, CBrush(background));
  if (item.separator) {
    Etch(dc, rect.left, rect.right, rect.top + rect.Height() / 2);
    return;
  }
  const int boxW = m_imageSize.cx + 4, boxH = m_imageSize.cy + 4;
  // A 16 pixel image gives a box of 20; in a row 23 high it starts (23 - 20) / 2 = 1 below the
  // top.
  const RECT box{rect.left, rect.top + (rect.Height() - boxH) / 2, rect.left + boxW, rect.top + (rect.Height() - boxH) / 2 + boxH};
  const bool hasMark = item.image || item.checked;
  // Beside an image or mark the highlight starts at image width + 9, exactly where the text
  // starts, so the box keeps the background colour. Without one it covers the whole row.
  if (item.selected) dc.FillRect({hasMark ? rect.left + boxW + 5 : rect.left, rect.top, rect.right, rect.bottom}, CBrush(m_colours.highlight));
  auto frame = [&](COLORREF topLeft, COLORREF bottomRight) {
    dc.FillRect({box.left, box.top, box.right, box.top + 1}, CBrush(topLeft));
    dc.FillRect({box.left, box.top, box.left + 1, box.bottom}, CBrush(topLeft));
    // These two edges are drawn last, so the corners shared with the top and left edges take the
    // bottom-right colour.
    dc.FillRect({box.left, box.bottom - 1, box.right, box.bottom}, CBrush(bottomRight));
    dc.FillRect({box.right - 1, box.top, box.right, box.bottom}, CBrush(bottomRight));
  };
  if (item.image) {
    if (item.checked) {
      dc.FillRect(box, CBrush(LightenColor(background, 0.15)));
      frame(m_colours.buttonShadow, m_colours.buttonHighlight);  // sunken
    } else if (item.selected) {
      frame(m_colours.buttonHighlight, m_colours.buttonShadow);  // raised
    }
    DrawImage(target, *item.image, box.left + 2, box.top + 2, item.disabled);
  } else if (item.checked) {
    DrawMark(target, box, item, item.disabled ? m_colours.grayText : m_colours.menuText);
  }
  const int left = rect.left + m_imageSize.cx + 9;
  if (item.disabled && !item.selected) {
    // Embossed: once one pixel right and down in the button highlight, then in place in grey.
    dc.SetTextColor(m_colours.buttonHighlight);
    DrawText(dc, item, left, rect, 1, 1);
    dc.SetTextColor(m_colours.grayText);
    DrawText(dc, item, left, rect);
    return;
  }
  // A disabled item that gets here is also selected, since the unselected case has returned above;
  // its text takes the background colour over the highlight.
  dc.SetTextColor(item.disabled ? background : item.selected ? m_colours.highlightText : m_colours.menuText);
  DrawText(dc, item, left, rect);
}

}  // namespace Vyk
