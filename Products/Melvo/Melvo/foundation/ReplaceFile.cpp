/*
 * The path in m_temp doubles as the ownership flag: it is set only once the temporary file exists,
 * and cleared after a rename or removal, which makes Discard and the destructor harmless
 * afterwards.
 */
#include "ReplaceFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Vyk::File {

CReplaceFile::CReplaceFile(std::string target) : m_target(std::move(target)) {
  std::string pattern = m_target + ".tmp-XXXXXX";
  // Overwrites the X characters in place, so pattern then holds the real file name.
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    m_error = "Cannot create '" + m_target + "': " + std::strerror(errno);
    return;
  }
  // mkstemp makes the file private (0600); give it the permissions a new file would get.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  ::close(fd);
  m_temp = pattern;
}

CReplaceFile::~CReplaceFile() { Discard(); }

bool CReplaceFile::Commit() {
  if (m_temp.empty()) return false;
  if (std::rename(m_temp.c_str(), m_target.c_str()) != 0) {
    // The message is built before Discard, whose unlink could change errno.
    m_error = "Cannot write '" + m_target + "': " + std::strerror(errno);
    Discard();
    return false;
  }
  m_temp.clear();
  return true;
}

void CReplaceFile::Discard() {
  if (m_temp.empty()) return;
  ::unlink(m_temp.c_str());
  m_temp.clear();
}

}  // namespace Vyk::File
