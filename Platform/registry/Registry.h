#pragma once
// The settings registry: a tree of keys holding typed values, with two roots (the current
// user's tree and the machine's tree), kept in SQLite databases.
//
// Key paths use "\" between key names; names compare case-insensitively but keep the
// spelling they were created with. Every write is one transaction, so it is atomic and safe
// between threads and processes. Key handles behave as registry handles do: a handle whose
// key was deleted (by anyone) fails with Status::KeyDeleted, even when a key of the same
// name is created again later.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Vyk::Registry {

enum class Root { CurrentUser, LocalMachine };

// Value kinds, with the numbers the Windows registry gives them (stored files keep them).
inline constexpr uint32_t REG_NONE = 0;
inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_EXPAND_SZ = 2;
inline constexpr uint32_t REG_BINARY = 3;
inline constexpr uint32_t REG_DWORD = 4;

enum class Status {
  Success,
  NotFound,      // no such key or value
  KeyDeleted,    // the handle's key has been deleted
  AccessDenied,  // the handle lacks the right, or the database cannot be written
  MoreData,      // the caller's buffer is smaller than the value
  NoMoreItems,   // enumeration index past the end
  InvalidName,   // empty key name in a path, name too long, or an empty path where a key is needed
  InvalidHandle, // the handle is not open
  Failure        // the database could not be opened or read; see LastErrorText()
};

const char* StatusText(Status status);

// Text of the last Failure on this thread (names the database file and what went wrong).
const std::string& LastErrorText();

// Access rights of a handle.
enum Access : unsigned {
  kQueryValue = 0x1,
  kSetValue = 0x2,
  kCreateSubKey = 0x4,
  kEnumerateSubKeys = 0x8,
  kDelete = 0x10,
  kRead = kQueryValue | kEnumerateSubKeys,
  kWrite = kSetValue | kCreateSubKey,
  kAllAccess = kRead | kWrite | kDelete
};

inline constexpr std::size_t kMaxKeyNameLength = 255;     // one key name, in bytes
inline constexpr std::size_t kMaxValueNameLength = 16383; // in bytes

struct sValue {
  uint32_t type = REG_NONE;
  std::vector<uint8_t> data;
};

namespace detail {
class CStore;
}

class CKey {
 public:
  CKey() = default;
  CKey(CKey&&) noexcept = default;
  CKey& operator=(CKey&&) noexcept = default;
  CKey(const CKey&) = delete;
  CKey& operator=(const CKey&) = delete;
  ~CKey() = default;

  // Opens the key at `path` below the root, creating every missing key on the way
  // (one transaction). `created` tells whether the last key was new.
  static Status Create(Root root, std::string_view path, unsigned access, CKey& out, bool* created = nullptr);
  // Opens an existing key. An empty path opens the root itself.
  static Status Open(Root root, std::string_view path, unsigned access, CKey& out);

  // The same below this key.
  Status CreateSubKey(std::string_view path, unsigned access, CKey& out, bool* created = nullptr) const;
  Status OpenSubKey(std::string_view path, unsigned access, CKey& out) const;

  bool IsOpen() const { return m_store != nullptr; }
  void Close();
  Root GetRoot() const { return m_root; }
  // The path the key was opened with ("" for the root).
  const std::string& Path() const { return m_path; }

  // Values. An empty name is the key's default value.
  Status SetValue(std::string_view name, uint32_t type, const void* data, std::size_t size) const;
  // Stores the text followed by its terminating zero, as REG_SZ.
  Status SetString(std::string_view name, std::string_view text) const;
  // Stores four little-endian bytes, as REG_DWORD.
  Status SetDWord(std::string_view name, uint32_t value) const;
  Status SetBinary(std::string_view name, const std::vector<uint8_t>& bytes) const;

  Status QueryValue(std::string_view name, sValue& out) const;
  // Registry-style read: with a null buffer only the size (and type) is reported; with a buffer
  // smaller than the value, MoreData and the size needed; otherwise the bytes and their count.
  Status QueryValue(std::string_view name, uint32_t* type, void* buffer, uint32_t* size) const;
  Status DeleteValue(std::string_view name) const;

  // Names of the sub-keys, in case-insensitive order; of the values, in the order they were
  // first written.
  Status EnumSubKeys(std::vector<std::string>& names) const;
  Status EnumValues(std::vector<std::string>& names) const;
  // One sub-key or value by index; NoMoreItems past the end.
  Status EnumKey(uint32_t index, std::string& name) const;
  Status EnumValue(uint32_t index, std::string& name, sValue* value = nullptr) const;

  // Replaces everything below this key (its sub-keys and values) with `values`, in one
  // transaction: readers see the old contents or the new, and a failure keeps the old.
  Status ReplaceContents(const std::vector<std::pair<std::string, sValue>>& values) const;

  // Deletes a direct sub-key that has no sub-keys of its own (with its values).
  Status DeleteSubKey(std::string_view name) const;
  // Deletes the key at `path` below this key with everything beneath it, in one transaction.
  // An empty path deletes every sub-key and value of this key but keeps the key.
  Status DeleteTree(std::string_view path) const;

 private:
  Status Check(unsigned right) const;
  // Runs `body` (given the store) in one transaction on this key, after checking the right
  // and that the key still exists.
  template <class F>
  Status Run(unsigned right, bool write, F&& body) const;
  static Status OpenOrCreate(Root root, std::string_view path, unsigned access, bool create,
                             CKey& out, bool* created);
  Status OpenBelow(std::string_view path, unsigned access, bool create, CKey& out, bool* created) const;

  mutable std::shared_ptr<detail::CStore> m_store;  // re-acquired after fork()
  Root m_root = Root::CurrentUser;
  int64_t m_id = 0;  // 0: the root
  unsigned m_access = 0;
  std::string m_path;
};

// Deletes the key at `path` (not empty) and everything below it, in one transaction.
Status DeleteTree(Root root, std::string_view path);
// Whether the key exists.
bool KeyExists(Root root, std::string_view path);
// Whether the root's database can be used: Success when it is sound or does not exist yet;
// otherwise the failure, with LastErrorText naming the file and the fault (damaged, not a
// registry database, a newer layout). A damaged file is only read, never written.
Status CheckDatabase(Root root);

// Where each root is kept: VYK_REGISTRY_DIR when set; otherwise the current user's tree in
// the user settings folder ($XDG_CONFIG_HOME/VYK, by default ~/.config/VYK) and the machine's
// tree in the shared data folder ($VYK_DATA_DIR, by default share/VYK beside the program's folder).
std::filesystem::path DatabasePath(Root root);

// Splits a key path at "\" (no empty names allowed) and checks each name's length.
Status SplitKeyPath(std::string_view path, std::vector<std::string_view>& names);
// The form two names compare by: Unicode letters in lower case (UTF-8 in and out); bytes that
// are not valid UTF-8 are kept as they are.
std::string FoldName(std::string_view name);

}  // namespace Vyk::Registry
