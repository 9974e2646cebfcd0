#pragma once
// CDTM: the terrain grid model. A rectangular, optionally rotated grid of cells, each holding one
// depth coded into 16 bits (CGridPointManager), kept in the blocked grid storage (a mapped plain
// grid file, or a heap buffer for compressed files and scratch grids). Heights are positive up; the
// grid stores depth = -H.

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CompressedHeader.h"
#include "GeoPoints.h"
#include "Geodesy.h"
#include "GridStorage.h"
#include "GroundModelApi.h"
#include "MatrixBitmap.h"

class CDepthPaletteBase;

namespace CGPM {
enum UPDATEMODE : int { UPD_OVERWRITE = 0, UPD_MINIMUM = 1, UPD_MAXIMUM = 2, UPD_AVERAGE = 3 };
}

template <class T>
class CGridPointManager;

// The depth coder: code v != 0 stands for min + v * interval; 0 is an empty cell.
template <>
class GROUNDMODEL_API CGridPointManager<unsigned short> {
 public:
  CGridPointManager() = default;
  // Codes depth into cell under mode; true when the cell now holds another value (or an empty cell
  // was written). A depth outside [min, max], one whose code is 0 or above 65,535, or a coding
  // without a usable interval leaves the cell alone and clears *ok.
  bool SetDepth(const double& depth, bool, unsigned short& cell, bool* ok, CGPM::UPDATEMODE mode) const;
  double GetDepth(unsigned short& cell) const { return cell * m_interval + m_min; }
  bool IsSet(unsigned short& cell) const { return cell != 0; }
  void SetMinMaxDepth(double min, double max, double interval);
  void GetMinMaxDepth(double& min, double& max, double& interval) const {
    min = m_min;
    max = m_max;
    interval = m_interval;
  }

 private:
  bool m_fillEmpty = true;
  double m_min = -256.0;
  double m_max = 256.0;
  double m_interval = 512.0 / 65536.0;
};

// printf-style formatting (locale-independent), then trailing zeros after a decimal point and a
// trailing point removed: 2.500 -> "2.5", 3.000 -> "3", -0.000 -> "-0".
GROUNDMODEL_API void FormatNumberTrimmed(std::string& out, const char* format, double value);

// Reports a written cell; a non-zero result marks its virtual cell as reported.
using MatrixCellChangedCB = int (*)(const Gridpt& cell, unsigned short oldCode, unsigned short newCode, int changed,
                                    CGPM::UPDATEMODE mode, void* userData);

class CDTMQuadTree;
class IVertexExporter;
class CSharedFile;
class CTriangleQuadTree;

// How a grid's own coordinates relate to the world.
enum DTM_PLACEMENT_MODE : int {
  DTM_PLACEMENT_UNKNOWN = 0,
  DTM_PLACEMENT_WGS84_LATLON = 1,
  DTM_PLACEMENT_LOCAL_GRID = 2,
  DTM_PLACEMENT_LOCAL_LATLON = 3
};

class GROUNDMODEL_API CDTM : public CDMatrix<unsigned short, ExtraGridInfo> {
 public:
  // The neighbour each cell is compared with for hill shading (the grid's own axes).
  enum _LIGHTING : int {
    LIGHTING_NONE = 0,
    LIGHTING_NORTH = 1,
    LIGHTING_SOUTH = 2,
    LIGHTING_EAST = 3,
    LIGHTING_WEST = 4
  };
  enum _INTERPOLATION_MODE : int {
    INTERPOLATION_FIRST_SET = 0,
    INTERPOLATION_BILINEAR = 1,
    INTERPOLATION_DEEPEST = 2,
    INTERPOLATION_NONE = 3
  };

  CDTM();
  explicit CDTM(const char* file);
  CDTM(const char* file, const Gridpt& origin, unsigned long columns, unsigned long rows, double cellSizeX,
       double cellSizeY, double rotation, int compressed);
  CDTM(const char* file, const Gridpt& origin, double width, double height, double cellSizeX, double cellSizeY,
       double rotation);
  CDTM(unsigned char* buffer, int headerSize, _CREATE_FLAGS flags);
  CDTM(const CDTM&) = delete;
  CDTM& operator=(const CDTM&) = delete;
  virtual ~CDTM();

