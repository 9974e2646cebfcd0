#pragma once
// A viewport: one view's geometry over its canvas, with the view transform, the history of past
// views and the mariner settings; it draws the levels of the managers onto the canvas in bands.

#include <cstdint>
#include <memory>
#include <vector>

#include "DisplayManagers.h"
#include "DisplayPalette.h"
#include "MarinerSettings.h"
#include "ViewTransform.h"
#include "ViewportState.h"

namespace Vyk::DisplayManagers {

class CViewport : public IPaletteClient {
 public:
  static constexpr int kLevels = 20;  // levels 0 to 19

  ~CViewport() override;
  CViewport(const CViewport&) = delete;
  CViewport& operator=(const CViewport&) = delete;

  // Sets the force-redraw flag.
  void PaletteChanged() override { m_forceRedraw = true; }

  // Draws the view into the target: the cached background band and the overlay band when
  // something changed (or `force`), then the upper levels over the composed picture, which goes
  // to the target.
  void Draw(HDC target, bool force);
  // The two lower bands of Draw only; whether they ran.
  bool PrepareLayers(HDC target, bool force);

  // Each returns whether the value changed.
  bool SetDeviceRect(int left, int top, int right, int bottom);
  // Refused beyond 180.1 degrees of longitude or 90.1 of latitude, and for NaN.
  bool SetCentre(double lon, double lat);
  // Centres on a device pixel.
  bool CentreOn(int x, int y);
  // Limited to 0.01 .. 100000000.
  bool SetScale(double scale);
  // The scale that shows this many nautical miles from the centre to the nearer edge.
  bool SetRange(double nauticalMiles);
  double GetRange() const { return m_state.Range(); }
  void ZoomIn();
  void ZoomOut();
  // Shows the area between two corners (lon1 > lon2: across the date line); true when both the
  // centre and the range changed.
  bool ShowArea(double lon1, double lat1, double lon2, double lat2);
  // Shows the managers' extents and answers as ShowArea does: true only when both the centre
  // and the range changed, so false also when the extents were shown already. When no manager
  // has an extent: false, and nothing changed.
  bool ZoomToAll();
  // Goes to the newest view of the forward list.
  void NextView();
  // Goes back to the view before the newest of the history, keeping the newest on the forward
  // list for NextView; nothing with fewer than two views in the history.
  void PreviousView();

  // Replaces the current transform (not owned; null brings the default transform back).
  void SetTransform(ITransform* transform) { m_transform = transform ? transform : m_defaultTransform.get(); }
  ITransform* GetTransform() const { return m_transform; }
  CDefaultTransform* GetDefaultTransform() const { return m_defaultTransform.get(); }

  bool CrossesDateLine() const;
  // The visible region as rings of geographic points: the quadrilateral of the four corners, or
  // two rectangles on either side of the date line when the view crosses it.
  void GetVisibleArea(std::vector<std::vector<point>>& rings) const;
  bool IsLongitudeWrapped() const { return m_state.IsLongitudeWrapped(); }

  CCanvas* GetCanvas() const { return m_canvas; }
  CManagerControl* GetControl() const { return m_control; }
  const sViewportState& GetState() const { return m_state; }
  Vyk::Canvas::RECT GetDeviceRect() const { return {m_state.left, m_state.top, m_state.right, m_state.bottom}; }
  CMarinerSettings& MarinerSettings() { return m_mariner; }
  const std::vector<sViewportState>& History() const { return m_history; }
  const std::vector<sViewportState>& ForwardList() const { return m_forward; }
  bool IsForceRedraw() const { return m_forceRedraw; }

 private:
  friend class CManagerControl;
  CViewport(CCanvas* canvas, CManagerControl* control);
  void ApplyPendingChanges();
  void PushHistory(const sViewportState& state);
  // Makes the newest history record the view, at once.
  void ShowNewestOfHistory();
  // The four corners of the device rectangle in world coordinates.
  void Corners(point (&corners)[4]) const;

  CMarinerSettings m_mariner;
  sViewportState m_state;
  ITransform* m_transform = nullptr;
  std::unique_ptr<CDefaultTransform> m_defaultTransform;
  CCanvas* m_canvas;
  CManagerControl* m_control;
  bool m_forceRedraw = false;
  std::size_t m_historyLimit = 25;
  std::vector<sViewportState> m_history;
  std::vector<sViewportState> m_forward;
};

}  // namespace Vyk::DisplayManagers
