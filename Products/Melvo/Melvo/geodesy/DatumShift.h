#pragma once
// Datum shifts between the two datums of a geodetic configuration.
//
// CDatumShift is the seven-parameter similarity transformation on earth-centred coordinates
// (Helmert), with three rotation conventions, an optional rotation centre (Molodensky-Badekas)
// and a rigorous or first-order inverse. Its subclasses shift geographic coordinates by other
// published methods (Molodensky, the North Sea zones, NADCON, NTv2, OSTN02, OSi/OSNI).
//
// Positions carry the ellipsoid they refer to. A position on the source ellipsoid is shifted
// forward, one on the target ellipsoid backward; the result refers to the other ellipsoid. A
// position on neither is left alone (the operations return false).
//
// Units: angles in radians; geodetic heights and earth-centred coordinates in the unit of their
// ellipsoid's axis (metres times the ellipsoid's unit factor); the Helmert translations and the
// rotation centre in metres.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "Ellipsoid.h"

// A geographic position: latitude, longitude (radians), ellipsoidal height.
struct sGeographicPoint {
  double lat = 0.0;
  double lon = 0.0;
  double h = 0.0;
  const sEllipsoid* ellipsoid = nullptr;
};

// An earth-centred cartesian position.
struct sCartesianPoint {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  const sEllipsoid* ellipsoid = nullptr;
};

// A datum transformation block as the survey database stores it (record 206, laid out as record
// 246): the two datum numbers, flags (bit 0: coordinate frame rotation), rotation unit (0
// arc-seconds, 1 micro-radians), shift number and type, rotation convention, translations
// (metres), rotations (in the unit) and the scale correction (ppm).
struct sTransformationBlock {
  int32_t datumA = 0;
  int32_t datumB = 0;
  int32_t flags = 0;
  int32_t rotationUnit = 0;
  int32_t shiftNumber = 0;
  int32_t shiftType = 0;
  int32_t rotationConvention = 0;
  int32_t reserved = 0;
  double dX = 0.0, dY = 0.0, dZ = 0.0;
  double rX = 0.0, rY = 0.0, rZ = 0.0;
  double scalePpm = 0.0;
};

// The block of an 88-byte record 206 or 246 (null gives the zero block).
sTransformationBlock DecodeTransformationBlock(const uint8_t* record);

class CDatumShift {
 public:
  using Matrix = std::array<std::array<double, 3>, 3>;

  // Kinds: which operation the configuration routes a conversion through.
  enum : int32_t { KindCartesian = 0, KindGeographic = 1, KindNationalGrid = 2 };
  // Rotation conventions.
  enum : int32_t { RotationRigorous = 0, RotationSmallExactInverse = 1, RotationSmallFirstOrder = 2 };

  static constexpr double kArcSecond = 4.84813681109536e-6;  // radians
  static constexpr double kMicroRadian = 1e-6;

  CDatumShift() = default;
  CDatumShift(const CDatumShift&) = delete;
  CDatumShift& operator=(const CDatumShift&) = delete;

  // The fourteen operations of every shift, in their order.
  virtual ~CDatumShift();
  // The folder of the shift's data files; 0 unless a subclass loads files from it.
  virtual int SetDataFolder(const std::string& folder);
  // The catalogue shift number; subclasses derive their mode from it. Returns 0.
  virtual int SetShiftId(int32_t id);
  // Whether the shift can run: ellipsoids identified, grids present. A grid shift without its
  // grid runs the block's parameters instead, and says so once (a warning naming the file).
  virtual bool IsReady();
  virtual const char* ClassName() const;
  // Hooks on national grid coordinates (easting, northing); 0 unless a subclass has a grid.
  virtual int GridShiftForward(double& easting, double& northing);
  virtual int GridShiftInverse(double& easting, double& northing);
  virtual bool ShiftGeographic(const sGeographicPoint& in, sGeographicPoint& out);
  virtual bool ShiftGeographicToCartesian(const sGeographicPoint& in, sCartesianPoint& out);
  virtual bool ShiftCartesianToGeographic(const sCartesianPoint& in, sGeographicPoint& out);
  virtual bool ShiftCartesian(const sCartesianPoint& in, sCartesianPoint& out);
  // A translation vector as the inverse sees it: turned by the inverse rotation and scale and
  // negated; with the first-order inverse (convention 2) or a rotation centre only negated.
  virtual bool ShiftVector(const sCartesianPoint& in, sCartesianPoint& out);
  virtual void PrepareInverse();
  virtual bool IsIdentity() const;

