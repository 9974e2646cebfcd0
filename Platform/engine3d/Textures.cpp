// The texture factory: pixels in memory, uploaded to OpenGL when first bound after a change,
// and the two file kinds textures come from: BMP (read here, every field checked against the
// file's size) and PNG (through Cairo's reader).
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "Engine.h"

namespace Vyk::Engine3D {

namespace {

// Longest side of a texture. It keeps width times height at 67,108,864 or less, well within an
// int.
constexpr int kMaxSide = 8192;

// The top byte is widened first, because shifting a value of 0x80 or more by 24 would overflow an
// int. Reading byte by byte also allows unaligned fields.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// A Windows bitmap: the 14-byte file header ("BM", size, two reserved words, offset of the
// pixels), an info header of at least 40 bytes (its size, width, height (negative: rows
// top-down), planes 1, bits per pixel, compression 0 or 3 for 32 bits), a colour table of
// 4-byte entries (blue, green, red, unused) for 1, 4 and 8 bits, then rows padded to 4 bytes,
// bottom row first unless the height is negative.
bool ReadBmp(const std::vector<uint8_t>& file, int& width, int& height, std::vector<uint32_t>& pixels,
             std::string& fault) {
  // 54 is the 14-byte file header plus the smallest info header, so the fixed fields read below,
  // the last ending at byte 49, lie inside the file.
  if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') {
    fault = "not a BMP file";
    return false;
  }
  const uint32_t offset = Le32(&file[10]);
  const uint32_t infoSize = Le32(&file[14]);
  // Added in 64 bits, since a huge infoSize would wrap a 32-bit sum and pass the test.
  if (infoSize < 40 || 14 + static_cast<uint64_t>(infoSize) > file.size()) {
    fault = "the BMP info header is damaged";
    return false;
  }
  const int32_t w = static_cast<int32_t>(Le32(&file[18]));
  const int32_t h = static_cast<int32_t>(Le32(&file[22]));
  const uint16_t bits = Le16(&file[28]);
  const uint32_t compression = Le32(&file[30]);
  uint32_t colours = Le32(&file[46]);
  // INT32_MIN is refused before std::abs, which cannot represent its positive value.
  if (w <= 0 || h == 0 || h == INT32_MIN || w > kMaxSide || std::abs(h) > kMaxSide) {
    fault = "the BMP size is outside 1..8192 pixels";
    return false;
  }
  if (!(bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32) ||
      !(compression == 0 || (compression == 3 && bits == 32))) {
    fault = "BMP with " + std::to_string(bits) + " bits per pixel or compression " + std::to_string(compression) +
            " is not supported";
    return false;
  }
  const bool topDown = h < 0;
  width = w;
  height = std::abs(h);
  std::vector<uint32_t> palette;
  if (bits <= 8) {
    // Zero stands for a full table, 256 entries at 8 bits; a larger count is cut to what the pixel
    // bits can address.
    if (colours == 0 || colours > (1u << bits)) colours = 1u << bits;
    const uint64_t tableStart = 14 + static_cast<uint64_t>(infoSize);
    if (tableStart + colours * 4ull > file.size()) {
      fault = "the BMP colour table runs past the end of the file";
      return false;
    }
    for (uint32_t i = 0; i < colours; ++i) palette.push_back(0xFF000000u | (Le32(&file[tableStart + i * 4]) & 0xFFFFFF));
  }
  // Rounds the bits up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, so 4 words or 16
  // bytes.
  const uint64_t rowBytes = ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
  // The offset is tested first so that the subtraction cannot wrap below zero.
  if (offset > file.size() || rowBytes * height > file.size() - offset) {
    fault = "the BMP pixels run past the end of the file";
    return false;
  }
  pixels.assign(static_cast<size_t>(width) * height, 0xFF000000u);
  for (int row = 0; row < height; ++row) {
    const uint8_t* src = &file[offset + rowBytes * row];
    // Stored rows go bottom up unless topDown: with height 3, row 0 of the file lands at y 2.
    const int y = topDown ? row : height - 1 - row;
    uint32_t* dst = &pixels[static_cast<size_t>(y) * width];
    for (int x = 0; x < width; ++x) {
      switch (bits) {
        case 32: dst[x] = 0xFF000000u | (Le32(src + x * 4) & 0xFFFFFF); break;
        case 24: dst[x] = 0xFF000000u | (src[x * 3 + 2] << 16) | (src[x * 3 + 1] << 8) | src[x * 3]; break;
        default: {
          const int perByte = 8 / bits;
          // The leftmost pixel sits in the highest bits: at 4 bits, x 0 shifts by 4 and x 1 by 0;
          // at 1 bit, x 0 shifts by 7.
          const int shift = 8 - bits * (x % perByte + 1);
          const uint32_t index = (src[x / perByte] >> shift) & ((1u << bits) - 1);
          // The table may be shorter than the bits allow, so an index past its end becomes opaque
          // black.
          dst[x] = index < palette.size() ? palette[index] : 0xFF000000u;
        }
      }
    }
  }
  return true;
}

// Cairo opens the file again by its path. The surface is destroyed on each way out, including
// after an error, when Cairo still returns a surface object.
bool ReadPng(const std::string& path, int& width, int& height, std::vector<uint32_t>& pixels, std::string& fault) {
  cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
  const cairo_status_t status = cairo_surface_status(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    fault = cairo_status_to_string(status);
    cairo_surface_destroy(surface);
    return false;
  }
  width = cairo_image_surface_get_width(surface);
  height = cairo_image_surface_get_height(surface);
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
    cairo_surface_destroy(surface);
    fault = "the PNG size is outside 1..8192 pixels";
    return false;
  }
  const int stride = cairo_image_surface_get_stride(surface);
  const cairo_format_t format = cairo_image_surface_get_format(surface);
  const uint8_t* data = cairo_image_surface_get_data(surface);
  pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    // The stride is in bytes and may exceed four per pixel, so rows are found through it and not
    // through the width.
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      uint32_t p = row[x];
      if (format == CAIRO_FORMAT_ARGB32) {
        // Cairo keeps premultiplied colours; textures keep straight ones.
        const uint32_t a = p >> 24;
        // Handled apart because the division below would be by zero.
        if (a == 0) {
          p = 0;
        } else if (a < 255) {
          // Divides the alpha out, rounding to nearest: at alpha 128 a stored 64 gives (16320 +
          // 64) / 128 = 128. The cap covers a colour stored larger than its alpha.
          auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
          p = (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
        }
      } else {
        p |= 0xFF000000u;
      }
      pixels[static_cast<size_t>(y) * width + x] = p;
    }
  }
  cairo_surface_destroy(surface);
  return true;
}

}  // namespace

