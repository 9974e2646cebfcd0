#pragma once
// CProjectSettings: the reader of the family's project settings file, a "PJH" archive that the
// family's other programs write (this program never writes it). It gives the project's folders
// by folder kind with their file filters and default extensions, the project's geodetic
// database name, the display colour tables with value ranges and colour-map files, and the
// numbered project values.
//
// File layout (MFC archive, little-endian; "string" is the archive's CString with its length
// prefix; char[260] a zero-terminated text in a fixed field). Version 8, in file order:
//
//   #   field                                   type
//   1   version                                 uint8 (1 to 8)
//   2   shared root                             string
//   3   second string                           string
//   4   unused string                           string (empty)
//   5   database name                           string
//   6   project-folder kinds mask               uint32
//   7   last string                             string
//   8   last flag                               int32 (0 or 1)
//   9   project values 7 8 10 1 6 4 3 9 2 5 11 12   12 x int32
//   10  single-map flag                         int32 (0 or 1)
//   11  colour-map folder                       char[260]
//   12  single colour-map file                  char[260]
//   13  second name                             char[260]
//   14  colour tables                           5 tables x 7 entries x 288 bytes (range entry:
//                                               int32 flag, 4 pad, double minimum, double
//                                               maximum, char[260] colour-map file, 4 pad)
//   15  extra name                              char[260]
//   16  extra block                             2048 bytes
//
// Older versions: 7 is fields 2-14; 6 is fields 2-8, values 7 8 10 1 6 4 3 9 2 5, six maxima,
// six minima (doubles), the colour-map file path (char[260]) and an ignored char[260]; 5 is 6
// without the ignored field; 4 is fields 2-8, values 7 8 1 6 4 3 9 2 5, six maxima, six minima,
// the path; 3 is shared root, two ignored strings, database name, mask, last string, last flag
// and the old block (values 1-5, the path, six minima, six maxima, values 6-8, 4 bytes: 392
// bytes); 2 is 3 without the last string and flag; 1 is the project folder (string), then 2.
// Files below version 7 hold one colour-map path: it is split into folder and single file, the
// single-map flag set, and its minima and maxima go to entries 0, 1, 2 and 5 of table 0.
//
// Fixed text fields keep at most 259 bytes (a field without its terminating zero ends there).
// Text that is not UTF-8 was written by the Windows family and is read as Windows-1252.
//
// Folders. Folder kinds are bit values; each has a sub-folder below the project folder (the
// folder of the settings file) or, for the shared kinds whose bit is not in the project-folder
// mask, below the shared root. Sub-folders are joined with '/'.
//
// Threads. Every accessor may be called from any thread: the values are kept behind a lock. An
// instance made with the watch option has a thread that waits on the family's named
// manual-reset event "Console_Global_Settings"; when another program sets it, the file is read
// again into a fresh set of values that replaces the current set under the lock only when the
// read succeeded, then the event is reset. A read that fails leaves the event set and is
// retried after a pause. The destructor stops the thread within a second.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FolderKindSettings.h"
#include "MelvoOptions.h"

namespace Vyk {

// Folder kinds (bit values) of the project settings.
enum ProjectFolderKind : uint32_t {
  kFolderDatabase = 1,
  kFolderDxfToWdx = 2,
  kFolderGridData = 4,
  kFolderLineData = 8,
  kFolderTide = 16,
  kFolderMapping = 32,
  kFolderSupport = 64,
  kFolderGraphics = 128,
  kFolderDtmData = 256,
  kFolderExport = 512,
  kFolderImport = 1024,
  kFolderLogFiles = 2048,
  kFolderResults = 4096,
  kFolderTemp = 8192,
  kFolderDatabase2 = 16384,
  kFolderDxf = 32768,
  kFolderExportPro = 65536,
  kFolderExportDonar = 131072,
  kFolderExportVantor = 262144,
  kFolderGeoid = 524288,
  kFolderSettings = 1048576,
  kFolderSettingsDisplay = 2097152,
  kFolderSettingsLogFile = 4194304,
  kFolderSettingsExport = 8388608,
  kFolderAnnotations = 16777216,
  kFolderRecordings = 33554432,
  kFolderVesselTypes = 67108864,
  kFolderTideDefinition = 134217728,
  kFolderTideData = 268435456,
  kFolderAnnotationIcons = 536870912,
};

// One range entry of a colour table.
struct sProjectColourRange {
  int32_t flag = 0;
  double minimum = 0.0;
  double maximum = 0.0;
  std::string colourMapFile;  // at most 259 bytes

