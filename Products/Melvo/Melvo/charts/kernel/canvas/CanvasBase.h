#pragma once
// The chart kernel's drawing surface. Everything the renderers draw goes through it in integer
// device pixels (x right, y down), with colours given as positions in the current palette and
// symbols, patterns, line styles and rasters as positions in the presentation library's tables.
// The base keeps the scales every drawing is multiplied by and the current palette, and carries
// the three painters that turn a vector symbol, a pattern tile and a complex line style into the
// primitive operations of the same canvas, so that a concrete canvas implements only primitives.
//
// The virtual operations keep a fixed order (the three Reserved slots included): canvases made
// elsewhere are called through this table as it stands. Add new operations at the end only.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Presentation.h"
#include "PresentationLibrary.h"

namespace Vyk::Cad {
class CAreaSet;
}

namespace Vyk {

// A device pixel position.
struct DevicePoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const DevicePoint&) const = default;
};

// A run of device points (first to one past the last).
using PointList = std::span<const DevicePoint>;
// A ring list: the first ring is the outer one, any further ring a hole in it.
using Ring = std::vector<DevicePoint>;
using RingList = std::vector<Ring>;

// 0 dashed, 1 dotted; any other value is a solid line.
enum DashStyle : int32_t { DashStyleDashed = 0, DashStyleDotted = 1, DashStyleSolid = 2 };
// 0 sans-serif, 1 serif, 2 monospaced; any other value is taken as sans-serif.
enum FontFamilyIndex : int32_t { FontSans = 0, FontSerif = 1, FontMono = 2 };
// Font styles; any other value is regular.
enum FontStyle : int32_t { FontRegular = 0, FontBold = 1, FontItalic = 2, FontBoldItalic = 3 };
// Where the drawing point lies on the text's box (TextJustification, shared with the drawing
// instructions' type): 0 top left, 1 top centre, 2 top right, 3 middle left, 4 centre, 5 middle
// right, 6 bottom left, 7 bottom centre, 8 bottom right; any other value is top left.
inline constexpr TextJustification JustifyTopLeft = 0;
inline constexpr TextJustification JustifyTopCentre = 1;
inline constexpr TextJustification JustifyTopRight = 2;
inline constexpr TextJustification JustifyMiddleLeft = 3;
inline constexpr TextJustification JustifyCentre = 4;
inline constexpr TextJustification JustifyMiddleRight = 5;
inline constexpr TextJustification JustifyBottomLeft = 6;
inline constexpr TextJustification JustifyBottomCentre = 7;
inline constexpr TextJustification JustifyBottomRight = 8;

// Width and height of a text, pixels.
struct TextSize {
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const TextSize&) const = default;
};

// Truncates toward zero to a device coordinate; values beyond the 32-bit range stop at its ends
// and a value that is not a number gives 0, so no geometry can make the conversion undefined.
int32_t ToDevice(double value);

// Nested symbols deeper than this are not drawn: a symbol that calls itself ends there.
inline constexpr int MaxSymbolDepth = 8;

class CCanvasBase {
 public:
  using ColorTable = CPalette;

  // The library is not owned and must outlive the canvas; it may be null (nothing to draw with).
  CCanvasBase(const CPresentationLibrary* library, float pixelsPerMillimetre);
  CCanvasBase(const CCanvasBase&) = delete;
  CCanvasBase& operator=(const CCanvasBase&) = delete;

