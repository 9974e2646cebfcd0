#pragma once
// What the datum shifts and the ellipsoid record need of the grids a shift catalogue entry
// attaches: a geographic shift grid (NADCON pair), a planar pair of ".bin" grids (OSTN-type
// shifts) and an NTv2 grid. The grid readers implement these; the shifts only call them, so a
// shift built without its grid can tell so and fall back on its parameters.
//
// Also the prime meridian a catalogue entry of type 8900 attaches to an ellipsoid.

#include <memory>
#include <string>

// A prime meridian: its code, its longitude east of Greenwich (radians) and its name.
struct PrimeMeridian {
  int code = 8900;
  double longitude = 0.0;
  std::string name;
};

// A grid of latitude and longitude shifts (radians in and out). State() is -1 when the grid is
// unusable, otherwise the catalogue shift type that attached it (2 to a datum shift, 3 to an
// ellipsoid). A failed conversion returns false and leaves the point unchanged.
class IGeographicShiftGrid {
 public:
  virtual ~IGeographicShiftGrid() = default;
  virtual int State() const = 0;
  virtual bool Forward(double& lat, double& lon) const = 0;
  virtual bool Inverse(double& lat, double& lon) const = 0;
  // The file the grid was read from (or was to be read from), for messages.
  virtual std::string FileName() const = 0;
  // A deep copy: the ellipsoid record and the shifts own their grids.
  virtual std::unique_ptr<IGeographicShiftGrid> Clone() const = 0;
};

// A pair of planar grids (one per component) that adds eastings and northings shifts (metres).
// State() is -1 when unusable. A point outside the grids, or in a cell without values, returns
// false and is left unchanged; the inverse iterates a bounded number of rounds.
class IPlanarShiftGrid {
 public:
  virtual ~IPlanarShiftGrid() = default;
  virtual int State() const = 0;
  virtual bool Forward(double& x, double& y) const = 0;
  virtual bool Inverse(double& x, double& y) const = 0;
  virtual std::string FileName() const = 0;
  virtual std::unique_ptr<IPlanarShiftGrid> Clone() const = 0;
};

// An NTv2 grid (radians in and out). Type() is 12 when usable, else -1. Forward and Inverse
// return false, leaving the point unchanged, outside the grid or when the grid is unusable. The
// ellipsoid tests compare (a, b) with the grid's source or target ellipsoid (axes within 0.001).
class INTv2Grid {
 public:
  virtual ~INTv2Grid() = default;
  virtual int Type() const = 0;
  virtual bool Forward(double& lat, double& lon) const = 0;
  virtual bool Inverse(double& lat, double& lon) const = 0;
  virtual bool SourceEllipsoidIs(const std::string& name, double a, double b) const = 0;
  virtual bool TargetEllipsoidIs(const std::string& name, double a, double b) const = 0;
  virtual std::string FileName() const = 0;
  virtual std::unique_ptr<INTv2Grid> Clone() const = 0;
};
