/*
 * Turns the geodetic records of a header list into a working configuration and converts points
 * with it. Build copies the records into m_definition, checks them, and then SelectDatums and
 * CreateObjects make ellipsoids, projections and, for two datums, one shift between them.
 * BindPositions ties these to two sides, index 0 for the secondary datum and 1 for the primary,
 * which Convert uses as templates. The positions and the shift hold bare pointers to the owned
 * objects, so they must be dropped or bound again whenever those are replaced. A failed build
 * empties everything but the error text.
 */
#include "DatumTrafo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "DatumShift.h"
#include "DatumShiftFactory.h"
#include "GeoidCatalogue.h"
#include "HdrList.h"
#include "HdrRecordFields.h"
#include "LatitudeFunctions.h"
#include "LocalGrid.h"
#include "ProjectionFactory.h"
#include "ShiftList.h"
#include "UserInterface.h"

namespace R = Vyk::HdrRecord;
using Vyk::CHdrFields;
using Vyk::CHdrList;

namespace {

constexpr double kDeg = Vyk::Geodesy::kPi / 180.0;
// Record 206 (and 246): shift number and shift type.
constexpr std::size_t kLinkShiftNumber = 16, kLinkShiftType = 20;

// The n-th record (from 1) with the id, bounded by its own length; empty when there is none.
CHdrFields FindFields(const CHdrList& header, int32_t id, int n = 1) {
  // The count goes up only on a matching id, so n is the position among records of that kind, not
  // in the list.
  int k = 0;
  for (int i = 0; i < header.GetCount(); ++i) {
    const Vyk::sHdrEntry& e = header.GetEntry(i);
    if (e.id == id && ++k == n) return CHdrFields(e.data.get(), e.length);
  }
  return CHdrFields(nullptr, 0);
}

// Copies a record's bytes into a fixed field (the rest zero).
void CopyRecord(uint8_t* to, std::size_t size, const CHdrFields& from) {
  std::memset(to, 0, size);
  // The shorter of the two lengths is copied: a short record leaves a zero tail and a long one is
  // cut off.
  if (from.Data()) std::memcpy(to, from.Data(), std::min(size, static_cast<std::size_t>(from.Length())));
}
void CopyRecord(uint8_t* to, std::size_t size, const uint8_t* from) {
  std::memset(to, 0, size);
  // A bare pointer carries no length, so a non-null source must hold at least size bytes.
  if (from) std::memcpy(to, from, size);
}

double Angle(const CHdrFields& f, std::size_t at) { return Vyk::HdrAngleDegrees(f, at) * kDeg; }

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A chart vertical reference in a half of record 228: a geoid model (2..998), a level model
// (1001..1998) or a manual offset beyond a millimetre.
bool NamesVerticalReference(const uint8_t* half) {
  namespace V = R::VerticalModels;
  const CHdrFields f(const_cast<uint8_t*>(half), V::HalfLength);
  const int32_t geoid = f.I32(V::GeoidModel), level = f.I32(V::LevelModel);
  return (geoid >= 2 && geoid <= 998) || (level >= 1001 && level <= 1998) || std::fabs(f.F64(V::HeightOffset)) > 0.001;
}

// A half of record 228 that asks for a geoid or level model.
bool NamesModel(const uint8_t* half) {
  namespace V = R::VerticalModels;
  const CHdrFields f(const_cast<uint8_t*>(half), V::HalfLength);
  // A manual height offset does not count here, unlike in NamesVerticalReference, since it needs
  // no model and so no link to WGS 84.
  return f.I32(V::GeoidModel) > 1 || f.I32(V::LevelModel) > 1000;
}

// A file name of a record 228 half (261 characters, zero-padded).
std::string HalfText(const CHdrFields& half, std::size_t offset) {
  constexpr std::size_t kChars = 261;
  std::string text;
  for (std::size_t i = 0; i < kChars; ++i) {
    const uint8_t c = half.Get<uint8_t>(offset + i);
    // A name that fills the field has no terminating zero, so the loop also ends at the character
    // limit.
    if (c == 0) break;
    text += static_cast<char>(c);
  }
  return text;
}

bool AllFinite(const double p[3]) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

}  // namespace

CDatumTrafo::CDatumTrafo() {
  m_definition.Zero();
  m_stored.Zero();
  ResetState();
}

CDatumTrafo::CDatumTrafo(const CHdrList& header, const IGnssSystems* systems, int primary, int secondary,
                         int messageLevel)
    : CDatumTrafo() {
  // The result is not returned from here; after a failure m_lastError holds the reason and the
  // object has no ellipsoids. The delegated constructor has already finished, so the destructor
  // runs even if this call throws.
  Build(header, systems, primary, secondary, messageLevel);
}

CDatumTrafo::~CDatumTrafo() { ReleaseObjects(); }

void CDatumTrafo::ResetState() {
  m_primary = m_secondary = 0;
  m_wgs84 = m_grs80 = -1;
}

