// The GDI+ graphics object: drawing with a world transform, smoothing, paths, region clips,
// images and text into a CImage.
#pragma once

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "DrawContext.h"
#include "GdiTypes.h"
#include "GraphicsBrush.h"
#include "GraphicsFont.h"
#include "GraphicsPath.h"
#include "GraphicsPen.h"
#include "GraphicsTypes.h"
#include "Image.h"
#include "ImageAttributes.h"
#include "Matrix.h"
#include "Region.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_matrix cairo_matrix_t;

namespace Vyk::Canvas {

// Draws into an image it does not own, which must outlive it. Coordinates are world
// coordinates: the world transform, then the page unit (pixels, or points at the display's
// resolution) take them to device pixels. Fills, clips, images and text cover the pixels whose
// centres lie inside them: FillRectangle (0, 0, 10, 10) covers pixels 0 to 9, and an image drawn
// at (x, y) at its own size puts its pixel (0, 0) on device pixel (x, y). Pens are centred on
// pixel centres with the default pixel offset mode, as in GDI+: a one-unit pen from (0, 5) to
// (10, 5) covers row 5 from column 0 to 9 (an open line leaves its last pixel out, as GDI does),
// and DrawRectangle (0, 0, 10, 10) covers 0 to 10; PixelOffsetModeHalf and HighQuality put pens
// on pixel corners too.
// Nothing is antialiased until the smoothing mode (shapes) or the text rendering hint (text)
// asks for it. Failures are kept as the last status and drawing goes on.
class CGraphics {
 public:
  explicit CGraphics(CImage& image);
  // Over a device context: its image, its clip rectangle and its viewport origin.
  explicit CGraphics(CDrawContext& dc);
  ~CGraphics();
  CGraphics(const CGraphics&) = delete;
  CGraphics& operator=(const CGraphics&) = delete;

  // The status of the last call that failed since the previous question, then Ok again.
  GpStatus GetLastStatus();

  void SetSmoothingMode(SmoothingMode mode) { m_state.smoothing = mode; }
  SmoothingMode GetSmoothingMode() const { return m_state.smoothing; }
  void SetTextRenderingHint(TextRenderingHint hint) { m_state.textHint = hint; }
  TextRenderingHint GetTextRenderingHint() const { return m_state.textHint; }
  void SetPixelOffsetMode(PixelOffsetMode mode) { m_state.pixelOffset = mode; }
  PixelOffsetMode GetPixelOffsetMode() const { return m_state.pixelOffset; }
  void SetInterpolationMode(InterpolationMode mode) { m_state.interpolation = mode; }
  InterpolationMode GetInterpolationMode() const { return m_state.interpolation; }
  GpStatus SetPageUnit(Unit unit);  // UnitPixel (the default) or UnitPoint
  Unit GetPageUnit() const { return m_state.pageUnit; }
  float GetDpiX() const;
  float GetDpiY() const;

  GpStatus SetTransform(const CMatrix& matrix);
  CMatrix GetTransform() const { return m_state.transform; }
  void ResetTransform() { m_state.transform = CMatrix(); }
  void MultiplyTransform(const CMatrix& m, MatrixOrder order = MatrixOrderPrepend) { m_state.transform.Multiply(m, order); }
  void TranslateTransform(float dx, float dy, MatrixOrder order = MatrixOrderPrepend) { m_state.transform.Translate(dx, dy, order); }
  void ScaleTransform(float sx, float sy, MatrixOrder order = MatrixOrderPrepend) { m_state.transform.Scale(sx, sy, order); }
  void RotateTransform(float degrees, MatrixOrder order = MatrixOrderPrepend) { m_state.transform.Rotate(degrees, order); }

  // Saves transform, clip, modes and page unit; Restore returns to a saved state and drops the
  // later saves.
  using GraphicsState = unsigned;
  GraphicsState Save();
  GpStatus Restore(GraphicsState state);

  // Clips in world coordinates at the time of the call (kept in device coordinates).
  void SetClip(const CRegion& region, CombineMode mode = CombineModeReplace);
  void SetClip(RectF rect, CombineMode mode = CombineModeReplace) { SetClip(CRegion(rect), mode); }
  void SetClip(const CGraphicsPath& path, CombineMode mode = CombineModeReplace) { SetClip(CRegion(path), mode); }
  void IntersectClip(RectF rect) { SetClip(rect, CombineModeIntersect); }
  void ExcludeClip(RectF rect) { SetClip(rect, CombineModeExclude); }
  void ResetClip();
  bool IsClipEmpty() const;
  bool IsVisible(PointF point) const;  // the world point's pixel lies inside the clip

