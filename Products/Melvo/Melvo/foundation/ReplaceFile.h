#pragma once
// Whole-file reads and writes for the document classes. A write goes to a temporary file in
// the target's folder that is renamed over the target once complete, so a failure leaves the
// old file as it was and no temporary file behind.

#include <string>
#include <string_view>

namespace Vyk {

enum class FileIoResult {
  Ok,
  CannotOpen,  // the file cannot be opened (read) or the temporary file cannot be made (write)
  IoError,     // reading, writing, flushing or renaming failed after that
};

// Reads the whole file into bytes. On IoError, error says what failed.
FileIoResult ReadWholeFile(const std::string& path, std::string& bytes, std::string& error);
// Writes bytes as the file's new content (mode 0644).
FileIoResult ReplaceFileContent(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace Vyk
