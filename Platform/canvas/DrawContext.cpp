/*
 * Draws GDI-style shapes, text and bitmap copies onto a selected image, partly by writing pixels
 * and partly through Cairo and Pango. Logical coordinates pass through Device() to become pixels,
 * while the clip rectangle is kept in pixels. Cairo drawing is bracketed by Begin() and End(),
 * which also call SyncIn() and SyncOut() so that a bitmap of a depth other than 32 and its 32-bit
 * image agree; code that writes the image directly makes those calls itself. Pens, brushes, modes,
 * origins and the clip live in one state value that SaveDC() pushes and RestoreDC() brings back.
 * Screen size, resolution and depth are shared by the whole process under a mutex.
 */
#include "DrawContext.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <numbers>
#include <utility>

#include "CairoSupport.h"

namespace Vyk::Canvas {
namespace {

// The defaults here are also what ResetDisplayCaps() returns to. A context's own resolution or
// depth, when set, takes precedence over these values in GetDeviceCaps().
struct sDisplay {
  int width = 1920, height = 1080;
  double dpiX = 96.0, dpiY = 96.0;
  int bitsPerPixel = 32;
};
// Held for every read and write of g_display. The mutex is not recursive, so DpiX(), DpiY() and
// GetDeviceCaps() must not be called while it is held.
std::mutex g_displayGuard;
sDisplay g_display;

// Right and bottom are exclusive. Rectangles that do not meet give an all-zero one instead of
// inverted edges: {0,0,10,10} and {20,0,30,10} would give left 20 and right 10, and become {}.
// Pixel loops over the result then run zero times.
RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.IsEmpty()) r = {};
  return r;
}

// Puts the edges in ascending order. Callers need it for mirrored input and after a conversion
// from MM_HIMETRIC, which turns y over and so swaps top and bottom.
RECT Normalized(int left, int top, int right, int bottom) {
  return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

// One-pixel pen styles: lengths of on and off runs in pixels, starting with on.
std::span<const int> StylePattern(int style) {
  // The arrays are static because the function returns a span onto them, which must stay valid
  // after the return.
  static const std::array<int, 2> dash{18, 6}, dot{3, 3};
  static const std::array<int, 4> dashDot{9, 6, 3, 6};
  static const std::array<int, 6> dashDotDot{9, 3, 3, 3, 3, 3};
  switch (style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashDot;
    case PS_DASHDOTDOT: return dashDotDot;
    // An empty span means an unbroken line; StyleOn() and PenPath() both test for it.
    default: return {};
  }
}

// Reduces the step to one cycle, then takes off whole runs until the rest falls inside one; runs
// at even indices are on. For PS_DASHDOT (cycle 24) step 40 becomes 16, then 7 after the run of 9,
// then 1 after the run of 6, which lies in run 2: on. Steps are expected to be zero or more.
bool StyleOn(std::span<const int> pattern, int step) {
  if (pattern.empty()) return true;
  int cycle = 0;
  for (int n : pattern) cycle += n;
  int at = step % cycle;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (at < pattern[i]) return i % 2 == 0;
    at -= pattern[i];
  }
  // Not reached for a step of zero or more, since the remainder is smaller than the sum of the
  // runs.
  return true;
}

// A COLORREF has red in its low byte, while the image's words have blue there, so the channels are
// put together anew. RGB(255, 0, 0), which is 0x0000FF, becomes 0xFFFF0000.
uint32_t Opaque(COLORREF c) { return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// A Cairo context for measuring text outside any image.
cairo_t* MeasuringContext() {
  // One 1 x 1 surface and context per thread, made on first use and freed when the thread ends.
  // The surface is declared first because the context's initialiser uses it. Callers borrow the
  // context and must not destroy it.
  thread_local struct sHolder {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    ~sHolder() {
      cairo_destroy(cr);
      cairo_surface_destroy(surface);
    }
  } holder;
  return holder.cr;
}

// Takes the font's height as the em height in pixels, whatever the map mode. Fields not assigned
// here keep the defaults of sTextStyle.
detail::sTextStyle StyleOf(const CFont& font) {
  detail::sTextStyle style;
  style.face = font.Face();
  style.pixelSize = font.Height();
  style.weight = font.Weight();
  style.italic = font.Italic();
  style.underline = font.Underline();
  return style;
}

}  // namespace

CDrawContext::~CDrawContext() = default;

// Logical to device; sums beyond the 32-bit range are held at its ends.
POINT CDrawContext::Device(POINT p) const {
  // The sum is formed in 64 bits, so it cannot overflow before it is clamped.
  auto add = [](int32_t a, int32_t b) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} + b, INT32_MIN, INT32_MAX));
  };
  if (m_state.mapMode == MM_HIMETRIC) {
    auto scaled = [](double v) {
      // Clamped before the cast, because converting a double outside the range of int32_t is
      // undefined. Adding the half afterwards does no harm at the ends, as the cast truncates it
      // away.
      v = std::clamp(v, double{INT32_MIN}, double{INT32_MAX});
      return static_cast<int32_t>(v >= 0 ? v + 0.5 : v - 0.5);
    };
    // An inch has 2540 units of 0.01 mm, so at 96 dpi an x of 2540 from the window origin is 96
    // pixels. Logical y grows upwards, hence the minus: a y of 1270 lands 48 pixels above the
    // viewport origin.
    const double dx = (double(p.x) - m_state.windowOrg.x) * DpiX() / 2540.0;
    const double dy = -(double(p.y) - m_state.windowOrg.y) * DpiY() / 2540.0;
    return {add(scaled(dx), m_state.viewportOrg.x), add(scaled(dy), m_state.viewportOrg.y)};
  }
  // In MM_TEXT one unit is one pixel, so only the origins shift the point: x = 10 with window
  // origin 4 and viewport origin 100 gives 106.
  if (m_state.windowOrg.x != 0 || m_state.windowOrg.y != 0)
    p = {add(p.x, -m_state.windowOrg.x), add(p.y, -m_state.windowOrg.y)};
  return {add(p.x, m_state.viewportOrg.x), add(p.y, m_state.viewportOrg.y)};
}

// Both corners are converted before sorting, so the result has ordered edges in either map mode
// and its width and height can go straight to Cairo.
RECT CDrawContext::DeviceRect(const RECT& r) const {
  const POINT a = Device({r.left, r.top}), b = Device({r.right, r.bottom});
  return Normalized(a.x, a.y, b.x, b.y);
}

// Undoes Device() in reverse order: viewport origin off, scale, window origin on. Results are
// rounded to whole units. At 96 dpi a pixel spans about 26.46 units, so a pixel converted here and
// back by Device() is the same pixel; ArcOrPie() relies on that for its radii.
void CDrawContext::DPtoLP(POINT& p) const {
  const double x = double(p.x) - m_state.viewportOrg.x, y = double(p.y) - m_state.viewportOrg.y;
  auto rounded = [](double v) {
    v = std::clamp(v, double{INT32_MIN}, double{INT32_MAX});
    return static_cast<int32_t>(v >= 0 ? v + 0.5 : v - 0.5);
  };
  if (m_state.mapMode == MM_HIMETRIC)
    p = {rounded(x * 2540.0 / DpiX() + m_state.windowOrg.x), rounded(-y * 2540.0 / DpiY() + m_state.windowOrg.y)};
  else
    p = {rounded(x + m_state.windowOrg.x), rounded(y + m_state.windowOrg.y)};
}

// The fallback takes the display lock inside GetDeviceCaps() and gives the display's resolution
// rounded to a whole number.
double CDrawContext::DpiX() const {
  return m_dpiX > 0 ? m_dpiX : GetDeviceCaps(LOGPIXELSX);
}
double CDrawContext::DpiY() const {
  return m_dpiY > 0 ? m_dpiY : GetDeviceCaps(LOGPIXELSY);
}

