// The library's bitmaps, icons and cursors, each a pictogram (or a strip of them) drawn on the
// canvas. Bitmaps are drawn on the colour they are masked with where they are used.
#include "UlmetArt.h"

#include <algorithm>
#include <vector>

#include "Pictograms.h"

namespace Ulmet::Art {

using Vyk::Resource::Pictogram;
using P = Pictogram;

namespace {

constexpr Vyk::Canvas::COLORREF kGrey = 0xC0C0C0, kWhite = 0xFFFFFF, kDarkGrey = 0x868686;

struct sBitmapArt {
  unsigned id;
  int width, height;
  Vyk::Canvas::COLORREF background;
  uint32_t colour;  // 0xRRGGBB
  std::vector<Pictogram> frames;  // one per image of a strip, side by side
};

const std::vector<sBitmapArt>& Bitmaps() {
  static const std::vector<sBitmapArt> bitmaps = {
      // The toolbar bitmaps of the table: small 16 x 15, large 24 x 24, on the row's mask colour.
      {11224, 16, 15, kGrey, 0x1F4E9A, {P::OpenFolder}},
      {11225, 16, 15, kGrey, 0x2E8B57, {P::Sheet}},
      {11226, 16, 15, kGrey, 0xC0392B, {P::Cross}},
      {11325, 24, 24, kGrey, 0x1F4E9A, {P::OpenFolder}},
      {11276, 24, 24, kGrey, 0x2E8B57, {P::Sheet}},
      {11277, 24, 24, kGrey, 0xC0392B, {P::Cross}},
      // Closes every toolbar image list: the customise-toolbar separator image.
      {11274, 16, 15, kGrey, 0x404040, {P::Gear}},
      // The standard image list: a strip of four 16-pixel images, then single images.
      {10500, 64, 16, kWhite, 0x1F4E9A, {P::Sheet, P::OpenFolder, P::Gear, P::List}},
      {10100, 16, 16, kWhite, 0x2E8B57, {P::Logo}},
      {10502, 16, 16, kWhite, 0x8E44AD, {P::Layers}},
      {10501, 16, 16, kWhite, 0xD35400, {P::Flag}},
      {10503, 16, 15, kWhite, 0x16A085, {P::Check}},
      {10507, 16, 16, kWhite, 0xC0392B, {P::Stop}},
      {10510, 16, 16, kWhite, 0x2C3E50, {P::Play}},
      {10511, 16, 16, kWhite, 0xB7950B, {P::Sun}},
      {10200, 16, 16, kWhite, 0x0E6655, {P::Grid}},
      {10202, 16, 16, kWhite, 0x7F8C8D, {P::Points}},
      {11922, 16, 16, kWhite, 0x1F4E9A, {P::Crosshair}},
      // Bitmaps read one at a time into image lists of their own size.
      {10101, 32, 32, kDarkGrey, 0x1F4E9A, {P::Logo}},
      {10110, 32, 32, kDarkGrey, 0x2E8B57, {P::Sheet}},
      {10151, 32, 32, kDarkGrey, 0xD35400, {P::Marker}},
      {10153, 32, 32, kDarkGrey, 0x8E44AD, {P::Layers}},
      {10155, 32, 32, kDarkGrey, 0x16A085, {P::Grid}},
      {11101, 32, 32, kDarkGrey, 0x2C3E50, {P::Gear}},
      {11103, 32, 32, kDarkGrey, 0xC0392B, {P::Flag}},
      {11105, 32, 32, kDarkGrey, 0xB7950B, {P::Sun}},
      {11811, 32, 32, kDarkGrey, 0x0E6655, {P::Cube}},
      {10201, 16, 15, kWhite, 0x1F4E9A, {P::List}},
      {11813, 16, 15, kWhite, 0x2E8B57, {P::Play}},
      {11100, 16, 16, kWhite, 0x1F4E9A, {P::Logo}},
      {11814, 32, 32, kWhite, 0x8E44AD, {P::Export}},
      {10102, 16, 16, kDarkGrey, 0x2E8B57, {P::Points}},
  };
  return bitmaps;
}

struct sIconArt {
  unsigned id;
  uint32_t colour;
  Pictogram pictogram;
};

// The icon groups (11103-11220).
constexpr sIconArt kIcons[] = {
    {11103, 0x1F4E9A, P::Logo},   {11104, 0x2E8B57, P::Check}, {11105, 0xC0392B, P::Cross},
    {11106, 0xD35400, P::Marker}, {11107, 0x8E44AD, P::Sheet}, {11220, 0x2C3E50, P::Gear},
};

struct sCursorArt {
  unsigned id;
  Pictogram pictogram;
  Vyk::Canvas::POINT hotSpot;  // in the 32 x 32 image
};

// The cursor groups: 11904-11921 and 11923 (11922 is a bitmap).
constexpr sCursorArt kCursors[] = {
    {11904, P::Arrow, {2, 2}},        {11905, P::Hand, {16, 16}},       {11906, P::Crosshair, {16, 16}},
    {11907, P::ZoomIn, {13, 13}},     {11908, P::ZoomOut, {13, 13}},    {11909, P::Pan, {16, 16}},
    {11910, P::PanH, {16, 16}},       {11911, P::PanV, {16, 16}},       {11912, P::Pencil, {3, 28}},
    {11913, P::Rotate, {16, 16}},     {11914, P::Resize, {16, 16}},     {11915, P::Polygon, {16, 16}},
    {11916, P::PolygonPlus, {16, 16}}, {11917, P::PolygonMinus, {16, 16}}, {11918, P::Ruler, {2, 22}},
    {11919, P::RangeBearing, {4, 28}}, {11920, P::Marker, {16, 30}},    {11921, P::DashedBox, {16, 16}},
    {11923, P::Cross, {16, 16}},
};

}  // namespace

Vyk::ImageProcessing::CBitmap32 LoadBitmap(unsigned identifier) {
  const auto& bitmaps = Bitmaps();
  const auto it = std::find_if(bitmaps.begin(), bitmaps.end(), [identifier](const sBitmapArt& b) { return b.id == identifier; });
  if (it == bitmaps.end()) return {};
  const int frames = static_cast<int>(it->frames.size());
  const int frameWidth = it->width / std::max(frames, 1);
  Vyk::ImageProcessing::CBitmap32 bitmap(it->width, it->height);
  int i = 0;
  for (Pictogram p : it->frames) {
    const auto frame = Vyk::Resource::PictogramBitmap(p, 0xFF000000u | it->colour, {frameWidth, it->height}, it->background);
    for (int y = 0; y < it->height; ++y)
      for (int x = 0; x < frameWidth; ++x) bitmap.At(i * frameWidth + x, y) = frame.At(x, y);
    ++i;
  }
  return bitmap;
}

Vyk::Canvas::CImage LoadIcon(unsigned identifier, int size) {
  for (const sIconArt& icon : kIcons)
    if (icon.id == identifier) return Vyk::Resource::PictogramImage(icon.pictogram, 0xFF000000u | icon.colour, size);
  return {};
}

TVRS_Cursor LoadCursor(unsigned identifier) {
  for (const sCursorArt& cursor : kCursors) {
    if (cursor.id != identifier) continue;
    TVRS_Cursor result;
    result.image = Vyk::Canvas::CImage(32, 32);
    // Black with a white outline one pixel out, as cursors are drawn to show on any background.
    Vyk::Canvas::CImage outline = Vyk::Resource::PictogramImage(cursor.pictogram, 0xFFFFFFFF, 30);
    for (int dy = 0; dy <= 2; ++dy)
      for (int dx = 0; dx <= 2; ++dx)
        for (int y = 0; y < 30; ++y)
          for (int x = 0; x < 30; ++x)
            if (outline.GetPixel(x, y)) result.image.SetPixel(x + dx, y + dy, 0xFFFFFFFF);
    const Vyk::Canvas::CImage body = Vyk::Resource::PictogramImage(cursor.pictogram, 0xFF000000, 30);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 30; ++x)
        if (body.GetPixel(x, y)) result.image.SetPixel(x + 1, y + 1, 0xFF000000);
    result.hotSpot = cursor.hotSpot;
    return result;
  }
  return {};
}

}  // namespace Ulmet::Art
