#pragma once
// The item records of the seven block managers. Each list is stored in blocks of one type:
// an int32 count followed by N item slots (payload 4 + N x item size).
//
// SLineFile, 2560 bytes (block type 104, 50 per block)
//   0     UTF-16[256]  line-file name        512   UTF-16[256]  original file name
//   1024  UTF-16[256]  project name          1536  UTF-16[256]  user name
//   2048  UTF-16[256]  vessel name           (texts terminated, cut to 255 units)
// SSystem, 532 bytes (type 105, 10 per block)
//   0 int32 line-file index   4 int32 system ID   8 int32 system type   12 double pipe diameter
//   20 UTF-16[256] system name
// STransducer, 36 bytes (type 106, 10 per block)
//   0 int32 system index  4 int32 transducer ID  8 int32 beam count
//   12 double roll  20 double pitch  28 double heading (calibrations)
// SPing, 32 bytes (type 107, 1000 per block)
//   0 int16 system index  2 int16 transducer index  4 int32 first value  8 int32 second value
//   12 double time  20 double tide  28 uint16 first footprint  30 int16 last footprint
// SValidationNode, 36 bytes (type 108, 100 per block)
//   0 double A  8 double C  16 double B  24 double D  32 int32 state (-1 = free slot)
// SString, 4104 bytes (type 109, 10 per block)
//   0 UTF-16[2048] text (at most 2047, terminated)  4096 int32 length in bytes  4100 int32 tag
// STransducerPosition, 32 bytes (type 110, 1000 per block)
//   0 double x  8 double y  16 float height  20 12 bytes zero

#include <cstdint>
#include <string>

namespace VYK::ZLD2 {

struct SLineFile {
  static constexpr int kSize = 2560;
  static constexpr int kTextUnits = 256;
  std::u16string name, originalName, project, user, vessel;
  void Read(const uint8_t* p);
  void Write(uint8_t* p) const;
};

struct SSystem {
  static constexpr int kSize = 532;
  static constexpr int kTextUnits = 256;
  int32_t lineFile = 0;
  int32_t id = 0;
  int32_t type = 0;
  double pipeDiameter = 0.0;
  std::u16string name;
  void Read(const uint8_t* p);
  void Write(uint8_t* p) const;
};

struct STransducer {
  static constexpr int kSize = 36;
  int32_t system = 0;
  int32_t id = 0;
  int32_t beamCount = 0;
  double roll = 0.0, pitch = 0.0, heading = 0.0;
  void Read(const uint8_t* p);
  void Write(uint8_t* p) const;
};

struct SPing {
  static constexpr int kSize = 32;
  int16_t system = 0;
  int16_t transducer = 0;
  int32_t value1 = 0;
  int32_t value2 = 0;
  double time = 0.0;
  double tide = 0.0;
  uint16_t firstFootprint = 0;
  int16_t lastFootprint = 0;
  void Read(const uint8_t* p);
  void Write(uint8_t* p) const;
};

struct SValidationNode {
  static constexpr int kSize = 36;
  double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
  int32_t state = 0;
  void Read(const uint8_t* p);
  void Write(uint8_t* p) const;
};

struct SString {
  static constexpr int kSize = 4104;
  static constexpr int kTextUnits = 2048;
  std::u16string text;
  int32_t lengthBytes = 0;
  int32_t tag = 0;
  void Read(const uint8_t* p);
  void Write(uint8_t* p) const;  // the length is written from the (cut) text
};

struct STransducerPosition {
  static constexpr int kSize = 32;
  double x = 0.0, y = 0.0;
  float height = 0.0f;
  void Read(const uint8_t* p);
  void Write(uint8_t* p) const;
};

}  // namespace VYK::ZLD2
