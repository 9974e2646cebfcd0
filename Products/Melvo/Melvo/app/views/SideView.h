#pragma once
// CMelvoSideView: the side view itself, a graph view whose series the side view controller
// fills. It hands the document's hints and its own notifications to the controller and turns
// the mouse into the side view's tools: the zoom window zooms as the graph's rubber-band zoom,
// the edit tools draw a window or a polygon and edit the soundings under it, pan and the spot
// tool act on a click. The window (a panel of the side-view pane) shows it and feeds it.

#include "GraphView.h"
#include "SideViewController.h"
#include "SideViewLegend.h"

namespace Vyk {

class CMelvoSideView : public CGraphView {
 public:
  CMelvoSideView(CMelvoPointBuffer& buffer, CMelvoOptions& options, IUpdateHints& hints, ISideViewSite& site,
                 CSpotSoundingCache& spots, IBaseViewWindow* window = nullptr);

  CSideViewController& Controller() { return m_controller; }

  void OnUpdate(const void* sender, int hint, const CHintObject* object) override;
  void OnLButtonDown(int x, int y) override;
  // Right button up: the view is centred on the point; the user zoomed.
  void OnRButtonUp(int x, int y);
  // Wheel forward deflates the world by 3 percent, back inflates it.
  void OnMouseWheel(bool forward);
  // The cursor resource of the current tool (0: the arrow).
  int CursorResource() const;
  // The TPU legend drawn over the graph in TPU colouring; read where the document writes it for
  // the options' colour map (CSideViewLegend::PathFor) when first needed and again after the
  // colour maps or options change (hints 8 and 37). A path set here is read instead.
  CSideViewLegend& TpuLegend() { return m_legend; }
  void SetLegendPath(const std::string& path);

 protected:
  void DrawOverlay(Canvas::CDrawContext& dc) override;

 private:
  CSideViewController m_controller;
  CSideViewLegend m_legend;
  CMelvoOptions& m_options;
  std::string m_legendPath;
  bool m_legendRead = false;
};

}  // namespace Vyk
