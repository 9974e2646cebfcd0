/*
 * Paints the view's small textures by name into memory and saves them as 32-bit BMP files.
 * PaintViewTexture picks a recipe from the name and draws it with a CPainter, whose shapes all end
 * in the clipped Set. Bmp32Bytes lays the header and the pixels out in one buffer, and WriteBmp32
 * puts that buffer on disk under a temporary name before it takes the real one. WriteViewTextures
 * makes the folder, then runs this chain for each listed name until one fails.
 */
#include "ViewTextures.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "RecordLayout.h"
#include "ReplaceFile.h"

namespace Vyk {

namespace {

constexpr int kN = kViewTextureSize;
constexpr uint32_t kClear = 0x00000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

// The colour word may stand anywhere in the name. Grey is the fallback, which is how the "-gray"
// icons get theirs.
uint32_t NamedColour(const std::string& name) {
  if (name.find("red") != std::string::npos) return 0xFFDC2828u;
  if (name.find("green") != std::string::npos) return 0xFF28B428u;
  if (name.find("blue") != std::string::npos) return 0xFF2850DCu;
  return 0xFF8C8C8Cu;
}

// Glyphs of 5 x 7, the top row first, bit 4 the left column.
constexpr uint8_t kQuestion[7] = {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04};
constexpr uint8_t kInfo[7] = {0x04, 0x00, 0x0C, 0x04, 0x04, 0x04, 0x0E};
constexpr uint8_t kExclamation[7] = {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04};

class CPainter {
 public:
  explicit CPainter(uint32_t fill) {
    image.width = image.height = kN;
    image.argb.assign(static_cast<std::size_t>(kN) * kN, fill);
  }
  // Pixels off the texture are dropped, so the shapes need no clipping of their own.
  void Set(int x, int y, uint32_t c) {
    if (x >= 0 && y >= 0 && x < kN && y < kN) image.argb[static_cast<std::size_t>(y) * kN + x] = c;
  }
  // x1 and y1 are exclusive: Rect(x, 0, x + 1, kN, c) is one full column, and x1 <= x0 paints
  // nothing.
  void Rect(int x0, int y0, int x1, int y1, uint32_t c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Set(x, y, c);
  }
  void Border(int width, uint32_t c) {
    Rect(0, 0, kN, width, c);
    Rect(0, kN - width, kN, kN, c);
    Rect(0, 0, width, kN, c);
    Rect(kN - width, 0, kN, kN, c);
  }
  // A disc filling the texture with a dark rim.
  void Disc(uint32_t c) {
    // r is both the centre and the radius, 15.5 for 32 pixels. The centre lies between the two
    // middle pixels, which keeps the disc symmetric.
    const double r = kN / 2.0 - 0.5;
    for (int y = 0; y < kN; ++y)
      for (int x = 0; x < kN; ++x) {
        const double dx = x - r, dy = y - r, d = std::sqrt(dx * dx + dy * dy);
        // The rim is the band from 13.5 to 15.5. Pixels beyond it keep the painter's fill, so the
        // corners of an icon stay transparent.
        if (d <= r) Set(x, y, d > r - 2.0 ? 0xFF202020u : c);
      }
  }
  // A glyph scaled by 3, centred.
  void Glyph(const uint8_t (&rows)[7], uint32_t c) {
    // 5 x 7 cells of 3 pixels make 15 x 21, which leaves left = 8 and top = 5 in a 32-pixel
    // texture.
    const int left = (kN - 15) / 2, top = (kN - 21) / 2;
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 5; ++col)
        if (rows[row] & (0x10 >> col)) Rect(left + col * 3, top + row * 3, left + col * 3 + 3, top + row * 3 + 3, c);
  }
  // A filled triangle pointing right, turned by quarter turns (0 right, 1 down, 2 left, 3 up).
  void Arrow(int quarterTurns, uint32_t c) {
    for (int y = 0; y < kN; ++y)
      for (int x = 0; x < kN; ++x) {
        // In the arrow's own frame: u along it from the tail, v across from its axis.
        int u = x, v = y;
        // Each pixel is mapped back into the frame of the right-pointing arrow, so one shape test
        // serves all four directions. The mask keeps the switch within 0..3.
        switch (quarterTurns & 3) {
          case 1: u = y; v = x; break;
          case 2: u = kN - 1 - x; v = y; break;
          case 3: u = kN - 1 - y; v = x; break;
          default: break;
        }
        // Twice the distance from the axis, because the axis lies at 15.5 and halves would be lost
        // in integers. The values are odd, from 1 to 31.
        const int half = kN / 2, across = std::abs(2 * v - (kN - 1));
        // The limit of 6 admits 1, 3 and 5 on each side: six rows, 13 to 18.
        const bool shaft = u >= 2 && u < half && across <= 6;
        // The head starts two columns inside the shaft, so no gap opens between them. It spans all
        // rows at u = 14 and narrows to two at u = 29.
        const bool head = u >= half - 2 && u < kN - 2 && across <= 2 * (kN - 2 - u);
        if (shaft || head) Set(x, y, c);
      }
  }
  sTextureImage image;
};

struct sBmpHeader {
  uint16_t type = 0x4D42;
  uint32_t fileSize = 0;
  uint32_t pixelOffset = 54;
  uint32_t infoSize = 40;
  int32_t width = 0, height = 0;
  uint16_t planes = 1, bitsPerPixel = 32;
  uint32_t compression = 0, imageSize = 0;
  int32_t xPixelsPerMetre = 2835, yPixelsPerMetre = 2835;
  uint32_t coloursUsed = 0, coloursImportant = 0;
};

// The compiler may pad after the 16-bit type, so the struct cannot be copied to the file as it
// lies in memory. Each field is written at its own offset instead.
constexpr auto kBmpHeaderLayout = Record::Layout<sBmpHeader>(
    54, Record::Field(&sBmpHeader::type, 0), Record::Field(&sBmpHeader::fileSize, 2), Record::Zeros<sBmpHeader>(6, 4),
    Record::Field(&sBmpHeader::pixelOffset, 10), Record::Field(&sBmpHeader::infoSize, 14),
    Record::Field(&sBmpHeader::width, 18), Record::Field(&sBmpHeader::height, 22),
    Record::Field(&sBmpHeader::planes, 26), Record::Field(&sBmpHeader::bitsPerPixel, 28),
    Record::Field(&sBmpHeader::compression, 30), Record::Field(&sBmpHeader::imageSize, 34),
    Record::Field(&sBmpHeader::xPixelsPerMetre, 38), Record::Field(&sBmpHeader::yPixelsPerMetre, 42),
    Record::Field(&sBmpHeader::coloursUsed, 46), Record::Field(&sBmpHeader::coloursImportant, 50));
static_assert(kBmpHeaderLayout.Covers());

}  // namespace

