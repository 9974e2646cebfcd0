// The registry's SQLite databases: opening, checking and creating them, and the per-process
// cache of connections.

#include "RegistryStore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string_view>
#include <system_error>

namespace Vyk::Registry::detail {

namespace {

// "VYKR": marks a database as a registry database.
constexpr int kApplicationId = 0x56594B52;
constexpr int kSchemaVersion = 1;
// How long a writer waits for another process's transaction before it gives up.
constexpr int kBusyTimeoutMs = 30000;

const char* const kSchema =
    "CREATE TABLE keys("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " parent INTEGER NOT NULL,"
    " name TEXT NOT NULL,"
    " folded TEXT NOT NULL,"
    " UNIQUE(parent, folded));"
    "CREATE TABLE vals("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " key INTEGER NOT NULL,"
    " name TEXT NOT NULL,"
    " folded TEXT NOT NULL,"
    " type INTEGER NOT NULL,"
    " data BLOB NOT NULL,"
    " UNIQUE(key, folded));";

std::mutex g_cacheMutex;
std::map<std::string, std::shared_ptr<CStore>> g_cache;

thread_local std::string t_lastError;

// Whether an error code says the file's bytes are not a sound database.
bool IsDamage(int code) { return (code & 0xFF) == SQLITE_CORRUPT || (code & 0xFF) == SQLITE_NOTADB; }

// The integrity check's findings on one line, without its "*** in database main ***" heading.
std::string CheckFindings(const char* text) {
  if (!text) return "the check gave no answer";
  std::string out;
  std::string_view rest(text);
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.empty() || line.substr(0, 3) == "***") continue;
    if (!out.empty()) out += "; ";
    out += line;
  }
  return out.empty() ? std::string(text) : out;
}

// A database file that exists is checked on a read-only connection before any connection that
// may write opens it. A damaged one is refused whole and left exactly as it is, so that what it
// still holds can be rescued: a writer would switch its journal, create missing keys in it and
// let later saves land in it.
Status CheckIntact(const std::filesystem::path& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec || size == 0) return Status::Success;  // absent or new: nothing to lose
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
    // Not even readable: the read-write open that follows reports why.
    sqlite3_close_v2(db);
    return Status::Success;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  sqlite3_extended_result_codes(db, 1);
  std::string fault;
  sqlite3_stmt* stmt = nullptr;
  // One fault is enough to refuse the file; the check reads every page once.
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      if (!text || std::string_view(text) != "ok") fault = CheckFindings(text);
    }
  }
  // Other failures (a journal left by a crash that only a writer may roll back, a lock held too
  // long) say nothing about the bytes: the read-write open deals with them as before.
  if (fault.empty() && rc != SQLITE_ROW && IsDamage(sqlite3_extended_errcode(db))) fault = sqlite3_errmsg(db);
  sqlite3_finalize(stmt);
  sqlite3_close_v2(db);
  if (fault.empty()) return Status::Success;
  SetLastError("registry database '" + file.string() + "': damaged: " + fault);
  return Status::Failure;
}

bool SameFile(const std::filesystem::path& file, dev_t dev, ino_t ino) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 && st.st_dev == dev && st.st_ino == ino;
}

}  // namespace

void SetLastError(std::string text) { t_lastError = std::move(text); }

}  // namespace Vyk::Registry::detail

namespace Vyk::Registry {
const std::string& LastErrorText() { return detail::t_lastError; }
}  // namespace Vyk::Registry

namespace Vyk::Registry::detail {

CStore::CStore(std::filesystem::path file) : m_file(std::move(file)), m_pid(::getpid()) {}

CStore::~CStore() {
  // A connection inherited through fork() belongs to the parent: the child leaves it alone.
  if (m_pid != ::getpid()) return;
  for (auto& [sql, stmt] : m_statements) sqlite3_finalize(stmt);
  if (m_db) sqlite3_close_v2(m_db);
}

Status CStore::Acquire(const std::filesystem::path& file, bool create, std::shared_ptr<CStore>& out) {
  std::lock_guard lock(g_cacheMutex);
  const std::string key = file.string();
  auto it = g_cache.find(key);
  if (it != g_cache.end()) {
    const auto& cached = it->second;
    if (cached->m_pid == ::getpid() && SameFile(file, cached->m_dev, cached->m_ino)) {
      out = cached;
      return Status::Success;
    }
    // Inherited from a parent process, or the file was removed or replaced: open afresh.
    g_cache.erase(it);
  }
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    if (!create) return Status::NotFound;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
      SetLastError("registry database '" + key + "': cannot create its folder: " + ec.message());
      return Status::AccessDenied;
    }
  }
  std::shared_ptr<CStore> store(new CStore(file));
  Status status = store->Open(create);
  if (status != Status::Success) return status;
  g_cache[key] = store;
  out = std::move(store);
  return Status::Success;
}

Status CStore::Open(bool create) {
  if (Status s = CheckIntact(m_file); s != Status::Success) return s;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
  int rc = sqlite3_open_v2(m_file.c_str(), &m_db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // A database we may read but not write (the machine's tree for a normal user).
    if (m_db) sqlite3_close_v2(m_db);
    m_db = nullptr;
    rc = sqlite3_open_v2(m_file.c_str(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      SetLastError("registry database '" + m_file.string() + "': cannot open: " +
                   (m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc)));
      if (m_db) sqlite3_close_v2(m_db);
      m_db = nullptr;
      return create ? Status::AccessDenied : Status::Failure;
    }
    m_readOnly = true;
  }
  sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
  sqlite3_extended_result_codes(m_db, 1);
  Status status = Initialise();
  if (status != Status::Success) return status;
  struct stat st {};
  if (::stat(m_file.c_str(), &st) == 0) {
    m_dev = st.st_dev;
    m_ino = st.st_ino;
  }
  return Status::Success;
}

