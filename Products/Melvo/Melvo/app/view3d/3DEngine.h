#pragma once
// The 3-D view's engine holder: the engine with its light engine, material and texture
// factories and immediate 2-D drawing, initialised once in the view's window.

#include "Engine.h"
#include "IRenderTarget.h"
#include "Screen2D.h"

namespace Vyk {

class C3DEngine {
 public:
  C3DEngine() = default;
  C3DEngine(const C3DEngine&) = delete;
  C3DEngine& operator=(const C3DEngine&) = delete;

  // Initialises the device in the window's OpenGL context (the window must outlive the
  // holder). Angles are degrees throughout; no frame-rate display, no debug output. The result
  // is kept as the initialised flag and returned; the reason of a failure is in LastError.
  bool InitWindow(Engine3D::IRenderTarget* window);
  bool IsInitialised() const { return m_initialised; }
  const std::string& LastError() const { return m_engine.LastError(); }
  // The device takes the window's new size; nothing before InitWindow.
  void Resize();
  // Clears the back buffer; true.
  bool Clear();
  void RenderToScreen();

  Engine3D::CEngine& GetEngine() { return m_engine; }
  Engine3D::CLightEngine& GetLightEngine() { return m_engine.Lights(); }
  Engine3D::CMaterialFactory& GetMaterialFactory() { return m_engine.Materials(); }
  Engine3D::CTextureFactory& GetTextureFactory() { return m_engine.Textures(); }
  Engine3D::CScreen2D& GetScreen2DImmediate() { return m_engine.Screen2D(); }
  Engine3D::CScreenText& GetScreen2DText() { return m_engine.Text(); }

 private:
  Engine3D::CEngine m_engine;
  bool m_initialised = false;
};

}  // namespace Vyk
