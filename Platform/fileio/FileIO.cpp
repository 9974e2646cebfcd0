#include "FileIO.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Vyk::FileIO {

int ReadAt(int fd, void* buffer, std::size_t size, int64_t offset) {
  auto* p = static_cast<uint8_t*>(buffer);
  while (size > 0) {
    const ssize_t n = ::pread(fd, p, size, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return kEndOfFile;
    p += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return 0;
}

int WriteAt(int fd, const void* buffer, std::size_t size, int64_t offset) {
  const auto* p = static_cast<const uint8_t*>(buffer);
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, p, size, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;  // nothing written and no error: give up rather than spin
    p += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return 0;
}

std::string Reason(int error) {
  if (error == kEndOfFile) return "the file ends early";
  char text[256];
  // The GNU strerror_r returns the text, which need not be in the buffer.
  return ::strerror_r(error, text, sizeof text);
}

}  // namespace Vyk::FileIO
