/*
 * Carries a point through the shifts: finding the grid that covers it, making that grid ready, and
 * subtracting the offset read there. find_transform walks a tree of bounded shifts down to the
 * most detailed one. A grid_shift holds no nodes until it reads them, so prepare, read_all or
 * read_around has to come before apply; prepare also wraps and snaps the point in place. apply
 * then interpolates over the nodes that the grid's data check accepts and throws undefined_result
 * where they give no value. The triangle network needs no reading, but it remembers the triangle
 * used last, so its apply changes the object.
 */
#include "Geo2Transforms.h"

#include <atomic>
#include <cmath>

namespace Vyk::geo2 {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Record arithmetic for the two offset kinds.
vertex Add(const vertex& a, const vertex& b) { return {a.x + b.x, a.y + b.y}; }
vertex Sub(const vertex& a, const vertex& b) { return {a.x - b.x, a.y - b.y}; }
vertex Mul(const vertex& a, double t) { return {a.x * t, a.y * t}; }
offset_height Add(const offset_height& a, const offset_height& b) { return {a.value + b.value}; }
offset_height Sub(const offset_height& a, const offset_height& b) { return {a.value - b.value}; }
offset_height Mul(const offset_height& a, double t) { return {a.value * t}; }

template <class T>
T Lerp(const T& p, const T& q, double t) {
  return Add(p, Mul(Sub(q, p), t));
}
// Value on the plane through three corners of a cell: p is the right-angled corner, s runs from p
// towards q and t from p towards r. At s = 0 and t = 0 the result is p itself.
template <class T>
T Tri(const T& p, const T& q, const T& r, double s, double t) {
  return Add(Add(p, Mul(Sub(q, p), s)), Mul(Sub(r, p), t));
}

// A coordinate outside [min, max] by no more than a hundredth of the spacing is set to the bound.
double Snap(double value, double lo, double hi, double step) {
  // With a spacing of 0.5 the tolerance is 0.005, so 9.996 becomes 10 at a lower bound of 10,
  // while 9.99 is returned unchanged and fails the caller's range test.
  const double tolerance = 0.01 * step;
  if (value < lo && lo - value <= tolerance) return lo;
  if (value > hi && value - hi <= tolerance) return hi;
  return value;
}

// Each value is atomic by itself, not as a pair: a reader running beside set_grid_values may see
// the new mask together with the old maximum.
std::atomic<double> g_maskValue{-999.0};
std::atomic<double> g_maxValue{1000000.0};

}  // namespace

double grid_max_value() { return g_maxValue.load(); }
double grid_mask_value() { return g_maskValue.load(); }
void set_grid_values(double maskValue, double maxValue) {
  g_maskValue.store(maskValue);
  g_maxValue.store(maxValue);
}

// Moves x by at most one turn, and only when it lies more than a turn away from the opposite
// bound. For a grid from -10 to 10 degrees, 355 exceeds -10 + 360 and becomes -5; for one from 350
// to 370, 5 is below 370 - 360 and becomes 365. Without one of the two flag pairs x comes back as
// it is.
double wrap_longitude(double x, uint16_t flags, double xMin, double xMax) {
  double turn = 0.0;
  if ((flags & 0x0102) == 0x0102) {
    turn = kTwoPi;
  } else if ((flags & 0x0202) == 0x0202) {
    turn = 360.0;
  }
  if (turn == 0.0) return x;
  if (x < xMax - turn) return x + turn;
  if (x > xMin + turn) return x - turn;
  return x;
}

// ---------------------------------------------------------------------------------------------
// bounded_shift

bounded_shift::bounded_shift(const bounded_shift& other)
    : transform(other),
      m_sourceFlags(other.m_sourceFlags),
      m_targetFlags(other.m_targetFlags),
      m_xMin(other.m_xMin),
      m_yMin(other.m_yMin),
      m_xMax(other.m_xMax),
      m_yMax(other.m_yMax),
      m_name(other.m_name) {
  // Children are owned through unique_ptr, so the whole subtree is copied; cloning through the
  // virtual call keeps the derived type of each child.
  for (const auto& child : other.m_children) m_children.push_back(child->clone_shift());
}

