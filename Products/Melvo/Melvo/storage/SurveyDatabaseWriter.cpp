/*
 * Turns a header list into one complete database image in memory and puts it on disk in a single
 * step. Write refuses an existing name, builds the bytes, writes and syncs them to a temporary
 * file, then links that file to the target name. The target name is not touched before the sync
 * has succeeded, so each earlier failure leaves it as it was.
 */
#include "SurveyDatabaseWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "HdrList.h"
#include "HdrRecordFields.h"
#include "LittleEndian.h"
#include "ReplaceFile.h"
#include "VYKFile.h"

namespace Vyk {

namespace {

// write may take fewer bytes than asked, so the loop advances by the count returned; a call
// interrupted by a signal is repeated.
bool WriteAll(int fd, const uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool CSurveyDatabaseWriter::DatabaseBytes(const CHdrList& list, std::vector<uint8_t>& bytes) {
  bytes.clear();
  int64_t payload = 0;
  for (int i = 0; i < list.GetCount(); ++i)
    payload += kHdrCurrentHeadSize + static_cast<int64_t>(list.GetEntry(i).length) + kHdrCurrentTailSize;
  // The sum is 64-bit so that it cannot wrap before this test, while the block head stores it as
  // an int32. An entry with 72 data bytes adds 9 + 72 + 4 = 85.
  if (payload > std::numeric_limits<int32_t>::max() - 64) return false;

  bytes.reserve(static_cast<std::size_t>(4 + kDatabaseBlockHeadSize + payload));
  LE::Append<int32_t>(bytes, 1);
  uint8_t head[kDatabaseBlockHeadSize];
  kDatabaseBlockHeadLayout.Write(head, sDatabaseBlockHead{DatabaseBlock::HeaderDefinitions, static_cast<int32_t>(payload)});
  LE::AppendBytes(bytes, head, sizeof head);
  for (int i = 0; i < list.GetCount(); ++i) {
    const sHdrEntry& e = list.GetEntry(i);
    uint8_t recordHead[kHdrCurrentHeadSize];
    kHdrRecordHeadLayout.Write(recordHead, sHdrRecordHead{e.length, 0, e.id});
    LE::AppendBytes(bytes, recordHead, sizeof recordHead);
    LE::AppendBytes(bytes, e.data.get(), static_cast<std::size_t>(e.length));
    LE::Append<int32_t>(bytes, e.value);
  }
  return true;
}

bool CSurveyDatabaseWriter::Write(const std::string& path, const CHdrList& list) {
  m_error.clear();
  struct stat st;
  // lstat does not follow links, so even a dangling symbolic link of that name counts as existing.
  if (::lstat(path.c_str(), &st) == 0) {
    m_error = path + ": the database exists already and is left as it is";
    return false;
  }
  std::vector<uint8_t> bytes;
  if (!DatabaseBytes(list, bytes)) {
    m_error = path + ": the header records do not fit in one database block";
    return false;
  }
  File::CReplaceFile temp(path);
  if (!temp.Ok()) {
    m_error = temp.Error().empty() ? path + ": cannot create a temporary file beside it" : temp.Error();
    return false;
  }
  const int fd = ::open(temp.TempPath().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) {
    m_error = path + ": cannot write the temporary file (" + std::strerror(errno) + ")";
    return false;
  }
  const bool written = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  // Saved because close may change errno; the message uses close's own errno only when the write
  // and sync succeeded.
  const int writeErrno = errno;
  if (::close(fd) != 0 || !written) {
    m_error = path + ": cannot write the temporary file (" + std::strerror(written ? errno : writeErrno) + ")";
    return false;
  }
  // A hard link puts the complete file in place only when no file of that name exists; where
  // the file system has no hard links, the name is checked once more and the file renamed.
  if (::link(temp.TempPath().c_str(), path.c_str()) == 0) {
    temp.Discard();
    return true;
  }
  if (errno == EEXIST) {
    m_error = path + ": the database exists already and is left as it is";
    return false;
  }
  if (::lstat(path.c_str(), &st) == 0) {
    m_error = path + ": the database exists already and is left as it is";
    return false;
  }
  if (!temp.Commit()) {
    m_error = temp.Error();
    return false;
  }
  return true;
}

}  // namespace Vyk
