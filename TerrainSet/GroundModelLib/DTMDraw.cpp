// CDTM drawing: the colour table by cell code, the hill-shaded image of the cells (one pixel per
// cell) kept up to date cell by cell, its blit onto a view, polygons for printers, depth labels
// and the outline.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "DTM.h"
#include "GuideStepLib.h"
#include "CrossSection.h"
#include "ProgressDlg.h"
#include "QuadTree.h"

using Vyk::Canvas::CBrush;
using Vyk::Canvas::CDrawContext;
using Vyk::Canvas::CFont;
using Vyk::Canvas::COLORREF;
using Vyk::Canvas::CPen;
using Vyk::Canvas::POINT;

namespace {
// The view's angle is turned into radians with this value of pi, as the screen mapping does.
constexpr double kViewPi = 3.1415926535898;
// Cells along one side of a block, used to turn block indexes into cell ranges. It has to equal
// the header's blockWidth and blockHeight, which the full build reads instead.
constexpr int kBlock = 64;

// Takes the share k out of each channel and cuts to whole numbers: 200 at k = 0.25 gives 150. k
// must lie in 0 to 1 so that the product fits a byte.
COLORREF Darken(COLORREF c, double k) {
  const double f = 1.0 - k;
  const auto r = static_cast<uint8_t>(Vyk::Canvas::GetRValue(c) * f);
  const auto g = static_cast<uint8_t>(Vyk::Canvas::GetGValue(c) * f);
  const auto b = static_cast<uint8_t>(Vyk::Canvas::GetBValue(c) * f);
  return Vyk::Canvas::RGB(r, g, b);
}

// Cuts toward zero and saturates, because casting a double outside the int range is undefined. The
// negated comparisons are also true for NaN, which comes out as INT32_MIN.
int TruncToInt(double v) {
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (!(v < 2147483647.0)) return INT32_MAX;
  return static_cast<int>(v);
}
}  // namespace

// ---- settings ----

void CDTM::SetPalette(CDepthPaletteBase* palette) {
  m_palette = palette;
  RebuildBitmap();
}

// Returns the old setting so the caller can put it back. The mask decides both the fill colour and
// the kind of image created, so a change makes the current image stale.
bool CDTM::SetMask(bool mask) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  const bool old = m_mask;
  if (mask != m_mask) {
    m_mask = mask;
    m_rebuild = true;
  }
  return old;
}

void CDTM::SetRenderer(MATRIX_BITMAP_TYPE kind) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (kind == m_rendererKind) return;
  m_rendererKind = kind;
  // Takes m_lock a second time on the same thread, which works only because the mutex is
  // recursive.
  RebuildBitmap();
}

void CDTM::SetLighting(_LIGHTING lighting) {
  m_lighting = lighting;
  RebuildBitmap();
}

// Several changes of settings in a row cost one build, since the flag is acted on only when
// BitmapOK is next asked.
void CDTM::RebuildBitmap() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_rebuild = true;
}

// Builds the image on demand. A current image is accepted even with no palette; a stale one then
// fails, as there are no colours to build from.
bool CDTM::BitmapOK(bool progress) {
  if (!m_rebuild) return true;
  if (!m_palette) return false;
  return CreateCompatibleBitmap(progress);
}

bool CDTM::SetTideCorrection(bool on) {
  const bool old = m_tideCorrection;
  m_tideCorrection = on;
  return old;
}

double CDTM::SetTideValue(double value) {
  const double old = m_tideValue;
  m_tideValue = value;
  return old;
}

// ---- colours ----

