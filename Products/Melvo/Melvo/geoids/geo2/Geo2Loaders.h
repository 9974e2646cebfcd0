#pragma once
// Grid loaders of the geo2 model: one class per binary grid format, registered under a short key
// ("dsbb", "lldlld", "eednnd", "nadcon", "ngs", "nrcan", "ntv2"). A loader reads a file's header
// into a common description (extents, spacing, node counts, value scale and null marker,
// ellipsoids) and reads either the whole grid or, when the grid is larger than the memory budget,
// a square window of nodes around the point in use. Values come out x increasing within y
// increasing, whatever the storage order.
//
// Every count and offset a header gives is checked against the file's size before anything is
// read: a file that claims more than it holds throws std::runtime_error "cannot read from " + path.

#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Geo2Errors.h"
#include "Geo2Items.h"

namespace Vyk::geo2 {

// "cannot open " + path + " for reading" and "cannot read from " + path.
class file_open_error : public std::runtime_error {
 public:
  explicit file_open_error(const std::string& path) : std::runtime_error("cannot open " + path + " for reading") {}
};
class file_read_error : public std::runtime_error {
 public:
  explicit file_read_error(const std::string& path) : std::runtime_error("cannot read from " + path) {}
};

inline constexpr double kGeo2Epsilon = 2.220446049250313e-16;

class loader {
 public:
  virtual ~loader() = default;
  bool loaded() const { return m_loaded; }

 protected:
  std::string m_file;
  bool m_loaded = false;
};

class grid_loader : public loader {
 public:
  // Reads "grid_min_buffer" (2), "geoid_max_size_mb" (10) and "grid_dynamic_grid_size" (16).
  grid_loader();
  grid_loader(const grid_loader& other);
  grid_loader& operator=(const grid_loader&) = delete;
  ~grid_loader() override;

  virtual const char* key() const = 0;
  // A new loader of the same class with the same configuration (no open file, no data).
  virtual std::unique_ptr<grid_loader> clone() const = 0;

  // Closes the file and forgets the header, the data and the window; re-reads the window size.
  virtual void close();
  // Resolves the name through the settings' file search (under the format's data kind) and
  // keeps it; another file closes the current one.
  virtual void set_file(const std::string& path);
  const std::string& file() const { return m_file; }

  void set_units(uint16_t flags, const std::array<double, 3>& scale, double null);
  void set_units(uint16_t flags, double scale, double null);
  virtual void update_factors();
  // NTv2 only: the index-th sub-file (ignored out of range); the geometry follows.
  virtual void select_subgrid(int index);

  // The window: 2N+1 nodes a side, N lowered to fit the budget (at least 2).
  void set_window_half(unsigned n);
  unsigned window_half() const { return m_windowHalf; }
  uint64_t window_budget() const { return m_windowBudget; }
  uint64_t max_bytes() const { return m_maxBytes; }
  unsigned min_buffer() const { return m_minBuffer; }
  // Node index relative to the loaded window (0 for a node before it).
  std::array<unsigned, 2> to_window(unsigned col, unsigned row) const;
  // Whether a node lies in the loaded window with min_buffer nodes to every window edge that
  // is not an edge of the grid.
  bool in_window(unsigned col, unsigned row) const;

  // Bytes per node in memory estimates (4, 8 for NTv2) and on disk for one or two components.
  virtual unsigned record_size() const { return 4; }
  virtual unsigned disk_record_size(int components) const = 0;
  virtual bool columns_ascending() const { return true; }
  virtual bool rows_ascending() const { return true; }

  // Reads the header (once; again after close). False when the file is shorter than the header
  // or a check fails. Throws file_open_error, or file_read_error for a stream error or counts
  // and offsets the file cannot hold.
  bool read_header();
  bool header_read() const { return m_headerRead; }
  // Node counts and whether the grid is read in windows, for recordSize bytes a node.
  void compute_geometry(unsigned recordSize);

