#pragma once
// CBitmaps: the family's toolbar bitmaps by key, in a small (16 x 15) and a large (24 x 24)
// size with their mask colours, turned into image lists for normal, hot and disabled buttons in
// day, dusk/dawn and night display. CEnBitmap is one such bitmap with its treatments.

#include <map>

#include "ImageProcessors.h"
#include "UlmetResource.h"

// The keys of the toolbar bitmap table (1-322, with gaps); 0 ends a key list.
enum RegisteredToolbarBitmaps : uint32_t {};

namespace ImageProcessing {

// The family library's processors: as the icon library's, but grey = (3 r + 6 g + b) / 10 and
// alpha 0 in every result pixel.
class ULMETRESOURCE_API CImageGrayer : public Vyk::ImageProcessing::CImageGrayer {
 public:
  CImageGrayer() : Vyk::ImageProcessing::CImageGrayer(Vyk::ImageProcessing::kWeightedGrey, Vyk::ImageProcessing::AlphaRule::Zero) {}
};
class ULMETRESOURCE_API CImageHigh : public Vyk::ImageProcessing::CImageHigh {
 public:
  explicit CImageHigh(float shift) : Vyk::ImageProcessing::CImageHigh(shift, Vyk::ImageProcessing::AlphaRule::Zero) {}
};
class ULMETRESOURCE_API CImageNight : public Vyk::ImageProcessing::CImageNight {
 public:
  CImageNight(float r, float g, float b) : Vyk::ImageProcessing::CImageNight(r, g, b, Vyk::ImageProcessing::AlphaRule::Zero) {}
};
class ULMETRESOURCE_API CImageDarker : public Vyk::ImageProcessing::CImageDarker {
 public:
  explicit CImageDarker(float factor) : Vyk::ImageProcessing::CImageDarker(factor, Vyk::ImageProcessing::AlphaRule::Zero) {}
};
using C32BitImageProcessor = Vyk::ImageProcessing::C32BitImageProcessor;

// A bitmap of the library with its treatments; each keeps pixels of `transparent` unchanged and
// returns false (bitmap unchanged) when there is no bitmap.
class ULMETRESOURCE_API CEnBitmap : public Vyk::ImageProcessing::CBitmap32 {
 public:
  explicit CEnBitmap(Vyk::Canvas::COLORREF background = 0xFFFFFF) : m_background(background) {}
  // Loads the library's bitmap; false (and no bitmap) when it has none.
  bool LoadBitmap(unsigned identifier);
  Vyk::Canvas::COLORREF GetBackgroundColor() const { return m_background; }
  // Grey, then three lightness shifts of 0.08.
  bool MakeDisabled(Vyk::Canvas::COLORREF transparent);
  // Two lightness shifts of 0.04.
  bool MakeHot(Vyk::Canvas::COLORREF transparent);
  // Night factors 0.5 for each channel.
  bool MakeNight(Vyk::Canvas::COLORREF transparent);
  // Every channel halved.
  bool MakeDuskDawn(Vyk::Canvas::COLORREF transparent);

 private:
  Vyk::Canvas::COLORREF m_background;
};

}  // namespace ImageProcessing

class ULMETRESOURCE_API CBitmaps {
 public:
  struct sBitmapIds {
    unsigned small = 0;  // 16 x 15
    unsigned large = 0;  // 24 x 24
    Vyk::Canvas::COLORREF mask = 0;
  };
  enum ImageListMode : int { Normal = 0, Hot = 1, Disabled = 2 };
  enum PaletteMode : int { Day = 0, Dusk = 1, Dawn = 2, Night = 3 };
  // The bitmap always added after the keys, with mask 0xC0C0C0.
  static constexpr unsigned kFinalBitmap = 11274;

  CBitmaps();
  CBitmaps(const CBitmaps&);
  CBitmaps& operator=(const CBitmaps&);
  ~CBitmaps();

  // A new image list owned by the caller (free it with FreeImageList): 24 x 24 when large, else
  // 16 x 15; one image per key of `keys` (ended by 0; null is an empty list), then bitmap 11274.
  // A key without a row adds nothing visible.
  Vyk::Resource::CImageList* CreateImageList(const RegisteredToolbarBitmaps* keys, bool large, ImageListMode mode = Normal,
                                             PaletteMode palette = Day) const;
  static void FreeImageList(Vyk::Resource::CImageList* list);

  const std::map<RegisteredToolbarBitmaps, sBitmapIds>& Table() const { return m_map; }

 private:
  std::map<RegisteredToolbarBitmaps, sBitmapIds> m_map;
};

// The library's standard 16-pixel image list: the strip 10500, then the bitmaps 10100, 10502,
// 10501, 10503, 10507, 10510, 10511, 10200, 10202 and 11922, all masked with white.
class ULMETRESOURCE_API CUlmetImageList : public Vyk::Resource::CImageList {
 public:
  CUlmetImageList();
  ~CUlmetImageList() override;
};
