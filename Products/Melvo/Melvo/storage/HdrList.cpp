/*
 * Keeps header records as separately owned byte arrays and answers lookups by id, by occurrence or
 * by the numbers at the start of their data. AddRecord, RemoveRecord and ReplaceRecords recompute
 * the cached m_setting and m_metresPerUnit when the records behind them change. FillSubList hands
 * out pointers into the records and ReplaceRecords writes an edited set back, a pairing
 * UpdateEpochs relies on. ApplyUnits is a separate step that passes the survey unit to the units
 * library; no edit here calls it.
 */
#include "HdrList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "HdrRecordFields.h"
#include "Logging.h"
#include "Unit.h"
#include "VYKTime.h"

namespace Vyk {

namespace {

namespace R = HdrRecord;

// Metres per unit of a survey-unit record, when it is usable as a factor.
bool UsableFactor(double factor) { return std::isfinite(factor) && factor > 0.0; }

// Whether a record is long enough for the fields its id is decoded with (records made in memory
// may have any length; the finders skip short ones rather than read past them).
bool LongEnough(const sHdrEntry& e, int32_t length) { return e.length >= length; }

// The tolerance scales with the expected value, and a NaN value compares false, so it never
// matches.
bool NearRelative(double value, double expected, double relative) {
  return std::fabs(value - expected) <= relative * std::fabs(expected);
}

}  // namespace

// --- The list ---------------------------------------------------------------------------------

sHdrEntry& CHdrList::Append(int32_t id, int32_t length, const void* data, int32_t value) {
  sHdrEntry e;
  e.id = id;
  e.length = std::max<int32_t>(length, 0);
  // At least one byte is allocated even for length 0, because the lookups use a null pointer to
  // mean "not found".
  e.data = std::make_unique<uint8_t[]>(static_cast<std::size_t>(std::max<int32_t>(e.length, 1)));  // zeroed
  if (data && e.length > 0) std::memcpy(e.data.get(), data, static_cast<std::size_t>(e.length));
  e.value = value;
  m_entries.push_back(std::move(e));
  return m_entries.back();
}

void CHdrList::RemoveAt(std::size_t index) { m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(index)); }

void CHdrList::RemoveAll() {
  m_entries.clear();
  RefreshListValues();
}

// Starts from the defaults so that a removed record leaves no stale value. Where several records
// share an id the last one long enough wins, and an unusable factor there puts the metres per unit
// back to 1.0.
void CHdrList::RefreshListValues() {
  m_setting = kDefaultSetting;
  m_metresPerUnit = kDefaultMetresPerUnit;
  for (const sHdrEntry& e : m_entries) {
    CHdrFields f(e.data.get(), e.length);
    if (e.id == R::Setting::Id && f.Has(R::Setting::Value, 4)) {
      m_setting = f.Get<float>(R::Setting::Value);
    } else if (e.id == R::SurveyUnit::Id && f.Has(R::SurveyUnit::MetresPerUnit, 8)) {
      const double factor = f.F64(R::SurveyUnit::MetresPerUnit);
      m_metresPerUnit = UsableFactor(factor) ? factor : kDefaultMetresPerUnit;
    }
  }
}

// n counts down only on entries whose id matches. For ids 13, 153, 13 a call with id 13 and n = 2
// returns index 2, and n = 3 returns -1.
int CHdrList::IndexOf(int32_t id, int n) const {
  if (n < 1) return -1;
  for (std::size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].id == id && --n == 0) return static_cast<int>(i);
  return -1;
}

int CHdrList::CountRecords(int32_t id) const {
  return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(), [id](const sHdrEntry& e) { return e.id == id; }));
}

// The pointer is writable although the method is const. Changing a setting or survey-unit record
// through it does not refresh the cached list values.
uint8_t* CHdrList::FindRecord(int32_t id, int n) const {
  const int i = IndexOf(id, n);
  return i < 0 ? nullptr : m_entries[static_cast<std::size_t>(i)].data.get();
}

// value is left untouched when there is no such record.
uint8_t* CHdrList::FindRecord(int32_t id, int n, int32_t& value) const {
  const int i = IndexOf(id, n);
  if (i < 0) return nullptr;
  value = m_entries[static_cast<std::size_t>(i)].value;
  return m_entries[static_cast<std::size_t>(i)].data.get();
}

