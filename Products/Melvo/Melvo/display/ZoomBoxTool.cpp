/*
 * Follows one drag from the start point to an accepted or cancelled box. Begin fixes the start and
 * captures the mouse, Handle moves the free corner and repaints until a button release or Escape
 * ends the drag, and Finish cleans up and gives the outcome kept in m_accepted. Run chains the
 * three over an event source.
 */
#include "ZoomBoxTool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "GreatCircle.h"

namespace Vyk::DisplayManagers {

namespace {
constexpr float kBoxPenWidth = 3.0f;

double GreatCircleNauticalMiles(const sWorldPoint& from, const sWorldPoint& to) {
  double distance = 0, course = 0;
  Vyk::GreatCircleInverse(from.y, from.x, to.y, to.x, distance, course);
  return distance;
}
}  // namespace

CZoomBoxTool::CZoomBoxTool(IToolView* viewport, IToolWindow* window, IFormatter* formatter)
    : m_window(window), m_viewport(viewport), m_formatter(formatter) {}

bool CZoomBoxTool::Run(int32_t x, int32_t y, IToolEventSource& source) {
  if (!Begin(x, y)) return false;
  sToolEvent event;
  // A source that runs out ends the drag too; m_accepted is still false then, so Finish reports no
  // box.
  while (source.Fetch(event)) {
    if (!Handle(event)) break;
  }
  return Finish();
}

bool CZoomBoxTool::Begin(int32_t x, int32_t y) {
  if (!m_window) return false;
  m_start = m_current = {x, y};
  m_startCorner = m_endCorner = m_startWorld = m_viewport->DeviceToWorld(m_start);
  // Just the start goes in here; right and bottom follow in Accept, so the rectangle is valid only
  // once a box was accepted.
  m_result.left = x;
  m_result.top = y;
  m_accepted = false;
  m_running = true;
  m_window->CaptureMouse();
  return true;
}

bool CZoomBoxTool::Handle(const sToolEvent& event) {
  if (!m_running) return false;
  switch (event.kind) {
    case sToolEvent::EKind::MouseMove:
      MoveTo(event.point);
      m_window->ShowOverPicture([this](IToolPainter& painter) { Paint(painter); });
      return true;
    case sToolEvent::EKind::LeftUp:
      m_accepted = Accept(event.point);
      return false;
    case sToolEvent::EKind::RightUp:
      m_window->RestorePicture();
      m_accepted = false;
      return false;
    case sToolEvent::EKind::KeyDown:
      if (event.key != sToolEvent::kKeyEscape) return true;
      m_window->RestorePicture();
      m_accepted = false;
      return false;
    default:
      return true;
  }
}

bool CZoomBoxTool::Finish() {
  // A repeated call gives the same answer without releasing the mouse twice.
  if (!m_running) return m_accepted;
  m_running = false;
  m_window->RestorePicture();
  m_window->ReleaseMouse();
  return m_accepted;
}

void CZoomBoxTool::MoveTo(sDevicePoint point) {
  m_current = point;
  if (!m_keepAspectRatio || m_aspectRatio == 0) return;
  const double a = m_aspectRatio;
  const int32_t dx = m_current.x - m_start.x;
  const int32_t dy = m_current.y - m_start.y;
  // The side too long for the ratio is cut, and the direction of the drag stays. With ratio 0.5 a
  // drag of 100 x 20 becomes 40 x 20, and one of 100 x 80 becomes 100 x 50.
  if (std::fabs(a * dx) > std::abs(dy)) {
    const int32_t width = static_cast<int32_t>(std::trunc(std::abs(dy) / std::fabs(a)));
    m_current.x = dx < 0 ? m_start.x - width : m_start.x + width;
  } else {
    const int32_t height = static_cast<int32_t>(std::trunc(std::fabs(a) * std::abs(dx)));
    m_current.y = dy < 0 ? m_start.y - height : m_start.y + height;
  }
}

bool CZoomBoxTool::LargeEnough() const {
  // Both sides must reach the minimum, whereas Accept refuses a box only when both fall short: at
  // 5 pixels, a drag of 100 x 2 is accepted but was not drawn.
  return std::abs(m_start.x - m_current.x) >= m_minimumDrag && std::abs(m_start.y - m_current.y) >= m_minimumDrag;
}

bool CZoomBoxTool::Accept(sDevicePoint buttonUp) {
  if (std::abs(buttonUp.x - m_start.x) < m_minimumDrag && std::abs(buttonUp.y - m_start.y) < m_minimumDrag)
    return false;
  // The box ends at the last point from MoveTo, which holds the ratio; the release point serves
  // for the size test alone. The swaps below leave the world corners in drag order.
  m_endCorner = m_viewport->DeviceToWorld(m_current);
  m_result.right = m_current.x;
  m_result.bottom = m_current.y;
  if (m_result.left > m_result.right) std::swap(m_result.left, m_result.right);
  if (m_result.top > m_result.bottom) std::swap(m_result.top, m_result.bottom);
  return true;
}

std::string CZoomBoxTool::SizeText() const {
  const sWorldPoint w = m_viewport->DeviceToWorld(m_current);
  // The width is measured along the start point's latitude and the height along its longitude.
  const double width = GreatCircleNauticalMiles(m_startWorld, {w.x, m_startWorld.y});
  const double height = GreatCircleNauticalMiles(m_startWorld, {m_startWorld.x, w.y});
  std::string widthText, heightText;
  if (m_formatter) {
    m_formatter->FormatDistance(widthText, width);
    m_formatter->FormatDistance(heightText, height);
  }
  return widthText + " x " + heightText;
}

void CZoomBoxTool::Paint(IToolPainter& painter) const {
  if (!LargeEnough()) return;
  const sToolPen pen{m_lineColour, kBoxPenWidth, 0, false};
  painter.DrawRectangle(pen, {m_start.x, m_start.y, m_current.x, m_current.y});
  if (!m_showSize) return;
  const std::string text = SizeText();
  const sTextSize size = painter.MeasureText(text);
  // The text ends at the current point and extends up and left from it.
  painter.DrawText(text, {m_current.x - size.width, m_current.y - size.height, m_current.x, m_current.y},
                   m_textColour);
}

}  // namespace Vyk::DisplayManagers
