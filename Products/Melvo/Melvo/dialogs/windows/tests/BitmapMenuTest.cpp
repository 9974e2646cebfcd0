// Bitmap menus: items show their command's toolbar image, run-time items too; and the two looks of
// an owner-drawn item, measured and drawn on the canvas, checked by pixels computed by hand.

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/menu.h>

#include "BitmapMenu.h"
#include "BitmapMenuPainter.h"
#include "Pictograms.h"
#include "VykResourceBitmaps.h"

using namespace Vyk;
using Canvas::COLORREF;

namespace {

// The straight colour of a bitmap's pixel as 0xAARRGGBB.
uint32_t PixelOf(const wxBitmap& bitmap, int x, int y) {
  const wxImage image = bitmap.ConvertToImage();
  const uint8_t a = image.HasAlpha() ? image.GetAlpha(x, y) : 255;
  return Canvas::MakeARGB(a, image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// A pixel the icon draws (opaque in the list's image).
std::pair<int, int> OpaquePixel(const Canvas::CImage& image) {
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      if (Canvas::AlphaOf(image.GetStraight(x, y)) == 255) return {x, y};
  return {-1, -1};
}

TEST(BitmapMenu, ItemsShowTheirCommandsImageAndRunTimeItemsGetItOnOpening) {
  std::unique_ptr<Resource::CImageList, void (*)(Resource::CImageList*)> images(
      CVykResourceBitmaps::CreateImageList({VRI_12041, VRI_12011}, CVykResourceBitmaps::Size16), &CVykResourceBitmaps::FreeImageList);
  CBitmapMenu bitmapMenu;
  // A separator takes no image: 57601 has image 0, 32793 image 1.
  bitmapMenu.LoadToolbar({57601, 0, 32793}, *images);
  EXPECT_EQ(bitmapMenu.ImageOf(57601), 0);
  EXPECT_EQ(bitmapMenu.ImageOf(32793), 1);
  EXPECT_EQ(bitmapMenu.ImageOf(0), -1);

  // Menu ids stay below 0x7FFF: the commands above are folded down by 0x8000 for the toolkit.
  auto item = [](int command) { return command >= 0x7FFF ? command - 0x8000 : command; };
  bitmapMenu.SetCommandOfItem([](int id) { return id >= 3 && id <= 28000 && id != 100 ? id + 0x8000 : id; });
  auto* menu = new wxMenu;
  menu->Append(item(57601), "&Open...\tCtrl+O");
  menu->AppendSeparator();
  auto* sub = new wxMenu;
  sub->Append(item(32793), "Zoom &in");
  sub->AppendCheckItem(item(32794), "Zoom &out");
  menu->AppendSubMenu(sub, "&View");
  menu->Append(100, "No image");
  wxMenuBar bar;
  bar.Append(menu, "&File");
  bitmapMenu.LoadMenu(&bar);

  const Canvas::CImage open = images->GetImage(0), zoom = images->GetImage(1);
  const auto [ox, oy] = OpaquePixel(open);
  ASSERT_GE(ox, 0);
  ASSERT_TRUE(menu->FindItem(item(57601))->GetBitmap().IsOk());
  EXPECT_EQ(PixelOf(menu->FindItem(item(57601))->GetBitmap(), ox, oy), open.GetStraight(ox, oy));
  // The mask colour is transparent in the item's image.
  EXPECT_EQ(Canvas::AlphaOf(PixelOf(menu->FindItem(item(57601))->GetBitmap(), 0, 0)), 0);
  const auto [zx, zy] = OpaquePixel(zoom);
  ASSERT_TRUE(sub->FindItem(item(32793))->GetBitmap().IsOk());
  EXPECT_EQ(PixelOf(sub->FindItem(item(32793))->GetBitmap(), zx, zy), zoom.GetStraight(zx, zy));
  EXPECT_FALSE(menu->FindItem(100)->GetBitmap().IsOk());
  const auto records = bitmapMenu.Items(menu);
  ASSERT_EQ(records.size(), 4u);
  // Items keep their place and text.
  EXPECT_EQ(menu->FindItemByPosition(0)->GetId(), item(57601));
  EXPECT_EQ(records[0].command, 57601);
  EXPECT_EQ(menu->FindItemByPosition(0)->GetItemLabel(), "&Open...\tCtrl+O");
  EXPECT_EQ(records[0].image, 0);
  EXPECT_EQ(records[1].flags, static_cast<unsigned>(wxITEM_SEPARATOR));
  EXPECT_EQ(records[3].image, -1);
  EXPECT_EQ(bitmapMenu.Items(sub)[1].image, -1);  // a check item without an image

  // An item added at run time gets its image when its popup is about to open.
  menu->Append(item(32793), "Zoom in (again)");
  EXPECT_FALSE(menu->FindItemByPosition(4)->GetBitmap().IsOk());
  EXPECT_TRUE(bitmapMenu.UpdatePopup(menu));
  ASSERT_TRUE(menu->FindItemByPosition(4)->GetBitmap().IsOk());
  EXPECT_EQ(PixelOf(menu->FindItemByPosition(4)->GetBitmap(), zx, zy), zoom.GetStraight(zx, zy));
  EXPECT_EQ(bitmapMenu.Items(menu).size(), 5u);
  // A menu that is not its own is left alone.
  wxMenu foreign;
  foreign.Append(item(57601), "Open");
  EXPECT_FALSE(bitmapMenu.UpdatePopup(&foreign));
  EXPECT_FALSE(foreign.FindItem(item(57601))->GetBitmap().IsOk());
}

TEST(BitmapMenuPainter, LooksMeasuresAndPixels) {
  // Lightening: round(c + (255 - c) f).
  EXPECT_EQ(LightenColor(0x000000, 0.25), Canvas::RGB(64, 64, 64));  // 63.75
  EXPECT_EQ(LightenColor(Canvas::RGB(100, 150, 200), 0.4), Canvas::RGB(162, 192, 222));
  EXPECT_EQ(LightenColor(Canvas::RGB(100, 150, 200), 0.0), Canvas::RGB(100, 150, 200));
  EXPECT_EQ(LightenColor(Canvas::RGB(100, 150, 200), 1.5), Canvas::RGB(100, 150, 200));
  EXPECT_EQ(LightenColor(Canvas::RGB(100, 150, 200), 1.0), Canvas::RGB(255, 255, 255));

  // 256 colours or fewer: always classic.
  const sMenuLookSettings xpBoth, classicOld{MenuLook::Classic, MenuLook::XP, true};
  for (bool old : {false, true}) {
    EXPECT_EQ(ChooseMenuLook(8, old, xpBoth), MenuLook::Classic);
    EXPECT_EQ(ChooseMenuLook(4, old, classicOld), MenuLook::Classic);
    EXPECT_EQ(ChooseMenuLook(32, old, xpBoth), MenuLook::XP);
  }
  EXPECT_EQ(ChooseMenuLook(32, true, classicOld), MenuLook::Classic);
  EXPECT_EQ(ChooseMenuLook(24, false, classicOld), MenuLook::XP);
  EXPECT_EQ(OsGeneration(5, 1, true), kXpGeneration);
  EXPECT_EQ(OsGeneration(4, 10, false), 3);
  EXPECT_EQ(OsGeneration(6, 0, true), 8);
  EXPECT_EQ(OsGeneration(5, 2, true), 1);

  const Canvas::CFont font("DejaVu Sans", 13, Canvas::FW_BOLD);
  const sMenuColours colours;
  CBitmapMenuPainter xp(MenuLook::XP, false, true, font, 19, {16, 16}, colours);
  CBitmapMenuPainter xpOld(MenuLook::XP, true, true, font, 19, {16, 16}, colours);
  CBitmapMenuPainter classic(MenuLook::Classic, false, true, font, 19, {16, 16}, colours);
  CBitmapMenuPainter tallBar(MenuLook::Classic, false, true, font, 30, {16, 16}, colours);
  const sMenuItemLook separator{"", true};
  // XP with the extra space: spacing 7; separator max((16 + 7) / 2, 19 / 2) = 11 of an item's 23.
  EXPECT_EQ(xp.Measure(separator).cx, 0);
  EXPECT_EQ(xp.Measure(separator).cy, 11);
  Canvas::CImage scratch(1, 1);
  Canvas::CDrawContext measure(&scratch);
  measure.SelectFont(font);
  const int textWidth = measure.GetTextExtent("Open").cx;
  EXPECT_EQ(xp.Measure({"Open"}), (Canvas::SIZE{textWidth + 16 + 8 + 7, 23}));
  // Classic: spacing 4; separator max(10, 9) = 10 of 20; width text + 2 x 16 + 1.
  EXPECT_EQ(classic.Measure(separator).cy, 10);
  EXPECT_EQ(classic.Measure({"Open"}), (Canvas::SIZE{textWidth + 33, 20}));
  // A tall menu bar: at least half of it, and the bar's height for an item.
  EXPECT_EQ(tallBar.Measure(separator).cy, 15);
  EXPECT_EQ(tallBar.Measure({"Open"}).cy, 30);

  const Canvas::RECT rect{0, 0, 200, 23};
  const Canvas::CImage icon = Resource::PictogramImage(Resource::Pictogram::Stop, 0xFF0000C0, 16);  // square 3..12
  {
    SCOPED_TRACE("XP, plain item with image");
    Canvas::CImage img(200, 23);
    sMenuItemLook item{"Open"};
    item.image = &icon;
    xp.Draw(img, rect, item);
    Canvas::CDrawContext dc(&img);
    EXPECT_EQ(dc.GetPixel(1, 1), colours.buttonFace);  // gutter 0..22
    EXPECT_EQ(dc.GetPixel(22, 1), colours.buttonFace);
    EXPECT_EQ(dc.GetPixel(23, 1), colours.window);
    EXPECT_EQ(dc.GetPixel(190, 1), colours.window);
    // The image centred in the gutter: (23 - 16) / 2 = 3 on both axes; its square at 3..12.
    EXPECT_EQ(dc.GetPixel(3 + 5, 3 + 5), Canvas::RGB(0, 0, 0xC0));
    EXPECT_EQ(dc.GetPixel(3 + 1, 3 + 1), colours.buttonFace);
    Canvas::CImage old(200, 23);
    xpOld.Draw(old, rect, item);
    EXPECT_EQ(Canvas::CDrawContext(&old).GetPixel(1, 1), LightenColor(colours.buttonFace, 0.25));
  }
  {
    SCOPED_TRACE("XP, selected, disabled image");
    Canvas::CImage img(200, 23);
    sMenuItemLook item{"Open"};
    item.image = &icon;
    item.selected = item.disabled = true;
    xp.Draw(img, rect, item);
    Canvas::CDrawContext dc(&img);
    EXPECT_EQ(dc.GetPixel(0, 0), colours.highlight);
    EXPECT_EQ(dc.GetPixel(199, 22), colours.highlight);
    EXPECT_EQ(dc.GetPixel(1, 1), LightenColor(colours.highlight, 0.25));
    EXPECT_EQ(dc.GetPixel(198, 21), LightenColor(colours.highlight, 0.25));
    // Grey copy: (3·0 + 6·0 + 0xC0) / 10 = 19.
    EXPECT_EQ(dc.GetPixel(8, 8), Canvas::RGB(19, 19, 19));
  }
  {
    SCOPED_TRACE("XP separator");
    Canvas::CImage img(200, 23);
    xp.Draw(img, rect, separator);
    Canvas::CDrawContext dc(&img);
    // Etched at y 11 from the gutter's right edge (23) + 7 = 30.
    EXPECT_EQ(dc.GetPixel(29, 11), colours.window);
    EXPECT_EQ(dc.GetPixel(30, 11), colours.buttonShadow);
    EXPECT_EQ(dc.GetPixel(30, 12), colours.buttonHighlight);
    EXPECT_EQ(dc.GetPixel(2, 11), colours.buttonFace);
  }
  {
    SCOPED_TRACE("classic, disabled, not selected: embossed text");
    const Canvas::RECT r{0, 0, 200, 20};
    Canvas::CImage img(200, 20);
    sMenuItemLook item{"Open\tCtrl+O"};
    item.disabled = true;
    classic.Draw(img, r, item);
    Canvas::CDrawContext dc(&img);
    int highlight = 0, grey = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 25; x < 200; ++x) {
        highlight += dc.GetPixel(x, y) == colours.buttonHighlight;
        grey += dc.GetPixel(x, y) == colours.grayText;
      }
    EXPECT_GT(highlight, 10);
    EXPECT_GT(grey, 10);
    EXPECT_EQ(dc.GetPixel(1, 1), colours.buttonFace);
  }
  {
    SCOPED_TRACE("classic, selected with image: highlight from 5 right of the image column, raised box");
    const Canvas::RECT r{0, 0, 200, 20};
    Canvas::CImage img(200, 20);
    sMenuItemLook item{"Open"};
    item.image = &icon;
    item.selected = true;
    classic.Draw(img, r, item);
    Canvas::CDrawContext dc(&img);
    EXPECT_EQ(dc.GetPixel(24, 0), colours.buttonFace);
    EXPECT_EQ(dc.GetPixel(25, 0), colours.highlight);
    EXPECT_EQ(dc.GetPixel(0, 0), colours.buttonHighlight);  // raised: light top-left
    EXPECT_EQ(dc.GetPixel(19, 19), colours.buttonShadow);
    // The image 2 inside the box: its square at 2 + 3 .. 2 + 12.
    EXPECT_EQ(dc.GetPixel(2 + 5, 2 + 5), Canvas::RGB(0, 0, 0xC0));
    Canvas::CImage plain(200, 20);
    classic.Draw(plain, r, sMenuItemLook{"Open", false, true});
    EXPECT_EQ(Canvas::CDrawContext(&plain).GetPixel(0, 0), colours.highlight);
  }
}

}  // namespace
