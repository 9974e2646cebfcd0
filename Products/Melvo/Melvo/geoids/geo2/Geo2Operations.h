#pragma once
// geo2 operations: one source and one target coordinate definition, a position on each side,
// and the grid transforms that compute the missing side: forward subtracts the interpolated
// offset, inverse iterates. Grid position operations hold one transform per sub-grid, arranged
// as the sub-grids' tree, and use the most detailed one holding each point.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Geo2Errors.h"
#include "Geo2Loaders.h"
#include "Geo2Transforms.h"

namespace Vyk::geo2 {

// Unit flag words: coordinates in radians, degrees, metres; what a shift produces.
inline constexpr uint16_t kRadians = 0x0102;
inline constexpr uint16_t kDegrees = 0x0202;
inline constexpr uint16_t kMetres = 0x1004;
inline constexpr uint16_t kPositionKind = 0x000F;
inline constexpr uint16_t kHeightKind = 0x00F0;
inline constexpr uint16_t kAnyUnit = 0xFFFF;
// set_flags of a position: coordinates present; passed through unchanged by a position or a
// height operation.
inline constexpr uint16_t kPresent = 0x000F;
inline constexpr uint16_t kPositionPassed = 0x0100;
inline constexpr uint16_t kHeightPassed = 0x0200;

struct operation_position {
  operation_position() = default;
  operation_position(std::string systemName, int32_t systemCode, uint16_t flags);

  // Sets the unit flags and the tolerance they call for.
  void set_unit_flags(uint16_t flags);
  bool present() const { return (set_flags & kPresent) != 0; }
  // The same coordinate definition.
  bool same_definition(const operation_position& other) const;
  // x, y and z each within this position's tolerance of the other's.
  bool coincides(const operation_position& other) const;
  vertex3d point() const { return {x, y, z}; }
  void set_point(const vertex3d& p) {
    x = p.x;
    y = p.y;
    z = p.z;
  }

  std::string system;
  int32_t code = -1;
  uint16_t unit_flags = kAnyUnit;
  double x = 0.0, y = 0.0, z = 0.0;
  uint16_t set_flags = 0;
  double tolerance = 0.0001;
};

class operation;

// Finds another operation by code or by definition; nothing in this system provides one.
class operation_provider {
 public:
  virtual ~operation_provider() = default;
  virtual operation* find(int32_t code) = 0;
  virtual operation* find(const operation_position& definition) = 0;
};

class operation {
 public:
  explicit operation(int32_t type) : m_type(type) {}
  virtual ~operation() = default;
  operation(const operation&) = default;
  operation& operator=(const operation&) = delete;

  virtual void clear() = 0;
  virtual std::unique_ptr<operation> clone() const = 0;

  // Stores the position on the side whose definition it matches, marked present; false when it
  // matches neither.
  bool set_position(const operation_position& position);
  bool set_position(const std::string& system, uint16_t flags, const vertex3d& p);
  bool set_position(int32_t code, uint16_t flags, const vertex3d& p);
  // The side matching the definition, computed first when only the other side is present;
  // undefined_result when neither side matches or neither is present.
  operation_position get_position(const std::string& system, uint16_t flags);
  operation_position get_position(int32_t code, uint16_t flags);
  const operation_position& get_position(const operation_position& definition);

  void set_provider(operation_provider* provider) { m_provider = provider; }
  bool connects(const operation& other) const;
  int32_t assign_indices(int32_t n);
  // Forward when the position matches the source definition, inverse for the target.
  bool compute(const operation_position& position);
  virtual void forward(const operation_position& position);
  virtual void inverse(const operation_position& position);
  bool has_source(const operation_position& definition) const;
  bool has_target(const operation_position& definition) const;
  bool has_positions() const { return m_source.present() || m_target.present(); }
  void clear_target() { m_target.set_flags = 0; }
  int count_positions() const { return (m_source.present() ? 1 : 0) + (m_target.present() ? 1 : 0); }
  const operation_position& position_for(int32_t code, uint16_t flags) const;
  bool needs_forward(const operation_position& position) const;
  bool needs_inverse(const operation_position& position) const;
  virtual bool ellipsoids_match(const datum_ellipsoid& a, const datum_ellipsoid& b) const { return false; }
  bool ellipsoids_differ(const datum_ellipsoid& a, const datum_ellipsoid& b) const { return !ellipsoids_match(a, b); }

  void set_names(const std::string& source, const std::string& target);
  void set_codes(int32_t source, int32_t target);
  bool same_source_definition(const operation_position& p) const { return m_source.same_definition(p); }
  bool same_target_definition(const operation_position& p) const { return m_target.same_definition(p); }
  static bool same_definition(const operation_position& a, const operation_position& b) { return a.same_definition(b); }
  // Brings the position into the definition through the provider; true at once when the
  // definitions are the same, false without a provider or an operation.
  bool convert(operation_position& position, const operation_position& definition);

  int32_t type() const { return m_type; }
  int32_t index_source() const { return m_indexSource; }
  int32_t index_target() const { return m_indexTarget; }
  const operation_position& source() const { return m_source; }
  const operation_position& target() const { return m_target; }
  const operation_position& work() const { return m_work; }
  const operation_position& result() const { return m_result; }