void CDatumTrafo::ReleaseObjects() {
  // The process-wide defaults this configuration handed out go with it.
  if (m_surveyEllipsoid && GetCurrentEllipsoid() == m_surveyEllipsoid.get()) ClearCurrentEllipsoid();
  // Another configuration may have become the default since, so the pointer is compared first and
  // a foreign default is left alone.
  if (m_surveyProjection && GetCurrentProjection() == m_surveyProjection.get()) ClearCurrentProjection();
  for (int side = 0; side < 2; ++side) {
    // Users are dropped before what they point to: positions first, then the shift, then the
    // projections, and last the ellipsoids those were made on. The local grid pointers are mere
    // views of the projections and own nothing.
    m_cartesian[side] = CCartesianPosition(nullptr);
    m_geographic[side] = CGeographicPosition(nullptr);
    m_grid[side] = CGridPosition(nullptr);
  }
  m_shift.reset();
  m_secondaryLocalGrid = m_primaryLocalGrid = nullptr;
  m_secondaryProjection.reset();
  m_primaryProjection.reset();
  m_secondaryEllipsoid.reset();
  m_primaryEllipsoid.reset();
  m_surveyProjection.reset();
  m_surveyEllipsoid.reset();
}

bool CDatumTrafo::Rebuild(const CHdrList& header, const IGnssSystems* systems, int primary, int secondary,
                          int messageLevel) {
  ReleaseObjects();
  ResetState();
  if (!Build(header, systems, primary, secondary, messageLevel)) return false;
  BindPositions();
  return true;
}

void CDatumTrafo::Fail(const char* message, int messageLevel) {
  // The text is set first and survives the clean-up below, none of which clears it. Build calls
  // this on each of its failure paths, so a false result goes with an empty definition.
  m_lastError = message;
  if (messageLevel > 0) Vyk::Ui::Message(message, "Melvo", Vyk::Ui::MessageKind::Warning);
  ReleaseObjects();
  m_definition.Zero();
  m_stored.Zero();
  ResetState();
}