  void Clear(ARGB colour);  // every pixel inside the clip, replaced
  void DrawLine(const CGraphicsPen& pen, PointF from, PointF to);
  void DrawLines(const CGraphicsPen& pen, std::span<const PointF> points);
  void DrawRectangle(const CGraphicsPen& pen, RectF rect);
  void FillRectangle(const CGraphicsBrush& brush, RectF rect);
  void DrawPolygon(const CGraphicsPen& pen, std::span<const PointF> points);
  void FillPolygon(const CGraphicsBrush& brush, std::span<const PointF> points, FillMode mode = FillModeAlternate);
  void DrawEllipse(const CGraphicsPen& pen, RectF rect);
  void FillEllipse(const CGraphicsBrush& brush, RectF rect);
  void DrawArc(const CGraphicsPen& pen, RectF rect, float startAngle, float sweepAngle);
  void DrawPie(const CGraphicsPen& pen, RectF rect, float startAngle, float sweepAngle);
  void FillPie(const CGraphicsBrush& brush, RectF rect, float startAngle, float sweepAngle);
  void DrawBezier(const CGraphicsPen& pen, PointF p1, PointF p2, PointF p3, PointF p4);
  void DrawCurve(const CGraphicsPen& pen, std::span<const PointF> points, float tension = 0.5f);
  void DrawPath(const CGraphicsPen& pen, const CGraphicsPath& path);
  void FillPath(const CGraphicsBrush& brush, const CGraphicsPath& path);
  void FillRegion(const CGraphicsBrush& brush, const CRegion& region);

  // The image at its own size, its top-left at the point.
  void DrawImage(const CImage& image, float x, float y);
  // The image stretched into the rectangle (nearest pixel or filtered by the interpolation mode).
  void DrawImage(const CImage& image, RectF destination);
  // A source rectangle (pixels) into the destination, through the attributes (may be null).
  void DrawImage(const CImage& image, RectF destination, RectF source, const CImageAttributes* attributes);
  // A source rectangle (pixels) onto the parallelogram whose corners for the rectangle's
  // upper-left, upper-right and lower-left corners are points[0..2], through the attributes.
  void DrawImage(const CImage& image, const PointF points[3], RectF source, const CImageAttributes* attributes);

  // UTF-8 text at an origin (the format aligns the text on it: near is left or top, centre,
  // far is right or bottom) or in a layout rectangle (aligned in it, lines wrapped to its width,
  // not clipped to it).
  void DrawString(std::string_view text, const CGraphicsFont& font, PointF origin, const CStringFormat* format,
                  const CGraphicsBrush& brush);
  void DrawString(std::string_view text, const CGraphicsFont& font, RectF layout, const CStringFormat* format,
                  const CGraphicsBrush& brush);
  // The box the text would cover, in world coordinates.
  RectF MeasureString(std::string_view text, const CGraphicsFont& font, PointF origin, const CStringFormat* format = nullptr);
  RectF MeasureString(std::string_view text, const CGraphicsFont& font, RectF layout, const CStringFormat* format = nullptr);

  // A device context over the same image (GDI drawing between GDI+ calls), valid until
  // ReleaseHDC or the graphics' end.
  CDrawContext* GetHDC();
  void ReleaseHDC(CDrawContext* dc);

 private:
  struct sState {
    CMatrix transform;
    CRegion clip;  // device coordinates
    SmoothingMode smoothing = SmoothingModeDefault;
    TextRenderingHint textHint = TextRenderingHintSystemDefault;
    PixelOffsetMode pixelOffset = PixelOffsetModeDefault;
    InterpolationMode interpolation = InterpolationModeDefault;
    Unit pageUnit = UnitPixel;
  };

  CMatrix DeviceMatrix(bool pen) const;  // world to device
  // The graphics' Cairo context in a saved state: device space, clipped to the base rectangle;
  // null when there is nothing to draw on. End puts the state back.
  cairo_t* Context();
  cairo_t* Begin();  // Context, with the smoothing; null (and a failure) for a singular transform
  // Runs `draw` (which paints with `cr` in device space) through the clip.
  template <class Draw>
  void Clipped(cairo_t* cr, Draw draw);
  void End(cairo_t* cr);
  void SetBrush(cairo_t* cr, const CGraphicsBrush& brush);
  // Paints the image (keyed and faded by the attributes) through `toSource`, which takes user
  // coordinates to the image's pixels, inside the figure `outline` adds to the path.
  template <class Outline>
  void PaintImage(const CImage& image, const cairo_matrix_t& toSource, const CImageAttributes* attributes,
                  Outline outline);
  void StrokePath(const CGraphicsPen& pen, const CGraphicsPath& path);
  void FillPathWith(const CGraphicsBrush& brush, const CGraphicsPath& path);
  void Text(std::string_view text, const CGraphicsFont& font, RectF layout, bool bounded, const CStringFormat* format,
            const CGraphicsBrush* brush, RectF* measured);
  cairo_surface_t* ClipMask();

  CImage* m_image;
  RECT m_base{};      // device pixels a context's clip allows
  POINT m_origin{};   // a context's viewport origin
  sState m_state;
  std::vector<sState> m_saved;
  GpStatus m_status = Ok;
  cairo_surface_t* m_mask = nullptr;  // the clip as a mask, made on first use after a change
  cairo_t* m_cr = nullptr;            // over the image's surface, made on first use
  std::unique_ptr<CDrawContext> m_dc;
};

}  // namespace Vyk::Canvas
