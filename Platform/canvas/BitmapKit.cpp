// Layouts, little-endian, from the BMP format's own definition:
//
// BITMAPFILEHEADER, 14 bytes          BITMAPINFOHEADER, 40 bytes
//  0 bfType      u16 "BM"              0 biSize          u32  40
//  2 bfSize      u32 file size          4 biWidth         i32
//  6 bfReserved1 u16 0                  8 biHeight        i32  positive: rows bottom-up
//  8 bfReserved2 u16 0                 12 biPlanes        u16  1
// 10 bfOffBits   u32 offset of bits    14 biBitCount      u16  1, 16, 24 or 32
//                                      16 biCompression   u32  0 (uncompressed RGB)
//                                      20 biSizeImage     u32  row length * height
//                                      24 biXPelsPerMeter i32  0
//                                      28 biYPelsPerMeter i32  0
//                                      32 biClrUsed       u32  0
//                                      36 biClrImportant  u32  0
// Colour table entries (1 bit only) are blue, green, red, 0.
#include "BitmapKit.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "RecordLayout.h"

namespace Vyk::Canvas {
namespace {

// Holds the values in memory; their places in the file come from the layout below. The compiler
// would normally put size at byte 4 for alignment, while the file has it at byte 2.
struct sFileHeader {
  uint16_t type = 0x4D42;
  uint32_t size = 0;
  uint32_t offBits = 0;
};
// The fields and the zero run take bytes 0-1, 2-5, 6-9 and 10-13, which fills all 14.
constexpr auto kFileHeader = Vyk::Record::Layout<sFileHeader>(
    14, Vyk::Record::Field(&sFileHeader::type, 0), Vyk::Record::Field(&sFileHeader::size, 2),
    Vyk::Record::Zeros<sFileHeader>(6, 4), Vyk::Record::Field(&sFileHeader::offBits, 10));
static_assert(kFileHeader.Covers());

struct sInfoHeader {
  uint32_t size = 40;
  int32_t width = 0, height = 0;
  uint16_t planes = 1, bitCount = 0;
  uint32_t compression = 0, sizeImage = 0;
};
// The zero run from byte 24 stands for the last four header fields, which is why the struct has no
// members for them.
constexpr auto kInfoHeader = Vyk::Record::Layout<sInfoHeader>(
    40, Vyk::Record::Field(&sInfoHeader::size, 0), Vyk::Record::Field(&sInfoHeader::width, 4),
    Vyk::Record::Field(&sInfoHeader::height, 8), Vyk::Record::Field(&sInfoHeader::planes, 12),
    Vyk::Record::Field(&sInfoHeader::bitCount, 14), Vyk::Record::Field(&sInfoHeader::compression, 16),
    Vyk::Record::Field(&sInfoHeader::sizeImage, 20), Vyk::Record::Zeros<sInfoHeader>(24, 16));
static_assert(kInfoHeader.Covers());

}  // namespace

HDIB BitmapToDIB(const CBitmap& bitmap) {
  if (bitmap.IsNull() || !bitmap.Bits()) return nullptr;
  const int w = bitmap.Width(), h = bitmap.Height(), bpp = bitmap.BitsPerPixel();
  const std::size_t stride = static_cast<std::size_t>(((w * bpp + 31) / 32) * 4);
  // Two colour entries of 4 bytes.
  const std::size_t table = bpp == 1 ? 8 : 0;
  HDIB dib = new (std::nothrow) sDib;
  if (!dib) return nullptr;
  try {
    // The zero fill matters later: row padding, the black entry and the fourth byte of the white
    // entry are not written again.
    dib->packed.assign(40 + table + stride * h, 0);
  } catch (const std::bad_alloc&) {
    delete dib;
    return nullptr;
  }
  sInfoHeader info;
  info.width = w, info.height = h, info.bitCount = static_cast<uint16_t>(bpp);
  info.sizeImage = static_cast<uint32_t>(stride * h);
  kInfoHeader.Write(dib->packed.data(), info);
  if (bpp == 1) {
    uint8_t* t = dib->packed.data() + 40;
    t[4] = t[5] = t[6] = 0xFF;  // entry 1 white, entry 0 black
  }
  // Copying the shorter of the two row lengths keeps memcpy inside both buffers.
  const std::size_t rowBytes = std::min<std::size_t>(stride, static_cast<std::size_t>(bitmap.Stride()));
  for (int y = 0; y < h; ++y) {
    const uint8_t* from = bitmap.Bits() + static_cast<std::ptrdiff_t>(y) * bitmap.Stride();
    // A positive height means bottom-up rows, so with h = 3 the rows 0, 1, 2 land in slots 2, 1,
    // 0.
    std::memcpy(dib->packed.data() + 40 + table + stride * static_cast<std::size_t>(h - 1 - y), from, rowBytes);
  }
  return dib;
}

void DestroyDIB(HDIB dib) { delete dib; }

std::vector<uint8_t> DibFileBytes(const sDib& dib) {
  std::vector<uint8_t> bytes(14 + dib.packed.size());
  sFileHeader header;
  header.size = static_cast<uint32_t>(bytes.size());
  // The packed bytes are all that an sDib holds, so the depth is read back from its header, low
  // byte first. Fewer than 16 bytes count as having no colour table.
  const uint16_t bitCount = dib.packed.size() >= 16 ? static_cast<uint16_t>(dib.packed[14] | (dib.packed[15] << 8)) : 0;
  // Gives 54, or 62 for a 1-bit bitmap with its colour table.
  header.offBits = 14 + 40 + (bitCount == 1 ? 8 : 0);
  kFileHeader.Write(bytes.data(), header);
  std::memcpy(bytes.data() + 14, dib.packed.data(), dib.packed.size());
  return bytes;
}

// The order is write, fsync, close, rename. The first fault is kept in fault and stops the steps
// after it, apart from close, which runs regardless so that the descriptor is released.
bool SaveDIB(HDIB dib, const std::string& fileName, std::string& error) {
  if (!dib || dib->packed.size() < 40) {
    error = "Cannot write \"" + fileName + "\": there is no bitmap to write.";
    return false;
  }
  const std::vector<uint8_t> bytes = DibFileBytes(*dib);
  const std::filesystem::path target(fileName);
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  // The same folder keeps both names on one file system, which rename needs. mkstemp replaces the
  // X's in this string, so afterwards temp holds the real name.
  std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temp.data());
  if (fd >= 0) ::fchmod(fd, 0644);  // an ordinary file, not mkstemp's private one
  if (fd < 0) {
    error = "Cannot write \"" + fileName + "\": " + std::strerror(errno) + ".";
    return false;
  }
  std::size_t done = 0;
  int fault = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      // A signal can interrupt the call before a byte is written, and then the same range is tried
      // again. A short write is no fault either: done moves on and the loop sends the rest.
      if (errno == EINTR) continue;
      fault = errno;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // Flushed before the rename, so that after a crash the target name does not stand for data that
  // never reached the disk.
  if (!fault && ::fsync(fd) != 0) fault = errno;
  if (::close(fd) != 0 && !fault) fault = errno;
  if (!fault && std::rename(temp.c_str(), fileName.c_str()) != 0) fault = errno;
  if (fault) {
    ::unlink(temp.c_str());
    // Uses the saved number, since unlink may have changed errno.
    error = "Cannot write \"" + fileName + "\": " + std::strerror(fault) + ".";
    return false;
  }
  return true;
}

}  // namespace Vyk::Canvas