bool CDatumTrafo::Build(const CHdrList& header, const IGnssSystems* systems, int primary, int secondary,
                        int messageLevel) {
  sGeodeticDefinition& d = m_definition;
  // 1. Empty definitions, no objects.
  m_lastError.clear();
  ReleaseObjects();
  d.Zero();
  m_stored.Zero();
  ResetState();
  // Slot 0 is the survey datum and a valid answer, so -1 has to stand for no WGS 84 datum.
  d.wgs84Index = -1;
  // 2. List-wide values.
  d.timeCorrection = static_cast<float>(header.GetSetting());
  d.metresPerUnit = header.GetMetresPerUnit();
  // 3. The survey datum.
  if (!header.HasSurveyDatum()) {
    Fail(kNoSurveyDatum, messageLevel);
    return false;
  }
  // 4. The WGS 84 datum.
  int32_t wgs84Number = 0;
  // Datum numbers in the records start at 1 and slots at 0: number 2 becomes index 1. A number
  // outside the table counts as not found.
  d.wgs84Index = header.FindWgs84Datum(wgs84Number) && wgs84Number >= 1 && wgs84Number <= sGeodeticDefinition::kDatums
                     ? wgs84Number - 1
                     : -1;
  d.flags = 0;
  const bool wgs84Linked =
      d.wgs84Index == 0 || (d.wgs84Index > 0 && header.HasDatumTransformation(d.wgs84Index + 1, 1));
  // 5. A GNSS system needs the WGS 84 datum as the survey datum or linked to it.
  if (systems && systems->HasGnssSystem()) {
    if (!wgs84Linked) {
      Fail(kGnssNeedsWgs84, messageLevel);
      return false;
    }
    d.flags |= sGeodeticDefinition::kGnssFlag;
  }
  // 6. The datum transformations, their shift types completed from the shift catalogue.
  using Link = std::array<uint8_t, sGeodeticDefinition::kLinkRecordLength>;
  std::vector<Link> links;
  CShiftList catalogue;
  bool catalogueLoaded = false;
  int16_t zoneFill1 = 0, zoneFill2 = 0;
  const int linkCount = header.CountRecords(R::DatumShift::TransformationId);
  for (int n = 1; n <= linkCount; ++n) {
    // Work is done on a copy, because the shift type is filled in below and the header is const.
    Link link{};
    CopyRecord(link.data(), link.size(), FindFields(header, R::DatumShift::TransformationId, n));
    CHdrFields f(link.data(), static_cast<int32_t>(link.size()));
    const int32_t shiftNumber = f.I32(kLinkShiftNumber);
    if (shiftNumber > 0) {
      // The catalogue is loaded when the first link with a shift number turns up, so a
      // configuration without one does not touch it.
      if (!catalogueLoaded) catalogueLoaded = catalogue.LoadDefault();
      if (const CShiftInfo* entry = catalogue.FindById(shiftNumber)) {
        // A type stored in the record takes precedence; the catalogue fills in just a missing one.
        if (f.I32(kLinkShiftType) == 0 && entry->type > 0) f.Put<int32_t>(kLinkShiftType, entry->type);
        // The first catalogue entry with a non-zero type decides the fill, which step 10 may use.
        // Shift number 5 of type 4 gives 105 and 4; the same number with type 3 gives 158 and 3.
        if (zoneFill2 == 0) {
          const bool rdnap = entry->type == 4 || entry->type == 5 || entry->type == 8 || entry->type == 9;
          zoneFill1 = static_cast<int16_t>(rdnap ? shiftNumber + 100 : 158);
          zoneFill2 = static_cast<int16_t>(entry->type);
        }
      }
    }
    links.push_back(link);
  }
  // 7. The datum slots and the survey ellipsoid.
  const int datumCount = header.CountRecords(R::Datum::Id);
  for (int n = 1; n <= datumCount; ++n) {
    const CHdrFields f = FindFields(header, R::Datum::Id, n);
    const int32_t number = f.I32(R::Datum::Number);
    // The slot follows the record's own number, not its place in the list. Numbers outside the
    // table are skipped, and of two records with the same number the later one stays.
    if (number < 1 || number > sGeodeticDefinition::kDatums) continue;
    CopyRecord(d.datums[number - 1], sGeodeticDefinition::kDatumRecordLength, f);
  }
  if (d.IsUsableDatum(0)) m_surveyEllipsoid = std::make_unique<sEllipsoid>(MakeEllipsoidFromHeader(d.datums[0]));
  if (!m_surveyEllipsoid) {
    Fail(kNoSurveyEllipsoid, messageLevel);
    return false;
  }
  // 8. Offered as the process-wide survey ellipsoid.
  const bool tookEllipsoid = SetCurrentEllipsoid(m_surveyEllipsoid.get());
  // 9. Transformations into the survey datum, with their pair records.
  for (int n = 1; n <= static_cast<int>(links.size()) && n <= sGeodeticDefinition::kBlocks; ++n) {
    // Index n - 1 ties the four tables together: a link and its centre, shift and epoch records
    // share one slot, and CreateObjects relies on that.
    Link& link = links[static_cast<std::size_t>(n - 1)];
    CHdrFields f(link.data(), static_cast<int32_t>(link.size()));
    const int32_t a = f.I32(R::DatumShift::DatumA), b = f.I32(R::DatumShift::DatumB);
    uint8_t centre[sGeodeticDefinition::kPairRecordLength], shift[sGeodeticDefinition::kLinkRecordLength],
        epoch[sGeodeticDefinition::kPairRecordLength];
    const uint8_t* centreRecord = header.FindDatumLink(a, b);
    const uint8_t* shiftRecord = header.FindDatumShift(a, b);
    const uint8_t* epochRecord = header.FindTimeParameters(a, b);
    // The three records are copied so that the call below gets buffers of its own; whatever it
    // does to them goes into the definition and not into the header.
    CopyRecord(centre, sizeof centre, centreRecord);
    CopyRecord(shift, sizeof shift, shiftRecord);
    CopyRecord(epoch, sizeof epoch, epochRecord);
    if (a == 1)
      CHdrList::MakeDatumShiftParameters(link.data(), centreRecord ? centre : nullptr, shiftRecord ? shift : nullptr,
                                         epochRecord ? epoch : nullptr);
    // The second datum is read again from the link's bytes instead of using b, since the call
    // above works on them. A link that does not end in datum 1 is not copied, so CreateObjects
    // will not find it.
    if (f.I32(R::DatumShift::DatumB) == 1)
      std::memcpy(d.transformations[n - 1], link.data(), sGeodeticDefinition::kLinkRecordLength);
    if (centreRecord) std::memcpy(d.rotationCentres[n - 1], centre, sizeof centre);
    if (shiftRecord) std::memcpy(d.shiftParameters[n - 1], shift, sizeof shift);
    if (epochRecord) std::memcpy(d.epochs[n - 1], epoch, sizeof epoch);
  }
  // 10. The projection.
  const CHdrFields p16 = FindFields(header, R::Projection::Id);
  d.projectionKind = p16.I32(R::Projection::Kind);
  d.zone1 = p16.Get<int16_t>(R::Projection::Zone1);
  d.zone2 = p16.Get<int16_t>(R::Projection::Zone2);
  {
    const std::string name = p16.RawText(R::Projection::Name, R::Projection::NameEnd);
    // One byte less than the field is the limit, so the last byte is left as it was and a long
    // name is cut.
    std::memcpy(d.projectionName, name.data(), std::min<std::size_t>(name.size(), sizeof d.projectionName - 1));
  }
  // Both zones must be zero for the fill, so a stored pair is not half replaced. Without a
  // catalogue hit the fill is zero too and nothing changes.
  if (d.projectionKind == 14 && d.zone1 == 0 && d.zone2 == 0) {
    d.zone1 = zoneFill1;
    d.zone2 = zoneFill2;
  }
  double* pp = d.projection;
  // The first five values mean the same for each kind: latitude and longitude of the origin in
  // radians, false easting, false northing and scale. The last two depend on the kind and stay as
  // they are where a case does not set them.
  auto five = [pp](const CHdrFields& f, std::size_t lat, std::size_t lon, std::size_t fe, std::size_t fn,
                   std::size_t k) {
    pp[0] = Angle(f, lat);
    pp[1] = Angle(f, lon);
    pp[2] = f.F64(fe);
    pp[3] = f.F64(fn);
    pp[4] = f.F64(k);
  };
  switch (d.projectionKind) {
    case 5: case 21: case 6: case 19: case 22: case 8: {
      namespace C = R::ConicParameters;
      const CHdrFields f = FindFields(header, C::Id);
      five(f, C::Latitude, C::Longitude, C::FalseEasting, C::FalseNorthing, C::ScaleFactor);
      // Kind 8 shares this record but takes no parallel from it, and a second parallel is read for
      // kinds 6, 19 and 22 only.
      if (d.projectionKind != 8) pp[5] = Angle(f, C::Parallel1);
      if (d.projectionKind == 6 || d.projectionKind == 19 || d.projectionKind == 22) pp[6] = Angle(f, C::Parallel2);
      break;
    }
    case 7: case 11: case 17: {
      namespace O = R::OriginParameters18;
      five(FindFields(header, O::Id), O::Latitude, O::Longitude, O::FalseEasting, O::FalseNorthing, O::ScaleFactor);
      break;
    }
    case 9: case 13: {
      namespace O = R::ObliqueParameters;
      const CHdrFields f = FindFields(header, O::Id);
      five(f, O::Latitude, O::Longitude, O::FalseEasting, O::FalseNorthing, O::ScaleFactor);
      pp[5] = f.F64(O::Azimuth) * kDeg;
      pp[6] = f.F64(O::SkewAngle) * kDeg;
      break;
    }
    case 10: case 14: case 18: {
      namespace S = R::StereoParameters;
      const CHdrFields f = FindFields(header, S::Id);
      five(f, S::Latitude, S::Longitude, S::FalseEasting, S::FalseNorthing, S::ScaleFactor);
      pp[5] = Angle(f, S::Parallel);
      break;
    }
    case 12: {
      namespace T = R::TangentParameters;
      const CHdrFields f = FindFields(header, T::Id);
      five(f, T::Latitude, T::Longitude, T::FalseEasting, T::FalseNorthing, T::ScaleFactor);
      // This value is a height and stays unconverted, while the orientation after it is an angle
      // and goes into radians.
      pp[5] = f.F64(T::OriginHeight);
      pp[6] = f.F64(T::Orientation) * kDeg;
      break;
    }
    case 15: case 16: {
      namespace S = R::RectangularParameters;
      const CHdrFields f = FindFields(header, S::Id);
      five(f, S::Latitude, S::Longitude, S::FalseEasting, S::FalseNorthing, S::ScaleFactor);
      pp[5] = Angle(f, S::Parallel);
      pp[6] = f.F64(S::Radius);
      break;
    }
    default: {
      namespace O = R::OriginParameters17;
      // Kind 0 also lands here; its values do no harm, because step 12 rejects that kind.
      five(FindFields(header, O::Id), O::Latitude, O::Longitude, O::FalseEasting, O::FalseNorthing, O::ScaleFactor);
      break;
    }
  }
  // 11. The local grid. The chart vertical references are read here already: with one, the
  // local grid leaves heights alone.
  const CHdrFields v228 = FindFields(header, R::VerticalModels::Id);
  // A half counts only if the record holds it completely; otherwise the null pointer makes
  // CopyRecord zero it, and no model is named.
  CopyRecord(d.verticalReferences[0], sGeodeticDefinition::kVerticalHalfLength,
             v228.Has(R::VerticalModels::Half1, R::VerticalModels::HalfLength)
                 ? v228.Data() + R::VerticalModels::Half1
                 : nullptr);
  CopyRecord(d.verticalReferences[1], sGeodeticDefinition::kVerticalHalfLength,
             v228.Has(R::VerticalModels::Half2, R::VerticalModels::HalfLength)
                 ? v228.Data() + R::VerticalModels::Half2
                 : nullptr);
  {
    namespace L = R::LocalGrid;
    const CHdrFields f = FindFields(header, L::Id);
    d.localGridKind = f.I32(L::Kind);
    if (d.localGridKind == kLocalGridPointAndAzimuth || d.localGridKind == kLocalGridTwoCommonPoints) {
      // The twelve values are two sets of six, which the loop below handles alike.
      for (int i = 0; i < 12; ++i) d.localGrid[i] = f.F64(L::Set1 + 8 * static_cast<std::size_t>(i));
      for (double* set : {d.localGrid, d.localGrid + 6}) {
        if (d.localGridKind == kLocalGridPointAndAzimuth) {
          // The order matters, because the second scale falls back on the first: 0 and 0 become 1
          // and 1, while 0.9996 and 0 become 0.9996 twice.
          if (set[4] == 0.0) set[4] = 1.0;
          if (set[5] == 0.0) set[5] = set[4];
          set[3] *= kDeg;
        }
        if (NamesVerticalReference(d.verticalReferences[0])) {
          set[2] = 0.0;
          // Value 5 is a height for two common points, but a scale for point and azimuth, where
          // zeroing it would spoil the grid.
          if (d.localGridKind == kLocalGridTwoCommonPoints) set[5] = 0.0;
        }
      }
    }
  }
  // 12. The projection on the survey ellipsoid.
  std::unique_ptr<CProjection> projection =
      d.projectionKind == 0 ? nullptr : MakeProjection(m_surveyEllipsoid.get());
  // A projection kind of 0 and parameters the factory refuses end the same way.
  if (!projection) {
    Fail(kInvalidProjection, messageLevel);
    return false;
  }
  // The survey pair is kept as members only if both were accepted as process-wide defaults.
  // Otherwise the ellipsoid is dropped, and conversions do not miss it, since CreateObjects makes
  // its own from the definition.
  if (tookEllipsoid) {
    if (SetCurrentProjection(projection.get())) {
      m_surveyProjection = std::move(projection);
    } else {
      ClearCurrentEllipsoid();
      ClearCurrentProjection();
      m_surveyEllipsoid.reset();
    }
  } else {
    m_surveyEllipsoid.reset();
  }
  // 13. Vertical references need the WGS 84 datum as the survey datum or linked to it; with
  // messages on, the user also learns what the model catalogue lacks for the chart datum's models.
  if (NamesModel(d.verticalReferences[0]) && messageLevel > 0) {
    namespace V = R::VerticalModels;
    const CHdrFields half(d.verticalReferences[0], V::HalfLength);
    Vyk::Geoid::VerifyGeoidModels(half.I32(V::GeoidModel), half.I32(V::LevelModel), HalfText(half, V::GeoidFile),
                                  HalfText(half, V::LevelFile), true);
  }
  // Without a path to WGS 84 the chart datum's model ends the build, whereas the same lack for the
  // second half just brings a warning at message level 2 or higher.
  if (NamesModel(d.verticalReferences[0]) && !wgs84Linked) {
    Fail(kChartDatumNeedsWgs84, messageLevel);
    return false;
  }
  if (messageLevel >= 2 && NamesModel(d.verticalReferences[1]) && !wgs84Linked)
    Vyk::Ui::Message(kMeanWaterLevelNeedsWgs84, "Melvo", Vyk::Ui::MessageKind::Warning);
  // 14. Success.
  std::memcpy(&m_stored, &m_definition, sizeof m_stored);
  // The selection comes after the definition is complete, because it needs the number of datums
  // and the WGS 84 slot.
  SelectDatums(primary, secondary);
  if (!CreateObjects(true)) {
    Fail(kInvalidProjection, messageLevel);
    return false;
  }
  return true;
}

