#pragma once
// Where the engine draws: a window's OpenGL context (the program's wxGLCanvas) or an off-screen
// buffer (OSMesa, for tests and benchmarks). The engine asks the target for the current size at
// every frame, so a viewport that follows its window needs nothing more from the window.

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

}  // namespace Vyk::Engine3D
