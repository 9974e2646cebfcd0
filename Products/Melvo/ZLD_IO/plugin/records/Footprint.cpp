/*
 * Converts the 16 stored bytes of a TPU input to and from numbers: Decode scales the little-endian
 * integers to physical units, while Set writes unscaled integers back at the same offsets.
 */
#include "Footprint.h"

#include "LittleEndian.h"

namespace Vyk::KVD2 {

TpuInput::sDecoded TpuInput::Decode() const {
  const uint8_t* p = bytes.data();
  sDecoded d;
  d.soundVelocity = LE::Get<uint32_t>(p) * 0.01;
  d.horizontalTpu = LE::Get<uint16_t>(p + 4) * 0.01;
  d.verticalTpu = LE::Get<uint16_t>(p + 6) * 0.01;
  d.roll = LE::Get<int16_t>(p + 8) * 0.0001;
  d.pitch = LE::Get<int16_t>(p + 10) * 0.0001;
  d.heading = LE::Get<uint16_t>(p + 12) * 0.0001;
  return d;
}

double TpuInput::HeadingRadians() const { return LE::Get<uint16_t>(bytes.data() + 12) * 0.0001; }

// Arguments are already in stored units, so 1500 m/s is passed as 150000. Bytes 14 and 15 are left
// as they were.
void TpuInput::Set(uint32_t soundVelocity, uint16_t horizontal, uint16_t vertical, int16_t roll, int16_t pitch,
                   uint16_t heading) {
  uint8_t* p = bytes.data();
  LE::Put<uint32_t>(p, soundVelocity);
  LE::Put<uint16_t>(p + 4, horizontal);
  LE::Put<uint16_t>(p + 6, vertical);
  LE::Put<int16_t>(p + 8, roll);
  LE::Put<int16_t>(p + 10, pitch);
  LE::Put<uint16_t>(p + 12, heading);
}

}  // namespace Vyk::KVD2
