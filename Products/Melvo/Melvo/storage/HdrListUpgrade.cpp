// Bringing the records of a freshly read header to their current forms.
//
// Records of older forms are replaced by their current forms in a fixed order (the upgrade table
// below); some older set-ups are relinked; datum pairs are completed. New records get the record
// value -1 and zeros in every field not named.
//
// Where the field mapping of an upgrade is not known field by field, the older record's bytes are
// carried into the start of the new record and the rest is zero: every such current form is at
// least as long as its older forms, and taking them as grown by fields appended at their end keeps
// texts and numbers at their offsets. The geodetic set-up decides what it reads of them.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "FormatString.h"
#include "HdrList.h"
#include "HdrRecordFields.h"

namespace Vyk {

namespace {

namespace R = HdrRecord;

// Fills the new record's data from an older record.
using MapFn = void (*)(const CHdrFields& from, CHdrFields& to);

void CarryPrefix(const CHdrFields& from, CHdrFields& to) {
  const int32_t n = std::min(from.Length(), to.Length());
  if (n > 0) std::memcpy(to.Data(), from.Data(), static_cast<std::size_t>(n));
}

// 14 -> 206: the older datum transformation kept its flag bits in one word.
void MapTransformation(const CHdrFields& from, CHdrFields& to) {
  namespace O = R::OldTransformation;
  namespace S = R::DatumShift;
  const int32_t flags = from.I32(O::Flags);
  to.Put<int32_t>(S::DatumA, from.I32(O::DatumA));
  to.Put<int32_t>(S::DatumB, from.I32(O::DatumB));
  to.Put<int32_t>(S::Flags, flags & 1);
  to.Put<int32_t>(S::RotationUnit, 0);  // arc-seconds
  to.Put<int32_t>(S::FlagBits1, (flags >> 1) & 0x7F);
  to.Put<int32_t>(S::FlagBits8, (flags >> 8) & 0xFF);
  to.Put<int32_t>(S::Method, 0);
  for (std::size_t i = 0; i < 3; ++i) {
    to.Put<double>(S::Translations + 8 * i, from.F64(O::Translations + 8 * i));
    to.Put<double>(S::Rotations + 8 * i, from.F64(O::Rotations + 8 * i));
  }
  to.Put<double>(S::Scale, from.F64(O::Scale));
}

// 29 -> 197: number at 0, a 4-byte value at 4, text at 8.
void MapSystem29(const CHdrFields& from, CHdrFields& to) {
  namespace S = R::System;
  to.Put<int32_t>(S::Number, from.I32(0));
  to.Put<int32_t>(S::Kind, 0);
  to.Put<int32_t>(S::Value12, from.I32(4));
  to.PutText(S::Text, S::TextChars, from.RawText(8, static_cast<std::size_t>(from.Length())));
}

// 182 -> 197: values at 0 and 4, a 4-byte value at 12, text at 16.
void MapSystem182(const CHdrFields& from, CHdrFields& to) {
  namespace S = R::System;
  to.Put<int32_t>(S::Number, from.I32(0));
  to.Put<int32_t>(S::Kind, from.I32(4));
  to.Put<int32_t>(S::Value12, from.I32(12));
  to.PutText(S::Text, S::TextChars, from.RawText(16, static_cast<std::size_t>(from.Length())));
}

struct sOldForm {
  int32_t id;
  MapFn map;
};

struct sUpgrade {
  std::vector<sOldForm> from;
  int32_t id;  // the current form, with its length from the length table
};

// The upgrades in the order they run. The system upgrade (207 with 208 and 210) runs between the
// rows for 157 and 177.
const std::vector<sUpgrade>& UpgradesBeforeSystems() {
  static const std::vector<sUpgrade> table = {
      {{{1, CarryPrefix}}, 176},
      {{{25, CarryPrefix}}, 166},
      {{{26, CarryPrefix}}, 167},
      {{{27, CarryPrefix}}, 168},
      {{{28, CarryPrefix}}, 169},
      {{{14, MapTransformation}}, 206},
      {{{160, CarryPrefix}, {179, CarryPrefix}, {184, CarryPrefix}, {198, CarryPrefix}, {203, CarryPrefix}}, 228},
      {{{29, MapSystem29}, {182, MapSystem182}}, 197},
      {{{162, CarryPrefix}}, 213},
      {{{163, CarryPrefix}}, 214},
      {{{63, CarryPrefix}, {142, CarryPrefix}, {180, CarryPrefix}}, 204},
      {{{24, CarryPrefix}, {64, CarryPrefix}}, 201},
      {{{34, CarryPrefix}, {183, CarryPrefix}, {190, CarryPrefix}}, 219},
      {{{35, CarryPrefix}}, 193},
      {{{36, CarryPrefix}}, 194},
      {{{37, CarryPrefix}}, 202},
      {{{38, CarryPrefix}}, 195},
      {{{40, CarryPrefix}, {41, CarryPrefix}, {154, CarryPrefix}, {196, CarryPrefix}, {218, CarryPrefix}}, 226},
      {{{164, CarryPrefix}, {181, CarryPrefix}, {199, CarryPrefix}}, 205},
      {{{73, CarryPrefix}}, 205},
      {{{76, CarryPrefix}}, 200},
      {{{144, CarryPrefix}, {191, CarryPrefix}}, 220},
      {{{170, CarryPrefix}, {192, CarryPrefix}}, 221},
      {{{157, CarryPrefix}}, 238},
  };
  return table;
}

const std::vector<sUpgrade>& UpgradesAfterSystems() {
  static const std::vector<sUpgrade> table = {
      {{{177, CarryPrefix}}, 254},
  };
  return table;
}

// A header angle in decimal degrees: degrees + minutes / 60 + seconds / 3600, negative for the
// southern hemisphere.
double HeaderAngle(const CHdrFields& f, std::size_t at) {
  namespace O = R::OldProjection;
  const double value = f.I32(at + O::AngleDegrees) + f.I32(at + O::AngleMinutes) / 60.0 +
                       static_cast<double>(f.Get<float>(at + O::AngleSeconds)) / 3600.0;
  const char hemisphere = static_cast<char>(f.Get<uint8_t>(at + O::AngleHemisphere));
  return hemisphere == 's' || hemisphere == 'S' ? -value : value;
}

}  // namespace

void CHdrList::BringToCurrentForms(bool hasObservationEvents) {
  ApplyUnits();
  if (!hasObservationEvents)
    for (sHdrEntry& e : m_entries) e.value = -1;
  UpgradeRecordKinds();
  if (!hasObservationEvents) RelinkNodeSystems();
  UpgradeFloatSetting();
  UpgradeProjectionParameters();
  UpgradeVerticalModelCodes();
  CompleteDatumPairs();
  MoveSurveySystemLast();
  RefreshListValues();
}

void CHdrList::UpgradeRecordKinds() {
  auto run = [this](const std::vector<sUpgrade>& table) {
    for (const sUpgrade& u : table) {
      auto oldForm = [&u](int32_t id) {
        auto it = std::find_if(u.from.begin(), u.from.end(), [id](const sOldForm& o) { return o.id == id; });
        return it == u.from.end() ? nullptr : &*it;
      };
      const std::size_t count = m_entries.size();
      for (std::size_t i = 0; i < count; ++i) {
        const sOldForm* o = oldForm(m_entries[i].id);
        if (!o) continue;
        sHdrEntry& added = Append(u.id, HdrRecordLength(u.id), nullptr, -1);
        CHdrFields to(added.data.get(), added.length);
        const sHdrEntry& old = m_entries[i];  // Append may have moved the entries
        o->map(CHdrFields(old.data.get(), old.length), to);
      }
      std::erase_if(m_entries, [&oldForm](const sHdrEntry& e) { return oldForm(e.id) != nullptr; });
    }
  };
  run(UpgradesBeforeSystems());
  UpgradeSystems();
  run(UpgradesAfterSystems());
}

void CHdrList::UpgradeSystems() {
  namespace S7 = R::Rec207;
  for (std::size_t k = 0; k < m_entries.size(); ++k) {
    if (m_entries[k].id != S7::Id) continue;
    CHdrFields sys(m_entries[k].data.get(), m_entries[k].length);
    if (sys.I32(S7::State) != 0) continue;
    sys.Put<int32_t>(S7::State, 1);
    const int32_t owner = sys.I32(S7::Number);

    // A system through its record 201 and that record's 197 (whose kind becomes 12).
    auto systemOf = [this](int32_t link, bool& has201) -> uint8_t* {
      has201 = false;
      for (sHdrEntry& e : m_entries) {
        if (e.id != R::Rec201::Id) continue;
        const CHdrFields f201(e.data.get(), e.length);
        if (!f201.Has(R::Rec201::Link, 4) || f201.I32(R::Rec201::Link) != link) continue;
        has201 = true;
        uint8_t* rec197 = FindRecord197(f201.I32(R::Rec201::Number));
        if (rec197) LE::Put<int32_t>(rec197 + R::System::Kind, 12);
        return rec197;
      }
      return nullptr;
    };
    bool first201 = false, second201 = false;
    uint8_t* first197 = systemOf(sys.I32(S7::System1), first201);
    uint8_t* second197 = systemOf(sys.I32(S7::System2), second201);
    (void)second201;
    if (!first201 || !first197) continue;

    const std::string name = FormatString("Upgraded System %d", owner);
    const int32_t firstNumber = LE::Get<int32_t>(first197 + R::System::Number);
    const int32_t secondNumber = second197 ? LE::Get<int32_t>(second197 + R::System::Number) : 0;
    // Collected first: the copies appended below must not be taken up again.
    std::vector<std::size_t> owned;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
      const sHdrEntry& e = m_entries[i];
      if ((e.id == R::Rec208::Id || e.id == R::Rec210::Id) &&
          CHdrFields(e.data.get(), e.length).Has(R::Rec208::Owner, 4) &&
          CHdrFields(e.data.get(), e.length).I32(R::Rec208::Owner) == owner)
        owned.push_back(i);
    }
    for (std::size_t i : owned) {
      CHdrFields f(m_entries[i].data.get(), m_entries[i].length);
      f.Put<int32_t>(R::Rec208::Owner, firstNumber);
      if (m_entries[i].id == R::Rec208::Id) f.PutText(R::Rec208::Name, R::Rec208::NameLength - 1, name);
    }
    if (!second197) continue;
    for (std::size_t i : owned) {
      const int32_t id = m_entries[i].id;
      const int32_t length = m_entries[i].length;
      std::vector<uint8_t> copy(m_entries[i].data.get(), m_entries[i].data.get() + length);
      sHdrEntry& added = Append(id, length, copy.data(), -1);
      CHdrFields f(added.data.get(), added.length);
      f.Put<int32_t>(R::Rec208::Owner, secondNumber);
      if (id == R::Rec208::Id) f.PutText(R::Rec208::Name, R::Rec208::NameLength - 1, name + "(2)");
    }
  }
}

