#pragma once
// The kernel canvas that draws: the canvas interface on a GDI+ graphics object (the Cairo stand-in
// of Platform/canvas) over an image or a device context. Integer points name pixel centres, as in
// GDI+. The current palette is kept as ready ARGB values; raster symbols and pattern tiles are
// rendered once into plain images and drawn from a cache, emptied whenever the surface, palette,
// symbol scale or quality changes. Every index the renderers pass (palette, colour, symbol,
// pattern, line style, raster, raster pixel colour) is checked: outside its table nothing is drawn.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CanvasBase.h"
#include "Graphics.h"

namespace Vyk {

// The three font families of chart text, by the names the charts use; the canvas layer resolves
// them through its own fontconfig set ("Arial" to Liberation Sans or DejaVu Sans, "Times New
// Roman" to Liberation Serif, "Courier New" to Liberation Mono).
class CFontSet {
 public:
  CFontSet();
  // 0 sans-serif, 1 serif, 2 monospaced; any other index is the sans-serif family.
  const std::string& Family(int index) const;
  bool IsPointSized() const { return m_pointSized; }
  void SetPointSized(bool pointSized) { m_pointSized = pointSized; }

 private:
  std::string m_families[3];
  bool m_pointSized = true;
};

class CGdiplusCanvas : public CCanvasBase {
 public:
  static constexpr float kPixelsPerMillimetre = 3.78f;  // 96 dpi

  // No surface until one is attached.
  explicit CGdiplusCanvas(const CPresentationLibrary* library);
  // On a device context (not owned; must outlive the binding).
  CGdiplusCanvas(const CPresentationLibrary* library, Canvas::CDrawContext* dc, bool cachedBitmaps);
  // On an image (not owned; must outlive the binding); no surface when null.
  CGdiplusCanvas(const CPresentationLibrary* library, Canvas::CImage* image);
  CGdiplusCanvas(CGdiplusCanvas&& other) noexcept;
  CGdiplusCanvas& operator=(CGdiplusCanvas&& other) noexcept;
  ~CGdiplusCanvas() override;

  void AttachToDC(Canvas::CDrawContext* dc, bool cachedBitmaps);
  void AttachToImage(Canvas::CImage* image);
  // Empties the caches and lets go of the surface.
  void Detach();
  bool IsAttached() const { return m_graphics != nullptr; }
  // Null while detached.
  Canvas::CGraphics* Graphics() const { return m_graphics.get(); }

  // Below 0 nothing; 0 and 1 antialiased; 2 high speed; above 2 nothing.
  void ApplySmoothing(int level);
  // 0 the finest antialiasing the layer offers, 1 grey antialiasing, 2 none (one ink colour);
  // any other value nothing.
  void SetTextQuality(int quality);
  // A new level empties the caches.
  void SetRenderQuality(int level);
  int GetRenderQuality() const { return m_quality; }
  void SetPointSizedFonts(bool pointSized);
  bool GetPointSizedFonts() const;
  void EmptyCaches();
  // Cached raster symbols and pattern tiles (tests and diagnostics).
  std::size_t CachedRasterCount() const { return m_rasters.size(); }
  std::size_t CachedPatternCount() const { return m_patterns.size(); }
  const std::vector<Canvas::ARGB>& ColourValues() const { return m_colours; }
  const CFontSet* FontSet() const { return m_fonts.get(); }

  // Raises std::runtime_error "GDI+ canvas attempted to switch to nonexistent palette" for an
  // index the library does not have; the current palette stays.
  void SelectPaletteByIndex(int index) override;
  void SetSymbolScale(float scale) override;
  bool CapabilityA() const override { return true; }
  bool CapabilityB() const override { return true; }
  bool CapabilityC() const override { return true; }
  void Clear(int colour) override;
  void DrawRotatedSymbol(DevicePoint at, float rotation, int symbol, uint8_t alpha) override;
  void DrawSymbol(DevicePoint at, int symbol, uint8_t alpha) override;
  void DrawRaster(DevicePoint at, int raster, uint8_t alpha) override;
  void DrawPolyline(PointList points, int colour, float width, uint8_t alpha) override;
  void DrawDashedPolyline(PointList points, DashStyle dash, int colour, float width, uint8_t alpha) override;
  void DrawLineStyle(PointList points, int lineStyle, uint8_t alpha) override;
  void DrawEllipse(int32_t cx, int32_t cy, int32_t width, int32_t height, int colour, float penWidth,
                   uint8_t alpha) override;
  void FillEllipse(int32_t cx, int32_t cy, int32_t width, int32_t height, int colour, uint8_t alpha) override;
  void DrawArc(int32_t cx, int32_t cy, int32_t width, int32_t height, float startBearing, float endBearing,
               int colour, float penWidth, uint8_t alpha) override;
  void DrawDashedArc(int32_t cx, int32_t cy, int32_t width, int32_t height, float startBearing, float endBearing,
                     DashStyle dash, int colour, float penWidth, uint8_t alpha) override;
  void FillAreaSet(const Cad::CAreaSet& area, int colour, uint8_t alpha) override;
  void FillPolygons(const RingList& rings, int colour, uint8_t alpha) override;
  void FillPattern(const RingList& rings, int pattern, uint8_t alpha) override;
  void DrawText(DevicePoint at, const std::string& text, FontFamilyIndex family, FontStyle style, float size,
                int colour, TextJustification justification, uint8_t alpha) override;
  void DrawRotatedText(DevicePoint at, float angle, const std::string& text, FontFamilyIndex family, FontStyle style,
                       float size, int colour, TextJustification justification, uint8_t alpha) override;
  TextSize MeasureText(const std::string& text, FontFamilyIndex family, FontStyle style, float size) override;
  // The slot added by this canvas: GetPaletteIndex.
  virtual int CurrentPaletteIndex() const { return GetPaletteIndex(); }

 private:
  void SetUpGraphics();
  // The colour value of an index with its alpha replaced; false outside the palette.
  bool ColourWithAlpha(int index, uint8_t alpha, Canvas::ARGB& out) const;
  bool ColourUnchanged(int index, Canvas::ARGB& out) const;
  // Fills the outer rings less the holes (each hole taken out by itself, so overlapping holes
  // and holes outside every outer ring stay empty), through an image of the rings' bounds.
  void FillOuterLessInner(const std::vector<std::vector<Canvas::PointF>>& outer,
                          const std::vector<std::vector<Canvas::PointF>>& inner, const Canvas::CGraphicsBrush& brush);
  const Canvas::CGraphicsBrush* PatternBrush(int pattern);
  void FillRingsWith(const RingList& rings, const Canvas::CGraphicsBrush& brush);
  // The font of a text call; false when the text draws nothing.
  bool MakeFont(const std::string& text, FontFamilyIndex family, FontStyle style, float size, bool scaled,
                std::unique_ptr<Canvas::CGraphicsFont>& font);
  Canvas::RectF Measure(const std::string& text, const Canvas::CGraphicsFont& font);

  std::unique_ptr<Canvas::CGraphics> m_graphics;
  Canvas::CImage* m_surface = nullptr;  // the image drawn into (the context's, when bound to one)
  Canvas::POINT m_origin{};             // the context's viewport origin
  std::vector<Canvas::ARGB> m_colours;
  int m_quality = 0;
  std::map<int, Canvas::CImage> m_rasters;
  std::map<int, Canvas::CGraphicsBrush> m_patterns;
  bool m_cachedBitmaps = true;
  std::unique_ptr<CFontSet> m_fonts;
};

}  // namespace Vyk
