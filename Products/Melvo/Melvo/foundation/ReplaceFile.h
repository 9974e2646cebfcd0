#pragma once
// Whole-file reads and writes that never leave a half-written target: the content goes to a
// temporary file beside the target (same folder, so the rename stays on one file system) that
// is renamed over the target once complete. Until then the old target stays as it was, and a
// failure leaves no temporary file behind.

#include <string>
#include <string_view>

namespace Vyk::File {

// For writers that stream: names and creates the temporary file; Commit renames it over the
// target. An object destroyed without Commit removes its temporary file.
class CReplaceFile {
 public:
  // Creates the temporary file (empty). Check Ok() before writing to TempPath().
  explicit CReplaceFile(std::string target);
  ~CReplaceFile();
  CReplaceFile(const CReplaceFile&) = delete;
  CReplaceFile& operator=(const CReplaceFile&) = delete;

  bool Ok() const { return !m_temp.empty(); }
  const std::string& Target() const { return m_target; }
  const std::string& TempPath() const { return m_temp; }
  // The reason the temporary file could not be made or renamed, naming the target.
  const std::string& Error() const { return m_error; }

  // Flushes the temporary file to disk and renames it over the target; false (with Error)
  // when that fails, and the temporary file is removed.
  bool Commit();
  // Removes the temporary file; the target is left untouched.
  void Discard();

 private:
  std::string m_target;
  std::string m_temp;
  std::string m_error;
};

}  // namespace Vyk::File

namespace Vyk {

enum class FileIoResult {
  Ok,
  CannotOpen,  // the file cannot be opened (read) or the temporary file cannot be made (write)
  IoError,     // reading, writing, flushing or renaming failed after that
};

// Reads the whole file into bytes. On IoError, error says what failed.
FileIoResult ReadWholeFile(const std::string& path, std::string& bytes, std::string& error);
// Writes bytes as the file's new content, through a temporary file.
FileIoResult ReplaceFileContent(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace Vyk
