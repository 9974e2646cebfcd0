#pragma once
// The interactive tools (range tool, zoom box) over a view's canvas: what they draw goes to a
// device context of the canvas library, they see the viewport's device rectangle and transform,
// and their window shows the viewport's composed picture with what they draw over it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "DisplayManagers.h"
#include "GdiTypes.h"
#include "ToolHost.h"
#include "ToolPainter.h"

namespace Vyk::Canvas {
class CImage;
}

namespace Vyk::DisplayManagers {

// Paints the tools' primitives on a device context (not owned). Colour tokens are resolved by
// the process-wide display palette unless a resolver is given. Each call leaves the context's
// pen, brush, text colour, background mode and alignment as it found them.
class CDrawContextToolPainter : public IToolPainter {
 public:
  using ColourResolver = std::function<Vyk::Canvas::COLORREF(std::string_view token)>;
  explicit CDrawContextToolPainter(HDC dc, ColourResolver resolve = {});

  sTextSize MeasureText(const std::string& text) override;
  // A pen of the width (at least 1 pixel) and dash style, in the token's colour.
  void DrawLine(const sToolPen& pen, sDevicePoint from, sDevicePoint to) override;
  // The outlines lie inside the box, as the device context draws them with a hollow brush.
  void DrawEllipse(const sToolPen& pen, const sDeviceRect& box) override;
  void DrawRectangle(const sToolPen& pen, const sDeviceRect& box) override;
  void DrawText(const std::string& text, const sDeviceRect& box, const std::string& colour) override;

 private:
  Vyk::Canvas::COLORREF Colour(std::string_view token) const;
  HDC m_dc;
  ColourResolver m_resolve;
};

// The viewport as the tools see it: its device rectangle and its current transform.
class CViewportToolView : public IToolView {
 public:
  // The viewport is not owned and must outlive the view.
  explicit CViewportToolView(CViewport& viewport) : m_viewport(viewport) {}
  sDeviceRect GetDeviceRect() const override;
  sWorldPoint DeviceToWorld(sDevicePoint device) const override;
  sDevicePoint WorldToDevice(const sWorldPoint& world) const override;

 private:
  CViewport& m_viewport;
};

// The window of a tool over a viewport's canvas: the picture is the canvas's composed frame,
// presented to the target (the view's window device context, not owned). The mouse capture is
// the window system's; here it is only counted.
class CCanvasToolWindow : public IToolWindow {
 public:
  CCanvasToolWindow(CViewport& viewport, HDC target);
  ~CCanvasToolWindow() override;

  void CaptureMouse() override { ++m_captures; }
  void ReleaseMouse() override { --m_captures; }
  // Presents the canvas's composed frame to the target.
  void RestorePicture() override;
  // The composed frame copied off-screen, painted over, then copied to the target at once.
  void ShowOverPicture(const std::function<void(IToolPainter&)>& paint) override;

  int Captures() const { return m_captures; }

 private:
  CViewport& m_viewport;
  HDC m_target;
  int m_captures = 0;
  std::unique_ptr<Vyk::Canvas::CImage> m_copy;
};

}  // namespace Vyk::DisplayManagers
