/*
 * Converts positions between WGS 84, the survey datum and the survey grid, with heights taken to
 * or from chart datum. The vertex calls and the Forward and Inverse calls end in Run, which picks
 * a route by kind, takes the current chart datum out of a shared slot and converts under that
 * chart datum's lock. A set builds the chart datum in its first transform and then hands the slot
 * to the other five; until that has happened conversions return false. The registry feeds a set
 * from survey databases and reports failures to the user.
 */
#include "ChartDatumTransform.h"

#include <cmath>
#include <exception>

#include "ChartDatum.h"

#include "FileException.h"
#include "HdrList.h"
#include "UserInterface.h"
#include "VYKFile.h"

// --- CChartDatumTransform ---------------------------------------------------------------------------

// The place the transforms of a set share their chart datum through: a later load swaps a new
// chart datum in here for all of them. Conversions take the chart datum out under the slot's
// lock and convert under the chart datum's own, so a conversion in flight finishes on the chart
// datum it started with.
struct CChartDatumTransform::sSharedDatum {
  std::mutex lock;
  std::shared_ptr<CChartDatum> datum;
};

// The prepared count and ownership stay at their defaults of 0 and false, so a clone of an owner
// is not an owner. The slot pointer is copied, not the chart datum: a clone taken before the
// source has a slot gets none and needs ShareChartDatum later.
CChartDatumTransform::CChartDatumTransform(const CChartDatumTransform& other) {
  std::lock_guard<std::mutex> guard(other.m_lock);
  m_datums = other.m_datums;
  m_datum = other.m_datum;
  m_inverse = other.m_inverse;
  m_shared = other.m_shared;
}

void CChartDatumTransform::Invert() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_inverse = !m_inverse;
}

bool CChartDatumTransform::IsInverted() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_inverse;
}

Vyk::CVertex3D CChartDatumTransform::operator()(const Vyk::CVertex3D& vertex) const {
  Vyk::CVertex3D out = vertex;
  // A vertex that cannot be converted comes back as it went in.
  TransformVertex(out.x, out.y, out.z);
  return out;
}

bool CChartDatumTransform::Prepare() {
  std::lock_guard<std::mutex> guard(m_lock);
  ++m_prepared;
  return true;
}

bool CChartDatumTransform::TransformVertex(double& x, double& y, double& z) const {
  const bool inverse = IsInverted();
  const int32_t kind = GetKind();
  // Geographic vertices run x = longitude, y = latitude; the configuration takes latitude first.
  const bool geographicIn = !inverse || kind == kWgs84ToGeo;
  // Forward input and inverse output are geographic for all three kinds; the other end is
  // geographic only for kind 1. Kind 0 forward with x = 5, y = 52 passes a = 52, b = 5, and
  // easting and northing come back in x and y unswapped.
  const bool geographicOut = inverse || kind == kWgs84ToGeo;
  const double a = geographicIn ? y : x, b = geographicIn ? x : y;
  double outA = a, outB = b, outH = z;
  // Run may fill the outputs with a converted position and still return false when just a height
  // lookup failed; returning here drops it, so x, y and z stay untouched.
  if (!Run(inverse, a, b, z, outA, outB, outH)) return false;
  x = geographicOut ? outB : outA;
  y = geographicOut ? outA : outB;
  z = outH;
  return true;
}

bool CChartDatumTransform::SetChartDatum(const Vyk::CHdrList& header, const std::string& source,
                                         std::string* error) {
  // The survey datum as primary, datum 2 (or WGS 84) as secondary; no messages.
  auto datum = std::make_shared<CChartDatum>(header, nullptr, 0, 1, 0);
  const bool built = datum->IsBuilt();
  if (error) error->clear();
  if (!built && error) *error = datum->LastError().empty() ? "no geodetic configuration" : datum->LastError();
  std::shared_ptr<sSharedDatum> shared;
  {
    // The slot is created once and then reused, since transforms that already share it find the
    // new chart datum through it. This lock is released before the slot's is taken.
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_shared) m_shared = std::make_shared<sSharedDatum>();
    shared = m_shared;
  }
  {
    std::lock_guard<std::mutex> guard(shared->lock);
    // When the old chart datum is kept, the early return also leaves the count, record and
    // ownership describing it. With an empty slot or an unbuilt chart datum in it, the failed one
    // does go in and is recorded, though the result is still false.
    const bool keepOld = !built && shared->datum && shared->datum->IsBuilt();
    if (keepOld) return false;
    shared->datum = std::move(datum);
  }
  std::lock_guard<std::mutex> guard(m_lock);
  ++m_datums;
  m_datum.headerRecords = header.GetCount();
  m_datum.source = source;
  m_owner = true;
  return built;
}