// Scales a size only: origins, map mode and the upward y axis play no part. 96 pixels at 96 dpi
// become 2540 units, and halves round away from zero for both signs.
void CDrawContext::DPtoHIMETRIC(SIZE& size) const {
  auto conv = [](int v, double dpi) {
    const double r = v * 2540.0 / dpi;
    return static_cast<int32_t>(std::clamp(r >= 0 ? r + 0.5 : r - 0.5, double{INT32_MIN}, double{INT32_MAX}));
  };
  size = {conv(size.cx, DpiX()), conv(size.cy, DpiY())};
}

// The opposite scaling, also rounded, so going there and back need not return the same number: 100
// units at 96 dpi are 3.78, so 4 pixels, and these convert back to 106 units.
void CDrawContext::HIMETRICtoDP(SIZE& size) const {
  auto conv = [](int v, double dpi) {
    const double r = v * dpi / 2540.0;
    return static_cast<int32_t>(std::clamp(r >= 0 ? r + 0.5 : r - 0.5, double{INT32_MIN}, double{INT32_MAX}));
  };
  size = {conv(size.cx, DpiX()), conv(size.cy, DpiY())};
}

// Returns the previous mode, or 0 for a mode that is not supported, which leaves the current one
// in force. The clip does not move with the mode, being held in pixels.
int CDrawContext::SetMapMode(int mode) {
  if (mode != MM_TEXT && mode != MM_HIMETRIC) return 0;
  return std::exchange(m_state.mapMode, mode);
}

POINT CDrawContext::SetWindowOrg(int x, int y) { return std::exchange(m_state.windowOrg, POINT{x, y}); }

// Zero stands for the display's resolution, so a value of zero or less on one axis withdraws the
// setting for that axis alone. The values lie outside m_state, so RestoreDC() does not bring them
// back.
void CDrawContext::SetResolution(int dpiX, int dpiY) {
  m_dpiX = dpiX > 0 ? dpiX : 0;
  m_dpiY = dpiY > 0 ? dpiY : 0;
}

// An unsupported depth clears the context's own setting, and GetDeviceCaps() then reports the
// display's. It changes what is reported, not how the image is stored.
void CDrawContext::SetBitsPerPixel(int bitsPerPixel) {
  m_bitsPerPixel = bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32 ? bitsPerPixel : 0;
}

// Unlike the setter for one context, this ignores an unsupported depth and keeps the last good
// one, since there is nothing further to fall back to.
void CDrawContext::SetDisplayBitsPerPixel(int bitsPerPixel) {
  if (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32) return;
  std::lock_guard<std::mutex> lock(g_displayGuard);
  g_display.bitsPerPixel = bitsPerPixel;
}

// Refreshes the 32-bit image from the bits of a bitmap of another depth. It must run before the
// image is read or drawn on, or the work would start from whatever the image last held and
// SyncOut() would write that back over the bits. A 32-bit bitmap or a plain image needs nothing.
void CDrawContext::SyncIn() const {
  if (m_bitmap && m_bitmap->BitsPerPixel() != 32) m_bitmap->BitsToImage();
}
// The closing half of SyncIn(): without it, what was drawn on the image would not reach the bits
// that GetPixel() reads.
void CDrawContext::SyncOut() const {
  if (m_bitmap && m_bitmap->BitsPerPixel() != 32) m_bitmap->ImageToBits();
}

// Returns the bitmap selected before, or null if there was none or a plain image was selected. The
// context keeps just the pointer, so the bitmap must outlive its selection.
CBitmap* CDrawContext::SelectBitmap(CBitmap* bitmap) {
  CBitmap* previous = m_bitmap;
  SelectImage(bitmap ? bitmap->Image() : nullptr);
  // Must follow SelectImage(), which clears m_bitmap. A bitmap without an image counts as none.
  m_bitmap = bitmap && bitmap->Image() ? bitmap : nullptr;
  return previous;
}

// Uses neither brush nor pen and does not go through Cairo. Fails only when no image is selected;
// an area wholly clipped away is a success.
bool CDrawContext::FillSolidRect(const RECT& rect, COLORREF colour) {
  if (!m_image) return false;
  POINT a = Device({rect.left, rect.top}), b = Device({rect.right, rect.bottom});
  const RECT area = Intersect(Intersect(m_state.clip, {0, 0, m_image->Width(), m_image->Height()}),
                              Normalized(a.x, a.y, b.x, b.y));
  if (area.IsEmpty()) return true;
  // The bits are set one pixel at a time, so the whole bitmap need not be converted to the image
  // and back for a small fill.
  if (m_bitmap && m_bitmap->BitsPerPixel() != 32) {
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) m_bitmap->SetColour(x, y, colour);
    return true;
  }
  const uint32_t v = 0xFF000000u | (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
  for (int y = area.top; y < area.bottom; ++y) std::fill(m_image->Row(y) + area.left, m_image->Row(y) + area.right, v);
  return true;
}

// Walks the destination pixels and works out the source pixel for each, so an enlarged or slanted
// copy has no holes. The corners are where the source's top-left, top-right and bottom-left go;
// nothing is filtered. Returns false for missing input, source sizes of zero or less and corners
// on one line.
bool CDrawContext::PlgBlt(const POINT corners[3], const CDrawContext* source, int xs, int ys, int width, int height,
                          const CBitmap* mask, int xMask, int yMask) {
  if (!corners || !source || !source->m_image || !m_image || width <= 0 || height <= 0) return false;
  const POINT p1 = Device(corners[0]), p2 = Device(corners[1]), p3 = Device(corners[2]);
  // Destination = p1 + u * (p2 - p1) / width + v * (p3 - p1) / height for source offsets (u, v).
  const double ax = double(p2.x - p1.x) / width, ay = double(p2.y - p1.y) / width;
  const double bx = double(p3.x - p1.x) / height, by = double(p3.y - p1.y) / height;
  // Zero when the three corners lie on a line; the mapping then has no inverse and the divisions
  // below would fail.
  const double det = ax * by - ay * bx;
  if (det == 0) return false;
  // Both images are brought up to date before the snapshot is taken, so that it holds the current
  // bits.
  source->SyncIn();
  SyncIn();
  const CImage snapshot = *source->m_image;  // the source may be this image
  const POINT so = source->Device({xs, ys});
  // The fourth corner follows from the other three. The bounding box needs it, since in a slanted
  // parallelogram it can be the outermost point.
  const double p4x = p2.x + p3.x - p1.x, p4y = p2.y + p3.y - p1.y;
  const int minX = static_cast<int>(std::floor(std::min({double(p1.x), double(p2.x), double(p3.x), p4x})));
  const int maxX = static_cast<int>(std::ceil(std::max({double(p1.x), double(p2.x), double(p3.x), p4x})));
  const int minY = static_cast<int>(std::floor(std::min({double(p1.y), double(p2.y), double(p3.y), p4y})));
  const int maxY = static_cast<int>(std::ceil(std::max({double(p1.y), double(p2.y), double(p3.y), p4y})));
  const RECT area = Intersect(Intersect(m_state.clip, {0, 0, m_image->Width(), m_image->Height()}),
                              {minX, minY, maxX, maxY});
  for (int y = area.top; y < area.bottom; ++y) {
    uint32_t* row = m_image->Row(y);
    for (int x = area.left; x < area.right; ++x) {
      // Tests the pixel's centre and solves the two equations for (u, v). With corners (0,0),
      // (20,0), (0,10) and a 10 x 10 source, pixel (5,3) has dx 5.5 and dy 3.5; det is 2, so u =
      // 2.75 and v = 3.5, which picks source offset (2,3).
      const double dx = x + 0.5 - p1.x, dy = y + 0.5 - p1.y;
      const double u = (dx * by - dy * bx) / det, v = (ax * dy - ay * dx) / det;
      if (!(u >= 0 && u < width && v >= 0 && v < height)) continue;
      const int iu = static_cast<int>(u), iv = static_cast<int>(v);
      // A raw mask value of 0 leaves the destination pixel as it was. The mask is addressed by
      // source offset, so it is stretched and slanted together with the source.
      if (mask && mask->GetRaw(xMask + iu, yMask + iv) == 0) continue;
      const int sx = so.x + iu, sy = so.y + iv;
      // Source positions outside the snapshot leave the destination untouched, whereas BitBlt()
      // reads them as zero.
      if (sx < 0 || sy < 0 || sx >= snapshot.Width() || sy >= snapshot.Height()) continue;
      row[x] = snapshot.Row(sy)[sx];
    }
  }
  SyncOut();
  return true;
}

