/*
 * Carries points between the source and target side of a coordinate operation, with shifts taken
 * from grids or a TIN. forward and inverse copy the input to m_work, convert it to the definition
 * of the side it enters, skip the work when the stored result still holds, and otherwise store the
 * input and call compute_forward or compute_inverse, which read m_work and fill the opposite side.
 * Grid operations build a tree of shifts from the loader's sub-grids and send points through
 * apply_transform, which marks a point it could not shift instead of throwing. The sides, m_work
 * and m_result are mutable state, so a call changes what later calls return.
 */
#include "Geo2Operations.h"

#include <cmath>
#include <functional>

#include "GeodeticSettings.h"

namespace Vyk::geo2 {

namespace {

constexpr double kEarthRadius = 6371007.0;
constexpr double kDegreesPerRadian = 57.29577951308232;

}  // namespace

// ---------------------------------------------------------------------------------------------
// operation_position

operation_position::operation_position(std::string systemName, int32_t systemCode, uint16_t flags)
    : system(std::move(systemName)), code(systemCode) {
  // Set through the method and not in the initializer list, because the tolerance has to follow
  // the flags.
  set_unit_flags(flags);
}

// Keeps tolerance in step with the units, so unit_flags should not be assigned directly. The base
// is 0.0001 of a length unit. With bit 0x0100 it becomes an angle in radians, 0.0001 / 6371007,
// about 1.57e-11; with 0x0200 the same angle in degrees, about 9.0e-10. kAnyUnit is tested first,
// since its bits must not be read as one of the angular units.
void operation_position::set_unit_flags(uint16_t flags) {
  unit_flags = flags;
  if (flags == kAnyUnit) {
    tolerance = 0.0001;
  } else if (flags & 0x0100) {
    tolerance = 0.0001 / kEarthRadius;
  } else if (flags & 0x0200) {
    tolerance = 0.0001 / kEarthRadius * kDegreesPerRadian;
  } else {
    tolerance = 0.0001;
  }
}

// Codes decide when both sides have one, and the names are then ignored. If either code is -1 the
// names are compared instead, so a position with code 5 and an empty name does not match one with
// code -1 and a name. kAnyUnit on either side matches whatever flags the other has, which means
// that two positions matching a third need not match one another.
bool operation_position::same_definition(const operation_position& other) const {
  const bool flagsMatch = unit_flags == other.unit_flags || unit_flags == kAnyUnit || other.unit_flags == kAnyUnit;
  if (code == -1 || other.code == -1) return flagsMatch && system == other.system;
  return code == other.code && flagsMatch;
}

// Uses this object's tolerance, not the other's, and the comparison is strict on all three axes. A
// NaN coordinate compares false, so such a point never coincides, not even with itself.
bool operation_position::coincides(const operation_position& other) const {
  return std::fabs(x - other.x) < tolerance && std::fabs(y - other.y) < tolerance && std::fabs(z - other.z) < tolerance;
}

// ---------------------------------------------------------------------------------------------
// operation

bool operation::set_position(const operation_position& position) {
  // The source is tried first, so it takes the point when both sides have the same definition.
  operation_position* side = m_source.same_definition(position)   ? &m_source
                             : m_target.same_definition(position) ? &m_target
                                                                  : nullptr;
  if (!side) return false;
  side->x = position.x;
  side->y = position.y;
  side->z = position.z;
  side->set_flags = kPresent;
  return true;
}

bool operation::set_position(const std::string& system, uint16_t flags, const vertex3d& p) {
  operation_position position(system, -1, flags);
  position.set_point(p);
  return set_position(position);
}

bool operation::set_position(int32_t code, uint16_t flags, const vertex3d& p) {
  operation_position position({}, code, flags);
  position.set_point(p);
  return set_position(position);
}

// Computes on demand: a side that matches but has no point yet is derived from the opposite side
// if that one is present. If the source matches, the target is not tried, even when the source
// cannot be obtained. The returned reference is to a member and changes with the next computation,
// whereas the overloads below return copies.
const operation_position& operation::get_position(const operation_position& definition) {
  if (m_source.same_definition(definition)) {
    if (!m_source.present() && m_target.present()) inverse(m_target);
    if (m_source.present()) return m_source;
  } else if (m_target.same_definition(definition)) {
    if (!m_target.present() && m_source.present()) forward(m_source);
    if (m_target.present()) return m_target;
  }
  throw undefined_result({definition.x, definition.y, definition.z});
}

operation_position operation::get_position(const std::string& system, uint16_t flags) {
  return get_position(operation_position(system, -1, flags));
}

operation_position operation::get_position(int32_t code, uint16_t flags) {
  return get_position(operation_position({}, code, flags));
}

// True when either side of one operation has the same definition as either side of the other,
// whatever the direction.
bool operation::connects(const operation& other) const {
  return other.m_source.same_definition(m_source) || other.m_source.same_definition(m_target) ||
         other.m_target.same_definition(m_source) || other.m_target.same_definition(m_target);
}

// Takes two consecutive indices and returns the next free one, so calls can be chained: n = 4
// gives source 4, target 5 and returns 6.
int32_t operation::assign_indices(int32_t n) {
  m_indexSource = n;
  m_indexTarget = n + 1;
  return n + 2;
}

// The matching side chooses the direction, source first. A position that matches neither side
// returns false here without trying the provider, while a direct call to forward or inverse would
// try to convert it.
bool operation::compute(const operation_position& position) {
  if (m_source.same_definition(position)) {
    forward(position);
    return true;
  }
  if (m_target.same_definition(position)) {
    inverse(position);
    return true;
  }
  return false;
}

bool operation::has_source(const operation_position& definition) const {
  return m_source.present() && m_source.same_definition(definition);
}

bool operation::has_target(const operation_position& definition) const {
  return m_target.present() && m_target.same_definition(definition);
}

// Only looks up points that are already present and computes nothing, unlike get_position.
const operation_position& operation::position_for(int32_t code, uint16_t flags) const {
  const operation_position definition({}, code, flags);
  if (m_source.present() && m_source.same_definition(definition)) return m_source;
  if (m_target.present() && m_target.same_definition(definition)) return m_target;
  throw undefined_result({});
}

// The stored target can be reused only if both sides are present and the new input lies within the
// tolerance of the stored source. With metric units a move of 0.00005 therefore returns the
// earlier result, and m_source keeps the earlier point.
bool operation::needs_forward(const operation_position& position) const {
  return !(m_target.present() && m_source.present() && m_source.coincides(position));
}

bool operation::needs_inverse(const operation_position& position) const {
  return !(m_source.present() && m_target.present() && m_target.coincides(position));
}

void operation::set_names(const std::string& source, const std::string& target) {
  m_source.system = source;
  m_target.system = target;
}

void operation::set_codes(int32_t source, int32_t target) {
  m_source.code = source;
  m_target.code = target;
}

// Brings position to the given definition in place, through another operation found by the
// provider. Bit 0x4 in the definition's flags runs that operation backwards and takes its source;
// bit 0x2 runs it forwards and takes its target; 0x4 wins if both are set. On false the position
// is unchanged. An exception from the other operation goes through to the caller.
bool operation::convert(operation_position& position, const operation_position& definition) {
  if (position.same_definition(definition)) return true;
  if (!m_provider) return false;
  operation* other = definition.code == -1 ? m_provider->find(definition) : m_provider->find(definition.code);
  // Finding this same operation would make forward or inverse call itself on the way to its own
  // input, so it counts as no match.
  if (!other || other == this) return false;
  if (definition.unit_flags & 0x4) {
    other->inverse(position);
    position = other->source();
  } else if (definition.unit_flags & 0x2) {
    other->forward(position);
    position = other->target();
  } else {
    return false;
  }
  return true;
}

void operation::forward(const operation_position& position) {
  // Works on a copy because convert rewrites it, and because get_position passes this operation's
  // own m_source or m_target as the argument. compute_forward takes its input from m_work too.
  m_work = position;
  if (!convert(m_work, m_source)) {
    // Thrown before m_source is touched, so a rejected input leaves both stored sides as they
    // were.
    throw invalid_input(m_work.point(), "the input matches no definition of the operation", m_source.system,
                        m_source.code, m_source.unit_flags);
  }
  if (!needs_forward(m_work)) return;
  m_source.set_point(m_work.point());
  m_source.set_flags = kPresent;
  compute_forward();
}

void operation::inverse(const operation_position& position) {
  m_work = position;
  if (!convert(m_work, m_target)) {
    throw invalid_input(m_work.point(), "the input matches no definition of the operation", m_target.system,
                        m_target.code, m_target.unit_flags);
  }
  // Mirrors forward: the stored source stays valid while the converted input lies within the
  // tolerance of the stored target.
  if (!needs_inverse(m_work)) return;
  m_target.set_point(m_work.point());
  m_target.set_flags = kPresent;
  compute_inverse();
}

// ---------------------------------------------------------------------------------------------
// Grid operations

namespace {

// Only methods 0 and 1 are kept; other numbers become -1.
int MapMethod(int m) { return m == 0 || m == 1 ? m : -1; }

// Swaps the degree bit for the radian bit and keeps the rest: 0x0201 becomes 0x0101.
uint16_t PositionFlags(uint16_t flags) {
  // Degrees are handled in radians.
  return (flags & 0x0200) ? static_cast<uint16_t>((flags & ~0x0200) | 0x0100) : flags;
}

bool InSubtree(const bounded_shift& top, const std::string& name) {
  if (top.name() == name) return true;
  for (const auto& child : top.children()) {
    if (InSubtree(*child, name)) return true;
  }
  return false;
}

// Depth-first search through the whole tree; the first match wins, and null means the name is not
// there.
bounded_shift* FindByName(const std::vector<std::unique_ptr<bounded_shift>>& list, const std::string& name) {
  for (const auto& t : list) {
    if (t->name() == name) return t.get();
    if (bounded_shift* found = FindByName(t->children(), name)) return found;
  }
  return nullptr;
}

}  // namespace

grid_shift_operation::grid_shift_operation(uint16_t flags, int32_t type, int method, int fallback,
                                           const std::string& format, const std::array<double, 3>& scale,
                                           double null, const std::string& file1, const std::string& file2)
    : operation(type),
      m_flags(flags),
      m_kind(type == 10 ? kHeightKind : kPositionKind),
      m_format(format),
      m_method(MapMethod(method)),
      m_scale(scale),
      m_null(null) {
  const int mappedFallback = MapMethod(fallback);
  // A fallback is kept only for method 1 and only if it differs from it, so m_fallback ends up as
  // 0 or -1. Method 1 with fallback 0 gives 0; method 1 with fallback 1, or method 0 with any
  // fallback, gives -1.
  m_fallback = m_method == 1 && mappedFallback != 1 ? mappedFallback : -1;
  const uint16_t positionFlags = PositionFlags(flags);
  m_source.set_unit_flags(positionFlags);
  m_target.set_unit_flags(positionFlags);
  m_work.set_unit_flags(positionFlags);
  m_result.set_unit_flags(positionFlags);
  if (file2.empty()) {
    m_loader.create(format, file1);
  } else {
    m_loader.create(format, file1, file2);
  }
  // The loader gets the original flags, degree bit included, while the positions above use the
  // radian form.
  m_loader.initialize(flags, scale, null);
  // A header that could not be taken would leave an operation that shifts nothing.
  if (!m_loader.first()->header_read()) throw file_read_error(m_loader.first()->file());
  if (m_loader.second() && !m_loader.second()->header_read()) throw file_read_error(m_loader.second()->file());
}

grid_shift_operation::grid_shift_operation(const grid_shift_operation& other)
    : operation(other),
      m_flags(other.m_flags),
      m_kind(other.m_kind),
      m_format(other.m_format),
      m_method(other.m_method),
      m_fallback(other.m_fallback),
      m_scale(other.m_scale),
      m_null(other.m_null),
      m_loader(other.m_loader) {
  // The shifts are held by unique_ptr, so a copy of the operation needs clones of its own.
  for (const auto& t : other.m_transforms) m_transforms.push_back(t->clone_shift());
}

// Makes one shift per sub-grid and hangs it below its parent. make_transform works on the sub-grid
// currently selected in m_loader, so the selection must come first in the loop. A parent is found
// only if it was added earlier; a sub-grid whose parent comes later, or is not there at all,
// becomes a top-level entry.
void grid_shift_operation::build() {
  m_transforms.clear();
  const unsigned count = m_loader.subgrid_count();
  for (unsigned i = 0; i < count; ++i) {
    m_loader.select_subgrid(static_cast<int>(i));
    std::unique_ptr<bounded_shift> made = make_transform();
    std::unique_ptr<bounded_shift> copy = made->clone_shift();
    const std::string parent = m_loader.parent_name();
    bounded_shift* holder = parent.empty() ? nullptr : FindByName(m_transforms, parent);
    if (holder) {
      // A sub-grid named twice below one parent is not attached again.
      if (!InSubtree(*holder, copy->name())) holder->children().push_back(std::move(copy));
    } else {
      m_transforms.push_back(std::move(copy));
    }
  }
  // The loop leaves the last sub-grid selected; going back to the first makes m_loader describe
  // that one again.
  if (count > 1) m_loader.select_subgrid(0);
}

// Numbers the tree with a parent before its children. For a top-level A with children B and C,
// followed by a top-level D, the indices are A 0, B 1, C 2, D 3. The counter and the result are
// shared by all levels of the recursion, and an index past the end gives null.
bounded_shift* grid_shift_operation::nth(std::size_t i) const {
  std::size_t k = 0;
  bounded_shift* found = nullptr;
  std::function<void(const std::vector<std::unique_ptr<bounded_shift>>&)> walk = [&](const auto& list) {
    for (const auto& t : list) {
      if (found) return;
      if (k++ == i) {
        found = t.get();
        return;
      }
      walk(t->children());
    }
  };
  walk(m_transforms);
  return found;
}

// Counts the same nodes that nth walks, so an index below this count gives a non-null shift there;
// window_reads relies on that.
std::size_t grid_shift_operation::transform_count() const {
  std::function<std::size_t(const std::vector<std::unique_ptr<bounded_shift>>&)> count = [&](const auto& list) {
    std::size_t n = 0;
    for (const auto& t : list) n += 1 + count(t->children());
    return n;
  };
  return count(m_transforms);
}

std::array<double, 4> grid_shift_operation::limits_of(std::size_t i) const {
  const bounded_shift* t = nth(i);
  if (!t) return {};
  return {t->x_min(), t->x_max(), t->y_min(), t->y_max()};
}

// An index out of range gives a null pointer, on which both casts yield null, so the result is
// four zeros, as it is for a shift of another type.
std::array<double, 4> grid_shift_operation::window_of(std::size_t i) const {
  const bounded_shift* t = nth(i);
  if (const auto* p = dynamic_cast<const grid_position_shift*>(t)) return p->window();
  if (const auto* h = dynamic_cast<const grid_height_shift*>(t)) return h->window();
  return {};
}

uint64_t grid_shift_operation::window_reads() const {
  uint64_t reads = 0;
  for (std::size_t i = 0, n = transform_count(); i < n; ++i) {
    if (grid_2d_loader* l = nth(i)->loader()) reads += l->window_reads();
  }
  return reads;
}

// The qualified call compares with ellipsoid's own equals, even if datum_ellipsoid has one of its
// own.
bool grid_shift_operation::source_ellipsoid_equals(const ellipsoid& e) const {
  return m_loader.has_loader() && m_loader.source_ellipsoid().ellipsoid::equals(e);
}

bool grid_shift_operation::target_ellipsoid_equals(const ellipsoid& e) const {
  return m_loader.has_loader() && m_loader.target_ellipsoid().ellipsoid::equals(e);
}

// The first argument is compared with the target and the second with the source, so their order
// matters.
bool grid_shift_operation::ellipsoids_match(const datum_ellipsoid& a, const datum_ellipsoid& b) const {
  return target_ellipsoid_equals(a) && source_ellipsoid_equals(b);
}

// Shifts one point by the transform found for it. If none is found, the point comes back with its
// flags as they came. If prepare refuses it or something throws within the try block, the
// coordinates come back unchanged but with pass marks, which compute_inverse checks.
operation_position grid_shift_operation::apply_transform(const operation_position& p) const {
  operation_position r = p;
  bounded_shift* t = find_transform(p.point());
  if (!t) return r;
  try {
    vertex3d q = p.point();
    if (t->prepare(q, p.unit_flags)) {
      const vertex3d shifted = t->apply(q);
      // prepare may change q, so the difference between p and q is added back to keep the result
      // in the caller's range. If prepare turns an x of 10 into 4 and apply moves it to 4.5, the
      // result is 10.5.
      r.set_point({shifted.x + (p.x - q.x), shifted.y + (p.y - q.y), shifted.z + (p.z - q.z)});
      r.set_flags = kPresent;
      return r;
    }
  } catch (...) {
    // Any failure while applying passes the point through, marked.
  }
  // Starts again from p, then marks what was not shifted: the low four bits of m_kind stand for
  // the position, the next four for the height.
  r = p;
  r.set_flags = static_cast<uint16_t>(kPresent | ((m_kind & 0x000F) ? kPositionPassed : 0) |
                                      ((m_kind & 0x00F0) ? kHeightPassed : 0));
  return r;
}

void grid_shift_operation::compute_forward() {
  m_result = apply_transform(m_work);
  m_target.set_point(m_result.point());
  m_target.set_flags = m_result.set_flags;
}

// Looks for the point that the forward shift takes to t. The shift is known only as a function of
// the source point, so the first guess uses the shift at t itself, and positions are then refined.
// If even the point t cannot be shifted, it becomes the source unchanged and the pass marks go to
// m_work.
void grid_shift_operation::compute_inverse() {
  const operation_position t = m_work;
  operation_position r = apply_transform(t);
  const auto passed = [](const operation_position& q) { return (q.set_flags & (kPositionPassed | kHeightPassed)) != 0; };
  if (passed(r)) {
    m_work.set_flags = r.set_flags;
    m_source.set_point(t.point());
    m_source.set_flags = kPresent;
    return;
  }
  vertex3d p = t.point();
  if (!(m_kind & 0x000F)) {
    // Height: one step.
    p = {t.x - (r.x - t.x), t.y - (r.y - t.y), t.z - (r.z - t.z)};
  } else {
    // d is the error of the current estimate p, the shifted p minus t, and p starts as t. If the
    // shift were a tenth of x and t.x were 110, the estimates would run 110, 99, 100.1, 99.99,
    // closing in on 100.
    vertex3d d{r.x - t.x, r.y - t.y, r.z - t.z};
    const double tolerance = m_target.tolerance;
    // Only x and y decide when to stop, though z is corrected along with them. After 20 steps the
    // last estimate is taken without an error.
    for (int k = 0; k < 20 && (std::fabs(d.x) > tolerance || std::fabs(d.y) > tolerance); ++k) {
      const vertex3d next{p.x - d.x, p.y - d.y, p.z - d.z};
      operation_position probe = t;
      probe.set_point(next);
      r = apply_transform(probe);
      // A step that leaves the grid keeps the last estimate.
      if (passed(r)) break;
      p = next;
      d = {r.x - t.x, r.y - t.y, r.z - t.z};
    }
  }
  m_source.set_point(p);
  m_source.set_flags = kPresent;
}

grid_position_operation::grid_position_operation(uint16_t flags, int method, int fallback, const std::string& format,
                                                 const std::array<double, 3>& scale, double null,
                                                 const std::string& file1, const std::string& file2)
    : grid_shift_operation(flags, 9, method, fallback, format, scale, null, file1, file2) {
  // Called here and not in the base constructor, because make_transform is virtual and the
  // override is not in effect until the base part is complete.
  build();
}

std::unique_ptr<bounded_shift> grid_position_operation::make_transform() const {
  auto t = std::make_unique<grid_position_shift>(m_loader);
  t->interpolator().method = m_method;
  t->interpolator().fallback = m_fallback;
  return t;
}

grid_height_operation::grid_height_operation(uint16_t flags, int method, int fallback, const std::string& format,
                                             const std::array<double, 3>& scale, double null, const std::string& file)
    : grid_shift_operation(flags, 10, method, fallback, format, scale, null, file) {
  build();
}

std::unique_ptr<bounded_shift> grid_height_operation::make_transform() const {
  auto t = std::make_unique<grid_height_shift>(m_loader);
  t->interpolator().method = m_method;
  t->interpolator().fallback = m_fallback;
  return t;
}

// ---------------------------------------------------------------------------------------------
// TIN operations

tin_shift_operation::tin_shift_operation(int32_t type, uint16_t flags, const std::string& format,
                                         const std::array<double, 3>& scale, double null, const std::string& file)
    : operation(type), m_flags(flags), m_format(format), m_scale(scale), m_null(null), m_file(file) {
  const uint16_t positionFlags = PositionFlags(flags);
  m_source.set_unit_flags(positionFlags);
  m_target.set_unit_flags(positionFlags);
  m_work.set_unit_flags(positionFlags);
  m_result.set_unit_flags(positionFlags);
  // No TIN loader is registered for any format: the network stays empty.
}

tin_shift_operation::tin_shift_operation(const tin_shift_operation& other)
    : operation(other),
      m_flags(other.m_flags),
      m_format(other.m_format),
      m_scale(other.m_scale),
      m_null(other.m_null),
      m_file(other.m_file),
      m_transform(other.m_transform ? std::make_unique<tin_shift>(*other.m_transform) : nullptr) {}

// Without a transform the point goes through as it came, flags included. If apply throws, the
// input is restored and marked kHeightPassed.
void tin_shift_operation::compute_forward() {
  m_result = m_work;
  if (m_transform) {
    try {
      m_result.set_point(m_transform->apply(m_work.point()));
      m_result.set_flags = kPresent;
    } catch (...) {
      m_result = m_work;
      m_result.set_flags = kPresent | kHeightPassed;
    }
  }
  m_target.set_point(m_result.point());
  m_target.set_flags = m_result.set_flags;
}

// Only z is changed, in one step that uses the shift at the given point: z 50 with a forward
// result of 52 gives 48. If apply throws, z stays as it was and the mark goes to m_work.
void tin_shift_operation::compute_inverse() {
  vertex3d p = m_work.point();
  if (m_transform) {
    try {
      const vertex3d r = m_transform->apply(p);
      p.z = p.z - (r.z - p.z);
    } catch (...) {
      m_work.set_flags = kPresent | kHeightPassed;
    }
  }
  m_source.set_point(p);
  m_source.set_flags = kPresent;
}

// The values in force serve as defaults for the settings, and both are read before either is
// replaced, since set_grid_values takes them together.
void load_grid_settings() {
  const double mask = settings::get_double("grid_mask_value", grid_mask_value());
  const double max = settings::get_double("grid_max_value_m", grid_max_value());
  set_grid_values(mask, max);
}

}  // namespace Vyk::geo2
