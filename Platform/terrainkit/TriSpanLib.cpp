/*
 * Keeps triangles with three-dimensional corners in a flat store of points and index triples, and
 * files their indices in a quadtree so that a box query can skip whole branches. Nodes refer to
 * triangles only by store index, so the tree can be rebuilt from the store, and the nodes are not
 * part of the saved file. Loading checks the whole file before its data replaces the empty tree.
 * The range class at the end loads such a file through a temporary tree, copies the corners out
 * and then scales, shifts and measures its own list. Loading a tree reports failure by exception,
 * which the range turns into a stored error text.
 */
#include "TriSpanLib.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "MfcArchive.h"
#include "ReplaceFile.h"

namespace {

// The triangle file: signature, version, tree parameters, box, points, index triples.
constexpr std::array<uint8_t, 8> kMagic = {'V', 'Y', 'K', 'D', 'P', 'V', 0x0D, 0x0A};
// The reader accepts exactly this number, so a change to the layout needs a new one, and files
// with the old number then stop loading.
constexpr uint16_t kVersion = 1;
// Depth counts from 0 at the root, so 30 levels allow depths 0 to 29. The constructor replaces a
// larger value with the default, while the file reader refuses it.
constexpr int kMaxLevels = 30;

bool Finite(const Gridpt& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

// ---- CTriangle ----------------------------------------------------------------------------

CBox CTriangle::Box() const {
  // Starts as a single point at the first corner and grows to take in the other two; z plays no
  // part.
  CBox b(p[0].x, p[0].y, p[0].x, p[0].y);
  for (int i = 1; i < 3; ++i) {
    b.minE = std::min(b.minE, p[i].x);
    b.maxE = std::max(b.maxE, p[i].x);
    b.minN = std::min(b.minN, p[i].y);
    b.maxN = std::max(b.maxN, p[i].y);
  }
  return b;
}

bool CTriangle::IsFinite() const { return Finite(p[0]) && Finite(p[1]) && Finite(p[2]); }

// ---- CTriangleStore -----------------------------------------------------------------------

void CTriangleStore::ReserveMemory(int points, int triangles) {
  // The counts are additions to what is already stored: with 100 points held, a request for 50
  // reserves 150. Negative counts are taken as 0.
  m_points.reserve(m_points.size() + static_cast<std::size_t>(std::max(points, 0)));
  m_triangles.reserve(m_triangles.size() + static_cast<std::size_t>(std::max(triangles, 0)));
}

// Answers 1 with the corners filled in, or 0 with the caller's triangle untouched when the index
// or one of its three point numbers is out of range.
int CTriangleStore::GetTriangle(int index, CTriangle& triangle) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_triangles.size()) return 0;
  const sTriangleIndices& t = m_triangles[static_cast<std::size_t>(index)];
  const auto count = static_cast<int32_t>(m_points.size());
  if (t.a < 0 || t.a >= count || t.b < 0 || t.b >= count || t.c < 0 || t.c >= count) return 0;
  triangle = CTriangle(m_points[static_cast<std::size_t>(t.a)], m_points[static_cast<std::size_t>(t.b)],
                       m_points[static_cast<std::size_t>(t.c)]);
  return 1;
}

// ---- CTriangleQuadAllocater ---------------------------------------------------------------

void* CTriangleQuadAllocater::operator new(std::size_t size) { return ::operator new(size); }
// A class with its own operator new hides the global forms, so the nothrow form has to be declared
// too. The matching nothrow delete below is what the language calls when a constructor throws
// inside such a new expression.
void* CTriangleQuadAllocater::operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return ::operator new(size, std::nothrow);
}
void CTriangleQuadAllocater::operator delete(void* p) noexcept { ::operator delete(p); }
void CTriangleQuadAllocater::operator delete(void* p, const std::nothrow_t&) noexcept { ::operator delete(p); }

// ---- CTriangleQuadTree --------------------------------------------------------------------

