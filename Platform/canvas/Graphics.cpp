/*
 * Draws shapes, regions, images and text into a CImage through one Cairo context that is kept
 * between calls. A shape method builds a path in world coordinates and hands it to StrokePath or
 * FillPathWith; these, PaintImage and Text call Begin, draw through Clipped and finish with End.
 * Each context obtained from Context or Begin is in a saved state, so it must be given back with
 * exactly one End before the next drawing call. DeviceMatrix is the single source of the
 * world-to-device mapping, while the clip in m_state is already in device pixels. The cached mask
 * in m_mask belongs to the current clip, so code that changes the clip must drop it. Failures are
 * stored in m_status and stay there until GetLastStatus is called.
 */
#include "Graphics.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstring>
#include <optional>
#include <utility>

#include "CairoSupport.h"

namespace Vyk::Canvas {
namespace {

// The six elements are passed in the order Cairo expects: xx, yx, xy, yy, then the translation.
cairo_matrix_t CairoMatrix(const CMatrix& m) {
  const auto& e = m.Elements();
  cairo_matrix_t c;
  cairo_matrix_init(&c, e[0], e[1], e[2], e[3], e[4], e[5]);
  return c;
}

bool Antialiased(SmoothingMode mode) { return mode == SmoothingModeHighQuality || mode == SmoothingModeAntiAlias || mode > 4; }
// Relies on the numeric order of the hints: AntiAliasGridFit and every value above it count as
// antialiased.
bool AntialiasedText(TextRenderingHint hint) { return hint >= TextRenderingHintAntiAliasGridFit; }

// Sets the dash pattern in multiples of the pen width, taken as at least 1. A dash pen of width 2
// gets 6 on and 2 off; one of width 0.5 still gets 3 on and 1 off, and width 0 does not collapse
// the pattern to all zeros, which Cairo treats as an error.
void PenDashes(cairo_t* cr, const CGraphicsPen& pen) {
  static const double dash[] = {3, 1}, dot[] = {1, 1}, dashDot[] = {3, 1, 1, 1}, dashDotDot[] = {3, 1, 1, 1, 1, 1};
  const double* pattern = nullptr;
  int count = 0;
  switch (pen.GetDashStyle()) {
    case DashStyleDash: pattern = dash, count = 2; break;
    case DashStyleDot: pattern = dot, count = 2; break;
    case DashStyleDashDot: pattern = dashDot, count = 4; break;
    case DashStyleDashDotDot: pattern = dashDotDot, count = 6; break;
    default: break;
  }
  // A solid pen, or a style not listed above, leaves Cairo's dash setting alone. That setting is
  // part of the saved state, so End removes the dashes of one stroke before the next.
  if (!pattern) return;
  // Six entries hold the longest pattern, dash-dot-dot; a longer one needs a larger array.
  double scaled[6];
  const double w = std::max(pen.GetWidth(), 1.0f);
  for (int i = 0; i < count; ++i) scaled[i] = pattern[i] * w;
  cairo_set_dash(cr, scaled, count, 0);
}

// Clips `cr` to a region in device coordinates with Cairo's own clip: a rectangle, or each of the
// region's paths in turn, cut without antialiasing so that pixel centres decide as in the
// region's mask. False (and `cr` untouched) for a region that needs its mask.
bool ClipToRegion(cairo_t* cr, const CRegion& region) {
  const std::optional<RECT> box = region.PixelBox();
  std::vector<const CGraphicsPath*> paths;
  // Both questions are asked before anything in the context changes, which is what lets the caller
  // fall back to a mask after a false result.
  if (!box && !region.CommonPaths(paths)) return false;
  // The clip is part of Cairo's saved state: what is changed for it is put back by hand.
  cairo_matrix_t current;
  cairo_get_matrix(cr, &current);
  // The region is already in device pixels, so the caller's transform must not apply to it again.
  cairo_identity_matrix(cr);
  // cairo_clip cuts with the whole current path, so leftovers of an earlier one would widen the
  // clip.
  cairo_new_path(cr);
  if (box) {
    cairo_rectangle(cr, box->left, box->top, box->Width(), box->Height());
    cairo_clip(cr);
  } else {
    const cairo_antialias_t antialias = cairo_get_antialias(cr);
    const cairo_fill_rule_t rule = cairo_get_fill_rule(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // Each cairo_clip intersects with the clip so far and then empties the path, so the result is
    // the area common to all the paths. Each path brings its own fill rule.
    for (const CGraphicsPath* path : paths) {
      path->Replay(cr, CMatrix(), true);
      cairo_set_fill_rule(cr, path->GetFillMode() == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
      cairo_clip(cr);
    }
    cairo_set_antialias(cr, antialias);
    cairo_set_fill_rule(cr, rule);
  }
  // Only the matrix, antialiasing and fill rule are put back. The clip itself stays in force until
  // a cairo_restore, which End performs.
  cairo_set_matrix(cr, &current);
  return true;
}

// The image with the attributes' key colours made transparent, in `keyed` when there are any.
const CImage& KeyedImage(const CImage& image, const CImageAttributes* attributes, CImage& keyed) {
  // Without keys the caller's image is returned by reference and no copy is made. Otherwise the
  // result refers to `keyed`, so `keyed` must live as long as the result is used.
  if (!attributes || !attributes->Keyed()) return image;
  keyed = image;
  for (int y = 0; y < keyed.Height(); ++y) {
    uint32_t* row = keyed.Row(y);
    // Stored pixels are premultiplied while keys are compared as plain colours, hence the
    // conversion. Fully transparent pixels are skipped because they already draw nothing.
    for (int x = 0; x < keyed.Width(); ++x)
      if (AlphaOf(row[x]) != 0 && attributes->IsKey(CImage::Unpremultiply(row[x]))) row[x] = 0;
  }
  return keyed;
}

}  // namespace

// The base area is the whole image, and the viewport origin stays at (0, 0).
CGraphics::CGraphics(CImage& image) : m_image(&image), m_base{0, 0, image.Width(), image.Height()} {}

// The context's clip box is relative to its viewport origin, so the origin is added to get image
// pixels: a box starting at 5 with an origin of 10 gives a base starting at 15. The image pointer
// may be null, which is why the drawing code tests it.
CGraphics::CGraphics(CDrawContext& dc) : m_image(dc.GetImage()) {
  const RECT box = dc.GetClipBox();
  m_origin = dc.GetViewportOrg();
  m_base = {box.left + m_origin.x, box.top + m_origin.y, box.right + m_origin.x, box.bottom + m_origin.y};
}

CGraphics::~CGraphics() {
  if (m_cr) cairo_destroy(m_cr);
  if (m_mask) cairo_surface_destroy(m_mask);
}

// Reading the status also resets it to Ok. Calls that succeed do not clear an earlier failure, so
// a caller can draw a whole batch and ask once.
GpStatus CGraphics::GetLastStatus() { return std::exchange(m_status, Ok); }

GpStatus CGraphics::SetPageUnit(Unit unit) {
  if (unit != UnitPixel && unit != UnitPoint && unit != UnitWorld) return m_status = InvalidParameter;
  // UnitWorld is stored as UnitPixel, so GetPageUnit reports UnitPixel afterwards.
  m_state.pageUnit = unit == UnitWorld ? UnitPixel : unit;
  return Ok;
}

// Both resolutions come from a temporary device context built on each call.
float CGraphics::GetDpiX() const { return static_cast<float>(CDrawContext().GetDeviceCaps(LOGPIXELSX)); }
float CGraphics::GetDpiY() const { return static_cast<float>(CDrawContext().GetDeviceCaps(LOGPIXELSY)); }

GpStatus CGraphics::SetTransform(const CMatrix& matrix) {
  // A singular matrix is refused and the previous transform stays in force.
  if (!matrix.IsInvertible()) return m_status = InvalidParameter;
  m_state.transform = matrix;
  return Ok;
}

// The returned value is the depth of the stack after the push, so the first save gives 1 and 0 is
// never a valid state.
CGraphics::GraphicsState CGraphics::Save() {
  m_saved.push_back(m_state);
  return static_cast<GraphicsState>(m_saved.size());
}

GpStatus CGraphics::Restore(GraphicsState state) {
  if (state == 0 || state > m_saved.size()) return m_status = InvalidParameter;
  // The state is copied out before the stack is cut. With three saves, Restore(2) takes entry 1
  // and leaves one entry, so states 2 and 3 can no longer be restored.
  m_state = m_saved[state - 1];
  m_saved.resize(state - 1);
  // The restored clip may differ from the one the mask was made for, so the mask is dropped and
  // made again when next needed.
  if (m_mask) cairo_surface_destroy(std::exchange(m_mask, nullptr));
  return Ok;
}

// Appends in a fixed order: world transform, page unit, then viewport origin. With points at 96
// dpi the scale is 96 / 72, so 72 units become 96 pixels. The origin comes last because it is in
// device pixels and must not be scaled. For pens the half pixel is added at the same stage, so it
// stays half a device pixel at any zoom.
CMatrix CGraphics::DeviceMatrix(bool pen) const {
  CMatrix m = m_state.transform;
  if (m_state.pageUnit == UnitPoint) m.Scale(GetDpiX() / 72.0, GetDpiY() / 72.0, MatrixOrderAppend);
  double dx = m_origin.x, dy = m_origin.y;
  if (pen && m_state.pixelOffset != PixelOffsetModeHalf && m_state.pixelOffset != PixelOffsetModeHighQuality)
    dx += 0.5, dy += 0.5;
  m.Translate(dx, dy, MatrixOrderAppend);
  return m;
}

// The region is taken to device pixels with the transform of this moment, so later transform
// changes do not move the clip. An infinite region has no outline to map and is combined as it is.
void CGraphics::SetClip(const CRegion& region, CombineMode mode) {
  CRegion device = region;
  if (!device.IsInfinite()) device.Transform(DeviceMatrix(false));
  if (mode == CombineModeReplace) m_state.clip = device;
  else m_state.clip.Combine(device, mode);
  if (m_mask) cairo_surface_destroy(std::exchange(m_mask, nullptr));
}

void CGraphics::ResetClip() {
  m_state.clip.MakeInfinite();
  if (m_mask) cairo_surface_destroy(std::exchange(m_mask, nullptr));
}

// Rasterises the clip into a new mask and looks for a nonzero byte within both the base area and
// the image. The cost grows with the image size, and the cached mask is not used because the
// method is const. With no image the clip counts as empty.
bool CGraphics::IsClipEmpty() const {
  if (!m_image) return true;
  cairo_surface_t* mask = m_state.clip.Mask(m_image->Width(), m_image->Height(), 0, 0);
  bool empty = true;
  const uint8_t* data = cairo_image_surface_get_data(mask);
  const int stride = cairo_image_surface_get_stride(mask);
  for (int y = std::max(0, m_base.top); y < std::min(m_image->Height(), m_base.bottom) && empty; ++y)
    for (int x = std::max(0, m_base.left); x < std::min(m_image->Width(), m_base.right); ++x)
      if (data[y * stride + x]) {
        empty = false;
        break;
      }
  cairo_surface_destroy(mask);
  return empty;
}

bool CGraphics::IsVisible(PointF point) const {
  double x = point.X, y = point.Y;
  DeviceMatrix(false).Map(x, y);
  // Floor rather than a plain cast, because a cast rounds towards zero: -0.3 must belong to pixel
  // -1, outside the image, and not to pixel 0. The clip is then tested at the pixel's centre.
  const int px = static_cast<int>(std::floor(x)), py = static_cast<int>(std::floor(y));
  if (px < m_base.left || px >= m_base.right || py < m_base.top || py >= m_base.bottom) return false;
  return m_state.clip.IsVisible(px + 0.5f, py + 0.5f);
}

// The mask stays owned by the graphics; callers must not destroy it. It covers the full image, so
// it can be laid at (0, 0) and indexed by image coordinates.
cairo_surface_t* CGraphics::ClipMask() {
  if (!m_mask) m_mask = m_state.clip.Mask(m_image->Width(), m_image->Height(), 0, 0);
  return m_mask;
}

cairo_t* CGraphics::Context() {
  if (!m_image) return nullptr;
  cairo_surface_t* surface = m_image->Surface();
  if (!surface) return nullptr;
  // The base area may reach beyond the image, so it is cut to the image's bounds.
  const RECT area{std::max(0, m_base.left), std::max(0, m_base.top), std::min(m_image->Width(), m_base.right),
                  std::min(m_image->Height(), m_base.bottom)};
  if (area.IsEmpty()) return nullptr;
  // One context for the graphics' life, made again when the image has taken other pixels.
  if (m_cr && cairo_get_target(m_cr) != surface) cairo_destroy(std::exchange(m_cr, nullptr));
  if (!m_cr) {
    m_cr = cairo_create(surface);
    // The base clip is set once, before any save, so it is what each End returns to. It cannot be
    // widened later without a new context.
    cairo_rectangle(m_cr, area.left, area.top, area.Width(), area.Height());
    cairo_clip(m_cr);
    cairo_new_path(m_cr);
  }
  // Every non-null result has one open save, which End closes.
  cairo_save(m_cr);
  return m_cr;
}

cairo_t* CGraphics::Begin() {
  if (!m_image || !m_image->Surface()) return nullptr;
  const RECT area{std::max(0, m_base.left), std::max(0, m_base.top), std::min(m_image->Width(), m_base.right),
                  std::min(m_image->Height(), m_base.bottom)};
  if (area.IsEmpty()) return nullptr;
  // SetTransform refuses singular matrices, but calls such as ScaleTransform(0, 1) change the
  // matrix directly, so it is tested again here. Cairo would put the whole context in an error
  // state if given such a matrix. The test follows the area checks, so a call with nothing to draw
  // on reports no failure.
  if (!DeviceMatrix(false).IsInvertible()) {
    m_status = InvalidParameter;
    return nullptr;
  }
  cairo_t* cr = Context();
  if (cr) cairo_set_antialias(cr, Antialiased(m_state.smoothing) ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  return cr;
}

// `draw` runs exactly once, either directly on `cr` under Cairo's clip or into a group that is
// then painted through the mask. It must set the matrix it needs, since it starts in device space.
template <class Draw>
void CGraphics::Clipped(cairo_t* cr, Draw draw) {
  if (m_state.clip.IsInfinite() || ClipToRegion(cr, m_state.clip)) {
    draw();
    return;
  }
  // The group collects the drawing on a transparent layer. Popping it restores the state from
  // before the push and makes the layer the source, so settings made by `draw` do not leak out.
  cairo_push_group(cr);
  draw();
  cairo_pop_group_to_source(cr);
  // The mask is in image pixels, so it has to be placed without a transform.
  cairo_identity_matrix(cr);
  cairo_mask_surface(cr, ClipMask(), 0, 0);
}

void CGraphics::End(cairo_t* cr) {
  // Back to the state Context found: base clip alone, no path.
  cairo_new_path(cr);
  // This also removes the clip, dashes, source and matrix of the drawing just made.
  cairo_restore(cr);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    m_status = GenericError;
    // Clearing m_cr makes the next Context call create a new context, so one failed drawing does
    // not stop later ones.
    cairo_destroy(std::exchange(m_cr, nullptr));  // a context in error draws nothing more
  }
  // Finishes pending Cairo work so that code reading or writing the image's rows directly sees the
  // result.
  cairo_surface_flush(m_image->Surface());
}

// Cairo ties a pattern to the matrix in force when it becomes the source, so the matrix is set
// first and put back afterwards. The caller's matrix is unchanged on return.
void CGraphics::SetBrush(cairo_t* cr, const CGraphicsBrush& brush) {
  switch (brush.Kind()) {
    case CGraphicsBrush::Solid: detail::SetSourceArgb(cr, brush.GetColor()); return;
    case CGraphicsBrush::Hatch: {
      // Aligned to the device origin. (The source is part of Cairo's saved state, so the
      // matrix is put back by hand rather than by a restore.)
      cairo_matrix_t current;
      cairo_get_matrix(cr, &current);
      cairo_identity_matrix(cr);
      cairo_pattern_t* p = detail::HatchPattern(brush.HatchStyleOf(), brush.GetColor(), brush.BackColor());
      cairo_set_source(cr, p);
      // The context holds its own reference to the source, so the local one can be released.
      cairo_pattern_destroy(p);
      cairo_set_matrix(cr, &current);
      return;
    }
    case CGraphicsBrush::Texture: {
      cairo_pattern_t* p = brush.TexturePattern();
      if (!p) {
        // A brush with no pattern paints fully transparent instead of leaving the previous source
        // active.
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
        return;
      }
      cairo_matrix_t current;
      cairo_get_matrix(cr, &current);
      const cairo_matrix_t device = CairoMatrix(DeviceMatrix(false));
      // The texture follows the world transform and page unit, unlike a hatch, which keeps its
      // size and alignment on the device.
      cairo_set_matrix(cr, &device);
      cairo_matrix_t m;
      cairo_matrix_init_identity(&m);
      // Cairo's pattern matrix leads from user space to the pattern, the opposite direction to the
      // brush transform, hence the inverse. A transform that cannot be inverted leaves the
      // identity in place.
      CMatrix inverse = brush.GetTransform();
      if (inverse.Invert() == Ok) m = CairoMatrix(inverse);
      cairo_pattern_set_matrix(p, &m);
      cairo_set_source(cr, p);
      cairo_set_matrix(cr, &current);
      return;
    }
  }
}

void CGraphics::StrokePath(const CGraphicsPen& pen, const CGraphicsPath& path) {
  // Written as a negation so that a NaN width is refused along with negative ones; a width of 0
  // passes.
  if (!(pen.GetWidth() >= 0)) {
    m_status = InvalidParameter;
    return;
  }
  cairo_t* cr = Begin();
  if (!cr) return;
  Clipped(cr, [&] {
    // The path is replayed under the pen matrix, which includes the half-pixel shift when the
    // offset mode asks for it.
    const cairo_matrix_t device = CairoMatrix(DeviceMatrix(true));
    cairo_set_matrix(cr, &device);
    path.Replay(cr, CMatrix());
    // A pen narrower than a device pixel (width 0 included) is drawn one device pixel wide.
    double width = pen.GetWidth();
    // The width is measured along the user x axis. At a scale of 2, a pen of width 0.25 comes to
    // 0.5 device pixels, so it is replaced by the length of one device pixel in user units, which
    // is 0.5.
    double dx = width, dy = 0;
    cairo_user_to_device_distance(cr, &dx, &dy);
    if (std::hypot(dx, dy) < 1.0) {
      double ux = 1, uy = 0;
      cairo_device_to_user_distance(cr, &ux, &uy);
      width = std::hypot(ux, uy);
    }
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, pen.GetLineJoin() == LineJoinRound   ? CAIRO_LINE_JOIN_ROUND
                            : pen.GetLineJoin() == LineJoinBevel ? CAIRO_LINE_JOIN_BEVEL
                                                                 : CAIRO_LINE_JOIN_MITER);
    cairo_set_line_cap(cr, pen.GetLineCap() == LineCapRound    ? CAIRO_LINE_CAP_ROUND
                           : pen.GetLineCap() == LineCapSquare ? CAIRO_LINE_CAP_SQUARE
                                                               : CAIRO_LINE_CAP_BUTT);
    PenDashes(cr, pen);
    detail::SetSourceArgb(cr, pen.GetColor());
    cairo_stroke(cr);
  });
  End(cr);
}

// The brush is set after the path is replayed; changing the matrix for the brush does not move a
// path already added, since Cairo keeps its points in device space.
void CGraphics::FillPathWith(const CGraphicsBrush& brush, const CGraphicsPath& path) {
  cairo_t* cr = Begin();
  if (!cr) return;
  Clipped(cr, [&] {
    // The path goes in device coordinates, so that it can be cut to the range Cairo fills.
    cairo_identity_matrix(cr);
    path.Replay(cr, DeviceMatrix(false), true);
    cairo_set_fill_rule(cr, path.GetFillMode() == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    SetBrush(cr, brush);
    cairo_fill(cr);
  });
  End(cr);
}

// Takes one of three ways: direct row writes when the clip is infinite or a pixel rectangle, a
// Cairo paint when Cairo can hold the clip, and otherwise a loop over the mask. Each replaces the
// pixel, alpha included, rather than blending.
void CGraphics::Clear(ARGB colour) {
  if (!m_image) return;
  const uint32_t pixel = CImage::Premultiply(colour);
  RECT area{std::max(0, m_base.left), std::max(0, m_base.top), std::min(m_image->Width(), m_base.right),
            std::min(m_image->Height(), m_base.bottom)};
  std::optional<RECT> box;
  if (!m_state.clip.IsInfinite()) box = m_state.clip.PixelBox();
  if (m_state.clip.IsInfinite() || box) {
    if (box) area = {std::max(area.left, box->left), std::max(area.top, box->top), std::min(area.right, box->right),
                     std::min(area.bottom, box->bottom)};
    if (area.IsEmpty()) return;
    // One row filled, the others copied from it.
    uint32_t* first = m_image->Row(area.top) + area.left;
    std::fill(first, first + area.Width(), pixel);
    for (int y = area.top + 1; y < area.bottom; ++y)
      std::memcpy(m_image->Row(y) + area.left, first, static_cast<std::size_t>(area.Width()) * sizeof(uint32_t));
    return;
  }
  // Context rather than Begin, because a clear depends on neither the transform nor the smoothing,
  // and a singular transform must not stop it.
  cairo_t* cr = Context();
  if (!cr) return;
  if (ClipToRegion(cr, m_state.clip)) {
    // The pixel itself as the source, copied unchanged wherever the clip holds.
    cairo_surface_t* source = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_surface_flush(source);
    *reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(source)) = pixel;
    cairo_surface_mark_dirty(source);
    cairo_set_source_surface(cr, source, 0, 0);
    // Repeating the single pixel covers the whole clip, and nearest filtering keeps its value
    // unaltered.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    // With Cairo's default operator a half-transparent colour would mix with the old pixels
    // instead of replacing them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_surface_destroy(source);
    End(cr);
    return;
  }
  // Closes the state opened above, and flushes the surface before the rows are written directly.
  End(cr);
  // Borrowed from the cache, so it is not destroyed here. A nonzero mask byte replaces the pixel
  // completely.
  cairo_surface_t* s = ClipMask();
  const uint8_t* mask = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = area.top; y < area.bottom; ++y) {
    uint32_t* row = m_image->Row(y);
    for (int x = area.left; x < area.right; ++x)
      if (mask[y * stride + x]) row[x] = pixel;
  }
}

void CGraphics::DrawLine(const CGraphicsPen& pen, PointF from, PointF to) {
  CGraphicsPath path;
  path.AddLine(from, to);
  StrokePath(pen, path);
}

void CGraphics::DrawLines(const CGraphicsPen& pen, std::span<const PointF> points) {
  // A line needs two points; fewer are reported as a failure.
  if (points.size() < 2) {
    m_status = InvalidParameter;
    return;
  }
  CGraphicsPath path;
  path.AddLines(points);
  StrokePath(pen, path);
}

void CGraphics::DrawRectangle(const CGraphicsPen& pen, RectF rect) {
  CGraphicsPath path;
  path.AddRectangle(rect);
  StrokePath(pen, path);
}

void CGraphics::FillRectangle(const CGraphicsBrush& brush, RectF rect) {
  CGraphicsPath path;
  path.AddRectangle(rect);
  FillPathWith(brush, path);
}

void CGraphics::DrawPolygon(const CGraphicsPen& pen, std::span<const PointF> points) {
  CGraphicsPath path;
  path.AddPolygon(points);
  StrokePath(pen, path);
}

void CGraphics::FillPolygon(const CGraphicsBrush& brush, std::span<const PointF> points, FillMode mode) {
  // Fewer than three points enclose no area, so nothing is drawn and, unlike in DrawLines, no
  // failure is recorded.
  if (points.size() < 3) return;
  // The mode picks the fill rule in FillPathWith: for a five-pointed star drawn in one stroke,
  // alternate leaves the middle empty and winding fills it.
  CGraphicsPath path(mode);
  path.AddPolygon(points);
  FillPathWith(brush, path);
}

void CGraphics::DrawEllipse(const CGraphicsPen& pen, RectF rect) {
  CGraphicsPath path;
  path.AddEllipse(rect);
  StrokePath(pen, path);
}

void CGraphics::FillEllipse(const CGraphicsBrush& brush, RectF rect) {
  CGraphicsPath path;
  path.AddEllipse(rect);
  FillPathWith(brush, path);
}

void CGraphics::DrawArc(const CGraphicsPen& pen, RectF rect, float startAngle, float sweepAngle) {
  CGraphicsPath path;
  path.AddArc(rect, startAngle, sweepAngle);
  StrokePath(pen, path);
}

void CGraphics::DrawPie(const CGraphicsPen& pen, RectF rect, float startAngle, float sweepAngle) {
  CGraphicsPath path;
  path.AddPie(rect, startAngle, sweepAngle);
  StrokePath(pen, path);
}

void CGraphics::FillPie(const CGraphicsBrush& brush, RectF rect, float startAngle, float sweepAngle) {
  CGraphicsPath path;
  path.AddPie(rect, startAngle, sweepAngle);
  FillPathWith(brush, path);
}

void CGraphics::DrawBezier(const CGraphicsPen& pen, PointF p1, PointF p2, PointF p3, PointF p4) {
  CGraphicsPath path;
  path.AddBezier(p1, p2, p3, p4);
  StrokePath(pen, path);
}

void CGraphics::DrawCurve(const CGraphicsPen& pen, std::span<const PointF> points, float tension) {
  if (points.size() < 2) {
    m_status = InvalidParameter;
    return;
  }
  CGraphicsPath path;
  path.AddCurve(points, tension);
  StrokePath(pen, path);
}

void CGraphics::DrawPath(const CGraphicsPen& pen, const CGraphicsPath& path) { StrokePath(pen, path); }
void CGraphics::FillPath(const CGraphicsBrush& brush, const CGraphicsPath& path) { FillPathWith(brush, path); }

void CGraphics::FillRegion(const CGraphicsBrush& brush, const CRegion& region) {
  if (!m_image) return;
  CRegion device = region;
  if (!device.IsInfinite()) device.Transform(DeviceMatrix(false));
  // The region is cut with the clip up front, so the painting below does not go through Clipped.
  // Both are in device coordinates by now.
  if (!m_state.clip.IsInfinite()) device.Intersect(m_state.clip);
  cairo_t* cr = Begin();
  if (!cr) return;
  // An infinite result means that neither the region nor the clip limits anything, so the paint
  // fills the base area.
  if (device.IsInfinite() || ClipToRegion(cr, device)) {
    SetBrush(cr, brush);
    cairo_paint(cr);
  } else {
    // Unions, exclusions and the like, through their mask.
    cairo_surface_t* mask = device.Mask(m_image->Width(), m_image->Height(), 0, 0);
    SetBrush(cr, brush);
    // The brush has fixed its own matrix by now, so resetting the matrix affects only where the
    // mask is laid.
    cairo_identity_matrix(cr);
    cairo_mask_surface(cr, mask, 0, 0);
    cairo_surface_destroy(mask);
  }
  End(cr);
}

// The image's pixel size is used as a size in world units, so a transform or a page unit of points
// still scales it.
void CGraphics::DrawImage(const CImage& image, float x, float y) {
  DrawImage(image, RectF{x, y, static_cast<float>(image.Width()), static_cast<float>(image.Height())},
            RectF{0, 0, static_cast<float>(image.Width()), static_cast<float>(image.Height())}, nullptr);
}

void CGraphics::DrawImage(const CImage& image, RectF destination) {
  DrawImage(image, destination, RectF{0, 0, static_cast<float>(image.Width()), static_cast<float>(image.Height())}, nullptr);
}

template <class Outline>
void CGraphics::PaintImage(const CImage& image, const cairo_matrix_t& toSource, const CImageAttributes* attributes,
                           Outline outline) {
  CImage keyed;  // keyed pixels become transparent in a copy; the caller's image stays as it is
  const CImage& drawn = KeyedImage(image, attributes, keyed);
  const double opacity = attributes ? attributes->Opacity() : 1.0;
  // An image without a surface is left before Begin, so no saved state is opened that would need
  // an End.
  if (!drawn.Surface()) return;
  cairo_t* cr = Begin();
  if (!cr) return;
  Clipped(cr, [&] {
    const cairo_matrix_t device = CairoMatrix(DeviceMatrix(false));
    cairo_set_matrix(cr, &device);
    // The matrix given to this pattern leads from user space to source pixels, so the device
    // matrix has to be current when the pattern becomes the source.
    cairo_pattern_t* p = cairo_pattern_create_for_surface(drawn.Surface());
    cairo_pattern_set_matrix(p, &toSource);
    // Plain bilinear reads four source pixels a device pixel whatever the scale; the other modes
    // filter every source pixel that a device pixel covers.
    const InterpolationMode mode = m_state.interpolation;
    cairo_pattern_set_filter(p, mode == InterpolationModeNearestNeighbor ? CAIRO_FILTER_NEAREST
                                : mode == InterpolationModeBilinear      ? CAIRO_FILTER_BILINEAR
                                                                         : CAIRO_FILTER_GOOD);
    // Filtering near the border reads beyond the image; padding repeats the edge pixels there,
    // where transparent ones would make the edges fade.
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
    cairo_save(cr);
    outline(cr);
    // The outline serves as a clip because cairo_paint_with_alpha, which applies the opacity, has
    // no path of its own and fills the whole clip.
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, opacity);
    cairo_restore(cr);
  });
  End(cr);
}

