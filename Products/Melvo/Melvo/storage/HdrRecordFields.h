#pragma once
// The header records of the survey database: their fixed data lengths, the fields this program
// decodes itself, and safe field access.
//
// Record in block 33 (current form), little-endian, no padding:
//
//   +0      int32   data length n in bytes
//   +4      uint8   record type
//   +5      int32   record id
//   +9      n bytes record data
//   +9+n    int32   record value
//
// Record in block 1 (older form): int32 id, the data (as many bytes as HdrRecordLength gives for
// the id), int32 first value, int32 second value. An id without a known length cannot be read.
//
// Offsets below are byte offsets inside a record's data. Single-byte texts are zero-terminated
// inside their field when shorter than it, and are read only up to the field's end; text that is
// not valid UTF-8 was written by the Windows programs of the family and is Windows-1252.

#include <cstddef>
#include <cstdint>
#include <string>

#include "LittleEndian.h"
#include "RecordLayout.h"

namespace Vyk {

// Bytes of the framing around a record's data.
inline constexpr int32_t kHdrCurrentHeadSize = 9;   // length, type, id
inline constexpr int32_t kHdrCurrentTailSize = 4;   // value
inline constexpr int32_t kHdrOlderHeadSize = 4;     // id
inline constexpr int32_t kHdrOlderTailSize = 8;     // two values

// The head of a current-form record (length, type, id), described once for reading and writing.
struct sHdrRecordHead {
  int32_t length = 0;
  uint8_t type = 0;
  int32_t id = 0;
};
inline constexpr auto kHdrRecordHeadLayout =
    Record::Layout<sHdrRecordHead>(kHdrCurrentHeadSize, Record::Field(&sHdrRecordHead::length, 0),
                                   Record::Field(&sHdrRecordHead::type, 4), Record::Field(&sHdrRecordHead::id, 5));
static_assert(kHdrRecordHeadLayout.Covers());

// The fixed data length of a known record id; 0 for an id the table does not know.
int32_t HdrRecordLength(int32_t id);

namespace HdrRecord {

// 13: datum.
namespace Datum {
inline constexpr int32_t Id = 13, Length = 72;
inline constexpr std::size_t Number = 0, Text = 4, Name = 23, NameEnd = 44, UnitFactor = 48,
                             SemiMajorAxis = 56, InverseFlattening = 64;
}  // namespace Datum
// 14: older datum transformation (replaced by 206).
namespace OldTransformation {
inline constexpr int32_t Id = 14, Length = 72;
inline constexpr std::size_t DatumA = 0, DatumB = 4, Flags = 8, Translations = 16, Rotations = 40, Scale = 64;
}  // namespace OldTransformation
// 16: projection: kind, name, two zone numbers.
namespace Projection {
inline constexpr int32_t Id = 16, Length = 80;
inline constexpr std::size_t Kind = 0, Name = 16, NameEnd = 76, Zone1 = 76, Zone2 = 78;
}  // namespace Projection
// The projection parameters by the projection kind. Angles are header angles (HdrAngleDegrees);
// the other fields doubles.
// 17: transverse Mercator kinds (and every kind without a record of its own).
namespace OriginParameters17 {
inline constexpr int32_t Id = 17, Length = 64;
inline constexpr std::size_t Latitude = 4, Longitude = 20, FalseNorthing = 40, FalseEasting = 48, ScaleFactor = 56;
}  // namespace OriginParameters17
// 18: Mercator, New Zealand Map Grid, Polyconic.
namespace OriginParameters18 {
inline constexpr int32_t Id = 18, Length = 56;
inline constexpr std::size_t Latitude = 0, Longitude = 16, FalseNorthing = 32, FalseEasting = 40, ScaleFactor = 48;
}  // namespace OriginParameters18
// 19: conic projections and Cassini: two standard parallels, then the origin.
namespace ConicParameters {
inline constexpr int32_t Id = 19, Length = 88;
inline constexpr std::size_t Parallel1 = 0, Parallel2 = 16, Latitude = 32, Longitude = 48, FalseNorthing = 64,
                             FalseEasting = 72, ScaleFactor = 80;
}  // namespace ConicParameters
// 20: Hotine oblique Mercator (azimuth and skew angle in degrees, as doubles).
namespace ObliqueParameters {
inline constexpr int32_t Id = 20, Length = 104;
inline constexpr std::size_t Latitude = 0, Longitude = 16, Azimuth = 64, SkewAngle = 72, FalseNorthing = 80,
                             FalseEasting = 88, ScaleFactor = 96;
}  // namespace ObliqueParameters
// 21: tangent plane (origin height; grid orientation in degrees).
namespace TangentParameters {
inline constexpr int32_t Id = 21, Length = 72;
inline constexpr std::size_t Latitude = 0, Longitude = 16, OriginHeight = 32, Orientation = 40, FalseNorthing = 48,
                             FalseEasting = 56, ScaleFactor = 64;
}  // namespace TangentParameters
// 22: stereographic kinds and Lambert azimuthal (standard parallel as an angle); 237: the same
// for the rectangular kinds, with the earth radius.
namespace StereoParameters {
inline constexpr int32_t Id = 22, Length = 72;
inline constexpr std::size_t Latitude = 0, Longitude = 16, FalseNorthing = 32, FalseEasting = 40, ScaleFactor = 48,
                             Parallel = 56;
}  // namespace StereoParameters
namespace RectangularParameters {
inline constexpr int32_t Id = 237, Length = 104;
inline constexpr std::size_t Latitude = 0, Longitude = 16, FalseNorthing = 32, FalseEasting = 40, ScaleFactor = 48,
                             Parallel = 56, Radius = 88;
}  // namespace RectangularParameters
// 236: local grid: kind 1001..1003, name, two sets of six doubles.
namespace LocalGrid {
inline constexpr int32_t Id = 236, Length = 176;
inline constexpr std::size_t Kind = 0, Name = 16, NameEnd = 80, Set1 = 80, Set2 = 128;
}  // namespace LocalGrid
// A header angle (16 bytes): int32 degrees, int32 minutes, float seconds, hemisphere letter
// ('N', 'S', 'E', 'W', either case), 3 bytes padding.
namespace Angle {
inline constexpr std::size_t Size = 16, Degrees = 0, Minutes = 4, Seconds = 8, Hemisphere = 12;
}  // namespace Angle
// 19: older projection parameters (replaced by 20 or 21 by the projection kind).
namespace OldProjection {
inline constexpr int32_t Id = 19, Length = 88;
inline constexpr std::size_t Angle1 = 0, Angle2 = 16, Text = 32, TextLength = 32, Doubles = 64;
// A header angle: int32 degrees, int32 minutes, float seconds, hemisphere letter, 3 bytes.
inline constexpr std::size_t AngleDegrees = 0, AngleMinutes = 4, AngleSeconds = 8, AngleHemisphere = 12;
}  // namespace OldProjection
namespace ObliqueProjection {  // 20
inline constexpr int32_t Id = 20, Length = 104;
inline constexpr std::size_t Text = 0, TextEnd = 64, Angle1 = 64, Angle2 = 72, Doubles = 80;
}  // namespace ObliqueProjection
namespace LocalProjection {  // 21
inline constexpr int32_t Id = 21, Length = 72;
inline constexpr std::size_t Text = 0, TextEnd = 32, Angle1 = 32, Angle2 = 40, Doubles = 48;
}  // namespace LocalProjection
// 65, 68, 78, 201: the node, object and system records the load relinks.
namespace Rec65 {
inline constexpr int32_t Id = 65;
inline constexpr std::size_t Kind = 0, Link = 4, System = 32, Value44 = 44;
}  // namespace Rec65
namespace Rec68 {
inline constexpr int32_t Id = 68;
inline constexpr std::size_t Kind = 0, Link = 4;
}  // namespace Rec68
namespace Rec78 {
inline constexpr int32_t Id = 78, Length = 104;
inline constexpr std::size_t SystemNumber = 4, SystemLink = 8, Value12 = 12, Double16 = 16, Name = 24;
inline constexpr std::size_t NameChars = 16;
}  // namespace Rec78
namespace Rec201 {
inline constexpr int32_t Id = 201, Length = 56;
inline constexpr std::size_t Number = 0, Link = 4, Name = 8, NameEnd = 56;
}  // namespace Rec201
// 125 -> 215: a float setting.
namespace Rec125 { inline constexpr int32_t Id = 125; }
namespace Rec215 { inline constexpr int32_t Id = 215, Length = 4; }
// 129: two int32 values.
namespace Rec129 {
inline constexpr int32_t Id = 129;
inline constexpr std::size_t Second = 4;
}  // namespace Rec129
// 139: the float list setting.
namespace Setting {
inline constexpr int32_t Id = 139, Length = 4;
inline constexpr std::size_t Value = 0;
}  // namespace Setting
// 153: survey unit.
namespace SurveyUnit {
inline constexpr int32_t Id = 153, Length = 48;
inline constexpr std::size_t Name = 0, NameEnd = 40, MetresPerUnit = 40;
}  // namespace SurveyUnit
// 188: link of a datum pair.
namespace DatumLink {
inline constexpr int32_t Id = 188, Length = 40;
inline constexpr std::size_t DatumA = 0, DatumB = 4, Kind = 8, Doubles = 16;
}  // namespace DatumLink
// 197: system.
namespace System {
inline constexpr int32_t Id = 197, Length = 104;
inline constexpr std::size_t Number = 0, Kind = 4, Value12 = 12, Text = 32, TextChars = 69;
}  // namespace System
// 206 and 246: datum transformation and datum shift parameters, one layout.
namespace DatumShift {
inline constexpr int32_t TransformationId = 206, Id = 246, Length = 88;
inline constexpr std::size_t DatumA = 0, DatumB = 4, Flags = 8, RotationUnit = 12, FlagBits1 = 16,
                             FlagBits8 = 20, Method = 24, Translations = 32, Rotations = 56, Scale = 80;
}  // namespace DatumShift
// 207, 208, 210: old system definitions and their records.
namespace Rec207 {
inline constexpr int32_t Id = 207;
inline constexpr std::size_t Number = 0, State = 4, System1 = 8, System2 = 12;
}  // namespace Rec207
namespace Rec208 {
inline constexpr int32_t Id = 208;
inline constexpr std::size_t Owner = 4, Name = 28, NameLength = 32;
}  // namespace Rec208
namespace Rec210 {
inline constexpr int32_t Id = 210;
inline constexpr std::size_t Owner = 4;
}  // namespace Rec210
// 228: geoid and level model settings: two halves of 576 bytes (chart datum, mean water level).
namespace VerticalModels {
inline constexpr int32_t Id = 228, Length = 1192;
inline constexpr std::size_t GeoidCode1 = 24, LevelCode1 = 296, GeoidCode2 = 600, LevelCode2 = 872;
inline constexpr std::size_t Half1 = 16, Half2 = 592, HalfLength = 576;
// Inside a half.
inline constexpr std::size_t DatumSelector = 0, GeoidDatumSelector = 4, GeoidModel = 8, GeoidFile = 12,
                             LevelDatumSelector = 276, LevelModel = 280, LevelFile = 284, HeightOffset = 552;
}  // namespace VerticalModels
// 247: time-dependent parameters of a datum pair.
namespace TimeParameters {
inline constexpr int32_t Id = 247, Length = 40;
inline constexpr std::size_t DatumA = 0, DatumB = 4, Kind = 8, Epoch = 32;
inline constexpr int32_t KindEpoch = 2;
}  // namespace TimeParameters

}  // namespace HdrRecord

class CHdrFields;
// The value of a header angle at the offset in degrees: degrees + minutes/60 + seconds/3600,
// negative for the southern and western hemispheres.
double HdrAngleDegrees(const CHdrFields& fields, std::size_t offset);

// Field access bounded by a record's length: a field outside it reads as 0 and is not written.
class CHdrFields {
 public:
  CHdrFields(uint8_t* data, int32_t length) : m_data(data), m_length(data && length > 0 ? length : 0) {}

