/*
 * Keeps series of points and maps a world rectangle onto a plot rectangle in pixels; picking and
 * centring go through that mapping, while the selection tools test world coordinates directly. A
 * series is made by AddGraph and then filled through the index it returns, and each change to its
 * points marks its bounds as out of date. With equal units on, the plot rectangle has to be set
 * before the world rectangle, because the correction needs the plot's size. Selection lives in the
 * points' flag bits and the pick in a pair of indices, so the two change independently.
 */
#include "GraphModel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "ColorScale.h"

namespace Vyk {

using namespace GraphView;

namespace {

// printf's "%*.*f" without the process locale.
std::string Fixed(double value, int decimals, int width) {
  // A value too long for the buffer gives an empty text, which is then padded to the width like
  // any other. 3.14159 with 2 decimals and width 6 becomes "3.14" after two spaces.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  std::string text(buffer, result.ec == std::errc() ? result.ptr : buffer);
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
  return text;
}

}  // namespace

// Recomputes without looking at boundsValid, so a caller that wants to save the work tests the
// flag first. The first visible point seeds the bounds, which keeps the starting zeros out of the
// result; with no visible point the x and y bounds become 0.
void Graph::ComputeBounds() {
  bool first = true;
  for (size_t i = 0; i < points.size(); ++i) {
    const sPoint& p = points[i];
    if (!(p.flags & kPointVisible)) continue;
    if (first) {
      minX = maxX = p.x;
      minY = maxY = p.y;
      // Values run parallel to the points but may be missing or fewer, hence the check of the
      // index.
      if (i < values.size()) minValue = maxValue = values[i];
      first = false;
      continue;
    }
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
    if (i < values.size()) {
      minValue = std::min(minValue, values[i]);
      maxValue = std::max(maxValue, values[i]);
    }
  }
  if (first) minX = maxX = minY = maxY = 0.0f;
  boundsValid = true;
}

// Without a scale each value is black, and the range below is 0 to 0.
Canvas::COLORREF CColorScaleV1ForGraphView::ColorOf(double value) const { return m_scale ? m_scale->ColorOf(value) : 0; }

void CColorScaleV1ForGraphView::GetRange(double& minimum, double& maximum) const {
  minimum = m_scale ? m_scale->Minimum() : 0.0;
  maximum = m_scale ? m_scale->Maximum() : 0.0;
}

CGraphModel::CGraphModel() = default;
CGraphModel::~CGraphModel() = default;

int CGraphModel::AddGraph(int32_t kind, int32_t key1, int32_t key2, uint32_t flags, uint32_t colour, uint32_t style,
                          double size) {
  auto graph = std::make_unique<Graph>();
  graph->kind = kind;
  graph->key1 = key1;
  graph->key2 = key2;
  graph->flags = flags;
  graph->colour = colour;
  graph->style = style;
  graph->size = size;
  // Each series has its own allocation, so a reference to a Graph survives the vector growing; it
  // ends when RemoveGraphs erases that series.
  m_graphs.push_back(std::move(graph));
  return static_cast<int>(m_graphs.size()) - 1;
}

namespace {
bool Matches(const Graph& g, int32_t kind, int32_t key1, int32_t key2) {
  return (kind == 0 || g.kind == kind) && (key1 == -1 || g.key1 == key1) && (key2 == -1 || g.key2 == key2);
}
}  // namespace

void CGraphModel::RemoveGraphs(int32_t kind, int32_t key1, int32_t key2) {
  // Erasing moves the later series down, so a series index taken before the call may afterwards
  // name another series or none.
  std::erase_if(m_graphs, [&](const std::unique_ptr<Graph>& g) { return Matches(*g, kind, key1, key2); });
  // A pick into a removed series means nothing any more.
  if (m_pickSeries >= GraphCount()) ClearPick();
}

int CGraphModel::FindGraph(int32_t kind, int32_t key1, int32_t key2) const {
  for (size_t i = 0; i < m_graphs.size(); ++i)
    if (Matches(*m_graphs[i], kind, key1, key2)) return static_cast<int>(i);
  return -1;
}

void CGraphModel::ReservePoints(int series, size_t count, bool values) {
  if (series < 0 || series >= GraphCount()) return;
  Graph& g = GetGraph(series);
  // New points start with flags 0 and stay invisible until SetPoint fills them; a smaller count
  // cuts points off the end.
  g.points.resize(count);
  if (values) g.values.resize(count);
  g.boundsValid = false;
}

void CGraphModel::SetPoint(int series, size_t index, double x, double y, bool visible) {
  if (series < 0 || series >= GraphCount()) return;
  Graph& g = GetGraph(series);
  if (index >= g.points.size()) return;
  // The whole record is replaced, so a selected or marked bit on the old point is lost.
  g.points[index] = {static_cast<uint8_t>(kPointPresent | (visible ? kPointVisible : 0)), static_cast<float>(x),
                     static_cast<float>(y)};
  g.boundsValid = false;
}

size_t CGraphModel::AddPoint(int series, double x, double y, bool visible) {
  // 0 is also the index of a first point, so the result alone does not tell a bad series from a
  // success.
  if (series < 0 || series >= GraphCount()) return 0;
  Graph& g = GetGraph(series);
  g.points.push_back({static_cast<uint8_t>(kPointPresent | (visible ? kPointVisible : 0)), static_cast<float>(x),
                      static_cast<float>(y)});
  // Keeps values as long as the points, but only for a series that already has some.
  if (!g.values.empty()) g.values.push_back(0);
  g.boundsValid = false;
  return g.points.size() - 1;
}

void CGraphModel::SetWorldRect(double x1, double y1, double x2, double y2) {
  m_world.Set(x1, y1, x2, y2);
  // With equal units on, the stored world can be larger than the rectangle asked for.
  ApplyEqualUnits();
}

// Only stores the rectangle: with equal units on, the world keeps its old proportions until
// ApplyEqualUnits runs again.
void CGraphModel::SetPlotRect(const Canvas::RECT& rect) { m_plot = rect; }

void CGraphModel::ApplyEqualUnits() {
  if (!m_equalUnits) return;
  const double w = m_plot.right - m_plot.left, h = m_plot.bottom - m_plot.top;
  if (w <= 0.0 || h <= 0.0) return;
  const double W = m_world.x2 - m_world.x1, H = m_world.y2 - m_world.y1;
  // Dividing the height by the exaggeration reduces the problem to equal scales. For a 200 by 100
  // plot, a 10 by 10 world and exaggeration 2, hp is 50 and the width grows to 200 * 10 / 50 = 40.
  // That gives 5 pixels a unit across and 10 up, twice as many.
  const double hp = h / m_ve;
  // The axis with more world units per pixel stays and the other one grows, so nothing that was in
  // view is cut off.
  if (std::fabs(W / w) > std::fabs(H / hp)) {
    const double newH = std::fabs(W) * hp / w * (H < 0 ? -1.0 : 1.0);
    const double cy = (m_world.y1 + m_world.y2) / 2.0;
    m_world.y1 = cy - newH / 2.0;
    m_world.y2 = cy + newH / 2.0;
  } else {
    const double newW = w * std::fabs(H) / hp * (W < 0 ? -1.0 : 1.0);
    const double cx = (m_world.x1 + m_world.x2) / 2.0;
    m_world.x1 = cx - newW / 2.0;
    m_world.x2 = cx + newW / 2.0;
  }
}

void CGraphModel::WorldToPixel(double x, double y, double& px, double& py) const {
  const double W = m_world.x2 - m_world.x1, H = m_world.y2 - m_world.y1;
  // A world without extent would divide by zero; scale 0 puts each point on the plot's left or
  // bottom edge instead.
  const double sx = W != 0.0 ? (m_plot.right - m_plot.left) / W : 0.0;
  const double sy = H != 0.0 ? (m_plot.bottom - m_plot.top) / H : 0.0;
  px = m_plot.left + (x - m_world.x1) * sx;
  // Pixel rows grow downwards and world y upwards, so y is measured from the bottom edge.
  py = m_plot.bottom - (y - m_world.y1) * sy;
}

void CGraphModel::PixelToWorld(double px, double py, double& x, double& y) const {
  const double w = m_plot.right - m_plot.left, h = m_plot.bottom - m_plot.top;
  const double W = m_world.x2 - m_world.x1, H = m_world.y2 - m_world.y1;
  x = w != 0.0 ? (px - m_plot.left) / w * W + m_world.x1 : m_world.x1;
  y = h != 0.0 ? (m_plot.bottom - py) / h * H + m_world.y1 : m_world.y1;
}

void CGraphModel::CenterOn(int px, int py) {
  double x, y;
  // The pixel is converted while the old world still holds; the extents are kept, so the scale
  // does not change.
  PixelToWorld(px, py, x, y);
  const double W = m_world.x2 - m_world.x1, H = m_world.y2 - m_world.y1;
  m_world.Set(x - W / 2.0, y - H / 2.0, x + W / 2.0, y + H / 2.0);
}

sAxisTicks CGraphModel::ComputeTicks(double minimum, double maximum, int pixels, int spacing, bool keepRange) {
  sAxisTicks ticks;
  // A range of (almost) nothing would give a step of 0 and ticks without end.
  if (!(std::fabs(maximum - minimum) >= 1e-6)) {
    const double centre = (minimum + maximum) / 2.0;
    minimum = centre - 0.5;
    maximum = centre + 0.5;
  }
  if (spacing <= 0) spacing = std::max(pixels / 10, 1);
  // The number of ticks wanted, at least 2 so that the division below has an interval.
  int n = pixels / spacing + 1;
  if (n <= 1) n = 2;
  // The step is the first of 2, 2.5, 5 or 10 times a power of ten that reaches the rough step. For
  // 0 to 97 over 500 pixels with spacing 0, the spacing becomes 50, n is 11 and the rough step
  // 9.7, so the step is 10, the minor step 1 and the rounded maximum 100.
  const double rough = std::fabs(maximum - minimum) / (n - 1);
  const double m = std::pow(10.0, std::floor(std::log10(rough)));
  static constexpr double kFactors[4] = {2.0, 2.5, 5.0, 10.0};
  static constexpr double kMinorDivisors[4] = {2.0, 5.0, 5.0, 10.0};
  int f = 3;
  for (int i = 0; i < 4; ++i)
    if (kFactors[i] * m >= rough) {
      f = i;
      break;
    }
  ticks.step = kFactors[f] * m;
  ticks.minorStep = ticks.step / kMinorDivisors[f];
  ticks.minimum = keepRange ? minimum : std::floor(minimum / ticks.step) * ticks.step;
  ticks.maximum = keepRange ? maximum : std::ceil(maximum / ticks.step) * ticks.step;
  return ticks;
}

void CGraphModel::SetStylesQuietly(const sGraphStyles& styles) {
  m_styles = styles;
  // Pixels are the fallback style: they are on exactly when neither the squares bit nor bit 0x4 is
  // set. So 5 becomes 4, and 0x100 becomes 0x101.
  if (!(m_styles.defaultStyle & (kStyleSquares | 0x4)))
    m_styles.defaultStyle |= kStylePixels;
  else
    m_styles.defaultStyle &= ~kStylePixels;
}

void CGraphModel::SetStyles(const sGraphStyles& styles) {
  SetStylesQuietly(styles);
  ClearPick();
  // Sent last, so that a handler finds the new styles in place and the pick cleared.
  Notify(101, nullptr);
}

void CGraphModel::SetTool(int tool) {
  const bool leaving11 = m_tool == 11 && tool != 11;
  m_previousTool = m_tool;
  m_tool = tool;
  // Tools other than 8 to 11 leave snapping as it was.
  if (tool == 8 || tool == 10 || tool == 11) m_snapping = true;
  if (tool == 9) m_snapping = false;
  if (leaving11) Notify(101, nullptr);
}

CGraphModel::sNearest CGraphModel::FindNearest(double px, double py, int filter, bool insidePlotOnly,
                                               int onlySeries) const {
  sNearest best;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (int s = 0; s < GraphCount(); ++s) {
    if (onlySeries >= 0 && s != onlySeries) continue;
    const Graph& g = GetGraph(s);
    if (!g.Shown()) continue;
    if (filter == kSelectableOnly && !g.Selectable()) continue;
    if (filter == kSnapTargetsOnly && !(g.flags & kSnapTarget)) continue;
    for (size_t i = 0; i < g.points.size(); ++i) {
      const sPoint& p = g.points[i];
      if (!(p.flags & kPointVisible)) continue;
      double x, y;
      WorldToPixel(p.x, p.y, x, y);
      // The right and bottom edges do not belong to the plot, as usual for a pixel rectangle.
      if (insidePlotOnly && (x < m_plot.left || x >= m_plot.right || y < m_plot.top || y >= m_plot.bottom)) continue;
      // Distance is measured in pixels, so the nearest point is the one that looks nearest at the
      // current scale.
      const double d = std::hypot(x - px, y - py);
      if (d < bestDistance) {  // strictly nearer: the first of equals stays
        bestDistance = d;
        best = {s, static_cast<int>(i), x, y};
      }
    }
  }
  return best;
}

int CGraphModel::SelectInRect(const CRealRect& world, bool inside) {
  // The corners may come in any order, since a rectangle can be dragged in any direction or the
  // world's axes be reversed.
  const double x1 = std::min(world.x1, world.x2), x2 = std::max(world.x1, world.x2);
  const double y1 = std::min(world.y1, world.y2), y2 = std::max(world.y1, world.y2);
  int count = 0;
  for (auto& g : m_graphs) {
    if (!g->Selectable()) continue;
    for (sPoint& p : g->points) {
      if (!(p.flags & kPointVisible)) continue;
      const bool in = p.x >= x1 && p.x <= x2 && p.y >= y1 && p.y <= y2;
      if (in == inside) {
        // Adds to the selection already there; the count includes points that were selected
        // before.
        p.flags |= kPointSelected;
        ++count;
      }
    }
  }
  return count;
}

int CGraphModel::SelectInPolygon(const std::vector<std::pair<double, double>>& polygon, bool inside) {
  // Fewer than three corners enclose nothing, and then nothing is selected even when the outside
  // is asked for.
  if (polygon.size() < 3) return 0;
  auto contains = [&](double x, double y) {
    bool in = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
      const auto& a = polygon[i];
      const auto& b = polygon[j];
      // Counts the edges crossed to the right of the point; an odd number means inside. A
      // horizontal edge fails the first test, so the division never meets a zero height. In a
      // square from 0 to 10 the point (5, 5) crosses only the edge at x = 10.
      if ((a.second > y) != (b.second > y) && x < (b.first - a.first) * (y - a.second) / (b.second - a.second) + a.first)
        in = !in;
    }
    return in;
  };
  int count = 0;
  for (auto& g : m_graphs) {
    if (!g->Selectable()) continue;
    for (sPoint& p : g->points) {
      if (!(p.flags & kPointVisible)) continue;
      if (contains(p.x, p.y) == inside) {
        p.flags |= kPointSelected;
        ++count;
      }
    }
  }
  return count;
}