uint8_t* CHdrList::AddRecord(int32_t id, int32_t length, const void* data, int32_t value) {
  uint8_t* added = Append(id, length, data, value).data.get();
  if (id == R::Setting::Id || id == R::SurveyUnit::Id) RefreshListValues();
  return added;
}

bool CHdrList::RemoveRecord(int32_t id, int n) {
  const int i = IndexOf(id, n);
  if (i < 0) return false;
  RemoveAt(static_cast<std::size_t>(i));
  if (id == R::Setting::Id || id == R::SurveyUnit::Id) RefreshListValues();
  return true;
}

// The items alias the list's own arrays, so a write through an item changes the record at once.
void CHdrList::FillSubList(CHdrSubList& subList, int32_t id, int32_t /*length*/) const {
  subList.RemoveAll();
  for (const sHdrEntry& e : m_entries)
    if (e.id == id) subList.Add(e.data.get(), e.length);
}

bool CHdrList::ReplaceRecords(const CHdrSubList& subList, int32_t id, int32_t length) {
  // Rejected before anything changes, so a false result leaves the list as it was.
  if (length < 0) return false;
  // Read every item first: items may point into the records that change below.
  std::vector<std::vector<uint8_t>> copies;
  copies.reserve(subList.Items().size());
  for (const CHdrSubList::sItem& item : subList.Items()) {
    std::vector<uint8_t> bytes(static_cast<std::size_t>(length), 0);
    if (item.data && item.length > 0)
      std::memcpy(bytes.data(), item.data, static_cast<std::size_t>(std::min(item.length, length)));
    copies.push_back(std::move(bytes));
  }
  // Surplus records go from the back, since count is also the number of the last one. With three
  // records and one item, the third is removed, then the second.
  int count = CountRecords(id);
  while (count > static_cast<int>(copies.size())) RemoveRecord(id, count--);
  while (count < static_cast<int>(copies.size())) {
    Append(id, length, nullptr, -1);
    ++count;
  }
  // The counts are equal by now, so k stays within copies. Only length and data are replaced; an
  // existing record keeps its value, type and place in the list.
  std::size_t k = 0;
  for (sHdrEntry& e : m_entries) {
    if (e.id != id) continue;
    e.length = length;
    e.data = std::make_unique<uint8_t[]>(static_cast<std::size_t>(std::max<int32_t>(length, 1)));
    if (length > 0) std::memcpy(e.data.get(), copies[k].data(), static_cast<std::size_t>(length));
    ++k;
  }
  if (id == R::Setting::Id || id == R::SurveyUnit::Id) RefreshListValues();
  return true;
}

// --- Lookups ----------------------------------------------------------------------------------

bool CHdrList::HasSurveyDatum() const { return FindDatum(1) != nullptr; }

// Matches on the ellipsoid, not the name. The name only settles ties: a match starting with "WGS"
// and containing "84" ends the search, otherwise the last match wins. If unnamed datums 2 and 5
// both match, the result is 5.
bool CHdrList::FindWgs84Datum(int32_t& number) const {
  constexpr double kSemiMajorAxis = 6378137.0;
  constexpr double kInverseFlattening = 298.257223563;
  // Allows about 6.4 m on the axis and 0.0003 on the inverse flattening, so GRS 80 (298.257222101)
  // passes as well.
  constexpr double kRelative = 1e-6;
  number = 0;
  bool found = false;
  for (const sHdrEntry& e : m_entries) {
    if (e.id != R::Datum::Id || !LongEnough(e, R::Datum::Length)) continue;
    const CHdrFields f(e.data.get(), e.length);
    const double axis = f.F64(R::Datum::SemiMajorAxis) * f.F64(R::Datum::UnitFactor);
    if (!NearRelative(axis, kSemiMajorAxis, kRelative) ||
        !NearRelative(f.F64(R::Datum::InverseFlattening), kInverseFlattening, kRelative))
      continue;
    number = f.I32(R::Datum::Number);
    found = true;
    const std::string name = f.RawText(R::Datum::Name, R::Datum::NameEnd);
    if (name.rfind("WGS", 0) == 0 && name.find("84") != std::string::npos) break;
  }
  return found;
}

