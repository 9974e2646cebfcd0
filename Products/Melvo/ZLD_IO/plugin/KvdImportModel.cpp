/*
 * Keeps the list of chosen files and the check rows of their systems in step, and turns them into
 * the choice for the import. Changes to the path list end in Refresh, which rebuilds the file
 * lines, reads the systems of KVD files not yet cached, and recounts the rows. The rows carry the
 * user's check marks and the cache knows which file holds which system, so Result matches the two
 * by ID, type and name. Display texts are derived on request from the same state.
 */
#include "KvdImportModel.h"

#include <algorithm>

#include "FileKind.h"
#include "FormatString.h"
#include "KVD.h"
#include "KVDLoad.h"
#include "PathHelpers.h"
#include "PlugInStrings.h"
#include "System.h"

namespace VYK::ZLD2 {

std::vector<sKvdSystemInfo> ListKvdSystems(const std::string& path) {
  Vyk::KVD2::CKVD kvd;
  // A failed read keeps what was read before it; the listing shows that.
  Vyk::KVD2::LoadWithOptions(kvd, path, false, false, false);
  std::vector<sKvdSystemInfo> systems;
  for (std::size_t i = 0; i < kvd.GetSystemCount(); ++i) {
    const Vyk::KVD2::CSystem* system = kvd.GetSystem(static_cast<int>(i));
    if (!system) continue;
    systems.push_back({system->GetName(), system->GetSystemID(), system->GetType()});
  }
  return systems;
}

const char* KvdSystemTypeText(int32_t type) {
  static const char* const kTexts[] = {"?",     "Single beam",   "Multibeam",   "Pipe tracker",
                                       "Leveling", "Merge",      "Detected pipe", "Magnetometer"};
  return type >= 0 && type <= 7 ? kTexts[type] : "-";
}

std::string KvdFileTypeText(const std::string& path) {
  int kind = 0, textFlags = 0;
  // Entry 8 is what remains when no branch below chooses another one: an unlisted kind, or a text
  // file with flags that are not tested here.
  int entry = 8;
  if (!Vyk::DetectFileKind(path.c_str(), kind, textFlags)) {
    entry = 7;
  } else if (kind == Vyk::FileKindGrid) {
    entry = 6;
  } else if (kind == Vyk::FileKindProcessedData) {
    entry = 9;
  } else if (kind == Vyk::FileKindTerrainModel) {
    entry = 10;
  } else if (kind == Vyk::FileKindText) {
    if (textFlags == Vyk::TextFlagPlain) entry = 3;
    else if (textFlags == Vyk::TextFlagUtf16BigEndian || textFlags == Vyk::TextFlagUtf16LittleEndian ||
             textFlags == Vyk::TextFlagUtf8)
      entry = 4;
  } else if (kind == Vyk::FileKindOther) {
    entry = 5;
  }
  return PlugIn::String(entry);
}

CKvdImportModel::CKvdImportModel(std::vector<std::string> paths, KvdSystemLister lister)
    : m_paths(std::move(paths)), m_lister(std::move(lister)) {
  Refresh();
}

void CKvdImportModel::Reset(std::vector<std::string> paths) {
  m_paths = std::move(paths);
  m_cache.clear();
  // Refresh keeps rows that are still in use, so without this the old check marks would carry over
  // to systems that the new paths also hold.
  m_rows.clear();
  m_importAll = false;
  m_settings = {};
  Refresh();
}

void CKvdImportModel::AddPaths(const std::vector<std::string>& paths) {
  m_paths.insert(m_paths.end(), paths.begin(), paths.end());
  Refresh();
}

void CKvdImportModel::RemovePath(std::size_t index) {
  if (index >= m_paths.size()) return;
  // The cache entry goes first, while the path can still be looked up by index. If the same path
  // is listed a second time, Refresh reads that file again.
  m_cache.erase(m_paths[index]);
  m_paths.erase(m_paths.begin() + static_cast<std::ptrdiff_t>(index));
  Refresh();
}

void CKvdImportModel::Refresh() {
  m_items.clear();
  // The rows stay and only their counts start again from zero, which preserves the check marks. If
  // two files hold the same system its count is 2; after one is removed it is 1 and the row
  // remains as the user left it.
  for (sKvdSystemRow& row : m_rows) row.fileCount = 0;
  for (std::size_t i = 0; i < m_paths.size(); ++i) {
    const std::string& path = m_paths[i];
    sKvdFileItem item{Vyk::ExtractFileName(path.c_str()), KvdFileTypeText(path), i};
    int kind = 0, textFlags = 0;
    if (Vyk::DetectFileKind(path.c_str(), kind, textFlags) && kind == Vyk::FileKindProcessedData) {
      auto cached = m_cache.find(path);
      if (cached == m_cache.end()) {
        ++m_reads;
        // An empty list is cached as well, so a file that gave no systems is not read again at
        // each refresh.
        cached = m_cache.emplace(path, m_lister ? m_lister(path) : std::vector<sKvdSystemInfo>{}).first;
      }
      for (const sKvdSystemInfo& system : cached->second) {
        auto row = std::find_if(m_rows.begin(), m_rows.end(), [&](const sKvdSystemRow& r) {
          return r.id == system.id && r.type == system.type && r.name == system.name;
        });
        if (row != m_rows.end()) ++row->fileCount;
        else m_rows.push_back({system.name, system.id, system.type, true, 1});
      }
    }
    m_items.push_back(std::move(item));
  }
  // Only now are all files counted. A row still at zero belongs to no listed file and disappears
  // together with its check mark.
  std::erase_if(m_rows, [](const sKvdSystemRow& r) { return r.fileCount == 0; });
}

std::string CKvdImportModel::RowText(std::size_t row) const {
  // at throws std::out_of_range for a row that does not exist, whereas SetChecked ignores one.
  const sKvdSystemRow& r = m_rows.at(row);
  return Vyk::FormatString("%s (ID: %d, Type: %s)", r.name.c_str(), static_cast<int>(r.id), KvdSystemTypeText(r.type));
}

void CKvdImportModel::SetChecked(std::size_t row, bool checked) {
  if (row < m_rows.size()) m_rows[row].checked = checked;
}

std::string CKvdImportModel::SettingsText() const {
  if (m_importAll) return "(import filter disabled)";
  std::string text;
  if (m_settings.rejectMask != 0) text += "Online flags";
  if (m_settings.rejectOutliers) {
    if (!text.empty()) text += ", ";
    text += Vyk::FormatString("Reject outliers (threshold: %d)", static_cast<int>(m_settings.outlierThreshold));
  }
  return text;
}

sKvdImportChoice CKvdImportModel::Result() const {
  sKvdImportChoice choice;
  // The map gives each path once and in ascending order, even if it is listed twice. A file with
  // no checked system still gets an entry, whose empty system list makes the importer return
  // without loading it.
  for (const auto& [path, systems] : m_cache) {
    sKvdImportEntry entry{path, {}};
    for (const sKvdSystemInfo& system : systems) {
      for (const sKvdSystemRow& row : m_rows)
        if (row.checked && row.id == system.id && row.type == system.type && row.name == system.name)
          entry.systems.push_back(system.id);
    }
    choice.entries.push_back(std::move(entry));
  }
  if (m_importAll) {
    // Importing all data switches off the pre-filter only; the systems left unchecked above stay
    // out of the entries.
    choice.filterOnlineFlags = false;
    choice.rejectOutliers = false;
  } else {
    choice.filterOnlineFlags = true;
    choice.rejectMask = m_settings.rejectMask;
    choice.rejectOutliers = m_settings.rejectOutliers;
    choice.outlierThreshold = m_settings.outlierThreshold;
    choice.skipRejected = m_settings.skipRejected;
  }
  return choice;
}

}  // namespace VYK::ZLD2
