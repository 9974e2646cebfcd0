// CChart: placement, transforms, data drawing and the two grids.
#include "Chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using Vyk::Canvas::CDrawContext;
using Vyk::Canvas::CFont;
using Vyk::Canvas::CPen;
using Vyk::Canvas::POINT;

namespace {

constexpr double kPi = 3.1415926535898;

// Adds or removes one turn at most, so a skew between -540 and 540 ends in [-180, 180]: 270
// becomes -90. Both 180 and -180 pass unchanged.
double NormaliseSkew(double skew) {
  if (skew > 180) skew -= 360;
  if (skew < -180) skew += 360;
  return skew;
}

// The bounds are uneven: -90 and -180 count as inside, 90 and 180 do not. The margin tags use the
// answer to choose their text alignment.
bool InFirstOrThird(double skew) { return (skew >= 0 && skew < 90) || (skew >= -180 && skew <= -90); }

// The escapement is in tenths of a degree, counterclockwise. Orientation gets the same value,
// which GDI expects in its compatible graphics mode. The height of 400 is 4 mm on paper.
CFont LabelFont(int escapement) {
  Vyk::Canvas::LOGFONTA lf;
  lf.lfHeight = 400;
  lf.lfEscapement = escapement;
  lf.lfOrientation = escapement;
  lf.lfWeight = 400;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "Times New Roman");
  return Vyk::Canvas::FontFromLogFont(lf);
}

// The end points of the line a·x + b·y = k inside the rectangle [0, w] × [0, h]; false when it
// misses the rectangle.
bool ClipLine(double a, double b, double k, double w, double h, double& x1, double& y1, double& x2, double& y2) {
  // Crossings are tried in the order left, right, bottom, top. The first two distinct ones become
  // the end points, so this order also decides which end comes out first.
  std::vector<std::pair<double, double>> hits;
  auto add = [&](double x, double y) {
    if (x < -1e-9 || x > w + 1e-9 || y < -1e-9 || y > h + 1e-9) return;
    // A line through a corner meets two edges at the same point. For 2x - y = 0 in a 10 by 10
    // square, left and bottom both give (0, 0); without this test both ends would be that corner
    // and the real second end (5, 10) would be lost.
    for (const auto& p : hits)
      if (std::fabs(p.first - x) < 1e-9 && std::fabs(p.second - y) < 1e-9) return;
    hits.emplace_back(x, y);
  };
  // At a skew of 90 the cosine computes to a few 1e-15 rather than 0. The threshold treats that as
  // zero, so the line is not divided by it.
  if (std::fabs(b) > 1e-12) {
    add(0, k / b);
    add(w, (k - a * w) / b);
  }
  if (std::fabs(a) > 1e-12) {
    add(k / a, 0);
    add((k - b * h) / a, h);
  }
  // A line that only touches one corner leaves a single hit and counts as a miss.
  if (hits.size() < 2) return false;
  x1 = hits[0].first, y1 = hits[0].second, x2 = hits[1].first, y2 = hits[1].second;
  return true;
}

}  // namespace

CChart::CChart() { Init(); }

// Init raises m_changed, so InitChart takes the whole placement path and NewSkew builds the label
// fonts even for a skew of 0. With a scale of 0 or less the chart keeps the values from Init.
CChart::CChart(int marginFigures, int gridLines, double skew, long scale, const Gridpt& origin,
               Vyk::Canvas::SIZE size, const ProjectionX& projection) {
  Init();
  InitChart(marginFigures, gridLines, skew, scale, origin, size, projection, 0);
}

CChart::CChart(int marginFigures, int gridLines, int geographicGrid, int minimumInterval, double skew, long scale,
               const Gridpt& origin, Vyk::Canvas::SIZE size, const DatumSurface& datum,
               const ProjectionX& projection) {
  Init();
  InitChart(marginFigures, gridLines, skew, scale, origin, size, projection, 0);
  // Set after InitChart, because the overload called here switches the geographic grid off.
  m_geoGrid = geographicGrid;
  m_minInterval = minimumInterval;
  m_datum = datum;
}

// Also drops the chart data. m_changed is set so that the next InitChart treats the placement as
// new even when its values equal these defaults. The label fonts are left alone; NewSkew makes
// them.
void CChart::Init() {
  m_data.reset();
  m_changed = 1;
  m_marginFigures = 1;
  m_geoGrid = 0;
  m_gridLines = 1;
  m_pointsOn = m_textsOn = 1;
  m_skew = 0;
  m_scale = 10000;
  m_origin = Gridpt();
  m_size = {};
  m_projection = ProjectionX();
  m_datum = DatumSurface();
  m_offsetX = m_offsetY = 0;
  m_skewRadians = 0, m_sin = 0, m_cos = 1;
  m_minInterval = 1;
  m_geogScaling = 1.0;
}

