#pragma once
// geo2 shifts and geoids: named descriptions (files, grid format, interpolation method, units, null
// marker) that build the operation of their grid on demand; the geoid catalogue that makes geoids
// from the entries of the catalogue file; and the administration that starts and releases the
// model. NTv2 datum shifts of the geodesy are built from shift_ntv2.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Geo2Items.h"
#include "Geo2Operations.h"

namespace Vyk::geo2 {

// Owns the operation it made last (replaced by the next).
class operation_builder {
 public:
  virtual ~operation_builder() = default;
  operation_builder() = default;
  operation_builder(const operation_builder&) {}
  operation_builder& operator=(const operation_builder&) { return *this; }
  // The new operation, owned by the builder, or null. File errors of the grid propagate.
  virtual operation* create_operation() = 0;
  virtual int32_t operation_type() const = 0;
  operation* last_operation() const { return m_operation.get(); }

 protected:
  operation* keep(std::unique_ptr<operation> made) {
    m_operation = std::move(made);
    return m_operation.get();
  }
  std::unique_ptr<operation> m_operation;
};

class shift : public operation_builder, public named_item {
 public:
  shift(std::string shiftName, int32_t shiftValue) : named_item(std::move(shiftName)), value(shiftValue) {}
  using named_item::assign;
  virtual void assign(const shift& other);

  int32_t value;
  uint16_t kind = 0;
  uint16_t unit_flags = 0;
};

class shift_grid : public shift {
 public:
  shift_grid() : shift("grid shift", 0) {}
  operation* create_operation() override;
  int32_t operation_type() const override;
  using shift::assign;
  virtual void assign(const shift_grid& other);
  // Method 0 bilinear, 1 spline (with the bilinear fallback).
  void set_method(int m);

  std::string position_file_1;
  std::string position_file_2;
  std::string height_file;
  std::string format = "invalid";
  int32_t method = -1;
  int32_t fallback = -1;
  std::array<double, 3> scale{1.0, 1.0, 1.0};
  double null_value = 0.0;
};

class shift_geographic : public shift_grid {
 public:
  shift_geographic() {
    format = "lldlld";
    method = 0;
    kind = kPositionKind;
    unit_flags = kDegrees;
  }
};

// An NTv2 grid file: positions in degrees, bilinear.
class shift_ntv2 : public shift_geographic {
 public:
  shift_ntv2() {
    format = "ntv2";
    method = 0;
  }
  explicit shift_ntv2(const std::string& file) : shift_ntv2() { position_file_1 = file; }
};

class shift_tin : public shift {
 public:
  shift_tin() : shift("TIN shift", 3) {
    kind = kHeightKind;
    unit_flags = kMetres;
  }
  operation* create_operation() override;
  int32_t operation_type() const override { return kind == kHeightKind ? 12 : 0; }
  using shift::assign;
  virtual void assign(const shift_tin& other);

  std::string file;
  std::string format = "invalid";
  std::array<double, 3> scale{1.0, 1.0, 1.0};
  double null_value = 0.0;
};

// Parameter ids of a geoid (the catalogue's element names beside them).
enum geoid_parameter : int {
  geoid_code = 0,         // "id" attribute
  geoid_name = 1,         // GeoidName
  geoid_file_datum = 4,   // FileDatum
  geoid_directory = 5,
  geoid_file = 6,         // GeoidFile
  geoid_format = 7,       // FileOption
  geoid_value_unit = 8,   // FileUnit
  geoid_method = 10,      // CalcOption
  geoid_mask = 11,        // Mask
  geoid_deviation = 16,   // StDev (ignored)
};

class geoid : public operation_builder, public geodetic_item {
 public:
  geoid() = default;
  geoid(const geoid& other);
  operation* create_operation() override;
  int32_t operation_type() const override;
  using geodetic_item::assign;
  virtual void assign(const geoid& other);
  virtual std::unique_ptr<geoid> clone() const = 0;
  // The kind of the values: 0 radians, 1 degrees, 2 arc-seconds, 3 metres, 4 survey units.
  virtual void set_value_kind(int32_t kind, bool updateUnit);
  virtual void set_unit(const unit_of_measure& u);
  virtual void set_parameter(int id, const std::string& text);
  virtual bool get_int_parameter(int id, int32_t& out) const;
  virtual bool get_double_parameter(int id, double& out) const;
  virtual bool get_parameter(int id, std::string& out) const;
  virtual void get_parameters(std::vector<std::pair<int, std::string>>& out) const;
  virtual std::unique_ptr<shift> create_shift() const = 0;
  virtual void configure_shift();
  // Makes the shift afresh and configures it.
  void recreate_shift();
  void set_default_unit() override;
  shift* get_shift() const { return m_shift.get(); }

  int32_t code = 0;
  std::string file_datum;
  std::string directory;
  std::string file;
  std::string format;
  int32_t value_kind = -1;
  std::string method_name;
  double mask = 0.0;

 protected:
  uint16_t flags_for_kind() const;
  std::unique_ptr<shift> m_shift;
};

class geoid_grid : public geoid {
 public:
  std::unique_ptr<shift> create_shift() const override { return std::make_unique<shift_grid>(); }
  void configure_shift() override;
};

class geoid_grid_bilinear : public geoid_grid {
 public:
  std::unique_ptr<geoid> clone() const override { return std::make_unique<geoid_grid_bilinear>(*this); }
  void configure_shift() override;
};

class geoid_grid_spline : public geoid_grid {
 public:
  std::unique_ptr<geoid> clone() const override { return std::make_unique<geoid_grid_spline>(*this); }
  void configure_shift() override;
};

class geoid_tin : public geoid {
 public:
  std::unique_ptr<geoid> clone() const override { return std::make_unique<geoid_tin>(*this); }
  std::unique_ptr<shift> create_shift() const override { return std::make_unique<shift_tin>(); }
  void configure_shift() override;
};

// The catalogue of geoid and level models (the GEOIDMODELS.xml file), one per process.
class geoid_catalogue {
 public:
  static geoid_catalogue& instance();
  // Only for an authority whose name begins with "VYK" (any case).
  std::unique_ptr<geoid> create_geoid(const authority& auth, int32_t code, const std::string& file) const;
  // The entry's geoid, owned by the caller, or null: codes 2-998 are "GeoidModel" entries,
  // 1001-1998 "LevelModel" entries.
  std::unique_ptr<geoid> create_geoid_by_code(int32_t code, const std::string& file) const;
  const std::string& file_name() const { return m_file; }

 private:
  geoid_catalogue();
  friend void destroy_geoid_catalogue();
  friend struct catalogue_holder;
  std::string m_file;
  std::vector<std::pair<std::string, std::unique_ptr<geoid>>> m_prototypes;
};

void destroy_geoid_catalogue();

// The administration of the model: initialize loads the settings and the grid settings; release
// frees the catalogue and the loader registry.
class geo2_admin {
 public:
  virtual ~geo2_admin() = default;
  virtual void initialize();
  virtual void release();
};

namespace db {

// The geodetic data administrator: the settings file in <data>/Geo/, the program and project
// folders as variables, the defaults when the file is missing.
class geo2_db_admin : public geo2_admin {
 public:
  void initialize() override;
};

}  // namespace db

// Start and stop of the administration: the first start initialises, stop releases once.
void geo2_start();
void geo2_stop();
int32_t geo2_start_count();

}  // namespace Vyk::geo2
