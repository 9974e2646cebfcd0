// Key handles: opening, values, enumeration and deletion, each in one transaction.

#include "RegistryStore.h"

#include <unistd.h>

#include <cstring>

#include "LittleEndian.h"

namespace Vyk::Registry {

using detail::CStore;
using detail::CTransaction;

namespace {

// Resets a statement when the scope ends, so no statement keeps a read snapshot open.
class CUse {
 public:
  // Takes the statement as the store returned it, null included; users test the object first and
  // return Failure when there is none.
  explicit CUse(sqlite3_stmt* stmt) : m_stmt(stmt) {}
  // Resets but does not finalize, so the statement remains the store's. A reset keeps the old
  // bindings, so every parameter a statement uses has to be bound again before it is stepped.
  ~CUse() {
    if (m_stmt) sqlite3_reset(m_stmt);
  }
  // Two copies would reset the same statement, the first of them while the other might still be
  // stepping through rows.
  CUse(const CUse&) = delete;
  CUse& operator=(const CUse&) = delete;
  sqlite3_stmt* get() const { return m_stmt; }
  explicit operator bool() const { return m_stmt != nullptr; }

 private:
  sqlite3_stmt* m_stmt;
};

// A null data pointer, as in a default string_view, would bind SQL NULL, which no "=" comparison
// matches, so it is replaced by an empty text. SQLITE_TRANSIENT makes SQLite copy the bytes:
// callers pass FoldName results that are gone before the statement is stepped.
void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  sqlite3_bind_text(stmt, index, text.data() ? text.data() : "", static_cast<int>(text.size()),
                    SQLITE_TRANSIENT);
}

// Takes the length from SQLite instead of looking for a terminator. The pointer is fetched before
// the byte count, and a null pointer, which SQLite gives for NULL or zero length, becomes an empty
// string.
std::string ColumnText(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_blob(stmt, column));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))) : std::string();
}

// An empty name passes because it names the key's default value. The limit counts bytes, and a
// zero byte anywhere in the name is refused.
Status CheckValueName(std::string_view name) {
  if (name.size() > kMaxValueNameLength || name.find('\0') != name.npos) return Status::InvalidName;
  return Status::Success;
}

// A handle holds a row id, not a path, so once its row is gone the handle reports KeyDeleted
// whatever key now has that path.
Status KeyAlive(CStore& store, int64_t id) {
  // The root has no row of its own to look up; id 0 is simply the parent of the top-level keys.
  if (id == 0) return Status::Success;
  CUse q(store.Statement("SELECT 1 FROM keys WHERE id = ?1"));
  if (!q) return Status::Failure;
  sqlite3_bind_int64(q.get(), 1, id);
  const int rc = sqlite3_step(q.get());
  if (rc == SQLITE_ROW) return Status::Success;
  if (rc == SQLITE_DONE) return Status::KeyDeleted;
  return store.Fail("looking up a key");
}

// Compares folded names, so "Foo" and "FOO" both look for "foo". The id is written only when a row
// is found; Resolve and CreatePath pass their current key as both parent and id and rely on that.
Status FindChild(CStore& store, int64_t parent, std::string_view name, int64_t& id) {
  CUse q(store.Statement("SELECT id FROM keys WHERE parent = ?1 AND folded = ?2"));
  if (!q) return Status::Failure;
  sqlite3_bind_int64(q.get(), 1, parent);
  BindText(q.get(), 2, FoldName(name));
  const int rc = sqlite3_step(q.get());
  if (rc == SQLITE_ROW) {
    id = sqlite3_column_int64(q.get(), 0);
    return Status::Success;
  }
  if (rc == SQLITE_DONE) return Status::NotFound;
  return store.Fail("looking up a key");
}

// Walks down one name at a time and stops at the first one missing, with id left at the deepest
// key found. No names means the start key itself.
Status Resolve(CStore& store, int64_t start, const std::vector<std::string_view>& names, int64_t& id) {
  id = start;
  for (std::string_view name : names)
    if (Status s = FindChild(store, id, name, id); s != Status::Success) return s;
  return Status::Success;
}

