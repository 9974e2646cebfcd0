// A GDI+ region: an area built from rectangles and paths by union, intersection, exclusive-or,
// exclusion and complement; used to fill and as the clip of a CGraphics.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "GdiTypes.h"
#include "GraphicsPath.h"
#include "Matrix.h"

typedef struct _cairo_surface cairo_surface_t;

namespace Vyk::Canvas {

// A pixel belongs to a region when its centre does (edges follow the fill of the rectangle or
// path: left and top in, right and bottom out). Copies share nothing that changes.
class CRegion {
 public:
  CRegion();  // infinite
  explicit CRegion(RectF rect);
  explicit CRegion(const CGraphicsPath& path);

  void MakeInfinite();
  void MakeEmpty();
  void Intersect(const CRegion& other) { Combine(other, CombineModeIntersect); }
  void Union(const CRegion& other) { Combine(other, CombineModeUnion); }
  void Xor(const CRegion& other) { Combine(other, CombineModeXor); }
  void Exclude(const CRegion& other) { Combine(other, CombineModeExclude); }   // this minus other
  void Complement(const CRegion& other) { Combine(other, CombineModeComplement); }  // other minus this
  void Combine(const CRegion& other, CombineMode mode);

  void Transform(const CMatrix& matrix);
  void Translate(float dx, float dy) { Transform(CMatrix(1, 0, 0, 1, dx, dy)); }
  bool IsInfinite() const;
  // The pixels of a region that is one rectangle along the axes (or an intersection of such),
  // right and bottom outside; nothing for other regions.
  std::optional<RECT> PixelBox() const;
  bool IsVisible(float x, float y) const;

  // For the drawing classes: when the region is the common part of paths (a path, or paths
  // intersected with one another, infinite parts left out), appends them and returns true;
  // false for unions, exclusions and the like and for regions with an empty part.
  bool CommonPaths(std::vector<const CGraphicsPath*>& paths) const;

  // For the drawing classes: an A8 mask of width x height pixels, 255 inside the region, with
  // the region's coordinates moved by (dx, dy). The caller destroys it.
  cairo_surface_t* Mask(int width, int height, double dx, double dy) const;

  struct sNode;  // the tree of shapes and operations (Region.cpp)

 private:
  std::shared_ptr<const sNode> m_root;
};

}  // namespace Vyk::Canvas
