#pragma once
// Greedy Delaunay insertion: the triangulation core of the TIN decimation and the spot-sounding
// generation.
//
// The soundings of one rectangle start inside one enclosing triangle. Every triangle keeps the
// soundings inside it that are not yet part of the triangulation and, through ScoreTriangle,
// its worst one and that one's score. The triangle with the largest score gives up its worst
// sounding, which is inserted (the triangle splits into three, or a triangle pair into four
// when the sounding lies on their shared edge); edge flips restore the Delaunay property; the
// touched triangles take over the soundings of the old ones and are scored again. This repeats
// until no triangle holds a sounding that scores above 0.
//
// Geometry is decided by exact predicates (orientation, in-circle), so duplicate positions and
// collinear soundings never make zero-area triangles and flips always end. A sounding at the
// position of a triangulation vertex cannot be inserted: it is marked kept (never rejected).
// The flip rule "the two angles opposite the edge sum to more than pi" is the in-circle test
// with the fourth point strictly inside.

#include <cstdint>
#include <vector>

namespace Vyk {

// One sounding of a rectangle.
struct sTinVertex {
  double x = 0.0, y = 0.0, z = 0.0;
  uint16_t flags = 0;
  int32_t sectionId = -1;
  uint16_t index = 0;
};

class CGreedyTin {
 public:
  // Height of the enclosing triangle's corners.
  static constexpr double kCornerHeight = -9999999999999.9;
  // Score of the highest sounding in the start triangle.
  static constexpr double kStartScore = 9999999999.9;

  enum EState : uint8_t { kPending = 0, kAccepted = 1, kKept = 2 };

  struct sTriangle {
    int v[3] = {-1, -1, -1};   // counter-clockwise
    int nb[3] = {-1, -1, -1};  // nb[k]: across the edge opposite v[k]; -1 none
    // Plane through the corners, z = z0 + a (x - x0) + b (y - y0) about corner 0 (the same
    // plane as a x + b y + c, without the cancellation of c at large coordinates).
    double a = 0.0, b = 0.0;
    std::vector<int> pending;  // soundings inside, not yet inserted
    int worst = -1;
    double score = 0.0;
    bool alive = false;
  };

  struct sScore {
    int vertex = -1;
    double score = 0.0;
  };

  CGreedyTin() = default;
  virtual ~CGreedyTin() = default;
  CGreedyTin(const CGreedyTin&) = delete;
  CGreedyTin& operator=(const CGreedyTin&) = delete;

  // Triangulates `vertices` (taken over) inside the start triangle built over the rectangle
  // (x1..x2, y1..y2). Afterwards the vertex list holds the soundings followed by the three
  // start corners.
  void Run(std::vector<sTinVertex> vertices, double x1, double y1, double x2, double y2);

  // Soundings (without the start corners) and their states.
  const std::vector<sTinVertex>& Vertices() const { return m_v; }
  std::size_t SoundingCount() const { return m_soundings; }
  EState State(int vertex) const { return static_cast<EState>(m_state[vertex]); }
  // Soundings inserted, in their order of insertion (no start corners).
  const std::vector<int>& Accepted() const { return m_accepted; }
  const std::vector<sTriangle>& Triangles() const { return m_t; }
  bool IsCorner(int vertex) const { return vertex >= static_cast<int>(m_soundings); }

  // Height of the triangle's plane at (x, y).
  double PlaneHeight(const sTriangle& t, double x, double y) const {
    const sTinVertex& o = m_v[t.v[0]];
    return o.z + t.a * (x - o.x) + t.b * (y - o.y);
  }

 protected:
  // The worst pending sounding of a live triangle and its score (0 or below: none qualifies).
  virtual sScore ScoreTriangle(int tri) = 0;
  // Whether the recorded worst sounding still qualifies when its turn comes (its triangle may
  // be unchanged while its neighbours changed). A sounding that no longer qualifies makes the
  // triangle be scored again.
  virtual bool StillQualifies(int vertex, int tri) { return true; }

  std::vector<sTinVertex> m_v;
  std::vector<sTriangle> m_t;
  std::vector<uint8_t> m_state;
  std::vector<int> m_accepted;

 private:
  struct sEntry {
    double score;
    int tri;
    int vertex;
    bool operator<(const sEntry& o) const { return score < o.score; }  // largest score on top
  };

  int NewTriangle(int v0, int v1, int v2);
  void SetPlane(sTriangle& t);
  // Strictly or on the boundary inside the counter-clockwise triangle; -1 when a corner has
  // the same position. Bit k of `known`: the sounding is known to lie on the inner side of the
  // edge opposite corner k (or on it), which is then not tested again.
  int Locate(int q, const sTriangle& t, unsigned known = 0) const;
  void Insert(int p, int tri);
  // Each sounding goes to the first of the triangles that holds it (known[i] for triangle i,
  // when given), in the order of the list.
  void Distribute(std::vector<int>& from, const int* tris, int count, const unsigned* known = nullptr);
  void DistributeRange(const int* first, const int* last, const int* tris, int count, const unsigned* known);
  void Legalize(int p);
  void Flip(int t, int k);
  void Replace(int tri, int from, int to);
  void Rescore();

  std::size_t m_soundings = 0;
  std::vector<int> m_owner;  // triangle holding each pending sounding
  std::vector<int> m_touched;      // triangles to rescore
  std::vector<uint8_t> m_isTouched;
  std::vector<std::pair<int, int>> m_legalize;  // (triangle, index of the new point in it)
  std::vector<sEntry> m_heap;
  std::vector<int> m_scratch;
};

}  // namespace Vyk