// Makes no OpenGL call; ReleaseDeviceObjects is what frees the texture names, while the context is
// still current.
CTextureFactory::~CTextureFactory() = default;

int CTextureFactory::LoadTexture(const std::string& path, const std::string& name) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    m_lastError = "\"" + path + "\": the texture file cannot be opened";
    return -1;
  }
  std::vector<uint8_t> file;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // A failed tellg gives -1; the limit of 1 GiB is applied before memory is taken.
  if (size < 0 || size > (1ll << 30)) {
    m_lastError = "\"" + path + "\": the texture file cannot be read";
    return -1;
  }
  in.seekg(0);
  file.resize(static_cast<size_t>(size));
  in.read(reinterpret_cast<char*>(file.data()), size);
  if (!in) {
    m_lastError = "\"" + path + "\": the texture file cannot be read";
    return -1;
  }
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  std::string fault;
  // The kind is decided by the first eight bytes, not the file extension. Whatever lacks the PNG
  // signature goes to ReadBmp, whose fault is then the one reported.
  static const uint8_t kPngMagic[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  const bool png = file.size() >= 8 && std::memcmp(file.data(), kPngMagic, 8) == 0;
  const bool ok = png ? ReadPng(path, width, height, pixels, fault) : ReadBmp(file, width, height, pixels, fault);
  if (!ok) {
    m_lastError = "\"" + path + "\": " + fault;
    return -1;
  }
  return CreateTextureFromPixels(width, height, pixels.data(), name.empty() ? path : name);
}

int CTextureFactory::CreateTexture(int width, int height, const std::string& name) {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
    m_lastError = "texture \"" + name + "\": the size is outside 1..8192 pixels";
    return -1;
  }
  sTexture texture;
  texture.name = name;
  texture.width = width;
  texture.height = height;
  // Opaque white, so an unfilled texture shows just the modulating colour when drawn.
  texture.pixels.assign(static_cast<size_t>(width) * height, 0xFFFFFFFFu);
  m_textures[m_nextId] = std::move(texture);
  return m_nextId++;
}