  bool operator==(const sProjectColourRange&) const = default;
};

// Every value the settings hold; one consistent set (the watch thread replaces it whole).
struct sProjectSettingsValues {
  static constexpr int kTables = 5;
  static constexpr int kEntries = 7;
  using ColourTable = std::array<sProjectColourRange, kEntries>;

  int32_t sourceKind = 0;
  // Project values 1 to 12 at [0] to [11]; [12] is the single-map flag.
  std::array<int32_t, 13> values{};
  std::string colourMapFolder;
  std::string secondName;
  std::string singleColourMapFile;
  std::array<ColourTable, kTables> colourTables{};
  std::string extraName;
  std::vector<uint8_t> extraBlock;  // 2048 bytes once a version 8 file was read, else empty
  std::string projectFolder;
  std::string sharedRoot;
  std::string secondString;
  std::string databaseName;
  uint32_t projectFolderMask = 0;
  std::string settingsFilePath;
  std::string lastString;
  int32_t lastFlag = 1;
  int32_t loadState = 1;

  // Every value at its default for a source kind (the file path stays empty).
  static sProjectSettingsValues Defaults(int32_t sourceKind);
};

class CProjectSettings : public IFolderKindSettings, public IColorMapFileNameStore {
 public:
  // Where the settings file path is looked up.
  enum SourceKind : int32_t {
    kSourceSettingsFile = 0,  // "ProjectSettingsFile" of the family's root key
    kSourceLastProject = 1,   // "Last Project" of the project tool's "Project" key
  };
  // What the last read found.
  enum LoadState : int32_t {
    kLoadNewerVersion = 0,
    kLoadCurrentVersion = 1,  // also: nothing read yet
    kLoadOlderVersion = 2,
    kLoadForcedVersion8 = 3,
  };
  static constexpr int kVersion = 8;
  static constexpr const char* kGlobalSettingsEventName = "Console_Global_Settings";
  static constexpr int kProjectValueCount = 12;
  static constexpr int kFixedTextBytes = 260;
  static constexpr int kRangeEntryBytes = 288;
  static constexpr int kExtraBlockBytes = 2048;

  // How an instance watches for changes: off, or on the named event (tests give a name of
  // their own so that they never disturb the family's programs or each other).
  struct sWatch {
    bool enabled = false;
    std::string eventName = kGlobalSettingsEventName;
    // Pause before a failed read is tried again.
    int retryDelayMs = 1000;
  };

  // Defaults, then the file the registry names for the source kind; with watch, the thread.
  explicit CProjectSettings(bool watch = false, int32_t sourceKind = kSourceSettingsFile);
  // Defaults, then the file at `path` (none read when empty); watched as `watch` says.
  CProjectSettings(const std::string& path, const sWatch& watch, int32_t sourceKind = kSourceSettingsFile);
  ~CProjectSettings() override;
  CProjectSettings(const CProjectSettings&) = delete;
  CProjectSettings& operator=(const CProjectSettings&) = delete;

  // --- the process-wide instance (no watch thread, source kind 0), made on first use ----------
  static CProjectSettings& GetInstance();
  static void DestroyInstance();
  static void ReplaceInstance(std::unique_ptr<CProjectSettings> settings);

  // The settings file path the registry gives for a source kind (empty when none is stored).
  static std::string GetSettingsFilePathFromRegistry(int32_t sourceKind);

