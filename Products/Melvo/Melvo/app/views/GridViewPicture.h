#pragma once
// The picture of a 2-D grid view (the overview and the zoom grid view) without its window: a
// manager control of its own over the document's display managers and a canvas, one viewport
// of the view's client size, the layers drawn into an image, the marks drawn over it, and the
// shifted picture a pan drag shows. World positions are grid coordinates (easting, northing):
// the grid manager converts them to and from the viewport's longitude and latitude, and a grid
// without a conversion takes them as they are.

#include <vector>

#include "Canvas.h"
#include "DisplayManagers.h"
#include "GridManager.h"
#include "Image.h"
#include "Viewport.h"

namespace Vyk::Views {

class CGridViewPicture {
 public:
  // Both option masks of the views' drawing set, and the display items they exclude.
  static constexpr int kOptionMask = 15;
  static constexpr uint32_t kExcludedDisplayItems[2] = {31010, 21030};

  CGridViewPicture();
  CGridViewPicture(const CGridViewPicture&) = delete;
  CGridViewPicture& operator=(const CGridViewPicture&) = delete;

  // The managers drawn, in order (not owned; the document deletes them); the grid manager for
  // the conversions and the grid's extent (may be null).
  void SetManagers(const std::vector<DisplayManagers::CBaseManager*>& managers,
                   DisplayManagers::CGridManager* gridManager);
  DisplayManagers::CViewport& Viewport() { return *m_viewport; }
  DisplayManagers::CManagerControl& Control() { return m_control; }
  DisplayManagers::CGdiplusCanvas& Canvas() { return m_canvas; }

  // The client size; false for an empty one (nothing is drawn then).
  bool Resize(int width, int height);
  int Width() const { return m_picture.Width(); }
  int Height() const { return m_picture.Height(); }

  // The view shows the grid's extent; false without a grid extent.
  bool ZoomToGrid();
  // The view shows the world rectangle.
  bool ZoomTo(double x1, double y1, double x2, double y2);
  void CentreOn(int x, int y);

  void ClientToWorld(int x, int y, double& easting, double& northing) const;
  void WorldToClient(double easting, double northing, int& x, int& y) const;

  // The layers drawn again into the picture over black.
  void Render(bool force);
  Canvas::CImage& Picture() { return m_picture; }
  // A rectangle between two world corners, in a solid pen of the width and 0x00BBGGRR colour,
  // not filled.
  void DrawWorldRectangle(double x1, double y1, double x2, double y2, uint32_t colour, int width);
  // A polyline (closed: a polygon outline) of world points.
  void DrawWorldLine(const std::vector<std::pair<double, double>>& points, bool closed, uint32_t colour, int style);
  // The picture moved by (dx, dy) into out (the client size), the uncovered strips black.
  void Shifted(int dx, int dy, Canvas::CImage& out) const;

 private:
  DisplayManagers::CGdiplusCanvas m_canvas;
  DisplayManagers::CManagerControl m_control;
  DisplayManagers::CViewport* m_viewport = nullptr;
  DisplayManagers::CGridManager* m_grid = nullptr;
  Canvas::CImage m_picture;
};

}  // namespace Vyk::Views