  // The whole grid; one or two components a node.
  bool read_all(std::vector<vertex>& out);
  bool read_all(std::vector<double>& out);
  // The window around the node nearest (x, y), or around a node.
  bool read_around(double x, double y, std::vector<vertex>& out);
  bool read_around(double x, double y, std::vector<double>& out);
  bool read_block(unsigned col, unsigned row, std::vector<vertex>& out);
  bool read_block(unsigned col, unsigned row, std::vector<double>& out);

  double value_unit_factor(int kind) const;
  double coordinate_unit_factor(int kind) const;

  // The description.
  const datum_ellipsoid& source_ellipsoid() const { return m_sourceEllipsoid; }
  const datum_ellipsoid& target_ellipsoid() const { return m_targetEllipsoid; }
  const std::string& subgrid_name() const { return m_subgridName; }
  const std::string& parent_name() const { return m_parentName; }
  uint16_t unit_flags() const { return m_unitFlags; }
  const std::array<double, 3>& scale() const { return m_scale; }
  const std::array<double, 3>& value_factor() const { return m_valueFactor; }
  double null_value() const { return m_nullValue; }
  bool has_null() const { return m_hasNull; }
  double value_min() const { return m_valueMin; }
  double value_max() const { return m_valueMax; }
  bool has_value_limits() const { return m_valueMin < m_valueMax; }
  std::array<double, 3> x_limits() const { return {m_xMin, m_xMax, m_dx}; }
  std::array<double, 3> y_limits() const { return {m_yMin, m_yMax, m_dy}; }
  std::array<double, 3> x_limits_loaded() const { return {m_winX0, m_winX1, m_winDx}; }
  std::array<double, 3> y_limits_loaded() const { return {m_winY0, m_winY1, m_winDy}; }
  unsigned nx() const { return m_nx; }
  unsigned ny() const { return m_ny; }
  unsigned subgrid_count() const { return m_subgridCount; }
  uint64_t data_offset() const { return m_dataOffset; }
  unsigned row_skip() const { return m_rowSkip; }
  bool partial() const { return m_partial; }
  // The loaded window: first column and row, width and height in nodes.
  std::array<unsigned, 4> window() const { return {m_winCol, m_winRow, m_winWidth, m_winHeight}; }
  // How many windows were read since the header: for the tests and the benchmark.
  uint64_t window_reads() const { return m_windowReads; }

 protected:
  virtual std::size_t header_size() const = 0;
  // Takes the header; fileSize for the checks. False leaves the header unread.
  virtual bool parse_header(const uint8_t* header, uint64_t fileSize) = 0;
  // The raw values of the record at p: one or two components.
  virtual void decode(const uint8_t* p, int components, double& v1, double& v2) const = 0;
  // The data kind the file is searched under ("nadcon"), none by default.
  virtual std::string directory_kind() const { return {}; }
  std::string resolve(const std::string& path) const;
  // Throws file_read_error unless offset + count records of size bytes lie inside the file.
  void require(uint64_t fileSize, uint64_t offset, uint64_t count, uint64_t size) const;
  // Checks the extents and spacing and makes the node counts from them; throws file_read_error
  // for spacing that is not positive or counts no file can hold.
  void check_extents() const;

  void clear_description();
  std::ifstream& stream();

  template <class Out>
  bool read_all_into(Out& out, int components);
  template <class Out>
  bool read_block_into(unsigned col, unsigned row, Out& out, int components);
  void emit(const uint8_t* p, int components, std::vector<vertex>& out) const;
  void emit(const uint8_t* p, int components, std::vector<double>& out) const;

