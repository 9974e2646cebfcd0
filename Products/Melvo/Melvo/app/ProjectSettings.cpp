/*
 * Reads a project settings file of versions 1 to 8 into one value record, answers folder,
 * colour-map and value queries from it, and can reload it when a named event is set. A read starts
 * from a record of defaults, fills it without holding a lock and swaps it in under m_lock, so
 * queries never see a half-read record. Load does this on the caller's thread; the watch thread
 * does it through FreshValues, ReadFresh and Adopt. The watcher has its own lock, which is taken
 * before m_lock.
 */
#include "ProjectSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>

#include "FileIO.h"
#include "Logging.h"
#include "MfcArchive.h"
#include "NamedEvent.h"
#include "PathHelpers.h"
#include "ProcessInstance.h"
#include "RecordLayout.h"
#include "Registry.h"
#include "TextConversion.h"
#include "UserInterface.h"
#include "VYKRegistry.h"

namespace Vyk {

namespace {

using Mfc::CArchiveException;
using Mfc::CArchiveReader;

constexpr int kProductProjectTool = 3;
// A project settings file is some 15 KB; anything far larger is not one.
constexpr std::size_t kMaxFileBytes = 16u << 20;
constexpr int kOldBlockBytes = 392;
constexpr int kTableBytes = sProjectSettingsValues::kEntries * CProjectSettings::kRangeEntryBytes;
constexpr int kAllTablesBytes = sProjectSettingsValues::kTables * kTableBytes;
// How long the watch thread waits on the named event before it looks at its stop request.
constexpr auto kWatchSlice = std::chrono::milliseconds(50);
// After a successful reload, before the event is reset (other watchers see it meanwhile).
constexpr auto kSettleAfterReload = std::chrono::milliseconds(100);
constexpr auto kStopTimeout = std::chrono::milliseconds(1000);

// ---- fixed text fields ---------------------------------------------------------------------

// A char[260] field: the text up to its first zero, at most 259 bytes; text that is not UTF-8
// is taken as Windows-1252.
std::string DecodeFixedText(const uint8_t* p, int size) {
  const int limit = size - 1;
  int length = 0;
  while (length < limit && p[length] != 0) ++length;
  std::string_view raw(reinterpret_cast<const char*>(p), static_cast<std::size_t>(length));
  if (Text::IsValidUtf8(raw)) return std::string(raw);
  return Text::Cp1252ToUtf8(raw, Text::Cp1252Unassigned::Control);
}

// Keeps at most 259 bytes, never cutting a UTF-8 sequence in two.
std::string ClipFixedText(const std::string& text) {
  const std::size_t limit = CProjectSettings::kFixedTextBytes - 1;
  if (text.size() <= limit) return text;
  // text[end] is the first byte dropped. If it continues a sequence, the cut moves back to that
  // sequence's lead byte: a three-byte character at bytes 258 to 260 leaves 258 bytes.
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// A field description that Record::Layout takes beside its own Field and Zeros: it reads and
// writes one text member and gives its bytes as the half-open range Begin to End.
template <class R>
struct SFixedText {
  std::string R::*member;
  int offset;
  int size;
  void Read(const uint8_t* p, R& r) const { r.*member = DecodeFixedText(p + offset, size); }
  void Write(uint8_t* p, const R& r) const {
    const std::string text = ClipFixedText(r.*member);
    // Clearing the whole field first leaves zeros behind the text. With the text clipped below the
    // field's size, at least one terminating zero remains.
    std::memset(p + offset, 0, static_cast<std::size_t>(size));
    std::memcpy(p + offset, text.data(), text.size());
  }
  constexpr int Begin() const { return offset; }
  constexpr int End() const { return offset + size; }
};

template <class R>
constexpr SFixedText<R> FixedText(std::string R::*member, int offset) {
  return {member, offset, CProjectSettings::kFixedTextBytes};
}

// A range entry as stored (288 bytes).
constexpr auto kRangeLayout = Record::Layout<sProjectColourRange>(
    CProjectSettings::kRangeEntryBytes, Record::Field(&sProjectColourRange::flag, 0),
    Record::Zeros<sProjectColourRange>(4, 4), Record::Field(&sProjectColourRange::minimum, 8),
    Record::Field(&sProjectColourRange::maximum, 16), FixedText(&sProjectColourRange::colourMapFile, 24),
    Record::Zeros<sProjectColourRange>(284, 4));
// Stops the build if the layout leaves a gap. The text field runs from 24 to 284, and the four
// zero bytes after it complete the 288.
static_assert(kRangeLayout.Covers());

// The old block of versions 1 to 3 (392 bytes).
struct sOldBlock {
  std::array<int32_t, 5> values1to5{};
  std::string path;
  std::array<double, 6> minima{};
  std::array<double, 6> maxima{};
  std::array<int32_t, 3> values6to8{};
};
// The offsets follow from the sizes: 5 integers end at 20, the 260-byte text at 280, two sets of 6
// doubles at 328 and 376, 3 integers at 388, and 4 zero bytes make 392.
constexpr auto kOldBlockLayout = Record::Layout<sOldBlock>(
    kOldBlockBytes, Record::ArrayField(&sOldBlock::values1to5, 0), FixedText(&sOldBlock::path, 20),
    Record::ArrayField(&sOldBlock::minima, 280), Record::ArrayField(&sOldBlock::maxima, 328),
    Record::ArrayField(&sOldBlock::values6to8, 376), Record::Zeros<sOldBlock>(388, 4));
static_assert(kOldBlockLayout.Covers());

// ---- tables ---------------------------------------------------------------------------------

struct sKindEntry {
  uint32_t kind;
  const char* subFolder;
  const char* extension;
  const char* filter;
};

// Every folder kind with its sub-folder, default extension and file filter.
constexpr sKindEntry kKinds[] = {
    {1, "/Database", "db", "VYK Databases (*.db)|*.db|"},
    {2, "/DxfToWdx", "wdx", "WDX Files (*.wdx)|*.wdx|All Files (*.*)|*.*|"},
    {4, "/GridData", "grd", "Sounding Grid Files (*.grd)|*.grd|"},
    {8, "/LineData", "pro", "Project Files (*.pro)|*.pro|"},
    {16, "/Tide", "hwk", "Tide Files (*.hwk; *.hwm)|*.hwk; *.hwm|"},
    {32, "/Mapping", "pro", "Project Files (*.pro)|*.pro|"},
    {64, "/Support", "", "Support Files (*.lsf; *.shp; *.par; *.asc)|*.lsf; *.shp; *.par; *.asc|"},
    {128, "/Graphics", "", "All Graphic Files (*.*)|*.*|"},
    {256, "/DtmData", "", "DTM Files (*.pts; *.txt)|*.pts; *.txt|All Files (*.*)|*.*|"},
    {512, "/Export", "txt", "Export Files (*.txt)|*.txt|All Files (*.*)|*.*|"},
    {1024, "/Import", "", "All Import Files (*.*)|*.*|"},
    {2048, "/LogFiles", "log", "Log Files (*.log)|*.log|All Files (*.*)|*.*|"},
    {4096, "/Results", "res", "Results Files (*.res)|*.res|"},
    {8192, "/TEMP", "", "All Files (*.*)|*.*|"},
    {16384, "/Database", "db", "VYK Databases (*.db)|*.db|"},
    {32768, "/DxfToWdx", "dxf", "DXF Files (*.dxf)|*.dxf|All Files (*.*)|*.*|"},
    {65536, "/Export/PRO", "pro", "Export Pro Files (*.pro)|*.pro|All Files (*.*)|*.*|"},
    {131072, "/Export/Donar", "dia", "Export Donar Files (*.dia)|*.dia|All Files (*.*)|*.*|"},
    {262144, "/Export/Vantor", "xml", "Export XML Files (*.xml)|*.xml|All Files (*.*)|*.*|"},
    {524288, "/Geoid", "pro", "Geoid Files (*.pro; *.bin)|*.pro; *.bin|"},
    {1048576, "/Settings", "xml", "Settings (*.xml)|*.xml|All Files (*.*)|*.*|"},
    {2097152, "/Settings/Display", "xml", "Display Settings (*.xml)|*.xml|All Files (*.*)|*.*|"},
    {4194304, "/Settings/LogFile", "xml", "Generic Layout Files (*.xml)|*.xml|"},
    {8388608, "/Settings/Export", "xml", "Generic Layout Files (*.xml)|*.xml|"},
    {16777216, "/Annotations", "twb", "Annotation Files (*.twb)|*.twb|"},
    {33554432, "/Recordings", "", "Project Settings (*.pjh)|*.pjh|"},
    {67108864, "/Settings/VesselTypes", "", "Project Settings (*.pjh)|*.pjh|"},
    {134217728, "/Tide/TideDefinition", "", "Tide Files (*.hwk)|*.hwk|"},
    {268435456, "/Tide/TideData", "", "Tide Files (*.hwm)|*.hwm|"},
    {536870912, "/Annotations/Icons", "", "Icon Files (*.png)|*.png|"},
};
constexpr const char* kOtherFilter = "Project Settings (*.pjh)|*.pjh|";

// Matches the whole number, not single bits: a combination such as 12 finds no entry, and the
// callers then fall back to their default answer.
const sKindEntry* FindKind(uint32_t kind) {
  for (const sKindEntry& e : kKinds)
    if (e.kind == kind) return &e;
  return nullptr;
}

constexpr uint32_t kSharedKinds = 1 | 2 | 4 | 8 | 16 | 32 | 64 | 128 | 32768 | 524288 | 1048576 | 2097152 |
                                  4194304 | 8388608 | 16777216;
// Starting values of projectFolderMask, replaced by the one a file stores. GetFolder looks for a
// shared kind under the project folder when its bit is set and under the shared root when it is
// clear. This mask has bit 8 set and bit 4 clear, so line data comes from the project and grid
// data from the shared root. The mask below sets the bits of all shared kinds.
constexpr uint32_t kMaskLastProject = 0x0710A85B;
constexpr uint32_t kMaskSettingsFile = 0xF9FFFFFF;

// Accepted range and default of project values 1 to 12 and the single-map flag.
struct sValueRule {
  int32_t low, high, defaultValue;
  bool any;
};
// Indexed as `values` is: entry 0 rules project value 1, and entry 12 the single-map flag. The
// fifth entry has `any` set, so its bounds of 0 are not applied and its default of 24 may lie
// outside them.
constexpr sValueRule kValueRules[13] = {
    {-1, 14, 0, false}, {0, 11, 2, false}, {0, 1, 0, false}, {0, 1, 1, false}, {0, 0, 24, true},
    {0, 3, 1, false},   {0, 1, 0, false},  {0, 1, 1, false}, {0, 3, 0, false}, {0, 3, 0, false},
    {0, 2, 0, false},   {-13, 12, 0, false}, {0, 1, 1, false},
};

// Default minimum and maximum of entries 0 to 5 of tables 0 to 3.
constexpr double kRangeDefaults[4][6][2] = {
    {{-25, 0}, {-2, 2}, {0, 1}, {1136073600, 1136160000}, {0, 10}, {-5, 5}},
    {{0, 655}, {0, 10}, {0, 100}, {1136073600, 1136160000}, {0, 10}, {-5, 5}},
    {{0, 655}, {0, 10}, {0, 100}, {1136073600, 1136160000}, {0, 10}, {-5, 5}},
    {{0, 100}, {0, 1}, {0, 100}, {1136073600, 1136160000}, {0, 10}, {-5, 5}},
};

void DefaultTables(sProjectSettingsValues& v) {
  // Resets all entries first, colour-map names included; the loops then give ranges to the first
  // six entries of the first four tables only.
  for (auto& table : v.colourTables) table.fill(sProjectColourRange{});
  for (int t = 0; t < 4; ++t)
    for (int e = 0; e < 6; ++e) {
      v.colourTables[t][e].minimum = kRangeDefaults[t][e][0];
      v.colourTables[t][e].maximum = kRangeDefaults[t][e][1];
    }
}

// Value numbers (1-based) in the order the files store them.
constexpr int kOrderVersion7[] = {7, 8, 10, 1, 6, 4, 3, 9, 2, 5, 11, 12};
// Versions 5 and 6 use this order. Values it does not name keep their defaults, here 11 and 12;
// version 4 below also lacks value 10.
constexpr int kOrderVersion5[] = {7, 8, 10, 1, 6, 4, 3, 9, 2, 5};
constexpr int kOrderVersion4[] = {7, 8, 1, 6, 4, 3, 9, 2, 5};

// ---- reading --------------------------------------------------------------------------------

std::string ReadFixed(CArchiveReader& ar) {
  uint8_t field[CProjectSettings::kFixedTextBytes];
  ar.ReadBytes(field, sizeof field);
  return DecodeFixedText(field, sizeof field);
}

// The order holds 1-based value numbers, hence n - 1: the first integer of a version 7 file is
// value 7 and goes to values[6].
template <std::size_t N>
void ReadValues(CArchiveReader& ar, sProjectSettingsValues& v, const int (&order)[N]) {
  for (int n : order) v.values[static_cast<std::size_t>(n - 1)] = ar.ReadInt32();
}

template <std::size_t N>
void ReadDoubles(CArchiveReader& ar, std::array<double, N>& out) {
  for (double& d : out) d = ar.ReadDouble();
}

// The text before the last separator, and after it.
void SplitAtLastSeparator(const std::string& path, std::string& folder, std::string& name) {
  // Both separators count, whatever the platform, as stored paths may use either. "maps/a.map"
  // gives "maps" and "a.map"; "/a.map" gives an empty folder. The outputs must not be the same
  // string as `path`, which is still read after `folder` is written.
  const std::size_t at = path.find_last_of("\\/");
  if (at == std::string::npos) {
    folder.clear();
    name = path;
  } else {
    folder = path.substr(0, at);
    name = path.substr(at + 1);
  }
}

// Files below version 7 hold one colour-map path and six ranges.
void ConvertOldColours(sProjectSettingsValues& v, const std::string& path, const std::array<double, 6>& minima,
                       const std::array<double, 6>& maxima) {
  std::string folder, name;
  SplitAtLastSeparator(path, folder, name);
  v.colourMapFolder = folder;
  v.singleColourMapFile = name;
  // One map for everything is what these files mean, so the single-map flag is switched on
  // whatever its default.
  v.values[12] = 1;
  // Must come before the names are filled in, because it resets whole entries and would wipe them.
  DefaultTables(v);
  for (int t = 0; t < 4; ++t)
    for (int e = 0; e < 6; ++e) v.colourTables[t][e].colourMapFile = name;
  // Only these four old ranges are taken over, and only into table 0. Entries 3 and 4, like the
  // other tables, keep the default ranges.
  for (int e : {0, 1, 2, 5}) {
    v.colourTables[0][e].minimum = minima[e];
    v.colourTables[0][e].maximum = maxima[e];
  }
}

void ReadArchive(CArchiveReader& ar, sProjectSettingsValues& v) {
  // Kept so that a version error points at the version byte rather than at the position after it.
  const std::size_t versionAt = ar.Position();
  const int version = ar.ReadUInt8();
  // Set before the failure below, so the record that Load adopts after such a failure still tells
  // that the file was newer.
  if (version > CProjectSettings::kVersion) v.loadState = CProjectSettings::kLoadNewerVersion;
  if (version < 1 || version > CProjectSettings::kVersion)
    ar.Fail(CArchiveException::badSchema, versionAt,
            "File " + ar.Source() + " has project settings version " + std::to_string(version) +
                "; versions 1 to 8 are known");
  if (version < CProjectSettings::kVersion) v.loadState = CProjectSettings::kLoadOlderVersion;

  // Only version 1 stores the project folder. It replaces the one Read took from the file's path;
  // later versions keep the path's folder.
  if (version == 1) v.projectFolder = ar.ReadString();
  v.sharedRoot = ar.ReadString();
  // The fields have no tags, so unused strings must still be read to reach the next one. Both
  // branches consume two strings, and databaseName follows in every version.
  if (version >= 4) {
    v.secondString = ar.ReadString();
    (void)ar.ReadString();  // unused
  } else {
    (void)ar.ReadString();
    (void)ar.ReadString();
  }
  v.databaseName = ar.ReadString();
  v.projectFolderMask = ar.ReadUInt32();
  // Versions 1 and 2 have neither field; the flag then keeps its default of 1 and passes the check
  // below.
  if (version >= 3) {
    v.lastString = ar.ReadString();
    v.lastFlag = ar.ReadInt32();
  }

  if (version >= 7) {
    ReadValues(ar, v, kOrderVersion7);
    v.values[12] = ar.ReadInt32();
    v.colourMapFolder = ReadFixed(ar);
    v.singleColourMapFile = ReadFixed(ar);
    v.secondName = ReadFixed(ar);
    // All tables are read in one piece and then decoded entry by entry: entry 2 of table 1 starts
    // one table plus 2 * 288 = 576 bytes in.
    std::vector<uint8_t> tables(kAllTablesBytes);
    ar.ReadBytes(tables.data(), tables.size());
    for (int t = 0; t < sProjectSettingsValues::kTables; ++t)
      for (int e = 0; e < sProjectSettingsValues::kEntries; ++e)
        kRangeLayout.Read(tables.data() + t * kTableBytes + e * CProjectSettings::kRangeEntryBytes,
                          v.colourTables[t][e]);
    // Version 8 is version 7 with these two fields added at the end.
    if (version == 8) {
      v.extraName = ReadFixed(ar);
      v.extraBlock.resize(CProjectSettings::kExtraBlockBytes);
      ar.ReadBytes(v.extraBlock.data(), v.extraBlock.size());
    }
  } else if (version >= 4) {
    if (version >= 5) ReadValues(ar, v, kOrderVersion5);
    else ReadValues(ar, v, kOrderVersion4);
    // These versions store the maxima ahead of the minima, the reverse of the older 392-byte
    // block. Reading them the other way round would turn the ranges over.
    std::array<double, 6> maxima{}, minima{};
    ReadDoubles(ar, maxima);
    ReadDoubles(ar, minima);
    const std::string path = ReadFixed(ar);
    // Version 6 carries one more text field that is not kept; reading it makes `end` below the
    // position behind it.
    if (version == 6) (void)ReadFixed(ar);
    ConvertOldColours(v, path, minima, maxima);
  } else {
    // Versions 1 to 3 hold values 1 to 8 in number order inside the block; 9 to 12 keep their
    // defaults.
    uint8_t block[kOldBlockBytes];
    ar.ReadBytes(block, sizeof block);
    sOldBlock old;
    kOldBlockLayout.Read(block, old);
    for (int i = 0; i < 5; ++i) v.values[static_cast<std::size_t>(i)] = old.values1to5[static_cast<std::size_t>(i)];
    for (int i = 0; i < 3; ++i) v.values[static_cast<std::size_t>(5 + i)] = old.values6to8[static_cast<std::size_t>(i)];
    ConvertOldColours(v, old.path, old.minima, old.maxima);
  }

  // Every value in its accepted range.
  const std::size_t end = ar.Position();
  if (v.lastFlag != 0 && v.lastFlag != 1)
    ar.Fail(CArchiveException::badIndex, end, "the last flag is " + std::to_string(v.lastFlag) + "; 0 or 1 is expected");
  // Checked after the whole record is read, so the position reported is the end of the data and
  // not the faulty field. A value 2 of 12 fails here because 11 is its highest.
  for (std::size_t i = 0; i < 13; ++i) {
    const sValueRule& rule = kValueRules[i];
    if (rule.any || (v.values[i] >= rule.low && v.values[i] <= rule.high)) continue;
    const std::string name = i == 12 ? std::string("the single-map flag") : "project value " + std::to_string(i + 1);
    ar.Fail(CArchiveException::badIndex, end,
            name + " is " + std::to_string(v.values[i]) + "; " + std::to_string(rule.low) + " to " +
                std::to_string(rule.high) + " is accepted");
  }
}

// The whole file, or false with the reason.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "Cannot open the project settings file \"" + path + "\": " + FileIO::Reason(errno) + ".";
    return false;
  }
  struct stat st {};
  // Asks the open descriptor, not the path, so type and size belong to the file being read even if
  // the path is replaced meanwhile.
  bool ok = ::fstat(fd, &st) == 0;
  if (!ok) {
    error = "Cannot read the project settings file \"" + path + "\": " + FileIO::Reason(errno) + ".";
  } else if (!S_ISREG(st.st_mode)) {
    // A directory can be opened read-only too, so the successful open above does not rule one out.
    error = "The project settings file \"" + path + "\" is not a file.";
    ok = false;
  } else if (static_cast<uint64_t>(st.st_size) > kMaxFileBytes) {
    error = "The project settings file \"" + path + "\" is " + std::to_string(st.st_size) +
            " bytes long, far more than a project settings file holds.";
    ok = false;
  } else {
    bytes.resize(static_cast<std::size_t>(st.st_size));
    // An empty file is no file error: it passes as zero bytes, and the archive reader is left to
    // reject it.
    const int rc = bytes.empty() ? 0 : FileIO::ReadAt(fd, bytes.data(), bytes.size(), 0);
    // An end of file sooner than the size promised is let through. The resize has already zeroed
    // the buffer, and the archive reader judges what is there.
    if (rc != 0 && rc != FileIO::kEndOfFile) {
      error = "Cannot read the project settings file \"" + path + "\": " + FileIO::Reason(rc) + ".";
      ok = false;
    }
  }
  ::close(fd);
  return ok;
}

// A missing key, a missing value and a value that is not text all give the same empty answer, so
// callers need only one check.
std::string QueryString(std::string_view keyPath, std::string_view name) {
  Registry::CKey key;
  if (Registry::CKey::Open(Registry::Root::CurrentUser, keyPath, Registry::kQueryValue, key) != Registry::Status::Success)
    return {};
  Registry::sValue value;
  if (key.QueryValue(name, value) != Registry::Status::Success) return {};
  if (value.type != Registry::REG_SZ && value.type != Registry::REG_EXPAND_SZ) return {};
  std::string text(value.data.begin(), value.data.end());
  // Registry text may be stored with its terminating zero, which must not become part of the path.
  const std::size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  return text;
}

CProcessInstance<CProjectSettings> g_instance;

}  // namespace

