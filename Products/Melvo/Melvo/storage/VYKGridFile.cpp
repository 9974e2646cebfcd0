/*
 * Moves, reads and writes through a position kept absolute in m_position, while callers of a
 * window see offsets from m_base. Seek changes that position, Read shortens a request to the bytes
 * left in a limited window, and Write refuses one that does not fit; both then hand over to
 * CFile64. OpenWindow attaches a new object to the same descriptor and gives it its own position.
 */
#include "VYKGridFile.h"

#include <cerrno>

namespace Vyk {

int64_t CVYKGridFile::Seek(int64_t offset, From from) {
  if (m_fd < 0) Raise(EBADF, "seek in a closed file");
  int64_t target;
  switch (from) {
    case From::Begin: target = m_base + offset; break;
    case From::Current: target = m_position + offset; break;
    // With base 1000, length 200 and offset 50 the target is 1150 and 150 is returned: a positive
    // offset counts back from the end.
    default: target = m_limited ? m_base + m_length - offset : offset; break;
  }
  if (target < m_base || (m_limited && target > m_base + m_length)) return -1;
  m_position = target;
  return target - m_base;
}

int64_t CVYKGridFile::SeekToBase() { return Seek(0, From::Begin); }

std::size_t CVYKGridFile::Read(void* buffer, std::size_t count) {
  if (m_limited) {
    const int64_t left = m_base + m_length - m_position;
    if (left <= 0) return 0;
    if (static_cast<int64_t>(count) > left) count = static_cast<std::size_t>(left);
  }
  return CFile64::Read(buffer, count);
}

void CVYKGridFile::Write(const void* buffer, std::size_t count) {
  if (m_limited && static_cast<int64_t>(count) > m_base + m_length - m_position)
    Raise(EINVAL, "write beyond the end of a block at offset " + std::to_string(m_base));
  CFile64::Write(buffer, count);
}

std::unique_ptr<CVYKGridFile> CVYKGridFile::OpenWindow(int64_t baseOffset, bool limited, int64_t length) {
  if (m_fd < 0) Raise(EBADF, "window on a closed file");
  if (baseOffset < 0 || length < 0) Raise(EINVAL, "window with a negative offset or length");
  auto window = std::make_unique<CVYKGridFile>();
  window->Attach(m_fd, m_name, m_readOnly);
  window->m_base = baseOffset;
  window->m_limited = limited;
  window->m_length = length;
  window->m_position = baseOffset;
  return window;
}

}  // namespace Vyk
