/*
 * Adds a vertical reference, a geoid model with an optional level model on top, to the datum
 * conversions of CDatumTrafo. The constructor decodes the reference from the header and then loads
 * the models. ToChart and FromChart both run ComputeChartHeight on a copy of the point and fall
 * back to a plain Convert when it gives no correction. Everything about the reference, including
 * failure bits and the results of the last point, sits in m_reference without a lock, so one
 * object serves one thread at a time.
 */
#include "ChartDatum.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "GeoidInfo.h"
#include "GeoidModel.h"
#include "HdrList.h"
#include "HdrRecordFields.h"
#include "LatitudeFunctions.h"

namespace fs = std::filesystem;
namespace R = Vyk::HdrRecord;
using Vyk::Geoid::CGeoidModel;

namespace {

// Degrees times this give radians; dividing by it goes back.
constexpr double kDeg = Vyk::Geodesy::kPi / 180.0;

// Process-wide folders; lock guards both strings, and readers copy them out under it so that no
// file work happens while it is held.
struct sProjectFolders {
  std::mutex lock;
  std::string geoid;
  std::string temporary;
};

sProjectFolders& ProjectFolders() {
  static sProjectFolders folders;
  return folders;
}

// A file name field of a record 228 half (261 characters, zero-padded).
std::string HalfText(const Vyk::CHdrFields& half, std::size_t offset) {
  constexpr std::size_t kChars = 261;
  std::string text;
  for (std::size_t i = 0; i < kChars; ++i) {
    // Reading stops at the first zero byte, or after all 261 when the field is full and has no
    // terminator.
    const uint8_t c = half.Get<uint8_t>(offset + i);
    if (c == 0) break;
    text += static_cast<char>(c);
  }
  return text;
}

// The error_code overload reports an unreadable path as "not a file" instead of throwing.
bool IsFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

// Compares the last three characters only, without a dot, and knows just these two spellings;
// "Pro" does not match.
bool EndsWithPro(const std::string& name) {
  if (name.size() < 3) return false;
  const std::string tail = name.substr(name.size() - 3);
  return tail == "pro" || tail == "PRO";
}

// A name for a model file's copy that no other copy of this or another process has: the
// process id and a running number in hexadecimal before the file name.
std::string UniqueCopyPath(const std::string& folder, const std::string& fileName) {
  static std::atomic<uint32_t> counter{0};
  for (;;) {
    char prefix[32];
    // Process 4660 with counter 10 gives "00001234_000A_" before the name. The counter part wraps
    // after 65536 copies, so the existence test below is what skips a name still in use.
    std::snprintf(prefix, sizeof prefix, "%08X_%04X_", static_cast<unsigned>(::getpid()),
                  static_cast<unsigned>(counter.fetch_add(1) & 0xFFFFu));
    const std::string path = (fs::path(folder) / (prefix + fileName)).string();
    std::error_code ec;
    if (!fs::exists(path, ec)) return path;
  }
}

}  // namespace

// Both are defined here, where GeoidModel.h is included, because destroying the owned models needs
// the complete CGeoidModel type.
sChartVerticalReference::sChartVerticalReference() = default;
sChartVerticalReference::~sChartVerticalReference() = default;

// Affects models resolved after the call; models already loaded keep their files.
void SetChartDatumProjectFolders(const std::string& geoidFolder, const std::string& temporaryFolder) {
  sProjectFolders& f = ProjectFolders();
  std::lock_guard<std::mutex> guard(f.lock);
  f.geoid = geoidFolder;
  f.temporary = temporaryFolder;
}

