/*
 * Measures a chain of great-circle legs clicked by the user and draws them over the view. Start
 * runs Begin, then Handle for each fetched event, then Finish; a caller with its own loop keeps
 * that order. The last entry of m_legs is the open leg: a mouse move drags its end, a click fixes
 * it and opens the next from the same point. UpdateLeg refreshes distance and label at each step,
 * and Paint converts the stored positions to device points.
 */
#include "RangeTool.h"

#include <algorithm>
#include <cmath>

#include "GreatCircle.h"
#include "PlaneGeometry.h"

namespace Vyk::DisplayManagers {

namespace {
constexpr int32_t kCrossArm = 6;
constexpr int32_t kCrossCircle = 5;

// Truncates toward zero: 3 and 4 give 3, -3 and -4 give -3.
sDevicePoint Midpoint(sDevicePoint a, sDevicePoint b) {
  return {static_cast<int32_t>(std::trunc((a.x + b.x) * 0.5)), static_cast<int32_t>(std::trunc((a.y + b.y) * 0.5))};
}
}  // namespace

CRangeTool::CRangeTool(IToolView* viewport, IToolWindow* window, IFormatter* formatter)
    : m_formatter(formatter), m_window(window), m_viewport(viewport) {}

// The vector holds raw pointers, so a listener has to be removed before it is destroyed, and not
// from within OnRangeChanged, because UpdateLeg is walking the vector then.
void CRangeTool::RemoveListener(IRangeToolListener* listener) {
  m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

double CRangeTool::MeanBearing(double startAzimuth, double endAzimuth) {
  // Half the signed turn from the start azimuth to the end azimuth, added to the start: the
  // middle of the shorter arc between them.
  const double turn = Vyk::NormalizeAngle180(endAzimuth - startAzimuth);
  // From 350 to 20 the difference of -330 becomes a turn of 30; half of it gives 365, which wraps
  // to 5.
  return Vyk::NormalizeAngle360(startAzimuth + turn * 0.5);
}

void CRangeTool::UpdateLeg(Leg& leg, int32_t code) {
  double distance = 0, startAzimuth = 0, endAzimuth = 0;
  Vyk::GreatCircleCourses(leg.startLatitude, leg.startLongitude, leg.endLatitude, leg.endLongitude, distance,
                          startAzimuth, endAzimuth);
  // Coincident ends have no direction at either end.
  if (distance == 0) endAzimuth = startAzimuth = 0;
  leg.distance = distance;
  double bearing = MeanBearing(startAzimuth, endAzimuth);
  if (code != -1) {
    for (IRangeToolListener* listener : m_listeners) listener->OnRangeChanged(leg.endLongitude, leg.endLatitude, code);
    // A second pass, so every listener has heard of the new end before values are asked for. The
    // first to answer true wins, and its distance also enters the total that Paint sums.
    for (IRangeToolListener* listener : m_listeners) {
      std::pair<double, double> values{0.0, 0.0};
      if (listener->GetRangeValues(values)) {
        leg.distance = values.first;
        bearing = values.second;
        break;
      }
    }
  }
  std::string distanceText, bearingText;
  if (m_formatter) {
    m_formatter->FormatDistance(distanceText, leg.distance);
    m_formatter->FormatBearing(bearingText, bearing);
  }
  leg.label = distanceText + " " + bearingText;
}

bool CRangeTool::Start(int32_t x, int32_t y, IToolEventSource& source) {
  if (!Begin(x, y)) return true;
  sToolEvent event;
  while (source.Fetch(event)) {
    if (!Handle(event)) break;
  }
  return Finish();
}

bool CRangeTool::Begin(int32_t x, int32_t y) {
  if (!m_window || m_running) return false;
  m_legs.clear();
  const sWorldPoint world = m_viewport->DeviceToWorld({x, y});
  Leg first;
  first.startLongitude = first.endLongitude = world.x;
  first.startLatitude = first.endLatitude = world.y;
  UpdateLeg(first, IRangeToolListener::kFirstLegBegun);
  m_legs.push_back(first);
  m_running = true;
  m_result = true;
  m_window->CaptureMouse();
  return true;
}

bool CRangeTool::Handle(const sToolEvent& event) {
  if (!m_running) return false;
  switch (event.kind) {
    case sToolEvent::EKind::MouseMove:
      OnMouseMove(event.point);
      return true;
    case sToolEvent::EKind::LeftDown:
      OnLButtonDown(event.point);
      // The click is processed first, so even when it ends the measurement, a click inside the
      // margins fixes the leg and adds a zero-length one after it.
      return !m_finishOnClick;
    case sToolEvent::EKind::LeftUp:
      return !m_finishOnButtonRelease;
    case sToolEvent::EKind::LeftDoubleClick:
    case sToolEvent::EKind::RightUp:
      m_window->RestorePicture();
      return false;
    case sToolEvent::EKind::KeyDown:
      if (event.key != sToolEvent::kKeyEscape) return true;
      m_window->RestorePicture();
      return false;
    case sToolEvent::EKind::Close:
      m_result = false;
      // With no legs left, Finish skips the kEnded notice and RestorePicture, but it still
      // releases the mouse.
      m_legs.clear();
      return false;
    case sToolEvent::EKind::Other:
      return true;
  }
  return true;
}

bool CRangeTool::Finish() {
  if (!m_running) return m_result;
  // The tool can be started again by the next click.
  m_running = false;
  m_window->ReleaseMouse();
  if (!m_legs.empty()) {
    UpdateLeg(m_legs.back(), IRangeToolListener::kEnded);
    m_window->RestorePicture();
  }
  return m_result;
}

bool CRangeTool::InsideMargins(sDevicePoint point) const {
  const sDeviceRect rect = m_viewport->GetDeviceRect();
  // Both limits count as inside: with a width of 200 and a margin of 10, x from 10 to 190 is
  // accepted.
  return point.x >= m_margin && point.x <= rect.Width() - m_margin && point.y >= m_margin &&
         point.y <= rect.Height() - m_margin;
}

void CRangeTool::OnMouseMove(sDevicePoint point) {
  if (m_legs.empty() || !InsideMargins(point)) return;
  Leg& leg = m_legs.back();
  const sWorldPoint world = m_viewport->DeviceToWorld(point);
  leg.endLongitude = world.x;
  leg.endLatitude = world.y;
  UpdateLeg(leg, IRangeToolListener::kEndMoved);
  Repaint();
}

void CRangeTool::OnLButtonDown(sDevicePoint point) {
  if (m_legs.empty() || !InsideMargins(point)) return;
  const sWorldPoint world = m_viewport->DeviceToWorld(point);
  Leg& leg = m_legs.back();
  leg.endLongitude = world.x;
  leg.endLatitude = world.y;
  UpdateLeg(leg, IRangeToolListener::kEndMoved);
  // leg refers into m_legs and push_back may move the elements, so work on it is done before the
  // next leg, built apart, is appended.
  Leg next;
  next.startLongitude = next.endLongitude = world.x;
  next.startLatitude = next.endLatitude = world.y;
  UpdateLeg(next, IRangeToolListener::kLegBegun);
  m_legs.push_back(next);
}

void CRangeTool::Repaint() {
  if (!m_window) return;
  m_window->ShowOverPicture([this](IToolPainter& painter) { Paint(painter); });
}

void CRangeTool::DrawCross(IToolPainter& painter, const sToolPen& pen, sDevicePoint p) const {
  painter.DrawLine(pen, {p.x - kCrossArm, p.y}, {p.x + kCrossArm, p.y});
  painter.DrawLine(pen, {p.x, p.y - kCrossArm}, {p.x, p.y + kCrossArm});
  painter.DrawEllipse(pen, {p.x - kCrossCircle, p.y - kCrossCircle, p.x + kCrossCircle, p.y + kCrossCircle});
}

void CRangeTool::DrawLabel(IToolPainter& painter, const std::string& text, sDevicePoint p1, sDevicePoint p2) const {
  if (!m_showLegLabels) return;
  const sDevicePoint m = Midpoint(p1, p2);
  const sTextSize size = painter.MeasureText(text);
  // The midpoint is the box's lower right corner: at (100, 80) a text of 40 by 12 spans (60, 68)
  // to (100, 80).
  painter.DrawText(text, {m.x - size.width, m.y - size.height, m.x, m.y}, m_textColour);
}

void CRangeTool::Paint(IToolPainter& painter) const {
  if (m_legs.empty()) return;
  const sToolPen pen{m_lineColour, m_penWidth, m_penDashStyle, true};
  double total = 0;
  sDevicePoint p1, p2;
  for (const Leg& leg : m_legs) {
    p1 = m_viewport->WorldToDevice({leg.startLongitude, leg.startLatitude});
    p2 = m_viewport->WorldToDevice({leg.endLongitude, leg.endLatitude});
    painter.DrawLine(pen, p1, p2);
    DrawCross(painter, pen, p1);
    DrawLabel(painter, leg.label, p1, p2);
    total += leg.distance;
  }
  // Inside the loop each leg marks just its start, so a joint gets one cross and the last end gets
  // its own here. p1 and p2 still hold the last leg for the circle and the total.
  DrawCross(painter, pen, p2);
  if (m_showRangeCircle) {
    const double dx = p2.x - p1.x, dy = p2.y - p1.y;
    // Measured in device units, so the circle about the last leg's start passes through its end:
    // offsets of 30 and 40 give a radius of 50.
    const int32_t radius = static_cast<int32_t>(std::trunc(std::sqrt(dx * dx + dy * dy)));
    painter.DrawEllipse(pen, {p1.x - radius, p1.y - radius, p1.x + radius, p1.y + radius});
  }
  if (m_showTotal) {
    std::string text;
    if (m_formatter) m_formatter->FormatDistance(text, total);
    // Equal points make the midpoint p2 itself, which puts the total up and left of the last end.
    DrawLabel(painter, text, p2, p2);
  }
}

}  // namespace Vyk::DisplayManagers