// ---- values -------------------------------------------------------------------------------------

sProjectSettingsValues sProjectSettingsValues::Defaults(int32_t sourceKind) {
  // Each load starts from a new record like this one, so a field that an older version lacks gets
  // its default and not a leftover of the file read before.
  sProjectSettingsValues v;
  v.sourceKind = sourceKind;
  v.projectFolderMask = sourceKind == CProjectSettings::kSourceLastProject ? kMaskLastProject : kMaskSettingsFile;
  v.lastFlag = 1;
  for (std::size_t i = 0; i < 13; ++i) v.values[i] = kValueRules[i].defaultValue;
  DefaultTables(v);
  v.loadState = CProjectSettings::kLoadCurrentVersion;
  return v;
}

// ---- watch thread -------------------------------------------------------------------------------

// The thread's state lives in a block that the thread shares: when the thread does not end in
// time, the owner lets go of it and detaches the thread, which then finds no owner to write to.
class CProjectSettings::CWatcher {
 public:
  CWatcher(CProjectSettings& owner, const sWatch& watch) : m_shared(std::make_shared<sShared>()) {
    m_shared->owner = &owner;
    // The floor of 10 ms keeps a zero or negative delay from turning the retries after a failed
    // read into a busy loop.
    m_shared->retryDelay = std::chrono::milliseconds(std::max(10, watch.retryDelayMs));
    // Created here, so that a failure to create it is the constructor's and no thread starts.
    m_shared->event = std::make_unique<Ipc::CNamedEvent>(watch.eventName, true, false);
    // Started last, when the block is complete. The thread receives its own shared_ptr, which
    // keeps the block alive even after a detach.
    m_thread = std::thread(&CWatcher::Run, m_shared);
  }

