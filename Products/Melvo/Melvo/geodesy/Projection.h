#pragma once
// The map projections of the geodetic configuration and the three position classes through
// which its conversions run.
//
// `CProjection` is the abstract method: latitude and longitude of origin (radians), false
// easting and northing (survey units), scale factor and the ellipsoid it works on (not owned;
// it must outlive the projection). The factory (ProjectionFactory.h) sets the parameters and
// calls `Setup` once; afterwards `Forward` and `Inverse` use only the constants `Setup` derived.
// Both return false when the result cannot be trusted: an iteration that did not converge, or a
// coordinate that is not finite. The output position is then left as it was.
//
// Positions: a geographic position (latitude, longitude in radians, height), a cartesian one
// (earth-centred X, Y, Z) and a grid position (northing, easting, height and its projection).
// Each holds a name and the ellipsoid it refers to (a grid position also its projection); a new
// position takes the process-wide current ellipsoid and projection. `Assign` converts one kind
// into another: geographic and cartesian through the ellipsoid, grid from geographic through the
// grid position's projection `Forward`, geographic from grid through its `Inverse`.

#include <ostream>
#include <string>

#include "Ellipsoid.h"

class CProjection;

// --- process-wide defaults ------------------------------------------------------------------
// Each is taken only while empty (Set... returns whether it was taken) and cleared explicitly;
// the holder owns and frees the object.
bool SetCurrentEllipsoid(const sEllipsoid* ellipsoid);
void ClearCurrentEllipsoid();
const sEllipsoid* GetCurrentEllipsoid();
bool SetCurrentProjection(CProjection* projection);
void ClearCurrentProjection();
CProjection* GetCurrentProjection();

class CCartesianPosition;
class CGridPosition;

class CGeographicPosition {
 public:
  CGeographicPosition();
  explicit CGeographicPosition(const sEllipsoid* ellipsoid);
  CGeographicPosition(double latitude, double longitude, double height, const sEllipsoid* ellipsoid);

  double Latitude() const { return m_latitude; }
  double Longitude() const { return m_longitude; }
  double Height() const { return m_height; }
  void SetLatitude(double latitude) { m_latitude = latitude; }
  // Brought into -π..π by one turn.
  void SetLongitude(double longitude);
  void SetHeight(double height) { m_height = height; }
  void Set(double latitude, double longitude, double height);

  const sEllipsoid* Ellipsoid() const { return m_ellipsoid; }
  void SetEllipsoid(const sEllipsoid* ellipsoid) { m_ellipsoid = ellipsoid; }
  const std::string& Name() const { return m_name; }
  void SetName(const std::string& name) { m_name = name; }

  // Converts through this position's ellipsoid; false (unchanged) without one or for a result
  // that is not finite.
  bool Assign(const CCartesianPosition& cartesian);
  // Converts through the grid position's projection `Inverse`; false (unchanged) without a
  // projection or when the inverse fails.
  bool Assign(const CGridPosition& grid);

 private:
  std::string m_name;
  double m_latitude = 0.0;
  double m_longitude = 0.0;
  double m_height = 0.0;
  const sEllipsoid* m_ellipsoid = nullptr;
};

class CCartesianPosition {
 public:
  CCartesianPosition();
  explicit CCartesianPosition(const sEllipsoid* ellipsoid);
  CCartesianPosition(double x, double y, double z, const sEllipsoid* ellipsoid);

  double X() const { return m_x; }
  double Y() const { return m_y; }
  double Z() const { return m_z; }
  void Set(double x, double y, double z) {
    m_x = x;
    m_y = y;
    m_z = z;
  }

  const sEllipsoid* Ellipsoid() const { return m_ellipsoid; }
  void SetEllipsoid(const sEllipsoid* ellipsoid) { m_ellipsoid = ellipsoid; }
  const std::string& Name() const { return m_name; }
  void SetName(const std::string& name) { m_name = name; }

  // Through this position's ellipsoid; false (unchanged) without one.
  bool Assign(const CGeographicPosition& geographic);

 private:
  std::string m_name;
  double m_x = 0.0;
  double m_y = 0.0;
  double m_z = 0.0;
  const sEllipsoid* m_ellipsoid = nullptr;
};

class CGridPosition {
 public:
  CGridPosition();
  explicit CGridPosition(const CProjection* projection);
  CGridPosition(double northing, double easting, double height, const CProjection* projection);

  double Northing() const { return m_northing; }
  double Easting() const { return m_easting; }
  double Height() const { return m_height; }
  void Set(double northing, double easting, double height) {
    m_northing = northing;
    m_easting = easting;
    m_height = height;
  }
  void SetNorthing(double northing) { m_northing = northing; }
  void SetEasting(double easting) { m_easting = easting; }
  void SetHeight(double height) { m_height = height; }

  const CProjection* Projection() const { return m_projection; }
  void SetProjection(const CProjection* projection) { m_projection = projection; }
  const sEllipsoid* Ellipsoid() const { return m_ellipsoid; }
  void SetEllipsoid(const sEllipsoid* ellipsoid) { m_ellipsoid = ellipsoid; }
  const std::string& Name() const { return m_name; }
  void SetName(const std::string& name) { m_name = name; }

  // Through this position's projection `Forward` (the height is carried over); false
  // (unchanged) without a projection or when the projection fails.
  bool Assign(const CGeographicPosition& geographic);

