/*
 * Maps points to grid cells and cells to root sections through a sparse four-level table. A leaf
 * cell holds a position in the root list, or -1 when empty, so that list may only grow until
 * everything is cleared. The root list merely points at sections; ownership comes from the
 * separate listing by id.
 */
#include "ZLDSectionIndex.h"

#include <cmath>

#include "ZLDSection.h"

namespace VYK::ZLD2 {

CZLDSectionIndex::CZLDSectionIndex() : m_top(std::make_unique<Node1>()) {}
CZLDSectionIndex::~CZLDSectionIndex() { Clear(); }

bool CZLDSectionIndex::CellOf(double x, double y, int64_t& column, int64_t& row) {
  // Checked as doubles: a far coordinate has no int64 form.
  const double c = std::floor(x / kRootSide), r = std::floor(y / kRootSide);
  // Written as a negated conjunction so that NaN, which fails every comparison, is rejected before
  // the casts.
  if (!(c >= kFirstColumn && c <= kLastColumn && r >= kFirstRow && r <= kLastRow)) return false;
  column = static_cast<int64_t>(c);
  row = static_cast<int64_t>(r);
  return true;
}

int32_t* CZLDSectionIndex::Cell(int64_t column, int64_t row, bool create) {
  if (!InRange(column, row)) return nullptr;
  // 14 bits of column = 4 + 4 + 4 + 2, 13 bits of row = 3 + 3 + 3 + 4.
  const auto c = static_cast<uint32_t>(column - kFirstColumn);
  const auto r = static_cast<uint32_t>(row - kFirstRow);
  // Column 0, row 0 gives c = 8191 and r = 4095, hence i1 = 7 * 8 + 3 = 59, i2 = i3 = 15 * 8 + 7 =
  // 127 and i4 = 3 * 16 + 15 = 63.
  const uint32_t i1 = (c >> 10) * 8 + (r >> 10);
  const uint32_t i2 = ((c >> 6) & 15) * 8 + ((r >> 7) & 7);
  const uint32_t i3 = ((c >> 2) & 15) * 8 + ((r >> 4) & 7);
  const uint32_t i4 = (c & 3) * 16 + (r & 15);
  auto& n2 = m_top->kids[i1];
  if (!n2) {
    if (!create) return nullptr;
    n2 = std::make_unique<Node2>();
  }
  auto& n3 = n2->kids[i2];
  if (!n3) {
    if (!create) return nullptr;
    n3 = std::make_unique<Node3>();
  }
  auto& leaf = n3->kids[i3];
  if (!leaf) {
    if (!create) return nullptr;
    leaf = std::make_unique<Leaf>();
  }
  return &leaf->cells[i4];
}

CZLDSection* CZLDSectionIndex::Find(int64_t column, int64_t row) const {
  // The const_cast changes nothing: with create false, Cell returns null at the first absent node.
  int32_t* cell = const_cast<CZLDSectionIndex*>(this)->Cell(column, row, false);
  if (!cell || *cell < 0) return nullptr;
  return m_roots[static_cast<std::size_t>(*cell)];
}

bool CZLDSectionIndex::InsertRoot(int64_t column, int64_t row, CZLDSection* section) {
  int32_t* cell = Cell(column, row, true);
  if (!cell || *cell >= 0) return false;
  *cell = static_cast<int32_t>(m_roots.size());
  m_roots.push_back(section);
  return true;
}

bool CZLDSectionIndex::AddById(CZLDSection* section) {
  const int32_t id = section->Id();
  if (id < 0) return false;
  if (static_cast<std::size_t>(id) >= m_byId.size()) m_byId.resize(static_cast<std::size_t>(id) + 1);
  // On a duplicate id the caller still owns the section.
  if (m_byId[id]) return false;
  m_byId[id].reset(section);
  return true;
}

void CZLDSectionIndex::Clear() {
  m_top = std::make_unique<Node1>();
  m_roots.clear();
  m_byId.clear();
}

}  // namespace VYK::ZLD2