  ~CWatcher() {
    {
      // The flag changes under the lock; otherwise a thread between its check and its wait could
      // miss the notification and sleep its full time.
      std::lock_guard<std::mutex> guard(m_shared->lock);
      m_shared->stop = true;
    }
    m_shared->changed.notify_all();
    bool ended;
    {
      std::unique_lock<std::mutex> lock(m_shared->lock);
      ended = m_shared->changed.wait_for(lock, kStopTimeout, [&] { return m_shared->ended; });
      // Done in the same hold of the lock as the failed wait. The thread has either finished with
      // the owner or will find null when it next takes the lock, so the owner can then be
      // destroyed.
      if (!ended) m_shared->owner = nullptr;
    }
    if (ended) {
      // Joining is brief here: once `ended` is set, the thread has only its notification left to
      // send.
      m_thread.join();
    } else {
      LogMessage(1, "CProjectSettings: the watch thread did not end within %d ms; it is left to end on its own",
                 static_cast<int>(kStopTimeout.count()));
      m_thread.detach();
    }
  }

 private:
  // `lock` guards stop, ended and owner. The delay and the event are set before the thread starts
  // and after that are used only by it.
  struct sShared {
    std::mutex lock;
    std::condition_variable changed;
    bool stop = false;
    bool ended = false;
    CProjectSettings* owner = nullptr;
    std::chrono::milliseconds retryDelay{1000};
    std::unique_ptr<Ipc::CNamedEvent> event;
  };

