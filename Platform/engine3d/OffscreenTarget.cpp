/*
 * Renders into a pixel buffer in memory through an OSMesa context that MakeCurrent creates on
 * first use. The context draws straight into m_pixels, so the buffer's address and size must be
 * bound again whenever it changes. Call MakeCurrent before drawing, Present after it, and then
 * read with Pixel.
 */
#include <GL/osmesa.h>

#include <algorithm>

#include "OffscreenTarget.h"

namespace Vyk::Engine3D {

struct COffscreenTarget::sContext {
  OSMesaContext context = nullptr;
};

namespace {
int ClampSize(int size) { return std::clamp(size, 1, 8192); }
}  // namespace

COffscreenTarget::COffscreenTarget(int width, int height) : m_width(ClampSize(width)), m_height(ClampSize(height)) {
  m_pixels.assign(static_cast<size_t>(m_width) * m_height * 4, 0);
}

COffscreenTarget::~COffscreenTarget() {
  if (m_context) {
    if (m_context->context) OSMesaDestroyContext(m_context->context);
    delete m_context;
  }
}

bool COffscreenTarget::MakeCurrent() {
  if (!m_context) {
    m_context = new sContext;
    // RGBA, a 24-bit depth buffer, a stencil buffer, no accumulation buffer.
    m_context->context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 8, 0, nullptr);
  }
  // A failed creation is remembered: later calls return false without trying again.
  if (!m_context->context) return false;
  return OSMesaMakeCurrent(m_context->context, m_pixels.data(), GL_UNSIGNED_BYTE, m_width, m_height) == GL_TRUE;
}

void COffscreenTarget::Present() {
  if (m_context && m_context->context) glFinish();
}

void COffscreenTarget::Resize(int width, int height) {
  m_width = ClampSize(width);
  m_height = ClampSize(height);
  // This may move the buffer, so an existing context is bound to the new address at once.
  m_pixels.assign(static_cast<size_t>(m_width) * m_height * 4, 0);
  if (m_context && m_context->context)
    OSMesaMakeCurrent(m_context->context, m_pixels.data(), GL_UNSIGNED_BYTE, m_width, m_height);
}

uint32_t COffscreenTarget::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
  // Rows are stored bottom first: at height 100, y = 0 reads row 99.
  const uint8_t* p = &m_pixels[(static_cast<size_t>(m_height - 1 - y) * m_width + x) * 4];
  return (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}

}  // namespace Vyk::Engine3D
