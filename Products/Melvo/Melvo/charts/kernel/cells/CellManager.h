#pragma once
// The chart kernel's cell manager: owns every chart cell the kernel knows, loads the content of a
// cell on demand, lets the customizers adjust a freshly loaded cell, derives its coverage, keeps
// the summed load weight of the loaded cells under a budget and tells its clients about every
// load and unload. Cells become known from their container's header (PrepareCell) or from the
// data folder's catalogue "cells.db" (LoadCatalogue), without their files being read.
//
// A cell is loaded while its feature list is not empty. The list never moves its cells:
// positions and pointers stay valid until the entry is removed or the manager goes.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Cell.h"

namespace Vyk::S57 {

// Hook for the area ring assembly: given areas, either the areas it assembled from them, or
// nothing when it assembled nothing (the caller then uses the areas as they are).
using RingAssembly = std::function<std::vector<std::unique_ptr<CArea>>(const std::vector<const CArea*>& areas)>;

// Replaces the cell's coverage by the union of its coverage areas (CATCOV = 1), or, for a
// cell of data profile 200 (PRSP) without them, of its depth areas; sets the
// coverage-from-features flag. False, with the extent rectangle as coverage, when that leaves no
// usable ring. Without an assembly hook the areas are used as read.
bool BuildCellCoverage(CCell& cell, const RingAssembly& assembly = {});
// The coverage of a cell known only by its header: its extent rectangle, flag cleared.
void ResetCoverage(CCell& cell);
// Adds to the coverage the union of the cell's areas that pass the test (the ring assembly and
// vertex clean-up of coverage building included).
void AddCoverageOfMatchingAreas(CCell& cell, const std::function<bool(const CArea&)>& test,
                                const RingAssembly& assembly = {});
// The areas that carry attribute `code` as the integer `value`.
void AddCoverageOfMatchingAreas(CCell& cell, int code, int32_t value, const RingAssembly& assembly = {});
// The areas of one object class.
void AddCoverageOfClass(CCell& cell, uint32_t objectClass, const RingAssembly& assembly = {});

// A rectangle in longitude (x) and latitude (y); empty until a point extends it.
struct CellExtent {
  bool empty = true;
  double west = 0.0;
  double south = 0.0;
  double east = 0.0;
  double north = 0.0;
  void Extend(double x, double y);
};

class CCellManager {
 public:
  class CClient {
   public:
    virtual ~CClient() = default;
    virtual void OnCellLoaded(CCell&) {}
    // While the features still exist.
    virtual void OnCellUnloading(CCell&) {}
  };
  class CCustomizer {
   public:
    virtual ~CCustomizer() = default;
    virtual void Customize(CCell& cell) = 0;
  };
  // Which loaded cell goes first when the budget is exceeded: the greatest score.
  class CUnloadStrategy {
   public:
    virtual ~CUnloadStrategy() = default;
    // The default: second usage counter less twice the first.
    virtual int32_t Score(const CCell& cell) const;
  };
  // A transformation of whole cells and single points; stored and reported, never applied.
  class CTransformation {
   public:
    virtual ~CTransformation() = default;
    virtual void TransformCell(CCell& cell) const = 0;
    virtual Cad::Point TransformPoint(const Cad::Point& point) const = 0;
  };

  using CellList = std::list<CCell>;
  using iterator = CellList::iterator;
  using const_iterator = CellList::const_iterator;

  static constexpr uint32_t DefaultBudget = 40000;

  CCellManager();
  virtual ~CCellManager();
  CCellManager(const CCellManager&) = delete;
  CCellManager& operator=(const CCellManager&) = delete;

  void AddClient(CClient* client);
  void RemoveClient(CClient* client);
  void AddCustomizer(CCustomizer* customizer);
  void RemoveCustomizer(CCustomizer* customizer);

  // Registers a container file (".bnx" in any letter case) from its header; end() for any other
  // file. A header that fails leaves the list as it was and passes the error on.
  iterator PrepareCell(const std::filesystem::path& path);
  // For the cell import: a new empty entry at the end.
  iterator AppendEmptyCell();
  // For the cell import: removes the entry (unloaded first, so clients hear of it).
  void RemoveCell(iterator entry);
  void RemoveLastCell();

  void LoadCell(iterator entry);
  // The entry with the same identifier as the cell; nothing when none has it.
  void LoadCellOf(const CCell& cell);
  void UnloadCell(iterator entry);
  void UnloadAll();
  // Unloads the best-scored loaded cells until the total fits the budget.
  void EnforceBudget();

  uint32_t GetLoadWeight() const { return m_loadWeight; }
  uint32_t GetBudget() const { return m_budget; }
  void SetBudget(uint32_t budget);
  // The union of the cells' extents (x longitude, y latitude); with chartUsagesOnly only cells
  // of usage 1 to 9.
  CellExtent GetExtent(bool chartUsagesOnly) const;

  bool HasTransformation() const { return m_transformation != nullptr; }
  std::shared_ptr<CTransformation> GetTransformation() const { return m_transformation; }
  void SetUnloadStrategy(std::shared_ptr<CUnloadStrategy> strategy);

  // The area ring assembly used for coverages (none: the areas as read).
  void SetRingAssembly(RingAssembly assembly) { m_ringAssembly = std::move(assembly); }
  const RingAssembly& GetRingAssembly() const { return m_ringAssembly; }

  // The catalogue "cells.db" of the data folder: see CellCatalogue.cpp.
  void LoadCatalogue(const std::filesystem::path& path);
  void SaveCatalogue(const std::filesystem::path& path);

  CellList& Cells() { return m_cells; }
  const CellList& Cells() const { return m_cells; }
  iterator begin() { return m_cells.begin(); }
  iterator end() { return m_cells.end(); }
  std::size_t size() const { return m_cells.size(); }

  static bool IsLoaded(const CCell& cell) { return !cell.children.empty(); }

 private:
  void EmptyContent(CCell& cell);

  CellList m_cells;
  std::vector<CClient*> m_clients;
  std::vector<CCustomizer*> m_customizers;
  uint32_t m_loadWeight = 0;
  uint32_t m_budget = DefaultBudget;
  std::shared_ptr<CTransformation> m_transformation;
  std::shared_ptr<CUnloadStrategy> m_unloadStrategy;
  RingAssembly m_ringAssembly;
  // The weight each loaded cell added, given back exactly at its unload.
  std::unordered_map<const CCell*, uint32_t> m_addedWeight;
};

}  // namespace Vyk::S57
