#pragma once
// The chart-datum transforms as the document, the point buffer, the main frame and the exports
// use them: three kinds (WGS84 to grid, WGS84 to geographic, local to grid), a set of six per
// owner (kinds 3, 4 and 5 are prepared clones of 0, 1 and 2), and the process-wide registry.
//
// Each transform converts through the chart datum (CChartDatum: the geodetic configuration with
// the vertical reference of the chart) of the survey database it was last given; the six of a set
// share one chart datum, made by the first (the owner) with the survey datum as primary and datum 2
// as secondary, quietly. Kinds 0 and 1 turn heights into heights above chart datum on the way
// from WGS 84 and back on the way to it; kind 2 converts plainly. Without a chart datum, or when a
// conversion fails, a transform returns false (the position as it was, or converted as far as it
// could be when only a height lookup failed). Every conversion holds the chart datum's lock, so the
// six may serve several threads; a new chart datum is swapped in under the same lock for all of
// them. The transforms also record what they were given: how often they were prepared, and the
// database they read.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Vertex3D.h"

namespace Vyk {
class CHdrList;
}
class CChartDatum;

namespace Vyk::Geo {

// A coordinate transformation of one vertex, as a function object that the CAD, display and
// geodetic code pass around. It runs one way at a time: Invert turns it around.
class CTransform {
 public:
  virtual ~CTransform() = default;
  // Swaps the direction of the transformation.
  virtual void Invert() = 0;
  // The transformed vertex.
  virtual CVertex3D operator()(const CVertex3D& vertex) const = 0;
  // A new transform of the same class and state, running the same way; owned by the caller.
  virtual CTransform* Clone() const = 0;
};

}  // namespace Vyk::Geo

// What the transforms remember of the chart datum they were given.
struct sChartDatumRecord {
  int32_t headerRecords = 0;  // records of the header definition list
  std::string source;         // the database file the list came from
};

class CChartDatumTransform : public Vyk::Geo::CTransform {
 public:
  enum Kind : int32_t { kWgs84ToGrid = 0, kWgs84ToGeo = 1, kLocalToGrid = 2 };

  CChartDatumTransform() = default;
  ~CChartDatumTransform() override = default;

  // Called once on each clone before use.
  virtual bool Prepare();
  // Transforms one vertex in place (x, y, z; geographic positions x = longitude, y = latitude in
  // degrees) by the direction; false (the vertex unchanged) when it cannot be transformed.
  virtual bool TransformVertex(double& x, double& y, double& z) const;
  // Toggles the direction: forward while clear, inverse while set.
  void Invert() override;
  bool IsInverted() const;
  // Forward or Inverse by the direction, under the transform's lock; z passes through the
  // conversion of the chart datum.
  Vyk::CVertex3D operator()(const Vyk::CVertex3D& vertex) const override;
  // A new transform of the same class, chart datum and direction, owned by the caller.
  CChartDatumTransform* Clone() const override = 0;
  // Builds the chart datum from a survey database's header definition list and swaps it in for
  // every transform sharing this one's (others take it with ShareChartDatum); this transform owns
  // it. When the build fails while a usable chart datum is in place, that one stays: false, and
  // `error` (when given) says why. False too when the build failed with nothing to keep.
  virtual bool SetChartDatum(const Vyk::CHdrList& header, const std::string& source, std::string* error = nullptr);
  // Takes the chart datum (and record) of another transform; never the owner then.
  void ShareChartDatum(const CChartDatumTransform& owner);
  // Whether this transform made the chart datum it uses (clones and sharers never did).
  bool IsOwner() const;
  // The chart datum in use (null when none); hold its Lock() while using it.
  std::shared_ptr<CChartDatum> GetChartDatum() const;
  virtual int32_t GetKind() const = 0;
  // Whether a configuration with a primary ellipsoid is there to convert with.
  bool HasChartDatum() const;

  // Forward, by kind: 0 WGS 84 latitude and longitude (degrees) to survey grid easting and
  // northing, height to chart datum; 1 WGS 84 latitude and longitude to survey-datum latitude and
  // longitude, height to chart datum; 2 survey-datum latitude and longitude to grid easting and
  // northing. Inverse: back (heights from chart datum). False (the outputs set to the inputs) when
  // there is no chart datum or a conversion fails; false with the converted position when only the
  // geoid or level height could not be had.
  bool Forward(double a, double b, double& outA, double& outB) const;
  bool Inverse(double a, double b, double& outA, double& outB) const;
  // The same with a height (changed by the datum shift).
  bool Forward(double a, double b, double h, double& outA, double& outB, double& outH) const;
  bool Inverse(double a, double b, double h, double& outA, double& outB, double& outH) const;

