/*
 * Draws the chart kernel's primitives on a GDI+ style surface, which is either a device context or
 * an image. An attach call binds the surface first, and drawing calls do nothing while none is
 * bound. Palette positions are turned into ARGB values from a table that is refilled when another
 * palette is selected. Symbols and complex line styles go to the base's painters, which come back
 * through the primitives here. Rasters and pattern brushes are built on first use and kept by
 * table index until something drawn into them changes. Areas with holes are composed on a scratch
 * image and then blended onto the surface.
 */
#include "GdiplusCanvas.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>

#include "Primitives.h"

namespace Vyk {

using Canvas::ARGB;
using Canvas::CGraphics;
using Canvas::CGraphicsBrush;
using Canvas::CGraphicsFont;
using Canvas::CGraphicsPath;
using Canvas::CGraphicsPen;
using Canvas::CImage;
using Canvas::PointF;
using Canvas::RectF;

namespace {

// Checked before a raster or a pattern tile is allocated, so that sizes taken from the library can
// neither overflow the pixel count nor the casts to int.
constexpr int kLargestImageSide = 32767;

std::vector<PointF> ToPointsF(PointList points) {
  std::vector<PointF> out;
  out.reserve(points.size());
  for (const DevicePoint& p : points) out.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
  return out;
}

Canvas::DashStyle PenDash(DashStyle dash) {
  switch (dash) {
    case DashStyleDashed: return Canvas::DashStyleDash;
    case DashStyleDotted: return Canvas::DashStyleDot;
    default: return Canvas::DashStyleSolid;
  }
}

// The centre is widened to 64 bits so that subtracting half the size cannot overflow near the ends
// of the 32-bit range. The half is an integer division: a width of 5 around cx 10 starts at 8.
RectF EllipseBox(int32_t cx, int32_t cy, int32_t width, int32_t height) {
  return {static_cast<float>(static_cast<int64_t>(cx) - width / 2),
          static_cast<float>(static_cast<int64_t>(cy) - height / 2), static_cast<float>(width),
          static_cast<float>(height)};
}

// Degrees for the arc calls, kept in int range whatever the bearings hold.
int64_t WholeDegrees(double value) {
  // The clamp comes before the cast because converting a double outside the integer's range is
  // undefined. The fraction is cut toward zero, so 45.9 gives 45, and an infinite or NaN bearing
  // counts as 0.
  if (!std::isfinite(value)) return 0;
  return static_cast<int64_t>(std::clamp(value, -1e15, 1e15));
}

}  // namespace

// --- CFontSet ------------------------------------------------------------------------------------

CFontSet::CFontSet() : m_families{"Arial", "Times New Roman", "Courier New"} {}

// An index outside the three families falls back to the first one, so a family value from a
// drawing instruction can be passed in unchecked.
const std::string& CFontSet::Family(int index) const { return m_families[index >= 0 && index < 3 ? index : 0]; }

// --- construction and binding --------------------------------------------------------------------

CGdiplusCanvas::CGdiplusCanvas(const CPresentationLibrary* library)
    : CCanvasBase(library, kPixelsPerMillimetre), m_fonts(std::make_unique<CFontSet>()) {
  // The base starts at palette 0, and SelectPaletteByIndex returns at once when the index is
  // already current. Without the -1 the call for palette 0 below would leave the colour table
  // empty. With no library or no palettes the index stays -1 and no colour resolves.
  StorePaletteIndex(-1);
  if (library && !library->palettes.empty()) SelectPaletteByIndex(0);
}

CGdiplusCanvas::CGdiplusCanvas(const CPresentationLibrary* library, Canvas::CDrawContext* dc, bool cachedBitmaps)
    : CGdiplusCanvas(library) {
  AttachToDC(dc, cachedBitmaps);
}

CGdiplusCanvas::CGdiplusCanvas(const CPresentationLibrary* library, CImage* image) : CGdiplusCanvas(library) {
  AttachToImage(image);
}

// The base cannot be copied or moved, so it is built anew from the library and resolution, and the
// remaining state is carried over in the body. The source is left unbound and without a font set,
// which is why the font methods test m_fonts.
CGdiplusCanvas::CGdiplusCanvas(CGdiplusCanvas&& other) noexcept
    : CCanvasBase(other.Library(), other.GetPixelsPerMillimetre()),
      m_graphics(std::move(other.m_graphics)),
      m_surface(std::exchange(other.m_surface, nullptr)),
      m_origin(other.m_origin),
      m_colours(std::move(other.m_colours)),
      m_quality(other.m_quality),
      m_rasters(std::move(other.m_rasters)),
      m_patterns(std::move(other.m_patterns)),
      m_cachedBitmaps(other.m_cachedBitmaps),
      m_fonts(std::move(other.m_fonts)) {
  StorePaletteIndex(other.GetPaletteIndex());
  // The base's setters are named explicitly: this class's own SetSymbolScale empties the caches
  // and would throw away the rasters and pattern brushes just moved in.
  CCanvasBase::SetSymbolScale(other.GetSymbolScale());
  CCanvasBase::SetLineScale(other.GetLineScale());
  CCanvasBase::SetTextScale(other.GetTextScale());
  CCanvasBase::SetOpacity(other.GetOpacity());
}

CGdiplusCanvas& CGdiplusCanvas::operator=(CGdiplusCanvas&& other) noexcept {
  // Moving a container onto itself may leave it empty, so self-assignment ends here.
  if (this == &other) return *this;
  m_graphics = std::move(other.m_graphics);
  m_surface = std::exchange(other.m_surface, nullptr);
  m_origin = other.m_origin;
  m_colours = std::move(other.m_colours);
  m_quality = other.m_quality;
  m_rasters = std::move(other.m_rasters);
  m_patterns = std::move(other.m_patterns);
  m_cachedBitmaps = other.m_cachedBitmaps;
  m_fonts = std::move(other.m_fonts);
  // The index is stored directly because the matching colours were moved in above. Selecting the
  // palette the normal way would empty the moved caches.
  StorePaletteIndex(other.GetPaletteIndex());
  CCanvasBase::SetPixelsPerMillimetre(other.GetPixelsPerMillimetre());
  CCanvasBase::SetSymbolScale(other.GetSymbolScale());
  CCanvasBase::SetLineScale(other.GetLineScale());
  CCanvasBase::SetTextScale(other.GetTextScale());
  CCanvasBase::SetOpacity(other.GetOpacity());
  return *this;
}

CGdiplusCanvas::~CGdiplusCanvas() { EmptyCaches(); }

// Runs at each binding, so a smoothing level or text quality set earlier does not survive an
// attach and has to be applied again afterwards.
void CGdiplusCanvas::SetUpGraphics() {
  m_graphics->SetPageUnit(Canvas::UnitPixel);
  m_graphics->SetSmoothingMode(Canvas::SmoothingModeAntiAlias);
  m_graphics->SetTextRenderingHint(Canvas::TextRenderingHintAntiAlias);
}

// The old graphics object is released before the new one is made, and a null context simply leaves
// the canvas unbound. Only plain pointers to the surface are kept, so it must outlive the binding.
// The viewport origin is remembered because FillOuterLessInner needs it to find which logical
// pixels lie on the surface.
void CGdiplusCanvas::AttachToDC(Canvas::CDrawContext* dc, bool cachedBitmaps) {
  EmptyCaches();
  m_graphics.reset();
  m_surface = nullptr;
  m_origin = {};
  m_cachedBitmaps = cachedBitmaps;
  if (!dc) return;
  m_graphics = std::make_unique<CGraphics>(*dc);
  m_surface = dc->GetImage();
  m_origin = dc->GetViewportOrg();
  SetUpGraphics();
}

// Works as AttachToDC does, but an image has no viewport, so the origin stays at zero and logical
// and surface pixels coincide.
void CGdiplusCanvas::AttachToImage(CImage* image) {
  EmptyCaches();
  m_graphics.reset();
  m_surface = nullptr;
  m_origin = {};
  m_cachedBitmaps = true;
  if (!image) return;
  m_graphics = std::make_unique<CGraphics>(*image);
  m_surface = image;
  SetUpGraphics();
}

// Palette, scales and fonts are kept, so the canvas can be bound to another surface without being
// set up again.
void CGdiplusCanvas::Detach() {
  EmptyCaches();
  m_graphics.reset();
  m_surface = nullptr;
  m_origin = {};
}

// Acts on the bound surface at once: level 2 turns antialiasing off, 0 and 1 both turn it on, and
// other levels change nothing.
void CGdiplusCanvas::ApplySmoothing(int level) {
  if (!m_graphics || level < 0 || level > 2) return;
  m_graphics->SetSmoothingMode(level == 2 ? Canvas::SmoothingModeHighSpeed : Canvas::SmoothingModeAntiAlias);
}

void CGdiplusCanvas::SetTextQuality(int quality) {
  if (!m_graphics) return;
  switch (quality) {
    case 0: m_graphics->SetTextRenderingHint(Canvas::TextRenderingHintClearTypeGridFit); break;
    case 1: m_graphics->SetTextRenderingHint(Canvas::TextRenderingHintAntiAlias); break;
    case 2: m_graphics->SetTextRenderingHint(Canvas::TextRenderingHintSingleBitPerPixelGridFit); break;
    default: break;
  }
}

// The level is handed to the painter that draws pattern tiles in PatternBrush, so brushes made at
// the old level have to go.
void CGdiplusCanvas::SetRenderQuality(int level) {
  if (level == m_quality) return;
  EmptyCaches();
  m_quality = level;
}

void CGdiplusCanvas::SetPointSizedFonts(bool pointSized) {
  if (m_fonts) m_fonts->SetPointSized(pointSized);
}

bool CGdiplusCanvas::GetPointSizedFonts() const { return m_fonts && m_fonts->IsPointSized(); }

// Both caches are keyed by table index alone, while palette colours are drawn into their images
// and the symbol scale and render quality into the pattern tiles. A setter that changes one of
// these must therefore call this, or old pictures would go on being drawn.
void CGdiplusCanvas::EmptyCaches() {
  m_rasters.clear();
  m_patterns.clear();
}

// --- palette and colours -------------------------------------------------------------------------

void CGdiplusCanvas::SelectPaletteByIndex(int index) {
  if (index == GetPaletteIndex()) return;
  const CPresentationLibrary* library = Library();
  // Checked before anything is touched, so a bad index throws with the current palette, colours
  // and caches intact.
  if (!library || index < 0 || index >= library->palettes.size())
    throw std::runtime_error("GDI+ canvas attempted to switch to nonexistent palette");
  EmptyCaches();
  m_colours.clear();
  // A colour's index is its place in the palette's iteration order. The drawing calls look colours
  // up by that position, so no entry may be skipped or reordered here.
  for (const auto& [name, c] : library->palettes[index]) m_colours.push_back(Canvas::MakeARGB(c.alpha, c.red, c.green, c.blue));
  StorePaletteIndex(index);
}

// Pattern tiles are sized and drawn at the symbol scale, so the cached ones no longer fit after a
// change.
void CGdiplusCanvas::SetSymbolScale(float scale) {
  CCanvasBase::SetSymbolScale(scale);
  EmptyCaches();
}

// Gives the palette colour with its own alpha. On false the output is not written, so callers must
// return without reading it.
bool CGdiplusCanvas::ColourUnchanged(int index, ARGB& out) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_colours.size()) return false;
  out = m_colours[static_cast<std::size_t>(index)];
  return true;
}

