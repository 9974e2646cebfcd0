#pragma once
// The splash screen shown while the program starts. GTK has one user-interface thread, so the
// splash lives on it: the start-up code repaints it between its steps (CSplashController::Repaint)
// instead of running it on a thread of its own.
//
// CSplashWnd shows a bitmap (a resource drawn on the canvas, or a file) with its text; it closes
// only when allowed. CMelvoSplashWnd is Melvo's: bitmap 263, its text from the program's version
// record ("Melvo v<product version>\nBuild: <file version>\n<legal notice>").

#include <wx/frame.h>

#include <functional>
#include <memory>
#include <string>

#include "ModuleVersion.h"
#include "SplashArt.h"

namespace Vyk::Splash {

class CSplashWnd : public wxFrame {
 public:
  CSplashWnd();
  ~CSplashWnd() override;

  // The bitmap source: a resource drawn in code, or an image file.
  void SetBitmapResource(unsigned resource);
  void SetBitmapFile(const std::string& path);
  void SetSplashText(const std::string& text) { m_text = text; }
  const std::string& GetSplashText() const { return m_text; }
  void SetDropShadow(bool on) { m_dropShadow = on; }
  // Pixels of the colour key are left out of the window's shape.
  void SetLayered(bool on, Canvas::COLORREF colourKey = 0xFF00FF) {
    m_layered = on;
    m_colourKey = colourKey;
  }
  void SetDraggable(bool on) { m_draggable = on; }
  bool IsDraggable() const { return m_draggable; }
  bool HasDropShadow() const { return m_dropShadow; }

  // Loads the bitmap and creates the window of its size, centred on the screen and shown. False
  // (no window) when the bitmap cannot be loaded.
  virtual bool CreateSplash();
  // After this, a close request closes the window; before, it is refused.
  void AllowClose() { m_mayClose = true; }
  bool MayClose() const { return m_mayClose; }

  const Canvas::CImage& Bitmap() const { return m_bitmap; }
  // The bitmap with the text, as the window paints it.
  Canvas::CImage Render() const { return PaintSplash(m_bitmap, m_text); }

 private:
  void OnPaint(wxPaintEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);

  Canvas::CImage m_bitmap;
  std::string m_text;
  unsigned m_resource = 0;
  std::string m_file;
  bool m_dropShadow = false;
  bool m_layered = false;
  Canvas::COLORREF m_colourKey = 0xFF00FF;
  bool m_draggable = true;
  bool m_mayClose = false;
  bool m_dragging = false;
  wxPoint m_dragOffset;
};

class CMelvoSplashWnd : public CSplashWnd {
 public:
  CMelvoSplashWnd();
  // "Melvo v<product>\nBuild: <file>\n<legal notice>" from the record (language block
  // "040904B0"); empty when the record is of another language.
  static std::string TextFromVersion(const DynLib::sModuleVersion& version);
  // The record of the running program; false when it carries none.
  static bool ProgramVersion(DynLib::sModuleVersion& version);
};

// The splash of the start-up: shown by Start, repainted between steps, closed by End (or when the
// controller goes).
class CSplashController {
 public:
  using Factory = std::function<CSplashWnd*()>;
  CSplashController() = default;
  ~CSplashController();
  CSplashController(const CSplashController&) = delete;
  CSplashController& operator=(const CSplashController&) = delete;

  // Creates the window from the factory and shows it painted; false when it cannot be created.
  bool Start(const Factory& factory);
  // Paints the splash now (between start-up steps, while no event loop runs).
  void Repaint();
  // Closes the splash and gives the focus to `focus` (or the application's top window), brought
  // to the front. False when no splash is shown.
  bool End(wxWindow* focus = nullptr);
  CSplashWnd* Window() const { return m_window; }

 private:
  CSplashWnd* m_window = nullptr;
};

}  // namespace Vyk::Splash
