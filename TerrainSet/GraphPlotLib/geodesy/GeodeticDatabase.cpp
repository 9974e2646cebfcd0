// The readers of the geodetic database: the tables "Datum", "Spheroid" and "Projection", one
// row per name in the column of the table's own name. The database is an SQLite file opened for
// reading only; names are bound, never pasted into the SQL. Errors go to message boxes with the
// caption "DAO Error Message"; the readers never throw.

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cctype>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "Geodesy.h"
#include "Sql.h"
#include "UserInterface.h"

namespace {

constexpr const char* kCaption = "DAO Error Message";
constexpr std::size_t kMessageBuffer = 300;  // characters, terminator included
constexpr int kNoSuchColumn = 3061;
constexpr int kNoSuchTable = 3078;
constexpr double kArcSecondToRadian = 4.84813681109537e-6;

// Formats into the message buffer's size, cut at a character boundary.
std::string Bounded(std::string text) {
  if (text.size() < kMessageBuffer) return text;
  std::size_t n = kMessageBuffer - 1;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  text.resize(n);
  return text;
}

void Show(const std::string& text) {
  Vyk::Ui::Message(Bounded(text), kCaption, Vyk::Ui::MessageKind::Error, Vyk::Ui::Buttons::Ok);
}

// The error code a message box shows: the two codes callers know, else SQLite's own.
int ErrorCode(const Vyk::sql::error& e) {
  const std::string what = e.what();
  if (what.find("no such table") != std::string::npos) return kNoSuchTable;
  if (what.find("no such column") != std::string::npos) return kNoSuchColumn;
  return e.code();
}

void ShowDatabaseError(int code, const std::string& description, const std::string& context,
                       const std::string& subject) {
  if (code == kNoSuchColumn)
    Show(context + " '" + subject + "'");
  else if (code == kNoSuchTable)
    Show("Table not found, " + context + " '" + subject + "'");
  else
    Show("DAO error " + std::to_string(code) + ", DESCR = " + description + "\n\n" + context + " '" + subject + "'.");
}

void ShowItemNotRead(const std::string& item, const std::string& table) {
  Show("Item [" + item + "] from Table [" + table + "] is not read.");
}

bool IsAccessFile(const std::string& path) {
  std::string lower(path);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* ext : {".mdb", ".accdb"})
    if (lower.size() >= std::char_traits<char>::length(ext) && lower.ends_with(ext)) return true;
  return false;
}

// A field value of the first record: a number or a text; absent when NULL.
using FieldValue = std::variant<double, std::string>;

// One query of the shared access sequence: open, query by name, first record's fields.
struct sQueryResult {
  bool opened = false;       // the database opened
  bool queried = false;      // the query ran and found a record
  std::map<std::string, FieldValue> fields;  // by exact (case-sensitive) column name, first record
};

sQueryResult RunQuery(const std::string& database, const std::string& table, const std::string& name) {
  sQueryResult result;
  Vyk::sql::CDatabase db;
  if (IsAccessFile(database)) {
    ShowDatabaseError(SQLITE_NOTADB, "a Microsoft Access database cannot be read; convert it to SQLite",
                      "Unable to open Database", database);
    return result;
  }
  try {
    db.OpenReadOnly(database);
  } catch (const Vyk::sql::error& e) {
    ShowDatabaseError(ErrorCode(e), e.what(), "Unable to open Database", database);
    return result;
  } catch (const std::exception& e) {
    ShowDatabaseError(SQLITE_ERROR, e.what(), "Unable to open Database", database);
    return result;
  }
  result.opened = true;
  // The statement as messages show it; the name itself is bound.
  const std::string shown = "select * from [" + table + "] where [" + table + "] = '" + name + "'";
  const std::string sql = "select * from [" + table + "] where [" + table + "] = ?1";
  try {
    Vyk::sql::CStatement statement = db.Prepare(sql);
    statement.BindText(1, name);
    const int rc = statement.Step();
    if (rc == SQLITE_DONE) {
      ShowItemNotRead("No records found with Query", shown);
      return result;
    }
    if (rc != SQLITE_ROW) db.Check(rc);
    sqlite3_stmt* s = statement.Handle();
    const int count = sqlite3_column_count(s);
    for (int i = 0; i < count; ++i) {
      const char* column = sqlite3_column_name(s, i);
      if (!column) continue;
      switch (sqlite3_column_type(s, i)) {
        case SQLITE_NULL: break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
          const std::string text = statement.ColumnText(i);
          // A number kept as text still reads as a number; other texts stay texts.
          result.fields.try_emplace(column, text);
          break;
        }
        default: result.fields.try_emplace(column, statement.ColumnDouble(i)); break;
      }
    }
    result.queried = true;
  } catch (const Vyk::sql::error& e) {
    ShowDatabaseError(ErrorCode(e), e.what(), "Unable to Query with", shown);
  } catch (const std::exception& e) {
    ShowDatabaseError(SQLITE_ERROR, e.what(), "Unable to Query with", shown);
  }
  return result;
}