  // True when a stop was asked for before the time passed.
  static bool WaitForStop(sShared& s, std::chrono::milliseconds time) {
    // Waits for the stop flag itself, so a spurious wake-up does not end the pause early, and a
    // flag already set returns at once.
    std::unique_lock<std::mutex> lock(s.lock);
    return s.changed.wait_for(lock, time, [&] { return s.stop; });
  }

  static bool StopAsked(sShared& s) {
    std::lock_guard<std::mutex> guard(s.lock);
    return s.stop;
  }

  static void Run(std::shared_ptr<sShared> shared) {
    sShared& s = *shared;
    try {
      while (!StopAsked(s)) {
        // Waiting on the event does not notice `changed`, so it is cut into slices: a stop is seen
        // after at most about 50 ms.
        if (!s.event->Wait(kWatchSlice)) continue;
        if (StopAsked(s)) break;
        // The file is read without any lock held, so a slow file never delays a stop; the
        // owner is looked at (and cannot go away) only under the lock, briefly.
        sProjectSettingsValues fresh;
        {
          std::lock_guard<std::mutex> guard(s.lock);
          if (!s.owner) break;
          // FreshValues takes m_lock while s.lock is held, as Adopt does below. Code holding
          // m_lock must therefore never wait for the watcher's lock.
          fresh = s.owner->FreshValues();
        }
        std::string error;
        const bool read = ReadFresh(fresh, error);
        bool loaded = false;
        {
          std::lock_guard<std::mutex> guard(s.lock);
          // Looked at again, since the destructor may have let go of the owner while the file was
          // being read.
          if (!s.owner) break;
          loaded = s.owner->Adopt(std::move(fresh), read, error);
        }
        if (loaded) {
          // A stop during this pause leaves without resetting the event, which so stays set for
          // other watchers.
          if (WaitForStop(s, kSettleAfterReload)) break;
          s.event->Reset();
        } else if (WaitForStop(s, s.retryDelay)) {
          // A file that cannot be read leaves the event set; it is tried again after a pause.
          break;
        }
      }
    } catch (const std::exception& e) {
      // An exception leaving a thread's function would end the program, so it is caught and
      // logged. Watching stops, but the settings stay usable.
      LogMessage(1, "CProjectSettings: the watch thread ends: %s", e.what());
    }
    {
      // Reached on each way out of the loop, exceptions included. Without it the destructor would
      // wait its full 1000 ms and detach the thread.
      std::lock_guard<std::mutex> guard(s.lock);
      s.ended = true;
    }
    s.changed.notify_all();
  }

