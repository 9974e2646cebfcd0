/*
 * Stores records of many streams in one binary file and reads them back, using an IFileIO back-end
 * for the bytes and a formatter for the bodies. Open checks the file header and loads the stream
 * index into m_index; a record is then reached from its stream's first position through the links
 * in the record headers. Appending updates the index in memory, and WriteIndex, which Close runs
 * in write mode, stores it. The methods share one file position and the buffer m_body, so a call
 * can disturb what an earlier one left there.
 */
#include "GenBin2File.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>

#include "ByteVectorArchive.h"
#include "FieldTable.h"
#include "FileIO_Std.h"
#include "FileIO_fStream.h"

namespace Vyk::GenBin2 {

namespace {

// The numeric fields of the two file-header layouts.
struct sHeader2 {
  // Preset so that WriteHeader need not fill it in; on reading, GetFields replaces it with the
  // word from the file.
  uint32_t kind = kKindWord;
  int32_t contentVersion = 0;
  uint32_t layoutVersion = 0;
  uint32_t indexPosition = 0;
};
// Bytes 8 to 27 have no field here because the name is copied separately as raw characters.
constexpr auto kHeader2Fields = std::tuple(Field(0, &sHeader2::kind), Field(4, &sHeader2::contentVersion),
                                           Field(28, &sHeader2::layoutVersion), Field(32, &sHeader2::indexPosition));
constexpr uint32_t kHeader2NameOffset = 8;
constexpr uint32_t kHeader2ReservedOffset = 36;

struct sHeader1 {
  int32_t contentVersion = 0;
  uint32_t layoutVersion = 0;
  uint64_t indexPosition = 0;
};
constexpr auto kHeader1Fields = std::tuple(Field(20, &sHeader1::contentVersion), Field(24, &sHeader1::layoutVersion),
                                           Field(28, &sHeader1::indexPosition));
constexpr uint32_t kHeader1NameOffset = 0;
constexpr uint32_t kHeader1ReservedOffset = 36;
// Layout 1 has no kind word, so a small index position is part of how ReadHeaderInto recognises
// it.
constexpr uint64_t kHeader1IndexLimit = 512;

// The body length lies at offset 2, where a uint32 member of a struct would normally not be
// placed, so headers go through this table instead of being copied whole.
constexpr auto kRecord2Fields = std::tuple(
    Field(0, &RecordHeader::streamNumber), Field(2, &RecordHeader::bodyLength), Field(6, &RecordHeader::packetType),
    Field(8, &RecordHeader::version), Field(12, &RecordHeader::nextPosition),
    Field(16, &RecordHeader::previousPosition));
// SetLink patches links in place by these two offsets, so they must agree with kRecord2Fields.
constexpr uint32_t kNextLinkOffset2 = 12;
constexpr uint32_t kPreviousLinkOffset2 = 16;

// A record of this form names its stream by k1 and k2 instead of a number; ReadRecordHeader
// converts it to a RecordHeader.
struct sRecordHeader1 {
  uint32_t k1 = 0;
  uint32_t k2 = 0;
  uint32_t packetType = 0;
  uint32_t version = 0;
  uint64_t next = 0;
  uint64_t previous = 0;
  uint32_t length1 = 0;
  uint32_t length2 = 0;
};
constexpr auto kRecord1Fields = std::tuple(
    Field(0, &sRecordHeader1::k1), Field(4, &sRecordHeader1::k2), Field(8, &sRecordHeader1::packetType),
    Field(12, &sRecordHeader1::version), Field(16, &sRecordHeader1::next), Field(24, &sRecordHeader1::previous),
    Field(32, &sRecordHeader1::length1), Field(36, &sRecordHeader1::length2));
constexpr uint64_t kNoPosition1 = ~uint64_t{0};

// An entry of the older index form (72 bytes).
struct sOldIndexEntry {
  uint32_t k1 = 0;
  uint32_t k2 = 0;
  uint64_t first = 0;
  uint64_t last = 0;
};
constexpr auto kOldIndexFields = std::tuple(Field(0, &sOldIndexEntry::k1), Field(4, &sOldIndexEntry::k2),
                                            Field(8, &sOldIndexEntry::first), Field(16, &sOldIndexEntry::last));
// The four fields cover the first 24 bytes; the rest of an entry is skipped.
constexpr uint32_t kOldIndexEntrySize = 72;

// A name that fills all 20 bytes has no terminating zero; the search then stops at the end of the
// field.
std::string NameFromField(const uint8_t* p) {
  const auto* end = std::find(p, p + kFormatNameWidth, uint8_t{0});
  return std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p));
}

