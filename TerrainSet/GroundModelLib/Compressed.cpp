// Compressed grid files: the 4,000-byte header, then the plain grid file image deflated by zlib.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "DTM.h"
#include "ReplaceFile.h"

namespace {

// Loops because one read may return fewer bytes than asked for. A signal that interrupts it
// (EINTR) is retried, while end of file before n bytes counts as failure; n of 0 succeeds without
// reading.
bool ReadAll(int fd, uint8_t* p, size_t n) {
  while (n) {
    const ssize_t got = ::read(fd, p, n);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    n -= size_t(got);
  }
  return true;
}

bool WriteAll(std::FILE* f, const uint8_t* p, size_t n) { return std::fwrite(p, 1, n, f) == n; }

// zlib cannot inflate more than about 1,032 bytes from one byte of stream.
constexpr uint64_t kMaxRatio = 1032;

}  // namespace

// Copies the 16 characters without the terminating NUL, which the signature field has no room for.
CCompressedHeader::CCompressedHeader() { std::memcpy(signature.data(), kSignature, 16); }

bool CCompressedHeader::HasSignature() const { return std::memcmp(signature.data(), kSignature, 16) == 0; }

// The caller owns the returned descriptor and must close it. Every failure path closes it here and
// leaves the geodesy members untouched.
int CDTM::ReadCompressedHeader(const char* file, CCompressedHeader* header) {
  if (!file || !*file || !header) return -1;
  const int fd = ::open(file, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  std::vector<uint8_t> bytes(CCompressedHeader::kSize);
  if (!ReadAll(fd, bytes.data(), 32)) {
    ::close(fd);
    return -1;
  }
  // The remaining bytes of the vector are still zero, so the fields from offset 32 on,
  // compressionKind among them, hold no file data until the second Read.
  CompressedFile::kLayout.Read(bytes.data(), *header);  // the first 32 bytes decide
  if (!header->HasSignature() || header->version == 0 || !ReadAll(fd, bytes.data() + 32, bytes.size() - 32)) {
    ::close(fd);
    return -1;
  }
  CompressedFile::kLayout.Read(bytes.data(), *header);
  // A version 1 header leaves the model's placement and geodesy as they were.
  if (header->version > 1) {
    m_placementMode = header->placementMode;
    m_internalProjection = header->projection;
    m_internalDatum = header->datum;
    m_internalUnit = header->unitFactor;
    m_internalDatumRecord.ReadBlock(header->datum.data());
    m_internalProjectionRecord.ReadBlock(header->projection.data());
  }
  return fd;
}

// This is more than a query: for a header above version 1, ReadCompressedHeader also replaces this
// model's placement and geodesy.
int CDTM::CheckForFileCompression(const char* file) {
  CCompressedHeader header;
  const int fd = ReadCompressedHeader(file, &header);
  if (fd < 0) return 0;
  ::close(fd);
  return header.compressionKind == 0 ? 1 : 0;
}

// Returns the inflated image as a new[] array that the caller owns, or null with the reason in
// m_readError.
unsigned char* CDTM::ReadCompressed(const char* file) {
  CCompressedHeader header;
  const int fd = ReadCompressedHeader(file, &header);
  auto fail = [&](const char* why) -> unsigned char* {
    m_readError = why;
    if (fd >= 0) ::close(fd);
    return nullptr;
  };
  if (fd < 0) return fail("not a compressed grid file");
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail("cannot read the file");
  const uint64_t length = uint64_t(st.st_size);
  if (length >= (uint64_t(1) << 32)) return fail("file of 4 GiB or more");
  if (header.headerSize < 32 || header.headerSize > CCompressedHeader::kSize) return fail("header size out of range");
  if (header.compressionKind != 0) return fail("unknown compression kind");
  const uint64_t streamLength = length - uint64_t(header.headerSize);
  const uint64_t available = length - CCompressedHeader::kSize;
  // Only a headerSize of 4,000 passes. With 3,900 in a 5,000-byte file, streamLength is 1,100 but
  // only 1,000 bytes follow the header.
  if (streamLength > available) return fail("stream shorter than its header says");
  const int64_t size = header.uncompressedSize;
  // Bounds the claimed size before it is allocated: a 10-byte stream may claim at most 1032 * 10 +
  // 64 = 10,384 bytes.
  if (size < GridFile::kHeaderSize || uint64_t(size) > kMaxRatio * streamLength + 64 || uint64_t(size) >= (uint64_t(1) << 32))
    return fail("uncompressed size does not fit the stream");
  std::unique_ptr<uint8_t[]> in(new (std::nothrow) uint8_t[streamLength + 100]);
  if (!in || !ReadAll(fd, in.get(), streamLength)) return fail("stream cannot be read");
  std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[uint64_t(size)]);
  if (!out) return fail("out of memory");
  uLongf produced = uLongf(size);
  if (::uncompress(out.get(), &produced, in.get(), uLong(streamLength)) != Z_OK)
    return fail("File corrupt ! Error uncompressing.");
  // uncompress sets produced to the bytes actually written, so a stream that ends early is caught
  // here.
  if (int64_t(produced) != size) return fail("stream inflates short of its size");
  CMatrixHeader image;
  GridFile::kMatrixHeaderLayout.Read(out.get(), image);
  // The grid header inside the image must describe exactly the number of bytes inflated, or later
  // cell access would not match the buffer.
  if (!GridFile::CheckLayout(image).empty() || int64_t(GridFile::ImageSize(image)) != size)
    return fail("image unlike its own header");
  m_dataSize = size;
  m_fileSize = int64_t(length);
  ::close(fd);
  return out.release();
}

