#pragma once
// Chart colours: the S-52 colour tokens, palettes of colours by token name, and the conversion
// of a colour table's CIE definitions (chromaticity x, y and luminance in cd/m2) to 8-bit RGB
// through a fixed three-primary display model with per-channel transfer curves.
//
// Drawing instructions name colours by their position in a palette. Every palette is sorted by
// token name, so palettes that define the same tokens give each token the same position.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "Color.h"
#include "IndexableMap.h"
#include "InterpolateMap.h"

namespace Vyk {

// Red, green, blue, alpha: four bytes in that order. Created by name before its definition, a
// colour is opaque black.
struct CColor {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t alpha = 255;

  // The float colour of the views (each byte / 255).
  operator color() const { return color(red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f); }
  bool operator==(const CColor&) const = default;
};
static_assert(sizeof(CColor) == 4);

// The colours of one colour table by token name.
using CPalette = CIndexableMap<CColor>;

// The S-52 colour tokens in their fixed order; a token's position is its number in the
// registry's colour indices, and procedures address colours by it.
inline constexpr int ColourTokenCount = 63;
extern const std::array<std::string_view, ColourTokenCount> ColourTokens;

enum ColourToken : int {
  NODTA = 0, CURSR, CHBLK, CHGRD, CHGRF, CHRED, CHGRN, CHYLW, CHMGD, CHMGF, CHBRN, CHWHT, SCLBR, CHCOR,
  LITRD, LITGN, LITYW, ISDNG, DNGHL, TRFCD, TRFCF, LANDA, LANDF, CSTLN, SNDG1, SNDG2, DEPSC, DEPCN,
  DEPDW, DEPMD, DEPMS, DEPVS, DEPIT, RADHI, RADLO, ARPAT, NINFO, RESBL, ADINF, RESGR, SHIPS, PSTRK,
  SYTRK, PLRTE, APLRT, UINFD, UINFF, UIBCK, UIAFD, UINFR, UINFG, UINFO, UINFB, UINFM, UIBDR, UIAFF,
  OUTLW, OUTLL, RES01, RES02, RES03, RES04, RES05,
};

// The position of the token in ColourTokens; -1 for any other name.
int ColourTokenNumber(std::string_view token);

class CCieConverter {
 public:
  struct Primary {
    float x = 0;
    float y = 0;
    interpolate_map<float, float> curve;  // output value by the primary's luminance
  };

  // The red, green and blue primaries of the display model with their 33-point curves.
  CCieConverter();

  // The colour of chromaticity x, y and luminance L. Channels are clamped to 0..255 and
  // truncated. y = 0 gives no finite colour: its channels come out as clamping makes them.
  CColor Convert(float x, float y, float L, uint8_t alpha) const;

  const std::array<Primary, 3>& Primaries() const { return m_primaries; }

 private:
  std::array<Primary, 3> m_primaries;
  float m_inverse[3][3] = {};
};

// The colour at fraction t between a and b, each byte a + t * (b - a) in single precision,
// clamped to 0..255 and truncated.
CColor BlendColour(const CColor& a, const CColor& b, float t);

}  // namespace Vyk
