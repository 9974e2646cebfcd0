#pragma once
// One S-57 chart cell: its features (the children of the collection), its three spatial tables,
// its header values, coverage and the bookkeeping of the chart kernel. Readers fill it, the
// import writes it to a chart container, the kernel loads, draws and merges cells.
//
// The tables are std::map, which never moves a record once inserted: features and edges keep
// plain pointers into them for the life of the cell.

#include <cstdint>
#include <map>
#include <string>
#include <typeinfo>
#include <utility>

#include "Features.h"
#include "Primitives.h"
#include "SpatialRecords.h"

namespace Vyk::S57 {

// The cell header codes that the model itself reads (the S-57 DSID, DSSI and DSPM subfields
// are numbered from 64001, 64050 and 64100 in their S-57 order).
enum CellHeaderCode : int {
  HeaderINTU = 64004,  // intended usage
  HeaderDSNM = 64005,  // cell name
  HeaderEDTN = 64006,  // edition
  HeaderUPDN = 64007,  // update number
  HeaderPRSP = 64011,  // the cell's data profile (1 ENC, 2 ODD)
  HeaderCOMF = 64110,  // coordinate multiplication factor
  HeaderSOMF = 64111,  // sounding multiplication factor
};

// What the cell's features are: 0 not yet known, 1 S-57 chart, 2 Inland chart, 3 DNC.
enum CellDataKind : int32_t {
  DataKindUnknown = 0,
  DataKindS57 = 1,
  DataKindInland = 2,
  DataKindDNC = 3,
};

using NodeTable = std::map<uint32_t, NodeRecord>;
using EdgeTable = std::map<uint32_t, EdgeRecord>;

class CCell : public CCollection {
 public:
  // An empty cell with the next serial number of the process.
  CCell();
  // A deep copy (see CloneCell): same serial; every feature and edge of the copy refers to the
  // copy's own records.
  CCell(const CCell& other);
  CCell& operator=(const CCell&) = delete;
  // Destroys the features before the tables they point into.
  ~CCell() override;

  // Clone and Type are the collection's: a cell cloned through the feature interface is a
  // collection of clones of its features and nothing else.

  // A deep copy of the whole cell; the caller owns it.
  virtual CCell* CloneCell() const;
  virtual const std::type_info& CellType() const { return typeid(CCell); }

  // Append a clone of a feature of another cell and re-seat it on this cell's records (by
  // record id; a record missing here is created empty). Return the new feature's position.
  iterator AddPoint(const CPoint& point);
  iterator AddLine(const CLine& line);
  iterator AddArea(const CArea& area);

  // Rebuilds the users list of every edge.
  void CrossReferenceEdges();
  // Recomputes the rectangle of every edge whose two nodes are set.
  void ComputeEdgeExtents();
  // The cell's extent (west, north, east, south) after the edge extents: the box of the rings of
  // its coverage areas (M_COVR), else of every edge and isolated node (a node at (0, 0) without
  // soundings is no position). Unchanged when nothing gives a position.
  void ComputeExtent();
  // True when the header holds PRSP as the integer 200.
  bool IsProductSpec200() const;
  // The cell's weight in the kernel's load budget: 1.5 a feature, 0.5 an edge and 0.5 an
  // isolated node, truncated.
  uint32_t LoadWeight() const;
  // The (low, high) intended usages of INTU: below 128 the value itself twice, else the two
  // decimal digits of INTU - 128, smaller first. (0, 0) without an integer INTU.
  std::pair<int32_t, int32_t> UsageRange() const;
  // Sets the data kind, when it is still 0 and the cell has features: 3 when the first feature's
  // class is a DNC code (2000 to 3000), else 1.
  void DetermineDataKind();

  // The header values (the feature part's attribute map).
  CAttributes<int>& Header() { return attributes; }
  const CAttributes<int>& Header() const { return attributes; }

  // Sets the process-wide serial counter (tests).
  static void SetNextSerial(int32_t serial);

  NodeTable isolatedNodes;   // RCNM 110
  NodeTable connectedNodes;  // RCNM 120
  EdgeTable edges;           // RCNM 130
  std::string longName;
  std::string sourcePath;
  // Longitude and latitude limits in degrees, in this order.
  double east = 0.0;
  double north = 0.0;
  double west = 0.0;
  double south = 0.0;
  // The kernel's unload policy: score = usage[1] - 2 * usage[0].
  int32_t usage[2] = {0, 0};
  int32_t serial = 0;
  Cad::CAreaSet coverage;
  // The coverage has been computed from the features (set by the import, cleared by the
  // kernel's cell manager).
  bool coveragePrepared = false;
  bool bathymetryMerged = false;  // set by the kernel's bathymetry customizer
  bool geometryRepaired = false;  // set at the end of the kernel's geometry repair
  int32_t dataKind = DataKindUnknown;
};

}  // namespace Vyk::S57