 protected:
  // The source from the target (the inverse) and the target from the source (the forward),
  // for the point in m_work.
  virtual void compute_forward() = 0;
  virtual void compute_inverse() = 0;

  int32_t m_type;
  operation_provider* m_provider = nullptr;
  int32_t m_indexSource = -1;
  int32_t m_indexTarget = -1;
  operation_position m_source;
  operation_position m_target;
  operation_position m_work;
  operation_position m_result;
};

// A grid operation: the loader of its format, one transform per sub-grid.
class grid_shift_operation : public operation {
 public:
  grid_shift_operation(uint16_t flags, int32_t type, int method, int fallback, const std::string& format,
                       const std::array<double, 3>& scale, double null, const std::string& file1,
                       const std::string& file2 = {});
  grid_shift_operation(const grid_shift_operation& other);

  void clear() override { m_transforms.clear(); }
  std::size_t transform_count() const;
  // The bounds of the i-th transform in depth-first order: x min, x max, y min, y max.
  std::array<double, 4> limits_of(std::size_t i) const;
  // The loaded part of the i-th transform: first and last node coordinates.
  std::array<double, 4> window_of(std::size_t i) const;
  bounded_shift* find_transform(const vertex3d& p) const { return geo2::find_transform(p, m_transforms); }
  const std::vector<std::unique_ptr<bounded_shift>>& transforms() const { return m_transforms; }
  bool source_ellipsoid_equals(const ellipsoid& e) const;
  bool target_ellipsoid_equals(const ellipsoid& e) const;
  bool ellipsoids_match(const datum_ellipsoid& a, const datum_ellipsoid& b) const override;
  uint16_t flags() const { return m_flags; }
  int method() const { return m_method; }
  int fallback() const { return m_fallback; }
  const grid_2d_loader& loader() const { return m_loader; }
  // The number of window reads of every transform: for the tests and the benchmark.
  uint64_t window_reads() const;

  // Applies the transform found for p: the shifted point marked present, or p marked as passed
  // through when preparing or applying failed; p unchanged and unmarked without a transform.
  operation_position apply_transform(const operation_position& p) const;

 protected:
  void compute_forward() override;
  void compute_inverse() override;
  virtual std::unique_ptr<bounded_shift> make_transform() const = 0;
  void build();
  bounded_shift* nth(std::size_t i) const;

  uint16_t m_flags;
  uint16_t m_kind;
  std::string m_format;
  int m_method;
  int m_fallback;
  std::array<double, 3> m_scale;
  double m_null;
  grid_2d_loader m_loader;
  std::vector<std::unique_ptr<bounded_shift>> m_transforms;
};

class grid_position_operation : public grid_shift_operation {
 public:
  grid_position_operation(uint16_t flags, int method, int fallback, const std::string& format,
                          const std::array<double, 3>& scale, double null, const std::string& file1,
                          const std::string& file2 = {});
  grid_position_operation(const grid_position_operation&) = default;
  std::unique_ptr<operation> clone() const override { return std::make_unique<grid_position_operation>(*this); }

 protected:
  std::unique_ptr<bounded_shift> make_transform() const override;
};

class grid_height_operation : public grid_shift_operation {
 public:
  grid_height_operation(uint16_t flags, int method, int fallback, const std::string& format,
                        const std::array<double, 3>& scale, double null, const std::string& file);
  grid_height_operation(const grid_height_operation&) = default;
  std::unique_ptr<operation> clone() const override { return std::make_unique<grid_height_operation>(*this); }

 protected:
  std::unique_ptr<bounded_shift> make_transform() const override;
};

// TIN operations: the triangles come from a TIN loader found by format, and no TIN loader is
// registered, so the network is empty and points pass through.
class tin_shift_operation : public operation {
 public:
  tin_shift_operation(int32_t type, uint16_t flags, const std::string& format, const std::array<double, 3>& scale,
                      double null, const std::string& file);
  tin_shift_operation(const tin_shift_operation& other);
  void clear() override { m_transform.reset(); }
  std::unique_ptr<operation> clone() const override { return std::make_unique<tin_shift_operation>(*this); }
  const tin_shift* transform() const { return m_transform.get(); }

 protected:
  void compute_forward() override;
  void compute_inverse() override;

  uint16_t m_flags;
  std::string m_format;
  std::array<double, 3> m_scale;
  double m_null;
  std::string m_file;
  std::unique_ptr<tin_shift> m_transform;
};

class tin_height_operation : public tin_shift_operation {
 public:
  tin_height_operation(uint16_t flags, const std::string& format, const std::array<double, 3>& scale, double null,
                       const std::string& file)
      : tin_shift_operation(12, flags, format, scale, null, file) {}
  std::unique_ptr<operation> clone() const override { return std::make_unique<tin_height_operation>(*this); }
};

// Reads "grid_mask_value" and "grid_max_value_m" of the settings, the values so far as defaults.
void load_grid_settings();

}  // namespace Vyk::geo2