namespace {

// The result of GetTriangle is not looked at: both inserts and the file reader check the point
// numbers before a triangle is placed.
CBox BoxOf(const CTriangleStore& store, int index) {
  CTriangle t;
  store.GetTriangle(index, t);
  return t.Box();
}

}  // namespace


// A node keeps the triangles that fit in none of its children, so items can sit at every level and
// not only in the leaves.
struct CTriangleQuadTree::sNode {
  CBox box;
  int depth = 0;
  std::vector<int> items;
  std::unique_ptr<sNode> child[4];

  // Split creates all four children together, so testing the first is enough.
  bool IsLeaf() const { return !child[0]; }
  // The child whose box holds `b` wholly, or null.
  sNode* ChildFor(const CBox& b) const {
    if (IsLeaf()) return nullptr;
    // Testing two opposite corners is enough for upright boxes. A box that crosses a middle line
    // fits no child: in a node from 0 to 100, one spanning 40 to 60 east gives null. If several
    // children would hold it, the first in order wins.
    for (const auto& c : child)
      if (c->box.Contains(b.minE, b.minN) && c->box.Contains(b.maxE, b.maxN)) return c.get();
    return nullptr;
  }
  void Split() {
    // Quarters are ordered lower left, lower right, upper left, upper right. For a node from 0 to
    // 100 both ways the middle is 50, so child 0 covers 0 to 50 and child 3 covers 50 to 100 on
    // each axis. The items stay where they are; PlaceIn redistributes them.
    const double midE = box.minE + (box.maxE - box.minE) / 2, midN = box.minN + (box.maxN - box.minN) / 2;
    const CBox boxes[4] = {CBox(box.minE, midN, midE, box.minN), CBox(midE, midN, box.maxE, box.minN),
                           CBox(box.minE, box.maxN, midE, midN), CBox(midE, box.maxN, box.maxE, midN)};
    for (int i = 0; i < 4; ++i) {
      child[i] = std::make_unique<sNode>();
      child[i]->box = boxes[i];
      child[i]->depth = depth + 1;
    }
  }
  // Visits this node, then depth first the children of every node whose visit answered true.
  template <class Visitor>
  void Walk(const Visitor& visit) const {
    if (!visit(*this) || IsLeaf()) return;
    for (const auto& c : child) c->Walk(visit);
  }
};

// Parameters out of range are replaced by the defaults, not clamped: 31 levels gives
// kDefaultLevels, not 30.
CTriangleQuadTree::CTriangleQuadTree(int levels, int perLeaf, CBox box, int flags)
    : m_box(box),
      m_levels(levels >= 1 && levels <= kMaxLevels ? levels : kDefaultLevels),
      m_perLeaf(perLeaf >= 1 ? perLeaf : kDefaultPerLeaf),
      m_flags(flags) {
  Rebuild();
}

CTriangleQuadTree::CTriangleQuadTree() { Rebuild(); }

CTriangleQuadTree::~CTriangleQuadTree() { Clear(); }

// Frees the nodes only, the children going with their parent; the store keeps its triangles.
// Afterwards there is no root, so Rebuild must run before anything is placed again.
void CTriangleQuadTree::Clear() {
  delete m_root;
  m_root = nullptr;
}

// Places the triangles in store order against the current m_box, m_levels and m_perLeaf, so a
// change to any of these takes effect only after this call.
void CTriangleQuadTree::Rebuild() {
  Clear();
  m_root = new sNode;
  m_root->box = m_box;
  for (std::size_t i = 0; i < m_store.m_triangles.size(); ++i) Place(static_cast<int>(i));
}

// The index must already be in the store and a root must exist. Each triangle ends up in exactly
// one node, which lets Query do without a check for duplicates.
void CTriangleQuadTree::Place(int index) {
  const CBox b = BoxOf(m_store, index);
  if (m_box.Contains(b.minE, b.minN) && m_box.Contains(b.maxE, b.maxN))
    PlaceIn(m_root, index, b);
  else
    m_root->items.push_back(index);  // reaches outside the tree's box
}