  std::shared_ptr<sShared> m_shared;
  std::thread m_thread;
};

// ---- construction -------------------------------------------------------------------------------

CProjectSettings::CProjectSettings(bool watch, int32_t sourceKind) {
  sWatch options;
  options.enabled = watch;
  Init(GetSettingsFilePathFromRegistry(sourceKind), options, sourceKind);
}

CProjectSettings::CProjectSettings(const std::string& path, const sWatch& watch, int32_t sourceKind) {
  Init(path, watch, sourceKind);
}

void CProjectSettings::Init(const std::string& path, const sWatch& watch, int32_t sourceKind) {
  // Values are in place and the file is loaded before the watcher starts, because its thread may
  // ask for them at once.
  m_values = sProjectSettingsValues::Defaults(sourceKind);
  m_values.settingsFilePath = path;
  // An empty path is not an error here: the defaults stay, and Load, which would log and show a
  // message, is not called.
  if (!path.empty()) Load(path);
  if (watch.enabled) {
    try {
      // Failing to create the watcher is not fatal. The settings remain as loaded and IsWatching
      // answers false.
      m_watcher = std::make_unique<CWatcher>(*this, watch);
    } catch (const std::exception& e) {
      LogMessage(1, "CProjectSettings: cannot watch \"%s\": %s", watch.eventName.c_str(), e.what());
    }
  }
}

