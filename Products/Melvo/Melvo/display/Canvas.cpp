/*
 * Keeps the picture of a 2-D view in three images, a background, an overlay and a composed frame,
 * and chooses by level which one a drawing call reaches. PrepareDevice has to run after
 * construction and after each size change, since it builds the memory bitmap that the top levels
 * draw into and that Present copies out. A repaint clears and draws the lower layers, calls
 * Compose, draws the top levels over the result and then presents it. Handing out the background
 * marks its cached copy stale, and DrawBackground renews that copy when next called.
 */
#include "Canvas.h"

namespace Vyk::DisplayManagers {

using Vyk::Canvas::ARGB;
using Vyk::Canvas::CDrawContext;
using Vyk::Canvas::CGraphics;
using Vyk::Canvas::CImage;

namespace {
constexpr ARGB kOpaqueBlack = 0xFF000000;
constexpr ARGB kTransparent = 0x00000000;
}  // namespace

CGdiplusCanvas::CGdiplusCanvas() {
  // For r = 128 and v = 200 the entry is (200 * 127 + 127) / 255 = 100, the rounded value of 99.6.
  for (unsigned r = 0; r < 256; ++r)
    for (unsigned v = 0; v < 256; ++v)  // v (255 - r) / 255 never ends in a half
      m_table[r * 256 + v] = static_cast<uint8_t>((v * (255 - r) + 127) / 255);
  MakeLayer(m_frame, m_frameGraphics, kOpaqueBlack);
  MakeLayer(m_background, m_backgroundGraphics, kTransparent);
  MakeLayer(m_overlay, m_overlayGraphics, kTransparent);
}

// The contexts go back while the graphics objects that gave them out still exist.
CGdiplusCanvas::~CGdiplusCanvas() { ReleaseHandedOut(); }

void CGdiplusCanvas::MakeLayer(std::unique_ptr<CImage>& image, std::unique_ptr<CGraphics>& graphics, ARGB fill) {
  // The graphics object draws on the old image, so it goes before that image is replaced.
  graphics.reset();
  image = std::make_unique<CImage>(m_width, m_height);
  if (fill != kTransparent) image->Clear(fill);
  graphics = std::make_unique<CGraphics>(*image);
}

void CGdiplusCanvas::ReleaseHandedOut() {
  for (auto& [graphics, dc] : m_handedOut) graphics->ReleaseHDC(dc);
  m_handedOut.clear();
}

HDC CGdiplusCanvas::HandOut(CGraphics& graphics) {
  CDrawContext* dc = graphics.GetHDC();
  m_handedOut[&graphics] = dc;
  return dc;
}

void CGdiplusCanvas::PrepareDevice(HDC dc) {
  if (!dc) return;
  // True from the start, so the first call builds the contexts; later calls rebuild only after
  // Resize has changed the size.
  if (m_sizeChanged) {
    if (!m_frameMemory) m_frameMemory = std::make_unique<CDrawContext>();
    if (!m_backgroundMemory) m_backgroundMemory = std::make_unique<CDrawContext>();
    auto frame = std::make_unique<CImage>(m_width, m_height);
    auto background = std::make_unique<CImage>(m_width, m_height);
    m_frameBitmapGraphics.reset();
    // The new bitmap is selected before the old one is freed by the move below, so the context
    // never holds a deleted image.
    m_frameMemory->SelectImage(frame.get());
    m_backgroundMemory->SelectImage(background.get());
    m_frameBitmap = std::move(frame);
    m_backgroundBitmap = std::move(background);
    m_frameBitmapGraphics = std::make_unique<CGraphics>(*m_frameBitmap);
    m_memoryDC = m_frameMemory.get();
    m_backgroundDC = m_backgroundMemory.get();
    m_sizeChanged = false;
  }
  m_prepared = true;
}

void CGdiplusCanvas::ClearLayers() {
  ClearOverlay();
  ClearBackground();
}

void CGdiplusCanvas::ClearOverlay() {
  // The map is keyed by the graphics object that MakeLayer is about to destroy, so its context
  // must be released first.
  if (m_handedOut.count(m_overlayGraphics.get())) ReleaseHandedOut();
  MakeLayer(m_overlay, m_overlayGraphics, kTransparent);
}

void CGdiplusCanvas::ClearBackground() {
  if (m_handedOut.count(m_backgroundGraphics.get())) ReleaseHandedOut();
  m_cached.reset();
  MakeLayer(m_background, m_backgroundGraphics, Vyk::Canvas::MakeARGB(255, m_red, m_green, m_blue));
}

HDC CGdiplusCanvas::GetDC(int level) {
  // The overlay limit is tested first and wins if it is the lower of the two. With limits 5 and
  // 10, level 3 goes to the background, 7 to the overlay and 12 to the frame; with equal limits no
  // level reaches the overlay.
  if (level >= m_overlayLevelLimit) return m_memoryDC;
  if (level >= m_cachedLevelLimit) return GetOverlayDC();
  return GetBackgroundDC();
}

HDC CGdiplusCanvas::GetBackgroundDC() {
  ReleaseHandedOut();
  // Drawing through the returned context is not tracked, so the cached copy counts as stale as
  // soon as the context is given out.
  m_cacheInvalid = true;
  return HandOut(*m_backgroundGraphics);
}

HDC CGdiplusCanvas::GetOverlayDC() {
  ReleaseHandedOut();
  return HandOut(*m_overlayGraphics);
}

CImage* CGdiplusCanvas::GetImage(int level) {
  if (level >= m_overlayLevelLimit) return m_frameBitmap.get();
  if (level >= m_cachedLevelLimit) return m_overlay.get();
  m_cacheInvalid = true;
  return m_background.get();
}

CGraphics* CGdiplusCanvas::GetGraphics(int level) {
  if (level >= m_overlayLevelLimit) return m_frameBitmapGraphics.get();
  if (level >= m_cachedLevelLimit) return m_overlayGraphics.get();
  m_cacheInvalid = true;
  return m_backgroundGraphics.get();
}

void CGdiplusCanvas::Composite() {
  // A = B (1 - alpha of C) + C per colour channel, premultiplied; A's alpha stays.
  for (int y = 0; y < m_height; ++y) {
    uint8_t* a = reinterpret_cast<uint8_t*>(m_frame->Row(y));
    const uint8_t* b = reinterpret_cast<const uint8_t*>(m_background->Row(y));
    const uint8_t* c = reinterpret_cast<const uint8_t*>(m_overlay->Row(y));
    for (int x = 0; x < m_width; ++x, a += 4, b += 4, c += 4) {
      // Overlay channels are premultiplied and so at most their alpha, which keeps each sum within
      // 255. Alpha 128 with channel 64 over a background of 200 gives 100 + 64 = 164.
      const uint8_t* row = &m_table[c[3] * 256u];
      a[0] = static_cast<uint8_t>(row[b[0]] + c[0]);
      a[1] = static_cast<uint8_t>(row[b[1]] + c[1]);
      a[2] = static_cast<uint8_t>(row[b[2]] + c[2]);
    }
  }
}

void CGdiplusCanvas::Compose(bool composeOverlay) {
  ReleaseHandedOut();
  // Equal limits leave the overlay without levels, so the background alone makes the frame. Either
  // branch overwrites the whole memory bitmap, so levels drawn straight into the frame must come
  // after this call.
  if (composeOverlay && m_cachedLevelLimit != m_overlayLevelLimit) {
    Composite();
    if (m_frameMemory) {
      const CDrawContext source(m_frame.get());
      m_frameMemory->BitBlt(0, 0, m_width, m_height, &source, 0, 0, Vyk::Canvas::SRCCOPY);
    }
    return;
  }
  if (m_frameMemory) DrawBackground(m_frameMemory.get());
}

void CGdiplusCanvas::Present(HDC target) {
  if (!target || !m_frameMemory) return;
  target->BitBlt(0, 0, m_width, m_height, m_frameMemory.get(), 0, 0, Vyk::Canvas::SRCCOPY);
}

void CGdiplusCanvas::DrawOverlay(HDC dc) {
  if (!dc) return;
  CGraphics graphics(*dc);
  graphics.DrawImage(*m_overlay, 0.0f, 0.0f);
}

void CGdiplusCanvas::DrawBackground(HDC dc) {
  if (!m_cached || m_cacheInvalid) {
    m_cached = std::make_unique<CImage>(*m_background);
    m_cacheInvalid = false;
  }
  const CDrawContext cached(m_cached.get());
  if (m_backgroundMemory) {
    // The background is opaque where anything was drawn: the copy is what drawing it gives.
    m_backgroundMemory->BitBlt(0, 0, m_width, m_height, &cached, 0, 0, Vyk::Canvas::SRCCOPY);
    // A null dc still refreshes the cache and the background's memory context.
    if (dc && dc != m_backgroundMemory.get())
      dc->BitBlt(0, 0, m_width, m_height, m_backgroundMemory.get(), 0, 0, Vyk::Canvas::SRCCOPY);
    return;
  }
  if (dc) dc->BitBlt(0, 0, m_width, m_height, &cached, 0, 0, Vyk::Canvas::SRCCOPY);
}

void CGdiplusCanvas::Resize(int width, int height) {
  width = width < 0 ? 0 : width;
  height = height < 0 ? 0 : height;
  if (width == m_width && height == m_height) return;
  // The new images first: a size the images refuse (std::length_error, std::bad_alloc) leaves
  // the canvas as it was.
  auto frame = std::make_unique<CImage>(width, height);
  auto background = std::make_unique<CImage>(width, height);
  auto overlay = std::make_unique<CImage>(width, height);
  frame->Clear(kOpaqueBlack);
  // From here the old layers are taken down in order: contexts, then graphics objects, then the
  // images they draw on.
  ReleaseHandedOut();
  m_cached.reset();
  m_frameGraphics.reset();
  m_backgroundGraphics.reset();
  m_overlayGraphics.reset();
  m_frame = std::move(frame);
  m_background = std::move(background);
  m_overlay = std::move(overlay);
  m_frameGraphics = std::make_unique<CGraphics>(*m_frame);
  m_backgroundGraphics = std::make_unique<CGraphics>(*m_background);
  m_overlayGraphics = std::make_unique<CGraphics>(*m_overlay);
  m_width = width;
  m_height = height;
  // The memory bitmaps keep their old size until the next PrepareDevice.
  m_sizeChanged = true;
}

}  // namespace Vyk::DisplayManagers