// Figures, grid lines and projection are stored on each accepted call but do not count as a
// change; scale, size, skew and origin do. A nonzero flag forces the update now and, because it
// stays in m_changed, in the next call too.
int CChart::InitChart(int marginFigures, int gridLines, double skew, long scale, const Gridpt& origin,
                      Vyk::Canvas::SIZE size, const ProjectionX& projection, int flag) {
  // A scale of 0 or less would divide by zero in every transform.
  if (scale <= 0) return 0;
  skew = NormaliseSkew(skew);
  m_marginFigures = marginFigures;
  m_gridLines = gridLines;
  m_changed |= flag;
  m_geoGrid = 0;
  m_projection = projection;
  int result = 0;
  // An origin within 0.01 of the stored one counts as the same and the stored one is kept, so
  // small steps are ignored until together they pass the limit.
  if (m_changed || skew != m_skew || scale != m_scale || size != m_size || origin.Distance(m_origin) > 0.01) {
    if (m_data) m_data->SetNewScale(size, origin, scale, skew, m_offsetX, m_offsetY);
    // m_changed counts as a new skew as well, since the fonts may not exist yet even if the angle
    // is equal.
    const bool newSkew = m_changed || skew != m_skew;
    m_origin = origin;
    m_scale = scale;
    m_size = size;
    if (newSkew) NewSkew(skew);
    result = 1;
  }
  m_changed = flag;
  return result;
}

int CChart::InitChart(int marginFigures, int gridLines, int geographicGrid, int minimumInterval, double skew,
                      long scale, const Gridpt& origin, Vyk::Canvas::SIZE size, const DatumSurface& datum,
                      const ProjectionX& projection, int flag) {
  // Tested here too, because a 0 from the inner call can also mean an unchanged placement. A
  // refused call must leave the geographic grid, interval and datum alone.
  if (scale <= 0) return 0;
  const int result = InitChart(marginFigures, gridLines, skew, scale, origin, size, projection, flag);
  m_geoGrid = geographicGrid;
  SetMinInt(minimumInterval);
  m_datum = datum;
  return result;
}

// Maps the interval to a limited set of steps, mostly downwards: 8 gives 6, 14 gives 12, 23 gives
// 20, 47 gives 40, 100 gives 90, 250 gives 180 and anything above 600 gives 600. Only 0 and 19 go
// up, to 1 and 20. The sign is dropped.
void CChart::SetMinInt(int minutes) {
  // The most negative int has no positive counterpart, so std::abs must not see it. The largest
  // int stands in and ends up as 600.
  int m = minutes == -2147483647 - 1 ? 2147483647 : std::abs(minutes);
  if (m < 1) m = 1;
  if (m >= 7 && m <= 9) m = 6;
  else if (m == 11) m = 10;
  else if (m == 13 || m == 14) m = 12;
  else if (m >= 16 && m <= 18) m = 15;
  else if (m == 19) m = 20;
  if (m > 600) m = 600;
  else if (m > 300) m = 300;
  else if (m > 180) m = 180;
  else if (m > 60) m -= m % 30;
  else if (m > 30) m -= m % 10;
  else if (m > 20) m -= m % 5;
  m_minInterval = m;
}

// Keeps the angle, its sine and cosine and both label fonts in step. Changing m_skew alone would
// leave the transforms and the labels at the old angle.
void CChart::NewSkew(double skew, int) {
  m_skew = NormaliseSkew(skew);
  m_skewRadians = m_skew * kPi / 180;
  m_sin = std::sin(m_skewRadians);
  m_cos = std::cos(m_skewRadians);
  // Labels turn with the grid, with a half turn added where they would stand upside down. Skew 30
  // gives eastings -3000, the same direction as +60 degrees, and northings -300. Skew 120 gives
  // northings -3000, again +60 degrees, where a plain -1200 would be inverted.
  const int easting = m_skew >= 0 ? -static_cast<int>((m_skew + 270) * 10) : -static_cast<int>((m_skew + 90) * 10);
  const int northing = std::fabs(m_skew) < 90 ? -static_cast<int>(m_skew * 10) : -static_cast<int>((m_skew + 180) * 10);
  m_eastingFont = LabelFont(easting);
  m_northingFont = LabelFont(northing);
}

