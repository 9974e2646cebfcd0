#pragma once
// The data behind a geoid or level model: CGeoidData and its family.
//
//   CGeoidData            file name, factor, offset, no-data mask, kind, grid geometry
//   +- CGeoidDLL          a geoid library bound by its file and function names
//   +- CGeoidFile         data held in a file (opened read-only and mapped into memory)
//      +- CGeoidGrid      a regular grid: node values in memory, or read on demand from the map
//      +- CGeoidCoef      potential-coefficient models (not computed)
//
// The grid geometry: six extents (minimum, maximum, spacing of the first axis, then of the
// second) and the node counts. The first axis is latitude for geographic grids (axis flag 0),
// easting or local x for grid-coordinate grids (axis flag 1).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "DynamicLibrary.h"

namespace Vyk::Geoid {

// Value types of node values in a file.
enum : int { ValueFloat32 = 0, ValueFloat64 = 1, ValueInt32 = 2, ValueInt16 = 3 };
int ValueSize(int valueType);

// The node index of (i, j) for a scan order (0..3) and axis flag; i along the first axis, j
// along the second, both inside the grid.
int64_t NodeIndexOf(int scanOrder, int axisFlag, int nodesFirst, int nodesSecond, int i, int j);

inline constexpr float kNoValue = -999.0f;

class CGeoidData {
 public:
  CGeoidData() = default;
  CGeoidData(const CGeoidData&) = default;
  CGeoidData& operator=(const CGeoidData&) = default;
  virtual ~CGeoidData() = default;

  virtual int OpenExclusive(int flags) { return 0; }
  virtual int OpenForWrite(int flags) { return 0; }
  virtual int OpenForRead(int flags) { return 0; }
  virtual void Abort() {}
  virtual void Close() {}
  virtual int IsOpen() const { return 0; }

  // Node counts from the extents (all 0 when a spacing is not positive or the grid is absurd).
  void ComputeNodeCounts();
  bool IsGeographic() const { return axisFlag == 0; }

  std::string fileName;
  double factor = 1.0;
  double offset = 0.0;
  double mask = -999.0;
  int kind = 0;
  int axisFlag = 0;
  int scanOrder = 0;
  int valueType = 0;
  int nodeCount = 0;
  int nodesFirst = 0;
  int nodesSecond = 0;
  std::array<double, 6> extents{};
};

// A file opened read-only and mapped into memory; whole-file text and binary access.
class CGeoidFile : public CGeoidData {
 public:
  CGeoidFile() = default;
  explicit CGeoidFile(std::string path) { fileName = std::move(path); }
  CGeoidFile(const CGeoidFile&) = delete;
  CGeoidFile& operator=(const CGeoidFile&) = delete;
  ~CGeoidFile() override;

  int OpenExclusive(int flags) override;
  int OpenForWrite(int flags) override;
  int OpenForRead(int flags) override;
  void Abort() override { Close(); }
  void Close() override;
  int IsOpen() const override { return m_fd >= 0; }

  // The mapped contents of a file opened for reading (empty for an empty file).
  const uint8_t* Data() const { return m_map; }
  uint64_t Size() const { return m_size; }

 private:
  int Open(int openFlags);
  int m_fd = -1;
  const uint8_t* m_map = nullptr;
  uint64_t m_size = 0;
};

class CGeoidGrid : public CGeoidFile {
 public:
  using CGeoidFile::CGeoidFile;

  // Node values in memory (one per node, in the grid's scan order), all kNoValue. False when
  // the grid has no nodes.
  bool Allocate();
  bool IsLoaded() const { return !values.empty(); }

  int64_t NodeIndex(int i, int j) const;
  // The node value at (i, j), clamped into the grid: from memory, or read from the mapped file
  // as stored value x factor + offset (a stored magnitude above 1000000 gives kNoValue). An
  // empty grid gives kNoValue.
  float NodeValue(int i, int j) const;

  // Interpolation at fractional indices (u along the first axis, w along the second):
  // bilinear with the rules for missing nodes, or cubic convolution over a 4 x 4 window that
  // falls back to bilinear at the edge and next to missing nodes. kNoValue when nothing can
  // be interpolated.
  double Bilinear(double u, double w) const;
  double Cubic(double u, double w) const;

  std::vector<float> values;
  std::array<float, 6> header{};  // the extents as the binary grid file stores them
  int64_t dataOffset = 0;
  bool bigEndianValues = false;  // node values of the mapped file stored big-endian
};

class CGeoidCoef : public CGeoidFile {
 public:
  using CGeoidFile::CGeoidFile;
};

// A geoid library (the geoid-library interface): double f(first, second, h).
class CGeoidDLL : public CGeoidData {
 public:
  using CalcFunction = double (*)(double, double, double);
  using MinMaxFunction = int (*)(double*, double*, double*, double*, double*, double*);

  CGeoidDLL(std::string library, std::string function) : functionName(std::move(function)) {
    fileName = std::move(library);
  }

  // Loads the library named by the file name (its file-name part, from the program's folder)
  // and resolves the function; 1 when both are found.
  int OpenExclusive(int flags) override { return Open(); }
  int OpenForWrite(int flags) override { return Open(); }
  int OpenForRead(int flags) override { return Open(); }
  void Abort() override { Close(); }
  void Close() override;
  int IsOpen() const override { return m_library.IsLoaded() && function != nullptr; }

  // The address of another export of the loaded library, or null.
  void* Symbol(const std::string& name);
  const std::string& ErrorText() const { return m_library.ErrorText(); }

  std::string functionName;
  CalcFunction function = nullptr;

 private:
  int Open();
  Vyk::DynLib::CLibrary m_library;
};

}  // namespace Vyk::Geoid
