#pragma once
// ChartPlots: the overlay of one chart. Six owning lists of chart elements in chart grid
// coordinates, the bounds of what was read, the chart's datum and projection, the geodetic
// database name and one DXF store. Fills itself from a chart file chosen by extension (".DXF",
// ".DTA", ".DCH", ".DAT", ".coast", ".GRF", case ignored), stores itself in an archive (the
// ".DCH" form) and turns every element into device units for a chart placement.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "ChartElements.h"
#include "DxfChartData.h"
#include "Geodesy.h"

struct ChartInfo_t {
  int minX = 100000000, maxX = -100000000, minY = 100000000, maxY = -100000000;
  double dMinX = 1.0e10, dMaxX = -1.0e10, dMinY = 1.0e10, dMaxY = -1.0e10;
  int centreX = 0, centreY = 0;
  double dCentreX = 0, dCentreY = 0;
};

// A list position: 0 is "no position"; otherwise one more than the index.
using POSITION = std::size_t;

class GRAPHPLOT_API ChartPlots : public Vyk::Mfc::CObject {
 public:
  static constexpr int16_t kVersion = 102;
  static constexpr int kMaxRun = 32768;  // points of one run of the text readers

  ChartPlots();
  ChartPlots(double scaling, const char* file, DxfProgressCallback callback = nullptr, void* user = nullptr);
  ChartPlots(double scaling, const ProjectionX& projection, const char* file, DxfProgressCallback callback = nullptr,
             void* user = nullptr);
  ChartPlots(double scaling, const ProjectionX& projection, const char* file, bool* ok,
             DxfProgressCallback callback = nullptr, void* user = nullptr);
  ChartPlots(double scaling, const ProjectionX& projection, const DatumSurface& datum, std::string database,
             const char* file, bool* ok, DxfProgressCallback callback = nullptr, void* user = nullptr);
  ~ChartPlots() override;
  ChartPlots(const ChartPlots&) = delete;
  ChartPlots& operator=(const ChartPlots&) = delete;

  void CleanUp();

  // The container takes ownership.
  void AddSegment(Segments* element);
  void AddPolygon(Polygons* element);
  void AddPoint(Points* element);
  void AddCircle(Circles* element);
  void AddArc(Arcs* element);
  void AddText(Texts* element);

  POSITION SegmentHeadPosition() const { return m_segments.empty() ? 0 : 1; }
  POSITION PolygonHeadPosition() const { return m_polygons.empty() ? 0 : 1; }
  POSITION PointHeadPosition() const { return m_points.empty() ? 0 : 1; }
  POSITION TextHeadPosition() const { return m_texts.empty() ? 0 : 1; }
  POSITION ArcHeadPosition() const { return m_arcs.empty() ? 0 : 1; }
  POSITION CircleHeadPosition() const { return m_circles.empty() ? 0 : 1; }
  Segments* SegmentGetNext(POSITION& pos) const { return Next(m_segments, pos); }
  Polygons* PolygonGetNext(POSITION& pos) const { return Next(m_polygons, pos); }
  Points* PointGetNext(POSITION& pos) const { return Next(m_points, pos); }
  Texts* TextGetNext(POSITION& pos) const { return Next(m_texts, pos); }
  Arcs* ArcGetNext(POSITION& pos) const { return Next(m_arcs, pos); }
  Circles* CircleGetNext(POSITION& pos) const { return Next(m_circles, pos); }

  const std::vector<std::shared_ptr<Segments>>& SegmentList() const { return m_segments; }
  const std::vector<std::shared_ptr<Polygons>>& PolygonList() const { return m_polygons; }
  const std::vector<std::shared_ptr<Points>>& PointList() const { return m_points; }
  const std::vector<std::shared_ptr<Texts>>& TextList() const { return m_texts; }
  const std::vector<std::shared_ptr<Circles>>& CircleList() const { return m_circles; }
  const std::vector<std::shared_ptr<Arcs>>& ArcList() const { return m_arcs; }

  // The rotation actually used (degrees) is returned for callers that show it.
  double SetNewScale(Vyk::Canvas::SIZE size, const Gridpt& origin, long scale, double rotation, long offsetX,
                     long offsetY);

