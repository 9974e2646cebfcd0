/*
 * Turns a delimited text file into typed rows that are read back by column name or position.
 * ReadTextTable builds the row definition from the header first, because the row loop takes the
 * type of a cell from it. The accessors rely on a stored row having one cell per column; they meet
 * in At for the range checks and share one visitor for conversions. Byte sizes and offsets
 * describe a row layout the cells do not use, but the row size still limits the header and decides
 * whether rows count.
 */
#include "GeoSymTable.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "DncErrors.h"
#include "DncText.h"
#include "FileException.h"

namespace Vyk::Db {

ColumnType ColumnTypeOfLetter(char letter) {
  switch (letter) {
    case 'X': return ColumnNone;
    case 'S': return ColumnShort;
    case 'I': case 'N': return ColumnInteger;
    case 'F': return ColumnFloat;
    case 'R': return ColumnTripletId;
    case 'D': return ColumnDate;
    case 'K': return ColumnKey;
    case 'L': case 'M': case 'T': return ColumnText;
    case 'C': return ColumnCoordinates2F;
    case 'B': return ColumnCoordinates2D;
    case 'Z': return ColumnCoordinates3F;
    case 'Y': return ColumnCoordinates3D;
    default: throw std::runtime_error("invalid column definition");
  }
}

// Types without storage, ColumnNone and ColumnTripletId, fall to the default and take 0 bytes. A
// table made up of such columns has row size 0 and therefore reports no rows. The 64-bit factors
// keep the product from wrapping for a 32-bit count.
uint64_t ColumnSize(ColumnType type, uint32_t count) {
  switch (type) {
    case ColumnShort: return 2;
    case ColumnInteger: return 4;
    case ColumnFloat: case ColumnDate: return 8;
    case ColumnKey: return 12;
    case ColumnText: return sizeof(std::string);
    case ColumnCoordinates2F: return 8ull * count;
    case ColumnCoordinates2D: return 16ull * count;
    case ColumnCoordinates3F: return 12ull * count;
    case ColumnCoordinates3D: return 24ull * count;
    default: return 0;
  }
}

void RowDef::Append(const ColumnDef& column) {
  m_positions.emplace(column.name, m_columns.size());
  m_offsets.push_back(m_rowSize);
  m_rowSize += ColumnSize(column.type, column.count);
  m_columns.push_back(column);
}

const ColumnDef& RowDef::Column(std::size_t position) const {
  if (position >= m_columns.size()) throw index_out_of_range(position);
  return m_columns[position];
}

std::size_t RowDef::Position(const std::string& name) const {
  const auto it = m_positions.find(name);
  if (it == m_positions.end()) throw index_out_of_range(name);
  return it->second;
}

uint64_t RowDef::Offset(std::size_t position) const {
  if (position >= m_offsets.size()) throw index_out_of_range(position);
  return m_offsets[position];
}

// The comparison relies on the order of the enumerators: types below ColumnCoordinates2F pass
// unless they are text, and coordinates pass with a count other than 0, since 0 means variable. A
// definition without columns is plain too.
bool RowDef::Plain() const {
  return std::all_of(m_columns.begin(), m_columns.end(), [](const ColumnDef& c) {
    return c.type != ColumnText && (c.type < ColumnCoordinates2F || c.count != 0);
  });
}

// The column is checked first, so a call with both positions out of range reports the column.
// RowCount rather than rows.size() is the limit, which makes each row unreachable when the row
// size is 0.
const Cell& Table::At(std::size_t row, std::size_t column) const {
  if (column >= rowDef.ColumnCount()) throw RowDef::index_out_of_range(column);
  if (row >= RowCount()) throw RowDef::index_out_of_range(row);
  return rows[row][column];
}

namespace {

struct IntegerOf {
  int64_t operator()(std::monostate) const { return 0; }
  int64_t operator()(int16_t v) const { return v; }
  int64_t operator()(int32_t v) const { return v; }
  // Clamping comes before the cast because converting a double outside the target's range is
  // undefined. 3e9 becomes 2147483647, -2.9 becomes -2, and NaN or an infinity becomes 0. The
  // result always fits the cast in Int32.
  int64_t operator()(double v) const {
    if (!std::isfinite(v)) return 0;
    return static_cast<int64_t>(std::clamp(v, -2147483648.0, 2147483647.0));
  }
  int64_t operator()(const std::string&) const { return 0; }
};

}  // namespace

int32_t Table::Int32(std::size_t row, std::size_t column) const {
  return static_cast<int32_t>(std::visit(IntegerOf{}, At(row, column)));
}
int32_t Table::Int32(std::size_t row, const std::string& column) const { return Int32(row, rowDef.Position(column)); }
// The visitor limits to 32 bits, not 16, so the cast here keeps the low 16 bits of a larger value:
// 70000 comes back as 4464.
int16_t Table::Int16(std::size_t row, std::size_t column) const {
  return static_cast<int16_t>(std::visit(IntegerOf{}, At(row, column)));
}
int16_t Table::Int16(std::size_t row, const std::string& column) const { return Int16(row, rowDef.Position(column)); }

// A double is returned before the visitor is reached, since IntegerOf would cut off its fraction.
double Table::Number(std::size_t row, const std::string& column) const {
  const Cell& cell = At(row, rowDef.Position(column));
  if (const double* v = std::get_if<double>(&cell)) return *v;
  return static_cast<double>(std::visit(IntegerOf{}, cell));
}

std::string Table::Text(std::size_t row, const std::string& column) const {
  const Cell& cell = At(row, rowDef.Position(column));
  if (const std::string* text = std::get_if<std::string>(&cell)) return *text;
  if (std::holds_alternative<std::monostate>(cell)) return {};
  // to_chars writes the shortest text that reads back as the same double. Float cells were parsed
  // as 32-bit values and then widened, so a field "0.1" comes back as "0.10000000149011612".
  if (const double* v = std::get_if<double>(&cell)) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, *v);
    return std::string(buffer, result.ptr);
  }
  return std::to_string(std::visit(IntegerOf{}, cell));
}