void CChartDatumTransform::ShareChartDatum(const CChartDatumTransform& owner) {
  if (&owner == this) return;
  std::shared_ptr<sSharedDatum> shared;
  sChartDatumRecord record;
  {
    // Copied under the owner's lock and stored under this one's, one after the other; holding both
    // could deadlock two transforms that share from each other.
    std::lock_guard<std::mutex> guard(owner.m_lock);
    shared = owner.m_shared;
    record = owner.m_datum;
  }
  std::lock_guard<std::mutex> guard(m_lock);
  ++m_datums;
  m_datum = record;
  m_shared = std::move(shared);
  m_owner = false;
}

bool CChartDatumTransform::IsOwner() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_owner;
}

std::shared_ptr<CChartDatum> CChartDatumTransform::GetChartDatum() const {
  std::shared_ptr<sSharedDatum> shared;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    shared = m_shared;
  }
  if (!shared) return nullptr;
  std::lock_guard<std::mutex> guard(shared->lock);
  // The caller's pointer keeps this chart datum alive even if a load swaps another into the slot
  // meanwhile.
  return shared->datum;
}

bool CChartDatumTransform::HasChartDatum() const {
  const std::shared_ptr<CChartDatum> datum = GetChartDatum();
  if (!datum) return false;
  std::lock_guard<std::mutex> guard(datum->Lock());
  return datum->IsBuilt();
}

bool CChartDatumTransform::Run(bool inverse, double a, double b, double h, double& outA, double& outB,
                               double& outH) const {
  // Preset so that the failing returns below hand back the inputs. a, b and h are copies, so the
  // outputs may be the caller's own input variables.
  outA = a;
  outB = b;
  outH = h;
  const std::shared_ptr<CChartDatum> datum = GetChartDatum();
  if (!datum) return false;
  // Types and datums by kind: from (type, datum) to (type, datum) forward; inverse swaps them.
  struct sRoute {
    int fromType, fromDatum, toType, toDatum;
  };
  static constexpr sRoute kRoutes[3] = {
      {CDatumTrafo::kGeographic, CDatumTrafo::kWgs84, CDatumTrafo::kGrid, 0},
      {CDatumTrafo::kGeographic, CDatumTrafo::kWgs84, CDatumTrafo::kGeographic, 0},
      {CDatumTrafo::kGeographic, 0, CDatumTrafo::kGrid, 0},
  };
  const int32_t kind = GetKind();
  if (kind < 0 || kind > 2) return false;
  const sRoute& r = kRoutes[kind];
  double point[3] = {a, b, h};
  bool ok = false;
  bool heightOnly = false;  // converted, only a geoid or level height failed
  {
    std::lock_guard<std::mutex> guard(datum->Lock());
    if (!datum->IsBuilt()) return false;
    // Keeps this value for kind 2, whose plain Convert gives no correction; heightOnly therefore
    // stays false there and a failed conversion returns the inputs.
    double correction = CChartDatum::kNoCorrection;
    if (kind == kLocalToGrid) {
      if (!inverse)
        datum->Convert(point, r.fromType, r.toType, r.fromDatum, r.toDatum, false, &ok);
      else
        datum->Convert(point, r.toType, r.fromType, r.toDatum, r.fromDatum, false, &ok);
    } else if (!inverse) {
      correction = datum->ToChart(point, r.fromType, r.toType, r.fromDatum, r.toDatum, false, &ok);
    } else {
      correction = datum->FromChart(point, r.toType, r.fromType, r.toDatum, r.fromDatum, false, &ok);
    }
    // Read before the lock is released, because the next conversion on this shared chart datum may
    // change the state. A failed geoid height alone (0x20) sets heightOnly; with the conversion
    // bit (0x10) also set, the point is not handed out.
    heightOnly = !ok && correction != CChartDatum::kNoCorrection &&
                 (datum->VerticalReference().state & sChartVerticalReference::kConversionFailed) == 0;
  }
  if (heightOnly && std::isfinite(point[0]) && std::isfinite(point[1]) && std::isfinite(point[2])) {
    outA = point[0];
    outB = point[1];
    outH = point[2];
    return false;
  }
  if (!ok || !std::isfinite(point[0]) || !std::isfinite(point[1]) || !std::isfinite(point[2])) return false;
  outA = point[0];
  outB = point[1];
  outH = point[2];
  return true;
}

bool CChartDatumTransform::Forward(double a, double b, double& outA, double& outB) const {
  double h = 0.0;
  // Height 0 takes part in the conversion and its result is dropped. For kinds 0 and 1 a failed
  // geoid or level height therefore still returns false, with the position converted.
  return Run(false, a, b, 0.0, outA, outB, h);
}

bool CChartDatumTransform::Inverse(double a, double b, double& outA, double& outB) const {
  double h = 0.0;
  return Run(true, a, b, 0.0, outA, outB, h);
}