// Resets the clip to the whole image and drops any bitmap, so that the sync calls do not act on
// one that is no longer drawn to. The remaining state stays. Null gives an empty clip, and Begin()
// then refuses to draw. The pointer is not owned.
CImage* CDrawContext::SelectImage(CImage* image) {
  CImage* previous = m_image;
  m_bitmap = nullptr;
  m_image = image;
  m_state.clip = image ? RECT{0, 0, image->Width(), image->Height()} : RECT{};
  return previous;
}

// The setters from here on return the former value, so a caller restores it by passing that back.
CPen CDrawContext::SelectPen(const CPen& pen) { return std::exchange(m_state.pen, pen); }
CBrush CDrawContext::SelectBrush(const CBrush& brush) { return std::exchange(m_state.brush, brush); }
CFont CDrawContext::SelectFont(const CFont& font) { return std::exchange(m_state.font, font); }
// Keeps the three colour bytes and drops the top one, which marks special values in a COLORREF.
COLORREF CDrawContext::SetTextColor(COLORREF c) { return std::exchange(m_state.textColour, c & 0xFFFFFF); }
COLORREF CDrawContext::SetBkColor(COLORREF c) { return std::exchange(m_state.bkColour, c & 0xFFFFFF); }
// An unknown mode returns 0 and changes nothing; the fill mode and arc direction setters follow
// the same rule.
int CDrawContext::SetBkMode(int mode) {
  if (mode != OPAQUE && mode != TRANSPARENT) return 0;
  return std::exchange(m_state.bkMode, mode);
}
// Stored unchecked; TextOut() reads the flags when it draws.
unsigned CDrawContext::SetTextAlign(unsigned align) { return std::exchange(m_state.textAlign, align); }
int CDrawContext::SetPolyFillMode(int mode) {
  if (mode != ALTERNATE && mode != WINDING) return 0;
  return std::exchange(m_state.fillMode, mode);
}
int CDrawContext::SetArcDirection(int direction) {
  if (direction != AD_COUNTERCLOCKWISE && direction != AD_CLOCKWISE) return 0;
  return std::exchange(m_state.arcDirection, direction);
}
// Any value is accepted, but only HALFTONE has an effect: StretchBlt() and AlphaBlend() then
// filter instead of taking the nearest pixel.
int CDrawContext::SetStretchBltMode(int mode) { return std::exchange(m_state.stretchMode, mode); }
POINT CDrawContext::SetViewportOrg(int x, int y) { return std::exchange(m_state.viewportOrg, POINT{x, y}); }

// Returns the new depth, so the first save gives 1. The selected image or bitmap, the resolution
// and the depth are not part of the saved state.
int CDrawContext::SaveDC() {
  m_saved.push_back(m_state);
  return static_cast<int>(m_saved.size());
}

// A positive number names a level returned by SaveDC(), a negative one counts back from the
// latest. With three levels saved, 2 takes index 1 and -1 takes index 2. Zero or a level that does
// not exist fails and changes nothing.
bool CDrawContext::RestoreDC(int saved) {
  const int count = static_cast<int>(m_saved.size());
  const int index = saved < 0 ? count + saved : saved - 1;
  if (index < 0 || index >= count) return false;
  // Copied before the resize, which destroys this level together with those saved after it.
  m_state = m_saved[static_cast<std::size_t>(index)];
  m_saved.resize(static_cast<std::size_t>(index));
  return true;
}

// Replaces the clip, so it can widen it again; null opens the whole image. The rectangle is
// converted now and kept in pixels, so later changes of origin or map mode do not move it.
void CDrawContext::SelectClipRect(const RECT* rect) {
  const RECT whole = m_image ? RECT{0, 0, m_image->Width(), m_image->Height()} : RECT{};
  if (!rect) {
    m_state.clip = whole;
    return;
  }
  const POINT a = Device({rect->left, rect->top}), b = Device({rect->right, rect->bottom});
  m_state.clip = Intersect(whole, Normalized(a.x, a.y, b.x, b.y));
}

// Can only narrow the clip. Use SelectClipRect() or a SaveDC() and RestoreDC() pair to widen it
// again, as DrawText() does.
void CDrawContext::IntersectClipRect(const RECT& rect) {
  const POINT a = Device({rect.left, rect.top}), b = Device({rect.right, rect.bottom});
  m_state.clip = Intersect(m_state.clip, Normalized(a.x, a.y, b.x, b.y));
}

// With origins at zero and 96 dpi, a clip of {0,0,96,96} pixels comes back as {0,0,2540,-2540} in
// MM_HIMETRIC.
RECT CDrawContext::GetClipBox() const {
  const RECT& c = m_state.clip;
  POINT a{c.left, c.top}, b{c.right, c.bottom};
  DPtoLP(a);
  DPtoLP(b);
  return {a.x, a.y, b.x, b.y};  // in MM_HIMETRIC the top lies above the bottom, as in GDI
}

// Null means there is nothing to draw on, which the drawing methods mostly report as success. A
// context that is returned must be given to End(), which frees it and finishes the write-back.
cairo_t* CDrawContext::Begin() const {
  if (!m_image || !m_image->Surface()) return nullptr;
  // Cut to the image again, since RestoreDC() can bring back a clip that was set while a larger
  // image was selected.
  const RECT clip = Intersect(m_state.clip, {0, 0, m_image->Width(), m_image->Height()});
  if (clip.IsEmpty()) return nullptr;
  cairo_t* cr = cairo_create(m_image->Surface());
  cairo_rectangle(cr, clip.left, clip.top, clip.Width(), clip.Height());
  cairo_clip(cr);
  // Without antialiasing a pixel is either painted or left alone, as in GDI, and shapes that share
  // an edge show no blended seam.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  // Placed after the early returns, so a call that draws nothing costs no conversion and needs no
  // SyncOut().
  SyncIn();
  return cr;
}

// The order matters: the flush completes Cairo's pending work in the image's memory, and only then
// may SyncOut() or direct pixel access read it.
void CDrawContext::End(cairo_t* cr) const {
  cairo_destroy(cr);
  cairo_surface_flush(m_image->Surface());
  SyncOut();
}

// False means there is nothing to paint with, for a null brush or a missing or empty pattern
// image. Callers then skip the fill but still draw the outline and call End().
bool CDrawContext::SetBrushSource(cairo_t* cr, const CBrush& brush) const {
  switch (brush.Kind()) {
    case CBrush::Solid:
      detail::SetSourceArgb(cr, ArgbOf(brush.Colour()));
      return true;
    case CBrush::Hatch: {
      // In transparent mode the background is 0, which has no alpha, so what lies under the hatch
      // shows between its lines.
      cairo_pattern_t* p = detail::HatchPattern(brush.HatchStyle(), ArgbOf(brush.Colour()),
                                                m_state.bkMode == OPAQUE ? ArgbOf(m_state.bkColour) : 0);
      cairo_set_source(cr, p);
      // Cairo holds its own reference once the source is set, so the one made here is released at
      // once.
      cairo_pattern_destroy(p);
      return true;
    }
    case CBrush::Pattern: {
      const CImage* image = brush.PatternImage();
      if (!image || image->Width() == 0 || image->Height() == 0) return false;
      cairo_pattern_t* p = cairo_pattern_create_for_surface(image->Surface());
      // The pattern repeats from the origin of the image, not of the shape, so neighbouring shapes
      // filled with one brush join without a break. Nearest filtering keeps its pixels exact.
      cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
      cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
      cairo_set_source(cr, p);
      cairo_pattern_destroy(p);
      return true;
    }
    case CBrush::Null: return false;
  }
  return false;
}


