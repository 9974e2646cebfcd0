#pragma once
// A thin layer over SQLite 3: result codes become exceptions, a missing database is created
// from a schema script, and statements and transactions get their scope.
//
// The chart kernel keeps its catalogue of chart cells in such a database. Values that come from
// outside (names, paths, anything a user or a file supplies) are always passed as bound
// parameters of a prepared statement, never pasted into SQL text.

#include <filesystem>
#include <istream>
#include <stdexcept>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace Vyk::sql {

// A failed SQLite call: SQLite's message as the text, and its (extended) result code.
class error : public std::runtime_error {
 public:
  error(const std::string& message, int code) : std::runtime_error(message), m_code(code) {}
  int code() const noexcept { return m_code; }

 private:
  int m_code;
};

// One prepared statement; finalised when the object goes. Binding and stepping are not checked:
// callers test the step result (SQLITE_ROW while rows come, SQLITE_DONE at the end).
class CStatement {
 public:
  CStatement() = default;
  CStatement(sqlite3* db, sqlite3_stmt* statement) : m_db(db), m_statement(statement) {}
  ~CStatement();
  CStatement(CStatement&& other) noexcept;
  CStatement& operator=(CStatement&& other) noexcept;
  CStatement(const CStatement&) = delete;
  CStatement& operator=(const CStatement&) = delete;

  void Reset();
  int Step();

  // Parameter indexes count from 1, as in SQLite. The text is bound as a copy, with its length.
  void BindText(int index, const std::string& value);
  void BindInt(int index, int value);
  void BindInt64(int index, long long value);
  void BindDouble(int index, double value);
  void BindNull(int index);

  // Column indexes count from 0. ColumnText keeps embedded zero bytes.
  int ColumnInt(int column) const;
  long long ColumnInt64(int column) const;
  double ColumnDouble(int column) const;
  std::string ColumnText(int column) const;
  bool ColumnIsNull(int column) const;

  sqlite3_stmt* Handle() const { return m_statement; }

 private:
  sqlite3* m_db = nullptr;
  sqlite3_stmt* m_statement = nullptr;
};

// One connection; closed when the object goes.
class CDatabase {
 public:
  CDatabase() = default;
  ~CDatabase();
  CDatabase(const CDatabase&) = delete;
  CDatabase& operator=(const CDatabase&) = delete;

  // Opens the database at file, with foreign keys enforced. An existing file is used as it is
  // and the schema is not read; a file that is no database throws Vyk::sql::error
  // (SQLITE_NOTADB) here. A missing file is created and populated from the schema script
  // in one transaction; when the schema stream is unusable ("Database <path> does not exist,
  // and cannot populate it") or the script fails (Vyk::sql::error), no file is left behind.
  void Open(const std::filesystem::path& file, std::istream& schema);
  // The same with the schema read from a file.
  void Open(const std::filesystem::path& file, const std::filesystem::path& schemaFile);
  // Opens an existing database for reading only: a missing file is never created, and a file
  // that is no database fails here. Throws Vyk::sql::error.
  void OpenReadOnly(const std::filesystem::path& file);
  void Close();
  bool IsOpen() const { return m_db != nullptr; }

  // Runs SQL text without parameters (schema, pragmas, transaction control).
  void Exec(const std::string& sql);
  CStatement Prepare(const std::string& sql);
  // Nothing for SQLITE_OK; any other code throws Vyk::sql::error with the connection's
  // current message and extended result code.
  void Check(int resultCode);

  sqlite3* Handle() const { return m_db; }

 private:
  sqlite3* m_db = nullptr;
};

// A transaction for the life of a scope: begun on construction, rolled back on destruction
// unless Commit ran. A Commit that fails throws and leaves the guard unfinished, so the
// destructor rolls the transaction back.
class CTransactionGuard {
 public:
  explicit CTransactionGuard(CDatabase& db);
  ~CTransactionGuard();
  CTransactionGuard(const CTransactionGuard&) = delete;
  CTransactionGuard& operator=(const CTransactionGuard&) = delete;

  void Commit();
  void Rollback();
  bool Finished() const { return m_finished; }

 private:
  CDatabase& m_db;
  bool m_finished = false;
};

}  // namespace Vyk::sql
