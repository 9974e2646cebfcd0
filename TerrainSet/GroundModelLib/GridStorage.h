/*
 * Keeps a grid image behind m_base and gives access to its cells through a matrix of block views.
 * Open, Attach and BuildInMemory obtain the image and settle its header, and AttachBlocks then
 * lays the views over the cells that follow. CellAt goes through these views. Flush saves a grid
 * marked as updated, and Release flushes an open grid before giving the image back. Compressed
 * files depend on virtual hooks that a derived class must supply.
 */
#pragma once
// The blocked 16-bit grid storage under the terrain grid model: a plain grid file (96-byte header,
// then the cells in blocks of 64 x 64, block column outermost, column-major inside a block) mapped
// whole, a grid held in a heap buffer (compressed files, scratch grids), or a caller's buffer.
//
// A grid file is held by one storage only: an open-file-description lock, taken before anything is
// truncated, makes a second open of the same file (this process included) fail "CreateFile error".

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <system_error>

#include "Matrix.h"
#include "RecordLayout.h"

// The block layout, the first 32 bytes of a grid file.
struct CMatrixHeader {
  uint32_t columns = 0;
  uint32_t rows = 0;
  uint32_t blockWidth = 0;
  uint32_t blockHeight = 0;
  // The remainder of columns by block width; 0 means that the last block is a full one. The same
  // holds for the height.
  uint32_t lastBlockWidth = 0;
  uint32_t lastBlockHeight = 0;
  uint32_t blocksAcross = 0;
  uint32_t blocksDown = 0;
};

// Placement and depth coding, the next 64 bytes.
struct ExtraGridInfo {
  double originE = 0;
  double originN = 0;
  double cellSizeX = 0;
  double cellSizeY = 0;
  double rotation = 0;
  double minDepth = 0;
  double maxDepth = 0;
  double depthInterval = 0;
};

namespace GridFile {
namespace R = Vyk::Record;
inline constexpr int kHeaderSize = 96;
inline constexpr uint32_t kBlock = 64;
// The byte offset of each field is spelled out, so the file format does not depend on the order or
// padding of the struct.
inline constexpr auto kMatrixHeaderLayout =
    R::Layout<CMatrixHeader>(32, R::Field(&CMatrixHeader::columns, 0), R::Field(&CMatrixHeader::rows, 4),
                             R::Field(&CMatrixHeader::blockWidth, 8), R::Field(&CMatrixHeader::blockHeight, 12),
                             R::Field(&CMatrixHeader::lastBlockWidth, 16),
                             R::Field(&CMatrixHeader::lastBlockHeight, 20),
                             R::Field(&CMatrixHeader::blocksAcross, 24), R::Field(&CMatrixHeader::blocksDown, 28));
static_assert(kMatrixHeaderLayout.Covers());
inline constexpr auto kExtraLayout =
    R::Layout<ExtraGridInfo>(64, R::Field(&ExtraGridInfo::originE, 0), R::Field(&ExtraGridInfo::originN, 8),
                             R::Field(&ExtraGridInfo::cellSizeX, 16), R::Field(&ExtraGridInfo::cellSizeY, 24),
                             R::Field(&ExtraGridInfo::rotation, 32), R::Field(&ExtraGridInfo::minDepth, 40),
                             R::Field(&ExtraGridInfo::maxDepth, 48), R::Field(&ExtraGridInfo::depthInterval, 56));
static_assert(kExtraLayout.Covers());

// The layout written for a new grid of columns x rows.
inline CMatrixHeader NewLayout(uint32_t columns, uint32_t rows) {
  // For 150 x 128 cells: last block width 22 and 3 blocks across, last block height 0 and 2 blocks
  // down.
  CMatrixHeader h;
  h.columns = columns;
  h.rows = rows;
  h.blockWidth = h.blockHeight = kBlock;
  h.lastBlockWidth = columns % kBlock;
  h.lastBlockHeight = rows % kBlock;
  h.blocksAcross = columns / kBlock + (h.lastBlockWidth ? 1 : 0);
  h.blocksDown = rows / kBlock + (h.lastBlockHeight ? 1 : 0);
  return h;
}
// Starting with 2ull makes the product 64 bits wide. 150 x 128 cells give 96 + 38400 = 38496
// bytes.
inline uint64_t ImageSize(const CMatrixHeader& h) { return kHeaderSize + 2ull * h.columns * h.rows; }

// Empty when the layout is one a writer could have made for its columns and rows, else what is wrong.
inline std::string CheckLayout(const CMatrixHeader& h) {
  // Tested first, because the checks below divide by these sizes.
  if (h.blockWidth == 0 || h.blockHeight == 0) return "block size 0";
  if (h.lastBlockWidth != h.columns % h.blockWidth || h.lastBlockHeight != h.rows % h.blockHeight)
    return "last block sizes do not match columns and rows";
  if (h.blocksAcross != h.columns / h.blockWidth + (h.lastBlockWidth ? 1 : 0) ||
      h.blocksDown != h.rows / h.blockHeight + (h.lastBlockHeight ? 1 : 0))
    return "block counts do not match columns and rows";
  return {};
}

inline std::string SystemReason(int code) { return std::generic_category().message(code); }
}  // namespace GridFile

