#pragma once
// A whole 8-bit text file read into memory for the language-file parser.

#include "TranslateApi.h"

class TRANSLATE_API CTextFileWrapper {
 public:
  CTextFileWrapper() = default;
  virtual ~CTextFileWrapper();
  CTextFileWrapper(const CTextFileWrapper&) = delete;
  CTextFileWrapper& operator=(const CTextFileWrapper&) = delete;

  // Reads the file into this wrapper's buffer: 1 with the text and its size, else 0 (after a
  // message naming the file).
  int CheckAndReadFileFromDisk(const char* path, unsigned char*& text, int& size);

  // Reads a file of 8-bit text: the buffer (new[], the caller's) holds the bytes followed by ten
  // zero bytes; text is the buffer, or two bytes further when bit 3 (8) of flags is set. A file
  // that cannot be opened, one under 11 bytes, one that looks like UTF-16 text (a NUL byte or a
  // UTF-16 byte-order mark at its start) and one over 256 MiB are refused with a message box
  // titled "ERROR" naming the file; the result is then 0 and buffer null.
  static int CheckAndReadFileFromDisk(const char* path, int& flags, unsigned char*& buffer, unsigned char*& text,
                                      int& size);

 private:
  unsigned char* m_text = nullptr;
  int m_size = 0;
  unsigned char* m_buffer = nullptr;
};
