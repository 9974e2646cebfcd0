#pragma once
// S-57 code names shared by the S-57 readers and the update items: record names (RCNM), update
// instructions, and field tags and subfield labels packed into 32-bit numbers (first character
// in the high byte, so "DSID" is 0x44534944) for quick dispatch.

#include <cstdint>
#include <string>
#include <string_view>

namespace Vyk {

class CS57Enumerations {
 public:
  enum RecordName : int {
    RecordDataSetId = 10,
    RecordDataSetParameters = 20,
    RecordFeature = 100,
    RecordIsolatedNode = 110,
    RecordConnectedNode = 120,
    RecordEdge = 130,
    RecordFace = 140,
  };
  enum UpdateInstruction : int {
    UpdateInsert = 1,
    UpdateDelete = 2,
    UpdateModify = 3,
  };

  static constexpr uint32_t Pack(std::string_view tag) {
    uint32_t packed = 0;
    for (std::size_t i = 0; i < 4; ++i) packed = (packed << 8) | (i < tag.size() ? static_cast<uint8_t>(tag[i]) : 0u);
    return packed;
  }
};

}  // namespace Vyk