std::unique_ptr<CProjection> CDatumTrafo::MakeProjection(const sEllipsoid* ellipsoid) const {
  // The parameters come from the definition and only the ellipsoid differs, so both datums get the
  // same projection on their own figure. The result may be null, which callers must check.
  const sGeodeticDefinition& d = m_definition;
  sProjectionParameters p;
  p.latitudeOfOrigin = d.projection[0];
  p.longitudeOfOrigin = d.projection[1];
  p.falseEasting = d.projection[2];
  p.falseNorthing = d.projection[3];
  p.scaleFactor = d.projection[4];
  p.extra1 = d.projection[5];
  p.extra2 = d.projection[6];
  return CreateProjection(d.projectionKind, d.localGridKind, p, d.localGrid, ellipsoid);
}

void CDatumTrafo::SelectDatums(int primary, int secondary) {
  const int count = m_definition.CountDatums();
  const int wgs84 = m_definition.wgs84Index;
  auto valid = [count](int index) { return index >= 0 && index < count; };
  // A valid slot is taken as it is. Otherwise the primary becomes the survey datum, unless WGS 84
  // was asked for and has a slot of its own.
  if (!valid(primary)) primary = (primary == kWgs84 && wgs84 >= 1) ? wgs84 : 0;
  if (!valid(secondary)) {
    if (secondary == kWgs84) secondary = wgs84 >= 1 ? wgs84 : 0;
    else secondary = wgs84 >= 1 ? wgs84 : (count >= 2 ? 1 : 0);
  }
  m_primary = primary;
  m_secondary = secondary;
}