int CChart::NewSize(long offsetX, long offsetY, Vyk::Canvas::SIZE size) {
  // Stored before InitChart runs, because that call passes the offset on to the chart data.
  m_offsetX = offsetX;
  m_offsetY = offsetY;
  m_size = size;
  DPoint d(static_cast<double>(offsetX), static_cast<double>(offsetY));
  d.RotateBack(m_cos, m_sin);
  // Metres on the ground for one paper unit. At 1:10000 this is 0.1, so an offset of 1000 (10 mm)
  // moves the origin by 100 m. The shift starts from the current origin, so a repeated call moves
  // it again.
  const double k = static_cast<double>(m_scale) / 100000.0;
  const Gridpt origin(m_origin.x + d.x * k, m_origin.y + d.y * k, m_origin.z);
  return InitChart(m_marginFigures, m_gridLines, m_geoGrid, m_minInterval, m_skew, m_scale, origin, size, m_datum,
                   m_projection, 0);
}

void CChart::SetContents(bool gridLines, bool points, bool texts) {
  m_gridLines = gridLines;
  m_pointsOn = points;
  m_textsOn = texts;
}

void CChart::SetContents(bool gridLines, bool points, bool texts, bool geographicGrid) {
  SetContents(gridLines, points, texts);
  m_geoGrid = geographicGrid;
}

// GeoGraphicGrid divides by this factor, so values near zero fall back to 1. ReadChartData hands
// it to the data it builds, so set it before reading.
void CChart::SetExtraConvertGeogScaling(double factor) { m_geogScaling = std::fabs(factor) > 0.001 ? factor : 1.0; }

// The previous data is replaced even when reading fails; after a false result the chart holds the
// new object, not the old one.
bool CChart::ReadChartData(const char* file, DxfProgressCallback callback, void* context) {
  bool ok = false;
  auto data = std::make_unique<ChartPlots>(m_geogScaling, m_projection, file, &ok, callback, context);
  m_data = std::move(data);
  return ok;
}

// The datum and projection given here go to the data only. The chart's own pair, used for the
// geographic grid, stays as it was.
bool CChart::ReadChartData(const char* file, const DatumSurface& datum, const ProjectionX& projection,
                           const std::string& database) {
  bool ok = false;
  m_data = std::make_unique<ChartPlots>(m_geogScaling, projection, datum, database, file, &ok);
  return ok;
}

const Vyk::Mfc::sClassInfo& CChart::ClassInfo() {
  static const Vyk::Mfc::sClassInfo info{"CChart", 102, false, [] { return std::make_shared<CChart>(); }};
  return info;
}

// Only the chart data is written. Placement, datum, projection and the display switches are not
// part of the archive.
void CChart::Serialize(Vyk::Mfc::CArchiveWriter& ar) const {
  if (m_data) m_data->Serialize(ar);
}

// Reads into the data object already held, so one has to be in place first; without it nothing is
// taken from the archive.
void CChart::Deserialize(Vyk::Mfc::CArchiveReader& ar, uint32_t schema) {
  if (m_data) m_data->Deserialize(ar, schema);
}

// The flag belongs to no single chart. The previous value is returned so that a caller can put it
// back.
bool CChart::SetNightFlag(bool night) {
  const bool previous = ChartNightFlag();
  SetChartNightFlag(night);
  return previous;
}

COLORREF CChart::SetNightBlackColor(COLORREF colour) {
  const COLORREF previous = ChartNightBlackColor();
  SetChartNightBlackColor(colour);
  return previous;
}

CPen CChart::ElementPen(COLORREF colour, int style, double width) const {
  int w = 0;
  if (width >= 0) {
    w = std::min(ChartDeviceUnits(width * 100 / static_cast<double>(m_scale)), 40000);
  } else {
    w = ChartDeviceUnits(-width * 100);
    style |= Vyk::Canvas::PS_GEOMETRIC;
  }
  const int base = style & Vyk::Canvas::PS_STYLE_MASK;
  const bool broken = (base >= 1 && base <= 4) || base > 6;
  // Plain GDI pens draw dashed and dotted styles solid once they are wider than 1, so these need a
  // geometric pen. It is at least 50 units wide: a dashed pen of 10 comes out as 50.
  if (w > 1 && broken) return CPen::Geometric(style, std::max(w, 50), colour);
  return CPen(base, w, colour);
}