// Returns the size of the written file, or 0 on any failure. A level of -2 selects the one from
// SetCompressionLevel.
int64_t CDTM::SaveCompressed(const char* file, int level) {
  if (!m_base) return 0;
  // Must precede compress2, since the grid header is part of the image deflated from m_base.
  WriteHeader();
  const uint64_t s = GridFile::ImageSize(Header());
  if (s >= (uint64_t(1) << 32)) return 0;
  const uint64_t full = uint64_t(double(s) * 1.02 + 30.0);
  uint64_t capacity = full;
  // Large grids first try a smaller buffer: an image of 100,000,000 bytes has full = 102,000,030
  // and starts with 20,400,006. The floor is 10,485,760.
  if (capacity > 10485760u) capacity = std::max<uint64_t>(capacity / 5, 10485760u);
  const int used = level == -2 ? m_level : level;
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[capacity]);
  if (!buffer) return 0;
  uLongf length = uLongf(capacity);
  int rc = ::compress2(buffer.get(), &length, m_base, uLong(s), used);
  // The first guess was too small, so compression starts over with the full size. length must be
  // set again because compress2 uses it for both capacity and result.
  if (rc == Z_BUF_ERROR) {
    buffer.reset(new (std::nothrow) uint8_t[full]);
    if (!buffer) return 0;
    length = uLongf(full);
    rc = ::compress2(buffer.get(), &length, m_base, uLong(s), used);
  }
  if (rc != Z_OK || !file || !*file) return 0;

  CCompressedHeader header;
  header.uncompressedSize = int64_t(s);
  // Any version above 1 makes ReadCompressedHeader take the placement and geodesy fields stored
  // below.
  header.version = 2;
  header.compressionKind = 0;
  header.compressorVersion = CCompressedHeader::kCompressorVersion;
  header.level = used;
  header.placementMode = m_placementMode;
  header.projection = m_internalProjection;
  header.datum = m_internalDatum;
  header.unitFactor = m_internalUnit;
  std::vector<uint8_t> bytes(CCompressedHeader::kSize);
  CompressedFile::kLayout.Write(bytes.data(), header);

  // The old file stays as it was until the new one is complete.
  Vyk::File::CReplaceFile replace(file);
  if (!replace.Ok()) return 0;
  std::FILE* f = std::fopen(replace.TempPath().c_str(), "wb");
  if (!f) return 0;
  const bool written = WriteAll(f, bytes.data(), bytes.size()) && WriteAll(f, buffer.get(), length);
  // fclose comes first so the file is closed even after a failed write, and its result counts
  // because buffered bytes may only reach the disk there. Commit runs only when both succeeded.
  if (std::fclose(f) != 0 || !written || !replace.Commit()) return 0;
  m_fileSize = int64_t(CCompressedHeader::kSize + length);
  return m_fileSize;
}
