/*
 * Replaces the content of records that already exist in a set of files, and reads single records
 * by position. The rewrite calls taking a locator encode its object into a body and end in
 * RewriteBody, which compares the header on disk before it writes. Records behind a known one are
 * found by adding header size and body length to its position. The files' current positions are
 * shared state: the rewrites can put them back, the reads leave them moved.
 */
#include "RecordEditor.h"

namespace Vyk::GenBin2 {

// The result may be null, so callers test it before use.
File* RecordEditor::FileAt(uint32_t place) {
  if (place >= m_set.Size()) return nullptr;
  if (!m_set.OpenList().empty()) return m_set.GetFile(place);
  return m_set.Files()[place];
}

bool RecordEditor::RewriteAt(const RecordLocator& locator, uint32_t position, bool restorePosition) {
  File* file = FileAt(locator.place);
  if (!file || !locator.object || position == 0 || locator.header.packetType == 0 || !file->Format()) return false;
  // The file's own buffer is reused for encoding, so its previous content is lost with each
  // rewrite.
  std::vector<uint8_t>& body = file->BodyBuffer();
  body.clear();
  if (!file->Format()->EncodePacket(locator.object, locator.header.packetType, locator.header.version, body))
    return false;
  return RewriteBody(locator.place, position, locator.header, body, restorePosition);
}

bool RecordEditor::RewriteRecord(const RecordLocator& locator, bool restorePosition) {
  return RewriteAt(locator, locator.position, restorePosition);
}

bool RecordEditor::RewriteFollowingRecord(const RecordLocator& previous, const RecordLocator& locator,
                                          bool restorePosition) {
  File* file = FileAt(previous.place);
  if (!file || previous.position == 0) return false;
  // Summed in 64 bits so that a position beyond the 32-bit range is refused instead of wrapping
  // round to an earlier record.
  const uint64_t position = uint64_t{previous.position} + file->RecordHeaderSize() + previous.header.bodyLength;
  if (position > UINT32_MAX) return false;
  RecordLocator following = locator;
  // The following record lies in the same file as the previous one, so the place in `locator` is
  // ignored.
  following.place = previous.place;
  return RewriteAt(following, static_cast<uint32_t>(position), restorePosition);
}

bool RecordEditor::RewriteBody(uint32_t place, uint32_t position, const RecordHeader& header,
                               const std::vector<uint8_t>& body, bool restorePosition) {
  File* file = FileAt(place);
  if (!file || file->Mode() != kWrite || !file->IO().IsOpen() || position == 0) return false;
  const int64_t remembered = restorePosition ? file->IO().Tell() : -1;
  auto restore = [&] {
    if (remembered >= 0) file->IO().Seek(remembered, 0);
  };
  RecordHeader onDisk;
  // Nothing is written until all these checks hold. A shorter body is accepted: with 40 bytes on
  // disk and 30 new ones, the header still says 40 and the last 10 bytes keep their old content.
  if (file->IO().Seek(position, 0) != position || !file->ReadRecordHeader(onDisk) ||
      onDisk.streamNumber != header.streamNumber || onDisk.bodyLength != header.bodyLength ||
      onDisk.packetType != header.packetType || body.size() > onDisk.bodyLength) {
    restore();
    return false;
  }
  // Reading the header moved the position, so go back to the record's start.
  file->IO().Seek(position, 0);
  const bool ok = file->WriteRecordHeader(onDisk) &&
                  file->WriteBytes(body.data(), static_cast<int64_t>(body.size()));
  restore();
  return ok;
}

bool RecordEditor::RewriteRecords(const std::vector<RecordLocator>& locators, IProgress& progress) {
  if (locators.empty()) return false;
  // Positions are saved once for the whole batch, since each rewrite below runs without restoring;
  // -1 marks a file that is not to be moved back.
  std::vector<int64_t> positions;
  for (uint32_t place = 0; place < m_set.Size(); ++place) {
    File* file = m_set.Files()[place];
    positions.push_back(file && file->IO().IsOpen() ? file->IO().Tell() : -1);
  }
  bool ok = true;
  int64_t reported = 0;
  const int64_t n = static_cast<int64_t>(locators.size());
  for (int64_t i = 0; i < n; ++i) {
    // The call stands left of && so that later records are still rewritten after one has failed.
    ok = RewriteRecord(locators[static_cast<std::size_t>(i)], false) && ok;
    // With 200 locators, i = 2 gives 1 percent and i = 3 gives 1 again, so only the first is
    // reported. As i stays below n, 100 is not reached.
    const int64_t percent = (100 * i) / n;
    if (percent != reported) {
      reported = percent;
      if (!progress.Update({static_cast<double>(percent) * 0.01, "Modifying records...", ""})) break;
    }
  }
  for (uint32_t place = 0; place < m_set.Size(); ++place) {
    File* file = m_set.Files()[place];
    if (file && file->IO().IsOpen() && positions[place] >= 0) file->IO().Seek(positions[place], 0);
  }
  return ok;
}

bool RecordEditor::ReadRecordAt(uint32_t place, uint32_t position, RecordHeader& header, std::vector<uint8_t>& body) {
  File* file = FileAt(place);
  if (!file || !file->IO().IsOpen() || position == 0) return false;
  if (file->IO().Seek(position, 0) != position || !file->ReadRecordHeader(header)) return false;
  const int64_t start = int64_t{position} + file->RecordHeaderSize();
  // Checked before the resize, so a damaged length cannot cause a huge allocation. If the body
  // starts at 460 in a 500-byte file, 40 bytes pass and 41 do not.
  if (header.bodyLength > file->FileLength() - start) return false;
  body.resize(header.bodyLength);
  if (header.bodyLength == 0) return true;
  file->IO().Seek(start, 0);
  return file->ReadExact(body.data(), header.bodyLength);
}

bool RecordEditor::ReadFollowingRecord(uint32_t place, uint32_t position, uint16_t packetType, RecordHeader& header,
                                       std::vector<uint8_t>& body) {
  File* file = FileAt(place);
  if (!file || position == 0) return false;
  // `header` is input here and output below, so the position must be computed before ReadRecordAt
  // overwrites it. On a type mismatch `header` and `body` already hold the following record.
  const uint64_t following = uint64_t{position} + file->RecordHeaderSize() + header.bodyLength;
  if (following > UINT32_MAX) return false;
  if (!ReadRecordAt(place, static_cast<uint32_t>(following), header, body)) return false;
  return header.packetType == packetType;
}

}  // namespace Vyk::GenBin2
