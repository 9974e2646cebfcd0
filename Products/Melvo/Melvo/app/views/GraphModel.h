#pragma once
// The graph view's model: series of points, the world rectangle and its mapping onto the plot,
// equal units after a vertical exaggeration, axis ticks, the nearest point, the selection
// tools' effect on the points, and the status text. Plain class without drawing; the view
// (GraphView.h) draws it and drives its tools with trackers.
//
// Notifications go through Notify, which the view turns into its own update hints (200-215).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GdiTypes.h"
#include "RealRect.h"
#include "UpdateHints.h"
#include "VYKTime.h"

class CColorScale;

namespace Vyk {

namespace GraphView {

// Flags of a series.
enum : uint32_t {
  kVisible = 1,
  kSelectable = 2,
  kForeground = 4,
  kSnapTarget = 8,
  kHidden = 16,
  kColourInterface = 32,
};
// Flags of a point.
enum : uint8_t { kPointVisible = 1, kPointSelected = 2, kPointPresent = 4, kPointMarked = 8 };
// Style bits.
enum : uint32_t {
  kStylePixels = 1,
  kStyleSquares = 2,
  kStyleSymbols = 0x1C,
  kStyleCircles = 0x60,
  kStyleSegments = 0x80,
  kStylePolyline = 0x100,
  kStyleBigSquares = 0x200,
};

#pragma pack(push, 1)
struct sPoint {
  uint8_t flags = 0;
  float x = 0.0f, y = 0.0f;
};
#pragma pack(pop)
static_assert(sizeof(sPoint) == 9, "a graph point is 9 bytes");

// One series.
struct Graph {
  uint32_t flags = 0;
  uint32_t colour = 0;  // 0x00BBGGRR
  uint32_t style = 0;   // 0: the view's default
  double size = 1.0;
  int32_t kind = 0, key1 = 0, key2 = 0;
  float minX = 0, maxX = 0, minY = 0, maxY = 0;
  int16_t minValue = 0, maxValue = 0;
  bool boundsValid = false;
  std::vector<sPoint> points;
  std::vector<int16_t> values;  // optional, in tenths

  bool Selectable() const { return (flags & (kVisible | kSelectable)) == (kVisible | kSelectable) && !(flags & kHidden); }
  bool Shown() const { return (flags & kVisible) && !(flags & kHidden); }
  // The bounds of the visible points (and the range of their values); recomputed when not valid.
  void ComputeBounds();
};

}  // namespace GraphView

// The styles record, set as a whole.
struct sGraphStyles {
  uint32_t background = 0;
  bool showGrid = true;
  uint32_t grid = 0x808080;
  bool showStatus = true;
  uint32_t selection = 0xFFFF00;
  uint32_t highlight = 0xFF00FF;
  bool highlightOption = false;
  uint32_t defaultStyle = 5;
  uint32_t reserved = 0;
  uint32_t axis = 0x808080;
  uint32_t text = 0xFFFFFF;
};

// Colours of values for series with flag bit 5.
class IGraphViewColor {
 public:
  virtual ~IGraphViewColor() = default;
  virtual Canvas::COLORREF ColorOf(double value) const = 0;
  virtual void GetRange(double& minimum, double& maximum) const = 0;
};

// Colours from a colour scale (not owned).
class CColorScaleV1ForGraphView : public IGraphViewColor {
 public:
  explicit CColorScaleV1ForGraphView(const CColorScale* scale) : m_scale(scale) {}
  Canvas::COLORREF ColorOf(double value) const override;
  void GetRange(double& minimum, double& maximum) const override;

 private:
  const CColorScale* m_scale;
};

// The objects of the graph view's notifications.
class CGraphHintPick : public CHintObject {  // 209
 public:
  CGraphHintPick(int series, int point) : series(series), point(point) {}
  int series, point;
};
class CGraphHintPosition : public CHintObject {  // 211
 public:
  CGraphHintPosition(double x, double y) : x(x), y(y) {}
  double x, y;
};
class CGraphHintRect : public CHintObject {  // 212
 public:
  explicit CGraphHintRect(const CRealRect& rect) : rect(rect) {}
  CRealRect rect;
};
class CGraphHintFigure : public CHintObject {  // 213 polyline, 214 polygon, 215 line
 public:
  std::vector<std::pair<double, double>> points;
};

// Axis ticks: the step, the minor step and the (rounded) range.
struct sAxisTicks {
  double step = 1.0, minorStep = 0.5;
  double minimum = 0.0, maximum = 1.0;
};

class CGraphModel {
 public:
  enum Notification : int {
    kZoomPressed = 200,
    kZoomed = 201,
    kPanPressed = 202,
    kRectSelected = 203,
    kSelected = 204,
    kPicked = 209,
    kRangeSelected = 210,
    kMoved = 211,
    kRectDragged = 212,
    kPolylineDrawn = 213,
    kPolygonDrawn = 214,
    kLineDrawn = 215,
  };
  enum AxisMode : int { kTimeAxis = 1, kNumberAxis = 2 };

  CGraphModel();
  virtual ~CGraphModel();

  // --- series -------------------------------------------------------------------------------
  int AddGraph(int32_t kind, int32_t key1, int32_t key2, uint32_t flags, uint32_t colour, uint32_t style, double size);
  // Removes every series that matches: kind 0 matches any kind, -1 any key.
  void RemoveGraphs(int32_t kind, int32_t key1, int32_t key2);
  int FindGraph(int32_t kind, int32_t key1, int32_t key2) const;
  void ReservePoints(int series, size_t count, bool values);
  // The point's flags become 4, plus 1 when visible.
  void SetPoint(int series, size_t index, double x, double y, bool visible);
  // Appends a point; answers its index.
  size_t AddPoint(int series, double x, double y, bool visible);
  int GraphCount() const { return static_cast<int>(m_graphs.size()); }
  GraphView::Graph& GetGraph(int series) { return *m_graphs[static_cast<size_t>(series)]; }
  const GraphView::Graph& GetGraph(int series) const { return *m_graphs[static_cast<size_t>(series)]; }