// Turns the older mark for none into 0, so that chain walks can test for 0 in both layouts.
uint32_t Link1(uint64_t value) { return value == kNoPosition1 ? 0 : static_cast<uint32_t>(value); }

// Any kind other than 1 gives the fStream back-end.
std::unique_ptr<IFileIO> MakeIO(int kind) {
  if (kind == 1) return std::make_unique<FileIO_Std>();
  return std::make_unique<FileIO_fStream>();
}

}  // namespace

// m_format must be set before InitHeader, which asks it for the version and the name.
File::File(IFileFormat* format, int ioKind) : m_io(MakeIO(ioKind)), m_format(format) {
  if (!m_format) {
    m_ownFormat = std::make_unique<DummyFormatter>();
    m_format = m_ownFormat.get();
  }
  InitHeader();
}

// Close may write the index and may throw; an exception leaving a destructor would end the
// program.
File::~File() {
  try {
    Close();
  } catch (...) {
  }
}

// Clear leaves the index position at 0, which later tells WriteIndex to fill it in and write the
// header again.
void File::InitHeader() {
  m_header.Clear();
  m_header.contentVersion = m_format->GetVersion();
  m_header.formatName = m_format->GetName();
  m_header.layoutVersion = kCurrentLayout;
}

// Gives 0 for a layout other than 1 or 2, which SeekFirstRecord treats as a failure.
uint32_t File::HeaderSize() const {
  return m_header.layoutVersion == 2 ? kHeaderSize2 : m_header.layoutVersion == 1 ? kHeaderSize1 : 0;
}

uint32_t File::RecordHeaderSize() const {
  return m_header.layoutVersion == 2 ? kRecordHeaderSize2 : m_header.layoutVersion == 1 ? kRecordHeaderSize1 : 0;
}

std::string File::GetPath() const { return m_io->GetPath(); }

// In write mode the length is measured at each call because appends change it. The position is put
// back afterwards, so ReadRecordBytes can call this between reading a header and its body.
int64_t File::FileLength() {
  if (!m_io->IsOpen()) return -1;
  if (m_mode != kWrite && m_readLength >= 0) return m_readLength;
  const int64_t here = m_io->Tell();
  const int64_t end = m_io->Seek(0, 2);
  if (here >= 0) m_io->Seek(here, 0);
  return end;
}

// A record takes at least its header, so the length bounds the count: 14,700 bytes in layout 2
// give 14,700 / 20 + 1 = 736. The result is 0 for a closed or empty file or an unknown layout.
uint64_t File::MaxChainLength() {
  const int64_t length = FileLength();
  const uint32_t rhs = RecordHeaderSize();
  if (length <= 0 || rhs == 0) return 0;
  return static_cast<uint64_t>(length) / rhs + 1;
}

// ---- opening and closing ----

bool File::Open(const std::string& path, int mode, bool newFile) {
  // This must come before m_mode changes, because Close decides by the old mode whether to write
  // the index.
  if (m_io->IsOpen()) Close();
  m_mode = mode;
  m_readLength = -1;
  bool ok = false;
  try {
    bool existed = false;
    switch (mode) {
      case kWrite:
        ok = m_io->Open(path, false, newFile, existed) && OpenForWriting(existed && !newFile);
        break;
      case kRead:
        // Each step needs the ones to its left: the index is found through the header, and its
        // size is checked against the length.
        ok = m_io->Open(path, true, false, existed) && RememberLength() && ReadHeader() && CheckFormatName() &&
             ReadIndex();
        break;
      case kProbe:
        // No header is read here, so a file of another format opens too; GetHeaderInfo can then
        // tell what it is.
        ok = m_io->Open(path, true, false, existed) && RememberLength();
        break;
      default:
        ok = false;
    }
  } catch (const std::exception&) {
    ok = false;
  }
  // The back-end is closed directly because Close would write an index into a file that was just
  // refused. Resetting the mode makes a later Reopen fail.
  if (!ok) {
    if (m_io->IsOpen()) m_io->Close();
    m_mode = kClosed;
  }
  return ok;
}

