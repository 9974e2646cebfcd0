/*
 * Turns a stream of mouse and key events into a list of points and shows the unfinished figure
 * over a picture. Begin takes the mouse and stores the press point, Handle passes each event to a
 * virtual handler, and End takes the figure off the screen and gives the mouse back. Handlers only
 * set flags in m_state, which Handle tests after each event, so cleaning up stays in one place.
 * GetFigure is meant for after the end, when the points have been trimmed or cleared.
 */
#include "Trackers.h"

#include <cairo.h>

#include <utility>

namespace Vyk {

using Canvas::CDrawContext;
using Canvas::CImage;
using Canvas::POINT;

void DrawByDifference(CImage& target, const CImage& figure) {
  if (target.Width() != figure.Width() || target.Height() != figure.Height()) return;
  if (!target.Surface() || !figure.Surface() || target.Width() == 0 || target.Height() == 0) return;
  cairo_t* cr = cairo_create(target.Surface());
  // On an opaque picture a channel of 240 under a pen of 255 becomes 15.
  cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
  cairo_set_source_surface(cr, figure.Surface(), 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(target.Surface());
}

void DrawByDifference(CImage& target, const std::function<void(CDrawContext&)>& draw) {
  CImage figure(target.Width(), target.Height());
  {
    // The block ends the drawing context before its image is read as a source.
    CDrawContext dc(&figure);
    draw(dc);
  }
  DrawByDifference(target, figure);
}

// ---------------------------------------------------------------------------------------------
// CTrackerBase

namespace {

int PenStyleOf(int trackerStyle) {
  switch (trackerStyle) {
    case 2: return Canvas::PS_DASH;
    case 3: return Canvas::PS_DOT;
    case 4: return Canvas::PS_DASHDOT;
    case 5: return Canvas::PS_DASHDOTDOT;
    default: return Canvas::PS_SOLID;
  }
}

}  // namespace

CTrackerBase::CTrackerBase(ITrackerWindow* window, int penStyle, Canvas::COLORREF colour) {
  // Reset clears the window and the pen, so both are set after it.
  Reset();
  m_window = window;
  m_pen = Canvas::CPen(PenStyleOf(penStyle), 1, colour);
}

CTrackerBase::~CTrackerBase() { Reset(); }

void CTrackerBase::Reset() {
  // End clears m_tracking, so a tracker that has already ended does not release the mouse a second
  // time.
  if (m_tracking && m_window) {
    m_window->HideFigure();
    m_window->ReleaseMouse();
  }
  m_tracking = false;
  m_window = nullptr;
  m_pen = Canvas::CPen();
  m_points.clear();
  m_state = 0;
  m_lastAction = kButtonPressed;
}

bool CTrackerBase::Track(int x, int y, bool passOn) {
  if (!Begin(x, y, passOn)) return false;
  m_window->RunEventLoop([this](sTrackerEvent& event) { return Handle(event); });
  // Only kFinished is added here, so a rubber point that has moved stays in the figure.
  if (m_tracking) {
    // The loop ended without the figure ending (the application quits): as a quit message.
    m_state |= kFinished;
    End();
  }
  return true;
}

bool CTrackerBase::Begin(int x, int y, bool passOn) {
  if (!m_window) return false;
  m_points.assign(1, POINT{x, y});
  // Counts the press point as just added, so finishing before any move does not drop it.
  m_lastAction = kMoveAddedPoint;
  m_passOn = passOn;
  m_window->CaptureMouse();
  m_state = kAddOnNextMove;
  m_tracking = true;
  return true;
}

// With the press at P, moves to A and B give P, A and then P, B. A left press fixes B, and moves
// to C and D give P, B, C and then P, B, D. Finishing now drops D and leaves P, B.
bool CTrackerBase::Handle(sTrackerEvent& event) {
  if (!m_tracking) return false;
  using EKind = sTrackerEvent::EKind;
  event.dispatch = m_passOn;
  switch (event.kind) {
    case EKind::MouseMove:
      if (m_state & kAddOnNextMove) {
        m_points.push_back(POINT{event.x, event.y});
        m_state &= ~kAddOnNextMove;
        m_lastAction = kMoveAddedPoint;
      } else {
        // CopyFrom can bring in an empty list with the add flag clear, and back() needs an
        // element.
        if (m_points.empty()) m_points.push_back(POINT{event.x, event.y});
        m_points.back() = POINT{event.x, event.y};
        m_lastAction = kMoveMovedPoint;
      }
      ShowFigure();
      break;
    case EKind::LeftDown: OnLButtonDown(event.x, event.y); break;
    case EKind::LeftUp: OnLButtonUp(event.x, event.y); break;
    case EKind::RightDown: OnRButtonDown(event.x, event.y); break;
    case EKind::RightUp: OnRButtonUp(event.x, event.y); break;
    case EKind::KeyDown: OnKeyDown(event.key); break;
    case EKind::Quit: m_state |= kFinished; break;
    // Without the mouse the tracker would go on drawing in a window the user has left, and a
    // closing window takes the figure's meaning with it: both abandon.
    case EKind::CaptureLost:
    case EKind::Close:
      Abandon();
      // The window has to handle these itself, even when passOn is false.
      event.dispatch = true;
      break;
    case EKind::Other: event.dispatch = true; break;
  }
  if (m_state & kFinished) {
    End();
    return false;
  }
  return true;
}

// Abandoning outweighs dropping the last point. The flags stay set until the next Begin or Reset,
// so State still tells how the tracking ended.
void CTrackerBase::End() {
  m_window->HideFigure();
  if (m_state & kAbandoned)
    m_points.clear();
  else if ((m_state & kDropLastPoint) && !m_points.empty())
    m_points.pop_back();
  m_window->ReleaseMouse();
  m_tracking = false;
}

void CTrackerBase::ShowFigure() {
  m_window->ShowFigure([this](CDrawContext& dc) {
    SelectPen(dc);
    Draw(dc);
  });
}

void CTrackerBase::SelectPen(CDrawContext& dc) const {
  dc.SelectPen(m_pen);
  // Without a brush a polygon is only an outline, and the picture inside it is not inverted.
  dc.SelectBrush(Canvas::CBrush::NullBrush());
  dc.SetBkMode(Canvas::TRANSPARENT);
}

void CTrackerBase::Finish(bool keepRubberPoint) {
  m_state |= kFinished;
  if (m_lastAction == kMoveMovedPoint && !keepRubberPoint) m_state |= kDropLastPoint;
}

void CTrackerBase::Abandon() { m_state |= kFinished | kAbandoned; }

// The position is not used: the vertex stays where the last move put it, and the next move starts
// a new rubber point.
void CTrackerBase::OnLButtonDown(int, int) {
  m_state |= kAddOnNextMove;
  m_lastAction = kButtonPressed;
}

bool CTrackerBase::GetFigure(std::vector<POINT>&) const { return false; }

// The window, the pen and m_tracking stay as they are, so copying does not start tracking.
void CTrackerBase::CopyFrom(const CTrackerBase& other) {
  m_points = other.m_points;
  m_state = other.m_state;
  m_lastAction = other.m_lastAction;
  m_passOn = other.m_passOn;
}

void CTrackerBase::Draw(CDrawContext& dc) const {
  if (m_points.size() >= 2) dc.Polyline(m_points);
}

// ---------------------------------------------------------------------------------------------
// The three trackers

bool CPolygonTracker::GetFigure(std::vector<POINT>& points) const {
  if (Points().size() < 3) return false;
  points = Points();
  return true;
}

void CPolygonTracker::Draw(CDrawContext& dc) const {
  if (Points().size() == 2)
    dc.Polyline(Points());
  else if (Points().size() > 2)
    dc.Polygon(Points());
}

void CPolygonTracker::OnKeyDown(int key) {
  if (key == sTrackerEvent::kKeyReturn) Finish();
  if (key == sTrackerEvent::kKeyEscape) Abandon();
}

void CPolygonTracker::OnRButtonDown(int, int) { Finish(); }

bool CPolylineTracker::GetFigure(std::vector<POINT>& points) const { return GetFigure(points, false); }

bool CPolylineTracker::GetFigure(std::vector<POINT>& points, bool allowSingle) const {
  const size_t needed = allowSingle ? 1 : 2;
  if (Points().size() < needed) return false;
  points = Points();
  return true;
}

void CPolylineTracker::OnKeyDown(int key) {
  if (key == sTrackerEvent::kKeyReturn) Finish();
  if (key == sTrackerEvent::kKeyEscape) Abandon();
}

void CPolylineTracker::OnRButtonDown(int, int) { Finish(); }

bool CLineTracker::GetFigure(std::vector<POINT>& points) const { return GetFigure(points, true); }

// The flag has no effect here, and an abandoned line gives an empty list.
bool CLineTracker::GetFigure(std::vector<POINT>& points, bool) const {
  points = Points();
  return true;
}

// The end of a dragged line is where the button is let go, which is where the rubber point has
// been moved to: it is kept (dropping a moved rubber point, as the polygon does on finishing,
// would leave only the press point of every real drag).
void CLineTracker::OnLButtonUp(int, int) {
  Finish(true);
}

// ---------------------------------------------------------------------------------------------
// CCanvasTrackerWindow

CCanvasTrackerWindow::CCanvasTrackerWindow(CImage picture) : m_picture(std::move(picture)), m_shown(m_picture) {}

void CCanvasTrackerWindow::ShowFigure(const std::function<void(CDrawContext&)>& draw) {
  // Starting from the picture matters because difference undoes itself: 240 under a pen of 255
  // gives 15, and drawing again gives 240.
  m_shown = m_picture;
  DrawByDifference(m_shown, draw);
}

void CCanvasTrackerWindow::RunEventLoop(const std::function<bool(sTrackerEvent&)>& handle) {
  while (m_taken < m_script.size()) {
    // Works on a copy, so the script keeps its own dispatch values. m_taken carries over, so
    // another run goes on after the last event taken.
    sTrackerEvent event = m_script[m_taken++];
    const bool goOn = handle(event);
    // Read after handle has set it and before the return, so the event that ends the tracking is
    // recorded too.
    if (event.dispatch) m_dispatched.push_back(event);
    if (!goOn) return;
  }
}

}  // namespace Vyk