// The box b must lie within the given node. The loop goes down to the smallest existing node that
// holds it wholly.
void CTriangleQuadTree::PlaceIn(sNode* node, int index, const CBox& b) {
  while (sNode* c = node->ChildFor(b)) node = c;
  node->items.push_back(index);
  // With 4 per leaf, the fifth triangle causes the split. A node splits only once, and one at the
  // last level grows without limit, which ends the recursion even when many triangles share the
  // same spot.
  if (!node->IsLeaf() || static_cast<int>(node->items.size()) <= m_perLeaf || node->depth + 1 >= m_levels) return;
  // The leaf is full: split it and move down what fits wholly in a child.
  node->Split();
  std::vector<int> items;
  // The list is moved out first because the loop puts the items that straddle a middle line back
  // into node->items while it runs.
  items.swap(node->items);
  for (int i : items) {
    const CBox bi = BoxOf(m_store, i);
    if (node->ChildFor(bi))
      PlaceIn(node, i, bi);
    else
      node->items.push_back(i);
  }
}

// Appends three new points even if equal ones are already stored; the overload by index is the way
// to share points. A triangle with a coordinate that is not finite is refused before anything
// changes.
bool CTriangleQuadTree::insert(CTriangle& triangle) {
  if (!triangle.IsFinite()) return false;
  // Point numbers are signed 32-bit, so the three new ones must still fit in that range.
  if (m_store.m_points.size() + 3 > static_cast<std::size_t>(INT32_MAX) || m_store.m_triangles.size() >= INT32_MAX)
    return false;
  const auto first = static_cast<int32_t>(m_store.m_points.size());
  m_store.m_points.push_back(triangle.p[0]);
  m_store.m_points.push_back(triangle.p[1]);
  m_store.m_points.push_back(triangle.p[2]);
  m_store.m_triangles.push_back({first, first + 1, first + 2});
  m_store.m_dirty = true;
  Place(static_cast<int>(m_store.m_triangles.size() - 1));
  return true;
}

// Refers to points already in the store. All three numbers are checked before the triple is added,
// so a refusal leaves store and tree as they were.
bool CTriangleQuadTree::insert(int a, int b, int c) {
  const auto count = static_cast<int64_t>(m_store.m_points.size());
  for (int i : {a, b, c}) {
    if (i < 0 || i >= count) return false;
    if (!Finite(m_store.m_points[static_cast<std::size_t>(i)])) return false;
  }
  if (m_store.m_triangles.size() >= INT32_MAX) return false;
  m_store.m_triangles.push_back({a, b, c});
  m_store.m_dirty = true;
  Place(static_cast<int>(m_store.m_triangles.size() - 1));
  return true;
}

// Answers the triangles whose bounding boxes overlap the area, so a triangle may be listed
// although its own surface misses it. Without a root the result is empty.
std::vector<int> CTriangleQuadTree::Query(const CBox& area) const {
  std::vector<int> out;
  if (!m_root) return out;
  m_root->Walk([&](const sNode& node) {
    // The root also holds the triangles that reach outside the tree's box: always looked at.
    if (&node != m_root && !node.box.Overlaps(area)) return false;
    for (int i : node.items)
      if (BoxOf(m_store, i).Overlaps(area)) out.push_back(i);
    return true;
  });
  // The walk finds triangles in node order; sorting gives store order, independent of how the tree
  // was split.
  std::sort(out.begin(), out.end());
  return out;
}

// The root counts as 0, so a tree that has never split answers 0, as does one without a root.
int CTriangleQuadTree::Depth() const {
  int deepest = 0;
  if (m_root)
    m_root->Walk([&](const sNode& node) {
      deepest = std::max(deepest, node.depth);
      return true;
    });
  return deepest;
}