// clone returns a plain transform pointer, and the static_cast is unchecked. It holds as long as a
// class derived from bounded_shift returns a bounded_shift from its clone.
std::unique_ptr<bounded_shift> bounded_shift::clone_shift() const {
  std::unique_ptr<transform> copy = clone();
  return std::unique_ptr<bounded_shift>(static_cast<bounded_shift*>(copy.release()));
}

// Copies the bounded_shift part only; data of derived classes stays as it was. The self test is
// needed because the children are cleared before the other's are read.
void bounded_shift::assign(const bounded_shift& other) {
  if (this == &other) return;
  m_sourceFlags = other.m_sourceFlags;
  m_targetFlags = other.m_targetFlags;
  m_xMin = other.m_xMin;
  m_yMin = other.m_yMin;
  m_xMax = other.m_xMax;
  m_yMax = other.m_yMax;
  m_name = other.m_name;
  m_children.clear();
  for (const auto& child : other.m_children) m_children.push_back(child->clone_shift());
}

bool bounded_shift::prepare(vertex3d&, uint16_t) { return false; }

bool bounded_shift::contains(const vertex3d& p) const {
  const double x = m_sourceFlags ? wrap_longitude(p.x, m_sourceFlags, m_xMin, m_xMax) : p.x;
  return x >= m_xMin && x <= m_xMax && p.y >= m_yMin && p.y <= m_yMax;
}

// Open bounds: a point on the border is not held, which leaves the edge of a child to its parent
// in find_transform.
bool bounded_shift::contains_strictly(const vertex3d& p) const {
  const double x = m_sourceFlags ? wrap_longitude(p.x, m_sourceFlags, m_xMin, m_xMax) : p.x;
  return x > m_xMin && x < m_xMax && p.y > m_yMin && p.y < m_yMax;
}

// Accepts the limits of an axis in either order, since contains relies on minimum <= maximum. The
// two spacings are not used here.
void bounded_shift::set_bounds(double xMin, double xMax, double, double yMin, double yMax, double) {
  m_xMin = std::min(xMin, xMax);
  m_xMax = std::max(xMin, xMax);
  m_yMin = std::min(yMin, yMax);
  m_yMax = std::max(yMin, yMax);
}

bounded_shift* find_transform(const vertex3d& p, const std::vector<std::unique_ptr<bounded_shift>>& list) {
  // No scratch list: two passes over the top level, so lookups on two threads never meet.
  bounded_shift* start = nullptr;
  // First pass: a shift with the point in its interior wins over one that it merely touches. With
  // 0 to 10 listed before 5 to 15, x = 10 selects the second.
  for (const auto& t : list) {
    if (t->contains(p) && t->contains_strictly(p)) {
      start = t.get();
      break;
    }
  }
  // Second pass, for points on a border: with neighbours 0 to 10 and 10 to 20, x = 10 is interior
  // to neither and the first in the list is taken.
  if (!start) {
    for (const auto& t : list) {
      if (t->contains(p)) {
        start = t.get();
        break;
      }
    }
  }
  if (!start) return nullptr;
  bounded_shift* current = start;
  // Goes down one level per round and ends when no child holds the point strictly. The break
  // matters: the inner loop still walks the children of the previous node once current has
  // changed. Among overlapping siblings the first one wins.
  for (bool descended = true; descended;) {
    descended = false;
    for (const auto& child : current->children()) {
      if (child->contains_strictly(p)) {
        current = child.get();
        descended = true;
        break;
      }
    }
  }
  return current;
}

// ---------------------------------------------------------------------------------------------
// Data checks

bool grid_mask_check::valid(double value) const { return std::fabs(value - m_mask) > 2.220446049250313e-16; }

