// CChart: placement, transforms, pens, pixels by hand at 254 dpi, and the grids' labels.
#include <gtest/gtest.h>

#include <cmath>

#include "Chart.h"

using Vyk::Canvas::CDrawContext;
using Vyk::Canvas::CImage;
using Vyk::Canvas::POINT;

namespace {

// Draws charts into an in-memory image and checks the result by pixel or through the labels the
// chart reports. The fixture paints the image white and hooks labelLog, so text written by m_chart
// collects in m_labels while strokes are read back with Px and Dark. The placement and pen tests
// need no image and work on a plain CChart. The night flag lives outside any one chart, so the
// fixture clears it when a test ends.
struct sLabel {
  int x, y;
  std::string text;
  unsigned align;
};

// A chart drawing into an image at 254 dpi in MM_HIMETRIC: 10 logical units to the pixel.
class ChartCanvas : public testing::Test {
 protected:
  ChartCanvas() : m_image(400, 400), m_dc(&m_image) {
    m_dc.SetResolution(254, 254);
    m_dc.SetMapMode(Vyk::Canvas::MM_HIMETRIC);
    // Logical y points up in this mode, so the origin goes to row 400, the bottom edge: logical y
    // 1000 is 100 pixels up, on row 300.
    m_dc.SetViewportOrg(0, 400);
    m_dc.FillSolidRect({0, 0, 4000, 4000}, 0xFFFFFF);
    m_chart.labelLog = [this](int x, int y, const std::string& text, unsigned align) {
      m_labels.push_back({x, y, text, align});
    };
  }
  ~ChartCanvas() override { SetChartNightFlag(false); }
  // The pixel (x, y) of the image (rows from the top) as a COLORREF.
  uint32_t Px(int x, int y) const {
    // GetStraight gives red in the high colour byte and a COLORREF keeps it in the low one, so red
    // and blue change places: 0x7F4020 becomes 0x20407F. Alpha is dropped.
    const uint32_t argb = m_image.GetStraight(x, y);
    return ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
  }
  // Counts whatever is not pure white, so a pale or coloured pixel counts as well as a black one.
  int Dark() const {
    int n = 0;
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 400; ++x) n += Px(x, y) != 0xFFFFFF;
    return n;
  }
  // Must stay ahead of m_dc: members are built in this order and m_dc is given the address of the
  // image.
  CImage m_image;
  CDrawContext m_dc;
  CChart m_chart;
  std::vector<sLabel> m_labels;
};

}  // namespace

TEST(ChartPlacement, InitChartTwiceGivesOneThenZero) {
  CChart chart;
  const ProjectionX projection;
  EXPECT_EQ(chart.InitChart(1, 1, 190, 10000, Gridpt(1, 2, 0), {1000, 1000}, projection, 0), 1);
  // The skew is stored within half a turn: 190 − 360 = −170.
  EXPECT_EQ(chart.Skew(), -170);
  // The same 190 is given again and still counts as unchanged, although −170 is what the chart
  // holds.
  EXPECT_EQ(chart.InitChart(1, 1, 190, 10000, Gridpt(1, 2, 0), {1000, 1000}, projection, 0), 0);
  // Moving x from 1 to 1.005 is taken as the same placement, while 1.02 in the next call is a new
  // one.
  EXPECT_EQ(chart.InitChart(1, 1, 190, 10000, Gridpt(1.005, 2, 0), {1000, 1000}, projection, 0), 0);
  EXPECT_EQ(chart.InitChart(1, 1, 190, 10000, Gridpt(1.02, 2, 0), {1000, 1000}, projection, 0), 1);
  // A scale of 0 or less changes nothing.
  EXPECT_EQ(chart.InitChart(1, 1, 0, 0, Gridpt(), {10, 10}, projection, 1), 0);
  EXPECT_EQ(chart.InitChart(1, 1, 0, -5, Gridpt(), {10, 10}, projection, 1), 0);
  EXPECT_EQ(chart.Scale(), 10000);
}