// FileLength returns a kept value without measuring, so the old one is dropped first.
bool File::RememberLength() {
  m_readLength = -1;
  m_readLength = FileLength();
  return m_readLength >= 0;
}

// The checks are skipped for a file that did not exist or was asked for as new, and also for an
// existing one of length 0.
bool File::OpenForWriting(bool checkExisting) {
  if (checkExisting && FileLength() > 0) {
    // An existing file is appended to only when it is a valid file of this format that we can
    // write: a failed check refuses the open rather than starting the file afresh, which would
    // lose every record it holds. Older layouts and indexes elsewhere than 256 are read-only.
    if (!ReadHeader() || !CheckFormatName()) return false;
    if (m_header.layoutVersion != kCurrentLayout || m_header.indexPosition != kHeaderSize2) return false;
    if (!ReadIndexRecord()) return false;
    // A valid index that lists no stream: nothing to lose, the file starts afresh.
    if (m_index.Empty()) return StartAfresh();
    m_io->SeekEnd();
    return true;
  }
  return StartAfresh();
}

// The header goes out first with index position 0, filling bytes 0 to 255. WriteIndex then puts
// the index behind it and writes the header a second time with position 256.
bool File::StartAfresh() {
  InitHeader();
  m_index.Clear();
  m_io->SeekBegin();
  const bool headerOk = WriteHeader();
  const bool indexOk = WriteIndex();
  return headerOk && indexOk;
}

void File::Close() {
  if (!m_io->IsOpen()) return;
  // Taken before WriteIndex, which leaves the position at the end of the file.
  const int64_t here = m_io->Tell();
  if (m_mode == kWrite) WriteIndex();
  // Remembered for Reopen (after the index write, which notes its own header position).
  m_lastPosition = here > 0 ? static_cast<uint32_t>(here) : 0;
  m_io->Close();
}

// Works only after Close, which keeps path and mode. Passing false for newFile makes an existing
// file go through the usual checks, so its records are kept.
bool File::Reopen() {
  if (m_io->IsOpen() || m_mode == kClosed) return false;
  // Copied because Open may write a fresh index, and WriteRecordHeader then changes
  // m_lastPosition.
  const uint32_t position = m_lastPosition;
  if (!Open(GetPath(), m_mode, false)) return false;
  m_io->Seek(position, 0);
  return true;
}

// With an index write, the file position afterwards is the end of the file.
void File::Flush(bool writeIndex) {
  if (!m_io->IsOpen()) return;
  if (writeIndex && m_mode == kWrite) WriteIndex();
  try {
    m_io->Flush();
  } catch (const std::exception&) {
  }
}

// Reads into a local header, so m_header stays as it is, but the file position moves.
bool File::GetHeaderInfo(int32_t& contentVersion, uint32_t& layoutVersion, std::string& formatName) {
  contentVersion = 0;
  layoutVersion = 0;
  formatName.clear();
  if (!m_io->IsOpen()) return false;
  FileHeader header;
  if (!ReadHeaderInto(header)) return false;
  contentVersion = header.contentVersion;
  layoutVersion = header.layoutVersion;
  formatName = header.formatName;
  return true;
}

// ---- file header ----

bool File::ReadHeader() { return ReadHeaderInto(m_header); }

// Tries layout 2, then layout 1. A file of 254 or 255 bytes can only satisfy the second, so a
// short first read is not yet a failure. When neither matches, the header stays cleared.
bool File::ReadHeaderInto(FileHeader& header) {
  header.Clear();
  if (!m_io->IsOpen()) return false;
  std::array<uint8_t, kHeaderSize2> bytes{};
  m_io->SeekBegin();
  if (ReadExact(bytes.data(), kHeaderSize2)) {
    sHeader2 h;
    GetFields(kHeader2Fields, h, bytes.data());
    // Layout versions above 2 pass here, so GetHeaderInfo can report them; CheckFormatName refuses
    // them when Open calls it.
    if (h.kind == kKindWord && h.layoutVersion > 1) {
      header.contentVersion = h.contentVersion;
      header.formatName = NameFromField(bytes.data() + kHeader2NameOffset);
      header.layoutVersion = h.layoutVersion;
      header.indexPosition = h.indexPosition;
      header.reserved.assign(bytes.begin() + kHeader2ReservedOffset, bytes.end());
      return true;
    }
  }
  m_io->SeekBegin();
  if (ReadExact(bytes.data(), kHeaderSize1)) {
    sHeader1 h;
    GetFields(kHeader1Fields, h, bytes.data());
    if (h.layoutVersion == 1 && (h.indexPosition >> 32) == 0 && h.indexPosition < kHeader1IndexLimit) {
      header.contentVersion = h.contentVersion;
      header.formatName = NameFromField(bytes.data() + kHeader1NameOffset);
      header.layoutVersion = 1;
      header.indexPosition = static_cast<uint32_t>(h.indexPosition);
      header.reserved.assign(bytes.begin() + kHeader1ReservedOffset, bytes.begin() + kHeaderSize1);
      return true;
    }
  }
  return false;
}

