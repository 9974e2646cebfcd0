/*
 * Lets a C++ stream read, write and seek on a C file through one memory window. The window starts
 * at file offset m_base, and a single current position serves both directions; ToRead and ToWrite
 * hand it from the get pointers to the put pointers and back. underflow refills the window,
 * overflow makes room in it, and seekoff moves inside it where it can. WriteOut must come before
 * Reset wherever dirty bytes may be held, because Reset forgets them.
 */
#include "SeekFileBuffer.h"

#include <algorithm>
#include <cstring>

namespace Vyk::GenBin2 {

// The chunk size is rounded up to an even number, so 4097 becomes 4098, and 0 becomes 2. The
// window opens at the handle's current position, in write mode.
SeekFileBuffer::SeekFileBuffer(FILE* file, std::size_t chunkSize) : m_file(file), m_chunk(chunkSize + (chunkSize & 1)) {
  if (m_chunk == 0) m_chunk = 2;
  std::setvbuf(m_file, nullptr, _IONBF, 0);
  m_buffer.resize(2 * m_chunk);
  const int64_t here = ::ftello(m_file);
  ::fseeko(m_file, 0, SEEK_END);
  m_end = ::ftello(m_file);
  ::fseeko(m_file, here, SEEK_SET);
  m_writing = true;
  Reset(here < 0 ? 0 : here);
}

// The file must still be open here. A failed write cannot be reported from a destructor, so a
// caller who needs the result has to sync first.
SeekFileBuffer::~SeekFileBuffer() { WriteOut(false); }

void SeekFileBuffer::Reset(int64_t base) {
  m_base = base;
  m_validEnd = m_dirtyEnd = Begin();
  m_dirty = false;
  // An empty get area in write mode sends the next read through underflow or xsgetn, where the
  // mode is switched.
  setg(Begin(), Begin(), Begin());
  if (m_writing) setp(Begin(), Limit());
  else setp(Begin(), Begin());
}

int64_t SeekFileBuffer::Offset() const {
  return m_writing ? pptr() - pbase() : gptr() - eback();
}

void SeekFileBuffer::ToRead() {
  if (!m_writing) return;
  char* at = pptr();
  // Bytes up to the put position must count as held before the mode changes, or they could not be
  // read back.
  m_validEnd = std::max(m_validEnd, at);
  m_writing = false;
  setg(Begin(), at, m_validEnd);
  setp(Begin(), Begin());  // empty: the next write comes through overflow or xsputn
}

void SeekFileBuffer::ToWrite() {
  if (m_writing) return;
  // Taken first, because the setg below discards the get position.
  const std::ptrdiff_t at = gptr() - eback();
  m_writing = true;
  setp(Begin(), Limit());
  pbump(static_cast<int>(at));
  setg(Begin(), Begin(), Begin());  // empty: the next read comes through underflow or xsgetn
}

// Expects the put pointer to be already advanced. The ends only grow: after 100 bytes, going back
// to 10 and writing 5 still leaves 100 bytes dirty.
void SeekFileBuffer::NoteWrite() {
  m_dirty = true;
  m_dirtyEnd = std::max(m_dirtyEnd, pptr());
  m_validEnd = std::max(m_validEnd, pptr());
  m_end = std::max(m_end, Position());
}

bool SeekFileBuffer::WriteOut(bool keepTail) {
  if (!m_dirty) return true;
  std::size_t count = static_cast<std::size_t>(m_dirtyEnd - Begin());
  // With a chunk of 4 and 8 dirty bytes, the first 4 go out, the other 4 move to the front, m_base
  // grows by 4 and the put offset drops from 8 to 4. The file position stays the same. This branch
  // sets up the put area, so it is for write mode only.
  if (keepTail && count > m_chunk) count = m_chunk;
  if (::fseeko(m_file, m_base, SEEK_SET) != 0) return false;
  const std::size_t written = std::fwrite(Begin(), 1, count, m_file);
  // On failure the dirty marks stay, so a later call tries the same bytes again.
  if (written != count) return false;
  m_end = std::max(m_end, m_base + static_cast<int64_t>(written));
  if (keepTail && written < static_cast<std::size_t>(m_dirtyEnd - Begin())) {
    // Move the unwritten rest to the buffer start; it stays dirty.
    const std::ptrdiff_t shift = static_cast<std::ptrdiff_t>(written);
    const std::ptrdiff_t offset = Offset();
    std::memmove(Begin(), Begin() + shift, static_cast<std::size_t>(m_validEnd - Begin() - shift));
    m_base += shift;
    m_validEnd -= shift;
    m_dirtyEnd -= shift;
    setp(Begin(), Limit());
    pbump(static_cast<int>(std::max<std::ptrdiff_t>(offset - shift, 0)));
    return true;
  }
  m_dirty = false;
  m_dirtyEnd = Begin();
  return true;
}

SeekFileBuffer::int_type SeekFileBuffer::underflow() {
  ToRead();
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  const int64_t position = Position();
  // Dirty bytes go out first, since the refill reuses their memory and may read the same part of
  // the file.
  if (!WriteOut(false)) return traits_type::eof();
  Reset(position);
  if (::fseeko(m_file, position, SEEK_SET) != 0) return traits_type::eof();
  const std::size_t got = std::fread(Begin(), 1, m_buffer.size(), m_file);
  // Reaching the end sets a lasting flag on the handle; clearing it lets a later read see data
  // appended since.
  std::clearerr(m_file);
  m_validEnd = Begin() + got;
  setg(Begin(), Begin(), m_validEnd);
  if (got == 0) return traits_type::eof();
  return traits_type::to_int_type(*gptr());
}

SeekFileBuffer::int_type SeekFileBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::eof();
  ToWrite();
  if (pptr() == epptr()) {
    if (!WriteOut(true)) return traits_type::eof();
    if (pptr() == epptr()) {
      // Nothing was dirty: the buffer held read bytes only; start afresh at the position.
      Reset(Position());
    }
  }
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  NoteWrite();
  return c;
}

