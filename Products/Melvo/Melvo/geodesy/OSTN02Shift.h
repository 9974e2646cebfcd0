#pragma once
// The OSTN02 transformation between ETRS89 (GRS 80) and OSGB36 (Airy 1830): ETRS89 geographic
// positions are projected on the British National Grid, shifted by the easting and northing
// corrections of the grids "OSTN02E.BIN" and "OSTN02N.BIN", and projected back on OSGB36;
// backwards by the reverse. Heights pass unchanged.
//
// The national grid projection and the grid reader belong to other parts of the library; they
// are reached through the providers below (set once by the code that owns them) or handed to a
// shift directly. Without its grids the shift runs the block's seven parameters and warns once,
// naming the grid file.

#include <functional>
#include <memory>
#include <string>

#include "DatumShift.h"
#include "ShiftGridInterfaces.h"

// A map projection as the shift needs it (radians, metres).
class IShiftProjection {
 public:
  virtual ~IShiftProjection() = default;
  virtual bool Forward(double lat, double lon, double& easting, double& northing) const = 0;
  virtual bool Inverse(double easting, double northing, double& lat, double& lon) const = 0;
};

struct sOSTN02Providers {
  // The British National Grid (transverse Mercator: origin 49 N 2 W, scale 0.9996012717, false
  // easting 400000, false northing -100000) on an ellipsoid.
  std::function<std::unique_ptr<IShiftProjection>(const sEllipsoid&)> nationalGrid;
  // The pair of grids read from the two files; null when they cannot be read.
  std::function<std::unique_ptr<IPlanarShiftGrid>(const std::string& eastFile, const std::string& northFile)> grids;
};
// Sets the process-wide providers (empty functions remove them).
void SetOSTN02Providers(sOSTN02Providers providers);

class COSTN02Shift : public CDatumShift {
 public:
  static constexpr const char* kEastFile = "OSTN02E.BIN";
  static constexpr const char* kNorthFile = "OSTN02N.BIN";

  COSTN02Shift() { m_kind = KindNationalGrid; }
  // Releases earlier grids, identifies the two datums by their ellipsoids, makes the national
  // grid of each side and reads the two grid files from the folder. 1 when the grids were read.
  int SetDataFolder(const std::string& folder) override;
  // Ready when both datums were identified; without grids the block's parameters run (and one
  // warning names the file).
  bool IsReady() override;
  const char* ClassName() const override;
  // The grid corrections on national grid coordinates: 1 when applied.
  int GridShiftForward(double& easting, double& northing) override;
  int GridShiftInverse(double& easting, double& northing) override;
  bool ShiftGeographic(const sGeographicPoint& in, sGeographicPoint& out) override;

  // Direct set-up (tests, or a caller with its own projection and grids).
  void SetNationalGrids(std::unique_ptr<IShiftProjection> etrs, std::unique_ptr<IShiftProjection> osgb);
  void SetShiftGrids(std::unique_ptr<IPlanarShiftGrid> grids);

 protected:
  bool ShiftsGeographic() const override { return true; }

 private:
  bool Identify();
  bool CanRunGrids() const;

  const sEllipsoid* m_etrs = nullptr;
  const sEllipsoid* m_osgb = nullptr;
  std::unique_ptr<IShiftProjection> m_etrsGrid, m_osgbGrid;
  std::unique_ptr<IPlanarShiftGrid> m_grids;
  std::string m_gridPath = kEastFile;
};
