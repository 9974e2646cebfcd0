/*
 * Reads a bitmap file into a header block (40 bytes and the colour table) and a pixel block, and
 * converts these to a BGRA image for drawing. Load brings both accepted header forms into the same
 * layout and checks sizes and offsets, and ToImage builds on those checks. Draw converts anew on
 * each call, and CDIBPal takes its entries from the colour table.
 */
#include "DIB.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "DrawContext.h"
#include "UserInterface.h"

namespace Vyk::DisplayManagers {

namespace {

// Assembled byte by byte, so neither alignment nor the byte order of the machine matters. The top
// byte is widened first, since shifting 128 or more by 24 would not fit an int.
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) { p[0] = v & 0xFF, p[1] = v >> 8; }

bool ReadAll(std::FILE* file, void* out, std::size_t n) { return n == 0 || std::fread(out, 1, n, file) == n; }

}  // namespace

// Takes a header in the 40-byte layout. A stored count of 0 means the full table of the depth: 256
// for 8 bits, none for 24. A count above 256 gives -1, which Load refuses.
int CDIB::ColorCountOf(const uint8_t* h) {
  const int bits = U16(h + 14);
  const uint32_t used = U32(h + 32);
  if (used != 0) return used > 256 ? -1 : static_cast<int>(used);
  return bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
}

int CDIB::Width() const { return m_header.empty() ? 0 : I32(m_header.data() + 4); }
// Keeps its sign: negative means that the rows are stored top first, so a caller wanting the row
// count must take the magnitude.
int CDIB::Height() const { return m_header.empty() ? 0 : I32(m_header.data() + 8); }
int CDIB::BitCount() const { return m_header.empty() ? 0 : U16(m_header.data() + 14); }
int CDIB::Compression() const { return m_header.empty() ? 0 : static_cast<int>(U32(m_header.data() + 16)); }

bool CDIB::Load(const char* path) {
  std::string chosen = path ? path : "";
  if (chosen.empty()) {
    Vyk::Ui::sOpenFilesRequest request;
    request.filter = "Image files (*.DIB, *.BMP)|*.DIB;*.BMP|All files (*.*)|*.*||";
    std::vector<std::string> paths;
    // Cancelling the choice answers false without a message, unlike a file that fails to open or
    // load.
    if (!Vyk::Ui::ChooseFilesToOpen(request, paths) || paths.empty()) return false;
    chosen = paths.front();
  }
  std::FILE* file = std::fopen(chosen.c_str(), "rb");
  if (!file) {
    Vyk::Ui::Message("Failed to open file", "Melvo", Vyk::Ui::MessageKind::Information, Vyk::Ui::Buttons::Ok);
    return false;
  }
  const bool ok = Load(file);
  std::fclose(file);
  if (!ok) Vyk::Ui::Message("Failed to load file", "Melvo", Vyk::Ui::MessageKind::Information, Vyk::Ui::Buttons::Ok);
  return ok;
}

