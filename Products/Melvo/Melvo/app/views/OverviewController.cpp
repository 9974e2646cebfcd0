/*
 * Mouse events, commands and hints change the mode, the selection and the button flags, and the
 * site is then asked to convert, zoom or draw. Whenever the selection is set, moved or scaled here
 * it is sent out as a hint first, and the overview is redrawn after that. World corners are read
 * back from the site, so the view has to show the wanted extent before they are asked for. Both
 * mouse buttons share one start point and one mouse capture, which is given back when the last
 * held button goes up.
 */
#include "OverviewController.h"

#include <cmath>
#include <cstdlib>

namespace Vyk::Views {

namespace C = OverviewCommand;

// Both references are kept for later calls, so the two objects must outlive the controller.
COverviewController::COverviewController(IUpdateHints& hints, IOverviewSite& site) : m_hints(hints), m_site(site) {}

bool COverviewController::IsCommand(int command) {
  return command == C::kPan || command == C::kSelect || command == C::kRecentre || command == C::kZoomIn ||
         command == C::kZoomOut || command == C::kZoomToExtent;
}

bool COverviewController::IsEnabled(int command) const {
  if (!IsCommand(command) || !m_site.IsGridOpen()) return false;
  // Panning and recentring stay disabled until a selection exists, although panning itself moves
  // the view and not the selection.
  if (command == C::kPan || command == C::kRecentre) return m_hasSelection;
  return true;
}

bool COverviewController::IsChecked(int command) const {
  return (command == C::kPan && m_mode == kOverviewPan) || (command == C::kSelect && m_mode == kOverviewSelect) ||
         (command == C::kRecentre && m_mode == kOverviewRecentre);
}

bool COverviewController::Execute(int command) {
  // A disabled or unknown command stops here, so the cases below can rely on an open grid.
  if (!IsEnabled(command)) return false;
  switch (command) {
    case C::kPan:
      m_mode = kOverviewPan;
      break;
    case C::kSelect:
      m_mode = kOverviewSelect;
      break;
    case C::kRecentre:
      m_mode = kOverviewRecentre;
      break;
    case C::kZoomIn:
      Zoom(kZoomInFactor);
      break;
    case C::kZoomOut:
      Zoom(kZoomOutFactor);
      break;
    case C::kZoomToExtent:
      m_site.ZoomToGridExtent();
      m_site.Redraw(false);
      break;
    default:
      return false;
  }
  return true;
}

double COverviewController::ZoomViewAspect() const {
  // A zoom view that has not reported its size (a collapsed pane never does) would give 0 / 0.
  if (m_zoomWidth <= 0 || m_zoomHeight <= 0) return 1.0;
  return static_cast<double>(m_zoomHeight) / m_zoomWidth;
}

// The hint carries the address of the member itself, so the selection must be complete before this
// is called.
void COverviewController::SendSelection() { m_hints.SendHint(kHintOverviewSelection, &m_selection, nullptr); }

// Builds the first selection in the middle of the freshly zoomed grid. The zoom comes first
// because the corners read below describe whatever the view shows at that moment.
void COverviewController::InitialSelection() {
  m_site.ZoomToGridExtent();
  m_site.MarkGridLayerForRedraw();
  m_site.Redraw(false);
  int width = 0, height = 0;
  m_site.ClientSize(width, height);
  double e1 = 0, n1 = 0, e2 = 0, n2 = 0;
  m_site.ClientToWorld(0, 0, e1, n1);
  m_site.ClientToWorld(width, height, e2, n2);
  const double centreE = (e1 + e2) / 2, centreN = (n1 + n2) / 2;
  const double r = ZoomViewAspect();
  double halfE = 0, halfN = 0;
  if (r <= 1) {
    // The divisor gives half a side: a view 4300 wide yields a half width of 1000, so the
    // selection is 2000 wide, a little under half of the view.
    halfE = std::fabs(e2 - e1) / kSelectionDivisor;
    halfN = halfE / r;
  } else {
    halfN = std::fabs(n2 - n1) / kSelectionDivisor;
    halfE = halfN / r;
  }
  // The hint type takes northing before easting, the reverse of the site's calls, so the order of
  // the arguments matters here.
  m_selection = CHintSelectionCoordinates(centreN - halfN, centreE - halfE, centreN + halfN, centreE + halfE);
  m_hasSelection = true;
  SendSelection();
  m_site.Redraw(false);
}

// Shifts both corners by the same distance, which keeps the size. With northings 100 and 200 and a
// new centre of 180, dn is 30 and the corners become 130 and 230.
void COverviewController::MoveSelectionCentre(double northing, double easting) {
  const double dn = northing - (m_selection.northing1 + m_selection.northing2) / 2;
  const double de = easting - (m_selection.easting1 + m_selection.easting2) / 2;
  m_selection.northing1 += dn;
  m_selection.northing2 += dn;
  m_selection.easting1 += de;
  m_selection.easting2 += de;
}

void COverviewController::ScaleSelection(double fx, double fy) {
  const double cn = (m_selection.northing1 + m_selection.northing2) / 2;
  const double ce = (m_selection.easting1 + m_selection.easting2) / 2;
  m_selection.northing1 = cn + (m_selection.northing1 - cn) * fy;
  m_selection.northing2 = cn + (m_selection.northing2 - cn) * fy;
  m_selection.easting1 = ce + (m_selection.easting1 - ce) * fx;
  m_selection.easting2 = ce + (m_selection.easting2 - ce) * fx;
}

// Zooms the overview itself about its centre and leaves the selection alone. A half width of 500
// becomes 400 with the zoom-in factor 0.8, and 1.25 brings it back to 500.
void COverviewController::Zoom(double factor) {
  int width = 0, height = 0;
  m_site.ClientSize(width, height);
  double e1 = 0, n1 = 0, e2 = 0, n2 = 0;
  m_site.ClientToWorld(0, 0, e1, n1);
  m_site.ClientToWorld(width, height, e2, n2);
  const double ce = (e1 + e2) / 2, cn = (n1 + n2) / 2;
  // The absolute values make the first corner the lower one, even though client y grows downwards
  // while northing grows upwards.
  const double he = std::fabs(e2 - e1) / 2 * factor, hn = std::fabs(n2 - n1) / 2 * factor;
  m_site.ZoomTo(ce - he, cn - hn, ce + he, cn + hn);
  // The cell under the resting mouse has changed with the zoom, so the status is refreshed from
  // the last known position.
  m_site.ShowCellStatus(m_lastX, m_lastY);
  m_site.Redraw(false);
}

void COverviewController::OnUpdate(int hint, const CHintObject* object) {
  switch (hint) {
    case 1:
      InitialSelection();
      break;
    case 2:
    case 8:
      m_site.MarkGridLayerForRedraw();
      m_site.Redraw(false);
      break;
    case 3:
    case 20:
    case 21:
      m_site.Redraw(false);
      break;
    case 10:
      m_site.ZoomToGridExtent();
      m_site.MarkGridLayerForRedraw();
      m_site.Redraw(false);
      break;
    case 12:
      m_mode = kOverviewSelect;
      m_hasSelection = false;
      m_leftDown = m_rightDown = m_captured = m_dragged = false;
      m_site.Redraw(true);
      break;
    case kHintZoomViewSize: {
      // A missing object or one of another type leaves the known size as it was.
      const auto* size = dynamic_cast<const CHintPoint*>(object);
      if (!size) break;
      // The selection follows the zoom view's pixels: from 400 to 800 pixels wide its easting span
      // doubles. Both the old and the new size must be positive, or the factor would divide by
      // zero or shrink the selection to nothing. A size of zero is still stored below, and the
      // size after it is then taken over without scaling.
      if (m_hasSelection && m_zoomWidth > 0 && m_zoomHeight > 0 && size->width > 0 && size->height > 0) {
        ScaleSelection(static_cast<double>(size->width) / m_zoomWidth,
                       static_cast<double>(size->height) / m_zoomHeight);
        SendSelection();
      }
      m_zoomWidth = size->width;
      m_zoomHeight = size->height;
      m_site.MarkGridLayerForRedraw();
      m_site.Redraw(false);
      break;
    }
    case kHintZoomPanned: {
      const auto* centre = dynamic_cast<const CHintSelectionCoordinates*>(object);
      if (!centre || !m_hasSelection) break;
      // The first corner of the hint's object carries the new centre here; the second corner is
      // not read.
      MoveSelectionCentre(centre->northing1, centre->easting1);
      SendSelection();
      m_site.Redraw(false);
      break;
    }
    case 34:
    case 35:
      if (!m_hasSelection) break;
      // Hint 34 shrinks the selection and hint 35 enlarges it, by the same factors that zoom the
      // overview.
      ScaleSelection(hint == 34 ? kZoomInFactor : kZoomOutFactor, hint == 34 ? kZoomInFactor : kZoomOutFactor);
      SendSelection();
      m_site.Redraw(false);
      break;
    default:
      break;
  }
}

void COverviewController::OnSize(int width, int height) {
  // A document is enough here, unlike for the mouse: the managers follow the window size even
  // while no grid is open.
  if (!m_site.HasDocument()) return;
  m_site.ResizeManagers(width, height);
  const CHintPoint size(width, height);
  m_hints.SendHint(kHintOverviewSize, &size, nullptr);
  m_site.Redraw(false);
}

void COverviewController::OnLeftDown(int x, int y) {
  if (!m_site.IsGridOpen()) {
    m_leftDown = true;
    return;
  }
  // Selecting is finished within this one call. The left-down flag is not set on this path, so the
  // later button release does not start a pan or a recentring.
  if (m_mode == kOverviewSelect) {
    // The rubber band runs its own capture.
    if (m_captured) {
      m_site.ReleaseMouse();
      m_captured = false;
    }
    sWorldRect rect;
    // The band is held to the zoom view's aspect once that view has reported a usable size, and is
    // free until then.
    const bool sized = m_zoomWidth > 0 && m_zoomHeight > 0;
    if (m_site.TrackRectangle(x, y, sized, m_zoomHeight, m_zoomWidth, rect)) {
      m_selection = CHintSelectionCoordinates(rect.y1, rect.x1, rect.y2, rect.x2);
      m_hasSelection = true;
      SendSelection();
    }
    m_site.Redraw(false);
    return;
  }
  // If the other button already holds the capture, it is shared and not taken a second time.
  if (!m_rightDown && !m_captured) {
    m_site.CaptureMouse();
    m_captured = true;
  }
  m_leftDown = true;
  m_startX = x;
  m_startY = y;
  if (m_mode == kOverviewPan) m_site.SetGridPanApplied(false);
}

// Centres on the point that a drag has brought to the middle. In a view 400 wide, a drag from x
// 100 to 150 centres on 200 + 100 - 150 = 150, so the picture moves 50 pixels to the right with
// the mouse.
void COverviewController::EndPan(int x, int y) {
  int width = 0, height = 0;
  m_site.ClientSize(width, height);
  m_site.CentreOn(width / 2 + m_startX - x, height / 2 + m_startY - y);
  m_site.Redraw(false);
  m_site.SetGridPanApplied(true);
}

void COverviewController::OnLeftUp(int x, int y) {
  const bool wasDown = m_leftDown;
  // Cleared before the work below, so that the right button's release sees the true state.
  m_leftDown = false;
  if (wasDown && m_site.IsGridOpen()) {
    if (m_mode == kOverviewPan) {
      EndPan(x, y);
    } else if (m_mode == kOverviewRecentre && m_hasSelection) {
      double e = 0, n = 0;
      m_site.ClientToWorld(x, y, e, n);
      MoveSelectionCentre(n, e);
      SendSelection();
      m_site.Redraw(false);
    }
  }
  // With the right button still held the capture stays, and OnRightUp gives it back.
  if (m_captured && !m_rightDown) {
    m_site.ReleaseMouse();
    m_captured = false;
  }
}

void COverviewController::OnRightDown(int x, int y) {
  if (!m_leftDown && !m_captured) {
    m_site.CaptureMouse();
    m_captured = true;
  }
  m_rightDown = true;
  // Each right press begins as a click; OnMouseMove turns it into a drag.
  m_dragged = false;
  m_startX = x;
  m_startY = y;
}

void COverviewController::OnRightUp(int x, int y) {
  const bool wasDown = m_rightDown;
  m_rightDown = false;
  if (wasDown && m_site.IsGridOpen()) {
    // A drag pans by its distance, while a plain click centres on the clicked point.
    if (m_dragged) {
      EndPan(x, y);
    } else {
      m_site.CentreOn(x, y);
      m_site.Redraw(false);
    }
  }
  m_dragged = false;
  if (m_captured && !m_leftDown) {
    m_site.ReleaseMouse();
    m_captured = false;
  }
}

void COverviewController::OnMouseMove(int x, int y) {
  // Stored even without an open grid, because Zoom reads the position later.
  m_lastX = x;
  m_lastY = y;
  if (!m_site.IsGridOpen()) return;
  const int dx = x - m_startX, dy = y - m_startY;
  if (m_leftDown && m_mode == kOverviewPan) {
    m_site.DrawShifted(dx, dy);
  } else if (m_rightDown) {
    // A move of 4 pixels is still a click and 5 make it a drag. The flag then holds until release,
    // so moving back to the start does not turn the drag into a click again.
    if (std::abs(dx) > kDragThreshold || std::abs(dy) > kDragThreshold) m_dragged = true;
    if (m_dragged) m_site.DrawShifted(dx, dy);
  }
  m_site.ShowCellStatus(x, y);
}

void COverviewController::OnMouseWheel(int rotation) {
  if (!m_site.IsGridOpen() || rotation == 0) return;
  // One wheel event is one zoom step, whatever the size of the rotation.
  Zoom(rotation < 0 ? kZoomOutFactor : kZoomInFactor);
}

}  // namespace Vyk::Views
