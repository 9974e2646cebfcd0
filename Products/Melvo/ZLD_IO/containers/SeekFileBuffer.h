#pragma once
// A stream buffer over a C file handle that can move within what it holds without touching
// the handle. One byte buffer of twice the chunk size serves reading and writing in turn:
// the bytes it holds mirror the file from `base` on; written bytes stay dirty until they are
// written out (when the buffer fills, the first chunk goes out and the rest moves up; on a
// seek outside the buffer, a refill or a sync, everything goes out).

#include <cstdint>
#include <cstdio>
#include <streambuf>
#include <vector>

namespace Vyk::GenBin2 {

class SeekFileBuffer final : public std::streambuf {
 public:
  // The handle stays the caller's; its own buffering is switched off.
  SeekFileBuffer(FILE* file, std::size_t chunkSize);
  ~SeekFileBuffer() override;

 protected:
  int_type overflow(int_type c) override;
  int_type underflow() override;
  std::streamsize xsgetn(char* s, std::streamsize n) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;
  int sync() override;

 private:
  char* Begin() { return m_buffer.data(); }
  char* Limit() { return m_buffer.data() + m_buffer.size(); }
  int64_t Offset() const;  // offset of the current position in the buffer
  int64_t Position() const { return m_base + Offset(); }
  void ToRead();
  void ToWrite();
  void NoteWrite();
  // Writes the dirty bytes at base. keepTail: write the first chunk only and move the rest up.
  bool WriteOut(bool keepTail);
  void Reset(int64_t base);

  FILE* m_file;
  std::size_t m_chunk;
  std::vector<char> m_buffer;
  int64_t m_base = 0;
  int64_t m_end = 0;
  char* m_validEnd = nullptr;  // bytes [Begin, m_validEnd) mirror the file (or will, once written)
  char* m_dirtyEnd = nullptr;  // bytes [Begin, m_dirtyEnd) are to be written when dirty
  bool m_dirty = false;
  bool m_writing = true;
};

}  // namespace Vyk::GenBin2
