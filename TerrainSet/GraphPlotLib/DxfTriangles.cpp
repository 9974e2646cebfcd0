// CDXFChartData::ExportTriangles: a triangle mesh from 3DFACEs, polyface meshes and the edge
// graph of LINEs and plain POLYLINEs.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "DxfChartData.h"

namespace {

struct sXyz {
  double x = 0, y = 0, z = 0;
};

struct sKey {
  uint64_t x, y, z;
  bool operator==(const sKey&) const = default;
};
struct sKeyHash {
  std::size_t operator()(const sKey& k) const {
    uint64_t h = k.x * 0x9E3779B97F4A7C15ull;
    h ^= k.y + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h ^= k.z + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h);
  }
};

// Equal doubles must give equal keys, or m_index would miss a vertex. NaN has no place here, so
// Append and Find test for it first.
uint64_t Bits(double v) {
  if (v == 0) v = 0;  // -0 and +0 compare equal
  uint64_t u;
  std::memcpy(&u, &v, 8);
  return u;
}

// Builds the mesh. Vertex look-ups by exact coordinates go through a hash of the first vertex
// with those coordinates, which finds the same index a search from the start of the list would.
class CMeshBuilder {
 public:
  CMeshBuilder(const CDXFChartData& data, TriangleMesh& mesh) : m_data(data), m_mesh(mesh) {
    // Precision is capped at nine decimals: 3 gives a factor of 1000, and 12 gives the same
    // 1000000000 as 9.
    const unsigned p = std::min(data.triangleLinePrecision, 9u);
    m_factor = 1;
    for (unsigned i = 0; i < p; ++i) m_factor *= 10;
  }

  // Entities on a hidden layer add nothing; a layer index that is negative or past the list counts
  // as visible. Kinds without a branch are ignored, so an INSERT inside a block is not expanded
  // further.
  void Entity(std::size_t index, const sXyz& origin, const sXyz& scale) {
    const CEntityData& e = m_data.Entities()[index];
    const auto& layers = m_data.Layers();
    if (e.layer >= 0 && static_cast<std::size_t>(e.layer) < layers.size() && !layers[e.layer].visible) return;
    if (e.kind == DXFE_LINE) Line(e, origin, scale);
    else if (e.kind == DXFE_POLYLINE) Polyline(index, origin, scale);
    else if (e.kind == DXFE_3DFACE) Face(e, origin, scale);
  }

