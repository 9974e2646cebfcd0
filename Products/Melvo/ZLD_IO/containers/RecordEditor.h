#pragma once
// Rewrites record bodies in place across a FileSet. A rewrite never changes a record's length
// or moves it: the new body must fit, and the header on disk must still match the one the
// caller holds (stream, length, packet type), so a stale locator never overwrites another
// record.

#include <cstdint>
#include <vector>

#include "FileSet.h"
#include "IProgress.h"

namespace Vyk::GenBin2 {

class RecordEditor {
 public:
  explicit RecordEditor(FileSet& set) : m_set(set) {}

  // Encodes the locator's packet object with the file's formatter and rewrites the body.
  bool RewriteRecord(const RecordLocator& locator, bool restorePosition);
  // As RewriteRecord, for the record lying physically right behind the one `previous` names.
  bool RewriteFollowingRecord(const RecordLocator& previous, const RecordLocator& locator, bool restorePosition);
  // RewriteRecord for each locator; reports "Modifying records..." as the percentage grows and
  // stops when the progress answers false. The result is the conjunction of all rewrites.
  bool RewriteRecords(const std::vector<RecordLocator>& locators, IProgress& progress);
  bool RewriteBody(uint32_t place, uint32_t position, const RecordHeader& header, const std::vector<uint8_t>& body,
                   bool restorePosition);
  bool ReadRecordAt(uint32_t place, uint32_t position, RecordHeader& header, std::vector<uint8_t>& body);
  // Reads the record right behind the one `header` describes at `position`; false also when its
  // packet type is not `packetType`. `header` receives the following record's header.
  bool ReadFollowingRecord(uint32_t place, uint32_t position, uint16_t packetType, RecordHeader& header,
                           std::vector<uint8_t>& body);

 private:
  File* FileAt(uint32_t place);
  bool RewriteAt(const RecordLocator& locator, uint32_t position, bool restorePosition);

  FileSet& m_set;
};

}  // namespace Vyk::GenBin2
