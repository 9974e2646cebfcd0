/*
 * Recolours 32-bit bitmaps by running one or more processors over their pixels. The keyed
 * treatments build their processors on the stack, Run gives them one shared transparent colour,
 * and ProcessImage passes the pixels through them in turn, replacing the bitmap only after the
 * last has succeeded. A recolouring processor supplies just a per-pixel function, while
 * ForEachPixel handles size checks, transparent pixels and the alpha rule. Lightness shifts go to
 * HSL and back, and the list and icon dimming wrap the same bitmap path.
 */
#include "ImageProcessors.h"

#include <algorithm>
#include <cstring>

namespace Vyk::ImageProcessing {

C32BitImageProcessor::~C32BitImageProcessor() = default;

// Any value switches the key on, including 0, which makes black transparent. Alpha takes no part
// in the comparison.
void C32BitImageProcessor::SetTransparentColor(Canvas::COLORREF colour) {
  m_transparent = true;
  m_red = Canvas::GetRValue(colour);
  m_green = Canvas::GetGValue(colour);
  m_blue = Canvas::GetBValue(colour);
}

// The template body lives here, so a processor that uses it has to be implemented in this file.
template <class F>
bool C32BitImageProcessor::ForEachPixel(const RGBA* source, int width, int height, RGBA* destination, int outWidth,
                                        int outHeight, F f) const {
  // The destination may be larger than the source; pixels beyond the source's width and height are
  // not written.
  if (!source || !destination || width <= 0 || height <= 0 || outWidth < width || outHeight < height) return false;
  for (int y = 0; y < height; ++y) {
    // Source and destination rows have different strides, and widening before the multiplication
    // keeps large offsets from overflowing int.
    const RGBA* in = source + static_cast<std::ptrdiff_t>(y) * width;
    RGBA* out = destination + static_cast<std::ptrdiff_t>(y) * outWidth;
    for (int x = 0; x < width; ++x) {
      // Tested before the alpha rule, so a transparent pixel keeps its alpha even under
      // AlphaRule::Zero.
      if (IsTransparent(in[x])) {
        out[x] = in[x];
        continue;
      }
      RGBA result = f(in[x]);
      if (m_alpha == AlphaRule::Zero) result.alpha = 0;
      out[x] = result;
    }
  }
  return true;
}

bool C32BitImageProcessor::Process(const RGBA* source, int width, int height, RGBA* destination, int outWidth,
                                   int outHeight) const {
  if (!source || !destination || width <= 0 || height <= 0 || outWidth < width || outHeight < height) return false;
  for (int y = 0; y < height; ++y)
    std::memcpy(destination + static_cast<std::ptrdiff_t>(y) * outWidth, source + static_cast<std::ptrdiff_t>(y) * width,
                static_cast<std::size_t>(width) * sizeof(RGBA));
  return true;
}

// Integer division drops the remainder: with weights 1, 1, 1 and divisor 4, (200, 100, 40) gives
// 340 / 4 = 85. A divisor below 1 counts as 1, which avoids dividing by zero.
uint8_t CImageGrayer::Grey(const RGBA& p) const {
  const int sum = m_weights.red * p.red + m_weights.green * p.green + m_weights.blue * p.blue;
  return static_cast<uint8_t>(std::clamp(sum / std::max(m_weights.divisor, 1), 0, 255));
}

bool CImageGrayer::Process(const RGBA* source, int width, int height, RGBA* destination, int outWidth,
                           int outHeight) const {
  return ForEachPixel(source, width, height, destination, outWidth, outHeight, [this](const RGBA& p) {
    const uint8_t g = Grey(p);
    return RGBA{g, g, g, p.alpha};
  });
}

HSL ToHSL(uint8_t red, uint8_t green, uint8_t blue) {
  const int mx = std::max({red, green, blue});
  const int mn = std::min({red, green, blue});
  HSL hsl;
  // 510 is twice 255, so this is the mean of the largest and smallest channel on a 0-1 scale.
  hsl.lightness = (mx + mn) / 510.0;
  // Greys leave with hue and saturation 0; going on would divide by a zero d.
  if (mx == mn) return hsl;
  const double d = mx - mn;
  hsl.saturation = hsl.lightness <= 0.5 ? d / (mx + mn) : d / (510.0 - mx - mn);
  const double rc = (mx - red) / d, gc = (mx - green) / d, bc = (mx - blue) / d;
  // The last test that matches wins, as in the model this follows.
  if (red == mx) hsl.hue = 60.0 * (bc - gc + 6.0);
  // Ties matter: yellow (255, 255, 0) gets 420 from the red test, then 60 from this one, and 60
  // stands.
  if (green == mx) hsl.hue = 60.0 * (2.0 + rc - bc);
  if (blue == mx) hsl.hue = 60.0 * (4.0 + gc - rc);
  if (hsl.hue > 360.0) hsl.hue -= 360.0;
  return hsl;
}

namespace {
// Callers pass a hue of 0-360 shifted by at most 120 either way, so one turn of correction is
// enough.
double HueValue(double m1, double m2, double hue) {
  if (hue < 0) hue += 360.0;
  else if (hue >= 360.0) hue -= 360.0;
  if (hue < 60.0) return m1 + (m2 - m1) * hue / 60.0;
  if (hue < 180.0) return m2;
  if (hue < 240.0) return m1 + (m2 - m1) * (240.0 - hue) / 60.0;
  return m1;
}
// The fraction is cut off, not rounded, so repeated conversions can lose a level each time.
uint8_t Channel(double value) { return static_cast<uint8_t>(std::clamp(value * 255.0, 0.0, 255.0)); }
}  // namespace

void ToRGB(const HSL& hsl, uint8_t& red, uint8_t& green, uint8_t& blue) {
  const double l = hsl.lightness, s = hsl.saturation;
  if (s == 0) {
    red = green = blue = Channel(l);
    return;
  }
  // m2 is the highest channel value and m1 the lowest, mirrored around the lightness. Pure red
  // (lightness 0.5, saturation 1) gives m2 = 1 and m1 = 0.
  const double m2 = l <= 0.5 ? l * (1.0 + s) : l + s - l * s;
  const double m1 = 2.0 * l - m2;
  red = Channel(HueValue(m1, m2, hsl.hue + 120.0));
  green = Channel(HueValue(m1, m2, hsl.hue));
  blue = Channel(HueValue(m1, m2, hsl.hue - 120.0));
}

// Only lightness moves, and it stops at 0 or 1. For grey 100, a shift of 0.04 gives 0.392 + 0.04 =
// 0.432, which comes back as 110.
RGBA CImageHigh::Shift(const RGBA& p) const {
  HSL hsl = ToHSL(p.red, p.green, p.blue);
  if (m_shift > 0 && hsl.lightness < 1.0) hsl.lightness = std::min(1.0, hsl.lightness + m_shift);
  else if (m_shift < 0 && hsl.lightness > 0.0) hsl.lightness = std::max(0.0, hsl.lightness + m_shift);
  RGBA out = p;
  ToRGB(hsl, out.red, out.green, out.blue);
  return out;
}

bool CImageHigh::Process(const RGBA* source, int width, int height, RGBA* destination, int outWidth,
                         int outHeight) const {
  return ForEachPixel(source, width, height, destination, outWidth, outHeight, [this](const RGBA& p) { return Shift(p); });
}

namespace {
uint8_t Scaled(uint8_t c, float factor) { return static_cast<uint8_t>(std::clamp(static_cast<int>(c * factor), 0, 255)); }
}  // namespace

bool CImageNight::Process(const RGBA* source, int width, int height, RGBA* destination, int outWidth,
                          int outHeight) const {
  return ForEachPixel(source, width, height, destination, outWidth, outHeight, [this](const RGBA& p) {
    // RGBA is filled in the order blue, green, red, alpha, so black becomes full red. These two
    // special cases write alpha 0 whatever the alpha rule says.
    if (p.red < 10 && p.green < 10 && p.blue < 10) return RGBA{0, 0, static_cast<uint8_t>(255 - p.red), 0};
    if (p.red > 253 && p.green > 253 && p.blue > 253) return RGBA{0, 0, 128, 0};
    return RGBA{Scaled(p.blue, m_blue), Scaled(p.green, m_green), Scaled(p.red, m_red), p.alpha};
  });
}

bool CImageDarker::Process(const RGBA* source, int width, int height, RGBA* destination, int outWidth,
                           int outHeight) const {
  return ForEachPixel(source, width, height, destination, outWidth, outHeight, [this](const RGBA& p) {
    return RGBA{Scaled(p.blue, m_factor), Scaled(p.green, m_factor), Scaled(p.red, m_factor), p.alpha};
  });
}

bool ProcessImage(CBitmap32& bitmap, const C32BitImageProcessor& processor) {
  return ProcessImage(bitmap, std::vector<const C32BitImageProcessor*>{&processor});
}

// Works on copies, so a failure at any stage leaves the bitmap as it was.
bool ProcessImage(CBitmap32& bitmap, const std::vector<const C32BitImageProcessor*>& processors) {
  if (bitmap.IsNull()) return false;
  if (processors.empty()) return true;
  // The output is as large as the largest size any processor asks for.
  Canvas::SIZE out{bitmap.Width(), bitmap.Height()};
  for (const C32BitImageProcessor* p : processors) {
    if (!p) return false;
    // Each processor is asked about the original bitmap's size, not the size left by the one
    // before it.
    const Canvas::SIZE s = p->GetOutputSize({bitmap.Width(), bitmap.Height()});
    out.cx = std::max(out.cx, s.cx);
    out.cy = std::max(out.cy, s.cy);
  }
  const std::size_t outCount = static_cast<std::size_t>(out.cx) * out.cy;
  std::vector<RGBA> input(bitmap.Pixels(), bitmap.Pixels() + static_cast<std::size_t>(bitmap.Width()) * bitmap.Height());
  std::vector<RGBA> output(outCount, RGBA{});
  int width = bitmap.Width(), height = bitmap.Height();
  for (std::size_t i = 0; i < processors.size(); ++i) {
    if (i > 0) {
      input = output;  // the previous result, already of the output size
      width = out.cx;
      height = out.cy;
      // Cleared so that anything the next processor leaves unwritten is zero rather than a remnant
      // of the previous pass.
      std::fill(output.begin(), output.end(), RGBA{});
    }
    if (!processors[i]->Process(input.data(), width, height, output.data(), out.cx, out.cy)) return false;
  }
  bitmap.Assign(out.cx, out.cy, std::move(output));
  return true;
}

namespace {
// Every stage gets the same key, so a key-coloured pixel passes through the whole chain unchanged.
// The list only borrows the callers' local processors for the duration of the call.
bool Run(CBitmap32& bitmap, std::initializer_list<C32BitImageProcessor*> processors, Canvas::COLORREF transparent) {
  std::vector<const C32BitImageProcessor*> list;
  for (C32BitImageProcessor* p : processors) {
    p->SetTransparentColor(transparent);
    list.push_back(p);
  }
  return ProcessImage(bitmap, list);
}
}  // namespace

bool CVykImageUtils::MakeHot(CBitmap32& bitmap, Canvas::COLORREF transparent) {
  CImageHigh a(0.04f), b(0.04f);
  return Run(bitmap, {&a, &b}, transparent);
}

bool CVykImageUtils::MakeNotActive(CBitmap32& bitmap, Canvas::COLORREF transparent) { return MakeHot(bitmap, transparent); }

// The result is a pale, narrow range of greys: white goes 191, 211, 231, 251, and black goes 0,
// 20, 40, 60.
bool CVykImageUtils::MakeDisabled(CBitmap32& bitmap, Canvas::COLORREF transparent) {
  CImageGrayer grey(kQuarterSumGrey);
  CImageHigh a(0.08f), b(0.08f), c(0.08f);
  return Run(bitmap, {&grey, &a, &b, &c}, transparent);
}

bool CVykImageUtils::MakeDuskDawn(CBitmap32& bitmap, Canvas::COLORREF transparent) {
  CImageDarker darker(0.5f);
  return Run(bitmap, {&darker}, transparent);
}

bool CVykImageUtils::MakeNight(CBitmap32& bitmap, Canvas::COLORREF transparent) {
  CImageNight night(0.33f, 0.33f, 0.33f);
  return Run(bitmap, {&night}, transparent);
}

// With no key set, a mask colour is greyed like any other: magenta (255, 0, 255) becomes 510 / 4 =
// 127.
bool CVykImageUtils::GrayImage(CBitmap32& bitmap) { return ProcessImage(bitmap, CImageGrayer(kQuarterSumGrey)); }

bool CVykImageUtils::DimImage(CBitmap32& bitmap, int paletteMode, Canvas::COLORREF transparent) {
  if (paletteMode == 1 || paletteMode == 2) return MakeDuskDawn(bitmap, transparent);
  if (paletteMode == 3) return MakeNight(bitmap, transparent);
  return true;
}

// Building a separate list and moving it in at the end lets source and destination be the same
// object.
bool CVykImageUtils::DimImageList(const Vyk::Resource::CImageList& source, Vyk::Resource::CImageList& destination,
                                  int paletteMode) {
  Vyk::Resource::CImageList copy(source.Width(), source.Height(), source.GetImageCount());
  bool ok = true;
  for (int i = 0; i < source.GetImageCount(); ++i) {
    CBitmap32 bitmap = source.GetBitmap(i);
    // DimImage stands first in the && so that the remaining images are still dimmed after one
    // fails. The failed image is added undimmed, and the destination is replaced even when the
    // result is false.
    ok = DimImage(bitmap, paletteMode, source.GetMaskColor(i)) && ok;
    copy.Add(bitmap, source.GetMaskColor(i));
  }
  destination = std::move(copy);
  return ok;
}

bool CVykImageUtils::DimIcon(Vyk::Resource::CIcon& icon, int paletteMode) {
  if (icon.IsNull()) return false;
  // Red and blue are both 255 here, so the value reads the same in either channel order.
  constexpr Canvas::COLORREF mask = 0xFF00FF;
  const int w = icon.image.Width(), h = icon.image.Height();
  CBitmap32 bitmap(w, h);
  Fill(bitmap.Pixels(), w, h, mask);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Canvas::ARGB c = icon.image.GetStraight(x, y);
      // Alpha becomes all or nothing: 128 and above turns fully opaque, while 127 and below stays
      // mask and is skipped by the dimming.
      if (Canvas::AlphaOf(c) >= 128) bitmap.At(x, y) = {Canvas::BlueOf(c), Canvas::GreenOf(c), Canvas::RedOf(c), 255};
    }
  }
  // The icon is assigned only after this succeeds, so a failure leaves it untouched.
  if (!DimImage(bitmap, paletteMode, mask)) return false;
  icon.image = bitmap.ToMaskedImage(mask);
  return true;
}

// The copy comes before the test, so a null source replaces the destination too and yields false.
bool CVykImageUtils::CloneImage(const CBitmap32& source, CBitmap32& destination) {
  destination = source;
  return !destination.IsNull();
}

bool CVykImageUtils::Fill(RGBA* pixels, int width, int height, Canvas::COLORREF colour) {
  if (!pixels || width <= 0 || height <= 0) return false;
  // Widened before multiplying, so the pixel count of a large image does not overflow int.
  const std::size_t count = static_cast<std::size_t>(width) * height;
  if (colour == 0) {
    std::fill(pixels, pixels + count, RGBA{0, 0, 0, 0});
  } else if (colour == 0xFFFFFF || colour == 0xFFFFFFFF) {
    std::fill(pixels, pixels + count, RGBA{255, 255, 255, 255});
  } else {
    // Each channel in its own byte (a colour value copied whole would swap red and blue).
    std::fill(pixels, pixels + count, RGBA{Canvas::GetBValue(colour), Canvas::GetGValue(colour), Canvas::GetRValue(colour), 0});
  }
  return true;
}

}  // namespace Vyk::ImageProcessing
