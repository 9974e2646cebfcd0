/*
 * Reads a text catalogue of ellipsoids into records owned by the list and finds them by name, by
 * axis and flattening, or by number. The searches run in file order, so the first of several
 * matching records wins. Load drops the old records first, so a pointer from a search lasts only
 * until the next Load.
 */
#include "SpheroidList.h"

#include <cmath>

#include "CatalogueText.h"
#include "ShiftList.h"

namespace C = Vyk::Geo::Catalogue;

bool CSpheroidList::Load(const std::string& path) {
  m_entries.clear();
  m_version = 0;
  std::vector<std::string> lines;
  if (!C::ReadLines(path, lines)) return false;
  int ordinal = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (i == 0) {
      m_version = C::ParseVersionLine(line);
      continue;
    }
    if (line.empty() || line.starts_with('#')) continue;
    ++ordinal;
    const std::vector<std::string_view> fields = C::SplitFields(line, '*');
    auto info = std::make_unique<CSpheroidInfo>();
    std::size_t k = 0;
    if (m_version > 0) {
      if (k < fields.size()) info->number = C::ParseInt(fields[k++]);
    } else {
      info->number = ordinal;
    }
    // k stands at 1 after a number has been read and at 0 in version 0, so the same lines serve
    // both layouts.
    if (k < fields.size()) info->name = std::string(C::Trim(fields[k++]));
    if (k < fields.size()) info->a = C::ParseDouble(fields[k++]);
    if (k < fields.size()) info->inverseFlattening = C::ParseDouble(fields[k++]);
    // The test avoids a division by zero for a sphere; a = 6000000 with inverse flattening 300
    // gives b = 5980000.
    info->b = info->inverseFlattening != 0.0 ? info->a * (1.0 - 1.0 / info->inverseFlattening) : info->a;
    m_entries.push_back(std::move(info));
  }
  return true;
}

bool CSpheroidList::LoadDefault() { return Load(SpheroidFilePath()); }

const CSpheroidInfo* CSpheroidList::FindByName(const std::string& name) const {
  for (const auto& e : m_entries)
    if (C::EqualsTrimmedNoCase(e->name, name)) return e.get();
  return nullptr;
}

const CSpheroidInfo* CSpheroidList::FindByAxis(double a, double inverseFlattening) const {
  for (const auto& e : m_entries) {
    // A record without an axis would have a tolerance of zero and match a = 0.
    if (e->a == 0.0) continue;
    if (std::fabs(a / e->unitFactor - e->a) > 1e-10 * std::fabs(e->a)) continue;
    if (e->inverseFlattening == 0.0 ? inverseFlattening != 0.0
                                    : std::fabs(inverseFlattening - e->inverseFlattening) >
                                          3e-9 * std::fabs(e->inverseFlattening))
      continue;
    return e.get();
  }
  return nullptr;
}

const CSpheroidInfo* CSpheroidList::FindByNumber(int32_t number) const {
  for (const auto& e : m_entries)
    if (e->number == number) return e.get();
  return nullptr;
}