  // Looks for three vertices joined pairwise by edges. Requiring i < j < k means a triangle is
  // found from its lowest vertex only: with edges 0-1, 1-2 and 0-2 it comes out as (0, 1, 2), and
  // the passes for 1 and 2 reject it.
  void GraphTriangles() {
    const auto& v = m_mesh.vertices;
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (v[i].neighbours.size() < 2) continue;
      for (int32_t j : v[i].neighbours) {
        if (j <= static_cast<int32_t>(i)) continue;
        for (int32_t k : v[static_cast<std::size_t>(j)].neighbours) {
          if (k <= static_cast<int32_t>(i) || k <= j) continue;
          for (int32_t n : v[i].neighbours)
            if (n == k) {
              m_mesh.triangles.emplace_back(static_cast<int32_t>(i), j, k);
              break;
            }
        }
      }
    }
  }

 private:
  static sXyz Map(const sXyz& p, const sXyz& o, const sXyz& s) { return {p.x * s.x + o.x, p.y * s.y + o.y, p.z * s.z + o.z}; }

  // Adds a vertex even when one with the same coordinates exists, so successive calls give
  // consecutive indices, which Face and Polyline count on. try_emplace keeps the first index of a
  // repeated point, and points with a NaN stay out of m_index.
  int32_t Append(const sXyz& p) {
    const auto index = static_cast<int32_t>(m_mesh.vertices.size());
    m_mesh.vertices.emplace_back(p.x, p.y, p.z);
    if (!std::isnan(p.x) && !std::isnan(p.y) && !std::isnan(p.z)) m_index.try_emplace(sKey{Bits(p.x), Bits(p.y), Bits(p.z)}, index);
    return index;
  }

  int32_t Find(const sXyz& p) {
    if (!std::isnan(p.x) && !std::isnan(p.y) && !std::isnan(p.z)) {
      auto it = m_index.find(sKey{Bits(p.x), Bits(p.y), Bits(p.z)});
      if (it != m_index.end()) return it->second;
    }
    return -1;
  }

  // Rounds half away from zero to the chosen decimals: with a factor of 1000, 1.23456 becomes
  // 1234.56, then 1235, then 1.235. Values whose scaled size nears 2^63 would not fit llround's
  // result and come back unchanged, as do infinities and NaN.
  double Round(double v) const {
    const double scaled = v * m_factor;
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18) return v;
    return static_cast<double>(std::llround(scaled)) / m_factor;
  }

  // Lines whose ends round to the same point share a vertex, which is what ties them into a graph.
  // Each end is entered in the other's neighbour list; GraphTriangles depends on that symmetry.
  void Edge(sXyz a, sXyz b) {
    a = {Round(a.x), Round(a.y), Round(a.z)};
    b = {Round(b.x), Round(b.y), Round(b.z)};
    // Both ends are looked up before either is added: a line whose ends round to one point
    // adds two vertices, as one pass over the list finds neither.
    int32_t ia = Find(a);
    int32_t ib = Find(b);
    if (ia < 0) ia = Append(a);
    if (ib < 0) ib = Append(b);
    m_mesh.vertices[static_cast<std::size_t>(ia)].neighbours.push_back(ib);
    m_mesh.vertices[static_cast<std::size_t>(ib)].neighbours.push_back(ia);
  }

  double Val(int first, int count, int code) const { return m_data.GetValFromVarDataArray(first, count, code).AsDouble(0); }

  void Face(const CEntityData& e, const sXyz& o, const sXyz& s) {
    if (e.paperSpace == 1 || e.sections.empty()) return;
    const int f = e.sections.front().first, c = e.sections.front().count;
    sXyz corner[4];
    for (int i = 0; i < 4; ++i) corner[i] = Map({Val(f, c, 10 + i), Val(f, c, 20 + i), Val(f, c, 30 + i)}, o, s);
    // DXF writes a three-cornered face by repeating the third corner as the fourth, so an equal
    // fourth corner, like a missing one, gives a single triangle.
    const bool four = !m_data.GetValFromVarDataArray(f, c, 13).IsEmpty() &&
                      (corner[3].x != corner[2].x || corner[3].y != corner[2].y || corner[3].z != corner[2].z);
    const int32_t first = Append(corner[0]);
    Append(corner[1]);
    Append(corner[2]);
    m_mesh.triangles.emplace_back(first, first + 1, first + 2);
    // The quad is split along the diagonal from corner 0 to corner 2, with both halves turning the
    // same way: first = 10 gives (10, 11, 12) and (12, 13, 10).
    if (four) {
      Append(corner[3]);
      m_mesh.triangles.emplace_back(first + 2, first + 3, first);
    }
  }

  void Line(const CEntityData& e, const sXyz& o, const sXyz& s) {
    if (e.paperSpace == 1) return;
    int f = 0, c = 0;
    m_data.GetEntityVarDataLoc(e, "AcDbLine", f, c);
    Edge(Map({Val(f, c, 10), Val(f, c, 20), Val(f, c, 30)}, o, s), Map({Val(f, c, 11), Val(f, c, 21), Val(f, c, 31)}, o, s));
  }

  // Consumes the VERTEX entities that directly follow p. Polyface vertices and faces go into the
  // mesh as they are met; the points of a plain polyline are gathered in slots and become edges
  // only after the loop.
  void Polyline(std::size_t p, const sXyz& o, const sXyz& s) {
    const auto& entities = m_data.Entities();
    if (entities[p].paperSpace == 1) return;
    constexpr int kSlots = 32768;
    std::vector<sXyz> slots(kSlots);
    int n = 0;
    bool mesh = false;
    // Face indices count from 1 within their own polyline, so base is one less than the mesh size
    // at the start: with 5 vertices already present, index 1 becomes 5.
    const int64_t base = static_cast<int64_t>(m_mesh.vertices.size()) - 1;
    int64_t meshVertices = 0;
    for (std::size_t i = p + 1; i < entities.size() && entities[i].kind == DXFE_VERTEX; ++i) {
      const CEntityData& v = entities[i];
      int f = 0, c = 0;
      // Marked files keep the groups after "AcDbVertex" in a later section: take the first
      // section that holds a coordinate.
      bool found = false;
      for (const sDxfSection& sec : v.sections)
        if (!m_data.GetValFromVarDataArray(sec.first, sec.count, 10).IsEmpty()) {
          f = sec.first, c = sec.count, found = true;
          break;
        }
      if (!found) {
        if (v.sections.empty() || v.sections.front().count <= 0) continue;
        f = v.sections.front().first, c = v.sections.front().count;
      }
      slots[static_cast<std::size_t>(n)] = {Val(f, c, 10), Val(f, c, 20), Val(f, c, 30)};
      const int flags = m_data.GetValFromVarDataArray(f, c, 70).AsInt(0);
      int64_t idx[4];
      // A negative index marks an invisible edge in DXF; its absolute value still names the
      // vertex.
      for (int k = 0; k < 4; ++k) idx[k] = std::llabs(static_cast<int64_t>(m_data.GetValFromVarDataArray(f, c, 71 + k).AsInt(0)));
      // Above 63, bit 64 tells a polyface vertex from a face record: 192 is a vertex, 128 alone is
      // a face.
      if (flags > 63) {
        mesh = true;
        if (flags & 64) {
          Append(Map(slots[static_cast<std::size_t>(n)], o, s));
          ++meshVertices;
        } else {
          // A face naming a vertex this polyline has not given is dropped.
          auto valid = [&](int64_t k) { return k >= 1 && k <= meshVertices; };
          if (valid(idx[0]) && valid(idx[1]) && valid(idx[2])) {
            m_mesh.triangles.emplace_back(static_cast<int32_t>(idx[0] + base), static_cast<int32_t>(idx[1] + base),
                                          static_cast<int32_t>(idx[2] + base));
            if (idx[3] > 0 && idx[3] != idx[2] && valid(idx[3]))
              m_mesh.triangles.emplace_back(static_cast<int32_t>(idx[0] + base), static_cast<int32_t>(idx[3] + base),
                                            static_cast<int32_t>(idx[2] + base));
          }
        }
      }
      // n stops at 32767 so that the slot index stays in range. Polyface vertices are not limited
      // by this, as Append has already stored them.
      if (n < kSlots - 1) ++n;
    }
    if (mesh || n < 2) return;
    for (int k = 1; k < n; ++k) Edge(slots[static_cast<std::size_t>(k - 1)], slots[static_cast<std::size_t>(k)]);
    // The closing edge makes the outline a cycle, so a polyline of three distinct points is seen
    // by GraphTriangles as a triangle.
    Edge(slots[static_cast<std::size_t>(n - 1)], slots[0]);
  }

  const CDXFChartData& m_data;
  TriangleMesh& m_mesh;
  int64_t m_factor = 1000;
  std::unordered_map<sKey, int32_t, sKeyHash> m_index;
};

}  // namespace

