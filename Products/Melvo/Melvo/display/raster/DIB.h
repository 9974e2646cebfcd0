#pragma once
// A Windows device-independent bitmap read from a BMP file and drawn stretched into a device
// context, and the palette built from its colour table (the grid control's image cells).
//
// File header (14 bytes, little-endian): 0 "BM", 2 file size, 6 two reserved words, 10 pixel
// offset from the file header's start. Then a 40-byte Windows information header (the layout
// of VYKDib.h) or a 12-byte OS/2 core header (0 size 12, 4 width u16, 6 height u16, 8 planes
// u16, 10 bit count u16), the colour table (Windows: 4 bytes blue, green, red, 0; OS/2: 3 bytes
// blue, green, red) and the pixel rows.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Image.h"

namespace Vyk::Canvas {
class CDrawContext;
}

namespace Vyk::DisplayManagers {

class CDIB {
 public:
  static constexpr int kHeaderSize = 40;
  static constexpr int kMaxSide = 32767;  // pixels a side of the largest bitmap drawn

  CDIB() = default;
  virtual ~CDIB() = default;

  // Null or empty path: asks for a file through the user interface's open request (cancelling
  // gives false, no message). "Failed to open file" when the file cannot be opened, "Failed to
  // load file" when it is no bitmap of the kinds read here or is cut short.
  bool Load(const char* path);
  // Reads a bitmap from the file's current position. False, nothing reported and the object
  // as it was, for a file that is not "BM", a header other than 40 or 12 bytes, more colours
  // than the bit depth has (or over 256), sides over 32767 pixels, or pixels that end early or lie beyond the file, or
  // fewer than the rows need when uncompressed.
  bool Load(std::FILE* file);

  // The whole bitmap stretched into the rectangle, filtered (halftone) for the call; uncompressed
  // bottom-up and top-down rows, 1, 4, 8, 16, 24 and 32 bits, and RLE8/RLE4 rows. Nothing for an
  // empty object.
  void Draw(Vyk::Canvas::CDrawContext* dc, int x, int y, int width, int height) const;
  // The bitmap as straight BGRA pixels, top row first (an empty image for an empty object).
  Vyk::Canvas::CImage ToImage() const;

  bool IsEmpty() const { return m_header.empty(); }
  int Width() const;
  int Height() const;  // as stored: negative for top-down rows
  int BitCount() const;
  int Compression() const;
  // Entries of the colour table (from the bit count, or the colours-used field when not 0).
  int GetColorCount() const { return m_header.empty() ? 0 : ColorCountOf(m_header.data()); }
  static int ColorCountOf(const uint8_t* header40);
  const std::vector<uint8_t>& HeaderBlock() const { return m_header; }
  const std::vector<uint8_t>& Pixels() const { return m_pixels; }

 private:
  std::vector<uint8_t> m_header;
  std::vector<uint8_t> m_pixels;
  bool m_ownsPixels = true;
  int32_t m_headerSize = 0, m_imageSize = 0;
};

// The colour list of a bitmap. No logical palettes exist on this platform: selecting and
// realising it change nothing.
class CDIBPal {
 public:
  struct sEntry {
    uint8_t red = 0, green = 0, blue = 0, flags = 0;
    bool operator==(const sEntry&) const = default;
  };
  // False when the bitmap is null, empty or has no colours.
  bool Create(const CDIB* dib);
  const std::vector<sEntry>& Entries() const { return m_entries; }

 private:
  std::vector<sEntry> m_entries;
};

}  // namespace Vyk::DisplayManagers