// The image is held in one of three ways: mapped (m_mapLength is not 0), in an owned heap buffer
// (m_ownsBuffer), or borrowed from the caller (neither). Errors are thrown as pointers to
// CMatrixException, which the catcher must release with Delete().
template <class T, class Extra>
class CDMatrix {
 public:
  // Bits that can be combined. Without CREATE_NEW a named file must already exist.
  enum _CREATE_FLAGS { CREATE_NEW = 1, CREATE_IN_MEMORY = 2, CREATE_CLEAR = 4 };

  CDMatrix() = default;
  CDMatrix(const CDMatrix&) = delete;
  CDMatrix& operator=(const CDMatrix&) = delete;
  // The overrides of a derived class are gone by the time this runs, so Flush would reach the
  // SaveCompressed below, which saves nothing. A class that overrides it must call Close in its
  // own destructor.
  ~CDMatrix() { Release(); }

  virtual int64_t GetFileSize() { return m_fileSize; }
  virtual int64_t GetDataSize() { return m_dataSize; }
  virtual int CheckForFileCompression(const char*) { return 0; }
  virtual int64_t SaveCompressed(const char*, int) { return 0; }
  virtual unsigned char* ReadCompressed(const char*) { return nullptr; }
  virtual void* GetMemoryMap() { return m_base; }

  void Open(unsigned long columns, unsigned long rows, const char* file, int compressed, int flags);
  void Attach(unsigned char* buffer, int headerSize, int flags);
  void Init(const T& value) {
    for (uint32_t bx = 0; bx < m_blocks.First(); ++bx)
      for (uint32_t by = 0; by < m_blocks.Second(); ++by) m_blocks(bx, by).Init(value);
  }
  // Division finds the block and the remainder the cell inside it: with blocks of 64, (70, 10) is
  // cell (6, 10) of block (1, 0). A block size of 0 means that no grid is loaded, and it throws
  // instead of dividing by zero.
  const T& CellAt(uint32_t x, uint32_t y) const {
    if (!m_header.blockWidth || !m_header.blockHeight)
      throw new CMatrixException("CMatrix/operator() [1]", 574, "Bounds error", 3);
    const auto& b = m_blocks(x / m_header.blockWidth, y / m_header.blockHeight);
    return b(x % m_header.blockWidth, y % m_header.blockHeight);
  }
  T& CellAt(uint32_t x, uint32_t y) {
    if (!m_header.blockWidth || !m_header.blockHeight)
      throw new CMatrixException("CMatrix/operator() [1]", 574, "Bounds error", 3);
    // The outer matrix is read through its const operator and the cast is applied to the block
    // alone, so the non-const access happens just there.
    auto& b = static_cast<const CMatrix<CMatrix<T>>&>(m_blocks)(x / m_header.blockWidth, y / m_header.blockHeight);
    return const_cast<CMatrix<T>&>(b)(x % m_header.blockWidth, y % m_header.blockHeight);
  }
  int Flush();
  void Close() { Release(); }

