#include "ChartDatumTransform.h"

#include <exception>

#include "FileException.h"
#include "HdrList.h"
#include "UserInterface.h"
#include "VYKFile.h"

// --- CChartDatumTransform ---------------------------------------------------------------------------

CChartDatumTransform::CChartDatumTransform(const CChartDatumTransform& other) {
  std::lock_guard<std::mutex> guard(other.m_lock);
  m_datums = other.m_datums;
  m_datum = other.m_datum;
  m_inverse = other.m_inverse;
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
  // The stand-in converts nothing either way; the lock is taken as the real conversion takes it.
  TransformVertex(out.x, out.y, out.z);
  return out;
}

bool CChartDatumTransform::Prepare() {
  std::lock_guard<std::mutex> guard(m_lock);
  ++m_prepared;
  return true;
}

bool CChartDatumTransform::TransformVertex(double& x, double& y, double& z) const {
  std::lock_guard<std::mutex> guard(m_lock);
  return true;
}

void CChartDatumTransform::SetChartDatum(const Vyk::CHdrList& header, const std::string& source) {
  std::lock_guard<std::mutex> guard(m_lock);
  ++m_datums;
  m_datum.headerRecords = header.GetCount();
  m_datum.source = source;
}

bool CChartDatumTransform::Forward(double a, double b, double& outA, double& outB) const {
  double z = 0.0;
  outA = a;
  outB = b;
  return TransformVertex(outA, outB, z);
}

bool CChartDatumTransform::Inverse(double a, double b, double& outA, double& outB) const {
  double z = 0.0;
  outA = a;
  outB = b;
  return TransformVertex(outA, outB, z);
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
  for (int kind = 3; kind < kKinds; ++kind) {
    m_transforms[kind].reset(m_transforms[kind - 3]->Clone());
    m_transforms[kind]->Prepare();
  }
}

CChartDatumTransformSet::~CChartDatumTransformSet() = default;

CChartDatumTransform* CChartDatumTransformSet::Get(int kind) const {
  return kind >= 0 && kind < kKinds ? m_transforms[kind].get() : nullptr;
}

bool CChartDatumTransformSet::LoadDatabase(const std::string& path, std::string& error) {
  error.clear();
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
  for (auto& transform : m_transforms) transform->SetChartDatum(header, path);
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
  std::string error;
  if (m_set.LoadDatabase(path, error))
    m_loaded.push_back(path);
  else
    Vyk::Ui::Message(error, "Melvo", Vyk::Ui::MessageKind::Warning);
}
