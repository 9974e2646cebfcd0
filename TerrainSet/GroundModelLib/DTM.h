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

#include "CompressedHeader.h"
#include "GeoPoints.h"
#include "GridStorage.h"
#include "GroundModelApi.h"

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

class GROUNDMODEL_API CDTM : public CDMatrix<unsigned short, ExtraGridInfo> {
 public:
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

  virtual void Add(const Gridpt& from, const Gridpt& to, bool* ok, CGPM::UPDATEMODE mode);
  virtual void Add(const Gridpt& point, bool* ok, CGPM::UPDATEMODE mode);
  virtual void Update(const double& x, const double& y, const double& depth, bool* ok, CGPM::UPDATEMODE mode);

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

  void xy2EN(const double& x, const double& y, Gridpt& out) const;
  int xy2ENH(const double& x, const double& y, Gridpt& out) const;
  void EN2xy(const double& E, const double& N, double& x, double& y) const;
  void EN2xy(const Gridpt& p, double& x, double& y) const { EN2xy(p.x, p.y, x, y); }
  void EN2xy(const Gridpt& p, unsigned long& x, unsigned long& y) const;
  bool GetDepthLocal(const unsigned long& x, const unsigned long& y, double& depth) const;

 protected:
  void Create(const char* file, const Gridpt& origin, unsigned long columns, unsigned long rows, double cellSizeX,
              double cellSizeY, double rotation, int compressed);
  void InitMembers();
  void TakePlacementFromHeader();
  void MatrixCellChanged(unsigned long x, unsigned long y, unsigned short oldCode, unsigned short newCode,
                         int changed, CGPM::UPDATEMODE mode);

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
  // The grid's own geodesy as a compressed file stores it (kept as its stored blocks).
  int m_placementMode = 0;
  std::array<uint8_t, 96> m_internalProjection{};
  std::array<uint8_t, 104> m_internalDatum{};
  double m_internalUnit = 1.0;
};