// The array starts zeroed, which pads a short name and a missing reserved part. Reserved bytes
// read from an existing file are written back unchanged.
bool File::WriteHeader() {
  if (!m_io->IsOpen()) return false;
  std::array<uint8_t, kHeaderSize2> bytes{};
  sHeader2 h;
  h.contentVersion = m_header.contentVersion;
  h.layoutVersion = m_header.layoutVersion;
  h.indexPosition = m_header.indexPosition;
  PutFields(kHeader2Fields, h, bytes.data());
  // At most 19 characters and a terminating zero.
  const std::size_t nameLength = std::min<std::size_t>(m_header.formatName.size(), kFormatNameWidth - 1);
  std::memcpy(bytes.data() + kHeader2NameOffset, m_header.formatName.data(), nameLength);
  const std::size_t reserved = std::min<std::size_t>(m_header.reserved.size(), kHeaderSize2 - kHeader2ReservedOffset);
  std::copy_n(m_header.reserved.begin(), reserved, bytes.begin() + kHeader2ReservedOffset);
  m_io->SeekBegin();
  return WriteBytes(bytes.data(), kHeaderSize2);
}

// With its own DummyFormatter the file accepts any format name. With a given formatter the whole
// names are compared, so its name must fit the 19 characters that WriteHeader stores.
bool File::CheckFormatName() {
  if (!m_format) return false;
  if (m_header.layoutVersion > kCurrentLayout) return false;
  return m_format == m_ownFormat.get() || m_header.formatName == m_format->GetName();
}

// ---- stream index ----

bool File::ReadIndex() { return ReadIndexRecord() && !m_index.Empty(); }

bool File::ReadIndexRecord() {
  m_index.Clear();
  if (m_header.layoutVersion == 0 || m_header.contentVersion == 0 || m_header.formatName.empty()) {
    if (!ReadHeader()) return false;
  }
  if (m_header.layoutVersion >= 4) return false;
  // With index position 0 there is no index record, and the cleared index is the result.
  if (m_header.indexPosition != 0) {
    const int64_t length = FileLength();
    m_io->Seek(m_header.indexPosition, 0);
    RecordHeader header;
    if (!ReadRecordHeader(header)) return false;
    {
      const int64_t bodyStart = int64_t{m_header.indexPosition} + RecordHeaderSize();
      // Checked before the allocation, so that a damaged length cannot request up to 4 GB.
      if (header.bodyLength > length - bodyStart) return false;
      std::vector<uint8_t> body(header.bodyLength);
      if (header.bodyLength > 0 && !ReadExact(body.data(), header.bodyLength)) return false;
      if (m_header.layoutVersion == 1) {
        // Older index form: uint32 count, then 72-byte entries.
        if (body.size() < 4) return false;
        const uint32_t count = LE::Get<uint32_t>(body.data());
        // Dividing the size avoids an overflow from multiplying a huge count. A body of 148 bytes
        // allows (148 - 4) / 72 = 2 entries.
        if (count > (body.size() - 4) / kOldIndexEntrySize) return false;
        for (uint32_t i = 0; i < count; ++i) {
          sOldIndexEntry old;
          GetFields(kOldIndexFields, old, body.data() + 4 + std::size_t{i} * kOldIndexEntrySize);
          // A skipped entry still uses up its number: if the first entry has k1 = 0, the second
          // one becomes stream 2.
          if (old.k1 == 0) continue;
          if (m_index.Size() >= kMaxStreams || i + 1 > 0xFFFF) return false;
          StreamEntry entry;
          entry.streamNumber = i + 1;
          entry.k0 = kLegacyStreamType;
          entry.k1 = old.k1;
          entry.k2 = old.k2;
          entry.firstPosition = static_cast<uint32_t>(old.first);
          entry.lastPosition = static_cast<uint32_t>(old.last);
          m_index.Put(entry);
        }
      } else {
        DecodeFromBytes(m_index, body);
      }
    }
  }
  return true;
}