// The watcher goes first, while m_lock and m_values still exist, as its thread uses both through
// FreshValues and Adopt.
CProjectSettings::~CProjectSettings() { m_watcher.reset(); }

CProjectSettings& CProjectSettings::GetInstance() {
  return g_instance.Get([] { return std::make_unique<CProjectSettings>(false, kSourceSettingsFile); });
}

void CProjectSettings::DestroyInstance() { g_instance.Destroy(); }

void CProjectSettings::ReplaceInstance(std::unique_ptr<CProjectSettings> settings) {
  g_instance.Replace(std::move(settings));
}

std::string CProjectSettings::GetSettingsFilePathFromRegistry(int32_t sourceKind) {
  // A missing entry gives an empty path for either kind, which the constructor takes as nothing to
  // load.
  if (sourceKind == kSourceLastProject)
    return QueryString(BuildKeyPath("Project", {}, kProductProjectTool, kAreaNone), "Last Project");
  return QueryString("Software\\VYK", "ProjectSettingsFile");
}

// ---- loading ------------------------------------------------------------------------------------

bool CProjectSettings::Read(const std::string& path, sProjectSettingsValues& v, std::string& error, bool& fileError,
                            int& archiveCause) {
  std::string folder, name;
  SplitAtLastSeparator(path, folder, name);
  v.projectFolder = folder;
  // Callers pass the path held in `v` itself, so this can be a self-assignment. Nothing before it
  // may clear the record.
  v.settingsFilePath = path;
  fileError = false;
  archiveCause = -1;
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes, error)) {
    // Tells the caller that no content was read. With a failure inside the archive it stays false,
    // and `v` may be partly filled.
    fileError = true;
    return false;
  }
  try {
    CArchiveReader reader(bytes, path);
    ReadArchive(reader, v);
  } catch (const CArchiveException& e) {
    error = e.what();
    archiveCause = e.GetCause();
    return false;
  }
  return true;
}

