#pragma once
// The sparse table from a root cell (column c = floor(x / 5000), row r = floor(y / 5000)) to
// its root section, for c in -8191..8192 and r in -4095..4096 (16384 x 8192 cells). It is a
// four-level table: three levels of inner nodes covering 16 x 8 cells of the next level, and
// leaves of 4 x 16 cells; nodes are made on first insertion. Beside it the index keeps the list
// of root sections (the table's values index it) and owns every section, listed by section id.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace VYK::ZLD2 {

class CZLDSection;

class CZLDSectionIndex {
 public:
  static constexpr int kFirstColumn = -8191, kLastColumn = 8192;
  static constexpr int kFirstRow = -4095, kLastRow = 4096;

  CZLDSectionIndex();
  ~CZLDSectionIndex();

  static bool InRange(int64_t column, int64_t row) {
    return column >= kFirstColumn && column <= kLastColumn && row >= kFirstRow && row <= kLastRow;
  }
  // The cell of a point (floor of x and y over the root side); false, leaving column and row
  // alone, when it is outside the table or a coordinate is not finite.
  static bool CellOf(double x, double y, int64_t& column, int64_t& row);
  // The root section of a cell, null when there is none or the cell is outside the table.
  CZLDSection* Find(int64_t column, int64_t row) const;
  // Enters a root section; false when the cell is outside the table or taken.
  bool InsertRoot(int64_t column, int64_t row, CZLDSection* section);

  // Takes ownership of a section and lists it under its id. False (ownership not taken) when
  // the id is negative or already used.
  bool AddById(CZLDSection* section);
  CZLDSection* FindById(int32_t id) const {
    return id >= 0 && static_cast<std::size_t>(id) < m_byId.size() ? m_byId[id].get() : nullptr;
  }
  const std::vector<CZLDSection*>& Roots() const { return m_roots; }
  // Every section in id order (null where an id is unused).
  const std::vector<std::unique_ptr<CZLDSection>>& ById() const { return m_byId; }

  void Clear();

 private:
  struct Leaf {
    std::array<int32_t, 4 * 16> cells;
    Leaf() { cells.fill(-1); }
  };
  struct Node3 {
    std::array<std::unique_ptr<Leaf>, 16 * 8> kids;
  };
  struct Node2 {
    std::array<std::unique_ptr<Node3>, 16 * 8> kids;
  };
  struct Node1 {
    std::array<std::unique_ptr<Node2>, 16 * 8> kids;
  };

  int32_t* Cell(int64_t column, int64_t row, bool create);

  std::unique_ptr<Node1> m_top;
  std::vector<CZLDSection*> m_roots;
  std::vector<std::unique_ptr<CZLDSection>> m_byId;
};

}  // namespace VYK::ZLD2
