#pragma once
// The I/O back-end of a GenBin2 file: a seekable byte file. Two implementations exist:
// FileIO_fStream (a standard file stream, the one every user of this system picks) and
// FileIO_Std (a C file handle behind our own seekable buffer).
//
// Write raises an exception when the bytes cannot be written; File turns it into false.

#include <cstdint>
#include <string>

namespace Vyk::GenBin2 {

class IFileIO {
 public:
  // Closes the file when open.
  virtual ~IFileIO() = default;
  // Opens `path`; `existed` says whether the path existed before the call; `newFile` asks for
  // an empty file (truncating an existing one). Never throws.
  virtual bool Open(const std::string& path, bool readOnly, bool newFile, bool& existed) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // The path of the last successful open.
  virtual std::string GetPath() const = 0;
  // origin 0 from the start, 1 from the current position, 2 from the end; returns the new
  // position (-1 on failure).
  virtual int64_t Seek(int64_t offset, int origin) = 0;
  virtual void SeekBegin() { Seek(0, 0); }
  virtual void SeekEnd() { Seek(0, 2); }
  virtual int64_t Tell() = 0;
  virtual void Write(const void* data, uint32_t length) = 0;
  // Returns the number of bytes read.
  virtual uint32_t Read(void* data, uint32_t length) = 0;
  virtual void Flush() = 0;
};

}  // namespace Vyk::GenBin2