// The line from `from` towards `to` (logical), the last pixel only when asked: one pixel per
// step along the longer axis, the other coordinate rounded to nearest (halves towards the
// start). Only the steps that can reach the clip rectangle are walked, so far-away ends cost
// nothing.
void CDrawContext::CosmeticLine(POINT from, POINT to, bool lastPixel, int& styleStep) {
  // `styleStep` carries the dash position from one segment to the next; callers start it at 0 for
  // each new figure.
  if (!m_image) return;
  const POINT a = Device(from), b = Device(to);
  const std::span<const int> pattern = StylePattern(m_state.pen.Style());
  const uint32_t ink = Opaque(m_state.pen.Colour());
  // Gaps are painted only in opaque mode; otherwise they keep what was there.
  const bool gaps = !pattern.empty() && m_state.bkMode == OPAQUE;
  const uint32_t gap = Opaque(m_state.bkColour);
  // The ends may lie at opposite limits of the 32-bit range, so their distance needs 64 bits.
  const int64_t dx = std::abs(int64_t{b.x} - a.x), dy = std::abs(int64_t{b.y} - a.y);
  const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  const bool xMajor = dx >= dy;
  const int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  // A line of no length has no steps unless the last pixel is asked for, and then it is a single
  // pixel.
  const int64_t steps = major + (lastPixel ? 1 : 0);
  const int base = styleStep;
  // Advanced by the full length before any early return or clipping, so the dashes of the
  // following segments do not depend on how much of this one is visible.
  styleStep = static_cast<int>(base + steps);
  if (steps == 0) return;
  // Steps whose major coordinate lies inside the clip rectangle.
  const RECT clip = Intersect(m_state.clip, {0, 0, m_image->Width(), m_image->Height()});
  if (clip.IsEmpty()) return;
  SyncIn();
  const int64_t start = xMajor ? a.x : a.y, dir = xMajor ? sx : sy;
  const int64_t lo = xMajor ? clip.left : clip.top, hi = (xMajor ? clip.right : clip.bottom) - 1;
  // Turns the clip's range into step numbers. Walking left from 100 with clip columns 0 to 49
  // gives first = 51 and last = 100. If the line misses the clip, first exceeds last and the loop
  // does not run.
  int64_t first = dir > 0 ? lo - start : start - hi, last = dir > 0 ? hi - start : start - lo;
  first = std::max<int64_t>(first, 0), last = std::min<int64_t>(last, steps - 1);
  for (int64_t i = first; i <= last; ++i) {
    // The term major - 1 makes exact halves round down, towards the start. For major 4 and minor
    // 2, steps 0 to 4 give offsets 0, 0, 1, 1, 2. The product 2 * i * minor can reach about 2^65,
    // hence 128 bits, and a zero major would divide by zero.
    const int64_t offset =
        major == 0 ? 0 : static_cast<int64_t>((static_cast<__int128>(2) * i * minor + major - 1) / (2 * static_cast<__int128>(major)));
    const int64_t x = xMajor ? a.x + sx * i : a.x + sx * offset;
    const int64_t y = xMajor ? a.y + sy * offset : a.y + sy * i;
    // Needed although the steps were limited: that covered the longer axis, and the other
    // coordinate can still be outside.
    if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) continue;
    const int step = static_cast<int>(base + i);
    if (StyleOn(pattern, step)) m_image->SetPixel(static_cast<int>(x), static_cast<int>(y), ink);
    else if (gaps) m_image->SetPixel(static_cast<int>(x), static_cast<int>(y), gap);
  }
  SyncOut();
}

// A pen wider than one pixel: stroked through the pixel centres of the points.
void CDrawContext::PenPath(std::span<const POINT> points, bool closed) {
  // Draws the points as one path, so that corners get proper joins. Begin() may succeed with no
  // points given, and its context must then still be ended.
  cairo_t* cr = Begin();
  if (!cr || points.empty()) {
    if (cr) End(cr);
    return;
  }
  for (std::size_t i = 0; i < points.size(); ++i) {
    // Half a pixel is added because Cairo's whole coordinates lie on pixel corners.
    const POINT p = Device(points[i]);
    if (i == 0) cairo_move_to(cr, p.x + 0.5, p.y + 0.5);
    else cairo_line_to(cr, p.x + 0.5, p.y + 0.5);
  }
  if (closed) cairo_close_path(cr);
  // The width is in pixels, as Cairo's transform is left untouched here.
  const double width = m_state.pen.Width();
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  const std::span<const int> pattern = StylePattern(m_state.pen.Style());
  if (!pattern.empty()) {
    // Runs scaled by the width; the round caps then close the gaps of dots, so the off runs
    // are widened by the cap.
    std::vector<double> dashes;
    // For PS_DOT at width 3 the on run is 3 and the off run 3 + 3 = 6. The round caps add 1.5 at
    // both ends, so dots of 6 with gaps of 3 are seen.
    for (std::size_t i = 0; i < pattern.size(); ++i)
      dashes.push_back(i % 2 == 0 ? pattern[i] * width / 3.0 : pattern[i] * width / 3.0 + width);
    cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), 0);
  }
  detail::SetSourceArgb(cr, ArgbOf(m_state.pen.Colour()));
  cairo_stroke(cr);
  End(cr);
}

// The position is kept in logical units and is part of the saved state.
POINT CDrawContext::MoveTo(int x, int y) { return std::exchange(m_state.position, POINT{x, y}); }

// The position moves even when a null pen draws nothing. A thin line leaves out its end pixel,
// which a following LineTo() paints as its first. Dashes begin anew with each call.
bool CDrawContext::LineTo(int x, int y) {
  const POINT to{x, y};
  const POINT from = std::exchange(m_state.position, to);
  if (m_state.pen.IsNull()) return true;
  if (m_state.pen.Width() <= 1) {
    int step = 0;
    CosmeticLine(from, to, false, step);
  } else {
    const POINT line[] = {from, to};
    PenPath(line, false);
  }
  return true;
}

// Neither reads nor moves the current position. One step counter runs through the segments, so
// dashes carry on round the corners; a thin line leaves out the very last pixel.
bool CDrawContext::Polyline(std::span<const POINT> points) {
  if (points.size() < 2) return false;
  if (m_state.pen.IsNull()) return true;
  if (m_state.pen.Width() <= 1) {
    int step = 0;
    for (std::size_t i = 1; i < points.size(); ++i) CosmeticLine(points[i - 1], points[i], false, step);
  } else {
    PenPath(points, false);
  }
  return true;
}

// Checks all counts before drawing, so a bad one leaves the image unchanged. Points beyond the sum
// of the counts are ignored.
bool CDrawContext::PolyPolyline(std::span<const POINT> points, std::span<const int> counts) {
  std::size_t at = 0;
  for (int n : counts) {
    // The test for n < 2 comes first, so a negative count is never cast to an unsigned size.
    if (n < 2 || at + static_cast<std::size_t>(n) > points.size()) return false;
    at += static_cast<std::size_t>(n);
  }
  at = 0;
  for (int n : counts) {
    Polyline(points.subspan(at, static_cast<std::size_t>(n)));
    at += static_cast<std::size_t>(n);
  }
  return true;
}

