#pragma once
// Whole-file writes that never leave a half-written target: the content goes to a temporary
// file beside the target (same folder, so the rename stays on one file system), and Commit
// renames it over the target. Until then the old target stays as it was; an object destroyed
// without Commit removes its temporary file.

#include <string>

namespace Vyk::File {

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

  // Renames the temporary file over the target; false (with Error) when that fails, and the
  // temporary file is removed.
  bool Commit();
  // Removes the temporary file; the target is left untouched.
  void Discard();

 private:
  std::string m_target;
  std::string m_temp;
  std::string m_error;
};

}  // namespace Vyk::File
