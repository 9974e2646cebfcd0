/*
 * Writes text lines in a chosen encoding to a temporary file that replaces the target on Commit.
 * Open starts the file with its byte order mark, WriteLine converts UTF-8 input where needed, and
 * Commit or Discard ends it; the destructor discards what was not committed. The first error
 * sticks until the next Open: it blocks further lines and the rename.
 */
#include "EncodedTextFile.h"

#include <cerrno>
#include <cstring>

#include "TextConversion.h"

namespace Vyk::Format {

char SeparatorCharacter(int separator) { return separator == kSeparatorComma ? ',' : separator == kSeparatorTab ? '\t' : ' '; }

std::string_view ByteOrderMark(int encoding) {
  switch (encoding) {
    case kEncodingUtf16BigEndian: return std::string_view("\xFE\xFF", 2);
    case kEncodingUtf16LittleEndian: return std::string_view("\xFF\xFE", 2);
    case kEncodingUtf8: return std::string_view("\xEF\xBB\xBF", 3);
    default: return {};
  }
}

CEncodedTextFile::~CEncodedTextFile() { Discard(); }

void CEncodedTextFile::Fail(const std::string& what) {
  if (m_error.empty()) m_error = "'" + m_path + "': " + what;
}

bool CEncodedTextFile::Open(const std::string& path, int encoding) {
  Discard();
  m_path = path;
  m_error.clear();
  // An encoding outside the known range falls back to ASCII, which writes no mark and passes the
  // bytes through unchanged.
  m_encoding = encoding >= kEncodingAscii && encoding <= kEncodingUtf8 ? encoding : kEncodingAscii;
  m_replace = std::make_unique<Vyk::File::CReplaceFile>(path);
  if (!m_replace->Ok()) {
    m_error = m_replace->Error().empty() ? "'" + path + "' cannot be created." : m_replace->Error();
    m_replace.reset();
    return false;
  }
  // Binary mode keeps the C library on Windows from expanding "\n", which would double the "\r" of
  // the lines and break UTF-16 units.
  m_file = std::fopen(m_replace->TempPath().c_str(), "wb");
  if (!m_file) {
    Fail(std::string("cannot be created: ") + std::strerror(errno));
    m_replace.reset();
    return false;
  }
  std::setvbuf(m_file, nullptr, _IOFBF, 1 << 16);
  const std::string_view bom = ByteOrderMark(m_encoding);
  if (!bom.empty() && std::fwrite(bom.data(), 1, bom.size(), m_file) != bom.size()) Fail("write error");
  return true;
}

bool CEncodedTextFile::WriteLine(std::string_view text) {
  if (!m_file || !m_error.empty()) return false;
  std::string_view bytes = text;
  if (m_encoding == kEncodingUtf16BigEndian || m_encoding == kEncodingUtf16LittleEndian) {
    const std::u16string units = Vyk::Text::Utf8ToUtf16(text);
    m_units.resize(units.size() * 2);
    const bool big = m_encoding == kEncodingUtf16BigEndian;
    // The letter A (0x0041) becomes the bytes 00 41 in big endian and 41 00 in little endian.
    for (std::size_t i = 0; i < units.size(); ++i) {
      const char hi = static_cast<char>(units[i] >> 8), lo = static_cast<char>(units[i] & 0xFF);
      m_units[2 * i] = big ? hi : lo;
      m_units[2 * i + 1] = big ? lo : hi;
    }
    bytes = m_units;
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size()) {
    Fail(std::string("write error: ") + std::strerror(errno));
    return false;
  }
  return true;
}

bool CEncodedTextFile::Commit() {
  if (!m_replace) return false;
  bool ok = m_error.empty();
  if (m_file) {
    // Closing flushes the buffer, so a full disk may show only here; it must precede the rename,
    // and the error state is read again afterwards.
    if (std::fclose(m_file) != 0 && ok) Fail(std::string("write error: ") + std::strerror(errno));
    m_file = nullptr;
  }
  ok = m_error.empty();
  if (ok && !m_replace->Commit()) {
    m_error = m_replace->Error();
    ok = false;
  }
  m_replace.reset();  // removes the temporary file when it was not renamed
  return ok;
}

void CEncodedTextFile::Discard() {
  if (m_file) std::fclose(m_file);
  m_file = nullptr;
  m_replace.reset();
}

}  // namespace Vyk::Format
