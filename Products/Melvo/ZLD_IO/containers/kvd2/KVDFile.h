#pragma once
// Vyk::KVD2::KVDFile: one current-generation KVD file, read and written stream by stream
// through the KVD2 formatter on a GenBin2 file (standard-stream back-end).
//
// Operations on a file that is not open do nothing and report false. Archive errors of a
// record's Load pass to the caller.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "GenBin2File.h"
#include "KVD2FileFormat.h"

class CSurveyLine;
class CVYKTime;

namespace Vyk::KVD2 {

class CFixData;
class CHistory;
class CHistoryItem;
class CKVDCoverageContainer;
class CKVDNodeData;
class CPing;
class MetaData;
class SpatialIndex;
class SystemExtentsContainer;

struct sNodeDataStream {
  uint32_t streamNumber = 0;
  uint32_t objectID = 0;  // k1
  uint32_t index = 0;     // k2
  uint32_t recordCount = 0;
};

// System ID, transducer ID, then number and record count of the streams 2010, 2011 and 2012
// with those keys (0 and 0 for a companion stream the file lacks).
using PingStreams = std::array<int32_t, 8>;

class KVDFile {
 public:
  enum OpenMode { kRead = 0, kAppend = 1, kCreate = 2 };
  enum PingPart { kPingValidated = 0, kPingTpu = 1, kPingRaw = 2 };

  // `ioKind` picks the GenBin2 back-end: 0 the standard file stream (what every reader and
  // writer of the system uses), 1 the file handle behind the seekable buffer, which keeps the
  // link updates of appends inside its buffer.
  explicit KVDFile(int ioKind = 0);
  ~KVDFile();
  KVDFile(const KVDFile&) = delete;
  KVDFile& operator=(const KVDFile&) = delete;

  bool Open(const std::string& path, int mode);
  void Close();
  bool IsOpen() const;
  std::string GetPath() const;

  bool ReadMetaData(MetaData& data);
  bool WriteMetaData(const MetaData& data);
  bool ReadSystemExtents(SystemExtentsContainer& extents);
  bool WriteSystemExtents(const SystemExtentsContainer& extents);
  bool HasSystemExtents() const;
  bool ReadHistory(CHistory& history);
  bool WriteHistory(const CHistory& history);
  bool AppendHistoryItem(const CHistoryItem& item);
  bool ReadFirstHistoryItem(CHistoryItem& item);
  bool HasHistory() const;
  bool ReadHistoryTimes(CVYKTime& start, CVYKTime& end);
  bool ReadSurveyLine(CSurveyLine& line);
  bool WriteSurveyLine(const CSurveyLine& line);
  bool ReadCoverage(CKVDCoverageContainer& coverage);
  bool WriteCoverage(const CKVDCoverageContainer& coverage);
  bool HasCoverage() const;
  bool ReadSpatialIndex(SpatialIndex& index);
  bool WriteSpatialIndex(const SpatialIndex& index);
  bool HasSpatialIndex() const;
  bool AppendFix(const CFixData& fix);
  // An index of -1 is written as 0.
  bool AppendNodeData(int32_t objectID, int32_t index, const CKVDNodeData& data);
  bool AppendPingRecord(int32_t systemID, int32_t transducerID, const CPing& ping, int part);
  bool RewritePing(int32_t systemID, int32_t transducerID, const CPing& ping);
  bool HasValidatedPings() const;
  bool HasRawPingData() const;
  bool HasTpuData() const;
  std::vector<sNodeDataStream> GetNodeDataStreams() const;
  std::vector<PingStreams> GetPingStreams() const;

  GenBin2::File& File() { return m_file; }
  FileFormat& Format() { return m_format; }

 private:
  bool ReadSingle(uint32_t stream, void* object);
  bool WriteSingle(uint32_t stream, uint16_t packet, const void* object);
  bool Append(uint32_t stream, uint32_t k1, uint32_t k2, uint16_t packet, const void* object);
  // Reads and decodes the record whose header lies at `position`.
  bool ReadAt(uint32_t position, void* object);

  FileFormat m_format;
  GenBin2::File m_file;
};

}  // namespace Vyk::KVD2
