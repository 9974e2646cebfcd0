/*
 * Forwards window setup, resize, clear and render calls to the engine, letting resizes through
 * only after a successful initialisation.
 */
#include "3DEngine.h"

namespace Vyk {

bool C3DEngine::InitWindow(Engine3D::IRenderTarget* window) {
  m_initialised = m_engine.Init(window);
  return m_initialised;
}

void C3DEngine::Resize() {
  if (m_initialised) m_engine.ResizeDevice();
}

bool C3DEngine::Clear() {
  m_engine.Clear(false);
  return true;
}

void C3DEngine::RenderToScreen() { m_engine.RenderToScreen(); }

}  // namespace Vyk
