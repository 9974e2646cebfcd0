#pragma once
// One window onto the chart kernel: its transform (centre, scale, rotation, size), its own copy
// of the kernel settings, the display styles it leaves out, the predicate that chooses its cells
// and the presentations of every cell it has drawn. A draw is Prepare (select, load, symbolise),
// then the display-priority passes 0 to 9 (DrawLevel), then ReleaseCells.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DrawingContext.h"
#include "InlandProcedures.h"
#include "KernelTransforms.h"
#include "PresentationCondition.h"
#include "SoundingRenderer.h"
#include "Tabrin.h"

namespace Vyk {

class CRenderer;

class CTabrin::CView : public S57::CCellManager::CClient {
 public:
  CView(CTabrin& kernel, CCanvasBase* canvas);
  ~CView() override;
  CView(const CView&) = delete;
  CView& operator=(const CView&) = delete;

  // Latitude, then longitude.
  void SetCentre(double y, double x);
  // The scale denominator, at least 5.
  void SetScale(uint32_t scale);
  uint32_t GetScale() const { return m_scale; }
  void SetRotation(float degrees);
  void SetSize(uint32_t width, uint32_t height);
  void SetPredicate(std::shared_ptr<CCellPredicate> predicate);
  void Invalidate();
  void ClearBackground(const std::string& colour);

  void Prepare();
  // One display-priority pass (0 to 9) with a new renderer on the view's canvas.
  void DrawLevel(int pass);
  // Prepare, passes 0 to 5 on A after clearing it with "NODTA", 6 to 9 on B, then the end of draw.
  void DrawIntoTwoCanvases(CCanvasBase* a, CCanvasBase* b);
  void ReleaseCells();

  void OnCellUnloading(S57::CCell& cell) override;

  // Builds the presentations of one cell for this view.
  void SymboliseCell(S57::CCell& cell);

  CKernelSettings& Settings() { return m_settings; }
  const C2DTransform& Transform() const { return m_transform; }
  CCanvasBase* Canvas() const { return m_canvas; }
  void SetCanvas(CCanvasBase* canvas) { m_canvas = canvas; }
  std::set<std::string>& LeftOutStyles() { return *m_leftOutStyles; }
  float OverscaleFactor() const { return m_overscaleFactor; }
  // The passes take their date from this clock (the local date unless a test sets another).
  void SetClock(std::shared_ptr<const IDateClock> clock) { m_clock = std::move(clock); }
  // The presentations cached for a cell (null when none).
  const std::vector<CPresentation>* Presentations(const S57::CCell& cell) const;
  // The settings a cached cell was symbolised with (null when none).
  const CKernelSettings* Snapshot(const S57::CCell& cell) const;
  // The cells of the current draw, in drawing order.
  std::vector<const S57::CCell*> PreparedCells() const;
  const Cad::CAreaSet& SelectionArea() const { return m_state.selectionArea; }

 private:
  struct DrawingState {
    std::shared_ptr<CCellPredicate> defaultPredicate;
    Cad::CAreaSet selectionArea;
    std::vector<S57::CCellManager::iterator> selected;
    BandAreas bandAreas;
    std::vector<std::pair<S57::CCell*, CCellDrawingContext*>> contexts;
    std::unique_ptr<CSoundingVectorRenderer> soundings;
    bool merge = false;
    std::map<std::set<const S57::CCell*>, Cad::CAreaSet> coverages;
  };

  void RunPass(CRenderer& renderer, int pass);
  void DrawSectorLegs(CRenderer& renderer, const S57::CCell& cell);
  void LoadWithinBudget();
  const Cad::CAreaSet& CoverageUnion(const std::set<const S57::CCell*>& cells);
  static void SortPresentations(std::vector<CPresentation>& presentations);

  std::map<const S57::CCell*, std::vector<CPresentation>> m_cache;
  uint32_t m_symbologyGeneration = 0;  // the kernel's count the cache was built under
  std::map<const S57::CCell*, CKernelSettings> m_snapshots;
  C2DTransform m_transform;
  CKernelSettings m_settings;
  CCanvasBase* m_canvas;
  uint32_t m_scale = 1;
  std::map<const S57::CCell*, std::unique_ptr<CCellDrawingContext>> m_contexts;
  float m_overscaleFactor = 0.5f;
  std::shared_ptr<std::set<std::string>> m_leftOutStyles;
  Cad::CAreaSet m_viewArea;
  Cad::CAreaSet m_clipArea;
  CTabrin* m_kernel;
  std::shared_ptr<CCellPredicate> m_predicate;
  DrawingState m_state;
  std::shared_ptr<const IDateClock> m_clock;
  C2DTransform m_wrapped;
  // The bare edges the Inland procedures gather while one cell is symbolised.
  InlandEdgePresentationList m_edgePresentations;
};

}  // namespace Vyk