void CGraphics::DrawImage(const CImage& image, RectF dst, RectF src, const CImageAttributes* attributes) {
  // A zero destination size would divide by zero below. Negative sizes are allowed and mirror the
  // image.
  if (image.Width() == 0 || image.Height() == 0 || dst.Width == 0 || dst.Height == 0) return;
  if (src.Width <= 0 || src.Height <= 0) {
    m_status = InvalidParameter;
    return;
  }
  // Source pixels per destination unit. Stretching a source 100 wide at 0 to a destination 200
  // wide at 10 gives sx = 0.5 and an offset of -5, so x = 10 reads source 0 and x = 210 reads
  // source 100. With a width of -200, sx is -0.5 and the offset 5, so x = -190 reads source 100.
  const double sx = src.Width / dst.Width, sy = src.Height / dst.Height;
  cairo_matrix_t toSource;
  cairo_matrix_init(&toSource, sx, 0, 0, sy, src.X - dst.X * sx, src.Y - dst.Y * sy);
  PaintImage(image, toSource, attributes, [&](cairo_t* cr) { cairo_rectangle(cr, dst.X, dst.Y, dst.Width, dst.Height); });
}

void CGraphics::DrawImage(const CImage& image, const PointF points[3], RectF src, const CImageAttributes* attributes) {
  if (!points || image.Width() == 0 || image.Height() == 0) return;
  if (src.Width <= 0 || src.Height <= 0) {
    m_status = InvalidParameter;
    return;
  }
  // Source (u, v) to destination: p0 + (u - X) / W * (p1 - p0) + (v - Y) / H * (p2 - p0).
  cairo_matrix_t toDestination;
  // Corners (0, 0), (100, 0) and (20, 50) with a 50 by 25 source give xx = 2, xy = 0.8 and yy = 2,
  // so the source's far corner (50, 25) lands on (120, 50).
  const double xx = (points[1].X - points[0].X) / src.Width, yx = (points[1].Y - points[0].Y) / src.Width;
  const double xy = (points[2].X - points[0].X) / src.Height, yy = (points[2].Y - points[0].Y) / src.Height;
  cairo_matrix_init(&toDestination, xx, yx, xy, yy, points[0].X - xx * src.X - xy * src.Y,
                    points[0].Y - yx * src.X - yy * src.Y);
  cairo_matrix_t toSource = toDestination;
  if (cairo_matrix_invert(&toSource) != CAIRO_STATUS_SUCCESS) return;  // a flat parallelogram shows nothing
  PaintImage(image, toSource, attributes, [&](cairo_t* cr) {
    cairo_move_to(cr, points[0].X, points[0].Y);
    cairo_line_to(cr, points[1].X, points[1].Y);
    // The fourth corner is not given; it follows as p1 + p2 - p0.
    cairo_line_to(cr, points[1].X + points[2].X - points[0].X, points[1].Y + points[2].Y - points[0].Y);
    cairo_line_to(cr, points[2].X, points[2].Y);
    cairo_close_path(cr);
  });
}