bool CGdiplusCanvas::ColourWithAlpha(int index, uint8_t alpha, ARGB& out) const {
  if (!ColourUnchanged(index, out)) return false;
  // The given alpha replaces the palette's own and is not multiplied with it: 0xFF102030 with
  // alpha 0x80 becomes 0x80102030.
  out = (out & 0x00FFFFFFu) | (static_cast<ARGB>(alpha) << 24);
  return true;
}

void CGdiplusCanvas::Clear(int colour) {
  ARGB value;
  if (!m_graphics || !ColourUnchanged(colour, value)) return;
  m_graphics->Clear(value);
}

// --- symbols and rasters -------------------------------------------------------------------------

void CGdiplusCanvas::DrawRotatedSymbol(DevicePoint at, float rotation, int symbol, uint8_t alpha) {
  // An index outside the table gives null and draws nothing. The painter calls back into this
  // canvas's primitives, where the missing surface, colour and pen width checks are made.
  if (const CVectorlet* vectorlet = SymbolAt(symbol)) PaintSymbol(*vectorlet, at, rotation, alpha);
}

void CGdiplusCanvas::DrawSymbol(DevicePoint at, int symbol, uint8_t alpha) {
  if (const CVectorlet* vectorlet = SymbolAt(symbol)) PaintSymbol(*vectorlet, at, 0.0f, alpha);
}