// The scale is kept after use, so a second call would multiply the mask again: scale 0.5 turns
// -999 into -499.5, then into -249.75.
void grid_mask_check::normalize() {
  if (m_scale == 0.0) m_scale = 1.0;
  m_mask *= m_scale;
}

bool grid_min_max_check::valid(const vertex& v) const {
  return m_minX <= v.x && v.x <= m_maxX && m_minY <= v.y && v.y <= m_maxY;
}

// A single value is tested against the x pair alone, so the limits of a height grid have to be
// given as x limits.
bool grid_min_max_check::valid(double value) const { return m_minX <= value && value <= m_maxX; }

void grid_min_max_check::normalize() {
  if (m_scaleX == 0.0) m_scaleX = 1.0;
  if (m_scaleY == 0.0) m_scaleY = 1.0;
  m_minX *= m_scaleX;
  m_maxX *= m_scaleX;
  m_minY *= m_scaleY;
  m_maxY *= m_scaleY;
  // A negative scale reverses a pair: 2 to 5 scaled by -1 gives -2 to -5, which no value could
  // satisfy until swapped to -5 to -2.
  if (m_minX > m_maxX) std::swap(m_minX, m_maxX);
  if (m_minY > m_maxY) std::swap(m_minY, m_maxY);
}

// ---------------------------------------------------------------------------------------------
// Interpolation

template <class T>
T grid_interpolate<T>::interpolate(double x, double y) const {
  return by_method(method, x, y);
}

template <class T>
T grid_interpolate<T>::by_method(int m, double x, double y) const {
  if (m == 0) return bilinear(x, y);
  if (m == 1) return spline(x, y);
  throw undefined_result({x, y, 0.0});
}

// Finds the cell of the point and its fractions fu and fv, notes which of the four corners are
// usable, and picks the formula those corners allow. Corners are A (i, j), B (i+1, j), C (i, j+1)
// and D (i+1, j+1).
template <class T>
T grid_interpolate<T>::bilinear(double x, double y) const {
  const vertex3d point{x, y, 0.0};
  const unsigned nx = this->nx;
  const unsigned ny = this->rows();
  if (nx == 0 || ny == 0 || !(this->dx > 0.0) || !(this->dy > 0.0)) throw undefined_result(point);
  // Written as a negated condition so that a NaN coordinate also ends here, before the casts to
  // unsigned below.
  if (!(x >= this->x0 && x <= this->x1() && y >= this->y0 && y <= this->y1())) throw undefined_result(point);
  const double u = (x - this->x0) / this->dx;
  const double v = (y - this->y0) / this->dy;
  const double fi = std::floor(u);
  const double fj = std::floor(v);
  const unsigned i = static_cast<unsigned>(fi);
  const unsigned j = static_cast<unsigned>(fj);
  const double fu = u - fi;
  const double fv = v - fj;
  if (fu == 0.0 && fv == 0.0) return this->at(i, j);

  // x1() and y1() lie one step beyond the last node, so a point may fall in a cell whose right or
  // upper corners do not exist. Those count as empty instead of reaching at(), which would throw.
  const auto present = [&](unsigned ci, unsigned cj) { return ci < nx && cj < ny && check->valid(this->at(ci, cj)); };
  const unsigned mask = (present(i, j) ? 1u : 0u) | (present(i + 1, j) ? 2u : 0u) | (present(i, j + 1) ? 4u : 0u) |
                        (present(i + 1, j + 1) ? 8u : 0u);
  const auto A = [&] { return this->at(i, j); };
  const auto B = [&] { return this->at(i + 1, j); };
  const auto C = [&] { return this->at(i, j + 1); };
  const auto D = [&] { return this->at(i + 1, j + 1); };
  // With only a diagonal to go by, a value is given in a band around it. The position along it is
  // the root mean square of the fractions: fu = 0.8 and fv = 0.6 differ by 0.2 and give t = 0.707
  // from A to D.
  const auto diagonalAD = [&]() -> T {
    if (std::fabs(fu - fv) <= 0.5) return Lerp(A(), D(), std::sqrt((fu * fu + fv * fv) / 2.0));
    throw undefined_result(point);
  };
  const auto diagonalBC = [&]() -> T {
    if (std::fabs(fu - (1.0 - fv)) <= 0.5) return Lerp(C(), B(), std::sqrt((fu * fu + (1.0 - fv) * (1.0 - fv)) / 2.0));
    throw undefined_result(point);
  };
  // The bits are A 1, B 2, C 4 and D 8. All four give the bilinear value; a single usable corner
  // gives its own value to the whole cell; none leads to the throw at the end.
  switch (mask) {
    case 15: return Lerp(Lerp(A(), B(), fu), Lerp(C(), D(), fu), fv);
    case 1: return A();
    case 2: return B();
    case 4: return C();
    case 8: return D();
    // Two corners on one side serve only the half of the cell next to that side; farther away the
    // result is undefined.
    case 3:
      if (fv <= 0.5) return Lerp(A(), B(), fu);
      break;
    case 5:
      if (fu <= 0.5) return Lerp(A(), C(), fv);
      break;
    case 10:
      if (fu >= 0.5) return Lerp(B(), D(), fv);
      break;
    case 12:
      if (fv >= 0.5) return Lerp(C(), D(), fu);
      break;
    case 9: return diagonalAD();
    case 6: return diagonalBC();
    // Three corners: inside their triangle the plane through them is used, beyond it the diagonal
    // that bounds it. With D empty, fu = 0.25 and fv = 0.5 lie in the triangle; fu = 0.8 and fv =
    // 0.6 use the diagonal; fu = fv = 0.9 is too far from it and throws. The next three cases are
    // the same with another corner empty.
    case 7: return fu + fv < 1.0 ? Tri(A(), B(), C(), fu, fv) : diagonalBC();
    case 11: return fv < fu ? Tri(B(), D(), A(), fv, 1.0 - fu) : diagonalAD();
    case 13: return fu < fv ? Tri(C(), A(), D(), 1.0 - fv, fu) : diagonalAD();
    case 14: return fu + fv > 1.0 ? Tri(D(), C(), B(), 1.0 - fu, 1.0 - fv) : diagonalBC();
    default: break;
  }
  throw undefined_result(point);
}

