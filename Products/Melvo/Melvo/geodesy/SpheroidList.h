#pragma once
// SPHEROID.DAT: the catalogue of ellipsoids that SHIFTS.DAT entries belong to, shared by the
// programs of the family.
//
// Plain text, fields separated by "*":
//   - the first line is the version line "V<n>" (version 0 otherwise) and is consumed either way;
//   - later empty lines and lines starting with "#" are skipped; every other line is a record:
//       version above 0: ellipsoid number, name, semi-major axis, inverse flattening;
//       version 0:       name, semi-major axis, inverse flattening; the number is the record's
//                        ordinal (1, 2, ... counting records only).
//   The semi-minor axis is derived: a (1 - 1/invf), or a for a sphere (invf 0). A short line
//   keeps the defaults of its missing fields.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CSpheroidInfo {
 public:
  int32_t number = -1;
  std::string name;
  double a = 0.0;
  double b = 0.0;
  double inverseFlattening = 0.0;
  double unitFactor = 1.0;  // not read from the file
};

class CSpheroidList {
 public:
  // Empties the list and reads the file. False when it cannot be opened (quietly) or read (a
  // warning names the file); the list is then empty.
  bool Load(const std::string& path);
  // Load of SpheroidFilePath() (ShiftList.h).
  bool LoadDefault();

  // The first entry whose name equals the given one, both without leading and trailing blanks,
  // ignoring case; null when none. Owned by the list.
  const CSpheroidInfo* FindByName(const std::string& name) const;
  // The first entry with |a / unit factor - a_entry| <= 1e-10 a_entry and |invf - invf_entry| <=
  // 3e-9 invf_entry (a sphere, invf 0, matches only invf 0); a in metres. Null when none.
  const CSpheroidInfo* FindByAxis(double a, double inverseFlattening) const;
  const CSpheroidInfo* FindByNumber(int32_t number) const;

  int GetCount() const { return static_cast<int>(m_entries.size()); }
  const CSpheroidInfo& GetAt(int index) const { return *m_entries.at(static_cast<std::size_t>(index)); }
  int Version() const { return m_version; }

 private:
  std::vector<std::unique_ptr<CSpheroidInfo>> m_entries;
  int m_version = 0;
};
