#pragma once
// The off-screen render target of tests and benchmarks (OSMesa). Kept apart from the engine's
// headers so the engine never refers to it.

#include <cstdint>
#include <vector>

#include "IRenderTarget.h"

namespace Vyk::Engine3D {

// An off-screen RGBA buffer with a depth buffer, drawn by Mesa's software rasteriser. The
// program never links it; tests and benchmarks do (library vykengine3d_offscreen).
class COffscreenTarget final : public IRenderTarget {
 public:
  // The context is made at the first MakeCurrent; sizes below 1 count as 1, above 8192 as 8192.
  COffscreenTarget(int width, int height);
  ~COffscreenTarget() override;
  COffscreenTarget(const COffscreenTarget&) = delete;
  COffscreenTarget& operator=(const COffscreenTarget&) = delete;

  bool MakeCurrent() override;
  int Width() const override { return m_width; }
  int Height() const override { return m_height; }
  void Present() override;
  // A new size; the next MakeCurrent binds the resized buffer.
  void Resize(int width, int height);
  // The pixel at (x, y) counted from the top-left, as 0xAARRGGBB; 0 outside. The frame is
  // complete only after Present.
  uint32_t Pixel(int x, int y) const;

 private:
  struct sContext;
  sContext* m_context = nullptr;
  int m_width, m_height;
  std::vector<uint8_t> m_pixels;  // RGBA rows, bottom row first (OpenGL's order)
};

}  // namespace Vyk::Engine3D