  bool Has(std::size_t offset, std::size_t size) const {
    return offset <= static_cast<std::size_t>(m_length) && size <= static_cast<std::size_t>(m_length) - offset;
  }
  template <LE::Field T>
  T Get(std::size_t offset) const {
    return Has(offset, sizeof(T)) ? LE::Get<T>(m_data + offset) : T{};
  }
  template <LE::Field T>
  void Put(std::size_t offset, T value) {
    if (Has(offset, sizeof(T))) LE::Put<T>(m_data + offset, value);
  }
  int32_t I32(std::size_t offset) const { return Get<int32_t>(offset); }
  double F64(std::size_t offset) const { return Get<double>(offset); }

  // The raw bytes of a single-byte text field [offset, end): up to the first zero or the end.
  std::string RawText(std::size_t offset, std::size_t end) const;
  // The same text as UTF-8 (Windows-1252 when the bytes are not valid UTF-8).
  std::string Text(std::size_t offset, std::size_t end) const;
  // Writes raw text bytes into [offset, offset + maxChars + 1): at most maxChars bytes, cut at a
  // character boundary when the text is UTF-8, then a terminating zero; the rest of that span
  // is zeroed.
  void PutText(std::size_t offset, std::size_t maxChars, const std::string& raw);

  uint8_t* Data() const { return m_data; }
  int32_t Length() const { return m_length; }

 private:
  uint8_t* m_data;
  int32_t m_length;
};

}  // namespace Vyk