int CGraphModel::SelectRange(int series1, int point1, int series2, int point2) {
  if (series1 < 0 || series2 < 0 || series1 >= GraphCount() || series2 >= GraphCount()) return 0;
  // Puts the picks in ascending order. From series 2, point 5 to series 0, point 3, the run takes
  // series 0 from point 3, then series 1 if its kind and keys match those of series 0, then series
  // 2 up to point 5.
  if (series2 < series1 || (series2 == series1 && point2 < point1)) {
    std::swap(series1, series2);
    std::swap(point1, point2);
  }
  const Graph& start = GetGraph(series1);
  int count = 0;
  for (int s = series1; s <= series2; ++s) {
    Graph& g = GetGraph(s);
    if (s != series1 && s != series2 && (g.kind != start.kind || g.key1 != start.key1 || g.key2 != start.key2))
      continue;
    const int from = s == series1 ? point1 : 0;
    const int to = s == series2 ? point2 : static_cast<int>(g.points.size()) - 1;
    // Indices outside a series are clipped. Visibility is not tested, so hidden points in the run
    // are selected and counted too.
    for (int i = std::max(from, 0); i <= to && i < static_cast<int>(g.points.size()); ++i) {
      g.points[static_cast<size_t>(i)].flags |= kPointSelected;
      ++count;
    }
  }
  return count;
}