TEST(ChartPlacement, MinimumIntervalTable) {
  CChart chart;
  // The sign is dropped (−3 gives 3), 0 gives 1, and large values end at 600. It is not plain
  // rounding down, since 19 goes up to 20. The last case is the lowest int, which has no positive
  // counterpart.
  const std::pair<int, int> cases[] = {{8, 6},     {45, 40},  {100, 90}, {250, 180}, {1000, 600}, {-3, 3},
                                       {0, 1},     {11, 10},  {14, 12},  {17, 15},   {19, 20},    {27, 25},
                                       {301, 300}, {60, 60},  {5, 5},    {-2147483647 - 1, 600}};
  for (const auto& [given, stored] : cases) {
    SCOPED_TRACE(given);
    chart.SetMinInt(given);
    EXPECT_EQ(chart.MinInt(), stored);
  }
}

TEST(ChartPlacement, GridAndDeviceTransformsAtOneToTenThousand) {
  CChart chart(1, 1, 0, 10000, Gridpt(0, 0, 0), {1000, 1000}, ProjectionX());
  // 100 m at 1:10000 is 10 mm on paper, or 1000 units of 0.01 mm.
  EXPECT_EQ(chart.GRIDtoDP(Gridpt(100, 50, 0)), (POINT{1000, 500}));
  const Gridpt back = chart.DPtoGRID(nullptr, {1000, 500});
  // One unit covers 0.1 m at this scale and the way back answers with the middle of it, 100 +
  // 0.05.
  EXPECT_DOUBLE_EQ(back.x, 100.05);
  EXPECT_DOUBLE_EQ(back.y, 50.05);
  chart.SetExtraConvertGeogScaling(0.0005);
  CChart other;
  EXPECT_EQ(other.GridInterval(), 1000);
  EXPECT_EQ(other.GeoVertexStep(), 1);
}

TEST(ChartPlacement, GeographicStepsAndStarts) {
  CChart chart(1, 1, 0, 1000000, Gridpt(), {10, 10}, ProjectionX());
  EXPECT_EQ(chart.GeoVertexStep(), 60);
  // Positive starts fall to the multiple of 5 at or below them. Negative ones move outwards: −7
  // goes to −10, and −10, already a multiple, still goes on to −15.
  for (const auto& [start, moved] : {std::pair{-7, -10}, {-10, -15}, {7, 5}, {0, 0}, {5, 5}}) {
    SCOPED_TRACE(start);
    EXPECT_EQ(CChart::GeoStart(start, 5), moved);
  }
  CChart tiny(1, 1, 0, 5, Gridpt(), {10, 10}, ProjectionX());
  EXPECT_EQ(tiny.GridInterval(), 0);  // below 1:10 no metric grid
}

TEST(ChartPens, WidthsByScaleAndOnPaper) {
  CChart chart;
  // A negative width is in millimetres on paper: 1.5 × 100 = 150 units.
  const auto paper = chart.ElementPen(0, 0, -1.5);
  EXPECT_EQ(paper.Width(), 150);
  const auto ground = chart.ElementPen(0, 0, 5e6);  // 5e6·100/10000 = 50000: held at 40000
  EXPECT_EQ(ground.Width(), 40000);
  const auto dashed = chart.ElementPen(0, 1, -0.2);  // 20 units, a broken style: at least 50
  EXPECT_EQ(dashed.Width(), 50);
  EXPECT_EQ(dashed.Style(), 1);
}

TEST_F(ChartCanvas, SymbolsPixelByPixel) {
  // The symbol that draws nothing has to come first, because the image is not cleared between the
  // two calls.
  CChart::Symbol(&m_dc, 1000, 2000, 15, 100.0f);
  EXPECT_EQ(Dark(), 0);
  CChart::Symbol(&m_dc, 1000, 2000, 16, 100.0f);
  const int square = Dark();
  EXPECT_GT(square, 0);
  // The limits start inside out, so the first coloured pixel found sets all four.
  int top = 400, bottom = -1, left = 400, right = -1;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 400; ++x)
      if (Px(x, y) != 0xFFFFFF) top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x), right = std::max(right, x);
  // The square reaches 100 units (10 pixels) each way from (1000, 2000): pixel (100, 200), y up.
  EXPECT_EQ(left, 90);
  EXPECT_EQ(right, 110);
  EXPECT_EQ(top, 190);
  EXPECT_EQ(bottom, 210);
  // Row 195 is logical y 2050, halfway up that stroke.
  EXPECT_EQ(Px(100, 195), 0u);       // the first stroke runs from the point itself straight up
  EXPECT_EQ(Px(95, 205), 0xFFFFFFu);  // inside the square, off every stroke
}

