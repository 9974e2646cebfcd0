#pragma once
// Vyk::KVD2::FileFormat: the content of a current-generation KVD file on the GenBin2 record
// file: format name "ULMET_RESULTS", content version 9, the stream table and the packets.
//
//   stream  name                    keys (k1, k2)              packet  version  record
//   1000    "Meta Data"             0, 0                       11      1        MetaData
//   1005    "System Extents"        0, 0                       12      2        SystemExtentsContainer
//   1010    "History"               0, 0                       15      3        CHistoryItem (one each)
//   1020    "Survey Line"           0, 0                       16      4        CSurveyLine
//   1025    "Coverage"              0, 0                       17      2        CKVDCoverageContainer
//   1030    "Systems Information"   never written or read
//   1035    "Spatial Index"         0, 0                       18      1        SpatialIndex
//   2000    "Fixes"                 0, 0                       13      2        CFixData (one each)
//   2005    "Ref Nodes"             object ID, index 0         14      4        CKVDNodeData (one each)
//   2010    "Validated Pings"       system ID, transducer ID   19      7        CPing (one each)
//   2011    "Raw Ping Data"         system ID, transducer ID   20      1        CRawFootPrintCollection
//   2012    "TPU"                   system ID, transducer ID   21      1        CTpuContainer
//
// A packet body is the record's Save (form 0) through a byte archive; decoding runs its Load,
// which checks the record's own version (the packet version in the record header is not
// consulted, and bytes behind the record are ignored). Archive errors of a record's Load pass
// to the caller.

#include <cstdint>
#include <string>
#include <vector>

#include "FileFormat.h"

namespace Vyk::KVD2 {

enum StreamID : uint32_t {
  kStreamMetaData = 1000,
  kStreamSystemExtents = 1005,
  kStreamHistory = 1010,
  kStreamSurveyLine = 1020,
  kStreamCoverage = 1025,
  kStreamSystemsInformation = 1030,
  kStreamSpatialIndex = 1035,
  kStreamFixes = 2000,
  kStreamRefNodes = 2005,
  kStreamValidatedPings = 2010,
  kStreamRawPingData = 2011,
  kStreamTpu = 2012,
};

enum PacketType : uint16_t {
  kPacketMetaData = 11,
  kPacketExtents = 12,
  kPacketFixData = 13,
  kPacketNodeData = 14,
  kPacketHistoryItem = 15,
  kPacketSurveyLine = 16,
  kPacketCoverage = 17,
  kPacketSpatialIndex = 18,
  kPacketValidatedPing = 19,
  kPacketRawPingData = 20,
  kPacketTpuData = 21,
};

// The packet version each writer puts into the record header.
uint8_t PacketVersion(uint16_t packetType);

class FileFormat : public GenBin2::IFileFormat {
 public:
  static constexpr const char* kName = "ULMET_RESULTS";
  static constexpr int32_t kVersion = 9;

  std::string GetName() override { return kName; }
  int32_t GetVersion() override { return kVersion; }
  bool IsValidStream(uint32_t streamType) override;
  std::string GetStreamName(uint32_t streamType) override;
  bool IsValidPacketType(uint32_t packetType) override;
  std::string GetPacketName(uint32_t packetType) override;
  void* CreatePacketObject(uint32_t packetType) override;
  void DeletePacketObject(uint32_t packetType, void* object) override;
  std::string DescribePacket(uint32_t packetType, uint8_t version, const std::vector<uint8_t>& bytes) override;
  bool DecodePacket(void* object, uint16_t packetType, uint8_t version, const std::vector<uint8_t>& bytes) override;
  bool EncodePacket(const void* object, uint16_t packetType, uint8_t version, std::vector<uint8_t>& bytes) override;
  virtual ~FileFormat() = default;
};

}  // namespace Vyk::KVD2