void CGdiplusCanvas::DrawRaster(DevicePoint at, int raster, uint8_t) {
  if (!m_graphics) return;
  // The first draw converts the raster to an image in the current palette's colours, and later
  // draws reuse it. The alpha argument is unused, since each pixel brings its own.
  auto it = m_rasters.find(raster);
  if (it == m_rasters.end()) {
    const CRaster* source = RasterAt(raster);
    if (!source || source->width <= 0 || source->height <= 0 || source->width > kLargestImageSide ||
        source->height > kLargestImageSide)
      return;
    // The side limits above are tested first, so this product stays small and the pixel reads
    // below stay within the stored data.
    const auto count = static_cast<std::size_t>(source->width) * static_cast<std::size_t>(source->height);
    if (source->pixels.size() < count) return;  // a raster short of pixels is not drawn
    CImage bitmap(source->width, source->height);
    for (int row = 0; row < source->height; ++row) {
      for (int column = 0; column < source->width; ++column) {
        const CRasterPixel& pixel = source->At(column, row);
        ARGB value;
        // A pixel whose colour the palette does not have stays transparent.
        if (ColourWithAlpha(pixel.colour, pixel.alpha, value)) bitmap.SetStraight(column, row, value);
      }
    }
    it = m_rasters.emplace(raster, std::move(bitmap)).first;
  }
  // The cache holds only the image, so the pivot is read from the library on cached draws too. It
  // is subtracted in 64 bits to avoid overflow, which puts the pivot pixel on the drawing point.
  const CRaster* source = RasterAt(raster);
  if (!source) return;
  m_graphics->DrawImage(it->second, static_cast<float>(static_cast<int64_t>(at.x) - source->pivotColumn),
                        static_cast<float>(static_cast<int64_t>(at.y) - source->pivotRow));
}