  std::unique_ptr<std::ifstream> m_stream;
  datum_ellipsoid m_sourceEllipsoid{-1.0, -1.0};
  datum_ellipsoid m_targetEllipsoid{-1.0, -1.0};
  std::vector<uint8_t> m_buffer;
  bool m_headerRead = false;
  std::string m_subgridName;
  std::string m_parentName;
  uint16_t m_unitFlags = 0;
  std::array<double, 3> m_scale{1.0, 1.0, 1.0};
  double m_nullValue = 0.0;
  bool m_hasNull = false;
  std::array<double, 3> m_valueFactor{1.0, 1.0, 1.0};
  double m_valueMin = 0.0;
  double m_valueMax = 0.0;
  double m_xMin = 0.0, m_xMax = 0.0, m_dx = 0.0;
  double m_yMin = 0.0, m_yMax = 0.0, m_dy = 0.0;
  unsigned m_nx = 0;
  unsigned m_ny = 0;
  uint64_t m_maxBytes = 10u << 20;
  unsigned m_subgridCount = 0;
  uint64_t m_dataOffset = 0;
  unsigned m_rowSkip = 0;
  bool m_partial = false;
  unsigned m_geometryRecordSize = 8;
  uint64_t m_fileSize = 0;
  // NTv2: the offsets of the sub-file headers walked so far.
  std::vector<uint64_t> m_subOffsets;
  // The loaded window.
  double m_winX0 = 0.0, m_winX1 = 0.0, m_winDx = 0.0;
  double m_winY0 = 0.0, m_winY1 = 0.0, m_winDy = 0.0;
  unsigned m_windowHalf = 16;
  unsigned m_requestedHalf = 16;
  // Bytes of a node in the window buffer: two 32-bit values, an NTv2 record of four.
  unsigned m_windowRecord = 8;
  uint64_t m_windowBudget = 0;
  unsigned m_winCol = 0, m_winRow = 0, m_winWidth = 0, m_winHeight = 0;
  unsigned m_minBuffer = 2;
  uint64_t m_windowReads = 0;
};

// Loaders over a raw record type: its size and how its values are read.
template <class Record>
class grid_data_loader : public grid_loader {
 public:
  unsigned disk_record_size(int components) const override { return Record::size(components); }

 protected:
  void decode(const uint8_t* p, int components, double& v1, double& v2) const override {
    Record::decode(p, components, v1, v2);
  }
};

// Pairs (or single values) of little-endian 32-bit floats or integers.
template <class T>
struct data_record_2d {
  static unsigned size(int components) { return static_cast<unsigned>(sizeof(T)) * (components == 2 ? 2u : 1u); }
  static void decode(const uint8_t* p, int components, double& v1, double& v2);
};
// NTv2 records: latitude shift, longitude shift and their accuracies, four 32-bit floats. The
// longitude shift is the first value, the latitude shift the second.
struct ntv2_record_2d {
  static unsigned size(int) { return 16; }
  static void decode(const uint8_t* p, int components, double& v1, double& v2);
};

class dsbb_loader : public grid_data_loader<data_record_2d<float>> {
 public:
  const char* key() const override { return "dsbb"; }
  std::unique_ptr<grid_loader> clone() const override { return std::make_unique<dsbb_loader>(*this); }

 protected:
  std::size_t header_size() const override { return 56; }
  bool parse_header(const uint8_t* header, uint64_t fileSize) override;
};

class east_north_loader : public grid_data_loader<data_record_2d<float>> {
 public:
  const char* key() const override { return "eednnd"; }
  std::unique_ptr<grid_loader> clone() const override { return std::make_unique<east_north_loader>(*this); }
  bool rows_ascending() const override { return false; }

 protected:
  std::size_t header_size() const override { return 24; }
  bool parse_header(const uint8_t* header, uint64_t fileSize) override;
};

// The binary model grid in arc-seconds, or in degrees when a spacing is below 1.
class lat_lon_loader : public grid_data_loader<data_record_2d<float>> {
 public:
  const char* key() const override { return "lldlld"; }
  std::unique_ptr<grid_loader> clone() const override { return std::make_unique<lat_lon_loader>(*this); }
  bool rows_ascending() const override { return false; }

 protected:
  std::size_t header_size() const override { return 24; }
  bool parse_header(const uint8_t* header, uint64_t fileSize) override;
};

class nadcon_loader : public grid_data_loader<data_record_2d<float>> {
 public:
  const char* key() const override { return "nadcon"; }
  std::unique_ptr<grid_loader> clone() const override { return std::make_unique<nadcon_loader>(*this); }

