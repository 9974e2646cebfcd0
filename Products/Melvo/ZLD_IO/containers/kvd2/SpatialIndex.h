#pragma once
// The quad tree over the horizontal footprint positions of a KVD2 file (stream 1035): its
// leaves list the file offsets of the validated-ping records that have footprints in them.
//
// Stored form:
//   QuadTree  int32 the form argument of Save (0 in a packet; not checked on reading);
//             uint32 depth; the root node
//   node      uint32 item count n; n x 12 bytes (int32 system ID, int32 transducer ID,
//             uint32 record offset) in ascending offset order; double min X, min Y, max X,
//             max Y; per child SW, SE, NW, NE: uint8 1 and the child's node, or uint8 0
// Reading checks every item count against the bytes left and the nesting against the stored
// depth, so a corrupt body fails with the archive error instead of exhausting memory or stack.

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <set>
#include <vector>

#include "Archive.h"

namespace Vyk::KVD2 {

class CPing;

struct sIndexItem {
  int32_t systemID = 0;
  int32_t transducerID = 0;
  uint32_t offset = 0;
  bool operator==(const sIndexItem&) const = default;
};

struct sIndexItemByOffset {
  bool operator()(const sIndexItem& a, const sIndexItem& b) const { return a.offset < b.offset; }
};
// One item per record offset, ordered by offset.
using IndexItemSet = std::set<sIndexItem, sIndexItemByOffset>;

// Minimum corner first; X east, Y north.
struct sQTBounds {
  double minX = 0.0;
  double minY = 0.0;
  double maxX = 0.0;
  double maxY = 0.0;
  bool Contains(double x, double y) const { return minX <= x && x <= maxX && minY <= y && y <= maxY; }
  bool Any() const { return minX != 0.0 || minY != 0.0 || maxX != 0.0 || maxY != 0.0; }
  bool operator==(const sQTBounds&) const = default;
};

class exQuadTreeFinalized : public std::exception {
 public:
  const char* what() const noexcept override { return "quad tree is finalized"; }
};

class QTNode {
 public:
  enum Quarter { kSW = 0, kSE = 1, kNW = 2, kNE = 3 };

  QTNode() = default;
  explicit QTNode(const sQTBounds& bounds) : m_bounds(bounds) {}
  virtual ~QTNode() = default;

  // The leaf at `depth` below this node that received the item, or null.
  QTNode* InsertAtDepth(double x, double y, const sIndexItem& item, uint32_t depth);
  void Prune();
  void Query(const sQTBounds& rect, IndexItemSet& out) const;
  void GetLeafBounds(std::vector<sQTBounds>& out) const;
  bool IsLeaf() const;
  bool HasBounds() const { return m_bounds.Any(); }
  void Save(IArchive& archive) const;
  // `levelsLeft` bounds the nesting: a child below it is corrupt.
  void Load(IArchive& archive, uint32_t levelsLeft);

  sQTBounds& Bounds() { return m_bounds; }
  const sQTBounds& Bounds() const { return m_bounds; }
  IndexItemSet& Items() { return m_items; }
  const IndexItemSet& Items() const { return m_items; }
  std::unique_ptr<QTNode>& Child(int quarter) { return m_children[quarter]; }
  const QTNode* Child(int quarter) const { return m_children[quarter].get(); }
  sQTBounds QuarterBounds(int quarter) const;

 private:
  std::array<std::unique_ptr<QTNode>, 4> m_children;
  sQTBounds m_bounds;
  IndexItemSet m_items;
};

class QuadTree : public ISerializable {
 public:
  static constexpr int32_t kDefaultCapacity = 64;
  static constexpr int kMaxGrowth = 1000;
  // The deepest tree kept: growth stops there, and a stored tree claiming more is corrupt (its
  // nesting would otherwise be bounded by the body's size alone).
  static constexpr uint32_t kMaxDepth = 2048;

  explicit QuadTree(int32_t capacity);
  ~QuadTree() override = default;

  // Enters every footprint of the ping at its validated position; returns its footprint count.
  // Throws exQuadTreeFinalized on a finalized tree.
  int32_t Add(int32_t systemID, int32_t transducerID, uint32_t recordOffset, const CPing& ping);
  // Inserts one item at a point (the step Add takes per footprint).
  void Insert(double x, double y, const sIndexItem& item);
  void Finalize();
  void Clear();
  void Save(IArchive& archive, int32_t form) const override;
  void Load(IArchive& archive) override;

  // The items whose leaves overlap the rectangle strictly.
  IndexItemSet Query(const sQTBounds& rect) const;
  const QTNode& Root() const { return *m_root; }
  uint32_t Depth() const { return m_depth; }
  bool IsFinalized() const { return m_finalized; }
  int32_t Capacity() const { return m_capacity; }

  // The initial bounds of a list of points: their bounding rectangle when its sides are within
  // a ratio of 5 and its larger span at least 25, else the square of side max(span, 25) from
  // its minimum corner; all zero for no points.
  static sQTBounds InitialBounds(const std::vector<std::array<double, 2>>& points);

 private:
  void Grow(int direction);

  std::unique_ptr<QTNode> m_root;
  int32_t m_capacity;
  uint32_t m_depth = 0;
  std::vector<std::array<double, 2>> m_pending;
  QTNode* m_lastLeaf = nullptr;
  bool m_finalized = false;
};

class SpatialIndex : public QuadTree {
 public:
  SpatialIndex() : QuadTree(kDefaultCapacity) {}
};

}  // namespace Vyk::KVD2