// --- lines ---------------------------------------------------------------------------------------

void CGdiplusCanvas::DrawPolyline(PointList points, int colour, float width, uint8_t alpha) {
  if (!m_graphics || points.size() < 2) return;
  const float w = GetLineScale() * width;
  if (!(w > 0.0f)) return;  // a pen of no width draws nothing
  // A line thinner than a pixel is also faded in proportion: at width 0.5 an alpha of 200 becomes
  // 100. This has to come before the colour is built from the alpha.
  if (w < 1.0f) alpha = static_cast<uint8_t>(static_cast<float>(alpha) * w);
  ARGB value;
  if (!ColourWithAlpha(colour, alpha, value)) return;
  CGraphicsPen pen(value, w);
  pen.SetLineJoin(Canvas::LineJoinRound);
  m_graphics->DrawLines(pen, ToPointsF(points));
}

void CGdiplusCanvas::DrawDashedPolyline(PointList points, DashStyle dash, int colour, float width, uint8_t) {
  if (!m_graphics || points.size() < 2) return;
  const float w = GetLineScale() * width;
  ARGB value;
  // The negated comparison also refuses a NaN width. The colour keeps the palette's own alpha
  // here, and the alpha argument is not used.
  if (!(w > 0.0f) || !ColourUnchanged(colour, value)) return;
  CGraphicsPen pen(value, w);
  pen.SetDashStyle(PenDash(dash));
  m_graphics->DrawLines(pen, ToPointsF(points));
}

void CGdiplusCanvas::DrawLineStyle(PointList points, int lineStyle, uint8_t) {
  if (const CVectorlet* style = LineStyleAt(lineStyle)) PaintLineStyle(*style, points);
}

// --- ellipses and arcs ---------------------------------------------------------------------------

void CGdiplusCanvas::DrawEllipse(int32_t cx, int32_t cy, int32_t width, int32_t height, int colour, float penWidth,
                                 uint8_t alpha) {
  ARGB value;
  // The pen width is taken as given, without the line scale that polylines apply. The colour
  // lookup stands last because it fills in the value used below.
  if (!m_graphics || !(penWidth > 0.0f) || !ColourWithAlpha(colour, alpha, value)) return;
  m_graphics->DrawEllipse(CGraphicsPen(value, penWidth), EllipseBox(cx, cy, width, height));
}

void CGdiplusCanvas::FillEllipse(int32_t cx, int32_t cy, int32_t width, int32_t height, int colour, uint8_t alpha) {
  ARGB value;
  if (!m_graphics || !ColourWithAlpha(colour, alpha, value)) return;
  m_graphics->FillEllipse(CGraphicsBrush(value), EllipseBox(cx, cy, width, height));
}