// Polygons go first so that their fills do not cover the lines, points and texts drawn after them.
// The caller's pen and brush are put back at the end.
void CChart::ChartDataPlot(CDrawContext* dc) const {
  if (!m_data) return;
  const CPen oldPen = dc->SelectPen(CPen(Vyk::Canvas::PS_SOLID, 0, 0));
  const Vyk::Canvas::CBrush oldBrush = dc->SelectBrush(Vyk::Canvas::CBrush(0x000000FF));
  bool havePen = false;
  COLORREF penColour = 0;
  int penStyle = 0;
  double penWidth = 0;
  // Selects a pen only when colour, style or width differs from the last element's. Code that
  // selects another pen between these calls would make the remembered values stale.
  auto usePen = [&](COLORREF colour, int style, double width) {
    if (havePen && colour == penColour && style == penStyle && width == penWidth) return;
    dc->SelectPen(ElementPen(colour, style, width));
    havePen = true, penColour = colour, penStyle = style, penWidth = width;
  };
  bool haveBrush = false;
  COLORREF brushColour = 0;
  for (const auto& p : m_data->PolygonList()) {
    const COLORREF fill = p->FillColour();
    if (!haveBrush || fill != brushColour) {
      dc->SelectBrush(Vyk::Canvas::CBrush(fill));
      haveBrush = true, brushColour = fill;
    }
    usePen(p->GetColour(), p->GetLineStyle(), p->GetWidth());
    p->Draw(dc);
  }
  for (const auto& s : m_data->SegmentList()) {
    usePen(s->GetColour(), s->GetLineStyle(), s->GetWidth());
    s->Draw(dc);
  }
  for (const auto& c : m_data->CircleList()) {
    // Circles and arcs pass a width of 0, so their pens do not depend on the scale.
    usePen(c->GetColour(), c->GetLineStyle(), 0);
    c->Draw(dc);
  }
  for (const auto& a : m_data->ArcList()) {
    usePen(a->GetColour(), a->GetLineStyle(), 0);
    a->Draw(dc);
  }
  if (m_pointsOn) {
    dc->SetTextAlign(Vyk::Canvas::TA_BOTTOM);
    for (const auto& p : m_data->PointList()) p->Draw(dc, m_textsOn);
  }
  if (m_textsOn) {
    const int oldMode = dc->SetBkMode(Vyk::Canvas::TRANSPARENT);
    dc->SetTextColor(0);
    dc->SetTextAlign(Vyk::Canvas::TA_BOTTOM);
    for (const auto& t : m_data->TextList()) t->Draw(dc);
    dc->SetBkMode(oldMode);
  }
  dc->SelectPen(oldPen);
  dc->SelectBrush(oldBrush);
}

// Counts replaced colour entries, not elements: a polygon can add 2 and a point up to 4. Returns
// -1 without data, which differs from 0 for no match. Texts are not visited.
int CChart::ReplaceColors(COLORREF from, COLORREF to) {
  if (!m_data) return -1;
  int count = 0;
  auto swap = [&](auto& element) {
    if (element.StoredColour() == from) element.SetColour(to), ++count;
  };
  for (const auto& p : m_data->PolygonList()) {
    if (p->StoredFillColour() == from) p->SetFillColour(to), ++count;
    swap(*p);
  }
  for (const auto& s : m_data->SegmentList()) swap(*s);
  for (const auto& c : m_data->CircleList()) swap(*c);
  for (const auto& a : m_data->ArcList()) swap(*a);
  for (const auto& p : m_data->PointList()) {
    swap(*p);
    COLORREF colours[3];
    p->GetColours(colours);
    for (COLORREF& c : colours)
      if (c == from) c = to, ++count;
    p->SetColours(colours);
  }
  return count;
}

// One metre is 100000 / scale paper units, so at 1:10000 and skew 0 a point 100 m east of the
// origin lands at x = 1000. The drawing offset is not included; drawing code adds it afterwards.
POINT CChart::GRIDtoDP(const Gridpt& p) const {
  DPoint d((p.x - m_origin.x) * 100000.0 / m_scale, (p.y - m_origin.y) * 100000.0 / m_scale);
  d.Rotate(m_cos, m_sin);
  return {ChartDeviceUnits(d.x), ChartDeviceUnits(d.y)};
}

// The half unit added takes the middle of the logical unit, so at 1:10000 x = 1000 gives 100.05 m
// at skew 0. With a null dc the point is taken as logical already.
Gridpt CChart::DPtoGRID(const CDrawContext* dc, const POINT& p) const {
  POINT logical = p;
  if (dc) dc->DPtoLP(logical);
  DPoint d(m_scale * (logical.x + 0.5) / 100000.0, m_scale * (logical.y + 0.5) / 100000.0);
  d.RotateBack(m_cos, m_sin);
  return Gridpt(m_origin.x + d.x, m_origin.y + d.y, 0);
}