// The index body has a fixed size, so it is rewritten in place and ends at 256 + 20 + 14,344 =
// 14,620, just where the data records begin.
bool File::WriteIndex() {
  // Only the current layout is ever written.
  if (!m_io->IsOpen() || m_header.layoutVersion != kCurrentLayout) return false;
  const int64_t p = m_io->Seek(kHeaderSize2, 0);
  std::vector<uint8_t> body;
  try {
    EncodeToBytes(body, m_index, 1024);
  } catch (const std::exception&) {
    return false;
  }
  RecordHeader header;
  header.bodyLength = static_cast<uint32_t>(body.size());
  header.packetType = kIndexPacketType;
  header.version = static_cast<uint8_t>(m_header.layoutVersion);
  bool ok = WriteRecordHeader(header) && WriteBytes(body.data(), static_cast<int64_t>(body.size()));
  // True on the first write after InitHeader. The header gets its pointer only once the index
  // record has been written.
  if (ok && m_header.indexPosition == 0) {
    m_header.indexPosition = static_cast<uint32_t>(p);
    ok = WriteHeader();
  }
  m_io->SeekEnd();
  return ok;
}

// ---- record headers ----

bool File::ReadRecordHeader(RecordHeader& header) {
  const uint32_t size = RecordHeaderSize();
  if (size == 0) return false;
  std::array<uint8_t, kRecordHeaderSize1> bytes{};
  if (!ReadExact(bytes.data(), size)) return false;
  if (m_header.layoutVersion == 2) {
    GetFields(kRecord2Fields, header, bytes.data());
    return true;
  }
  sRecordHeader1 h;
  GetFields(kRecord1Fields, h, bytes.data());
  // The older header holds no stream number, so it is looked up. While ReadIndexRecord reads the
  // index record itself, m_index is still empty and the number is 0.
  const StreamEntry* entry = m_index.Find({kLegacyStreamType, h.k1, h.k2});
  header.streamNumber = entry ? static_cast<uint16_t>(entry->streamNumber) : 0;
  header.bodyLength = h.length1 + h.length2;
  header.packetType = static_cast<uint16_t>(h.packetType);
  header.version = static_cast<uint8_t>(h.version);
  header.nextPosition = Link1(h.next);
  header.previousPosition = Link1(h.previous);
  return true;
}

// Each call sets m_lastPosition, also for the header of the index or of a freed record, so
// LastPosition need not name a data record.
bool File::WriteRecordHeader(const RecordHeader& header) {
  const int64_t here = m_io->IsOpen() ? m_io->Tell() : -1;
  m_lastPosition = here > 0 ? static_cast<uint32_t>(here) : 0;
  if (m_header.layoutVersion != kCurrentLayout) return false;
  std::array<uint8_t, kRecordHeaderSize2> bytes{};
  PutFields(kRecord2Fields, header, bytes.data());
  return WriteBytes(bytes.data(), kRecordHeaderSize2);
}

// Position 0 means no record; refusing it keeps an ended chain from reading the file header as a
// record.
bool File::ReadHeaderAt(uint32_t position, RecordHeader& header) {
  if (!m_io->IsOpen() || position == 0) return false;
  if (m_io->Seek(position, 0) != position) return false;
  return ReadRecordHeader(header);
}

bool File::WriteHeaderAt(uint32_t position, const RecordHeader& header) {
  if (m_io->Seek(position, 0) != position) return false;
  return WriteRecordHeader(header);
}

