#include "GreedyTin.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <algorithm>
#include <cmath>

namespace Vyk {

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = Kernel::Point_2;

inline Point P(const sTinVertex& v) { return Point(v.x, v.y); }

// +1 counter-clockwise, 0 collinear, -1 clockwise; exact. The determinant in double decides
// when it clears its rounding error bound (Shewchuk's first-stage bound for orient2d);
// otherwise CGAL's exact predicate does.
inline int Orient(const sTinVertex& a, const sTinVertex& b, const sTinVertex& c) {
  const double left = (a.x - c.x) * (b.y - c.y), right = (a.y - c.y) * (b.x - c.x);
  const double det = left - right;
  const double bound = 3.3306690738754716e-16 * (std::fabs(left) + std::fabs(right));
  if (det > bound) return 1;
  if (-det > bound) return -1;
  return static_cast<int>(CGAL::orientation(P(a), P(b), P(c)));
}

// True when d lies strictly inside the circle through the counter-clockwise a, b, c; exact.
inline bool InCircle(const sTinVertex& a, const sTinVertex& b, const sTinVertex& c, const sTinVertex& d) {
  return CGAL::side_of_oriented_circle(P(a), P(b), P(c), P(d)) == CGAL::ON_POSITIVE_SIDE;
}

inline int Next(int k) { return k == 2 ? 0 : k + 1; }
inline int Prev(int k) { return k == 0 ? 2 : k - 1; }

}  // namespace

void CGreedyTin::SetPlane(sTriangle& t) {
  const sTinVertex &p0 = m_v[t.v[0]], &p1 = m_v[t.v[1]], &p2 = m_v[t.v[2]];
  const double x1 = p1.x - p0.x, y1 = p1.y - p0.y, z1 = p1.z - p0.z;
  const double x2 = p2.x - p0.x, y2 = p2.y - p0.y, z2 = p2.z - p0.z;
  const double det = x1 * y2 - x2 * y1;
  t.a = (z1 * y2 - z2 * y1) / det;
  t.b = (x1 * z2 - x2 * z1) / det;
  // A triangle too thin for double arithmetic (its orientation is exact, its plane is not):
  // a level plane through the first corner rather than NaN.
  if (!std::isfinite(t.a) || !std::isfinite(t.b)) t.a = t.b = 0.0;
}

int CGreedyTin::NewTriangle(int v0, int v1, int v2) {
  const int index = static_cast<int>(m_t.size());
  m_t.emplace_back();
  sTriangle& t = m_t.back();
  t.v[0] = v0;
  t.v[1] = v1;
  t.v[2] = v2;
  t.alive = true;
  SetPlane(t);
  return index;
}

int CGreedyTin::Locate(int q, const sTriangle& t, unsigned known) const {
  const sTinVertex& p = m_v[q];
  const sTinVertex &a = m_v[t.v[0]], &b = m_v[t.v[1]], &c = m_v[t.v[2]];
  // Edge k is the one opposite corner k; an edge in `known` is one the sounding is known to lie
  // on the inner side of (an edge of the triangle it came from), so its test is spared.
  if ((!(known & 1u) && Orient(b, c, p) < 0) || (!(known & 2u) && Orient(c, a, p) < 0) ||
      (!(known & 4u) && Orient(a, b, p) < 0))
    return 0;
  for (const sTinVertex* corner : {&a, &b, &c})
    if (corner->x == p.x && corner->y == p.y) return -1;
  return 1;
}

void CGreedyTin::Distribute(std::vector<int>& from, const int* tris, int count, const unsigned* known) {
  DistributeRange(from.data(), from.data() + from.size(), tris, count, known);
  from.clear();
}

void CGreedyTin::DistributeRange(const int* first, const int* last, const int* tris, int count,
                                 const unsigned* known) {
  for (const int* at = first; at != last; ++at) {
    const int q = *at;
    int where = -1;
    bool kept = false;
    for (int i = 0; i < count && where < 0 && !kept; ++i) {
      const int found = Locate(q, m_t[tris[i]], known ? known[i] : 0u);
      if (found == 1) where = tris[i];
      if (found == -1) kept = true;
    }
    if (where >= 0) {
      m_t[where].pending.push_back(q);
      m_owner[q] = where;
    } else {
      // At a vertex's position (or, never in exact arithmetic, outside every triangle).
      m_state[q] = kKept;
      m_owner[q] = -1;
    }
  }
}

