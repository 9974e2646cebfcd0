#pragma once
// TriSpanLib.so: the triangle store of the terrain set. Points (`Gridpt`) in a list, triangles
// as index triples into it, a quad tree over the triangles for area queries, and the triangle
// file (".dpv", layout in README.md) written and read through the archive layer.
//
// Errors of reading and writing are Vyk::Mfc::CArchiveException (the file's name first, then
// the byte offset and what is wrong) or std::runtime_error naming the file.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "GeoPoints.h"

#define TRISPAN_API __attribute__((visibility("default")))

namespace Vyk::Mfc {
class CArchiveReader;
class CArchiveWriter;
}  // namespace Vyk::Mfc

// A plane box: minimum E, maximum N, maximum E, minimum N, in this order.
class TRISPAN_API CBox {
 public:
  double minE = 0, maxN = 0, maxE = 0, minN = 0;

  CBox() = default;
  CBox(double minE_, double maxN_, double maxE_, double minN_) : minE(minE_), maxN(maxN_), maxE(maxE_), minN(minN_) {}
  // Bounds included.
  bool Contains(double e, double n) const { return e >= minE && e <= maxE && n >= minN && n <= maxN; }
  bool Overlaps(const CBox& o) const { return o.minE <= maxE && o.maxE >= minE && o.minN <= maxN && o.maxN >= minN; }
  bool operator==(const CBox&) const = default;
};

// Three corners.
class TRISPAN_API CTriangle {
 public:
  Gridpt p[3];

  CTriangle() = default;
  CTriangle(const Gridpt& a, const Gridpt& b, const Gridpt& c) : p{a, b, c} {}
  // The plane box around the corners.
  CBox Box() const;
  // True when every coordinate of every corner is finite.
  bool IsFinite() const;
};

// A triangle by the indices of its corners in the point list.
struct sTriangleIndices {
  int32_t a = 0, b = 0, c = 0;
  bool operator==(const sTriangleIndices&) const = default;
};

// The points and triangles of a tree. Callers append points to getPoints() directly and add
// triangles through the tree's insert.
class TRISPAN_API CTriangleStore {
 public:
  std::vector<Gridpt>& getPoints() { return m_points; }
  const std::vector<Gridpt>& getPoints() const { return m_points; }
  const std::vector<sTriangleIndices>& getTriangleIndices() const { return m_triangles; }

  // Room for this many points and triangles (negative counts count as 0). Throws
  // std::bad_alloc when the memory cannot be had.
  void ReserveMemory(int points, int triangles);
  // Number of triangles.
  unsigned size() const { return static_cast<unsigned>(m_triangles.size()); }
  // Non-zero when it filled the corners of triangle `index`; 0 for an index out of range.
  int GetTriangle(int index, CTriangle& triangle) const;
  // Non-zero after a change since the store was made, loaded or saved.
  int is_dirty() const { return m_dirty ? 1 : 0; }
  void set_clean() { m_dirty = false; }

 private:
  friend class CTriangleQuadTree;
  std::vector<Gridpt> m_points;
  std::vector<sTriangleIndices> m_triangles;
  bool m_dirty = false;
};

// Trees are allocated and freed through these.
class TRISPAN_API CTriangleQuadAllocater {
 public:
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* p) noexcept;
  static void operator delete(void* p, const std::nothrow_t&) noexcept;
};

// A quad tree over the triangles of its store: a node splits into four when it holds more than
// `perLeaf` triangles and is less than `levels` deep; a triangle stays in the deepest node whose
// box holds it wholly (the root for triangles reaching outside the tree's box).
class TRISPAN_API CTriangleQuadTree : public CTriangleQuadAllocater {
 public:
  static constexpr int kDefaultLevels = 12;
  static constexpr int kDefaultPerLeaf = 40;

  // `levels` 1 to 30 and `perLeaf` at least 1 (other values take the defaults); `flags` is kept
  // and stored, no flag has a meaning yet.
  CTriangleQuadTree(int levels, int perLeaf, CBox box, int flags);
  // An empty tree to be loaded.
  CTriangleQuadTree();
  virtual ~CTriangleQuadTree();
  CTriangleQuadTree(const CTriangleQuadTree&) = delete;
  CTriangleQuadTree& operator=(const CTriangleQuadTree&) = delete;

