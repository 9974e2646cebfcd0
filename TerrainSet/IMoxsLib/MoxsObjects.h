#pragma once
// The objects behind IMoxsLib's two interfaces: CMoxsDtm over a CDTM of GroundModelLib and
// CMoxsTriangles over a CTriangleQuadTree of TriSpanLib.

#include <cstdint>
#include <memory>
#include <string>

#include "GeoPoints.h"
#include "IMoxsInterfaces.h"

class CDTM;
class CTriangleQuadTree;

namespace Moxs {
// The depth coding a grid created for heights zMin to zMax uses: code 1 is zMax, the largest
// code zMin; the interval is 0.01 unless 65,534 steps of it do not reach from zMax to zMin, then
// it is widened so that they do. False for a range that is not finite or upside down.
struct sDepthCoding {
  double minDepth = 0, maxDepth = 0, interval = 0;
};
bool DepthCodingFor(double zMin, double zMax, sDepthCoding& coding);
}  // namespace Moxs

class CMoxsDtm : public IMoxsDtm {
 public:
  CMoxsDtm();
  ~CMoxsDtm() override;
  int Create(const char* file, double originE, double originN, double rotation, double cellSizeX, double cellSizeY,
             int columns, int rows, double zMin, double zMax) override;
  int AddPoint(double e, double n, double z) override;
  int Open(const char* file) override;
  int ResetIterator() override;
  int GetNextPoint(double* e, double* n, double* z) override;
  int Release() override;

 private:
  // Writes a created grid's file; false when that failed. Leaves the model in place.
  bool WriteModel() noexcept;
  void TakeSizes();
  void Adopt(std::unique_ptr<CDTM> model, const char* file);

  std::string m_file;
  std::unique_ptr<CDTM> m_model;
  uint64_t m_cell = 0;  // wide enough for every cell of the largest grid
  Gridpt m_origin;
  uint32_t m_columns = 0, m_rows = 0;
  double m_cellSizeX = 0, m_cellSizeY = 0, m_rotation = 0;
};

class CMoxsTriangles : public IMoxsTriangles {
 public:
  CMoxsTriangles();
  ~CMoxsTriangles() override;
  int Create(const char* file, int points, int triangles, double x1, double y1, double z1, double x2, double y2,
             double z2) override;
  int AddPoint(const double* point) override;
  int AddTriangle(const double* corners) override;
  int AddTriangleByIndex(const int* indices) override;
  int Save() override;
  int Open(const char* file) override;
  int ResetIterator() override;
  int GetNextTriangle(double* corners) override;
  int ResetPointIterator() override;
  int GetNextPoint(double* point) override;
  int Release() override;

 private:
  void Replace(CTriangleQuadTree* tree) noexcept;

  std::string m_file;
  CTriangleQuadTree* m_tree = nullptr;
  uint32_t m_triangle = 0, m_point = 0;
};