void CGreedyTin::Replace(int tri, int from, int to) {
  if (tri < 0) return;
  for (int& n : m_t[tri].nb)
    if (n == from) {
      n = to;
      return;
    }
}

void CGreedyTin::Insert(int p, int tri) {
  m_scratch.clear();
  m_scratch.swap(m_t[tri].pending);
  const sTriangle old = m_t[tri];
  const sTinVertex& pv = m_v[p];
  int onEdge = -1;
  for (int k = 0; k < 3; ++k)
    if (Orient(m_v[old.v[Next(k)]], m_v[old.v[Prev(k)]], pv) == 0) onEdge = k;

  if (onEdge < 0) {
    // One triangle into three.
    const int v0 = old.v[0], v1 = old.v[1], v2 = old.v[2];
    const int t0 = tri;
    const int t1 = NewTriangle(v0, p, v2);
    const int t2 = NewTriangle(v0, v1, p);
    sTriangle& T0 = m_t[t0];
    T0.v[0] = p;
    SetPlane(T0);
    T0.nb[0] = old.nb[0];
    T0.nb[1] = t1;
    T0.nb[2] = t2;
    m_t[t1].nb[0] = t0;
    m_t[t1].nb[1] = old.nb[1];
    m_t[t1].nb[2] = t2;
    m_t[t2].nb[0] = t0;
    m_t[t2].nb[1] = t1;
    m_t[t2].nb[2] = old.nb[2];
    Replace(old.nb[1], tri, t1);
    Replace(old.nb[2], tri, t2);
    const int tris[3] = {t0, t1, t2};
    // Every sounding lay inside the old triangle: each new triangle keeps one of its edges.
    const unsigned known[3] = {1u, 2u, 4u};
    Distribute(m_scratch, tris, 3, known);
    for (const int t : tris) m_legalize.emplace_back(t, p);
  } else {
    // On the edge opposite corner k: this triangle and its neighbour across into four.
    const int k = onEdge;
    const int c = old.v[k], a = old.v[Next(k)], b = old.v[Prev(k)];
    const int tNbB = old.nb[Prev(k)];  // across c-a
    const int tNbA = old.nb[Next(k)];  // across b-c
    const int n = old.nb[k];
    const int t1 = tri;
    sTriangle& T1 = m_t[t1];
    T1.v[0] = c;
    T1.v[1] = a;
    T1.v[2] = p;
    SetPlane(T1);
    const int t2 = NewTriangle(c, p, b);
    int n1 = -1, n2 = -1;
    if (n >= 0) {
      sTriangle& N = m_t[n];
      int m = 0;
      while (m < 3 && N.nb[m] != tri) ++m;
      const int d = N.v[m];
      // N is (d, b, a) counter-clockwise.
      int ia = 0, ib = 0;
      for (int i = 0; i < 3; ++i) {
        if (N.v[i] == a) ia = i;
        if (N.v[i] == b) ib = i;
      }
      const int acrossDB = N.nb[ia];  // opposite a: edge d-b
      const int acrossAD = N.nb[ib];  // opposite b: edge a-d
      m_scratch.insert(m_scratch.end(), N.pending.begin(), N.pending.end());
      N.pending.clear();
      n1 = n;
      N.v[0] = d;
      N.v[1] = b;
      N.v[2] = p;
      SetPlane(N);
      n2 = NewTriangle(d, p, a);
      m_t[n1].nb[0] = t2;
      m_t[n1].nb[1] = n2;
      m_t[n1].nb[2] = acrossDB;
      m_t[n2].nb[0] = t1;
      m_t[n2].nb[1] = acrossAD;
      m_t[n2].nb[2] = n1;
      Replace(acrossAD, n, n2);
    }
    m_t[t1].nb[0] = n2;
    m_t[t1].nb[1] = t2;
    m_t[t1].nb[2] = tNbB;
    m_t[t2].nb[0] = n1;
    m_t[t2].nb[1] = tNbA;
    m_t[t2].nb[2] = t1;
    Replace(tNbA, tri, t2);
    if (n >= 0) {
      const int tris[4] = {t1, t2, n1, n2};
      Distribute(m_scratch, tris, 4);
      for (const int t : tris) m_legalize.emplace_back(t, p);
    } else {
      const int tris[2] = {t1, t2};
      Distribute(m_scratch, tris, 2);
      for (const int t : tris) m_legalize.emplace_back(t, p);
    }
  }
  Legalize(p);
}

