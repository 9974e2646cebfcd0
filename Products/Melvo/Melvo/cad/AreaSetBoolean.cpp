/*
 * Computes the union, intersection, difference or exclusive or of two ring sets by sweeping upward
 * through the bands between successive vertex heights. Rings are cut into rising edge chains
 * (bounds), filed under their local minimum. Run feeds these into an active list ordered by x and,
 * at each band's bottom and at each crossing inside it, decides from inside/outside parity whether
 * a result vertex arises. Vertices gather in open chains that are joined until they close into
 * rings. Both operands must be added before the single call to Run, which uses up the edges'
 * state. A broken chain surfaces as InconsistentChain.
 */
#include "AreaSetBoolean.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <vector>

#include "Logging.h"
#include "RingGeometry.h"

namespace Vyk::Cad {

namespace {

// These index the two-element arrays of the sweep: the operand, the side of the current band
// boundary, and the end of an output chain. The operand values must stay 0 and 1, because `1 -
// type` is used to reach the other operand.
constexpr int kClip = 0;
constexpr int kSubject = 1;
constexpr int kAbove = 0;
constexpr int kBelow = 1;
constexpr int kLeft = 0;
constexpr int kRight = 1;

// In a run of coincident edges the last one in the active list is the head and carries the parity
// of the whole run; the tails stand before it with their bundle flags cleared.
enum BundleState : int { Unbundled = 0, BundleHead = 1, BundleTail = 2 };
// Horizontal edges are not stored; while a boundary is walked from left to right, this state tells
// whether one of an operand is running at the current x. From NoHorizontal, an edge that only
// starts here (exists 1) with parity 1 after it uses column (1 - 1) * 2 + 1 = 1 and gives
// TopHorizontal. The next edge that only starts or only ends there returns the state to
// NoHorizontal.
enum HorizontalState : int { NoHorizontal = 0, BottomHorizontal = 1, TopHorizontal = 2 };

// Next horizontal state: row = state, column = (exists - 1) * 2 + parity.
constexpr int kNextHorizontal[3][6] = {
    {BottomHorizontal, TopHorizontal, TopHorizontal, BottomHorizontal, NoHorizontal, NoHorizontal},
    {NoHorizontal, NoHorizontal, NoHorizontal, NoHorizontal, TopHorizontal, TopHorizontal},
    {NoHorizontal, NoHorizontal, NoHorizontal, NoHorizontal, BottomHorizontal, BottomHorizontal},
};

// Quadrant flags of a vertex class: tr 1, tl 2, br 4, bl 8.
enum VertexClass : int {
  // A class is the sum of the regions round a point that lie in the result. At a boundary Run
  // computes tr and tl for the regions before and after the edge below it, br and bl for those
  // above. LeftEdge is 2 + 8 = 10, inside after the edge both below and above; ExternalMinimum is
  // 8, inside only above and after it. The sums 0, 3, 12 and 15 need no vertex.
  ExternalMaximum = 1,
  ExternalLeftIntermediate = 2,
  TopEdge = 3,
  ExternalRightIntermediate = 4,
  RightEdge = 5,
  InternalMaximumAndMinimum = 6,
  InternalMinimum = 7,
  ExternalMinimum = 8,
  ExternalMaximumAndMinimum = 9,
  LeftEdge = 10,
  InternalLeftIntermediate = 11,
  BottomEdge = 12,
  InternalRightIntermediate = 13,
  InternalMaximum = 14,
};

// The tolerance is absolute, so it does not grow with the size of the coordinates. It decides when
// two active edges are treated as coincident.
bool Eq(double a, double b) { return std::abs(a - b) <= 1e-9; }

struct OutVertex {
  double x, y;
  OutVertex* next;
};

struct OutPolygon {
  bool active = true;
  int hole = 0;
  OutVertex* end[2] = {nullptr, nullptr};  // left and right end of the vertex chain
  // Points to itself until the chain is merged into another, then to the polygon that now holds
  // the ends. Because of this self pointer an object has to be constructed in place and must not
  // be copied or moved.
  OutPolygon* proxy = this;
  OutPolygon* next = nullptr;
};

// One non-horizontal ring edge, with bottom.y strictly below top.y, so dx (change of x per unit of
// y) is finite. xb and xt are its x at the bottom and top of the current band.
struct Edge {
  Point bottom, top;
  double xb = 0.0, xt = 0.0, dx = 0.0;
  int type = kClip;
  int bundle[2][2] = {{0, 0}, {0, 0}};  // [above/below][clip/subject]
  // Parity of each operand just before the edge, seen from the left. It is set at the boundary and
  // kept up to date by the crossings within the band.
  int side[2] = {0, 0};
  int state[2] = {Unbundled, Unbundled};
  OutPolygon* out[2] = {nullptr, nullptr};
  Edge* prev = nullptr;
  Edge* next = nullptr;
  // The next edge upward in the same bound, whereas nextBound links separate bounds that start at
  // the same height.
  Edge* successor = nullptr;
  Edge* nextBound = nullptr;
};

struct LocalMinimum {
  double y;
  Edge* firstBound;
};

struct Crossing {
  Edge* edge[2];
  double x, y;  // y from the scanbeam bottom
};

struct SortedEdge {
  Edge* edge;
  double xb, xt, dx;
};

// Thrown inside the sweep when an output chain needed by an action is missing.
struct InconsistentChain {};

// Splits rings that pass through one point twice: the points from such a point up to, not
// including, its next occurrence become a new ring at the end (a hole when it runs
// counter-clockwise); rings appended so are split in turn.
void SplitSelfTouchingRings(std::vector<Ring>& rings) {
  // Sorting by x, then y brings equal points together, and the same order is needed by the binary
  // search in `twice` below.
  auto less = [](const Point& a, const Point& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); };
  for (std::size_t r = 0; r < rings.size(); ++r) {
    std::vector<Point> repeated = rings[r].points;
    std::sort(repeated.begin(), repeated.end(), less);
    std::vector<Point> twice;
    for (std::size_t i = 1; i < repeated.size(); ++i)
      if (repeated[i] == repeated[i - 1] && (twice.empty() || twice.back() != repeated[i])) twice.push_back(repeated[i]);
    if (twice.empty()) continue;
    // For A B C B D the repeated point is B: at i = 1 the next B is at 3, so B C moves to a new
    // ring and A B D remains. The index is not advanced after a cut, so a point met three times
    // gives a second piece from the same place.
    std::size_t i = 0;
    while (i < rings[r].points.size()) {
      std::vector<Point>& points = rings[r].points;
      const Point p = points[i];
      std::size_t j = points.size();
      // The search in `twice` spares points that occur once the linear search through the rest of
      // the ring.
      if (std::binary_search(twice.begin(), twice.end(), p, less))
        j = static_cast<std::size_t>(std::find(points.begin() + static_cast<std::ptrdiff_t>(i) + 1, points.end(), p) - points.begin());
      if (j == points.size()) {
        ++i;
        continue;
      }
      Ring piece;
      piece.points.assign(points.begin() + static_cast<std::ptrdiff_t>(i), points.begin() + static_cast<std::ptrdiff_t>(j));
      points.erase(points.begin() + static_cast<std::ptrdiff_t>(i), points.begin() + static_cast<std::ptrdiff_t>(j));
      piece.hole = RingArea(piece.points) >= 0.0;
      rings.push_back(std::move(piece));  // `points` is not used past this point
    }
  }
}

class CSweep {
 public:
  explicit CSweep(uint32_t operation) : m_operation(operation) {}