void CDTM::ReCreateColorTable(bool locked) {
  if (!m_palette || m_palette->GetColorCount() < 2) return;
  std::unique_lock<std::recursive_mutex> guard(m_lock, std::defer_lock);
  if (!locked) guard.lock();
  double lo = 0, hi = 0;
  m_palette->GetDepthRange(&lo, &hi);
  // The limits start wide open and close in during the loop: m_lowLimit ends as the highest code
  // with a depth below lo, m_highLimit as the lowest code above hi. If codes 1 to 10 fall below
  // lo, m_lowLimit becomes 10; if none does, it stays 1.
  m_lowLimit = 1;
  m_highLimit = 65535;
  const COLORREF fill = m_mask ? 0xFFFFFF : m_noColor;
  const int size = int(m_colorTable.size());
  for (int v = 0; v < size; ++v) {
    unsigned short code = static_cast<unsigned short>(v);
    // The tide shift goes in before the range test, so both the limits and the colours belong to
    // the corrected depth.
    double d = m_coder.GetDepth(code);
    if (m_tideCorrection) d += m_tideValue;
    if (d < lo) {
      m_lowLimit = std::max<unsigned short>(m_lowLimit, code);
      m_colorTable[size_t(v)] = fill;
    } else if (d > hi) {
      m_highLimit = std::min<unsigned short>(m_highLimit, code);
      m_colorTable[size_t(v)] = fill;
    } else {
      m_colorTable[size_t(v)] = m_palette->GetDepthColor(d);
    }
  }
}

// Code 0 is an empty cell and codes past the end of the table have no entry of their own, so both
// come back transparent, with the first and the last table colour. The transparent pointer may be
// null.
unsigned long CDTM::GetColorWithDepth(unsigned short code, bool* transparent) const {
  bool t = false;
  COLORREF c = 0;
  if (code == 0) {
    c = m_colorTable[0];
    t = true;
  } else if (code >= m_colorTable.size()) {
    c = m_colorTable.back();
    t = true;
  } else {
    c = m_colorTable[code];
    t = code < m_lowLimit || code > m_highLimit;
  }
  if (transparent) *transparent = t;
  return c;
}

// ---- the image ----

