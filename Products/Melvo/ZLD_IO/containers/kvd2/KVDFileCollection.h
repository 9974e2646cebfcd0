#pragma once
// Several current-generation KVD files read as one set, and the walk over their pings.
//
// Vyk::KVD2::KVDFileCollection opens a list of files, orders them by the start time of their
// first history item (files without history first), keeps at most a fixed number of them open
// at once through a GenBin2 file set, and loads on demand each file's system extents and
// spatial index.
//
// Vyk::KVD2::PingIterator walks the validated pings of a collection in file order, each with
// its TPU and raw ping data packets when those are read. Whether a ping still waits for a
// companion packet is judged per file and per (system, transducer) from the file's own streams;
// a ping whose companion never comes is handed out before the next validated ping, never
// decoded over.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "FileIterator.h"
#include "FileSet.h"
#include "IProgress.h"
#include "Ping.h"
#include "SystemExtents.h"
#include "VYKTime.h"

namespace Vyk::KVD2 {

class KVDFile;
class SpatialIndex;

class KVDFileCollection {
 public:
  enum class BoxKind { Raw, Valid, Validated };
  struct sEntry {
    std::string path;
    std::unique_ptr<KVDFile> file;
    std::unique_ptr<SpatialIndex> index;
    std::optional<Box3> raw, valid, validated;
    int64_t rawCount = 0;
    CVYKTime start;  // unset without history
    sEntry();
    ~sEntry();
    sEntry(sEntry&&) noexcept;
    sEntry& operator=(sEntry&&) noexcept;
  };

  explicit KVDFileCollection(int32_t openLimit = GenBin2::FileSet::kDefaultOpenLimit);
  // AddFile (with extents, without index) and Sort.
  KVDFileCollection(const std::string& path, bool readOnly, int32_t openLimit);
  KVDFileCollection(const std::vector<std::string>& paths, bool readOnly, bool loadExtents, int32_t openLimit);
  virtual ~KVDFileCollection();
  KVDFileCollection(const KVDFileCollection&) = delete;
  KVDFileCollection& operator=(const KVDFileCollection&) = delete;

  // CloseAll, AddFile for each path (without index), Sort; the number added.
  int AddFiles(const std::vector<std::string>& paths, bool readOnly, bool loadExtents);
  // Opens the file (read, or append when not read-only); false when it does not open.
  bool AddFile(const std::string& path, bool readOnly, bool loadExtents, bool loadIndex);
  bool CloseAll();
  void Sort();
  bool LoadExtents(std::size_t entry);
  bool LoadAllExtents();
  bool LoadSpatialIndex(std::size_t entry);
  bool LoadAllSpatialIndexes();
  void ReleaseSpatialIndexes();
  std::size_t CountSpatialIndexes() const;
  int64_t GetTotalFootprintCount() const;
  // (minimum X, minimum Y, maximum X, maximum Y) over the entries that have the box and whose
  // 2-D values are not all 0; four zeros when none has.
  std::array<double, 4> GetExtentRect(BoxKind kind) const;

  std::size_t Size() const { return m_entries.size(); }
  const sEntry& Entry(std::size_t index) const { return m_entries[index]; }
  GenBin2::FileSet& FileSet() { return m_set; }

 private:
  void RebuildFileSet();

  std::vector<sEntry> m_entries;
  GenBin2::FileSet m_set;
  int32_t m_openLimit;
};

class PingIterator : public GenBin2::IRecordInfoProvider {
 public:
  PingIterator(KVDFileCollection& collection, IProgress& progress);
  virtual ~PingIterator();
  PingIterator(const PingIterator&) = delete;
  PingIterator& operator=(const PingIterator&) = delete;

  GenBin2::RecordLocator GetRecordPosition() override { return m_current; }
  GenBin2::FileSet& GetFileSet() override { return m_collection.FileSet(); }

  void SetOptions(bool readRaw, bool readTpu, bool rebuildBeamIndex);
  void SetSystemFilter(int32_t systemID);
  void SetSystemFilter(const std::vector<int32_t>& systemIDs);
  // The next completed ping; false at the end of the records. Errors of a record's Load pass
  // to the caller.
  bool Next(int32_t& systemID, int32_t& transducerID, CPing& ping);
  bool Next(std::pair<int32_t, int32_t>& ids, CPing& ping);
  void Reset();
  // Writes the ping over the current validated-ping record.
  bool RewriteCurrentPing(const CPing& ping);

  // Whether the collection's first file has raw ping data and TPU streams.
  bool FirstFileHasRaw() const { return m_firstHasRaw; }
  bool FirstFileHasTpu() const { return m_firstHasTpu; }

 private:
  struct sRecord {
    GenBin2::RecordLocator locator;
    std::vector<uint8_t> body;
    int32_t systemID = 0;
    int32_t transducerID = 0;
  };
  bool Advance(sRecord& record);
  bool HasStream(uint32_t place, uint32_t streamType, int32_t systemID, int32_t transducerID);
  bool HandOut(int32_t& systemID, int32_t& transducerID, CPing& ping);

  KVDFileCollection& m_collection;
  IProgress& m_progress;
  std::unique_ptr<GenBin2::CFileIteratorAll> m_records;
  bool m_started = false;
  int m_total = 0;  // records of the walk, counted when it starts
  bool m_readRaw = true, m_readTpu = false, m_rebuildIndex = true;
  bool m_firstHasRaw = false, m_firstHasTpu = false;
  std::set<int32_t> m_filter;
  double m_lastFraction = 0.0;
  std::string m_status, m_title;
  GenBin2::RecordLocator m_current;

  // The validated ping waiting for its companion packets.
  bool m_hasPending = false;
  CPing m_pending;
  GenBin2::RecordLocator m_pendingLocator;
  int32_t m_pendingSystem = 0, m_pendingTransducer = 0;
  bool m_pendingNeedsRaw = false, m_pendingNeedsTpu = false;
  // A validated-ping record read while another ping was pending, taken up by the next call.
  std::optional<sRecord> m_deferred;
};

}  // namespace Vyk::KVD2
