/*
 * Draws a depth as a row of sounding symbols, all at one point. The constructor resolves every
 * symbol name to a table index once, so DrawSounding only splits the depth into digits and picks
 * entries from that array. The whole metres decide how many symbols are drawn and whether tenths
 * are shown.
 */
#include "SoundingRenderer.h"

#include <cmath>
#include <cstdio>

namespace Vyk {

CSoundingVectorRenderer::CSoundingVectorRenderer(const CPresentationLibrary::VectorTable& symbols, float safetyDepth)
    : m_safetyDepth(safetyDepth), m_missing(symbols.IndexOf("QUESMRK1")) {
  auto lookup = [&](const std::string& name) {
    // The initializer looks up QUESMRK1 outside this try, so its absence ends construction, while
    // any other missing name falls back to it.
    try {
      return symbols.IndexOf(name);
    } catch (const CPresentationLibrary::VectorTable::bad_index&) {
      return m_missing;
    }
  };
  for (int n = 0; n < 60; ++n) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02d", n);
    m_symbols[static_cast<std::size_t>(n)] = lookup(std::string("SOUNDS") + digits);
    m_symbols[static_cast<std::size_t>(60 + n)] = lookup(std::string("SOUNDG") + digits);
  }
  m_symbols[120] = lookup("SOUNDSA1");
}

bool CSoundingVectorRenderer::IsComplete() const {
  for (const int32_t entry : m_symbols)
    if (entry == m_missing) return false;
  return true;
}

void CSoundingVectorRenderer::DrawSounding(DevicePoint at, float depth) {
  if (!m_canvas) return;
  const double a = std::fabs(static_cast<double>(depth));
  // Digits are only defined for whole metres that an int holds.
  if (!std::isfinite(a) || a >= 2147483647.0) return;
  const int32_t w = static_cast<int32_t>(a);
  // The factor slightly above 10 offsets float error: 4.7f is stored as 4.6999998, and times
  // exactly 10 would truncate to 46 and show 6.
  const int32_t t = static_cast<int32_t>(a * 10.000001) % 10;
  const int32_t set = depth > m_safetyDepth ? 60 : 0;
  auto draw = [&](int32_t entry) { m_canvas->DrawSymbol(at, m_symbols[static_cast<std::size_t>(entry)], 255); };
  if (depth < 0) draw(120);
  const int32_t units = w % 10, tens = w / 10 % 10, hundreds = w / 100 % 10, thousands = w / 1000 % 10;
  // With a safety depth of 3, 4.7 draws entries 74 and 117, SOUNDG14 and SOUNDG57.
  if (w < 10) {
    draw(set + 10 + units);
    draw(set + 50 + t);
  } else if (w < 30) {
    draw(set + 20 + tens);
    draw(set + 10 + units);
    draw(set + 50 + t);
  } else if (w < 100) {
    // From 31 metres the tenths are cut off, not rounded.
    draw(set + 10 + tens);
    draw(set + units);
  } else if (w < 1000) {
    draw(set + 20 + hundreds);
    draw(set + 10 + tens);
    draw(set + units);
  } else if (w < 10000) {
    draw(set + 20 + thousands);
    draw(set + 10 + hundreds);
    draw(set + tens);
    draw(set + 40 + units);
  } else {
    draw(set + 30 + w / 10000 % 10);
    draw(set + 20 + thousands);
    draw(set + 10 + hundreds);
    draw(set + tens);
    draw(set + 40 + units);
  }
}

}  // namespace Vyk
