#pragma once
// The grid file (layout in VYKGridRecords.h): a CFile64 with an optional window. Positions given
// to a window are relative to its base; a limited window refuses positions beyond base + length
// and never reads past them. A window shares the descriptor of the file it was opened on (one
// descriptor per grid, however many partitions are loaded) and keeps its own position; it must
// not outlive that file.

#include <memory>

#include "File64.h"

namespace Vyk {

class CVYKGridFile : public CFile64 {
 public:
  CVYKGridFile() = default;

  // begin: base + offset; current: position + offset; end: base + length - offset when
  // limited, otherwise the offset itself from the start of the file. A result before the base,
  // or beyond base + length when limited, returns -1 without moving. Otherwise the new position
  // relative to the base.
  int64_t Seek(int64_t offset, From from) override;
  int64_t SeekToBase();
  // Reads stop at the window's limit.
  std::size_t Read(void* buffer, std::size_t count) override;
  // A write past a limited window's end raises.
  void Write(const void* buffer, std::size_t count) override;

  // A window over [baseOffset, baseOffset + length) (unbounded above when not limited),
  // positioned at its base. Raises when this file is closed.
  virtual std::unique_ptr<CVYKGridFile> OpenWindow(int64_t baseOffset, bool limited, int64_t length);

  int64_t GetBase() const { return m_base; }
  bool IsLimited() const { return m_limited; }
  int64_t GetWindowLength() const { return m_length; }

 private:
  int64_t m_base = 0;
  bool m_limited = false;
  int64_t m_length = 0;
};

}  // namespace Vyk