std::optional<double> Number(const sQueryResult& r, const char* column) {
  auto it = r.fields.find(column);
  if (it == r.fields.end()) return std::nullopt;
  if (const double* d = std::get_if<double>(&it->second)) return *d;
  // A text column converts as a number only when it is one whole ("C" locale).
  const std::string& text = std::get<std::string>(it->second);
  double v = 0;
  int used = 0;
  if (std::sscanf(text.c_str(), "%lf%n", &v, &used) == 1 && static_cast<std::size_t>(used) == text.size()) return v;
  return std::nullopt;
}

std::optional<std::string> Text(const sQueryResult& r, const char* column) {
  auto it = r.fields.find(column);
  if (it == r.fields.end()) return std::nullopt;
  if (const std::string* s = std::get_if<std::string>(&it->second)) return *s;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.17g", std::get<double>(it->second));
  return std::string(buffer);
}

}  // namespace

bool Spheroid::Read(const std::string& database, const std::string& requested) {
  const sQueryResult r = RunQuery(database, "Spheroid", requested);
  if (r.opened && !r.queried) return false;
  const std::optional<double> axis = Number(r, "A_Axis");
  std::optional<double> f = Number(r, "Flattening");
  if (axis) semiMajorAxis = *axis;
  if (f) flattening = *f > 1 ? 1 / *f : *f;
  name = requested;
  reserved = 0;
  if (!axis) ShowItemNotRead("A_Axis", "Spheroid");
  if (!f) ShowItemNotRead("Flattening", "Spheroid");
  return axis && f;
}

bool DatumSurface::Read(const std::string& database, const std::string& requested) {
  const sQueryResult r = RunQuery(database, "Datum", requested);
  if (!r.queried) return false;
  // Taken into a copy and kept only when every item was read: a half-filled datum is never
  // left in use.
  DatumSurface read(*this);
  bool spheroidRead = false;
  if (const std::optional<std::string> spheroidName = Text(r, "Spheroid")) {
    Spheroid spheroid;
    if (spheroid.Read(database, *spheroidName)) {
      read.semiMajorAxis = spheroid.semiMajorAxis;
      read.flattening = spheroid.flattening;
      read.SetSpheroidName(*spheroidName);
      spheroidRead = true;
    }
  }
  const std::optional<double> dx = Number(r, "Delta X"), dy = Number(r, "Delta Y"), dz = Number(r, "Delta Z");
  const std::optional<double> rx = Number(r, "Rotation X"), ry = Number(r, "Rotation Y"), rz = Number(r, "Rotation Z");
  const std::optional<double> scalePpm = Number(r, "Datum Scale Factor");
  if (!(spheroidRead && dx && dy && dz && rx && ry && rz && scalePpm)) return false;
  read.dX = *dx;
  read.dY = *dy;
  read.dZ = *dz;
  read.rX = *rx * kArcSecondToRadian;
  read.rY = *ry * kArcSecondToRadian;
  read.rZ = *rz * kArcSecondToRadian;
  read.scale = *scalePpm;
  read.SetDatumName(requested);
  read.reserved = 0;
  *this = read;
  return true;
}

bool ProjectionX::Read(const std::string& database, const std::string& requested) {
  const sQueryResult r = RunQuery(database, "Projection", requested);
  if (r.opened && !r.queried) return false;
  static const char* const kItems[11] = {"Algorithm",     "Presentation", "Projection Scale Factor",
                                         "False Easting", "False Northing", "Lab0",
                                         "Phi0",          "Phi1",           "Phi2",
                                         "Azimuth",       "Bearing"};
  double values[11] = {};
  bool all = true;
  for (int i = 0; i < 11; ++i) {
    const std::optional<double> v = Number(r, kItems[i]);
    if (v) {
      values[i] = *v;
    } else {
      ShowItemNotRead(kItems[i], "Projection");
      all = false;
    }
  }
  if (!all) return false;
  // The two codes are 16-bit integers in the table.
  auto code = [](double v) {
    if (!(v > -2147483648.0 && v < 2147483648.0)) return 0;
    return static_cast<int>(static_cast<int16_t>(static_cast<int32_t>(v)));
  };
  Set(code(values[0]), code(values[1]), values[2], values[3], values[4], values[5], values[6], values[7], values[8],
      values[9], values[10], requested);
  return true;
}
