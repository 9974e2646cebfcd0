#pragma once
// Image processors: recolouring of 32-bit bitmaps for hot, disabled, dusk/dawn and night display.
// One implementation serves the icon library, the family resource library and the toolbars; what
// differs between them (the weights of the grey, whether alpha is kept or written as 0) is a
// parameter of the processor.
//
// Every processor may have a transparent colour: a pixel whose red, green and blue equal it is
// copied unchanged, so the mask colour of an image list survives every treatment exactly.

#include <memory>
#include <vector>

#include "ImageTypes.h"

namespace Vyk::ImageProcessing {

// How a processor writes alpha: kept from the source pixel, or 0 in every result pixel.
enum class AlphaRule { Keep, Zero };

// grey = (red·Red + green·Green + blue·Blue) / Divisor, in integer arithmetic.
struct GreyWeights {
  int red, green, blue, divisor;
};
// The icon library's grey: a quarter of the sum (255s give 191).
inline constexpr GreyWeights kQuarterSumGrey{1, 1, 1, 4};
// The luminance-like grey of the toolbars and the family library: (3 r + 6 g + b) / 10.
inline constexpr GreyWeights kWeightedGrey{3, 6, 1, 10};

class VYKRESOURCE_API C32BitImageProcessor {
 public:
  explicit C32BitImageProcessor(AlphaRule alpha = AlphaRule::Keep) : m_alpha(alpha) {}
  virtual ~C32BitImageProcessor();
  // The size of the result for a source of that size; every processor here keeps the size.
  virtual Canvas::SIZE GetOutputSize(Canvas::SIZE source) const { return source; }
  // Writes the result of `source` (width x height) into `destination` (outWidth x outHeight).
  // The base copies the pixels. False when the sizes do not fit.
  virtual bool Process(const RGBA* source, int width, int height, RGBA* destination, int outWidth, int outHeight) const;

  void SetTransparentColor(Canvas::COLORREF colour);
  void ClearTransparentColor() { m_transparent = false; }
  bool HasTransparentColor() const { return m_transparent; }

 protected:
  bool IsTransparent(const RGBA& pixel) const {
    return m_transparent && pixel.red == m_red && pixel.green == m_green && pixel.blue == m_blue;
  }
  // Runs `f` (RGBA -> RGBA, colours only) over every pixel that is not transparent, applying the
  // alpha rule; transparent pixels are copied unchanged.
  template <class F>
  bool ForEachPixel(const RGBA* source, int width, int height, RGBA* destination, int outWidth, int outHeight, F f) const;
  AlphaRule m_alpha;

 private:
  bool m_transparent = false;
  uint8_t m_red = 0, m_green = 0, m_blue = 0;
};

class VYKRESOURCE_API CImageGrayer : public C32BitImageProcessor {
 public:
  explicit CImageGrayer(GreyWeights weights = kQuarterSumGrey, AlphaRule alpha = AlphaRule::Keep)
      : C32BitImageProcessor(alpha), m_weights(weights) {}
  bool Process(const RGBA* source, int width, int height, RGBA* destination, int outWidth, int outHeight) const override;
  uint8_t Grey(const RGBA& pixel) const;

 private:
  GreyWeights m_weights;
};

// Lightness shift in the hue-saturation-lightness model.
class VYKRESOURCE_API CImageHigh : public C32BitImageProcessor {
 public:
  explicit CImageHigh(float shift, AlphaRule alpha = AlphaRule::Keep) : C32BitImageProcessor(alpha), m_shift(shift) {}
  bool Process(const RGBA* source, int width, int height, RGBA* destination, int outWidth, int outHeight) const override;
  RGBA Shift(const RGBA& pixel) const;

 private:
  float m_shift;
};

// Night: near-black turns red, near-white dark red, everything else scaled per channel.
class VYKRESOURCE_API CImageNight : public C32BitImageProcessor {
 public:
  CImageNight(float red, float green, float blue, AlphaRule alpha = AlphaRule::Keep)
      : C32BitImageProcessor(alpha), m_red(red), m_green(green), m_blue(blue) {}
  bool Process(const RGBA* source, int width, int height, RGBA* destination, int outWidth, int outHeight) const override;