// Serves both drawing and measuring: a null brush only measures and needs no image. A layout is
// taken from the cache or made, then positioned, then optionally shown. With `bounded` the text is
// aligned inside the rectangle, otherwise around its top-left point.
void CGraphics::Text(std::string_view text, const CGraphicsFont& font, RectF layoutRect, bool bounded,
                     const CStringFormat* format, const CGraphicsBrush* brush, RectF* measured) {
  // Set first so that every early return leaves a box of zero size at the layout position.
  if (measured) *measured = {layoutRect.X, layoutRect.Y, 0, 0};
  if (!font.IsAvailable()) {
    m_status = FontFamilyNotFound;
    return;
  }
  if (text.empty()) return;
  const CStringFormat f = format ? *format : CStringFormat{};
  detail::sTextStyle style;
  style.face = font.GetFamily();
  // A point size is turned into pixels by the display resolution: 12 points at 96 dpi become 16.
  style.pixelSize = font.GetUnit() == UnitPoint ? font.GetSize() * GetDpiY() / 72.0 : font.GetSize();
  style.weight = (font.GetStyle() & FontStyleBold) ? FW_BOLD : FW_NORMAL;
  style.italic = font.GetStyle() & FontStyleItalic;
  style.underline = font.GetStyle() & FontStyleUnderline;
  style.strikeout = font.GetStyle() & FontStyleStrikeout;
  style.antialias = AntialiasedText(m_state.textHint);

  const cairo_matrix_t device = CairoMatrix(DeviceMatrix(false));
  // Long texts (a document, not a label) and texts under a transform or size that is not a
  // number are laid out for the call alone.
  const bool keep = text.size() <= detail::kLongestKeptText && std::isfinite(style.pixelSize) &&
                    std::isfinite(device.xx) && std::isfinite(device.yx) && std::isfinite(device.xy) &&
                    std::isfinite(device.yy);
  detail::sLayoutKey key;
  if (keep) key.text.assign(text);
  // `style` is moved from here on, so later code reads key.style.
  key.style = std::move(style);
  // The translation is left out of the key, so the same text drawn at another position finds the
  // same layout.
  key.xx = device.xx, key.yx = device.yx, key.xy = device.xy, key.yy = device.yy;
  if (bounded && layoutRect.Width > 0) {
    // Pango widths are integers in 1/1024 of a unit, so 200 becomes 204800. The product is formed
    // and limited as a double because converting a value beyond INT_MAX to int is undefined.
    key.width = static_cast<int>(std::min<double>(static_cast<double>(layoutRect.Width) * PANGO_SCALE, INT_MAX));
    key.alignment = f.alignment == StringAlignmentCenter ? PANGO_ALIGN_CENTER
                    : f.alignment == StringAlignmentFar  ? PANGO_ALIGN_RIGHT
                                                         : PANGO_ALIGN_LEFT;
  }
  // From here to the End at the bottom there must be no early return, or the saved state would
  // stay open.
  cairo_t* cr = brush ? Begin() : nullptr;
  if (brush && !cr) return;
  const detail::sCachedLayout* cached = keep ? detail::FindLayout(key) : nullptr;
  detail::sCachedLayout single;
  if (!cached) {
    // Laid out once on a surface of the same kind, with the same turn and scale.
    cairo_surface_t* scratch = nullptr;
    cairo_t* maker = cr;
    if (!maker) {
      // Measuring has no drawing context, so a one-pixel surface stands in. It can be destroyed
      // straight after, because the layout is an object of its own.
      scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
      maker = cairo_create(scratch);
    }
    cairo_set_matrix(maker, &device);
    PangoLayout* made = detail::MakeLayout(maker, text, key.style);
    if (key.width >= 0) {
      pango_layout_set_width(made, key.width);
      pango_layout_set_wrap(made, PANGO_WRAP_WORD_CHAR);
      pango_layout_set_alignment(made, static_cast<PangoAlignment>(key.alignment));
    }
    if (scratch) {
      cairo_destroy(maker);
      cairo_surface_destroy(scratch);
    }
    if (keep) {
      // The key is moved away, so it must not be read after this line. The layout then belongs to
      // the cache, while one held in `single` is released at the end of this method.
      cached = &detail::AddLayout(std::move(key), made);
    } else {
      single.layout = made;
      pango_layout_get_pixel_extents(made, nullptr, &single.logical);
      cached = &single;
    }
  }
  PangoLayout* layout = cached->layout;
  const PangoRectangle logical = cached->logical;
  const double w = logical.width, h = logical.height;
  double x = layoutRect.X, y = layoutRect.Y;
  // When wrapping to a width, Pango aligns the lines itself and logical.x tells how far in the
  // text starts, so the measured box moves while the drawing position does not.
  double boxX = x + logical.x;
  if (bounded) {
    // Without a width Pango has nothing to align in, so the text is shifted by hand: 40 wide at X
    // = 100, it starts at 80 when centred and at 60 when far.
    if (layoutRect.Width <= 0) {
      if (f.alignment == StringAlignmentCenter) x -= w / 2;
      else if (f.alignment == StringAlignmentFar) x -= w;
      boxX = x;
    }
    // Pango does not align vertically. Text 20 high in a rectangle 50 high moves down 15 when
    // centred and 30 when far; text taller than the rectangle starts above it.
    if (f.lineAlignment == StringAlignmentCenter) y += (layoutRect.Height - h) / 2;
    else if (f.lineAlignment == StringAlignmentFar) y += layoutRect.Height - h;
  } else {
    // The origin is a point to align on, so centred text extends half its size to either side of
    // it.
    if (f.alignment == StringAlignmentCenter) x -= w / 2;
    else if (f.alignment == StringAlignmentFar) x -= w;
    if (f.lineAlignment == StringAlignmentCenter) y -= h / 2;
    else if (f.lineAlignment == StringAlignmentFar) y -= h;
    boxX = x;
  }
  // Rounded in world units, before the device matrix, so under a scale the device position may
  // still be fractional.
  x = std::round(x), y = std::round(y);
  double deviceX = x, deviceY = y;
  // Mapped only to test the distance; the drawing below uses the unmapped position together with
  // the device matrix.
  DeviceMatrix(false).Map(deviceX, deviceY);
  const bool reachable = std::fabs(deviceX) <= detail::kFillLimit && std::fabs(deviceY) <= detail::kFillLimit;
  if (measured) *measured = {static_cast<float>(bounded && layoutRect.Width > 0 ? boxX : x), static_cast<float>(y),
                             static_cast<float>(w), static_cast<float>(h)};
  if (brush && reachable) {  // text millions of pixels away cannot reach the image
    Clipped(cr, [&] {
      cairo_set_matrix(cr, &device);
      cairo_move_to(cr, x, y);
      SetBrush(cr, *brush);
      pango_cairo_show_layout(cr, layout);
    });
  }
  // Only a layout made for this call is released. A cached one leaves this pointer null.
  if (single.layout) g_object_unref(single.layout);
  if (cr) End(cr);
}

