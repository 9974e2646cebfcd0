#pragma once
// The record codec of a grid layer: the layout of its cell records (which of the twelve record
// fields it holds, in which order) and the operations on records: typed reads and writes,
// statistics (GetValue), adding a value (AddValue), merging finer records into a coarser one
// (Merge, Aggregate) and converting records of another layout (Convert).
//
// A record is a run of bytes in file order (little-endian); every field is read and written
// through the little-endian helpers, so records are copied to and from partition blocks as they
// stand.
//
// The fields, by number: type (0 byte, 1 int32, 2 double) and meaning.
//   0  byte    flags: bit 0 the cell holds data; bits 2 and 3 mark data of a lower rank
//   1  int32   number of values
//   2  double  sum of the values             3  double  sum of the squared values
//   4  double  smallest value                5  double  largest value
//   6  byte    x position of the smallest value, 256ths of the cell width from its west edge
//   7  byte    x position of the largest value
//   8  byte    y position of the smallest value, 256ths from the south edge
//   9  byte    y position of the largest value
//   10 byte    class byte of the record that gave field 11
//   11 double  largest secondary value

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "LittleEndian.h"

namespace Vyk {

// A value added to a cell: its height, class byte and secondary value.
struct sGridValue {
  double z = 0.0;
  uint8_t classByte = 0;
  double secondary = 0.0;
};

// The cell a value is added to: its west and south edges and its side.
struct sGridCellFrame {
  double west = 0.0;
  double south = 0.0;
  double size = 1.0;
};

class CVYKGridCodec {
 public:
  enum eFieldType : int { kTypeByte = 0, kTypeInt = 1, kTypeDouble = 2 };
  enum eField : int {
    kFlags = 0, kCount = 1, kSum = 2, kSumSquares = 3, kSmallest = 4, kLargest = 5,
    kSmallestX = 6, kLargestX = 7, kSmallestY = 8, kLargestY = 9, kClass = 10, kSecondary = 11
  };
  enum eFlag : uint8_t { kHasData = 0x01, kRank2 = 0x04, kRank3 = 0x08 };
  static constexpr int kFieldCount = 12;
  // The 95 % scale of a one-sigma value.
  static constexpr double kScale95 = 1.95996428539;

  CVYKGridCodec();
  virtual ~CVYKGridCodec();
  CVYKGridCodec(const CVYKGridCodec&) = default;
  CVYKGridCodec& operator=(const CVYKGridCodec&) = default;

  static constexpr int FieldType(int field) { return kTypes[field]; }
  static constexpr int TypeSize(int type) { return type == kTypeByte ? 1 : type == kTypeInt ? 4 : 8; }

  // Builds the offsets from the field numbers in record order. A field number above 11 (or an
  // empty list, or more than 36 fields) resets the table to the default (all absent) and
  // returns false.
  bool SetLayout(const std::string& name, const std::vector<uint8_t>& fields);
  const std::string& GetName() const { return m_name; }
  int GetLayerId() const { return m_layerId; }
  void SetLayerId(int id) { m_layerId = id; }
  int GetRecordSize() const { return m_recordSize; }
  const std::vector<uint8_t>& GetFieldList() const { return m_fieldList; }
  // -1 when absent.
  int GetFieldOffset(int field) const { return field >= 0 && field < kFieldCount ? m_offsets[field] : -1; }
  bool HasField(int field) const { return GetFieldOffset(field) >= 0; }

  // Typed reads: false and 0 when the field is absent (or not of that type).
  bool GetByte(const uint8_t* record, int field, uint8_t& out) const;
  bool GetInt(const uint8_t* record, int field, int32_t& out) const;
  bool GetDouble(const uint8_t* record, int field, double& out) const;
  // Typed writes: nothing happens when the field is absent.
  void SetByte(uint8_t* record, int field, uint8_t v) const;
  void SetInt(uint8_t* record, int field, int32_t v) const;
  void SetDouble(uint8_t* record, int field, double v) const;

  // Flag bit 0 (the count above 0 in a layout without flags).
  bool HoldsData(const uint8_t* record) const;
  // True when every bit of mask is set in field 0 of the record.
  bool TestFlags(const uint8_t* record, uint8_t mask) const;
  bool TestFlags(uint8_t mask) const { return TestFlags(Record(), mask); }

  // Kind 0 mean (the sum for count 0), 1 smallest, 2 largest, 3 count (at least 1), 4 the
  // sample standard deviation scaled to 95 % (0 for fewer than two values or no positive
  // variance), 7 field 11, 8 field 10; absent fields and other kinds give 0.
  double GetValue(const uint8_t* record, int kind) const;

  // --- the codec's own record buffer (record 0 is "the current record") -----------------------
  void AllocateRecords(int count);
  void Resize(int columns, int rows);
  void Clear();
  void ClearRange(int first, int count);
  uint8_t* Record(int index = 0) { return m_buffer.data() + static_cast<std::size_t>(index) * m_recordSize; }
  const uint8_t* Record(int index = 0) const { return m_buffer.data() + static_cast<std::size_t>(index) * m_recordSize; }
  int GetRecordCount() const { return m_recordSize ? static_cast<int>(m_buffer.size() / m_recordSize) : 0; }
  int GetColumns() const { return m_columns; }
  int GetRows() const { return m_rows; }

  // --- statistics -----------------------------------------------------------------------------
  // Adds a value at (x, y) inside the cell `cell`. A record with rank bit 2 or 3 is cleared
  // first. The position bytes are round((x - west) x 256 / size), clamped to 0..255, the same
  // for y from the south edge.
  void AddValue(uint8_t* record, const sGridCellFrame& cell, double x, double y, const sGridValue& value) const;
  // The same, updating only the enabled groups.
  void AddValue(uint8_t* record, const sGridCellFrame& cell, double x, double y, const sGridValue& value,
                bool countAndSum, bool sumSquares, bool smallest, bool largest, bool classValue) const;
  // Merges a child record (child index dx + n dy inside the parent cell, n 2 or 4) into the
  // current record.
  void Merge(uint8_t* current, const uint8_t* child, int childIndex, int n) const;
  // Clears the current record and merges the n x n children in order; child (dx, dy) is the
  // record at firstChild + (dx + dy x rowStride) x record size.
  void Aggregate(uint8_t* current, const uint8_t* firstChild, int rowStride, int n) const;
  // Copies the statistics of a record of another layout (mask bits: 0 flags, 1 count and sum,
  // 2 sum of squares, 3 smallest, 4 largest, 5 class byte, 6 secondary value).
  void Convert(uint8_t* current, const CVYKGridCodec& sourceCodec, const uint8_t* source, double factor,
               int mask) const;

  // Round to nearest, ties to even, independent of the floating-point environment.
  static double RoundHalfEven(double v);

 private:
  void ResetLayout();
  uint8_t RescalePosition(uint8_t p, int n, int offset) const;
  void CopyRescaled(uint8_t* current, const uint8_t* child, int dx, int dy, int n) const;

  static constexpr std::array<int, kFieldCount> kTypes = {0, 1, 2, 2, 2, 2, 0, 0, 0, 0, 0, 2};

  std::string m_name;
  int m_layerId = -1;
  int m_recordSize = 0;
  std::vector<uint8_t> m_fieldList;
  std::array<int, kFieldCount> m_offsets{};
  std::vector<uint8_t> m_buffer;
  int m_columns = 0;
  int m_rows = 0;
};

}  // namespace Vyk
