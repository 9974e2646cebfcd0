#pragma once
// The display-manager framework of the 2-D views. A display manager is one layer drawn at one
// numbered level (0 to 19); the manager control holds the document's managers in draw order and
// every viewport of every view; a viewport (Viewport.h) draws the levels onto its view's canvas
// (Canvas.h) in bands, asking the control to draw each level.

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "ViewportState.h"

namespace Vyk::Canvas {
class CDrawContext;
}

namespace Vyk::DisplayManagers {

// A device context: the drawing surfaces hand out Vyk::Canvas device contexts.
using HDC = Vyk::Canvas::CDrawContext*;

class CCanvas;
class CViewport;

// The base of every display manager. The control calls the change operations for every viewport,
// and Draw once for each level of the band being drawn.
class CBaseManager {
 public:
  virtual ~CBaseManager() = default;
  // A manager that has a level draws only when `level` is its own.
  virtual void Draw(CViewport& viewport, int level) = 0;
  // A viewport was created, or the manager was added while the viewport existed.
  virtual void AttachViewport(CViewport& viewport) {}
  // The viewport's centre, scale or rotation changed.
  virtual void ChangeViewport(CViewport& viewport) {}
  // The viewport's device rectangle changed.
  virtual void Resize(CViewport& viewport) {}
  virtual void ChangeMarinerSettings(CViewport& viewport) {}
  // The geographic extent of the layer's data (x = longitude, y = latitude, degrees); false
  // when the layer has none.
  virtual bool GetExtents(point& min, point& max) { return false; }
  // Assigns the drawing level; false when the manager keeps no level.
  virtual bool SetLevel(int level) { return false; }
  virtual bool GetLevel(int& level) { return false; }
  // A short name of the manager's kind (tests and logs).
  virtual const char* KindName() const { return "base"; }
};

// A manager that keeps the level it is given and draws nothing until its drawing is built.
class CLayeredManager : public CBaseManager {
 public:
  explicit CLayeredManager(int32_t level = 0) : m_layer(level) {}
  void Draw(CViewport&, int) override {}
  bool SetLevel(int level) override {
    m_layer = level;
    return true;
  }
  bool GetLevel(int& level) override {
    level = m_layer;
    return true;
  }
  int32_t Level() const { return m_layer; }

 protected:
  int32_t m_layer;
};

// The document's managers and the viewports of its views. Managers are not owned and must
// outlive their membership; viewports are owned and live as long as the control.
class CManagerControl {
 public:
  CManagerControl();
  virtual ~CManagerControl();
  CManagerControl(const CManagerControl&) = delete;
  CManagerControl& operator=(const CManagerControl&) = delete;

  // A new viewport over the canvas (not owned, must outlive the control), owned by the control.
  // It takes the control's option masks and excluded display items.
  CViewport* CreateViewport(CCanvas* canvas);

  // The two option masks of the drawing set: the level up to which the managers draw into the
  // cached background and the one up to which they draw into the overlay band (0 to 19; the
  // levels above are drawn on every paint). Given to the canvas of every viewport.
  void SetOptionMasks(int cachedLevels, int overlayLevels);
  // A display item (a chart viewing group) the control's views never show: hidden in the
  // mariner settings of every viewport, present and to come.
  void ExcludeDisplayItem(uint32_t item);
  const std::set<uint32_t>& ExcludedDisplayItems() const { return m_excluded; }
  const std::vector<std::unique_ptr<CViewport>>& Viewports() const { return m_viewports; }

  // Appends the manager (once; null is ignored), makes it visible and introduces it to every
  // viewport: AttachViewport, ChangeMarinerSettings, ChangeViewport, Resize.
  void AddManager(CBaseManager* manager);
  // Takes the manager out of the list and the visible set.
  void RemoveManager(CBaseManager* manager);
  // Takes every manager out.
  void Clear();
  const std::vector<CBaseManager*>& Managers() const { return m_managers; }
  // Returns whether the manager was visible before.
  bool SetVisible(CBaseManager* manager, bool visible);
  bool IsVisible(CBaseManager* manager) const { return m_visible.count(manager) != 0; }

  // Draws every viewport into the target.
  virtual void DrawAll(HDC target);
  // Levels from `from` up to but excluding `to`; for each, the visible managers in list order.
  void DrawLevels(CViewport& viewport, int from, int to);

  // Each calls its operation on every manager in list order, visible or not.
  void NotifyAttach(CViewport& viewport);
  void NotifyChangeViewport(CViewport& viewport);
  void NotifyResize(CViewport& viewport);
  void NotifyChangeMarinerSettings(CViewport& viewport);

  // The union of the managers' extents; false when none has one.
  bool GetExtents(point& min, point& max);

 private:
  std::vector<std::unique_ptr<CViewport>> m_viewports;
  std::vector<CBaseManager*> m_managers;
  std::set<CBaseManager*> m_visible;
  // Option masks; negative: the canvas keeps its own.
  int m_cachedMask = -1, m_overlayMask = -1;
  std::set<uint32_t> m_excluded;
};

}  // namespace Vyk::DisplayManagers
