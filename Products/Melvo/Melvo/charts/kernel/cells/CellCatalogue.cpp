// The cell catalogue "cells.db": one row per known cell with the header values that the cell
// predicates and the selection need before a cell is loaded. Written whole (every row deleted,
// the current cells inserted) in one transaction; read into known, unloaded cells.

#include <sstream>
#include <system_error>
#include <unordered_set>

#include "CellManager.h"
#include "Notifier.h"
#include "Sql.h"
#include "Unicode.h"

namespace Vyk::S57 {

namespace {

// Three tabs stand instead of blanks, and one between a column and its type: the text is kept
// as the catalogue has always stored it.
const char* const CreateCellsTable =
    "CREATE TABLE Cells (Id INTEGER PRIMARY KEY, BnxFile TEXT NOT NULL, LongName TEXT, EditionNr INTEGER NOT NULL, "
    "UpdateNr INTEGER NOT NULL, Usage INTEGER NOT NULL, CompilationScale INTEGER NOT NULL,\tS57MulFac INTEGER, "
    "North REAL NOT NULL,\tSouth REAL NOT NULL, East REAL NOT NULL, West REAL NOT NULL, Comments TEXT, "
    "VerticalDatum INTEGER, HorizontalDatum INTEGER,\tSoundingDatum INTEGER, AgencyId\tINTEGER, UNIQUE (BnxFile));";

const char* const SelectCells =
    "SELECT BnxFile, LongName, EditionNr, UpdateNr, Usage, CompilationScale, S57MulFac, North, South, East, West, "
    "Comments, VerticalDatum, HorizontalDatum, SoundingDatum, AgencyId FROM Cells";

const char* const InsertCell =
    "INSERT INTO Cells (BnxFile, LongName, EditionNr, UpdateNr, Usage, CompilationScale, S57MulFac, North, South, "
    "East, West, Comments, VerticalDatum, HorizontalDatum, SoundingDatum, AgencyId) "
    "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";

constexpr int SqliteRow = 100;
constexpr int SqliteDone = 101;

// The integer header columns in their order from column 3 on, with their defaults.
struct IntegerColumn {
  int code;
  int32_t fallback;
};
constexpr IntegerColumn IntegerColumnsFront[] = {
    {64006, 0}, {64007, 0}, {64004, 1}, {64105, 0}, {64110, 10000000},
};
constexpr IntegerColumn IntegerColumnsBack[] = {
    {64103, 0}, {64102, 0}, {64104, 0}, {64015, 0},
};

std::string Utf8(const std::filesystem::path& path) { return NotificationText(path); }

// The key under which a cell's file is known: the lexically normal absolute path.
std::string PathKey(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec) absolute = path;
  return Utf8(absolute.lexically_normal());
}

// The stored relative path, '\' or '/' separated; empty when it is absolute or leaves the folder.
std::filesystem::path StoredRelativePath(std::string text) {
  for (char& c : text)
    if (c == '\\') c = '/';
  if (text.empty() || text.front() == '/' || text.find('\0') != std::string::npos) return {};
  if (text.size() >= 2 && text[1] == ':') return {};  // a drive letter
  const std::filesystem::path relative = std::filesystem::path(text).lexically_normal();
  if (relative.empty() || relative.is_absolute()) return {};
  const std::string first = Utf8(*relative.begin());
  if (first == ".." || first == ".") return {};
  return relative;
}

}  // namespace