// The position must stand on a record header, as after SeekToStream or BackUpRecordHeader. The new
// header has stream 0 and type 0 but keeps the body length. Links in neighbouring records and the
// index are not touched; a caller changes links with SetLink.
bool File::EraseRecord() {
  if (!Writable()) return false;
  const int64_t position = m_io->Tell();
  RecordHeader header;
  if (position <= 0 || !ReadRecordHeader(header)) return false;
  const int64_t length = FileLength();
  if (header.bodyLength > length - position - RecordHeaderSize()) return false;
  RecordHeader freed;
  freed.bodyLength = header.bodyLength;
  if (!WriteHeaderAt(static_cast<uint32_t>(position), freed)) return false;
  // Zeros are written in pieces of at most 65,536 bytes: a body of 150,000 takes 65,536, 65,536
  // and 18,928.
  const std::vector<uint8_t> zeros(std::min<uint32_t>(header.bodyLength, 65536), 0);
  for (uint32_t left = header.bodyLength; left > 0;) {
    const uint32_t n = std::min<uint32_t>(left, static_cast<uint32_t>(zeros.size()));
    if (!WriteBytes(zeros.data(), n)) return false;
    left -= n;
  }
  return true;
}

// Overwrites just the four bytes of one link: for a record at 14,620, next is at 14,632 and
// previous at 14,636. The position is left behind the link, so AppendRecordBytes seeks to the end
// afterwards.
bool File::SetLink(uint32_t position, uint32_t value, bool next) {
  if (!Writable() || m_header.layoutVersion != kCurrentLayout || position == 0) return false;
  const int64_t at = int64_t{position} + (next ? kNextLinkOffset2 : kPreviousLinkOffset2);
  if (m_io->Seek(at, 0) != at) return false;
  uint8_t bytes[4];
  LE::Put<uint32_t>(bytes, value);
  return WriteBytes(bytes, 4);
}

// ---- raw transfers ----

bool File::ReadExact(void* buffer, uint32_t n) {
  if (n == 0) return false;
  try {
    return m_io->Read(buffer, n) == n;
  } catch (...) {
    return false;
  }
}

// Having nothing to write counts as success, which allows records with an empty body.
bool File::WriteBytes(const void* data, int64_t n) {
  if (m_mode != kWrite) return false;
  if (n <= 0 || !data) return true;
  try {
    m_io->Write(data, static_cast<uint32_t>(n));
    return true;
  } catch (...) {
    return false;
  }
}

// ---- records ----

bool File::Encode(const void* object, uint16_t packetType, uint8_t version) {
  if (!m_format) return false;
  m_body.clear();
  if (m_body.capacity() < 1024) m_body.reserve(1024);
  return m_format->EncodePacket(object, packetType, version, m_body);
}

// Position 0 stands for the stream's first record, so this replaces that record, or appends when
// the stream does not exist yet.
bool File::WriteRecord(uint32_t k0, uint32_t k1, uint32_t k2, uint16_t packetType, uint8_t version,
                       const void* object) {
  if (!Encode(object, packetType, version)) return false;
  return WriteRecordBytes(k0, k1, k2, packetType, version, 0, m_body.data(), static_cast<uint32_t>(m_body.size()));
}

bool File::AppendRecord(uint32_t k0, uint32_t k1, uint32_t k2, uint16_t packetType, uint8_t version,
                        const void* object) {
  if (!Encode(object, packetType, version)) return false;
  return AppendRecordBytes(k0, k1, k2, packetType, version, m_body.data(), static_cast<uint32_t>(m_body.size()));
}

// The positions come from an earlier FindRecords. If a write moves a record, its locator is out of
// date and a second write through it is refused until FindRecords runs again.
bool File::WriteRecordAt(const StreamRecords& records, std::size_t index, uint16_t packetType, uint8_t version,
                         const void* object) {
  if (m_mode != kWrite) return false;
  const StreamEntry& e = records.entry;
  if (index >= records.records.size()) return AppendRecord(e.k0, e.k1, e.k2, packetType, version, object);
  if (!Encode(object, packetType, version)) return false;
  return WriteRecordBytes(e.k0, e.k1, e.k2, packetType, version, records.records[index].position, m_body.data(),
                          static_cast<uint32_t>(m_body.size()));
}

// The header is filled before decoding, so it tells the packet type and version even when
// DecodePacket returns false.
bool File::ReadRecord(void* object, RecordHeader& header, uint32_t k0, uint32_t k1, uint32_t k2) {
  if (!ReadRecordBytes(k0, k1, k2, header, &m_body)) return false;
  return m_format && m_format->DecodePacket(object, header.packetType, header.version, m_body);
}