  // Storing: the whole tree in the triangle file layout. Throws std::runtime_error when a
  // triangle or point cannot be stored (non-finite values).
  virtual void Serialize(Vyk::Mfc::CArchiveWriter& archive) const;
  // Loading: replaces this tree's box, points and triangles by the archive's and rebuilds the
  // quad tree. Throws CArchiveException (archive.Source() names the file) for anything that is
  // not a whole, valid triangle file; the tree is then left empty.
  virtual void Serialize(Vyk::Mfc::CArchiveReader& archive);

  // Adds the triangle with these corners (appended to the point list). False, nothing added,
  // for a non-finite corner.
  virtual bool insert(CTriangle& triangle);
  // Adds the triangle of three points of the list. False, nothing added, for an index outside
  // the point list or a point with a non-finite coordinate.
  bool insert(int a, int b, int c);

  CTriangleStore& store() { return m_store; }
  const CTriangleStore& store() const { return m_store; }
  const CBox& box() const { return m_box; }
  int levels() const { return m_levels; }
  int perLeaf() const { return m_perLeaf; }
  int flags() const { return m_flags; }

  // Indices of the triangles whose plane boxes overlap `area` (bounds included), ascending.
  std::vector<int> Query(const CBox& area) const;
  // Depth of the deepest node (0: the root only), for tests.
  int Depth() const;

  // Whole files: Save writes through a temporary file renamed over `path`; Load reads `path`
  // into this tree. Both throw (CArchiveException or std::runtime_error) naming the file.
  void Save(const std::string& path) const;
  void Load(const std::string& path);

 private:
  struct sNode;
  void Rebuild();
  void Place(int index);
  void PlaceIn(sNode* node, int index, const CBox& box);
  void Clear();

  CTriangleStore m_store;
  CBox m_box;
  int m_levels = kDefaultLevels;
  int m_perLeaf = kDefaultPerLeaf;
  int m_flags = 0;
  sNode* m_root = nullptr;
};

// The triangles of a triangle file, for the terrain model wizard.
class TRISPAN_API CTriangleRange {
 public:
  CTriangleRange();
  ~CTriangleRange();
  CTriangleRange(const CTriangleRange&) = delete;
  CTriangleRange& operator=(const CTriangleRange&) = delete;

  // Set by the wizard when it creates its page; kept, no meaning of its own.
  bool m_bCreated = false;

  void ClearL();
  // Reads a triangle file (".dpv"). On failure the range is empty, FileLoaded() is false and
  // LastError() names the file and what is wrong; nothing is thrown.
  void ReadAlternateTriangleFileL(const char* path);
  bool FileLoaded() const { return m_loaded; }
  const std::string& LastError() const { return m_error; }
  // Extent of the triangles' corners; all 0 for an empty range.
  void GetMinMaxL(double& minE, double& minN, double& minH, double& maxE, double& maxN, double& maxH) const;
  // Turns every corner into (E * factorE + offsetE, N * factorN + offsetN, H * factorH +
  // offsetH) and drops the triangles that are degenerate afterwards (a repeated corner, corners
  // on one line, or a non-finite value). Returns the number of triangles left.
  int CorrectTrianglesL(double& factorE, double& factorN, double& factorH, double& offsetE, double& offsetN,
                        double& offsetH);
  // Bracket a pass over the triangles.
  void Lock() { m_mutex.lock(); }
  void Unlock() { m_mutex.unlock(); }
  int size() const { return static_cast<int>(m_triangles.size()); }
  // Fills the corners of triangle `index`; nothing for an index out of range.
  void GetTriangle(int index, Gridpt (&corners)[3]) const;

 private:
  std::vector<CTriangle> m_triangles;
  bool m_loaded = false;
  std::string m_error;
  std::recursive_mutex m_mutex;
};
