// A GDI font: face, height, weight, italic, underline and escapement.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "GdiTypes.h"

namespace Vyk::Canvas {

// The height is the em height in pixels (a negative height, as GDI callers give it, counts the
// same). The escapement is the text's angle in tenths of a degree, counter-clockwise. Any face
// resolves through fontconfig to itself when installed with the program's fonts, else to its
// metric twin (Arial to Liberation Sans, Times New Roman to Liberation Serif, Courier New to
// Liberation Mono), then Liberation Sans, then DejaVu Sans.
class CFont {
 public:
  CFont() = default;  // Arial, 16 pixels
  CFont(std::string face, int height, int weight = FW_NORMAL, bool italic = false, bool underline = false,
        int escapement = 0)
      : m_face(std::move(face)), m_height(height < 0 ? -height : height), m_weight(weight), m_italic(italic),
        m_underline(underline), m_escapement(escapement) {}

  const std::string& Face() const { return m_face; }
  int Height() const { return m_height; }
  int Weight() const { return m_weight; }
  bool Italic() const { return m_italic; }
  bool Underline() const { return m_underline; }
  int Escapement() const { return m_escapement; }

 private:
  std::string m_face = "Arial";
  int m_height = 16;
  int m_weight = FW_NORMAL;
  bool m_italic = false;
  bool m_underline = false;
  int m_escapement = 0;
};

// GDI's logical font record, field for field (the face name holds at most 31 characters and
// its terminating zero).
struct LOGFONTA {
  int32_t lfHeight = 0, lfWidth = 0, lfEscapement = 0, lfOrientation = 0, lfWeight = 0;
  uint8_t lfItalic = 0, lfUnderline = 0, lfStrikeOut = 0, lfCharSet = 0, lfOutPrecision = 0, lfClipPrecision = 0,
          lfQuality = 0, lfPitchAndFamily = 0;
  char lfFaceName[32] = {};
};

// The font a logical font asks for, through Pango and the program's fonts: the face (Arial when
// none is named), the height in pixels (0 asks for the default 16), weight (0: normal), italic,
// underline and escapement. The character width is not followed: glyphs keep their own width.
inline CFont FontFromLogFont(const LOGFONTA& lf) {
  const std::size_t length = strnlen(lf.lfFaceName, sizeof lf.lfFaceName);
  std::string face(lf.lfFaceName, length);
  if (face.empty()) face = "Arial";
  const int height = lf.lfHeight == 0 ? 16 : lf.lfHeight;
  return CFont(face, height, lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight, lf.lfItalic != 0, lf.lfUnderline != 0,
               lf.lfEscapement);
}

}  // namespace Vyk::Canvas
