/*
 * Keeps an image's pixels in a Cairo image surface, which both Cairo and direct writes through
 * m_data reach. Sizes are settled in one constructor, which the copy constructor and
 * FromStraightBgra build on. Premultiply and Unpremultiply convert between callers' straight
 * colours and the stored form.
 */
#include "Image.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

namespace Vyk::Canvas {
namespace {

cairo_surface_t* MakeSurface(int width, int height) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 0), std::max(height, 0));
  const cairo_status_t status = cairo_surface_status(s);
  // Cairo reports failure through an error surface rather than null, so the status must be
  // checked. The surface is released before throwing, as no image owns it yet.
  if (status != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    if (status == CAIRO_STATUS_NO_MEMORY) throw std::bad_alloc();
    throw std::length_error("an image of " + std::to_string(width) + " x " + std::to_string(height) +
                            " pixels is too large (at most 32767 a side)");
  }
  return s;
}

uint8_t MulDiv255(unsigned c, unsigned a) {
  const unsigned t = c * a + 128;
  // For c = 200 and a = 128, t is 25728 and the result 100.
  return static_cast<uint8_t>((t + (t >> 8)) >> 8);  // round(c * a / 255), exact for bytes
}

}  // namespace

CImage::CImage(int width, int height)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)), m_surface(MakeSurface(width, height)) {
  m_stride = cairo_image_surface_get_stride(m_surface);
  m_data = cairo_image_surface_get_data(m_surface);
  // Cairo hands out cleared pixels; zero them anyway so the promise does not rest on that.
  if (m_data && m_height > 0) std::memset(m_data, 0, static_cast<std::size_t>(m_stride) * m_height);
}

CImage::CImage(const CImage& other) : CImage(other.m_width, other.m_height) {
  // One block copy is enough, since equal sizes and format give equal strides.
  if (m_data && other.m_data && m_height > 0) std::memcpy(m_data, other.m_data, static_cast<std::size_t>(m_stride) * m_height);
}

// The source is left 0 x 0 with null pointers, so its destructor releases nothing.
CImage::CImage(CImage&& other) noexcept
    : m_width(std::exchange(other.m_width, 0)),
      m_height(std::exchange(other.m_height, 0)),
      m_stride(std::exchange(other.m_stride, 0)),
      m_surface(std::exchange(other.m_surface, nullptr)),
      m_data(std::exchange(other.m_data, nullptr)) {}

// The parameter is already a copy or a moved image, so a failed copy leaves this one unchanged,
// and the old surface goes with the parameter.
CImage& CImage::operator=(CImage other) noexcept {
  std::swap(m_width, other.m_width);
  std::swap(m_height, other.m_height);
  std::swap(m_stride, other.m_stride);
  std::swap(m_surface, other.m_surface);
  std::swap(m_data, other.m_data);
  return *this;
}

CImage::~CImage() {
  if (m_surface) cairo_surface_destroy(m_surface);
}

CImage CImage::FromStraightBgra(const uint8_t* pixels, int width, int height, int stride, bool bottomUp) {
  CImage image(width, height);
  if (!pixels) return image;
  for (int y = 0; y < image.m_height; ++y) {
    // With height 3 and bottomUp, row 0 is read from source row 2.
    const uint8_t* in = pixels + static_cast<std::ptrdiff_t>(bottomUp ? image.m_height - 1 - y : y) * stride;
    uint32_t* out = image.Row(y);
    for (int x = 0; x < image.m_width; ++x, in += 4)
      out[x] = Premultiply(MakeARGB(in[3], in[2], in[1], in[0]));
  }
  return image;
}

cairo_surface_t* CImage::Surface() const {
  // Cairo must be told of pixels written behind its back before it uses the surface again.
  if (m_surface) cairo_surface_mark_dirty(m_surface);
  return m_surface;
}

uint32_t CImage::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height || !m_data) return 0;
  return Row(y)[x];
}

void CImage::SetPixel(int x, int y, uint32_t premultiplied) {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height || !m_data) return;
  Row(y)[x] = premultiplied;
}

void CImage::Clear(ARGB straight) {
  const uint32_t p = Premultiply(straight);
  for (int y = 0; y < m_height; ++y) std::fill_n(Row(y), m_width, p);
}

uint32_t CImage::Premultiply(ARGB c) {
  const unsigned a = AlphaOf(c);
  if (a == 255) return c;
  return MakeARGB(a, MulDiv255(RedOf(c), a), MulDiv255(GreenOf(c), a), MulDiv255(BlueOf(c), a));
}

ARGB CImage::Unpremultiply(uint32_t p) {
  const unsigned a = AlphaOf(p);
  if (a == 255) return p;
  // Leaves before the division by alpha below.
  if (a == 0) return 0;
  // Adding a / 2 rounds to nearest; the cap matters when a channel exceeds its alpha. Round trips
  // can lose a step: 200 at alpha 128 is stored as 100 and comes back as 199.
  auto un = [a](unsigned c) { return static_cast<uint8_t>(std::min(255u, (c * 255 + a / 2) / a)); };
  return MakeARGB(a, un(RedOf(p)), un(GreenOf(p)), un(BlueOf(p)));
}

}  // namespace Vyk::Canvas