void CHdrList::RelinkNodeSystems() {
  namespace N = R::Rec65;
  const std::size_t count = m_entries.size();
  for (std::size_t k = 0; k < count; ++k) {
    if (m_entries[k].id != N::Id) continue;
    CHdrFields node(m_entries[k].data.get(), m_entries[k].length);
    if (!node.Has(N::Value44, 4) || node.I32(N::Kind) != 60) continue;
    const int32_t system = node.I32(N::System);
    for (const sHdrEntry& e : m_entries) {
      if (e.id != R::Rec201::Id) continue;
      const CHdrFields f201(e.data.get(), e.length);
      if (!f201.Has(R::Rec201::Link, 4) || f201.I32(R::Rec201::Link) != system) continue;
      std::vector<uint8_t> rec78(R::Rec78::Length, 0);
      CHdrFields f78(rec78.data(), R::Rec78::Length);
      f78.Put<int32_t>(0, 0);
      f78.Put<int32_t>(R::Rec78::SystemNumber, f201.I32(R::Rec201::Number));
      f78.Put<int32_t>(R::Rec78::SystemLink, f201.I32(R::Rec201::Link));
      f78.Put<int32_t>(R::Rec78::Value12, node.I32(N::Value44));
      f78.Put<double>(R::Rec78::Double16, 0.0);
      f78.PutText(R::Rec78::Name, R::Rec78::NameChars, f201.RawText(R::Rec201::Name, R::Rec201::NameEnd));
      Append(R::Rec78::Id, R::Rec78::Length, rec78.data(), -1);
      break;
    }
    // Appending may have moved the entries: take the node's fields afresh.
    CHdrFields again(m_entries[k].data.get(), m_entries[k].length);
    again.Put<int32_t>(N::Kind, 97);
    const int32_t link = again.I32(N::Link);
    for (sHdrEntry& e : m_entries) {
      CHdrFields f68(e.data.get(), e.length);
      if (e.id == R::Rec68::Id && f68.Has(R::Rec68::Link, 4) && f68.I32(R::Rec68::Link) == link) {
        f68.Put<int32_t>(R::Rec68::Kind, 97);
        break;
      }
    }
  }
}

