#include "Sql.h"

#include <sqlite3.h>

#include <fstream>
#include <system_error>
#include <utility>

namespace Vyk::sql {

// ---- CStatement ----

CStatement::~CStatement() {
  if (m_statement) sqlite3_finalize(m_statement);
}

CStatement::CStatement(CStatement&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_statement(std::exchange(other.m_statement, nullptr)) {}

CStatement& CStatement::operator=(CStatement&& other) noexcept {
  if (this != &other) {
    if (m_statement) sqlite3_finalize(m_statement);
    m_db = std::exchange(other.m_db, nullptr);
    m_statement = std::exchange(other.m_statement, nullptr);
  }
  return *this;
}

void CStatement::Reset() { sqlite3_reset(m_statement); }
int CStatement::Step() { return sqlite3_step(m_statement); }

void CStatement::BindText(int index, const std::string& value) {
  sqlite3_bind_text64(m_statement, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}
void CStatement::BindInt(int index, int value) { sqlite3_bind_int(m_statement, index, value); }
void CStatement::BindInt64(int index, long long value) { sqlite3_bind_int64(m_statement, index, value); }
void CStatement::BindDouble(int index, double value) { sqlite3_bind_double(m_statement, index, value); }
void CStatement::BindNull(int index) { sqlite3_bind_null(m_statement, index); }

int CStatement::ColumnInt(int column) const { return sqlite3_column_int(m_statement, column); }
long long CStatement::ColumnInt64(int column) const { return sqlite3_column_int64(m_statement, column); }
double CStatement::ColumnDouble(int column) const { return sqlite3_column_double(m_statement, column); }

std::string CStatement::ColumnText(int column) const {
  // The text first, then its byte count: SQLite's documented order for a valid count.
  const unsigned char* text = sqlite3_column_text(m_statement, column);
  const int bytes = sqlite3_column_bytes(m_statement, column);
  if (!text || bytes <= 0) return {};
  return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes));
}

bool CStatement::ColumnIsNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }

// ---- CDatabase ----

CDatabase::~CDatabase() { Close(); }

void CDatabase::Close() {
  if (m_db) {
    sqlite3_close_v2(m_db);
    m_db = nullptr;
  }
}

void CDatabase::Check(int resultCode) {
  if (resultCode == SQLITE_OK) return;
  if (!m_db) throw error(sqlite3_errstr(resultCode), resultCode);
  throw error(sqlite3_errmsg(m_db), sqlite3_extended_errcode(m_db));
}

namespace {

// SQLite does not promise to check for a missing connection, so the wrapper does.
void RequireOpen(sqlite3* db) {
  if (!db) throw error("the database is not open", SQLITE_MISUSE);
}

}  // namespace

void CDatabase::Exec(const std::string& sql) {
  RequireOpen(m_db);
  Check(sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr));
}

CStatement CDatabase::Prepare(const std::string& sql) {
  RequireOpen(m_db);
  sqlite3_stmt* statement = nullptr;
  const int rc = sqlite3_prepare_v2(m_db, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(statement);
    Check(rc);
  }
  return CStatement(m_db, statement);
}

namespace {

// Removes a database file that Open created, with the side files SQLite may have made.
void RemoveNewDatabase(const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::remove(file, ec);
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    std::filesystem::path side = file;
    side += suffix;
    std::filesystem::remove(side, ec);
  }
}

}  // namespace

void CDatabase::OpenReadOnly(const std::filesystem::path& file) {
  if (sqlite3_threadsafe() == 0) throw std::runtime_error("sqlite is not threadsafe");
  Close();
  const int rc = sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr);
  try {
    Check(rc);
    Check(sqlite3_extended_result_codes(m_db, 1));
    // Read the schema once, so a file that is no database fails here and not at first use.
    Exec("SELECT count(*) FROM sqlite_master");
  } catch (...) {
    Close();
    throw;
  }
}

void CDatabase::Open(const std::filesystem::path& file, std::istream& schema) {
  if (sqlite3_threadsafe() == 0) throw std::runtime_error("sqlite is not threadsafe");
  Close();

  std::error_code ec;
  const bool existed = std::filesystem::exists(file, ec);
  // A missing database needs a usable schema; say so before anything is created on disk.
  if (!existed && (schema.fail() || schema.bad()))
    throw std::runtime_error("Database " + file.string() + " does not exist, and cannot populate it");

  const int rc = sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  try {
    Check(rc);
    Check(sqlite3_extended_result_codes(m_db, 1));
    Exec("PRAGMA foreign_keys = ON");
    if (existed) {
      // Read the schema once, so a file that is no database fails here and not at first use.
      Exec("SELECT count(*) FROM sqlite_master");
      return;
    }

    // Lines are joined with line feeds, so a "--" comment ends at its line as it does in the file.
    std::string script;
    std::string line;
    while (std::getline(schema, line)) {
      script += line;
      script += '\n';
    }
    // One transaction: a script that fails half-way leaves no half-made database behind.
    Exec("BEGIN;");
    Exec(script);
    Exec("COMMIT;");
  } catch (...) {
    Close();
    if (!existed) RemoveNewDatabase(file);
    throw;
  }
}

void CDatabase::Open(const std::filesystem::path& file, const std::filesystem::path& schemaFile) {
  std::ifstream schema(schemaFile, std::ios::in | std::ios::binary);
  Open(file, schema);
}

// ---- CTransactionGuard ----

CTransactionGuard::CTransactionGuard(CDatabase& db) : m_db(db) { m_db.Exec("BEGIN;"); }

CTransactionGuard::~CTransactionGuard() {
  if (m_finished) return;
  try {
    Rollback();
  } catch (...) {
    // A guard left during an exception rolls back silently.
  }
}

void CTransactionGuard::Commit() {
  if (m_finished) return;
  m_db.Exec("COMMIT;");  // throws on failure; the guard stays unfinished and rolls back
  m_finished = true;
}

void CTransactionGuard::Rollback() {
  if (m_finished) return;
  m_finished = true;
  m_db.Exec("ROLLBACK;");
}

}  // namespace Vyk::sql
