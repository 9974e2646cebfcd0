/*
 * Converts chart colours given as chromaticity and luminance to 8-bit RGB, finds colour tokens by
 * name and mixes two colours. The converter's constructor does the preparation once: it loads one
 * transfer curve per primary and inverts the matrix that turns primary luminances into XYZ.
 * Convert then goes from XYZ through the inverse to three luminances, and through the curves to
 * bytes. Conversion and blending share one clamp, so both truncate rather than round.
 */
#include "Colour.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Vyk {

// The order has to match the ColourToken enumeration, whose values are positions in this array.
// Too few entries would still compile and leave empty names at the end.
const std::array<std::string_view, ColourTokenCount> ColourTokens = {
    "NODTA", "CURSR", "CHBLK", "CHGRD", "CHGRF", "CHRED", "CHGRN", "CHYLW", "CHMGD", "CHMGF", "CHBRN",
    "CHWHT", "SCLBR", "CHCOR", "LITRD", "LITGN", "LITYW", "ISDNG", "DNGHL", "TRFCD", "TRFCF", "LANDA",
    "LANDF", "CSTLN", "SNDG1", "SNDG2", "DEPSC", "DEPCN", "DEPDW", "DEPMD", "DEPMS", "DEPVS", "DEPIT",
    "RADHI", "RADLO", "ARPAT", "NINFO", "RESBL", "ADINF", "RESGR", "SHIPS", "PSTRK", "SYTRK", "PLRTE",
    "APLRT", "UINFD", "UINFF", "UIBCK", "UIAFD", "UINFR", "UINFG", "UINFO", "UINFB", "UINFM", "UIBDR",
    "UIAFF", "OUTLW", "OUTLL", "RES01", "RES02", "RES03", "RES04", "RES05",
};

int ColourTokenNumber(std::string_view token) {
  for (int i = 0; i < ColourTokenCount; ++i)
    if (ColourTokens[static_cast<std::size_t>(i)] == token) return i;
  return -1;
}

namespace {

// The luminance at which each primary reaches the output value 8 * i, i = 0..32.
constexpr float kCurves[33][3] = {
    {0.0f, 0.0f, 0.0f},
    {0.005146f, 0.006027f, 0.005955f},
    {0.012197f, 0.028038f, 0.013019f},
    {0.031488f, 0.084414f, 0.020760f},
    {0.077114f, 0.215131f, 0.044596f},
    {0.154217f, 0.438072f, 0.084074f},
    {0.275554f, 0.788992f, 0.143467f},
    {0.432624f, 1.244325f, 0.216563f},
    {0.638587f, 1.844834f, 0.314498f},
    {0.885027f, 2.561296f, 0.427360f},
    {1.186187f, 3.438127f, 0.565008f},
    {1.527538f, 4.427302f, 0.721977f},
    {1.940994f, 5.611666f, 0.905328f},
    {2.362926f, 6.898172f, 1.106159f},
    {2.881434f, 8.415243f, 1.338774f},
    {3.419800f, 10.037620f, 1.588651f},
    {4.068530f, 11.882220f, 1.873630f},
    {4.734309f, 13.785970f, 2.167770f},
    {5.487018f, 15.905050f, 2.503619f},
    {6.264668f, 18.114130f, 2.857727f},
    {7.168884f, 20.685200f, 3.248412f},
    {8.056143f, 23.226049f, 3.645769f},
    {9.093903f, 26.103029f, 4.085480f},
    {10.103310f, 29.018101f, 4.544947f},
    {11.278660f, 32.305260f, 5.046661f},
    {12.456400f, 35.590919f, 5.545034f},
    {13.794240f, 39.222340f, 6.100181f},
    {15.068850f, 42.866619f, 6.668482f},
    {16.582649f, 46.896172f, 7.273608f},
    {17.861691f, 50.986050f, 7.880946f},
    {19.451300f, 55.400810f, 8.562400f},
    {21.067390f, 59.720131f, 9.214867f},
    {22.610620f, 63.828911f, 9.819110f},
};

uint8_t ClampByte(float v) {
  // The range is tested before the cast because converting a float outside the byte's range is
  // undefined. The negated comparison is what catches NaN. 254.9 becomes 254.
  if (!(v > 0)) return 0;  // NaN too
  if (v > 255) return 255;
  return static_cast<uint8_t>(v);
}

}  // namespace

CCieConverter::CCieConverter() {
  const float chroma[3][2] = {{0.6f, 0.36f}, {0.3f, 0.59f}, {0.125f, 0.065f}};
  for (int j = 0; j < 3; ++j) {
    m_primaries[static_cast<std::size_t>(j)].x = chroma[j][0];
    m_primaries[static_cast<std::size_t>(j)].y = chroma[j][1];
  }
  int i = 0;
  // The 33 steps of 8 run from 0 to 256; the last output value is cut to 255 by the clamp in
  // Convert.
  for (float value = 0; value <= 256 && i < 33; value += 8, ++i)
    for (int j = 0; j < 3; ++j) m_primaries[static_cast<std::size_t>(j)].curve.insert(kCurves[i][j], value);

  // Column j of M is primary j's XYZ at unit luminance.
  float m[3][3];
  for (int j = 0; j < 3; ++j) {
    const float x = chroma[j][0], y = chroma[j][1];
    m[0][j] = x / y;
    m[1][j] = 1;
    m[2][j] = (1 - x - y) / y;
  }
  const float det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                    m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  // The determinant is zero when the three primaries lie on one line of the chromaticity plane,
  // and then no inverse exists.
  if (det == 0) throw std::runtime_error("CCieConverter: singular primaries");
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      // Adjugate: the cofactor of (c, r), divided by the determinant.
      const int r0 = (c + 1) % 3, r1 = (c + 2) % 3, c0 = (r + 1) % 3, c1 = (r + 2) % 3;
      // Taking the indices cyclically gives each cofactor its sign, so no alternating factor is
      // needed.
      m_inverse[r][c] = (m[r0][c0] * m[r1][c1] - m[r0][c1] * m[r1][c0]) / det;
    }
}

CColor CCieConverter::Convert(float x, float y, float L, uint8_t alpha) const {
  const float X = x / y * L;
  const float Y = L;
  const float Z = (1 - x - y) / y * L;
  CColor result;
  uint8_t* channels[3] = {&result.red, &result.green, &result.blue};
  for (int j = 0; j < 3; ++j) {
    // At the red primary's own chromaticity the three luminances come out near (L, 0, 0), so L =
    // 1.941 gives a red of about 96, the curve point with i = 12.
    const float lum = m_inverse[j][0] * X + m_inverse[j][1] * Y + m_inverse[j][2] * Z;
    *channels[j] = ClampByte(m_primaries[static_cast<std::size_t>(j)].curve.query(lum));
  }
  result.alpha = alpha;
  return result;
}

CColor BlendColour(const CColor& a, const CColor& b, float t) {
  const auto blend = [t](uint8_t from, uint8_t to) {
    // The difference is taken in float because it may be negative. From 10 to 20 at t = 0.25 gives
    // 12.5, stored as 12; a t outside 0..1 extrapolates as far as the clamp allows.
    return ClampByte(static_cast<float>(from) + t * (static_cast<float>(to) - static_cast<float>(from)));
  };
  return CColor{blend(a.red, b.red), blend(a.green, b.green), blend(a.blue, b.blue), blend(a.alpha, b.alpha)};
}

}  // namespace Vyk
