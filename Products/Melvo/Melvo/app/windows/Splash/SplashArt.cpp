#include "SplashArt.h"

#include <cmath>
#include <vector>

#include "DrawContext.h"
#include "Font.h"
#include "Graphics.h"
#include "GraphicsBrush.h"
#include "GraphicsFont.h"
#include "GraphicsPen.h"

namespace Vyk::Splash {

using namespace Canvas;

namespace {

// Melvo's splash: a multibeam swath fanning from a vessel down to a ridged sea floor, the name
// over the water, on deep blue. 420 x 260 pixels; the text (three lines) goes into the dark band at the bottom.
CImage PaintMelvoSplash() {
  constexpr int width = 420, height = 260;
  CImage image(width, height);
  CGraphics g(image);
  g.SetSmoothingMode(SmoothingModeHighQuality);
  // Water: bands from light to deep blue.
  for (int y = 0; y < height; ++y) {
    const double t = static_cast<double>(y) / height;
    const ARGB c = MakeARGB(255, static_cast<uint8_t>(20 + 10 * (1 - t)), static_cast<uint8_t>(70 - 45 * t),
                            static_cast<uint8_t>(140 - 80 * t));
    g.FillRectangle(CGraphicsBrush(c), {0, static_cast<float>(y), width, 1});
  }
  // The sea floor: a ridged profile.
  std::vector<PointF> floor;
  for (int x = 0; x <= width; x += 10)
    floor.push_back({static_cast<float>(x), 168.0f - 25.0f * std::sin(x / 55.0f) - 10.0f * std::sin(x / 17.0f)});
  floor.push_back({width, height - 50});
  floor.push_back({0, height - 50});
  g.FillPolygon(CGraphicsBrush(MakeARGB(255, 120, 95, 60)), floor);
  // The swath: beams from the vessel to the floor.
  const PointF vessel{300, 48};
  for (int i = -8; i <= 8; ++i) {
    const float x = vessel.X + i * 14.0f;
    const float y = 168.0f - 25.0f * std::sin(x / 55.0f) - 10.0f * std::sin(x / 17.0f);
    g.DrawLine(CGraphicsPen(MakeARGB(150, 120, 220, 255), 1.0f), vessel, {x, y});
    g.FillEllipse(CGraphicsBrush(MakeARGB(255, 255, 210, 80)), {x - 2, y - 2, 4, 4});
  }
  // The vessel on the surface.
  const PointF hull[] = {{276, 40}, {324, 40}, {316, 50}, {284, 50}};
  g.FillPolygon(CGraphicsBrush(MakeARGB(255, 235, 235, 235)), hull);
  g.FillRectangle(CGraphicsBrush(MakeARGB(255, 235, 235, 235)), {292, 32, 12, 8});
  g.DrawLine(CGraphicsPen(MakeARGB(255, 180, 210, 240), 1.5f), {0, 50}, {width, 50});
  // The name.
  CGraphicsFont font("DejaVu Sans", 40, FontStyleBold, UnitPixel);
  g.DrawString("Melvo", font, PointF{24, 70}, nullptr, CGraphicsBrush(MakeARGB(255, 255, 255, 255)));
  // The dark band for the text.
  g.FillRectangle(CGraphicsBrush(MakeARGB(255, 10, 18, 36)), {0, height - 50.0f, width, 50});
  return image;
}

}  // namespace

CImage LoadSplashBitmap(unsigned resource) {
  if (resource == kMelvoSplashBitmap) return PaintMelvoSplash();
  return {};
}

namespace {
CFont SplashFont() { return CFont("Tahoma", -kSplashTextPixels); }
}  // namespace

RECT SplashTextRect(const std::string& text, int bitmapHeight) {
  CImage scratch(1, 1);
  CDrawContext dc(&scratch);
  dc.SelectFont(SplashFont());
  RECT measured{0, 0, 0, 0};
  dc.DrawText(text.empty() ? kDefaultSplashText : text, measured, DT_CALCRECT | DT_LEFT | DT_NOCLIP);
  const int bottom = bitmapHeight - kSplashTextMargin;
  return {kSplashTextMargin, bottom - measured.Height(), kSplashTextMargin + measured.Width(), bottom};
}

CImage PaintSplash(const CImage& bitmap, const std::string& text) {
  CImage out = bitmap;
  if (out.Width() == 0) return out;
  CDrawContext dc(&out);
  dc.SelectFont(SplashFont());
  dc.SetTextColor(kSplashTextColour);
  dc.SetBkMode(TRANSPARENT);
  RECT rect = SplashTextRect(text, out.Height());
  dc.DrawText(text.empty() ? kDefaultSplashText : text, rect, DT_LEFT | DT_NOCLIP);
  return out;
}

}  // namespace Vyk::Splash
