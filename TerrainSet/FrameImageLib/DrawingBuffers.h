#pragma once
// Off-screen drawing: the bitmap factory, buffers for flicker-free views, the logo and shapes.

#include <vector>

#include "Bitmap.h"
#include "DrawContext.h"
#include "FrameImageApi.h"
#include "GdiTypes.h"
#include "PenDefinition.h"

class FRAMEIMAGE_API CCreateBitmap {
 public:
  virtual ~CCreateBitmap();
  // A width x height bitmap of the depth; both kinds (device-dependent and DIB section) are
  // bitmaps with reachable bits here. The bitmap stays empty when it cannot be made; the result
  // is always 1.
  static int CreateBitmap(Vyk::Canvas::CBitmap& bitmap, int width, int height, int bitsPerPixel, int dibSection);
};

// One off-screen buffer: a derived class paints it in DrawBuffer; Draw copies it out.
class FRAMEIMAGE_API CDoubleBuffering {
 public:
  explicit CDoubleBuffering(int dibSection = 1);
  virtual ~CDoubleBuffering();
  CDoubleBuffering(const CDoubleBuffering&) = delete;
  CDoubleBuffering& operator=(const CDoubleBuffering&) = delete;

  virtual void Draw(Vyk::Canvas::CDrawContext* output);
  virtual void DrawBuffer(Vyk::Canvas::CDrawContext* dc);
  virtual void Clear(Vyk::Canvas::COLORREF colour);
  virtual Vyk::Canvas::CDrawContext* GetBufferDC();
  virtual int CopyBufferToOutput(Vyk::Canvas::CDrawContext* output);
  // A new bitmap when the size is positive and differs (or force); the output position always.
  virtual void AdjustForScreenSize(int x, int y, int width, int height, int force);
  // A new context (holding no bitmap): call AdjustForScreenSize with force afterwards.
  virtual void AdjustForDisplaySettings();

  int NeedsBitmap() const { return m_needsBitmap; }
  const Vyk::Canvas::CBitmap& Bitmap() const { return m_bitmap; }

 private:
  Vyk::Canvas::CDrawContext* m_dc = nullptr;
  Vyk::Canvas::CBitmap m_bitmap;
  int m_needsBitmap = 1;
  int m_noContext = 1;
  int m_dibSection;
  int m_x = 0, m_y = 0, m_width = 0, m_height = 0;
};

// A background buffer repainted when needed and a dynamic buffer drawn over a copy of it.
class FRAMEIMAGE_API CTrippleBuffering {
 public:
  CTrippleBuffering();
  virtual ~CTrippleBuffering();
  CTrippleBuffering(const CTrippleBuffering&) = delete;
  CTrippleBuffering& operator=(const CTrippleBuffering&) = delete;

  virtual void Draw(Vyk::Canvas::CDrawContext* output);
  virtual void DrawBackground(Vyk::Canvas::CDrawContext* dc);
  virtual void DrawDynamic(Vyk::Canvas::CDrawContext* dc);
  virtual Vyk::Canvas::CDrawContext* GetBackgroundDC();
  virtual Vyk::Canvas::CDrawContext* GetDynamicDC();
  // The redraw-background flag (1 after construction), cleared by the call.
  virtual int MustRedrawBackground();
  virtual int CopyBackgroundToDynamic();
  virtual int CopyBackgroundToDisplay(Vyk::Canvas::CDrawContext* output);
  virtual int CopyDynamicToDisplay(Vyk::Canvas::CDrawContext* output);
  virtual void AdjustForScreenSize(int x, int y, int width, int height, int force);
  virtual void AdjustForDisplaySettings();
  virtual void ClearDynamic(Vyk::Canvas::COLORREF colour);
  virtual void ClearBackground(Vyk::Canvas::COLORREF colour);

 private:
  Vyk::Canvas::CDrawContext* m_backgroundDc = nullptr;
  Vyk::Canvas::CBitmap m_background;
  Vyk::Canvas::CDrawContext* m_dynamicDc = nullptr;
  Vyk::Canvas::CBitmap m_dynamic;
  int m_needsBitmap = 1;
  int m_noContext = 1;
  int m_redrawBackground = 1;
  int m_x = 0, m_y = 0, m_width = 0, m_height = 0;
};

class FRAMEIMAGE_API CSplashDraw {
 public:
  virtual ~CSplashDraw();
  // The library set's logo in the rectangle: a rounded rectangle (corner ellipse 0.22 of the
  // width) in red 0x0000FF, the figure inside in white; dimmed: 0x000060 and 0x606060.
  static void MoxLogo(Vyk::Canvas::CDrawContext* dc, Vyk::Canvas::RECT& rect, int dimmed);
};

// The pen a shape draws with: wider than one pixel and styled (not solid, null or inside frame)
// becomes a geometric pen at least 50 wide; else an ordinary pen of the rounded width.
FRAMEIMAGE_API Vyk::Canvas::CPen ShapePen(const CPenDefinition& pen);

class FRAMEIMAGE_API CVLPolyline {
 public:
  CVLPolyline() = default;
  virtual ~CVLPolyline();
  virtual void Draw(Vyk::Canvas::CDrawContext* dc);

  CPenDefinition m_pen;
  std::vector<Vyk::Canvas::POINT> m_points;
};

class FRAMEIMAGE_API CVLPolygon {
 public:
  CVLPolygon() = default;
  virtual ~CVLPolygon();
  // A closed polygon filled with its own fill colour, whatever brush the context held.
  virtual void Draw(Vyk::Canvas::CDrawContext* dc);

  CPenDefinition m_pen;
  Vyk::Canvas::COLORREF m_fill = 0;
  std::vector<Vyk::Canvas::POINT> m_points;
};

class FRAMEIMAGE_API CVLAxis {
 public:
  CVLAxis() = default;
  virtual ~CVLAxis();

  CVLPolyline m_first;
  CVLPolyline m_second;
};