int CTextureFactory::CreateTextureFromPixels(int width, int height, const uint32_t* pixels, const std::string& name) {
  const int id = CreateTexture(width, height, name);
  // The caller's array must hold width x height words; the sizes were checked by CreateTexture.
  // Null leaves the texture white.
  if (id >= 0 && pixels) std::copy(pixels, pixels + static_cast<size_t>(width) * height, m_textures[id].pixels.begin());
  return id;
}

bool CTextureFactory::LockTexture(int texture) {
  auto it = m_textures.find(texture);
  if (it == m_textures.end()) return false;
  it->second.locked = true;
  return true;
}

bool CTextureFactory::SetPixel(int texture, int x, int y, uint32_t colour) {
  auto it = m_textures.find(texture);
  // Writes need the lock because the changed pixels are marked for upload in UnlockTexture.
  if (it == m_textures.end() || !it->second.locked) return false;
  sTexture& t = it->second;
  if (x < 0 || y < 0 || x >= t.width || y >= t.height) return false;
  t.pixels[static_cast<size_t>(y) * t.width + x] = colour;
  return true;
}

uint32_t CTextureFactory::GetPixel(int texture, int x, int y) const {
  auto it = m_textures.find(texture);
  // An unknown texture or a place outside it reads as 0, the same as a fully clear black pixel.
  if (it == m_textures.end()) return 0;
  const sTexture& t = it->second;
  if (x < 0 || y < 0 || x >= t.width || y >= t.height) return 0;
  return t.pixels[static_cast<size_t>(y) * t.width + x];
}

bool CTextureFactory::UnlockTexture(int texture) {
  auto it = m_textures.find(texture);
  if (it == m_textures.end() || !it->second.locked) return false;
  it->second.locked = false;
  // The next Bind uploads the whole image once, however many pixels were set under the lock.
  it->second.dirty = true;
  return true;
}

bool CTextureFactory::DeleteTexture(int texture) {
  auto it = m_textures.find(texture);
  if (it == m_textures.end()) return false;
  // The OpenGL name is queued, not deleted here, so this can be called without a current context;
  // Bind or ReleaseDeviceObjects deletes it later.
  if (it->second.glName) m_orphans.push_back(it->second.glName);
  m_textures.erase(it);
  return true;
}

int CTextureFactory::GetTextureByName(const std::string& name) const {
  // Names are not kept unique; the first match is returned.
  for (const auto& [id, texture] : m_textures)
    if (texture.name == name) return id;
  return -1;
}

bool CTextureFactory::Size(int texture, int& width, int& height) const {
  auto it = m_textures.find(texture);
  if (it == m_textures.end()) return false;
  width = it->second.width;
  height = it->second.height;
  return true;
}

// Needs a current context. It frees queued names, then creates and uploads the texture if needed.
// An unknown id leaves texture 0 bound and returns false, so callers can skip drawing.
bool CTextureFactory::Bind(int texture) {
  if (!m_orphans.empty()) {
    glDeleteTextures(static_cast<GLsizei>(m_orphans.size()), m_orphans.data());
    m_orphans.clear();
  }
  auto it = m_textures.find(texture);
  if (it == m_textures.end()) {
    glBindTexture(GL_TEXTURE_2D, 0);
    return false;
  }
  sTexture& t = it->second;
  if (!t.glName) glGenTextures(1, &t.glName);
  glBindTexture(GL_TEXTURE_2D, t.glName);
  if (t.dirty) {
    // No mipmaps are uploaded, and OpenGL's default minifying filter expects them; without this
    // the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // 0xAARRGGBB words are B, G, R, A bytes in memory.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t.width, t.height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, t.pixels.data());
    t.dirty = false;
  }
  return true;
}

// Call while the context is current. The pixels stay in memory, and a zero name with the dirty
// mark makes the next Bind build the texture anew.
void CTextureFactory::ReleaseDeviceObjects() {
  for (auto& [id, texture] : m_textures) {
    if (texture.glName) glDeleteTextures(1, &texture.glName);
    texture.glName = 0;
    texture.dirty = true;
  }
  if (!m_orphans.empty()) glDeleteTextures(static_cast<GLsizei>(m_orphans.size()), m_orphans.data());
  m_orphans.clear();
}

}  // namespace Vyk::Engine3D
