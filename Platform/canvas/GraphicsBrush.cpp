/*
 * Builds texture brushes: the image is copied into a block shared between brush copies, whose
 * Cairo pattern is made once and destroyed with the last of them.
 */
#include "GraphicsBrush.h"

#include <cairo.h>

namespace Vyk::Canvas {

CGraphicsBrush::sTexture::sTexture(const CImage& from, WrapMode wrap) : image(from) {
  if (image.Width() == 0 || image.Height() == 0 || !image.Surface()) return;
  // Made over the member copy, so the pattern does not depend on the caller's image.
  pattern = cairo_pattern_create_for_surface(image.Surface());
  cairo_pattern_set_extend(pattern, wrap == WrapModeClamp ? CAIRO_EXTEND_NONE : CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
}

CGraphicsBrush::sTexture::~sTexture() {
  if (pattern) cairo_pattern_destroy(pattern);
}

CGraphicsBrush CGraphicsBrush::TextureBrush(const CImage& image, WrapMode wrap) {
  CGraphicsBrush b(0);
  b.m_kind = Texture;
  b.m_texture = std::make_shared<sTexture>(image, wrap);
  b.m_wrap = wrap;
  return b;
}

}  // namespace Vyk::Canvas