CChartDatum::CChartDatum(const Vyk::CHdrList& header, const IGnssSystems* systems, int primary, int secondary,
                         int messageLevel)
    : CDatumTrafo(header, systems, primary, secondary, messageLevel) {
  ResetVerticalReference();
  // The bit stays set when the base class could not be built, and is cleared once loading has been
  // attempted. A model that fails to load does not throw here; it leaves its own failure bit.
  m_reference.state |= sChartVerticalReference::kMustReload;
  if (!IsBuilt()) return;
  const double metresPerUnit = header.GetMetresPerUnit() > 0 ? header.GetMetresPerUnit() : 1.0;
  LoadVerticalReference(Definition().verticalReferences[0], metresPerUnit);
  LoadModels();
  m_reference.state &= ~sChartVerticalReference::kMustReload;
}

CChartDatum::~CChartDatum() {
  ReleaseModel(false);
  ReleaseModel(true);
}

// Takes the level number back out of a model code as packed by LoadVerticalReference. Values below
// 1000 hold no level, 1000 to 1999 are a level number already, and larger ones carry it in the
// upper 16 bits: 65863687 is 1005 * 65536 + 7, so it gives 1005.
int32_t CChartDatum::DecodeModelNumber(int32_t value) {
  if (value < 1000) return sChartVerticalReference::kNoLevel;
  if (value < 2000) return value;
  return static_cast<int32_t>(static_cast<uint32_t>(value) >> 16);
}

// The models must be released first: ReleaseModel needs the file names and the temporaryFiles
// bits, which are cleared below, to delete the copies.
void CChartDatum::ResetVerticalReference() {
  ReleaseModel(false);
  ReleaseModel(true);
  sChartVerticalReference& r = m_reference;
  r.verticalDatum = r.geoidDatum = r.levelDatum = 0;
  r.modelCode = 0;
  r.geoidNumber = 0;
  r.geoidFile.clear();
  r.geoidKind = r.levelKind = 0;
  r.levelNumber = sChartVerticalReference::kNoLevel;
  r.levelFile.clear();
  r.heightOffset = 0.0;
  r.metresPerUnit = 1.0;
  r.temporaryFiles = 0;
  r.state = 0;
  r.correction = r.geoidHeight = r.levelHeight = 0.0;
}

void CChartDatum::LoadVerticalReference(const uint8_t* halfBytes, double metresPerUnit) {
  namespace V = R::VerticalModels;
  // The field reader takes a mutable pointer, hence the cast; the bytes are only read here.
  const Vyk::CHdrFields half(const_cast<uint8_t*>(halfBytes), V::HalfLength);
  sChartVerticalReference& r = m_reference;
  const int32_t datum = half.I32(V::DatumSelector);
  int32_t geoidDatum = half.I32(V::GeoidDatumSelector);
  int32_t levelDatum = half.I32(V::LevelDatumSelector);
  r.geoidNumber = half.I32(V::GeoidModel);
  r.levelNumber = half.I32(V::LevelModel);
  if (r.levelNumber < sChartVerticalReference::kNoLevel) r.levelNumber = sChartVerticalReference::kNoLevel;
  r.heightOffset = half.F64(V::HeightOffset);
  r.metresPerUnit = metresPerUnit;
  r.geoidFile = HalfText(half, V::GeoidFile);
  r.levelFile = HalfText(half, V::LevelFile);
  // From 1 upwards the number names a geoid model. File names in the record win, and the catalogue
  // fills in empty ones.
  if (r.geoidNumber >= 1) {
    if (r.geoidFile.empty()) r.geoidFile = Vyk::Geoid::GetGeoidModelFile(r.geoidNumber);
    if (r.levelFile.empty() && r.levelNumber > sChartVerticalReference::kNoLevel)
      r.levelFile = Vyk::Geoid::GetGeoidModelFile(r.levelNumber);
    const int32_t level = r.levelNumber > sChartVerticalReference::kNoLevel ? r.levelNumber
                                                                              : sChartVerticalReference::kNoLevel;
    // Level in the upper half, geoid in the lower: level 1005 with geoid 7 gives 65863687.
    // DecodeModelNumber relies on this layout.
    r.modelCode = static_cast<int32_t>((static_cast<uint32_t>(level) << 16) | static_cast<uint32_t>(r.geoidNumber));
    // Model 1 refers to the vertical datum itself, and a level then keeps the datum selector from
    // the record. Other models take their datums from the catalogue.
    if (r.geoidNumber == 1) {
      geoidDatum = datum;
    } else {
      geoidDatum = Vyk::Geoid::GetGeoidModelFileDatum(r.geoidNumber);
      if (r.levelNumber > sChartVerticalReference::kNoLevel)
        levelDatum = Vyk::Geoid::GetGeoidModelFileDatum(r.levelNumber);
    }
  } else {
    r.modelCode = r.geoidNumber;
    // Without a geoid model the correction comes from a datum change alone. The number is combined
    // with the datum selector, so selector 2 with number -7 gives datum 5; ComputeChartHeight then
    // takes the height change from the vertical datum to that one.
    geoidDatum = levelDatum = std::abs(r.geoidNumber + datum);
    r.levelNumber = sChartVerticalReference::kNoLevel;
    r.heightOffset = 0.0;
  }
  // Resolved last, because the arithmetic and choices above work on the raw selectors.
  r.verticalDatum = ResolveDatum(datum);
  r.geoidDatum = ResolveDatum(geoidDatum);
  r.levelDatum = ResolveDatum(levelDatum);
}