// Unlisted names leave at once with an empty image, so the icon code at the end sees only the
// question, "i" and exclamation names.
sTextureImage PaintViewTexture(const std::string& name) {
  if (std::find_if(kViewTextureNames.begin(), kViewTextureNames.end(),
                   [&](const char* n) { return name == n; }) == kViewTextureNames.end())
    return {};
  if (name == "gradient.bmp") {
    // Until the colour map's gradient replaces it: a grey ramp from left to right.
    CPainter p(kBlack);
    for (int x = 0; x < kN; ++x) {
      // Multiplying before dividing keeps the ramp's steps: x = 0 gives 0, 16 gives 131 and 31
      // gives 255.
      const uint32_t g = static_cast<uint32_t>(x * 255 / (kN - 1));
      p.Rect(x, 0, x + 1, kN, 0xFF000000u | (g << 16) | (g << 8) | g);
    }
    return p.image;
  }
  if (name == "white.bmp" || name == "square-white.bmp") return CPainter(kWhite).image;
  if (name == "square-black.bmp") return CPainter(kBlack).image;
  if (name == "square-blackwhite.bmp") {
    CPainter p(kWhite);
    p.Border(4, kBlack);
    return p.image;
  }
  if (name == "square-whitegreen.bmp") {
    CPainter p(NamedColour("green"));
    p.Border(4, kWhite);
    return p.image;
  }
  if (name == "halfblue.bmp") {
    CPainter p(kClear);
    p.Rect(0, 0, kN / 2, kN, NamedColour("blue"));
    return p.image;
  }
  if (name == "reddiamond.bmp") {
    CPainter p(kClear);
    // Doubled distances again put the centre at 15.5. Row 0 gets no pixel, row 1 gets columns 15
    // and 16, and row 15 gets columns 1 to 30.
    for (int y = 0; y < kN; ++y)
      for (int x = 0; x < kN; ++x)
        if (std::abs(2 * x - (kN - 1)) + std::abs(2 * y - (kN - 1)) <= kN - 1) p.Set(x, y, NamedColour("red"));
    return p.image;
  }
  if (name.rfind("arrow-", 0) == 0) {
    CPainter p(kClear);
    const int turns = name == "arrow-down.bmp" ? 1 : name == "arrow-left.bmp" ? 2 : name == "arrow-up.bmp" ? 3 : 0;
    p.Arrow(turns, kWhite);
    return p.image;
  }
  CPainter p(kClear);
  p.Disc(NamedColour(name));
  if (name.rfind("question-", 0) == 0) p.Glyph(kQuestion, kWhite);
  if (name.rfind("i-", 0) == 0) p.Glyph(kInfo, kWhite);
  if (name.rfind("excl-", 0) == 0) p.Glyph(kExclamation, kWhite);
  return p.image;
}