// Weights the 4 by 4 nodes around the point, separably in x and y. Where that block is incomplete
// the bilinear value stands in if fallback is 0; otherwise undefined_result is thrown.
template <class T>
T grid_interpolate<T>::spline(double x, double y) const {
  const vertex3d point{x, y, 0.0};
  const unsigned nx = this->nx;
  const unsigned ny = this->rows();
  if (nx == 0 || ny == 0 || !(this->dx > 0.0) || !(this->dy > 0.0)) throw undefined_result(point);
  const double u = (x - this->x0) / this->dx;
  const double v = (y - this->y0) / this->dy;
  if (!std::isfinite(u) || !std::isfinite(v)) throw undefined_result(point);
  const double fi = std::floor(u);
  const double fj = std::floor(v);
  const double fu = u - fi;
  const double fv = v - fj;
  if (fu == 0.0 && fv == 0.0 && fi >= 0.0 && fj >= 0.0 && fi < nx && fj < ny) {
    return this->at(static_cast<unsigned>(fi), static_cast<unsigned>(fj));
  }
  const auto fallbackOr = [&]() -> T {
    if (fallback == 0) return bilinear(x, y);
    throw undefined_result(point);
  };
  // Nodes i-1 to i+2 must exist: with nx = 5, u may run from 1 to just below 3. Subtracting in
  // double keeps a grid of fewer than two nodes from wrapping around.
  if (!(u >= 1.0 && u < nx - 2.0 && v >= 1.0 && v < ny - 2.0)) return fallbackOr();
  const unsigned i = static_cast<unsigned>(fi);
  const unsigned j = static_cast<unsigned>(fj);
  // The four weights sum to 1, so a constant grid is reproduced; t = 0.5 gives -0.0625, 0.5625,
  // 0.5625 and -0.0625.
  const auto weights = [](double t, double w[4]) {
    const double t2 = t * t;
    const double t3 = t2 * t;
    w[0] = -0.5 * t3 + t2 - 0.5 * t;
    w[1] = 1.5 * t3 - 2.5 * t2 + 1.0;
    w[2] = -1.5 * t3 + 2.0 * t2 + 0.5 * t;
    w[3] = 0.5 * t3 - 0.5 * t2;
  };
  double wx[4], wy[4];
  weights(fu, wx);
  weights(fv, wy);
  T sum{};
  for (int b = -1; b <= 2; ++b) {
    for (int a = -1; a <= 2; ++a) {
      const T& node = this->at(i + a, j + b);
      // One unusable node among the sixteen gives up the spline for this point, since the
      // remaining weights would no longer sum to 1.
      if (!check->valid(node)) return fallbackOr();
      sum = Add(sum, Mul(node, wx[a + 1] * wy[b + 1]));
    }
  }
  return sum;
}