  bool IsOpen() const { return m_open; }
  bool IsInMemory() const { return m_inMemory; }
  bool IsCompressed() const { return m_compressed; }
  bool IsUpdatedFlag() const { return m_updated; }
  const CMatrixHeader& Header() const { return m_header; }
  const std::string& FileName() const { return m_file; }

 protected:
  void WriteHeader() {
    if (!m_base) return;
    GridFile::kMatrixHeaderLayout.Write(m_base, m_header);
    GridFile::kExtraLayout.Write(m_base + 32, m_extra);
  }
  // Takes the name from m_file, which Release clears; callers that release first must put the name
  // back.
  [[noreturn]] void FileError(int line, const char* what, int code) {
    const std::string reason = std::string(what) + ": " + m_file + ": " + GridFile::SystemReason(code);
    throw new CMatrixException("CDMatrix", line, reason.c_str(), code);
  }
  void BuildInMemory(uint32_t c, uint32_t r, int flags);
  void AttachBlocks();
  void Release();

  CMatrixHeader m_header;
  std::string m_file;
  Extra m_extra;
  bool m_updated = false;
  CMatrix<CMatrix<T>> m_blocks;
  int64_t m_fileSize = 0;
  int64_t m_dataSize = 0;
  // Also set for compressed grids, so code that must tell them apart tests m_compressed first.
  bool m_inMemory = false;
  bool m_ownsBuffer = false;
  bool m_compressed = false;
  int m_level = -1;
  bool m_open = false;
  int m_fd = -1;
  size_t m_mapLength = 0;  // the mapping: m_base..m_base+m_mapLength when a file is mapped
  uint8_t* m_base = nullptr;
  T* m_cells = nullptr;
  std::string m_readError;  // why ReadCompressed gave no image
};

// Cuts the cells into blocks in file order. The pointer moves on by the true size of each block,
// so narrower edge blocks follow without padding. For 150 x 128 cells, block (1, 0) starts at cell
// 8192 and block (2, 0) at 16384, with 22 x 64 cells.
template <class T, class Extra>
void CDMatrix<T, Extra>::AttachBlocks() {
  const CMatrixHeader& h = m_header;
  m_blocks.Create(h.blocksAcross, h.blocksDown);
  T* p = m_cells;
  for (uint32_t bx = 0; bx < h.blocksAcross; ++bx) {
    const uint32_t w = (bx + 1 == h.blocksAcross && h.lastBlockWidth) ? h.lastBlockWidth : h.blockWidth;
    for (uint32_t by = 0; by < h.blocksDown; ++by) {
      const uint32_t ht = (by + 1 == h.blocksDown && h.lastBlockHeight) ? h.lastBlockHeight : h.blockHeight;
      m_blocks(bx, by).Create(w, ht, p);
      m_blocks(bx, by).Modified() = 0;
      p += uint64_t(w) * ht;
    }
  }
  m_blocks.Modified() = 0;
}

template <class T, class Extra>
void CDMatrix<T, Extra>::BuildInMemory(uint32_t c, uint32_t r, int flags) {
  m_header = GridFile::NewLayout(c, r);
  const uint64_t size = GridFile::ImageSize(m_header);
  // The parentheses zero the buffer, so the cells start at 0 even without CREATE_CLEAR. A failed
  // allocation gives null here and is reported as a CMatrixException.
  m_base = new (std::nothrow) uint8_t[size]();
  if (!m_base) throw new CMatrixException("CDMatrix", 1047, "new BYTE[size.i64 error]", ENOMEM);
  m_ownsBuffer = true;
  m_fileSize = 0;
  m_dataSize = int64_t(size);
  m_cells = reinterpret_cast<T*>(m_base + GridFile::kHeaderSize);
  WriteHeader();
  AttachBlocks();
  if (flags & CREATE_CLEAR) Init(T());
  m_inMemory = true;
  m_open = true;
}