std::unique_ptr<sEllipsoid> CDatumTrafo::MakeEllipsoid(int slot) {
  auto e = std::make_unique<sEllipsoid>(MakeEllipsoidFromHeader(m_definition.datums[slot]));
  const std::string datumName = m_definition.DatumName(slot);
  const bool itrf = StartsWith(datumName, "ITRF");
  // Making an ellipsoid also notes its role for ResolveDatum. An ITRF datum on GRS 80 counts as
  // WGS 84, so it does not take the GRS 80 role. If both datums qualify for a role, the one made
  // last holds it.
  if ((itrf && e->IsGRS80() > 0) || e->IsWGS84() == 2) m_wgs84 = slot;
  else if (e->IsGRS80() == 2 && !itrf) m_grs80 = slot;
  // A datum on a grid-shifted ellipsoid (type 3) or with another prime meridian (8900): what the
  // shift catalogue attaches to the ellipsoid.
  const int32_t shiftType = m_definition.ShiftType(slot);
  if (shiftType == 3)
    AttachShiftGrid(m_definition.ShiftNumber(slot), e->a * (e->unit_factor != 0 ? e->unit_factor : 1.0),
                    e->flattening != 0 ? 1.0 / e->flattening : 0.0, nullptr, e.get());
  else if (shiftType == 8900)
    AttachPrimeMeridian(m_definition.ShiftNumber(slot), e.get());
  return e;
}