// Models already loaded are kept, so a repeated call loads only what is absent. Gives the model
// code, or kNoCorrection cast to an integer when the reference cannot be used.
int32_t CChartDatum::LoadModels() {
  sChartVerticalReference& r = m_reference;
  if (r.geoidNumber >= 1 && r.geoidNumber <= 999 && !r.geoidModel && !LoadModel(false)) return static_cast<int32_t>(kNoCorrection);
  if (r.levelNumber > sChartVerticalReference::kNoLevel && !r.levelModel && !LoadModel(true))
    return static_cast<int32_t>(kNoCorrection);
  return IsVerticalReferenceUsable() ? r.modelCode : static_cast<int32_t>(kNoCorrection);
}

// A failed geoid has its number set to 0 by LoadModel and would look like a reference that needs
// no model; the failure bits tell the two apart. They last until ResetVerticalReference.
bool CChartDatum::IsVerticalReferenceUsable() const {
  const sChartVerticalReference& r = m_reference;
  if (r.state & (sChartVerticalReference::kGeoidFailed | sChartVerticalReference::kLevelFailed)) return false;
  return r.geoidNumber <= 0 || r.geoidModel != nullptr;
}

// Gives the path to open. An empty result means that the file was not found, that copying failed,
// or that the model needs no file; LoadModel sorts these out.
std::string CChartDatum::ResolveModelFile(int32_t number, const std::string& given, bool level) {
  sChartVerticalReference& r = m_reference;
  std::string file = given.empty() ? Vyk::Geoid::GetGeoidModelFile(number) : given;
  // No file (a model computed without one) and libraries are the model's affair.
  if (file.empty() || Vyk::Geoid::IsLibraryName(file)) return file;
  // A path that does not exist as given is reduced to its file name and sought in the geoid data
  // folder, then in the project's geoid folder.
  if (!IsFile(file)) {
    const std::string name = fs::path(file).filename().string();
    std::string projectGeoid, temporary;
    {
      sProjectFolders& f = ProjectFolders();
      std::lock_guard<std::mutex> guard(f.lock);
      projectGeoid = f.geoid;
      temporary = f.temporary;
    }
    std::string found;
    const std::string inData = Vyk::Geoid::ResolvePathCase(Vyk::Geoid::GeoidFolder(), name);
    if (IsFile(inData)) found = inData;
    else if (!projectGeoid.empty() && IsFile((fs::path(projectGeoid) / name).string()))
      found = (fs::path(projectGeoid) / name).string();
    if (found.empty()) return {};
    file = found;
  }
  // These files are opened through a private copy, in the project's temporary folder or, when none
  // is set, the system's. If copying fails, the model counts as missing.
  if (EndsWithPro(file)) {
    std::string temporary;
    {
      sProjectFolders& f = ProjectFolders();
      std::lock_guard<std::mutex> guard(f.lock);
      temporary = f.temporary;
    }
    std::error_code ec;
    if (temporary.empty()) temporary = fs::temp_directory_path(ec).string();
    const std::string copy = UniqueCopyPath(temporary, fs::path(file).filename().string());
    if (!fs::copy_file(file, copy, fs::copy_options::overwrite_existing, ec) || ec) return {};
    r.temporaryFiles |= number > 998 || level ? sChartVerticalReference::kLevelCopy : sChartVerticalReference::kGeoidCopy;
    file = copy;
  }
  return file;
}

