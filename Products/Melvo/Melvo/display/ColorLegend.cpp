#include "ColorLegend.h"

#include <algorithm>
#include <cstring>

namespace Vyk::Color {

std::string sLogFont::Face() const {
  const auto end = std::find(faceName.begin(), faceName.end(), '\0');
  return std::string(faceName.begin(), end);
}

void sLogFont::SetFace(const std::string& face) {
  std::size_t length = std::min(face.size(), kMaxFaceBytes);
  // Back off over continuation bytes (10xxxxxx) so the cut falls before a character's lead byte.
  if (length < face.size())
    while (length > 0 && (static_cast<unsigned char>(face[length]) & 0xC0) == 0x80) --length;
  faceName.fill('\0');
  std::memcpy(faceName.data(), face.data(), length);
}

CColorLegend::CColorLegend() { SetFont("Arial", 12, false); }

void CColorLegend::SetFont(const std::string& face, int32_t height, bool bold) {
  font = sLogFont{};
  font.SetFace(face);
  font.height = height;
  font.weight = bold ? 700 : 400;
}

}  // namespace Vyk::Color
