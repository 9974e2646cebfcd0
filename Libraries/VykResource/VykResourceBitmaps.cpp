/*
 * Turns icon keys into drawn icons and into image lists for buttons. A key is looked up in a map
 * built from the art table, the number found there leads to the art, and its pictogram is drawn at
 * the wanted pixel size. CreateImageList does this for each key on a mask-coloured square and then
 * applies the palette and button treatments. The shared menu-bar height affects automatic sizes at
 * the moment they are asked for, not icons already made.
 */
#include "VykResourceBitmaps.h"

#include <atomic>

#include "IconArt.h"
#include "ImageProcessors.h"

using namespace Vyk;
using Vyk::ImageProcessing::CBitmap32;
using Vyk::ImageProcessing::CVykImageUtils;

namespace {

std::map<RegisteredIcons, unsigned> BuildIconMap() {
  std::map<RegisteredIcons, unsigned> map;
  // emplace keeps the first entry when a key occurs twice in the table.
  for (const Resource::sIconArt& art : Resource::IconArt()) map.emplace(art.key, art.resource);
  return map;
}

std::atomic<int> g_menuBarHeight{19};

}  // namespace

const std::map<RegisteredIcons, unsigned> CVykResourceBitmaps::m_mIcons = BuildIconMap();

int CVykResourceBitmaps::GetSize(ButtonSize size) {
  switch (size) {
    case Size16: return 16;
    case Size24: return 24;
    case Size32: return 32;
    case Size48: return 48;
    case Size64: return 64;
    default: return GetAutomaticSize();
  }
}

int CVykResourceBitmaps::GetAutomaticSize() {
  // Read once, so a height set by another thread meanwhile cannot mix two values in the tests
  // below.
  const int m = GetMenuBarHeight();
  if (m < 20) return 16;
  if (m <= 27) return 24;
  if (m < 40) return 32;
  if (m < 52) return 48;
  return 64;
}

CVykResourceBitmaps::ButtonSize CVykResourceBitmaps::GetButtonSize(int pixels) {
  // Same limits as GetAutomaticSize; each size it returns maps back to its own button size (24 is
  // within 27, 48 is below 52).
  if (pixels < 20) return Size16;
  if (pixels <= 27) return Size24;
  if (pixels < 40) return Size32;
  if (pixels < 52) return Size48;
  return Size64;
}

void CVykResourceBitmaps::SetMenuBarHeight(int pixels) { g_menuBarHeight = pixels; }
int CVykResourceBitmaps::GetMenuBarHeight() { return g_menuBarHeight; }

bool CVykResourceBitmaps::GetIcon(Resource::CIcon& icon, RegisteredIcons key, ButtonSize size) {
  // Emptied first, so a failed lookup does not leave an earlier picture in the icon.
  icon.image = Canvas::CImage();
  const auto it = m_mIcons.find(key);
  if (it == m_mIcons.end()) return false;
  const Resource::sIconArt* art = Resource::FindIconArt(it->second);
  if (!art) return false;
  const int pixels = GetSize(size);
  icon.image = Resource::PictogramImage(art->pictogram, 0xFF000000u | art->colour, pixels);
  return true;
}

bool CVykResourceBitmaps::GetIcon(Resource::CIcon& icon, RegisteredIcons key) { return GetIcon(icon, key, SizeAutomatic); }

void CVykResourceBitmaps::DeleteIcon(Resource::CIcon& icon) { icon.image = Canvas::CImage(); }

Resource::CImageList* CVykResourceBitmaps::CreateImageList(const std::vector<RegisteredIcons>& keys, ButtonSize buttonSize,
                                                           ImageListMode mode, PaletteMode palette,
                                                           std::optional<Canvas::COLORREF> maskColour) {
  const int size = GetSize(buttonSize);
  auto list = std::make_unique<Resource::CImageList>(size, size, 10, 10);
  const Canvas::COLORREF mask = maskColour.value_or(0xFF00FF) & 0xFFFFFF;
  for (RegisteredIcons key : keys) {
    CBitmap32 bitmap(size, size);
    CVykImageUtils::Fill(bitmap.Pixels(), size, size, mask);
    Resource::CIcon icon;
    // Uses the button size of the pixels already chosen, so the icon fits the cell even if the
    // menu-bar height changes meanwhile. A key without an icon leaves the blank square.
    if (GetIcon(icon, key, static_cast<ButtonSize>(GetButtonSize(size)))) Resource::DrawIconOnBitmap(bitmap, icon.image);
    DeleteIcon(icon);
    // The palette treatment comes before hot or disabled, which then work on the dimmed colours.
    if (palette == Dusk || palette == Dawn) CVykImageUtils::MakeDuskDawn(bitmap, mask);
    else if (palette == Night) CVykImageUtils::MakeNight(bitmap, mask);
    if (mode == Hot) CVykImageUtils::MakeHot(bitmap, mask);
    else if (mode == Disabled) CVykImageUtils::MakeDisabled(bitmap, mask);
    // The bitmap has exactly the list's size, so Add appends one image and list index equals key
    // index.
    list->Add(bitmap, mask);
  }
  return list.release();
}

void CVykResourceBitmaps::FreeImageList(Resource::CImageList* list) {
  if (!list) return;
  list->RemoveAll();
  delete list;
}
