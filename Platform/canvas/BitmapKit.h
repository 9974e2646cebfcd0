// Device-independent bitmaps of a CBitmap and BMP files of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Bitmap.h"

namespace Vyk::Canvas {

// A packed DIB: the 40-byte information header, the colour table (two entries, black and white,
// for 1 bit; none otherwise) and the bits, rows bottom-up, each padded to a multiple of 4 bytes.
// The depth is the bitmap's: 16-bit bitmaps keep their 1-5-5-5 pixels (uncompressed RGB), 32-bit
// ones their blue, green, red, alpha bytes.
struct sDib {
  std::vector<uint8_t> packed;
};
using HDIB = sDib*;

// Null for an empty bitmap (or when memory runs out); the caller frees the result with DestroyDIB.
HDIB BitmapToDIB(const CBitmap& bitmap);
void DestroyDIB(HDIB dib);
// The bytes of a BMP file holding the DIB: the 14-byte file header, then the packed DIB.
std::vector<uint8_t> DibFileBytes(const sDib& dib);
// Writes the BMP file through a temporary file in the same folder renamed over the target, so a
// failure leaves the old file as it was. False with `error` naming the file and the fault.
bool SaveDIB(HDIB dib, const std::string& fileName, std::string& error);

}  // namespace Vyk::Canvas
