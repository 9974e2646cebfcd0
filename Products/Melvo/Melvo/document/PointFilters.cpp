/*
 * Sets up the point filters, checks the parameter values they are given and holds the longer Apply
 * bodies. A constructor registers name, mode word and descriptors; SetParameter then matches the
 * id, decodes the raw bytes and stores the result, returning false for an unknown id or a
 * malformed value; Apply later judges one point with the stored members. Two filters reach beyond
 * the point: raw value edits the spot sounding cache and deletes a file when attached, and
 * refraction asks its reader for the transducer position.
 */
#include "PointFilters.h"

#include <cmath>
#include <filesystem>
#include <utility>

#include "ChainReader.h"
#include "FilterFactory.h"
#include "LittleEndian.h"
#include "MelvoStrings.h"
#include "PathHelpers.h"
#include "SmartReader.h"
#include "SpotSoundingCache.h"
#include "UserInterface.h"
#include "ZLD.h"

namespace Vyk::Melvo::Filters {

namespace {

// The kind is used as an index into the class table, so the table's order must match the
// FilterKind values.
const GUID& IdOf(FilterKind kind) { return FilterClasses()[kind].id; }

// The message an interactive SetParameter shows for a value out of range.
void ShowRangeMessage(int stringId) {
  Vyk::Ui::Message(GetMelvoString(stringId), "Melvo", Vyk::Ui::MessageKind::Warning);
}

// Reads a choice value that must be one of `allowed`.
bool ReadChoice(const void* data, int size, std::initializer_list<int32_t> allowed, int32_t& out) {
  // The size must be exactly 4 bytes. On any failure out keeps its old value, so callers may use
  // it only after true.
  if (!data || size != 4) return false;
  int32_t value;
  value = Vyk::LE::Get<int32_t>(static_cast<const uint8_t*>(data));
  for (int32_t a : allowed)
    if (a == value) {
      out = value;
      return true;
    }
  return false;
}

// The area reader at the start of a chain.
SmartReader* AreaReaderOf(CReaderBase* reader) {
  // A chain is replaced by its first reader; any other reader is tested as it is. The result is
  // null when that reader is no SmartReader, so callers must check it.
  if (auto* chain = dynamic_cast<ChainReader*>(reader)) reader = chain->GetFirst();
  return dynamic_cast<SmartReader*>(reader);
}

// The velocity correction is subtracted from this value and the result divided by it: a correction
// of 15 gives 1485 / 1500 = 0.99.
constexpr double kNominalSoundVelocity = 1500.0;
// Lower bound for the horizontal distance, so that a point straight below the transducer does not
// cause a division by zero.
constexpr double kMinHorizontalDistance = 2e-5;

}  // namespace

// --- clip above / below -----------------------------------------------------------------------

FilterClipAbove::FilterClipAbove() {
  m_name = GetMelvoString(kStringClipAbove);
  m_modeFlags = 0x8;
  AddDouble(0xFFFF, "Level", 0.0);
}
void FilterClipAbove::GetClassId(GUID& id) const { id = IdOf(kFilterClipAbove); }
bool FilterClipAbove::SetParameter(int id, const void* data, int size, bool) {
  // The id is tested first, so a value meant for another id never reaches m_level.
  return id == 0xFFFF && ReadDouble(data, size, m_level);
}

FilterClipBelow::FilterClipBelow() {
  m_name = GetMelvoString(kStringClipBelow);
  m_modeFlags = 0x8;
  AddDouble(0xFFFF, "Level", 0.0);
}
void FilterClipBelow::GetClassId(GUID& id) const { id = IdOf(kFilterClipBelow); }
bool FilterClipBelow::SetParameter(int id, const void* data, int size, bool) {
  return id == 0xFFFF && ReadDouble(data, size, m_level);
}

// --- online flags -----------------------------------------------------------------------------

FilterOnlineFlags::FilterOnlineFlags() {
  m_name = GetMelvoString(kStringClipOnFlags);
  m_modeFlags = 0x100;
  AddChoice(0xFFFF, "Flag",
            {{0, "Depth blocking"},
             {1, "Range blocking"},
             {2, "Sector blocking"},
             {3, "Quality blocking"},
             {4, "Heave blocking"},
             {5, "Excluded"},
             {6, "Brightness test"},
             {7, "Colinearity test"},
             {8, "Despiked"},
             {9, "Reduced"},
             {10, "TPU XY blocking"},
             {11, "TPU Z blocking"}});
}
void FilterOnlineFlags::GetClassId(GUID& id) const { id = IdOf(kFilterOnlineFlags); }
bool FilterOnlineFlags::SetParameter(int id, const void* data, int size, bool) {
  int32_t option;
  // The range check protects the table lookup below, which has 12 entries.
  if (id != 0xFFFF || !ReadInt(data, size, option) || option < 0 || option >= 12) return false;
  // The bits do not follow the option order, so the option cannot simply be shifted: option 3
  // gives 0x800 and option 4 gives 0x008.
  m_mask = kOnlineFlagBits[option];
  return true;
}

// --- disable points ---------------------------------------------------------------------------

FilterDisablePoints::FilterDisablePoints() {
  m_name = GetMelvoString(kStringDisablePoints);
  m_modeFlags = 0;
  AddChoice(0xFFFE, "Disable", {{1, "All soundings"}, {2, "Only soundings disabled at import"}});
}
void FilterDisablePoints::GetClassId(GUID& id) const { id = IdOf(kFilterDisablePoints); }
bool FilterDisablePoints::SetParameter(int id, const void* data, int size, bool) {
  int32_t choice;
  if (id != 0xFFFE || !ReadChoice(data, size, {1, 2}, choice)) return false;
  // Choice 2 limits the rejection to points that carry kFlagDisabledAtImport.
  m_all = choice == 1;
  return true;
}

// --- remove beams -----------------------------------------------------------------------------

FilterRemoveBeams::FilterRemoveBeams() {
  m_name = GetMelvoString(kStringRemoveBeams);
  m_modeFlags = 0x80;
  AddInteger(0xFFFE, "First beam to disable", 127);
  AddInteger(0xFFFF, "Last beam to disable", 128);
}
void FilterRemoveBeams::GetClassId(GUID& id) const { id = IdOf(kFilterRemoveBeams); }
bool FilterRemoveBeams::SetParameter(int id, const void* data, int size, bool interactive) {
  int32_t beam;
  if ((id != 0xFFFE && id != 0xFFFF) || !ReadInt(data, size, beam)) return false;
  // Only interactive input is refused for being negative; otherwise the number is stored as it is.
  if (beam < 0 && interactive) {
    ShowRangeMessage(kStringNegativeBeam);
    return false;
  }
  (id == 0xFFFE ? m_first : m_last) = beam;
  return true;
}
bool FilterRemoveBeams::Apply(FilterPoint& p) {
  // The two ends arrive in separate SetParameter calls and in either order, so they are sorted
  // only here. Ends of 130 and 120 become 120 to 130, both included.
  if (m_first > m_last) std::swap(m_first, m_last);
  if (m_first <= p.beam && p.beam <= m_last) p.flags |= kFlagRejected;
  return true;
}

// --- raw value --------------------------------------------------------------------------------

FilterRawValue::FilterRawValue() {
  m_name = GetMelvoString(kStringRawValue);
  m_modeFlags = 0x200;
  AddChoice(0xFFFD, "Re-enable disabled soundings", {{1, "Yes"}, {2, "No"}});
  AddChoice(0xFFFE, "Reset vertical shift", {{0x11, "Yes"}, {0x12, "No"}});
  AddChoice(0xFFFC, "Enable soundings disabled at import", {{0x21, "Yes"}, {0x22, "No"}});
}
void FilterRawValue::GetClassId(GUID& id) const { id = IdOf(kFilterRawValue); }

bool FilterRawValue::SetParameter(int id, const void* data, int size, bool) {
  int32_t value;
  if ((id != 0xFFFD && id != 0xFFFE && id != 0xFFFC) ||
      !ReadChoice(data, size, {1, 2, 0x11, 0x12, 0x21, 0x22}, value))
    return false;
  // Each value names its member, whichever of the three ids carries it.
  switch (value) {
    case 1:
    case 2:
      m_reEnable = value == 1;
      break;
    case 0x11:
    case 0x12:
      m_reset = value == 0x11;
      if (m_reset) m_modeFlags |= 0x8;
      break;
    default:
      m_enableImportDisabled = value == 0x21;
      break;
  }
  return true;
}

bool FilterRawValue::Attach(CReaderBase* reader) {
  const bool attached = CMelvoFilterBase::Attach(reader);
  // The option is taken from m_reEnable at this moment, so the parameters must be set before the
  // filter is attached. Without rejected points from the input, Apply would have nothing to
  // re-enable.
  if (reader) reader->SetOption(kOptionSkipRejected, m_reEnable ? 1 : 0);
  // Only a chain that starts at an area reader leads to a model and its path; for other inputs the
  // file step is skipped.
  if (SmartReader* area = AreaReaderOf(reader)) {
    std::string report = area->GetModel().GetPath();
    if (!report.empty()) {
      SetExtension(report, "trr", false);
      // The error_code overload does not throw, so a missing or locked report does not stop the
      // attach or change its result.
      std::error_code ignored;
      std::filesystem::remove(report, ignored);
    }
  }
  return attached;
}

// The three options act independently and in this order. A point disabled at import passes the
// first step still rejected and is enabled only by m_enableImportDisabled, whatever m_reEnable
// says.
bool FilterRawValue::Apply(FilterPoint& p) {
  if (m_reEnable) {
    if (!(p.flags & kFlagDisabledAtImport)) p.flags &= ~kFlagRejected;
    // A spot sounding that is not golden loses its cache entry together with all its spot bits, so
    // that the cache and the flags stay in step.
    if ((p.flags & kFlagSpot) && !(p.flags & kFlagGolden)) {
      CSpotSoundingCache::Instance().Remove(p.x, p.y);
      p.flags &= ~(kFlagSpot | kFlagSpotDeep | kFlagSpotShallow | kFlagSpotSaddle);
    }
  }
  if (m_enableImportDisabled && (p.flags & kFlagDisabledAtImport)) p.flags &= ~kFlagRejected;
  if (m_reset) {
    p.z = p.importedZ;
    // Marks the height as changed even when the imported height equals the current one.
    p.status |= kStatusHeightChanged;
  }
  return true;
}

// --- vertical shift ---------------------------------------------------------------------------

FilterZShift::FilterZShift() {
  m_name = GetMelvoString(kStringVerticalShift);
  m_modeFlags = 0x20F;
  AddChoice(0xFFFD, "Shift direction", {{1, "Make shallower"}, {2, "Make deeper"}});
  AddChoice(0xFFFE, "Base value", {{0x11, "Current value"}, {0x12, "Original imported value"}});
  AddDouble(0xFFFF, "Shift", 0.0);
}
void FilterZShift::GetClassId(GUID& id) const { id = IdOf(kFilterZShift); }
bool FilterZShift::SetParameter(int id, const void* data, int size, bool interactive) {
  int32_t choice;
  switch (id) {
    case 0xFFFD:
      if (!ReadChoice(data, size, {1, 2}, choice)) return false;
      // With a shift of 0.5 a height of -10 becomes -9.5 when made shallower and -10.5 when made
      // deeper.
      m_shallower = choice == 1;
      return true;
    case 0xFFFE:
      if (!ReadChoice(data, size, {0x11, 0x12}, choice)) return false;
      m_fromImported = choice == 0x12;
      return true;
    case 0xFFFF: {
      double shift;
      if (!ReadDouble(data, size, shift)) return false;
      // Only the size of the shift is kept, since the direction is a parameter of its own: -0.5 is
      // stored as 0.5.
      m_shift = std::fabs(shift);
      if (shift < 0.0 && interactive) {
        ShowRangeMessage(kStringNegativeShift);
        return false;
      }
      return true;
    }
    default:
      return false;
  }
}

// --- refraction -------------------------------------------------------------------------------

FilterRefraction::FilterRefraction() {
  m_name = GetMelvoString(kStringRefraction);
  m_modeFlags = 0x4F;
  AddDouble(0x1001, "Refractor depth (m)", 0.0);
  AddDouble(0x1002, "Sound velocity correction (m/s)", 0.0);
}
void FilterRefraction::GetClassId(GUID& id) const { id = IdOf(kFilterRefraction); }
bool FilterRefraction::SetParameter(int id, const void* data, int size, bool) {
  double value;
  if (id == 0x1001 && ReadDouble(data, size, value)) {
    // The depth is measured downwards from the transducer. Keeping it at zero or more also ensures
    // that any point CorrectedHeight accepts lies below the transducer, so the ray's angle is
    // never zero.
    if (value < 0.0) return false;
    m_depth = value;
    return true;
  }
  if (id == 0x1002 && ReadDouble(data, size, value)) {
    // The correction may have either sign; a positive one lowers the velocity used and makes the
    // ray steeper.
    m_velocityCorrection = value;
    return true;
  }
  return false;
}

// Splits the straight ray at the refractor, keeps the length below it and lays that part out again
// at the refracted angle; only the height is returned, x and y stay. Example: transducer height 0,
// refractor depth 10, point 20 away horizontally at height -20. The ray is 28.28 long, 14.14 of it
// below the refractor, at 45 degrees. A correction of 0 gives -20 again; a correction of 15 gives
// a cosine of 0.700 and a height of about -20.10.
bool FilterRefraction::CorrectedHeight(double x, double y, double z, double tx, double ty, double tz, double depth,
                                       double dc, double& corrected) {
  // Only a ray that crossed the refractor is bent by it. For a point at or above the refractor
  // the slant below it (s - L1) would be negative and push the point upwards, often above its own
  // transducer and beyond what a sounding can store.
  if (!(z < tz - depth)) return false;
  const double dz = z - tz;
  const double h = std::sqrt((tx - x) * (tx - x) + (ty - y) * (ty - y));
  const double s = std::sqrt(h * h + dz * dz);
  // The angle is negative because the point lies below the transducer.
  const double theta = std::atan(dz / (std::fabs(h) >= kMinHorizontalDistance ? h : kMinHorizontalDistance));
  // The sign of this distance does not matter, as it is only squared for l1. A depth of 0 makes l1
  // zero, so the whole ray is bent.
  const double along = depth / std::tan(theta);
  const double l1 = std::sqrt(depth * depth + along * along);
  // Snell's law against the nominal velocity: outside [-1, 1] the ray does not pass the refractor.
  const double cosine = std::cos(theta) * (kNominalSoundVelocity - dc) / kNominalSoundVelocity;
  // Written as a negated range test so that a NaN is refused too; acos is defined only inside this
  // range.
  if (!(cosine >= -1.0 && cosine <= 1.0)) return false;
  const double refracted = std::acos(cosine);
  // acos gives an angle from 0 to pi, so its sine is not negative and the remaining length is
  // always laid out downwards from the refractor.
  corrected = tz - depth - (s - l1) * std::sin(refracted);
  // The output may already hold a non-finite number when this returns false, so the caller must
  // not use it then.
  return std::isfinite(corrected);
}

bool FilterRefraction::Apply(FilterPoint& p) {
  TransducerPosition t;
  // Without a reader or a known transducer position the point passes on unchanged.
  if (!m_reader || !m_reader->GetTransducerPosition(static_cast<uint32_t>(p.pingIndex), t)) return true;
  double corrected;
  if (CorrectedHeight(p.x, p.y, p.z, t.x, t.y, t.height, m_depth, m_velocityCorrection, corrected)) {
    // Height and status change together, and only after a successful correction.
    p.z = corrected;
    p.status |= kStatusHeightChanged;
  }
  return true;
}

// --- creators ---------------------------------------------------------------------------------

std::unique_ptr<CMelvoFilterBase> CreateFilterOnlineFlags() { return std::make_unique<FilterOnlineFlags>(); }
// Like the other creators, returns a new filter with its default settings, owned by the caller;
// the parameters follow through SetParameter.
std::unique_ptr<CMelvoFilterBase> CreateFilterClipAbove() { return std::make_unique<FilterClipAbove>(); }
std::unique_ptr<CMelvoFilterBase> CreateFilterClipBelow() { return std::make_unique<FilterClipBelow>(); }
std::unique_ptr<CMelvoFilterBase> CreateFilterRawValue() { return std::make_unique<FilterRawValue>(); }
std::unique_ptr<CMelvoFilterBase> CreateFilterRemoveBeams() { return std::make_unique<FilterRemoveBeams>(); }
std::unique_ptr<CMelvoFilterBase> CreateFilterDisablePoints() { return std::make_unique<FilterDisablePoints>(); }
std::unique_ptr<CMelvoFilterBase> CreateFilterZShift() { return std::make_unique<FilterZShift>(); }
std::unique_ptr<CMelvoFilterBase> CreateFilterRefraction() { return std::make_unique<FilterRefraction>(); }

}  // namespace Vyk::Melvo::Filters
