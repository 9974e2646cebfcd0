/*
 * Lends a window's canvas to the 3-D engine. The OpenGL context is made at the first MakeCurrent
 * with the canvas on screen; until then Present does nothing, and without a canvas both sizes are
 * 0.
 */
#include "GLCanvasTarget.h"

namespace Vyk {

wxGLAttributes CGLCanvasTarget::CanvasAttributes() {
  wxGLAttributes attributes;
  attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
  return attributes;
}

CGLCanvasTarget::~CGLCanvasTarget() = default;

bool CGLCanvasTarget::MakeCurrent() {
  if (!m_canvas || !m_canvas->IsShownOnScreen()) return false;
  if (!m_context) {
    auto context = std::make_unique<wxGLContext>(m_canvas);
    // A context that is not OK is dropped here, so the next call tries again.
    if (!context->IsOK()) return false;
    m_context = std::move(context);
  }
  return m_canvas->SetCurrent(*m_context);
}

int CGLCanvasTarget::Width() const {
  return m_canvas ? static_cast<int>(m_canvas->GetClientSize().GetWidth() * m_canvas->GetContentScaleFactor()) : 0;
}

int CGLCanvasTarget::Height() const {
  return m_canvas ? static_cast<int>(m_canvas->GetClientSize().GetHeight() * m_canvas->GetContentScaleFactor()) : 0;
}

void CGLCanvasTarget::Present() {
  if (m_canvas && m_context) m_canvas->SwapBuffers();
}

}  // namespace Vyk
