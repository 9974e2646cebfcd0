/*
 * Keeps typed blocks in one file as doubly linked chains, with a table in the file header holding
 * the count, first and last block of a type. After OpenFile or Create succeeds, AppendBlock
 * extends a chain, and CollectBlocks or CZLDBlockCursor turn it into payload offsets for ReadAt
 * and WriteAt. The table changes in memory and reaches the file through WriteFileHeader, so a
 * later open sees appended blocks once that has run. A model created over an existing file lives
 * in a temporary file until Commit renames it into place. Structural damage throws through
 * Corrupt; other failures return false or 0.
 */
#include "ZLDFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cerrno>
#include <filesystem>
#include <unordered_set>

#include "FileException.h"
#include "FileIO.h"

namespace VYK::ZLD2 {

namespace {

// Whole-file exclusive lock bound to the open file description, so that it neither leaks to
// nor is released by other descriptors of the same file in this process.
bool LockExclusive(int fd) {
  // Zero-initialising matters beyond tidiness: the open-file-description lock commands require
  // l_pid to be 0.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  // Length 0 means up to the end of the file however far it grows, so blocks appended later are
  // covered too.
  lock.l_len = 0;
  if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
  // A file system without lock support cannot exclude other writers; accept it as the
  // platform allows. A lock held by someone else refuses the open.
  return errno != EAGAIN && errno != EACCES;
}

bool PReadAll(int fd, void* buffer, std::size_t size, int64_t offset) {
  return Vyk::FileIO::ReadAt(fd, buffer, size, offset) == 0;
}

// A temporary name in the folder of path, made from the file's own name, so the rename that
// replaces the file stays inside one file system.
std::string TemporaryPattern(const std::string& path) {
  // For "/data/a.mod" this gives "/data/.a.mod.new-XXXXXX"; mkostemp needs the six X at the very
  // end and replaces them.
  const std::filesystem::path p(path);
  return (p.parent_path() / ("." + p.filename().string() + ".new-XXXXXX")).string();
}

}  // namespace

// Drops header changes that were not written and removes a temporary file that was not committed;
// saving needs an explicit Close.
CZLDFile::~CZLDFile() { CloseWithoutWriting(); }

// Closes nothing itself, so the descriptors must be closed beforehand or they leak. m_error and
// m_openFailure are left alone, which lets a caller still ask why an open failed after the object
// is closed.
void CZLDFile::Reset() {
  m_fd = -1;
  m_targetFd = -1;
  m_workPath.clear();
  m_replacedPath.clear();
  m_header = SFileHeader{};
  m_readOnly = false;
  m_verified = false;
  m_damaged = false;
  m_path.clear();
  m_length = 0;
}

void CZLDFile::SetError(const std::string& what) const {
  // The first failure is kept, since later ones are often its consequences. OpenFile and Create
  // clear the text before they start.
  if (m_error.empty()) m_error = m_path + ": " + what;
}

void CZLDFile::SetSystemError(const std::string& what, int error) const {
  SetError(what + ": " + Vyk::FileIO::Reason(error));
}

// Does not return, so checks that call it need no else branch. The damage mark and the message are
// set before the throw and outlast the exception if the caller catches it.
void CZLDFile::Corrupt(const std::string& detail) const {
  m_damaged = true;
  SetError("damaged terrain model: " + detail);
  throw Vyk::File::FormatError(m_path, detail);
}

// Replaces an earlier message, unlike SetError, and takes the path as an argument because m_path
// is empty while the object is closed. An error of 0 means there is no system reason to append.
bool CZLDFile::FailOpen(const std::string& path, EZLDOpenFailure failure, const std::string& what, int error) {
  m_openFailure = failure;
  m_error = path + ": " + what;
  if (error != 0) m_error += " (" + Vyk::FileIO::Reason(error) + ")";
  return false;
}

namespace {

EZLDOpenFailure FailureOf(int error) {
  switch (error) {
    // ENOTDIR counts as missing because a path that runs through a plain file cannot name an
    // existing one.
    case ENOENT:
    case ENOTDIR: return EZLDOpenFailure::Missing;
    case EACCES:
    case EPERM:
    case EROFS: return EZLDOpenFailure::PermissionDenied;
    default: return EZLDOpenFailure::Other;
  }
}

const char* DescribeOpenFailure(EZLDOpenFailure f) {
  switch (f) {
    case EZLDOpenFailure::Missing: return "the file does not exist";
    case EZLDOpenFailure::PermissionDenied: return "permission denied";
    default: return "cannot open the file";
  }
}

// Opens without blocking (a FIFO would otherwise wait for a writer) and keeps the descriptor
// only for a regular file. Returns the descriptor or -1 with errno set; a file of another kind
// gives -1 with *notRegular set.
int OpenRegular(const std::string& path, int flags, bool* notRegular, struct stat* st) {
  *notRegular = false;
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  if (::fstat(fd, st) != 0) {
    // close may overwrite errno, and the caller builds its message from it.
    const int e = errno;
    ::close(fd);
    errno = e;
    return -1;
  }
  // errno says nothing useful in this case, so callers test notRegular before they look at the
  // descriptor.
  if (!S_ISREG(st->st_mode)) {
    ::close(fd);
    *notRegular = true;
    return -1;
  }
  // Back to ordinary blocking reads and writes (they never block on a regular file anyway).
  const int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  return fd;
}

}  // namespace

// Returns false for a file that cannot be opened, is locked or has an unknown magic, and throws
// for a known magic with a damaged header. In both cases the object ends closed with m_openFailure
// set. A previously open file is closed first without writing its header.
bool CZLDFile::OpenFile(const std::string& path, bool readOnly, int32_t* magic, bool* opened) {
  if (magic) *magic = 0;
  if (opened) *opened = false;
  CloseWithoutWriting();
  m_error.clear();
  m_openFailure = EZLDOpenFailure::None;
  bool notRegular = false;
  struct stat st {};
  int fd = OpenRegular(path, readOnly ? O_RDONLY : O_RDWR, &notRegular, &st);
  if (notRegular) return FailOpen(path, EZLDOpenFailure::NotARegularFile, "not a regular file", 0);
  if (fd < 0) {
    const int e = errno;
    return FailOpen(path, FailureOf(e), DescribeOpenFailure(FailureOf(e)), e);
  }
  // Readers take no lock, so a model can be opened read-only while a writer holds it.
  if (!readOnly && !LockExclusive(fd)) {
    ::close(fd);
    return FailOpen(path, EZLDOpenFailure::Locked, "locked by another writer (the survey is open for changes elsewhere)",
                    0);
  }
  // Set after the lock is gained, so OpenAndProbe treats a locked file as one it knows nothing
  // about.
  if (opened) *opened = true;
  m_fd = fd;
  m_path = path;
  m_readOnly = readOnly;
  // Needed before ReadFileHeader, which checks the header size, block counts and links against
  // this length.
  m_length = st.st_size;
  bool ok = false;
  int32_t first = 0;
  try {
    ok = ReadFileHeader(&first);
  } catch (...) {
    m_openFailure = EZLDOpenFailure::Damaged;
    const std::string error = m_error;
    CloseWithoutWriting();
    m_error = error;
    throw;
  }
  if (magic) *magic = first;
  if (!ok) {
    // Copied first because closing resets m_length to 0, and the message depends on it.
    const int64_t length = m_length;
    CloseWithoutWriting();
    return FailOpen(path, EZLDOpenFailure::NotAModel,
                    length < 4 ? "not a terrain model: the file is shorter than its 4-byte magic number"
                                 : "not a terrain model: its magic number is " + std::to_string(first) +
                                       ", not 20090618 or 20050315",
                    0);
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
  // If this throws for a damaged header, isModel stays true and magic stays 0, because OpenFile
  // hands the magic out after the header check.
  const bool ok = OpenFile(path, readOnly, &magic, &opened);
  if (opened) isModel = IsKnownMagic(magic);
  return ok;
}

// Leaves the object open on a file holding just a header without block types. Over an existing
// path that file is a temporary one, and the old content stays in place until Commit.
bool CZLDFile::Create(const std::string& path) {
  CloseWithoutWriting();
  m_error.clear();
  m_openFailure = EZLDOpenFailure::None;
  struct stat st {};
  int fd = -1;
  int target = -1;
  std::string work, replaced;
  if (::stat(path.c_str(), &st) == 0) {
    // Over an existing file: lock it first, so a file that another writer holds is refused and
    // left as it is, and keep it locked until the new file replaces it.
    bool notRegular = false;
    // Opened for writing although nothing is written through it: an exclusive lock needs a
    // writable descriptor, and a file the user may not change is refused here.
    target = OpenRegular(path, O_RDWR, &notRegular, &st);
    if (notRegular) return FailOpen(path, EZLDOpenFailure::NotARegularFile, "not a regular file", 0);
    if (target < 0) {
      const int e = errno;
      return FailOpen(path, FailureOf(e), DescribeOpenFailure(FailureOf(e)), e);
    }
    if (!LockExclusive(target)) {
      ::close(target);
      return FailOpen(path, EZLDOpenFailure::Locked,
                      "locked by another writer (the survey is open for changes elsewhere)", 0);
    }
    // Through a symbolic link the file it names is replaced, not the link.
    char* resolved = ::realpath(path.c_str(), nullptr);
    // If the path cannot be resolved, it is used as given.
    replaced = resolved ? resolved : path;
    std::free(resolved);
    work = TemporaryPattern(replaced);
    // Fills in the X characters inside work itself, so work afterwards holds the real name that
    // Commit renames or CloseWithoutWriting deletes.
    fd = ::mkostemp(work.data(), O_CLOEXEC);
    if (fd < 0) {
      const int e = errno;
      ::close(target);
      return FailOpen(path, FailureOf(e), "cannot create a temporary file beside it", e);
    }
    // The new file takes the old one's permissions; failing that it keeps the private ones.
    if (::fchmod(fd, st.st_mode & 07777) != 0) {
    }
  } else if (errno == ENOENT) {
    // O_EXCL makes the call fail if another process created the file since the stat, instead of
    // taking that file over.
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      const int e = errno;
      // ENOENT here means that the folder is absent. Reporting Missing would suggest that the
      // model to open was not found, so it becomes Other.
      return FailOpen(path, FailureOf(e) == EZLDOpenFailure::Missing ? EZLDOpenFailure::Other : FailureOf(e),
                      "cannot create the file", e);
    }
  } else {
    const int e = errno;
    return FailOpen(path, FailureOf(e), DescribeOpenFailure(FailureOf(e)), e);
  }
  // The lock belongs to the new file, not its name, so it still holds after Commit renames the
  // file over the old one.
  LockExclusive(fd);  // a new file nobody else can hold yet
  m_fd = fd;
  m_targetFd = target;
  m_workPath = work;
  m_replacedPath = replaced;
  m_path = path;
  m_readOnly = false;
  m_verified = true;
  m_length = 0;
  m_header = SFileHeader{};
  m_header.magic = kMagic;
  // Written at once so that the file has its full header length before a block is appended. On
  // failure, closing also deletes a temporary file.
  if (!WriteFileHeader()) {
    const std::string error = m_error;
    CloseWithoutWriting();
    m_error = error;
    m_openFailure = EZLDOpenFailure::Other;
    return false;
  }
  return true;
}

// Puts a created file in place of the old one. It has nothing to do for an opened file, a file
// created at a free path or a second call. On failure m_targetFd stays set, so the call can be
// repeated, or closing discards the new file and keeps the old.
bool CZLDFile::Commit() {
  if (m_targetFd < 0) return true;
  if (!IsWritable()) return false;
  // The content must be on disk before the rename; otherwise a crash could leave the model's name
  // on an incomplete file with the old one gone.
  if (::fsync(m_fd) != 0) {
    SetSystemError("cannot save the new file", errno);
    return false;
  }
  // Readers find either the old file or the new one under the name, never a mixture. m_fd goes on
  // referring to the new file, so work continues without reopening.
  if (::rename(m_workPath.c_str(), m_replacedPath.c_str()) != 0) {
    SetSystemError("cannot replace the file with the new one (" + m_workPath + ")", errno);
    return false;
  }
  // The rename itself reaches the disk with its folder.
  const int folder =
      ::open(std::filesystem::path(m_replacedPath).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  ::close(m_targetFd);  // the old file is gone; its lock goes with it
  // Marks the replacement as done; while a target is set, CloseWithoutWriting deletes the work
  // file.
  m_targetFd = -1;
  m_workPath.clear();
  m_replacedPath.clear();
  return true;
}

// Asks whether an exclusive lock could be placed, without placing one. The kernel sets l_type to
// F_UNLCK when nothing conflicts, and a lock held through this same descriptor does not conflict.
// A failed query gives false.
bool CZLDFile::IsLockedByAnotherWriter() const {
  if (m_fd < 0) return false;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return ::fcntl(m_fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

bool CZLDFile::ReadFileHeader(int32_t* magic) {
  if (m_fd < 0) return false;
  uint8_t bytes[kFileHeaderSize] = {};
  // The magic is read alone first, so a short file of another kind gives false, while a file with
  // a known magic but an incomplete header counts as damaged and throws.
  if (m_length < 4 || !PReadAll(m_fd, bytes, 4, 0)) return false;
  int32_t first = Vyk::LE::Get<int32_t>(bytes);
  if (magic) *magic = first;
  if (!IsKnownMagic(first)) return false;
  if (m_length < kFileHeaderSize || !PReadAll(m_fd, bytes, kFileHeaderSize, 0))
    Corrupt("the file is shorter than its " + std::to_string(kFileHeaderSize) + "-byte header");
  SFileHeader header;
  header.Read(bytes);
  // ValidateHeader works on m_header, so the new header goes in first and the former one is put
  // back if the check throws.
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
  // Must come before the loop, which uses the count to index the fixed table of entries.
  if (h.typeCount < 0 || h.typeCount > kMaxBlockTypes)
    Corrupt("block-type count " + std::to_string(h.typeCount) + " is outside 0 to 50");
  std::unordered_set<int32_t> types;
  for (int i = 0; i < h.typeCount; ++i) {
    const SBlockTypeEntry& e = h.entries[i];
    const std::string what = "block type " + std::to_string(e.type) + ": ";
    // FindBlockType returns the first match, so the chain of a repeated type could never be
    // reached.
    if (!types.insert(e.type).second) Corrupt(what + "listed twice");
    if (e.blockCount < 0) Corrupt(what + "negative block count");
    if (e.blockCount == 0) {
      if (e.first != 0 || e.last != 0) Corrupt(what + "links without blocks");
      continue;
    }
    // Every block takes at least its header beyond the file header.
    if (static_cast<int64_t>(e.blockCount) > (m_length - kFileHeaderSize) / kBlockHeaderSize)
      Corrupt(what + std::to_string(e.blockCount) + " blocks cannot fit in the file");
    // Covers the two ends of the chain; the blocks between them are checked when CollectBlocks
    // walks it.
    for (int64_t link : {e.first, e.last})
      if (link < kFileHeaderSize || !InFile(link, kBlockHeaderSize))
        Corrupt(what + "block link " + std::to_string(link) + " lies outside the file");
  }
}

bool CZLDFile::WriteFileHeader() {
  if (!IsWritable()) return false;
  uint8_t bytes[kFileHeaderSize];
  m_header.Write(bytes);
  if (const int e = Vyk::FileIO::WriteAt(m_fd, bytes, sizeof bytes, 0)) {
    SetSystemError("cannot write the file header", e);
    return false;
  }
  // A newly created file has length 0 until this write; a longer file keeps its length.
  if (m_length < kFileHeaderSize) m_length = kFileHeaderSize;
  return true;
}

bool CZLDFile::Close() {
  bool ok = true;
  // The header goes first so that the file Commit syncs and renames is complete. If writing it
  // fails, Commit is skipped and the old file survives. A read-only file has nothing to save and
  // gives true.
  if (IsWritable()) ok = WriteFileHeader() && Commit();
  CloseWithoutWriting();
  return ok;
}

void CZLDFile::CloseWithoutWriting() {
  // Closing the descriptor also releases the lock. Calling this on a closed object is harmless, as
  // both descriptors are then -1.
  if (m_fd >= 0) ::close(m_fd);
  if (m_targetFd >= 0) {
    // A created file that never replaced the old one: the old file stays as it was.
    ::unlink(m_workPath.c_str());
    ::close(m_targetFd);
  }
  Reset();
}

int CZLDFile::FindBlockType(int32_t type) const {
  for (int i = 0; i < m_header.typeCount && i < kMaxBlockTypes; ++i)
    if (m_header.entries[i].type == type) return i;
  return -1;
}

// The version is used for a new entry alone; an existing one keeps its own. An entry left behind
// by a failed append has no blocks and no links, which ValidateHeader accepts.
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

// Points into m_header, so closing or opening a file changes what the pointer shows.
const SBlockTypeEntry* CZLDFile::GetEntry(int32_t type) const {
  int i = FindBlockType(type);
  return i < 0 ? nullptr : &m_header.entries[i];
}

SBlockTypeEntry* CZLDFile::GetEntry(int32_t type) {
  int i = FindBlockType(type);
  return i < 0 ? nullptr : &m_header.entries[i];
}

// Returns the offset of the payload, while the links and the table hold offsets of block headers,
// kBlockHeaderSize lower. 0 can signal failure because no payload starts inside the file header.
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
  if (::fstat(m_fd, &st) != 0) {
    SetSystemError("cannot append a block", errno);
    return 0;
  }
  // Uses the file's real size rather than m_length, so the block goes after whatever is there, and
  // never inside the file header's space.
  const int64_t at = std::max<int64_t>(st.st_size, kFileHeaderSize);
  uint8_t bytes[kBlockHeaderSize];
  bh.Write(bytes);
  auto undo = [&](const std::string& what, int error) {
    SetSystemError(what, error);
    // Give the file its old length back; the chain is untouched.
    if (::ftruncate(m_fd, st.st_size) != 0) {
    }
    return int64_t{0};
  };
  const std::string what = "cannot append a block of type " + std::to_string(type) + " (" +
                           std::to_string(kBlockHeaderSize + static_cast<int64_t>(payloadSize)) + " bytes at " +
                           std::to_string(at) + ")";
  if (const int e = Vyk::FileIO::WriteAt(m_fd, bytes, sizeof bytes, at)) return undo(what, e);
  // Extending by ftruncate makes the payload read as zeros without writing it, so a record block
  // starts with an item count of 0.
  if (::ftruncate(m_fd, static_cast<off_t>(at + kBlockHeaderSize + payloadSize)) != 0) return undo(what, errno);
  // Linked last, when the new block already has its header and full length. The 8 bytes at the
  // start of the previous block's header are its next link.
  if (bh.previous != 0) {
    uint8_t link[8];
    Vyk::LE::Put<int64_t>(link, at);
    if (const int e = Vyk::FileIO::WriteAt(m_fd, link, sizeof link, bh.previous)) return undo(what, e);
  }
  m_length = at + kBlockHeaderSize + payloadSize;
  e.last = at;
  // Has to run before the count is raised, since a count of 0 is what identifies the first block.
  if (e.blockCount == 0) e.first = at;
  ++e.blockCount;
  return at + kBlockHeaderSize;
}

// Returns payload offsets in chain order, empty for an unknown type or one without blocks.
// Anything inconsistent throws, so a caller never receives a partial list.
std::vector<int64_t> CZLDFile::CollectBlocks(int32_t type, int32_t payloadSize) const {
  std::vector<int64_t> payloads;
  const SBlockTypeEntry* e = GetEntry(type);
  if (!e || e->blockCount == 0) return payloads;
  const std::string what = "block type " + std::to_string(type) + ": ";
  payloads.reserve(static_cast<std::size_t>(e->blockCount));
  int64_t at = e->first;
  int64_t previous = 0;
  // Bounded by the stored count, so links that form a loop cannot keep it running.
  for (int n = 0; n < e->blockCount; ++n) {
    if (at < kFileHeaderSize || !InFile(at, kBlockHeaderSize))
      Corrupt(what + "block " + std::to_string(n) + " at " + std::to_string(at) + " lies outside the file");
    uint8_t bytes[kBlockHeaderSize];
    if (!ReadAt(at, bytes, sizeof bytes)) Corrupt(what + "cannot read block header at " + std::to_string(at));
    SBlockHeader bh;
    bh.Read(bytes);
    if (bh.type != type) Corrupt(what + "block at " + std::to_string(at) + " has type " + std::to_string(bh.type));
    // The first block must link back to 0 and a later one to the block just visited, which exposes
    // a link that jumps into the wrong place.
    if (bh.previous != previous) Corrupt(what + "broken back link at " + std::to_string(at));
    if (bh.payloadSize != payloadSize)
      Corrupt(what + "block at " + std::to_string(at) + " has payload size " + std::to_string(bh.payloadSize) +
              ", expected " + std::to_string(payloadSize));
    if (!InFile(at + kBlockHeaderSize, payloadSize))
      Corrupt(what + "block at " + std::to_string(at) + " runs past the end of the file");
    payloads.push_back(at + kBlockHeaderSize);
    previous = at;
    // The last counted block's next link is not examined: AppendBlock writes links at once but the
    // count follows with the header, so it may point to a block that was never counted.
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

// Does not update m_length, so it suits writes inside blocks that AppendBlock has already made.
bool CZLDFile::WriteAt(int64_t offset, const void* buffer, std::size_t size) {
  if (!IsWritable() || offset < 0) return false;
  if (const int e = Vyk::FileIO::WriteAt(m_fd, buffer, size, offset)) {
    SetSystemError("cannot write " + std::to_string(size) + " bytes at offset " + std::to_string(offset), e);
    return false;
  }
  return true;
}

// Unlike CollectBlocks, the cursor reports an unusable chain by returning 0, the same as its
// normal end, and does not throw.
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
  // Set as if the whole chain had been walked, so Next ends there: with 3 blocks m_steps is 2, and
  // the next step makes it 3.
  m_steps = e->blockCount - 1;
  return m_current + kBlockHeaderSize;
}

int64_t CZLDBlockCursor::Next() {
  const SBlockTypeEntry* e = m_file.GetEntry(m_type);
  uint8_t bytes[kBlockHeaderSize];
  // Next re-reads the count and the link, so a block appended during the walk is visited too.
  // After First on 3 blocks, m_steps reaches 1 and 2 for the remaining ones, and 3 ends the walk
  // even if the links form a loop.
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
