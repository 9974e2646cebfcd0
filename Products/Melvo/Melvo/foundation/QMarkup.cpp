/*
 * Reads an XML document from a file into the inherited markup object and writes it back. Loading
 * turns the raw bytes into UTF-8, refuses text that ends far too early, parses it and steps into
 * the root element; saving hands the document's text to a file replacement call. Both work on one
 * remembered path, which a path passed to either replaces even when the operation then fails.
 */
#include "QMarkup.h"

#include "LittleEndian.h"
#include "ReplaceFile.h"
#include "TextConversion.h"
#include "Unicode.h"
#include "UserInterface.h"

namespace {

constexpr const char* kNumberFormat = "%.2lf";

void ShowFileError(const char* doing, const std::string& path, const std::string& detail) {
  Vyk::Ui::Message("An error occurred while " + std::string(doing) + " " + path + " (" + detail + ").", "Melvo",
                   Vyk::Ui::MessageKind::Error);
}

}  // namespace

// The result of the load is dropped here, so a caller who must know whether the file was read has
// to call Load itself.
CQMarkup::CQMarkup(const std::optional<std::string>& path) : m_numberFormat(kNumberFormat) {
  CQMarkup::Load(path);
}

CQMarkup::~CQMarkup() {
  m_path.clear();
  m_numberFormat = kNumberFormat;
  ClearDoc();
}

bool CQMarkup::Load(const std::optional<std::string>& path) {
  if (path) m_path = *path;
  if (m_path.empty()) return false;

  std::string bytes;
  std::string error;
  switch (Vyk::ReadWholeFile(m_path, bytes, error)) {
    case Vyk::FileIoResult::Ok: break;
    case Vyk::FileIoResult::CannotOpen: return false;
    case Vyk::FileIoResult::IoError: ShowFileError("reading", m_path, error); return false;
  }

  // The text ends at its first zero character, as a C string would; its length in characters
  // tells a file that stops early (UTF-16 without its mark stops after its first character).
  const std::size_t fileLength = bytes.size();
  std::string text;
  std::size_t characters = 0;
  if (fileLength >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    std::u16string wide;
    for (std::size_t i = 2; i + 1 < fileLength; i += 2) {
      const auto unit = static_cast<char16_t>(Vyk::LE::Get<uint16_t>(bytes.data() + i));
      if (unit == 0) break;
      wide.push_back(unit);
    }
    characters = wide.size();
    text = Vyk::Text::Utf16ToUtf8(wide);
  } else {
    const std::size_t end = bytes.find('\0');
    if (end != std::string::npos) bytes.resize(end);
    characters = bytes.size();
    text = Vyk::NarrowTextToUtf8(bytes);
  }
  // Catches text cut far short, with 20 characters of slack. A 100-byte UTF-16 file with its mark
  // gives 49 characters against a limit of 30 and passes; plain Latin text without the mark stops
  // after 1 and fails. The casts keep the subtraction signed, because a file under 40 bytes gives
  // a negative limit.
  if (static_cast<long long>(characters) < static_cast<long long>(fileLength / 2) - 20) return false;

  if (!SetDoc(text)) return false;
  // Into the root element, whatever its name: readers search among its children.
  FindElem();
  IntoElem();
  return true;
}

bool CQMarkup::Save(const std::optional<std::string>& path) {
  if (path) m_path = *path;
  if (m_path.empty()) return false;
  std::string error;
  switch (Vyk::ReplaceFileContent(m_path, GetDoc(), error)) {
    case Vyk::FileIoResult::Ok: return true;
    case Vyk::FileIoResult::CannotOpen: return false;
    case Vyk::FileIoResult::IoError: ShowFileError("writing", m_path, error); return false;
  }
  return false;
}
