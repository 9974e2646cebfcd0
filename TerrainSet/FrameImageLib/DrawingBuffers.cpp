/*
 * Paints off screen and copies the result to an output context, and draws a logo and shapes
 * straight into a context. Each buffer class owns its contexts and the bitmaps selected into them;
 * a derived class paints in the virtual hooks, which Draw runs before it copies. Until
 * AdjustForScreenSize gets a positive size, width and height are 0 and copies and clears cover
 * nothing.
 */
#include "DrawingBuffers.h"

#include <algorithm>
#include <cmath>
#include <utility>

using Vyk::Canvas::CBitmap;
using Vyk::Canvas::CDrawContext;
using Vyk::Canvas::COLORREF;

CCreateBitmap::~CCreateBitmap() = default;

int CCreateBitmap::CreateBitmap(CBitmap& bitmap, int width, int height, int bitsPerPixel, int) {
  if (!bitmap.Create(width, height, bitsPerPixel)) bitmap.Destroy();
  return 1;
}

namespace {
// Saves the context's state and sets the plain pixel mapping for a copy or a clear.
struct sPixelScope {
  CDrawContext* dc;
  int saved = 0;
  explicit sPixelScope(CDrawContext* d) : dc(d) {
    if (!dc) return;
    // Saved before the mapping changes, so the restore brings back the mapping the context came
    // with; a drawing hook may have left a buffer in another mode.
    saved = dc->SaveDC();
    dc->SetMapMode(Vyk::Canvas::MM_TEXT);
    dc->SetWindowOrg(0, 0);
  }
  ~sPixelScope() {
    if (dc) dc->RestoreDC(saved);
  }
};

// Position and size are in pixels, hence the pixel scope on both contexts. The source is read from
// its own 0, 0. Gives 0 when a context is null or the blit fails.
int Copy(CDrawContext* to, int x, int y, int width, int height, CDrawContext* from) {
  if (!to || !from) return 0;
  sPixelScope a(to), b(from);
  return to->BitBlt(x, y, width, height, from, 0, 0, Vyk::Canvas::SRCCOPY) ? 1 : 0;
}

void Fill(CDrawContext* dc, int width, int height, COLORREF colour) {
  if (!dc) return;
  sPixelScope scope(dc);
  dc->FillSolidRect(0, 0, width, height, colour);
}
}  // namespace

// ---- one buffer ---------------------------------------------------------------------------

CDoubleBuffering::CDoubleBuffering(int dibSection) : m_dibSection(dibSection) { AdjustForDisplaySettings(); }

// The bitmap is a member and goes after this body, so the context that has it selected is gone
// first.
CDoubleBuffering::~CDoubleBuffering() { delete m_dc; }

void CDoubleBuffering::Draw(CDrawContext* output) {
  DrawBuffer(m_dc);
  CopyBufferToOutput(output);
}

void CDoubleBuffering::DrawBuffer(CDrawContext*) {}

void CDoubleBuffering::Clear(COLORREF colour) { Fill(m_dc, m_width, m_height, colour); }

CDrawContext* CDoubleBuffering::GetBufferDC() { return m_noContext ? nullptr : m_dc; }

int CDoubleBuffering::CopyBufferToOutput(CDrawContext* output) { return Copy(output, m_x, m_y, m_width, m_height, m_dc); }

// Only a changed size or force rebuilds the bitmap. After 800 x 600, a call with 10, 20, 800, 600,
// 0 just stores the new position; a width of 0 also keeps the old bitmap and size.
void CDoubleBuffering::AdjustForScreenSize(int x, int y, int width, int height, int force) {
  if (width > 0 && height > 0 && (force || width != m_width || height != m_height)) {
    // The bitmap leaves the context first, so that it is not selected while it is destroyed and
    // made again.
    m_dc->SelectBitmap(nullptr);
    m_bitmap.Destroy();
    CCreateBitmap::CreateBitmap(m_bitmap, width, height, m_dc->GetDeviceCaps(Vyk::Canvas::BITSPIXEL), m_dibSection);
    m_dc->SelectBitmap(&m_bitmap);
    m_needsBitmap = 0;
    m_width = width, m_height = height;
  }
  m_x = x, m_y = y;
}

// Also run by the constructor, when m_dc is still null. The bitmap and the stored size survive, so
// a later AdjustForScreenSize with the same size and no force would leave the new context without
// its bitmap. Pointers from an earlier GetBufferDC are dead after this.
void CDoubleBuffering::AdjustForDisplaySettings() {
  delete m_dc;
  m_dc = new CDrawContext;
  m_noContext = 0;
  m_needsBitmap = 1;
}

