#pragma once
// CDXFChartData: reads a drawing in the ASCII form of DXF into memory (header variables, tables
// with the layer and style lists, blocks, entities with their geometry groups) for the chart
// conversions. Reads only; writes nothing.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "DxfGroup.h"
#include "MfcArchive.h"

// Counters of what a read met, in this order.
struct _DXF_STATISTICS {
  int32_t headerSections = 0;
  int32_t classesSections = 0;
  int32_t tablesSections = 0;
  int32_t blocksSections = 0;
  int32_t entitiesSections = 0;
  int32_t objectsSections = 0;
  int32_t headerVariables = 0;
  int32_t blocks = 0;
  int32_t entities = 0;
  int32_t tables = 0;
  int32_t tableEntries = 0;
};

// Entity kinds the caller switches off (non-zero: left out by the conversions).
struct _FILTER_ENTITY {
  uint8_t onlyFlat = 0;
  uint8_t skipArcs = 0;
  uint8_t skipCircles = 0;
  uint8_t skipLines = 0;
  uint8_t skipPoints = 0;
  uint8_t skipTexts = 0;
  uint8_t skipPolylines = 0;
};

// The caller's view of a layer.
struct tagLAYER_DATA {
  std::string name;
  bool visible = true;
};

struct _DXF_STYLE_DATA {
  CGType name;
  std::string nameText;
  int32_t flags = 0;
  double fixedHeight = 0;
  double widthFactor = 1.0;
  double obliqueAngle = 0;
  int32_t generationFlags = 0;
  std::string fontFile;
  std::string bigFontFile;
};

struct sDxfLayer {
  CGType name;
  std::string nameText;
  int32_t flags = 0;
  int32_t colour = 0;  // without sign
  std::string lineType;
  bool visible = true;
};

using DxfPair = std::pair<int32_t, CGType>;

struct sDxfTable {
  CGType type, name, handle, subclass, maxEntries;
  std::vector<std::vector<DxfPair>> entries;
};

struct sDxfBlock {
  CGType handle, endHandle, layer, name, name2, flags, x, y, z, xrefPath;
  int32_t paperSpace = 0;
  int32_t firstEntity = 0;
  int32_t entityCount = 0;
};

struct sDxfSection {
  CGType name;
  int32_t first = 0;
  int32_t count = 0;
};

class GRAPHPLOT_API CEntityData {
 public:
  int32_t kind = 0;
  int32_t block = -1;
  int32_t layer = -1;
  int32_t colour = 256;
  int32_t paperSpace = 0;
  bool closed = false;
  double width = 0;
  bool startWidthSeen = false;
  std::vector<sDxfSection> sections;
};

// Entity kinds (the 0 group's value).
enum DxfEntityKind : int32_t {
  DXFE_NONE = 0, DXFE_3DFACE, DXFE_3DSOLID, DXFE_ACAD_PROXY_ENTITY, DXFE_ARC, DXFE_ATTDEF, DXFE_ATTRIB, DXFE_BODY,
  DXFE_CIRCLE, DXFE_DIMENSION, DXFE_ELLIPSE, DXFE_HATCH, DXFE_IMAGE, DXFE_INSERT, DXFE_LEADER, DXFE_LINE,
  DXFE_LWPOLYLINE, DXFE_MLINE, DXFE_MTEXT, DXFE_OLEFRAME, DXFE_OLE2FRAME, DXFE_POINT, DXFE_POLYLINE, DXFE_RAY,
  DXFE_REGION, DXFE_SEQEND, DXFE_SHAPE, DXFE_SOLID, DXFE_SPLINE, DXFE_TEXT, DXFE_TOLERANCE, DXFE_TRACE, DXFE_VERTEX,
  DXFE_VIEWPORT, DXFE_XLINE,
};
GRAPHPLOT_API const char* DxfEntityKindName(int32_t kind);

// Progress: (text, percent, statistics, user) -> true asks the reader to stop.
using DxfProgressCallback = bool (*)(const char* text, int percent, void* statistics, void* user);

class ChartPlots;

// The triangle mesh ExportTriangles builds.
class GRAPHPLOT_API MeshVertex {
 public:
  MeshVertex() = default;
  MeshVertex(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
  virtual ~MeshVertex() = default;
  MeshVertex(const MeshVertex&) = default;
  MeshVertex& operator=(const MeshVertex&) = default;
  double x = 0, y = 0, z = 0;
  std::vector<int32_t> neighbours;  // in the order edges arrived; repeats kept
};

class GRAPHPLOT_API MeshTriangle {
 public:
  MeshTriangle() = default;
  MeshTriangle(int32_t a, int32_t b, int32_t c) : v{a, b, c} {}
  virtual ~MeshTriangle() = default;
  MeshTriangle(const MeshTriangle&) = default;
  MeshTriangle& operator=(const MeshTriangle&) = default;
  int32_t v[3] = {0, 0, 0};
};

class GRAPHPLOT_API TriangleMesh {
 public:
  virtual ~TriangleMesh() = default;
  std::vector<MeshTriangle> triangles;
  std::vector<MeshVertex> vertices;
};

class GRAPHPLOT_API CDXFChartData : public Vyk::Mfc::CObject {
 public:
  CDXFChartData();
  ~CDXFChartData() override;
  CDXFChartData(const CDXFChartData&) = delete;
  CDXFChartData& operator=(const CDXFChartData&) = delete;

