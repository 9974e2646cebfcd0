#pragma once
// Colour tables with one row per colour mode; mode 0 is the dimmed (night) mode.

#include <vector>

#include "FrameImageApi.h"
#include "GdiTypes.h"

class FRAMEIMAGE_API CColorManager {
 public:
  CColorManager() = default;
  virtual ~CColorManager();
  CColorManager(const CColorManager&) = delete;
  CColorManager& operator=(const CColorManager&) = delete;

  // Makes the table once: 0 when it exists already (or the sizes are not positive), else 1.
  // New entries are black.
  int AllocateRoom(int colours, int modes);
  // Ignored outside the table; also sets the current colour when mode is the current mode.
  void SetColor(int colour, int mode, Vyk::Canvas::COLORREF value);
  int GetColor(int colour, int mode, Vyk::Canvas::COLORREF& value) const;
  // The current mode's colour; 0x000000FF without a table or outside it.
  Vyk::Canvas::COLORREF GetColor(int colour) const;
  int SelectColorMode(int mode);
  int GetColorMode() const { return m_mode; }
  // Mode 0: black becomes 0x7F7F7F and other colours have each channel halved; other modes
  // keep the colour.
  Vyk::Canvas::COLORREF ReturnDayOrNightColor(Vyk::Canvas::COLORREF colour) const;

 private:
  int m_mode = 0;
  int m_modes = 0;
  int m_colours = 0;
  std::vector<std::vector<Vyk::Canvas::COLORREF>> m_table;
  std::vector<Vyk::Canvas::COLORREF> m_current;
  Vyk::Canvas::COLORREF m_nightBlack = 0x7F7F7F;
};