bool CDXFChartData::ExportTriangles(DxfProgressCallback progress, void* user) {
  m_mesh.triangles.clear();
  m_mesh.vertices.clear();
  CMeshBuilder builder(*this, m_mesh);
  const auto& entities = Entities();
  // One percent of the entity count, but at least 1 to avoid dividing by zero: with 1000 entities,
  // step 500 reports 50.
  const int64_t divisor = static_cast<int64_t>(entities.size()) / 100 == 0 ? 1 : static_cast<int64_t>(entities.size()) / 100;
  int64_t steps = 0;
  auto step = [&] {
    ++steps;
    if (progress) progress("Export Data", static_cast<int>(steps / divisor), nullptr, user);
  };
  for (std::size_t index = 0; index < entities.size(); ++index) {
    const CEntityData& e = entities[index];
    // Members of a block are reached only through the INSERT that places them.
    if (e.block != -1) continue;
    if (e.kind != DXFE_INSERT) {
      builder.Entity(index, sXyz{}, sXyz{1, 1, 1});
      step();
      continue;
    }
    int f = 0, c = 0;
    if (!GetEntityVarDataLoc(e, "AcDbBlockReference", f, c)) continue;
    const int blockIndex = FindBlockIndex(GetValFromVarDataArray(f, c, 2));
    if (blockIndex < 0) continue;
    const sDxfBlock& block = Blocks()[static_cast<std::size_t>(blockIndex)];
    if (block.paperSpace != 0) {
      step();
      continue;
    }
    const sXyz origin{block.x.AsDouble(0) + GetValFromVarDataArray(f, c, 10).AsDouble(0),
                      block.y.AsDouble(0) + GetValFromVarDataArray(f, c, 20).AsDouble(0),
                      block.z.AsDouble(0) + GetValFromVarDataArray(f, c, 30).AsDouble(0)};
    const sXyz scale{GetValFromVarDataArray(f, c, 41).AsDouble(1.0), GetValFromVarDataArray(f, c, 42).AsDouble(1.0),
                     GetValFromVarDataArray(f, c, 43).AsDouble(1.0)};
    const int64_t first = block.firstEntity, count = block.entityCount;
    // A block's range may run past the entity list; the loop then ends with the list, and a
    // negative first entity ends it at once.
    for (int64_t i = first; i < first + count && i >= 0 && static_cast<std::size_t>(i) < entities.size(); ++i) {
      builder.Entity(static_cast<std::size_t>(i), origin, scale);
      step();
    }
  }
  // Has to come after all entities, because a triangle may be closed by an edge from the last of
  // them.
  builder.GraphTriangles();
  return true;
}
