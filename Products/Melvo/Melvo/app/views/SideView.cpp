/*
 * Translates pixels and mouse gestures into world coordinates and passes them to the controller,
 * which fills the graph this class inherits. Hints reach the controller first and the graph base
 * second. After a gesture has changed the visible world, the controller is told that the user
 * zoomed, so that the next slice does not fit the view again.
 */
#include "SideView.h"

namespace Vyk {

// The graph base is built before the controller, which receives this object both as its graph and
// as the sender of its hints.
CMelvoSideView::CMelvoSideView(CMelvoPointBuffer& buffer, CMelvoOptions& options, IUpdateHints& hints,
                               ISideViewSite& site, CSpotSoundingCache& spots, IBaseViewWindow* window)
    : CGraphView(window), m_controller(*this, buffer, options, hints, site, spots, this), m_options(options) {
  SetEqualUnits(true);
}

void CMelvoSideView::OnUpdate(const void* sender, int hint, const CHintObject* object) {
  if (hint == 8 || hint == 37) m_legendRead = false;
  m_controller.OnUpdate(hint, object);
  CGraphView::OnUpdate(sender, hint, object);
}

void CMelvoSideView::OnLButtonDown(int x, int y) {
  // Clicks are dropped while a load is running, before they can stop the automatic movement.
  if (m_controller.IsLoading()) return;
  m_controller.StopAutoMove();
  const int tool = m_controller.ToolNow();
  switch (tool) {
    case CSideViewController::kToolZoomWindow: {
      // The graph's rubber-band zoom (its own tool 8 selects a range instead).
      ZoomToRubberBand(x, y);
      m_controller.SetUserZoomed(true);
      break;
    }
    case CSideViewController::kToolEnableWindow:
    case CSideViewController::kToolDisableWindow: {
      Canvas::RECT rect;
      // Without a tracker, or with an abandoned band, no edit takes place.
      if (!m_tracking || !m_tracking->RubberBand(x, y, rect)) break;
      double x1, y1, x2, y2;
      // Pixel y grows downwards, so the bottom left pixel gives the lower world corner and the top
      // right one the upper.
      PixelToWorld(rect.left, rect.bottom, x1, y1);
      PixelToWorld(rect.right, rect.top, x2, y2);
      m_controller.EditByWindow(CRealRect(x1, y1, x2, y2), tool == CSideViewController::kToolDisableWindow);
      break;
    }
    case CSideViewController::kToolEnablePolygon:
    case CSideViewController::kToolDisablePolygon: {
      std::vector<Canvas::POINT> points;
      if (!m_tracking || !m_tracking->Polygon(x, y, Canvas::PS_SOLID, 0xFFFFFF, points)) break;
      m_controller.EditByPolygon(ToWorld(points), tool == CSideViewController::kToolDisablePolygon);
      break;
    }
    case CSideViewController::kToolPan:
      CenterOn(x, y);
      m_controller.SetUserZoomed(true);
      // Sent through this class's own OnUpdate, so the controller sees the rebuild as well as the
      // graph.
      OnUpdate(this, kHintRebuild, nullptr);
      break;
    case CSideViewController::kToolAddSpot:
      // A negative series means that no point is picked.
      if (PickSeries() >= 0) m_controller.AddSpotSounding(PickSeries(), static_cast<size_t>(PickPoint()));
      break;
    default: CGraphView::OnLButtonDown(x, y); break;
  }
}

void CMelvoSideView::SetLegendPath(const std::string& path) {
  m_legendPath = path;
  m_legendRead = false;
}

void CMelvoSideView::DrawOverlay(Canvas::CDrawContext& dc) {
  CGraphView::DrawOverlay(dc);
  if (m_controller.ColourScale().Mode() != 3) return;
  // The file is read on the first drawing in mode 3, not when the path or the options change.
  if (!m_legendRead) {
    m_legend.Load(m_legendPath.empty() ? CSideViewLegend::PathFor(m_options.ColorMapFileName) : m_legendPath);
    m_legendRead = true;
  }
  const Canvas::RECT& client = ClientRect();
  m_legend.Draw(dc, client.right - client.left, client.bottom - client.top, m_controller.ColourScale().Map());
}

void CMelvoSideView::OnRButtonUp(int x, int y) {
  CenterOn(x, y);
  m_controller.SetUserZoomed(true);
  OnUpdate(this, kHintRebuild, nullptr);
}

void CMelvoSideView::OnMouseWheel(bool forward) {
  CRealRect world = World();
  // A negative percentage enlarges the world rectangle, which zooms out.
  world.DeflatePercent(forward ? 3 : -3);
  SetWorldRect(world.x1, world.y1, world.x2, world.y2);
  m_controller.SetUserZoomed(true);
  OnUpdate(this, kHintRebuild, nullptr);
}

int CMelvoSideView::CursorResource() const {
  switch (m_controller.ToolNow()) {
    case CSideViewController::kToolPan: return 143;
    case CSideViewController::kToolDisableWindow: return 191;
    case CSideViewController::kToolDisablePolygon: return 190;
    case CSideViewController::kToolEnableWindow: return 189;
    case CSideViewController::kToolEnablePolygon: return 192;
    case CSideViewController::kToolZoomWindow: return 193;
    case 1: return 194;
    default: return 0;
  }
}

}  // namespace Vyk
