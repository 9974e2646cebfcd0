/*
 * Keeps a view's background in an image of its own, so that a repaint copies pixels and draws only
 * the overlay afresh. Update hints and size changes lead to OnUpdate, which rebuilds the
 * background and invalidates the window. Paint then composes background and overlay off screen and
 * copies the finished area to the screen image. Until a reset hint has marked the view valid,
 * Paint returns an empty rectangle.
 */
#include "BaseView.h"

#include <algorithm>

namespace Vyk {

using Canvas::CDrawContext;
using Canvas::CImage;
using Canvas::RECT;

namespace {

// Rectangles that do not meet give an inverted result: spans 0..10 and 20..30 yield left 20, right
// 10. Paint therefore tests the result before copying.
RECT Intersect(const RECT& a, const RECT& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Copies the area (within both images, which have the same size) row by row.
void CopyArea(const CImage& from, CImage& to, const RECT& area) {
  for (int y = area.top; y < area.bottom; ++y)
    std::copy(from.Row(y) + area.left, from.Row(y) + area.right, to.Row(y) + area.left);
}

}  // namespace

CBaseView::CBaseView(IBaseViewWindow* window) : m_window(window) {}

CBaseView::~CBaseView() { Reset(); }

void CBaseView::Reset() {
  m_background.reset();
  m_second.reset();
  m_valid = false;
  m_clientRect = RECT{};
  m_scaleX = m_scaleY = 1.0;
  m_worldRect = CRealRect(0, 0, 0, 0);
}

void CBaseView::Rebuild() {
  m_background.reset();
  m_second.reset();
  // With no client area the background stays null, which Paint takes as nothing to draw.
  if (m_clientRect.Width() <= 0 || m_clientRect.Height() <= 0) return;
  auto background = std::make_unique<CImage>(m_clientRect.Width(), m_clientRect.Height());
  {
    CDrawContext dc(background.get());
    dc.FillRect(RECT{0, 0, background->Width(), background->Height()}, Canvas::CBrush(m_windowColour));
    DrawBackground(dc);
  }
  // Stored only once drawn, so an exception from DrawBackground leaves no half-drawn background
  // behind.
  m_background = std::move(background);
}

void CBaseView::Invalidate() {
  if (m_window) m_window->Invalidate();
}

void CBaseView::OnUpdate(const void*, int hint, const CHintObject*) {
  switch (hint) {
    case kHintReset:
      Reset();
      if (m_clientRect.IsEmpty() && m_window) {
        const RECT client = m_window->GetClientRect();
        m_clientRect = RECT{0, 0, std::max(0, client.Width()), std::max(0, client.Height())};
      }
      m_valid = true;
      [[fallthrough]];
    case kHintRebuild:
      Rebuild();
      // The whole background is new, so the next Paint must ignore its paintRect and copy
      // everything.
      m_fullRepaint = true;
      Invalidate();
      break;
    case kHintRepaint: Invalidate(); break;
    default: break;
  }
}

void CBaseView::OnSize(int width, int height) {
  m_clientRect = RECT{0, 0, std::max(0, width), std::max(0, height)};
  OnUpdate(nullptr, m_valid ? kHintRebuild : kHintReset, nullptr);
}

RECT CBaseView::Paint(const RECT& paintRect, CImage& screen) {
  if (!m_valid || !m_background) return RECT{};
  const RECT client{0, 0, m_background->Width(), m_background->Height()};
  RECT area = client;
  if (m_fullRepaint)
    m_fullRepaint = false;
  else
    area = Intersect(paintRect, client);
  if (area.IsEmpty()) return RECT{};
  if (m_offScreen.Width() != client.right || m_offScreen.Height() != client.bottom)
    m_offScreen = CImage(client.right, client.bottom);
  // Restoring the background first wipes the previous overlay from the area.
  CopyArea(*m_background, m_offScreen, area);
  {
    CDrawContext dc(&m_offScreen);
    DrawOverlay(dc);
  }
  if (screen.Width() != client.right || screen.Height() != client.bottom) screen = CImage(client.right, client.bottom);
  CopyArea(m_offScreen, screen, area);
  return area;
}

// There is one slot for the saved state, so pairs of Begin and End must not nest.
void CBaseView::BeginClippedDrawing(CDrawContext& dc, const RECT& rect) {
  m_savedState = dc.SaveDC();
  dc.IntersectClipRect(rect);
}

void CBaseView::EndClippedDrawing(CDrawContext& dc) {
  if (m_savedState != 0) dc.RestoreDC(m_savedState);
  m_savedState = 0;
  dc.SelectClipRect(nullptr);
}

}  // namespace Vyk
