/*
 * Holds a list of KVD files ordered by start time and walks their pings as one sequence. The
 * entries and the GenBin2 file set are kept in the same order, so an entry's index is also its
 * place in the set, and sorting has to rebuild the set. PingIterator reads the records of that set
 * one by one, keeps a decoded validated ping pending while its TPU and raw packets arrive, and
 * then hands it out. Options and filters should be set before the first Next, and
 * RewriteCurrentPing acts on the ping handed out last.
 */
#include "KVDFileCollection.h"

#include <algorithm>

#include "History.h"
#include "KVD2FileFormat.h"
#include "KVDFile.h"
#include "RecordEditor.h"
#include "SpatialIndex.h"

namespace Vyk::KVD2 {

// These members are defined here because the header merely declares KVDFile and SpatialIndex, and
// a unique_ptr needs the complete type to destroy its object.
KVDFileCollection::sEntry::sEntry() = default;
KVDFileCollection::sEntry::~sEntry() = default;
KVDFileCollection::sEntry::sEntry(sEntry&&) noexcept = default;
KVDFileCollection::sEntry& KVDFileCollection::sEntry::operator=(sEntry&&) noexcept = default;

// The limit is also kept in a member because it is set again after each Clear of the file set.
KVDFileCollection::KVDFileCollection(int32_t openLimit) : m_openLimit(openLimit) { m_set.SetOpenLimit(openLimit); }

// A constructor cannot report a file that fails to open; Size() is then 0.
KVDFileCollection::KVDFileCollection(const std::string& path, bool readOnly, int32_t openLimit)
    : KVDFileCollection(openLimit) {
  AddFile(path, readOnly, true, false);
  Sort();
}

KVDFileCollection::KVDFileCollection(const std::vector<std::string>& paths, bool readOnly, bool loadExtents,
                                     int32_t openLimit)
    : KVDFileCollection(openLimit) {
  AddFiles(paths, readOnly, loadExtents);
}

KVDFileCollection::~KVDFileCollection() { CloseAll(); }

// Replaces the present content instead of adding to it. Paths that do not open are skipped, so the
// result may be smaller than the number of paths, and sorting once at the end is enough.
int KVDFileCollection::AddFiles(const std::vector<std::string>& paths, bool readOnly, bool loadExtents) {
  CloseAll();
  int added = 0;
  for (const std::string& path : paths)
    if (AddFile(path, readOnly, loadExtents, false)) ++added;
  Sort();
  return added;
}

// The entry goes to the end of the list, so the caller has to call Sort afterwards to restore the
// time order. Failing to load extents or index does not change the result.
bool KVDFileCollection::AddFile(const std::string& path, bool readOnly, bool loadExtents, bool loadIndex) {
  auto file = std::make_unique<KVDFile>();
  if (!file->Open(path, readOnly ? KVDFile::kRead : KVDFile::kAppend)) return false;
  sEntry entry;
  entry.path = path;
  CHistoryItem first;
  if (file->ReadFirstHistoryItem(first)) entry.start = first.GetStartTime();
  entry.file = std::move(file);
  // The set gets a plain pointer into the KVDFile, which lives on the heap behind a unique_ptr. It
  // stays good when the entry is moved or the vector grows, but not once the entry is destroyed.
  m_set.AddFile(&entry.file->File());
  m_entries.push_back(std::move(entry));
  // Both loads work by index, so they must come after the file has joined the set and the list.
  if (loadExtents) LoadExtents(m_entries.size() - 1);
  if (loadIndex) LoadSpatialIndex(m_entries.size() - 1);
  return true;
}

bool KVDFileCollection::CloseAll() {
  // The set is emptied first so that it holds no pointers to files that are about to be destroyed.
  m_set.Clear(false);
  for (sEntry& entry : m_entries)
    if (entry.file) entry.file->Close();
  m_entries.clear();
  m_set.SetOpenLimit(m_openLimit);
  return true;
}

// Restores the rule that place i in the set is entry i. A place number kept from before a Sort may
// name a different file afterwards.
void KVDFileCollection::RebuildFileSet() {
  m_set.Clear(false);
  m_set.SetOpenLimit(m_openLimit);
  for (sEntry& entry : m_entries) m_set.AddFile(&entry.file->File());
}

void KVDFileCollection::Sort() {
  // Being stable, the sort leaves files with equal start times in the order they were added.
  std::stable_sort(m_entries.begin(), m_entries.end(),
                   [](const sEntry& a, const sEntry& b) { return a.start < b.start; });
  RebuildFileSet();
}

bool KVDFileCollection::LoadExtents(std::size_t index) {
  if (index >= m_entries.size()) return false;
  sEntry& entry = m_entries[index];
  // Called for its effect: the set keeps a limited number of files open, and the read below needs
  // this one open.
  m_set.GetFile(static_cast<uint32_t>(index));
  // The cached boxes are used only when all three are there. A file that lacks one of them is read
  // again on each call.
  if (entry.raw && entry.valid && entry.validated) return true;
  SystemExtentsContainer extents;
  if (!entry.file->ReadSystemExtents(extents)) return false;
  entry.raw = extents.GetRawBox();
  entry.valid = extents.GetValidBox();
  entry.validated = extents.GetValidatedBox();
  entry.rawCount = static_cast<int64_t>(extents.GetRawCount());
  return true;
}

// The &= does not short-circuit, so the files after a failure are still tried. An empty collection
// gives true here but false in LoadAllSpatialIndexes.
bool KVDFileCollection::LoadAllExtents() {
  bool all = true;
  for (std::size_t i = 0; i < m_entries.size(); ++i) all &= LoadExtents(i);
  return all;
}

bool KVDFileCollection::LoadSpatialIndex(std::size_t index) {
  if (index >= m_entries.size()) return false;
  sEntry& entry = m_entries[index];
  if (!entry.index && entry.file->HasSpatialIndex()) {
    m_set.GetFile(static_cast<uint32_t>(index));
    entry.index = std::make_unique<SpatialIndex>();
    // An index whose read reports failure is dropped, so a non-null pointer can stand for a loaded
    // index and a later call tries again.
    if (!entry.file->ReadSpatialIndex(*entry.index)) entry.index.reset();
  }
  return entry.index != nullptr;
}

bool KVDFileCollection::LoadAllSpatialIndexes() {
  bool all = !m_entries.empty();
  for (std::size_t i = 0; i < m_entries.size(); ++i) all &= LoadSpatialIndex(i);
  return all;
}

// Frees the trees but keeps the files, so LoadSpatialIndex can read them again.
void KVDFileCollection::ReleaseSpatialIndexes() {
  for (sEntry& entry : m_entries) entry.index.reset();
}

std::size_t KVDFileCollection::CountSpatialIndexes() const {
  return static_cast<std::size_t>(
      std::count_if(m_entries.begin(), m_entries.end(), [](const sEntry& e) { return e.index != nullptr; }));
}

// Entries whose extents have not been loaded count as 0, so load the extents first for a full
// total.
int64_t KVDFileCollection::GetTotalFootprintCount() const {
  int64_t total = 0;
  for (const sEntry& entry : m_entries) total += entry.rawCount;
  return total;
}

// Boxes from 10, 20 to 30, 40 and from 5, 25 to 35, 30 give 5, 20, 35, 40. Entries whose extents
// are not loaded have no boxes and do not contribute.
std::array<double, 4> KVDFileCollection::GetExtentRect(BoxKind kind) const {
  std::array<double, 4> rect{0, 0, 0, 0};
  bool any = false;
  for (const sEntry& entry : m_entries) {
    const std::optional<Box3>& box =
        kind == BoxKind::Raw ? entry.raw : kind == BoxKind::Valid ? entry.valid : entry.validated;
    if (!box) continue;
    const Box3& b = *box;  // minimum X, Y, Z, maximum X, Y, Z
    // A box with zero X and Y limits counts as empty, whatever its Z values. Merging it would
    // stretch the rectangle to the origin.
    if (b[0] == 0 && b[1] == 0 && b[3] == 0 && b[4] == 0) continue;
    if (!any) {
      // The first box replaces the initial zeros; taking the minimum against them would pull
      // positive coordinates down to 0.
      rect = {b[0], b[1], b[3], b[4]};
      any = true;
      continue;
    }
    rect[0] = std::min(rect[0], b[0]);
    rect[1] = std::min(rect[1], b[1]);
    rect[2] = std::max(rect[2], b[3]);
    rect[3] = std::max(rect[3], b[4]);
  }
  return rect;
}

// ---- ping iterator ----

PingIterator::PingIterator(KVDFileCollection& collection, IProgress& progress)
    : m_collection(collection),
      m_progress(progress),
      m_records(std::make_unique<GenBin2::CFileIteratorAll>(collection.FileSet())) {
  // Asked once, of the file that is first at this moment; a later Sort does not update the flags.
  // An empty collection leaves both false.
  if (collection.Size() > 0) {
    m_firstHasRaw = collection.Entry(0).file->HasRawPingData();
    m_firstHasTpu = collection.Entry(0).file->HasTpuData();
  }
}

PingIterator::~PingIterator() = default;

void PingIterator::SetOptions(bool readRaw, bool readTpu, bool rebuildBeamIndex) {
  m_readRaw = readRaw;
  m_readTpu = readTpu;
  m_rebuildIndex = rebuildBeamIndex;
}

void PingIterator::SetSystemFilter(int32_t systemID) { m_filter = {systemID}; }

// Replaces the earlier filter. An empty list lets the records of every system through.
void PingIterator::SetSystemFilter(const std::vector<int32_t>& systemIDs) {
  m_filter = std::set<int32_t>(systemIDs.begin(), systemIDs.end());
}

// Clearing m_started makes the next Advance begin at the first record again. The pending ping and
// the deferred record are dropped, while options and filter stay.
void PingIterator::Reset() {
  m_started = false;
  m_hasPending = false;
  m_deferred.reset();
  m_lastFraction = 0.0;
  m_progress.Update(ProgressInfo{m_lastFraction, m_status, m_title});
}

// A stream entry without records counts as absent, so no ping waits for a packet from it.
bool PingIterator::HasStream(uint32_t place, uint32_t streamType, int32_t systemID, int32_t transducerID) {
  GenBin2::File* file = m_collection.FileSet().GetFile(place);
  if (!file) return false;
  const GenBin2::StreamEntry* entry = file->Index().Find(
      {streamType, static_cast<uint32_t>(systemID), static_cast<uint32_t>(transducerID)});
  return entry && entry->recordCount > 0;
}

// The next record of a wanted packet type and system, with its body read.
bool PingIterator::Advance(sRecord& record) {
  for (;;) {
    if (!m_started) {
      m_started = true;
      m_total = m_records->Count();
      if (!m_records->First()) return false;
    }
    if (!m_records->Next()) return false;
    // The count comes from the stream indexes; the walk may meet records they do not list.
    const int total = m_total;
    // Capped at the total so that the percentage cannot pass 100. The product is formed in 64
    // bits: 30,000,000 records times 100 would not fit in 32.
    const int64_t visited = std::min<int64_t>(m_records->Visited(), total);
    const int percent = total > 0 ? static_cast<int>(visited * 100 / total) : 0;
    // Reports only when the whole percentage changes. Adding 0.5 rounds the stored fraction, since
    // 0.29 times 100 can come out just under 29 and would otherwise be cut to 28.
    if (percent != static_cast<int>(m_lastFraction * 100.0 + 0.5)) {
      m_lastFraction = percent * 0.01;
      m_progress.Update(ProgressInfo{m_lastFraction, m_status, m_title});
    }
    const GenBin2::RecordHeader& header = m_records->Header();
    const bool wanted = header.packetType == kPacketValidatedPing ||
                        (header.packetType == kPacketRawPingData && m_readRaw) ||
                        (header.packetType == kPacketTpuData && m_readTpu);
    // Stays empty for an unwanted packet type and for a stream number that the file does not list;
    // both cases are skipped below together with filtered systems.
    std::optional<GenBin2::StreamEntry> stream;
    if (wanted) {
      if (GenBin2::File* file = m_collection.FileSet().GetFile(m_records->Place()))
        stream = file->FindStreamByNumber(header.streamNumber);
    }
    if (!stream || (!m_filter.empty() && m_filter.count(static_cast<int32_t>(stream->k1)) == 0)) {
      m_records->Skip();
      continue;
    }
    record.locator = m_records->GetRecordPosition();
    record.systemID = static_cast<int32_t>(stream->k1);
    record.transducerID = static_cast<int32_t>(stream->k2);
    record.body.clear();
    if (header.bodyLength > 0) {
      if (!m_records->ReadBytes()) return false;  // a cut-off body ends the walk
      record.body = m_records->Body();
    }
    return true;
  }
}

// m_current is set here and not on reading, because the walk may already have read past this ping.
// GetRecordPosition and RewriteCurrentPing thus refer to the ping the caller holds.
bool PingIterator::HandOut(int32_t& systemID, int32_t& transducerID, CPing& ping) {
  systemID = m_pendingSystem;
  transducerID = m_pendingTransducer;
  ping = m_pending;
  m_current = m_pendingLocator;
  m_hasPending = false;
  return true;
}

// With raw and TPU wanted and both streams present, the records V1, T1, R1 complete ping 1 at R1.
// If V2 follows V1 directly, V2 is deferred, ping 1 is returned without companions, and the next
// call starts with V2.
bool PingIterator::Next(int32_t& systemID, int32_t& transducerID, CPing& ping) {
  FileFormat format;
  for (;;) {
    sRecord record;
    // The deferred record comes before anything new from the walk, which has already moved past
    // it.
    if (m_deferred) {
      record = std::move(*m_deferred);
      m_deferred.reset();
    } else if (!Advance(record)) {
      // At the end of the records a ping that still waits is handed out with what it has.
      if (m_hasPending) return HandOut(systemID, transducerID, ping);
      return false;
    }
    const GenBin2::RecordHeader& header = record.locator.header;
    if (header.packetType == kPacketValidatedPing) {
      if (m_hasPending) {
        m_deferred = std::move(record);
        return HandOut(systemID, transducerID, ping);
      }
      // Starts from a fresh ping so that no TPU or raw data of the previous one remains. The index
      // suppression is set before decoding so that it is in force during the decode.
      m_pending = CPing();
      m_pending.SetIndexSuppression(!m_rebuildIndex);
      // When this fails nothing is pending, so the companion packets of the dropped ping are
      // passed over as well.
      if (!format.DecodePacket(&m_pending, header.packetType, header.version, record.body)) continue;
      const uint32_t place = record.locator.place;
      m_pendingLocator = record.locator;
      m_pendingSystem = record.systemID;
      m_pendingTransducer = record.transducerID;
      // Asks the file this ping came from, since files in one collection can differ in their
      // companion streams. Without such a stream the ping is complete at once.
      m_pendingNeedsRaw = m_readRaw && HasStream(place, kStreamRawPingData, record.systemID, record.transducerID);
      m_pendingNeedsTpu = m_readTpu && HasStream(place, kStreamTpu, record.systemID, record.transducerID);
      m_hasPending = true;
      if (!m_pendingNeedsRaw && !m_pendingNeedsTpu) return HandOut(systemID, transducerID, ping);
      continue;
    }
    // A companion packet belongs to the pending ping of the same file and keys; others are
    // left alone.
    if (!m_hasPending || record.locator.place != m_pendingLocator.place || record.systemID != m_pendingSystem ||
        record.transducerID != m_pendingTransducer)
      continue;
    if (header.packetType == kPacketTpuData) {
      // A packet that does not decode leaves its flag set, so the ping goes on waiting until the
      // raw packet, the next validated ping or the end.
      if (!format.DecodePacket(&m_pending.Tpu(), header.packetType, header.version, record.body)) continue;
      m_pendingNeedsTpu = false;
    } else {
      if (!format.DecodePacket(&m_pending.RawFootprints(), header.packetType, header.version, record.body)) continue;
      m_pendingNeedsRaw = false;
      m_pendingNeedsTpu = false;  // the raw packet comes last
    }
    if (!m_pendingNeedsRaw && !m_pendingNeedsTpu) return HandOut(systemID, transducerID, ping);
  }
}

bool PingIterator::Next(std::pair<int32_t, int32_t>& ids, CPing& ping) { return Next(ids.first, ids.second, ping); }

bool PingIterator::RewriteCurrentPing(const CPing& ping) {
  // Position 0 is taken to mean that no ping has been handed out.
  if (m_current.position == 0) return false;
  GenBin2::RecordEditor editor(m_collection.FileSet());
  // A copy is used so that m_current does not keep a pointer to the caller's ping.
  GenBin2::RecordLocator locator = m_current;
  locator.object = const_cast<CPing*>(&ping);
  return editor.RewriteRecord(locator, true);
}

}  // namespace Vyk::KVD2
