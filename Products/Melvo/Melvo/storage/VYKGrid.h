#pragma once
// An open grid file (layout in VYKGridRecords.h) as the program sees it: named layers over one
// origin and base cell size, each a sparse grid of cell records at six levels. Level L has the
// factor F(L) from {1, 2, 4, 8, 16, 64}: cells of F(L) x the base cell size, 32 x 32 of them to
// a partition. Partition indices count level-0 partitions, centred on 32768:
//   column = floor(dx / (F P)) F + 32768, dx = x - (origin x - o), P = 32 x base cell size,
//   o = origin x in index mode 1, else 0;  row = floor((y - origin y) / (F P)) F + 32768.
//
// Partitions are created on first write, loaded on first access and kept in a bounded cache
// per level (least recently used out, written back when changed), so a grid never holds a whole
// layer in memory.
//
// Every count, offset and index read from the file is checked when it is opened; a file that
// fails a check is refused (Open false, GetLastError names the file and the fault). A partition
// block found damaged when it is loaded is reported once through the user-interface callback
// (messages raised on another thread than the grid's owner wait in a queue for the owner, so a
// worker never blocks on a message box); its reads return false and it is never written.
//
// A grid is used by one thread at a time (the caller serialises access); only the message queue
// is shared between threads.

#include <array>
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "RealPolygon.h"
#include "RealRect.h"
#include "VYKGridCodec.h"
#include "VYKGridFile.h"
#include "VYKGridRecords.h"

class IProgress;

namespace Vyk {

class CVYKGridCellFilter;

inline constexpr int kGridLevels = 6;
inline constexpr std::array<int, kGridLevels> kGridLevelFactors = {1, 2, 4, 8, 16, 64};
// log2 of the factors: floor division by a factor is an arithmetic shift.
inline constexpr std::array<int, kGridLevels> kGridLevelShifts = {0, 1, 2, 3, 4, 6};

// Floor division for partition arithmetic (negative numerators round down).
constexpr int64_t GridFloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The 1024 records of a loaded partition. Records read from the file are not zeroed first.
class CVYKGridRecordBuffer {
 public:
  void Allocate(std::size_t bytes, bool zeroed) {
    m_bytes = zeroed ? std::make_unique<uint8_t[]>(bytes) : std::make_unique_for_overwrite<uint8_t[]>(bytes);
    m_size = bytes;
  }
  void clear() { m_bytes.reset(), m_size = 0; }
  bool empty() const { return !m_bytes; }
  uint8_t* data() { return m_bytes.get(); }
  const uint8_t* data() const { return m_bytes.get(); }
  std::size_t size() const { return m_size; }

 private:
  std::unique_ptr<uint8_t[]> m_bytes;
  std::size_t m_size = 0;
};

// One partition of one layer at one level.
class CVYKGridPartition {
 public:
  int32_t column = 0;
  int32_t row = 0;
  int level = 0;
  int layer = 0;
  double west = 0, south = 0, east = 0, north = 0;
  double cellSize = 0;
  int recordSize = 0;
  int64_t blockOffset = 0;
  bool readOnly = false;
  bool dirty = false;
  bool written = false;   // the block's records-written flag
  bool damaged = false;   // a load failed; never read or written again
  bool reported = false;  // the damage was reported to the user
  std::string error;      // what was wrong with the block
  std::unique_ptr<CVYKGridFile> window;  // while loaded
  CVYKGridRecordBuffer records;          // 1024 records while loaded
  std::list<CVYKGridPartition*>::iterator use;  // place in the level's use list while loaded

  bool IsLoaded() const { return !records.empty(); }
};

// The sparse table of one level: (column / F, row / F) to the partition's number in the layer's
// list; four nested tables of radix 16 per axis, empty entries -1.
class CVYKGridPartitionTable {
 public:
  int32_t Find(int32_t column, int32_t row) const;
  void Set(int32_t column, int32_t row, int32_t value);
  void Clear() { for (auto& n : m_root) n.reset(); }