// Takes existing keys as they are and inserts the rest, so the result can be the same as
// Resolve's. It belongs in a write transaction: if a later insert fails, the keys inserted before
// it must not stay.
Status CreatePath(CStore& store, int64_t start, const std::vector<std::string_view>& names, int64_t& id,
                  bool& created) {
  id = start;
  created = false;
  for (std::string_view name : names) {
    // On NotFound, id still holds the parent, which the insert below uses.
    Status s = FindChild(store, id, name, id);
    if (s == Status::Success) {
      created = false;
      continue;
    }
    if (s != Status::NotFound) return s;
    CUse ins(store.Statement("INSERT INTO keys(parent, name, folded) VALUES(?1, ?2, ?3)"));
    if (!ins) return Status::Failure;
    sqlite3_bind_int64(ins.get(), 1, id);
    // Stores both forms: the spelling as given for listing, the folded one for lookup and sorting.
    BindText(ins.get(), 2, name);
    BindText(ins.get(), 3, FoldName(name));
    if (sqlite3_step(ins.get()) != SQLITE_DONE) return store.Fail("creating a key");
    // The new row becomes the parent of the next name. For "A\B\C" with only A present, B is
    // inserted under A, then C under B, and created ends up true because the last key is new.
    id = sqlite3_last_insert_rowid(sqlite3_db_handle(ins.get()));
    created = true;
  }
  return Status::Success;
}

// Deletes the key `id` with all keys and values below it; with `keepSelf` the key's own
// row stays (its values and sub-keys go).
Status DeleteSubtree(CStore& store, int64_t id, bool keepSelf) {
  // The recursive query collects the key and its descendants through the parent column. UNION
  // drops ids already seen, so the walk ends.
  static const char* const kDeleteValues =
      "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION SELECT keys.id FROM keys JOIN sub ON keys.parent = sub.id)"
      " DELETE FROM vals WHERE key IN (SELECT id FROM sub)";
  static const char* const kDeleteKeys =
      "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION SELECT keys.id FROM keys JOIN sub ON keys.parent = sub.id)"
      " DELETE FROM keys WHERE id IN (SELECT id FROM sub) AND id <> ?2";
  // Values must go first: their statement finds the descendants through the rows in keys, which
  // the second statement removes.
  for (const char* sql : {kDeleteValues, kDeleteKeys}) {
    CUse del(store.Statement(sql));
    if (!del) return Status::Failure;
    sqlite3_bind_int64(del.get(), 1, id);
    // With keepSelf the key's own id is the exception in "id <> ?2"; otherwise -1 is bound so that
    // the key is deleted as well. The first statement has no ?2, and the result of this bind is
    // ignored.
    sqlite3_bind_int64(del.get(), 2, keepSelf ? id : -1);
    if (sqlite3_step(del.get()) != SQLITE_DONE) return store.Fail("deleting keys");
  }
  return Status::Success;
}

// An SQLite connection must not be used across fork(), so a child process swaps the inherited
// store for one of its own. The handle's id, rights and path stay valid because they refer to the
// file, not the connection.
Status FreshStore(std::shared_ptr<CStore>& store) {
  if (store->Owner() == ::getpid()) return Status::Success;
  // The handle was opened before fork(): this process opens the file itself.
  std::shared_ptr<CStore> fresh;
  Status s = CStore::Acquire(store->File(), false, fresh);
  // If the file is gone, the handle's key is gone with it.
  if (s == Status::NotFound) return Status::KeyDeleted;
  if (s == Status::Success) store = std::move(fresh);
  return s;
}

}  // namespace

// The open test comes first, because a closed handle has no rights and would otherwise report
// AccessDenied. FreshStore may replace m_store, so callers must not copy the pointer before this
// returns.
Status CKey::Check(unsigned right) const {
  if (!m_store) return Status::InvalidHandle;
  // All the requested bits must be present: kSetValue | kDelete is 0x12, and a handle with kWrite
  // (0x6) has only 0x2 of it. A right of 0 passes on any open handle.
  if ((m_access & right) != right) return Status::AccessDenied;
  return FreshStore(m_store);
}