void CGraphModel::ClearSelection() {
  for (auto& g : m_graphs)
    for (sPoint& p : g->points) p.flags &= static_cast<uint8_t>(~kPointSelected);
}

std::string CGraphModel::GetStatusText() const {
  std::string x;
  if (m_axisMode == kTimeAxis) {
    const CVYKTime t = m_timeOrigin + m_cursorX;
    x = m_timeWithDate ? t.ToString() : t.Format(0, ':');
  } else {
    x = Fixed(m_cursorX, 3, 6);
  }
  // On a number axis, 12.5 and 3 give " X: 12.500      Y:  3.00".
  return " X: " + x + "      Y:" + Fixed(m_cursorY, 2, 6);
}

void CGraphModel::SetCaptions(const std::string& first, const std::string& second) {
  m_caption1 = first;
  m_caption2 = second;
  m_showCaptions = !first.empty();
}

Canvas::COLORREF CGraphModel::PointColour(const Graph& graph, size_t index) const {
  const sPoint& p = graph.points[index];
  // The order is the priority: selection, then highlight, then the value's colour, then the
  // series' own.
  if (p.flags & kPointSelected) return m_styles.selection;
  if ((p.flags & kPointMarked) && m_styles.highlightOption) return m_styles.highlight;
  if ((graph.flags & kColourInterface) && m_colouring && m_colour) {
    // Values are stored in tenths, so 125 is looked up as 12.5; a point without a value is
    // coloured by its y.
    const double value = index < graph.values.size() ? graph.values[index] / 10.0 : p.y;
    return m_colour->ColorOf(value);
  }
  return graph.colour;
}

}  // namespace Vyk
