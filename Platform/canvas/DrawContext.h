// The device context: GDI drawing into a CImage.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "Bitmap.h"
#include "Brush.h"
#include "Font.h"
#include "GdiTypes.h"
#include "Image.h"
#include "Pen.h"

typedef struct _cairo cairo_t;

namespace Vyk::Canvas {

struct sTextMetrics {
  int height = 0, ascent = 0, descent = 0, averageCharWidth = 0;
};

// A device context over an image it does not own (a memory device context with the image
// selected into it); it draws nothing while no image is selected. Drawing is not antialiased,
// and every GDI colour is written opaque (alpha 255).
//
// Coordinates are logical; the device pixel is the logical point plus the viewport origin.
// Which pixels each call covers (GDI's conventions, right and bottom excluded):
// - LineTo, Polyline, PolyPolyline with a one-pixel pen: the pixels of the line from the first
//   point up to but excluding the last one. Polygon and PolyPolygon outline every vertex.
// - FillRect, Rectangle, Ellipse, Arc, Pie: inside [left, right) x [top, bottom); outlines of
//   Rectangle, Ellipse, Arc and Pie lie inside that box, the pen's width inwards.
// - Polygon and PolyPolygon fill the pixels whose centres lie inside the outline (ALTERNATE or
//   WINDING), so a square from 0 to 10 fills pixels 0 to 9; the outline adds column and row 10.
// - BitBlt, StretchBlt, AlphaBlend, SetPixel: the destination rectangle's pixels.
// All drawing stays inside the clip rectangle. Pen styles apply to lines, polylines, polygon
// outlines and one-pixel rectangle outlines; the outlines of ellipses, arcs and pies, and of
// rectangles with wider pens, are solid.
class CDrawContext {
 public:
  CDrawContext() = default;
  explicit CDrawContext(CImage* image) { SelectImage(image); }
  ~CDrawContext();
  CDrawContext(const CDrawContext&) = delete;
  CDrawContext& operator=(const CDrawContext&) = delete;

  // Selects the image that receives the drawing (null: none) and returns the previous one.
  // The clip rectangle is reset to the whole image.
  CImage* SelectImage(CImage* image);
  CImage* GetImage() const { return m_image; }
  // Selects a bitmap (null: none) in place of the selected image or bitmap and returns the
  // previously selected bitmap (null when an image or nothing was selected). The clip rectangle
  // is reset to the whole bitmap. Pixel calls on bitmaps of 1, 16 and 24 bits work on the bits.
  CBitmap* SelectBitmap(CBitmap* bitmap);
  CBitmap* GetCurrentBitmap() const { return m_bitmap; }

  // Mapping: device = (logical - window origin) scaled by the mode + viewport origin. MM_TEXT
  // (the default) does not scale; MM_HIMETRIC takes 0.01 mm at the context's resolution, y up.
  // Shapes map their corners; pen widths, font heights and the sizes of BitBlt, StretchBlt and
  // AlphaBlend stay in device pixels in either mode.
  int SetMapMode(int mode);  // returns the previous mode; 0 (and no change) for another mode
  int GetMapMode() const { return m_state.mapMode; }
  POINT SetWindowOrg(int x, int y);
  POINT GetWindowOrg() const { return m_state.windowOrg; }
  void LPtoDP(POINT& p) const { p = Device(p); }
  void DPtoLP(POINT& p) const;
  // Sizes between device pixels and 0.01 mm at the context's resolution, rounded half away
  // from zero; both answer positive lengths for positive ones, whatever the mapping mode.
  void DPtoHIMETRIC(SIZE& size) const;
  void HIMETRICtoDP(SIZE& size) const;
  // This context's resolution and depth in place of the display's (0 restores the display's).
  void SetResolution(int dpiX, int dpiY);
  void SetBitsPerPixel(int bitsPerPixel);
  // The display's depth, 16, 24 or 32 (the default); other values are ignored.
  static void SetDisplayBitsPerPixel(int bitsPerPixel);