// Writes the record at the end, then links it from the stream's former last record. If a first
// record at 14,620 has a 100-byte body, the second goes to 14,620 + 20 + 100 = 14,740 with
// previous 14,620, and 14,740 becomes the first one's next link.
bool File::AppendRecordBytes(uint32_t k0, uint32_t k1, uint32_t k2, uint16_t packetType, uint8_t version,
                             const void* data, uint32_t length) {
  if (!Writable()) return false;
  const int64_t p = m_io->Seek(0, 2);
  // Positions are 32-bit: a record that would end beyond them cannot be linked.
  if (p <= 0 || static_cast<uint64_t>(p) + kRecordHeaderSize2 + length > UINT32_MAX) return false;
  const uint32_t position = static_cast<uint32_t>(p);
  const StreamKey key{k0, k1, k2};
  StreamEntry entry;
  RecordHeader header;
  if (const StreamEntry* found = m_index.Find(key)) {
    entry = *found;
    header.previousPosition = entry.lastPosition;
    entry.lastPosition = position;
    ++entry.recordCount;
  } else {
    // The index holds 256 streams and numbers are 16-bit: refuse what would not fit.
    const uint32_t number = m_index.HighestNumber() + 1;
    if (m_index.Size() >= kMaxStreams || number > 0xFFFF) return false;
    entry = {number, k0, k1, k2, position, position, 1};
  }
  header.streamNumber = static_cast<uint16_t>(entry.streamNumber);
  header.bodyLength = length;
  header.packetType = packetType;
  header.version = version;
  if (!WriteRecordHeader(header) || !WriteBytes(data, length)) return false;
  if (header.previousPosition != 0 && !SetLink(header.previousPosition, position, true)) return false;
  // The index is changed last, so after a failed write it still names only the records it had
  // before.
  m_index.Put(entry);
  m_io->SeekEnd();
  return true;
}

// Replaces the record at the position. One whose new body is no longer than the old stays where it
// is; a longer one moves to the end of the file and takes over the old links.
bool File::WriteRecordBytes(uint32_t k0, uint32_t k1, uint32_t k2, uint16_t packetType, uint8_t version,
                            uint32_t position, const void* data, uint32_t length) {
  if (!Writable()) return false;
  StreamEntry* entry = m_index.Find({k0, k1, k2});
  if (!entry || entry->firstPosition == 0) return AppendRecordBytes(k0, k1, k2, packetType, version, data, length);
  if (position == 0) position = entry->firstPosition;
  RecordHeader old;
  if (!ReadHeaderAt(position, old)) return false;
  // A position that names another stream's record (or a freed one) is refused, so a stale
  // position never overwrites a record it does not mean.
  if (old.streamNumber != entry->streamNumber) return false;
  if (length <= old.bodyLength) {
    RecordHeader header = old;
    header.packetType = packetType;
    return WriteHeaderAt(position, header) && WriteBytes(data, length);
  }
  const int64_t q64 = m_io->Seek(0, 2);
  if (q64 <= 0 || static_cast<uint64_t>(q64) + kRecordHeaderSize2 + length > UINT32_MAX) return false;
  const uint32_t q = static_cast<uint32_t>(q64);
  // Say a stream has records at 14,620, 14,740 and 14,800 and the middle one moves to 15,000. The
  // copy keeps next 14,800 and previous 14,620, and both neighbours are then pointed at 15,000.
  // The record count stays the same.
  RecordHeader moved{static_cast<uint16_t>(entry->streamNumber), length, packetType, version, old.nextPosition,
                     old.previousPosition};
  // The copy is written and linked in before the old record is freed.
  if (!WriteRecordHeader(moved) || !WriteBytes(data, length)) return false;
  bool ok = true;
  // A record without a previous one is the stream's first, so the index entry changes instead of a
  // link; the same holds for the last. A stream's only record changes both.
  if (old.previousPosition == 0) entry->firstPosition = q;
  else ok = SetLink(old.previousPosition, q, true) && ok;
  if (old.nextPosition == 0) entry->lastPosition = q;
  else ok = SetLink(old.nextPosition, q, false) && ok;
  // The freed header keeps the length, so it still tells how many bytes the old body occupies.
  RecordHeader freed;
  freed.bodyLength = old.bodyLength;
  ok = WriteHeaderAt(position, freed) && ok;
  m_io->SeekEnd();
  return ok;
}

