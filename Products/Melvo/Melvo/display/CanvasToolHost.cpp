/*
 * Lets the interactive tools draw over a view without touching its composed frame. The painter
 * turns tool pens, boxes and colour tokens into device context calls, and the tool view converts
 * points through the viewport's transform. The tool window copies the composed frame into an
 * off-screen image, lets the tool paint there and sends the result to the target, so each call
 * starts from a clean picture.
 */
#include "CanvasToolHost.h"

#include <algorithm>
#include <cmath>

#include "Canvas.h"
#include "DisplayPalette.h"
#include "DrawContext.h"
#include "Image.h"
#include "Viewport.h"

namespace Vyk::DisplayManagers {

using Vyk::Canvas::CBrush;
using Vyk::Canvas::COLORREF;
using Vyk::Canvas::CPen;

namespace {

// Saves the context's state and brings it back when the painter's call ends.
class CSavedState {
 public:
  // The context must not be null, so each painter method tests it before creating this object.
  explicit CSavedState(HDC dc) : m_dc(dc), m_saved(dc->SaveDC()) {}
  ~CSavedState() { m_dc->RestoreDC(m_saved); }
  // A copy would restore the same saved state a second time.
  CSavedState(const CSavedState&) = delete;
  CSavedState& operator=(const CSavedState&) = delete;

 private:
  HDC m_dc;
  int m_saved;
};

CPen PenOf(const sToolPen& pen, COLORREF colour) {
  // A width of 0.4 rounds to 0 and is raised to 1, while 2.5 rounds to 3. A dash style outside the
  // range from solid to dash-dot-dot falls back to solid.
  const int width = std::max(1, static_cast<int>(std::lround(pen.width)));
  const int style = pen.dashStyle >= Vyk::Canvas::PS_SOLID && pen.dashStyle <= Vyk::Canvas::PS_DASHDOTDOT
                        ? pen.dashStyle
                        : Vyk::Canvas::PS_SOLID;
  return CPen(style, width, colour);
}

}  // namespace

CDrawContextToolPainter::CDrawContextToolPainter(HDC dc, ColourResolver resolve) : m_dc(dc), m_resolve(std::move(resolve)) {}

COLORREF CDrawContextToolPainter::Colour(std::string_view token) const {
  // A given resolver replaces the palette entirely; there is no fallback for tokens it does not
  // know.
  return m_resolve ? m_resolve(token) : CDisplayPaletteSettings::Instance().ResolveColour(token);
}

// Measures with whatever font the context holds; DrawText selects none either, so both use the
// same one as long as the caller leaves it alone.
sTextSize CDrawContextToolPainter::MeasureText(const std::string& text) {
  if (!m_dc) return {};
  const Vyk::Canvas::SIZE size = m_dc->GetTextExtent(text);
  return {size.cx, size.cy};
}

void CDrawContextToolPainter::DrawLine(const sToolPen& pen, sDevicePoint from, sDevicePoint to) {
  if (!m_dc) return;
  const CSavedState saved(m_dc);
  m_dc->SelectPen(PenOf(pen, Colour(pen.colour)));
  m_dc->MoveTo(from.x, from.y);
  m_dc->LineTo(to.x, to.y);
}

void CDrawContextToolPainter::DrawEllipse(const sToolPen& pen, const sDeviceRect& box) {
  if (!m_dc) return;
  const CSavedState saved(m_dc);
  m_dc->SelectPen(PenOf(pen, Colour(pen.colour)));
  m_dc->SelectBrush(CBrush::NullBrush());
  m_dc->Ellipse(box.left, box.top, box.right, box.bottom);
}

void CDrawContextToolPainter::DrawRectangle(const sToolPen& pen, const sDeviceRect& box) {
  if (!m_dc) return;
  const CSavedState saved(m_dc);
  m_dc->SelectPen(PenOf(pen, Colour(pen.colour)));
  m_dc->SelectBrush(CBrush::NullBrush());
  m_dc->Rectangle(box.left, box.top, box.right, box.bottom);
}

void CDrawContextToolPainter::DrawText(const std::string& text, const sDeviceRect& box, const std::string& colour) {
  if (!m_dc) return;
  const CSavedState saved(m_dc);
  m_dc->SetBkMode(Vyk::Canvas::TRANSPARENT);
  m_dc->SetTextColor(Colour(colour));
  // The corners may come in any order, as from a box dragged leftwards: left 50 and right 10
  // become 10 and 50. Text larger than the box is not cut off.
  Vyk::Canvas::RECT rect{std::min(box.left, box.right), std::min(box.top, box.bottom), std::max(box.left, box.right),
                         std::max(box.top, box.bottom)};
  m_dc->DrawText(text, rect, Vyk::Canvas::DT_CENTER | Vyk::Canvas::DT_VCENTER | Vyk::Canvas::DT_SINGLELINE |
                                 Vyk::Canvas::DT_NOCLIP);
}

sDeviceRect CViewportToolView::GetDeviceRect() const {
  const Vyk::Canvas::RECT r = m_viewport.GetDeviceRect();
  return {r.left, r.top, r.right, r.bottom};
}

sWorldPoint CViewportToolView::DeviceToWorld(sDevicePoint device) const {
  point world;
  // The transform is fetched on each call rather than kept, so the result follows the viewport's
  // current one.
  m_viewport.GetTransform()->DeviceToWorld(world, Vyk::Canvas::POINT{device.x, device.y});
  return {world.x, world.y};
}

sDevicePoint CViewportToolView::WorldToDevice(const sWorldPoint& world) const {
  Vyk::Canvas::POINT device;
  m_viewport.GetTransform()->WorldToDevice(device, point{world.x, world.y});
  return {device.x, device.y};
}

CCanvasToolWindow::CCanvasToolWindow(CViewport& viewport, HDC target) : m_viewport(viewport), m_target(target) {}

CCanvasToolWindow::~CCanvasToolWindow() = default;

void CCanvasToolWindow::RestorePicture() {
  if (CCanvas* canvas = m_viewport.GetCanvas()) canvas->Present(m_target);
}

void CCanvasToolWindow::ShowOverPicture(const std::function<void(IToolPainter&)>& paint) {
  CCanvas* canvas = m_viewport.GetCanvas();
  if (!canvas || !m_target) return;
  const int width = canvas->Width(), height = canvas->Height();
  // The off-screen image is reused between calls and made anew only when the canvas size differs.
  if (!m_copy || m_copy->Width() != width || m_copy->Height() != height)
    m_copy = std::make_unique<Vyk::Canvas::CImage>(width, height);
  Vyk::Canvas::CDrawContext copy(m_copy.get());
  canvas->Present(&copy);
  // The painter and its context live only for this call, so the callback must not keep a reference
  // to them.
  CDrawContextToolPainter painter(&copy);
  if (paint) paint(painter);
  // One copy brings picture and tool drawing to the target together, so the bare picture does not
  // flash up in between.
  m_target->BitBlt(0, 0, width, height, &copy, 0, 0, Vyk::Canvas::SRCCOPY);
}

}  // namespace Vyk::DisplayManagers
