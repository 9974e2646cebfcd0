// A GDI+ brush: solid colour, hatch (fore and back colours) or texture from an image.
#pragma once

#include <memory>

#include "GdiTypes.h"
#include "GraphicsTypes.h"
#include "Image.h"
#include "Matrix.h"

typedef struct _cairo_pattern cairo_pattern_t;

namespace Vyk::Canvas {

// Hatches are the 8 x 8 patterns of CBrush::HatchBits, aligned to the device origin. A texture
// repeats (WrapModeTile) or is drawn once (WrapModeClamp) from the world origin, moved by its
// own transform. A texture brush keeps its own copy of the image, shared by the brush's copies,
// with the Cairo pattern over it made once.
class CGraphicsBrush {
 public:
  enum EKind { Solid, Hatch, Texture };

  explicit CGraphicsBrush(ARGB colour) : m_fore(colour) {}
  static CGraphicsBrush HatchBrush(int hatchStyle, ARGB foreColour, ARGB backColour) {
    CGraphicsBrush b(foreColour);
    b.m_kind = Hatch;
    b.m_hatch = hatchStyle;
    b.m_back = backColour;
    return b;
  }
  static CGraphicsBrush TextureBrush(const CImage& image, WrapMode wrap = WrapModeTile);

  EKind Kind() const { return m_kind; }
  ARGB GetColor() const { return m_fore; }
  ARGB BackColor() const { return m_back; }
  int HatchStyleOf() const { return m_hatch; }
  const CImage* TextureImage() const { return m_texture ? &m_texture->image : nullptr; }
  // For the drawing classes: the pattern over the texture (null for other brushes or an empty
  // image), repeating or not by the wrap mode, nearest pixel; its matrix is the user's to set.
  cairo_pattern_t* TexturePattern() const { return m_texture ? m_texture->pattern : nullptr; }
  WrapMode GetWrapMode() const { return m_wrap; }
  const CMatrix& GetTransform() const { return m_transform; }
  void SetTransform(const CMatrix& m) { m_transform = m; }
  void TranslateTransform(float dx, float dy) { m_transform.Translate(dx, dy); }

 private:
  EKind m_kind = Solid;
  ARGB m_fore;
  ARGB m_back = 0;
  int m_hatch = 0;
  struct sTexture {
    CImage image;
    cairo_pattern_t* pattern = nullptr;
    sTexture(const CImage& from, WrapMode wrap);
    sTexture(const sTexture&) = delete;
    sTexture& operator=(const sTexture&) = delete;
    ~sTexture();
  };
  std::shared_ptr<sTexture> m_texture;
  WrapMode m_wrap = WrapModeTile;
  CMatrix m_transform;
};

}  // namespace Vyk::Canvas
