#pragma once
// The renderer turns the presentations of chart features into drawing calls on a kernel canvas.
// It decides where a symbol goes on a point, a line or an area, which edges of a line or area
// boundary are drawn and by which presentation (edge ownership), how the soundings of a sounding
// feature pair with their instructions, and how the centred symbols of adjoining areas merge.
// The view makes one per pass, hands it each cell's drawing context in turn, renders the
// accepted presentations in order and flushes it at the end of the pass.

#include <cstdint>
#include <set>
#include <vector>

#include "CanvasBase.h"
#include "DrawingContext.h"
#include "Presentation.h"

namespace Vyk {

class CSoundingRendererBase;

// Marks, before the first pass, the highest display priority at which each edge of a cell is
// drawn by a line, so that a shared edge is drawn once, by the presentation on top.
class CEdgeOwnershipMarker {
 public:
  explicit CEdgeOwnershipMarker(CCellDrawingContext& context) : m_context(&context) {}
  void Mark(const CPresentation& presentation);

 private:
  CCellDrawingContext* m_context;  // not owned
};

class CRenderer {
 public:
  // The canvas is not owned and must outlive the renderer.
  explicit CRenderer(CCanvasBase* canvas) : m_canvas(canvas) {}
  CRenderer(const CRenderer&) = default;
  CRenderer& operator=(const CRenderer&) = default;
  virtual ~CRenderer() = default;

  // Draws one presentation (or, in merge mode, queues its vector area symbols).
  virtual void Render(const CPresentation& presentation);

  void SetDrawingContext(const CCellDrawingContext* context) { m_context = context; }
  void SetSoundingRenderer(CSoundingRendererBase* renderer) { m_soundingRenderer = renderer; }
  void SetClipArea(const Cad::CAreaSet& area) {
    if (&area != &m_clipArea) m_clipArea.rings = area.rings;
  }
  void SetClip(bool clip) { m_clip = clip; }
  // Turning merge mode off flushes the pending symbols first.
  void SetMerge(bool merge);
  void SetDepthDivisor(float divisor) { m_depthDivisor = divisor; }
  // Draws the pending merged area symbols, one per group of adjoining areas, and empties the list.
  void Flush();

  CCanvasBase* Canvas() const { return m_canvas; }
  std::size_t PendingSymbols() const { return m_pending.size(); }

  // Geometry on device points.
  static double PolylineLength(PointList points);
  static DevicePoint PointAlongPolyline(PointList points, double fraction);
  static DevicePoint MeanPoint(DevicePoint sum, int count);
  static DevicePoint ScalePoint(DevicePoint point, double factor);
  // The parts of a polyline inside the area set.
  static std::vector<std::vector<Cad::Point>> CutPolyline(const std::vector<Cad::Point>& polyline,
                                                          const Cad::CAreaSet& area);

  // Copied from the view's settings before each pass; only the label renderer reads it.
  std::set<uint16_t> m_HiddenTextGroups;

 protected:
  using Polyline = std::vector<Cad::Point>;

  // Whether an edge entry is drawn by a presentation of that priority.
  static bool Owns(const EdgeEntry& entry, int16_t priority) { return entry.drawnAt <= static_cast<uint16_t>(priority); }
  const EdgeEntry* Entry(const S57::EdgeRecord* edge) const;
  // The chained polylines of the owned edges of a reference list (device doubles).
  std::vector<Polyline> ChainEdges(const std::vector<const S57::CFeatureEdge*>& references, int16_t priority) const;
  std::vector<Polyline> LinePolylines(const S57::CLine& line, int16_t priority) const;
  // The device polygons of an area: each an outer ring followed by its holes.
  std::vector<RingList> AreaPolygons(const S57::CArea& area) const;
  static std::vector<DevicePoint> ToDevicePoints(const Polyline& polyline);

  CCanvasBase* m_canvas;
  const CCellDrawingContext* m_context = nullptr;
  CSoundingRendererBase* m_soundingRenderer = nullptr;
  float m_depthDivisor = 1.0f;
  bool m_merge = false;
  bool m_clip = false;
  Cad::CAreaSet m_clipArea;

 private:
  struct PendingSymbol {
    DevicePoint anchor;
    int32_t index = 0;
    float rotation = 0;
    uint32_t objectClass = 0;
    std::vector<DevicePoint> points;
  };

  void RenderSoundings(const CPresentation& presentation, const S57::CPoint& point);
  void RenderPoint(const CPresentation& presentation, const S57::CPoint& point);
  void RenderLine(const CPresentation& presentation, const S57::CLine& line);
  void RenderArea(const CPresentation& presentation, const S57::CArea& area);
  void RenderEdge(const CPresentation& presentation);
  // Draws the edges one by one, a multi-segment line instruction taking the segment of each
  // edge's position.
  void RenderEdgeByEdge(const CPresentation& presentation, const std::vector<const S57::CFeatureEdge*>& references,
                        bool linesOnly, bool onLine);

  void DrawAtPoint(const CInstruction& instruction, const S57::CFeature* feature, DevicePoint at);
  void DrawOnPolyline(const CInstruction& instruction, const S57::CFeature* feature, PointList points, bool bareEdge,
                      int segment);
  void DrawSegment(const CLineSegment& segment, PointList points);
  void DrawSymbol(const CSymbolInstruction& symbol, DevicePoint at, float rotation);
  void DrawDepthText(const CSoundingInstruction& sounding, DevicePoint at);
  void DrawSector(const CSectorInstruction& sector, DevicePoint at);
  void DrawOnPolygon(const CInstruction& instruction, const S57::CFeature& feature, const RingList& polygon);
  float SymbolRotation(const CSymbolInstruction& symbol, const S57::CFeature* feature, bool withViewRotation) const;

  std::vector<PendingSymbol> m_pending;
};

// The point of an area polygon where its centred symbol or label is anchored (exposed for tests).
DevicePoint AreaAnchor(const RingList& polygon);
// Shoelace over device points, not its absolute value.
double SignedArea(const Ring& ring);

}  // namespace Vyk