bool CDrawContext::Polygon(std::span<const POINT> points) {
  const int counts[] = {static_cast<int>(points.size())};
  return PolyPolygon(points, counts);
}

// Fills all rings as a single path and then outlines them one by one. Filling them separately
// would lose the holes that the fill mode makes where rings overlap.
bool CDrawContext::PolyPolygon(std::span<const POINT> points, std::span<const int> counts) {
  std::size_t total = 0;
  for (int n : counts) {
    if (n < 2) return false;
    total += static_cast<std::size_t>(n);
  }
  if (total > points.size() || counts.empty()) return false;
  if (cairo_t* cr = Begin()) {
    if (SetBrushSource(cr, m_state.brush)) {
      std::size_t at = 0;
      std::vector<detail::sPointD> ring;
      for (int n : counts) {
        ring.clear();
        for (int i = 0; i < n; ++i) {
          const POINT p = Device(points[at + static_cast<std::size_t>(i)]);
          ring.push_back({static_cast<double>(p.x), static_cast<double>(p.y)});
        }
        detail::AppendFillRing(cr, ring);
        at += static_cast<std::size_t>(n);
      }
      // With ALTERNATE a ring inside another is a hole whichever way it runs; with WINDING it is
      // one only if it runs the opposite way.
      cairo_set_fill_rule(cr, m_state.fillMode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
      cairo_fill(cr);
    }
    // Ended before the outlines, which do their own syncing. On a bitmap of another depth, their
    // SyncIn() would otherwise overwrite the fill before it had been written back.
    End(cr);
  }
  if (m_state.pen.IsNull()) return true;
  std::size_t at = 0;
  for (int n : counts) {
    const std::span<const POINT> ring = points.subspan(at, static_cast<std::size_t>(n));
    if (m_state.pen.Width() <= 1) {
      int step = 0;
      // The modulo leads the last edge back to the first point. Leaving out the end pixels means a
      // corner is painted by the edge that starts there, not twice.
      for (std::size_t i = 0; i < ring.size(); ++i) CosmeticLine(ring[i], ring[(i + 1) % ring.size()], false, step);
    } else {
      PenPath(ring, true);
    }
    at += static_cast<std::size_t>(n);
  }
  return true;
}

// Takes its brush as an argument, so the selected one does not matter. Edges given in reverse
// order are accepted, and a brush with nothing to paint still counts as success.
bool CDrawContext::FillRect(const RECT& rect, const CBrush& brush) {
  const RECT r = Normalized(rect.left, rect.top, rect.right, rect.bottom);
  if (r.IsEmpty()) return true;
  cairo_t* cr = Begin();
  if (!cr) return true;
  if (SetBrushSource(cr, brush)) {
    const RECT d = DeviceRect(r);
    cairo_rectangle(cr, d.left, d.top, d.Width(), d.Height());
    cairo_fill(cr);
  }
  End(cr);
  return true;
}

// An outline of the given width inside the box: the box minus the box shrunk by the width.
bool CDrawContext::RingOutline(cairo_t* cr, double left, double top, double right, double bottom, double width) const {
  cairo_rectangle(cr, left, top, right - left, bottom - top);
  // A 10 x 10 box with width 3 keeps a 4 x 4 hole. At width 5 no room is left inside, so the box
  // is filled solid.
  if (right - left > 2 * width && bottom - top > 2 * width)
    cairo_rectangle(cr, left + width, top + width, right - left - 2 * width, bottom - top - 2 * width);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  detail::SetSourceArgb(cr, ArgbOf(m_state.pen.Colour()));
  cairo_fill(cr);
  return true;
}

// Right and bottom are exclusive: in MM_TEXT, (0, 0, 10, 5) covers columns 0 to 9 and rows 0 to 4,
// outline included. The fill comes first and the outline is painted over its edge.
bool CDrawContext::Rectangle(int left, int top, int right, int bottom) {
  const RECT r = Normalized(left, top, right, bottom);
  if (r.IsEmpty()) return true;
  FillRect(r, m_state.brush);
  if (m_state.pen.IsNull()) return true;
  if (m_state.pen.Width() <= 1) {
    const POINT corners[] = {{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
    int step = 0;
    // A box one unit thick has its sides on top of each other, so walking all four would go over
    // the same pixels twice and upset a dash pattern. One line including its last pixel covers it.
    if (r.Width() == 1 || r.Height() == 1) {
      CosmeticLine(corners[0], corners[2], true, step);
      return true;
    }
    for (int i = 0; i < 4; ++i) CosmeticLine(corners[i], corners[(i + 1) % 4], false, step);
    return true;
  }
  // A wide pen is painted as a band inside the box; a stroke centred on the edge would spill over
  // by half its width.
  if (cairo_t* cr = Begin()) {
    const RECT d = DeviceRect(r);
    RingOutline(cr, d.left, d.top, d.right, d.bottom, m_state.pen.Width());
    End(cr);
  }
  return true;
}

namespace {
// Builds the path from a unit circle under a scaled transform, restored before painting so that
// the brush is not stretched. Radii of zero or less add nothing: a zero scale would put the
// context into an error state, and an absent inner ellipse makes the outline solid.
void EllipsePath(cairo_t* cr, double cx, double cy, double rx, double ry) {
  if (rx <= 0 || ry <= 0) return;
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  // Keeps Cairo from joining the arc to the end of an earlier figure with a straight line.
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
  cairo_close_path(cr);
  cairo_restore(cr);
}
}  // namespace

bool CDrawContext::Ellipse(int left, int top, int right, int bottom) {
  const RECT r = Normalized(left, top, right, bottom);
  if (r.IsEmpty()) return true;
  cairo_t* cr = Begin();
  if (!cr) return true;
  const RECT d = DeviceRect(r);
  const double cx = d.left + d.Width() / 2.0, cy = d.top + d.Height() / 2.0, rx = d.Width() / 2.0, ry = d.Height() / 2.0;
  if (SetBrushSource(cr, m_state.brush)) {
    EllipsePath(cr, cx, cy, rx, ry);
    cairo_fill(cr);
  }
  if (!m_state.pen.IsNull()) {
    const double w = m_state.pen.Width();
    // Two ellipses under the even-odd rule leave a ring. A box 20 wide with a pen of 3 has
    // horizontal radii of 10 and 7, so the outline stays within the box.
    EllipsePath(cr, cx, cy, rx, ry);
    EllipsePath(cr, cx, cy, rx - w, ry - w);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    detail::SetSourceArgb(cr, ArgbOf(m_state.pen.Colour()));
    cairo_fill(cr);
  }
  End(cr);
  return true;
}

namespace {
// A rectangle with corners rounded by quarter ellipses of ew x eh (GDI's RoundRect).
void RoundRectPath(cairo_t* cr, double l, double t, double r, double b, double ew, double eh) {
  // The ellipse sizes are full diameters, cut to the box and then halved: 20 in a box 12 wide
  // gives a radius of 6, and the two corners meet in the middle.
  const double rx = std::min(ew, r - l) / 2, ry = std::min(eh, b - t) / 2;
  cairo_new_sub_path(cr);
  // Handled apart, since scaling by a zero radius would be an error in Cairo.
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(cr, l, t, r - l, b - t);
    return;
  }
  // Adds a quarter circle, clockwise on the screen. Cairo joins it to the previous corner with a
  // straight line, so the sides of the box need no calls of their own, but the corners must come
  // in clockwise order.
  auto corner = [cr](double cx, double cy, double ax, double ay, double from) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, ax, ay);
    cairo_arc(cr, 0, 0, 1, from, from + std::numbers::pi / 2);
    cairo_restore(cr);
  };
  corner(r - rx, t + ry, rx, ry, -std::numbers::pi / 2);
  corner(r - rx, b - ry, rx, ry, 0);
  corner(l + rx, b - ry, rx, ry, std::numbers::pi / 2);
  corner(l + rx, t + ry, rx, ry, std::numbers::pi);
  cairo_close_path(cr);
}
}  // namespace