 private:
  struct Leaf { std::array<int32_t, 256> v; Leaf() { v.fill(-1); } };
  struct Inner2 { std::array<std::unique_ptr<Leaf>, 256> k; };
  struct Inner1 { std::array<std::unique_ptr<Inner2>, 256> k; };
  static int Digit(int32_t column, int32_t row, int shift) { return ((column >> shift) & 15) | (((row >> shift) & 15) << 4); }
  std::array<std::unique_ptr<Inner1>, 256> m_root;
};

class CVYKGridLayer {
 public:
  std::string name;
  CVYKGridCodec codec;
  std::vector<std::unique_ptr<CVYKGridPartition>> partitions;
  std::array<CVYKGridPartitionTable, kGridLevels> index;
  std::array<int, kGridLevels> levelCounts{};
  std::array<CVYKGridPartition*, kGridLevels> last{};  // the last partition used per level
};

class CVYKGrid {
 public:
  CVYKGrid();
  ~CVYKGrid();
  CVYKGrid(const CVYKGrid&) = delete;
  CVYKGrid& operator=(const CVYKGrid&) = delete;

  // --- life cycle -------------------------------------------------------------------------------
  // Empties the object (closing the file unless reuseOpenFile), then creates the file anew, or
  // empties the open file, and writes the header. False when the file cannot be created or
  // written, or the base cell size is not a positive number.
  bool Create(const std::string& name, double baseCellSize, int indexMode, bool reuseOpenFile = false);
  // Only once per file, while open and writable: the origin, snapped down to multiples of the
  // base cell size with snap. Rewrites the header.
  bool SetOrigin(double x, double y, bool snap);
  // False when the file does not exist or fails a check (the object is then empty and closed;
  // GetLastError says why). fileAlreadyOpen: keep the open descriptor of this object's file.
  bool Open(const std::string& name, bool readOnly, bool fileAlreadyOpen = false);
  // Writes changed partitions back; false when a write failed.
  bool FlushPartitions();
  // Empties the cache (writing changed partitions back), forgets layers and header; with
  // closeFile also closes the file and forgets its name and origin. False when a write failed.
  bool Clear(bool closeFile);
  bool Close() { return Clear(true); }
  // 0 the default limits {512, 256, 128, 64, 48, 16}, 1 {256, ...}, 2 {128, ...}.
  void SetCacheProfile(int profile);

  // --- properties -------------------------------------------------------------------------------
  bool IsOpen() const { return m_file.IsOpen(); }
  bool IsReadOnly() const { return m_readOnly; }
  bool IsOriginSet() const { return m_originSet; }
  void GetOrigin(double& x, double& y) const { x = m_settings.originX, y = m_settings.originY; }
  double GetBaseCellSize() const { return m_settings.baseCellSize; }
  int GetIndexMode() const { return m_settings.indexMode; }
  double GetCellSize(int level) const { return LevelFactor(level) * m_settings.baseCellSize; }
  double GetIndexOffsetX() const { return m_settings.indexMode == 1 ? m_settings.originX : 0.0; }
  double GetFileSize() const;
  int32_t GetHeaderId() const { return m_header.magic; }
  const std::string& GetFileName() const { return m_name; }
  const std::string& GetLastError() const { return m_lastError; }
  const Grid::sMainHeader& GetMainHeader() const { return m_header; }
  const Grid::sSettingsBlock& GetSettings() const { return m_settings; }
  // The level-0 partition extent: smallest and largest column and row.
  void GetLevel0Extent(int32_t& minColumn, int32_t& maxColumn, int32_t& minRow, int32_t& maxRow) const;

  int GetLayerCount() const { return static_cast<int>(m_layers.size()); }
  bool IsLayer(int layer) const { return layer >= 0 && layer < GetLayerCount(); }
  int FindLayer(const std::string& name) const;
  // The grid's default codec for an invalid layer.
  const CVYKGridCodec& GetLayerCodec(int layer) const { return IsLayer(layer) ? m_layers[layer]->codec : m_defaultCodec; }
  int GetRecordSize(int layer) const { return GetLayerCodec(layer).GetRecordSize(); }
  int GetLevelPartitionCount(int layer, int level) const;
  // The partitions listed for a layer and level, in the order they were created.
  std::vector<const CVYKGridPartition*> GetPartitions(int layer, int level) const;

  // Refused on a read-only grid; the name is cut to 63 characters; 1 to 36 field numbers 0..11;
  // at most 256 layers (the index entry keeps the layer number in a byte).
  bool AddLayer(const std::string& name, const std::vector<uint8_t>& fields);

  // --- geometry ---------------------------------------------------------------------------------
  static int LevelFactor(int level) { return level >= 0 && level < kGridLevels ? kGridLevelFactors[level] : 1; }
  // False when the result was clamped to 0..65535.
  bool GetPartitionIndex(int level, double x, double y, int32_t& column, int32_t& row) const;
  void GetCellIndex(int level, double x, double y, int32_t column, int32_t row, int& cellColumn, int& cellRow) const;
  void GetCellCenter(int level, int32_t column, int32_t row, int cellColumn, int cellRow, double& x, double& y) const;
  // The west and south edges of a partition.
  void GetPartitionOrigin(int level, int32_t column, int32_t row, double& west, double& south) const;
  bool PartitionExists(int level, int32_t column, int32_t row) const;
  bool PartitionExists(int layer, int level, int32_t column, int32_t row) const;