  // GDI's FillSolidRect: the rectangle in the colour, whatever the brush; false without a target.
  bool FillSolidRect(const RECT& rect, COLORREF colour);
  bool FillSolidRect(int x, int y, int cx, int cy, COLORREF colour) { return FillSolidRect({x, y, x + cx, y + cy}, colour); }
  bool SetPixelV(int x, int y, COLORREF colour) { return SetPixel(x, y, colour) != CLR_INVALID; }
  // Maps the source rectangle (xs, ys, width, height) onto the parallelogram whose corners for
  // the rectangle's upper-left, upper-right and lower-left corners are corners[0..2] (logical).
  // Each destination pixel takes the source pixel under its centre (nearest); with a one-bit
  // mask (same size as the source rectangle at (xMask, yMask)) only pixels whose mask bit is 1
  // are copied. False without source or target or for a degenerate parallelogram.
  bool PlgBlt(const POINT corners[3], const CDrawContext* source, int xs, int ys, int width, int height,
              const CBitmap* mask, int xMask, int yMask);

  // Selected objects and attributes; each setter returns the previous value.
  CPen SelectPen(const CPen& pen);
  CBrush SelectBrush(const CBrush& brush);
  CFont SelectFont(const CFont& font);
  const CPen& GetPen() const { return m_state.pen; }
  const CBrush& GetBrush() const { return m_state.brush; }
  const CFont& GetFont() const { return m_state.font; }
  COLORREF SetTextColor(COLORREF colour);
  COLORREF GetTextColor() const { return m_state.textColour; }
  COLORREF SetBkColor(COLORREF colour);
  COLORREF GetBkColor() const { return m_state.bkColour; }
  int SetBkMode(int mode);  // OPAQUE (the default) or TRANSPARENT
  int GetBkMode() const { return m_state.bkMode; }
  unsigned SetTextAlign(unsigned align);  // TA_LEFT | TA_TOP by default
  unsigned GetTextAlign() const { return m_state.textAlign; }
  int SetPolyFillMode(int mode);  // ALTERNATE (the default) or WINDING
  int GetPolyFillMode() const { return m_state.fillMode; }
  int SetStretchBltMode(int mode);  // COLORONCOLOR (nearest pixel, the default) or HALFTONE (filtered)
  int GetStretchBltMode() const { return m_state.stretchMode; }
  // The direction Arc and Pie run from the start radial to the end radial: AD_COUNTERCLOCKWISE
  // (the default) or AD_CLOCKWISE; 0 (and no change) for another value.
  int SetArcDirection(int direction);
  int GetArcDirection() const { return m_state.arcDirection; }
  POINT SetViewportOrg(int x, int y);
  POINT GetViewportOrg() const { return m_state.viewportOrg; }
  SIZE GetViewportExt() const { return {1, 1}; }  // the text mapping mode: one unit is one pixel

  // Saves the attributes, objects, clip and current position; RestoreDC(-1) restores the last
  // save, RestoreDC(n) the n-th (counting from 1), dropping the later ones.
  int SaveDC();
  bool RestoreDC(int saved);

  // Clip rectangle in logical coordinates; null selects the whole image.
  void SelectClipRect(const RECT* rect);
  void IntersectClipRect(const RECT& rect);
  RECT GetClipBox() const;  // logical coordinates

  POINT MoveTo(int x, int y);  // returns the previous position
  POINT GetCurrentPosition() const { return m_state.position; }
  bool LineTo(int x, int y);
  bool Polyline(std::span<const POINT> points);
  // counts[i] points form the i-th polyline (each at least 2).
  bool PolyPolyline(std::span<const POINT> points, std::span<const int> counts);
  bool Polygon(std::span<const POINT> points);
  bool PolyPolygon(std::span<const POINT> points, std::span<const int> counts);
  bool Rectangle(int left, int top, int right, int bottom);
  bool FillRect(const RECT& rect, const CBrush& brush);
  bool Ellipse(int left, int top, int right, int bottom);
  // A rectangle (device corners of the two logical points) with corners rounded by quarters of
  // an ellipse ew x eh pixels, filled with the brush and outlined inside by the pen.
  bool RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
  // Counter-clockwise from the radial through (xStart, yStart) to the radial through (xEnd, yEnd);
  // equal radials give the whole ellipse.
  bool Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
  bool Pie(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);

  COLORREF SetPixel(int x, int y, COLORREF colour);  // CLR_INVALID outside the clip or image
  COLORREF GetPixel(int x, int y) const;             // straight colour; CLR_INVALID outside