bool CDrawContext::RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
  POINT a = Device({left, top}), b = Device({right, bottom});
  const RECT r = Normalized(a.x, a.y, b.x, b.y);
  if (r.IsEmpty()) return true;
  cairo_t* cr = Begin();
  if (!cr) return true;
  // Negative ellipse sizes count by their absolute value.
  const double ew = std::abs(ellipseWidth), eh = std::abs(ellipseHeight);
  if (SetBrushSource(cr, m_state.brush)) {
    RoundRectPath(cr, r.left, r.top, r.right, r.bottom, ew, eh);
    cairo_fill(cr);
  }
  if (!m_state.pen.IsNull()) {
    const double w = m_state.pen.Width();
    RoundRectPath(cr, r.left, r.top, r.right, r.bottom, ew, eh);
    // Taking twice the pen width off the diameters takes it once off the radii, so the band keeps
    // its width at the corners: 20 with a pen of 3 gives radii of 10 and 7. Small corners become
    // square inside, and a box without room inside is filled solid.
    if (r.Width() > 2 * w && r.Height() > 2 * w)
      RoundRectPath(cr, r.left + w, r.top + w, r.right - w, r.bottom - w, std::max(0.0, ew - 2 * w),
                    std::max(0.0, eh - 2 * w));
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    detail::SetSourceArgb(cr, ArgbOf(m_state.pen.Colour()));
    cairo_fill(cr);
  }
  End(cr);
  return true;
}