// Flips the edge opposite corner k of triangle t (which holds the new point there) with the
// neighbour across it.
void CGreedyTin::Flip(int t, int k) {
  sTriangle& T = m_t[t];
  const int p = T.v[k], a = T.v[Next(k)], b = T.v[Prev(k)];
  const int n = T.nb[k];
  sTriangle& N = m_t[n];
  int m = 0, ia = 0, ib = 0;
  for (int i = 0; i < 3; ++i) {
    if (N.nb[i] == t) m = i;
    if (N.v[i] == a) ia = i;
    if (N.v[i] == b) ib = i;
  }
  const int q = N.v[m];
  const int nAcrossAQ = N.nb[ib];  // opposite b in N: edge a-q
  const int nAcrossQB = N.nb[ia];  // opposite a in N: edge q-b
  const int tAcrossPA = T.nb[Prev(k)];  // opposite b in T: edge p-a
  const int tAcrossBP = T.nb[Next(k)];  // opposite a in T: edge b-p
  m_scratch.clear();
  m_scratch.swap(T.pending);
  const std::size_t fromT = m_scratch.size();
  m_scratch.insert(m_scratch.end(), N.pending.begin(), N.pending.end());
  N.pending.clear();

  T.v[0] = p;
  T.v[1] = a;
  T.v[2] = q;
  T.nb[0] = nAcrossAQ;
  T.nb[1] = n;
  T.nb[2] = tAcrossPA;
  SetPlane(T);
  N.v[0] = p;
  N.v[1] = q;
  N.v[2] = b;
  N.nb[0] = nAcrossQB;
  N.nb[1] = tAcrossBP;
  N.nb[2] = t;
  SetPlane(N);
  Replace(nAcrossAQ, n, t);
  Replace(tAcrossBP, t, n);
  // The soundings of the old T lie inside its edges p-a (now T's edge opposite q) and b-p (N's
  // edge opposite q); those of the old N inside its edges a-q and q-b (each opposite p now).
  const int tris[2] = {t, n};
  const unsigned knownFromT[2] = {4u, 2u}, knownFromN[2] = {1u, 1u};
  DistributeRange(m_scratch.data(), m_scratch.data() + fromT, tris, 2, knownFromT);
  DistributeRange(m_scratch.data() + fromT, m_scratch.data() + m_scratch.size(), tris, 2, knownFromN);
  m_scratch.clear();
}

void CGreedyTin::Legalize(int p) {
  while (!m_legalize.empty()) {
    const auto [t, point] = m_legalize.back();
    m_legalize.pop_back();
    if (!m_isTouched[t]) {
      m_isTouched[t] = 1;
      m_touched.push_back(t);
    }
    const sTriangle& T = m_t[t];
    int k = 0;
    while (k < 3 && T.v[k] != point) ++k;
    if (k == 3) continue;
    const int n = T.nb[k];
    if (n < 0) continue;
    const sTriangle& N = m_t[n];
    int m = 0;
    while (m < 3 && N.nb[m] != t) ++m;
    if (m == 3) continue;
    if (!InCircle(m_v[T.v[0]], m_v[T.v[1]], m_v[T.v[2]], m_v[N.v[m]])) continue;
    Flip(t, k);
    if (!m_isTouched[n]) {
      m_isTouched[n] = 1;
      m_touched.push_back(n);
    }
    m_legalize.emplace_back(t, point);
    m_legalize.emplace_back(n, point);
  }
  (void)p;
}

