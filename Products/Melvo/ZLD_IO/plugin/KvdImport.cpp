/*
 * Copies the contents of a loaded KVD file into the terrain model from the top down, where the
 * index returned for each parent is passed on when its children are added. Import loads the file
 * and flushes the model's blocks, while ImportData walks systems, transducers, pings and
 * footprints between those steps. A negative index stops the walk with an error text, and the
 * entries added up to then stay. Footprints pass the status filter and the coordinate transform
 * before they widen the extents and become soundings.
 */
#include "KvdImport.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <set>

#include "FormatString.h"
#include "PathHelpers.h"
#include "FootprintTpe.h"
#include "Transducer.h"
#include "ZLD.h"

namespace VYK::ZLD2 {

namespace {

constexpr uint32_t kAcceptedBit = 0x40000u;
constexpr int32_t kRejectValue = 0x101;

}  // namespace

int16_t TpeCentimetres(double metres) {
  // Truncated toward zero by the conversion itself: a value cuts to -32768 or below exactly when
  // it is -32768 or below, and to 32767 or above exactly when it is 32767 or above.
  const double centimetres = metres * 100.0;
  // NaN is caught here because converting it to an integer is undefined. With the limits checked
  // first, the cast below stays in range: 0.256 m is 25.6 and gives 25, while 400 m is 40000 and
  // gives 32767.
  if (std::isnan(centimetres) || centimetres <= -32768.0) return std::numeric_limits<int16_t>::min();
  if (centimetres >= 32767.0) return std::numeric_limits<int16_t>::max();
  return static_cast<int16_t>(centimetres);
}

CZLDImportFromKVD::CZLDImportFromKVD(CZLD* model, IKvdFileLoader* loader)
    : CZLDImport(model), m_loader(loader ? loader : &DefaultKvdFileLoader()) {
  ResetExtents();
}

void CZLDImportFromKVD::ResetExtents() {
  m_minX = m_minY = std::numeric_limits<double>::max();
  m_maxX = m_maxY = std::numeric_limits<double>::min();
  m_hasExtents = false;
}

// The four outputs are written even when the result is false. They then hold only the start
// values, so a caller must check the result before using them.
bool CZLDImportFromKVD::GetExtents(double* minX, double* maxY, double* maxX, double* minY) const {
  *minX = m_minX;
  *maxY = m_maxY;
  *maxX = m_maxX;
  *minY = m_minY;
  return m_hasExtents;
}

void CZLDImportFromKVD::Widen(double x, double y) {
  // The first point sets all four limits directly, so the start values from ResetExtents never
  // take part in a comparison.
  if (!m_hasExtents) {
    m_minX = m_maxX = x;
    m_minY = m_maxY = y;
    m_hasExtents = true;
    return;
  }
  if (x < m_minX) m_minX = x;
  if (x > m_maxX) m_maxX = x;
  if (y < m_minY) m_minY = y;
  if (y > m_maxY) m_maxY = y;
}

int32_t CZLDImportFromKVD::ImportFile(IZLDTransform& transform, IProgress& progress, double zFactor, bool preFilter) {
  SKvdImportOptions options;
  options.zFactor = zFactor;
  options.filterOnlineFlags = preFilter;
  options.rejectMask = kAcceptedBit;
  options.rejectOutliers = false;
  options.outlierThreshold = 0;
  options.skipRejected = true;
  return Import({-1}, options, transform, progress);
}

int32_t CZLDImportFromKVD::Import(const std::vector<int32_t>& selection, const SKvdImportOptions& options,
                                  IZLDTransform& transform, IProgress& progress) {
  m_lastError.clear();
  // An empty selection counts as success: the file is not loaded and the model gets no line file.
  // This is how a file without any checked system passes through.
  if (selection.empty()) return kRead;
  const std::string name = Vyk::ExtractFileName(m_fileName.c_str());
  const std::string title = "Importing KVD File...";
  progress.Update(ProgressInfo{0.0, Vyk::FormatString("Reading %s", name.c_str()), title});

  Vyk::KVD2::CKVD kvd;
  std::string reason;
  bool loaded = false;
  try {
    loaded = m_loader->Load(m_fileName, kvd, reason);
  } catch (const std::exception& e) {
    // A standard exception from the loader becomes an ordinary unreadable result, so the caller
    // can report it and go on with the next file.
    reason = e.what();
  }
  if (!loaded) {
    m_lastError = reason.empty() ? "the file cannot be read" : reason;
    return kUnreadable;
  }
  kvd.SetFileName(m_fileName);
  progress.Update(ProgressInfo{0.0, Vyk::FormatString("Importing %s", name.c_str()), title});
  int32_t result = ImportData(kvd, selection, options, transform, progress);
  // Also after a refusal, so the entries added before it reach the file.
  m_model->FlushBlocks();
  return result;
}

int32_t CZLDImportFromKVD::ImportData(const Vyk::KVD2::CKVD& kvd, const std::vector<int32_t>& selection,
                                      const SKvdImportOptions& options, IZLDTransform& transform, IProgress&) {
  // -1 means all systems only when it stands alone. In a longer selection it is compared like any
  // other system ID.
  const bool all = selection.size() == 1 && selection[0] == -1;
  const std::set<int32_t> chosen(selection.begin(), selection.end());
  auto refused = [this](const char* what) {
    m_lastError = Vyk::FormatString("the terrain model could not take a new %s", what);
    return kModelRefused;
  };

  const Vyk::KVD2::CConfiguration& configuration = kvd.GetConfiguration();
  const int lineFile = m_model->AddLineFile(kvd.GetShortFileName(), m_fileName, configuration.GetProjectName(),
                                            configuration.GetUserName(), configuration.GetFirstVehicleName());
  if (lineFile < 0) return refused("line file");

  const bool tpe = m_model->IsTpeEnabled();
  std::unique_ptr<Vyk::KVD2::CFootprintTpe> errorModel;
  if (tpe) errorModel = std::make_unique<Vyk::KVD2::CFootprintTpe>();

  for (std::size_t s = 0; s < kvd.GetSystemCount(); ++s) {
    const Vyk::KVD2::CSystem* systemPtr = kvd.GetSystem(static_cast<int>(s));
    if (!systemPtr) continue;
    const Vyk::KVD2::CSystem& system = *systemPtr;
    if (!all && chosen.count(system.GetSystemID()) == 0) continue;
    if (tpe) errorModel->SetSystem(system);
    // The first stored value is scaled by 0.01, so 250 becomes 2.5; a system without values gets
    // 0.
    const double value = system.GetValues().empty() ? 0.0 : system.GetValues()[0] * 0.01;
    const int systemIndex =
        m_model->AddSystem(lineFile, system.GetSystemID(), system.GetType(), value, system.GetName());
    if (systemIndex < 0) return refused("system");

    for (std::size_t t = 0; t < system.GetTransducerCount(); ++t) {
      const Vyk::KVD2::CTransducer* transducer = system.GetTransducer(t);
      if (!transducer) continue;
      // GetOffsets hands the offsets out as (offset 2, offset 1, offset 3); the model keeps
      // them in their stored order.
      double offset2 = 0, offset1 = 0, offset3 = 0;
      transducer->GetOffsets(offset2, offset1, offset3);
      const int transducerIndex =
          m_model->AddTransducer(systemIndex, transducer->GetTransducerID(),
                                 static_cast<int32_t>(transducer->BeamList().size()), offset1, offset2, offset3);
      if (transducerIndex < 0) return refused("transducer");

      for (const Vyk::KVD2::CPing& ping : transducer->Pings()) {
        // The error model keeps one ping's input at a time, so this must come before the Compute
        // calls for the footprints of the ping.
        if (tpe) errorModel->SetPing(ping);
        int32_t first = -1, second = -1;
        ping.GetEndFootprints(first, second);
        const int pingIndex =
            m_model->AddPing(systemIndex, transducerIndex, static_cast<int32_t>(ping.GetPingID()),
                             static_cast<int32_t>(ping.GetStatus()), ping.GetTimeSeconds(), ping.GetTide(), first,
                             second);
        if (pingIndex < 0) return refused("ping");
        const Vyk::KVD2::sMetres position = ping.GetPosition();
        // The ping and its position are added before its footprints are filtered, so they stay in
        // the model even if every footprint is left out.
        m_model->AddTransducerPosition(position.x, position.y, static_cast<float>(position.z));

        for (std::size_t f = 0; f < ping.GetFootprintCount(); ++f) {
          const Vyk::KVD2::Footprint& footprint = ping.GetFootprint(f);
          const Vyk::KVD2::sMetres p = ping.GetFootprintPosition(f);
          int32_t reject = 0;
          // The exclusive or flips the accepted bit, so a missing accepted bit counts as a reason
          // to reject, while the other bits count when set. With mask 0x40000, status 0x40000
          // gives 0 and is kept; status 0 gives 0x40000 and is rejected.
          if (options.filterOnlineFlags && ((footprint.status ^ kAcceptedBit) & options.rejectMask) != 0)
            reject = kRejectValue;
          // The reject value 0x101 contains the tested bit 0x100, so a rejected footprint is
          // dropped here when skipping is on. With skipping off it goes on and is added with its
          // reject value.
          if (options.skipRejected && (reject & 0x100) != 0) continue;
          double x = 0, y = 0, z = 0;
          // The Z factor is applied before the transform. A footprint the transform turns down
          // with 0 is left out and does not widen the extents either.
          if (transform.Transform(p.x, p.y, p.z * options.zFactor, &x, &y, &z) == 0) continue;
          Widen(x, y);

          uint8_t attribute[4];
          // Both forms fill exactly four bytes: two 16-bit counts, horizontal first, or the bit
          // pattern of one float. The bytes do not say which form they hold; that follows from the
          // model's TPE setting.
          if (tpe) {
            double h95 = 0, v95 = 0;
            errorModel->Compute(ping, f, h95, v95);
            const int16_t halves[2] = {TpeCentimetres(h95), TpeCentimetres(v95)};
            std::memcpy(attribute, halves, sizeof(attribute));
          } else {
            const float quality = footprint.quality;
            std::memcpy(attribute, &quality, sizeof(attribute));
          }
          m_model->AddSounding(x, y, z, attribute, pingIndex, footprint.beamID, static_cast<int32_t>(footprint.status),
                               reject);
        }
      }
    }
  }
  return kRead;
}

}  // namespace VYK::ZLD2