void CTriangleQuadTree::Serialize(Vyk::Mfc::CArchiveWriter& ar) const {
  const auto& points = m_store.m_points;
  const auto& triangles = m_store.m_triangles;
  // The checks come before the first write, so a refused tree adds nothing to the archive.
  for (std::size_t i = 0; i < points.size(); ++i)
    if (!Finite(points[i])) throw std::runtime_error("point " + std::to_string(i) + " has a coordinate that is not a number");
  if (points.size() > UINT32_MAX || triangles.size() > UINT32_MAX) throw std::runtime_error("too many points or triangles");
  ar.WriteBytes(kMagic.data(), kMagic.size());
  ar.WriteUInt16(kVersion);
  ar.WriteInt32(m_levels);
  ar.WriteInt32(m_perLeaf);
  ar.WriteInt32(m_flags);
  // The box goes out as minE, maxN, maxE, minN, and the reader must take it back in that same
  // order.
  ar.WriteDouble(m_box.minE);
  ar.WriteDouble(m_box.maxN);
  ar.WriteDouble(m_box.maxE);
  ar.WriteDouble(m_box.minN);
  ar.WriteUInt32(static_cast<uint32_t>(points.size()));
  for (const Gridpt& p : points) {
    ar.WriteDouble(p.x);
    ar.WriteDouble(p.y);
    ar.WriteDouble(p.z);
  }
  ar.WriteUInt32(static_cast<uint32_t>(triangles.size()));
  for (const sTriangleIndices& t : triangles) {
    ar.WriteInt32(t.a);
    ar.WriteInt32(t.b);
    ar.WriteInt32(t.c);
  }
}

void CTriangleQuadTree::Serialize(Vyk::Mfc::CArchiveReader& ar) {
  using Vyk::Mfc::CArchiveException;
  // Whatever happens, the tree is either the file's or empty.
  m_store.m_points.clear();
  m_store.m_triangles.clear();
  m_store.m_dirty = false;
  m_box = CBox();
  Rebuild();
  try {
    std::array<uint8_t, 8> magic{};
    // The length is tested first, so the signature is read only when all its bytes are there.
    if (ar.Remaining() < magic.size() ||
        (ar.ReadBytes(magic.data(), magic.size()), magic != kMagic))
      ar.Fail(CArchiveException::generic, 0, "not a triangle file (the signature is missing)");
    // Holds the start of the field about to be read, so that an error points at the field and not
    // behind it.
    std::size_t at = ar.Position();
    const uint16_t version = ar.ReadUInt16();
    if (version != kVersion)
      ar.Fail(CArchiveException::badSchema, at, "triangle file version " + std::to_string(version) + " is not supported");
    at = ar.Position();
    const int32_t levels = ar.ReadInt32();
    const int32_t perLeaf = ar.ReadInt32();
    const int32_t flags = ar.ReadInt32();
    if (levels < 1 || levels > kMaxLevels || perLeaf < 1)
      ar.Fail(CArchiveException::generic, at,
              "invalid tree parameters (levels " + std::to_string(levels) + ", per leaf " + std::to_string(perLeaf) + ")");
    at = ar.Position();
    CBox box;
    box.minE = ar.ReadDouble();
    box.maxN = ar.ReadDouble();
    box.maxE = ar.ReadDouble();
    box.minN = ar.ReadDouble();
    if (!std::isfinite(box.minE) || !std::isfinite(box.maxN) || !std::isfinite(box.maxE) || !std::isfinite(box.minN) ||
        box.minE > box.maxE || box.minN > box.maxN)
      ar.Fail(CArchiveException::generic, at, "invalid box");
    at = ar.Position();
    const uint32_t pointCount = ar.ReadUInt32();
    // Each point takes three doubles, 24 bytes. Checking against the bytes left keeps a false
    // count from reserving huge memory, and the product needs 64 bits: 200,000,000 points make
    // 4,800,000,000 bytes, beyond 32 bits.
    if (static_cast<uint64_t>(pointCount) * 24 > ar.Remaining())
      ar.Fail(CArchiveException::endOfFile, at,
              std::to_string(pointCount) + " points do not fit in the " + std::to_string(ar.Remaining()) + " bytes left");
    std::vector<Gridpt> points;
    points.reserve(pointCount);
    for (uint32_t i = 0; i < pointCount; ++i) {
      at = ar.Position();
      Gridpt p;
      p.x = ar.ReadDouble();
      p.y = ar.ReadDouble();
      p.z = ar.ReadDouble();
      if (!Finite(p)) ar.Fail(CArchiveException::generic, at, "point " + std::to_string(i) + " is not a number");
      points.push_back(p);
    }
    at = ar.Position();
    const uint32_t triangleCount = ar.ReadUInt32();
    // The same check for triangles, at three 32-bit numbers or 12 bytes each.
    if (static_cast<uint64_t>(triangleCount) * 12 > ar.Remaining())
      ar.Fail(CArchiveException::endOfFile, at,
              std::to_string(triangleCount) + " triangles do not fit in the " + std::to_string(ar.Remaining()) +
                  " bytes left");
    std::vector<sTriangleIndices> triangles;
    triangles.reserve(triangleCount);
    for (uint32_t i = 0; i < triangleCount; ++i) {
      at = ar.Position();
      sTriangleIndices t;
      t.a = ar.ReadInt32();
      t.b = ar.ReadInt32();
      t.c = ar.ReadInt32();
      for (int32_t k : {t.a, t.b, t.c})
        if (k < 0 || static_cast<uint32_t>(k) >= pointCount)
          ar.Fail(CArchiveException::badIndex, at,
                  "triangle " + std::to_string(i) + " names point " + std::to_string(k) + " of " +
                      std::to_string(pointCount));
      triangles.push_back(t);
    }
    if (ar.Remaining() != 0)
      ar.Fail(CArchiveException::generic, ar.Position(),
              std::to_string(ar.Remaining()) + " bytes after the last triangle");
    // Up to here everything was read into locals; members change only once the file has proved
    // complete, with no bytes left over.
    m_levels = levels;
    m_perLeaf = perLeaf;
    m_flags = flags;
    m_box = box;
    m_store.m_points.swap(points);
    m_store.m_triangles.swap(triangles);
    Rebuild();
  } catch (...) {
    // Needed when Rebuild itself fails after the swap: the file's data would otherwise stay in a
    // half-built tree.
    m_store.m_points.clear();
    m_store.m_triangles.clear();
    m_box = CBox();
    Rebuild();
    throw;
  }
}