bool CChartDatum::LoadModel(bool level) {
  sChartVerticalReference& r = m_reference;
  const int32_t number = level ? r.levelNumber : r.geoidNumber;
  std::string& fileName = level ? r.levelFile : r.geoidFile;
  const uint32_t failedBit = level ? sChartVerticalReference::kLevelFailed : sChartVerticalReference::kGeoidFailed;
  const std::string resolved = ResolveModelFile(number, fileName, level);
  // An empty path is an error only if there was a name to resolve. A model computed without a file
  // has no name in the record or the catalogue and goes on with an empty path.
  const bool missing = resolved.empty() && (!fileName.empty() || !Vyk::Geoid::GetGeoidModelFile(number).empty());
  // The height offset is handed to the geoid model alone; a level model gets 0.0, so the offset
  // cannot enter the sum of both heights twice.
  std::unique_ptr<CGeoidModel> model;
  // Only models the catalogue knows.
  if (!missing && Vyk::Geoid::CGeoidInfo(number).id == number)
    model = std::make_unique<CGeoidModel>(number, level ? 1 : 0, -1, resolved, r.metresPerUnit,
                                          level ? 0.0 : r.heightOffset, 1);
  if (!model || !model->IsReady()) {
    // The new path is not yet in fileName, so a copy made for this attempt has to be removed here;
    // ReleaseModel could not find it later.
    if (resolved != fileName && (r.temporaryFiles & (level ? sChartVerticalReference::kLevelCopy
                                                           : sChartVerticalReference::kGeoidCopy))) {
      std::error_code ec;
      fs::remove(resolved, ec);
      r.temporaryFiles &= ~(level ? sChartVerticalReference::kLevelCopy : sChartVerticalReference::kGeoidCopy);
    }
    // Clearing name and number keeps LoadModels from trying the same model again. A failed level
    // leaves a loaded geoid in place.
    fileName.clear();
    if (level) r.levelNumber = sChartVerticalReference::kNoLevel;
    else r.geoidNumber = 0;
    r.state |= failedBit;
    return false;
  }
  // From here the name is the path really opened, which for a copy is the one ReleaseModel must
  // delete. The kind becomes 1 when the model wants grid coordinates and 0 when it wants latitude
  // and longitude.
  fileName = resolved;
  (level ? r.levelKind : r.geoidKind) = model->NeedsGridCoordinates() ? 1 : 0;
  (level ? r.levelModel : r.geoidModel) = std::move(model);
  return true;
}

// The model goes before its file, so the copy is not deleted under a model that still uses it.
// Calling this with nothing loaded does no harm.
void CChartDatum::ReleaseModel(bool level) {
  sChartVerticalReference& r = m_reference;
  (level ? r.levelModel : r.geoidModel).reset();
  const uint32_t bit = level ? sChartVerticalReference::kLevelCopy : sChartVerticalReference::kGeoidCopy;
  if (r.temporaryFiles & bit) {
    std::error_code ec;
    fs::remove(level ? r.levelFile : r.geoidFile, ec);
    r.temporaryFiles &= ~bit;
  }
}

