/*
 * Runs the import from the file request to the merged extents, handling one chosen file after the
 * other with a single importer. The paths pass through the dialog, which turns them into entries
 * and filter values; each entry then becomes one Import call whose extents are folded into the
 * caller's four numbers. A file that fails is reported and does not stop the loop. A guard object
 * ends the model's import state on every way out after the dialog is confirmed.
 */
#include "ImportRoad.h"

#include <algorithm>
#include <filesystem>

#include "FileKind.h"
#include "FormatString.h"
#include "KvdImport.h"
#include "PathHelpers.h"
#include "UserInterface.h"
#include "ZLD.h"

namespace VYK::ZLD2 {

bool CKvdImportDialogDefaults::Run(const std::vector<std::string>& paths, sKvdImportChoice& choice) {
  std::vector<std::string> kvd;
  for (const std::string& path : paths)
    if (Vyk::IsKVDFileName(path)) kvd.push_back(path);
  // unique removes only equal neighbours, so the sort has to come first: b, a, b becomes a, b, b
  // and then a, b.
  std::sort(kvd.begin(), kvd.end());
  kvd.erase(std::unique(kvd.begin(), kvd.end()), kvd.end());
  choice = sKvdImportChoice{};
  for (const std::string& path : kvd) choice.entries.push_back({path, {-1}});
  return true;
}

namespace {

// Ends the model's import state when the loop is left, by return or by exception.
class CEndImportGuard {
 public:
  explicit CEndImportGuard(CZLD& model) : m_model(model) {}
  ~CEndImportGuard() {
    try {
      m_model.EndImport();
    } catch (...) {
      // Nothing may leave a destructor; the model reports its own write failures.
    }
  }
  CEndImportGuard(const CEndImportGuard&) = delete;
  CEndImportGuard& operator=(const CEndImportGuard&) = delete;

 private:
  CZLD& m_model;
};

}  // namespace

bool RunKvdImport(CZLD& model, bool& imported, double& e1, double& e2, double& e3, double& e4, IProgress& progress,
                  IKvdImportDialog& dialog, IKvdFileLoader* loader) {
  imported = false;
  if (!model.IsOpen()) return false;

  Vyk::Ui::sOpenFilesRequest request;
  request.filter = kKvdFileFilter;
  request.defaultExtension = "kvd";
  request.multiple = true;
  // No start folder: the request starts where the host points file requests
  // (Ui::CScopedStartFolder), never in the working folder.
  std::vector<std::string> paths;
  if (!Vyk::Ui::ChooseFilesToOpen(request, paths)) return false;

  sKvdImportChoice choice;
  if (!dialog.Run(paths, choice)) return false;

  // Set up only after both choices are made, so a cancelled command never ends an import state. It
  // is declared before the importer and therefore destroyed after it.
  CEndImportGuard endImport(model);
  CZLDImportFromKVD importer(&model, loader);
  IZLDTransform identity;
  const std::size_t n = choice.entries.size();
  bool haveExtents = false;
  for (std::size_t i = 0; i < n; ++i) {
    const sKvdImportEntry& entry = choice.entries[i];
    importer.SetFileName(entry.path);
    // Import does not reset the extents itself. Without this call a file that adds nothing would
    // hand back the extents of the file before it.
    importer.ResetExtents();
    SKvdImportOptions options;
    options.zFactor = 1.0;
    options.filterOnlineFlags = choice.filterOnlineFlags;
    options.rejectOutliers = choice.rejectOutliers;
    options.outlierThreshold = choice.outlierThreshold;
    options.skipRejected = choice.skipRejected;
    options.rejectMask = choice.filterOnlineFlags ? choice.rejectMask : 0;
    // The file starts fill the first half of the bar: with 4 files the third one (i = 2) starts at
    // 2 / 8 = 0.25.
    progress.Update(ProgressInfo{static_cast<double>(i) / (2.0 * static_cast<double>(n)), {}, {}});

    const int32_t result = importer.Import(entry.systems, options, identity, progress);
    if (result != CZLDImportFromKVD::kRead) {
      Vyk::Ui::Message(Vyk::FormatString("The KVD file %s was not imported: %s.",
                                         Vyk::ExtractFileName(entry.path.c_str()).c_str(),
                                         importer.GetLastError().c_str()),
                       "KVD (*.kvd)", Vyk::Ui::MessageKind::Error);
    }
    // A file stopped by the model keeps what it added before; its extents count as well.
    double minX, maxY, maxX, minY;
    if (!importer.GetExtents(&minX, &maxY, &maxX, &minY)) continue;
    // The caller's e1 to e4 may hold anything on entry, so the first file assigns them and only
    // later files are merged by minimum and maximum.
    if (!haveExtents) {
      e1 = minX;
      e2 = maxY;
      e3 = maxX;
      e4 = minY;
      haveExtents = true;
    } else {
      e1 = std::min(e1, minX);
      e2 = std::max(e2, maxY);
      e3 = std::max(e3, maxX);
      e4 = std::min(e4, minY);
    }
    imported = true;
  }
  return true;
}

}  // namespace VYK::ZLD2
