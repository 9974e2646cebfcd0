#pragma once
// The overlay state of the 2-D views: the raster backgrounds (raster/GeoTiffManager.h), the CAD
// overlay sets with their managers. The colour scale manager and the spot-sounding layer have
// their own headers, included here for the document.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Attributes.h"
#include "CadFile.h"
#include "ColorScaleManager.h"
#include "DisplayManagers.h"
#include "GeoTiffManager.h"
#include "SoundingMgr.h"

class CChartDatumTransform;

namespace Vyk::DisplayManagers {

// --- CAD overlays -----------------------------------------------------------------------------------

// The drawings of one CAD overlay by name (the drawing's source path), each a CAD file whose
// metadata attributes say how it is drawn (2000001 = 1 shows it). Loaders on other threads and the views share it:
// every operation takes its recursive lock, and a walk over the drawings holds it throughout
// (take `Lock` around several calls that must see the same drawings). Every change sets the
// changed flag, which the overlay's manager reads and clears.
class CCadData {
 public:
  // A drawing's metadata as handed out for editing, with the first option field.
  struct sMetaData {
    Vyk::CAttributes<int> attributes;
    int option = 0;
    bool operator==(const sMetaData&) const = default;
  };
  // A drawing: the CAD file keeps its own metadata map (the shown switch, the drawing's styles)
  // and its source count (10 marks a single-beam track).
  struct sDrawing {
    Vyk::CadLib::CCadFile file;
  };
  static constexpr int kSingleBeamTrack = 10;
  // A pick in the views: a position in the drawings' coordinates and how far from it counts.
  struct sQuery {
    Vyk::Cad::Point at;
    double tolerance = 0.0;
  };
  // A primitive found by picking: the drawing's name, the identifier of its layer and a copy of
  // the primitive (it stays valid when a loader replaces the drawing).
  struct sFound {
    std::string drawing;
    int32_t layer = 0;
    std::shared_ptr<const Vyk::Cad::CPrimitive> primitive;
  };

  CCadData();
  virtual ~CCadData() = default;
  CCadData(const CCadData& other);
  CCadData& operator=(const CCadData& other);

  std::unique_lock<std::recursive_mutex> Lock() const { return std::unique_lock<std::recursive_mutex>(m_lock); }

  // Replaces the drawings and copies the option fields; each object is locked while it is read
  // or written, never both at once.
  void Assign(const CCadData& other);
  // Inserts the drawing under the name, replacing one of that name.
  void AddDrawing(const std::string& name, sDrawing drawing);
  // Adds (or replaces) a shown drawing of that name.
  void Add(const std::string& key, const Vyk::CadLib::CCadFile& file);
  bool Remove(const std::string& key);
  bool Contains(const std::string& key) const;
  void Clear();
  std::size_t Count() const;
  // The names in name order.
  std::vector<std::string> Keys() const;
  // Calls visit(name, file) for each drawing in name order, under the lock.
  template <class Visit>
  void ForEach(Visit&& visit) const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (const auto& [key, drawing] : m_drawings) visit(key, drawing.file);
  }
  // Calls visit(name, drawing) for each drawing in name order, under the lock.
  template <class Visit>
  void ForEachDrawing(Visit&& visit) const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (const auto& [key, drawing] : m_drawings) visit(key, drawing);
  }
  // The same with the drawings open to change (the overlay keeps each one's clipped copy).
  template <class Visit>
  void ForEachDrawing(Visit&& visit) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (auto& [key, drawing] : m_drawings) visit(key, drawing);
  }
  // The shown switch: metadata attribute 2000001 (1 shown, 0 hidden; shown when absent).
  void SetShown(const std::string& key, bool shown);
  bool IsShown(const std::string& key) const;

  // Every drawing's metadata, with the first option field, into the target (by name).
  void CopyMetaData(std::map<std::string, sMetaData>& target) const;
  // Takes back the edited metadata of every drawing whose name the source holds.
  void ApplyMetaData(const std::map<std::string, sMetaData>& source);

  // Picking over the shown drawings in name order (a hidden drawing, and a single-beam track not
  // shown, is not searched): each empties `found`, asks every drawing (CCadFile::FindAt, FindIn)
  // and returns whether any drawing answered.
  bool FindAt(const sQuery& query, std::vector<sFound>& found) const;
  bool FindIn(const Vyk::Cad::CAreaSet& query, std::vector<sFound>& found) const;
  // The first shown drawing with something at the query gives its name, the identifier of the
  // hit layer and a copy of that layer's attribute map.
  bool Identify(const sQuery& query, int32_t& layer, Vyk::CAttributes<int>& attributes, std::string& name) const;

  void MarkChanged();
  bool IsChanged() const;
  // Reads and clears the changed flag.
  bool TakeChanged();

  int MetaDataOption() const;
  void SetMetaDataOption(int option);
  uint32_t DefaultColour() const;
  void SetDefaultColour(uint32_t colour);
  int SecondOption() const;
  void SetSecondOption(int option);

 private:
  std::map<std::string, sDrawing> m_drawings;
  int m_metaDataOption = 0;
  bool m_changed = false;
  uint32_t m_defaultColour = 0xFFFFFF;
  int m_secondOption = 5;
  mutable std::recursive_mutex m_lock;
};

// Draws an overlay's drawings at its level: the drawings whose extents meet the view, each under
// its metadata and its layers' maps; a single-beam track only when its metadata shows it.
class CCadManager : public CLayeredManager {
 public:
  explicit CCadManager(CCadData* data) : CLayeredManager(9), m_data(data) {}
  const char* KindName() const override { return "cad"; }
  CCadData* Data() const { return m_data; }

  void Draw(CViewport& viewport, int level) override;
  // Under the lock: the union of the drawings' extents; false without drawings or points.
  bool GetExtents(point& min, point& max) override;

  // Whether the visible area or the data changed since the last drawing.
  bool NeedsRecompute() const { return m_recompute; }
  const std::vector<std::vector<point>>& VisibleArea() const { return m_visibleArea; }
  // The visible area as the drawings take it: one area set per ring.
  const std::vector<Vyk::Cad::CAreaSet>& VisibleAreaSets() const { return m_visibleAreaSets; }

 private:
  void UpdateVisibleArea(CViewport& viewport);

  CViewport* m_viewport = nullptr;
  std::vector<std::vector<point>> m_visibleArea;
  std::vector<Vyk::Cad::CAreaSet> m_visibleAreaSets;
  CCadData* m_data;
  bool m_recompute = true;
};

}  // namespace Vyk::DisplayManagers