bool CChartDatumTransform::Forward(double a, double b, double h, double& outA, double& outB, double& outH) const {
  return Run(false, a, b, h, outA, outB, outH);
}

bool CChartDatumTransform::Inverse(double a, double b, double h, double& outA, double& outB, double& outH) const {
  return Run(true, a, b, h, outA, outB, outH);
}

int CChartDatumTransform::PreparedCount() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_prepared;
}

int CChartDatumTransform::DatumCount() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_datums;
}

sChartDatumRecord CChartDatumTransform::LastDatum() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_datum;
}

CChartDatumTransform* CWGS84ToGridTransform::Clone() const { return new CWGS84ToGridTransform(*this); }
CChartDatumTransform* CWGS84ToGeoTransform::Clone() const { return new CWGS84ToGeoTransform(*this); }
CChartDatumTransform* CLocalToGridTransform::Clone() const { return new CLocalToGridTransform(*this); }

// --- CChartDatumTransformSet ------------------------------------------------------------------------

CChartDatumTransformSet::CChartDatumTransformSet() {
  m_transforms[0] = std::make_unique<CWGS84ToGridTransform>();
  m_transforms[1] = std::make_unique<CWGS84ToGeoTransform>();
  m_transforms[2] = std::make_unique<CLocalToGridTransform>();
  // Kinds 3, 4 and 5 copy 0, 1 and 2, which must exist by then. No slot exists yet, so the clones
  // are linked to the shared chart datum only by SetChartDatum.
  for (int kind = 3; kind < kKinds; ++kind) {
    m_transforms[kind].reset(m_transforms[kind - 3]->Clone());
    m_transforms[kind]->Invert();
    m_transforms[kind]->Prepare();
  }
}

CChartDatumTransformSet::~CChartDatumTransformSet() = default;

CChartDatumTransform* CChartDatumTransformSet::Get(int kind) const {
  return kind >= 0 && kind < kKinds ? m_transforms[kind].get() : nullptr;
}

bool CChartDatumTransformSet::SetChartDatum(const Vyk::CHdrList& header, const std::string& source,
                                            std::string* error) {
  // Holding the old pointer keeps its address from being reused, so the comparison below reliably
  // tells a swapped chart datum from a kept one.
  const auto before = m_transforms[0]->GetChartDatum();
  const bool built = m_transforms[0]->SetChartDatum(header, source, error);
  // A chart datum kept in place was shared before.
  if (built || m_transforms[0]->GetChartDatum() != before)
    for (int kind = 1; kind < kKinds; ++kind) m_transforms[kind]->ShareChartDatum(*m_transforms[0]);
  return built;
}

bool CChartDatumTransformSet::LoadDatabase(const std::string& path, std::string& error, std::string* warning) {
  error.clear();
  if (warning) warning->clear();
  if (path.empty()) {
    error = "No survey database was named.";
    return false;
  }
  Vyk::CVYKFile file;
  if (!file.Open(path)) {
    error = path + ": " + Vyk::File::OpenReadError(path).what();
    return false;
  }
  Vyk::CHdrList header;
  try {
    if (!header.Load(file, false)) {
      error = header.LoadError();
      return false;
    }
  } catch (const Vyk::File::Exception& e) {
    error = e.fileName() + ": " + e.what();
    return false;
  } catch (const std::exception& e) {
    error = path + ": " + e.what();
    return false;
  }
  header.UpdateEpochs(false);
  std::string why;
  if (!SetChartDatum(header, path, &why) && warning)
    *warning = path + ": the geodetic configuration cannot be used (" + why + ")";
  return true;
}

// --- the registry -----------------------------------------------------------------------------------

namespace {
std::unique_ptr<CChartDatumTransformRegistry>& RegistryInstance() {
  static std::unique_ptr<CChartDatumTransformRegistry> instance;
  return instance;
}
}  // namespace

CChartDatumTransformRegistry& CChartDatumTransformRegistry::Instance() {
  auto& instance = RegistryInstance();
  if (!instance) instance = std::make_unique<CChartDatumTransformRegistry>();
  return *instance;
}

void CChartDatumTransformRegistry::ResetInstance() { RegistryInstance().reset(); }

void CChartDatumTransformRegistry::LoadDatabaseHeader(const std::string& path) {
  if (path.empty()) return;
  std::string error, warning;
  if (m_set.LoadDatabase(path, error, &warning)) {
    // Listed even when a warning came back, so a path here means the header was read, not that its
    // chart datum is in use. Loading one database twice lists it twice.
    m_loaded.push_back(path);
    if (!warning.empty()) Vyk::Ui::Message(warning, "Melvo", Vyk::Ui::MessageKind::Warning);
  } else {
    Vyk::Ui::Message(error, "Melvo", Vyk::Ui::MessageKind::Warning);
  }
}
