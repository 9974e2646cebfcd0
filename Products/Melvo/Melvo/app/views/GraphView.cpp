/*
 * Draws a graph in two layers and turns mouse input into changes of the model. Drawing and mouse
 * code share the plot rectangle and the world rectangle, through which pixels and world
 * coordinates are converted both ways. A mouse handler changes the model first and then calls
 * Notify, which goes back into OnUpdate; a rebuild or reset hint lays out the plot again before
 * the base view handles it. Tools that need a figure run a tracker inside the button press, while
 * tools 8 to 13 start a drag there that moves with the mouse and ends on release.
 */
#include "GraphView.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "Brush.h"
#include "DrawContext.h"
#include "Font.h"
#include "Pen.h"

namespace Vyk {

using namespace GraphView;
using Canvas::CDrawContext;
using Canvas::COLORREF;
using Canvas::CPen;
using Canvas::POINT;
using Canvas::RECT;

namespace {

Canvas::CFont GraphFont() { return Canvas::CFont("MS Sans Serif", 11); }

// Formats with two decimals and a leading space, so 12.5 gives " 12.50". A value too long for the
// buffer, such as 1e300, leaves just the space, because nothing to_chars wrote is used on an
// error.
std::string Label(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  return " " + std::string(buffer, result.ec == std::errc() ? result.ptr : buffer);
}

}  // namespace

// --- trackers -------------------------------------------------------------------------------

bool CTrackerGraphTracking::RubberBand(int x, int y, RECT& rect) {
  CLineTracker tracker(m_window, Canvas::PS_DOT, 0xFFFFFF);
  if (!tracker.Track(x, y, false)) return false;
  std::vector<POINT> points;
  if (!tracker.GetFigure(points) || points.size() < 2) return false;
  // The drag may go in any direction, so the corners are sorted: from (50, 80) to (20, 10) gives
  // left 20, top 10, right 50, bottom 80. On the failing paths above rect is left untouched.
  rect = {std::min(points.front().x, points.back().x), std::min(points.front().y, points.back().y),
          std::max(points.front().x, points.back().x), std::max(points.front().y, points.back().y)};
  return true;
}

// The figure is fetched only after Track has succeeded; an abandoned track returns false without
// asking for the points.
bool CTrackerGraphTracking::Polygon(int x, int y, int penStyle, COLORREF colour, std::vector<POINT>& points) {
  CPolygonTracker tracker(m_window, penStyle, colour);
  return tracker.Track(x, y, false) && tracker.GetFigure(points);
}

bool CTrackerGraphTracking::Polyline(int x, int y, int penStyle, COLORREF colour, std::vector<POINT>& points) {
  CPolylineTracker tracker(m_window, penStyle, colour);
  return tracker.Track(x, y, false) && tracker.GetFigure(points);
}

bool CTrackerGraphTracking::Line(int x, int y, int penStyle, COLORREF colour, std::vector<POINT>& points) {
  CLineTracker tracker(m_window, penStyle, colour);
  return tracker.Track(x, y, false) && tracker.GetFigure(points);
}

// --- the view -------------------------------------------------------------------------------

CGraphView::CGraphView(IBaseViewWindow* window) : CBaseView(window) {}
CGraphView::~CGraphView() = default;

// Gives the bottom strip of the client area whether or not the strip is switched on; the callers
// test showStatus themselves.
RECT CGraphView::StatusRect() const {
  const RECT& client = ClientRect();
  return {client.left, client.bottom - kStatusHeight, client.right, client.bottom};
}

void CGraphView::OnUpdate(const void* sender, int hint, const CHintObject* object) {
  if (hint == kHintRebuild || hint == kHintReset) {
    RECT plot = ClientRect();
    // The view may not have a usable client area of its own yet; the window's is then taken in its
    // place.
    if (GetWindow() && (plot.right <= plot.left || plot.bottom <= plot.top)) plot = GetWindow()->GetClientRect();
    if (m_styles.showStatus) plot.bottom -= kStatusHeight;
    // The one pixel taken off each side leaves room for the frame that DrawBackground puts around
    // the plot. A client area of 400 by 300 with the status strip gives 1, 1, 399, 279.
    plot = {plot.left + 1, plot.top + 1, plot.right - 1, plot.bottom - 1};
    SetPlotRect(plot);
    ApplyEqualUnits();
  }
  // Comes last, so that the base handles the hint with the new plot rectangle already in place.
  CBaseView::OnUpdate(sender, hint, object);
}

std::vector<std::pair<double, double>> CGraphView::ToWorld(const std::vector<POINT>& points) const {
  std::vector<std::pair<double, double>> world;
  for (const POINT& p : points) {
    double x, y;
    PixelToWorld(p.x, p.y, x, y);
    world.emplace_back(x, y);
  }
  return world;
}

void CGraphView::ZoomToRubberBand(int x, int y) {
  RECT rect;
  // IsTracking reports this flag, so it must be set for exactly as long as the tracker runs and be
  // cleared on the failing path too.
  m_trackingNow = true;
  const bool got = m_tracking && m_tracking->RubberBand(x, y, rect);
  m_trackingNow = false;
  // rect has no value unless the tracker succeeded, so got is tested first. A band without width
  // or height is dropped, since it would give a world rectangle with no extent.
  if (!got || rect.right == rect.left || rect.bottom == rect.top) return;
  double x1, y1, x2, y2;
  PixelToWorld(rect.left, rect.bottom, x1, y1);
  // Both corners are converted before SetWorldRect, because the same pixels would stand for other
  // world positions after it.
  PixelToWorld(rect.right, rect.top, x2, y2);
  SetWorldRect(x1, y1, x2, y2);
  Notify(kZoomed, nullptr);
  Notify(kHintRebuild, nullptr);
}

// Dispatches on the current tool. A tool whose tracker is abandoned breaks out before it changes
// the model or sends its result hint.
void CGraphView::OnLButtonDown(int x, int y) {
  const int tool = Tool();
  auto rubber = [&](RECT& rect) {
    m_trackingNow = true;
    const bool got = m_tracking && m_tracking->RubberBand(x, y, rect);
    m_trackingNow = false;
    return got;
  };
  auto worldRect = [&](const RECT& rect) {
    double x1, y1, x2, y2;
    PixelToWorld(rect.left, rect.bottom, x1, y1);
    PixelToWorld(rect.right, rect.top, x2, y2);
    return CRealRect(x1, y1, x2, y2);
  };
  // Kind 0 asks for a polygon, 1 for a polyline and 2 for a line; other kinds, or having no
  // tracking object, give false.
  auto figure = [&](int kind, int penStyle, COLORREF colour, std::vector<POINT>& points) {
    if (!m_tracking) return false;
    m_trackingNow = true;
    bool got = false;
    if (kind == 0) got = m_tracking->Polygon(x, y, penStyle, colour, points);
    if (kind == 1) got = m_tracking->Polyline(x, y, penStyle, colour, points);
    if (kind == 2) got = m_tracking->Line(x, y, penStyle, colour, points);
    m_trackingNow = false;
    return got;
  };
  switch (tool) {
    case 1:
      Notify(kZoomPressed, nullptr);
      ZoomToRubberBand(x, y);
      break;
    case 2:
      Notify(kPanPressed, nullptr);
      CenterOn(x, y);
      Notify(kHintRebuild, nullptr);
      break;
    case 3:
    case 4:
    case 15: {
      RECT rect;
      if (!rubber(rect)) break;
      // The three tools differ in the flag passed here, false for tool 3 and true for 4 and 15,
      // and in the hints that follow.
      SelectInRect(worldRect(rect), tool != 3);
      if (tool == 15) {
        Notify(kRangeSelected, nullptr);
      } else {
        Notify(kRectSelected, nullptr);
        Notify(kSelected, nullptr);
      }
      Notify(kHintRebuild, nullptr);
      break;
    }
    case 5:
    case 6:
    case 7: {
      std::vector<POINT> points;
      if (!figure(0, Canvas::PS_SOLID, 0xFFFFFF, points)) break;
      SelectInPolygon(ToWorld(points), tool != 7);
      Notify(kSelected, nullptr);
      Notify(kHintRebuild, nullptr);
      break;
    }
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13: {
      // Tool 13 starts at snap targets, tools 8 to 11 at selectable points, and tool 12 at any
      // point shown.
      const int filter = tool == 13 ? kSnapTargetsOnly : tool <= 11 ? kSelectableOnly : kAnyShown;
      m_rangeStart = FindNearest(x, y, filter, true);
      // A negative series means that no point was found near the press; no drag starts, and the
      // later release is then ignored.
      if (m_rangeStart.series < 0) break;
      m_rangeDragging = true;
      // The moving end starts at the pressed pixel, so that an overlay drawn before the first
      // mouse move doesn't use the end of an earlier drag.
      m_rangeX = x;
      m_rangeY = y;
      break;
    }
    case 14: {
      // A click away from all points leaves nothing picked, whereas OnMouseMove keeps the last
      // pick in that case.
      ClearPick();
      const sNearest nearest = FindNearest(x, y, kAnyShown, true);
      if (nearest.series >= 0) {
        SetPick(nearest.series, nearest.point);
        // The hint object lives on the stack, here as in the other cases, so a receiver has to
        // copy whatever it needs after Notify returns.
        const CGraphHintPick pick(nearest.series, nearest.point);
        Notify(kPicked, &pick);
      }
      Notify(kHintRebuild, nullptr);
      break;
    }
    case 16: {
      RECT rect;
      if (!rubber(rect)) break;
      const CGraphHintRect hint(worldRect(rect));
      Notify(kRectDragged, &hint);
      break;
    }
    case 17:
    case 18:
    case 19: {
      std::vector<POINT> points;
      // These tools leave the model alone: the figure is converted to world coordinates and handed
      // to whoever handles the hint.
      const bool got = tool == 17   ? figure(1, Canvas::PS_SOLID, 0xFFFFFF, points)
                       : tool == 18 ? figure(0, Canvas::PS_DOT, 0xFFFF00, points)
                                    : figure(2, Canvas::PS_DOT, 0xFFFFFF, points);
      if (!got) break;
      CGraphHintFigure hint;
      hint.points = ToWorld(points);
      Notify(tool == 17 ? kPolylineDrawn : tool == 18 ? kPolygonDrawn : kLineDrawn, &hint);
      break;
    }
    default: break;
  }
}

void CGraphView::OnMouseMove(int x, int y) {
  if (m_rangeDragging) {
    m_rangeX = x;
    m_rangeY = y;
  }
  double wx, wy;
  PixelToWorld(x, y, wx, wy);
  SetCursor(wx, wy);
  m_cursorKnown = true;
  // The cursor position is stored in any case, but it is announced only when there is a graph and
  // a valid world rectangle for it to refer to.
  if (GraphCount() > 0 && WorldValid()) {
    const CGraphHintPosition position(wx, wy);
    Notify(kMoved, &position);
  }
  const sNearest nearest = FindNearest(x, y, kAnyShown, true);
  if (nearest.series >= 0) {
    SetPick(nearest.series, nearest.point);
    const CGraphHintPick pick(nearest.series, nearest.point);
    Notify(kPicked, &pick);
  }
  // Repainting is enough, since what changes here is drawn by DrawOverlay: the cross, the drag
  // line and the status text.
  Notify(kHintRepaint, nullptr);
}

void CGraphView::OnLButtonUp(int x, int y) {
  if (!m_rangeDragging) return;
  // Cleared before the hints go out, so that the drawing they cause no longer shows the drag line.
  m_rangeDragging = false;
  const int tool = Tool();
  // Tools 8 to 11 select from the start point to the point nearest the release, if there is one.
  // Tools 12 and 13 just measure, so for them it is enough to repaint without the line.
  if (tool >= 8 && tool <= 11) {
    const sNearest end = FindNearest(x, y, kSelectableOnly, true);
    if (end.series >= 0) SelectRange(m_rangeStart.series, m_rangeStart.point, end.series, end.point);
    if (tool == 11) Notify(kRangeSelected, nullptr);
    Notify(kHintRebuild, nullptr);
  } else {
    Notify(kHintRepaint, nullptr);
  }
}

void CGraphView::FillBackground(CDrawContext& dc, const RECT& rect) { dc.FillRect(rect, Canvas::CBrush(m_styles.background)); }

void CGraphView::DrawStatusStrip(CDrawContext& dc) {
  const RECT r = StatusRect();
  dc.FillRect(r, Canvas::CBrush(kStripColour));
  dc.SelectPen(CPen(Canvas::PS_SOLID, 1, 0xFFFFFF));
  dc.MoveTo(r.left, r.bottom - 1);
  dc.LineTo(r.left, r.top);
  dc.LineTo(r.right - 1, r.top);
  // The grey half carries on from the top right corner where the white one stopped, so there is no
  // MoveTo; white on the left and top with grey on the right and bottom makes the strip look
  // raised.
  dc.SelectPen(CPen(Canvas::PS_SOLID, 1, 0x808080));
  dc.LineTo(r.right - 1, r.bottom - 1);
  dc.LineTo(r.left, r.bottom - 1);
}

void CGraphView::DrawStatusText(CDrawContext& dc) {
  RECT r = StatusRect();
  // Stays one pixel inside the strip, so that refilling it wipes the previous text but keeps the
  // edge lines.
  r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  dc.FillRect(r, Canvas::CBrush(kStripColour));
  dc.SelectFont(GraphFont());
  dc.SetBkMode(Canvas::TRANSPARENT);
  dc.SetTextColor(0x000000);
  dc.DrawText(GetStatusText(), r, Canvas::DT_SINGLELINE | Canvas::DT_VCENTER | Canvas::DT_LEFT);
}

void CGraphView::DrawGridAndLabels(CDrawContext& dc) {
  dc.SelectFont(GraphFont());
  // A sample label, " 1234.12", sets the size used for tick spacing and label placement on both
  // axes.
  const Canvas::SIZE label = dc.GetTextExtent(Label(1234.1234));
  const RECT& p = PlotRect();
  const CRealRect& w = World();
  // The world rectangle may run backwards on either axis, so the limits are sorted before the
  // ticks are computed.
  const sAxisTicks tx = ComputeTicks(std::min(w.x1, w.x2), std::max(w.x1, w.x2), p.right - p.left, 2 * label.cx, true);
  const sAxisTicks ty = ComputeTicks(std::min(w.y1, w.y2), std::max(w.y1, w.y2), p.bottom - p.top, 2 * label.cy, true);
  dc.SetBkMode(Canvas::TRANSPARENT);
  dc.SetTextColor(m_styles.text);
  const CPen gridPen(Canvas::PS_DOT, 1, m_styles.grid);
  // Vertical lines at the x ticks, horizontal ones at the y ticks; a label beside each.
  for (double v = std::ceil(tx.minimum / tx.step) * tx.step; v <= tx.maximum + tx.step * 1e-9; v += tx.step) {
    double px, py;
    WorldToPixel(v, 0, px, py);
    const int x = static_cast<int>(std::lround(px));
    if (m_styles.showGrid) {
      dc.SelectPen(gridPen);
      dc.MoveTo(x, p.top);
      dc.LineTo(x, p.bottom);
    }
    dc.TextOut(x + 2, p.bottom - label.cy - 2, Label(v));
  }
  // Starts at the first multiple of the step inside the range: minimum 3 and step 5 start at 5.
  // The small tolerance keeps the last tick when repeated adding overshoots, as when 0.1 added up
  // gives 0.30000000000000004 against a maximum of 0.3.
  for (double v = std::ceil(ty.minimum / ty.step) * ty.step; v <= ty.maximum + ty.step * 1e-9; v += ty.step) {
    double px, py;
    // The x value is a dummy, as just the y pixel is used.
    WorldToPixel(0, v, px, py);
    const int y = static_cast<int>(std::lround(py));
    if (m_styles.showGrid) {
      dc.SelectPen(gridPen);
      dc.MoveTo(p.left, y);
      dc.LineTo(p.right, y);
    }
    dc.TextOut(p.left + 2, y - label.cy, Label(v));
  }
}

void CGraphView::DrawGraph(CDrawContext& dc, const Graph& graph) {
  if (graph.flags & kHidden || graph.points.empty()) return;
  const uint32_t style = graph.style ? graph.style : m_styles.defaultStyle;
  // The same two bits also choose the cross and the diamond below, so those symbols are drawn with
  // the dashed or dotted pen. Dashes win if both are set.
  const int penStyle = (style & 0x8) ? Canvas::PS_DASH : (style & 0x10) ? Canvas::PS_DOT : Canvas::PS_SOLID;
  const RECT& plot = PlotRect();
  const int size = std::max(1, static_cast<int>(graph.size));
  const int squareHalf = (style & kStyleBigSquares) ? 2 * size : size;
  // Pixels and squares go straight into the image (a slice holds a million of them), inside the
  // plot rectangle and the context's clip.
  Canvas::CImage* image = dc.GetImage();
  // An image pixel is the drawing coordinate plus this origin. With an origin of -100 and an image
  // 50 wide, x may run from 100 to 149, which the limits below ensure.
  const POINT origin = dc.GetViewportOrg();
  RECT bounds = dc.GetClipBox();
  bounds = {std::max({bounds.left, plot.left, 0 - origin.x}), std::max({bounds.top, plot.top, 0 - origin.y}),
            std::min(bounds.right, plot.right), std::min(bounds.bottom, plot.bottom)};
  if (image) {
    bounds.right = std::min(bounds.right, image->Width() - origin.x);
    bounds.bottom = std::min(bounds.bottom, image->Height() - origin.y);
  }
  // Right and bottom are exclusive. The rows are written without further checks, so clamping to
  // bounds is what keeps the writes inside the image.
  auto fill = [&](int left, int top, int right, int bottom, COLORREF colour) {
    if (!image) return;
    left = std::max(left, static_cast<int>(bounds.left));
    top = std::max(top, static_cast<int>(bounds.top));
    right = std::min(right, static_cast<int>(bounds.right));
    bottom = std::min(bottom, static_cast<int>(bounds.bottom));
    // COLORREF holds red in its low byte and the image holds it above green, so red and blue
    // change places: 0x0000FF becomes 0xFFFF0000.
    const uint32_t argb = 0xFF000000u | ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
    for (int y = top; y < bottom; ++y) {
      uint32_t* row = image->Row(y + origin.y);
      for (int x = left; x < right; ++x) row[x + origin.x] = argb;
    }
  };
  std::vector<POINT> polyline;
  bool havePrevious = false;
  int lastX = 0, lastY = 0;
  COLORREF lastColour = graph.colour;
  for (size_t i = 0; i < graph.points.size(); ++i) {
    const sPoint& p = graph.points[i];
    const bool marked = (p.flags & kPointMarked) && m_styles.highlightOption;
    // A point that isn't visible is still drawn if it is marked and highlighting is on, or if
    // segments are drawn, where it serves as a vertex.
    if (!(p.flags & kPointVisible) && !marked && !(style & kStyleSegments)) continue;
    double fx, fy;
    WorldToPixel(p.x, p.y, fx, fy);
    const int x = static_cast<int>(std::floor(fx)), y = static_cast<int>(std::floor(fy));
    const bool inside = x >= plot.left && x < plot.right && y >= plot.top && y < plot.bottom;
    // Symbols are kept for points outside, since their arms may reach into the plot. For other
    // styles the point is dropped and the chain is broken, so that no segment is drawn across the
    // gap.
    if (!inside && !(style & kStyleSymbols)) {
      havePrevious = false;
      continue;
    }
    // Thins out dense data: a point within one pixel of the last drawn one on both axes is
    // skipped. The last position isn't moved by a skip, so after x = 10 a point at 11 is dropped
    // and one at 12 is drawn.
    if (havePrevious && std::abs(x - lastX) < 2 && std::abs(y - lastY) < 2 && !(style & kStyleSegments)) continue;
    const COLORREF colour = PointColour(graph, i);
    if (style & kStyleSymbols) {
      // Size 1 gives arms of 3 pixels. The extra 1 at the line ends below is there because LineTo
      // leaves out its end pixel.
      const int s = 2 * size + 1;
      dc.SelectPen(CPen(penStyle, 1, colour));
      if (style & 0x4) {  // plus
        dc.MoveTo(x - s, y);
        dc.LineTo(x + s + 1, y);
        dc.MoveTo(x, y - s);
        dc.LineTo(x, y + s + 1);
      }
      if (style & 0x8) {  // cross
        dc.MoveTo(x - s, y - s);
        dc.LineTo(x + s + 1, y + s + 1);
        dc.MoveTo(x + s, y - s);
        dc.LineTo(x - s - 1, y + s + 1);
      }
      if (style & 0x10) {  // diamond
        const POINT d[5] = {{x, y - s}, {x + s, y}, {x, y + s}, {x - s, y}, {x, y - s}};
        dc.Polyline(d);
      }
    }
    // The side is 2 * squareHalf - 1 pixels, centred on the point: 1 for size 1, 3 for size 2, and
    // 7 for size 2 with big squares.
    if (style & kStyleSquares) fill(x - squareHalf + 1, y - squareHalf + 1, x + squareHalf, y + squareHalf, colour);
    if (style & kStylePixels) fill(x, y, x + 1, y + 1, colour);
    if (style & kStyleCircles) {
      const int r = 2 * size;
      dc.SelectPen(CPen(Canvas::PS_SOLID, 1, colour));
      dc.SelectBrush((style & 0x40) ? Canvas::CBrush(colour) : Canvas::CBrush::NullBrush());
      dc.Ellipse(x - r, y - r, x + r + 1, y + r + 1);
    }
    if (style & kStylePolyline) {
      polyline.push_back({x, y});
      dc.FillRect(RECT{x - 1, y - 1, x + 1, y + 1}, Canvas::CBrush(colour));
    }
    if ((style & kStyleSegments) && havePrevious) {
      // A segment takes the colour of the point it starts from, not of the one it reaches.
      dc.SelectPen(CPen(penStyle, 1, lastColour));
      dc.MoveTo(lastX, lastY);
      dc.LineTo(x, y);
    }
    havePrevious = true;
    lastX = x;
    lastY = y;
    lastColour = colour;
  }
  // The collected vertices are joined in one call, in the graph's own colour, whatever colours the
  // single points have.
  if (polyline.size() >= 2) {
    dc.SelectPen(CPen(penStyle, 1, graph.colour));
    dc.Polyline(polyline);
  }
}

void CGraphView::DrawSeries(CDrawContext& dc, bool foreground) {
  BeginClippedDrawing(dc, PlotRect());
  for (int s = 0; s < GraphCount(); ++s) {
    const Graph& g = GetGraph(s);
    // The flag is turned into a bool first, as the masked value itself would not compare equal to
    // true. Series are drawn in index order, so later ones cover earlier ones.
    if (((g.flags & kForeground) != 0) == foreground) DrawGraph(dc, g);
  }
  EndClippedDrawing(dc);
}

void CGraphView::DrawBackground(CDrawContext& dc) {
  FillBackground(dc, ClientRect());
  if (m_styles.showStatus) DrawStatusStrip(dc);
  const RECT& p = PlotRect();
  dc.SelectPen(CPen(Canvas::PS_SOLID, 1, m_styles.axis));
  dc.SelectBrush(Canvas::CBrush::NullBrush());
  // Runs one pixel outside the plot, so that the series, clipped to the plot, don't paint over the
  // frame.
  dc.Rectangle(p.left - 1, p.top - 1, p.right + 1, p.bottom + 1);
  if (!WorldValid()) return;
  DrawGridAndLabels(dc);
  DrawSeries(dc, false);
  if (m_showCaptions && GraphCount() > 0) {
    dc.SelectFont(GraphFont());
    dc.SetTextColor(m_styles.grid);
    dc.SetBkMode(Canvas::TRANSPARENT);
    int y = 5;
    for (const std::string* text : {&m_caption1, &m_caption2}) {
      if (text->empty()) continue;
      const Canvas::SIZE size = dc.GetTextExtent(*text);
      dc.SelectPen(CPen(Canvas::PS_SOLID, 1, m_styles.grid));
      dc.Rectangle(5, y, 5 + size.cx + 5, y + size.cy + 5);
      dc.TextOut(5 + 2, y + 2, *text);
      // Advances by the height of the box, so the second caption's box adjoins the first; an empty
      // caption takes up no room.
      y += size.cy + 5;
    }
  }
}

void CGraphView::DrawOverlay(CDrawContext& dc) {
  if (WorldValid()) DrawSeries(dc, true);
  if (m_styles.showStatus && m_cursorKnown) DrawStatusText(dc);
  Canvas::CImage* image = dc.GetImage();
  if (!image) return;
  // The hover cross and the tools' lines by difference, so that they show on any colour.
  if (PickSeries() >= 0 && PickSeries() < GraphCount() &&
      PickPoint() < static_cast<int>(GetGraph(PickSeries()).points.size())) {
    const sPoint& p = GetGraph(PickSeries()).points[static_cast<size_t>(PickPoint())];
    double fx, fy;
    WorldToPixel(p.x, p.y, fx, fy);
    // Rounded down as in DrawGraph, so that the cross is centred on the pixel where the point was
    // drawn.
    const int x = static_cast<int>(std::floor(fx)), y = static_cast<int>(std::floor(fy));
    DrawByDifference(*image, [&](CDrawContext& f) {
      f.SelectPen(CPen(Canvas::PS_SOLID, 1, kCrossColour));
      f.MoveTo(x - 3, y);
      f.LineTo(x + 4, y);
      f.MoveTo(x, y - 3);
      f.LineTo(x, y + 4);
    });
  }
  if (m_rangeDragging) {
    const COLORREF colour = Tool() >= 12 ? kMeasureColour : kRangeLineColour;
    // The line starts at the point found on the press, not at the pressed pixel, while its other
    // end follows the mouse.
    const int x0 = static_cast<int>(m_rangeStart.px), y0 = static_cast<int>(m_rangeStart.py);
    DrawByDifference(*image, [&](CDrawContext& f) {
      f.SelectPen(CPen(Canvas::PS_SOLID, 1, colour));
      f.MoveTo(x0, y0);
      f.LineTo(m_rangeX, m_rangeY);
      if (Tool() == 13) {
        f.SelectPen(CPen(Canvas::PS_SOLID, 1, 0xFFFF00));
        f.Rectangle(x0 - 3, y0 - 3, x0 + 4, y0 + 4);
      }
    });
  }
}

}  // namespace Vyk
