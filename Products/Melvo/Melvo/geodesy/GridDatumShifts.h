#pragma once
// Datum shifts by published grids of latitude and longitude shifts: NADCON (and HARN grids
// attached to an ellipsoid) and NTv2. The grids are read elsewhere and handed over through the
// narrow interfaces of ShiftGridInterfaces.h. Without its grid a shift runs the block's
// seven parameters and warns once, naming the grid file.

#include <memory>
#include <string>

#include "DatumShift.h"
#include "ShiftGridInterfaces.h"

class CNadConShift : public CDatumShift {
 public:
  CNadConShift() { m_kind = KindGeographic; }
  // The grid of a type-2 entry, attached for the source or for the target ellipsoid (the
  // ellipsoid the catalogue entry names: the grid's forward starts from it). A later grid for
  // the same side replaces the earlier one.
  void SetShiftGrid(std::unique_ptr<IGeographicShiftGrid> grid, bool forSource);
  // The grid file the catalogue names, for the message when no grid could be attached.
  void SetGridFileName(const std::string& file) { m_gridFile = file; }
  // Ready when a usable grid is present: its own (type 2) or one attached to either ellipsoid
  // (type 3). Otherwise the block's parameters run, and one warning names the file.
  bool IsReady() override;
  const char* ClassName() const override;
  bool ShiftGeographic(const sGeographicPoint& in, sGeographicPoint& out) override;

 protected:
  bool ShiftsGeographic() const override { return true; }

 private:
  // The grid that runs and whether its forward is this shift's forward; null when none.
  const IGeographicShiftGrid* ActiveGrid(bool& forwardIsGridForward) const;

  std::unique_ptr<IGeographicShiftGrid> m_sourceGrid, m_targetGrid;
  std::string m_gridFile;
};

class CNTv2Shift : public CDatumShift {
 public:
  CNTv2Shift() { m_kind = KindGeographic; }
  void SetNTv2Grid(std::unique_ptr<INTv2Grid> grid);
  void SetGridFileName(const std::string& file) { m_gridFile = file; }
  // Finds, once, which of the two ellipsoids the grid starts from; ready when the grid and that
  // side are known. Otherwise the block's parameters run, and one warning names the file.
  bool IsReady() override;
  const char* ClassName() const override;
  bool ShiftGeographic(const sGeographicPoint& in, sGeographicPoint& out) override;
  const INTv2Grid* Grid() const { return m_grid.get(); }

 protected:
  bool ShiftsGeographic() const override { return true; }

 private:
  std::unique_ptr<INTv2Grid> m_grid;
  std::string m_gridFile;
  int m_gridSide = 0;  // 0 not decided, 1 the grid starts at the source, 2 at the target, -1 neither
};