  // Only the points are passed on, not the rings' hole flags: what is inside an operand follows
  // from the parity of edges crossed, so a ring within a ring makes a hole by itself.
  void AddOperand(const CAreaSet& set, int type) {
    for (const Ring& ring : set.rings) AddRing(ring.points, type);
  }
  bool Empty() const { return m_minima.empty(); }
  std::vector<Ring> Run(bool tidy);

 private:
  void AddRing(const std::vector<Point>& points, int type);
  void InsertBound(Edge* first);
  void InsertActive(Edge* edge);

  // Starts a chain whose single vertex is both its left and right end. Pushing the polygon on the
  // front of the list is what makes the last created ring come out first.
  OutPolygon* NewPolygon(Edge* edge, double x, double y) {
    OutPolygon& p = m_polygons.emplace_back();
    OutVertex* v = NewVertex(x, y);
    p.end[kLeft] = p.end[kRight] = v;
    p.next = m_firstPolygon;
    m_firstPolygon = &p;
    edge->out[kAbove] = &p;
    return &p;
  }
  OutVertex* NewVertex(double x, double y) {
    m_vertices.push_back({x, y, nullptr});
    return &m_vertices.back();
  }
  // Turns a missing chain into an exception that ends the whole sweep, before a null pointer could
  // be followed.
  static OutPolygon* Need(OutPolygon* p) {
    if (p == nullptr) throw InconsistentChain{};
    return p;
  }
  // Vertices go to the proxy's ends, since an edge may still point to a polygon that was merged
  // away.
  void AddLeft(OutPolygon* p, double x, double y) {
    OutVertex* v = NewVertex(x, y);
    OutPolygon* proxy = Need(p)->proxy;
    v->next = proxy->end[kLeft];
    proxy->end[kLeft] = v;
  }
  void AddRight(OutPolygon* p, double x, double y) {
    OutVertex* v = NewVertex(x, y);
    OutPolygon* proxy = Need(p)->proxy;
    proxy->end[kRight]->next = v;
    proxy->end[kRight] = v;
  }
  // Repoints each polygon that named `from`, including `from` itself, so one proxy step always
  // reaches the live chain. The walk over the full list makes a merge linear in the number of
  // polygons.
  void Redirect(OutPolygon* from, OutPolygon* to) {
    for (OutPolygon* p = m_firstPolygon; p != nullptr; p = p->next) {
      if (p->proxy == from) {
        p->active = false;
        p->proxy = to;
      }
    }
  }
  // Puts p's chain before q's and keeps q's polygon: p = A B and q = C D give A B C D. When both
  // already share a proxy the chain has closed on itself and only the hole mark matters. Each
  // later merge rewrites that mark, so the closing one decides.
  void MergeLeft(OutPolygon* p, OutPolygon* q) {
    Need(p);
    Need(q);
    q->proxy->hole = 1;
    if (p->proxy == q->proxy) return;
    OutPolygon* from = p->proxy;
    OutPolygon* to = q->proxy;
    from->end[kRight]->next = to->end[kLeft];
    to->end[kLeft] = from->end[kLeft];
    Redirect(from, to);
  }
  // The counterpart for outer rings: p's chain goes after q's, so p = A B and q = C D give C D A
  // B, and the mark is set to not a hole.
  void MergeRight(OutPolygon* p, OutPolygon* q) {
    Need(p);
    Need(q);
    q->proxy->hole = 0;
    if (p->proxy == q->proxy) return;
    OutPolygon* from = p->proxy;
    OutPolygon* to = q->proxy;
    to->end[kRight]->next = from->end[kLeft];
    to->end[kRight] = from->end[kRight];
    Redirect(from, to);
  }