template <class F>
Status CKey::Run(unsigned right, bool write, F&& body) const {
  if (Status s = Check(right); s != Status::Success) return s;
  // Copied after Check, so it is this process's store. Declared before the lock and the
  // transaction, it is destroyed after them and keeps the mutex alive until it is unlocked.
  std::shared_ptr<CStore> store = m_store;
  std::lock_guard lock(store->Mutex());
  CTransaction tx(*store, write);
  if (tx.Begun() != Status::Success) return tx.Begun();
  // Runs inside the transaction, so the key cannot vanish between this test and the body's own
  // statements.
  if (Status s = KeyAlive(*store, m_id); s != Status::Success) return s;
  // Any status other than Success leaves without Commit, so a body reports NotFound or an error
  // and its changes are not committed. Statements the body held in CUse are reset by the time
  // Commit runs.
  if (Status s = body(*store); s != Status::Success) return s;
  return tx.Commit();
}

void CKey::Close() {
  m_store.reset();
  m_id = 0;
  m_access = 0;
  m_path.clear();
}

Status CKey::OpenOrCreate(Root root, std::string_view path, unsigned access, bool create, CKey& out,
                          bool* created) {
  // Closing first means that a failed open leaves out closed rather than holding its former key.
  out.Close();
  std::vector<std::string_view> names;
  if (Status s = SplitKeyPath(path, names); s != Status::Success) return s;
  std::shared_ptr<CStore> store;
  // The create flag is passed on, so a plain open does not ask for a database that is not there
  // yet.
  if (Status s = CStore::Acquire(DatabasePath(root), create, store); s != Status::Success) return s;
  std::lock_guard lock(store->Mutex());
  int64_t id = 0;
  bool isNew = false;
  // Most opens find the key in place: look first with a read, which never waits for other
  // processes' writers, and take the write lock only to create what is missing.
  Status s = Status::Failure;
  {
    CTransaction tx(*store, false);
    if (tx.Begun() != Status::Success) return tx.Begun();
    s = Resolve(*store, 0, names, id);
    if (s == Status::Success) s = tx.Commit();
  }
  // Another process may have created the key since the read ended. CreatePath therefore starts
  // again from the root instead of continuing at the id reached above, and isNew is then false.
  if (s == Status::NotFound && create) {
    CTransaction tx(*store, true);
    if (tx.Begun() != Status::Success) return tx.Begun();
    s = CreatePath(*store, 0, names, id, isNew);
    if (s == Status::Success) s = tx.Commit();
  }
  if (s != Status::Success) return s;
  // The handle is filled in only after the commit, so it cannot refer to a key that was never
  // stored.
  out.m_store = std::move(store);
  out.m_root = root;
  out.m_id = id;
  out.m_access = access;
  out.m_path = std::string(path);
  if (created) *created = isNew;
  return Status::Success;
}

Status CKey::Create(Root root, std::string_view path, unsigned access, CKey& out, bool* created) {
  return OpenOrCreate(root, path, access, true, out, created);
}

Status CKey::Open(Root root, std::string_view path, unsigned access, CKey& out) {
  return OpenOrCreate(root, path, access, false, out, nullptr);
}

Status CKey::OpenBelow(std::string_view path, unsigned access, bool create, CKey& out, bool* created) const {
  std::vector<std::string_view> names;
  if (Status s = SplitKeyPath(path, names); s != Status::Success) return s;
  int64_t id = 0;
  bool isNew = false;
  // Opening asks for no right on this handle and uses a read transaction; creating needs
  // kCreateSubKey and a write transaction from the start.
  Status s = Run(create ? unsigned{kCreateSubKey} : 0u, create, [&](CStore& store) {
    return create ? CreatePath(store, m_id, names, id, isNew) : Resolve(store, m_id, names, id);
  });
  if (s != Status::Success) return s;
  // Assembled in a local because out may be this same handle: m_store, m_root and m_path have to
  // be read before out is overwritten. On failure out is left untouched, unlike in OpenOrCreate.
  CKey key;
  key.m_store = m_store;
  key.m_root = m_root;
  key.m_id = id;
  key.m_access = access;
  // Joins the two paths without a stray separator: from the root, "A" stays "A"; from "A", "B"
  // gives "A\B" and an empty path gives "A".
  key.m_path = m_path.empty() ? std::string(path) : path.empty() ? m_path : m_path + "\\" + std::string(path);
  out = std::move(key);
  if (created) *created = isNew;
  return Status::Success;
}