void CGdiplusCanvas::DrawArc(int32_t cx, int32_t cy, int32_t width, int32_t height, float startBearing,
                             float endBearing, int colour, float penWidth, uint8_t alpha) {
  ARGB value;
  if (!m_graphics || !(penWidth > 0.0f) || width <= 0 || height <= 0 || !ColourWithAlpha(colour, alpha, value))
    return;
  // Bearings count from the top and the arc call's angles from the right-hand side, both
  // clockwise, hence the 90 degrees taken off: bearing 90 starts at angle 0.
  const int64_t start = WholeDegrees(startBearing) % 360 - 90;
  // Adding a full turn before the remainder lets an arc pass through the top. From 350 to 10 the
  // sum is 20, so the sweep is 20 degrees and not -340.
  const int64_t sweep = WholeDegrees(static_cast<double>(endBearing) - startBearing + 360.0) % 360;
  m_graphics->DrawArc(CGraphicsPen(value, penWidth), EllipseBox(cx, cy, width, height), static_cast<float>(start),
                      static_cast<float>(sweep));
}

void CGdiplusCanvas::DrawDashedArc(int32_t cx, int32_t cy, int32_t width, int32_t height, float startBearing,
                                   float endBearing, DashStyle dash, int colour, float penWidth, uint8_t alpha) {
  ARGB value;
  if (!m_graphics || !(penWidth > 0.0f) || width <= 0 || height <= 0 || !ColourWithAlpha(colour, alpha, value))
    return;
  // The bearings go to the arc call as they are, fractions included, without WholeDegrees to catch
  // infinities and NaN, so those are refused here.
  if (!std::isfinite(startBearing) || !std::isfinite(endBearing)) return;
  CGraphicsPen pen(value, penWidth);
  pen.SetDashStyle(PenDash(dash));
  m_graphics->DrawArc(pen, EllipseBox(cx, cy, width, height), startBearing - 90.0f, endBearing - startBearing);
}

// --- areas ---------------------------------------------------------------------------------------

void CGdiplusCanvas::FillOuterLessInner(const std::vector<std::vector<PointF>>& outer,
                                        const std::vector<std::vector<PointF>>& inner, const CGraphicsBrush& brush) {
  if (!m_surface || outer.empty()) return;
  // The outer rings' bounds in whole pixels, within the surface.
  float minX = std::numeric_limits<float>::max(), minY = minX;
  float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
  for (const auto& ring : outer)
    for (const PointF& p : ring) {
      minX = std::min(minX, p.X), minY = std::min(minY, p.Y);
      maxX = std::max(maxX, p.X), maxY = std::max(maxY, p.Y);
    }
  // The surface covers logical pixels from minus the origin to its size minus the origin: with
  // origin 100 and width 800 that is -100 to 700. Clipping to this keeps the scratch image no
  // larger than the surface, however far the rings reach.
  const double left = std::max<double>(std::floor(minX), -m_origin.x);
  const double top = std::max<double>(std::floor(minY), -m_origin.y);
  // The extra pixel leaves room for the antialiased edge: x from 10.2 to 20.5 gives 10 to 22, an
  // image 12 wide.
  const double right = std::min<double>(std::ceil(maxX) + 1.0, static_cast<double>(m_surface->Width()) - m_origin.x);
  const double bottom = std::min<double>(std::ceil(maxY) + 1.0, static_cast<double>(m_surface->Height()) - m_origin.y);
  // Also ends the call when the rings hold no points, because the bounds then keep their reversed
  // starting values.
  if (!(right > left) || !(bottom > top)) return;
  const auto bx = static_cast<int>(left), by = static_cast<int>(top);
  CImage scratch(static_cast<int>(right - left), static_cast<int>(bottom - top));
  {
    CGraphics graphics(scratch);
    // Moves the rings' coordinates so that the scratch image's corner matches the bounds' top
    // left. The DrawImage at the end puts the image back at the same place.
    graphics.TranslateTransform(static_cast<float>(-bx), static_cast<float>(-by));
    CGraphicsPath outerPath(Canvas::FillModeAlternate);
    for (const auto& ring : outer) {
      if (ring.empty()) continue;
      outerPath.StartFigure();
      outerPath.AddPolygon(ring);
    }
    graphics.FillPath(brush, outerPath);
    for (const auto& ring : inner) {
      if (ring.size() < 3) continue;
      CGraphicsPath hole(Canvas::FillModeAlternate);
      hole.AddPolygon(ring);
      graphics.SetClip(hole);
      // Clear writes transparent pixels over whatever is there, where filling with a transparent
      // colour would blend and change nothing. The clip confines it to the hole.
      graphics.Clear(0);
    }
  }
  m_graphics->DrawImage(scratch, static_cast<float>(bx), static_cast<float>(by));
}

