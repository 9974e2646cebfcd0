#pragma once
// A file with 64-bit positions over one POSIX descriptor, read and written with pread/pwrite at
// a position the object keeps (so several objects may share a descriptor without disturbing
// each other's position). Every failure raises CFile64Exception with the system's error code
// and the file name.
//
// Opening read-write takes an exclusive write lock on the whole file (an open-file-description
// fcntl lock), so a second writer, in this process or another, is refused; read-only opens take
// no lock and others may keep writing.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FileException.h"

namespace Vyk {

class CFile64Exception : public File::Exception {
 public:
  // code: the errno value (0 when the failure has no system error, as a short write).
  CFile64Exception(std::string fileName, int code, const std::string& what);
  int Code() const { return m_code; }

 private:
  int m_code;
};

class CFile64 {
 public:
  enum class Access { Read, ReadWrite };
  enum class Share { DenyNone, DenyWrite };  // DenyWrite is the write lock of read-write opens
  enum class Disposition { OpenExisting, CreateAlways };
  enum class From { Begin, Current, End };

  CFile64() = default;
  virtual ~CFile64();
  CFile64(const CFile64&) = delete;
  CFile64& operator=(const CFile64&) = delete;

  // False when the file cannot be opened (or locked), with the error in `error` when given.
  bool Open(const std::string& name, Access access, Share share, Disposition disposition,
            CFile64Exception* error = nullptr);

  // Reads up to count bytes at the position; returns the bytes read (fewer only at the end).
  virtual std::size_t Read(void* buffer, std::size_t count);
  // Writes count bytes at the position; a short write raises "disk full".
  virtual void Write(const void* buffer, std::size_t count);
  // The new position from the start of the file.
  virtual int64_t Seek(int64_t offset, From from);
  // The end of the whole file (windows included), whatever Seek from the end means for them.
  int64_t SeekToEnd() { return CFile64::Seek(0, From::End); }
  int64_t GetPosition() const { return m_position; }
  int64_t GetLength() const;
  void SetLength(int64_t length);
  // Raises on a failing close.
  void Close();
  // Closes without raising.
  void Abort() noexcept;

  bool IsOpen() const { return m_fd >= 0; }
  bool IsReadOnly() const { return m_readOnly; }
  const std::string& GetFileName() const { return m_name; }

 protected:
  [[noreturn]] void Raise(int code, const std::string& what) const;
  // A descriptor owned elsewhere (windows share their parent's).
  void Attach(int fd, const std::string& name, bool readOnly);

  int m_fd = -1;
  bool m_owner = false;
  bool m_readOnly = true;
  int64_t m_position = 0;
  std::string m_name;
};

}  // namespace Vyk
