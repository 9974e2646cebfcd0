#pragma once
// One open registry database: a SQLite connection shared by every handle of this process
// that uses the same file, with a cache of prepared statements. Internal to the registry.

#include "Registry.h"

#include <sqlite3.h>
#include <sys/types.h>

#include <map>
#include <mutex>
#include <string>

namespace Vyk::Registry::detail {

// Sets the text LastErrorText() returns on this thread.
void SetLastError(std::string text);

class CStore {
 public:
  // The store of `file`, opened once per process. With `create`, a missing file (and its
  // folder) is created; without it a missing file gives NotFound. A connection inherited
  // through fork() is never used: the child opens its own. A file that is not a sound
  // database is refused with Failure before anything could write to it.
  static Status Acquire(const std::filesystem::path& file, bool create, std::shared_ptr<CStore>& out);

  ~CStore();
  CStore(const CStore&) = delete;
  CStore& operator=(const CStore&) = delete;

  const std::filesystem::path& File() const { return m_file; }
  pid_t Owner() const { return m_pid; }
  bool ReadOnly() const { return m_readOnly; }
  // What SQLite said when it found the file damaged while in use; empty while it is sound.
  // A damaged store begins no more transactions.
  const std::string& Damage() const { return m_damage; }
  std::mutex& Mutex() { return m_mutex; }

  // A prepared statement, reset and with its bindings cleared; null on failure (error set).
  sqlite3_stmt* Statement(const char* sql);
  // Runs statements without results; false on failure (error set).
  bool Exec(const char* sql);
  // Records the connection's last error for `what` and maps it to a status.
  Status Fail(const char* what);

 private:
  explicit CStore(std::filesystem::path file);
  Status Open(bool create);
  Status Initialise();

  std::filesystem::path m_file;
  sqlite3* m_db = nullptr;
  pid_t m_pid = 0;
  bool m_readOnly = false;
  std::string m_damage;
  dev_t m_dev = 0;
  ino_t m_ino = 0;
  std::mutex m_mutex;
  std::map<std::string, sqlite3_stmt*, std::less<>> m_statements;
};

// A transaction on a store whose mutex the caller holds: BEGIN IMMEDIATE for writes (so two
// writers queue on the busy timeout instead of failing), BEGIN for reads (one snapshot).
// Rolled back unless committed.
class CTransaction {
 public:
  CTransaction(CStore& store, bool write);
  ~CTransaction();
  Status Begun() const { return m_begun; }
  Status Commit();

 private:
  CStore& m_store;
  Status m_begun = Status::Failure;
  bool m_open = false;
};

}  // namespace Vyk::Registry::detail
