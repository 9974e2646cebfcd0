#pragma once
// CSharedFile: the growing memory file that point streams are written into (the clipboard's
// transfer buffer on the desktop); its bytes are read back with Bytes().

#include <cstddef>
#include <string>

#include "GroundModelApi.h"

class GROUNDMODEL_API CSharedFile {
 public:
  void Write(const void* data, std::size_t length) { m_bytes.append(static_cast<const char*>(data), length); }
  void Write(const std::string& text) { m_bytes += text; }
  const std::string& Bytes() const { return m_bytes; }
  std::size_t GetLength() const { return m_bytes.size(); }

 private:
  std::string m_bytes;
};