  // Not an archive class: it is never stored.
  const Vyk::Mfc::sClassInfo& GetClassInfo() const override;
  void Serialize(Vyk::Mfc::CArchiveWriter&) const override {}
  void Deserialize(Vyk::Mfc::CArchiveReader&, uint32_t) override {}

  // 1 when the whole drawing was read up to its EOF group; 0 when the file did not open, a group
  // stopped the parser, or the file ended early (GetReadError says where and why). What was
  // read before a stop stays.
  int ReadData(const char* path, DxfProgressCallback progress = nullptr, void* user = nullptr);
  // Empty after a complete read; else "<file>: line <n>: <what>" (line of the group's code).
  const std::string& GetReadError() const { return m_readError; }

  void GetEntityFilter(_FILTER_ENTITY& filter) const { filter = m_filter; }
  void SetEntityFilter(const _FILTER_ENTITY& filter) { m_filter = filter; }
  void GetStatistics(_DXF_STATISTICS& statistics) const { statistics = m_statistics; }
  void GetLayerInfo(std::vector<tagLAYER_DATA>& layers) const;
  void SetLayerInfo(const std::vector<tagLAYER_DATA>& layers);

  // The pause before a read starts (250 ms; tests set 0).
  void SetStartDelay(int milliseconds) { m_startDelayMs = milliseconds; }
  unsigned triangleLinePrecision = 3;

  // Turns the stored entities into chart elements of the container (lines, polylines and
  // light-weight polylines as segments, arcs, circles, points, texts; top-level INSERTs
  // expanded), following the entity filter and the layer switches. Adds, never removes; always
  // true.
  bool Export(ChartPlots& chart, DxfProgressCallback progress = nullptr, void* user = nullptr);

  // Builds the triangle mesh: 3DFACEs and polyface meshes give triangles, LINEs and plain
  // POLYLINEs give edges (ends matched after rounding to triangleLinePrecision decimals, at most
  // 9), and every three vertices joined pairwise by edges give a triangle. Always true.
  bool ExportTriangles(DxfProgressCallback progress = nullptr, void* user = nullptr);
  void SetTriangleLinePrecision(unsigned decimals) { triangleLinePrecision = decimals; }
  const TriangleMesh& GetTriangleMesh() const { return m_mesh; }

  // Look-ups for the conversions.
  CGType GetSysVar(const char* name, int code) const;
  bool GetEntityVarDataLoc(const CEntityData& entity, const char* subclass, int& first, int& count) const;
  CGType GetEntityVal(const CEntityData& entity, const char* subclass, int code) const;
  CGType GetValFromVarDataArray(const int& first, const int& count, int code) const;
  int FindBlockIndex(const CGType& name) const;
  const _DXF_STYLE_DATA* FindStyle(const CGType& name) const;

  const std::vector<CEntityData>& Entities() const { return m_entities; }
  const std::vector<DxfPair>& Groups() const { return m_groups; }
  const std::vector<sDxfBlock>& Blocks() const { return m_blocks; }
  const std::vector<sDxfTable>& Tables() const { return m_tables; }
  const std::vector<sDxfLayer>& Layers() const { return m_layers; }
  const std::vector<_DXF_STYLE_DATA>& Styles() const { return m_styles; }
  const std::vector<DxfPair>& HeaderGroups() const { return m_header; }

  struct sUcsShift {
    double x = 0, y = 0, z = 0, scale = 1.0;
  } ucsShift;

 private:
  enum State { Stopped = 0, AfterEof = 1, Between = 2, AfterSection = 3, InHeader = 4, InClasses = 5, InTables = 6,
               InBlocks = 7, InEntities = 8, InObjects = 9, InUnknownSection = 10 };

  void InitReadData();
  void CleanUp();
  void CollectLine(std::string_view line);
  bool ProcessDXFGroup(const CDXFGroup& group);
  void ProcessHeaderData(const CDXFGroup& group);
  void ProcessTableData(const CDXFGroup& group);
  void ProcessBlockData(const CDXFGroup& group);
  bool ProcessEntitieData(const CDXFGroup& group, int block);
  void BuildLayersAndStyles();
  void Stop(const std::string& what);

  std::string m_codeLine;
  CDXFGroup m_group;  // the group being taken, reused from one pair of lines to the next
  int m_pairCounter = 0;
  uint64_t m_lineNumber = 0;
  uint64_t m_codeLineNumber = 0;
  int m_state = Between;
  _FILTER_ENTITY m_filter;
  std::string m_currentVariable;
  std::vector<DxfPair> m_header;
  std::unordered_map<std::string, int32_t> m_headerMap;
  std::vector<sDxfTable> m_tables;
  int m_tableState = 0;
  CDXFGroup m_entryStart;
  std::vector<sDxfBlock> m_blocks;
  int m_blockState = 0;
  std::vector<CEntityData> m_entities;
  std::vector<DxfPair> m_groups;
  _DXF_STATISTICS m_statistics;
  std::vector<sDxfLayer> m_layers;
  std::unordered_map<uint64_t, int32_t> m_layerByName;  // word of a name -> its first layer
  std::vector<_DXF_STYLE_DATA> m_styles;
  int m_startDelayMs = 250;
  std::string m_path;
  std::string m_readError;
  TriangleMesh m_mesh;
};