// The line is drawn with the drawing offset, but the returned ends leave it out.
savedline_type CChart::DrawGridLine(CDrawContext* dc, const Gridpt& a, const Gridpt& b) const {
  const POINT p = GRIDtoDP(a), q = GRIDtoDP(b);
  dc->MoveTo(ChartDeviceUnits(double(p.x) + m_offsetX), ChartDeviceUnits(double(p.y) + m_offsetY));
  dc->LineTo(ChartDeviceUnits(double(q.x) + m_offsetX), ChartDeviceUnits(double(q.y) + m_offsetY));
  return {p.x, p.y, q.x, q.y};
}

savedline_type CChart::DrawGridLine(CDrawContext* dc, const savedline_type* line) const {
  dc->MoveTo(static_cast<int>(line->x1), static_cast<int>(line->y1));
  dc->LineTo(static_cast<int>(line->x2), static_cast<int>(line->y2));
  return *line;
}

void CChart::Symbol(CDrawContext* dc, int x, int y, int type, float size) {
  // Type 16 is drawn as type 0. Other values outside 0 to 14 draw nothing.
  if (type == 16) type = 0;
  if (type < 0 || type > 14) return;
  // The stroke starts at the symbol's own position; the shape's points are offsets from there,
  // multiplied by size.
  std::vector<POINT> line{{x, y}};
  for (const auto& [u, v] : ChartSymbolShape(type))
    line.push_back({ChartDeviceUnits(x + static_cast<double>(ChartDeviceUnits(size * u))),
                    ChartDeviceUnits(y + static_cast<double>(ChartDeviceUnits(size * v)))});
  dc->Polyline(line);
}

// ---------------------------------------------------------------------------------------------
// Grids

Gridpt CChart::PaperToGrid(double x, double y) const {
  // Inverse of GRIDtoDP without rounding and without the half unit of DPtoGRID, so frame corners
  // come out exactly where the grid code needs them. The input must not contain the drawing
  // offset.
  DPoint d(x * m_scale / 100000.0, y * m_scale / 100000.0);
  d.RotateBack(m_cos, m_sin);
  return Gridpt(m_origin.x + d.x, m_origin.y + d.y, 0);
}

void CChart::WriteLabel(CDrawContext* dc, int x, int y, const std::string& text, unsigned align) const {
  if (labelLog) labelLog(x, y, text, align);
  dc->SetTextAlign(align);
  dc->TextOut(x, y, text);
}

void CChart::GridPlot(CDrawContext* dc, const CPen* frame, const CPen* grid) const {
  if (!m_marginFigures && !m_gridLines) return;
  const long interval = GridInterval();
  if (interval <= 0) return;  // below 1:10 there is no metric grid
  const double w = m_size.cx, h = m_size.cy;
  // With a skew, any corner can hold an extreme easting or northing, so all four are needed for
  // the range.
  const Gridpt corners[4] = {PaperToGrid(0, 0), PaperToGrid(w, 0), PaperToGrid(0, h), PaperToGrid(w, h)};
  double minE = corners[0].x, maxE = minE, minN = corners[0].y, maxN = minN;
  for (const Gridpt& c : corners) {
    minE = std::min(minE, c.x), maxE = std::max(maxE, c.x);
    minN = std::min(minN, c.y), maxN = std::max(maxN, c.y);
  }
  // The first multiple of the interval to try. With 1000, 2500 gives 3000 and -2500 gives -2000.
  // Subtracting 1 keeps an exact multiple: 2000 stays 2000 instead of moving on to 3000.
  auto first = [interval](double m) {
    const double q = std::trunc((m - 1) / interval);
    return m >= 0 ? interval * (q + 1) : interval * q;
  };
  const CPen oldPen = dc->SelectPen(frame ? *frame : dc->GetPen());
  const CFont oldFont = dc->GetFont();
  const double k = 100000.0 / m_scale;
  for (int axis = 0; axis < 2; ++axis) {
    dc->SelectFont(axis == 0 ? m_eastingFont : m_northingFont);
    const double start = first(axis == 0 ? minE : minN), end = axis == 0 ? maxE : maxN;
    int lines = 0;
    // At most ten lines per axis are tried, and those that miss the frame count towards the ten.
    for (double v = start; v <= end && lines < 10; v += interval, ++lines) {
      // Paper points (x, y) on the line: easting x·c + y·s = k·(E − E0), northing −x·s + y·c = k·(N − N0).
      const double a = axis == 0 ? m_cos : -m_sin, b = axis == 0 ? m_sin : m_cos;
      const double rhs = k * (v - (axis == 0 ? m_origin.x : m_origin.y));
      double x1, y1, x2, y2;
      if (!ClipLine(a, b, rhs, w, h, x1, y1, x2, y2)) continue;
      if (m_gridLines) {
        if (grid) dc->SelectPen(*grid);
        dc->MoveTo(ChartDeviceUnits(x1 + m_offsetX), ChartDeviceUnits(y1 + m_offsetY));
        dc->LineTo(ChartDeviceUnits(x2 + m_offsetX), ChartDeviceUnits(y2 + m_offsetY));
        // Back to the frame pen, since the ticks drawn by GridMarginTag use whatever pen is
        // selected.
        if (frame) dc->SelectPen(*frame);
      }
      if (m_marginFigures) {
        const long value = static_cast<long>(v);
        // Positions are passed in centimetres (1000 units), the value in metres.
        GridMarginTag(dc, x1 / 1000, y1 / 1000, value, axis == 0 ? 'E' : 'N');
        GridMarginTag(dc, x2 / 1000, y2 / 1000, value, axis == 0 ? 'E' : 'N');
      }
    }
  }
  if (m_marginFigures) GridMarkers(dc);
  dc->SelectPen(oldPen);
  dc->SelectFont(oldFont);
}

