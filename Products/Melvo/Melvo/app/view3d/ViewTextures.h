#pragma once
// The 3-D view's 24 textures, painted in code: the gradient and white surface textures, the
// annotation icons (question mark, "i" and "!" in grey, red, green and blue), squares, a diamond,
// a half-blue square and four arrows. The build writes them as BMP files into the data folder's
// "Graphics"; the view paints one in memory when its file is missing.
//
// BMP file as written (little-endian; 32 bits a pixel, uncompressed, rows bottom-up):
//
//   offset  type  field
//   0       u16   "BM" (0x4D42)
//   2       u32   file size (54 + width x height x 4)
//   6       -     4 bytes zero
//   10      u32   offset of the pixels (54)
//   14      u32   size of the information header (40)
//   18      i32   width
//   22      i32   height (positive: the bottom row first)
//   26      u16   planes (1)
//   28      u16   bits a pixel (32)
//   30      u32   compression (0, none)
//   34      u32   size of the pixels (width x height x 4)
//   38      i32   horizontal resolution, pixels a metre (2835)
//   42      i32   vertical resolution (2835)
//   46      u32   colours used (0)
//   50      u32   important colours (0)
//   54            pixels: blue, green, red, alpha bytes

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Vyk {

// By index: texture 0 the gradient, 1 "white.bmp", 2 + i the icon of annotation symbol i.
inline constexpr std::array<const char*, 24> kViewTextureNames{
    "gradient.bmp",          "white.bmp",      "question-gray.bmp",     "question-red.bmp",
    "question-green.bmp",    "question-blue.bmp", "i-gray.bmp",         "i-red.bmp",
    "i-green.bmp",           "i-blue.bmp",     "excl-gray.bmp",         "excl-red.bmp",
    "excl-green.bmp",        "excl-blue.bmp",  "square-black.bmp",      "square-blackwhite.bmp",
    "reddiamond.bmp",        "square-whitegreen.bmp", "halfblue.bmp",   "square-white.bmp",
    "arrow-right.bmp",       "arrow-left.bmp", "arrow-up.bmp",          "arrow-down.bmp"};

// Pixels as 0xAARRGGBB, rows top-down.
struct sTextureImage {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;
  uint32_t At(int x, int y) const { return argb[static_cast<std::size_t>(y) * width + x]; }
};

inline constexpr int kViewTextureSize = 32;

// The texture of that name (32 x 32); empty for a name that is not one of the 24.
sTextureImage PaintViewTexture(const std::string& name);

// The BMP file of an image.
std::vector<uint8_t> Bmp32Bytes(const sTextureImage& image);
// Writes it through a temporary file renamed over path; false with the reason, naming the file.
bool WriteBmp32(const std::string& path, const sTextureImage& image, std::string& error);
// All 24 into the folder (made when missing); false at the first that fails, with the reason.
bool WriteViewTextures(const std::string& folder, std::string& error);

}  // namespace Vyk