Status CKey::CreateSubKey(std::string_view path, unsigned access, CKey& out, bool* created) const {
  return OpenBelow(path, access, true, out, created);
}

Status CKey::OpenSubKey(std::string_view path, unsigned access, CKey& out) const {
  return OpenBelow(path, access, false, out, nullptr);
}

namespace {

// Writing to an existing name updates its row and touches only type and data. The value keeps its
// first spelling and its id, and with the id its place in EnumValues.
Status WriteValue(CStore& store, int64_t key, std::string_view name, uint32_t type, const void* data,
                  std::size_t size) {
  CUse up(store.Statement(
      "INSERT INTO vals(key, name, folded, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"
      " ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data"));
  if (!up) return Status::Failure;
  sqlite3_bind_int64(up.get(), 1, key);
  BindText(up.get(), 2, name);
  BindText(up.get(), 3, FoldName(name));
  sqlite3_bind_int64(up.get(), 4, type);
  // Binding a null pointer as a blob would store NULL, so an empty value is bound as a blob of
  // length zero.
  if (size == 0) sqlite3_bind_zeroblob(up.get(), 5, 0);
  else sqlite3_bind_blob(up.get(), 5, data, static_cast<int>(size), SQLITE_TRANSIENT);
  if (sqlite3_step(up.get()) != SQLITE_DONE) return store.Fail("writing a value");
  return Status::Success;
}

}  // namespace

Status CKey::SetValue(std::string_view name, uint32_t type, const void* data, std::size_t size) const {
  if (Status s = CheckValueName(name); s != Status::Success) return s;
  // SQLite takes the length as an int, so anything above 0x7FFFFFFF is refused before the cast in
  // WriteValue. A null pointer is fine only with size 0.
  if (size > 0x7FFFFFFF || (size > 0 && !data)) return Status::Failure;
  return Run(kSetValue, true, [&](CStore& store) { return WriteValue(store, m_id, name, type, data, size); });
}

Status CKey::ReplaceContents(const std::vector<std::pair<std::string, sValue>>& values) const {
  // Checks the whole list before the transaction begins, so bad input is refused without deleting
  // anything.
  for (const auto& [name, value] : values) {
    if (Status s = CheckValueName(name); s != Status::Success) return s;
    if (value.data.size() > 0x7FFFFFFF) return Status::Failure;
  }
  return Run(kSetValue | kDelete, true, [&](CStore& store) {
    if (Status s = DeleteSubtree(store, m_id, true); s != Status::Success) return s;
    // Names that fold alike hit the same row, so of "Size" and "SIZE" the later entry's data wins
    // under the first one's spelling.
    for (const auto& [name, value] : values)
      if (Status s = WriteValue(store, m_id, name, value.type, value.data.data(), value.data.size());
          s != Status::Success)
        return s;
    return Status::Success;
  });
}

Status CKey::SetString(std::string_view name, std::string_view text) const {
  // Needs a copy because a string_view has no terminator of its own. "ab" is stored as three
  // bytes, and an empty text as a single zero.
  std::string bytes(text);
  bytes.push_back('\0');
  return SetValue(name, REG_SZ, bytes.data(), bytes.size());
}

Status CKey::SetDWord(std::string_view name, uint32_t value) const {
  uint8_t bytes[4];
  // Puts the bytes in a fixed order, so the stored file does not depend on the machine: 0x01020304
  // becomes 04 03 02 01.
  LE::Put<uint32_t>(bytes, value);
  return SetValue(name, REG_DWORD, bytes, sizeof bytes);
}

Status CKey::SetBinary(std::string_view name, const std::vector<uint8_t>& bytes) const {
  return SetValue(name, REG_BINARY, bytes.data(), bytes.size());
}

