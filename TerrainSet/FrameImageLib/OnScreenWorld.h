#pragma once
// COnScreenWorld: world coordinates (metres at a map scale 1:S) to logical coordinates of a
// drawing area in units of 0.01 mm, x to the right and y upwards from the area's lower-left
// corner. Mode 0 is set up only; mode 1 is a plan view rotated counter-clockwise by the
// rotation and centred on a world point.
//
// The canvas has no 0.01-mm mapping mode yet: the transform saves the context's state at
// construction and restores it at the end, but logical units stay device pixels, so callers
// that draw through it choose the scale for pixels.

#include "DrawContext.h"
#include "FrameImageApi.h"
#include "GdiTypes.h"

class FRAMEIMAGE_API COnScreenWorld {
 public:
  // Mode 0 over the device area (left, top, width, height).
  COnScreenWorld(Vyk::Canvas::CDrawContext* dc, int left, int top, int width, int height);
  // Mode 1: plan view centred on world point (x, y), rotation in degrees, scale denominator.
  COnScreenWorld(Vyk::Canvas::CDrawContext* dc, int left, int top, int width, int height, double x, double y,
                 double rotation, double scale);
  virtual ~COnScreenWorld();
  COnScreenWorld(const COnScreenWorld&) = delete;
  COnScreenWorld& operator=(const COnScreenWorld&) = delete;

  // Logical coordinates of a world point, rounded half away from zero and limited to
  // +-2147483647; (0, 0) outside the plan view.
  Vyk::Canvas::POINT WorldToScreen(const double& x, const double& y, const double& z) const;
  // Mode 1: the scale truncated, the rotation in degrees and the lower-left world point; true.
  // Other modes: all 0; false.
  bool GetDrawProperties(int& scale, double& rotation, double& x, double& y) const;
  Vyk::Canvas::POINT GetLLC(double& x, double& y, double& z) const;
  // The area's size in 0.01 mm.
  Vyk::Canvas::POINT GetHMSize() const { return {m_widthHM, m_heightHM}; }
  double GetScale() const { return m_scale; }
  double GetScaleVertical() const { return m_scaleVertical; }
  int GetMode() const { return m_mode; }

  // Device units to 0.01 mm at the context's resolution (rounded half away from zero).
  static int DeviceToHimetric(const Vyk::Canvas::CDrawContext* dc, int units, bool vertical);

 private:
  Vyk::Canvas::CDrawContext* m_dc;
  int m_saved = 0;
  int m_width, m_height;
  int m_widthHM = 0, m_heightHM = 0;
  int m_mode = 0;
  double m_llx = 0, m_lly = 0, m_llz = 0;
  double m_scale = 0, m_scaleVertical = 0;
  double m_rotation = 0, m_sin = 0, m_cos = 1;
};