TEST_F(ChartCanvas, NightColoursOnPixels) {
  auto* data = new ChartPlots;
  const double xs[] = {0, 300}, ys[] = {100, 100};
  data->AddSegment(new Segments(2, xs, ys, 0x4080FF, 0, 0));
  const double ys2[] = {200, 200};
  data->AddSegment(new Segments(2, xs, ys2, 0, 0, 0));
  m_chart.SetData(data);
  m_chart.InitChart(0, 0, 0, 10000, Gridpt(0, 0, 0), {4000, 4000}, ProjectionX(), 1);
  CChart::SetNightFlag(true);
  m_chart.ChartDataPlot(&m_dc);
  // 100 m at 1:10000 is 1000 units, 100 pixels.
  EXPECT_EQ(Px(50, 400 - 100), 0x20407Fu);
  // Halving would leave black as it is, so black turns grey instead.
  EXPECT_EQ(Px(50, 400 - 200), 0x787878u);
  // The search uses the stored day colour, even with the night flag still on.
  EXPECT_EQ(m_chart.ReplaceColors(0x4080FF, 0x00FF00), 1);
  CChart empty;
  EXPECT_EQ(empty.ReplaceColors(0, 1), -1);
}

TEST_F(ChartCanvas, MarginFiguresAndGeographicLabels) {
  // A frame of 40 cm: four kilometres of eastings at 1:10000.
  m_chart.InitChart(1, 1, 0, 10000, Gridpt(122500, 5800500, 0), {40000, 40000}, ProjectionX(), 1);
  m_chart.GridPlot(&m_dc, nullptr, nullptr);
  bool found = false;
  // The frame starts at 122500, so the 123000 line lies 500 m in, 5 cm from the left edge.
  for (const sLabel& l : m_labels) found |= l.text == "   123000  ";
  EXPECT_TRUE(found);
  for (const sLabel& l : m_labels) EXPECT_TRUE(l.text.size() == 11 || l.text.size() == 12) << l.text;
  m_labels.clear();
  m_chart.GridMarginTag(&m_dc, 30.0, 20.0, 123456, 'E');
  m_chart.GridMarginTag(&m_dc, 0.0005, 40.0, 123456, 'E');
  ASSERT_EQ(m_labels.size(), 0u);  // skew 0: an easting figure off the right and top edges is not written
  // 40.0 cm is the right edge of the 40000-unit frame; the figure is left-aligned there and so
  // runs outwards.
  m_chart.GridMarginTag(&m_dc, 40.0, 20.0, 123456, 'E');
  ASSERT_EQ(m_labels.size(), 1u);
  EXPECT_EQ(m_labels[0].text, "   123456  ");
  EXPECT_EQ(m_labels[0].align, unsigned(Vyk::Canvas::TA_BASELINE | Vyk::Canvas::TA_LEFT));

  m_labels.clear();
  Geogpt p;
  // These seconds round up to a full minute, and the carry must reach the degrees: 53°00', not
  // 52°60'.
  p.SetLatitude(52, 59, 59.99999f);
  p.SetLongitude(3, 5, 0);
  m_chart.GeoMarginTag(&m_dc, {40000, 100}, p, 'E');
  m_chart.GeoMarginTag(&m_dc, {40000, 100}, p, 'N');
  m_chart.GeoMarginTag(&m_dc, {40000, 0}, p, 'N');
  // Three calls leave two labels, one for 'E' and one for 'N'.
  ASSERT_EQ(m_labels.size(), 2u);
  EXPECT_EQ(m_labels[0].text, " 003\u00B005'E  ");
  EXPECT_EQ(m_labels[1].text, " 53\u00B000'N ");
}

TEST_F(ChartCanvas, GeographicGridAtOneToTenThousandLabelsEveryMinute) {
  CChart chart(1, 1, 1, 1, 0, 10000, Gridpt(500000, 5800000, 0), {4000, 4000}, DatumSurface(), ProjectionX());
  std::vector<sLabel> labels;
  // The fixture's hook belongs to m_chart, so this chart needs its own; it writes to the local
  // vector by reference.
  chart.labelLog = [&](int x, int y, const std::string& text, unsigned align) { labels.push_back({x, y, text, align}); };
  chart.GeoGraphicGrid(&m_dc, nullptr);
  EXPECT_GT(Dark(), 0);
  for (const sLabel& l : labels) EXPECT_NE(l.text.find("\u00B0"), std::string::npos);
}