  uint32_t m_operation;
  // Edges, polygons and vertices are linked by raw pointers, so they live in deques, where adding
  // at the end leaves the addresses of existing elements valid. A vector would break the links
  // when it grows.
  std::deque<Edge> m_edges;
  std::vector<LocalMinimum> m_minima;  // ascending y
  std::vector<double> m_scanbeams;
  Edge* m_active = nullptr;
  std::deque<OutPolygon> m_polygons;
  std::deque<OutVertex> m_vertices;
  OutPolygon* m_firstPolygon = nullptr;
};

void CSweep::AddRing(const std::vector<Point>& points, int type) {
  const std::size_t n = points.size();
  std::vector<Point> kept;
  for (std::size_t i = 0; i < n; ++i) {
    const double y = points[i].y;
    // A point is dropped only when both neighbours have its exact height. Of a flat run only the
    // two ends remain, and a ring lying wholly at one height vanishes.
    if (points[i == 0 ? n - 1 : i - 1].y != y || points[i + 1 == n ? 0 : i + 1].y != y) {
      kept.push_back(points[i]);
      m_scanbeams.push_back(y);
    }
  }
  const std::size_t k = kept.size();
  if (k == 0) return;
  auto next = [k](std::size_t i) { return i + 1 == k ? 0 : i + 1; };
  auto previous = [k](std::size_t i) { return i == 0 ? k - 1 : i - 1; };
  // Follows the ring from a local minimum in one direction for as long as the height strictly
  // rises, linking the edges through successor. Stopping at an equal height keeps horizontal edges
  // out and dx free of a division by zero.
  auto makeBound = [&](std::size_t start, bool forward) {
    Edge* first = nullptr;
    Edge* last = nullptr;
    std::size_t i = start;
    for (;;) {
      const std::size_t j = forward ? next(i) : previous(i);
      if (!(kept[j].y > kept[i].y)) break;
      Edge& e = m_edges.emplace_back();
      e.bottom = kept[i];
      e.top = kept[j];
      e.xb = e.bottom.x;
      e.dx = (e.top.x - e.bottom.x) / (e.top.y - e.bottom.y);
      e.type = type;
      // For a difference the clip operand is inverted: outside it counts as inside, so subject
      // minus clip can use the same formulas as an intersection.
      e.side[kClip] = m_operation == AreaSetDifference ? 1 : 0;
      e.side[kSubject] = 0;
      if (last != nullptr)
        last->successor = &e;
      else
        first = &e;
      last = &e;
      i = j;
    }
    if (first != nullptr) InsertBound(first);
  };
  // A pointed minimum passes both loops and gives two bounds. With a flat bottom, the strict and
  // non-strict tests let each end pass just one loop, so each gives the one bound that rises from
  // it.
  for (std::size_t i = 0; i < k; ++i)
    if (kept[previous(i)].y >= kept[i].y && kept[next(i)].y > kept[i].y) makeBound(i, true);
  for (std::size_t i = 0; i < k; ++i)
    if (kept[previous(i)].y > kept[i].y && kept[next(i)].y >= kept[i].y) makeBound(i, false);
}

// Heights are compared exactly, without tolerance, so bounds from both operands at one height
// share an entry. Within it they are ordered by bottom x, then by dx, the order they take just
// above that height.
void CSweep::InsertBound(Edge* first) {
  const double y = first->bottom.y;
  auto at = std::lower_bound(m_minima.begin(), m_minima.end(), y,
                             [](const LocalMinimum& m, double value) { return m.y < value; });
  if (at == m_minima.end() || at->y != y) at = m_minima.insert(at, LocalMinimum{y, nullptr});
  Edge** link = &at->firstBound;
  while (*link != nullptr) {
    const Edge* b = *link;
    if (first->bottom.x < b->bottom.x || (first->bottom.x == b->bottom.x && first->dx < b->dx)) break;
    link = &(*link)->nextBound;
  }
  first->nextBound = *link;
  *link = first;
}

// Keeps the active list ordered by x at the boundary, then by dx, so edges leaving one point stand
// in the order they have just above it. The parity walk in Run relies on this order.
void CSweep::InsertActive(Edge* edge) {
  Edge* prev = nullptr;
  Edge* at = m_active;
  while (at != nullptr && !(edge->xb < at->xb || (edge->xb == at->xb && edge->dx < at->dx))) {
    prev = at;
    at = at->next;
  }
  edge->prev = prev;
  edge->next = at;
  if (prev != nullptr)
    prev->next = edge;
  else
    m_active = edge;
  if (at != nullptr) at->prev = edge;
}

std::vector<Ring> CSweep::Run(bool tidy) {
  std::sort(m_scanbeams.begin(), m_scanbeams.end());
  // Only exactly equal heights are merged. Each minimum's height was also stored as a scanbeam, so
  // the equality test against yb below finds it.
  m_scanbeams.erase(std::unique(m_scanbeams.begin(), m_scanbeams.end()), m_scanbeams.end());
  // A closed ring is crossed an even number of times at any height, so parity is back at these
  // values at the end of each walk and needs no reset per band. The clip starts at 1 for a
  // difference because it is inverted.
  int parity[2] = {m_operation == AreaSetDifference ? 1 : 0, 0};
  std::size_t nextMinimum = 0;
  std::vector<SortedEdge> sorted;
  std::vector<Crossing> crossings;

  for (std::size_t beam = 0; beam < m_scanbeams.size(); ++beam) {
    const double yb = m_scanbeams[beam];
    const bool hasTop = beam + 1 < m_scanbeams.size();
    const double yt = hasTop ? m_scanbeams[beam + 1] : yb;

    // 1. Bounds starting here.
    if (nextMinimum < m_minima.size() && m_minima[nextMinimum].y == yb) {
      for (Edge* e = m_minima[nextMinimum].firstBound; e != nullptr; e = e->nextBound) InsertActive(e);
      ++nextMinimum;
    }

    // 2-3. Bundles of coincident edges above the boundary.
    double px = -std::numeric_limits<double>::max();
    for (Edge* e = m_active; e != nullptr; e = e->next) {
      // An edge whose top lies on this boundary does not continue above it and so counts as 0
      // there.
      e->bundle[kAbove][e->type] = e->top.y != yb;
      e->bundle[kAbove][1 - e->type] = 0;
      e->state[kAbove] = Unbundled;
    }
    if (m_active != nullptr) {
      Edge* e0 = m_active;
      for (Edge* n = m_active->next; n != nullptr; n = n->next) {
        if (!n->bundle[kAbove][n->type]) continue;
        if (Eq(e0->xb, n->xb) && Eq(e0->dx, n->dx) && e0->top.y != yb) {
          // Edges of one operand cancel in pairs: two coincident subject edges give 1 ^ 1 = 0, so
          // the head carries no subject boundary. The other operand's flag is copied, so a head
          // can stand for both. Clearing the tail's flags keeps the run from being counted twice.
          n->bundle[kAbove][n->type] ^= e0->bundle[kAbove][n->type];
          n->bundle[kAbove][1 - n->type] = e0->bundle[kAbove][1 - n->type];
          n->state[kAbove] = BundleHead;
          e0->bundle[kAbove][kClip] = 0;
          e0->bundle[kAbove][kSubject] = 0;
          e0->state[kAbove] = BundleTail;
        }
        e0 = n;
      }
    }

    // 4-6. Edge ends at the boundary.
    int horizontal[2] = {NoHorizontal, NoHorizontal};
    // The chain currently carried along a horizontal stretch, from the edge where it was opened or
    // picked up to the edge that takes it over or closes it. px is the x of the last vertex
    // written, so the stretch's end does not repeat its start.
    OutPolygon* cf = nullptr;
    for (Edge* e = m_active; e != nullptr; e = e->next) {
      int exists[2];
      // The value is 1 for an edge that only starts here, 2 for one that only ends, 3 for one that
      // passes through and 0 for none. It also picks the table column.
      for (int t = 0; t < 2; ++t) exists[t] = e->bundle[kAbove][t] + (e->bundle[kBelow][t] << 1);
      if (exists[kClip] == 0 && exists[kSubject] == 0) continue;
      e->side[kClip] = parity[kClip];
      e->side[kSubject] = parity[kSubject];
      const int pC = parity[kClip], pS = parity[kSubject];
      const int hC = horizontal[kClip] != NoHorizontal, hS = horizontal[kSubject] != NoHorizontal;
      const int aC = e->bundle[kAbove][kClip], aS = e->bundle[kAbove][kSubject];
      const int bC = e->bundle[kBelow][kClip], bS = e->bundle[kBelow][kSubject];
      bool contributing = false;
      int br = 0, bl = 0, tr = 0, tl = 0;
      switch (m_operation) {
        case AreaSetIntersection:
        case AreaSetDifference:
          contributing = (exists[kClip] && (pS || hS)) || (exists[kSubject] && (pC || hC)) ||
                         (exists[kClip] && exists[kSubject] && pC == pS);
          // br is the state before the edge above the boundary, and bl adds the flip by the edge's
          // upper part. For tr and tl below the boundary, a running horizontal edge flips the
          // state first, then the edge's lower part does.
          br = pC && pS;
          bl = (pC ^ aC) && (pS ^ aS);
          tr = (pC ^ hC) && (pS ^ hS);
          tl = (pC ^ hC ^ bC) && (pS ^ hS ^ bS);
          break;
        case AreaSetExclusiveOr:
          contributing = exists[kClip] || exists[kSubject];
          br = pC ^ pS;
          bl = (pC ^ aC) ^ (pS ^ aS);
          tr = (pC ^ hC) ^ (pS ^ hS);
          tl = (pC ^ hC ^ bC) ^ (pS ^ hS ^ bS);
          break;
        default:  // union
          contributing = (exists[kClip] && (!pS || hS)) || (exists[kSubject] && (!pC || hC)) ||
                         (exists[kClip] && exists[kSubject] && pC == pS);
          br = pC || pS;
          bl = (pC ^ aC) || (pS ^ aS);
          tr = (pC ^ hC) || (pS ^ hS);
          tl = (pC ^ hC ^ bC) || (pS ^ hS ^ bS);
          break;
      }
      // Parity moves on even for edges that do not contribute, as later edges depend on it. It
      // must be updated after the four regions are computed and before the table lookup, which
      // expects the parity behind the edge.
      parity[kClip] ^= aC;
      parity[kSubject] ^= aS;
      for (int t = 0; t < 2; ++t)
        if (exists[t] != 0) horizontal[t] = kNextHorizontal[horizontal[t]][(exists[t] - 1) * 2 + parity[t]];
      if (!contributing) continue;

      const double x = e->xb;
      const double y = yb;
      switch (tr + (tl << 1) + (br << 2) + (bl << 3)) {
        case ExternalMaximum:
          if (x != px) {
            AddLeft(cf, x, y);
            px = x;
          }
          MergeRight(cf, e->out[kBelow]);
          cf = nullptr;
          break;
        case ExternalRightIntermediate:
          if (x != px) {
            AddRight(cf, x, y);
            px = x;
          }
          e->out[kAbove] = cf;
          cf = nullptr;
          break;
        case RightEdge:
          // A vertex is written only where an input edge begins. At a boundary that some other
          // edge's vertex caused, the chain just passes from below to above.
          if (e->bottom.y == yb) AddRight(e->out[kBelow], x, y);
          e->out[kAbove] = e->out[kBelow];
          px = x;
          break;
        case ExternalMinimum:
        case InternalMinimum:
          NewPolygon(e, x, y);
          px = x;
          cf = e->out[kAbove];
          break;
        // Two parts of the result touch at this point: the one below is closed or joined first,
        // then a new chain opens at the same place. The old chain must be taken from the edge
        // before the new one is stored.
        case ExternalMaximumAndMinimum:
          if (x != px) {
            AddLeft(cf, x, y);
            px = x;
          }
          MergeRight(cf, e->out[kBelow]);
          e->out[kBelow] = nullptr;
          NewPolygon(e, x, y);
          cf = e->out[kAbove];
          break;
        case InternalRightIntermediate:
          AddRight(Need(e->out[kBelow]), x, y);
          px = x;
          cf = e->out[kBelow];
          e->out[kBelow] = nullptr;
          break;
        case ExternalLeftIntermediate:
          AddLeft(Need(e->out[kBelow]), x, y);
          px = x;
          cf = e->out[kBelow];
          break;
        case InternalMaximumAndMinimum:
          if (x != px) {
            AddRight(cf, x, y);
            px = x;
          }
          MergeLeft(cf, e->out[kBelow]);
          e->out[kBelow] = nullptr;
          NewPolygon(e, x, y);
          cf = e->out[kAbove];
          break;
        case LeftEdge:
          if (e->bottom.y == yb) AddLeft(e->out[kBelow], x, y);
          e->out[kAbove] = e->out[kBelow];
          px = x;
          break;
        case InternalLeftIntermediate:
          if (x != px) {
            AddLeft(cf, x, y);
            px = x;
          }
          e->out[kAbove] = cf;
          cf = nullptr;
          break;
        case InternalMaximum:
          if (x != px) {
            AddRight(cf, x, y);
            px = x;
          }
          MergeLeft(cf, e->out[kBelow]);
          cf = nullptr;
          e->out[kBelow] = nullptr;
          break;
        default:  // bottom edge, top edge, empty, full
          break;
      }
    }

    // 7. Edges ending here leave; the others get their x at the beam's top.
    for (Edge* e = m_active; e != nullptr;) {
      // Read before the edge may be unlinked, so the walk can go on. Removal has to wait until
      // here because the walk above still needed the ending edges.
      Edge* following = e->next;
      if (e->top.y == yb) {
        Edge* prev = e->prev;
        if (prev != nullptr)
          prev->next = following;
        else
          m_active = following;
        if (following != nullptr) following->prev = prev;
        if (e->state[kBelow] == BundleHead && prev != nullptr && prev->state[kBelow] == BundleTail) {
          prev->out[kBelow] = e->out[kBelow];
          prev->state[kBelow] = Unbundled;
          if (prev->prev != nullptr && prev->prev->state[kBelow] == BundleTail) prev->state[kBelow] = BundleHead;
        }
      } else if (hasTop) {
        // The end point is taken as stored, so it equals the successor's bottom exactly. In
        // between, x is computed from the edge's own bottom and not from the previous band, which
        // keeps rounding errors from adding up.
        e->xt = e->top.y == yt ? e->top.x : e->bottom.x + e->dx * (yt - e->bottom.y);
      }
      e = following;
    }
    // At the highest boundary no band follows.
    if (!hasTop) break;

    // 8. Crossings within the beam, lowest first.
    const double dy = yt - yb;
    sorted.clear();
    crossings.clear();
    for (Edge* e = m_active; e != nullptr; e = e->next) {
      if (!(e->state[kAbove] == BundleHead || e->bundle[kAbove][kClip] || e->bundle[kAbove][kSubject])) continue;
      std::size_t at = sorted.size();
      // An insertion sort by x at the band's top: each earlier edge that must be passed is one
      // crossing. Edges with equal dx, or with nearly equal change of x, are treated as not
      // crossing, which also keeps the division below sound.
      while (at > 0) {
        const SortedEdge& s = sorted[at - 1];
        const double denominator = (s.xt - s.xb) - (e->xt - e->xb);
        if (e->xt >= s.xt || e->dx == s.dx || std::abs(denominator) <= 1e-9) break;
        // r is the crossing's share of the band's height. With s going from 0 to 10 and e from 4
        // to 6, the denominator is 10 - 2 = 8, r = 4 / 8 = 0.5 and the crossing lies at x = 5,
        // halfway up.
        const double r = (e->xb - s.xb) / denominator;
        Crossing c{{s.edge, e}, s.xb + r * (s.xt - s.xb), r * dy};
        auto position = std::upper_bound(crossings.begin(), crossings.end(), c.y,
                                         [](double value, const Crossing& other) { return value < other.y; });
        crossings.insert(position, c);
        --at;
      }
      sorted.insert(sorted.begin() + static_cast<std::ptrdiff_t>(at), SortedEdge{e, e->xb, e->xt, e->dx});
    }

    // Crossings are taken by height, but where several edges cross at one point the heights
    // computed for the pairs differ in their last bits; a crossing is taken only when its two
    // bundles are neighbours, else the next crossing of neighbours comes first.
    auto neighbours = [](const Edge* left, const Edge* right) {
      // A bundle's tails stand before its head, so the tails of the right bundle are skipped to
      // reach its head.
      const Edge* n = left->next;
      while (n != nullptr && n != right && n->state[kAbove] == BundleTail) n = n->next;
      return n == right;
    };
    for (std::size_t index = 0; index < crossings.size(); ++index) {
      if (!neighbours(crossings[index].edge[0], crossings[index].edge[1])) {
        std::size_t other = index + 1;
        while (other < crossings.size() && !neighbours(crossings[other].edge[0], crossings[other].edge[1])) ++other;
        if (other == crossings.size()) throw InconsistentChain{};
        std::swap(crossings[index], crossings[other]);
      }
      const Crossing& c = crossings[index];
      Edge* e0 = c.edge[0];
      Edge* e1 = c.edge[1];
      // A bundle whose edges cancelled out bounds nothing; its crossing yields no vertex but still
      // changes the order and the sides below.
      if ((e0->bundle[kAbove][kClip] || e0->bundle[kAbove][kSubject]) &&
          (e1->bundle[kAbove][kClip] || e1->bundle[kAbove][kSubject])) {
        OutPolygon* p = e0->out[kAbove];
        OutPolygon* q = e1->out[kAbove];
        const double ix = c.x;
        const double iy = c.y + yb;
        int in[2];
        // Finds whether the wedge between the two edges just below the crossing is inside operand
        // t: right of e0 when e0 bounds t, left of e1 when e1 does, otherwise where both edges
        // already lie inside it.
        for (int t = 0; t < 2; ++t) {
          in[t] = (e0->bundle[kAbove][t] && !e0->side[t]) || (e1->bundle[kAbove][t] && e1->side[t]) ||
                  (!e0->bundle[kAbove][t] && !e1->bundle[kAbove][t] && e0->side[t] && e1->side[t]);
        }
        const int a0C = e0->bundle[kAbove][kClip], a0S = e0->bundle[kAbove][kSubject];
        const int a1C = e1->bundle[kAbove][kClip], a1S = e1->bundle[kAbove][kSubject];
        int tr, tl, br, bl;
        switch (m_operation) {
          case AreaSetIntersection:
          case AreaSetDifference:
            // tr is the wedge below the crossing, tl the region right of it, br the region left of
            // it and bl the wedge above. Each is reached from the lower wedge by flipping for the
            // edges passed on the way.
            tr = in[kClip] && in[kSubject];
            tl = (in[kClip] ^ a1C) && (in[kSubject] ^ a1S);
            br = (in[kClip] ^ a0C) && (in[kSubject] ^ a0S);
            bl = (in[kClip] ^ a1C ^ a0C) && (in[kSubject] ^ a1S ^ a0S);
            break;
          case AreaSetExclusiveOr:
            tr = in[kClip] ^ in[kSubject];
            tl = (in[kClip] ^ a1C) ^ (in[kSubject] ^ a1S);
            br = (in[kClip] ^ a0C) ^ (in[kSubject] ^ a0S);
            bl = (in[kClip] ^ a1C ^ a0C) ^ (in[kSubject] ^ a1S ^ a0S);
            break;
          default:
            tr = in[kClip] || in[kSubject];
            tl = (in[kClip] ^ a1C) || (in[kSubject] ^ a1S);
            br = (in[kClip] ^ a0C) || (in[kSubject] ^ a0S);
            bl = (in[kClip] ^ a1C ^ a0C) || (in[kSubject] ^ a1S ^ a0S);
            break;
        }
        // The classes mean the same as at a boundary, but here a missing chain makes the action be
        // skipped instead of ending the sweep. Where a boundary of the result goes on, its chain
        // changes from one edge to the other.
        switch (tr + (tl << 1) + (br << 2) + (bl << 3)) {
          case ExternalMinimum:
          case InternalMinimum:
            NewPolygon(e0, ix, iy);
            e1->out[kAbove] = e0->out[kAbove];
            break;
          case ExternalRightIntermediate:
            if (p != nullptr) {
              AddRight(p, ix, iy);
              e1->out[kAbove] = p;
              e0->out[kAbove] = nullptr;
            }
            break;
          case ExternalLeftIntermediate:
            if (q != nullptr) {
              AddLeft(q, ix, iy);
              e0->out[kAbove] = q;
              e1->out[kAbove] = nullptr;
            }
            break;
          case ExternalMaximum:
            if (p != nullptr && q != nullptr) {
              AddLeft(p, ix, iy);
              MergeRight(p, q);
              e0->out[kAbove] = nullptr;
              e1->out[kAbove] = nullptr;
            }
            break;
          case InternalLeftIntermediate:
            if (p != nullptr) {
              AddLeft(p, ix, iy);
              e1->out[kAbove] = p;
              e0->out[kAbove] = nullptr;
            }
            break;
          case InternalRightIntermediate:
            if (q != nullptr) {
              AddRight(q, ix, iy);
              e0->out[kAbove] = q;
              e1->out[kAbove] = nullptr;
            }
            break;
          case InternalMaximum:
            if (p != nullptr && q != nullptr) {
              AddRight(p, ix, iy);
              MergeLeft(p, q);
              e0->out[kAbove] = nullptr;
              e1->out[kAbove] = nullptr;
            }
            break;
          case InternalMaximumAndMinimum:
            if (p != nullptr && q != nullptr) {
              AddRight(p, ix, iy);
              MergeLeft(p, q);
              NewPolygon(e0, ix, iy);
              e1->out[kAbove] = e0->out[kAbove];
            }
            break;
          case ExternalMaximumAndMinimum:
            if (p != nullptr && q != nullptr) {
              AddLeft(p, ix, iy);
              MergeRight(p, q);
              NewPolygon(e0, ix, iy);
              e1->out[kAbove] = e0->out[kAbove];
            }
            break;
          default:
            break;
        }
      }
      // Above the crossing e1 lies left of e0, so each has the other on its opposite side, and its
      // side flips for the operands that the other bounds.
      for (int t = 0; t < 2; ++t) {
        if (e0->bundle[kAbove][t]) e1->side[t] = !e1->side[t];
        if (e1->bundle[kAbove][t]) e0->side[t] = !e0->side[t];
      }
      // e0's bundle (e0 and, when it heads a bundle, the tails before it) moves behind e1.
      Edge* first = e0;
      if (e0->state[kAbove] == BundleHead)
        while (first->prev != nullptr && first->prev->state[kAbove] == BundleTail) first = first->prev;
      // The range is unlinked and put back right after e1. Normally e1 (after its own tails)
      // follows e0 directly; crossings that tolerances let through out of order still leave a
      // well-formed list this way.
      Edge* before = first->prev;
      Edge* after = e0->next;
      if (before != nullptr)
        before->next = after;
      else
        m_active = after;
      if (after != nullptr) after->prev = before;
      Edge* beyond = e1->next;
      e1->next = first;
      first->prev = e1;
      e0->next = beyond;
      if (beyond != nullptr) beyond->prev = e0;
    }

    // 9. Successors take over at the beam's top.
    for (Edge* e = m_active; e != nullptr;) {
      Edge* following = e->next;
      Edge* successor = e->successor;
      // The edge's state above this boundary becomes the successor's state below the next one, at
      // the same place in the list. The successor's xb was set when it was built.
      if (e->top.y == yt && successor != nullptr) {
        successor->out[kBelow] = e->out[kAbove];
        successor->state[kBelow] = e->state[kAbove];
        successor->bundle[kBelow][kClip] = e->bundle[kAbove][kClip];
        successor->bundle[kBelow][kSubject] = e->bundle[kAbove][kSubject];
        Edge* prev = e->prev;
        if (prev != nullptr)
          prev->next = successor;
        else
          m_active = successor;
        if (following != nullptr) following->prev = successor;
        successor->prev = prev;
        successor->next = following;
        successor->out[kAbove] = nullptr;
      } else {
        // An edge that ends at yt without a successor also comes through here. It stays active for
        // the next boundary, where it is seen as ending and is then removed.
        e->out[kBelow] = e->out[kAbove];
        e->state[kBelow] = e->state[kAbove];
        e->bundle[kBelow][kClip] = e->bundle[kAbove][kClip];
        e->bundle[kBelow][kSubject] = e->bundle[kAbove][kSubject];
        e->xb = e->xt;
      }
      e->out[kAbove] = nullptr;
      e = following;
    }
  }

  // Rings from the polygons still active, the one created last first.
  std::vector<Ring> rings;
  // A chain cannot hold more vertices than were made, so a longer walk means its links form a
  // loop.
  const std::size_t vertexLimit = m_vertices.size();
  for (OutPolygon* polygon = m_firstPolygon; polygon != nullptr; polygon = polygon->next) {
    if (!polygon->active) continue;
    Ring ring;
    std::size_t count = 0;
    for (OutVertex* v = polygon->proxy->end[kLeft]; v != nullptr; v = v->next) {
      if (++count > vertexLimit) throw InconsistentChain{};
      ring.points.push_back({v->x, v->y});
    }
    if (ring.points.size() <= 2) continue;
    ring.hole = polygon->proxy->hole > 0;
    rings.push_back(std::move(ring));
  }
  // Outer rings are turned to negative area and holes to positive or zero. This comes before the
  // split, which tells holes from outer rings by direction alone.
  for (Ring& ring : rings) {
    if (tidy) RemoveRedundantVertices(ring.points, 1e-9);
    const double area = RingArea(ring.points);
    if ((!ring.hole && area >= 0.0) || (ring.hole && area < 0.0)) std::reverse(ring.points.begin(), ring.points.end());
  }
  if (tidy) SplitSelfTouchingRings(rings);
  // Tidying and splitting can leave rings of one or two points, which enclose nothing.
  std::erase_if(rings, [](const Ring& r) { return r.points.size() < 3; });
  return rings;
}

}  // namespace