bool CDTM::CreateCompatibleBitmap(bool progress) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // The old image goes first, so a failure further down leaves none rather than one in outdated
  // colours.
  m_bitmap.reset();
  // Must come before the pixel loop, which reads the table and both limit codes; the argument says
  // that m_lock is already held.
  ReCreateColorTable(true);
  const COLORREF background = m_mask ? 0xFFFFFF : m_noColor;
  double minDepth = 0, maxDepth = 0, interval = 0;
  m_coder.GetMinMaxDepth(minDepth, maxDepth, interval);
  // Half a cell's height in code steps. With m_cellSizeY 2.0 and an interval of 0.01, s is 100: a
  // code difference of 25 darkens by 0.25, and one of 80 or more by the cap of 0.8.
  const double s = (m_cellSizeY / 2.0) / interval;
  std::unique_ptr<CMatrixBitmap> bitmap(CMatrixBitmap::CreateCMatrixBitmap(m_rendererKind));
  if (!bitmap || !IsOpen()) {
    m_rebuild = true;
    return false;
  }
  const CMatrixHeader& h = Header();
  const auto columns = int(h.columns), rows = int(h.rows);
  bitmap->CreateCompatibleBitmap(columns, rows, background, m_mask ? 1 : 0);

  std::unique_ptr<CProgressDlg> dlg;
  if (progress) {
    dlg = std::make_unique<CProgressDlg>(5);
    if (!dlg->Create())
      dlg.reset();
    else
      dlg->SetStep(1);
  }

  // Offset from a cell to the neighbour it is compared with. Any other lighting leaves both at 0,
  // which turns shading off.
  int dx = 0, dy = 0;
  switch (m_lighting) {
    case LIGHTING_NORTH: dy = 1; break;
    case LIGHTING_SOUTH: dy = -1; break;
    case LIGHTING_EAST: dx = 1; break;
    case LIGHTING_WEST: dx = -1; break;
    default: break;
  }
  const bool shade = dx != 0 || dy != 0;
  // These two walk the grid from the far end. That changes only the order of painting, as shading
  // compares cell codes and not pixels already set.
  const bool colsDown = m_lighting == LIGHTING_WEST, rowsDown = m_lighting == LIGHTING_SOUTH;
  // Whole columns of codes, copied from the blocks (a block keeps each of its columns in one
  // run): the cell, and for east and west lighting the neighbouring column.
  const auto& blocks = static_cast<const CMatrix<CMatrix<unsigned short>>&>(m_blocks);
  // With a blockWidth of 64, x = 70 is column 6 of block column 1. The block's own height sets the
  // length of the copy, since a lower last block would otherwise run past the end of the vector.
  auto copyColumn = [&](int x, std::vector<unsigned short>& column) {
    const uint32_t bx = uint32_t(x) / h.blockWidth, i = uint32_t(x) % h.blockWidth;
    for (uint32_t by = 0; by < h.blocksDown; ++by) {
      auto& block = const_cast<CMatrix<unsigned short>&>(blocks(bx, by));
      const uint32_t height = block.Second();
      std::copy_n(block.Data() + uint64_t(i) * height, height, column.begin() + std::ptrdiff_t(by) * h.blockHeight);
    }
  };
  std::vector<unsigned short> column(static_cast<size_t>(rows)), neighbour(static_cast<size_t>(rows));
  int steps = 0;
  for (int i = 0; i < columns; ++i) {
    if (dlg) {
      // At most one step per percent, and cancel is looked at only then. The 64-bit product keeps
      // i * 100 from overflowing on wide grids.
      if (steps < int(int64_t(i) * 100 / columns)) {
        dlg->StepIt();
        ++steps;
        if (dlg->CheckCancelButton()) break;
      }
    }
    const int x = colsDown ? columns - 1 - i : i;
    copyColumn(x, column);
    // At the edge of the grid there is no neighbour; n then stays 0 and the cell keeps its
    // unshaded colour.
    const bool sideways = dx != 0 && x + dx >= 0 && x + dx < columns;
    if (sideways) copyColumn(x + dx, neighbour);
    for (int j = 0; j < rows; ++j) {
      const int y = rowsDown ? rows - 1 - j : j;
      const unsigned short v = column[size_t(y)];
      // Empty cells and codes beyond the limit codes stay as filled (transparent).
      if (v == 0 || v < m_lowLimit || v > m_highLimit || v >= m_colorTable.size()) continue;
      COLORREF colour = m_colorTable[v];
      if (shade) {
        unsigned short n = 0;
        if (dy != 0) {
          if (y + dy >= 0 && y + dy < rows) n = column[size_t(y + dy)];
        } else if (sideways) {
          n = neighbour[size_t(y)];
        }
        // Only a cell with a higher code than its neighbour is darkened. An empty neighbour must
        // not count as a huge drop.
        if (n != 0 && int(v) - int(n) > 0) {
          const double k = std::clamp((int(v) - int(n)) / s, 0.0, 0.8);
          colour = Darken(colour, k);
        }
      }
      bitmap->SetPixel(x, y, colour, false);
    }
  }
  dlg.reset();
  m_bitmap = std::move(bitmap);
  m_rebuild = false;
  return true;
}

// With no image or a pending rebuild there is nothing to do, as the build reads the cells afresh.
// The pixel gets the plain table colour, without shading until the next full build.
void CDTM::UpdateBitmap(unsigned long x, unsigned long y, unsigned short& code) {
  if (!m_bitmap || m_rebuild) return;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (!m_bitmap) return;
  bool t = false;
  const COLORREF colour = COLORREF(GetColorWithDepth(code, &t));
  m_bitmap->SetPixel(int32_t(x), int32_t(y), colour, t);
}