// Fills the table as it goes: after an exception the title, the columns and the rows read so far
// remain in it.
void ReadTextTable(const std::string& path, Table& table) {
  const std::vector<std::string> lines = DncText::ReadLines(path);
  if (lines.empty()) throw File::ModelError(path, "malformed header");
  const std::vector<std::string> header = DncText::Split(lines[0], ",", false);
  if (header.size() < 2) throw File::ModelError(path, "malformed header");
  table.title = header[1];

  std::size_t n = 1;
  // Stops on the ";" line, which the row loop then steps over. Without such a line the remaining
  // lines are all taken as column definitions and no rows follow.
  for (; n < lines.size() && lines[n] != ";"; ++n) {
    const std::vector<std::string> pieces = DncText::Split(lines[n], "=,", true);
    if (pieces.size() < 3) throw File::ModelError(path, "malformed column definition in header");
    ColumnDef column;
    column.name = pieces[0];
    column.type = ColumnTypeOfLetter(pieces[1][0]);
    if (pieces[2] != "*") {
      // The count is unsigned, so a sign is refused before the conversion and ends in the same
      // error as a word. A "*" skips this block and leaves the count at 0, meaning variable.
      if (pieces[2].front() == '-' || pieces[2].front() == '+' || !DncText::WholeInteger(pieces[2], column.count))
        throw DncConversionError(path, "element count \"" + pieces[2] + "\" on line " + std::to_string(n + 1));
    }
    table.rowDef.Append(column);
    // Tested after each column, so reading stops at the first one that goes over. A B column with
    // count 65536 takes 16 * 65536 = 1048576 bytes and just passes; 65537 does not.
    if (table.rowDef.RowSize() > MaximumRowSize) throw File::ModelError(path, "malformed column definition in header");
  }

  const std::size_t columns = table.rowDef.ColumnCount();
  for (++n; n < lines.size(); ++n) {
    const std::vector<std::string> fields = DncText::Split(lines[n], "|", false);
    // Cells start out empty. A line with too few fields leaves field null for the rest, giving 0
    // or an empty text, and surplus fields are ignored.
    std::vector<Cell> row(columns);
    for (std::size_t i = 0; i < columns; ++i) {
      const ColumnType type = table.rowDef.Column(i).type;
      const std::string* field = i < fields.size() ? &fields[i] : nullptr;
      // Dereferences field, so it may be called only after the null check that the conversions
      // below make first.
      const auto fail = [&] {
        throw DncConversionError(path, "\"" + *field + "\" in column " + table.rowDef.Column(i).name + " of line " +
                                           std::to_string(n + 1));
      };
      switch (type) {
        case ColumnShort: {
          int16_t value = 0;
          if (field && !field->empty() && !DncText::WholeInteger(*field, value)) fail();
          row[i] = value;
          break;
        }
        case ColumnInteger: {
          int32_t value = 0;
          if (field && !field->empty() && !DncText::WholeInteger(*field, value)) fail();
          row[i] = value;
          break;
        }
        case ColumnFloat: {
          float value = 0;
          if (field && !field->empty() && !DncText::WholeFloat(*field, value)) fail();
          row[i] = static_cast<double>(value);
          break;
        }
        case ColumnText: row[i] = field ? *field : std::string(); break;
        default: break;
      }
    }
    table.rows.push_back(std::move(row));
  }
}

}  // namespace Vyk::Db