void CCellManager::LoadCatalogue(const std::filesystem::path& catalogue) {
  std::error_code ec;
  const std::filesystem::path path = std::filesystem::absolute(catalogue, ec).lexically_normal();
  if (!std::filesystem::exists(path, ec))
    throw std::runtime_error("Database " + Utf8(path) + " does not exist, and cannot populate it");
  sql::CDatabase db;
  db.OpenReadOnly(path);
  const std::filesystem::path base = path.parent_path();

  std::unordered_set<std::string> known;
  for (const CCell& cell : m_cells) known.insert(PathKey(std::filesystem::path(cell.sourcePath)));

  sql::CStatement select = db.Prepare(SelectCells);
  int rc;
  while ((rc = select.Step()) == SqliteRow) {
    const std::string stored = NarrowTextToUtf8(select.ColumnText(0));
    const std::filesystem::path relative = StoredRelativePath(stored);
    std::string forward = stored;
    for (char& c : forward)
      if (c == '\\') c = '/';
    const std::filesystem::path file = base / std::filesystem::path(forward);
    std::error_code statusError;
    const bool present =
        !relative.empty() && std::filesystem::is_regular_file(base / relative, statusError) && !statusError;
    if (!present) {
      NotifyWarning(NotificationKeys::CELL_NOT_FOUND, Utf8(file));
      continue;
    }
    // Folder and relative path are both in normal form already, and so is their join.
    const std::filesystem::path full = base / relative;
    if (!known.insert(Utf8(full)).second) continue;

    CCell& cell = *AppendEmptyCell();
    cell.longName = NarrowTextToUtf8(select.ColumnText(1));
    cell.sourcePath = Utf8(full);
    cell.Header()[64005] = Utf8(full.stem());
    int column = 2;
    for (const IntegerColumn& c : IntegerColumnsFront) cell.Header()[c.code] = select.ColumnInt(column++);
    cell.north = select.ColumnDouble(7);
    cell.south = select.ColumnDouble(8);
    cell.east = select.ColumnDouble(9);
    cell.west = select.ColumnDouble(10);
    const std::string comments = NarrowTextToUtf8(select.ColumnText(11));
    cell.Header()[64016] = comments;
    cell.Header()[64112] = comments;
    column = 12;
    for (const IntegerColumn& c : IntegerColumnsBack) cell.Header()[c.code] = select.ColumnInt(column++);
    ResetCoverage(cell);
  }
  if (rc != SqliteDone) db.Check(rc);
}

void CCellManager::SaveCatalogue(const std::filesystem::path& catalogue) {
  std::error_code absoluteError;
  const std::filesystem::path path = std::filesystem::absolute(catalogue, absoluteError).lexically_normal();
  std::istringstream script(CreateCellsTable);
  {
    sql::CDatabase db;
    db.Open(path, script);
    const std::filesystem::path base = path.parent_path().lexically_normal();

    sql::CTransactionGuard transaction(db);
    db.Exec("DELETE FROM Cells");
    sql::CStatement insert = db.Prepare(InsertCell);
    for (const CCell& cell : m_cells) {
      // The relative path: the cell's components after the folder's; none when they part.
      const std::filesystem::path file = std::filesystem::path(cell.sourcePath).lexically_normal();
      auto f = file.begin();
      bool inside = true;
      for (auto b = base.begin(); b != base.end(); ++b) {
        if (b->empty()) continue;  // the trailing separator of a folder
        if (f == file.end() || *f != *b) {
          inside = false;
          break;
        }
        ++f;
      }
      if (!inside || f == file.end()) continue;
      std::string relative;
      for (; f != file.end(); ++f) relative += (relative.empty() ? "" : "/") + Utf8(*f);

      const auto integer = [&cell](int code, int32_t fallback) {
        const auto it = cell.Header().find(code);
        if (it == cell.Header().end()) return fallback;
        const auto* value = std::get_if<int32_t>(&it->second);
        return value ? *value : fallback;
      };
      insert.Reset();
      insert.BindText(1, relative);
      insert.BindText(2, cell.longName);
      int index = 3;
      for (const IntegerColumn& c : IntegerColumnsFront) insert.BindInt(index++, integer(c.code, c.fallback));
      insert.BindDouble(8, cell.north);
      insert.BindDouble(9, cell.south);
      insert.BindDouble(10, cell.east);
      insert.BindDouble(11, cell.west);
      const auto comment = cell.Header().find(64112);
      const std::string* text = comment == cell.Header().end() ? nullptr : std::get_if<std::string>(&comment->second);
      insert.BindText(12, text ? *text : std::string());
      index = 13;
      for (const IntegerColumn& c : IntegerColumnsBack) insert.BindInt(index++, integer(c.code, c.fallback));
      const int rc = insert.Step();
      if (rc != SqliteDone) db.Check(rc);
    }
    transaction.Commit();
  }
  // SQLite's journal came and went in the folder after the file was written: the catalogue must
  // not look older than the folder it describes.
  std::error_code ec;
  std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now(), ec);
}

}  // namespace Vyk::S57
