#pragma once
// Walks over the records of a FileSet. Protocol: Next reads the next record's header (then
// available through GetRecordPosition); the caller consumes the body with ReadObject,
// ReadBytes or Skip; then Next again until it returns false.
//
//   CFileIteratorAll          every record of every file in physical order, index and freed
//                             records included (the caller sorts them out by the header)
//   CFileIteratorStream       one stream's chain, file after file
//   CFileIteratorMultiStream  several streams merged by file, then by position in the file
//
// Chain walks stop after the stream's record count in a file (or, without one, after as many
// records as the file can hold), so a cyclic chain cannot hang them.

#include <cstdint>
#include <vector>

#include "FileSet.h"

namespace Vyk::GenBin2 {

class IRecordInfoProvider {
 public:
  virtual RecordLocator GetRecordPosition() = 0;
  virtual FileSet& GetFileSet() = 0;

 protected:
  ~IRecordInfoProvider() = default;
};

class CFileIterator : public IRecordInfoProvider {
 public:
  RecordLocator GetRecordPosition() override;
  FileSet& GetFileSet() override { return m_set; }
  virtual ~CFileIterator() = default;
  virtual bool First() = 0;
  virtual bool Next() = 0;
  // Reads the current body and decodes it with the current file's formatter; an exception of
  // the formatter passes through.
  virtual bool ReadObject(void* object);
  virtual bool ReadBytes();
  // Reads the current body into `body` instead of the iterator's own buffer (for a caller that
  // decodes bodies later or elsewhere); false as ReadBytes.
  bool ReadBytesInto(std::vector<uint8_t>& body);
  virtual bool Skip();
  virtual int Count() = 0;

  const RecordHeader& Header() const { return m_header; }
  const std::vector<uint8_t>& Body() const { return m_body; }
  uint32_t Place() const { return m_place; }
  int Visited() const { return m_visited; }
  int Total() const { return m_total; }

 protected:
  explicit CFileIterator(FileSet& set) : m_set(set) {}
  // The file at a place, reopened through the set when the set tracks open files.
  File* FileAt(uint32_t place);
  // Seeks to `position` in `file` and reads the record header there into `header`.
  static bool ReadHeaderAt(File& file, uint32_t position, RecordHeader& header);
  // The most records a chain of `entry` may hold in `file`.
  static uint64_t ChainLimit(File& file, const StreamEntry& entry);
  int CountStream(const StreamKey& key);

  uint32_t m_position = 0;
  RecordHeader m_header;
  std::vector<uint8_t> m_body;
  FileSet& m_set;
  uint32_t m_place = 0;
  int m_visited = 0;
  int m_total = 0;
};

class CFileIteratorAll final : public CFileIterator {
 public:
  explicit CFileIteratorAll(FileSet& set);
  bool First() override;
  bool Next() override;
  int Count() override;
};

class CFileIteratorStream final : public CFileIterator {
 public:
  CFileIteratorStream(FileSet& set, uint32_t k0, uint32_t k1, uint32_t k2);
  CFileIteratorStream(FileSet& set, uint32_t streamNumber);
  bool First() override;
  bool Next() override;
  int Count() override;

 private:
  bool ReadInFile(uint32_t position);

  StreamEntry m_entry;
  uint32_t m_firstPlace = 0;
  uint32_t m_next = 0;
  uint64_t m_steps = 0;
  uint64_t m_limit = 0;
};

class CFileIteratorMultiStream final : public CFileIterator {
 public:
  CFileIteratorMultiStream(FileSet& set, const std::vector<StreamKey>& keys);
  CFileIteratorMultiStream(FileSet& set, const std::vector<StreamEntry>& entries);
  CFileIteratorMultiStream(FileSet& set, uint32_t k0);
  bool First() override;
  bool Next() override;
  int Count() override;

 private:
  struct sCursor {
    StreamEntry entry;
    uint32_t place = 0;
    RecordHeader header;
    uint32_t next = 0;
    uint64_t steps = 0;
    uint64_t limit = 0;
  };
  void Init(const std::vector<StreamEntry>& entries);
  // Moves the cursor to the first file from `from` on that has its stream.
  void Seat(sCursor& cursor, uint32_t from);

  std::vector<sCursor> m_cursors;
  int m_chosen = -1;
};

}  // namespace Vyk::GenBin2
