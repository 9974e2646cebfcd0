// A GDI+ brush: solid colour, hatch (fore and back colours) or texture from an image.
#pragma once

#include <memory>

#include "GdiTypes.h"
#include "GraphicsTypes.h"
#include "Image.h"
#include "Matrix.h"

namespace Vyk::Canvas {

// Hatches are the 8 x 8 patterns of CBrush::HatchBits, aligned to the device origin. A texture
// repeats (WrapModeTile) or is drawn once (WrapModeClamp) from the world origin, moved by its
// own transform.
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
  static CGraphicsBrush TextureBrush(const CImage& image, WrapMode wrap = WrapModeTile) {
    CGraphicsBrush b(0);
    b.m_kind = Texture;
    b.m_image = std::make_shared<const CImage>(image);
    b.m_wrap = wrap;
    return b;
  }

  EKind Kind() const { return m_kind; }
  ARGB GetColor() const { return m_fore; }
  ARGB BackColor() const { return m_back; }
  int HatchStyleOf() const { return m_hatch; }
  const CImage* TextureImage() const { return m_image.get(); }
  WrapMode GetWrapMode() const { return m_wrap; }
  const CMatrix& GetTransform() const { return m_transform; }
  void SetTransform(const CMatrix& m) { m_transform = m; }
  void TranslateTransform(float dx, float dy) { m_transform.Translate(dx, dy); }

 private:
  EKind m_kind = Solid;
  ARGB m_fore;
  ARGB m_back = 0;
  int m_hatch = 0;
  std::shared_ptr<const CImage> m_image;
  WrapMode m_wrap = WrapModeTile;
  CMatrix m_transform;
};

}  // namespace Vyk::Canvas