void CHdrList::UpgradeFloatSetting() {
  int32_t value = 0;
  if (!FindRecord(R::Rec125::Id, 1, value) || value != -1) return;
  const float zero = 0.0f;
  uint8_t bytes[4];
  LE::Put<float>(bytes, zero);
  Append(R::Rec215::Id, R::Rec215::Length, bytes, -1);
  std::erase_if(m_entries, [](const sHdrEntry& e) { return e.id == R::Rec125::Id; });
}

void CHdrList::UpgradeProjectionParameters() {
  namespace O = R::OldProjection;
  const int old = IndexOf(O::Id, 1);
  const int projection = IndexOf(R::Projection::Id, 1);
  if (old < 0 || projection < 0) return;
  const int32_t kind = CHdrFields(m_entries[static_cast<std::size_t>(projection)].data.get(),
                                  m_entries[static_cast<std::size_t>(projection)].length)
                           .I32(R::Projection::Kind);
  if (kind != 13 && kind != 12) return;

  const sHdrEntry& e19 = m_entries[static_cast<std::size_t>(old)];
  const CHdrFields from(e19.data.get(), e19.length);
  const std::string text = from.RawText(O::Text, O::Text + O::TextLength);
  const double angle1 = HeaderAngle(from, O::Angle1);
  const double angle2 = HeaderAngle(from, O::Angle2);
  const double d[3] = {from.F64(O::Doubles), from.F64(O::Doubles + 8), from.F64(O::Doubles + 16)};

  const bool oblique = kind == 13;
  const int32_t id = oblique ? R::ObliqueProjection::Id : R::LocalProjection::Id;
  const int32_t length = oblique ? R::ObliqueProjection::Length : R::LocalProjection::Length;
  std::vector<uint8_t> bytes(static_cast<std::size_t>(length), 0);
  CHdrFields to(bytes.data(), length);
  if (oblique) {
    namespace P = R::ObliqueProjection;
    to.PutText(P::Text, P::TextEnd - P::Text - 1, text);
    to.Put<double>(P::Angle1, angle1);
    to.Put<double>(P::Angle2, angle2);
    for (std::size_t i = 0; i < 3; ++i) to.Put<double>(P::Doubles + 8 * i, d[i]);
  } else {
    namespace P = R::LocalProjection;
    to.PutText(P::Text, P::TextEnd - P::Text - 1, text);
    to.Put<double>(P::Angle1, angle1 * 1000.0);
    to.Put<double>(P::Angle2, angle2);
    for (std::size_t i = 0; i < 3; ++i) to.Put<double>(P::Doubles + 8 * i, d[i]);
  }
  RemoveAt(static_cast<std::size_t>(old));
  Append(id, length, bytes.data(), -1);
}

