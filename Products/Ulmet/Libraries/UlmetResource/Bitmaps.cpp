/*
 * Builds toolbar image lists from a table that gives each key a small bitmap, a large bitmap and a
 * mask colour. CBitmaps copies the table into its map at construction; CreateImageList then loads
 * the bitmap of each key, recolours it for the palette, then for the button state, and adds it
 * under its mask. The recolouring goes through one helper that runs a chain of processors over the
 * pixels. A separate class loads a fixed set of standard images.
 */
#include "Bitmaps.h"

#include <memory>

#include "UlmetArt.h"

namespace {

// The toolbar bitmap table: key, small bitmap (16 x 15), large bitmap (24 x 24), mask colour
// (0x00BBGGRR); ended by key 0. Keys the table does not hold give no image.
struct sToolbarBitmapRow {
  uint32_t key, small, large, mask;
};
// The constructor stops at the row with key 0, so new rows go above it.
constexpr sToolbarBitmapRow kToolbarBitmaps[] = {
    {1, 11224, 11325, 0xC0C0C0},
    {2, 11225, 11276, 0xC0C0C0},
    {3, 11226, 11277, 0xC0C0C0},
    {0, 0, 0, 0},
};

}  // namespace

namespace ImageProcessing {

using Vyk::Canvas::COLORREF;

bool CEnBitmap::LoadBitmap(unsigned identifier) {
  Vyk::ImageProcessing::CBitmap32 loaded = Ulmet::Art::LoadBitmap(identifier);
  const int w = loaded.Width(), h = loaded.Height();
  Assign(w, h, std::vector<Vyk::ImageProcessing::RGBA>(loaded.Pixels(), loaded.Pixels() + static_cast<std::size_t>(w) * h));
  return !IsNull();
}

namespace {
// Sets the same transparent colour on each processor before any pixel is processed, and hands them
// on in the order given.
bool Run(Vyk::ImageProcessing::CBitmap32& bitmap, std::initializer_list<C32BitImageProcessor*> processors, COLORREF transparent) {
  std::vector<const C32BitImageProcessor*> list;
  for (C32BitImageProcessor* p : processors) {
    p->SetTransparentColor(transparent);
    list.push_back(p);
  }
  return Vyk::ImageProcessing::ProcessImage(bitmap, list);
}
}  // namespace

bool CEnBitmap::MakeDisabled(COLORREF transparent) {
  CImageGrayer grey;
  CImageHigh a(0.08f), b(0.08f), c(0.08f);
  return Run(*this, {&grey, &a, &b, &c}, transparent);
}

bool CEnBitmap::MakeHot(COLORREF transparent) {
  CImageHigh a(0.04f), b(0.04f);
  return Run(*this, {&a, &b}, transparent);
}

bool CEnBitmap::MakeNight(COLORREF transparent) {
  CImageNight night(0.5f, 0.5f, 0.5f);
  return Run(*this, {&night}, transparent);
}

bool CEnBitmap::MakeDuskDawn(COLORREF transparent) {
  CImageDarker darker(0.5f);
  return Run(*this, {&darker}, transparent);
}

}  // namespace ImageProcessing

CBitmaps::CBitmaps() {
  for (const sToolbarBitmapRow& row : kToolbarBitmaps) {
    if (row.key == 0) break;
    m_map[static_cast<RegisteredToolbarBitmaps>(row.key)] = {row.small, row.large, row.mask};
  }
}
CBitmaps::CBitmaps(const CBitmaps&) = default;
CBitmaps& CBitmaps::operator=(const CBitmaps&) = default;
CBitmaps::~CBitmaps() = default;

Vyk::Resource::CImageList* CBitmaps::CreateImageList(const RegisteredToolbarBitmaps* keys, bool large, ImageListMode mode,
                                                     PaletteMode palette) const {
  auto list = large ? std::make_unique<Vyk::Resource::CImageList>(24, 24, 10, 10)
                    : std::make_unique<Vyk::Resource::CImageList>(16, 15, 10, 10);
  for (const RegisteredToolbarBitmaps* key = keys; key && *key != 0; ++key) {
    const auto it = m_map.find(*key);
    const sBitmapIds row = it == m_map.end() ? sBitmapIds{} : it->second;
    ImageProcessing::CEnBitmap bitmap(0xFFFFFF);
    // A skipped key leaves no gap, so later images move down one index: with keys A, B, C and no
    // bitmap for B, C is image 1, not 2.
    if (!bitmap.LoadBitmap(large ? row.large : row.small)) continue;  // nothing to add
    // The palette goes first, so Hot and Disabled work on colours already dimmed. Pixels of the
    // mask colour pass both steps unchanged, which keeps row.mask valid for Add.
    if (palette == Dusk || palette == Dawn) bitmap.MakeDuskDawn(row.mask);
    else if (palette == Night) bitmap.MakeNight(row.mask);
    if (mode == Hot) bitmap.MakeHot(row.mask);
    else if (mode == Disabled) bitmap.MakeDisabled(row.mask);
    list->Add(bitmap, row.mask);
  }
  // Added last and without palette or mode treatment; CToolbarCustomizer::DoModal uses the last
  // image of its list for the separator.
  ImageProcessing::CEnBitmap final(0xFFFFFF);
  if (final.LoadBitmap(kFinalBitmap)) list->Add(final, 0xC0C0C0);
  return list.release();
}

void CBitmaps::FreeImageList(Vyk::Resource::CImageList* list) { delete list; }

CUlmetImageList::CUlmetImageList() : Vyk::Resource::CImageList(16, 16, 0, 1) {
  // Image indices follow this order, so inserting an identifier in the middle would shift the
  // images after it.
  for (unsigned id : {10500u, 10100u, 10502u, 10501u, 10503u, 10507u, 10510u, 10511u, 10200u, 10202u, 11922u}) {
    const Vyk::ImageProcessing::CBitmap32 bitmap = Ulmet::Art::LoadBitmap(id);
    Add(bitmap, 0xFFFFFF);
  }
}

CUlmetImageList::~CUlmetImageList() { RemoveAll(); }
