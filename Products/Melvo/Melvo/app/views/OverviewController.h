#pragma once
// The grid overview's logic without its window: the three mouse modes, the overview selection
// that steers the zoom grid view, panning with either button, zooming, and the hints it sends
// and follows. The window (CGridOverview) hands it the mouse, the commands and the hints; what
// needs the display managers goes back through IOverviewSite.

#include "UpdateHints.h"

namespace Vyk::Views {

namespace OverviewCommand {
inline constexpr int kPan = 32992, kSelect = 32791, kRecentre = 32792, kZoomIn = 32793, kZoomOut = 32794,
                     kZoomToExtent = 32988;
}  // namespace OverviewCommand

enum EOverviewMode : int { kOverviewPan = 0, kOverviewSelect = 1, kOverviewRecentre = 2 };

// A world rectangle (easting, northing) as the managers' rubber band gives it.
struct sWorldRect {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

class IOverviewSite {
 public:
  virtual ~IOverviewSite() = default;
  // A document exists and its zoom grid is open.
  virtual bool IsGridOpen() const = 0;
  virtual bool HasDocument() const = 0;
  virtual void ClientSize(int& width, int& height) const = 0;
  // Client position to world (easting, northing) through the managers.
  virtual void ClientToWorld(int x, int y, double& easting, double& northing) const = 0;
  virtual void WorldToClient(double easting, double northing, int& x, int& y) const = 0;
  // The managers zoom to the document grid's extent; the grid layer is marked for redrawing.
  virtual void ZoomToGridExtent() = 0;
  // The managers zoom to the world extent.
  virtual void ZoomTo(double x1, double y1, double x2, double y2) = 0;
  // The managers centre on the client point.
  virtual void CentreOn(int x, int y) = 0;
  virtual void ResizeManagers(int width, int height) = 0;
  virtual void MarkGridLayerForRedraw() = 0;
  // The grid manager's flag that a pan is applied (cleared while a left-button pan drags).
  virtual void SetGridPanApplied(bool applied) = 0;
  // The rubber band from the client point, with an aspect (height, width) when one is given;
  // false when no rectangle results.
  virtual bool TrackRectangle(int x, int y, bool withAspect, int aspectHeight, int aspectWidth, sWorldRect& out) = 0;
  // The picture drawn shifted by (dx, dy), the uncovered strips filled black.
  virtual void DrawShifted(int dx, int dy) = 0;
  virtual void Redraw(bool eraseBackground) = 0;
  // The status text of the cell under the client point (string 212) to the main window.
  virtual void ShowCellStatus(int x, int y) = 0;
  virtual void CaptureMouse() = 0;
  virtual void ReleaseMouse() = 0;
};

class COverviewController {
 public:
  static constexpr int kDragThreshold = 4;   // a right-button drag pans beyond this many pixels
  static constexpr double kSelectionDivisor = 4.3;
  static constexpr double kZoomInFactor = 0.8, kZoomOutFactor = 1.25;

  COverviewController(IUpdateHints& hints, IOverviewSite& site);

  int MouseMode() const { return m_mode; }
  bool HasSelection() const { return m_hasSelection; }
  // northing1, easting1, northing2, easting2.
  const CHintSelectionCoordinates& Selection() const { return m_selection; }
  int ZoomViewWidth() const { return m_zoomWidth; }
  int ZoomViewHeight() const { return m_zoomHeight; }

  static bool IsCommand(int command);
  bool IsEnabled(int command) const;
  bool IsChecked(int command) const;
  bool Execute(int command);

  void OnUpdate(int hint, const CHintObject* object);
  void OnSize(int width, int height);
  void OnLeftDown(int x, int y);
  void OnLeftUp(int x, int y);
  void OnRightDown(int x, int y);
  void OnRightUp(int x, int y);
  void OnMouseMove(int x, int y);
  // Wheel rotation: negative zooms out, positive zooms in (grid open only).
  void OnMouseWheel(int rotation);

  // The zoom grid view's height over its width; 1 until both sizes are known.
  double ZoomViewAspect() const;

 private:
  void InitialSelection();
  void SendSelection();
  void MoveSelectionCentre(double northing, double easting);
  void ScaleSelection(double fx, double fy);
  void Zoom(double factor);
  void EndPan(int x, int y);

  IUpdateHints& m_hints;
  IOverviewSite& m_site;
  int m_mode = kOverviewSelect;
  bool m_hasSelection = false;
  CHintSelectionCoordinates m_selection;
  int m_zoomWidth = 0, m_zoomHeight = 0;
  bool m_leftDown = false, m_rightDown = false;
  int m_startX = 0, m_startY = 0;
  int m_lastX = 0, m_lastY = 0;
  bool m_captured = false, m_dragged = false;
};

}  // namespace Vyk::Views