Status CKey::QueryValue(std::string_view name, sValue& out) const {
  if (Status s = CheckValueName(name); s != Status::Success) return s;
  return Run(kQueryValue, false, [&](CStore& store) {
    CUse q(store.Statement("SELECT type, data FROM vals WHERE key = ?1 AND folded = ?2"));
    if (!q) return Status::Failure;
    sqlite3_bind_int64(q.get(), 1, m_id);
    BindText(q.get(), 2, FoldName(name));
    const int rc = sqlite3_step(q.get());
    if (rc == SQLITE_DONE) return Status::NotFound;
    if (rc != SQLITE_ROW) return store.Fail("reading a value");
    out.type = static_cast<uint32_t>(sqlite3_column_int64(q.get(), 0));
    const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(q.get(), 1));
    // Copies the bytes while the row is current; the pointer from SQLite is no longer valid once
    // CUse resets the statement. An empty value gives a null pointer and a count of 0, which
    // assigns nothing.
    out.data.assign(data, data + sqlite3_column_bytes(q.get(), 1));
    return Status::Success;
  });
}

Status CKey::QueryValue(std::string_view name, uint32_t* type, void* buffer, uint32_t* size) const {
  // Without a size the buffer's capacity is unknown, so the call is refused before anything is
  // read.
  if (buffer && !size) return Status::Failure;
  sValue value;
  if (Status s = QueryValue(name, value); s != Status::Success) return s;
  if (type) *type = value.type;
  const auto needed = static_cast<uint32_t>(value.data.size());
  if (buffer) {
    // The type has already been set at this point. For a four-byte value and *size = 2, *size
    // becomes 4, the buffer stays untouched and the caller can retry with enough room.
    if (*size < needed) {
      *size = needed;
      return Status::MoreData;
    }
    if (needed) std::memcpy(buffer, value.data.data(), needed);
  }
  if (size) *size = needed;
  return Status::Success;
}

Status CKey::DeleteValue(std::string_view name) const {
  if (Status s = CheckValueName(name); s != Status::Success) return s;
  return Run(kSetValue, true, [&](CStore& store) {
    CUse del(store.Statement("DELETE FROM vals WHERE key = ?1 AND folded = ?2"));
    if (!del) return Status::Failure;
    sqlite3_bind_int64(del.get(), 1, m_id);
    BindText(del.get(), 2, FoldName(name));
    if (sqlite3_step(del.get()) != SQLITE_DONE) return store.Fail("deleting a value");
    // The change count tells a deleted row from a name that did not exist. It is read at once,
    // before another statement on the connection can alter it.
    return sqlite3_changes(sqlite3_db_handle(del.get())) > 0 ? Status::Success : Status::NotFound;
  });
}

Status CKey::EnumSubKeys(std::vector<std::string>& names) const {
  // Cleared before the handle is checked, so a refused call does not leave names from an earlier
  // one.
  names.clear();
  return Run(kEnumerateSubKeys, false, [&](CStore& store) {
    CUse q(store.Statement("SELECT name FROM keys WHERE parent = ?1 ORDER BY folded"));
    if (!q) return Status::Failure;
    sqlite3_bind_int64(q.get(), 1, m_id);
    int rc;
    while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) names.push_back(ColumnText(q.get(), 0));
    // The loop ends on any result that is not a row, so the end of the list has to be told apart
    // from an error here.
    return rc == SQLITE_DONE ? Status::Success : store.Fail("listing keys");
  });
}

Status CKey::EnumValues(std::vector<std::string>& names) const {
  names.clear();
  return Run(kQueryValue, false, [&](CStore& store) {
    // Row ids follow the order of insertion, and updates keep them, so rewriting a value does not
    // move it.
    CUse q(store.Statement("SELECT name FROM vals WHERE key = ?1 ORDER BY id"));
    if (!q) return Status::Failure;
    sqlite3_bind_int64(q.get(), 1, m_id);
    int rc;
    while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) names.push_back(ColumnText(q.get(), 0));
    return rc == SQLITE_DONE ? Status::Success : store.Fail("listing values");
  });
}

Status CKey::EnumKey(uint32_t index, std::string& name) const {
  return Run(kEnumerateSubKeys, false, [&](CStore& store) {
    // Uses the same order as EnumSubKeys, so an index means the same in both. Each call is its own
    // transaction: deleting the key at index 0 moves the next one to 0, and a loop that deletes
    // while counting up would skip keys.
    CUse q(store.Statement("SELECT name FROM keys WHERE parent = ?1 ORDER BY folded LIMIT 1 OFFSET ?2"));
    if (!q) return Status::Failure;
    sqlite3_bind_int64(q.get(), 1, m_id);
    sqlite3_bind_int64(q.get(), 2, index);
    const int rc = sqlite3_step(q.get());
    if (rc == SQLITE_DONE) return Status::NoMoreItems;
    if (rc != SQLITE_ROW) return store.Fail("listing keys");
    name = ColumnText(q.get(), 0);
    return Status::Success;
  });
}