void CHdrList::UpgradeVerticalModelCodes() {
  namespace V = R::VerticalModels;
  const int i = IndexOf(V::Id, 1);
  if (i < 0) return;
  CHdrFields f(m_entries[static_cast<std::size_t>(i)].data.get(), m_entries[static_cast<std::size_t>(i)].length);
  for (std::size_t at : {V::GeoidCode1, V::GeoidCode2})
    if (f.Has(at, 4) && f.I32(at) == 200) f.Put<int32_t>(at, 900);
  for (std::size_t at : {V::LevelCode1, V::LevelCode2})
    if (f.Has(at, 4) && f.I32(at) == 1200) f.Put<int32_t>(at, 1900);
}

void CHdrList::CompleteDatumPairs() {
  const int32_t pairIds[] = {R::DatumLink::Id, R::DatumShift::Id, R::TimeParameters::Id};
  if (CountRecords(R::DatumShift::TransformationId) == 0) {
    std::erase_if(m_entries, [&pairIds](const sHdrEntry& e) { return std::ranges::find(pairIds, e.id) != std::end(pairIds); });
    return;
  }
  for (int32_t id : pairIds) {
    const int32_t length = HdrRecordLength(id);
    std::vector<std::pair<int32_t, int32_t>> missing;
    for (const sHdrEntry& e : m_entries) {
      if (e.id != R::DatumShift::TransformationId) continue;
      const CHdrFields f(e.data.get(), e.length);
      const int32_t a = f.I32(0), b = f.I32(4);
      if (!FindPair(id, a, b) && std::ranges::find(missing, std::pair{a, b}) == missing.end() &&
          std::ranges::find(missing, std::pair{b, a}) == missing.end())
        missing.emplace_back(a, b);
    }
    for (const auto& [a, b] : missing) {
      std::vector<uint8_t> bytes(static_cast<std::size_t>(length), 0);
      LE::Put<int32_t>(bytes.data() + 0, a);
      LE::Put<int32_t>(bytes.data() + 4, b);
      Append(id, length, bytes.data(), -1);
    }
  }
}

void CHdrList::MoveSurveySystemLast() {
  namespace N = R::Rec129;
  // The record moves whole (data, value, second value, position and type): the records 129 keep
  // their places in the list and each takes the entry of the next one, the moved entry the last.
  std::vector<std::size_t> slots;
  for (std::size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].id == N::Id) slots.push_back(i);
  auto first = std::ranges::find_if(slots, [this](std::size_t i) {
    const CHdrFields f(m_entries[i].data.get(), m_entries[i].length);
    return f.Has(N::Second, 4) && f.I32(N::Second) == 33;
  });
  if (first == slots.end()) return;
  CHdrFields(m_entries[*first].data.get(), m_entries[*first].length).Put<int32_t>(N::Second, 1);
  for (auto it = first; it + 1 != slots.end(); ++it) std::swap(m_entries[*it], m_entries[*(it + 1)]);
}

}  // namespace Vyk