void CTriangleQuadTree::Save(const std::string& path) const {
  Vyk::Mfc::CArchiveWriter ar;
  try {
    Serialize(ar);
  } catch (const std::exception& e) {
    throw std::runtime_error("Cannot write '" + path + "': " + e.what());
  }
  const std::vector<uint8_t>& bytes = ar.Bytes();
  std::string error;
  const Vyk::FileIoResult r =
      Vyk::ReplaceFileContent(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
  if (r == Vyk::FileIoResult::CannotOpen) throw std::runtime_error("Cannot create '" + path + "'");
  if (r != Vyk::FileIoResult::Ok) throw std::runtime_error("Cannot write '" + path + "': " + error);
  // Cleared only after the file has been replaced, so a failed save leaves the store marked as
  // changed.
  const_cast<CTriangleStore&>(m_store).m_dirty = false;
}

void CTriangleQuadTree::Load(const std::string& path) {
  std::vector<uint8_t> bytes;
  {
    // The inner block closes the file before parsing starts. A file that cannot be opened or read
    // throws here, before Serialize empties the tree, so the earlier content survives.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) throw std::runtime_error("Cannot open '" + path + "': " + std::strerror(errno));
    uint8_t buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    // fread answers 0 both at the end and on an error; only ferror tells them apart.
    if (std::ferror(file.get())) throw std::runtime_error("Cannot read '" + path + "'");
  }
  Vyk::Mfc::CArchiveReader ar(bytes, path);
  Serialize(ar);
}

// ---- CTriangleRange -----------------------------------------------------------------------

CTriangleRange::CTriangleRange() = default;
CTriangleRange::~CTriangleRange() = default;

void CTriangleRange::ClearL() {
  std::lock_guard lock(m_mutex);
  m_triangles.clear();
  // clear alone keeps the capacity; this asks for the memory to be given back.
  m_triangles.shrink_to_fit();
  m_loaded = false;
  m_error.clear();
}

// Failures derived from std::exception do not reach the caller: the list is then empty, m_loaded
// false and m_error holds the text. The previous triangles are dropped even when the new file
// cannot be read.
void CTriangleRange::ReadAlternateTriangleFileL(const char* path) {
  std::lock_guard lock(m_mutex);
  m_triangles.clear();
  m_loaded = false;
  m_error.clear();
  if (!path) {
    m_error = "No triangle file named";
    return;
  }
  try {
    std::unique_ptr<CTriangleQuadTree> tree(new CTriangleQuadTree());
    tree->Load(path);
    const CTriangleStore& store = tree->store();
    m_triangles.reserve(store.size());
    for (unsigned i = 0; i < store.size(); ++i) {
      CTriangle t;
      if (store.GetTriangle(static_cast<int>(i), t)) m_triangles.push_back(t);
    }
    m_loaded = true;
  } catch (const std::exception& e) {
    m_triangles.clear();
    m_error = e.what();
  }
}

void CTriangleRange::GetMinMaxL(double& minE, double& minN, double& minH, double& maxE, double& maxN,
                                double& maxH) const {
  minE = minN = minH = maxE = maxN = maxH = 0;
  bool first = true;
  for (const CTriangle& t : m_triangles)
    for (const Gridpt& p : t.p) {
      // The first corner sets both ends. Starting from the zeros above would pull 0 into the
      // range: eastings 500 to 600 would give a minimum of 0. With no triangles all six stay 0.
      if (first) {
        minE = maxE = p.x;
        minN = maxN = p.y;
        minH = maxH = p.z;
        first = false;
        continue;
      }
      minE = std::min(minE, p.x), maxE = std::max(maxE, p.x);
      minN = std::min(minN, p.y), maxN = std::max(maxN, p.y);
      minH = std::min(minH, p.z), maxH = std::max(maxH, p.z);
    }
}

// Scales first, then shifts, and answers how many triangles remain. A second call works on the
// already corrected corners, and dropped triangles move the later ones to lower indices.
int CTriangleRange::CorrectTrianglesL(double& factorE, double& factorN, double& factorH, double& offsetE,
                                      double& offsetN, double& offsetH) {
  std::lock_guard lock(m_mutex);
  std::vector<CTriangle> kept;
  kept.reserve(m_triangles.size());
  for (CTriangle t : m_triangles) {
    for (Gridpt& p : t.p) {
      p.x = p.x * factorE + offsetE;
      p.y = p.y * factorN + offsetN;
      p.z = p.z * factorH + offsetH;
    }
    if (!t.IsFinite()) continue;
    // Twice the signed area seen from above. Corners (0,0), (4,0), (0,3) give 4*3 - 0*0 = 12;
    // (0,0), (1,1), (2,2) give 2 - 2 = 0 and are dropped. A negative factor on one axis only flips
    // the sign and keeps the triangle, while a factor of 0 for E or N drops them all.
    const double cross = (t.p[1].x - t.p[0].x) * (t.p[2].y - t.p[0].y) - (t.p[1].y - t.p[0].y) * (t.p[2].x - t.p[0].x);
    if (cross == 0 || !std::isfinite(cross)) continue;
    kept.push_back(t);
  }
  m_triangles.swap(kept);
  return static_cast<int>(m_triangles.size());
}

void CTriangleRange::GetTriangle(int index, Gridpt (&corners)[3]) const {
  // An index out of range leaves the caller's corners unchanged and gives no other sign.
  if (index < 0 || static_cast<std::size_t>(index) >= m_triangles.size()) return;
  const CTriangle& t = m_triangles[static_cast<std::size_t>(index)];
  for (int i = 0; i < 3; ++i) corners[i] = t.p[i];
}