// With a buffer, an empty body counts as a failure; without one, reading the header is enough.
bool File::ReadRecordBytes(uint32_t k0, uint32_t k1, uint32_t k2, RecordHeader& header,
                           std::vector<uint8_t>* buffer) {
  const StreamEntry* entry = m_index.Find({k0, k1, k2});
  if (!entry || !ReadHeaderAt(entry->firstPosition, header)) return false;
  if (!buffer) return true;
  const int64_t bodyStart = int64_t{entry->firstPosition} + RecordHeaderSize();
  if (header.bodyLength == 0 || header.bodyLength > FileLength() - bodyStart) return false;
  buffer->resize(header.bodyLength);
  return ReadExact(buffer->data(), header.bodyLength);
}

bool File::FindRecords(uint32_t k0, uint32_t k1, uint32_t k2, StreamRecords& out) {
  out = StreamRecords{};
  const StreamEntry* entry = m_index.Find({k0, k1, k2});
  if (!entry) {
    // The key is filled in even when the stream is missing, so WriteRecordAt can take the result
    // and append the stream's first record.
    out.entry.k0 = k0;
    out.entry.k1 = k1;
    out.entry.k2 = k2;
    return false;
  }
  out.entry = *entry;
  // The walk ends after the stream's count (or, when the index has none, after as many
  // records as the file can hold), so a cyclic chain cannot hang it.
  const uint64_t maxChain = MaxChainLength();
  // The count from the index is capped as well, because it decides how much reserve allocates.
  const uint64_t limit = entry->recordCount > 0 ? std::min<uint64_t>(entry->recordCount, maxChain) : maxChain;
  out.records.reserve(static_cast<std::size_t>(limit));
  uint32_t position = entry->firstPosition;
  while (position != 0 && m_io->IsOpen() && out.records.size() < limit) {
    RecordHeader header;
    // On a failure here, the records found so far stay in out.
    if (!ReadHeaderAt(position, header)) return false;
    out.records.push_back({0, position, header, nullptr});
    position = header.nextPosition;
  }
  return true;
}

// ---- lookups and seeks ----

std::optional<StreamEntry> File::FindStream(uint32_t k0, uint32_t k1, uint32_t k2) const {
  const StreamEntry* e = m_index.Find({k0, k1, k2});
  return e ? std::optional<StreamEntry>(*e) : std::nullopt;
}

std::optional<StreamEntry> File::FindStreamByNumber(uint32_t number) const {
  for (const auto& [key, entry] : m_index.Entries())
    if (entry.streamNumber == number) return entry;
  return std::nullopt;
}

// Several streams may share one k0; the first in the index's own order is returned.
std::optional<StreamEntry> File::FindStreamByType(uint32_t k0) const {
  for (const auto& [key, entry] : m_index.Entries())
    if (key.k0 == k0) return entry;
  return std::nullopt;
}

// In a file written here this is the index record at 256; the data records come after it.
bool File::SeekFirstRecord() {
  if (!m_io->IsOpen() || HeaderSize() == 0) return false;
  return m_io->Seek(HeaderSize(), 0) == HeaderSize();
}

// Leaves the position on a record header, ready for ReadRecordHeader or EraseRecord.
bool File::SeekToStream(uint32_t k0, uint32_t k1, uint32_t k2) {
  const StreamEntry* e = m_index.Find({k0, k1, k2});
  if (!e || !m_io->IsOpen()) return false;
  return m_io->Seek(e->firstPosition, 0) == e->firstPosition;
}

// Passing in the header just read steps along the chain; a next position of 0 ends it with false.
bool File::SeekToNext(const RecordHeader& header) {
  if (!m_io->IsOpen() || header.nextPosition == 0) return false;
  return m_io->Seek(header.nextPosition, 0) == header.nextPosition;
}

bool File::SeekToPrevious(const RecordHeader& header) {
  if (!m_io->IsOpen() || header.previousPosition == 0) return false;
  return m_io->Seek(header.previousPosition, 0) == header.previousPosition;
}

// Undoes a ReadRecordHeader, provided nothing has moved the position since: 20 bytes back in
// layout 2, 72 in layout 1.
bool File::BackUpRecordHeader() {
  if (!m_io->IsOpen() || RecordHeaderSize() == 0) return false;
  return m_io->Seek(-static_cast<int64_t>(RecordHeaderSize()), 1) >= 0;
}

}  // namespace Vyk::GenBin2