// Subtracts the correction from the height. When none can be computed the point is still converted
// by Convert, so the caller has to look at the returned value to know whether the height was
// corrected; ok then speaks only for the conversion.
double CChartDatum::ToChart(double* point, int fromType, int toType, int fromDatum, int toDatum, bool radians,
                            bool* ok) {
  if (ok) *ok = false;
  if (!point) return kNoCorrection;
  // ComputeChartHeight changes its point step by step, so it gets a copy and the fallback can
  // start from the original coordinates.
  double copy[3] = {point[0], point[1], point[2]};
  const double correction = ComputeChartHeight(copy, fromType, toType, fromDatum, toDatum, radians, 2);
  if (correction == kNoCorrection) {
    Convert(point, fromType, toType, fromDatum, toDatum, radians, ok);
    return kNoCorrection;
  }
  point[0] = copy[0], point[1] = copy[1], point[2] = copy[2];
  // A step that failed for this point makes ok false, although the point has been changed and a
  // correction is returned.
  if (ok) *ok = (m_reference.state & sChartVerticalReference::kPointFailures) == 0;
  return correction;
}

// The counterpart of ToChart, adding the correction. With all datums equal, a geoid height of 40
// and a level height of 0.5, a height of 10 becomes 50.5 here, and ToChart turns 50.5 back into
// 10.
double CChartDatum::FromChart(double* point, int fromType, int toType, int fromDatum, int toDatum, bool radians,
                              bool* ok) {
  if (ok) *ok = false;
  if (!point) return kNoCorrection;
  double copy[3] = {point[0], point[1], point[2]};
  const double correction = ComputeChartHeight(copy, fromType, toType, fromDatum, toDatum, radians, 1);
  if (correction == kNoCorrection) {
    Convert(point, fromType, toType, fromDatum, toDatum, radians, ok);
    return kNoCorrection;
  }
  point[0] = copy[0], point[1] = copy[1], point[2] = copy[2];
  if (ok) *ok = (m_reference.state & sChartVerticalReference::kPointFailures) == 0;
  return correction;
}

