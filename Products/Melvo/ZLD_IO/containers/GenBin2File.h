#pragma once
// Vyk::GenBin2::File: a generic binary record file. A fixed header names the content format;
// behind it lie records, each in a stream, linked to the previous and next record of its
// stream. A stream index, itself a record right behind the header, lists every stream.
//
// File header, layout 2 (written), 256 bytes at 0:
//   0 uint32 kind word, 1          4 int32 content version     8 20 bytes format name (NUL-padded)
//   28 uint32 layout version, 2    32 uint32 index position    36 220 bytes reserved (kept)
// File header, layout 1 (read only), 254 bytes at 0:
//   0 20 bytes format name   20 int32 content version   24 uint32 layout version, 1
//   28 uint64 index position (high word 0, low word below 512)   36 218 bytes reserved
//
// Record header, layout 2, 20 bytes:
//   0 uint16 stream number   2 uint32 body length   6 uint16 packet type   8 uint8 packet version
//   9 3 bytes zero           12 uint32 next record of the stream   16 uint32 previous record
// Record header, layout 1 (read only), 72 bytes:
//   0 uint32 k1   4 uint32 k2   8 uint32 packet type   12 uint32 packet version
//   16 uint64 next (all bits set = none)   24 uint64 previous (same)
//   32 uint32 body length part 1   36 uint32 part 2 (length = sum)   40 32 bytes unused
//
// A file written here: header at 0, index record (stream 0, type 1, version 2, 14,344-byte
// body) at 256, data records from 14,620 in the order appended. Freed records (stream 0,
// type 0) stay where they are. Positions are unsigned 32-bit; 0 means none.
//
// Every operation reports failure as false. Exceptions of the formatter's encoding and
// decoding pass through to the caller; Open catches those raised while decoding the index.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FileFormat.h"
#include "FileIO.h"
#include "StreamIndex.h"

namespace Vyk::GenBin2 {

constexpr uint32_t kKindWord = 1;
constexpr uint32_t kCurrentLayout = 2;
constexpr uint32_t kHeaderSize2 = 256;
constexpr uint32_t kHeaderSize1 = 254;
constexpr uint32_t kRecordHeaderSize2 = 20;
constexpr uint32_t kRecordHeaderSize1 = 72;
constexpr uint32_t kFormatNameWidth = 20;
constexpr uint32_t kIndexPacketType = 1;
constexpr uint32_t kLegacyStreamType = 9999999;
// Where the first data record of a file written here lies.
constexpr uint32_t kFirstRecordPosition = kHeaderSize2 + kRecordHeaderSize2 + kStreamIndexSize;

enum FileMode : int { kClosed = 0, kWrite = 1, kRead = 2, kProbe = 3 };

struct FileHeader {
  int32_t contentVersion = 0;
  std::string formatName;
  uint32_t layoutVersion = 0;
  uint32_t indexPosition = 0;
  std::vector<uint8_t> reserved;  // 220 bytes from a layout-2 file, 218 from layout 1, else empty

  void Clear() { *this = FileHeader{}; }
};

struct RecordHeader {
  uint16_t streamNumber = 0;
  uint32_t bodyLength = 0;
  uint16_t packetType = 0;
  uint8_t version = 0;
  uint32_t nextPosition = 0;
  uint32_t previousPosition = 0;
  bool operator==(const RecordHeader&) const = default;
};

// One record of a file set: the file's place in the set (0 inside a single file), the record
// header's position, the header, and a packet object the caller may set (not owned).
struct RecordLocator {
  uint32_t place = 0;
  uint32_t position = 0;
  RecordHeader header;
  void* object = nullptr;
};

struct StreamRecords {
  StreamEntry entry;
  std::vector<RecordLocator> records;
};

class File {
 public:
  // `format` is borrowed and must outlive the file; without one the file uses its own
  // DummyFormatter. `ioKind` 0 makes a FileIO_fStream, 1 a FileIO_Std.
  explicit File(IFileFormat* format = nullptr, int ioKind = 0);
  virtual ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // mode 1 write (creates a missing file; appends to an existing valid one), 2 read, 3 probe.
  bool Open(const std::string& path, int mode, bool newFile);
  // Writes the index in mode 1 and closes the back-end; keeps the mode for Reopen.
  void Close();
  bool Reopen();
  void Flush(bool writeIndex);
  std::string GetPath() const;
  bool GetHeaderInfo(int32_t& contentVersion, uint32_t& layoutVersion, std::string& formatName);

