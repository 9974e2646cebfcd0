#pragma once
// The adaptive triangle mesh of a grid: a quadtree of square blocks of 2^k + 1 cells with one
// roughness byte per block (FillQuadTree), a refinement pass deciding which blocks split
// (RefineNode) and an export pass emitting crack-free triangle fans (ExportNode) to an
// exporter. The continuous level-of-detail scheme for height fields after Röttger et al.

#include <cstdio>

#include "DTM.h"
#include "Matrix.h"

class GROUNDMODEL_API CDTMQuadTree {
 public:
  enum _MODE : int32_t {
    MODE_DETAIL = 0,
    MODE_ROUGHNESS = 1,
    MODE_VIEW_CAPPED = 2,
    MODE_VIEW_CAPPED_NEAR = 3,
    MODE_VIEW = 4,
    MODE_VIEW_NEAR = 5
  };

  CDTMQuadTree() = default;
  CDTMQuadTree(const CDTMQuadTree& other);
  CDTMQuadTree& operator=(const CDTMQuadTree& other);
  virtual ~CDTMQuadTree();

  // A zero-filled byte per cell; a failed allocation leaves the tree empty (0 x 0).
  void Init(int columns, int rows);
  void Clear();
  void SetMode(_MODE m) { mode = m; }
  _MODE GetMode() const { return mode; }
  void SetDetailLevel(float level) { detailLevel = level; }
  float GetDetailLevel() const { return detailLevel; }
  float GetMinResolution() const { return minResolution; }
  unsigned long GetX() const { return matrix.First(); }
  unsigned long GetY() const { return matrix.Second(); }
  // The byte of cell (x, y); 255 outside the matrix.
  int Byte(long x, long y) const;
  void SetByte(long x, long y, int value);

  CMatrix<unsigned char> matrix;
  Gridpt viewpoint;
  _MODE mode = MODE_VIEW_CAPPED_NEAR;
  float minResolution = 2.0f;
  float detailLevel = 10.0f;
};

class GROUNDMODEL_API IVertexExporter {
 public:
  enum _EXPORTMODE : int { EXPORT_NONE = 0, EXPORT_FAN = 1, EXPORT_STRIP = 2 };
  virtual ~IVertexExporter();
  virtual void BeginList(_EXPORTMODE mode) = 0;
  virtual void AddVertex(double x, double y, double z, double u, double v) = 0;
  virtual void EndList() = 0;
};

class GROUNDMODEL_API CTriangleExporterVertex {
 public:
  CTriangleExporterVertex() = default;
  CTriangleExporterVertex(double x_, double y_, double z_, double u_, double v_) : x(x_), y(y_), z(z_), u(u_), v(v_) {}
  double x = 0, y = 0, z = 0, u = 0, v = 0;
};

// Assembles fans and strips into triangles.
class GROUNDMODEL_API CTriangleExporter : public IVertexExporter {
 public:
  CTriangleExporter() = default;
  CTriangleExporter(const CTriangleExporter&) = default;
  CTriangleExporter& operator=(const CTriangleExporter&) = default;
  ~CTriangleExporter() override;
  void BeginList(_EXPORTMODE mode) override;
  void AddVertex(double x, double y, double z, double u, double v) override;
  void EndList() override;
  virtual void ExportTriangle(const CTriangleExporterVertex vertices[3]) = 0;
  int TrianglesExported() const { return m_exported; }

 protected:
  CTriangleExporterVertex m_buffer[2];
  int m_count = 0;
  int m_exported = 0;
  _EXPORTMODE m_mode = EXPORT_NONE;
};

// Writes each triangle as one text line to a file the caller opened.
class GROUNDMODEL_API CTriangleFileExporter : public CTriangleExporter {
 public:
  CTriangleFileExporter(std::FILE* file, int texture) : m_file(file), m_texture(texture) {}
  CTriangleFileExporter(const CTriangleFileExporter&) = default;
  CTriangleFileExporter& operator=(const CTriangleFileExporter&) = default;
  ~CTriangleFileExporter() override;
  void ExportTriangle(const CTriangleExporterVertex vertices[3]) override;
  // The line of one triangle.
  static std::string Line(const CTriangleExporterVertex vertices[3], bool texture);

 private:
  std::FILE* m_file;
  int m_texture;
};

// Draws each triangle's outline on a draw context with its current pen (hollow), through the
// view's rotation, scale and origin.
class GROUNDMODEL_API CTriangleDisplayExporter : public CTriangleExporter {
 public:
  CTriangleDisplayExporter(Vyk::Canvas::CDrawContext* dc, double angle, long scale, const Gridpt& origin)
      : m_dc(dc), m_angle(angle), m_scale(scale), m_origin(origin) {}
  ~CTriangleDisplayExporter() override;
  void ExportTriangle(const CTriangleExporterVertex vertices[3]) override;

 private:
  Vyk::Canvas::CDrawContext* m_dc;
  double m_angle;
  long m_scale;
  Gridpt m_origin;
};