void CDTM::UpdateBitmapBlock(int blockX, int blockY) {
  if (!m_bitmap || m_rebuild || !IsOpen()) return;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  const CMatrixHeader& h = Header();
  if (!m_bitmap || blockX < 0 || blockY < 0 || uint32_t(blockX) >= h.blocksAcross ||
      uint32_t(blockY) >= h.blocksDown)
    return;
  const uint32_t x0 = uint32_t(blockX) * kBlock, y0 = uint32_t(blockY) * kBlock;
  // Blocks at the far edges may be cut off: with 100 columns, block 1 covers columns 64 to 99.
  const uint32_t x1 = std::min(x0 + kBlock, h.columns), y1 = std::min(y0 + kBlock, h.rows);
  const auto& self = static_cast<const CDTM&>(*this);
  for (uint32_t x = x0; x < x1; ++x)
    for (uint32_t y = y0; y < y1; ++y) {
      bool t = false;
      const COLORREF colour = COLORREF(GetColorWithDepth(self.CellAt(x, y), &t));
      m_bitmap->SetPixel(int32_t(x), int32_t(y), colour, t);
    }
}

// ---- views ----

POINT CDTM::ScreenPosition(double x, double y, double rotation, long scale, const Gridpt& origin) const {
  // World units per screen unit: at scale 1000, f is 0.01, so a point 50 units east of the origin
  // lands 5000 to the right when the rotation is 0.
  const double f = double(scale) / 100000.0;
  Gridpt p;
  xy2EN(x, y, p);
  const double X = (p.x - origin.x) / f, Y = (p.y - origin.y) / f;
  const double a = rotation * kViewPi / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  return POINT{TruncToInt(X * c - Y * s), TruncToInt(X * s + Y * c)};
}

// Undoes the rotation and scaling of ScreenPosition, with the signs of the sine terms swapped.
// Both must change together, or the visible range no longer matches what is drawn.
void CDTM::HI2EN(const POINT& screen, Gridpt& world, double angle, int scale, const Gridpt& origin) const {
  const double s = screen.x / 100000.0 * scale, t = screen.y / 100000.0 * scale;
  const double a = angle * kViewPi / 180.0;
  world.x = s * std::cos(a) + t * std::sin(a) + origin.x;
  world.y = -s * std::sin(a) + t * std::cos(a) + origin.y;
}

// Finds the cells under the clip box as ranges with both ends included. On false the outputs are
// left untouched.
bool CDTM::GetVisibleRect(CDrawContext* dc, unsigned long& x0, unsigned long& x1, unsigned long& y0,
                          unsigned long& y1, double angle, int scale, const Gridpt& origin) const {
  if (!dc || !IsOpen()) return false;
  const Vyk::Canvas::RECT clip = dc->GetClipBox();
  if (clip.left == clip.right || clip.top == clip.bottom) return false;
  // All four corners are needed, since under rotation any of them may give the smallest or largest
  // grid coordinate.
  const POINT corners[4] = {{clip.left, clip.bottom}, {clip.right, clip.top}, {clip.right, clip.bottom},
                            {clip.left, clip.top}};
  double minX = HUGE_VAL, maxX = -HUGE_VAL, minY = HUGE_VAL, maxY = -HUGE_VAL;
  for (const POINT& c : corners) {
    Gridpt w;
    HI2EN(c, w, angle, scale, origin);
    double gx = 0, gy = 0;
    EN2xy(w, gx, gy);
    minX = std::min(minX, gx);
    maxX = std::max(maxX, gx);
    minY = std::min(minY, gy);
    maxY = std::max(maxY, gy);
  }
  // The minimum and maximum keep their starting infinity when every new value is NaN, so that case
  // is caught here too.
  if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY)) return false;
  const double columns = Header().columns, rows = Header().rows;
  // Clamped as doubles, so the later casts stay in range, and to one step beyond the grid, so a
  // miss shows up as an empty range. With 100 columns, -3.2 to 10.5 gives 0 to 11, while 120 to
  // 130 gives 100 to 99 and is rejected.
  double fx0 = std::min(columns, std::floor(minX)), fx1 = std::max(-1.0, std::ceil(maxX));
  double fy0 = std::min(rows, std::floor(minY)), fy1 = std::max(-1.0, std::ceil(maxY));
  fx0 = std::max(fx0, 0.0);
  fy0 = std::max(fy0, 0.0);
  fx1 = std::min(fx1, columns - 1);
  fy1 = std::min(fy1, rows - 1);
  if (fx1 < fx0 || fy1 < fy0) return false;
  x0 = static_cast<unsigned long>(fx0);
  x1 = static_cast<unsigned long>(fx1);
  y0 = static_cast<unsigned long>(fy0);
  y1 = static_cast<unsigned long>(fy1);
  return true;
}