// Works in geographic radians between steps 2 and 11, whatever the caller's types are. Mode 1 adds
// the correction to the height, mode 2 subtracts it. Only the early returns give kNoCorrection; a
// later failure sets a bit, counts as zero and lets the remaining steps run.
double CChartDatum::ComputeChartHeight(double* point, int fromType, int toType, int fromDatum, int toDatum,
                                       bool radians, int heightMode) {
  sChartVerticalReference& r = m_reference;
  if (!point || !PrimaryEllipsoid()) return kNoCorrection;
  if (r.geoidNumber > 0 && !r.geoidModel) return kNoCorrection;
  // 1.
  const int from = ResolveDatum(fromDatum), to = ResolveDatum(toDatum);
  const int V = r.verticalDatum, G = r.geoidDatum, L = r.levelDatum;
  // Bits from loading the models stay; only those of the previous point are cleared.
  r.state &= ~sChartVerticalReference::kPointFailures;
  double correction = 0.0, dh1 = 0.0, dh2 = 0.0;
  bool ok = true;
  // Records a failed conversion and returns true for it. Some calls below want just the recording
  // and ignore the result.
  const auto failed = [&r](bool good) {
    if (!good) r.state |= sChartVerticalReference::kConversionFailed;
    return !good;
  };
  const auto kindType = [](int32_t kind) { return kind == 0 ? kGeographic : kGrid; };
  // 2. Geographic radians of the from datum.
  if (fromType == kGeographic) {
    if (!radians) point[0] *= kDeg, point[1] *= kDeg;
  } else {
    // Without geographic coordinates no later step makes sense, so this failure ends the
    // computation with the input restored. The stored heights and correction are then still those
    // of an earlier point.
    const double input[3] = {point[0], point[1], point[2]};
    Convert(point, fromType, kGeographic, from, from, true, &ok);
    if (failed(ok)) {
      point[0] = input[0], point[1] = input[1], point[2] = input[2];
      return kNoCorrection;
    }
  }
  // 3. Onto the vertical datum.
  if (from != V) {
    dh1 = Convert(point, kGeographic, kGeographic, from, V, true, &ok);
    if (failed(ok)) dh1 = 0.0;
  }
  // 4. The geoid's datum and coordinate kind.
  double copy[3] = {point[0], point[1], point[2]};
  // The lookup position is converted in a copy; point itself has to stay on the vertical datum for
  // steps 6 to 9.
  if (G != V || r.geoidKind != 0) {
    dh2 = Convert(copy, kGeographic, kindType(r.geoidKind), V, G, true, &ok);
    if (failed(ok)) dh2 = 0.0;
  }
  // 5. The geoid height.
  r.geoidHeight = r.levelHeight = 0.0;
  if (r.geoidModel) {
    // Geographic models are asked in degrees, grid models in the coordinates Convert produced.
    if (r.geoidKind == 0) copy[0] /= kDeg, copy[1] /= kDeg;
    double n = r.geoidModel->GetHeight(copy[0], copy[1], 0.0);
    // The test for finite values keeps a NaN from spreading through the sum into the point.
    if (n == kNoCorrection || !std::isfinite(n)) {
      r.state |= sChartVerticalReference::kGeoidHeightFailed;
      n = 0.0;
    } else {
      correction += n;
    }
    r.geoidHeight = n;
  }
  // True as well when there is no geoid model, so that step 7 still applies the pure datum change.
  const bool geoidFine = (r.state & sChartVerticalReference::kGeoidHeightFailed) == 0;
  // 6. The level height.
  if (geoidFine && r.levelModel) {
    // Starts from point and not from copy, which may already be on the geoid's datum or in grid
    // coordinates.
    double level[3] = {point[0], point[1], point[2]};
    if (L != V || r.levelKind != 0) {
      Convert(level, kGeographic, kindType(r.levelKind), V, L, true, &ok);
      failed(ok);
    }
    if (r.levelKind == 0) level[0] /= kDeg, level[1] /= kDeg;
    double h = r.levelModel->GetHeight(level[0], level[1], 0.0);
    if (h == kNoCorrection || !std::isfinite(h)) {
      r.state |= sChartVerticalReference::kLevelHeightFailed;
      h = 0.0;
    } else {
      correction += h;
    }
    r.levelHeight = h;
  }
  // 7. The height change between the vertical and the geoid datum, again at the height of the
  // point when it is large.
  if (geoidFine) {
    // In mode 1 the first dh2 was taken at the uncorrected height. With height 10, dh1 0, geoid
    // height 40 and dh2 -3 the repeat is made at 10 + 40 - 0 + 3 = 53. Mode 2 keeps the height it
    // came with. The repeat asks for geographic output even for a grid model, as only the height
    // change matters.
    if (std::fabs(dh2) > 1.0) {
      double again[3] = {point[0], point[1], point[2]};
      if (heightMode != 2) again[2] = point[2] + correction - dh1 - dh2;
      dh2 = Convert(again, kGeographic, kGeographic, V, G, true, &ok);
      if (failed(ok)) dh2 = 0.0;
    }
    // In the same example, if the repeat gives -3 again, the correction is 40 + 3 = 43, and mode 1
    // reaches the height 53 used for the repeat.
    correction -= dh2;
  }
  // 8.
  if (heightMode == 1) point[2] = point[2] - dh1 + correction;
  // 9. Onto the target datum.
  if (to != V) {
    // The change is added to the correction, which is why mode 2 subtracts only after this step.
    const double dh = Convert(point, kGeographic, kGeographic, V, to, true, &ok);
    if (!failed(ok)) correction += dh;
  }
  // 10.
  if (heightMode == 2) point[2] -= correction;
  // 11. The target type.
  if (toType == kGeographic) {
    if (!radians) point[0] /= kDeg, point[1] /= kDeg;
  } else {
    // A failure here is only recorded: the correction is still valid and is returned, while
    // ToChart and FromChart report it through ok.
    Convert(point, kGeographic, toType, to, to, true, &ok);
    failed(ok);
  }
  r.correction = correction;
  return correction;
}
