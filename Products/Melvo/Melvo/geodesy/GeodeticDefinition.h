#pragma once
// The geodetic definition: everything the geodetic configuration reads from a survey database's
// header, in one fixed-size record that is copied and compared as a block (byte by byte). Every
// field has a fixed place and width, there is no implicit padding, and a zeroed record is the
// empty definition. The header records are kept as their bytes (little-endian, the layout of
// storage/HdrRecordFields.h); accessors decode them.

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

struct sGeodeticDefinition {
  static constexpr int kDatums = 5;
  static constexpr int kBlocks = 4;
  static constexpr int kDatumRecordLength = 72;   // record 13
  static constexpr int kLinkRecordLength = 88;    // records 206 and 246
  static constexpr int kPairRecordLength = 40;    // records 188 and 247
  static constexpr int kVerticalHalfLength = 576; // one half of record 228

  int32_t projectionKind;  // 0 none
  int32_t localGridKind;   // 0 none, 1001..1003
  // Latitude and longitude of origin (radians), false easting, false northing, scale factor,
  // first and second extra parameter.
  double projection[7];
  // Two sets of six: three coordinates, a rotation angle (radians), two scale factors.
  double localGrid[12];
  char projectionName[60];
  int16_t zone1;
  int16_t zone2;
  // Datum n in slot n - 1; a slot is empty when its datum number is 0.
  uint8_t datums[kDatums][kDatumRecordLength];
  // Datum transformations into the survey datum (record 206), their stored shift parameters
  // (246), rotation centres (188) and epochs (247).
  uint8_t transformations[kBlocks][kLinkRecordLength];
  uint8_t shiftParameters[kBlocks][kLinkRecordLength];
  uint8_t rotationCentres[kBlocks][kPairRecordLength];
  uint8_t epochs[kBlocks][kPairRecordLength];
  // Chart datum, then mean water level model (each half of record 228).
  uint8_t verticalReferences[2][kVerticalHalfLength];
  int32_t wgs84Index;  // 0-based slot, -1 when none
  uint32_t flags;      // bit 0: a GNSS system is defined and the WGS 84 datum serves it
  float timeCorrection;
  int32_t reserved;
  double metresPerUnit;

  static constexpr uint32_t kGnssFlag = 1u;

  void Zero() { std::memset(this, 0, sizeof *this); }
  bool operator==(const sGeodeticDefinition& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }

  // --- datum slots ----------------------------------------------------------------------------
  int32_t DatumNumber(int slot) const;
  std::string DatumName(int slot) const;
  std::string EllipsoidName(int slot) const;
  int16_t ShiftNumber(int slot) const;
  int16_t ShiftType(int slot) const;
  double SemiMajorAxis(int slot) const;
  double UnitFactor(int slot) const;
  double InverseFlattening(int slot) const;
  // Slot 0..4 with a datum on a usable ellipsoid (a above 1, 1/f above 0).
  bool IsUsableDatum(int slot) const;
  // The number of leading non-empty slots.
  int CountDatums() const;
};

static_assert(std::is_trivially_copyable_v<sGeodeticDefinition>);
static_assert(std::is_standard_layout_v<sGeodeticDefinition>);
static_assert(sizeof(sGeodeticDefinition) == 2784, "every field in its fixed place, no padding");
