/*
 * Keeps chart containers in a list of cells, each entry carrying the path it was read from.
 * Prepare adds an entry from a container's header alone, Load later reads the whole container by
 * the kept path, and Unload drops the features while the entry stays; a cell without children
 * counts as not loaded. A container that cannot be read becomes a warning and a null or false
 * result instead of an exception. Coverage is merged from the areas a cell holds at that moment,
 * so a cell has to be loaded first.
 */
#include "CellStore.h"

#include <algorithm>
#include <exception>

#include "AreaSetBoolean.h"
#include "BnxReader.h"
#include "FeatureGeometry.h"
#include "FileException.h"
#include "Logging.h"
#include "Notifier.h"

namespace Vyk::S57 {

namespace {

// A container that cannot be read is a recoverable problem: the store goes on without it. A
// format fault says what is wrong; other file faults (missing, unreadable) the path alone.
void ReportLoadFailure(const std::string& path, const std::exception& error) {
  // Exceptions from outside the File family are reported with their text too, since the path alone
  // would hide the cause.
  if (dynamic_cast<const File::FormatError*>(&error) || !dynamic_cast<const File::Exception*>(&error))
    NotifyWarning2("CELL_LOAD_FAILED", path, error.what());
  else
    NotifyWarning("CELL_LOAD_FAILED", path);
}

}  // namespace

void ClearCellContents(CCell& cell) {
  cell.children.clear();
  cell.isolatedNodes.clear();
  cell.connectedNodes.clear();
  cell.edges.clear();
}

void BuildCellCoverage(const CCell& cell, int attribute, int value, Cad::CAreaSet& target) {
  // The union grows in a local set, so target is changed only at the end and its former rings are
  // replaced, not added to.
  Cad::CAreaSet merged;
  for (const auto& child : cell.children) {
    const auto* area = dynamic_cast<const CArea*>(child.get());
    if (!area || !area->attributes.Has(attribute)) continue;
    const AttributeValue& v = area->attributes.Get(attribute);
    // An attribute held as another type than a 32-bit integer does not match, even if its text
    // reads as the same number.
    const int32_t* number = std::get_if<int32_t>(&v);
    if (!number || *number != value) continue;
    Cad::CAreaSet one;
    // An area that yields no polygon is passed over; the remaining areas still count.
    if (!BuildCadPolygon(*area, one) || one.rings.empty()) continue;
    if (merged.rings.empty()) merged.rings = one.rings;
    else Cad::CombineAreaSets(Cad::AreaSetUnion, merged, one, merged, true);
  }
  target.rings = merged.rings;
}

CCell& CBnxCellStore::AppendEmptyCell() {
  m_cells.push_back(std::make_unique<CCell>());
  return *m_cells.back();
}

void CBnxCellStore::RemoveLast() {
  if (!m_cells.empty()) m_cells.pop_back();
}

void CBnxCellStore::Remove(const CCell& cell) {
  // The cell is found by its address, so another entry with the same name or path is not touched.
  const auto it = std::find_if(m_cells.begin(), m_cells.end(), [&](const auto& c) { return c.get() == &cell; });
  if (it == m_cells.end()) return;
  Unload(**it);
  m_cells.erase(it);
}

CCell* CBnxCellStore::Prepare(const std::string& containerPath) {
  auto cell = std::make_unique<CCell>();
  try {
    CBnxReader reader(*cell);
    reader.ReadHeader(containerPath);
  } catch (const std::exception& e) {
    ReportLoadFailure(containerPath, e);
    return nullptr;
  }
  cell->sourcePath = containerPath;
  m_cells.push_back(std::move(cell));
  // The entries are held by pointer, so this address stays valid while the list grows, until the
  // entry itself is removed.
  return m_cells.back().get();
}

bool CBnxCellStore::Load(CCell& cell) {
  if (!cell.children.empty()) return true;
  // The path is copied before the reader gets the cell and put back on success and failure alike,
  // so the entry keeps its container path whatever the reader does to the cell.
  const std::string path = cell.sourcePath;
  try {
    CBnxReader reader(cell);
    reader.Read(path);
  } catch (const std::exception& e) {
    // Nothing half read stays: the cell counts as not loaded.
    ClearCellContents(cell);
    cell.sourcePath = path;
    ReportLoadFailure(path, e);
    return false;
  }
  cell.sourcePath = path;
  return true;
}

void CBnxCellStore::Unload(CCell& cell) {
  if (cell.children.empty()) return;
  NotifyInfo("CELL_UNLOAD", cell.sourcePath);
  ClearCellContents(cell);
}

void CBnxCellStore::BuildCoverage(const CCell& cell, int attribute, int value, Cad::CAreaSet& target) {
  BuildCellCoverage(cell, attribute, value, target);
}

}  // namespace Vyk::S57
