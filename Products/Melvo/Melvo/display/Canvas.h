#pragma once
// The drawing surface of a 2-D view. Levels below the cached limit are drawn into the cached
// background, levels from there up to the overlay limit into the overlay, and the levels above
// straight into the composed frame, so that a repaint redraws only the upper levels.

#include <array>
#include <cstdint>
#include <map>
#include <memory>

#include "DisplayManagers.h"
#include "DrawContext.h"
#include "Graphics.h"
#include "Image.h"

namespace Vyk::DisplayManagers {

class CCanvas {
 public:
  virtual ~CCanvas() = default;

  // Makes the memory device contexts of the surface's size after it changed; a null context
  // does nothing.
  virtual void PrepareDevice(HDC dc) = 0;
  virtual void ClearLayers() = 0;
  virtual void ClearOverlay() = 0;
  virtual void ClearBackground() = 0;
  // The device context that receives a level: the composed frame's from the overlay limit up,
  // the overlay's from the cached limit up, the background's below. Valid until the next
  // GetDC, Compose or Resize; managers must not keep it.
  virtual HDC GetDC(int level) = 0;
  // Merges the layers into the composed frame.
  virtual void Compose(bool composeOverlay) = 0;
  // Copies the composed frame to the target.
  virtual void Present(HDC target) = 0;
  virtual void DrawOverlay(HDC dc) = 0;
  virtual void DrawBackground(HDC dc) = 0;
  virtual HDC GetMemoryDC() { return m_memoryDC; }
  virtual HDC GetBackgroundDC() { return m_backgroundDC; }
  virtual HDC GetOverlayDC() { return m_thirdDC; }
  virtual void Resize(int width, int height) = 0;
  virtual bool IsPrepared() const { return m_prepared; }
  virtual int GetCachedLevelLimit() const { return m_cachedLevelLimit; }
  virtual int GetOverlayLevelLimit() const { return m_overlayLevelLimit; }
  // Limits are kept within the levels, 0 to 19, so that level 19 is always drawn on every paint.
  virtual void SetCachedLevelLimit(int limit) { m_cachedLevelLimit = ClampLimit(limit); }
  virtual void SetOverlayLevelLimit(int limit) { m_overlayLevelLimit = ClampLimit(limit); }
  virtual void SetBackgroundColour(uint8_t red, uint8_t green, uint8_t blue) {
    m_red = red;
    m_green = green;
    m_blue = blue;
  }
  // Whether the canvas keeps a cached bitmap of its background.
  virtual bool IsAvailable() const { return true; }

  int Width() const { return m_width; }
  int Height() const { return m_height; }

 protected:
  static int ClampLimit(int limit) { return limit < 0 ? 0 : limit > 19 ? 19 : limit; }

  int32_t m_cachedLevelLimit = 10;
  int32_t m_overlayLevelLimit = 10;
  bool m_prepared = false;
  HDC m_memoryDC = nullptr;      // the composed frame
  HDC m_backgroundDC = nullptr;  // the background
  HDC m_thirdDC = nullptr;
  int32_t m_width = 0, m_height = 0;
  uint8_t m_red = 0, m_green = 0, m_blue = 0;
};

// The canvas over three images of the surface's size: A the composed frame, B the background,
// C the overlay (premultiplied ARGB), with a cached copy of B that the background band's repaints
// reuse, and two memory device contexts: the composed frame that goes to the window, and the
// background's.
class CGdiplusCanvas : public CCanvas {
 public:
  CGdiplusCanvas();
  ~CGdiplusCanvas() override;

  void PrepareDevice(HDC dc) override;
  void ClearLayers() override;
  void ClearOverlay() override;
  void ClearBackground() override;
  HDC GetDC(int level) override;
  void Compose(bool composeOverlay) override;
  void Present(HDC target) override;
  void DrawOverlay(HDC dc) override;
  void DrawBackground(HDC dc) override;
  HDC GetBackgroundDC() override;
  HDC GetOverlayDC() override;
  // Negative sizes count as 0; a size the images refuse (above 32767 a side, or more than the
  // memory holds) throws and leaves the canvas as it was.
  void Resize(int width, int height) override;

  // The image that receives a level: the composed frame's memory bitmap from the overlay limit
  // up (null before PrepareDevice), C from the cached limit up, B below (its cached copy is then
  // out of date). Valid until the next Clear, Resize or PrepareDevice.
  Vyk::Canvas::CImage* GetImage(int level);
  // The graphics object over the image of a level (null where GetImage is null).
  Vyk::Canvas::CGraphics* GetGraphics(int level);

  // round(v (255 - r) / 255): a background channel v under an overlay pixel of alpha r.
  uint8_t Premultiplied(uint8_t r, uint8_t v) const { return m_table[r * 256u + v]; }
  bool IsCacheValid() const { return m_cached && !m_cacheInvalid; }
  const Vyk::Canvas::CImage& Frame() const { return *m_frame; }
  const Vyk::Canvas::CImage& Background() const { return *m_background; }
  const Vyk::Canvas::CImage& Overlay() const { return *m_overlay; }

 private:
  void ReleaseHandedOut();
  void MakeLayer(std::unique_ptr<Vyk::Canvas::CImage>& image, std::unique_ptr<Vyk::Canvas::CGraphics>& graphics,
                 Vyk::Canvas::ARGB fill);
  HDC HandOut(Vyk::Canvas::CGraphics& graphics);
  void Composite();

  std::unique_ptr<Vyk::Canvas::CImage> m_frame, m_background, m_overlay;  // A, B, C
  std::unique_ptr<Vyk::Canvas::CGraphics> m_frameGraphics, m_backgroundGraphics, m_overlayGraphics;
  std::unique_ptr<Vyk::Canvas::CImage> m_cached;
  bool m_cacheInvalid = true;
  // The memory device contexts and the bitmaps selected into them.
  std::unique_ptr<Vyk::Canvas::CDrawContext> m_frameMemory, m_backgroundMemory;
  std::unique_ptr<Vyk::Canvas::CImage> m_frameBitmap, m_backgroundBitmap;
  std::unique_ptr<Vyk::Canvas::CGraphics> m_frameBitmapGraphics;
  bool m_sizeChanged = true;
  std::map<Vyk::Canvas::CGraphics*, Vyk::Canvas::CDrawContext*> m_handedOut;
  std::array<uint8_t, 256 * 256> m_table{};
};

}  // namespace Vyk::DisplayManagers
