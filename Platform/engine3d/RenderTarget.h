#pragma once
// Where the engine draws: a window's OpenGL context (the program's wxGLCanvas) or an off-screen
// buffer (OSMesa, for tests and benchmarks). The engine asks the target for the current size at
// every frame, so a viewport that follows its window needs nothing more from the window.

#include <cstdint>
#include <vector>

namespace Vyk::Engine3D {

class IRenderTarget {
 public:
  virtual ~IRenderTarget() = default;
  // Makes the target's OpenGL context current on this thread; false when there is none.
  virtual bool MakeCurrent() = 0;
  // The drawable size in pixels.
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Shows the finished frame (swaps buffers); off-screen targets finish the drawing.
  virtual void Present() = 0;
};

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
