#pragma once
// Positioned reads and writes of a whole buffer. The system may transfer less than asked or be
// interrupted by a signal; these loops go on until everything is transferred, and report a
// failure as the system's error number so that the caller can say why (a full disk, a file
// size limit, a read error) and name the file.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Vyk::FileIO {

// Returned by ReadAt when the file ends before the buffer is full.
inline constexpr int kEndOfFile = -1;

// Reads size bytes at offset into buffer: 0 when all were read, kEndOfFile when the file is
// shorter, else the errno of the failed read.
int ReadAt(int fd, void* buffer, std::size_t size, int64_t offset);
// Writes size bytes at offset: 0 when all were written, else the errno of the failed write.
int WriteAt(int fd, const void* buffer, std::size_t size, int64_t offset);

// The text of an error number as ReadAt and WriteAt return it ("No space left on device",
// "the file ends early" for kEndOfFile).
std::string Reason(int error);

}  // namespace Vyk::FileIO