 private:
  std::string m_name;
  double m_northing = 0.0;
  double m_easting = 0.0;
  double m_height = 0.0;
  const CProjection* m_projection = nullptr;
  const sEllipsoid* m_ellipsoid = nullptr;
};

// Results of ComputeLineScale, in this order.
struct sLineScale {
  double gridDistance = 0.0;       // between the two grid positions
  double ellipsoidDistance = 0.0;  // grid distance divided by the line scale factor
  double lineScaleFactor = 1.0;    // Simpson's mean of the point scale factors along the line
  double gridBearing = 0.0;        // radians, clockwise from grid north
  double convergenceA = 0.0;       // meridian convergence at the two ends (radians)
  double convergenceB = 0.0;
};

class CProjection {
 public:
  CProjection() = default;
  CProjection(const CProjection&) = delete;
  CProjection& operator=(const CProjection&) = delete;
  virtual ~CProjection();

  // Class name of the concrete method (the object base's run-time class information).
  virtual const char* GetClassName() const = 0;
  // Derives the constants from the parameters. False for parameters the method cannot work
  // with (the factory then makes no projection).
  virtual bool Setup() = 0;
  // The name of the method as the settings show it.
  virtual std::string GetMethodName() const;
  // The zone of a Universal Transverse Mercator projection; -999 for the other methods.
  virtual int GetZone() const { return -999; }
  virtual bool IsConformal() const { return true; }
  virtual bool IsLocalGrid() const { return false; }
  virtual bool Forward(const CGeographicPosition& geographic, CGridPosition& grid) const;
  virtual bool Inverse(const CGridPosition& grid, CGeographicPosition& geographic) const;
  // The local grid applies its similarity transformation here; a plain projection returns the
  // position unchanged.
  virtual CGridPosition ToLocal(const CGridPosition& grid) const { return grid; }
  virtual CGridPosition ToGlobal(const CGridPosition& grid) const { return grid; }
  // The meridian convergence at a position: the angle from true north to grid north (radians,
  // clockwise positive; east of a transverse Mercator's meridian in the north it is positive),
  // from the projected direction of the meridian.
  virtual double GetConvergence(const CGeographicPosition& geographic) const;
  // Distance, scale and bearing of the line from A to B (flags reserved, pass 0). False when
  // either end cannot be converted.
  virtual bool ComputeLineScale(int flags, const CGridPosition& a, const CGridPosition& b, sLineScale& result) const;
  virtual double GetLineScaleFactor(const CGridPosition& a, const CGridPosition& b) const;
  // Scale along the parallel at a position (for the conformal methods the scale in every
  // direction), from the projected length of a short arc of the parallel.
  virtual double GetPointScaleFactor(const CGeographicPosition& geographic) const;
  // The method and its parameters as text (degrees for angles; not locale-dependent).
  virtual void Report(std::ostream& out) const;

  // --- parameters (set by the factory before Setup) -----------------------------------------
  void SetKind(int kind) { m_kind = kind; }
  int GetKind() const { return m_kind; }
  void SetOrigin(double latitude, double longitude) {
    m_latOrigin = latitude;
    m_lonOrigin = longitude;
  }
  void SetFalseOrigin(double easting, double northing) {
    m_falseEasting = easting;
    m_falseNorthing = northing;
  }
  void SetScaleFactor(double k0) { m_scale = k0; }
  // The method's extra parameters (meaning per method); ignored by methods without any.
  virtual void SetExtraParameters(double /*first*/, double /*second*/) {}
  virtual void SetVariant(int /*variant*/) {}
  void SetEllipsoid(const sEllipsoid* ellipsoid) { m_ellipsoid = ellipsoid; }

  double LatitudeOfOrigin() const { return m_latOrigin; }
  double LongitudeOfOrigin() const { return m_lonOrigin; }
  double FalseEasting() const { return m_falseEasting; }
  double FalseNorthing() const { return m_falseNorthing; }
  double ScaleFactor() const { return m_scale; }
  const sEllipsoid* Ellipsoid() const { return m_ellipsoid; }

  // The projection of one point (radians in, grid units out; out: northing, easting). False
  // (outputs unspecified) when the method cannot project the point.
  virtual bool Project(double phi, double lambda, double& northing, double& easting) const = 0;
  virtual bool Unproject(double northing, double easting, double& phi, double& lambda) const = 0;

 protected:
  // Copies the ellipsoid's constants (a, e, e², e'², f) for the formulas; false without one.
  bool LoadEllipsoid();
  // λ - λ0 reduced into -π..π.
  double DeltaLambda(double lambda) const;
  // Meridian convergence and parallel scale at a point through Project.
  bool LocalDerivatives(double phi, double lambda, double& convergence, double& scale) const;

  int m_kind = 0;
  double m_latOrigin = 0.0;
  double m_lonOrigin = 0.0;
  double m_falseEasting = 0.0;
  double m_falseNorthing = 0.0;
  double m_scale = 1.0;
  const sEllipsoid* m_ellipsoid = nullptr;

  // From the ellipsoid.
  double m_a = 0.0;
  double m_f = 0.0;
  double m_es = 0.0;   // e²
  double m_e = 0.0;    // e
  double m_eps = 0.0;  // e'²
};
