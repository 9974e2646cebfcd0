#pragma once
// The 3-D engine's render target in the program: the OpenGL context of a wxGLCanvas.

#include <wx/glcanvas.h>

#include <memory>

#include "IRenderTarget.h"

namespace Vyk {

class CGLCanvasTarget final : public Engine3D::IRenderTarget {
 public:
  // The attributes a canvas for the engine is made with: RGBA, double buffered, a 24-bit depth
  // buffer.
  static wxGLAttributes CanvasAttributes();

  // canvas must outlive the target; the context is made at the first MakeCurrent, which needs
  // the canvas shown.
  explicit CGLCanvasTarget(wxGLCanvas* canvas) : m_canvas(canvas) {}
  ~CGLCanvasTarget() override;

  bool MakeCurrent() override;
  // The client size in device pixels.
  int Width() const override;
  int Height() const override;
  void Present() override;

 private:
  wxGLCanvas* m_canvas;
  std::unique_ptr<wxGLContext> m_context;
};

}  // namespace Vyk
