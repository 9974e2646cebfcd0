#pragma once
// The chart-datum transforms as the document, the point buffer, the main frame and the exports
// use them: three kinds (WGS84 to grid, WGS84 to geographic, local to grid), a set of six per
// owner (kinds 3, 4 and 5 are prepared clones of 0, 1 and 2), and the process-wide registry.
//
// Until the geodetic configuration is built, the transforms are stand-ins that convert nothing
// (a position comes back as it went in) and record what they were given: how often they were
// prepared, and the header definition list of the last survey database handed to them. The
// interface is the one the geodetic configuration will implement.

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

// What the stand-in transforms remember of the chart datum they were given.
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
  // Transforms one vertex in place (x, y, z); false when it cannot be transformed.
  virtual bool TransformVertex(double& x, double& y, double& z) const;
  // Toggles the direction: forward while clear, inverse while set.
  void Invert() override;
  bool IsInverted() const;
  // Forward or Inverse by the direction, under the transform's lock; z passes through the
  // conversion of the chart datum.
  Vyk::CVertex3D operator()(const Vyk::CVertex3D& vertex) const override;
  // A new transform of the same class, chart datum and direction, owned by the caller.
  CChartDatumTransform* Clone() const override = 0;
  // Sets the chart datum from a survey database's header definition list.
  virtual void SetChartDatum(const Vyk::CHdrList& header, const std::string& source);
  virtual int32_t GetKind() const = 0;

  // Forward: latitude and longitude in degrees (or local easting, northing) to grid easting and
  // northing (or geographic). Inverse: back. Each conversion holds the transform's lock, so one
  // transform may serve several threads.
  bool Forward(double a, double b, double& outA, double& outB) const;
  bool Inverse(double a, double b, double& outA, double& outB) const;

  // --- what the stand-in recorded ----------------------------------------------------------------
  int PreparedCount() const;
  int DatumCount() const;
  sChartDatumRecord LastDatum() const;

 protected:
  CChartDatumTransform(const CChartDatumTransform& other);

 private:
  mutable std::mutex m_lock;
  int m_prepared = 0;
  int m_datums = 0;
  sChartDatumRecord m_datum;
  bool m_inverse = false;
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
// clones of 0, 1 and 2, each prepared once. The set owns all six.
class CChartDatumTransformSet {
 public:
  static constexpr int kKinds = 6;

  CChartDatumTransformSet();
  ~CChartDatumTransformSet();
  CChartDatumTransformSet(const CChartDatumTransformSet&) = delete;
  CChartDatumTransformSet& operator=(const CChartDatumTransformSet&) = delete;

  // Null for a kind outside 0..5.
  CChartDatumTransform* Get(int kind) const;
  // Opens the survey database read-only, reads its header definition list and hands it to every
  // transform. False (the transforms keep their state, `error` says why, naming the file) when
  // the path is empty, the file cannot be opened or its header cannot be read.
  bool LoadDatabase(const std::string& path, std::string& error);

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
  // Nothing for an empty path; otherwise the database's header goes to every transform. When
  // the file cannot be read the message says why and the transforms keep their state.
  void LoadDatabaseHeader(const std::string& path);
  // The databases whose header was loaded, in order (what the stand-in records).
  const std::vector<std::string>& LoadedDatabases() const { return m_loaded; }

 private:
  CChartDatumTransformSet m_set;
  std::vector<std::string> m_loaded;
};

// The record handed to the geodetic settings sheet.
struct CGeodeticSettingsArgs {
  std::string databasePath;  // in: the options' path; out: the chosen path
  double referenceLevel = 0.0;
  std::vector<std::string> geodeticList;  // returned by the sheet
};