  // --- records ----------------------------------------------------------------------------------
  // Copies the cell record into buffer; a partition that does not exist (or is damaged)
  // zero-fills the record and gives false.
  bool ReadRecord(int layer, int level, int32_t column, int32_t row, int cellColumn, int cellRow, uint8_t* buffer);
  // A run of count records of one cell row, from cellColumn (cellColumn + count <= 32).
  bool ReadRecords(int layer, int level, int32_t column, int32_t row, int cellColumn, int cellRow, int count,
                   uint8_t* buffer);
  // Creates the partition when needed; false on a read-only grid, for indices outside 0..65535,
  // a damaged partition or a failed write.
  bool WriteRecord(int layer, int level, int32_t column, int32_t row, int cellColumn, int cellRow,
                   const uint8_t* record);
  // The 1024 records of a loaded partition (null when it does not exist or is damaged); valid
  // until the next call that loads a partition of the same level.
  const uint8_t* GetPartitionRecords(int layer, int level, int32_t column, int32_t row);

  // --- level and area operations ------------------------------------------------------------------
  // Rebuilds levels 1 to 5 of a layer from level 0 inside area (everything when the area is
  // null). False when the progress asked to stop or a write failed.
  bool RebuildLevels(int layer, const CRealRectPosUp& area, IProgress* progress);
  // Zeroes the cells holding data at the layer's finest level in use whose centre lies inside
  // (or, inside false, outside) the polygon (every cell when polygon is null or empty) and that
  // the filter does not accept (null: accepts nothing). False when the progress asked to stop.
  bool ClearCells(int layer, const CRealPolygon* polygon, bool inside, const CVYKGridCellFilter* filter,
                  IProgress* progress);

  // Delivers corrupt-read messages queued by other threads (call on the owner thread).
  void DeliverPendingMessages();
  // The message shown when the records of a damaged partition are read: one record or a run,
  // with the error text or without one.
  static std::string CorruptReadMessage(bool run, const std::string& error);

 private:
  struct sCacheBucket {
    std::list<CVYKGridPartition*> use;  // most recent at the back
  };

  void ResetHeader();
  void ClearLayers();
  bool Fail(const std::string& what);
  void ReadHeader();
  void ReadLayers(int64_t length);
  void ReadPartitionList(int64_t length);
  void WriteHeader();
  int64_t AppendToChain(int section, const uint8_t* block, std::size_t size, int64_t totalSize, bool writeHeader);
  CVYKGridPartition* AddPartitionObject(int layer, int level, int32_t column, int32_t row, int64_t offset);
  CVYKGridPartition* Find(int layer, int level, int32_t column, int32_t row, bool create);
  bool Load(CVYKGridPartition& p);
  void Cache(CVYKGridPartition& p);
  void TakeBuffer(CVYKGridRecordBuffer& buffer, std::size_t bytes, bool zeroed);
  void ReturnBuffer(CVYKGridRecordBuffer& buffer);
  void Evict(CVYKGridPartition& p);
  void WriteBack(CVYKGridPartition& p);
  CVYKGridPartition* CreatePartition(int layer, int level, int32_t column, int32_t row);
  void ReportCorrupt(CVYKGridPartition& p, bool run);
  [[noreturn]] void Corrupt(const std::string& what) const;

  CVYKGridFile m_file;
  Grid::sMainHeader m_header;
  Grid::sSettingsBlock m_settings;
  std::string m_name;
  bool m_readOnly = false;
  bool m_originSet = false;
  bool m_level0Exists = false;
  bool m_writeFailed = false;  // a write failed: no more structural writes (see WriteHeader)
  CVYKGridCodec m_defaultCodec;
  std::vector<std::unique_ptr<CVYKGridLayer>> m_layers;
  std::array<sCacheBucket, kGridLevels> m_cache;
  std::vector<CVYKGridRecordBuffer> m_spare;  // buffers of evicted partitions
  std::array<int, kGridLevels> m_limits{};
  std::string m_lastError;
  std::thread::id m_owner;
  std::mutex m_messageLock;
  std::vector<std::string> m_pendingMessages;
  std::atomic<bool> m_hasPending{false};
};

}  // namespace Vyk