void CGraphics::DrawString(std::string_view text, const CGraphicsFont& font, PointF origin, const CStringFormat* format,
                           const CGraphicsBrush& brush) {
  // The zero size is not used for alignment here, because the call is unbounded.
  Text(text, font, {origin.X, origin.Y, 0, 0}, false, format, &brush, nullptr);
}

void CGraphics::DrawString(std::string_view text, const CGraphicsFont& font, RectF layout, const CStringFormat* format,
                           const CGraphicsBrush& brush) {
  Text(text, font, layout, true, format, &brush, nullptr);
}

RectF CGraphics::MeasureString(std::string_view text, const CGraphicsFont& font, PointF origin, const CStringFormat* format) {
  RectF r;
  // A null brush keeps Text from opening a drawing context, so nothing is painted.
  Text(text, font, {origin.X, origin.Y, 0, 0}, false, format, nullptr, &r);
  return r;
}

RectF CGraphics::MeasureString(std::string_view text, const CGraphicsFont& font, RectF layout, const CStringFormat* format) {
  RectF r;
  Text(text, font, layout, true, format, nullptr, &r);
  return r;
}

// Each call replaces the stored context, so a pointer from an earlier GetHDC is no longer valid.
CDrawContext* CGraphics::GetHDC() {
  m_dc = std::make_unique<CDrawContext>(m_image);
  // Undoes the addition made in the constructor: a base starting at 15 with an origin of 10 gives
  // a clip starting at 5, relative to the viewport origin.
  const RECT clip{m_base.left - m_origin.x, m_base.top - m_origin.y, m_base.right - m_origin.x, m_base.bottom - m_origin.y};
  m_dc->SetViewportOrg(m_origin.x, m_origin.y);
  m_dc->SelectClipRect(&clip);
  return m_dc.get();
}

void CGraphics::ReleaseHDC(CDrawContext* dc) {
  // A pointer other than the current context is ignored, so the stored context stays alive.
  if (dc == m_dc.get()) m_dc.reset();
}

}  // namespace Vyk::Canvas