// Opens or creates a grid in memory, as a compressed file or as a mapped file. On an open storage
// it returns without doing anything, so call Close first.
template <class T, class Extra>
void CDMatrix<T, Extra>::Open(unsigned long columns, unsigned long rows, const char* file, int compressed,
                              int flags) {
  if (m_open) return;
  const uint32_t c = columns ? uint32_t(columns) : 64, r = rows ? uint32_t(rows) : 64;
  if (!file || (flags & CREATE_IN_MEMORY)) {
    BuildInMemory(c, r, flags);
    return;
  }
  m_file = file;
  const bool createNew = flags & CREATE_NEW;
  // A new compressed grid lives in the heap, and its file is written by Flush. It is marked
  // updated at once so that it is saved even if no cell is changed.
  if (createNew && compressed) {
    BuildInMemory(uint32_t(columns), uint32_t(rows), flags);
    m_compressed = true;
    m_updated = true;
    return;
  }
  if (createNew) m_updated = true;
  if (!createNew) m_compressed = CheckForFileCompression(file) != 0;

  // Never truncate before the lock is held: a second storage on the same file must not empty it.
  const int fd = ::open(file, O_RDWR | O_CLOEXEC | (createNew ? O_CREAT : 0), 0666);
  if (fd < 0) FileError(843, "CreateFile error", errno);
  m_fd = fd;
  // The zeroed fields matter: a length of 0 locks the whole file, and the process id must be 0 for
  // this kind of lock.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    // Saved first, because the system calls in Release can change errno.
    const int e = errno;
    Release();
    m_file = file;
    FileError(843, "CreateFile error", e == EAGAIN || e == EACCES ? EBUSY : e);
  }
  // The error code arrives as an argument, so errno has been read before Release runs.
  auto fail = [&](int line, const char* what, int code) {
    const std::string name = m_file;
    Release();
    m_file = name;
    FileError(line, what, code);
  };
  auto corrupt = [&](const std::string& what) {
    // The text is built before Release, which clears m_file.
    const std::string reason = "Invalid grid file: " + m_file + ": " + what;
    Release();
    throw new CMatrixException("CDMatrix", 843, reason.c_str(), EINVAL);
  };

  uint64_t size = 0;
  if (createNew) {
    if (uint64_t(columns) > UINT32_MAX || uint64_t(rows) > UINT32_MAX) corrupt("size out of range");
    m_header = GridFile::NewLayout(uint32_t(columns), uint32_t(rows));
    size = GridFile::ImageSize(m_header);
    // Cutting to 0 drops the old contents, and the file then grows with zeros, so a new grid
    // starts with all cells 0.
    if (::ftruncate(fd, 0) != 0 || ::ftruncate(fd, off_t(size)) != 0) fail(843, "CreateFile error", errno);
  } else {
    struct stat st {};
    if (::fstat(fd, &st) != 0) fail(843, "CreateFile error", errno);
    size = uint64_t(st.st_size);
  }
  m_fileSize = m_dataSize = int64_t(size);

  if (m_compressed) {
    ::close(m_fd);
    m_fd = -1;
    m_readError.clear();
    unsigned char* image = ReadCompressed(file);
    if (!image) {
      const std::string reason = "Decompress error: " + m_file + ": " +
                                 (m_readError.empty() ? GridFile::SystemReason(EIO) : m_readError);
      Release();
      throw new CMatrixException("CDMatrix", 926, reason.c_str(), EIO);
    }
    // The storage takes over the image and frees it with delete[], so ReadCompressed must allocate
    // it with new[].
    m_base = image;
    m_ownsBuffer = true;
    m_inMemory = true;
  } else {
    if (size < uint64_t(GridFile::kHeaderSize)) corrupt("shorter than the 96-byte header");
    // The mapping is shared: writing a cell changes the file's contents directly, without waiting
    // for Flush.
    void* view = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED) fail(952, "MapViewOfFile error", errno);
    m_base = static_cast<uint8_t*>(view);
    m_mapLength = size;
  }
  m_cells = reinterpret_cast<T*>(m_base + GridFile::kHeaderSize);
  if (createNew) {
    WriteHeader();
  } else {
    GridFile::kMatrixHeaderLayout.Read(m_base, m_header);
    GridFile::kExtraLayout.Read(m_base + 32, m_extra);
    // Must come before AttachBlocks, which computes its pointers from these numbers.
    const std::string bad = GridFile::CheckLayout(m_header);
    if (!bad.empty()) corrupt(bad);
    // A compressed image has been checked against its own header by the reader.
    if (!m_compressed && GridFile::ImageSize(m_header) > size)
      corrupt("shorter than 96 + 2 x columns x rows bytes");
  }
  AttachBlocks();
  if (flags & CREATE_CLEAR) Init(T());
  // Set last, so that Release after a failed open does not flush a half-built grid.
  m_open = true;
}

