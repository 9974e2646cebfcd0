#pragma once
// The cell import: S-57 chart cells (a base cell ".000" and its updates ".001", ".002" ...)
// and chart containers (".bnx") found under a folder are grouped by cell, checked against the
// containers a cell store already catalogues, read, brought up to date and written as one
// container per cell into the target folder; the other files beside a cell's files go next to
// its container. Every decision and failure is a message of the report; no failure of one cell
// stops the run.
//
// Containers are written through a temporary file and renamed into place, and a replaced
// container is only removed once its successor stands: a failed import leaves the chart folder
// as it was.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "CellStore.h"

namespace Vyk {

// One file of a cell group.
struct CellFileEntry {
  std::string sourcePath;
  std::string relativePath;  // the path below the scan root, ending with the file name
  bool operator==(const CellFileEntry&) const = default;
};

// Groups the files under a folder by cell: chart files (containers, base cells, updates) under
// their upper-cased name without extension, other files under every cell name of their folder.
// Folders are walked in name order, files before sub-folders; links are not followed.
class CDirectoryScanner {
 public:
  void Scan(const std::string& path);
  void ScanPath(const std::string& path);
  // An existing file whose extension (with the dot at least three characters) is "BNX" or all
  // digits, ignoring case.
  static bool IsChartFile(const std::string& path);

  std::map<std::string, std::vector<CellFileEntry>> chartFiles;
  std::map<std::string, std::vector<CellFileEntry>> otherFiles;
  const std::string& Root() const { return m_root; }

 private:
  std::string RelativePath(const std::string& path) const;
  std::vector<std::string> m_names;  // chart-file names of the folder being scanned
  std::string m_root;
};

// Containers first, then by upper-cased extension: ".000" before ".001" and so on.
bool CompareChartFiles(const CellFileEntry& a, const CellFileEntry& b);

struct ConversionMessage {
  enum Kind : int32_t { Accepted = 0, Error = 1, Rejected = 2 };
  std::string folder;    // the parent folder of the file concerned
  std::string fileName;
  std::string text;
  int32_t kind = Accepted;
  bool operator==(const ConversionMessage&) const = default;
};

// A conversion problem of a base cell, posted as an error notification (key: the text).
void ReportConversionProblem(const std::string& text, const std::string& fileName);

class CConvertCell {
 public:
  // Posts "CONVERT_CELLS" with the target. The target folder is the path when it names a
  // folder, else the part before its last separator.
  CConvertCell(S57::ICellStore& store, const std::string& target);

  void ConvertCellGroup(const std::string& name, const std::vector<CellFileEntry>& files);

  const std::string& TargetFolder() const { return m_target; }

  std::vector<ConversionMessage> report;
  bool write = true;  // containers are written from S-57 cells
  bool sync = true;   // cells are unloaded after writing, and written cells not repaired

 private:
  struct sUpdates {
    int result = 1;           // 1 all processed, 0 one failed, 2 closed edition
    std::size_t stopped = 0;  // index of the file that failed or closed the edition
  };
  S57::CCell* FindCatalogueEntry(const std::string& name);
  std::size_t TakeContainers(const std::string& name, const std::vector<CellFileEntry>& files);
  sUpdates ApplyUpdates(S57::CCell& cell, const std::vector<CellFileEntry>& files, std::size_t first);
  bool WriteContainer(S57::CCell& cell, const std::string& path);
  void Message(const std::string& path, const std::string& text, int32_t kind);
  void Retry(const std::string& name, std::vector<CellFileEntry> files, std::size_t without);

  S57::ICellStore& m_store;
  std::string m_target;
  int m_depth = 0;  // retries in progress
};

// Copies the other files of a catalogued cell next to its container (a different file there is
// replaced). A file that cannot be copied gives "Cannot copy file" (kind 1) in the report.
void CopyAuxiliaryFiles(S57::ICellStore& store, const std::string& name, const std::vector<CellFileEntry>& files,
                        std::vector<ConversionMessage>& report);

// Scans path, converts every chart-file group in name order into target, then copies every
// group of other files. A check run writes no container from S-57 cells.
std::vector<ConversionMessage> ImportCells(S57::ICellStore& store, const std::string& path,
                                           const std::string& target, bool check, bool sync = true);

// Registers every container under folder with the store (links not followed, unreadable
// folders passed over); returns how many.
std::size_t RegisterContainers(S57::ICellStore& store, const std::string& folder);

}  // namespace Vyk