  // Reads a settings file (the stored path when `path` is empty) into fresh defaults. On
  // success the values read replace the current ones. On failure the values read before the
  // fault replace them (a file that cannot be opened changes nothing), and with report errors
  // set the fault is shown through Vyk::Ui. The settings file path becomes `path`.
  bool Load(const std::string& path = {});
  // Whether the last Load read its file completely.
  bool IsLoaded() const;
  // The text of the last Load's fault (empty after a success).
  std::string GetLastError() const;
  void SetReportErrors(bool report);

  // --- folders, filters, extensions (IFolderKindSettings) -------------------------------------
  // The folder of a kind: its sub-folder below the project folder or the shared root; the
  // project folder itself for a kind without a sub-folder; empty (without separator) when a
  // shared kind needs the shared root and it is empty, or when there is no project folder. A
  // trailing '/' when asked.
  std::string GetFolder(int kind, bool trailingSeparator) const override;
  std::string GetFileFilter(int kind) const override;
  std::string GetDefaultExtension(int kind) const override;
  std::string GetGeoidFolder() const { return GetFolder(kFolderGeoid, false); }
  std::string GetTempFolder() const { return GetFolder(kFolderTemp, false); }
  // The sub-folder of a kind ("/DtmData"); empty for a kind without one.
  static std::string GetSubFolder(uint32_t kind);
  // Whether a kind lies below the shared root unless its bit is in the project-folder mask.
  static bool IsSharedKind(uint32_t kind);

  // --- colour maps and ranges -----------------------------------------------------------------
  // The single colour-map file when the single-map flag is set, else the entry's file; with
  // folder, joined to the colour-map folder. Empty for a table or entry out of range.
  std::string GetColourMapPath(int table, int entry, bool withFolder) const;
  // Sets an entry's colour-map file (at most 259 bytes kept), in memory only.
  void SetColourMapFile(int table, int entry, const std::string& name);
  // The entry's minimum and maximum; false (outputs untouched) out of range.
  bool GetRange(int table, int entry, double& minimum, double& maximum) const;
  // IColorMapFileNameStore: the options' colour-map path (folder and file) becomes the
  // colour-map folder and the single file (or the file of entry 0 of table 0 when the single-map
  // flag is clear), in memory only.
  void SetColorMapFileName(const std::string& fileName) override;

  // --- values -----------------------------------------------------------------------------------
  // "%.<n>lf" with n = decimals, or project value 2 when decimals is -1.
  std::string GetValueFormat(int decimals = -1) const;
  // Project value n (1 to 12); 0 out of range.
  int32_t GetProjectValue(int n) const;
  bool IsSingleColourMap() const;
  std::string GetDatabaseName() const;
  std::string GetProjectFolder() const;
  std::string GetSharedRoot() const;
  std::string GetColourMapFolder() const;
  std::string GetSettingsFilePath() const;
  int32_t GetLoadState() const;
  // A copy of every value, taken under the lock.
  sProjectSettingsValues GetValues() const;

  // Whether the watch thread runs.
  bool IsWatching() const;
  // How many times the watch thread replaced the values, and how many of its reads failed.
  int ReloadCount() const;
  int FailedReloadCount() const;

 private:
  class CWatcher;
  void Init(const std::string& path, const sWatch& watch, int32_t sourceKind);
  // Reads into `values`; fills `error` and `cause` on failure.
  static bool Read(const std::string& path, sProjectSettingsValues& values, std::string& error, bool& fileError,
                   int& archiveCause);
  // The watch thread's reload: fresh defaults with the stored path, read without the lock,
  // then adopted (only a complete read replaces the values).
  sProjectSettingsValues FreshValues() const;
  static bool ReadFresh(sProjectSettingsValues& fresh, std::string& error);
  bool Adopt(sProjectSettingsValues&& fresh, bool read, const std::string& error);

  mutable std::mutex m_lock;
  sProjectSettingsValues m_values;
  bool m_loaded = false;
  bool m_reportErrors = false;
  std::string m_lastError;
  int m_reloads = 0;
  int m_failedReloads = 0;
  std::unique_ptr<CWatcher> m_watcher;
};

}  // namespace Vyk