void CGreedyTin::Rescore() {
  for (const int t : m_touched) {
    m_isTouched[t] = 0;
    sTriangle& T = m_t[t];
    if (T.pending.empty()) {
      T.worst = -1;
      T.score = 0.0;
      continue;
    }
    const sScore s = ScoreTriangle(t);
    T.worst = s.vertex;
    T.score = s.score;
    if (s.vertex >= 0 && s.score > 0.0) {
      m_heap.push_back({s.score, t, s.vertex});
      std::push_heap(m_heap.begin(), m_heap.end());
    }
  }
  m_touched.clear();
}

void CGreedyTin::Run(std::vector<sTinVertex> vertices, double x1, double y1, double x2, double y2) {
  m_v = std::move(vertices);
  m_soundings = m_v.size();
  m_state.assign(m_soundings + 3, kPending);
  m_owner.assign(m_soundings + 3, -1);
  m_accepted.clear();
  m_t.clear();
  m_heap.clear();
  m_touched.clear();
  m_legalize.clear();

  // 1. The start triangle: generous around the rectangle. A rectangle without width or height
  // (all soundings on one line) would give a flat start triangle, so each extent counts as at
  // least 1 m.
  const double minX = std::min(x1, x2), maxX = std::max(x1, x2);
  const double minY = std::min(y1, y2), maxY = std::max(y1, y2);
  const double w = 4.0 * std::max(maxX - minX, 1.0), h = std::max(maxY - minY, 1.0);
  const int c0 = static_cast<int>(m_soundings);
  m_v.push_back({minX - w, minY - h, kCornerHeight, 0, -1, 0});
  m_v.push_back({(minX + maxX) / 2.0, maxY + 1.5 * h, kCornerHeight, 0, -1, 0});
  m_v.push_back({maxX + w, minY - h, kCornerHeight, 0, -1, 0});
  for (int c = c0; c < c0 + 3; ++c) m_state[c] = kAccepted;
  const int start = NewTriangle(c0, c0 + 2, c0 + 1);  // counter-clockwise
  m_isTouched.assign(4 * m_soundings + 8, 0);
  m_t.reserve(2 * m_soundings + 8);

  m_scratch.resize(m_soundings);
  for (std::size_t i = 0; i < m_soundings; ++i) m_scratch[i] = static_cast<int>(i);
  Distribute(m_scratch, &start, 1);

  // 2. The highest sounding first.
  sTriangle& S = m_t[start];
  if (S.pending.empty()) return;
  int highest = S.pending.front();
  for (const int q : S.pending)
    if (m_v[q].z > m_v[highest].z) highest = q;
  S.worst = highest;
  S.score = kStartScore;
  m_heap.push_back({kStartScore, start, highest});

  // 3./4. Largest score first; entries made stale by later changes are skipped.
  while (!m_heap.empty()) {
    std::pop_heap(m_heap.begin(), m_heap.end());
    const sEntry e = m_heap.back();
    m_heap.pop_back();
    sTriangle& T = m_t[e.tri];
    if (!T.alive || T.worst != e.vertex || m_owner[e.vertex] != e.tri || m_state[e.vertex] != kPending) continue;
    if (!(T.score > 0.0) || std::fabs(T.score - e.score) > 1e-5 * std::fabs(e.score)) continue;
    if (!StillQualifies(e.vertex, e.tri)) {
      if (!m_isTouched[e.tri]) {
        m_isTouched[e.tri] = 1;
        m_touched.push_back(e.tri);
      }
      Rescore();
      continue;
    }
    auto& list = T.pending;
    auto it = std::find(list.begin(), list.end(), e.vertex);
    if (it == list.end()) continue;
    *it = list.back();
    list.pop_back();
    m_state[e.vertex] = kAccepted;
    m_owner[e.vertex] = -1;
    m_accepted.push_back(e.vertex);
    if (m_isTouched.size() < 2 * m_t.size() + 8) m_isTouched.resize(4 * m_t.size() + 8, 0);
    Insert(e.vertex, e.tri);
    Rescore();
  }
}

}  // namespace Vyk