void CGdiplusCanvas::FillAreaSet(const Cad::CAreaSet& area, int colour, uint8_t alpha) {
  if (!m_graphics || area.rings.empty()) return;
  // The canvas opacity multiplies the alpha of area fills: opacity 0.5 with alpha 255 gives 127.
  const auto a = static_cast<uint8_t>(std::clamp(GetOpacity() * static_cast<float>(alpha), 0.0f, 255.0f));
  ARGB value;
  if (!ColourWithAlpha(colour, a, value)) return;
  const CGraphicsBrush brush(value);
  const auto toF = [](const Cad::Ring& ring) {
    std::vector<PointF> points;
    points.reserve(ring.points.size());
    for (const Cad::Point& p : ring.points) points.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
    return points;
  };
  // A single outer ring has nothing to cut out and is filled directly, which saves the scratch
  // image.
  if (area.rings.size() == 1 && !area.rings[0].hole) {
    m_graphics->FillPolygon(brush, toF(area.rings[0]), Canvas::FillModeAlternate);
    return;
  }
  std::vector<std::vector<PointF>> outer, inner;
  for (const Cad::Ring& ring : area.rings) {
    if (ring.points.empty()) continue;
    (ring.hole ? inner : outer).push_back(toF(ring));
  }
  FillOuterLessInner(outer, inner, brush);
}

// Shared by the solid and pattern fills. The caller must have checked that a surface is bound and
// that the list is not empty, since both are used untested. The first ring is the outer one, and
// rings of fewer than three points enclose nothing and are left out.
void CGdiplusCanvas::FillRingsWith(const RingList& rings, const CGraphicsBrush& brush) {
  if (rings.size() == 1) {
    if (rings[0].size() > 2) m_graphics->FillPolygon(brush, ToPointsF(rings[0]), Canvas::FillModeAlternate);
    return;
  }
  std::vector<std::vector<PointF>> outer{ToPointsF(rings[0])}, inner;
  for (std::size_t i = 1; i < rings.size(); ++i)
    if (rings[i].size() > 2) inner.push_back(ToPointsF(rings[i]));
  if (rings[0].size() > 2) FillOuterLessInner(outer, inner, brush);
}

void CGdiplusCanvas::FillPolygons(const RingList& rings, int colour, uint8_t alpha) {
  if (!m_graphics || rings.empty()) return;
  const auto a = static_cast<uint8_t>(std::clamp(GetOpacity() * static_cast<float>(alpha), 0.0f, 255.0f));
  ARGB value;
  if (!ColourWithAlpha(colour, a, value)) return;
  const bool opaque = a == 255;
  // An opaque fill is drawn with hard edges, and its outer ring is then traced with an antialiased
  // pen one pixel wide, which smooths the rim. A translucent fill skips the outline, which would
  // show as a darker band where it overlaps the fill.
  if (opaque) m_graphics->SetSmoothingMode(Canvas::SmoothingModeHighSpeed);
  FillRingsWith(rings, CGraphicsBrush(value));
  if (opaque) {
    m_graphics->SetSmoothingMode(Canvas::SmoothingModeAntiAlias);
    ARGB outline;
    if (rings[0].size() > 1 && ColourUnchanged(colour, outline))
      m_graphics->DrawPolygon(CGraphicsPen(outline, 1.0f), ToPointsF(rings[0]));
  }
}

