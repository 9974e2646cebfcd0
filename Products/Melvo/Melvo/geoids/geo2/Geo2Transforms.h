#pragma once
// geo2 transforms: functions from a 3-D point to a 3-D point. Grid transforms hold a regular grid
// of offsets (two horizontal components for position shifts, one for height shifts), interpolate
// the offset at the point and subtract it. A data check decides which nodes count; bilinear
// interpolation falls back to triangles, edges or single nodes near empty nodes. Several grids
// (NTv2 sub-files) form a tree of bounded shifts: the most detailed one holding the point is used.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "Geo2Errors.h"
#include "Geo2Loaders.h"

namespace Vyk::geo2 {

// A four-character code, the first character in the most significant byte.
constexpr uint32_t four_cc(const char (&c)[5]) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(c[0])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(c[1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(c[2])) << 8) | static_cast<uint32_t>(static_cast<unsigned char>(c[3]));
}

class transform {
 public:
  virtual ~transform() = default;
  virtual vertex3d apply(const vertex3d& p) = 0;
  virtual std::unique_ptr<transform> clone() const = 0;
  // The transform of the opposite direction (grid shifts: a copy; they invert by iteration).
  virtual std::unique_ptr<transform> reverse() const = 0;
  virtual uint16_t source_flags() const { return 0; }
  virtual uint16_t target_flags() const { return 0; }
  virtual std::string name() const { return {}; }
  virtual uint32_t type_code() const { return four_cc("null"); }
};

// Longitude wrap with unit flags: a full turn of 2 pi (0x0102) or 360 (0x0202).
double wrap_longitude(double x, uint16_t flags, double xMin, double xMax);

class bounded_shift : public transform {
 public:
  bounded_shift() = default;
  bounded_shift(const bounded_shift& other);
  bounded_shift& operator=(const bounded_shift&) = delete;

  virtual void assign(const bounded_shift& other);
  virtual grid_2d_loader* loader() { return nullptr; }
  // Makes the shift ready for the point (wrapped and snapped in place); false in the base.
  virtual bool prepare(vertex3d& p, uint16_t flags);
  bool contains(const vertex3d& p) const;
  bool contains_strictly(const vertex3d& p) const;
  virtual void set_bounds(double xMin, double xMax, double dx, double yMin, double yMax, double dy);

  uint16_t source_flags() const override { return m_sourceFlags; }
  uint16_t target_flags() const override { return m_targetFlags; }
  std::string name() const override { return m_name; }
  uint32_t type_code() const override { return four_cc("bdst"); }

  void set_flags(uint16_t source, uint16_t target) {
    m_sourceFlags = source;
    m_targetFlags = target;
  }
  void set_name(const std::string& name) { m_name = name; }
  double x_min() const { return m_xMin; }
  double x_max() const { return m_xMax; }
  double y_min() const { return m_yMin; }
  double y_max() const { return m_yMax; }

  std::vector<std::unique_ptr<bounded_shift>>& children() { return m_children; }
  const std::vector<std::unique_ptr<bounded_shift>>& children() const { return m_children; }
  std::unique_ptr<bounded_shift> clone_shift() const;

 protected:
  uint16_t m_sourceFlags = 0;
  uint16_t m_targetFlags = 0;
  double m_xMin = 0.0, m_yMin = 0.0, m_xMax = 0.0, m_yMax = 0.0;
  std::string m_name;
  std::vector<std::unique_ptr<bounded_shift>> m_children;
};

// The most detailed transform of the list holding the point (closed bounds; a child takes over
// only where it holds the point strictly), or null.
bounded_shift* find_transform(const vertex3d& p, const std::vector<std::unique_ptr<bounded_shift>>& list);

// Data checks: which nodes count for the interpolation.
class grid_data_check {
 public:
  virtual ~grid_data_check() = default;
  virtual std::unique_ptr<grid_data_check> clone() const { return std::make_unique<grid_data_check>(*this); }
  virtual bool valid(const vertex&) const { return true; }
  virtual bool valid(double) const { return true; }
  bool valid(const offset_height& h) const { return valid(h.value); }
};