void CChart::GridMarginTag(CDrawContext* dc, double x, double y, long value, char axis) const {
  // Ends on the left or bottom edge get neither tick nor figure.
  if (x < 0.001 || y < 0.001) return;
  const double W = m_size.cx / 1000.0, H = m_size.cy / 1000.0;
  // A short tick across the line through the point.
  const double tx = axis == 'E' ? m_sin : m_cos, ty = axis == 'E' ? -m_cos : m_sin;
  const int px = ChartDeviceUnits(x * 1000 + m_offsetX), py = ChartDeviceUnits(y * 1000 + m_offsetY);
  // The tick follows the direction of the grid line, 1 mm to either side of the point. At skew 0
  // an easting tick is vertical and so reaches past the top edge.
  dc->MoveTo(ChartDeviceUnits(px - 100 * tx), ChartDeviceUnits(py - 100 * ty));
  dc->LineTo(ChartDeviceUnits(px + 100 * tx), ChartDeviceUnits(py + 100 * ty));
  char text[48];
  std::snprintf(text, sizeof text, axis == 'E' ? "  %7ld  " : "  %8ld  ", value);
  using namespace Vyk::Canvas;
  unsigned align = TA_BASELINE | TA_RIGHT;
  if (axis == 'E') {
    // Within 1 mm of the right edge the text starts at the point. An end exactly in the top right
    // corner is handled as a top end, unless the skew is 90.
    if (std::fabs(x - W) < 0.1 && !(y == H && m_skew != 90)) align = TA_BASELINE | TA_LEFT;
    else if (std::fabs(y - H) < 0.1 && x != 0) align = TA_BASELINE | (InFirstOrThird(m_skew) ? TA_RIGHT : TA_LEFT);
    else if (m_skew == 0) return;
  } else {
    if (std::fabs(x - W) < 0.1 && std::fabs(y - H) > 0.1) align = TA_BASELINE | TA_LEFT;
    else if (std::fabs(y - H) < 0.1 && (x != 0 || m_skew == 90) && InFirstOrThird(m_skew)) align = TA_BASELINE | TA_LEFT;
  }
  WriteLabel(dc, px, py, text, align);
}

void CChart::GridMarkers(CDrawContext* dc) const {
  const long interval = GridInterval();
  if (interval <= 0) return;
  const double w = m_size.cx, h = m_size.cy;
  // The diagonal rounded down to whole 10 cm. The interval added to reach makes up for the
  // rounding, so the square covers the frame at any skew. A 20 by 20 cm frame gives 20000 here
  // and, at 1:10000, a reach of 3000 m.
  const double half = std::floor(std::sqrt(w * w + h * h) / 10000.0) * 10000.0;
  // The ground lines every 10 cm of paper, over a square around the frame.
  const Gridpt centre = PaperToGrid(w / 2, h / 2);
  const double reach = half * m_scale / 100000.0 + interval;
  const double e0 = std::floor((centre.x - reach) / interval) * interval;
  const double n0 = std::floor((centre.y - reach) / interval) * interval;
  const int count = static_cast<int>(2 * reach / interval) + 2;
  // The loops below visit (count + 1) squared crossings; this limit bounds that work.
  if (count > 400) return;
  for (int i = 0; i <= count; ++i)
    for (int j = 0; j <= count; ++j) {
      const POINT p = GRIDtoDP(Gridpt(e0 + i * double(interval), n0 + j * double(interval), 0));
      // Left and bottom edges are excluded, right and top ones included.
      if (!(p.x > 0 && p.x <= w && p.y > 0 && p.y <= h)) continue;
      // One stroke draws a cross with 2 mm arms whose upper end is joined to both sides. It is
      // rotated like the grid, so the closed half points to grid north.
      static constexpr double kPath[5][2] = {{0, 200}, {200, 0}, {-200, 0}, {0, 200}, {0, -200}};
      std::vector<POINT> path;
      for (const auto& [u, v] : kPath) {
        DPoint d(u, v);
        d.Rotate(m_cos, m_sin);
        path.push_back({ChartDeviceUnits(p.x + m_offsetX + std::trunc(d.x)), ChartDeviceUnits(p.y + m_offsetY + std::trunc(d.y))});
      }
      dc->Polyline(path);
    }
}