// Returns a brush owned by m_patterns, valid until the caches are emptied, so it must not be kept
// between drawing calls. Null means an unknown pattern or a tile size out of bounds. That outcome
// is not cached and is worked out again on the next call.
const CGraphicsBrush* CGdiplusCanvas::PatternBrush(int pattern) {
  if (const auto it = m_patterns.find(pattern); it != m_patterns.end()) return &it->second;
  const CVectorlet* symbol = PatternAt(pattern);
  if (!symbol) return nullptr;
  const double scale = static_cast<double>(GetPixelsPerMillimetre()) * GetSymbolScale();
  const double px = symbol->offsetX, py = symbol->offsetY;
  // A positive offset widens the extent, while a negative one counts only where it reaches beyond
  // the symbol. With width 6, distance 1 and scale 4, offset 2 gives an extent of 8 and a tile 36
  // pixels wide, and offset -2 gives 6 and 28.
  const double ex = px > 0 ? symbol->width + px : std::max<double>(symbol->width, -px);
  const double ey = py > 0 ? symbol->height + py : std::max<double>(symbol->height, -py);
  const double tileW = std::trunc((symbol->distance + ex) * scale);
  const double tileH = std::trunc((symbol->distance + ey) * scale);
  const bool staggered = !symbol->linear;
  // No tile under a pixel, and none larger than an image may be.
  if (!(tileW >= 1.0) || !(tileH >= 1.0) || tileW > kLargestImageSide || tileH * (staggered ? 2 : 1) > kLargestImageSide)
    return nullptr;
  const int W = static_cast<int>(tileW), H = static_cast<int>(tileH);
  // A staggered pattern needs two rows before it repeats, so its tile is twice as high, with the
  // second row shifted by half a width.
  const int H2 = staggered ? 2 * H : H;
  const DevicePoint origin{ToDevice(-px * scale), ToDevice(-py * scale)};

  CImage tile(W, H2);
  {
    // A second canvas paints the tile with this one's palette, resolution and scale. The block
    // ends it before the brush is made, so its graphics object is no longer open on the image when
    // the tile is read.
    CGdiplusCanvas painter(Library(), &tile);
    if (GetPaletteIndex() >= 0) painter.SelectPaletteByIndex(GetPaletteIndex());
    painter.ApplySmoothing(m_quality);
    painter.CCanvasBase::SetPixelsPerMillimetre(GetPixelsPerMillimetre());
    painter.CCanvasBase::SetSymbolScale(GetSymbolScale());
    const auto at = [&](int64_t dx, int64_t dy) {
      painter.PaintTile(*symbol, {ToDevice(static_cast<double>(origin.x + dx)), ToDevice(static_cast<double>(origin.y + dy))});
    };
    // Copies at the far edges supply the parts that the copies at the near edges lose over the
    // left and top, so the repeated tiles join without gaps.
    at(0, 0);
    at(W, 0);
    if (staggered) {
      // With W 28 and H 20 the tile is 40 high and the second row stands at (-14, 20) and (14,
      // 20). Both copies are needed, as each one may show only in part.
      at(static_cast<int64_t>(std::trunc(-W * 0.5)), static_cast<int64_t>(std::trunc(H2 * 0.5)));
      at(static_cast<int64_t>(std::trunc(W * 0.5)), static_cast<int64_t>(std::trunc(H2 * 0.5)));
    }
    at(0, H2);
    at(W, H2);
  }
  return &m_patterns.emplace(pattern, CGraphicsBrush::TextureBrush(tile, Canvas::WrapModeTile)).first->second;
}

void CGdiplusCanvas::FillPattern(const RingList& rings, int pattern, uint8_t) {
  if (!m_graphics || rings.empty()) return;
  if (const CGraphicsBrush* brush = PatternBrush(pattern)) FillRingsWith(rings, *brush);
}

// --- text ----------------------------------------------------------------------------------------

bool CGdiplusCanvas::MakeFont(const std::string& text, FontFamilyIndex family, FontStyle style, float size,
                              bool scaled, std::unique_ptr<CGraphicsFont>& font) {
  // A moved-from canvas has no font set. Callers treat false as nothing to draw or measure.
  if (text.empty() || !m_fonts) return false;
  float s = scaled ? GetTextScale() * size : size;
  // The size is held between 8 and 10000 after scaling, so a small text scale cannot shrink text
  // below size 8.
  if (!(s >= 8.0f)) s = 8.0f;  // NaN too
  if (s > 10000.0f) s = 10000.0f;
  Canvas::Unit unit = Canvas::UnitPoint;
  if (!m_fonts->IsPointSized()) {
    unit = Canvas::UnitPixel;
    // For pixel-sized fonts the size follows the resolution: at 5.76 pixels per millimetre, size
    // 10 becomes 15 pixels, and the em below is then 13.
    s = GetPixelsPerMillimetre() / 5.76f * 1.5f * s;
  }
  const float em = std::round(s) - 2.0f;
  const int fontStyle = style >= 0 && style <= 3 ? static_cast<int>(style) : 0;
  font = std::make_unique<CGraphicsFont>(m_fonts->Family(family), em, fontStyle, unit);
  return true;
}