// The header declares these instantiations extern, so the template bodies defined here have to be
// instantiated here for other units to link.
template class grid_interpolate<vertex>;
template class grid_interpolate<offset_height>;

template <>
vertex3d offset_grid<vertex>::apply(const vertex3d& p) {
  const vertex d = m_grid->interpolate(p.x, p.y);
  return {p.x - d.x, p.y - d.y, p.z};
}

template <>
vertex3d offset_grid<offset_height>::apply(const vertex3d& p) {
  const offset_height h = m_grid->interpolate(p.x, p.y);
  return {p.x, p.y, p.z - h.value};
}

// ---------------------------------------------------------------------------------------------
// grid_shift

template <class T>
grid_shift<T>::grid_shift(const grid_2d_loader& source) : m_loader(source) {
  m_name = m_loader.subgrid_name();
  if (m_loader.has_loader()) {
    const auto xs = m_loader.x_limits();
    const auto ys = m_loader.y_limits();
    set_bounds(xs[0], xs[1], xs[2], ys[0], ys[1], ys[2]);
    m_fullDx = xs[2];
    m_fullDy = ys[2];
    const uint16_t flags = m_loader.unit_flags();
    set_flags(flags, flags);
    auto& g = m_offsets.grid();
    const grid_loader* first = m_loader.first();
    // Chooses the data check: the value limits of the loader if it has them, else plus and minus
    // the process-wide maximum if there is no null marker, else the marker itself. The maximum is
    // read now, so a later set_grid_values does not reach a shift already built.
    if (first->has_value_limits()) {
      const grid_loader* second = m_loader.second();
      g.check = std::make_unique<grid_min_max_check>(1.0, 1.0, first->value_min(), second ? second->value_min() : 0.0,
                                                     first->value_max(), second ? second->value_max() : 0.0);
    } else if (!first->has_null()) {
      const double m = grid_max_value();
      g.check = std::make_unique<grid_min_max_check>(1.0, 1.0, -m, -m, m, m);
    } else {
      g.check = std::make_unique<grid_mask_check>(1.0, first->null_value());
    }
  }
}

template <class T>
grid_shift<T>::grid_shift(const grid_shift& other)
    : bounded_shift(other),
      m_loader(other.m_loader),
      m_offsets(std::make_shared<grid_interpolate<T>>(other.m_offsets.grid())),
      m_fullDx(other.m_fullDx),
      m_fullDy(other.m_fullDy) {
  // The copy reads its own data: a window belongs to one loader.
  auto& g = m_offsets.grid();
  // prepare takes nx = 0 to mean that nothing is loaded, so the copy reads on its first use.
  g.values.clear();
  g.nx = 0;
}