// Returns false only when the sweep met a broken chain. An empty outcome is a success with a
// cleared result. An operation value other than intersection, difference or exclusive or is
// handled as a union.
bool CombineAreaSets(uint32_t operation, const CAreaSet& subject, const CAreaSet& clip, CAreaSet& result, bool tidy) {
  const bool noSubject = subject.rings.empty();
  const bool noClip = clip.rings.empty();
  const bool cutsToNothing = operation == AreaSetIntersection || operation == AreaSetDifference;
  // These cases are empty without a sweep. A union or difference with an empty clip still runs, so
  // the subject comes back with overlaps resolved by parity and its rings reoriented.
  if ((noSubject && noClip) || (noSubject && cutsToNothing) || (noClip && operation == AreaSetIntersection)) {
    result.Clear();
    return true;
  }
  // Both operands are read into the sweep before the result changes: it may be either of them.
  CSweep sweep(operation);
  sweep.AddOperand(clip, kClip);
  sweep.AddOperand(subject, kSubject);
  // Rings were given, but none rises from a minimum, for example when their points share one
  // height.
  if (sweep.Empty()) {
    result.Clear();
    return true;
  }
  try {
    // If Run throws, the assignment does not take place, and the previous rings stay.
    result.rings = sweep.Run(tidy);
  } catch (const InconsistentChain&) {
    LogMessage(1, "CombineAreaSets() : operation %u met an inconsistent output chain; the result is left unchanged",
               static_cast<unsigned>(operation));
    return false;
  }
  return true;
}

// True only if the overlap keeps at least one ring of three or more points after tidying. After a
// failed sweep `overlap` is still empty, and the answer is false.
bool AreaSetsIntersect(const CAreaSet& a, const CAreaSet& b) {
  CAreaSet overlap;
  CombineAreaSets(AreaSetIntersection, a, b, overlap, true);
  return !overlap.rings.empty();
}

}  // namespace Vyk::Cad
