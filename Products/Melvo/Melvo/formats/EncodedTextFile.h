#pragma once
// A text file written line by line in one of the text exports' four encodings, through a
// temporary file beside the target that replaces it on Commit (an export that fails or is
// stopped leaves the old target as it was).
//
// Encodings (the numbers the export dialogs store):
//   0 ASCII                 the bytes of the text as they are, no byte-order mark
//   1 UTF-16 big endian     FE FF, then each UTF-16 code unit high byte first
//   2 UTF-16 little endian  FF FE, then each code unit low byte first
//   3 UTF-8                 EF BB BF, then the bytes as they are
// The program's narrow text is UTF-8, so the 16-bit encodings convert it to UTF-16: a line of
// ASCII characters becomes one code unit per byte. A line is written whole, however long.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "ReplaceFile.h"

namespace Vyk::Format {

enum TextEncoding : int { kEncodingAscii = 0, kEncodingUtf16BigEndian = 1, kEncodingUtf16LittleEndian = 2, kEncodingUtf8 = 3 };
enum TextSeparator : int { kSeparatorComma = 0, kSeparatorTab = 1, kSeparatorSpace = 2 };

// ',' for 0, TAB for 1, ' ' for 2 (and for any other value).
char SeparatorCharacter(int separator);
// The byte-order mark of an encoding (empty for ASCII and unknown values).
std::string_view ByteOrderMark(int encoding);

class CEncodedTextFile {
 public:
  CEncodedTextFile() = default;
  ~CEncodedTextFile();  // without Commit the temporary file is removed
  CEncodedTextFile(const CEncodedTextFile&) = delete;
  CEncodedTextFile& operator=(const CEncodedTextFile&) = delete;

  // Creates the temporary file and writes the encoding's byte-order mark. False (Error names
  // the file) when it cannot be created; an encoding outside 0..3 counts as ASCII.
  bool Open(const std::string& path, int encoding);
  bool IsOpen() const { return m_file != nullptr; }
  const std::string& Path() const { return m_path; }

  // Writes the text (line end included by the caller) in the file's encoding. False once a
  // write failed.
  bool WriteLine(std::string_view text);
  // Flushes, closes and renames the temporary file over the target. False (Error) when a write
  // or the rename failed; the temporary file is then removed.
  bool Commit();
  // Closes and removes the temporary file.
  void Discard();
  const std::string& Error() const { return m_error; }

 private:
  void Fail(const std::string& what);

  std::string m_path;
  int m_encoding = kEncodingAscii;
  std::unique_ptr<Vyk::File::CReplaceFile> m_replace;
  std::FILE* m_file = nullptr;
  std::string m_units;  // the encoded bytes of a 16-bit line
  std::string m_error;
};

}  // namespace Vyk::Format
