/*
 * Walks record chains or whole files across a FileSet by moving the files' own handles. Next
 * leaves the handle just after a record header, and ReadBytes, ReadObject or Skip goes on from
 * there, so nothing else may move that handle in between. Stream walks follow the next position
 * stored in each header and find the stream again by key in later files. The all-records walk
 * relies on the handle's position alone.
 */
#include "FileIterator.h"

#include <algorithm>
#include <exception>

namespace Vyk::GenBin2 {

// ---- common ----

RecordLocator CFileIterator::GetRecordPosition() { return {m_place, m_position, m_header, nullptr}; }

File* CFileIterator::FileAt(uint32_t place) {
  if (place >= m_set.Size()) return nullptr;
  if (!m_set.OpenList().empty()) return m_set.GetFile(place);
  return m_set.Files()[place];
}

// Position 0 marks the end of a chain, so it is refused before any seek.
bool CFileIterator::ReadHeaderAt(File& file, uint32_t position, RecordHeader& header) {
  if (position == 0 || !file.IO().IsOpen()) return false;
  if (file.IO().Seek(position, 0) != position) return false;
  return file.ReadRecordHeader(header);
}

uint64_t CFileIterator::ChainLimit(File& file, const StreamEntry& entry) {
  const uint64_t maxChain = file.MaxChainLength();
  // A record count of 5 in a file with room for 1000 records gives 5; a count of 0 gives 1000.
  return entry.recordCount > 0 ? std::min<uint64_t>(entry.recordCount, maxChain) : maxChain;
}

int CFileIterator::CountStream(const StreamKey& key) {
  int64_t total = 0;
  for (File* file : m_set.Files())
    if (file)
      if (const StreamEntry* e = file->Index().Find(key)) total += e->recordCount;
  // The sum is 64-bit and capped, so huge counts give INT32_MAX instead of a negative total.
  return static_cast<int>(std::min<int64_t>(total, INT32_MAX));
}

bool CFileIterator::ReadBytes() { return ReadBytesInto(m_body); }

bool CFileIterator::ReadBytesInto(std::vector<uint8_t>& body) {
  File* file = FileAt(m_place);
  if (!file || !file->IO().IsOpen() || m_header.bodyLength == 0) return false;
  const int64_t here = file->IO().Tell();
  const int64_t length = file->FileLength();
  // The length is checked against the bytes left before the buffer grows, so a damaged header
  // cannot ask for a huge allocation. At 900 in a 1000-byte file, a body of 200 fails.
  if (here < 0 || m_header.bodyLength > length - here) return false;
  body.resize(m_header.bodyLength);
  return file->ReadExact(body.data(), m_header.bodyLength);
}

bool CFileIterator::ReadObject(void* object) {
  if (!object) return false;
  File* file = FileAt(m_place);
  if (!file || !file->Format() || !ReadBytes()) return false;
  return file->Format()->DecodePacket(object, m_header.packetType, m_header.version, m_body);
}

bool CFileIterator::Skip() {
  File* file = FileAt(m_place);
  if (!file || !file->IO().IsOpen()) return false;
  m_body.clear();
  try {
    // The seek is relative to the current position, so call this instead of reading the body;
    // after a read it would jump past the following record.
    return file->IO().Seek(m_header.bodyLength, 1) >= 0;
  } catch (const std::exception&) {
    return false;
  }
}

// ---- all records ----

CFileIteratorAll::CFileIteratorAll(FileSet& set) : CFileIterator(set) {
  First();
  m_total = Count();
}

bool CFileIteratorAll::First() {
  m_visited = 0;
  m_place = m_set.Size();
  bool found = false;
  // The loop goes on after the first hit because Next reads from wherever each handle stands, so
  // later files must be placed at their first record as well.
  for (uint32_t place = 0; place < m_set.Size(); ++place) {
    File* file = FileAt(place);
    if (file && file->SeekFirstRecord() && !found) {
      m_place = place;
      found = true;
    }
  }
  return found;
}

bool CFileIteratorAll::Next() {
  for (; m_place < m_set.Size(); ++m_place) {
    File* file = FileAt(m_place);
    if (!file || !file->IO().IsOpen()) continue;
    const int64_t position = file->IO().Tell();
    if (position <= 0 || position > UINT32_MAX) continue;
    // A failed header read is taken as the end of this file, and the walk goes on with the next.
    if (file->ReadRecordHeader(m_header)) {
      m_position = static_cast<uint32_t>(position);
      ++m_visited;
      return true;
    }
  }
  return false;
}

// Adds up the counts in the indexes without walking. Next also returns records the index does not
// count, so Visited may differ from Total.
int CFileIteratorAll::Count() {
  int64_t total = 0;
  for (File* file : m_set.Files())
    if (file)
      for (const auto& [key, entry] : file->Index().Entries()) total += entry.recordCount;
  return static_cast<int>(std::min<int64_t>(total, INT32_MAX));
}

// ---- one stream ----

CFileIteratorStream::CFileIteratorStream(FileSet& set, uint32_t k0, uint32_t k1, uint32_t k2) : CFileIterator(set) {
  m_entry.k0 = k0;
  m_entry.k1 = k1;
  m_entry.k2 = k2;
  m_firstPlace = set.Size();
  for (uint32_t place = 0; place < set.Size(); ++place) {
    File* file = FileAt(place);
    if (!file) continue;
    if (auto e = file->FindStream(k0, k1, k2)) {
      m_entry = *e;
      m_firstPlace = place;
      break;
    }
  }
  // When no file has the stream, the requested key is dropped, so First returns false and Count
  // gives 0.
  if (m_firstPlace == set.Size()) m_entry = StreamEntry{};
  First();
  m_total = Count();
}

// The number is looked up only until one file knows it. Later files are matched by that entry's
// key, not by the number.
CFileIteratorStream::CFileIteratorStream(FileSet& set, uint32_t streamNumber) : CFileIterator(set) {
  m_firstPlace = set.Size();
  for (uint32_t place = 0; place < set.Size(); ++place) {
    File* file = FileAt(place);
    if (!file) continue;
    if (auto e = file->FindStreamByNumber(streamNumber)) {
      m_entry = *e;
      m_firstPlace = place;
      break;
    }
  }
  First();
  m_total = Count();
}

bool CFileIteratorStream::First() {
  m_place = m_firstPlace;
  m_next = m_entry.firstPosition;
  m_visited = 0;
  m_steps = 0;
  m_limit = 0;
  m_header = RecordHeader{};
  if (File* file = FileAt(m_place)) m_limit = ChainLimit(*file, m_entry);
  return m_next != 0;
}

// Reads one record of the chain and remembers its successor. The step limit is what ends a chain
// that loops back on itself.
bool CFileIteratorStream::ReadInFile(uint32_t position) {
  File* file = FileAt(m_place);
  if (!file || m_steps >= m_limit || !ReadHeaderAt(*file, position, m_header)) return false;
  m_position = position;
  m_next = m_header.nextPosition;
  ++m_steps;
  ++m_visited;
  return true;
}

bool CFileIteratorStream::Next() {
  if (m_place >= m_set.Size()) return false;
  if (m_next != 0 && ReadInFile(m_next)) return true;
  const StreamKey key = m_entry.Key();
  // Reached when the chain ends or a read fails; the rest of a broken chain is given up in this
  // file only. Steps and limit start afresh for each file, since each has its own chain and count.
  while (++m_place < m_set.Size()) {
    File* file = FileAt(m_place);
    if (!file) continue;
    const StreamEntry* e = file->Index().Find(key);
    if (!e || e->firstPosition == 0) continue;
    m_steps = 0;
    m_limit = ChainLimit(*file, *e);
    if (ReadInFile(e->firstPosition)) return true;
  }
  m_next = 0;
  return false;
}

int CFileIteratorStream::Count() {
  if (m_entry.k0 == 0 && m_entry.firstPosition == 0) return 0;
  return CountStream(m_entry.Key());
}

// ---- several streams ----

CFileIteratorMultiStream::CFileIteratorMultiStream(FileSet& set, const std::vector<StreamKey>& keys)
    : CFileIterator(set) {
  std::vector<StreamEntry> entries;
  File* first = FileAt(0);
  for (const StreamKey& key : keys) {
    // The key is kept even when the first file lacks the stream, so Seat can still find it in
    // later files.
    StreamEntry entry{0, key.k0, key.k1, key.k2};
    if (first)
      if (auto e = first->FindStream(key.k0, key.k1, key.k2)) entry = *e;
    entries.push_back(entry);
  }
  Init(entries);
}

CFileIteratorMultiStream::CFileIteratorMultiStream(FileSet& set, const std::vector<StreamEntry>& entries)
    : CFileIterator(set) {
  Init(entries);
}

CFileIteratorMultiStream::CFileIteratorMultiStream(FileSet& set, uint32_t k0) : CFileIterator(set) {
  File* first = FileAt(0);
  // The keys come from the index of the file at place 0 and are then followed through the later
  // files.
  Init(first ? first->Index().GetEntries(k0) : std::vector<StreamEntry>{});
}

void CFileIteratorMultiStream::Init(const std::vector<StreamEntry>& entries) {
  for (const StreamEntry& entry : entries) {
    sCursor cursor;
    cursor.entry = entry;
    m_cursors.push_back(cursor);
  }
  m_total = Count();
  First();
}

void CFileIteratorMultiStream::Seat(sCursor& cursor, uint32_t from) {
  cursor.next = 0;
  cursor.steps = 0;
  for (uint32_t place = from; place < m_set.Size(); ++place) {
    File* file = FileAt(place);
    if (!file) continue;
    const StreamEntry* e = file->Index().Find(cursor.entry.Key());
    if (e && e->firstPosition > 0) {
      cursor.place = place;
      cursor.next = e->firstPosition;
      cursor.limit = ChainLimit(*file, *e);
      return;
    }
  }
  // A place equal to the set's size marks the cursor as finished, and Next passes over it.
  cursor.place = m_set.Size();
}

bool CFileIteratorMultiStream::First() {
  m_visited = 0;
  m_chosen = -1;
  bool any = false;
  for (sCursor& cursor : m_cursors) {
    cursor.header = RecordHeader{};
    Seat(cursor, 0);
    any = any || cursor.place < m_set.Size();
  }
  return any;
}

bool CFileIteratorMultiStream::Next() {
  for (;;) {
    int chosen = -1;
    for (std::size_t i = 0; i < m_cursors.size(); ++i) {
      const sCursor& c = m_cursors[i];
      if (c.place >= m_set.Size() || c.next == 0) continue;
      // The lowest file wins, then the lowest position. Cursors at file 0 position 500, file 0
      // position 300 and file 1 position 40 yield 300 first, and file 1 waits until both chains in
      // file 0 are done.
      if (chosen < 0 || c.place < m_cursors[chosen].place ||
          (c.place == m_cursors[chosen].place && c.next < m_cursors[chosen].next))
        chosen = static_cast<int>(i);
    }
    if (chosen < 0) return false;
    sCursor& cursor = m_cursors[chosen];
    File* file = FileAt(cursor.place);
    const uint32_t position = cursor.next;
    if (!file || cursor.steps >= cursor.limit || !ReadHeaderAt(*file, position, cursor.header)) {
      // An unreadable record or a spent limit ends this stream in this file. The cursor moves to a
      // later file each time, so the loop ends.
      Seat(cursor, cursor.place + 1);
      continue;
    }
    m_chosen = chosen;
    ++cursor.steps;
    m_header = cursor.header;
    m_place = cursor.place;
    m_position = position;
    ++m_visited;
    cursor.next = cursor.header.nextPosition;
    if (cursor.next == 0) {
      Seat(cursor, cursor.place + 1);
      // Seat moved other files' handles: come back to the record just read.
      if (File* current = FileAt(m_place)) current->IO().Seek(int64_t{m_position} + current->RecordHeaderSize(), 0);
    }
    return true;
  }
}

int CFileIteratorMultiStream::Count() {
  int64_t total = 0;
  // A key given twice has two cursors, so its records are both visited and counted twice.
  for (const sCursor& cursor : m_cursors) total += CountStream(cursor.entry.Key());
  return static_cast<int>(std::min<int64_t>(total, INT32_MAX));
}

}  // namespace Vyk::GenBin2