// Uses the bound surface without a test, so callers must have checked m_graphics.
RectF CGdiplusCanvas::Measure(const std::string& text, const CGraphicsFont& font) {
  return m_graphics->MeasureString(text, font, RectF{0, 0, 500, 500});
}

namespace {

// Returns how far the box's top left corner moves so that the chosen point lands on the drawing
// point. The first switch handles the columns and the second the rows: value 5 with a 100 by 20
// box gives (-100, -10).
PointF JustificationOffset(TextJustification justification, float w, float h) {
  PointF offset{0, 0};
  switch (justification) {
    case 1: case 4: case 7: offset.X = -w / 2; break;
    case 2: case 5: case 8: offset.X = -w; break;
    default: break;
  }
  switch (justification) {
    case 3: case 4: case 5: offset.Y = -h / 2; break;
    case 6: case 7: case 8: offset.Y = -h; break;
    default: break;
  }
  return offset;
}

}  // namespace

void CGdiplusCanvas::DrawText(DevicePoint at, const std::string& text, FontFamilyIndex family, FontStyle style,
                              float size, int colour, TextJustification justification, uint8_t alpha) {
  ARGB value;
  std::unique_ptr<CGraphicsFont> font;
  if (!m_graphics || !ColourWithAlpha(colour, alpha, value) || !MakeFont(text, family, style, size, true, font)) return;
  const RectF box = Measure(text, *font);
  // The measured width goes in 4 pixels narrower: a box of 104 by 20 drawn centred moves by -50
  // and -10.
  const PointF offset = JustificationOffset(justification, box.Width - 4.0f, box.Height);
  m_graphics->DrawString(text, *font, PointF{static_cast<float>(at.x) + offset.X, static_cast<float>(at.y) + offset.Y},
                         nullptr, CGraphicsBrush(value));
}

void CGdiplusCanvas::DrawRotatedText(DevicePoint at, float angle, const std::string& text, FontFamilyIndex family,
                                     FontStyle style, float size, int colour, TextJustification justification,
                                     uint8_t alpha) {
  ARGB value;
  std::unique_ptr<CGraphicsFont> font;
  if (!m_graphics || !std::isfinite(angle) || !ColourWithAlpha(colour, alpha, value) ||
      !MakeFont(text, family, style, size, true, font))
    return;
  const RectF box = Measure(text, *font);
  const PointF offset = JustificationOffset(justification, box.Width - 4.0f, box.Height);
  // The transforms below apply to the whole surface, so they are undone by the restore. Otherwise
  // later drawings would come out shifted and turned.
  const CGraphics::GraphicsState saved = m_graphics->Save();
  m_graphics->TranslateTransform(static_cast<float>(at.x), static_cast<float>(at.y));
  m_graphics->RotateTransform(angle);
  // Applied after the rotation call, the justification offset runs along the turned text's own
  // axes, so the text turns about its justification point and not about its corner.
  m_graphics->TranslateTransform(offset.X, offset.Y);
  m_graphics->DrawString(text, *font, PointF{0, 0}, nullptr, CGraphicsBrush(value));
  m_graphics->Restore(saved);
}

TextSize CGdiplusCanvas::MeasureText(const std::string& text, FontFamilyIndex family, FontStyle style, float size) {
  std::unique_ptr<CGraphicsFont> font;
  // The size is used without the text scale here, unlike in the drawing calls. Empty text measures
  // 0 by 0.
  if (!MakeFont(text, family, style, size, false, font)) return {};
  RectF box;
  if (m_graphics) {
    box = Measure(text, *font);
  } else {
    // Measured on a scratch surface while no surface is bound.
    CImage scratch(1, 1);
    CGraphics graphics(scratch);
    box = graphics.MeasureString(text, *font, RectF{0, 0, 500, 500});
  }
  // Fractions are cut off, so a measured width of 37.9 is returned as 37.
  return {ToDevice(box.Width), ToDevice(box.Height)};
}

}  // namespace Vyk
