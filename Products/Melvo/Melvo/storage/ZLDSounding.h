#pragma once
// A sounding as the terrain model hands it out: decoded from its stored record.

#include <cstdint>

#include "ZLDRecords.h"

namespace VYK::ZLD2 {

struct SZLDSounding {
  double x = 0.0, y = 0.0;
  double storedHeight = 0.0;  // height as added
  double height = 0.0;        // current height: stored height + correction
  double tpeH = 0.0, tpeV = 0.0;  // TPE model: quality halves / 100; Q model: 0
  uint32_t quality = 0;       // the raw quality word (Q model: the bits of the float Q value)
  int32_t ping = -1;
  int32_t beam = 0;
  int32_t attribute = 0;
  uint16_t flags = 0;  // without the changed-in-memory bit
  int32_t sectionId = -1;
  uint16_t index = 0;
};

// Decodes a stored record; rootX and rootY are the origin of the root square that holds it.
inline void DecodeSounding(const uint8_t* r, double rootX, double rootY, bool tpe, SZLDSounding& s) {
  s.x = Sounding::Coordinate(rootX, Sounding::X(r));
  s.y = Sounding::Coordinate(rootY, Sounding::Y(r));
  const float stored = Sounding::Height(r);
  const int32_t attribute = Sounding::Attribute(r);
  s.storedHeight = stored;
  s.height = static_cast<double>(stored) +
             static_cast<double>(Sounding::Correction(r)) * Sounding::CorrectionScale(attribute) / 100.0;
  s.quality = Sounding::Quality(r);
  if (tpe) {
    s.tpeH = static_cast<int16_t>(s.quality & 0xFFFFu) / 100.0;
    s.tpeV = static_cast<int16_t>(s.quality >> 16) / 100.0;
  } else {
    s.tpeH = s.tpeV = 0.0;
  }
  s.ping = Sounding::Ping(r);
  s.beam = Sounding::Beam(r);
  s.attribute = attribute;
  s.flags = Sounding::Flags(r);
}

}  // namespace VYK::ZLD2