// ---- background and dynamic buffers -------------------------------------------------------

CTrippleBuffering::CTrippleBuffering() { AdjustForDisplaySettings(); }

CTrippleBuffering::~CTrippleBuffering() {
  delete m_backgroundDc;
  delete m_dynamicDc;
}

// The order matters: the full copy of the background wipes the previous dynamic drawing, so
// DrawDynamic has to come after it. The background hook runs on each call here; an override can
// ask MustRedrawBackground instead.
void CTrippleBuffering::Draw(CDrawContext* output) {
  DrawBackground(m_backgroundDc);
  CopyBackgroundToDynamic();
  DrawDynamic(m_dynamicDc);
  CopyDynamicToDisplay(output);
}

void CTrippleBuffering::DrawBackground(CDrawContext*) {}
void CTrippleBuffering::DrawDynamic(CDrawContext*) {}
CDrawContext* CTrippleBuffering::GetBackgroundDC() { return m_noContext ? nullptr : m_backgroundDc; }
CDrawContext* CTrippleBuffering::GetDynamicDC() { return m_noContext ? nullptr : m_dynamicDc; }

int CTrippleBuffering::MustRedrawBackground() { return std::exchange(m_redrawBackground, 0); }

// Both buffers start at 0, 0; m_x and m_y count only for copies to the display.
int CTrippleBuffering::CopyBackgroundToDynamic() {
  return Copy(m_dynamicDc, 0, 0, m_width, m_height, m_backgroundDc);
}
int CTrippleBuffering::CopyBackgroundToDisplay(CDrawContext* output) {
  return Copy(output, m_x, m_y, m_width, m_height, m_backgroundDc);
}
int CTrippleBuffering::CopyDynamicToDisplay(CDrawContext* output) {
  return Copy(output, m_x, m_y, m_width, m_height, m_dynamicDc);
}

// The two bitmaps are remade together with one size and depth, which the whole-buffer copy between
// them relies on.
void CTrippleBuffering::AdjustForScreenSize(int x, int y, int width, int height, int force) {
  if (width > 0 && height > 0 && (force || width != m_width || height != m_height)) {
    const int depth = m_backgroundDc->GetDeviceCaps(Vyk::Canvas::BITSPIXEL);
    m_backgroundDc->SelectBitmap(nullptr);
    m_dynamicDc->SelectBitmap(nullptr);
    m_background.Destroy();
    m_dynamic.Destroy();
    CCreateBitmap::CreateBitmap(m_background, width, height, depth, 1);
    CCreateBitmap::CreateBitmap(m_dynamic, width, height, depth, 1);
    m_backgroundDc->SelectBitmap(&m_background);
    m_dynamicDc->SelectBitmap(&m_dynamic);
    m_needsBitmap = 0;
    m_width = width, m_height = height;
  }
  m_x = x, m_y = y;
}

void CTrippleBuffering::AdjustForDisplaySettings() {
  delete m_backgroundDc;
  delete m_dynamicDc;
  m_backgroundDc = new CDrawContext;
  m_dynamicDc = new CDrawContext;
  m_noContext = 0;
  m_needsBitmap = 1;
}

void CTrippleBuffering::ClearDynamic(COLORREF colour) { Fill(m_dynamicDc, m_width, m_height, colour); }
void CTrippleBuffering::ClearBackground(COLORREF colour) { Fill(m_backgroundDc, m_width, m_height, colour); }

// ---- logo ---------------------------------------------------------------------------------

CSplashDraw::~CSplashDraw() = default;

namespace {
// Rounds halves away from zero within the signed 16-bit range: 22.5 gives 23, -22.5 gives -23 and
// 40000 gives 32767.
int Length(double v) {
  v = std::clamp(v, -32768.0, 32767.0);
  return static_cast<int>(v >= 0 ? v + 0.5 : v - 0.5);
}
}  // namespace

