#pragma once
// The head shared by the version-1 bodies of point data and transducer data: three bytes that
// are skipped, a CVYKTime record, an int32 system field and a uint32 transducer field. The
// values are converted to the current fields: the time as its total seconds (0 when unset),
// the low 8 bits of the system field, the low 8 bits of the transducer field modulo 10000.

#include <array>
#include <cstdint>

#include "Archive.h"
#include "PackedCoordinates.h"
#include "RecordFields.h"
#include "VYKTime.h"

namespace Vyk::KVD2::Legacy {

struct sHeader {
  double time = 0.0;
  uint8_t systemID = 0;
  uint8_t transducerID = 0;
};

inline sHeader ReadVersion1Header(IArchive& archive) {
  uint8_t skipped[3];
  archive.ReadBytes(skipped, 3);
  CVYKTime time;
  time.Load(archive);
  int32_t system = 0;
  uint32_t transducer = 0;
  archive.ReadInt32(system);
  archive.ReadUInt32(transducer);
  return {time.GetSeconds(), static_cast<uint8_t>(system & 0xFF), static_cast<uint8_t>((transducer % 10000u) & 0xFF)};
}

// Reads the version byte of a record written in version 2 with `table` and readable in
// version 1. Version 2 is read whole and gives false. Version 1 reads the shared head into the
// time, system ID and transducer ID of `values` and gives true: the caller reads the rest.
// Another version raises error 7 with `tag`.
template <class V>
bool ReadVersion2OrHead1(IArchive& archive, V& values, std::span<const sFieldDef> table, const char* tag) {
  uint8_t version = 0;
  archive.ReadUInt8(version);
  if (version == 2) {
    ReadFields(archive, values, table);
    return false;
  }
  if (version != 1) archive.Error(7, tag);
  const sHeader head = ReadVersion1Header(archive);
  values.time = head.time;
  values.systemID = head.systemID;
  values.transducerID = head.transducerID;
  return true;
}

// Three doubles, each stored as 100 times the value truncated toward zero.
inline std::array<int32_t, 3> ReadHundredths(IArchive& archive) {
  std::array<int32_t, 3> out{};
  for (int32_t& v : out) {
    double d = 0.0;
    archive.ReadDouble(d);
    v = TruncateToInt32(d * 100.0);
  }
  return out;
}

}  // namespace Vyk::KVD2::Legacy