// Tests the box around the turned view, so with a rotation it can say yes when only a corner of
// that box touches the grid.
bool CDTM::IsOnScreen(CDrawContext* dc, double rotation, long scale, const Gridpt& origin) {
  unsigned long c0 = 0, c1 = 0, r0 = 0, r1 = 0;
  return GetVisibleRect(dc, c0, c1, r0, r1, rotation, int(scale), origin);
}

void CDTM::Draw(CDrawContext* dc, double rotation, long scale, const Gridpt& origin, bool progress) {
  if (!dc || !BitmapOK(progress)) return;
  if (dc->IsPrinting()) {
    DrawPolygon(dc, rotation, scale, origin, progress);
    return;
  }
  unsigned long c0 = 0, c1 = 0, r0 = 0, r1 = 0;
  if (!GetVisibleRect(dc, c0, c1, r0, r1, rotation, int(scale), origin)) return;
  // Three corners define the parallelogram the image is stretched onto, which carries the
  // rotation. c1 and r1 are the last visible cells, so their far edges lie at c1 + 1 and r1 + 1.
  const POINT p1 = ScreenPosition(double(c0), double(r0), rotation, scale, origin);
  const POINT p2 = ScreenPosition(double(c1 + 1), double(r0), rotation, scale, origin);
  const POINT p3 = ScreenPosition(double(c0), double(r1 + 1), rotation, scale, origin);
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (m_bitmap)
    m_bitmap->BlitBitmap(dc, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, int(c0), int(r0), int(c1 - c0 + 1),
                         int(r1 - r0 + 1));
}

