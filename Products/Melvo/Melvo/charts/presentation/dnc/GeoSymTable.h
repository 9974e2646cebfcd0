#pragma once
// GeoSym tables: the text tables of the DNC symbology ("dncsym.txt", "attexp.txt", ...). A file
// holds a header line ("...,title,..."), one column definition per line ("name=type,count,...")
// up to a line ";", then one row per line with fields separated by "|".
//
// Rows are held typed, one cell per column: integers, floats and texts as values; the column
// types this reader does not fill (dates, coordinates, ...) keep an empty cell.

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace Vyk::Db {

enum ColumnType : int32_t {
  ColumnNone = 0,          // X
  ColumnShort = 1,         // S: 16-bit integer
  ColumnInteger = 2,       // I, N: 32-bit integer
  ColumnFloat = 3,         // F: held as a 64-bit float, read as a 32-bit one
  ColumnTripletId = 4,     // R: nothing stored
  ColumnDate = 5,          // D: 8 bytes, not filled
  ColumnKey = 6,           // K: 12 bytes, not filled
  ColumnText = 7,          // L, M, T
  ColumnCoordinates2F = 8,   // C: pairs of 32-bit floats
  ColumnCoordinates2D = 9,   // B: pairs of 64-bit floats
  ColumnCoordinates3F = 10,  // Z: triples of 32-bit floats
  ColumnCoordinates3D = 11,  // Y: triples of 64-bit floats
};

// The type of a type letter; std::runtime_error "invalid column definition" for any other.
ColumnType ColumnTypeOfLetter(char letter);
// The bytes a column of that type and element count takes in a row of the file's layout.
uint64_t ColumnSize(ColumnType type, uint32_t count);

struct ColumnDef {
  std::string name;
  ColumnType type = ColumnNone;
  uint32_t count = 0;  // 0: variable
};

class RowDef {
 public:
  class index_out_of_range : public std::out_of_range {
   public:
    explicit index_out_of_range(std::size_t position_)
        : std::out_of_range("db row definition: index out of range"), position(position_) {}
    explicit index_out_of_range(std::string name_)
        : std::out_of_range("db row definition: index out of range"), name(std::move(name_)) {}
    std::optional<std::size_t> position;
    std::string name;
    std::string fileName;  // the table's file, when the reader of the table knows it
  };

  // Appends a column; it starts where the previous one ends.
  void Append(const ColumnDef& column);

  std::size_t ColumnCount() const { return m_columns.size(); }
  const ColumnDef& Column(std::size_t position) const;
  // The position of the column of that name; index_out_of_range for an unknown name.
  std::size_t Position(const std::string& name) const;
  uint64_t Offset(std::size_t position) const;
  uint64_t RowSize() const { return m_rowSize; }
  // True when every column is a fixed-size number (a new row may start as zero bytes).
  bool Plain() const;

 private:
  std::vector<ColumnDef> m_columns;
  std::map<std::string, std::size_t> m_positions;
  std::vector<uint64_t> m_offsets;
  uint64_t m_rowSize = 0;
};

using Cell = std::variant<std::monostate, int16_t, int32_t, double, std::string>;

class Table {
 public:
  std::string title;
  RowDef rowDef;
  std::vector<std::vector<Cell>> rows;  // one cell per column

  // The number of rows; 0 when the row size is 0 (nothing of a row is stored).
  std::size_t RowCount() const { return rowDef.RowSize() == 0 ? 0 : rows.size(); }

  // Row accessors. A column position at or beyond the column count, or an unknown column name,
  // throws RowDef::index_out_of_range; so does a row beyond the row count (with its number).
  // The integer accessors read either integer width (a float is truncated, a text or an empty
  // cell is 0); the text accessor gives a number's decimal text.
  int32_t Int32(std::size_t row, std::size_t column) const;
  int32_t Int32(std::size_t row, const std::string& column) const;
  int16_t Int16(std::size_t row, std::size_t column) const;
  int16_t Int16(std::size_t row, const std::string& column) const;
  double Number(std::size_t row, const std::string& column) const;
  std::string Text(std::size_t row, const std::string& column) const;

 private:
  const Cell& At(std::size_t row, std::size_t column) const;
};

// The largest row a table may define: a larger one is an absurd header.
inline constexpr uint64_t MaximumRowSize = 1u << 20;

// Reads a table file into table (expected empty). Vyk::File::OpenReadError when the file cannot
// be opened; Vyk::File::ModelError naming the file for "malformed header" and "malformed column
// definition in header" (also for a row definition over MaximumRowSize); std::runtime_error
// "invalid column definition" for an unknown type letter; a field that does not convert
// raises boost::bad_lexical_cast (a DncConversionError naming the file, row and column).
void ReadTextTable(const std::string& path, Table& table);

}  // namespace Vyk::Db
