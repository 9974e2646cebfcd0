#pragma once
// The cell import's catalogue over the kernel's cell manager: the import registers, loads and
// removes containers in the same list the views draw from. Loading goes through the manager,
// so its customizers, clients and budget see the import's cells like any other.

#include "CellManager.h"
#include "CellStore.h"

namespace Vyk {

class CKernelCellStore : public S57::ICellStore {
 public:
  explicit CKernelCellStore(S57::CCellManager& manager) : m_manager(&manager) {}

  std::size_t EntryCount() const override { return m_manager->size(); }
  S57::CCell& EntryCell(std::size_t index) override;
  S57::CCell& AppendEmptyCell() override { return *m_manager->AppendEmptyCell(); }
  void RemoveLast() override { m_manager->RemoveLastCell(); }
  void Remove(const S57::CCell& cell) override;
  S57::CCell* Prepare(const std::string& containerPath) override;
  bool Load(S57::CCell& cell) override;
  void Unload(S57::CCell& cell) override;
  void BuildCoverage(const S57::CCell& cell, int attribute, int value, Cad::CAreaSet& target) override;
  void RepairGeometry(S57::CCell& cell) override;

 private:
  S57::CCellManager::iterator Find(const S57::CCell& cell);
  S57::CCellManager* m_manager;  // not owned
};

}  // namespace Vyk