  bool WriteRecord(uint32_t k0, uint32_t k1, uint32_t k2, uint16_t packetType, uint8_t version, const void* object);
  bool AppendRecord(uint32_t k0, uint32_t k1, uint32_t k2, uint16_t packetType, uint8_t version, const void* object);
  bool WriteRecordAt(const StreamRecords& records, std::size_t index, uint16_t packetType, uint8_t version,
                     const void* object);
  bool ReadRecord(void* object, RecordHeader& header, uint32_t k0, uint32_t k1, uint32_t k2);
  bool WriteRecordBytes(uint32_t k0, uint32_t k1, uint32_t k2, uint16_t packetType, uint8_t version,
                        uint32_t position, const void* data, uint32_t length);
  bool AppendRecordBytes(uint32_t k0, uint32_t k1, uint32_t k2, uint16_t packetType, uint8_t version,
                         const void* data, uint32_t length);
  // Reads the stream's first record; `buffer` may be null to read the header alone.
  bool ReadRecordBytes(uint32_t k0, uint32_t k1, uint32_t k2, RecordHeader& header, std::vector<uint8_t>* buffer);
  bool FindRecords(uint32_t k0, uint32_t k1, uint32_t k2, StreamRecords& out);

  std::optional<StreamEntry> FindStream(uint32_t k0, uint32_t k1, uint32_t k2) const;
  std::optional<StreamEntry> FindStreamByNumber(uint32_t number) const;
  std::optional<StreamEntry> FindStreamByType(uint32_t k0) const;

  bool SeekFirstRecord();
  bool SeekToStream(uint32_t k0, uint32_t k1, uint32_t k2);
  bool SeekToNext(const RecordHeader& header);
  bool SeekToPrevious(const RecordHeader& header);
  bool BackUpRecordHeader();

  bool ReadRecordHeader(RecordHeader& header);
  bool WriteRecordHeader(const RecordHeader& header);
  bool EraseRecord();
  bool SetLink(uint32_t position, uint32_t value, bool next);
  uint32_t HeaderSize() const;
  uint32_t RecordHeaderSize() const;
  bool ReadExact(void* buffer, uint32_t n);
  bool WriteBytes(const void* data, int64_t n);

  bool ReadHeader();
  bool WriteHeader();
  bool CheckFormatName();
  bool ReadIndex();
  bool WriteIndex();

  // The length of the open file (seeks to the end and back); -1 when closed.
  int64_t FileLength();
  // The most records a chain of this file can hold: a walk that goes further is cyclic.
  uint64_t MaxChainLength();

  int Mode() const { return m_mode; }
  IFileFormat* Format() const { return m_format; }
  IFileIO& IO() { return *m_io; }
  const FileHeader& Header() const { return m_header; }
  const StreamIndex& Index() const { return m_index; }
  uint32_t LastPosition() const { return m_lastPosition; }
  std::vector<uint8_t>& BodyBuffer() { return m_body; }

 private:
  void InitHeader();
  bool ReadHeaderInto(FileHeader& header);
  bool OpenForWriting(bool checkExisting);
  // Reads the index record; false when it is missing or damaged (an empty index is valid).
  bool ReadIndexRecord();
  bool StartAfresh();
  bool RememberLength();
  bool Writable() const { return m_mode == kWrite && m_io->IsOpen(); }
  bool ReadHeaderAt(uint32_t position, RecordHeader& header);
  bool WriteHeaderAt(uint32_t position, const RecordHeader& header);
  bool Encode(const void* object, uint16_t packetType, uint8_t version);

  StreamIndex m_index;
  int m_mode = kClosed;
  std::unique_ptr<IFileIO> m_io;
  std::unique_ptr<DummyFormatter> m_ownFormat;
  IFileFormat* m_format = nullptr;
  FileHeader m_header;
  uint32_t m_lastPosition = 0;
  std::vector<uint8_t> m_body;
  // The length of a file open for reading or probing, which does not change while it is open.
  int64_t m_readLength = -1;
};

}  // namespace Vyk::GenBin2