bool CDatumTrafo::CreateObjects(bool /*prepareParameters*/) {
  // The old objects go in the order of dependence, as in ReleaseObjects, but the survey pair
  // stays.
  m_shift.reset();
  m_secondaryLocalGrid = m_primaryLocalGrid = nullptr;
  m_secondaryProjection.reset();
  m_primaryProjection.reset();
  m_secondaryEllipsoid.reset();
  m_primaryEllipsoid.reset();
  // An unusable choice falls back on the survey datum, and if that has no usable record either,
  // there is nothing to build on.
  if (!m_definition.IsUsableDatum(m_primary)) m_primary = 0;
  if (!m_definition.IsUsableDatum(m_primary)) return false;
  m_primaryEllipsoid = MakeEllipsoid(m_primary);
  m_primaryProjection = MakeProjection(m_primaryEllipsoid.get());
  if (m_primaryProjection && m_primaryProjection->IsLocalGrid())
    m_primaryLocalGrid = static_cast<CLocalGrid*>(m_primaryProjection.get());
  // An unusable secondary collapses onto the primary. Two equal slots mean a single datum
  // throughout, so the secondary objects stay null.
  if (!m_definition.IsUsableDatum(m_secondary)) m_secondary = m_primary;
  if (m_secondary != m_primary) {
    m_secondaryEllipsoid = MakeEllipsoid(m_secondary);
    m_secondaryProjection = MakeProjection(m_secondaryEllipsoid.get());
    if (m_secondaryProjection && m_secondaryProjection->IsLocalGrid())
      m_secondaryLocalGrid = static_cast<CLocalGrid*>(m_secondaryProjection.get());
    // The transformation of the datum that is not the survey datum into it: the block that links
    // that datum with datum 1 (normally block slot - 1).
    const int other = m_secondary != 0 ? m_secondary : m_primary;
    // This is just a first guess. For slot 2 the loop looks for a link from datum 3 to datum 1,
    // normally in block 1, and the last match wins.
    int block = other - 1;
    for (int b = 0; b < sGeodeticDefinition::kBlocks; ++b) {
      const CHdrFields f(m_definition.transformations[b], sGeodeticDefinition::kLinkRecordLength);
      if (f.I32(R::DatumShift::DatumA) == other + 1 && f.I32(R::DatumShift::DatumB) == 1) block = b;
    }
    // A link runs between some datum and the survey datum, so one of the two must be slot 0. For
    // two other datums m_shift stays null, and Convert refuses to cross between them.
    if (block >= 0 && block < sGeodeticDefinition::kBlocks && (m_secondary == 0 || m_primary == 0)) {
      const CHdrFields f(m_definition.transformations[block], sGeodeticDefinition::kLinkRecordLength);
      if (f.I32(R::DatumShift::DatumA) == other + 1 && f.I32(R::DatumShift::DatumB) == 1) {
        // The source is the datum that is not the survey datum, whichever of the two is primary.
        // The shift thus runs forward into the survey datum, as its parameters are stored, and
        // backward out of it.
        sEllipsoid* source = m_secondary != 0 ? m_secondaryEllipsoid.get() : m_primaryEllipsoid.get();
        sEllipsoid* target = m_secondary != 0 ? m_primaryEllipsoid.get() : m_secondaryEllipsoid.get();
        const sTransformationBlock parameters = DecodeTransformationBlock(m_definition.transformations[block]);
        sDatumShiftSetup setup;
        setup.source = source;
        setup.target = target;
        const CHdrFields centre(m_definition.rotationCentres[block], sGeodeticDefinition::kPairRecordLength);
        // A first datum number of zero marks an empty slot, so a missing centre record is not
        // mistaken for a centre at the origin.
        if (centre.I32(R::DatumLink::DatumA) != 0 && centre.I32(R::DatumLink::Kind) == 1) {
          setup.centreMode = 1;
          for (int i = 0; i < 3; ++i) setup.centre[i] = centre.F64(R::DatumLink::Doubles + 8 * i);
        }
        m_shift = CreateDatumShift(parameters, parameters.shiftType, setup);
        if (m_shift) ++m_shiftsMade;
      }
    }
  }
  BindPositions();
  return true;
}

void CDatumTrafo::BindPositions() {
  const bool two = m_secondary != m_primary && m_secondaryEllipsoid;
  // With a single datum both sides point to the primary objects, so Convert can use either index.
  const sEllipsoid* ellipsoids[2] = {two ? m_secondaryEllipsoid.get() : m_primaryEllipsoid.get(),
                                     m_primaryEllipsoid.get()};
  const CProjection* projections[2] = {two ? m_secondaryProjection.get() : m_primaryProjection.get(),
                                       m_primaryProjection.get()};
  for (int side = 0; side < 2; ++side) {
    m_cartesian[side] = CCartesianPosition(ellipsoids[side]);
    m_geographic[side] = CGeographicPosition(ellipsoids[side]);
    m_grid[side] = CGridPosition(projections[side]);
    // The ellipsoid is set separately from the projection, whose pointer may be null.
    m_grid[side].SetEllipsoid(ellipsoids[side]);
  }
}