  // Compressed grid files.
  int CheckForFileCompression(const char* file) override;
  int64_t SaveCompressed(const char* file, int level) override;
  unsigned char* ReadCompressed(const char* file) override;
  // Opens file and reads its header; the open descriptor (positioned at byte 4,000) or -1.
  virtual int ReadCompressedHeader(const char* file, CCompressedHeader* header);
  void SetCompressionLevel(int level) { m_level = level; }

  // The polygon fill: 1 point is the point Add, 2 the two-point Add, 3 or more fill the cells
  // whose centres lie inside with the plane through the first three corners.
  virtual void Add(const Gridpt* const points, int count, bool* ok, CGPM::UPDATEMODE mode, int showProgress);
  virtual void Add(const Gridpt& from, const Gridpt& to, bool* ok, CGPM::UPDATEMODE mode);
  virtual void Add(const Gridpt& point, bool* ok, CGPM::UPDATEMODE mode);
  virtual void Update(const double& x, const double& y, const double& depth, bool* ok, CGPM::UPDATEMODE mode);
  // Recomputes one block of a derived grid; a plain grid has nothing to recompute.
  virtual void UpdateByCell(int blockX, int blockY);
  // Depths along the line from -> to: two new arrays (the caller frees them with delete[]) of
  // world distances from `from` and depths; count 0 and null arrays when the line misses.
  virtual void GetCrossSection(const Gridpt& from, const Gridpt& to, double** const distances,
                               double** const depths, int* count, _INTERPOLATION_MODE mode) const;

  // ---- queries ----
  bool GetDepthLocalInterpolated(const double& x, const double& y, double& depth, _INTERPOLATION_MODE mode) const;
  bool GetDepth(const Gridpt& p, double& depth, _INTERPOLATION_MODE mode) const;
  bool IsInside(const Gridpt& p) const;
  bool HasSameSizes(const CDTM& other) const;
  void GetCorners(Gridpt corners[4]) const;
  void GetCorners(int blockX, int blockY, Gridpt corners[4]) const;

  // ---- copies ----
  // A new in-memory grid of the same geometry and coding holding every set cell, written
  // compressed to file when deleted (null file: a scratch grid); null on any failure.
  CDTM* CopyInMemory(const char* file);
  // compressed != 0: SaveCompressed(file, level), its size; else a new plain grid file with the
  // same cells, written through a temporary file and renamed over file: 1. Throws
  // CMatrixException when the new grid cannot be made.
  int64_t Copy(const char* file, int compressed, int level);

  // ---- geodesy ----
  void SetInternalDatumProjection(DTM_PLACEMENT_MODE mode, DatumSurface& datum, ProjectionX& projection, double unit);
  void SetExternalDatumProjection(DatumSurface& datum, ProjectionX& projection, double unit);
  // 1 when the grid's own geodesy fits the project's, asking the user where allowed.
  int VerifyExternalGeodesy(int silent);
  int VerifyExternalGeodesy(const char* file, int silent);
  DTM_PLACEMENT_MODE GetPlacementMode() const { return DTM_PLACEMENT_MODE(m_placementMode); }
  const DatumSurface& GetInternalDatum() const { return m_internalDatumRecord; }
  const ProjectionX& GetInternalProjection() const { return m_internalProjectionRecord; }
  double GetInternalUnit() const { return m_internalUnit; }
  int HasExternalGeodesy() const { return m_externalSet; }
  // Text of a placement mode, as reports and messages show it.
  static std::string PlacementModeText(int mode);

  // ---- exports ----
  // One line "E N depth" per set cell; false when the file cannot be written (the failure is
  // shown through the user interface naming the file). A cancel leaves no file.
  bool Export(const char* file, bool negate, bool centres);
  int Export(double centreE, double centreN, double innerRadius, double outerRadius, double startBearing,
             double sweep, double unused, double density, CSharedFile* out, bool negate, bool centres);
  int Export(Gridpt* const points, double maxPoints, double density, CSharedFile* out, bool negate, bool unused,
             bool arc);
  bool ExportTriangles(const char* file, bool negate, bool centres);
  void ExportTriangles(CTriangleQuadTree* tree, bool negate, bool centres);
  void GetStats(double& minDepth, double& maxDepth, double& meanDepth, double& percentUsed) const;
  // The report's token and value pairs, in the order the report shows them.
  std::vector<std::pair<std::string, std::string>> GetReportTokens();
  // Shows the statistics report (the library's "MatrixReport.html", or the page at `address`
  // when given) modally.
  void ShowStatistics(const char* address = nullptr);

