/*
 * Loads a whole file into a zero-padded heap buffer and refuses what does not look like 8-bit
 * text. The member overload frees its previous buffer and passes its own fields to the static
 * overload, which opens, measures, reads and tests the file. Text returned by the member overload
 * therefore lives until the next read or the wrapper's destruction, while the static overload's
 * buffer belongs to its caller. Each refusal shows one message and returns 0.
 */
#include "TextFileWrapper.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "UserInterface.h"

namespace {
constexpr long long kLargestFile = 256LL * 1024 * 1024;

void ShowError(const std::string& text) { Vyk::Ui::Message(text, "ERROR", Vyk::Ui::MessageKind::Error); }

// The refusal of the Windows build's text test, kept word for word.
void ShowNotText(const char* path) {
  ShowError(std::string("Error reading file ") + path +
            "\r\nOnly UNICODE files in a UNICODE Build\r\nOnly ASCII files in a non-UNICODE build");
}
}  // namespace

CTextFileWrapper::~CTextFileWrapper() { delete[] m_buffer; }

int CTextFileWrapper::CheckAndReadFileFromDisk(const char* path, unsigned char*& text, int& size) {
  delete[] m_buffer;
  m_buffer = nullptr;
  m_text = nullptr;
  m_size = 0;
  int flags = 0;
  if (!CheckAndReadFileFromDisk(path, flags, m_buffer, m_text, m_size)) return 0;
  text = m_text;
  size = m_size;
  return 1;
}

int CTextFileWrapper::CheckAndReadFileFromDisk(const char* path, int& flags, unsigned char*& buffer,
                                               unsigned char*& text, int& size) {
  buffer = nullptr;
  const std::string name = path ? path : "";
  std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) {
    // A null path is tested first because no fopen has then set errno.
    const bool missing = !path || errno == ENOENT || errno == ENOTDIR;
    ShowError((missing ? "File not found:\r\n" : "Error reading file:\r\n") + name);
    return 0;
  }
  long long length = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
  std::rewind(file);
  if (length < 0 || length > kLargestFile) {
    std::fclose(file);
    ShowError("Error reading file:\r\n" + name);
    return 0;
  }
  unsigned char* bytes = nullptr;
  bool readFault = false;
  // A shorter file leaves bytes null without a read fault, so it ends in ShowNotText below, like
  // UTF-16 text.
  if (length >= 11) {
    // The trailing () zeroes the whole block; fread fills the first length bytes and the last ten
    // stay zero.
    bytes = new (std::nothrow) unsigned char[static_cast<std::size_t>(length) + 10]();
    if (!bytes || std::fread(bytes, 1, static_cast<std::size_t>(length), file) != static_cast<std::size_t>(length)) {
      delete[] bytes;
      bytes = nullptr;
      readFault = true;
    } else {
      const bool utf16Mark = (bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF);
      const bool nul = std::memchr(bytes, 0, static_cast<std::size_t>(length)) != nullptr;
      if (utf16Mark || nul) {
        delete[] bytes;
        bytes = nullptr;
      }
    }
  }
  std::fclose(file);
  if (readFault) {
    ShowError("Error reading file:\r\n" + name);
    return 0;
  }
  if (!bytes) {
    ShowNotText(path);
    return 0;
  }
  buffer = bytes;
  size = static_cast<int>(length);
  text = buffer;
  // Only text moves; buffer remains the pointer to delete[]. With at least 11 bytes read, size
  // stays at 9 or more.
  if (flags & 8) {
    text = buffer + 2;
    size -= 2;
  }
  return 1;
}
