/*
 * Turns the import's indices and cell references into iterators of the cell manager, which does
 * the actual work. Removing, loading and unloading share one linear search, and a cell that is not
 * in the manager's list is left alone. A container that cannot be prepared comes back as null,
 * while a bad index throws.
 */
#include "KernelCellStore.h"

#include <stdexcept>

#include "FeatureRepair.h"

namespace Vyk {

S57::CCell& CKernelCellStore::EntryCell(std::size_t index) {
  if (index >= m_manager->size()) throw std::out_of_range("CKernelCellStore: no entry " + std::to_string(index));
  return *std::next(m_manager->begin(), static_cast<std::ptrdiff_t>(index));
}

// Compares addresses, not contents, so a copy of a registered cell is not found.
S57::CCellManager::iterator CKernelCellStore::Find(const S57::CCell& cell) {
  for (auto it = m_manager->begin(); it != m_manager->end(); ++it)
    if (&*it == &cell) return it;
  return m_manager->end();
}

void CKernelCellStore::Remove(const S57::CCell& cell) {
  if (const auto it = Find(cell); it != m_manager->end()) m_manager->RemoveCell(it);
}

S57::CCell* CKernelCellStore::Prepare(const std::string& containerPath) {
  try {
    const auto it = m_manager->PrepareCell(containerPath);
    return it == m_manager->end() ? nullptr : &*it;
  } catch (const std::exception&) {
    return nullptr;
  }
}

bool CKernelCellStore::Load(S57::CCell& cell) {
  const auto it = Find(cell);
  if (it == m_manager->end()) return false;
  m_manager->LoadCell(it);
  // An exception from LoadCell is not caught here, unlike in Prepare.
  return S57::CCellManager::IsLoaded(cell);
}

void CKernelCellStore::Unload(S57::CCell& cell) {
  if (const auto it = Find(cell); it != m_manager->end()) m_manager->UnloadCell(it);
}

void CKernelCellStore::BuildCoverage(const S57::CCell& cell, int attribute, int value, Cad::CAreaSet& target) {
  S57::BuildCellCoverage(cell, attribute, value, target);
}

void CKernelCellStore::RepairGeometry(S57::CCell& cell) { FixCellGeometry(cell); }

}  // namespace Vyk
