#pragma once
// The chart container (".bnx"): one converted S-57 cell. Little-endian throughout; the layout
// of every block is listed once here and drives both CBnxReader and CBnxWriter.

#include <cstdint>
#include <span>

#include "Cell.h"
#include "CellHeaderCodes.h"

namespace Vyk {

class CBnxEnumerations {
 public:
  virtual ~CBnxEnumerations() = default;

  static constexpr uint8_t kVersion = 3;  // the version the writer writes; readers take 0 to 3
  static constexpr uint8_t kMagicTail[4] = {0x0D, 0x0A, 0x1A, 0x0A};
  static constexpr uint16_t kExtendedCode = 0xFFFF;

  enum FeatureKind : uint8_t { KindPoint = 1, KindLine = 2, KindArea = 3, KindCollection = 4 };
  enum PointNodeKind : uint8_t { NodeIsolated = 0, NodeConnected = 1, NodeNone = 2 };
  enum ElementFlag : uint8_t {
    FlagReversed = 1,           // orientation 2
    FlagExteriorTruncated = 2,  // usage 3
    FlagMasked = 4,
    FlagInterior = 8,  // usage 2
  };
  // Value types of the extended attribute form.
  enum ExtendedType : uint8_t {
    ExtInteger = 1,
    ExtFloat = 2,
    ExtText = 3,
    ExtList = 4,
    ExtUnknown = 5,
    ExtDeleted = 6,
  };

  // How a field of the header and description blocks is stored.
  enum FieldEncoding : uint8_t { EncString, EncU8, EncU16, EncU32, EncF64 };
  // One field: a cell header value (code), a text or coordinate member of the cell, or (neither)
  // a reserved field written as zero or empty.
  struct BlockField {
    FieldEncoding encoding;
    int code;
    std::string S57::CCell::*text;
    double S57::CCell::*coordinate;
  };

  static constexpr BlockField kHeaderBlock[] = {
      {EncString, 64005, nullptr, nullptr},  // DSNM
      {EncString, 0, &S57::CCell::longName, nullptr},
      {EncU16, 64006, nullptr, nullptr},  // EDTN
      {EncU16, 64007, nullptr, nullptr},  // UPDN
      {EncU8, 64004, nullptr, nullptr},   // INTU
      {EncF64, 0, nullptr, &S57::CCell::west},
      {EncF64, 0, nullptr, &S57::CCell::north},
      {EncF64, 0, nullptr, &S57::CCell::east},
      {EncF64, 0, nullptr, &S57::CCell::south},
      {EncU32, 0, nullptr, nullptr},
      {EncU8, 0, nullptr, nullptr},
      {EncString, 0, nullptr, nullptr},
      {EncU8, 0, nullptr, nullptr},
      {EncU8, 0, nullptr, nullptr},
      {EncU8, 0, nullptr, nullptr},
  };

  // The description block: its fields up to the DSPM comment, then the optional tail.
  static constexpr BlockField kDescriptionBlock[] = {
      {EncString, 64008, nullptr, nullptr},  // UADT
      {EncString, 64009, nullptr, nullptr},  // ISDT
      {EncString, 64010, nullptr, nullptr},  // STED
      {EncU16, 64015, nullptr, nullptr},     // AGEN
      {EncString, 64016, nullptr, nullptr},  // COMT (DSID)
      {EncU8, 64051, nullptr, nullptr},      // AALL
      {EncU8, 64052, nullptr, nullptr},      // NALL
      {EncU16, 64102, nullptr, nullptr},     // HDAT
      {EncU16, 64103, nullptr, nullptr},     // VDAT
      {EncU16, 64104, nullptr, nullptr},     // SDAT
      {EncU32, 64105, nullptr, nullptr},     // CSCL
      {EncU32, 64110, nullptr, nullptr},     // COMF
      {EncString, 64112, nullptr, nullptr},  // COMT (DSPM)
  };
  static constexpr BlockField kDescriptionTail[] = {
      {EncU32, 64011, nullptr, nullptr},     // PRSP
      {EncString, 64012, nullptr, nullptr},  // PSDN
      {EncString, 64013, nullptr, nullptr},  // PRED
  };
  // The tail's values when a container has none (and the writer's when the cell has none).
  static constexpr int32_t kDefaultPRSP = 1;
  static constexpr const char* kDefaultPSDN = "";
  static constexpr const char* kDefaultPRED = "2.0";

  // Header values a container does not store; the reader sets them.
  struct FixedHeaderValue {
    int code;
    int32_t value;
  };
  static constexpr FixedHeaderValue kFixedHeaderValues[] = {
      {64001, 10}, {64002, 1}, {64003, 1}, {64014, 1}, {64050, 2}, {64100, 20}, {64101, 1},
      {64106, 1},  {64107, 1}, {64108, 1}, {64109, 1}, {64111, 10},
  };

  // Every code of the blocks is a cell header code of the kind its encoding stores.
  static constexpr bool IsHeaderCode(const BlockField& field) {
    if (field.code == 0) return true;
    for (const S57::CellHeaderCodeInfo& info : S57::kCellHeaderCodes)
      if (info.code == field.code)
        return (info.kind == S57::HeaderText) == (field.encoding == EncString);
    return false;
  }
  template <std::size_t N>
  static constexpr bool AreHeaderCodes(const BlockField (&fields)[N]) {
    for (const BlockField& field : fields)
      if (!IsHeaderCode(field)) return false;
    return true;
  }

  // Degrees times COMF, and depths times 10 in single precision, rounded half away from zero.
  static int32_t ToStoredCoordinate(double degrees, uint32_t comf);
  static int32_t ToStoredDepth(float metres);
};

static_assert(CBnxEnumerations::AreHeaderCodes(CBnxEnumerations::kHeaderBlock) &&
              CBnxEnumerations::AreHeaderCodes(CBnxEnumerations::kDescriptionBlock) &&
              CBnxEnumerations::AreHeaderCodes(CBnxEnumerations::kDescriptionTail));

}  // namespace Vyk