// Goes counter-clockwise from (xs, ys) to (xe, ye); Arc() and Pie() swap the points for the other
// direction. The points give directions from the centre and need not lie on the ellipse.
bool CDrawContext::ArcOrPie(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye, bool pie) {
  const RECT r = Normalized(left, top, right, bottom);
  if (r.IsEmpty()) return true;
  const RECT d = DeviceRect(r);
  const double cx = d.left + d.Width() / 2.0, cy = d.top + d.Height() / 2.0, rx = d.Width() / 2.0, ry = d.Height() / 2.0;
  // Angles counter-clockwise on the screen (y down), measured on the ellipse squashed to a circle.
  const POINT s = Device({xs, ys}), e = Device({xe, ye});
  // The minus turns y upwards. With centre (50, 50) and both radii 50, a start of (100, 50) is
  // angle 0 and an end of (50, 0) is a quarter turn.
  const double start = std::atan2(-(s.y - cy) / ry, (s.x - cx) / rx);
  // An end angle at or before the start gets a full turn added, so a quarter turn to 0 sweeps
  // three quarters, and equal directions give the whole ellipse.
  double sweep = std::atan2(-(e.y - cy) / ry, (e.x - cx) / rx) - start;
  while (sweep <= 0) sweep += 2 * std::numbers::pi;
  // Cairo's angles run clockwise on the screen: a negative arc runs counter-clockwise.
  auto arc = [&](cairo_t* cr, double radiusX, double radiusY, bool forward) {
    // The transform is undone before returning, so the path stays while later lines and paint are
    // unscaled.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, radiusX, radiusY);
    // The forward arc follows the sweep and the other runs back over it. Drawn one after the
    // other, they form the two long sides of a closed band.
    if (forward) cairo_arc_negative(cr, 0, 0, 1, -start, -start - sweep);
    else cairo_arc(cr, 0, 0, 1, -start - sweep, -start);
    cairo_restore(cr);
  };
  cairo_t* cr = Begin();
  if (!cr) return true;
  if (pie && SetBrushSource(cr, m_state.brush)) {
    // Starting at the centre makes Cairo draw the first radius when the arc begins; closing the
    // path draws the second.
    cairo_move_to(cr, cx, cy);
    arc(cr, rx, ry, true);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  if (!m_state.pen.IsNull()) {
    // The outline is a band of the pen's width inside the ellipse.
    const double w = m_state.pen.Width();
    arc(cr, rx, ry, true);
    // When the pen is too wide for an inner arc, the path goes to the centre instead and the whole
    // sector is painted.
    if (rx > w && ry > w) arc(cr, rx - w, ry - w, false);
    else cairo_line_to(cr, cx, cy);
    cairo_close_path(cr);
    detail::SetSourceArgb(cr, ArgbOf(m_state.pen.Colour()));
    cairo_fill(cr);
  }
  // Finished before the radii are drawn, because those open and sync the image on their own.
  End(cr);
  if (pie && !m_state.pen.IsNull()) {
    // The two radii, from the centre pixel to the ends of the arc.
    auto logical = [this](POINT p) {
      DPtoLP(p);
      return p;
    };
    // Aims half a pixel inside the edge so that rounding down picks a pixel on the ellipse. The
    // result goes back to logical units because the line methods apply Device() themselves.
    auto end = [&](double angle) {
      return logical(POINT{static_cast<int32_t>(std::floor(cx + (rx - 0.5) * std::cos(angle))),
                           static_cast<int32_t>(std::floor(cy - (ry - 0.5) * std::sin(angle)))});
    };
    const POINT centre = logical(POINT{static_cast<int32_t>(std::floor(cx)), static_cast<int32_t>(std::floor(cy))});
    // The path runs from one end through the centre to the other, so dashes continue and a wide
    // pen gets a join at the centre.
    const POINT spokes[] = {end(start), centre, end(start + sweep)};
    if (m_state.pen.Width() <= 1) {
      int step = 0;
      CosmeticLine(spokes[0], spokes[1], false, step);
      // The last pixel is asked for here, as no further segment would paint the outer end of the
      // second radius.
      CosmeticLine(spokes[1], spokes[2], true, step);
    } else {
      PenPath(spokes, false);
    }
  }
  return true;
}

// Clockwise from start to end covers what counter-clockwise from end to start does.
bool CDrawContext::Arc(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
  // The reversed direction is obtained by exchanging the two end points.
  if (m_state.arcDirection == AD_CLOCKWISE) return ArcOrPie(left, top, right, bottom, xe, ye, xs, ys, false);
  return ArcOrPie(left, top, right, bottom, xs, ys, xe, ye, false);
}
bool CDrawContext::Pie(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
  if (m_state.arcDirection == AD_CLOCKWISE) return ArcOrPie(left, top, right, bottom, xe, ye, xs, ys, true);
  return ArcOrPie(left, top, right, bottom, xs, ys, xe, ye, true);
}

// Returns the colour actually stored, read back because a shallower bitmap may not hold the
// requested one exactly. Outside the clip nothing is written and CLR_INVALID is returned.
COLORREF CDrawContext::SetPixel(int x, int y, COLORREF colour) {
  if (!m_image) return CLR_INVALID;
  const POINT d = Device({x, y});
  const RECT c = Intersect(m_state.clip, {0, 0, m_image->Width(), m_image->Height()});
  if (d.x < c.left || d.x >= c.right || d.y < c.top || d.y >= c.bottom) return CLR_INVALID;
  if (m_bitmap && m_bitmap->BitsPerPixel() != 32) {
    m_bitmap->SetColour(d.x, d.y, colour);
    return m_bitmap->GetColour(d.x, d.y);
  }
  m_image->SetPixel(d.x, d.y, Opaque(colour));
  return colour & 0xFFFFFF;
}

// The clip limits reading too. A bitmap of another depth is read from its bits, so no SyncIn() is
// needed.
COLORREF CDrawContext::GetPixel(int x, int y) const {
  if (!m_image) return CLR_INVALID;
  const POINT d = Device({x, y});
  const RECT c = Intersect(m_state.clip, {0, 0, m_image->Width(), m_image->Height()});
  if (d.x < c.left || d.x >= c.right || d.y < c.top || d.y >= c.bottom) return CLR_INVALID;
  if (m_bitmap && m_bitmap->BitsPerPixel() != 32) return m_bitmap->GetColour(d.x, d.y);
  const ARGB s = m_image->GetStraight(d.x, d.y);
  return RGB(RedOf(s), GreenOf(s), BlueOf(s));
}

bool CDrawContext::TextOut(int x, int y, std::string_view text) {
  if (text.empty()) return true;
  // Text anchored millions of pixels away cannot reach the image (and would wrap around in
  // Cairo's fixed point).
  const POINT anchor = Device({x, y});
  if (std::abs(int64_t{anchor.x}) > detail::kFillLimit || std::abs(int64_t{anchor.y}) > detail::kFillLimit) return true;
  cairo_t* cr = Begin();
  if (!cr) return true;
  PangoLayout* layout = detail::MakeLayout(cr, text, StyleOf(m_state.font));
  const detail::sTextBox box = detail::MeasureLayout(layout);
  const unsigned align = m_state.textAlign;
  double ox = 0, oy = 0;
  // In GDI the bits of TA_CENTER include TA_RIGHT and those of TA_BASELINE include TA_BOTTOM. The
  // wider value is therefore compared in full first; testing TA_RIGHT alone would also catch
  // centred text. Offsets are rounded to whole pixels.
  if ((align & TA_CENTER) == TA_CENTER) ox = -std::round(box.width / 2);
  else if (align & TA_RIGHT) ox = -std::round(box.width);
  if ((align & TA_BASELINE) == TA_BASELINE) oy = -std::round(box.baseline);
  else if (align & TA_BOTTOM) oy = -std::round(box.height);
  const POINT d = Device({x, y});
  // Moving to the anchor before turning makes the text turn about the anchor, with the alignment
  // offsets measured along the turned line.
  cairo_translate(cr, d.x, d.y);
  // Escapement counts tenths of a degree counter-clockwise, while Cairo turns clockwise for
  // positive angles with y down: 900 becomes minus a quarter turn.
  if (m_state.font.Escapement() != 0) cairo_rotate(cr, -m_state.font.Escapement() / 1800.0 * std::numbers::pi);
  // The layout was made before the move and turn, so Pango must be told of the new transform
  // before showing it.
  pango_cairo_update_layout(cr, layout);
  // The background goes under the text and turns with it, being drawn in the same transform.
  if (m_state.bkMode == OPAQUE) {
    cairo_rectangle(cr, ox, oy, std::ceil(box.width), std::ceil(box.height));
    detail::SetSourceArgb(cr, ArgbOf(m_state.bkColour));
    cairo_fill(cr);
  }
  cairo_move_to(cr, ox, oy);
  detail::SetSourceArgb(cr, ArgbOf(m_state.textColour));
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  End(cr);
  return true;
}

// Returns the text's height. With DT_CALCRECT it draws nothing and only sets the right and bottom
// of `rect`.
int CDrawContext::DrawText(std::string_view text, RECT& rect, unsigned format) {
  std::string line(text);
  // Line breaks become spaces, since the layout would otherwise start new lines at them.
  if (format & DT_SINGLELINE) std::replace_if(line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  const SIZE extent = GetTextExtent(line);
  if (format & DT_CALCRECT) {
    rect.right = rect.left + extent.cx;
    rect.bottom = rect.top + extent.cy;
    return extent.cy;
  }
  if (line.empty()) return 0;
  int x = rect.left, y = rect.top;
  // Text wider than the rectangle sticks out evenly: 120 in a width of 100 starts 10 to the left
  // of it, and is cut there unless DT_NOCLIP is given.
  if (format & DT_CENTER) x = rect.left + (rect.Width() - extent.cx) / 2;
  else if (format & DT_RIGHT) x = rect.right - extent.cx;
  if (format & DT_VCENTER) y = rect.top + (rect.Height() - extent.cy) / 2;
  else if (format & DT_BOTTOM) y = rect.bottom - extent.cy;
  // Saved first, so that the narrowed clip and the changed alignment are both undone below.
  const int saved = SaveDC();
  if (!(format & DT_NOCLIP)) IntersectClipRect(rect);
  // x and y already name the top-left corner; an alignment left in force would shift the text a
  // second time.
  SetTextAlign(TA_LEFT | TA_TOP);
  TextOut(x, y, line);
  RestoreDC(saved);
  return extent.cy;
}

// Works without a selected image. Fractions are rounded up so the box does not cut the text, and
// escapement is not taken into account.
SIZE CDrawContext::GetTextExtent(std::string_view text) const {
  if (text.empty()) return {0, 0};
  PangoLayout* layout = detail::MakeLayout(MeasuringContext(), text, StyleOf(m_state.font));
  const detail::sTextBox box = detail::MeasureLayout(layout);
  g_object_unref(layout);
  return {static_cast<int32_t>(std::ceil(box.width)), static_cast<int32_t>(std::ceil(box.height))};
}

sTextMetrics CDrawContext::GetTextMetrics() const {
  // The text "x" only serves to obtain a layout with the font set; the metrics come from the font
  // description.
  PangoLayout* layout = detail::MakeLayout(MeasuringContext(), "x", StyleOf(m_state.font));
  PangoContext* context = pango_layout_get_context(layout);
  PangoFontMetrics* metrics =
      pango_context_get_metrics(context, pango_layout_get_font_description(layout), nullptr);
  sTextMetrics m;
  // Pango measures in units of 1 / PANGO_SCALE. Ascent and descent are rounded up separately and
  // then added, so 14.2 and 3.3 give 15 + 4 = 19.
  m.ascent = static_cast<int>(std::ceil(pango_font_metrics_get_ascent(metrics) / double(PANGO_SCALE)));
  m.descent = static_cast<int>(std::ceil(pango_font_metrics_get_descent(metrics) / double(PANGO_SCALE)));
  m.height = m.ascent + m.descent;
  m.averageCharWidth = static_cast<int>(std::lround(pango_font_metrics_get_approximate_char_width(metrics) / double(PANGO_SCALE)));
  pango_font_metrics_unref(metrics);
  // Released after the metrics were fetched, because the Pango context belongs to the layout. The
  // metrics have a reference of their own.
  g_object_unref(layout);
  return m;
}

bool CDrawContext::BitBlt(int x, int y, int width, int height, const CDrawContext* source, int xs, int ys, uint32_t rop) {
  // These three depend on the destination at most, so `source` may be null for them. A raster
  // operation outside the handled set fails before anything is touched.
  const bool needsSource = rop != BLACKNESS && rop != WHITENESS && rop != DSTINVERT;
  if (rop != SRCCOPY && rop != NOTSRCCOPY && rop != SRCPAINT && rop != SRCAND && rop != SRCINVERT && needsSource)
    return false;
  if (needsSource && (!source || !source->m_image)) return false;
  if (!m_image) return false;
  if (needsSource) source->SyncIn();
  SyncIn();
  // Its destructor runs on every return from here on, so the SyncIn() above is matched even when
  // the clipped area is empty.
  struct sWriteBack {
    const CDrawContext* dc;
    ~sWriteBack() { dc->SyncOut(); }
  } writeBack{this};
  const RECT target = Normalized(x, y, x + width, y + height);
  const POINT d = Device({target.left, target.top});
  const RECT area = Intersect(Intersect(m_state.clip, {0, 0, m_image->Width(), m_image->Height()}),
                              {d.x, d.y, d.x + target.Width(), d.y + target.Height()});
  if (area.IsEmpty()) return true;
  // Source pixel of destination pixel (px, py): same offset from the rectangles' corners.
  POINT so{};
  std::vector<uint32_t> copy;
  int copyWidth = area.Width();
  if (needsSource) {
    const POINT s = source->Device({xs, ys});
    // A constant offset from destination to source: for a target at (10, 10) and a source at (3,
    // 4) it is (-7, -6), so pixel (12, 11) reads (5, 5).
    so = {s.x - d.x, s.y - d.y};
    // Read the source first: it may be this image.
    copy.assign(static_cast<std::size_t>(area.Width()) * area.Height(), 0);
    for (int py = area.top; py < area.bottom; ++py)
      for (int px = area.left; px < area.right; ++px) {
        const int sx = px + so.x, sy = py + so.y;
        // Positions outside the source count as 0, so SRCCOPY writes transparent black there,
        // SRCAND gives black and SRCPAINT keeps the colour.
        const bool inside = sx >= 0 && sy >= 0 && sx < source->m_image->Width() && sy < source->m_image->Height();
        copy[static_cast<std::size_t>(py - area.top) * copyWidth + (px - area.left)] =
            inside ? source->m_image->GetPixel(sx, sy) : 0;
      }
  }
  for (int py = area.top; py < area.bottom; ++py) {
    uint32_t* row = m_image->Row(py);
    for (int px = area.left; px < area.right; ++px) {
      const uint32_t s = needsSource ? copy[static_cast<std::size_t>(py - area.top) * copyWidth + (px - area.left)] : 0;
      uint32_t& t = row[px];
      // Operations other than SRCCOPY set the alpha byte outright. Left to the arithmetic,
      // inverting or combining two opaque pixels by exclusive or would make the result
      // transparent. SRCCOPY takes the source's alpha along.
      switch (rop) {
        case SRCCOPY: t = s; break;
        case NOTSRCCOPY: t = 0xFF000000u | (~s & 0xFFFFFF); break;
        case SRCPAINT: t = 0xFF000000u | ((t | s) & 0xFFFFFF); break;
        case SRCAND: t = 0xFF000000u | ((t & s) & 0xFFFFFF); break;
        case SRCINVERT: t = 0xFF000000u | ((t ^ s) & 0xFFFFFF); break;
        case DSTINVERT: t = 0xFF000000u | (~t & 0xFFFFFF); break;
        case BLACKNESS: t = 0xFF000000u; break;
        case WHITENESS: t = 0xFFFFFFFFu; break;
      }
    }
  }
  return true;
}

namespace {
// Paints `image` so that source rectangle (xs, ys, ws, hs) lands on destination (x, y, w, h).
void PaintScaled(cairo_t* cr, const CImage& image, double x, double y, double w, double h, double xs, double ys,
                 double ws, double hs, bool filtered) {
  // Leaves the destination rectangle as the current path and paints nothing itself, so callers
  // choose between filling and clipping. Neither w nor h may be zero.
  cairo_pattern_t* p = cairo_pattern_create_for_surface(image.Surface());
  cairo_matrix_t m;
  // A pattern's matrix leads from destination to source. For x = 10, w = 20, xs = 0 and ws = 10
  // the factor is 0.5 and the shift -5, so x = 20 reads 5. A negative size makes the factor
  // negative and mirrors the picture.
  cairo_matrix_init(&m, ws / w, 0, 0, hs / h, xs - x * ws / w, ys - y * hs / h);
  cairo_pattern_set_matrix(p, &m);
  cairo_pattern_set_filter(p, filtered ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
  // Repeats the border pixels outwards, so filtering at the edge does not mix in transparency.
  cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
  cairo_rectangle(cr, std::min(x, x + w), std::min(y, y + h), std::fabs(w), std::fabs(h));
}
}  // namespace

// Handles SRCCOPY alone. A zero size on either side is a success that draws nothing, which also
// keeps PaintScaled() from dividing by zero.
bool CDrawContext::StretchBlt(int x, int y, int width, int height, const CDrawContext* source, int xs, int ys, int ws,
                              int hs, uint32_t rop) {
  if (rop != SRCCOPY || !source || !source->m_image || !m_image) return false;
  if (width == 0 || height == 0 || ws == 0 || hs == 0) return true;
  const CImage snapshot = *source->m_image;  // the source may be this image
  cairo_t* cr = Begin();
  if (!cr) return true;
  const POINT d = Device({x, y}), s = source->Device({xs, ys});
  PaintScaled(cr, snapshot, d.x, d.y, width, height, s.x, s.y, ws, hs, m_state.stretchMode == HALFTONE);
  // Replaces the destination, alpha included; Cairo's default would blend the source over it.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_fill(cr);
  End(cr);
  return true;
}

// Sizes of zero or less are refused here, so unlike StretchBlt() it does not mirror.
bool CDrawContext::AlphaBlend(int x, int y, int width, int height, const CDrawContext* source, int xs, int ys, int ws,
                              int hs, uint8_t constantAlpha, bool sourceAlpha) {
  if (!source || !source->m_image || !m_image || width <= 0 || height <= 0 || ws <= 0 || hs <= 0) return false;
  CImage snapshot = *source->m_image;
  // Sets full alpha in the snapshot, leaving the source image as it is. The constant alpha is then
  // the only transparency.
  if (!sourceAlpha)
    for (int row = 0; row < snapshot.Height(); ++row)
      for (uint32_t* p = snapshot.Row(row); p != snapshot.Row(row) + snapshot.Width(); ++p) *p |= 0xFF000000u;
  cairo_t* cr = Begin();
  if (!cr) return true;
  const POINT d = Device({x, y}), s = source->Device({xs, ys});
  PaintScaled(cr, snapshot, d.x, d.y, width, height, s.x, s.y, ws, hs, m_state.stretchMode == HALFTONE);
  // Painting with a constant alpha covers the whole clip, so the rectangle is made the clip first.
  // 128 gives an opacity of about 0.5.
  cairo_clip(cr);
  cairo_paint_with_alpha(cr, constantAlpha / 255.0);
  End(cr);
  return true;
}

// The context's own resolution and depth come before the display's, while sizes in pixels and
// millimetres describe the display alone. An unknown index gives 0.
int CDrawContext::GetDeviceCaps(int index) const {
  std::lock_guard<std::mutex> lock(g_displayGuard);
  const sDisplay& d = g_display;
  switch (index) {
    case HORZRES: return d.width;
    case VERTRES: return d.height;
    // Millimetres from pixels and dpi: 1920 at 96 dpi gives 508.
    case HORZSIZE: return static_cast<int>(std::lround(d.width * 25.4 / d.dpiX));
    case VERTSIZE: return static_cast<int>(std::lround(d.height * 25.4 / d.dpiY));
    case LOGPIXELSX: return m_dpiX > 0 ? m_dpiX : static_cast<int>(std::lround(d.dpiX));
    case LOGPIXELSY: return m_dpiY > 0 ? m_dpiY : static_cast<int>(std::lround(d.dpiY));
    case BITSPIXEL: return m_bitsPerPixel ? m_bitsPerPixel : d.bitsPerPixel;
    case PLANES: return 1;
    default: return 0;
  }
}

void CDrawContext::SetDisplayCaps(int widthPixels, int heightPixels, double dpiX, double dpiY) {
  // One bad value rejects the whole call. Writing !(dpi > 0) also catches NaN, which dpi <= 0
  // would let through.
  if (widthPixels <= 0 || heightPixels <= 0 || !(dpiX > 0) || !(dpiY > 0)) return;
  std::lock_guard<std::mutex> lock(g_displayGuard);
  // The depth is carried over, as it has a setter of its own.
  g_display = {widthPixels, heightPixels, dpiX, dpiY, g_display.bitsPerPixel};
}

void CDrawContext::ResetDisplayCaps() {
  std::lock_guard<std::mutex> lock(g_displayGuard);
  g_display = {};
}

}  // namespace Vyk::Canvas
