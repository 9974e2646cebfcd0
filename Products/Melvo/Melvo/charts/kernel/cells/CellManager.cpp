/*
 * Carries a chart cell from header-only entry to loaded content and back. PrepareCell reads a
 * header and gives the cell its extent rectangle as coverage; LoadCell later reads the content,
 * runs the customizers, builds the coverage from the areas and then tells the clients. Loading
 * only adds to the summed weight: the total may stand above the budget until EnforceBudget runs,
 * from a caller or through SetBudget. The feature list decides whether a cell is loaded, so failed
 * loads and unloads both empty it. The coverage survives an unload.
 */
#include "CellManager.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "AreaSetBoolean.h"
#include "BnxReader.h"
#include "CellHeader.h"
#include "FeatureGeometry.h"
#include "FileException.h"
#include "Notifier.h"
#include "RingGeometry.h"

namespace Vyk::S57 {

namespace {

constexpr int AttributeCATCOV = 18;
constexpr uint32_t ClassDEPARE = 42;

void CleanRings(Cad::CAreaSet& set, double tolerance) {
  for (auto& ring : set.rings) Cad::RemoveRedundantVertices(ring.points, tolerance);
}

}  // namespace

// The first point sets all four sides, because growing from the 0.0 defaults would pull the box to
// the origin. Points (10, 54) and (12, 53) give west 10, east 12, south 53, north 54.
void CellExtent::Extend(double x, double y) {
  if (empty) {
    west = east = x;
    south = north = y;
    empty = false;
    return;
  }
  west = std::min(west, x);
  east = std::max(east, x);
  south = std::min(south, y);
  north = std::max(north, y);
}

void ResetCoverage(CCell& cell) {
  cell.coverage.Clear();
  Cad::Ring ring;
  // Four corners from the north-west by way of the north-east; the first is not repeated at the
  // end.
  ring.points = {{cell.west, cell.north}, {cell.east, cell.north}, {cell.east, cell.south}, {cell.west, cell.south}};
  cell.coverage.rings.push_back(std::move(ring));
  cell.coveragePrepared = false;
}

void AddCoverageOfMatchingAreas(CCell& cell, const std::function<bool(const CArea&)>& test,
                                const RingAssembly& assembly) {
  std::vector<const CArea*> areas;
  for (const auto& feature : cell.children)
    if (const auto* area = dynamic_cast<const CArea*>(feature.get()); area && test(*area)) areas.push_back(area);
  if (areas.empty()) return;
  std::vector<std::unique_ptr<CArea>> assembled;
  // The assembled areas are owned here and the list below only points at them, so they must
  // outlive the union loop.
  if (assembly) assembled = assembly(areas);
  if (!assembled.empty()) {
    areas.clear();
    for (const auto& area : assembled) areas.push_back(area.get());
  }
  for (const CArea* area : areas) {
    Cad::CAreaSet part;
    BuildCadPolygon(*area, part);
    CleanRings(part, 1e-8);
    // The coverage is both operand and result, so each area joins what earlier areas and earlier
    // calls left there.
    Cad::CombineAreaSets(Cad::AreaSetUnion, cell.coverage, part, cell.coverage, false);
  }
}

void AddCoverageOfMatchingAreas(CCell& cell, int code, int32_t value, const RingAssembly& assembly) {
  AddCoverageOfMatchingAreas(
      cell,
      [code, value](const CArea& area) {
        const auto it = area.attributes.find(code);
        if (it == area.attributes.end()) return false;
        // An attribute stored with another type than integer does not match, whatever it holds.
        const auto* number = std::get_if<int32_t>(&it->second);
        return number && *number == value;
      },
      assembly);
}

void AddCoverageOfClass(CCell& cell, uint32_t objectClass, const RingAssembly& assembly) {
  AddCoverageOfMatchingAreas(
      cell, [objectClass](const CArea& area) { return area.objectClass == objectClass; }, assembly);
}

bool BuildCellCoverage(CCell& cell, const RingAssembly& assembly) {
  cell.coverage.Clear();
  AddCoverageOfMatchingAreas(cell, AttributeCATCOV, 1, assembly);
  // Depth areas step in only when the first pass left no ring at all; they never supplement
  // existing coverage areas.
  if (cell.IsProductSpec200() && cell.coverage.rings.empty()) AddCoverageOfClass(cell, ClassDEPARE, assembly);
  CleanRings(cell.coverage, 1e-6);
  cell.coveragePrepared = true;
  const auto& rings = cell.coverage.rings;
  if (rings.empty() || (rings.size() == 1 && rings[0].points.size() < 3)) {
    ResetCoverage(cell);
    // ResetCoverage has just cleared the flag. It is set again because the features have been
    // examined, even though they gave nothing usable.
    cell.coveragePrepared = true;
    return false;
  }
  return true;
}

// With counters 3 and 10 the score is 10 - 6 = 4, with 5 and 10 it is 0, so the first cell is
// unloaded before the second.
int32_t CCellManager::CUnloadStrategy::Score(const CCell& cell) const { return cell.usage[1] - 2 * cell.usage[0]; }

CCellManager::CCellManager() : m_unloadStrategy(std::make_shared<CUnloadStrategy>()) {}

CCellManager::~CCellManager() = default;

void CCellManager::AddClient(CClient* client) {
  if (std::find(m_clients.begin(), m_clients.end(), client) == m_clients.end()) m_clients.push_back(client);
}
void CCellManager::RemoveClient(CClient* client) { std::erase(m_clients, client); }
void CCellManager::AddCustomizer(CCustomizer* customizer) {
  if (std::find(m_customizers.begin(), m_customizers.end(), customizer) == m_customizers.end())
    m_customizers.push_back(customizer);
}
void CCellManager::RemoveCustomizer(CCustomizer* customizer) { std::erase(m_customizers, customizer); }

CCellManager::iterator CCellManager::PrepareCell(const std::filesystem::path& path) {
  NotifyInfo(NotificationKeys::CELL_PREPARE, NotificationText(path));
  std::string extension = NotificationText(path.extension());
  // std::tolower is undefined for negative values, which a plain char of a non-ASCII name can
  // have.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension != ".bnx") return m_cells.end();
  m_cells.emplace_back();
  const iterator entry = std::prev(m_cells.end());
  try {
    CBnxReader(*entry).ReadHeader(NotificationText(path));
    entry->sourcePath = NotificationText(path);  // the header reader leaves it to the caller
    ResetCoverage(*entry);
  } catch (...) {
    // The entry was appended before the read, so it has to go again when the header fails.
    m_cells.erase(entry);
    throw;
  }
  return entry;
}

CCellManager::iterator CCellManager::AppendEmptyCell() {
  m_cells.emplace_back();
  return std::prev(m_cells.end());
}

void CCellManager::RemoveCell(iterator entry) {
  UnloadCell(entry);
  // The map is keyed by address, which a later list node may reuse, so no record may outlive its
  // cell.
  m_addedWeight.erase(&*entry);
  m_cells.erase(entry);
}

void CCellManager::RemoveLastCell() {
  if (!m_cells.empty()) RemoveCell(std::prev(m_cells.end()));
}

void CCellManager::EmptyContent(CCell& cell) {
  cell.children.clear();
  cell.edges.clear();
  cell.connectedNodes.clear();
  cell.isolatedNodes.clear();
}

void CCellManager::LoadCell(iterator entry) {
  CCell& cell = *entry;
  // A second load would append content, notify clients and count the weight twice.
  if (IsLoaded(cell)) return;
  NotifyInfo(NotificationKeys::CELL_LOAD, cell.sourcePath);
  bool covered = false;
  try {
    CBnxReader(cell).Read(cell.sourcePath);
    // Customizers run before the extents, cross references and coverage are derived, so their
    // changes enter all three. The loop walks a copy because a callback may change the
    // registration list.
    for (CCustomizer* customizer : std::vector<CCustomizer*>(m_customizers)) customizer->Customize(cell);
    cell.ComputeEdgeExtents();
    cell.CrossReferenceEdges();
    covered = BuildCellCoverage(cell, m_ringAssembly);
  } catch (const File::FormatError& e) {
    // What the reader appended before the fault goes, so the cell is not taken as loaded; its
    // empty coverage keeps the selection from asking for it again.
    EmptyContent(cell);
    cell.coverage.Clear();
    NotifyWarning2(NotificationKeys::CELL_LOAD_FAILED, cell.sourcePath, e.what());
    return;
  } catch (const File::Exception&) {
    EmptyContent(cell);
    cell.coverage.Clear();
    NotifyWarning(NotificationKeys::CELL_LOAD_FAILED, cell.sourcePath);
    return;
  } catch (...) {
    EmptyContent(cell);
    cell.coverage.Clear();
    throw;
  }
  if (!covered) NotifyWarning(NotificationKeys::CELL_NO_COVERAGE, cell.sourcePath);
  if (!IsLoaded(cell)) {
    // A container without features never counts as loaded, so it could never give its weight
    // back: it adds none, and keeps no records.
    EmptyContent(cell);
    return;
  }
  for (CClient* client : std::vector<CClient*>(m_clients)) client->OnCellLoaded(cell);
  // Weighed after the clients ran, and recorded so that the unload returns this figure even if the
  // content has changed since.
  const uint32_t weight = cell.LoadWeight();
  m_addedWeight[&cell] = weight;
  m_loadWeight += weight;
}

void CCellManager::LoadCellOf(const CCell& cell) {
  // Matched by serial, not address, so a copy of the cell finds its entry too.
  for (auto it = m_cells.begin(); it != m_cells.end(); ++it)
    if (it->serial == cell.serial) {
      LoadCell(it);
      return;
    }
}

void CCellManager::UnloadCell(iterator entry) {
  CCell& cell = *entry;
  if (!IsLoaded(cell)) return;
  NotifyInfo(NotificationKeys::CELL_UNLOAD, cell.sourcePath);
  // Clients are told before the content is emptied, while they can still reach the features.
  for (CClient* client : std::vector<CClient*>(m_clients)) client->OnCellUnloading(cell);
  const auto added = m_addedWeight.find(&cell);
  if (added != m_addedWeight.end()) {
    // Clamped at 0, since an unsigned total would otherwise wrap to a huge value and make
    // EnforceBudget unload everything.
    m_loadWeight = added->second > m_loadWeight ? 0 : m_loadWeight - added->second;
    m_addedWeight.erase(added);
  }
  EmptyContent(cell);
}

void CCellManager::UnloadAll() {
  for (auto it = m_cells.begin(); it != m_cells.end(); ++it) UnloadCell(it);
}

// Each round unloads one cell and rescans, so scores are taken afresh. On equal scores the earlier
// list entry goes. The loop ends when the total fits, or when no loaded cell is left to pick.
void CCellManager::EnforceBudget() {
  while (m_loadWeight > m_budget) {
    iterator pick = m_cells.end();
    int32_t best = 0;
    for (auto it = m_cells.begin(); it != m_cells.end(); ++it) {
      if (!IsLoaded(*it)) continue;
      const int32_t score = m_unloadStrategy->Score(*it);
      if (pick == m_cells.end() || score > best) {
        pick = it;
        best = score;
      }
    }
    if (pick == m_cells.end()) return;
    UnloadCell(pick);
  }
}

void CCellManager::SetBudget(uint32_t budget) {
  m_budget = budget;
  EnforceBudget();
}

void CCellManager::SetUnloadStrategy(std::shared_ptr<CUnloadStrategy> strategy) {
  // Null keeps the current strategy, so EnforceBudget can call it unchecked.
  if (strategy) m_unloadStrategy = std::move(strategy);
}

CellExtent CCellManager::GetExtent(bool chartUsagesOnly) const {
  CellExtent extent;
  for (const CCell& cell : m_cells) {
    if (chartUsagesOnly) {
      // A missing usage reads as 0 and is therefore left out as well.
      const int32_t usage = CellUsageValue(cell);
      if (usage < 1 || usage > 9) continue;
    }
    // Two opposite corners are enough to take in the whole rectangle.
    extent.Extend(cell.west, cell.north);
    extent.Extend(cell.east, cell.south);
  }
  return extent;
}

}  // namespace Vyk::S57
