/*
 * Keeps layers of fixed-size cell records in a grid file of several levels and serves them by
 * partition through a bounded cache. Create or Open comes first; Open rebuilds the layers and the
 * partition list from chained blocks, but a partition's records are read only when Find needs
 * them. Cell reads and writes go through Find, which loads or creates the partition. Changed
 * records reach the file on eviction or flush, while new blocks and the header are written at
 * once. A failed structural write sets m_writeFailed, which blocks header writes and new
 * partitions until the next Create or Open.
 */
#include "VYKGrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Unicode.h"
#include "UserInterface.h"

using namespace Vyk::Grid;

namespace Vyk {

namespace {
// Each row is a profile and each column a level, level 0 first: the number of partitions Cache
// lets stay loaded on that level before it evicts the least recently used one.
constexpr std::array<std::array<int, kGridLevels>, 3> kCacheProfiles = {{
    {512, 256, 128, 64, 48, 16},
    {256, 128, 64, 32, 24, 8},
    {128, 64, 32, 16, 12, 4},
}};

// The result is decimal, so the offsets in the error messages are decimal too.
std::string Hex(int64_t v) { return std::to_string(v); }
}  // namespace

// --- partition table --------------------------------------------------------------------------------

int32_t CVYKGridPartitionTable::Find(int32_t column, int32_t row) const {
  // Goes down four tables, picking the slot from one part of column and row at a time, highest
  // part first. A missing table means that nothing was set in that area, so the answer is -1 and
  // nothing is allocated.
  const auto& a = m_root[Digit(column, row, 12)];
  if (!a) return -1;
  const auto& b = a->k[Digit(column, row, 8)];
  if (!b) return -1;
  const auto& c = b->k[Digit(column, row, 4)];
  if (!c) return -1;
  return c->v[Digit(column, row, 0)];
}

// Creates the tables missing on the path, so memory grows only with the areas in use. The shifts
// must be the same as in Find, or a stored value would not be found again.
void CVYKGridPartitionTable::Set(int32_t column, int32_t row, int32_t value) {
  auto& a = m_root[Digit(column, row, 12)];
  if (!a) a = std::make_unique<Inner1>();
  auto& b = a->k[Digit(column, row, 8)];
  if (!b) b = std::make_unique<Inner2>();
  auto& c = b->k[Digit(column, row, 4)];
  if (!c) c = std::make_unique<Leaf>();
  c->v[Digit(column, row, 0)] = value;
}

// --- life cycle ---------------------------------------------------------------------------------------

CVYKGrid::CVYKGrid() {
  m_limits = kCacheProfiles[0];
  ResetHeader();
}

// Clear writes changed records back and may throw, which must not leave a destructor. A caller
// that has to know whether the last changes were written calls Clear itself and checks its result.
CVYKGrid::~CVYKGrid() {
  try {
    Clear(true);
  } catch (...) {
  }
}

// Sets up the header of an empty grid, in which the settings section already counts its one block
// at its fixed offset. Cell size and index mode survive the reset; a cell size that is not
// positive becomes 1.0, since the geometry divides by it.
void CVYKGrid::ResetHeader() {
  m_header = sMainHeader{};
  for (int k = 0; k < kSectionCount; ++k) {
    m_header.sections[k].number = k;
    m_header.sections[k].magic = kSectionMagics[k];
  }
  m_header.sections[kSectionSettings].count = 1;
  m_header.sections[kSectionSettings].first = kSettingsOffset;
  const double base = m_settings.baseCellSize;
  const int mode = m_settings.indexMode;
  m_settings = sSettingsBlock{};
  m_settings.baseCellSize = base > 0 ? base : 1.0;
  m_settings.indexMode = mode;
  m_level0Exists = false;
}

void CVYKGrid::SetCacheProfile(int profile) {
  m_limits = kCacheProfiles[profile == 1 || profile == 2 ? profile : 0];
}

bool CVYKGrid::Fail(const std::string& what) {
  m_lastError = what;
  return false;
}

// Throws, so the code after a call may rely on the condition just tested. Open catches the
// exception and turns it into a false result with this text.
void CVYKGrid::Corrupt(const std::string& what) const {
  throw File::FormatError(m_name, m_name + ": " + what);
}

// The cache lists hold plain pointers to partitions owned by the layers, so they are emptied
// before the layers go. Nothing is written here; changes not flushed before are dropped.
void CVYKGrid::ClearLayers() {
  for (auto& bucket : m_cache) bucket.use.clear();
  m_spare.clear();
  m_layers.clear();
}

// The flush must come before ClearLayers, which discards the records. A failed flush does not stop
// the clearing; it makes the result false and leaves the reason in m_lastError. When the file
// stays open, the origin is carried over the header reset.
bool CVYKGrid::Clear(bool closeFile) {
  bool ok = true;
  if (IsOpen() && !m_readOnly) ok = FlushPartitions();
  ClearLayers();
  const double x = m_settings.originX, y = m_settings.originY;
  ResetHeader();
  if (closeFile) {
    m_file.Abort();
    m_name.clear();
    m_originSet = false;
  } else {
    m_settings.originX = x, m_settings.originY = y;
  }
  return ok;
}

bool CVYKGrid::Create(const std::string& name, double baseCellSize, int indexMode, bool reuseOpenFile) {
  m_lastError.clear();
  // Decided before Clear, which would close the file and forget its name. A grid open read-only
  // cannot be reused, because its file has to be emptied and rewritten.
  const bool reuse = reuseOpenFile && IsOpen() && !m_readOnly;
  Clear(!reuse);
  m_originSet = false;
  m_settings.originX = m_settings.originY = 0.0;
  // The negated comparison also rejects NaN, for which each ordered comparison is false.
  if (!(baseCellSize > 0.0) || !std::isfinite(baseCellSize))
    return Fail(name + ": the base cell size must be a positive number");
  m_settings.baseCellSize = baseCellSize;
  m_settings.indexMode = indexMode;
  // The thread that creates or opens the grid is the one that shows corrupt-read messages; other
  // threads only queue them.
  m_owner = std::this_thread::get_id();
  m_writeFailed = false;
  try {
    if (reuse) {
      m_file.SetLength(0);
    } else {
      CFile64Exception error(name, 0, "");
      if (!m_file.Open(name, CFile64::Access::ReadWrite, CFile64::Share::DenyWrite, CFile64::Disposition::CreateAlways,
                       &error))
        return Fail(error.what());
    }
    m_name = name;
    m_readOnly = false;
    WriteHeader();
  } catch (const std::exception& e) {
    m_file.Abort();
    m_name.clear();
    return Fail(e.what());
  }
  return true;
}

// The origin can be set once per grid, because partition indexes and corners are computed from it
// and moving it later would shift the data already stored.
bool CVYKGrid::SetOrigin(double x, double y, bool snap) {
  if (!IsOpen() || m_readOnly || m_originSet || !std::isfinite(x) || !std::isfinite(y)) return false;
  const double c = m_settings.baseCellSize;
  // Snapping goes down to a multiple of the cell size: with c = 0.5, x = 10.7 becomes 10.5 and x =
  // -0.2 becomes -0.5.
  m_settings.originX = snap ? c * std::floor(x / c) : x;
  m_settings.originY = snap ? c * std::floor(y / c) : y;
  m_originSet = true;
  try {
    WriteHeader();
  } catch (const std::exception& e) {
    m_writeFailed = true;
    return Fail(e.what());
  }
  return true;
}

bool CVYKGrid::Open(const std::string& name, bool readOnly, bool fileAlreadyOpen) {
  m_lastError.clear();
  // The open file is kept only for the same name and the same access mode; otherwise Clear closes
  // it and it is opened again below.
  const bool keep = fileAlreadyOpen && IsOpen() && name == m_name && m_readOnly == readOnly;
  Clear(!keep);
  m_originSet = false;
  m_writeFailed = false;
  m_owner = std::this_thread::get_id();
  try {
    if (!keep) {
      CFile64Exception error(name, 0, "");
      const bool ok = readOnly ? m_file.Open(name, CFile64::Access::Read, CFile64::Share::DenyNone,
                                             CFile64::Disposition::OpenExisting, &error)
                               : m_file.Open(name, CFile64::Access::ReadWrite, CFile64::Share::DenyWrite,
                                             CFile64::Disposition::OpenExisting, &error);
      if (!ok) return Fail(error.what());
    }
    m_name = name;
    m_readOnly = readOnly;
    const int64_t length = m_file.GetLength();
    // The order is fixed: the header gives the sections that both other steps walk, and the
    // partition list needs the layers for its layer numbers and record sizes.
    ReadHeader();
    ReadLayers(length);
    ReadPartitionList(length);
  } catch (const std::exception& e) {
    // Whatever was read before the error is dropped, so a failed open leaves a closed, empty grid
    // rather than one filled halfway.
    ClearLayers();
    ResetHeader();
    m_file.Abort();
    m_name.clear();
    m_originSet = false;
    return Fail(e.what());
  }
  return true;
}

// --- header -------------------------------------------------------------------------------------------

void CVYKGrid::WriteHeader() {
  // After a failed structural write the header in memory may count blocks the file lacks:
  // writing it would make the file unreadable.
  if (m_writeFailed) throw File::Exception(m_name, m_name + ": an earlier write failed; the grid is not written further");
  m_header.magic = kFileMagic;
  uint8_t bytes[kMainHeaderSize + kSettingsSize] = {};
  WriteFields(m_header, bytes);
  WriteFields(m_settings, bytes + kSettingsOffset);
  m_file.Seek(0, CFile64::From::Begin);
  m_file.Write(bytes, sizeof bytes);
  // A zero link means that the extension block is not in the file yet. The block is appended first
  // and the settings are rewritten with its offset second, so an interruption between the two
  // leaves a zero link, which ReadHeader accepts.
  if (m_settings.head.next == 0) {
    const int64_t at = m_file.GetLength();
    uint8_t ext[kExtensionSize] = {};
    WriteFields(sExtensionBlock{}, ext);
    m_file.Seek(at, CFile64::From::Begin);
    m_file.Write(ext, sizeof ext);
    m_settings.head.next = at;
    WriteFields(m_settings, bytes + kSettingsOffset);
    m_file.Seek(kSettingsOffset, CFile64::From::Begin);
    m_file.Write(bytes + kSettingsOffset, kSettingsSize);
  }
}

// Reads both fixed blocks and tests their values before anything else uses them. The file's
// contents are not trusted: each failed test throws through Corrupt.
void CVYKGrid::ReadHeader() {
  uint8_t bytes[kMainHeaderSize + kSettingsSize];
  m_file.Seek(0, CFile64::From::Begin);
  if (m_file.Read(bytes, sizeof bytes) != sizeof bytes) Corrupt("too short for a grid file header");
  ReadFields(m_header, bytes);
  ReadFields(m_settings, bytes + kSettingsOffset);
  if (m_header.magic != kFileMagic) Corrupt("not a grid file (header magic " + std::to_string(m_header.magic) + ")");
  if (m_header.sectionCount != kSectionCount)
    Corrupt("the header lists " + std::to_string(m_header.sectionCount) + " sections, not 5");
  if (m_settings.head.kind != kKindSettings || m_settings.head.magic != kSettingsMagic)
    Corrupt("the settings block has kind " + std::to_string(m_settings.head.kind) + " and magic " +
            std::to_string(m_settings.head.magic) + " (expected 0 and 20030828)");
  if (!(m_settings.baseCellSize > 0.0) || !std::isfinite(m_settings.baseCellSize) ||
      !std::isfinite(m_settings.originX) || !std::isfinite(m_settings.originY))
    Corrupt("the settings block holds an invalid origin or base cell size");
  // The level-0 extent bounds every walk over a grid without level-0 partitions: an index
  // outside 0..65535 or a first beyond its last would make the walk's cell counts overflow.
  const sSettingsBlock& g = m_settings;
  auto index = [](int32_t v) { return v >= 0 && v <= kMaxIndex; };
  if (!index(g.minColumn) || !index(g.maxColumn) || !index(g.minRow) || !index(g.maxRow) ||
      g.minColumn > g.maxColumn || g.minRow > g.maxRow)
    Corrupt("the settings block holds an invalid level-0 extent (columns " + std::to_string(g.minColumn) + " to " +
            std::to_string(g.maxColumn) + ", rows " + std::to_string(g.minRow) + " to " + std::to_string(g.maxRow) +
            "; 0 to 65535 allowed, first not beyond last)");
  const int64_t length = m_file.GetLength();
  for (int k = 0; k < kSectionCount; ++k) {
    const sSectionEntry& s = m_header.sections[k];
    if (s.count < 0) Corrupt("section " + std::to_string(k) + " counts " + std::to_string(s.count) + " items");
    // Only a coarse test, which lets 0 through because an empty section has no blocks. The walks
    // over the chains check each block's offset again before reading it.
    for (int64_t offset : {s.first, s.last})
      if (offset < 0 || offset > length) Corrupt("section " + std::to_string(k) + " points outside the file");
  }
  const int64_t ext = m_settings.head.next;
  if (ext == 0) {
    m_originSet = m_header.sections[kSectionPartitions].count > 0;
  } else {
    // The block size is subtracted from the length instead of added to the offset, so a huge
    // offset in the file cannot overflow the test.
    if (ext < kSettingsOffset + kSettingsSize || ext > length - kExtensionSize)
      Corrupt("the extension block offset " + Hex(ext) + " lies outside the file");
    uint8_t e[kExtensionSize];
    m_file.Seek(ext, CFile64::From::Begin);
    if (m_file.Read(e, sizeof e) != sizeof e) Corrupt("the extension block is cut short");
    sExtensionBlock block;
    ReadFields(block, e);
    if (block.head.kind != kKindSettings || block.head.magic != kExtensionMagic)
      Corrupt("the extension block has kind " + std::to_string(block.head.kind) + " and magic " +
              std::to_string(block.head.magic) + " (expected 0 and 20031008)");
    // The origin is stored with the first partition; a grid holding partitions has one.
    m_originSet = m_header.sections[kSectionPartitions].count > 0;
  }
}

void CVYKGrid::ReadLayers(int64_t length) {
  const sSectionEntry& s = m_header.sections[kSectionLayers];
  // An index entry holds the layer number in one byte, hence at most 256 layers. The division
  // rejects counts that the file is too short to hold.
  if (s.count > 256 || s.count > length / kLayerBlockSize)
    Corrupt("the file lists " + std::to_string(s.count) + " layers");
  int64_t at = s.first;
  int64_t previous = 0;
  // The count ends the walk, not a zero link, so a chain that loops back on itself cannot run
  // forever.
  for (int i = 0; i < s.count; ++i) {
    const std::string where = "layer block " + std::to_string(i) + " at offset " + Hex(at);
    if (at < kMainHeaderSize + kSettingsSize || at > length - kLayerBlockSize) Corrupt(where + " lies outside the file");
    uint8_t b[kLayerBlockSize];
    m_file.Seek(at, CFile64::From::Begin);
    if (m_file.Read(b, sizeof b) != sizeof b) Corrupt(where + " is cut short");
    sLayerBlock block;
    ReadFields(block, b);
    if (block.head.kind != kKindLayer || block.head.magic != kLayerMagic) Corrupt(where + " is not a layer block");
    const auto end = std::find(block.name.begin(), block.name.end(), '\0');
    if (end == block.name.end()) Corrupt(where + ": the layer name is not terminated");
    if (block.fieldCount < 1 || block.fieldCount > kMaxLayerFields)
      Corrupt(where + " lists " + std::to_string(block.fieldCount) + " record fields (1 to 36 allowed)");
    std::vector<uint8_t> fields(block.fields.begin(), block.fields.begin() + block.fieldCount);
    auto layer = std::make_unique<CVYKGridLayer>();
    // Names written by the Windows family are in its code page; ours are UTF-8.
    layer->name = NarrowTextToUtf8(std::string(block.name.begin(), end));
    if (!layer->codec.SetLayout(layer->name, fields)) Corrupt(where + " lists a record field above 11");
    layer->codec.SetLayerId(i);
    m_layers.push_back(std::move(layer));
    previous = at;
    at = block.head.next;
  }
  // AppendToChain hangs the next block on the section's last one, so the walk must end exactly
  // there, or later layers would be linked to the wrong place.
  if (s.count > 0 && previous != s.last) Corrupt("the layer chain does not end at the section's last block");
}

void CVYKGrid::ReadPartitionList(int64_t length) {
  const sSectionEntry& blocks = m_header.sections[kSectionIndex];
  const sSectionEntry& parts = m_header.sections[kSectionPartitions];
  const int64_t count = parts.count;
  if (count > length / kPartitionHeadSize) Corrupt("the file lists " + std::to_string(count) + " partitions");
  // Rounds up: exactly kIndexEntriesPerBlock partitions need one block, and one more partition
  // needs two. Additional blocks are accepted and their entries ignored, since the inner loop
  // stops at count.
  const int64_t needed = (count + kIndexEntriesPerBlock - 1) / kIndexEntriesPerBlock;
  if (blocks.count < needed || blocks.count > length / kIndexBlockSize)
    Corrupt("the file lists " + std::to_string(blocks.count) + " partition-index blocks for " +
            std::to_string(count) + " partitions");
  if (count > 0 && (parts.last < kMainHeaderSize + kSettingsSize || parts.last > length - kPartitionHeadSize))
    Corrupt("the last partition block lies outside the file");
  std::vector<uint8_t> b(kIndexBlockSize);
  int64_t at = blocks.first;
  int64_t previous = 0;
  int64_t done = 0;
  for (int i = 0; i < blocks.count; ++i) {
    const std::string where = "partition-index block " + std::to_string(i) + " at offset " + Hex(at);
    if (at < kMainHeaderSize + kSettingsSize || at > length - kIndexBlockSize) Corrupt(where + " lies outside the file");
    m_file.Seek(at, CFile64::From::Begin);
    if (m_file.Read(b.data(), b.size()) != b.size()) Corrupt(where + " is cut short");
    sBlockHead head;
    ReadFields(head, b.data());
    if (head.kind != kKindIndex || head.magic != kPartitionMagic) Corrupt(where + " is not a partition-index block");
    for (int e = 0; e < kIndexEntriesPerBlock && done < count; ++e, ++done) {
      sIndexEntry entry;
      ReadFields(entry, b.data() + kIndexBlockHeadSize + e * kIndexEntrySize);
      const std::string what = "partition-index entry " + std::to_string(done);
      if (entry.level >= kGridLevels) Corrupt(what + " has level " + std::to_string(entry.level));
      if (entry.layer >= m_layers.size()) Corrupt(what + " names layer " + std::to_string(entry.layer));
      if (entry.column < 0 || entry.column > kMaxIndex || entry.row < 0 || entry.row > kMaxIndex)
        Corrupt(what + " has column " + std::to_string(entry.column) + " and row " + std::to_string(entry.row));
      // The size depends on the layer's record size, so the layer number has to be checked first.
      // The whole partition, not just its head, must lie inside the file.
      const int64_t size = kPartitionHeadSize + int64_t{kPartitionCells} * m_layers[entry.layer]->codec.GetRecordSize();
      if (entry.offset < kMainHeaderSize + kSettingsSize || entry.offset > length - size)
        Corrupt(what + " points to offset " + Hex(entry.offset) + ", outside the file");
      // Registers the partition without reading its records. A second entry for the same layer,
      // level and place is ignored, and the first one stays.
      AddPartitionObject(entry.layer, entry.level, entry.column, entry.row, entry.offset);
    }
    previous = at;
    at = head.next;
  }
  if (blocks.count > 0 && previous != blocks.last) Corrupt("the partition-index chain does not end at its last block");
}

// --- geometry ---------------------------------------------------------------------------------------

double CVYKGrid::GetFileSize() const {
  if (!IsOpen()) return 0.0;
  try {
    return static_cast<double>(m_file.GetLength());
  } catch (...) {
    // A length that cannot be read gives 0, the same answer as for a closed grid.
    return 0.0;
  }
}

void CVYKGrid::GetLevel0Extent(int32_t& minColumn, int32_t& maxColumn, int32_t& minRow, int32_t& maxRow) const {
  minColumn = m_settings.minColumn, maxColumn = m_settings.maxColumn;
  minRow = m_settings.minRow, maxRow = m_settings.maxRow;
}

int CVYKGrid::FindLayer(const std::string& name) const {
  for (int i = 0; i < GetLayerCount(); ++i)
    if (m_layers[i]->name == name) return i;
  return -1;
}

int CVYKGrid::GetLevelPartitionCount(int layer, int level) const {
  if (!IsLayer(layer) || level < 0 || level >= kGridLevels) return 0;
  return m_layers[layer]->levelCounts[level];
}

// Goes through all partitions of the layer, loaded or not, in the order they were added. The
// pointers stay valid until the layers are cleared, because each partition has its own allocation.
std::vector<const CVYKGridPartition*> CVYKGrid::GetPartitions(int layer, int level) const {
  std::vector<const CVYKGridPartition*> out;
  if (!IsLayer(layer)) return out;
  for (const auto& p : m_layers[layer]->partitions)
    if (p->level == level) out.push_back(p.get());
  return out;
}

// Indexes count level-0 partitions at every level, with the origin at kCentreIndex. For factor 4,
// cell size 1 and d = 300, span is 128 and floor(300 / 128) * 4 gives kCentreIndex + 8. A point
// outside the range gets the nearest allowed index, NaN gets 0, and both make the result false.
bool CVYKGrid::GetPartitionIndex(int level, double x, double y, int32_t& column, int32_t& row) const {
  const int f = LevelFactor(level);
  const double span = f * 32.0 * m_settings.baseCellSize;
  const double dx = x - (m_settings.originX - GetIndexOffsetX());
  const double dy = y - m_settings.originY;
  // The highest multiple of f in range, so that a clamped index is still the start of a partition:
  // for f = 4 it is 65532.
  const int32_t top = kMaxIndex - kMaxIndex % f;
  bool ok = true;
  auto index = [&](double d) -> int32_t {
    const double v = std::floor(d / span) * f + kCentreIndex;
    if (!(v >= 0.0)) {  // also NaN
      ok = false;
      return 0;
    }
    if (v > top) {
      ok = false;
      return top;
    }
    return static_cast<int32_t>(v);
  };
  column = index(dx);
  row = index(dy);
  return ok;
}

void CVYKGrid::GetPartitionOrigin(int level, int32_t column, int32_t row, double& west, double& south) const {
  const int shift = level >= 0 && level < kGridLevels ? kGridLevelShifts[level] : 0;
  const double p = m_settings.baseCellSize * 32.0;
  // F x ((column - 32768) div F), with div rounding down
  const int64_t dc = (int64_t{column - kCentreIndex} >> shift) << shift;
  const int64_t dr = (int64_t{row - kCentreIndex} >> shift) << shift;
  west = m_settings.originX + p * static_cast<double>(dc) - GetIndexOffsetX();
  south = m_settings.originY + p * static_cast<double>(dr);
}

void CVYKGrid::GetCellIndex(int level, double x, double y, int32_t column, int32_t row, int& cellColumn,
                            int& cellRow) const {
  double west, south;
  GetPartitionOrigin(level, column, row, west, south);
  const double s = GetCellSize(level);
  // Rounding can place a point on the partition's edge just outside it or make the quotient reach
  // 32, so the result is held to 0..31. NaN gives 0.
  auto cell = [s](double d) {
    if (!(d >= 0.0)) return 0;
    if (d >= 32.0 * s) return 31;
    return std::min(31, static_cast<int>(std::floor(d / s)));
  };
  cellColumn = cell(x - west);
  cellRow = cell(y - south);
}

void CVYKGrid::GetCellCenter(int level, int32_t column, int32_t row, int cellColumn, int cellRow, double& x,
                             double& y) const {
  double west, south;
  GetPartitionOrigin(level, column, row, west, south);
  const double s = GetCellSize(level);
  x = west + s * cellColumn + s / 2;
  y = south + s * cellRow + s / 2;
}

bool CVYKGrid::PartitionExists(int level, int32_t column, int32_t row) const {
  if (level < 0 || level >= kGridLevels) return false;
  const int f = LevelFactor(level);
  // The extent is kept in level-0 indexes, so its limits are rounded down to the start of this
  // level's partitions. With f = 4 a minColumn of 10 becomes 8; without this the coarse partition
  // covering columns 8 to 11 would be missed.
  auto down = [f](int32_t v) { return static_cast<int32_t>(f * GridFloorDiv(v, f)); };
  if (column < down(m_settings.minColumn) || column > down(m_settings.maxColumn) || row < down(m_settings.minRow) ||
      row > down(m_settings.maxRow))
    return false;
  for (int layer = 0; layer < GetLayerCount(); ++layer)
    if (PartitionExists(layer, level, column, row)) return true;
  return false;
}

bool CVYKGrid::PartitionExists(int layer, int level, int32_t column, int32_t row) const {
  if (!IsLayer(layer) || level < 0 || level >= kGridLevels || column < 0 || column > kMaxIndex || row < 0 ||
      row > kMaxIndex)
    return false;
  const int f = LevelFactor(level);
  // The tables are keyed by the index divided by the factor, so each level-0 index inside a
  // partition finds it: for f = 4, columns 8 to 11 all give 2.
  return m_layers[layer]->index[level].Find(column / f, row / f) >= 0;
}

// --- layers -----------------------------------------------------------------------------------------

bool CVYKGrid::AddLayer(const std::string& name, const std::vector<uint8_t>& fields) {
  if (!IsOpen() || m_readOnly) return Fail("the grid is not open for writing");
  if (GetLayerCount() >= 256) return Fail(m_name + ": a grid holds at most 256 layers");
  auto layer = std::make_unique<CVYKGridLayer>();
  // At most 63 bytes, cut before a character that would not fit whole.
  std::size_t n = std::min(name.size(), std::size_t{kLayerNameSize - 1});
  // Steps back while the first byte left out continues a UTF-8 character. If a two-byte character
  // sits at bytes 62 and 63, n drops from 63 to 62 and the character is left out whole.
  if (n < name.size())
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
  layer->name = name.substr(0, n);
  if (!layer->codec.SetLayout(layer->name, fields))
    return Fail(m_name + ": a layer needs 1 to 36 record fields numbered 0 to 11");
  // The id is the layer's position in m_layers, the same numbering that ReadLayers gives when the
  // file is opened again.
  layer->codec.SetLayerId(GetLayerCount());
  sLayerBlock block;
  std::copy(layer->name.begin(), layer->name.end(), block.name.begin());
  block.fieldCount = static_cast<int32_t>(fields.size());
  std::copy(fields.begin(), fields.end(), block.fields.begin());
  uint8_t bytes[kLayerBlockSize] = {};
  WriteFields(block, bytes);
  if (m_writeFailed) return Fail(m_name + ": an earlier write failed; the grid is not written further");
  try {
    AppendToChain(kSectionLayers, bytes, sizeof bytes, sizeof bytes, true);
  } catch (const std::exception& e) {
    // The section in memory may already count the block that failed, so the header must not be
    // written any more. The layer joins m_layers only after its block is in the file.
    m_writeFailed = true;
    return Fail(e.what());
  }
  m_layers.push_back(std::move(layer));
  return true;
}

// Adds a block at the end of the file and returns its offset. Only size bytes are written, while
// totalSize is the room the block takes. If a write throws, the section in memory may no longer
// match the file, so callers must see to it that m_writeFailed gets set.
int64_t CVYKGrid::AppendToChain(int section, const uint8_t* block, std::size_t size, int64_t totalSize,
                                bool writeHeader) {
  sSectionEntry& s = m_header.sections[section];
  const int64_t at = m_file.SeekToEnd();
  m_file.Write(block, size);
  if (totalSize > static_cast<int64_t>(size)) m_file.SetLength(at + totalSize);  // the rest reads as zeros
  // A block's link is its first 8 bytes, so the new offset is written right at the start of the
  // previous last block. This happens after the new block is written, so the link does not lead to
  // a block not yet there. The first block of a section is named by the header alone.
  if (s.last != 0) {
    uint8_t link[8];
    LE::Put<int64_t>(link, at);
    m_file.Seek(s.last, CFile64::From::Begin);
    m_file.Write(link, sizeof link);
  } else {
    s.first = at;
  }
  s.last = at;
  ++s.count;
  if (writeHeader) WriteHeader();
  return at;
}

// --- partitions ---------------------------------------------------------------------------------------

CVYKGridPartition* CVYKGrid::AddPartitionObject(int layer, int level, int32_t column, int32_t row, int64_t offset) {
  // Builds only the object in memory and its table entry; reading or writing the file is left to
  // the callers. Returns null when the place is already taken.
  CVYKGridLayer& l = *m_layers[layer];
  const int f = LevelFactor(level);
  if (l.index[level].Find(column / f, row / f) >= 0) return nullptr;  // listed once
  auto p = std::make_unique<CVYKGridPartition>();
  p->column = column, p->row = row, p->level = level, p->layer = layer;
  p->cellSize = GetCellSize(level);
  GetPartitionOrigin(level, column, row, p->west, p->south);
  p->east = p->west + 32 * p->cellSize;
  p->north = p->south + 32 * p->cellSize;
  p->recordSize = l.codec.GetRecordSize();
  p->blockOffset = offset;
  p->readOnly = m_readOnly;
  // The table stores the partition's position in l.partitions, which is the size before the
  // push_back below. The vector only grows until it is cleared, so positions stay right.
  l.index[level].Set(column / f, row / f, static_cast<int32_t>(l.partitions.size()));
  ++l.levelCounts[level];
  if (level == 0) {
    // The first level-0 partition replaces the extent instead of widening it, so an extent read
    // from the file is computed afresh from the partitions. Without level-0 partitions the stored
    // one stays.
    if (!m_level0Exists) {
      m_settings.minColumn = m_settings.maxColumn = column;
      m_settings.minRow = m_settings.maxRow = row;
      m_level0Exists = true;
    } else {
      m_settings.minColumn = std::min(m_settings.minColumn, column);
      m_settings.maxColumn = std::max(m_settings.maxColumn, column);
      m_settings.minRow = std::min(m_settings.minRow, row);
      m_settings.maxRow = std::max(m_settings.maxRow, row);
    }
  }
  l.partitions.push_back(std::move(p));
  return l.partitions.back().get();
}

// Writes a new index block if needed, then the partition block, its index entry and last the
// header, so the count on disk rises only after the entry it covers is in place. Callers must have
// checked layer, level and indexes.
CVYKGridPartition* CVYKGrid::CreatePartition(int layer, int level, int32_t column, int32_t row) {
  sSectionEntry& parts = m_header.sections[kSectionPartitions];
  // Each partition uses one index entry, so a count divisible by the block's capacity means that
  // the last index block is full, or that there is none yet.
  if (parts.count % kIndexEntriesPerBlock == 0) {
    std::vector<uint8_t> b(kIndexBlockHeadSize);
    WriteFields(sBlockHead{0, 0, kKindIndex, kPartitionMagic, kIndexBlockSize, 0}, b.data());
    AppendToChain(kSectionIndex, b.data(), b.size(), kIndexBlockSize, false);
  }
  const int64_t size = kPartitionHeadSize + int64_t{kPartitionCells} * m_layers[layer]->codec.GetRecordSize();
  sPartitionHead head;
  head.previous = parts.last;
  head.size = static_cast<int32_t>(size);
  uint8_t h[kPartitionHeadSize] = {};
  WriteFields(head, h);
  // Taken before AppendToChain raises parts.count; afterwards it would name the slot of the next
  // partition.
  const int64_t slot = parts.count % kIndexEntriesPerBlock;
  const int64_t at = AppendToChain(kSectionPartitions, h, sizeof h, size, false);
  sIndexEntry entry{column, row, static_cast<uint8_t>(level), static_cast<uint8_t>(layer), at};
  uint8_t e[kIndexEntrySize];
  WriteFields(entry, e);
  m_file.Seek(m_header.sections[kSectionIndex].last + kIndexBlockHeadSize + slot * kIndexEntrySize, CFile64::From::Begin);
  m_file.Write(e, sizeof e);
  CVYKGridPartition* p = AddPartitionObject(layer, level, column, row, at);
  WriteHeader();
  if (!p) return nullptr;
  p->window = m_file.OpenWindow(at, true, size);
  // The zeroed buffer matches the cell area on disk, which AppendToChain only extended with zeros,
  // so nothing has to be read back.
  TakeBuffer(p->records, static_cast<std::size_t>(kPartitionCells) * p->recordSize, true);
  Cache(*p);
  return p;
}

// Reads and checks a partition block and puts its records in the cache. A failure is not thrown:
// the partition is marked damaged with the reason in its error text, and Find then returns it
// without trying again.
bool CVYKGrid::Load(CVYKGridPartition& p) {
  const int64_t size = kPartitionHeadSize + int64_t{kPartitionCells} * p.recordSize;
  std::string error;
  try {
    auto window = m_file.OpenWindow(p.blockOffset, true, size);
    uint8_t h[kPartitionHeadSize];
    if (window->Read(h, sizeof h) != sizeof h) {
      error = "the partition block at offset " + Hex(p.blockOffset) + " is cut short";
    } else {
      sPartitionHead head;
      ReadFields(head, h);
      if (head.kind != kKindPartition || head.magic != kPartitionMagic)
        error = "the block at offset " + Hex(p.blockOffset) + " is not a partition block";
      else if (head.size != size)
        error = "the partition block at offset " + Hex(p.blockOffset) + " has size " + std::to_string(head.size) +
                ", not " + std::to_string(size);
      else {
        p.written = head.written != 0;
        // A block whose written flag is 0 has never had its cells stored, so its records are zeros
        // and the read is skipped.
        TakeBuffer(p.records, static_cast<std::size_t>(kPartitionCells) * p.recordSize, !p.written);
        if (p.written && window->Read(p.records.data(), p.records.size()) != p.records.size()) {
          p.records.clear();
          error = "the partition block at offset " + Hex(p.blockOffset) + " is cut short";
        }
      }
    }
    if (error.empty()) {
      p.window = std::move(window);
      Cache(p);
      return true;
    }
  } catch (const std::exception& e) {
    error = e.what();
  }
  p.records.clear();
  p.damaged = true;
  p.error = m_name + ": " + error;
  return false;
}

// Evicted buffers are kept for the next load of the same size: a fill or walk loads and evicts
// thousands of partitions, and fresh allocations of this size fault their pages in each time.
void CVYKGrid::TakeBuffer(CVYKGridRecordBuffer& buffer, std::size_t bytes, bool zeroed) {
  // Searches from the most recently returned buffer back. The size must match exactly, since
  // layers with other record sizes need other buffers.
  for (std::size_t i = m_spare.size(); i-- > 0;)
    if (m_spare[i].size() == bytes) {
      buffer = std::move(m_spare[i]);
      m_spare.erase(m_spare.begin() + static_cast<std::ptrdiff_t>(i));
      // A reused buffer still holds another partition's records, so it is cleared unless the
      // caller is about to overwrite it all.
      if (zeroed) std::memset(buffer.data(), 0, bytes);
      return;
    }
  buffer.Allocate(bytes, zeroed);
}

void CVYKGrid::ReturnBuffer(CVYKGridRecordBuffer& buffer) {
  if (m_spare.size() < 16) m_spare.push_back(std::move(buffer));
  buffer.clear();
}

// The list runs from the least to the most recently used partition, and p.use remembers its place
// so that it can be moved or removed without a search. The new one goes to the back before the
// eviction; as no limit is below 4, it is not the one evicted.
void CVYKGrid::Cache(CVYKGridPartition& p) {
  auto& bucket = m_cache[p.level];
  bucket.use.push_back(&p);
  p.use = std::prev(bucket.use.end());
  while (static_cast<int>(bucket.use.size()) > m_limits[p.level]) Evict(*bucket.use.front());
}

// Takes the partition off the list, writes its changes and gives up its buffer. The window must
// stay until WriteBack is done, because the records are written through it.
void CVYKGrid::Evict(CVYKGridPartition& p) {
  auto& bucket = m_cache[p.level];
  bucket.use.erase(p.use);
  try {
    WriteBack(p);
  } catch (...) {
    p.records.clear();
    p.window.reset();
    p.damaged = true;  // its changes are lost: never pretend otherwise
    throw;
  }
  ReturnBuffer(p.records);
  p.window.reset();
  CVYKGridLayer& l = *m_layers[p.layer];
  // Find returns the last partition without checking that its records are loaded, so this shortcut
  // must not keep naming one that was evicted.
  if (l.last[p.level] == &p) l.last[p.level] = nullptr;
}

void CVYKGrid::WriteBack(CVYKGridPartition& p) {
  if (!p.dirty || m_readOnly || !p.window) return;
  p.window->Seek(kPartitionHeadSize, CFile64::From::Begin);
  p.window->Write(p.records.data(), p.records.size());
  p.dirty = false;
  // The flag follows the records, so if the first write of the records fails, the block still
  // counts as never written and reads as zeros.
  if (!p.written) {
    // Only the flag byte: the rest of the head (its chain link) may have changed on disk since.
    const uint8_t one = 1;
    p.window->Seek(32, CFile64::From::Begin);
    p.window->Write(&one, 1);
    p.written = true;
  }
}

// A failure does not stop the loop, so the other partitions are still written. With several
// failures m_lastError keeps the last one.
bool CVYKGrid::FlushPartitions() {
  bool ok = true;
  for (auto& bucket : m_cache)
    for (CVYKGridPartition* p : bucket.use) {
      try {
        WriteBack(*p);
      } catch (const std::exception& e) {
        ok = Fail(e.what());
      }
    }
  return ok;
}

// Returns the partition ready for use, or a damaged one, so callers must test damaged before they
// touch its records. Null means that it does not exist and was not created. Loading errors are
// kept in the partition, but creating one may throw.
CVYKGridPartition* CVYKGrid::Find(int layer, int level, int32_t column, int32_t row, bool create) {
  if (!IsLayer(layer) || level < 0 || level >= kGridLevels) return nullptr;
  CVYKGridLayer& l = *m_layers[layer];
  CVYKGridPartition* p = l.last[level];
  if (p && p->column == column && p->row == row) return p;
  if (column < 0 || column > kMaxIndex || row < 0 || row > kMaxIndex) return nullptr;
  const int f = LevelFactor(level);
  const int32_t n = l.index[level].Find(column / f, row / f);
  if (n >= 0) {
    p = l.partitions[n].get();
    if (p->damaged) return p;
    if (p->IsLoaded()) {
      auto& use = m_cache[level].use;
      // splice moves the list node itself to the most recent end, so p->use stays valid.
      use.splice(use.end(), use, p->use);
    } else if (!Load(*p)) {
      return p;
    }
  } else {
    if (!create || m_readOnly || !IsOpen()) return nullptr;
    p = CreatePartition(layer, level, column, row);
    if (!p) return nullptr;
  }
  l.last[level] = p;
  return p;
}

const uint8_t* CVYKGrid::GetPartitionRecords(int layer, int level, int32_t column, int32_t row) {
  CVYKGridPartition* p = Find(layer, level, column, row, false);
  // The pointer leads into the cached buffer and holds only until that partition is evicted, which
  // any later access that loads or creates a partition on the same level may cause.
  return p && !p->damaged ? p->records.data() : nullptr;
}

bool CVYKGrid::ReadRecord(int layer, int level, int32_t column, int32_t row, int cellColumn, int cellRow,
                          uint8_t* buffer) {
  return ReadRecords(layer, level, column, row, cellColumn, cellRow, 1, buffer);
}

// Reads neighbouring cells of one row inside one partition: from column 30 at most two. When the
// cells cannot be read, the buffer is filled with zeros and the result is false; a count below 1
// leaves it untouched.
bool CVYKGrid::ReadRecords(int layer, int level, int32_t column, int32_t row, int cellColumn, int cellRow, int count,
                           uint8_t* buffer) {
  const int rs = GetRecordSize(layer);
  if (count <= 0) return false;
  if (cellColumn < 0 || cellRow < 0 || cellRow >= kPartitionSide || cellColumn + count > kPartitionSide) {
    if (rs) std::memset(buffer, 0, static_cast<std::size_t>(count) * rs);
    return false;
  }
  // Shows messages that other threads have queued, as soon as the owning thread reads again.
  if (m_hasPending && m_owner == std::this_thread::get_id()) DeliverPendingMessages();
  CVYKGridPartition* p = nullptr;
  try {
    p = Find(layer, level, column, row, false);
  } catch (const std::exception& e) {
    m_lastError = e.what();
  }
  if (!p || p->damaged) {
    std::memset(buffer, 0, static_cast<std::size_t>(count) * rs);
    // A partition that does not exist is an ordinary empty area and is not reported; only a
    // damaged one is.
    if (p && !p->reported) ReportCorrupt(*p, count > 1);
    return false;
  }
  // Cells lie row by row, so column 3 of row 2 is record 3 + 32 * 2 = 67.
  std::memcpy(buffer, p->records.data() + static_cast<std::size_t>(cellColumn + kPartitionSide * cellRow) * rs,
              static_cast<std::size_t>(count) * rs);
  return true;
}

// Changes the record in the cache only; the file gets it when the partition is evicted or flushed,
// so a write error can appear much later than this call.
bool CVYKGrid::WriteRecord(int layer, int level, int32_t column, int32_t row, int cellColumn, int cellRow,
                           const uint8_t* record) {
  if (!IsOpen() || m_readOnly || cellColumn < 0 || cellColumn >= kPartitionSide || cellRow < 0 ||
      cellRow >= kPartitionSide)
    return false;
  CVYKGridPartition* p;
  try {
    // After a failed structural write no partition is created any more, but cells of existing ones
    // can still be changed.
    p = Find(layer, level, column, row, !m_writeFailed);
  } catch (const std::exception& e) {
    m_writeFailed = true;
    return Fail(e.what());
  }
  if (!p || p->damaged) return false;
  const int rs = p->recordSize;
  std::memcpy(p->records.data() + static_cast<std::size_t>(cellColumn + kPartitionSide * cellRow) * rs, record, rs);
  p->dirty = true;
  return true;
}

// --- corrupt-read messages ------------------------------------------------------------------------------

std::string CVYKGrid::CorruptReadMessage(bool run, const std::string& error) {
  std::string text = run ? "CVYKGridPartition::GetBinRecords has generated an error" : "CVYKGridPartition::GetBinRecord has generated an error";
  if (!error.empty()) text += ":\n" + error + "\n";
  else text += run ? ".\n" : ":\n";
  return text + "Please try  to import this file into a new grid, as this one seems to be corrupted.";
}

// Each damaged partition is reported once: a walk over it would otherwise raise a message box
// for every cell.
void CVYKGrid::ReportCorrupt(CVYKGridPartition& p, bool run) {
  p.reported = true;
  {
    std::lock_guard<std::mutex> guard(m_messageLock);
    m_pendingMessages.push_back(CorruptReadMessage(run, p.error));
    m_hasPending = true;
  }
  // Called after the lock above is released, because DeliverPendingMessages takes the same mutex
  // and std::mutex cannot be locked twice by one thread.
  if (m_owner == std::this_thread::get_id()) DeliverPendingMessages();
}

void CVYKGrid::DeliverPendingMessages() {
  if (!m_hasPending) return;
  std::vector<std::string> messages;
  {
    std::lock_guard<std::mutex> guard(m_messageLock);
    // The messages are moved out under the lock and shown after it, so an open message box does
    // not hold up a thread that wants to queue another.
    messages.swap(m_pendingMessages);
    m_hasPending = false;
  }
  for (const auto& text : messages) Ui::Message(text, "Melvo", Ui::MessageKind::Error);
}

}  // namespace Vyk
