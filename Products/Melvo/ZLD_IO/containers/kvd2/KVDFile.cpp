/*
 * Maps the record kinds of a KVD file to stream numbers, keys and packet types, and passes the
 * work to a GenBin2 file that encodes and decodes through m_format. Metadata, extents, survey
 * line, coverage and spatial index are kept as one record each under keys 0, 0 and go through
 * ReadSingle and WriteSingle. History items, fixes, node data and ping packets are series that
 * grow through Append. The ping packets sit in three parallel streams keyed by system and
 * transducer, and those shared keys tie the parts of a ping together. Open has to succeed first,
 * since the reads and writes fail on a closed file.
 */
#include "KVDFile.h"

#include "CoverageContainer.h"
#include "FixData.h"
#include "History.h"
#include "KVDNodeData.h"
#include "MetaData.h"
#include "Ping.h"
#include "SpatialIndex.h"
#include "SurveyLine.h"
#include "SystemExtents.h"

namespace Vyk::KVD2 {

// m_file keeps working through m_format, so m_format must stay declared before it in the class: it
// is then constructed first and destroyed last.
KVDFile::KVDFile(int ioKind) : m_file(&m_format, ioKind) {}

KVDFile::~KVDFile() { Close(); }

// A file that is already open is closed before the mode is looked at, so an unknown mode returns
// false and also leaves the former file closed. Append and create both open for writing and differ
// in the last argument alone.
bool KVDFile::Open(const std::string& path, int mode) {
  if (IsOpen()) Close();
  switch (mode) {
    case kRead: return m_file.Open(path, GenBin2::kRead, false);
    case kAppend: return m_file.Open(path, GenBin2::kWrite, false);
    case kCreate: return m_file.Open(path, GenBin2::kWrite, true);
    default: return false;
  }
}

void KVDFile::Close() { m_file.Close(); }

bool KVDFile::IsOpen() const { return const_cast<GenBin2::File&>(m_file).IO().IsOpen(); }

std::string KVDFile::GetPath() const { return m_file.GetPath(); }

// The record is looked up under keys 0, 0. Its header is needed for the call but not passed on, so
// callers learn just whether the read succeeded.
bool KVDFile::ReadSingle(uint32_t stream, void* object) {
  if (!IsOpen()) return false;
  GenBin2::RecordHeader header;
  return m_file.ReadRecord(object, header, stream, 0, 0);
}

// The version stored with the record comes from PacketVersion, so reader and writer agree on the
// body layout through the packet type.
bool KVDFile::WriteSingle(uint32_t stream, uint16_t packet, const void* object) {
  if (!IsOpen()) return false;
  return m_file.WriteRecord(stream, 0, 0, packet, PacketVersion(packet), object);
}

bool KVDFile::Append(uint32_t stream, uint32_t k1, uint32_t k2, uint16_t packet, const void* object) {
  if (!IsOpen()) return false;
  return m_file.AppendRecord(stream, k1, k2, packet, PacketVersion(packet), object);
}

// Works on a bare file position, as found in a record locator, and does not test for an open file
// itself; ReadHistory does so before calling it.
bool KVDFile::ReadAt(uint32_t position, void* object) {
  GenBin2::RecordHeader header;
  if (m_file.IO().Seek(position, 0) != position || !m_file.ReadRecordHeader(header)) return false;
  // Computed in 64 bits so that a position near the top of the 32-bit range does not wrap.
  const int64_t start = int64_t{position} + m_file.RecordHeaderSize();
  // The length is checked before the buffer is resized, so a damaged header cannot ask for more
  // than the file holds. For example, with a file of 1000 bytes and a body starting at 924, 76
  // bytes remain and a length of 80 is refused. An empty body is refused too.
  if (header.bodyLength == 0 || header.bodyLength > m_file.FileLength() - start) return false;
  // Borrowed from m_file by reference, so each call overwrites the body left by the one before.
  std::vector<uint8_t>& body = m_file.BodyBuffer();
  body.resize(header.bodyLength);
  if (!m_file.ReadExact(body.data(), header.bodyLength)) return false;
  return m_format.DecodePacket(object, header.packetType, header.version, body);
}

bool KVDFile::ReadMetaData(MetaData& data) { return ReadSingle(kStreamMetaData, &data); }
bool KVDFile::WriteMetaData(const MetaData& data) { return WriteSingle(kStreamMetaData, kPacketMetaData, &data); }
bool KVDFile::ReadSystemExtents(SystemExtentsContainer& extents) { return ReadSingle(kStreamSystemExtents, &extents); }
bool KVDFile::WriteSystemExtents(const SystemExtentsContainer& extents) {
  return WriteSingle(kStreamSystemExtents, kPacketExtents, &extents);
}
bool KVDFile::HasSystemExtents() const { return m_file.FindStream(kStreamSystemExtents, 0, 0).has_value(); }

// On a closed file the caller's history is left as it was; otherwise it is cleared first. A record
// that reports failure is left out and the rest are still read, so true means that the file was
// open, not that the history is complete or non-empty.
bool KVDFile::ReadHistory(CHistory& history) {
  if (!IsOpen()) return false;
  history.Clear();
  GenBin2::StreamRecords records;
  m_file.FindRecords(kStreamHistory, 0, 0, records);
  for (const GenBin2::RecordLocator& locator : records.records) {
    CHistoryItem item;
    if (ReadAt(locator.position, &item)) history.Append(item);
  }
  return true;
}

// Item i is written at record index i of the history stream, in contrast to AppendHistoryItem,
// which adds at the end.
bool KVDFile::WriteHistory(const CHistory& history) {
  if (!IsOpen()) return false;
  GenBin2::StreamRecords records;
  m_file.FindRecords(kStreamHistory, 0, 0, records);
  // The keys are filled in by hand because the search may have found no stream, and WriteRecordAt
  // takes its target from this entry.
  records.entry.k0 = kStreamHistory;
  records.entry.k1 = records.entry.k2 = 0;
  bool ok = true;
  // The write stands before the && so that it is still carried out after an earlier item has
  // failed; the result is true when every item was written.
  for (std::size_t i = 0; i < history.Items().size(); ++i)
    ok = m_file.WriteRecordAt(records, i, kPacketHistoryItem, PacketVersion(kPacketHistoryItem), &history.Items()[i]) &&
         ok;
  return ok;
}

bool KVDFile::AppendHistoryItem(const CHistoryItem& item) {
  return Append(kStreamHistory, 0, 0, kPacketHistoryItem, &item);
}

bool KVDFile::ReadFirstHistoryItem(CHistoryItem& item) { return ReadSingle(kStreamHistory, &item); }

bool KVDFile::HasHistory() const { return m_file.FindStream(kStreamHistory, 0, 0).has_value(); }

// Takes the times of a recording item. The first record is tried alone, which spares reading the
// whole history when it is the recording. When false is returned, start and end have not been
// touched.
bool KVDFile::ReadHistoryTimes(CVYKTime& start, CVYKTime& end) {
  CHistoryItem first;
  if (ReadFirstHistoryItem(first) && first.GetAction() == CHistoryItem::kRecording) {
    start = first.GetStartTime();
    end = first.GetEndTime();
    return true;
  }
  CHistory history;
  if (!ReadHistory(history)) return false;
  for (std::size_t i = 1; i < history.Items().size(); ++i)
    if (history.Items()[i].GetAction() == CHistoryItem::kRecording) {
      start = history.Items()[i].GetStartTime();
      end = history.Items()[i].GetEndTime();
      return true;
    }
  return false;
}

bool KVDFile::ReadSurveyLine(CSurveyLine& line) { return ReadSingle(kStreamSurveyLine, &line); }
bool KVDFile::WriteSurveyLine(const CSurveyLine& line) { return WriteSingle(kStreamSurveyLine, kPacketSurveyLine, &line); }
bool KVDFile::ReadCoverage(CKVDCoverageContainer& coverage) { return ReadSingle(kStreamCoverage, &coverage); }
bool KVDFile::WriteCoverage(const CKVDCoverageContainer& coverage) {
  return WriteSingle(kStreamCoverage, kPacketCoverage, &coverage);
}
bool KVDFile::HasCoverage() const { return m_file.FindStream(kStreamCoverage, 0, 0).has_value(); }
bool KVDFile::ReadSpatialIndex(SpatialIndex& index) { return ReadSingle(kStreamSpatialIndex, &index); }
bool KVDFile::WriteSpatialIndex(const SpatialIndex& index) {
  return WriteSingle(kStreamSpatialIndex, kPacketSpatialIndex, &index);
}
bool KVDFile::HasSpatialIndex() const { return m_file.FindStream(kStreamSpatialIndex, 0, 0).has_value(); }

bool KVDFile::AppendFix(const CFixData& fix) { return Append(kStreamFixes, 0, 0, kPacketFixData, &fix); }

// Index -1 and index 0 share the same keys and so the same series. Other negative values keep
// their bit pattern: -2 is stored as 4294967294.
bool KVDFile::AppendNodeData(int32_t objectID, int32_t index, const CKVDNodeData& data) {
  const uint32_t k2 = index == -1 ? 0 : static_cast<uint32_t>(index);
  return Append(kStreamRefNodes, static_cast<uint32_t>(objectID), k2, kPacketNodeData, &data);
}

// The part selects the stream, the packet type and also the object that is encoded: the whole
// ping, its TPU data or its raw footprints. PingIterator attaches companion packets to the
// validated ping read before them and takes the raw packet as the last, so append in the order
// validated, TPU, raw.
bool KVDFile::AppendPingRecord(int32_t systemID, int32_t transducerID, const CPing& ping, int part) {
  const auto k1 = static_cast<uint32_t>(systemID), k2 = static_cast<uint32_t>(transducerID);
  switch (part) {
    case kPingValidated: return Append(kStreamValidatedPings, k1, k2, kPacketValidatedPing, &ping);
    case kPingTpu: return Append(kStreamTpu, k1, k2, kPacketTpuData, &ping.Tpu());
    case kPingRaw: return Append(kStreamRawPingData, k1, k2, kPacketRawPingData, &ping.RawFootprints());
    default: return false;
  }
}

// Replaces just the validated packet; the TPU and raw streams are not written.
bool KVDFile::RewritePing(int32_t systemID, int32_t transducerID, const CPing& ping) {
  if (!IsOpen()) return false;
  GenBin2::StreamRecords records;
  const auto k1 = static_cast<uint32_t>(systemID), k2 = static_cast<uint32_t>(transducerID);
  m_file.FindRecords(kStreamValidatedPings, k1, k2, records);
  records.entry.k0 = kStreamValidatedPings;
  records.entry.k1 = k1;
  records.entry.k2 = k2;
  // The ping number serves directly as the record index within the stream of this system and
  // transducer, so ping 12 is written at index 12. It must therefore match the ping's place in
  // that stream.
  return m_file.WriteRecordAt(records, ping.GetPingNumber(), kPacketValidatedPing,
                              PacketVersion(kPacketValidatedPing), &ping);
}

// These three look up the stream type without keys, so a stream of one system and transducer is
// enough for true.
bool KVDFile::HasValidatedPings() const { return m_file.FindStreamByType(kStreamValidatedPings).has_value(); }
bool KVDFile::HasRawPingData() const { return m_file.FindStreamByType(kStreamRawPingData).has_value(); }
bool KVDFile::HasTpuData() const { return m_file.FindStreamByType(kStreamTpu).has_value(); }

// Answered from the stream index, without reading node records.
std::vector<sNodeDataStream> KVDFile::GetNodeDataStreams() const {
  std::vector<sNodeDataStream> out;
  for (const GenBin2::StreamEntry& e : m_file.Index().GetEntries(kStreamRefNodes))
    out.push_back({e.streamNumber, e.k1, e.k2, e.recordCount});
  return out;
}

// The validated streams lead: raw or TPU streams whose keys have no validated stream get no row.
// With keys 1 and 2, validated stream 7 of 100 records, no raw stream and TPU stream 9 of 100
// records, the row is 1, 2, 7, 100, 0, 0, 9, 100.
std::vector<PingStreams> KVDFile::GetPingStreams() const {
  std::vector<PingStreams> out;
  for (const GenBin2::StreamEntry& e : m_file.Index().GetEntries(kStreamValidatedPings)) {
    // Four values are given; the remaining four start at 0 and stay so unless a companion stream
    // is found below.
    PingStreams row{static_cast<int32_t>(e.k1), static_cast<int32_t>(e.k2), static_cast<int32_t>(e.streamNumber),
                    static_cast<int32_t>(e.recordCount)};
    if (auto raw = m_file.FindStream(kStreamRawPingData, e.k1, e.k2)) {
      row[4] = static_cast<int32_t>(raw->streamNumber);
      row[5] = static_cast<int32_t>(raw->recordCount);
    }
    if (auto tpu = m_file.FindStream(kStreamTpu, e.k1, e.k2)) {
      row[6] = static_cast<int32_t>(tpu->streamNumber);
      row[7] = static_cast<int32_t>(tpu->recordCount);
    }
    out.push_back(row);
  }
  return out;
}

}  // namespace Vyk::KVD2