  // UTF-8 text at (x, y) aligned by the text alignment, in the selected font and text colour;
  // with OPAQUE background mode its box is first filled with the background colour.
  bool TextOut(int x, int y, std::string_view text);
  // UTF-8 text laid out in the rectangle by the DT_ format: left, centred or right; top,
  // centred (DT_VCENTER) or bottom (DT_BOTTOM); clipped to the rectangle unless DT_NOCLIP;
  // DT_SINGLELINE draws line breaks as spaces. With DT_CALCRECT nothing is drawn and the
  // rectangle's right and bottom are set to the text's extent. Answers the text's height.
  int DrawText(std::string_view text, RECT& rect, unsigned format);
  SIZE GetTextExtent(std::string_view text) const;
  sTextMetrics GetTextMetrics() const;

  // Copies source pixels (source coordinates are logical in `source`). SRCCOPY copies all four
  // bytes; the other operations combine red, green and blue bitwise and write alpha 255.
  // BLACKNESS, WHITENESS and DSTINVERT take no source.
  bool BitBlt(int x, int y, int width, int height, const CDrawContext* source, int xSource, int ySource, uint32_t rop);
  // SRCCOPY only; negative sizes mirror, as in GDI.
  bool StretchBlt(int x, int y, int width, int height, const CDrawContext* source, int xSource, int ySource,
                  int widthSource, int heightSource, uint32_t rop);
  // Blends the source over the destination with a constant opacity; `sourceAlpha` uses the
  // source's own alpha as well (AC_SRC_ALPHA), otherwise the source counts as opaque.
  bool AlphaBlend(int x, int y, int width, int height, const CDrawContext* source, int xSource, int ySource,
                  int widthSource, int heightSource, uint8_t constantAlpha, bool sourceAlpha);

  // HORZRES, VERTRES, HORZSIZE, VERTSIZE, LOGPIXELSX, LOGPIXELSY, BITSPIXEL, PLANES of the
  // display (every memory device context answers for the display, as GDI's do); 0 otherwise.
  int GetDeviceCaps(int index) const;
  // A context that prints: drawing code may choose polygons over bitmaps on it.
  void SetPrinting(bool printing) { m_printing = printing; }
  bool IsPrinting() const { return m_printing; }
  // The display that device contexts describe: by default 1920 x 1080 pixels at 96 dpi. The
  // application sets the real display's once it knows it.
  static void SetDisplayCaps(int widthPixels, int heightPixels, double dpiX, double dpiY);
  static void ResetDisplayCaps();

 private:
  struct sState {
    CPen pen;
    CBrush brush;
    CFont font;
    COLORREF textColour = 0;
    COLORREF bkColour = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    unsigned textAlign = TA_LEFT | TA_TOP;
    int fillMode = ALTERNATE;
    int stretchMode = COLORONCOLOR;
    int arcDirection = AD_COUNTERCLOCKWISE;
    POINT viewportOrg{};
    POINT position{};
    RECT clip{};  // device coordinates, within the image
    int mapMode = MM_TEXT;
    POINT windowOrg{};
  };

  cairo_t* Begin() const;  // a Cairo context clipped to the clip rectangle, or null
  void End(cairo_t* cr) const;
  bool SetBrushSource(cairo_t* cr, const CBrush& brush) const;
  void CosmeticLine(POINT from, POINT to, bool lastPixel, int& styleStep);
  void PenPath(std::span<const POINT> points, bool closed);
  bool RingOutline(cairo_t* cr, double left, double top, double right, double bottom, double width) const;
  bool ArcOrPie(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye, bool pie);
  POINT Device(POINT p) const;
  RECT DeviceRect(const RECT& r) const;  // both corners mapped, normalised

  // Bitmaps of 1, 16 and 24 bits: their bits are copied into the drawing image before a
  // drawing call and back after it.
  void SyncIn() const;
  void SyncOut() const;
  double DpiX() const;
  double DpiY() const;

  CImage* m_image = nullptr;
  CBitmap* m_bitmap = nullptr;
  int m_dpiX = 0, m_dpiY = 0, m_bitsPerPixel = 0;
  bool m_printing = false;
  sState m_state;
  std::vector<sState> m_saved;
};

}  // namespace Vyk::Canvas