class grid_mask_check : public grid_data_check {
 public:
  grid_mask_check(double scale, double mask) : m_scale(scale), m_mask(mask) {}
  std::unique_ptr<grid_data_check> clone() const override { return std::make_unique<grid_mask_check>(*this); }
  using grid_data_check::valid;
  bool valid(const vertex& v) const override { return valid(v.x) && valid(v.y); }
  bool valid(double value) const override;
  // A scale of 0 becomes 1; the mask is multiplied by the scale.
  void normalize();
  double scale() const { return m_scale; }
  double mask() const { return m_mask; }

 private:
  double m_scale;
  double m_mask;
};

class grid_min_max_check : public grid_data_check {
 public:
  grid_min_max_check(double scaleX, double scaleY, double minX, double minY, double maxX, double maxY)
      : m_scaleX(scaleX), m_scaleY(scaleY), m_minX(minX), m_minY(minY), m_maxX(maxX), m_maxY(maxY) {}
  std::unique_ptr<grid_data_check> clone() const override { return std::make_unique<grid_min_max_check>(*this); }
  using grid_data_check::valid;
  bool valid(const vertex& v) const override;
  bool valid(double value) const override;
  // Zero scales become 1; the bounds are scaled and each pair ordered.
  void normalize();
  double min_x() const { return m_minX; }
  double max_x() const { return m_maxX; }
  double min_y() const { return m_minY; }
  double max_y() const { return m_maxY; }

 private:
  double m_scaleX, m_scaleY, m_minX, m_minY, m_maxX, m_maxY;
};

// A regular grid of records, row after row, x fastest.
template <class T>
class grid {
 public:
  std::vector<T> values;
  unsigned nx = 0;
  double x0 = 0.0, y0 = 0.0, dx = 0.0, dy = 0.0;

  unsigned rows() const { return nx == 0 ? 0u : static_cast<unsigned>(values.size() / nx); }
  double x1() const { return x0 + nx * dx; }
  double y1() const { return y0 + rows() * dy; }
  const T& at(unsigned i, unsigned j) const {
    const std::size_t index = static_cast<std::size_t>(nx) * j + i;
    if (i >= nx || index >= values.size()) throw std::runtime_error("geo2::grid has invalid index");
    return values[index];
  }
};

// Interpolation over a grid: method 0 bilinear, 1 spline (Catmull-Rom), anything else undefined;
// the fallback (0 bilinear, else undefined) where the spline cannot be applied.
template <class T>
class grid_interpolate : public grid<T> {
 public:
  grid_interpolate() : check(std::make_unique<grid_data_check>()) {}
  grid_interpolate(const grid_interpolate& other)
      : grid<T>(other), method(other.method), fallback(other.fallback), check(other.check->clone()) {}
  grid_interpolate& operator=(const grid_interpolate&) = delete;

  // Throws undefined_result where there is no value.
  T interpolate(double x, double y) const;
  T bilinear(double x, double y) const;
  T spline(double x, double y) const;

  int method = 0;
  int fallback = -1;
  std::unique_ptr<grid_data_check> check;

 private:
  T by_method(int m, double x, double y) const;
};

extern template class grid_interpolate<vertex>;
extern template class grid_interpolate<offset_height>;

// The point minus the interpolated offset, over a shared grid.
template <class T>
class offset_grid : public transform {
 public:
  offset_grid() : m_grid(std::make_shared<grid_interpolate<T>>()) {}
  explicit offset_grid(std::shared_ptr<grid_interpolate<T>> g) : m_grid(std::move(g)) {}
  vertex3d apply(const vertex3d& p) override;
  std::unique_ptr<transform> clone() const override { return std::make_unique<offset_grid>(m_grid); }
  std::unique_ptr<transform> reverse() const override { return clone(); }
  uint32_t type_code() const override { return four_cc("cgrd"); }
  grid_interpolate<T>& grid() { return *m_grid; }
  const grid_interpolate<T>& grid() const { return *m_grid; }

