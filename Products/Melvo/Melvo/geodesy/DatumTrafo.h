#pragma once
// The geodetic configuration of a survey: up to five datums, the map projection (with an optional
// local grid), the datum shift between the two datums in use and the vertical references of the
// chart, built from the header of the survey database and validated while it is built. It then
// converts points between geographic, grid and earth-centred coordinates of either of its two
// active datums (the primary and the secondary), shifting between them when they differ.
//
// Datum selectors, accepted wherever a datum is named: 0..4 a slot (datum n in slot n - 1); -1
// the WGS 84 datum that serves a GNSS system; -2 the WGS 84 (or ITRF) datum; -3 the GRS 80 datum.
// Each resolves to the primary or the secondary datum (ResolveDatum).
//
// Not thread-safe: conversions work through member positions; callers serialise access. Messages
// (the five texts of a failed or doubtful build) go to Vyk::Ui as warnings, only at a message level
// above 0.

#include <cstdint>
#include <memory>
#include <string>

#include "GeodeticDefinition.h"
#include "Projection.h"

namespace Vyk {
class CHdrList;
}
class CDatumShift;
class CLocalGrid;

// What the configuration asks of the survey's system definitions: whether a GNSS system is
// defined. Callers without system definitions pass null.
class IGnssSystems {
 public:
  virtual ~IGnssSystems() = default;
  virtual bool HasGnssSystem() const = 0;
};

class CDatumTrafo {
 public:
  enum CoordinateType : int { kGeographic = 0, kGrid = 1, kCartesian = 2, kGlobalGrid = 9 };
  enum DatumSelector : int { kGnssWgs84 = -1, kWgs84 = -2, kGrs80 = -3 };

  static constexpr const char* kNoSurveyDatum = "No Survey Datum defined";
  static constexpr const char* kGnssNeedsWgs84 =
      "GNSS system requires WGS84 datum and \ndatum transformation between WGS84 and Survey Datum";
  static constexpr const char* kNoSurveyEllipsoid = "No survey datum ellipsoid available";
  static constexpr const char* kInvalidProjection = "Invalid projection defined";
  static constexpr const char* kChartDatumNeedsWgs84 =
      "Chart Datum selection requires WGS84 datum or GRS80 datum and \ndatum transformation between WGS84 or "
      "GRS80 and Survey Datum";
  static constexpr const char* kMeanWaterLevelNeedsWgs84 =
      "Mean Water Level Model requires WGS84 datum or GRS80 datum and \ndatum transformation between WGS84 or "
      "GRS80 and Survey Datum";

  // An empty configuration.
  CDatumTrafo();
  // Builds at once (IsBuilt says whether it succeeded). `systems` may be null; message level 0
  // shows nothing, 1 the failures, 2 or more also the mean water level warning.
  CDatumTrafo(const Vyk::CHdrList& header, const IGnssSystems* systems, int primary, int secondary,
              int messageLevel);
  ~CDatumTrafo();
  CDatumTrafo(const CDatumTrafo&) = delete;
  CDatumTrafo& operator=(const CDatumTrafo&) = delete;

  // Releases what exists and builds again. False when the build failed (no objects then).
  bool Rebuild(const Vyk::CHdrList& header, const IGnssSystems* systems, int primary, int secondary,
               int messageLevel);
  // Takes a definition (both copies; null keeps the current one), selects the two datums and makes
  // the objects. The transformation block's parameters are prepared again only when both indices
  // are unchanged.
  bool SetDefinition(const sGeodeticDefinition* definition, int secondary, int primary);
  // Selects the primary and secondary slots (rules in the source).
  void SelectDatums(int primary, int secondary);
  // Makes the ellipsoids, projections, datum shift and positions of the selected datums. False
  // when there is no usable primary datum or its projection cannot be made.
  bool CreateObjects(bool prepareParameters = false);
  int ResolveDatum(int selector) const;

  // Converts point (three coordinates, in the order of the type: latitude, longitude, height;
  // easting, northing, height; X, Y, Z) in place from one type and datum to another. Angles are
  // degrees unless `radians`. Returns the change of the third coordinate. `ok` (when not null)
  // says whether the conversion succeeded; on failure the point is left as it was: without a
  // primary ellipsoid, for an unknown type, when the two datums differ and there is no shift
  // between them, and whenever a step fails or gives a number that is not finite.
  double Convert(double* point, int fromType, int toType, int fromDatum, int toDatum, bool radians,
                 bool* ok = nullptr);