 private:
  float m_red, m_green, m_blue;
};

class VYKRESOURCE_API CImageDarker : public C32BitImageProcessor {
 public:
  explicit CImageDarker(float factor, AlphaRule alpha = AlphaRule::Keep) : C32BitImageProcessor(alpha), m_factor(factor) {}
  bool Process(const RGBA* source, int width, int height, RGBA* destination, int outWidth, int outHeight) const override;

 private:
  float m_factor;
};

// The colour model of CImageHigh: hue in degrees, saturation and lightness 0-1.
struct HSL {
  double hue = 0, saturation = 0, lightness = 0;
};
VYKRESOURCE_API HSL ToHSL(uint8_t red, uint8_t green, uint8_t blue);
VYKRESOURCE_API void ToRGB(const HSL& hsl, uint8_t& red, uint8_t& green, uint8_t& blue);

// Runs the processors over the bitmap in turn, each on the previous one's result; the result
// replaces the bitmap. False (bitmap unchanged) for a null bitmap or when a processor fails; an
// empty list is true without change.
VYKRESOURCE_API bool ProcessImage(CBitmap32& bitmap, const C32BitImageProcessor& processor);
VYKRESOURCE_API bool ProcessImage(CBitmap32& bitmap, const std::vector<const C32BitImageProcessor*>& processors);

// The icon library's treatments. `transparent` is a 0x00BBGGRR colour whose pixels stay unchanged.
class VYKRESOURCE_API CVykImageUtils {
 public:
  static constexpr Canvas::COLORREF m_crBkgnd = 0xFFFFFF;
  // Two lightness shifts of 0.04 (both are the same transform).
  static bool MakeHot(CBitmap32& bitmap, Canvas::COLORREF transparent);
  static bool MakeNotActive(CBitmap32& bitmap, Canvas::COLORREF transparent);
  // Grey (a quarter of the sum), then three lightness shifts of 0.08.
  static bool MakeDisabled(CBitmap32& bitmap, Canvas::COLORREF transparent);
  // Every channel halved.
  static bool MakeDuskDawn(CBitmap32& bitmap, Canvas::COLORREF transparent);
  // Night factors 0.33 for each channel.
  static bool MakeNight(CBitmap32& bitmap, Canvas::COLORREF transparent);
  // Grey without a transparent colour.
  static bool GrayImage(CBitmap32& bitmap);
  // Palette modes 1 and 2 (dusk, dawn) and 3 (night) with `transparent` kept; day leaves the
  // bitmap unchanged.
  static bool DimImage(CBitmap32& bitmap, int paletteMode, Canvas::COLORREF transparent);
  // The destination becomes a copy of the source with each image dimmed for the palette mode, its
  // mask colour kept (the images' background stays transparent).
  static bool DimImageList(const Vyk::Resource::CImageList& source, Vyk::Resource::CImageList& destination, int paletteMode);
  // The icon dimmed for the palette mode: its opaque pixels treated as an image on a mask, its
  // transparent pixels kept transparent.
  static bool DimIcon(Vyk::Resource::CIcon& icon, int paletteMode);
  // The destination becomes a copy of the source.
  static bool CloneImage(const CBitmap32& source, CBitmap32& destination);
  // `colour` 0 clears every byte, white (0xFFFFFF or all bits set) sets every byte to 255, any
  // other colour is written opaque to every pixel. False without pixels.
  static bool Fill(RGBA* pixels, int width, int height, Canvas::COLORREF colour);
};

}  // namespace Vyk::ImageProcessing

namespace Vyk::ToolbarSupport {

// The toolbars' processors: the weighted grey and the lightness shift, alpha kept, skipping
// pixels of an optional colour key.
class VYKRESOURCE_API CImageGrayer : public ImageProcessing::CImageGrayer {
 public:
  CImageGrayer() : ImageProcessing::CImageGrayer(ImageProcessing::kWeightedGrey, ImageProcessing::AlphaRule::Keep) {}
};
class VYKRESOURCE_API CImageHigh : public ImageProcessing::CImageHigh {
 public:
  explicit CImageHigh(float shift) : ImageProcessing::CImageHigh(shift, ImageProcessing::AlphaRule::Keep) {}
};
using C32BitImageProcessor = ImageProcessing::C32BitImageProcessor;

}  // namespace Vyk::ToolbarSupport