  // Set-up.
  void SetEllipsoids(const sEllipsoid* source, const sEllipsoid* target);
  void SetKind(int32_t kind) { m_kind = kind; }
  void SetParameters(const sTransformationBlock& block);
  // Sign 0 position vector, 1 coordinate frame (the angles are negated); unit 0 arc-seconds,
  // 1 micro-radians. Builds both rotation matrices.
  void SetRotations(int32_t sign, int32_t unit, double rX, double rY, double rZ);
  void SetRotationConvention(int32_t convention);
  // Mode 0 clears the rotation centre; mode 1 sets it (metres).
  void SetExtraOffset(int32_t mode, double x, double y, double z);
  // The seven parameters directly: translations (metres), rotations (radians, position vector)
  // and the scale itself (1 + ppm 1e-6).
  void SetHelmert(double dX, double dY, double dZ, double rX, double rY, double rZ, double scale, int32_t convention);

  const sEllipsoid* Source() const { return m_source; }
  const sEllipsoid* Target() const { return m_target; }
  int32_t Mode() const { return m_mode; }
  int32_t Kind() const { return m_kind; }
  int32_t ShiftId() const { return m_shiftId; }
  int32_t RotationConvention() const { return m_convention; }
  int32_t RotationUnit() const { return m_rotationUnit; }
  int32_t RotationSign() const { return m_rotationSign; }
  int32_t CentreMode() const { return m_centreMode; }
  double Scale() const { return m_scale; }
  double InverseScale() const { return m_inverseScale; }
  const Matrix& ForwardMatrix() const { return m_forward; }
  const Matrix& InverseMatrix() const { return m_inverse; }
  bool InversePrepared() const { return m_inversePrepared != 0; }

 protected:
  enum class Direction { None, Forward, Backward };
  Direction DirectionOf(const sEllipsoid* e) const;
  const sEllipsoid* OtherEllipsoid(Direction d) const { return d == Direction::Forward ? m_target : m_source; }
  const sEllipsoid* InputEllipsoid(Direction d) const { return d == Direction::Forward ? m_source : m_target; }

  // The similarity on earth-centred coordinates in metres.
  void HelmertMetres(const double in[3], double out[3], Direction d);
  // The similarity from a position on one ellipsoid to a cartesian position on the other.
  void HelmertGeographicToCartesian(const sGeographicPoint& in, sCartesianPoint& out, Direction d);
  void HelmertCartesian(const sCartesianPoint& in, sCartesianPoint& out, Direction d);
  // Whether the subclass shifts geographic positions itself (its ShiftGeographic is the
  // primitive and the cartesian operations run through it).
  virtual bool ShiftsGeographic() const { return false; }
  // Warns once per shift that a grid is missing and the block's parameters are used.
  void WarnMissingGrid(const std::string& file);

  const sEllipsoid* m_source = nullptr;
  const sEllipsoid* m_target = nullptr;
  int32_t m_mode = 0;
  int32_t m_kind = KindCartesian;
  int32_t m_convention = RotationRigorous;
  int32_t m_rotationUnit = 0;
  int32_t m_rotationSign = 0;
  int32_t m_centreMode = 0;
  Matrix m_forward{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  Matrix m_inverse{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  double m_scale = 1.0;
  double m_rotation[3] = {0, 0, 0};
  double m_translation[3] = {0, 0, 0};
  double m_centre[3] = {0, 0, 0};
  int32_t m_inversePrepared = 0;
  double m_inverseScale = 1.0;
  double m_inverseTranslation[3] = {0, 0, 0};
  double m_inverseCentre[3] = {0, 0, 0};
  int32_t m_shiftId = 0;
  bool m_warnedMissingGrid = false;

 private:
  void BuildMatrices();
};