// A 32 x 32 image gives 4096 bytes of pixels and a file of 4150. Rows need no padding, since four
// bytes a pixel already meet BMP's four-byte row alignment.
std::vector<uint8_t> Bmp32Bytes(const sTextureImage& image) {
  const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
  sBmpHeader header;
  header.width = image.width;
  header.height = image.height;
  header.imageSize = static_cast<uint32_t>(pixels * 4);
  header.fileSize = 54 + header.imageSize;
  std::vector<uint8_t> bytes(header.fileSize);
  kBmpHeaderLayout.Write(bytes.data(), header);
  uint8_t* out = bytes.data() + 54;
  // The image is stored top-down and a positive height means bottom-up, so the last row goes out
  // first.
  for (int y = image.height - 1; y >= 0; --y)
    for (int x = 0; x < image.width; ++x) {
      // Shifting the bytes out gives blue, green, red, alpha on a machine of either byte order.
      const uint32_t c = image.At(x, y);
      *out++ = static_cast<uint8_t>(c);
      *out++ = static_cast<uint8_t>(c >> 8);
      *out++ = static_cast<uint8_t>(c >> 16);
      *out++ = static_cast<uint8_t>(c >> 24);
    }
  return bytes;
}

bool WriteBmp32(const std::string& path, const sTextureImage& image, std::string& error) {
  const std::vector<uint8_t> bytes = Bmp32Bytes(image);
  File::CReplaceFile replace(path);
  if (!replace.Ok()) {
    error = replace.Error();
    return false;
  }
  std::FILE* f = std::fopen(replace.TempPath().c_str(), "wb");
  bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose flushes what is still buffered, so its failure counts as a failed write. The file must
  // also be closed before Commit renames it.
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) {
    error = path + ": cannot be written (" + std::strerror(errno) + ")";
    replace.Discard();
    return false;
  }
  if (!replace.Commit()) {
    error = replace.Error();
    return false;
  }
  return true;
}

bool WriteViewTextures(const std::string& folder, std::string& error) {
  std::error_code ec;
  // A folder that already exists is not an error here.
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    error = folder + ": the folder cannot be made (" + ec.message() + ")";
    return false;
  }
  // Files written before a failure stay in the folder.
  for (const char* name : kViewTextureNames)
    if (!WriteBmp32((std::filesystem::path(folder) / name).string(), PaintViewTexture(name), error)) return false;
  return true;
}

}  // namespace Vyk