// Moves freshly read nodes into the grid and sets origin and spacing to those of the loaded
// window. If the node count does not match the window, the grid is emptied: interpolation then
// throws undefined_result and the next prepare reads again.
template <class T>
void grid_shift<T>::take(std::vector<T>& values) {
  auto& g = m_offsets.grid();
  const grid_loader* first = m_loader.first();
  const auto window = first->window();
  const auto xs = first->x_limits_loaded();
  const auto ys = first->y_limits_loaded();
  g.values = std::move(values);
  g.nx = window[2];
  g.x0 = xs[0];
  g.dx = xs[2];
  g.y0 = ys[0];
  g.dy = ys[2];
  if (static_cast<std::size_t>(window[2]) * window[3] != g.values.size()) {
    g.values.clear();
    g.nx = 0;
  }
}

template <class T>
bool grid_shift<T>::read_all() {
  std::vector<T> values;
  const bool ok = m_loader.read_data(values);
  take(values);
  return ok;
}

template <class T>
bool grid_shift<T>::read_around(double x, double y) {
  std::vector<T> values;
  const bool ok = m_loader.read_data_around(x, y, values);
  take(values);
  return ok;
}

// Ends at the last node, unlike x1(): x0 = 10, nx = 5 and dx = 0.5 give 12 here and 12.5 there.
// The tests for 0 keep the unsigned subtraction from wrapping on an empty grid.
template <class T>
std::array<double, 4> grid_shift<T>::window() const {
  const auto& g = m_offsets.grid();
  const unsigned rows = g.rows();
  return {g.x0, g.x0 + (g.nx ? g.nx - 1 : 0) * g.dx, g.y0, g.y0 + (rows ? rows - 1 : 0) * g.dy};
}

// The point is changed in place even when the result is false. A grid that is not partial is read
// once; a partial one is read again whenever the point leaves its window.
template <class T>
bool grid_shift<T>::prepare(vertex3d& p, uint16_t flags) {
  if (!m_loader.has_loader() || !m_loader.first()->header_read()) return false;
  const auto xs = m_loader.x_limits();
  const auto ys = m_loader.y_limits();
  const double xMin = std::min(xs[0], xs[1]), xMax = std::max(xs[0], xs[1]);
  const double yMin = std::min(ys[0], ys[1]), yMax = std::max(ys[0], ys[1]);
  p.x = Snap(wrap_longitude(p.x, flags, xMin, xMax), xMin, xMax, xs[2]);
  p.y = Snap(p.y, yMin, yMax, ys[2]);
  if (!(p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax)) return false;
  if (!m_loader.partial()) {
    if (m_offsets.grid().nx == 0) read_all();
    return true;
  }
  // The point's cell and its buffer must lie in the loaded window.
  const unsigned nx = m_loader.nx();
  const unsigned ny = m_loader.ny();
  const auto cell = [](double value, double origin, double step, unsigned n) {
    const double u = std::floor((value - origin) / step);
    // Clamped while still a double, so the cast never sees a negative or too large number. A point
    // on the last node of 10 gets cell 9, and its neighbour is limited to 9 as well.
    return u <= 0.0 ? 0u : u >= n - 1.0 ? n - 1 : static_cast<unsigned>(u);
  };
  const unsigned i = cell(p.x, xs[0], xs[2], nx);
  const unsigned j = cell(p.y, ys[0], ys[2], ny);
  const unsigned i1 = std::min(i + 1, nx - 1);
  const unsigned j1 = std::min(j + 1, ny - 1);
  if (m_loader.loaded() && m_offsets.grid().nx != 0 && m_loader.in_window(i, j) && m_loader.in_window(i1, j1)) {
    return true;
  }
  read_around(p.x, p.y);
  return true;
}

template class grid_shift<vertex>;
template class grid_shift<offset_height>;

// ---------------------------------------------------------------------------------------------
// TIN