void CSplashDraw::MoxLogo(CDrawContext* dc, Vyk::Canvas::RECT& rect, int dimmed) {
  if (!dc) return;
  const COLORREF first = dimmed ? 0x000060 : 0x0000FF, second = dimmed ? 0x606060 : 0xFFFFFF;
  const Vyk::Canvas::CPen oldPen = dc->SelectPen(Vyk::Canvas::CPen(Vyk::Canvas::PS_SOLID, 1, first));
  const Vyk::Canvas::CBrush oldBrush = dc->SelectBrush(Vyk::Canvas::CBrush(first));
  const double width = rect.right - rect.left;
  // Corner and margin both follow the width, whatever the height: a width of 200 gives a corner of
  // 44 and a margin of 20 on all four sides.
  const int corner = Length(0.22 * width);
  dc->RoundRect(rect.left, rect.top, rect.right, rect.bottom, corner, corner);
  // The figure: a hill of three rectangles under a sun, cut by a wave, with a triangle peak.
  const int margin = Length(0.1 * width);
  const int l = rect.left + margin, t = rect.top + margin, r = rect.right - margin, b = rect.bottom - margin;
  const double w = r - l, h = b - t;
  dc->SelectPen(Vyk::Canvas::CPen(Vyk::Canvas::PS_SOLID, 1, second));
  dc->SelectBrush(Vyk::Canvas::CBrush(second));
  // Shares of the box inside the margins, counted from its upper left. With w = 160 the sun runs
  // from l + 99 to l + 144.
  dc->Ellipse(l + Length(0.62 * w), t, l + Length(0.9 * w), t + Length(0.28 * h));
  dc->Rectangle(l, t + Length(0.7 * h), r, b);
  dc->Rectangle(l + Length(0.1 * w), t + Length(0.5 * h), l + Length(0.45 * w), t + Length(0.7 * h));
  dc->Rectangle(l + Length(0.55 * w), t + Length(0.55 * h), l + Length(0.9 * w), t + Length(0.7 * h));
  // The base is the top edge of the left rectangle and the tip stands over its middle: 0.275 is
  // halfway between 0.1 and 0.45.
  const Vyk::Canvas::POINT peak[3] = {{l + Length(0.1 * w), t + Length(0.5 * h)},
                                      {l + Length(0.275 * w), t + Length(0.2 * h)},
                                      {l + Length(0.45 * w), t + Length(0.5 * h)}};
  dc->Polygon(peak);
  // Back to the colour of the rounded rectangle, so the two ellipses look like holes in the bottom
  // rectangle.
  dc->SelectPen(Vyk::Canvas::CPen(Vyk::Canvas::PS_SOLID, 1, first));
  dc->SelectBrush(Vyk::Canvas::CBrush(first));
  dc->Ellipse(l + Length(0.2 * w), t + Length(0.78 * h), l + Length(0.4 * w), t + Length(0.9 * h));
  dc->Ellipse(l + Length(0.6 * w), t + Length(0.78 * h), l + Length(0.8 * w), t + Length(0.9 * h));
  dc->SelectPen(oldPen);
  dc->SelectBrush(oldBrush);
}

// ---- shapes -------------------------------------------------------------------------------

Vyk::Canvas::CPen ShapePen(const CPenDefinition& pen) {
  const int w = static_cast<int>(pen.GetWidth() + 0.5);
  const int style = pen.GetStyle();
  // The three styles appear again with the 0x10000 bit (PS_GEOMETRIC), so a style that already
  // carries it is recognised too. Style 1 with width 3 becomes a geometric pen 50 wide, with width
  // 1 an ordinary pen; style 0 with width 3 stays an ordinary pen 3 wide.
  const bool plain = style == 0 || style == 5 || style == 6 || style == 0x10000 || style == 0x10005 || style == 0x10006;
  if (w > 1 && !plain)
    return Vyk::Canvas::CPen::Geometric(style | Vyk::Canvas::PS_GEOMETRIC, std::max(w, 50), pen.GetColor());
  return Vyk::Canvas::CPen(style, w, pen.GetColor());
}

CVLPolyline::~CVLPolyline() = default;
CVLPolygon::~CVLPolygon() = default;
CVLAxis::~CVLAxis() = default;

// Without points the context is not touched; otherwise the caller's pen is put back after drawing.
void CVLPolyline::Draw(CDrawContext* dc) {
  if (!dc || m_points.empty()) return;
  const Vyk::Canvas::CPen old = dc->SelectPen(ShapePen(m_pen));
  dc->Polyline(m_points);
  dc->SelectPen(old);
}

void CVLPolygon::Draw(CDrawContext* dc) {
  if (!dc || m_points.empty()) return;
  const Vyk::Canvas::CPen oldPen = dc->SelectPen(ShapePen(m_pen));
  const Vyk::Canvas::CBrush oldBrush = dc->SelectBrush(Vyk::Canvas::CBrush(m_fill));
  dc->Polygon(m_points);
  dc->SelectPen(oldPen);
  dc->SelectBrush(oldBrush);
}