// The pair is the two int32 values at offsets 0 and 4. A search for 1 and 3 also returns a record
// holding 3 and 1, so a caller that cares about direction must read them.
uint8_t* CHdrList::FindPair(int32_t id, int32_t datumA, int32_t datumB) const {
  const int32_t length = HdrRecordLength(id);
  for (const sHdrEntry& e : m_entries) {
    if (e.id != id || !LongEnough(e, length)) continue;
    const CHdrFields f(e.data.get(), e.length);
    const int32_t a = f.I32(0), b = f.I32(4);
    if ((a == datumA && b == datumB) || (a == datumB && b == datumA)) return e.data.get();
  }
  return nullptr;
}

bool CHdrList::HasDatumTransformation(int32_t datumA, int32_t datumB) const {
  return FindPair(R::DatumShift::TransformationId, datumA, datumB) != nullptr;
}
uint8_t* CHdrList::FindDatumLink(int32_t a, int32_t b) const { return FindPair(R::DatumLink::Id, a, b); }
uint8_t* CHdrList::FindDatumShift(int32_t a, int32_t b) const { return FindPair(R::DatumShift::Id, a, b); }
uint8_t* CHdrList::FindTimeParameters(int32_t a, int32_t b) const { return FindPair(R::TimeParameters::Id, a, b); }

// The length test must come before the read of the number, as a record may be shorter than its
// layout.
uint8_t* CHdrList::FindByNumber(int32_t id, int32_t number) const {
  const int32_t length = HdrRecordLength(id);
  for (const sHdrEntry& e : m_entries)
    if (e.id == id && LongEnough(e, length) && CHdrFields(e.data.get(), e.length).I32(0) == number) return e.data.get();
  return nullptr;
}

uint8_t* CHdrList::FindDatum(int32_t number) const { return FindByNumber(R::Datum::Id, number); }
uint8_t* CHdrList::FindRecord197(int32_t number) const { return FindByNumber(R::System::Id, number); }

// --- Units and epochs -------------------------------------------------------------------------

void CHdrList::ApplyUnits() const {
  // Takes the first survey-unit record, whereas RefreshListValues lets the last one decide.
  const int i = IndexOf(R::SurveyUnit::Id, 1);
  bool applied = false;
  if (i >= 0) {
    const sHdrEntry& e = m_entries[static_cast<std::size_t>(i)];
    const CHdrFields f(e.data.get(), e.length);
    if (f.Has(R::SurveyUnit::MetresPerUnit, 8)) {
      const double factor = f.F64(R::SurveyUnit::MetresPerUnit);
      if (UsableFactor(factor)) {
        const std::string name = f.Text(R::SurveyUnit::Name, R::SurveyUnit::NameEnd);
        SetUnit(name.c_str(), factor);
        applied = true;
      } else {
        LogMessage(1, "CHdrList::ApplyUnits() : survey unit \"%s\" has %g metres per unit; using %s",
                   f.Text(R::SurveyUnit::Name, R::SurveyUnit::NameEnd).c_str(), factor, GetUnitName(1));
      }
    }
  }
  // Reached when the record is missing, too short or has an unusable factor; the library's unit 1
  // is then set, so a unit from an earlier survey does not linger.
  if (!applied) SetUnit(GetUnitName(1), GetConvToMeters(1));
  SetAngUnit(GetAngUnitName(1), GetConvToDegrees(1));
}

bool CHdrList::UpdateEpochs(bool all) { return UpdateEpochs(all, CVYKTime::GetCurrentDecimalYear()); }

bool CHdrList::UpdateEpochs(bool all, double currentYear) {
  namespace T = R::TimeParameters;
  // Written as a negation so that NaN is refused along with years before 1900.
  if (!(currentYear >= 1900.0)) return false;
  CHdrSubList records;
  FillSubList(records, T::Id, T::Length);
  bool changed = false;
  for (const CHdrSubList::sItem& item : records.Items()) {
    CHdrFields f(item.data, item.length);
    if (!f.Has(T::Epoch, 8) || f.I32(T::Kind) != T::KindEpoch) continue;
    // An epoch that is not a number counts as unset.
    if (all || !(f.F64(T::Epoch) >= 1900.0)) {
      // With currentYear 2024.5 and all false, an epoch of 0 becomes 2024.5 and one of 2010.0
      // stays. The write already lands in the list's record.
      f.Put<double>(T::Epoch, currentYear);
      changed = true;
    }
  }
  // The sub-list has one item per record in the same order, so none is added or removed; each
  // record of this id, of whatever kind, ends up with the full layout length.
  if (changed) ReplaceRecords(records, T::Id, T::Length);
  return changed;
}

}  // namespace Vyk