  // ---- adaptive mesh ----
  void FillQuadTree(CDTMQuadTree& tree);
  void RefineNode(CDTMQuadTree& tree, float x, float y, int size);
  void ExportNode(CDTMQuadTree& tree, IVertexExporter* exporter, float x, float y, int size, int heightFactor);

  void GetSizes(Gridpt& origin, unsigned long& columns, unsigned long& rows, double& cellSizeX, double& cellSizeY,
                double& rotation) const;
  Gridpt GetOrigin() const { return m_origin; }
  void SetMinMaxDepth(double minDepth, double maxDepth, double interval, int flush);
  const CGridPointManager<unsigned short>& Coder() const { return m_coder; }
  static int GetHeaderSize() { return 96; }
  std::string& GetFile() { return m_file; }
  int IsUpdated() const { return m_updated ? 1 : 0; }
  bool SetNewUpdateTime(const bool& updated) {
    const bool old = m_updated;
    m_updated = updated;
    return old;
  }
  int FlushViewOfFile() { return Flush(); }
  int GetCellNext(int& blockX, int& blockY, int& width, int& height, unsigned short*& cells, int*& modified);
  void SetVirtualCellSizeX(int n) { m_virtualX = n > 0 ? n : 1; }
  void SetVirtualCellSizeY(int n) { m_virtualY = n > 0 ? n : 1; }
  MatrixCellChangedCB GetMatrixCellChangedCB() const { return m_cellChangedCB; }
  void SetMatrixCellChangedCB(MatrixCellChangedCB callback, void* userData);
  // Reports cell (x, y) to the changed-cell notification, as Update does.
  void ReportCellChanged(unsigned long x, unsigned long y, unsigned short oldCode, unsigned short newCode, int changed,
                         CGPM::UPDATEMODE mode) {
    MatrixCellChanged(x, y, oldCode, newCode, changed, mode);
  }

  // ---- drawing (DTMDraw.cpp) ----
  // Views: dc in 0.01-mm logical units with y up, the view rotation in degrees, the map scale
  // denominator and the world point at the logical origin.
  // The palette is not owned; setting it marks the image for a rebuild.
  void SetPalette(CDepthPaletteBase* palette);
  CDepthPaletteBase* GetPalette() const { return m_palette; }
  bool SetMask(bool mask);
  bool GetMask() const { return m_mask; }
  void SetNoColor(unsigned long colour) { m_noColor = Vyk::Canvas::COLORREF(colour); }
  unsigned long GetNoColor() const { return m_noColor; }
  void SetRenderer(MATRIX_BITMAP_TYPE kind);
  MATRIX_BITMAP_TYPE GetRenderer() const { return m_rendererKind; }
  void SetLighting(_LIGHTING lighting);
  _LIGHTING GetLighting() const { return m_lighting; }
  void RebuildBitmap();
  bool BitmapOK(bool progress);
  bool SetTideCorrection(bool on);
  bool GetTideCorrection() const { return m_tideCorrection; }
  double SetTideValue(double value);
  double GetTideValue() const { return m_tideValue; }
  void Draw(Vyk::Canvas::CDrawContext* dc, double rotation, long scale, const Gridpt& origin, bool progress);
  void DrawPolygon(Vyk::Canvas::CDrawContext* dc, double rotation, long scale, const Gridpt& origin, bool progress);
  void DrawBathimetric(Vyk::Canvas::CDrawContext* dc, double rotation, long scale, const Gridpt& origin,
                       bool coloured, bool progress);
  void DrawOutline(Vyk::Canvas::CDrawContext* dc, double rotation, long scale, const Gridpt& origin);
  bool IsOnScreen(Vyk::Canvas::CDrawContext* dc, double rotation, long scale, const Gridpt& origin);
  // The inclusive range of columns x0..x1 and rows y0..y1 whose cells meet dc's clip box.
  bool GetVisibleRect(Vyk::Canvas::CDrawContext* dc, unsigned long& x0, unsigned long& x1, unsigned long& y0,
                      unsigned long& y1, double angle, int scale, const Gridpt& origin) const;
  // Logical position (0.01 mm) to world E, N.
  void HI2EN(const Vyk::Canvas::POINT& screen, Gridpt& world, double angle, int scale, const Gridpt& origin) const;
  // Logical position of grid point (x, y) for the view (cell corners for whole numbers).
  Vyk::Canvas::POINT ScreenPosition(double x, double y, double rotation, long scale, const Gridpt& origin) const;
  // The image (null until built) and the colour table, for exports and checks.
  CMatrixBitmap* GetMatrixBitmap() const { return m_bitmap.get(); }
  const std::vector<Vyk::Canvas::COLORREF>& GetColorTable() const { return m_colorTable; }
  unsigned short GetLowLimitCode() const { return m_lowLimit; }
  unsigned short GetHighLimitCode() const { return m_highLimit; }
  unsigned long GetColorWithDepth(unsigned short code, bool* transparent) const;

