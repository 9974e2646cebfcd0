#pragma once
// Chart containers made from the IHO S-58 test cells by the S-57 import's two steps: the base
// cell read by the S-57 reader, its extent taken from its spatial records, written by the
// container writer. Cells the reader or the writer refuses are left out. The S-57 catalogue must
// be loaded.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "BnxWriter.h"
#include "Cell.h"
#include "S57Reader.h"

namespace Vyk::CellTest {

struct S58Container {
  std::string name;
  std::filesystem::path base;       // the .000 file
  std::filesystem::path container;  // the .bnx made from it
};

inline void SetExtentFromRecords(S57::CCell& cell) {
  bool first = true;
  const auto extend = [&](double x, double y) {
    if (first) {
      cell.west = cell.east = x;
      cell.south = cell.north = y;
      first = false;
    }
    cell.west = std::min(cell.west, x);
    cell.east = std::max(cell.east, x);
    cell.south = std::min(cell.south, y);
    cell.north = std::max(cell.north, y);
  };
  for (const auto* table : {&cell.isolatedNodes, &cell.connectedNodes})
    for (const auto& [id, node] : *table) extend(node.x, node.y);
  for (const auto& [id, edge] : cell.edges)
    for (const auto& p : edge.points) extend(p.x, p.y);
}

inline std::vector<S58Container> MakeS58Containers(const std::filesystem::path& s58, const std::filesystem::path& out) {
  std::vector<S58Container> made;
  std::vector<std::filesystem::path> bases;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(s58))
    if (entry.path().extension() == ".000") bases.push_back(entry.path());
  std::sort(bases.begin(), bases.end());
  for (const auto& base : bases) {
    std::string name = base.stem().string();
    const std::string folder = base.parent_path().filename().string();
    if (folder.rfind("case", 0) == 0) name += "_" + folder;
    try {
      S57::CCell cell;
      CS57Reader(cell).Read(base.string());
      if (!cell.Header().Has(64110)) continue;
      SetExtentFromRecords(cell);
      const auto container = out / (name + ".bnx");
      CBnxWriter(cell).Write(container.string());
      made.push_back({name, base, container});
    } catch (const std::exception&) {
      continue;
    }
  }
  return made;
}

}  // namespace Vyk::CellTest