Status CStore::Initialise() {
  auto pragmaInt = [this](const char* sql, int& value) {
    sqlite3_stmt* stmt = Statement(sql);
    if (!stmt) return false;
    bool ok = sqlite3_step(stmt) == SQLITE_ROW;
    if (ok) value = sqlite3_column_int(stmt, 0);
    else Fail("reading its header");
    sqlite3_reset(stmt);
    return ok;
  };
  int appId = 0, version = 0, tables = 0;
  if (!pragmaInt("PRAGMA application_id", appId) || !pragmaInt("PRAGMA user_version", version))
    return Status::Failure;
  if (appId == 0 && version == 0) {
    if (m_readOnly) {
      SetLastError("registry database '" + m_file.string() + "': empty and read-only");
      return Status::Failure;
    }
    // A new file, or one that another process is setting up at this moment: create the
    // tables in one write transaction and look again inside it.
    CTransaction tx(*this, true);
    if (tx.Begun() != Status::Success) return tx.Begun();
    if (!pragmaInt("PRAGMA application_id", appId) ||
        !pragmaInt("SELECT count(*) FROM sqlite_master", tables))
      return Status::Failure;
    if (appId == 0) {
      if (tables != 0) {
        SetLastError("registry database '" + m_file.string() + "': not a registry database");
        return Status::Failure;
      }
      const std::string setup = std::string(kSchema) + "PRAGMA application_id = " +
                                std::to_string(kApplicationId) + ";PRAGMA user_version = " +
                                std::to_string(kSchemaVersion) + ";";
      if (!Exec(setup.c_str())) return Status::Failure;
    }
    if (Status s = tx.Commit(); s != Status::Success) return s;
    if (!pragmaInt("PRAGMA application_id", appId) || !pragmaInt("PRAGMA user_version", version))
      return Status::Failure;
  }
  if (appId != kApplicationId) {
    SetLastError("registry database '" + m_file.string() + "': not a registry database");
    return Status::Failure;
  }
  if (version != kSchemaVersion) {
    SetLastError("registry database '" + m_file.string() + "': unknown layout version " +
                 std::to_string(version));
    return Status::Failure;
  }
  if (!m_readOnly) {
    // Readers never wait for writers, and a writer's transaction is all or nothing.
    int tries = 0;
    for (;;) {
      sqlite3_stmt* stmt = Statement("PRAGMA journal_mode = WAL");
      if (!stmt) return Status::Failure;
      int rc = sqlite3_step(stmt);
      sqlite3_reset(stmt);
      if (rc == SQLITE_ROW || rc == SQLITE_DONE) break;
      if ((rc & 0xFF) != SQLITE_BUSY || ++tries > 300) return Fail("switching to write-ahead logging");
      ::usleep(10000);
    }
    Exec("PRAGMA synchronous = NORMAL");
  }
  return Status::Success;
}

sqlite3_stmt* CStore::Statement(const char* sql) {
  auto it = m_statements.find(std::string_view(sql));
  if (it != m_statements.end()) {
    sqlite3_reset(it->second);
    sqlite3_clear_bindings(it->second);
    return it->second;
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
    Fail("preparing a statement");
    return nullptr;
  }
  m_statements.emplace(sql, stmt);
  return stmt;
}

bool CStore::Exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  SetLastError("registry database '" + m_file.string() + "': " + (message ? message : "error"));
  sqlite3_free(message);
  return false;
}

Status CStore::Fail(const char* what) {
  const int code = sqlite3_extended_errcode(m_db);
  SetLastError("registry database '" + m_file.string() + "': " + what + ": " + sqlite3_errmsg(m_db));
  if (IsDamage(code)) {
    // Damage found while in use: from now on the file is neither read nor written.
    m_damage = sqlite3_errmsg(m_db);
    SetLastError("registry database '" + m_file.string() + "': damaged: " + m_damage);
  }
  switch (code & 0xFF) {
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return Status::AccessDenied;
    default:
      return Status::Failure;
  }
}

CTransaction::CTransaction(CStore& store, bool write) : m_store(store) {
  if (!store.Damage().empty()) {
    SetLastError("registry database '" + store.File().string() + "': damaged: " + store.Damage());
    m_begun = Status::Failure;
    return;
  }
  if (write && store.ReadOnly()) {
    SetLastError("registry database '" + store.File().string() + "': read-only");
    m_begun = Status::AccessDenied;
    return;
  }
  sqlite3_stmt* stmt = store.Statement(write ? "BEGIN IMMEDIATE" : "BEGIN");
  if (!stmt) return;
  if (sqlite3_step(stmt) != SQLITE_DONE) {
    m_begun = store.Fail("starting a transaction");
    sqlite3_reset(stmt);
    return;
  }
  sqlite3_reset(stmt);
  m_open = true;
  m_begun = Status::Success;
}

Status CTransaction::Commit() {
  if (!m_open) return m_begun == Status::Success ? Status::Failure : m_begun;
  sqlite3_stmt* stmt = m_store.Statement("COMMIT");
  if (!stmt) return Status::Failure;
  if (sqlite3_step(stmt) != SQLITE_DONE) {
    Status s = m_store.Fail("committing");
    sqlite3_reset(stmt);
    return s;  // the destructor rolls back
  }
  sqlite3_reset(stmt);
  m_open = false;
  return Status::Success;
}

CTransaction::~CTransaction() {
  if (!m_open) return;
  if (sqlite3_stmt* stmt = m_store.Statement("ROLLBACK")) {
    sqlite3_step(stmt);
    sqlite3_reset(stmt);
  }
}

}  // namespace Vyk::Registry::detail
