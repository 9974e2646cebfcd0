#pragma once
// The graph view: a CBaseView that draws a CGraphModel (grid, labelled axes, series, status
// strip, captions in the cached background; foreground series, the hover cross, the tools'
// lines and the status text over it) and drives the model's mouse tools.
//
// The trackers the tools need (rubber band, polygon, polyline, line) come through
// IGraphTracking, so that the window runs them in its event loop and the tests script them.

#include <memory>
#include <vector>

#include "BaseView.h"
#include "GraphModel.h"
#include "Trackers.h"

namespace Vyk {

// The figures the tools ask the user for, in client pixels; false: no figure (abandoned).
class IGraphTracking {
 public:
  virtual ~IGraphTracking() = default;
  virtual bool RubberBand(int x, int y, Canvas::RECT& rect) = 0;
  virtual bool Polygon(int x, int y, int penStyle, Canvas::COLORREF colour, std::vector<Canvas::POINT>& points) = 0;
  virtual bool Polyline(int x, int y, int penStyle, Canvas::COLORREF colour, std::vector<Canvas::POINT>& points) = 0;
  virtual bool Line(int x, int y, int penStyle, Canvas::COLORREF colour, std::vector<Canvas::POINT>& points) = 0;
};

// The figures from the trackers in a tracker window; the rubber band is a dragged line's two
// ends.
class CTrackerGraphTracking : public IGraphTracking {
 public:
  explicit CTrackerGraphTracking(ITrackerWindow* window) : m_window(window) {}
  bool RubberBand(int x, int y, Canvas::RECT& rect) override;
  bool Polygon(int x, int y, int penStyle, Canvas::COLORREF colour, std::vector<Canvas::POINT>& points) override;
  bool Polyline(int x, int y, int penStyle, Canvas::COLORREF colour, std::vector<Canvas::POINT>& points) override;
  bool Line(int x, int y, int penStyle, Canvas::COLORREF colour, std::vector<Canvas::POINT>& points) override;

 private:
  ITrackerWindow* m_window;
};

class CGraphView : public CBaseView, public CGraphModel {
 public:
  static constexpr int kStatusHeight = 20;
  static constexpr Canvas::COLORREF kStripColour = 0xC0C0C0;
  static constexpr Canvas::COLORREF kRangeLineColour = 0x008000;
  static constexpr Canvas::COLORREF kMeasureColour = 0xB48246;
  static constexpr Canvas::COLORREF kCrossColour = 0xFFFF00;

  explicit CGraphView(IBaseViewWindow* window = nullptr);
  ~CGraphView() override;

  using CGraphModel::SetWorldRect;
  void SetTracking(IGraphTracking* tracking) { m_tracking = tracking; }

  // 100 and 101: the plot rectangle from the client area (less the status strip, shrunk by 1), equal
  // units; then the view base's handling.
  void OnUpdate(const void* sender, int hint, const CHintObject* object) override;

  // The mouse, in client pixels.
  virtual void OnLButtonDown(int x, int y);
  virtual void OnMouseMove(int x, int y);
  virtual void OnLButtonUp(int x, int y);

  // Tool 1's zoom to a rubber band from (x, y).
  void ZoomToRubberBand(int x, int y);
  void FillBackground(Canvas::CDrawContext& dc, const Canvas::RECT& rect);
  bool IsTracking() const { return m_trackingNow; }

 protected:
  void Notify(int hint, const CHintObject* object) override { OnUpdate(this, hint, object); }
  void DrawBackground(Canvas::CDrawContext& dc) override;
  void DrawOverlay(Canvas::CDrawContext& dc) override;
  // Draws the series with (foreground) or without flag bit 2.
  void DrawSeries(Canvas::CDrawContext& dc, bool foreground);
  void DrawGraph(Canvas::CDrawContext& dc, const GraphView::Graph& graph);
  void DrawGridAndLabels(Canvas::CDrawContext& dc);
  void DrawStatusStrip(Canvas::CDrawContext& dc);
  void DrawStatusText(Canvas::CDrawContext& dc);
  Canvas::RECT StatusRect() const;
  // The pixel figure in world coordinates.
  std::vector<std::pair<double, double>> ToWorld(const std::vector<Canvas::POINT>& points) const;

  IGraphTracking* m_tracking = nullptr;
  bool m_trackingNow = false;
  bool m_cursorKnown = false;
  // Range and measuring tools: the start pick and pixels while dragging.
  bool m_rangeDragging = false;
  sNearest m_rangeStart;
  int m_rangeX = 0, m_rangeY = 0;
};

}  // namespace Vyk
