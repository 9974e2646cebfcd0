/*
 * Finds the ping records that may have footprints in a rectangle, by means of a quad tree whose
 * leaves hold system, transducer and record offset. Add feeds in the footprints of a ping; the
 * root collects them until it has enough items to choose its bounds, and from then on the tree
 * grows upwards, putting new roots above the old one. Finalize prunes the tree and closes it to
 * Add, and a loaded tree is closed in the same way. Clear returns to the empty, open state.
 */
#include "SpatialIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "LittleEndian.h"
#include "Logging.h"
#include "Ping.h"
#include "RecordFields.h"

namespace Vyk::KVD2 {

namespace {

const char* const kTag = "KVD SPATIAL INDEX";
constexpr int kLogError = 2;
// Two 32-bit IDs and a 32-bit record offset.
constexpr std::size_t kItemSize = 12;
// Smallest stored node: count, four bounds, four presence bytes.
constexpr std::size_t kMinNodeSize = 4 + 32 + 4;

// The growth directions in the order they are tried.
enum Direction { kNorthEast, kNorthWest, kSouthEast, kSouthWest };

}  // namespace

// ---- nodes ----

sQTBounds QTNode::QuarterBounds(int quarter) const {
  // For bounds from 0, 0 to 100, 60 the centre is 50, 30: the south-west quarter runs from 0, 0 to
  // 50, 30 and the north-east one from 50, 30 to 100, 60.
  const double cx = (m_bounds.minX + m_bounds.maxX) * 0.5;
  const double cy = (m_bounds.minY + m_bounds.maxY) * 0.5;
  switch (quarter) {
    case kSW: return {m_bounds.minX, m_bounds.minY, cx, cy};
    case kSE: return {cx, m_bounds.minY, m_bounds.maxX, cy};
    case kNW: return {m_bounds.minX, cy, cx, m_bounds.maxY};
    default: return {cx, cy, m_bounds.maxX, m_bounds.maxY};
  }
}

// Goes down exactly depth levels, creating just the children on the way to the point, and stores
// the item in the node reached. Depth 0 stores it in this node. Returns null when no quarter
// contains the point.
QTNode* QTNode::InsertAtDepth(double x, double y, const sIndexItem& item, uint32_t depth) {
  QTNode* node = this;
  for (; depth > 0; --depth) {
    QTNode* next = nullptr;
    // The first quarter that contains the point is taken, which settles where a point on a shared
    // edge goes.
    for (int q = kSW; q <= kNE && !next; ++q) {
      std::unique_ptr<QTNode>& child = node->m_children[q];
      if (child) {
        if (child->m_bounds.Contains(x, y)) next = child.get();
      } else {
        const sQTBounds quarter = node->QuarterBounds(q);
        if (quarter.Contains(x, y)) {
          child = std::make_unique<QTNode>(quarter);
          next = child.get();
        }
      }
    }
    if (!next) {
      LogMessage(kLogError, "No quad tree node found for footprint");
      return nullptr;
    }
    node = next;
  }
  // The items form a set, so many footprints of one ping in the same leaf leave a single entry.
  node->m_items.insert(item);
  return node;
}

bool QTNode::IsLeaf() const {
  return std::none_of(m_children.begin(), m_children.end(), [](const auto& c) { return c != nullptr; });
}

// Works from the bottom up, so a node that loses its last child becomes a leaf that its parent can
// drop in turn. If just the south-west quarter of 0, 0 to 100, 100 holds items, the node shrinks
// to 0, 0 to 50, 50.
void QTNode::Prune() {
  bool any = false;
  sQTBounds box;
  for (auto& child : m_children) {
    if (!child) continue;
    child->Prune();
    if (child->IsLeaf() && child->m_items.empty()) {
      child.reset();
      continue;
    }
    const sQTBounds& b = child->m_bounds;
    if (!any) {
      box = b;
      any = true;
    } else {
      box.minX = std::min(box.minX, b.minX);
      box.minY = std::min(box.minY, b.minY);
      box.maxX = std::max(box.maxX, b.maxX);
      box.maxY = std::max(box.maxY, b.maxY);
    }
  }
  // A node without children keeps its own bounds.
  if (any) m_bounds = box;
}

void QTNode::Query(const sQTBounds& rect, IndexItemSet& out) const {
  // The comparisons are strict, so a rectangle that only touches an edge does not match.
  if (!(m_bounds.minX < rect.maxX && rect.minX < m_bounds.maxX && m_bounds.minY < rect.maxY &&
        rect.minY < m_bounds.maxY))
    return;
  if (IsLeaf()) {
    // The whole leaf is taken without testing footprints, as positions are not stored. The result
    // may include pings that lie in the leaf but outside the rectangle.
    out.insert(m_items.begin(), m_items.end());
    return;
  }
  for (const auto& child : m_children)
    if (child) child->Query(rect, out);
}

void QTNode::GetLeafBounds(std::vector<sQTBounds>& out) const {
  if (IsLeaf()) {
    out.push_back(m_bounds);
    return;
  }
  for (const auto& child : m_children)
    if (child) child->GetLeafBounds(out);
}

// A child is written straight after its presence byte, before the byte of the next child. A leaf
// with two items takes 4 + 24 + 32 + 4 = 64 bytes. Load must read in the same order.
void QTNode::Save(IArchive& archive) const {
  archive.WriteUInt32(static_cast<uint32_t>(m_items.size()));
  uint8_t bytes[kItemSize];
  for (const sIndexItem& item : m_items) {
    LE::Put<int32_t>(bytes, item.systemID);
    LE::Put<int32_t>(bytes + 4, item.transducerID);
    LE::Put<uint32_t>(bytes + 8, item.offset);
    archive.WriteBytes(bytes, kItemSize);
  }
  archive.WriteDouble(m_bounds.minX);
  archive.WriteDouble(m_bounds.minY);
  archive.WriteDouble(m_bounds.maxX);
  archive.WriteDouble(m_bounds.maxY);
  for (const auto& child : m_children) {
    archive.WriteUInt8(child ? 1 : 0);
    if (child) child->Save(archive);
  }
}

void QTNode::Load(IArchive& archive, uint32_t levelsLeft) {
  m_items.clear();
  for (auto& child : m_children) child.reset();
  uint32_t count = 0;
  archive.ReadUInt32(count);
  // The stored count is checked against the item size before the loop runs on it.
  CheckCount(archive, count, kItemSize, 7, kTag);
  uint8_t bytes[kItemSize];
  for (uint32_t i = 0; i < count; ++i) {
    archive.ReadBytes(bytes, kItemSize);
    m_items.insert({LE::Get<int32_t>(bytes), LE::Get<int32_t>(bytes + 4), LE::Get<uint32_t>(bytes + 8)});
  }
  archive.ReadDouble(m_bounds.minX);
  archive.ReadDouble(m_bounds.minY);
  archive.ReadDouble(m_bounds.maxX);
  archive.ReadDouble(m_bounds.maxY);
  for (auto& child : m_children) {
    uint8_t present = 0;
    archive.ReadUInt8(present);
    if (!present) continue;
    // A tree nests no deeper than its depth: deeper nesting is corrupt.
    if (levelsLeft == 0) archive.Error(7, kTag);
    // The check uses the smallest size a node can have, 4 + 32 + 4 = 40 bytes, before a node is
    // created for it.
    CheckCount(archive, 1, kMinNodeSize, 7, kTag);
    child = std::make_unique<QTNode>();
    child->Load(archive, levelsLeft - 1);
  }
}

// ---- tree ----

QuadTree::QuadTree(int32_t capacity) : m_root(std::make_unique<QTNode>()), m_capacity(capacity) {}

// Returns the box of the points if it is reasonably shaped, otherwise a square from its lower left
// corner. A box of 40 by 30 is kept; one of 100 by 10 has ratio 10 and becomes 100 by 100; a
// single point becomes 25 by 25.
sQTBounds QuadTree::InitialBounds(const std::vector<std::array<double, 2>>& points) {
  if (points.empty()) return {};
  sQTBounds box{points[0][0], points[0][1], points[0][0], points[0][1]};
  for (const auto& p : points) {
    box.minX = std::min(box.minX, p[0]);
    box.minY = std::min(box.minY, p[1]);
    box.maxX = std::max(box.maxX, p[0]);
    box.maxY = std::max(box.maxY, p[1]);
  }
  const double dx = box.maxX - box.minX;
  const double dy = box.maxY - box.minY;
  const double span = std::max(dx, dy);
  // A zero height gives infinity, or not-a-number when the width is zero too. The test below sends
  // both cases to the square.
  const double ratio = dx / dy;
  if (!(ratio > 5.0) && !(ratio < 0.2) && !std::isnan(ratio) && span >= 25.0) return box;
  const double side = std::max(span, 25.0);
  return {box.minX, box.minY, box.minX + side, box.minY + side};
}

// Footprints share one item, because the index leads to the record and not to the single
// footprint. The result is the footprint count of the ping, whether or not a point could be
// placed.
int32_t QuadTree::Add(int32_t systemID, int32_t transducerID, uint32_t recordOffset, const CPing& ping) {
  if (m_finalized) throw exQuadTreeFinalized();
  const sIndexItem item{systemID, transducerID, recordOffset};
  for (std::size_t i = 0; i < ping.GetFootprintCount(); ++i) {
    const sMetres p = ping.GetFootprintPosition(i);
    Insert(p.x, p.y, item);
  }
  return static_cast<int32_t>(ping.GetFootprintCount());
}

void QuadTree::Insert(double x, double y, const sIndexItem& item) {
  if (!m_root->HasBounds()) {
    m_root->Items().insert(item);
    m_pending.push_back({x, y});
    // Counts distinct items, not points. With a capacity of 100 and 256 footprints per ping, the
    // bounds are set at the first footprint of the 101st ping, from 25,601 pending points.
    if (static_cast<int64_t>(m_root->Items().size()) > m_capacity) {
      m_root->Bounds() = InitialBounds(m_pending);
      m_pending.clear();
    }
    return;
  }
  if (m_lastLeaf && m_lastLeaf->Bounds().Contains(x, y)) m_lastLeaf->Items().insert(item);
  int steps = 0;
  // Grows towards the point. With bounds 0, 0 to 50, 50 and the point 120, 20, the first step goes
  // south-east to 0, -50 to 100, 50, the second north-east to 0, -50 to 200, 150, which contains
  // it. The step and depth limits stop the loop for points too far away.
  while (!m_root->Bounds().Contains(x, y)) {
    if (steps++ >= kMaxGrowth || m_depth >= kMaxDepth) {
      LogMessage(kLogError, "Could not add point to quad tree");
      break;
    }
    const sQTBounds& b = m_root->Bounds();
    const double cx = (b.minX + b.maxX) * 0.5;
    const double cy = (b.minY + b.maxY) * 0.5;
    if (x >= cx && y >= cy) Grow(kNorthEast);
    else if (x <= cx && y >= cy) Grow(kNorthWest);
    else if (x >= cx && y <= cy) Grow(kSouthEast);
    else if (x <= cx && y <= cy) Grow(kSouthWest);
    else {
      // Not a number: no direction applies.
      LogMessage(kLogError, "Could not add point to quad tree");
      break;
    }
  }
  m_lastLeaf = m_root->InsertAtDepth(x, y, item, m_depth);
}

// Doubles width and height so that the old bounds are exactly one quarter of the new root, as
// QuarterBounds computes it. Leaves therefore keep the size of the initial bounds.
void QuadTree::Grow(int direction) {
  const sQTBounds old = m_root->Bounds();
  const double w = old.maxX - old.minX;
  const double h = old.maxY - old.minY;
  sQTBounds grown;
  int quarter = QTNode::kSW;
  switch (direction) {
    case kNorthEast: grown = {old.minX, old.minY, old.maxX + w, old.maxY + h}; quarter = QTNode::kSW; break;
    case kNorthWest: grown = {old.minX - w, old.minY, old.maxX, old.maxY + h}; quarter = QTNode::kSE; break;
    case kSouthEast: grown = {old.minX, old.minY - h, old.maxX + w, old.maxY}; quarter = QTNode::kNW; break;
    default: grown = {old.minX - w, old.minY - h, old.maxX, old.maxY}; quarter = QTNode::kNE; break;
  }
  auto root = std::make_unique<QTNode>(grown);
  // Ownership moves but the node stays at its address, so m_lastLeaf still points to a live leaf.
  root->Child(quarter) = std::move(m_root);
  m_root = std::move(root);
  // The old nodes now lie one level lower, and InsertAtDepth must go one level further to reach
  // the leaves.
  ++m_depth;
}

void QuadTree::Finalize() {
  if (m_root->HasBounds()) {
    m_root->Prune();
  } else if (!m_pending.empty()) {
    // The capacity was never exceeded, so the root gets its bounds now and remains the single
    // leaf.
    m_root->Bounds() = InitialBounds(m_pending);
    m_pending.clear();
  }
  // Pruned bounds no longer match the quarters of their parents, so no points may be added after
  // this.
  m_finalized = true;
}

void QuadTree::Clear() {
  m_root = std::make_unique<QTNode>();
  m_depth = 0;
  m_pending.clear();
  // It pointed into the tree that has just been replaced.
  m_lastLeaf = nullptr;
  m_finalized = false;
}

void QuadTree::Save(IArchive& archive, int32_t form) const {
  archive.WriteInt32(form);
  archive.WriteUInt32(m_depth);
  m_root->Save(archive);
}

void QuadTree::Load(IArchive& archive) {
  Clear();
  int32_t leading = 0;
  // Read to move past the form that Save writes first; the value is not used.
  archive.ReadInt32(leading);
  uint32_t depth = 0;
  archive.ReadUInt32(depth);
  // The depth also limits the recursion of the node loading, so it is checked before that starts.
  if (depth > kMaxDepth) archive.Error(7, kTag);
  // Loaded into a separate root, so an error thrown on the way leaves this tree empty and not half
  // filled.
  auto root = std::make_unique<QTNode>();
  root->Load(archive, depth);
  m_root = std::move(root);
  m_depth = depth;
  m_finalized = true;
}

// A ping found in several leaves appears once in the result.
IndexItemSet QuadTree::Query(const sQTBounds& rect) const {
  IndexItemSet out;
  m_root->Query(rect, out);
  return out;
}

}  // namespace Vyk::KVD2