// Merges cells of one colour along a row into one polygon. It uses the plain table colours, so
// there is no hill shading, and codes outside the palette's range appear in the fill colour.
void CDTM::DrawPolygon(CDrawContext* dc, double rotation, long scale, const Gridpt& origin, bool progress) {
  if (!dc || !BitmapOK(progress)) return;
  unsigned long c0 = 0, c1 = 0, r0 = 0, r1 = 0;
  if (!GetVisibleRect(dc, c0, c1, r0, r1, rotation, int(scale), origin)) return;
  // Held for the whole call: the colour table is not rebuilt under our feet.
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  const double f = double(scale) / 100000.0;
  const int hres = dc->GetDeviceCaps(Vyk::Canvas::HORZRES), vres = dc->GetDeviceCaps(Vyk::Canvas::VERTRES);
  if (hres <= 0 || vres <= 0 || !(m_cellSizeX > 0) || !(m_cellSizeY > 0)) return;
  // Size of one device pixel in world units: 200 mm over 4000 pixels is 0.05 mm, or 5 units of
  // 0.01 mm, and at scale 10000 that makes 0.5. With cells of 0.2 the step becomes 3, so cells
  // finer than a pixel are skipped.
  double px = double(dc->GetDeviceCaps(Vyk::Canvas::HORZSIZE)) / hres * 100.0 * f;
  double py = double(dc->GetDeviceCaps(Vyk::Canvas::VERTSIZE)) / vres * 100.0 * f;
  auto steps = [](double p, double cell) {
    // The smallest k >= 1 with p <= k * cell; bounded so an absurd scale cannot loop for ever.
    if (!(p > cell)) return 1ul;
    const double k = std::ceil(p / cell);
    return k < 4294967295.0 ? static_cast<unsigned long>(k) : 4294967295ul;
  };
  const unsigned long stepX = steps(px, m_cellSizeX), stepY = steps(py, m_cellSizeY);
  const unsigned long columns = Header().columns, rows = Header().rows;
  const auto& self = static_cast<const CDTM&>(*this);
  // The test rows > stepY comes before the subtraction, which is unsigned and would wrap to a huge
  // number on a small grid. The column loop does the same.
  for (unsigned long y = r0; y < r1 && rows > stepY && y < rows - stepY; y += stepY) {
    bool newRun = true;
    POINT left0{}, left1{};
    for (unsigned long x = c0; x < c1 && columns > stepX && x < columns - stepX;) {
      const unsigned short v = self.CellAt(uint32_t(x), uint32_t(y));
      if (v == 0) {
        newRun = true;
        x += stepX;
        continue;
      }
      const COLORREF colour = m_colorTable[v];
      const CPen oldPen = dc->SelectPen(CPen(Vyk::Canvas::PS_SOLID, 1, colour));
      const CBrush oldBrush = dc->SelectBrush(CBrush(colour));
      // After a gap the left edge has to be computed; otherwise it is the right edge of the
      // polygon before, carried over below.
      if (newRun) {
        left0 = ScreenPosition(double(x), double(y), rotation, scale, origin);
        left1 = ScreenPosition(double(x), double(y + stepY), rotation, scale, origin);
      }
      newRun = false;
      // Stretches the run while the next sampled cell has the same colour. With stepX 4 and equal
      // colours at 0, 4 and 8, one polygon spans 0 to 12.
      while (x + stepX < c1 && x + stepX < columns - stepX) {
        const unsigned short n = self.CellAt(uint32_t(x + stepX), uint32_t(y));
        if (n == 0 || m_colorTable[n] != colour) break;
        x += stepX;
      }
      const POINT right1 = ScreenPosition(double(x + stepX), double(y + stepY), rotation, scale, origin);
      const POINT right0 = ScreenPosition(double(x + stepX), double(y), rotation, scale, origin);
      const POINT polygon[4] = {left0, left1, right1, right0};
      dc->Polygon(polygon);
      dc->SelectPen(oldPen);
      dc->SelectBrush(oldBrush);
      left0 = right0;
      left1 = right1;
      x += stepX;
    }
  }
}

// Spaces the labels by their measured text size. Only coloured ones need the colour table, so
// plain ones work with no palette.
void CDTM::DrawBathimetric(CDrawContext* dc, double rotation, long scale, const Gridpt& origin, bool coloured,
                           bool progress) {
  if (!dc) return;
  if (coloured && !BitmapOK(progress)) return;
  unsigned long c0 = 0, c1 = 0, r0 = 0, r1 = 0;
  if (!GetVisibleRect(dc, c0, c1, r0, r1, rotation, int(scale), origin)) return;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  const int oldMode = dc->SetBkMode(Vyk::Canvas::TRANSPARENT);
  const int e = int(std::trunc((m_rotation - rotation) * 10.0 - 0.5));
  // Heights and extents are logical units (0.01 mm); fonts and text extents of the canvas are
  // device pixels.
  const bool himetric = dc->GetMapMode() == Vyk::Canvas::MM_HIMETRIC;
  Vyk::Canvas::SIZE height{0, dc->IsPrinting() ? 200 : 300};
  if (himetric) dc->HIMETRICtoDP(height);
  auto extent = [dc, himetric](const std::string& text) {
    Vyk::Canvas::SIZE size = dc->GetTextExtent(text);
    if (himetric) dc->DPtoHIMETRIC(size);
    return size;
  };
  const CFont oldFont =
      dc->SelectFont(CFont("Times New Roman", std::max(1, int(height.cy)), 400, false, false, e));
  const unsigned oldAlign = dc->SetTextAlign(Vyk::Canvas::TA_BASELINE | Vyk::Canvas::TA_LEFT);
  const double f = double(scale) / 100000.0;
  // Rows to move on after a line of labels: text 300 units high at f = 0.1 covers 30 world units,
  // or 15 rows of 2.0. A result below 1, too large or NaN falls back to 1, so the loop still
  // advances.
  const double stepYd = std::ceil(extent("999.00").cy * f / m_cellSizeY);
  const unsigned long stepY = stepYd >= 1.0 && stepYd < 4294967295.0 ? static_cast<unsigned long>(stepYd) : 1ul;
  const auto& self = static_cast<const CDTM&>(*this);
  for (unsigned long y = r0; y < r1; y += stepY) {
    for (unsigned long x = c0; x < c1;) {
      double depth = 0;
      if (!GetDepthLocal(x, y, depth)) {
        ++x;
        continue;
      }
      if (coloured) dc->SetTextColor(m_colorTable[self.CellAt(uint32_t(x), uint32_t(y))]);
      if (m_tideCorrection) depth += m_tideValue;
      char text[64];
      std::snprintf(text, sizeof text, "%.2f", depth);
      std::string label(text);
      // The C library's number format: a decimal comma of the process locale becomes a point.
      for (char& ch : label)
        if (ch == ',') ch = '.';
      const POINT at = ScreenPosition(double(x), double(y), rotation, scale, origin);
      dc->TextOut(at.x, at.y, label);
      // The extra digit leaves a gap of about one character before the next label.
      const double w = std::ceil(extent("9" + label).cx * f / m_cellSizeX);
      x += w >= 1.0 && w < 4294967295.0 ? static_cast<unsigned long>(w) : 1ul;
    }
  }
  dc->SetBkMode(oldMode);
  dc->SetTextAlign(oldAlign);
  dc->SelectFont(oldFont);
}

