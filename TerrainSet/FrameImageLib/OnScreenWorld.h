#pragma once
// COnScreenWorld: world coordinates (metres at a map scale 1:S) to logical coordinates of a
// drawing area in units of 0.01 mm, x to the right and y upwards from the area's lower-left
// corner, either as a plan view rotated counter-clockwise about a centre or as a vertical
// section along a line (x along the line, y the height).
//
// The transform brackets a drawing: the constructor saves the context's state, selects the
// 0.01-mm mapping mode and puts logical (0, 0) at the area's lower-left corner; the destructor
// restores the state.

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

  // Mode 2 at one scale for both axes: the point (x, y) lies at `fraction` of the width from
  // the left end; heights from -level - H * levelFraction upwards fill the area (H its height
  // in metres). direction 1 looks along the bearing (radians, clockwise from north); any other
  // value looks from the other side.
  void InitSide_scale_based(double x, double y, double fraction, double bearing, double level, double levelFraction,
                            double scale, int direction);
  // Mode 2 with the scales chosen so that distances from..to along the line and heights
  // bottom..top fill the area.
  void InitSide_size_based(double x, double y, double from, double top, double to, double bottom, double bearing,
                           int direction);

  // Logical coordinates of a world point, rounded half away from zero and limited to
  // +-2147483647; (0, 0) in mode 0.
  Vyk::Canvas::POINT WorldToScreen(const double& x, const double& y, const double& z) const;
  // Mode 1: the scale truncated, the rotation in degrees and the lower-left world point; true.
  // Other modes: all 0; false.
  bool GetDrawProperties(int& scale, double& rotation, double& x, double& y) const;
  Vyk::Canvas::POINT GetLLC(double& x, double& y, double& z) const;
  // The upper-right world point is set by the section view only (0, 0, 0 before).
  Vyk::Canvas::POINT GetURC(double& x, double& y, double& z) const;
  // The area's size in 0.01 mm.
  Vyk::Canvas::POINT GetHMSize() const { return {m_widthHM, m_heightHM}; }
  double GetScale() const { return m_scale; }
  double GetScaleVertical() const { return m_scaleVertical; }
  int GetMode() const { return m_mode; }

  // The world size of a device area at a scale.
  static void GetScreenInMeters(Vyk::Canvas::CDrawContext* dc, int width, int height, double scale, double& w,
                                double& h);
  // The height range the scale-based section view shows.
  static void GetMinAndMaxDepth(Vyk::Canvas::CDrawContext* dc, int height, double level, double levelFraction,
                                double scale, double& zMin, double& zMax);
  // The distance range the scale-based section view shows; direction 0 gives the larger first.
  static void GetMinAndMaxHorizontal(Vyk::Canvas::CDrawContext* dc, int width, int direction, double along,
                                     double fraction, double scale, double& first, double& second);

  // Device units to 0.01 mm at the context's resolution (rounded half away from zero).
  static int DeviceToHimetric(const Vyk::Canvas::CDrawContext* dc, int units, bool vertical);

 private:
  void SetSection(double leftX, double leftY, double rightX, double rightY, double lowZ, double highZ);

  Vyk::Canvas::CDrawContext* m_dc;
  int m_saved = 0;
  int m_width, m_height;
  int m_widthHM = 0, m_heightHM = 0;
  int m_mode = 0;
  double m_llx = 0, m_lly = 0, m_llz = 0;
  double m_urx = 0, m_ury = 0, m_urz = 0;
  double m_scale = 0, m_scaleVertical = 0;
  double m_rotation = 0, m_sin = 0, m_cos = 1;
  double m_bearing = 0;
  double m_dirX = 0, m_dirY = 0;
  double m_constant = 0;
};