bool CProjectSettings::Load(const std::string& requested) {
  sProjectSettingsValues fresh;
  bool report;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // This reference may point into m_values, which another thread can swap once the lock is
    // released; hence the copy into `fresh` while it is held.
    const std::string& path = requested.empty() ? m_values.settingsFilePath : requested;
    fresh = sProjectSettingsValues::Defaults(m_values.sourceKind);
    fresh.settingsFilePath = path;
    report = m_reportErrors;
  }
  std::string error;
  bool fileError = false;
  int cause = -1;
  const bool ok = !fresh.settingsFilePath.empty() && Read(fresh.settingsFilePath, fresh, error, fileError, cause);
  if (fresh.settingsFilePath.empty()) {
    error = "No project settings file is named.";
    fileError = true;
  }
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // Contents that cannot be used are adopted too: fields read before the failure, defaults for
    // the rest, and the load state. m_loaded then stays false. Only a file that could not be read
    // at all leaves the old values.
    if (ok || !fileError) {
      std::swap(m_values, fresh);
    } else {
      // Nothing was read: the values stay, the path is the one asked for.
      m_values.settingsFilePath = fresh.settingsFilePath;
    }
    m_loaded = ok;
    m_lastError = ok ? std::string() : error;
  }
  if (!ok) {
    // Logged and shown after the lock is released, since a message box left open would otherwise
    // block each getter and the watch thread.
    LogMessage(1, "CProjectSettings::Load() : %s", error.c_str());
    if (report) {
      std::string text = error;
      // Only the two archive causes add a line; a file error keeps cause -1 and shows its own text
      // alone.
      if (cause == CArchiveException::badSchema) text += "\nIncompatible file version detected.\n";
      else if (cause == CArchiveException::badIndex) text += "\nCorrupt PJH file detected.\n";
      Ui::Message(text, "Melvo", Ui::MessageKind::Error);
    }
  }
  return ok;
}

sProjectSettingsValues CProjectSettings::FreshValues() const {
  // The path is copied together with the defaults in one hold of the lock, so Adopt can later tell
  // whether another file was chosen in between.
  std::lock_guard<std::mutex> guard(m_lock);
  sProjectSettingsValues fresh = sProjectSettingsValues::Defaults(m_values.sourceKind);
  fresh.settingsFilePath = m_values.settingsFilePath;
  return fresh;
}

bool CProjectSettings::ReadFresh(sProjectSettingsValues& fresh, std::string& error) {
  if (fresh.settingsFilePath.empty()) {
    error = "No project settings file is named.";
    return false;
  }
  bool fileError = false;
  // The kind of failure is dropped: unlike Load, a reload that fails in any way leaves the old
  // values standing.
  int cause = -1;
  return Read(fresh.settingsFilePath, fresh, error, fileError, cause);
}

bool CProjectSettings::Adopt(sProjectSettingsValues&& fresh, bool read, const std::string& error) {
  std::lock_guard<std::mutex> guard(m_lock);
  // m_loaded and the values keep describing the last load; only the error text and the counter
  // show the failed reload.
  if (!read) {
    m_lastError = error;
    ++m_failedReloads;
    return false;
  }
  // A Load of another file meanwhile makes this read stale.
  if (fresh.settingsFilePath != m_values.settingsFilePath) return false;
  // For a stale read the false above makes the watch thread pause and try again with the event
  // still set, and the next round takes the new path.
  std::swap(m_values, fresh);
  m_loaded = true;
  m_lastError.clear();
  ++m_reloads;
  return true;
}

bool CProjectSettings::IsLoaded() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_loaded;
}

std::string CProjectSettings::GetLastError() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_lastError;
}

void CProjectSettings::SetReportErrors(bool report) {
  std::lock_guard<std::mutex> guard(m_lock);
  // Governs only the message box in Load. Failures are still logged there, and reloads by the
  // watch thread show no box whatever this says.
  m_reportErrors = report;
}

// ---- folders ------------------------------------------------------------------------------------

std::string CProjectSettings::GetSubFolder(uint32_t kind) {
  const sKindEntry* e = FindKind(kind);
  return e ? e->subFolder : "";
}

// kind & (kind - 1) clears the lowest set bit, so zero means a single bit: 8 & 7 is 0, while 12 &
// 11 is 8 and is refused.
bool CProjectSettings::IsSharedKind(uint32_t kind) { return kind != 0 && (kind & (kind - 1)) == 0 && (kSharedKinds & kind) != 0; }

std::string CProjectSettings::GetFolder(int kind, bool trailingSeparator) const {
  const auto k = static_cast<uint32_t>(kind);
  std::lock_guard<std::mutex> guard(m_lock);
  const std::string sub = GetSubFolder(k);
  // A kind without a sub-folder gets the project folder just as stored; trailingSeparator has no
  // effect on it.
  if (sub.empty()) return m_values.projectFolder;
  std::string base = m_values.projectFolder;
  if (IsSharedKind(k) && (m_values.projectFolderMask & k) == 0) {
    // Without a shared root the answer is empty; it does not fall back to the project folder,
    // where the shared files would not be.
    if (m_values.sharedRoot.empty()) return {};
    base = m_values.sharedRoot;
  }
  // No project (no settings file read): no folder, rather than one below the file system's root.
  if (base.empty()) return {};
  while (base.size() > 1 && IsPathSeparator(base.back())) base.pop_back();
  if (base.size() == 1 && IsPathSeparator(base[0])) base.clear();  // the root itself: the sub-folder brings the separator
  // The sub-folder brings its own leading separator, which is why trailing ones were removed:
  // "/data/p1/" and "/Tide" give "/data/p1/Tide".
  std::string result = base + sub;
  if (trailingSeparator) result += '/';
  return result;
}