  // 0 without a primary ellipsoid, 1 with one datum in use, 2 with two.
  int GetDatumsInUse() const;
  // The resolved datum's ellipsoid has an attached shift grid of at least the level.
  bool IsEllipsoidGridReady(int datum, int level) const;

  // --- parameter rows (DatumTrafoRows.cpp) ----------------------------------------------------
  // The configuration described as rows of a label and a value, for the read-only grids of the
  // geodetic settings sheet. Rows count from 1; numbers are printed in the "C" locale, angles as
  // the foundation's angle texts. Every text is empty without a primary ellipsoid, and for a row,
  // slot or block outside the group. Each getter returns the length of the value text.
  //
  // Datum rows of a slot (0..4): name, ellipsoid, a, b, 1/f, metres per unit.
  int GetDatumRowCount() const;
  int GetDatumRow(int slot, int row, std::string& label, std::string& value) const;
  // The rows of transformation block (block - 1), block 1..3, only while two datums are in use:
  // the datum pair, translations, rotations, scale, rotation convention and, when the datum
  // shift works on geographic positions, the SHIFTS.DAT option.
  int GetShiftRowCount() const;
  int GetShiftRow(int block, int row, std::string& label, std::string& value) const;
  // The projection's rows by its kind (1..22); `unused` is ignored.
  int GetProjectionRowCount() const;
  int GetProjectionRow(int unused, int row, std::string& label, std::string& value) const;
  // The name of a projection or local grid kind ("" for an unknown one).
  static std::string GetProjectionKindName(int kind);
  // The names the rows use: a slot's datum and ellipsoid, and the datum pair "A to B" of a
  // transformation block (0..3).
  std::string GetDatumName(int slot) const;
  std::string GetEllipsoidName(int slot) const;
  std::string GetLinkName(int block) const;

  bool IsBuilt() const { return m_primaryEllipsoid != nullptr; }
  // Why the last build failed (the text of its message, also when none was shown); empty after
  // a build that succeeded.
  const std::string& LastError() const { return m_lastError; }
  const sGeodeticDefinition& Definition() const { return m_definition; }
  const sGeodeticDefinition& StoredDefinition() const { return m_stored; }
  int PrimaryIndex() const { return m_primary; }
  int SecondaryIndex() const { return m_secondary; }
  int Wgs84Index() const { return m_wgs84; }
  int Grs80Index() const { return m_grs80; }
  const sEllipsoid* PrimaryEllipsoid() const { return m_primaryEllipsoid.get(); }
  const sEllipsoid* SecondaryEllipsoid() const { return m_secondaryEllipsoid.get(); }
  const CProjection* PrimaryProjection() const { return m_primaryProjection.get(); }
  const CProjection* SecondaryProjection() const { return m_secondaryProjection.get(); }
  const CDatumShift* DatumShift() const { return m_shift.get(); }
  // The datum-shift factory's hook: how often a datum shift was made.
  int ShiftsMade() const { return m_shiftsMade; }

 private:
  struct sSide;

  bool Build(const Vyk::CHdrList& header, const IGnssSystems* systems, int primary, int secondary, int messageLevel);
  void Fail(const char* message, int messageLevel);
  void ReleaseObjects();
  void ResetState();
  std::unique_ptr<sEllipsoid> MakeEllipsoid(int slot);
  std::unique_ptr<CProjection> MakeProjection(const sEllipsoid* ellipsoid) const;
  void BindPositions();
  bool IsLinkedToSurveyDatum(int slot) const;

  sGeodeticDefinition m_definition;
  sGeodeticDefinition m_stored;
  int m_secondary = 0;
  int m_primary = 0;
  int m_wgs84 = -1;
  int m_grs80 = -1;
  std::unique_ptr<sEllipsoid> m_secondaryEllipsoid;
  std::unique_ptr<sEllipsoid> m_primaryEllipsoid;
  std::unique_ptr<CDatumShift> m_shift;
  std::unique_ptr<CProjection> m_secondaryProjection;
  std::unique_ptr<CProjection> m_primaryProjection;
  CLocalGrid* m_secondaryLocalGrid = nullptr;  // the projection again, when it is a local grid
  CLocalGrid* m_primaryLocalGrid = nullptr;
  // Secondary then primary.
  CCartesianPosition m_cartesian[2];
  CGeographicPosition m_geographic[2];
  CGridPosition m_grid[2];
  // The survey ellipsoid and projection handed out as the process-wide defaults by a build.
  std::unique_ptr<sEllipsoid> m_surveyEllipsoid;
  std::unique_ptr<CProjection> m_surveyProjection;
  int m_shiftsMade = 0;
  std::string m_lastError;
};
