#pragma once
// The ZLD2 block file: a 1408-byte header with a table of up to 50 block types, and per type a
// doubly linked chain of blocks, each appended at the end of the file and rewritten in place.
// The record layouts are listed at the top of ZLDRecords.h.
//
// The header in memory is the authority while the file is open: block-type entries change in
// memory and reach the file with WriteFileHeader (called when the model saves) and Close.
//
// Safety rules kept here:
// - nothing is ever written to a file whose magic was not verified (Open) or that this object
//   did not create (Create); a failed open closes the file without writing;
// - a read-write open takes an exclusive lock (an open-file-description fcntl lock), so a second
//   writer, in this process or another, is refused; read-only opens take no lock;
// - every offset and count of the header is checked against the file's length when it is read;
//   a damaged header raises Vyk::File::FormatError naming the file;
// - once any damage was reported, the file is no longer written (a save would mix sound and
//   damaged data);
// - a file is opened without blocking (a named pipe or device is refused, not waited on) and
//   must be a regular file before anything is read;
// - creating over an existing file builds the new file under a temporary name in the same
//   folder; the first successful save (Commit) renames it over the old one, which stays as it
//   was until then and is left alone when the new file is never saved;
// - every failure (open, write, append, rename) leaves a message naming the file and the
//   system's reason in GetLastError.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ZLDRecords.h"

namespace VYK::ZLD2 {

// Why the last Open, OpenAndProbe or Create failed.
enum class EZLDOpenFailure { None, Missing, PermissionDenied, Locked, NotARegularFile, NotAModel, Damaged, Other };

class CZLDFile {
 public:
  CZLDFile() = default;
  // Closes without writing: a save happens only through an explicit Close or WriteFileHeader,
  // where its failure can be reported.
  ~CZLDFile();
  CZLDFile(const CZLDFile&) = delete;
  CZLDFile& operator=(const CZLDFile&) = delete;

  // Opens an existing file. False when it does not exist, cannot be opened or locked, or its
  // first word is not a known magic (the file is then closed again, nothing written). Throws
  // Vyk::File::FormatError when the magic is right but the header is damaged (file closed).
  bool Open(const std::string& path, bool readOnly);
  // As Open. isModel is set true first; once the file was opened it is true only when a known
  // magic was read (a file that cannot be opened leaves it true). magic receives the first word
  // (0 when the file does not exist or is shorter than a word).
  bool OpenAndProbe(const std::string& path, bool readOnly, bool& isModel, int32_t& magic);
  // Creates the file, read-write and locked, and writes a fresh header. Over an existing file
  // (refused when another writer holds it or it is not a regular file) the new file is built
  // under a temporary name beside it until Commit.
  bool Create(const std::string& path);
  // Makes a created file the file at its path: when it replaces an existing file, its data are
  // synced and it is renamed over the old one. True when there was nothing to do.
  bool Commit();
  // True while a created file waits to replace an existing one.
  bool IsPendingReplace() const { return m_targetFd >= 0; }

  // Reads the 1408-byte header; true when its magic is known. Throws FormatError when the magic
  // is known but the file is too short for the header or an entry is out of bounds.
  bool ReadFileHeader(int32_t* magic = nullptr);
  // False when closed, read-only or the write fails (GetLastError says why).
  bool WriteFileHeader();
  // Writes the header and commits (when writable) and closes; the object returns to its fresh
  // state. False when the header or the rename failed (a created file that replaces another is
  // then dropped and the old file kept).
  bool Close();
  // Closes without writing anything (a created file that was not committed is removed).
  void CloseWithoutWriting();

  int FindBlockType(int32_t type) const;
  int FindOrAddBlockType(int32_t type, int32_t version);
  int GetBlockCount(int32_t type) const;
  // The entry of a block type, null when absent. Changes reach the file with WriteFileHeader.
  const SBlockTypeEntry* GetEntry(int32_t type) const;
  SBlockTypeEntry* GetEntry(int32_t type);

  // Appends a block and returns its payload offset; 0 on failure (nothing linked; GetLastError
  // says why when a write failed).
  int64_t AppendBlock(int32_t type, int32_t version, int32_t payloadSize);

  // The payload offsets of every block of a type in chain order. The walk is bounded by the
  // entry's block count and checks every header (inside the file, of this type, of this payload
  // size, linked back to its predecessor); a damaged chain throws Vyk::File::FormatError.
  std::vector<int64_t> CollectBlocks(int32_t type, int32_t payloadSize) const;

  bool ReadAt(int64_t offset, void* buffer, std::size_t size) const;
  // False when the file is not writable or the write fails (GetLastError says why).
  bool WriteAt(int64_t offset, const void* buffer, std::size_t size);

  // The first failure since ClearError: "<path>: <what failed>: <the system's reason>".
  const std::string& GetLastError() const { return m_error; }
  EZLDOpenFailure GetOpenFailure() const { return m_openFailure; }
  void ClearError() { m_error.clear(); }
  // Records a failure (the first one since ClearError is kept).
  void SetError(const std::string& what) const;
  // True when another open file description holds a write lock on the open file (a writer
  // in this or another process); false when none does or the file system cannot tell.
  bool IsLockedByAnotherWriter() const;

  bool IsOpen() const { return m_fd >= 0; }
  bool IsReadOnly() const { return m_readOnly; }
  // Writable: open read-write, magic verified, and no damage found since it was opened.
  bool IsWritable() const { return m_fd >= 0 && !m_readOnly && m_verified && !m_damaged; }
  // True once a damaged structure was reported; nothing is written to the file afterwards.
  bool IsDamaged() const { return m_damaged; }
  const std::string& GetPath() const { return m_path; }
  int64_t GetLength() const { return m_length; }
  const SFileHeader& GetHeader() const { return m_header; }
  int Descriptor() const { return m_fd; }

  // True when [offset, offset + size) lies inside the file.
  bool InFile(int64_t offset, int64_t size) const {
    return offset >= 0 && size >= 0 && offset <= m_length && size <= m_length - offset;
  }
  // Marks the file damaged (no more writes) and throws Vyk::File::FormatError naming it.
  [[noreturn]] void Corrupt(const std::string& detail) const;

 private:
  bool OpenFile(const std::string& path, bool readOnly, int32_t* magic, bool* opened);
  bool FailOpen(const std::string& path, EZLDOpenFailure failure, const std::string& what, int error);
  void ValidateHeader() const;
  void Reset();
  void SetSystemError(const std::string& what, int error) const;

  int m_fd = -1;
  int m_targetFd = -1;       // the locked file a pending create replaces, -1 when none
  std::string m_workPath;    // the temporary name of a pending create
  std::string m_replacedPath;  // the file it replaces (a symbolic link resolved)
  mutable std::string m_error;
  EZLDOpenFailure m_openFailure = EZLDOpenFailure::None;
  SFileHeader m_header;
  bool m_readOnly = false;
  bool m_verified = false;  // magic checked (or file created by us): writes allowed
  mutable bool m_damaged = false;
  std::string m_path;
  int64_t m_length = 0;
};

// Walks the blocks of one type through their links (lenient: ends at a 0 link, an unreadable
// or out-of-file header, or after as many steps as the entry counts blocks).
class CZLDBlockCursor {
 public:
  CZLDBlockCursor(const CZLDFile& file, int32_t type) : m_file(file), m_type(type) {}
  int64_t First();
  int64_t Last();
  int64_t Next();

 private:
  const CZLDFile& m_file;
  int32_t m_type;
  int64_t m_current = 0;  // header offset, 0 = none
  int m_steps = 0;
};

}  // namespace VYK::ZLD2