  virtual ~CCanvasBase();
  virtual void SetPixelsPerMillimetre(float resolution);
  virtual float GetPixelsPerMillimetre() const;
  // Unknown names raise CIndexableMap's bad_index with the name; nothing changes then.
  virtual void SelectPaletteByName(const std::string& name);
  virtual void SelectPaletteByIndex(int index);
  virtual int GetPaletteIndex() const;
  // The empty name for a palette index the library does not have.
  virtual std::string GetPaletteName() const;
  // An empty table for a palette index the library does not have.
  virtual const ColorTable& GetColorTable() const;
  // Unknown names raise CIndexableMap's bad_index with the name.
  virtual int GetColorIndex(const std::string& name) const;
  // The empty name for an index outside the current table.
  virtual std::string GetColorName(int index) const;
  virtual void ReservedA(int value);
  virtual void SetSymbolScale(float scale);
  virtual float GetSymbolScale() const;
  virtual void SetLineScale(float scale);
  virtual float GetLineScale() const;
  virtual void SetTextScale(float scale);
  virtual float GetTextScale() const;
  virtual void SetOpacity(float opacity);
  virtual float GetOpacity() const;
  virtual bool CapabilityA() const;
  virtual bool CapabilityB() const;
  virtual bool CapabilityC() const;
  virtual void Clear(int colour);
  virtual void DrawRotatedSymbol(DevicePoint at, float rotation, int symbol, uint8_t alpha);
  virtual void DrawSymbol(DevicePoint at, int symbol, uint8_t alpha);
  virtual void DrawRaster(DevicePoint at, int raster, uint8_t alpha);
  virtual void DrawPolyline(PointList points, int colour, float width, uint8_t alpha);
  virtual void DrawDashedPolyline(PointList points, DashStyle dash, int colour, float width, uint8_t alpha);
  virtual void DrawLineStyle(PointList points, int lineStyle, uint8_t alpha);
  virtual void DrawEllipse(int32_t cx, int32_t cy, int32_t width, int32_t height, int colour, float penWidth,
                           uint8_t alpha);
  virtual void ReservedB(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
  virtual void FillEllipse(int32_t cx, int32_t cy, int32_t width, int32_t height, int colour, uint8_t alpha);
  // Bearings in degrees, clockwise from the top of the device.
  virtual void DrawArc(int32_t cx, int32_t cy, int32_t width, int32_t height, float startBearing, float endBearing,
                       int colour, float penWidth, uint8_t alpha);
  virtual void DrawDashedArc(int32_t cx, int32_t cy, int32_t width, int32_t height, float startBearing,
                             float endBearing, DashStyle dash, int colour, float penWidth, uint8_t alpha);
  // The area set in device coordinates.
  virtual void FillAreaSet(const Cad::CAreaSet& area, int colour, uint8_t alpha);
  virtual void FillPolygons(const RingList& rings, int colour, uint8_t alpha);
  virtual void FillPattern(const RingList& rings, int pattern, uint8_t alpha);
  virtual void ReservedC(int32_t, int32_t, int32_t, int32_t);
  // Sizes in points; the text is UTF-8.
  virtual void DrawText(DevicePoint at, const std::string& text, FontFamilyIndex family, FontStyle style, float size,
                        int colour, TextJustification justification, uint8_t alpha);
  // The angle in degrees, clockwise.
  virtual void DrawRotatedText(DevicePoint at, float angle, const std::string& text, FontFamilyIndex family,
                               FontStyle style, float size, int colour, TextJustification justification,
                               uint8_t alpha);
  virtual TextSize MeasureText(const std::string& text, FontFamilyIndex family, FontStyle style, float size);

  const CPresentationLibrary* Library() const { return m_library; }

  // The three painters, drawing through this canvas's own primitives. Symbol rotation in
  // radians, clockwise on the device.
  void PaintSymbol(const CVectorlet& symbol, DevicePoint at, float rotation, uint8_t alpha);
  // A pattern symbol for a tile: no rotation, the position taken at the pixel's centre, each
  // element's own alpha.
  void PaintTile(const CVectorlet& pattern, DevicePoint at);
  // A complex line style laid along the points.
  void PaintLineStyle(const CVectorlet& style, PointList points);

  // The symbol, pattern, line style or raster at a table position, null outside the table.
  const CVectorlet* SymbolAt(int index) const;
  const CVectorlet* PatternAt(int index) const;
  const CVectorlet* LineStyleAt(int index) const;
  const CRaster* RasterAt(int index) const;

  // The line-style painter's thinning and merging of a line's points (exposed for its callers
  // that lay out their own lines the same way): keeps the first and last point and every inner
  // point at least minDistance pixels from the last one kept, then drops collinear points.
  static std::vector<DevicePoint> ThinPoints(PointList points, double minDistance);
  static void MergeCollinear(std::vector<DevicePoint>& points);

 protected:
  // Stores the index with no check (the concrete canvas validates it).
  void StorePaletteIndex(int index) { m_paletteIndex = index; }

 private:
  void PaintElements(const CVectorlet& symbol, double px, double py, float rotation, uint8_t alpha, bool tile,
                     int depth);

  const CPresentationLibrary* m_library;
  float m_pixelsPerMillimetre;
  float m_symbolScale = 1.0f;
  float m_lineScale = 1.0f;
  float m_textScale = 1.0f;
  float m_opacity = 1.0f;
  int m_paletteIndex = 0;
};

}  // namespace Vyk
