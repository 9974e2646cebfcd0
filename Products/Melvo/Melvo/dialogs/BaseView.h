#pragma once
// The view base of the 2-D views: a view with a cached background. What is expensive to draw
// is drawn once into a background image; every paint copies the part that needs painting from
// it into an off-screen image, draws the light overlay on that, and hands the part to the
// screen in one copy.
//
// Plain class: the window (a wx view's panel in the program, nothing or a recorder in tests)
// is reached through IBaseViewWindow, drawing goes through Platform/canvas.

#include <memory>

#include "DrawContext.h"
#include "GdiTypes.h"
#include "Image.h"
#include "RealRect.h"

namespace Vyk {

class CHintObject;

// What the view base needs of its window.
class IBaseViewWindow {
 public:
  virtual ~IBaseViewWindow() = default;
  // The client area's size.
  virtual Canvas::RECT GetClientRect() const = 0;
  // Asks for a paint of the whole client area, without erasing it first.
  virtual void Invalidate() = 0;
};

class CBaseView {
 public:
  // The hints only the view base handles (sent by the view to itself, or by its frame).
  enum : int { kHintReset = 100, kHintRebuild = 101, kHintRepaint = 102 };

  explicit CBaseView(IBaseViewWindow* window = nullptr);
  virtual ~CBaseView();
  CBaseView(const CBaseView&) = delete;
  CBaseView& operator=(const CBaseView&) = delete;

  void SetWindow(IBaseViewWindow* window) { m_window = window; }
  IBaseViewWindow* GetWindow() const { return m_window; }
  // The colour the background is filled with before it is drawn (the system's window colour;
  // white until the window sets it).
  void SetWindowColour(Canvas::COLORREF colour) { m_windowColour = colour; }

  // 100: Reset, the client area taken from the window when it is empty, valid, then as 101;
  // 101: Rebuild, full repaint, invalidate; 102: invalidate; other hints: nothing. sender is
  // the identity of the sending view (null when none); object is the hint's object or null.
  virtual void OnUpdate(const void* sender, int hint, const CHintObject* object);
  // The window's client area became width x height: 100 while the view is not yet valid, else 101.
  void OnSize(int width, int height);
  // Paints into screen (made the client size when it is not): the whole client area after a
  // rebuild, else paintRect within it. Answers the area painted, empty when nothing was (view
  // not valid, no background, nothing to paint).
  Canvas::RECT Paint(const Canvas::RECT& paintRect, Canvas::CImage& screen);

  // For drawing clipped to a part of the view: Begin saves the context's state and clips to
  // rect; End restores the saved state and selects no clip region.
  void BeginClippedDrawing(Canvas::CDrawContext& dc, const Canvas::RECT& rect);
  void EndClippedDrawing(Canvas::CDrawContext& dc);

  bool IsValid() const { return m_valid; }
  bool NeedsFullRepaint() const { return m_fullRepaint; }
  const Canvas::RECT& ClientRect() const { return m_clientRect; }
  // The cached background, null when there is none.
  const Canvas::CImage* Background() const { return m_background.get(); }
  // The off-screen image of the last paint (the background's part with the overlay on it).
  const Canvas::CImage& OffScreen() const { return m_offScreen; }

  double ScaleX() const { return m_scaleX; }
  double ScaleY() const { return m_scaleY; }
  const CRealRect& WorldRect() const { return m_worldRect; }

 protected:
  // Draws what is cached: called on a rebuild with the background filled with the window colour.
  virtual void DrawBackground(Canvas::CDrawContext& dc) {}
  // Draws over the background's copy on every paint.
  virtual void DrawOverlay(Canvas::CDrawContext& dc) {}

  // Deletes both images, clears the valid flag, empties the client area, scale factors 1, world
  // rectangle (0, 0, 0, 0). Also on destruction.
  void Reset();
  // Deletes both images; with a client area of positive size, makes the background of that size,
  // fills it with the window colour and draws it.
  void Rebuild();

  // A second cached image for subclasses; deleted with the background.
  std::unique_ptr<Canvas::CImage>& SecondImage() { return m_second; }
  void SetScale(double x, double y) {
    m_scaleX = x;
    m_scaleY = y;
  }
  void SetWorldRect(const CRealRect& rect) { m_worldRect = rect; }
  void SetFullRepaint() { m_fullRepaint = true; }

 private:
  void Invalidate();

  IBaseViewWindow* m_window = nullptr;
  Canvas::RECT m_clientRect{};
  std::unique_ptr<Canvas::CImage> m_background;
  std::unique_ptr<Canvas::CImage> m_second;
  Canvas::CImage m_offScreen;
  bool m_valid = false;
  bool m_fullRepaint = false;
  int m_savedState = 0;
  double m_scaleX = 1.0, m_scaleY = 1.0;
  CRealRect m_worldRect;
  Canvas::COLORREF m_windowColour = 0x00FFFFFF;
};

}  // namespace Vyk