// Note the order of the arguments: secondary comes before primary, the reverse of Build. A null
// definition keeps the present one and just selects other datums.
bool CDatumTrafo::SetDefinition(const sGeodeticDefinition* definition, int secondary, int primary) {
  const bool unchanged = secondary == m_secondary && primary == m_primary;
  if (definition) {
    std::memcpy(&m_definition, definition, sizeof m_definition);
    std::memcpy(&m_stored, definition, sizeof m_stored);
  }
  // MakeEllipsoid sets these roles but does not clear them, so a slot from the former selection
  // would otherwise remain.
  m_wgs84 = m_grs80 = -1;
  SelectDatums(primary, secondary);
  return CreateObjects(unchanged);
}

int CDatumTrafo::ResolveDatum(int selector) const {
  // The answer is one of the two slots in use, whatever was asked for. With slots 0 and 1 in use
  // and 0 as primary, selector 5 gives 0.
  const auto inUse = [this](int index) { return index >= 0 && (index == m_primary || index == m_secondary); };
  if (selector >= 0) {
    if (selector == m_primary) return m_primary;
    if (selector == m_secondary) return m_secondary;
    return m_primary;
  }
  const int definitionWgs84 = m_definition.wgs84Index;
  switch (selector) {
    case kGnssWgs84:
      return definitionWgs84 >= 0 && (m_definition.flags & sGeodeticDefinition::kGnssFlag) && inUse(definitionWgs84)
                 ? definitionWgs84
                 : m_primary;
    case kWgs84:
      // The slot recognised by its ellipsoid comes before the one named in the header, so an ITRF
      // datum in use can stand for WGS 84.
      if (inUse(m_wgs84)) return m_wgs84;
      if (inUse(definitionWgs84)) return definitionWgs84;
      return m_primary;
    case kGrs80:
      return inUse(m_grs80) ? m_grs80 : m_primary;
    default:
      return m_primary;
  }
}

int CDatumTrafo::GetDatumsInUse() const {
  if (!m_primaryEllipsoid) return 0;
  return m_primary == m_secondary ? 1 : 2;
}

bool CDatumTrafo::IsEllipsoidGridReady(int datum, int level) const {
  const int index = ResolveDatum(datum);
  // ResolveDatum gives a slot in use, so anything but the primary is the secondary; before a
  // successful build both pointers are null and the answer is false.
  const sEllipsoid* e = index == m_primary ? m_primaryEllipsoid.get() : m_secondaryEllipsoid.get();
  return e && e->shift_grid && e->shift_grid->State() >= level;
}