  // True when the file opened, its extension is known and its reader accepted it. A damaged
  // chart archive or binary chart gives false with a message naming the file; what was read
  // before the damage stays.
  bool ReadChartData(const char* file, DxfProgressCallback callback = nullptr, void* user = nullptr);
  void ReadPlantChartData(const char* file);
  void ReadCoastlineChartData(const char* file);
  void ReadDTAChartData(const char* file);
  int ReadPDSChartData(const char* file);
  int ReadDXFChartData(const char* file, DxfProgressCallback callback = nullptr, void* user = nullptr);
  void RefreshChartPlots(DxfProgressCallback callback = nullptr, void* user = nullptr);

  void GetDXFLayers(std::vector<tagLAYER_DATA>& layers) const { m_dxf.GetLayerInfo(layers); }
  void SetDXFLayers(const std::vector<tagLAYER_DATA>& layers) { m_dxf.SetLayerInfo(layers); }
  void GetDXFEntFilter(_FILTER_ENTITY& filter) const { m_dxf.GetEntityFilter(filter); }
  void SetDXFEntFilter(const _FILTER_ENTITY& filter) { m_dxf.SetEntityFilter(filter); }
  void GetDXFStatistics(_DXF_STATISTICS& statistics) const { m_dxf.GetStatistics(statistics); }
  CDXFChartData& DxfStore() { return m_dxf; }

  ChartInfo_t GetChartInfo() const { return m_info; }
  void AddToInfo(double x, double y);
  void AddToInfo(int x, int y);
  void InitInfoStruct();
  void SetExtraConvertGeogScaling(double factor);
  double GeogScaling() const { return m_geogScaling; }

  const ProjectionX& ChartProjection() const { return m_projection; }
  const DatumSurface& ChartDatum() const { return m_datum; }
  const std::string& Database() const { return m_database; }

  static const Vyk::Mfc::sClassInfo& ClassInfo();
  const Vyk::Mfc::sClassInfo& GetClassInfo() const override { return ClassInfo(); }
  // The archive body (version, bounds, counts, elements), without a class record of its own.
  void Serialize(Vyk::Mfc::CArchiveWriter& ar) const override;
  // Loads the body. An unsupported version shows a message and loads only the six doubles; a
  // damaged body raises the archive's exception, the elements read before it kept.
  void Deserialize(Vyk::Mfc::CArchiveReader& ar, uint32_t schema) override;
  // The registry of the element classes (and the point classes) an archive reader needs.
  static const Vyk::Mfc::CClassRegistry& Registry();

 protected:
  // Restores the container from a chart archive file; false (with a message naming the file
  // and the offset) when the file is damaged.
  bool ReadDCHChartData(const char* file);

 private:
  template <class T>
  static T* Next(const std::vector<std::shared_ptr<T>>& list, POSITION& pos) {
    if (pos == 0 || pos > list.size()) {
      pos = 0;
      return nullptr;
    }
    T* element = list[pos - 1].get();
    pos = pos < list.size() ? pos + 1 : 0;
    return element;
  }
  bool ReadFile(const char* file, DxfProgressCallback callback, void* user);

  std::vector<std::shared_ptr<Segments>> m_segments;
  std::vector<std::shared_ptr<Polygons>> m_polygons;
  std::vector<std::shared_ptr<Points>> m_points;
  std::vector<std::shared_ptr<Circles>> m_circles;
  std::vector<std::shared_ptr<Texts>> m_texts;
  std::vector<std::shared_ptr<Arcs>> m_arcs;
  ChartInfo_t m_info;
  ProjectionX m_projection;
  DatumSurface m_datum;
  std::string m_database;
  CDXFChartData m_dxf;
  double m_geogScaling = 1.0;
};

// The figure kind of the binary chart reader, shared by every file read in the process: true
// while vertices make polygons. Starts as polygon.
GRAPHPLOT_API bool GrfFigureIsPolygon();
GRAPHPLOT_API void SetGrfFigureIsPolygon(bool polygon);