tin_shift::tin_shift(std::vector<tin_vertex> vertices, std::vector<triangle> triangles)
    : m_vertices(std::move(vertices)), m_triangles(std::move(triangles)) {
  // Triangles naming a vertex that does not exist are dropped.
  std::erase_if(m_triangles, [&](const triangle& t) {
    return t.a >= m_vertices.size() || t.b >= m_vertices.size() || t.c >= m_vertices.size();
  });
  if (!m_vertices.empty()) {
    double x0 = m_vertices[0].x, x1 = x0, y0 = m_vertices[0].y, y1 = y0;
    for (const auto& v : m_vertices) {
      x0 = std::min(x0, v.x);
      x1 = std::max(x1, v.x);
      y0 = std::min(y0, v.y);
      y1 = std::max(y1, v.y);
    }
    set_bounds(x0, x1, 0.0, y0, y1, 0.0);
  }
}

// The point is inside when it lies on the same side of all three edges, whichever way the corners
// run. A point exactly on an edge gives a zero product and is in no triangle.
bool tin_shift::inside(const triangle& t, double x, double y) const {
  const tin_vertex* p[3] = {&m_vertices[t.a], &m_vertices[t.b], &m_vertices[t.c]};
  int positive = 0, negative = 0;
  for (int k = 0; k < 3; ++k) {
    const tin_vertex& a = *p[k];
    const tin_vertex& b = *p[(k + 1) % 3];
    const double cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    if (cross > 0.0) ++positive;
    if (cross < 0.0) ++negative;
  }
  return positive == 3 || negative == 3;
}

// Tries the triangle used last before searching all of them, which is quick for points close
// together. A point in no triangle gets triangle 0; -1 is left for an empty network. As m_current
// changes here, one object must not serve two threads at once.
void tin_shift::select(double x, double y) {
  if (m_current >= 0 && inside(m_triangles[static_cast<std::size_t>(m_current)], x, y)) return;
  for (std::size_t k = 0; k < m_triangles.size(); ++k) {
    if (inside(m_triangles[k], x, y)) {
      m_current = static_cast<int>(k);
      return;
    }
  }
  m_current = m_triangles.empty() ? -1 : 0;
}

vertex3d tin_shift::apply(const vertex3d& p) {
  select(p.x, p.y);
  if (m_current < 0) return p;  // an empty network: a zero triangle
  const triangle& t = m_triangles[static_cast<std::size_t>(m_current)];
  const tin_vertex& a = m_vertices[t.a];
  const tin_vertex& b = m_vertices[t.b];
  const tin_vertex& c = m_vertices[t.c];
  // The cross product of two sides is the normal of the triangle's plane, which is then solved for
  // the height at the point. Corners (0, 0, 1), (4, 0, 3) and (0, 4, 1) give the normal (-8, 0,
  // 16) and a height of 2 at (2, 1).
  const double ux = b.x - a.x, uy = b.y - a.y, uz = b.value - a.value;
  const double vx = c.x - a.x, vy = c.y - a.y, vz = c.value - a.value;
  double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  // nz is 0 when the corners lie on one line in x and y; the plane then has no single height at
  // the point and the division below would fail.
  if (length == 0.0 || nz == 0.0) throw undefined_result(p);
  nx /= length;
  ny /= length;
  nz /= length;
  const double plane = (nx * a.x + ny * a.y + nz * a.value - nx * p.x - ny * p.y) / nz;
  return {p.x, p.y, p.z - plane};
}

std::unique_ptr<transform> tin_shift::reverse() const { return std::make_unique<reverse_tin_shift>(*this); }

void tin_shift::negate_third_vertices() {
  for (const triangle& t : m_triangles) {
    tin_vertex& v = m_vertices[t.c];
    v.x = -v.x;
    v.y = -v.y;
    v.value = -v.value;
  }
  // The remembered triangle was chosen with the old coordinates, so the next select has to search
  // afresh.
  m_current = -1;
}

reverse_tin_shift::reverse_tin_shift(const tin_shift& forward) : tin_shift(forward) { negate_third_vertices(); }

std::unique_ptr<transform> reverse_tin_shift::reverse() const {
  // Back to the forward network: the same negations undo themselves.
  auto forward = std::make_unique<tin_shift>(static_cast<const tin_shift&>(*this));
  forward->negate_third_vertices();
  return forward;
}

}  // namespace Vyk::geo2
