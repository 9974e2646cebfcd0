#pragma once
// The "Import KVD" dialog's state: the chosen paths, the systems their KVD files hold as check
// rows, the pre-filter choice, and the choice it hands to the import command on OK. Plain logic,
// so the window over it only fills and reads its controls.
//
// Each KVD file is read for listing at most once per dialog: its systems are cached under its
// path (compared as text) until the path is removed. A system row stands for every listed file
// holding a system of the same ID, type and name, and keeps its check mark across refreshes as
// long as some listed file still holds it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ImportRoad.h"
#include "PreFilterModel.h"

namespace VYK::ZLD2 {

// A system of a KVD file as the dialog lists it.
struct sKvdSystemInfo {
  std::string name;
  int32_t id = 0;
  int32_t type = 0;
};

// Reads the systems of the KVD file at path. The plug-in's reads the file's header part; a file
// that cannot be read gives the systems read before the failure (none for a file of neither
// generation).
using KvdSystemLister = std::function<std::vector<sKvdSystemInfo>(const std::string& path)>;
std::vector<sKvdSystemInfo> ListKvdSystems(const std::string& path);

// "Multibeam" and the other texts of a system type; "-" for an unknown one.
const char* KvdSystemTypeText(int32_t type);
// The file type text of the list ("VYK KVD", "File open error", ...), from the file's kind.
std::string KvdFileTypeText(const std::string& path);

// A check row of the system tree.
struct sKvdSystemRow {
  std::string name;
  int32_t id = 0;
  int32_t type = 0;
  bool checked = true;
  int32_t fileCount = 0;
};

// A line of the file list: the file-name part of the path, its type text and its index in the
// path list.
struct sKvdFileItem {
  std::string name;
  std::string typeText;
  std::size_t index = 0;
};

class CKvdImportModel {
 public:
  explicit CKvdImportModel(std::vector<std::string> paths = {}, KvdSystemLister lister = ListKvdSystems);

  const std::vector<std::string>& Paths() const { return m_paths; }
  // Replaces the path list and forgets the rows and the cache, as a new dialog would.
  void Reset(std::vector<std::string> paths);
  // Appends the paths in their order (a path already listed is listed again) and refreshes.
  void AddPaths(const std::vector<std::string>& paths);
  // Removes the path at index from the list and its systems from the cache, and refreshes;
  // an index outside the list does nothing.
  void RemovePath(std::size_t index);
  // Lists the files again and rebuilds the rows from the cache (reading files not yet cached).
  void Refresh();

  const std::vector<sKvdFileItem>& Items() const { return m_items; }
  const std::vector<sKvdSystemRow>& Rows() const { return m_rows; }
  // "%s (ID: %d, Type: %s)" of the row.
  std::string RowText(std::size_t row) const;
  void SetChecked(std::size_t row, bool checked);
  // How often files were read for listing.
  int ListingReads() const { return m_reads; }

  // "Import all data" (true) or "Filter the data before importing" (false, at start).
  bool ImportAll() const { return m_importAll; }
  void SetImportAll(bool importAll) { m_importAll = importAll; }
  const sPreFilterSettings& Settings() const { return m_settings; }
  void SetSettings(const sPreFilterSettings& settings) { m_settings = settings; }
  // The text beside "Current settings:".
  std::string SettingsText() const;

  // What OK hands over: one entry per cached KVD file in ascending path order with the IDs of
  // its checked systems, and the pre-filter values.
  sKvdImportChoice Result() const;

 private:
  std::vector<std::string> m_paths;
  KvdSystemLister m_lister;
  std::map<std::string, std::vector<sKvdSystemInfo>> m_cache;
  std::vector<sKvdSystemRow> m_rows;
  std::vector<sKvdFileItem> m_items;
  bool m_importAll = false;
  sPreFilterSettings m_settings;
  int m_reads = 0;
};

}  // namespace VYK::ZLD2
