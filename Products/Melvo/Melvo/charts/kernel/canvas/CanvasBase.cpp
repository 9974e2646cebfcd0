/*
 * Holds the settings shared by kernel canvases and turns vector symbols, pattern tiles and line
 * styles into simple drawing calls. The drawing operations have empty bodies here, so a canvas
 * that shows something has to supply its own. PaintSymbol and PaintTile both go through
 * PaintElements, which scales and places each element and calls those operations; PaintLineStyle
 * repeats a symbol along a line through PaintSymbol. Palettes and symbols are looked up in the
 * library at each call, so the library must outlive the canvas.
 */
#include "CanvasBase.h"

#include <cmath>
#include <limits>

#include "Primitives.h"

namespace Vyk {

// Drops the fraction towards zero, so 2.7 gives 2 and -2.7 gives -2. Values beyond the 32-bit
// range stick to its ends, since converting them directly would be undefined.
int32_t ToDevice(double value) {
  // NaN fails both range tests below and would reach the cast, so it is caught first.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

namespace {

// A static object, so GetColorTable can return a reference even without a library or a valid
// palette.
const CPalette& EmptyPalette() {
  static const CPalette empty;
  return empty;
}

// The pointer leads into the table itself, so it is good only while the table is left unchanged; a
// bad index gives null.
template <class T>
const T* EntryAt(const CIndexableMap<T>& table, int index) {
  if (index < 0 || index >= table.size()) return nullptr;
  return &table[index];
}

uint8_t ScaledAlpha(uint8_t alpha, float factor) {
  const float scaled = static_cast<float>(alpha) * factor;
  // Written as a negated test so that NaN ends up as 0 too. Otherwise the fraction is dropped: 255
  // at a factor of 0.5 gives 127.
  if (!(scaled > 0.0f)) return 0;
  return scaled >= 255.0f ? 255 : static_cast<uint8_t>(scaled);
}

}  // namespace

// The library is not copied or owned, and it may be null: lookups by index then find nothing, and
// selecting a palette by name throws.
CCanvasBase::CCanvasBase(const CPresentationLibrary* library, float pixelsPerMillimetre)
    : m_library(library), m_pixelsPerMillimetre(pixelsPerMillimetre) {}

CCanvasBase::~CCanvasBase() = default;

void CCanvasBase::SetPixelsPerMillimetre(float resolution) { m_pixelsPerMillimetre = resolution; }
float CCanvasBase::GetPixelsPerMillimetre() const { return m_pixelsPerMillimetre; }

void CCanvasBase::SelectPaletteByName(const std::string& name) {
  if (!m_library) throw CIndexableMap<CPalette>::bad_index(name);
  SelectPaletteByIndex(m_library->palettes.IndexOf(name));
}

// Any index is accepted here. It is checked on use, where one out of range gives an empty colour
// table and an empty name.
void CCanvasBase::SelectPaletteByIndex(int index) { m_paletteIndex = index; }
int CCanvasBase::GetPaletteIndex() const { return m_paletteIndex; }

std::string CCanvasBase::GetPaletteName() const {
  if (!m_library || m_paletteIndex < 0 || m_paletteIndex >= m_library->palettes.size()) return {};
  return m_library->palettes.NameAt(m_paletteIndex);
}

const CCanvasBase::ColorTable& CCanvasBase::GetColorTable() const {
  if (!m_library) return EmptyPalette();
  const CPalette* palette = EntryAt(m_library->palettes, m_paletteIndex);
  return palette ? *palette : EmptyPalette();
}

int CCanvasBase::GetColorIndex(const std::string& name) const { return GetColorTable().IndexOf(name); }

std::string CCanvasBase::GetColorName(int index) const {
  const ColorTable& table = GetColorTable();
  if (index < 0 || index >= table.size()) return {};
  return table.NameAt(index);
}

void CCanvasBase::ReservedA(int) {}
// The painting code below multiplies lengths by the symbol scale, pen widths included. The line
// and text scales and the opacity are only kept here for the drawing operations.
void CCanvasBase::SetSymbolScale(float scale) { m_symbolScale = scale; }
float CCanvasBase::GetSymbolScale() const { return m_symbolScale; }
void CCanvasBase::SetLineScale(float scale) { m_lineScale = scale; }
float CCanvasBase::GetLineScale() const { return m_lineScale; }
void CCanvasBase::SetTextScale(float scale) { m_textScale = scale; }
float CCanvasBase::GetTextScale() const { return m_textScale; }
void CCanvasBase::SetOpacity(float opacity) { m_opacity = opacity; }
float CCanvasBase::GetOpacity() const { return m_opacity; }
bool CCanvasBase::CapabilityA() const { return false; }
bool CCanvasBase::CapabilityB() const { return false; }
bool CCanvasBase::CapabilityC() const { return false; }
// These defaults ignore their arguments, so a canvas needs to supply only the operations it
// supports; an element that needs one of the others leaves no mark.
void CCanvasBase::Clear(int) {}
void CCanvasBase::DrawRotatedSymbol(DevicePoint, float, int, uint8_t) {}
void CCanvasBase::DrawSymbol(DevicePoint, int, uint8_t) {}
void CCanvasBase::DrawRaster(DevicePoint, int, uint8_t) {}
void CCanvasBase::DrawPolyline(PointList, int, float, uint8_t) {}
void CCanvasBase::DrawDashedPolyline(PointList, DashStyle, int, float, uint8_t) {}
void CCanvasBase::DrawLineStyle(PointList, int, uint8_t) {}
void CCanvasBase::DrawEllipse(int32_t, int32_t, int32_t, int32_t, int, float, uint8_t) {}
void CCanvasBase::ReservedB(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void CCanvasBase::FillEllipse(int32_t, int32_t, int32_t, int32_t, int, uint8_t) {}
void CCanvasBase::DrawArc(int32_t, int32_t, int32_t, int32_t, float, float, int, float, uint8_t) {}
void CCanvasBase::DrawDashedArc(int32_t, int32_t, int32_t, int32_t, float, float, DashStyle, int, float, uint8_t) {}
void CCanvasBase::FillAreaSet(const Cad::CAreaSet&, int, uint8_t) {}
void CCanvasBase::FillPolygons(const RingList&, int, uint8_t) {}
void CCanvasBase::FillPattern(const RingList&, int, uint8_t) {}
void CCanvasBase::ReservedC(int32_t, int32_t, int32_t, int32_t) {}
void CCanvasBase::DrawText(DevicePoint, const std::string&, FontFamilyIndex, FontStyle, float, int,
                           TextJustification, uint8_t) {}
void CCanvasBase::DrawRotatedText(DevicePoint, float, const std::string&, FontFamilyIndex, FontStyle, float, int,
                                  TextJustification, uint8_t) {}
TextSize CCanvasBase::MeasureText(const std::string&, FontFamilyIndex, FontStyle, float) { return {}; }

// Null means that there is no library or no such entry, so the result has to be tested before use.
const CVectorlet* CCanvasBase::SymbolAt(int index) const {
  return m_library ? EntryAt(m_library->symbols, index) : nullptr;
}
const CVectorlet* CCanvasBase::PatternAt(int index) const {
  return m_library ? EntryAt(m_library->patterns, index) : nullptr;
}
const CVectorlet* CCanvasBase::LineStyleAt(int index) const {
  return m_library ? EntryAt(m_library->lineStyles, index) : nullptr;
}
const CRaster* CCanvasBase::RasterAt(int index) const {
  return m_library ? EntryAt(m_library->rasters, index) : nullptr;
}

// The rotation is in radians, as it goes straight to cos and sin, and alpha fades the whole
// symbol, with 255 leaving it as defined.
void CCanvasBase::PaintSymbol(const CVectorlet& symbol, DevicePoint at, float rotation, uint8_t alpha) {
  PaintElements(symbol, at.x, at.y, rotation, alpha, false, 0);
}

void CCanvasBase::PaintTile(const CVectorlet& pattern, DevicePoint at) {
  // ToDevice cuts off fractions, so adding half a pixel rounds non-negative positions to the
  // nearest: 12.6 would give 12, but 13.1 gives 13. Tiles also keep their elements' own alpha
  // values.
  PaintElements(pattern, at.x + 0.5, at.y + 0.5, 0.0f, 255, true, 0);
}

void CCanvasBase::PaintElements(const CVectorlet& symbol, double px, double py, float rotation, uint8_t alpha,
                                bool tile, int depth) {
  // Symbols can call other symbols, even themselves in a ring; the depth limit ends such a chain.
  if (depth >= MaxSymbolDepth) return;
  // Pixels per symbol millimetre. At 4 pixels per millimetre and a symbol scale of 1.5 this is 6,
  // so the point (2, 0) of an unrotated symbol at (100, 100) lands on (112, 100).
  const double s = static_cast<double>(m_pixelsPerMillimetre) * static_cast<double>(m_symbolScale);
  const double cosR = std::cos(static_cast<double>(rotation));
  const double sinR = std::sin(static_cast<double>(rotation));
  const float factor = static_cast<float>(alpha) / 255.0f;
  const auto place = [&](const std::pair<float, float>& p) {
    const double x = p.first, y = p.second;
    return DevicePoint{ToDevice(px + s * (x * cosR - y * sinR)), ToDevice(py + s * (y * cosR + x * sinR))};
  };
  const auto size = [&](double millimetres) { return ToDevice(millimetres * s); };

  for (const CVectorElement& element : symbol.elements) {
    // Whether a part is drawn depends on the element's own alpha in the cases below. The caller's
    // alpha only fades it, so a drawing call can still be made with an alpha of 0.
    const uint8_t fillAlpha = tile ? element.fillAlpha : ScaledAlpha(element.fillAlpha, factor);
    const uint8_t lineAlpha = tile ? element.lineAlpha : ScaledAlpha(element.lineAlpha, factor);
    const float penWidth = static_cast<float>(element.lineWidth * s);
    switch (element.kind) {
      case 1: {
        std::vector<DevicePoint> points;
        points.reserve(element.points.size());
        for (const auto& p : element.points) points.push_back(place(p));
        // The fill goes first so that the outline lies on top of it; the circle and ellipse cases
        // keep the same order.
        if (element.fillAlpha != 0) FillPolygons(RingList{points}, element.fillColour, fillAlpha);
        if (element.lineAlpha != 0) DrawPolyline(points, element.lineColour, penWidth, lineAlpha);
        break;
      }
      case 2: {
        if (element.points.empty()) break;
        const DevicePoint centre = place(element.points.front());
        const double scaled = element.diameter * s;
        // A diameter is rounded to the nearest pixel, but in a tile it is cut and enlarged by one:
        // 6.4 gives 6 in a symbol and 7 in a tile.
        const int32_t d = tile ? ToDevice(scaled) + 1 : ToDevice(scaled + 0.5);
        if (element.fillAlpha != 0) FillEllipse(centre.x, centre.y, d, d, element.fillColour, fillAlpha);
        if (element.lineAlpha != 0) DrawEllipse(centre.x, centre.y, d, d, element.lineColour, penWidth, lineAlpha);
        break;
      }
      case 3: {
        // An arc needs exactly three points: the centre, the two sizes in millimetres, and a pair
        // of angles that is passed on unscaled.
        if (element.lineAlpha == 0 || element.points.size() != 3) break;
        const DevicePoint centre = place(element.points[0]);
        DrawArc(centre.x, centre.y, size(element.points[1].first), size(element.points[1].second),
                element.points[2].first, element.points[2].second, element.lineColour, penWidth, lineAlpha);
        break;
      }
      case 4: {
        // A call to a symbol the library does not have ends this symbol.
        if (!element.symbol) return;
        if (element.points.empty()) {
          // Without a point the called symbol shares this origin, fraction included. With one, its
          // origin is the placed point in whole pixels. Rotation and alpha carry over either way.
          PaintElements(*element.symbol, px, py, rotation, alpha, tile, depth + 1);
        } else {
          const DevicePoint p = place(element.points.front());
          PaintElements(*element.symbol, p.x, p.y, rotation, alpha, tile, depth + 1);
        }
        break;
      }
      case 5: {
        if (element.points.size() < 2) break;
        const DevicePoint centre = place(element.points[0]);
        // The second point holds width and height, not a position, so it is scaled but neither
        // moved nor rotated.
        const int32_t w = size(element.points[1].first), h = size(element.points[1].second);
        if (element.fillAlpha != 0) FillEllipse(centre.x, centre.y, w, h, element.fillColour, fillAlpha);
        if (element.lineAlpha != 0) DrawEllipse(centre.x, centre.y, w, h, element.lineColour, penWidth, lineAlpha);
        break;
      }
      default:
        break;
    }
  }
}

// Drops points closer than minDistance to the last one kept, not to their direct neighbour, so
// many tiny steps still add up to a kept point. With a distance of 2, x values 0, 1, 3, 4 on a
// level line become 0, 3, 4: the last point stays even when it is close.
std::vector<DevicePoint> CCanvasBase::ThinPoints(PointList points, double minDistance) {
  std::vector<DevicePoint> kept;
  if (points.empty()) return kept;
  kept.push_back(points.front());
  // Squared distances are compared, which saves a square root per point.
  const double limit = minDistance * minDistance;
  for (std::size_t i = 1; i + 1 < points.size(); ++i) {
    const double dx = static_cast<double>(points[i].x) - kept.back().x;
    const double dy = static_cast<double>(points[i].y) - kept.back().y;
    if (dx * dx + dy * dy >= limit) kept.push_back(points[i]);
  }
  if (points.size() > 1) kept.push_back(points.back());
  return kept;
}

void CCanvasBase::MergeCollinear(std::vector<DevicePoint>& points) {
  if (points.size() < 3) return;
  std::vector<DevicePoint> out;
  out.reserve(points.size());
  out.push_back(points[0]);
  std::size_t b = 1;
  while (b + 1 < points.size()) {
    // A is the last point kept, B the candidate and C its successor. B is dropped when it repeats
    // A, when the line returns to A, or when all three share one x.
    const DevicePoint& A = out.back();
    const DevicePoint& B = points[b];
    const DevicePoint& C = points[b + 1];
    bool drop = B == A || C == A || (A.x == B.x && B.x == C.x);
    if (!drop && B.x != A.x) {
      // C lies on the ray through B at a whole multiple of B - A. A vertical step A-B has no
      // quotient: the test is skipped and B kept.
      const int64_t k = (int64_t{C.x} - A.x) / (int64_t{B.x} - A.x);
      drop = int64_t{C.x} - A.x == k * (int64_t{B.x} - A.x) && int64_t{C.y} - A.y == k * (int64_t{B.y} - A.y);
    }
    if (!drop) out.push_back(B);
    ++b;
  }
  out.push_back(points.back());
  points = std::move(out);
}

void CCanvasBase::PaintLineStyle(const CVectorlet& style, PointList points) {
  if (points.size() < 2 || style.elements.empty()) return;
  const double resolution = m_pixelsPerMillimetre;
  // Bends closer together than two millimetres on the surface are removed, so that the segments
  // are long enough to hold copies of the symbol.
  std::vector<DevicePoint> line = ThinPoints(points, 2.0 * resolution);
  MergeCollinear(line);

  // The first element alone supplies the colour and pen width of the dashed remainder.
  const CVectorElement& first = style.elements.front();
  const double s = resolution * static_cast<double>(m_symbolScale);
  const float penWidth = static_cast<float>(first.lineWidth * s);
  const double repetition = static_cast<double>(style.distance) * s;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const DevicePoint p0 = line[i], p1 = line[i + 1];
    const double dx = static_cast<double>(p1.x) - p0.x, dy = static_cast<double>(p1.y) - p0.y;
    DevicePoint reached = p0;
    // A repetition under one pixel would lay copies without end: the segment is dashed instead.
    if (repetition >= 1.0) {
      const float length = std::sqrt(static_cast<float>(dx * dx + dy * dy));
      // Only whole copies are laid. For a segment of 100 pixels and a repetition of 30 there are
      // 3, starting at 0, 30 and 60; the stretch from 90 to 100 is dashed.
      const double copies = std::trunc(static_cast<double>(std::trunc(length)) / repetition);
      // Also keeps the division by norm below away from a segment of zero length, which has no
      // copies.
      if (copies >= 1.0) {
        const double norm = std::sqrt(dx * dx + dy * dy);
        const double stepX = dx / norm * repetition, stepY = dy / norm * repetition;
        const float angle = static_cast<float>(std::atan2(dy, dx));
        const auto n = static_cast<int64_t>(copies);
        for (int64_t k = 0; k < n; ++k) {
          // Each position is worked out from the start of the segment, so the cut-off fractions do
          // not add up along the line.
          const DevicePoint at{ToDevice(p0.x + static_cast<double>(k) * stepX),
                               ToDevice(p0.y + static_cast<double>(k) * stepY)};
          PaintSymbol(style, at, angle, 255);
        }
        reached = {ToDevice(p0.x + static_cast<double>(n) * stepX), ToDevice(p0.y + static_cast<double>(n) * stepY)};
      }
    }
    // Runs from the end of the last copy to the end of the segment, or over the whole segment when
    // no copy fits. If the copies fill it exactly, a line of zero length is passed on.
    const DevicePoint rest[2] = {reached, p1};
    DrawDashedPolyline(rest, DashStyleDashed, first.lineColour, penWidth, 255);
  }
}

}  // namespace Vyk