 private:
  std::shared_ptr<grid_interpolate<T>> m_grid;
};

// A grid shift read from a loader, whole or in windows.
template <class T>
class grid_shift : public bounded_shift {
 public:
  // Built for the loader's selected sub-grid: its name, limits, flags and data check.
  explicit grid_shift(const grid_2d_loader& source);
  grid_shift(const grid_shift& other);

  vertex3d apply(const vertex3d& p) override { return m_offsets.apply(p); }
  std::unique_ptr<transform> clone() const override { return std::make_unique<grid_shift>(*this); }
  std::unique_ptr<transform> reverse() const override { return clone(); }
  uint32_t type_code() const override {
    return std::is_same_v<T, vertex> ? four_cc("gpst") : four_cc("ghst");
  }
  grid_2d_loader* loader() override { return m_loader.has_loader() ? &m_loader : nullptr; }
  // Wraps and snaps the point against the sub-grid's full limits; fails outside them. Reads the
  // grid on first use, or the window around the point when the point's cell is not in the
  // loaded window with its buffer.
  bool prepare(vertex3d& p, uint16_t flags) override;

  bool partial() const { return m_loader.partial(); }
  unsigned nx() const { return m_loader.nx(); }
  unsigned ny() const { return m_loader.ny(); }
  bool read_all();
  bool read_around(double x, double y);
  grid_interpolate<T>& interpolator() { return m_offsets.grid(); }
  const grid_interpolate<T>& interpolator() const { return m_offsets.grid(); }
  // The loaded part: first and last node coordinates per axis.
  std::array<double, 4> window() const;

 private:
  void take(std::vector<T>& values);
  grid_2d_loader m_loader;
  offset_grid<T> m_offsets;
  double m_fullDx = 0.0, m_fullDy = 0.0;
};

using grid_position_shift = grid_shift<vertex>;
using grid_height_shift = grid_shift<offset_height>;
extern template class grid_shift<vertex>;
extern template class grid_shift<offset_height>;

// A triangle network of height offsets.
class tin_shift : public bounded_shift {
 public:
  struct tin_vertex {
    double x = 0.0, y = 0.0, value = 0.0;
  };
  struct triangle {
    unsigned a = 0, b = 0, c = 0;
  };
  tin_shift() = default;
  tin_shift(std::vector<tin_vertex> vertices, std::vector<triangle> triangles);
  tin_shift(const tin_shift& other) = default;

  vertex3d apply(const vertex3d& p) override;
  std::unique_ptr<transform> clone() const override { return std::make_unique<tin_shift>(*this); }
  std::unique_ptr<transform> reverse() const override;
  uint32_t type_code() const override { return four_cc("ftin"); }
  const std::vector<tin_vertex>& vertices() const { return m_vertices; }
  const std::vector<triangle>& triangles() const { return m_triangles; }
  // Negates x, y and value of every triangle's third vertex (once per triangle).
  void negate_third_vertices();

 protected:
  bool inside(const triangle& t, double x, double y) const;
  void select(double x, double y);
  std::vector<tin_vertex> m_vertices;
  std::vector<triangle> m_triangles;
  int m_current = -1;
};

class reverse_tin_shift : public tin_shift {
 public:
  // The network with, for every triangle, its third vertex negated (x, y and value).
  explicit reverse_tin_shift(const tin_shift& forward);
  reverse_tin_shift(const reverse_tin_shift& other) = default;
  std::unique_ptr<transform> clone() const override { return std::make_unique<reverse_tin_shift>(*this); }
  std::unique_ptr<transform> reverse() const override;
  uint32_t type_code() const override { return four_cc("rtin"); }
};

// The process-wide bounds of grid values without a null marker, and the marker a geoid's Mask
// selects: "grid_max_value_m" (1000000) and "grid_mask_value" (-999).
double grid_max_value();
double grid_mask_value();
void set_grid_values(double maskValue, double maxValue);

}  // namespace Vyk::geo2