std::streamsize SeekFileBuffer::xsputn(const char* s, std::streamsize n) {
  ToWrite();
  std::streamsize done = 0;
  while (done < n) {
    const std::streamsize room = epptr() - pptr();
    if (room == 0) {
      // overflow stores this one byte and frees space for the next copy. With a chunk of 4,
      // writing 10 bytes to an empty window copies 8, passes the ninth through here, then copies
      // the last.
      if (traits_type::eq_int_type(overflow(traits_type::to_int_type(s[done])), traits_type::eof())) break;
      ++done;
      continue;
    }
    const std::streamsize take = std::min(room, n - done);
    std::memcpy(pptr(), s + done, static_cast<std::size_t>(take));
    pbump(static_cast<int>(take));
    done += take;
    NoteWrite();
  }
  return done;
}

std::streamsize SeekFileBuffer::xsgetn(char* s, std::streamsize n) {
  ToRead();
  std::streamsize done = 0;
  while (done < n) {
    const std::streamsize have = egptr() - gptr();
    if (have == 0) {
      // underflow consumes nothing, so the loop goes round again and copies from the refilled
      // window.
      if (traits_type::eq_int_type(underflow(), traits_type::eof())) break;
      continue;
    }
    const std::streamsize take = std::min(have, n - done);
    std::memcpy(s + done, gptr(), static_cast<std::size_t>(take));
    gbump(static_cast<int>(take));
    done += take;
  }
  return done;
}

SeekFileBuffer::pos_type SeekFileBuffer::seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) {
  // A plain position query leaves window and mode alone.
  if (off == 0 && dir == std::ios_base::cur) return pos_type(Position());
  int64_t target = off;
  if (dir == std::ios_base::cur) target += Position();
  else if (dir == std::ios_base::end) target += m_end;
  if (target < 0) return pos_type(off_type(-1));
  const int64_t held = m_validEnd - Begin();
  // m_validEnd may lag behind the put position while writing.
  const int64_t heldNow = std::max<int64_t>(held, m_writing ? pptr() - Begin() : 0);
  // The upper bound is inclusive, so that writing can go on right behind the held bytes. With
  // m_base 100 and 50 bytes held, targets 100 to 150 stay in memory.
  if (target >= m_base && target <= m_base + heldNow) {
    char* at = Begin() + (target - m_base);
    if (m_writing) {
      // Must precede setp, which moves the put pointer back and would lose how far the data
      // reaches.
      m_validEnd = std::max(m_validEnd, pptr());
      setp(Begin(), Limit());
      pbump(static_cast<int>(at - Begin()));
    } else {
      setg(Begin(), at, m_validEnd);
    }
    return pos_type(target);
  }
  if (!WriteOut(false)) return pos_type(off_type(-1));
  if (::fseeko(m_file, target, SEEK_SET) != 0) return pos_type(off_type(-1));
  Reset(target);
  return pos_type(target);
}

SeekFileBuffer::pos_type SeekFileBuffer::seekpos(pos_type pos, std::ios_base::openmode which) {
  return seekoff(off_type(pos), std::ios_base::beg, which);
}

int SeekFileBuffer::sync() {
  // The window stays loaded and the position unchanged.
  return WriteOut(false) && std::fflush(m_file) == 0 ? 0 : -1;
}

}  // namespace Vyk::GenBin2
