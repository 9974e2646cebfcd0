#include "ZLDFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <unordered_set>

#include "FileException.h"

namespace VYK::ZLD2 {

namespace {

// Whole-file exclusive lock bound to the open file description, so that it neither leaks to
// nor is released by other descriptors of the same file in this process.
bool LockExclusive(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
  // A file system without lock support cannot exclude other writers; accept it as the
  // platform allows. A lock held by someone else refuses the open.
  return errno != EAGAIN && errno != EACCES;
}

bool PReadAll(int fd, void* buffer, std::size_t size, int64_t offset) {
  auto* p = static_cast<uint8_t*>(buffer);
  while (size > 0) {
    ssize_t n = ::pread(fd, p, size, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

bool PWriteAll(int fd, const void* buffer, std::size_t size, int64_t offset) {
  const auto* p = static_cast<const uint8_t*>(buffer);
  while (size > 0) {
    ssize_t n = ::pwrite(fd, p, size, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

}  // namespace

CZLDFile::~CZLDFile() { Close(); }

void CZLDFile::Reset() {
  m_fd = -1;
  m_header = SFileHeader{};
  m_readOnly = false;
  m_verified = false;
  m_damaged = false;
  m_path.clear();
  m_length = 0;
}

void CZLDFile::Corrupt(const std::string& detail) const {
  m_damaged = true;
  throw Vyk::File::FormatError(m_path, detail);
}

bool CZLDFile::OpenFile(const std::string& path, bool readOnly, int32_t* magic, bool* opened) {
  if (magic) *magic = 0;
  if (opened) *opened = false;
  CloseWithoutWriting();
  int fd = ::open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (!readOnly && !LockExclusive(fd))) {
    ::close(fd);
    return false;
  }
  if (opened) *opened = true;
  m_fd = fd;
  m_path = path;
  m_readOnly = readOnly;
  m_length = st.st_size;
  bool ok = false;
  try {
    ok = ReadFileHeader(magic);
  } catch (...) {
    CloseWithoutWriting();
    throw;
  }
  if (!ok) {
    CloseWithoutWriting();
    return false;
  }
  m_verified = true;
  return true;
}

bool CZLDFile::Open(const std::string& path, bool readOnly) { return OpenFile(path, readOnly, nullptr, nullptr); }

// isModel starts true and only a file that was opened and read can prove it false: a file that
// cannot be opened (missing, refused, held by another writer) is "not known to be something
// else", so a caller can tell "cannot open" from "not a terrain model".
bool CZLDFile::OpenAndProbe(const std::string& path, bool readOnly, bool& isModel, int32_t& magic) {
  isModel = true;
  magic = 0;
  bool opened = false;
  const bool ok = OpenFile(path, readOnly, &magic, &opened);
  if (opened) isModel = IsKnownMagic(magic);
  return ok;
}

bool CZLDFile::Create(const std::string& path) {
  CloseWithoutWriting();
  // Open without truncating, take the lock, and only then truncate: a file that another writer
  // holds is refused and left as it is.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  if (!LockExclusive(fd) || ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return false;
  }
  m_fd = fd;
  m_path = path;
  m_readOnly = false;
  m_verified = true;
  m_length = 0;
  m_header = SFileHeader{};
  m_header.magic = kMagic;
  bool ok = false;
  try {
    ok = WriteFileHeader();
  } catch (...) {
    ok = false;
  }
  if (!ok) {
    CloseWithoutWriting();
    return false;
  }
  return true;
}

bool CZLDFile::ReadFileHeader(int32_t* magic) {
  if (m_fd < 0) return false;
  uint8_t bytes[kFileHeaderSize] = {};
  if (m_length < 4 || !PReadAll(m_fd, bytes, 4, 0)) return false;
  int32_t first = Vyk::LE::Get<int32_t>(bytes);
  if (magic) *magic = first;
  if (!IsKnownMagic(first)) return false;
  if (m_length < kFileHeaderSize || !PReadAll(m_fd, bytes, kFileHeaderSize, 0))
    Corrupt("the file is shorter than its " + std::to_string(kFileHeaderSize) + "-byte header");
  SFileHeader header;
  header.Read(bytes);
  std::swap(m_header, header);
  try {
    ValidateHeader();
  } catch (...) {
    m_header = header;
    throw;
  }
  return true;
}

void CZLDFile::ValidateHeader() const {
  const SFileHeader& h = m_header;
  if (h.typeCount < 0 || h.typeCount > kMaxBlockTypes)
    Corrupt("block-type count " + std::to_string(h.typeCount) + " is outside 0 to 50");
  std::unordered_set<int32_t> types;
  for (int i = 0; i < h.typeCount; ++i) {
    const SBlockTypeEntry& e = h.entries[i];
    const std::string what = "block type " + std::to_string(e.type) + ": ";
    if (!types.insert(e.type).second) Corrupt(what + "listed twice");
    if (e.blockCount < 0) Corrupt(what + "negative block count");
    if (e.blockCount == 0) {
      if (e.first != 0 || e.last != 0) Corrupt(what + "links without blocks");
      continue;
    }
    // Every block takes at least its header beyond the file header.
    if (static_cast<int64_t>(e.blockCount) > (m_length - kFileHeaderSize) / kBlockHeaderSize)
      Corrupt(what + std::to_string(e.blockCount) + " blocks cannot fit in the file");
    for (int64_t link : {e.first, e.last})
      if (link < kFileHeaderSize || !InFile(link, kBlockHeaderSize))
        Corrupt(what + "block link " + std::to_string(link) + " lies outside the file");
  }
}

bool CZLDFile::WriteFileHeader() {
  if (!IsWritable()) return false;
  uint8_t bytes[kFileHeaderSize];
  m_header.Write(bytes);
  if (!PWriteAll(m_fd, bytes, sizeof bytes, 0)) throw Vyk::File::Exception(m_path, "cannot write the file header");
  if (m_length < kFileHeaderSize) m_length = kFileHeaderSize;
  return true;
}

void CZLDFile::Close() {
  if (m_fd >= 0) {
    try {
      WriteFileHeader();
    } catch (...) {
      // Closing must not throw; the header write error leaves the file as it was.
    }
  }
  CloseWithoutWriting();
}

void CZLDFile::CloseWithoutWriting() {
  if (m_fd >= 0) ::close(m_fd);
  Reset();
}

int CZLDFile::FindBlockType(int32_t type) const {
  for (int i = 0; i < m_header.typeCount && i < kMaxBlockTypes; ++i)
    if (m_header.entries[i].type == type) return i;
  return -1;
}

int CZLDFile::FindOrAddBlockType(int32_t type, int32_t version) {
  int i = FindBlockType(type);
  if (i >= 0) return i;
  if (m_header.typeCount >= kMaxBlockTypes || m_header.typeCount < 0) return -1;
  i = m_header.typeCount++;
  m_header.entries[i] = SBlockTypeEntry{0, type, version, 0, 0};
  return i;
}

int CZLDFile::GetBlockCount(int32_t type) const {
  const SBlockTypeEntry* e = GetEntry(type);
  return e ? e->blockCount : 0;
}

const SBlockTypeEntry* CZLDFile::GetEntry(int32_t type) const {
  int i = FindBlockType(type);
  return i < 0 ? nullptr : &m_header.entries[i];
}

SBlockTypeEntry* CZLDFile::GetEntry(int32_t type) {
  int i = FindBlockType(type);
  return i < 0 ? nullptr : &m_header.entries[i];
}

int64_t CZLDFile::AppendBlock(int32_t type, int32_t version, int32_t payloadSize) {
  if (!IsWritable() || payloadSize < 0) return 0;
  int i = FindOrAddBlockType(type, version);
  if (i < 0) return 0;
  SBlockTypeEntry& e = m_header.entries[i];
  if (e.blockCount == INT32_MAX) return 0;
  SBlockHeader bh;
  bh.next = 0;
  bh.previous = e.blockCount > 0 ? e.last : 0;
  bh.type = type;
  bh.version = version;
  bh.payloadSize = payloadSize;

  struct stat st {};
  if (::fstat(m_fd, &st) != 0) return 0;
  const int64_t at = std::max<int64_t>(st.st_size, kFileHeaderSize);
  uint8_t bytes[kBlockHeaderSize];
  bh.Write(bytes);
  if (!PWriteAll(m_fd, bytes, sizeof bytes, at) ||
      ::ftruncate(m_fd, static_cast<off_t>(at + kBlockHeaderSize + payloadSize)) != 0) {
    // Give the file its old length back; the chain is untouched.
    if (::ftruncate(m_fd, st.st_size) != 0) {
    }
    return 0;
  }
  if (bh.previous != 0) {
    uint8_t link[8];
    Vyk::LE::Put<int64_t>(link, at);
    if (!PWriteAll(m_fd, link, sizeof link, bh.previous)) {
      if (::ftruncate(m_fd, st.st_size) != 0) {
      }
      return 0;
    }
  }
  m_length = at + kBlockHeaderSize + payloadSize;
  e.last = at;
  if (e.blockCount == 0) e.first = at;
  ++e.blockCount;
  return at + kBlockHeaderSize;
}

std::vector<int64_t> CZLDFile::CollectBlocks(int32_t type, int32_t payloadSize) const {
  std::vector<int64_t> payloads;
  const SBlockTypeEntry* e = GetEntry(type);
  if (!e || e->blockCount == 0) return payloads;
  const std::string what = "block type " + std::to_string(type) + ": ";
  payloads.reserve(static_cast<std::size_t>(e->blockCount));
  int64_t at = e->first;
  int64_t previous = 0;
  for (int n = 0; n < e->blockCount; ++n) {
    if (at < kFileHeaderSize || !InFile(at, kBlockHeaderSize))
      Corrupt(what + "block " + std::to_string(n) + " at " + std::to_string(at) + " lies outside the file");
    uint8_t bytes[kBlockHeaderSize];
    if (!ReadAt(at, bytes, sizeof bytes)) Corrupt(what + "cannot read block header at " + std::to_string(at));
    SBlockHeader bh;
    bh.Read(bytes);
    if (bh.type != type) Corrupt(what + "block at " + std::to_string(at) + " has type " + std::to_string(bh.type));
    if (bh.previous != previous) Corrupt(what + "broken back link at " + std::to_string(at));
    if (bh.payloadSize != payloadSize)
      Corrupt(what + "block at " + std::to_string(at) + " has payload size " + std::to_string(bh.payloadSize) +
              ", expected " + std::to_string(payloadSize));
    if (!InFile(at + kBlockHeaderSize, payloadSize))
      Corrupt(what + "block at " + std::to_string(at) + " runs past the end of the file");
    payloads.push_back(at + kBlockHeaderSize);
    previous = at;
    if (n + 1 < e->blockCount) {
      if (bh.next == 0) Corrupt(what + "chain ends after " + std::to_string(n + 1) + " of " + std::to_string(e->blockCount) + " blocks");
      at = bh.next;
    }
  }
  if (previous != e->last) Corrupt(what + "the chain does not end at the last block");
  return payloads;
}

bool CZLDFile::ReadAt(int64_t offset, void* buffer, std::size_t size) const {
  if (m_fd < 0 || offset < 0) return false;
  return PReadAll(m_fd, buffer, size, offset);
}

bool CZLDFile::WriteAt(int64_t offset, const void* buffer, std::size_t size) {
  if (!IsWritable() || offset < 0) return false;
  return PWriteAll(m_fd, buffer, size, offset);
}

int64_t CZLDBlockCursor::First() {
  m_current = 0;
  m_steps = 0;
  const SBlockTypeEntry* e = m_file.GetEntry(m_type);
  if (!e || e->blockCount <= 0 || e->first == 0) return 0;
  m_current = e->first;
  return m_current + kBlockHeaderSize;
}

int64_t CZLDBlockCursor::Last() {
  m_current = 0;
  const SBlockTypeEntry* e = m_file.GetEntry(m_type);
  if (!e || e->blockCount <= 0 || e->last == 0) return 0;
  m_current = e->last;
  m_steps = e->blockCount - 1;
  return m_current + kBlockHeaderSize;
}

int64_t CZLDBlockCursor::Next() {
  const SBlockTypeEntry* e = m_file.GetEntry(m_type);
  uint8_t bytes[kBlockHeaderSize];
  if (m_current == 0 || !e || ++m_steps >= e->blockCount || !m_file.IsOpen() ||
      !m_file.InFile(m_current, kBlockHeaderSize) || !m_file.ReadAt(m_current, bytes, sizeof bytes)) {
    m_current = 0;
    return 0;
  }
  SBlockHeader bh;
  bh.Read(bytes);
  if (bh.next < kFileHeaderSize || !m_file.InFile(bh.next, kBlockHeaderSize)) {
    m_current = 0;
    return 0;
  }
  m_current = bh.next;
  return m_current + kBlockHeaderSize;
}

}  // namespace VYK::ZLD2