 protected:
  std::size_t header_size() const override { return 96; }
  bool parse_header(const uint8_t* header, uint64_t fileSize) override;
  std::string directory_kind() const override { return "nadcon"; }
};

class ngs_loader : public grid_data_loader<data_record_2d<float>> {
 public:
  const char* key() const override { return "ngs"; }
  std::unique_ptr<grid_loader> clone() const override { return std::make_unique<ngs_loader>(*this); }

 protected:
  std::size_t header_size() const override { return 44; }
  bool parse_header(const uint8_t* header, uint64_t fileSize) override;
};

class nrcan_loader : public grid_data_loader<data_record_2d<int32_t>> {
 public:
  const char* key() const override { return "nrcan"; }
  std::unique_ptr<grid_loader> clone() const override { return std::make_unique<nrcan_loader>(*this); }
  bool rows_ascending() const override { return false; }

 protected:
  std::size_t header_size() const override { return 80; }
  bool parse_header(const uint8_t* header, uint64_t fileSize) override;
};

class ntv2_loader : public grid_data_loader<ntv2_record_2d> {
 public:
  ntv2_loader();
  const char* key() const override { return "ntv2"; }
  std::unique_ptr<grid_loader> clone() const override { return std::make_unique<ntv2_loader>(*this); }
  unsigned record_size() const override { return 8; }
  bool columns_ascending() const override { return false; }
  void update_factors() override;
  void select_subgrid(int index) override;

 protected:
  std::size_t header_size() const override { return 352; }
  bool parse_header(const uint8_t* header, uint64_t fileSize) override;

 private:
  // Takes the extents, names and data offset of the sub-file header at offset.
  bool take_subgrid(const uint8_t* subHeader, uint64_t offset);
};

// The process-wide registry of prototypes. Users get clones.
std::unique_ptr<grid_loader> clone_loader(const std::string& key);
bool has_loader(const std::string& key);
void destroy_loader_registry();

// Up to two loaders serving one grid: one file, or the two components in two files.
class grid_2d_loader {
 public:
  grid_2d_loader() = default;
  grid_2d_loader(const grid_2d_loader& other);
  grid_2d_loader& operator=(const grid_2d_loader& other);

  void create(const std::string& format, const std::string& file);
  void create(const std::string& format, const std::string& file1, const std::string& file2);
  void initialize(uint16_t flags, const std::array<double, 3>& scale, double null);
  void estimate();

  bool has_loader() const { return m_first != nullptr; }
  bool loaded() const;
  grid_loader* first() const { return m_first.get(); }
  grid_loader* second() const { return m_second.get(); }

  std::array<double, 3> x_limits() const;
  std::array<double, 3> y_limits() const;
  std::array<double, 3> x_limits_loaded() const;
  std::array<double, 3> y_limits_loaded() const;
  const datum_ellipsoid& source_ellipsoid() const;
  const datum_ellipsoid& target_ellipsoid() const;
  std::string subgrid_name() const;
  std::string parent_name() const;
  unsigned nx() const;
  unsigned ny() const;
  uint16_t unit_flags() const;
  double value_min(int component) const;
  double value_max(int component) const;
  bool partial() const;
  unsigned subgrid_count() const;
  void select_subgrid(int index);
  bool in_window(unsigned col, unsigned row) const;
  uint64_t window_reads() const;

  bool read_data(std::vector<vertex>& out);
  bool read_data(std::vector<offset_height>& out);
  bool read_data_around(double x, double y, std::vector<vertex>& out);
  bool read_data_around(double x, double y, std::vector<offset_height>& out);
  bool read_block(unsigned col, unsigned row, std::vector<vertex>& out);

 private:
  std::unique_ptr<grid_loader> m_first;
  std::unique_ptr<grid_loader> m_second;
};

}  // namespace Vyk::geo2