// One minute per 10000 of scale, held between 1 and 60: 1:50000 gives 5.
int CChart::GeoVertexStep() const { return static_cast<int>(std::clamp<long>(m_scale / 10000, 1, 60)); }

// The result is not above v: with an interval of 5, 7 gives 5 and -7 gives -10. A negative
// multiple moves one interval further, -10 to -15. An interval of 0 or less returns v and avoids
// the division.
int CChart::GeoStart(int v, int m) {
  if (m <= 0) return v;
  return v >= 0 ? v - v % m : v - v % m - m;
}

void CChart::GeoGraphicGrid(CDrawContext* dc, const CPen* pen) const {
  if (!m_geoGrid) return;
  const double w = m_size.cx, h = m_size.cy;
  // The paper diagonal as a ground distance. Going this far from the origin both ways covers the
  // frame at any skew; if either corner cannot be converted, nothing is drawn.
  const double D = std::sqrt(w * w + h * h) * m_scale / 100000.0 * m_geogScaling;
  Geogpt low, high;
  if (!low.FromGrid(m_origin.x * m_geogScaling - D, m_origin.y * m_geogScaling - D, m_datum, m_projection, 0) ||
      !high.FromGrid(m_origin.x * m_geogScaling + D, m_origin.y * m_geogScaling + D, m_datum, m_projection, 0))
    return;
  auto minutes = [](double degrees) { return static_cast<int>(std::lround(degrees * 60)); };
  const int interval = std::max(1, m_minInterval);
  const int latStart = GeoStart(minutes(std::min(low.lat, high.lat)), interval);
  const int latEnd = minutes(std::max(low.lat, high.lat));
  const int lonStart = GeoStart(minutes(std::min(low.lon, high.lon)), interval);
  const int lonEnd = minutes(std::max(low.lon, high.lon));
  const int step = GeoVertexStep();
  const CPen oldPen = dc->SelectPen(pen ? *pen : dc->GetPen());
  const CFont oldFont = dc->GetFont();
  // Axis 0 draws meridians, with longitude fixed and latitude running; axis 1 draws parallels. The
  // vertex limit is tested per axis, so one set can be left out while the other is drawn.
  for (int axis = 0; axis < 2; ++axis) {
    dc->SelectFont(axis == 0 ? m_eastingFont : m_northingFont);
    const int lineStart = axis == 0 ? lonStart : latStart, lineEnd = axis == 0 ? lonEnd : latEnd;
    const int vStart = axis == 0 ? latStart : lonStart, vEnd = axis == 0 ? latEnd : lonEnd;
    const long vertices = (static_cast<long>(vEnd) + step - vStart) / step + 1;
    if (vertices > 128) continue;  // too many vertices: not drawn
    for (long line = lineStart; line <= static_cast<long>(lineEnd) + step; line += interval) {
      std::vector<POINT> points;
      // Runs one step past the end so that the last segment reaches beyond the range.
      for (long v = vStart; v <= static_cast<long>(vEnd) + step; v += step) {
        const double lat = (axis == 0 ? v : line) / 60.0, lon = (axis == 0 ? line : v) / 60.0;
        Gridpt g;
        g.FromGeographic(Geogpt(lat, lon), m_datum, m_projection);
        DPoint d((g.x / m_geogScaling - m_origin.x) * 100000.0 / m_scale,
                 (g.y / m_geogScaling - m_origin.y) * 100000.0 / m_scale);
        d.Rotate(m_cos, m_sin);
        // Written so that NaN fails as well; a value out of int range must not reach the casts
        // below.
        if (!(std::fabs(d.x) < 2147483647.0 && std::fabs(d.y) < 2147483647.0)) continue;
        points.push_back({static_cast<int>(d.x), static_cast<int>(d.y)});
      }
      // Clip segment by segment against the frame; each inside stretch is one run.
      std::vector<std::vector<POINT>> runs;
      for (std::size_t i = 0; i + 1 < points.size() && runs.size() <= 10; ++i) {
        double x0 = points[i].x, y0 = points[i].y, x1 = points[i + 1].x, y1 = points[i + 1].y;
        double t0 = 0, t1 = 1;
        const double dx = x1 - x0, dy = y1 - y0;
        bool inside = true;
        // Liang-Barsky clipping: t0 rises to the last entry and t1 falls to the first exit along
        // the segment. From x = -100 to 100 the left edge gives t0 = 0.5, so the drawn part starts
        // at x = 0.
        for (const auto& [p, q] : {std::pair{-dx, x0}, {dx, w - x0}, {-dy, y0}, {dy, h - y0}}) {
          if (p == 0) {
            if (q < 0) inside = false;
            continue;
          }
          const double r = q / p;
          if (p < 0) t0 = std::max(t0, r);
          else t1 = std::min(t1, r);
        }
        if (!inside || t0 > t1) continue;
        const POINT a{ChartDeviceUnits(x0 + t0 * dx), ChartDeviceUnits(y0 + t0 * dy)};
        const POINT b{ChartDeviceUnits(x0 + t1 * dx), ChartDeviceUnits(y0 + t1 * dy)};
        // A new run starts when the line enters through an edge (t0 > 0) or does not continue from
        // the last point. This way a line that leaves and returns gets labels at each crossing.
        if (runs.empty() || !(runs.back().back() == a) || t0 > 0) runs.push_back({a});
        runs.back().push_back(b);
      }
      if (runs.size() > 10) runs.resize(10);
      for (const auto& run : runs) {
        std::vector<POINT> shifted;
        for (const POINT& p : run) shifted.push_back({ChartDeviceUnits(double(p.x) + m_offsetX), ChartDeviceUnits(double(p.y) + m_offsetY)});
        dc->Polyline(shifted);
        const Geogpt at(axis == 0 ? 0 : line / 60.0, axis == 0 ? line / 60.0 : 0);
        // The tags get points without the drawing offset, because GeoMarginTag compares them with
        // the frame edges and adds the offset itself.
        GeoMarginTag(dc, run.front(), at, axis == 0 ? 'E' : 'N');
        GeoMarginTag(dc, run.back(), at, axis == 0 ? 'E' : 'N');
      }
    }
  }
  dc->SelectPen(oldPen);
  dc->SelectFont(oldFont);
}