bool CDIB::Load(std::FILE* file) {
  if (!file) return false;
  // The bitmap may begin anywhere in the file: the seeks below count from this position, and the
  // position at the end bounds the sizes its header claims.
  const long start = std::ftell(file);
  if (start < 0 || std::fseek(file, 0, SEEK_END) != 0) return false;
  const long end = std::ftell(file);
  if (end < start || std::fseek(file, start, SEEK_SET) != 0) return false;
  const uint64_t available = static_cast<uint64_t>(end - start);

  uint8_t fileHeader[14];
  if (!ReadAll(file, fileHeader, 14) || U16(fileHeader) != 0x4D42) return false;
  uint8_t info[40] = {};
  if (!ReadAll(file, info, 40)) return false;
  bool core = false;
  const uint32_t size = U32(info);
  if (size == 12) {
    core = true;
    uint8_t c[12];
    // The 40 bytes read above ran past this shorter header into what follows. Going back and
    // reading 12 leaves the file at the start of the colour table.
    if (std::fseek(file, start + 14, SEEK_SET) != 0 || !ReadAll(file, c, 12)) return false;
    // The zeros stand for no compression and no stored colour count, so ColorCountOf goes by the
    // depth.
    std::memset(info, 0, sizeof info);
    Put32(info, 40);
    Put32(info + 4, U16(c + 4));
    Put32(info + 8, U16(c + 6));
    Put16(info + 12, U16(c + 8));
    Put16(info + 14, U16(c + 10));
  } else if (size != 40) {
    return false;
  }
  const int bits = U16(info + 14);
  const int n = ColorCountOf(info);
  // More colours than the depth has would be read into the palette and past its use.
  if (n < 0 || (bits >= 1 && bits <= 8 && n > (1 << bits))) return false;
  std::vector<uint8_t> header(kHeaderSize + 4 * static_cast<std::size_t>(n));
  std::memcpy(header.data(), info, kHeaderSize);
  if (core) {
    for (int i = 0; i < n; ++i) {
      uint8_t e[3];
      if (!ReadAll(file, e, 3)) return false;
      // This form has three bytes per colour; the fourth byte of the widened entry stays 0.
      std::memcpy(header.data() + kHeaderSize + 4 * i, e, 3);
    }
  } else if (!ReadAll(file, header.data() + kHeaderSize, 4 * static_cast<std::size_t>(n))) {
    return false;
  }

  const uint32_t fileSize = U32(fileHeader + 2), offset = U32(fileHeader + 10);
  // The order matters: each subtraction is reached only when it cannot wrap below 0, and the image
  // size is at least 1.
  if (fileSize <= offset || offset > available || fileSize - offset > available - offset) return false;
  const uint64_t imageSize = fileSize - offset;
  const int64_t width = I32(info + 4), height = I32(info + 8);
  const uint32_t compression = U32(info + 16);
  // INT32_MIN is refused because ToImage negates the height as an int, where its magnitude has no
  // place.
  if (width <= 0 || height == 0 || height == INT32_MIN) return false;
  const int64_t rows = height < 0 ? -height : height;
  // Larger bitmaps cannot be drawn.
  if (width > kMaxSide || rows > kMaxSide) return false;
  // Rows are padded to four bytes: 10 pixels of 24 bits take 30 bytes and are stored in 32.
  const uint64_t stride = ((static_cast<uint64_t>(bits) * width + 31) / 32) * 4;
  const bool rle = compression == 1 || compression == 2;
  // The length of run-length data cannot be told from the dimensions, so ToImage checks it while
  // decoding.
  if (!rle && imageSize < stride * rows) return false;
  if (imageSize > INT32_MAX) return false;
  std::vector<uint8_t> pixels;
  try {
    pixels.resize(imageSize);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (std::fseek(file, start + static_cast<long>(offset), SEEK_SET) != 0 || !ReadAll(file, pixels.data(), imageSize))
    return false;

  // The members change only from here on, so a failed load leaves the previous bitmap whole.
  m_header = std::move(header);
  m_pixels = std::move(pixels);
  m_ownsPixels = true;
  m_headerSize = static_cast<int32_t>(m_header.size());
  m_imageSize = static_cast<int32_t>(imageSize);
  return true;
}

Vyk::Canvas::CImage CDIB::ToImage() const {
  using Vyk::Canvas::CImage;
  if (m_header.empty()) return CImage();
  const int width = Width(), height = Height() < 0 ? -Height() : Height();
  const bool topDown = Height() < 0;
  const int bits = BitCount(), n = GetColorCount();
  const uint8_t* table = m_header.data() + kHeaderSize;
  // An index outside the table gives opaque black. Table entries are already in blue, green, red
  // order, so three bytes are copied as they are.
  auto colour = [&](int index, uint8_t* out) {
    if (index >= 0 && index < n) {
      std::memcpy(out, table + 4 * index, 3);
    } else {
      out[0] = out[1] = out[2] = 0;
    }
    out[3] = 255;
  };
  // Straight BGRA, top row first.
  std::vector<uint8_t> bgra;
  try {
    // Pixels that the data skips or does not reach keep these zeros, alpha included.
    bgra.assign(static_cast<std::size_t>(width) * height * 4, 0);
  } catch (const std::bad_alloc&) {
    return CImage();
  }
  auto at = [&](int x, int storedRow) -> uint8_t* {
    // With 100 rows stored bottom first, stored row 0 goes to row 99 of the image.
    const int top = topDown ? storedRow : height - 1 - storedRow;
    return bgra.data() + (static_cast<std::size_t>(top) * width + x) * 4;
  };
  const int compression = Compression();
  if (compression == 1 || compression == 2) {
    // Run-length rows: pairs (count, index) or escapes 0 (0 end of line, 1 end of bitmap,
    // 2 delta dx dy, n >= 3 absolute run padded to a word). Every read and write is checked.
    const bool four = compression == 2;
    const std::vector<uint8_t>& p = m_pixels;
    std::size_t i = 0;
    int x = 0, row = 0;
    auto put = [&](int index) {
      if (x < width && row < height) colour(index, at(x, row));
      // Moves on even beyond the right edge, so an overlong run is cut off and does not spill into
      // the next row.
      ++x;
    };
    while (i + 1 < p.size() && row < height) {
      const int count = p[i], value = p[i + 1];
      i += 2;
      if (count > 0) {
        // At four bits the two halves of the byte alternate: count 3 with value 0x12 gives 1, 2,
        // 1.
        for (int k = 0; k < count; ++k) put(four ? (k % 2 == 0 ? value >> 4 : value & 15) : value);
      } else if (value == 0) {
        x = 0, ++row;
      } else if (value == 1) {
        break;
      } else if (value == 2) {
        if (i + 1 >= p.size()) break;
        x += p[i], row += p[i + 1];
        i += 2;
      } else {
        // Five pixels of four bits take 3 bytes, and the rounding at the end of this branch steps
        // over 4, to the next pair.
        const std::size_t bytes = four ? (value + 1) / 2 : value;
        if (i + bytes > p.size()) break;
        for (int k = 0; k < value; ++k) put(four ? (k % 2 == 0 ? p[i + k / 2] >> 4 : p[i + k / 2] & 15) : p[i + k]);
        i += (bytes + 1) & ~static_cast<std::size_t>(1);
      }
    }
  } else {
    const std::size_t stride = ((static_cast<std::size_t>(bits) * width + 31) / 32) * 4;
    for (int row = 0; row < height; ++row) {
      const uint8_t* src = m_pixels.data() + stride * row;
      // Data that ends early ends the picture; the remaining rows stay as they were initialised.
      if (stride * (row + 1) > m_pixels.size()) break;
      for (int x = 0; x < width; ++x) {
        uint8_t* out = at(x, row);
        switch (bits) {
          // The leftmost pixel sits in the highest bit.
          case 1: colour((src[x / 8] >> (7 - x % 8)) & 1, out); break;
          case 4: colour(x % 2 == 0 ? src[x / 2] >> 4 : src[x / 2] & 15, out); break;
          case 8: colour(src[x], out); break;
          case 16: {
            const int v = U16(src + 2 * x);
            // Five bits per channel, blue lowest, stretched to the full byte: 31 becomes 255 and
            // 16 becomes 131.
            out[0] = static_cast<uint8_t>((v & 31) * 255 / 31);
            out[1] = static_cast<uint8_t>(((v >> 5) & 31) * 255 / 31);
            out[2] = static_cast<uint8_t>(((v >> 10) & 31) * 255 / 31);
            out[3] = 255;
            break;
          }
          case 24: std::memcpy(out, src + 3 * x, 3), out[3] = 255; break;
          // The fourth stored byte is ignored and the pixel made opaque.
          case 32: std::memcpy(out, src + 4 * x, 3), out[3] = 255; break;
          default: break;
        }
      }
    }
  }
  return CImage::FromStraightBgra(bgra.data(), width, height, width * 4, false);
}

void CDIB::Draw(Vyk::Canvas::CDrawContext* dc, int x, int y, int width, int height) const {
  if (!dc || m_header.empty()) return;
  // Declared before the context that points to it, so it is destroyed after that context.
  Vyk::Canvas::CImage image = ToImage();
  Vyk::Canvas::CDrawContext source(&image);
  const int previous = dc->SetStretchBltMode(Vyk::Canvas::HALFTONE);
  dc->StretchBlt(x, y, width, height, &source, 0, 0, image.Width(), image.Height(), Vyk::Canvas::SRCCOPY);
  // The context belongs to the caller, who gets the former stretch mode back.
  dc->SetStretchBltMode(previous);
}

bool CDIBPal::Create(const CDIB* dib) {
  // Cleared first, so a false answer leaves an empty palette, as for a bitmap without a colour
  // table.
  m_entries.clear();
  if (!dib || dib->IsEmpty()) return false;
  const int n = dib->GetColorCount();
  if (n <= 0) return false;
  const uint8_t* table = dib->HeaderBlock().data() + CDIB::kHeaderSize;
  // The table holds blue, green, red; the entries take red first, so bytes 10, 20, 30 become 30,
  // 20, 10.
  for (int i = 0; i < n; ++i) m_entries.push_back({table[4 * i + 2], table[4 * i + 1], table[4 * i], 0});
  return true;
}

}  // namespace Vyk::DisplayManagers