double CDatumTrafo::Convert(double* point, int fromType, int toType, int fromDatum, int toDatum, bool radians,
                            bool* ok) {
  // The return value is the change in the third coordinate and is 0 after a failure as well, so ok
  // is what tells the two apart. The point is written on success only.
  if (ok) *ok = false;
  if (!point || !m_primaryEllipsoid) return 0.0;
  const auto known = [](int type) { return type == kGeographic || type == kGrid || type == kCartesian || type == kGlobalGrid; };
  if (!known(fromType) || !known(toType)) return 0.0;

  const int source = ResolveDatum(fromDatum), target = ResolveDatum(toDatum);
  const bool twoDatums = m_secondary != m_primary && m_secondaryEllipsoid;
  // Sides follow BindPositions: 0 for the secondary datum, 1 for the primary. With a single datum
  // both ends get side 1 and no shift is needed.
  const int sourceSide = (twoDatums && source == m_secondary) ? 0 : 1;
  const int targetSide = (twoDatums && target == m_secondary) ? 0 : 1;
  const bool shift = sourceSide != targetSide;
  if (shift && !m_shift) return 0.0;  // no transformation between the two datums: nothing to pass off as one

  // The projection a grid type works in: type 9 the local grid's inner projection.
  const auto projectionOf = [this](int side, int type) -> const CProjection* {
    const CProjection* p = m_grid[side].Projection();
    // The cast is valid because IsLocalGrid was checked. A projection without a local grid serves
    // both grid types itself.
    if (type == kGlobalGrid && p && p->IsLocalGrid()) return static_cast<const CLocalGrid*>(p)->GetProjection();
    return p;
  };
  // The height before conversion is needed at the end, after the working values have changed.
  const double original[3] = {point[0], point[1], point[2]};
  double in[3] = {point[0], point[1], point[2]};
  if (fromType == kGeographic && !radians) {
    // Geographic points hold latitude, longitude and height, and the work below is in radians:
    // 52.5 degrees becomes about 0.9163.
    in[0] *= kDeg;
    in[1] *= kDeg;
  }
  double out[3] = {in[0], in[1], in[2]};

  // These are copies, so the bound positions keep their state. The two flags tell which copy holds
  // the current point, and the other is computed when needed.
  CGeographicPosition geographic = m_geographic[sourceSide];
  CCartesianPosition cartesian = m_cartesian[sourceSide];
  bool haveGeographic = false, haveCartesian = false;
  bool good = true;

  if (fromType == kCartesian && std::fabs(in[0]) < 0.1 && std::fabs(in[1]) < 0.1 && std::fabs(in[2]) < 0.1) {
    // The centre of the earth has no geodetic position: the point on the equator at 0 stands in.
    in[0] = m_cartesian[sourceSide].Ellipsoid()->a;
    in[1] = in[2] = 0.0;
    out[0] = in[0];
    out[1] = out[2] = 0.0;
  }
  if (!shift && fromType == toType) {
    // Nothing to convert: the point stays exactly as it is (the earth's centre excepted).
    if (fromType == kCartesian) {
      point[0] = out[0];
      point[1] = out[1];
      point[2] = out[2];
    }
    if (ok) *ok = true;
    return point[2] - original[2];
  } else if (!shift && (fromType == kGrid || fromType == kGlobalGrid) && (toType == kGrid || toType == kGlobalGrid)) {
    // Between the local grid and its projection's grid, without leaving the plane.
    const CProjection* p = m_grid[sourceSide].Projection();
    if (!p) return 0.0;
    // Points carry easting first, but the grid position takes northing first, hence the swapped
    // indices.
    const CGridPosition g(in[1], in[0], in[2], p);
    const CGridPosition r = fromType == kGrid ? p->ToGlobal(g) : p->ToLocal(g);
    out[0] = r.Easting();
    out[1] = r.Northing();
    out[2] = r.Height();
  } else {
    // Into the source datum's geographic or cartesian position.
    if (fromType == kGeographic) {
      geographic.Set(in[0], in[1], in[2]);
      haveGeographic = true;
    } else if (fromType == kCartesian) {
      cartesian.Set(in[0], in[1], in[2]);
      haveCartesian = true;
    } else {
      const CProjection* p = projectionOf(sourceSide, fromType);
      if (!p) return 0.0;
      CGridPosition g(in[1], in[0], in[2], p);
      good = geographic.Assign(g);
      haveGeographic = true;
    }
    // Across the datum shift.
    if (good && shift) {
      // The shift's kind decides which coordinates it works on; the point is brought into that
      // form on the source ellipsoid first.
      const bool geographicShift = m_shift->Kind() == CDatumShift::KindGeographic ||
                                   m_shift->Kind() == CDatumShift::KindNationalGrid;
      if (geographicShift) {
        if (!haveGeographic) good = geographic.Assign(cartesian);
        // The ellipsoid pointer goes along because the shift finds its direction by comparing it
        // with its own two.
        sGeographicPoint from{geographic.Latitude(), geographic.Longitude(), geographic.Height(), geographic.Ellipsoid()};
        sGeographicPoint to;
        good = good && m_shift->ShiftGeographic(from, to);
        // Both copies are replaced by those of the target side, so that later steps compute on the
        // target ellipsoid.
        geographic = m_geographic[targetSide];
        cartesian = m_cartesian[targetSide];
        if (good) geographic.Set(to.lat, to.lon, to.h);
        haveGeographic = true;
        // Any cartesian values from before the shift belong to the source datum, so the flag makes
        // the next step derive them again.
        haveCartesian = false;
      } else {
        if (!haveCartesian) good = cartesian.Assign(geographic);
        sCartesianPoint from{cartesian.X(), cartesian.Y(), cartesian.Z(), cartesian.Ellipsoid()};
        sCartesianPoint to;
        good = good && m_shift->ShiftCartesian(from, to);
        geographic = m_geographic[targetSide];
        cartesian = m_cartesian[targetSide];
        if (good) cartesian.Set(to.x, to.y, to.z);
        haveCartesian = true;
        // Likewise, a latitude and longitude found before the shift must not be reused after it.
        haveGeographic = false;
      }
    }
    // On to the requested type in the target datum.
    if (good) {
      if (toType == kCartesian) {
        if (!haveCartesian) good = cartesian.Assign(geographic);
        out[0] = cartesian.X();
        out[1] = cartesian.Y();
        out[2] = cartesian.Z();
      } else {
        if (!haveGeographic) good = geographic.Assign(cartesian);
        if (toType == kGeographic) {
          out[0] = geographic.Latitude();
          out[1] = geographic.Longitude();
          out[2] = geographic.Height();
        } else {
          const CProjection* p = projectionOf(targetSide, toType);
          CGridPosition g(p);
          // A missing projection counts as a failure here, and the caller's point stays as it was.
          good = good && p && g.Assign(geographic);
          out[0] = g.Easting();
          out[1] = g.Northing();
          out[2] = g.Height();
        }
      }
    }
  }
  // A result that is infinite or not a number is rejected before the caller's point is touched.
  if (!good || !AllFinite(out)) return 0.0;
  if (toType == kGeographic && !radians) {
    out[0] /= kDeg;
    out[1] /= kDeg;
  }
  point[0] = out[0];
  point[1] = out[1];
  point[2] = out[2];
  if (ok) *ok = true;
  return out[2] - original[2];
}
