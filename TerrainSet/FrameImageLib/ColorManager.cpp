/*
 * Keeps a colour table indexed by mode and then colour, plus a flat copy of the selected mode's
 * row that GetColor(int) reads. AllocateRoom has to come first: until then the sizes are 0 and the
 * range checks turn the other calls away. SetColor writes the copy as well when its mode is
 * selected, so the two stay equal.
 */
#include "ColorManager.h"

CColorManager::~CColorManager() = default;

int CColorManager::AllocateRoom(int colours, int modes) {
  if (!m_table.empty() || colours <= 0 || modes <= 0) return 0;
  m_table.assign(static_cast<std::size_t>(modes), std::vector<Vyk::Canvas::COLORREF>(static_cast<std::size_t>(colours), 0));
  m_current.assign(static_cast<std::size_t>(colours), 0);
  m_modes = modes;
  m_colours = colours;
  return 1;
}

void CColorManager::SetColor(int colour, int mode, Vyk::Canvas::COLORREF value) {
  if (colour < 0 || colour >= m_colours || mode < 0 || mode >= m_modes) return;
  m_table[static_cast<std::size_t>(mode)][static_cast<std::size_t>(colour)] = value;
  if (mode == m_mode) m_current[static_cast<std::size_t>(colour)] = value;
}

int CColorManager::GetColor(int colour, int mode, Vyk::Canvas::COLORREF& value) const {
  if (colour < 0 || colour >= m_colours || mode < 0 || mode >= m_modes) return 0;
  value = m_table[static_cast<std::size_t>(mode)][static_cast<std::size_t>(colour)];
  return 1;
}

Vyk::Canvas::COLORREF CColorManager::GetColor(int colour) const {
  if (colour < 0 || colour >= m_colours || m_current.empty()) return 0x000000FF;
  return m_current[static_cast<std::size_t>(colour)];
}

int CColorManager::SelectColorMode(int mode) {
  if (mode < 0 || mode >= m_modes) return 0;
  m_current = m_table[static_cast<std::size_t>(mode)];
  m_mode = mode;
  return 1;
}

// Halving is done per channel so that no bit slips into the neighbouring one: 0xFF8040 gives
// 0x7F4020.
Vyk::Canvas::COLORREF CColorManager::ReturnDayOrNightColor(Vyk::Canvas::COLORREF c) const {
  if (m_mode != 0) return c;
  if (c == 0) return m_nightBlack;
  const Vyk::Canvas::COLORREF r = (c & 0xFF) / 2, g = ((c >> 8) & 0xFF) / 2, b = ((c >> 16) & 0xFF) / 2;
  return r | (g << 8) | (b << 16);
}