// Needs neither image nor palette, only an open grid. The far corner is the outer edge of the last
// cells.
void CDTM::DrawOutline(CDrawContext* dc, double rotation, long scale, const Gridpt& origin) {
  if (!dc || !IsOpen()) return;
  const double columns = Header().columns, rows = Header().rows;
  const POINT corners[4] = {ScreenPosition(0, 0, rotation, scale, origin),
                            ScreenPosition(columns, 0, rotation, scale, origin),
                            ScreenPosition(columns, rows, rotation, scale, origin),
                            ScreenPosition(0, rows, rotation, scale, origin)};
  const CBrush old = dc->SelectBrush(CBrush::NullBrush());
  dc->Polygon(corners);
  dc->SelectBrush(old);
}

// ---- cross sections and mesh outlines ----

void CCrossSection::Draw(CDrawContext* dc) const {
  // The points are taken as the context's own coordinates; no scale or rotation is applied.
  if (!dc || !m_points || m_count <= 0) return;
  std::vector<POINT> points(static_cast<size_t>(m_count));
  for (int i = 0; i < m_count; ++i)
    points[size_t(i)] = POINT{TruncToInt(double(m_points[i].x)), TruncToInt(double(m_points[i].y))};
  dc->Polyline(points);
}

CTriangleDisplayExporter::~CTriangleDisplayExporter() = default;

// Repeats the mapping of ScreenPosition for vertices already in world coordinates, so xy2EN is not
// called. The two must stay in step for the mesh to lie over the cells.
void CTriangleDisplayExporter::ExportTriangle(const CTriangleExporterVertex vertices[3]) {
  if (!m_dc) return;
  const double p = double(m_scale) / 100000.0, a = m_angle * kViewPi / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  POINT corners[4];
  for (int i = 0; i < 3; ++i) {
    const double dx = (vertices[i].x - m_origin.x) / p, dy = (vertices[i].y - m_origin.y) / p;
    corners[i] = POINT{TruncToInt(dx * c - dy * s), TruncToInt(dx * s + dy * c)};
  }
  corners[3] = corners[0];
  const CBrush old = m_dc->SelectBrush(CBrush::NullBrush());
  m_dc->Polygon(corners);
  m_dc->SelectBrush(old);
}