  void xy2EN(const double& x, const double& y, Gridpt& out) const;
  int xy2ENH(const double& x, const double& y, Gridpt& out) const;
  void EN2xy(const double& E, const double& N, double& x, double& y) const;
  void EN2xy(const Gridpt& p, double& x, double& y) const { EN2xy(p.x, p.y, x, y); }
  void EN2xy(const Gridpt& p, unsigned long& x, unsigned long& y) const;
  bool GetDepthLocal(const unsigned long& x, const unsigned long& y, double& depth) const;

 protected:
  bool ClipLine(const Gridpt& from, const Gridpt& to, double& x1, double& y1, double& x2, double& y2) const;
  void GetInternalCrossSection(double x1, double y1, double x2, double y2, double** const distances,
                               double** const depths, int* count, _INTERPOLATION_MODE mode) const;
  // Codes depth into cell (column, row) as Update does, for a position known to be inside.
  void UpdateCell(uint32_t column, uint32_t row, double depth, bool* ok, CGPM::UPDATEMODE mode);
  // Shows a failed write through the user interface, naming the file.
  static void ReportWriteFailure(const std::string& file, const std::string& why);

  void Create(const char* file, const Gridpt& origin, unsigned long columns, unsigned long rows, double cellSizeX,
              double cellSizeY, double rotation, int compressed);
  void InitMembers();
  void TakePlacementFromHeader();
  void MatrixCellChanged(unsigned long x, unsigned long y, unsigned short oldCode, unsigned short newCode,
                         int changed, CGPM::UPDATEMODE mode);
  void ReCreateColorTable(bool locked);
  bool CreateCompatibleBitmap(bool progress);
  void UpdateBitmap(unsigned long x, unsigned long y, unsigned short& code);
  // Writes the pixels of one 64 x 64 block from the cells' codes (no shading).
  void UpdateBitmapBlock(int blockX, int blockY);

  CDepthPaletteBase* m_palette = nullptr;
  _LIGHTING m_lighting = LIGHTING_NONE;
  bool m_tideCorrection = false;
  double m_tideValue = 0;
  bool m_mask = true;
  MATRIX_BITMAP_TYPE m_rendererKind = MATRIX_BITMAP_AGG3;
  bool m_rebuild = true;
  Vyk::Canvas::COLORREF m_noColor = 0xFFFFFF;  // the window colour of the light theme
  std::vector<Vyk::Canvas::COLORREF> m_colorTable = std::vector<Vyk::Canvas::COLORREF>(65536, 0);
  unsigned short m_lowLimit = 0;
  unsigned short m_highLimit = 0;
  std::unique_ptr<CMatrixBitmap> m_bitmap;

  CGridPointManager<unsigned short> m_coder;
  Gridpt m_origin;
  double m_cellSizeX = 0;
  double m_cellSizeY = 0;
  double m_rotation = 0;
  double m_cos = 1;
  double m_sin = 0;
  mutable std::recursive_mutex m_lock;
  MatrixCellChangedCB m_cellChangedCB = nullptr;
  void* m_userData = nullptr;
  int m_virtualX = 1;
  int m_virtualY = 1;
  std::map<double, std::set<double>> m_reported;
  // The grid's own geodesy as a compressed file stores it (kept as its stored blocks, so a
  // file read and written again keeps them byte for byte) and as records.
  int m_acceptGeodesy = 0;
  int m_placementMode = 0;
  std::array<uint8_t, 96> m_internalProjection{};
  std::array<uint8_t, 104> m_internalDatum{};
  double m_internalUnit = 1.0;
  DatumSurface m_internalDatumRecord;
  ProjectionX m_internalProjectionRecord;
  int m_externalSet = 0;
  DatumSurface m_externalDatum;
  ProjectionX m_externalProjection;
  double m_externalUnit = 1.0;
};