  // --- world and mapping --------------------------------------------------------------------
  void SetWorldRect(double x1, double y1, double x2, double y2);
  const CRealRect& World() const { return m_world; }
  bool WorldValid() const { return m_world.x1 != m_world.x2 && m_world.y1 != m_world.y2; }
  // The plot rectangle in pixels; the mapping follows it.
  void SetPlotRect(const Canvas::RECT& rect);
  const Canvas::RECT& PlotRect() const { return m_plot; }
  void SetVerticalExaggeration(double ve) { m_ve = ve > 0.0 ? ve : 1.0; }
  double VerticalExaggeration() const { return m_ve; }
  void SetEqualUnits(bool equal) { m_equalUnits = equal; }
  bool EqualUnits() const { return m_equalUnits; }
  // Widens the world's width or height about its centre so that a unit takes as many pixels
  // across as up after the vertical exaggeration; each axis keeps its orientation.
  void ApplyEqualUnits();
  void WorldToPixel(double x, double y, double& px, double& py) const;
  void PixelToWorld(double px, double py, double& x, double& y) const;
  // Recentres the world on the pixel.
  void CenterOn(int px, int py);

  // A round step for an axis's range (a range under 1e-6 widens to +-0.5 about its centre).
  static sAxisTicks ComputeTicks(double minimum, double maximum, int pixels, int spacing, bool keepRange);

  // --- styles and tools ---------------------------------------------------------------------
  void SetStyles(const sGraphStyles& styles);
  // The record alone (default style bits as SetStyles forces them), without clearing the pick
  // or rebuilding: for a subclass that applies its styles while handling hint 101.
  void SetStylesQuietly(const sGraphStyles& styles);
  const sGraphStyles& Styles() const { return m_styles; }
  void SetTool(int tool);
  int Tool() const { return m_tool; }
  int PreviousTool() const { return m_previousTool; }
  bool Snapping() const { return m_snapping; }
  void SetColouring(bool on) { m_colouring = on; }
  bool Colouring() const { return m_colouring; }
  void SetColorInterface(std::unique_ptr<IGraphViewColor> colour) { m_colour = std::move(colour); }
  IGraphViewColor* ColorInterface() const { return m_colour.get(); }
  void SetAxisMode(int mode) { m_axisMode = mode; }
  void SetTimeOrigin(const CVYKTime& origin, bool showDate) {
    m_timeOrigin = origin;
    m_timeWithDate = showDate;
  }

  // --- points and selections ----------------------------------------------------------------
  struct sNearest {
    int series = -1;
    int point = -1;
    double px = 0.0, py = 0.0;
  };
  enum NearestFilter : int { kAnyShown = 0, kSelectableOnly = 1, kSnapTargetsOnly = 2 };
  // The visible point nearest to the pixel among the shown series passing the filter (or only
  // `onlySeries` when it is 0 or more); the first found wins a tie. series -1 when none.
  sNearest FindNearest(double px, double py, int filter, bool insidePlotOnly, int onlySeries = -1) const;
  // Tools 3, 4 and 15: the selected bit for the visible points inside (or outside) the world
  // rectangle in the shown, selectable series. Answers how many were marked.
  int SelectInRect(const CRealRect& world, bool inside);
  // Tools 5-7: the same with a world polygon (even-odd).
  int SelectInPolygon(const std::vector<std::pair<double, double>>& polygon, bool inside);
  // Tools 8-11: every point from the start to the end pick, along a series and across the
  // series between that share its keys.
  int SelectRange(int series1, int point1, int series2, int point2);
  void ClearSelection();

  // The pick (series, point), -1 when none.
  int PickSeries() const { return m_pickSeries; }
  int PickPoint() const { return m_pickPoint; }
  void ClearPick() { m_pickSeries = m_pickPoint = -1; }
  void SetPick(int series, int point) {
    m_pickSeries = series;
    m_pickPoint = point;
  }

  // The cursor's world position and the status strip's text for it.
  void SetCursor(double x, double y) {
    m_cursorX = x;
    m_cursorY = y;
  }
  std::string GetStatusText() const;

  // Captions (shown while the first is not empty).
  void SetCaptions(const std::string& first, const std::string& second);
  bool ShowCaptions() const { return m_showCaptions; }
  const std::string& Caption(int i) const { return i == 0 ? m_caption1 : m_caption2; }

  // The point's colour as drawn.
  Canvas::COLORREF PointColour(const GraphView::Graph& graph, size_t index) const;

 protected:
  // A notification with its object (null when none).
  virtual void Notify(int hint, const CHintObject* object) {
    (void)hint;
    (void)object;
  }

  std::vector<std::unique_ptr<GraphView::Graph>> m_graphs;
  CRealRect m_world;
  Canvas::RECT m_plot{0, 0, 0, 0};
  double m_ve = 1.0;
  bool m_equalUnits = false;
  int m_axisMode = kNumberAxis;
  CVYKTime m_timeOrigin;
  bool m_timeWithDate = true;
  sGraphStyles m_styles;
  int m_tool = 0, m_previousTool = 0;
  bool m_snapping = false;
  int m_pickSeries = -1, m_pickPoint = -1;
  double m_cursorX = 0.0, m_cursorY = 0.0;
  std::string m_caption1, m_caption2;
  bool m_showCaptions = false;
  bool m_colouring = false;
  std::unique_ptr<IGraphViewColor> m_colour;
};

}  // namespace Vyk