// Uses a grid image supplied by the caller, or with CREATE_CLEAR makes an empty grid of the same
// layout in an owned buffer. A null buffer, another header size or a bad layout returns silently,
// so check IsOpen() afterwards.
template <class T, class Extra>
void CDMatrix<T, Extra>::Attach(unsigned char* buffer, int headerSize, int flags) {
  if (m_open || !buffer || headerSize != GridFile::kHeaderSize) return;
  GridFile::kMatrixHeaderLayout.Read(buffer, m_header);
  GridFile::kExtraLayout.Read(buffer + 32, m_extra);
  if (!GridFile::CheckLayout(m_header).empty()) {
    m_header = {};
    return;
  }
  const uint64_t size = GridFile::ImageSize(m_header);
  if (flags & CREATE_CLEAR) {
    m_base = new (std::nothrow) uint8_t[size]();
    if (!m_base) throw new CMatrixException("CDMatrix", 1047, "new BYTE[size.i64 error]", ENOMEM);
    std::memcpy(m_base, buffer, GridFile::kHeaderSize);
    m_ownsBuffer = true;
  } else {
    // The buffer stays the caller's. It must hold the full image size and outlive this storage,
    // and Release does not free it.
    m_base = buffer;
  }
  m_cells = reinterpret_cast<T*>(m_base + GridFile::kHeaderSize);
  m_dataSize = int64_t(size);
  m_fileSize = 0;
  m_inMemory = true;
  // With neither flag no block views are made, and CellAt cannot be used; the image is reached
  // through GetMemoryMap.
  if (flags & (CREATE_IN_MEMORY | CREATE_CLEAR)) AttachBlocks();
  m_open = true;
}

// Returns 1 after a save and 0 both when there was nothing to save and when saving failed;
// IsUpdatedFlag() is still true in the second case.
template <class T, class Extra>
int CDMatrix<T, Extra>::Flush() {
  if (!m_updated) return 0;
  if (!m_base) return 0;
  int result = 0;
  if (m_compressed) {
    const int64_t size = SaveCompressed(m_file.c_str(), m_level);
    if (size) m_fileSize = size;
    result = size ? 1 : 0;
  } else if (!m_inMemory) {
    WriteHeader();
    // MS_SYNC waits until the pages are written, and the null times set the file's time stamps to
    // now.
    result = ::msync(m_base, m_mapLength, MS_SYNC) == 0 && ::futimens(m_fd, nullptr) == 0 ? 1 : 0;
  } else {
    result = 1;
  }
  // A failed save keeps the grid marked updated, so that it is not taken for saved.
  if (result) m_updated = false;
  return result;
}

// Gives everything back and resets the members so that Open can be used again. A failed save is
// swallowed here because destructors come this way; call Flush first to learn the result.
template <class T, class Extra>
void CDMatrix<T, Extra>::Release() {
  if (m_open) {
    try {
      Flush();
    } catch (CMatrixException* e) {
      e->Delete();
    }
  }
  // The block views point into the image, so they go before the memory does.
  m_blocks.Destroy();
  if (m_mapLength && m_base) ::munmap(m_base, m_mapLength);
  else if (m_ownsBuffer) delete[] m_base;
  // Closing the descriptor also gives up the file lock, so it comes after the flush and the
  // unmapping.
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_base = nullptr;
  m_cells = nullptr;
  m_mapLength = 0;
  m_header = {};
  m_file.clear();
  m_level = -1;
  m_fileSize = m_dataSize = 0;
  m_inMemory = m_ownsBuffer = m_compressed = m_open = m_updated = false;
}