void CChart::GeoMarginTag(CDrawContext* dc, POINT at, const Geogpt& position, char axis) const {
  // Ends on the bottom edge are not labelled.
  if (at.y == 0) return;
  char text[64];
  if (axis == 'E')
    std::snprintf(text, sizeof text, " %03d\u00B0%02d'%1s  ", position.LonDegrees(), position.LonMinutes(),
                  position.LonHemisphere().c_str());
  else
    std::snprintf(text, sizeof text, " %02d\u00B0%02d'%1s ", position.LatDegrees(), position.LatMinutes(),
                  position.LatHemisphere().c_str());
  const int W = m_size.cx, H = m_size.cy;
  using namespace Vyk::Canvas;
  unsigned align = TA_BASELINE | TA_RIGHT;
  if (axis == 'E') {
    // Right edge text starts at the point, and the top right corner counts as top unless the skew
    // is 90. At skew 0 a meridian end on neither the right nor the top edge gets no label.
    if (at.x == W && (at.y != H || m_skew == 90)) align = TA_BASELINE | TA_LEFT;
    else if (at.y == H && at.x != 0) align = TA_BASELINE | (InFirstOrThird(m_skew) ? TA_RIGHT : TA_LEFT);
    else if (m_skew == 0) return;
  } else {
    if (at.x == W && at.y != H) align = TA_BASELINE | TA_LEFT;
    else if (at.y != H || (at.x == 0 && m_skew != 90)) align = TA_BASELINE | TA_RIGHT;
    else align = TA_BASELINE | (InFirstOrThird(m_skew) ? TA_LEFT : TA_RIGHT);
  }
  WriteLabel(dc, ChartDeviceUnits(double(at.x) + m_offsetX), ChartDeviceUnits(double(at.y) + m_offsetY), text, align);
}
