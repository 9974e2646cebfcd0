#pragma once
// The catalogue of chart containers that the cell import works against: an ordered list of
// entries, each holding one cell (its header values: name, edition, update number; its source
// path: the entry's container path). The chart kernel's cell manager is one; CBnxCellStore
// serves where no kernel runs (the command line, tests).

#include <memory>
#include <string>
#include <vector>

#include "Cell.h"

namespace Vyk::S57 {

class ICellStore {
 public:
  virtual ~ICellStore() = default;

  virtual std::size_t EntryCount() const = 0;
  virtual CCell& EntryCell(std::size_t index) = 0;
  // Appends an entry holding an empty cell and returns that cell (the last entry).
  virtual CCell& AppendEmptyCell() = 0;
  virtual void RemoveLast() = 0;
  // Removes the entry holding the cell (unloaded first); nothing for a cell not held.
  virtual void Remove(const CCell& cell) = 0;
  // Reads the container's header into a new entry and returns its cell; null (no entry) when
  // the header cannot be read.
  virtual CCell* Prepare(const std::string& containerPath) = 0;
  // Reads the whole container of the entry; false when it cannot be read (the cell is then
  // left without features).
  virtual bool Load(CCell& cell) = 0;
  // Frees the features of a loaded cell; an unloaded cell is left as it is.
  virtual void Unload(CCell& cell) = 0;
  // Merges the areas of the cell whose attribute has the integer value into target.
  virtual void BuildCoverage(const CCell& cell, int attribute, int value, Cad::CAreaSet& target) = 0;
  // Connects edges without start or end node and removes edges without points.
  virtual void RepairGeometry(CCell& cell) = 0;
};

// A store of containers read by the BNX reader: coverage from the areas as read, no geometry
// repair.
class CBnxCellStore : public ICellStore {
 public:
  std::size_t EntryCount() const override { return m_cells.size(); }
  CCell& EntryCell(std::size_t index) override { return *m_cells.at(index); }
  CCell& AppendEmptyCell() override;
  void RemoveLast() override;
  void Remove(const CCell& cell) override;
  CCell* Prepare(const std::string& containerPath) override;
  bool Load(CCell& cell) override;
  void Unload(CCell& cell) override;
  void BuildCoverage(const CCell& cell, int attribute, int value, Cad::CAreaSet& target) override;
  void RepairGeometry(CCell&) override {}

 private:
  std::vector<std::unique_ptr<CCell>> m_cells;
};

// Frees a cell's features and spatial tables (the header stays).
void ClearCellContents(CCell& cell);

// The cell's areas whose attribute has the integer value, merged into target (a cell without
// such areas leaves target without rings).
void BuildCellCoverage(const CCell& cell, int attribute, int value, Cad::CAreaSet& target);

}  // namespace Vyk::S57