Status CKey::EnumValue(uint32_t index, std::string& name, sValue* value) const {
  return Run(kQueryValue, false, [&](CStore& store) {
    CUse q(store.Statement("SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?2"));
    if (!q) return Status::Failure;
    sqlite3_bind_int64(q.get(), 1, m_id);
    sqlite3_bind_int64(q.get(), 2, index);
    const int rc = sqlite3_step(q.get());
    if (rc == SQLITE_DONE) return Status::NoMoreItems;
    if (rc != SQLITE_ROW) return store.Fail("listing values");
    name = ColumnText(q.get(), 0);
    // Type and data are copied only on request; a caller who wants just the name passes null.
    if (value) {
      value->type = static_cast<uint32_t>(sqlite3_column_int64(q.get(), 1));
      const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(q.get(), 2));
      value->data.assign(data, data + sqlite3_column_bytes(q.get(), 2));
    }
    return Status::Success;
  });
}

Status CKey::DeleteSubKey(std::string_view name) const {
  std::vector<std::string_view> names;
  if (Status s = SplitKeyPath(name, names); s != Status::Success) return s;
  // An empty path would resolve to this key itself, which this call must not delete.
  if (names.empty()) return Status::InvalidName;
  return Run(0, true, [&](CStore& store) {
    int64_t id = 0;
    if (Status s = Resolve(store, m_id, names, id); s != Status::Success) return s;
    // One row is enough to know that sub-keys exist. The test shares the write transaction with
    // the deletion, so no sub-key can be added in between.
    CUse q(store.Statement("SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1"));
    if (!q) return Status::Failure;
    sqlite3_bind_int64(q.get(), 1, id);
    const int rc = sqlite3_step(q.get());
    if (rc == SQLITE_ROW) return Status::AccessDenied;  // it still has sub-keys
    if (rc != SQLITE_DONE) return store.Fail("listing keys");
    // There are no sub-keys left to find at this point, so this removes the key's row and its
    // values.
    return DeleteSubtree(store, id, false);
  });
}

Status CKey::DeleteTree(std::string_view path) const {
  std::vector<std::string_view> names;
  if (Status s = SplitKeyPath(path, names); s != Status::Success) return s;
  return Run(0, true, [&](CStore& store) {
    int64_t id = 0;
    if (Status s = Resolve(store, m_id, names, id); s != Status::Success) return s;
    // No names means that the target is this handle's own key; its row is kept, so the handle
    // stays usable afterwards.
    return DeleteSubtree(store, id, names.empty());
  });
}

Status DeleteTree(Root root, std::string_view path) {
  if (path.empty()) return Status::InvalidName;  // never the whole root
  CKey rootKey;
  // An empty path opens the root, and the path given is then resolved below it within a single
  // transaction.
  if (Status s = CKey::Open(root, {}, kAllAccess, rootKey); s != Status::Success) return s;
  return rootKey.DeleteTree(path);
}

bool KeyExists(Root root, std::string_view path) {
  CKey key;
  // Any status other than Success counts as absent, including an invalid path or a database that
  // cannot be read; Open tells these apart.
  return CKey::Open(root, path, kQueryValue, key) == Status::Success;
}

Status CheckDatabase(Root root) {
  std::shared_ptr<CStore> store;
  const Status s = CStore::Acquire(DatabasePath(root), false, store);
  // A database that does not exist yet is no fault, and with create set to false this check does
  // not ask for one to be made.
  if (s == Status::NotFound) return Status::Success;
  if (s != Status::Success) return s;
  // A store can be acquired and still carry a description of damage, so success above is not
  // enough. The text is set as the last error to match the Failure returned.
  if (!store->Damage().empty()) {
    detail::SetLastError("registry database '" + store->File().string() + "': damaged: " + store->Damage());
    return Status::Failure;
  }
  return Status::Success;
}

}  // namespace Vyk::Registry
