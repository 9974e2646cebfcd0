#pragma once
// CChart: one chart on a device context. Owns the chart data (ChartPlots), keeps the placement
// on paper (origin in grid coordinates, scale, skew, size, drawing offset), the grid's datum and
// projection, draws the chart data and its grids: a rectangular grid every 10 cm of paper with
// margin figures and markers, and a geographic grid of meridians and parallels. Logical units
// are hundredths of a millimetre on paper (MM_HIMETRIC, y up).

#include <functional>
#include <memory>
#include <string>

#include "ChartPlots.h"

struct savedline_type {
  long x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

class GRAPHPLOT_API CChart : public Vyk::Mfc::CObject {
 public:
  CChart();
  CChart(int marginFigures, int gridLines, double skew, long scale, const Gridpt& origin, Vyk::Canvas::SIZE size,
         const ProjectionX& projection);
  CChart(int marginFigures, int gridLines, int geographicGrid, int minimumInterval, double skew, long scale,
         const Gridpt& origin, Vyk::Canvas::SIZE size, const DatumSurface& datum, const ProjectionX& projection);
  ~CChart() override = default;
  CChart(const CChart&) = delete;
  CChart& operator=(const CChart&) = delete;

  void Init();
  // 1 when the placement changed. A scale of 0 or less returns 0 and changes nothing.
  int InitChart(int marginFigures, int gridLines, double skew, long scale, const Gridpt& origin,
                Vyk::Canvas::SIZE size, const ProjectionX& projection, int flag);
  int InitChart(int marginFigures, int gridLines, int geographicGrid, int minimumInterval, double skew, long scale,
                const Gridpt& origin, Vyk::Canvas::SIZE size, const DatumSurface& datum,
                const ProjectionX& projection, int flag);
  void SetMinInt(int minutes);
  int MinInt() const { return m_minInterval; }
  void NewSkew(double skew, int = 0);
  int NewSize(long offsetX, long offsetY, Vyk::Canvas::SIZE size);
  void SetContents(bool gridLines, bool points, bool texts);
  void SetContents(bool gridLines, bool points, bool texts, bool geographicGrid);
  void SetExtraConvertGeogScaling(double factor);

  bool ReadChartData(const char* file, DxfProgressCallback callback = nullptr, void* context = nullptr);
  bool ReadChartData(const char* file, const DatumSurface& datum, const ProjectionX& projection,
                     const std::string& database);
  ChartInfo_t GetChartInfo() const { return m_data ? m_data->GetChartInfo() : ChartInfo_t{}; }
  ChartPlots* Data() const { return m_data.get(); }
  // Takes ownership (replacing the current data).
  void SetData(ChartPlots* data) { m_data.reset(data); }

  static const Vyk::Mfc::sClassInfo& ClassInfo();
  const Vyk::Mfc::sClassInfo& GetClassInfo() const override { return ClassInfo(); }
  void Serialize(Vyk::Mfc::CArchiveWriter& ar) const override;
  void Deserialize(Vyk::Mfc::CArchiveReader& ar, uint32_t schema) override;

  void ChartDataPlot(Vyk::Canvas::CDrawContext* dc) const;
  int ReplaceColors(COLORREF from, COLORREF to);
  Vyk::Canvas::POINT GRIDtoDP(const Gridpt& p) const;
  Gridpt DPtoGRID(const Vyk::Canvas::CDrawContext* dc, const Vyk::Canvas::POINT& p) const;
  savedline_type DrawGridLine(Vyk::Canvas::CDrawContext* dc, const Gridpt& a, const Gridpt& b) const;
  savedline_type DrawGridLine(Vyk::Canvas::CDrawContext* dc, const savedline_type* line) const;
  static void Symbol(Vyk::Canvas::CDrawContext* dc, int x, int y, int type, float size);

  // The pen an element of this colour, style and width draws with at this chart's scale.
  Vyk::Canvas::CPen ElementPen(COLORREF colour, int style, double width) const;

  // Grids.
  void GridPlot(Vyk::Canvas::CDrawContext* dc, const Vyk::Canvas::CPen* frame, const Vyk::Canvas::CPen* grid) const;
  void GridMarkers(Vyk::Canvas::CDrawContext* dc) const;
  void GridMarginTag(Vyk::Canvas::CDrawContext* dc, double x, double y, long value, char axis) const;
  void GeoGraphicGrid(Vyk::Canvas::CDrawContext* dc, const Vyk::Canvas::CPen* pen) const;
  void GeoMarginTag(Vyk::Canvas::CDrawContext* dc, Vyk::Canvas::POINT at, const Geogpt& position, char axis) const;
  // The metric grid interval in metres (0: no metric grid at this scale).
  long GridInterval() const { return m_scale >= 10 ? m_scale / 10 : 0; }
  // The vertex step of the geographic grid in minutes.
  int GeoVertexStep() const;
  // The start of a geographic range moved to a multiple of the interval.
  static int GeoStart(int minutes, int interval);

  // Every margin label written goes here as well when set (x, y logical, text, alignment).
  std::function<void(int, int, const std::string&, unsigned)> labelLog;

  static bool GetNightFlag() { return ChartNightFlag(); }
  static bool SetNightFlag(bool night);
  static COLORREF GetNightBlackColor() { return ChartNightBlackColor(); }
  static COLORREF SetNightBlackColor(COLORREF colour);

  double Skew() const { return m_skew; }
  long Scale() const { return m_scale; }
  const Gridpt& Origin() const { return m_origin; }
  Vyk::Canvas::SIZE Size() const { return m_size; }
  int GeographicGridOn() const { return m_geoGrid; }
  const Vyk::Canvas::CFont& EastingFont() const { return m_eastingFont; }
  const Vyk::Canvas::CFont& NorthingFont() const { return m_northingFont; }

 private:
  void WriteLabel(Vyk::Canvas::CDrawContext* dc, int x, int y, const std::string& text, unsigned align) const;
  Gridpt PaperToGrid(double x, double y) const;

  std::unique_ptr<ChartPlots> m_data;
  int m_changed = 1;
  int m_marginFigures = 1;
  int m_geoGrid = 0;
  int m_gridLines = 1;
  int m_pointsOn = 1;
  int m_textsOn = 1;
  double m_skew = 0;
  long m_scale = 10000;
  Gridpt m_origin;
  Vyk::Canvas::SIZE m_size;
  ProjectionX m_projection;
  DatumSurface m_datum;
  long m_offsetX = 0, m_offsetY = 0;
  double m_skewRadians = 0, m_sin = 0, m_cos = 1;
  Vyk::Canvas::CFont m_eastingFont, m_northingFont;
  int m_minInterval = 1;
  double m_geogScaling = 1.0;
};