  // --- what the transform recorded ---------------------------------------------------------------
  int PreparedCount() const;
  int DatumCount() const;
  sChartDatumRecord LastDatum() const;

 protected:
  CChartDatumTransform(const CChartDatumTransform& other);

 private:
  struct sSharedDatum;
  bool Run(bool inverse, double a, double b, double h, double& outA, double& outB, double& outH) const;

  mutable std::mutex m_lock;
  int m_prepared = 0;
  int m_datums = 0;
  sChartDatumRecord m_datum;
  bool m_inverse = false;
  bool m_owner = false;
  std::shared_ptr<sSharedDatum> m_shared;
};

class CWGS84ToGridTransform : public CChartDatumTransform {
 public:
  CWGS84ToGridTransform() = default;
  CChartDatumTransform* Clone() const override;
  int32_t GetKind() const override { return kWgs84ToGrid; }
};

class CWGS84ToGeoTransform : public CChartDatumTransform {
 public:
  CWGS84ToGeoTransform() = default;
  CChartDatumTransform* Clone() const override;
  int32_t GetKind() const override { return kWgs84ToGeo; }
};

class CLocalToGridTransform : public CChartDatumTransform {
 public:
  CLocalToGridTransform() = default;
  CChartDatumTransform* Clone() const override;
  int32_t GetKind() const override { return kLocalToGrid; }
};

// Six transforms by kind: 0 WGS84 to grid, 1 WGS84 to geographic, 2 local to grid, and 3, 4, 5
// inverted clones of 0, 1 and 2, each prepared once. The set owns all six.
class CChartDatumTransformSet {
 public:
  static constexpr int kKinds = 6;

  CChartDatumTransformSet();
  ~CChartDatumTransformSet();
  CChartDatumTransformSet(const CChartDatumTransformSet&) = delete;
  CChartDatumTransformSet& operator=(const CChartDatumTransformSet&) = delete;

  // Null for a kind outside 0..5.
  CChartDatumTransform* Get(int kind) const;
  // Builds the chart datum from a header already read (in the first transform, shared by all).
  // False when it could not be built (`error` says why; a usable chart datum in place stays).
  bool SetChartDatum(const Vyk::CHdrList& header, const std::string& source, std::string* error = nullptr);
  // Opens the survey database read-only, reads its header definition list (epochs brought up to
  // date, its units applied), builds the chart datum in the first transform and shares it with
  // the others. False (the transforms keep their state, `error` says why, naming the file) when
  // the path is empty, the file cannot be opened or its header cannot be read. When the header
  // was read but gives no chart datum, true with `warning` (when given) naming the database and
  // the reason; a usable chart datum in place then stays.
  bool LoadDatabase(const std::string& path, std::string& error, std::string* warning = nullptr);

 private:
  std::array<std::unique_ptr<CChartDatumTransform>, kKinds> m_transforms;
};

// The process-wide transforms, created on first use.
class CChartDatumTransformRegistry {
 public:
  static CChartDatumTransformRegistry& Instance();
  // For tests: the next Instance creates a fresh registry.
  static void ResetInstance();

  // Never null for kinds 0..5.
  CChartDatumTransform* Get(int kind) const { return m_set.Get(kind); }
  // Nothing for an empty path; otherwise the database's header goes to every transform, a later
  // load replacing the chart datum for all six. When the file cannot be read, or its header gives
  // no chart datum, one message says why naming the database, and a usable chart datum in place
  // stays.
  void LoadDatabaseHeader(const std::string& path);
  // The chart datum from a header already read (for a survey whose header is in memory).
  bool SetChartDatum(const Vyk::CHdrList& header, const std::string& source) {
    return m_set.SetChartDatum(header, source);
  }
  // The databases whose header was loaded, in order.
  const std::vector<std::string>& LoadedDatabases() const { return m_loaded; }

 private:
  CChartDatumTransformSet m_set;
  std::vector<std::string> m_loaded;
};

class IGeodeticSheetRunner;

// The record handed to the geodetic settings sheet.
struct CGeodeticSettingsArgs {
  std::string databasePath;  // in: the options' path; out: the chosen path
  double referenceLevel = 0.0;
  std::vector<std::string> geodeticList;  // returned by the sheet (the sheet gives none)

  // Runs the geodetic settings sheet (GeodeticSheetModel.h) through the process-wide runner, or
  // the one given: after OK the path and level are the sheet's, after Cancel (or without a
  // runner) they are as they came in; the list is emptied. Returns 0.
  int Edit();
  int Edit(IGeodeticSheetRunner& runner);
};
