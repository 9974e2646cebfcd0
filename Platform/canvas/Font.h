// A GDI font: face, height, weight, italic, underline and escapement.
#pragma once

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

}  // namespace Vyk::Canvas