std::string CProjectSettings::GetFileFilter(int kind) const {
  const sKindEntry* e = FindKind(static_cast<uint32_t>(kind));
  return e ? e->filter : kOtherFilter;
}

std::string CProjectSettings::GetDefaultExtension(int kind) const {
  const sKindEntry* e = FindKind(static_cast<uint32_t>(kind));
  return e ? e->extension : "";
}

// ---- colour maps --------------------------------------------------------------------------------

namespace {
// The indices are signed and come from callers, while the arrays are accessed unchecked; both ends
// are therefore tested.
bool ValidEntry(int table, int entry) {
  return table >= 0 && table < sProjectSettingsValues::kTables && entry >= 0 && entry < sProjectSettingsValues::kEntries;
}
}  // namespace

std::string CProjectSettings::GetColourMapPath(int table, int entry, bool withFolder) const {
  if (!ValidEntry(table, entry)) return {};
  std::lock_guard<std::mutex> guard(m_lock);
  // A reference into m_values, so the result must be built while the lock is held. In single-map
  // mode table and entry do not affect the name but must still be valid.
  const std::string& name =
      m_values.values[12] ? m_values.singleColourMapFile : m_values.colourTables[table][entry].colourMapFile;
  return withFolder ? JoinPath(m_values.colourMapFolder, name) : name;
}

void CProjectSettings::SetColourMapFile(int table, int entry, const std::string& name) {
  if (!ValidEntry(table, entry)) return;
  std::lock_guard<std::mutex> guard(m_lock);
  // Clipped to what the file's 260-byte field can hold. While the single-map flag is set,
  // GetColourMapPath does not use this name.
  m_values.colourTables[table][entry].colourMapFile = ClipFixedText(name);
}

bool CProjectSettings::GetRange(int table, int entry, double& minimum, double& maximum) const {
  // On false the two outputs are left as the caller set them.
  if (!ValidEntry(table, entry)) return false;
  std::lock_guard<std::mutex> guard(m_lock);
  minimum = m_values.colourTables[table][entry].minimum;
  maximum = m_values.colourTables[table][entry].maximum;
  return true;
}

void CProjectSettings::SetColorMapFileName(const std::string& fileName) {
  std::string folder, name;
  SplitAtLastSeparator(fileName, folder, name);
  std::lock_guard<std::mutex> guard(m_lock);
  // A bare file name keeps the present folder. The flag below decides whether the name goes to the
  // single map or to the first entry of table 0.
  if (!folder.empty()) m_values.colourMapFolder = ClipFixedText(folder);
  if (m_values.values[12]) m_values.singleColourMapFile = ClipFixedText(name);
  else m_values.colourTables[0][0].colourMapFile = ClipFixedText(name);
}

// ---- values -------------------------------------------------------------------------------------

std::string CProjectSettings::GetValueFormat(int decimals) const {
  // -1 takes project value 2, whose default of 2 gives "%.2lf". The doubled percent sign in the
  // pattern yields the one in the result. No lock is held here, because GetProjectValue takes it
  // itself.
  if (decimals == -1) decimals = GetProjectValue(2);
  char text[32];
  std::snprintf(text, sizeof text, "%%.%dlf", decimals);
  return text;
}

int32_t CProjectSettings::GetProjectValue(int n) const {
  // Numbers outside the range answer 0, which is also a valid value for many settings, so the
  // result alone does not show a wrong number.
  if (n < 1 || n > kProjectValueCount) return 0;
  std::lock_guard<std::mutex> guard(m_lock);
  return m_values.values[static_cast<std::size_t>(n - 1)];
}

bool CProjectSettings::IsSingleColourMap() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_values.values[12] != 0;
}

std::string CProjectSettings::GetDatabaseName() const {
  // The text getters return copies made under the lock: a reference would be left pointing into a
  // record that a reload may swap out.
  std::lock_guard<std::mutex> guard(m_lock);
  return m_values.databaseName;
}

std::string CProjectSettings::GetProjectFolder() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_values.projectFolder;
}

std::string CProjectSettings::GetSharedRoot() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_values.sharedRoot;
}

std::string CProjectSettings::GetColourMapFolder() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_values.colourMapFolder;
}

std::string CProjectSettings::GetSettingsFilePath() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_values.settingsFilePath;
}

int32_t CProjectSettings::GetLoadState() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_values.loadState;
}

sProjectSettingsValues CProjectSettings::GetValues() const {
  // One copy holds fields of the same load; separate getter calls may fall on either side of a
  // reload.
  std::lock_guard<std::mutex> guard(m_lock);
  return m_values;
}

// Needs no lock: m_watcher is set only during construction and reset only by the destructor.
bool CProjectSettings::IsWatching() const { return m_watcher != nullptr; }

int CProjectSettings::ReloadCount() const {
  // Counts reloads by the watch thread, not calls of Load. A read discarded as stale counts
  // neither here nor as failed.
  std::lock_guard<std::mutex> guard(m_lock);
  return m_reloads;
}

int CProjectSettings::FailedReloadCount() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_failedReloads;
}

}  // namespace Vyk
