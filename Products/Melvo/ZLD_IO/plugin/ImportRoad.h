#pragma once
// The import command of the plug-in: ask for KVD files, let the import dialog choose systems and
// pre-filters, import each chosen file into the terrain model, finish the model's import state
// once, and hand back the merged extents of what was added.

#include <cstdint>
#include <string>
#include <vector>

#include "IProgress.h"
#include "ZLDImport.h"

namespace VYK::ZLD2 {

class IKvdFileLoader;

// One chosen file of the import dialog: its path and the chosen system IDs ({-1}: all).
struct sKvdImportEntry {
  std::string path;
  std::vector<int32_t> systems;
};

// What the import dialog hands back when it closes with OK.
struct sKvdImportChoice {
  std::vector<sKvdImportEntry> entries;
  bool filterOnlineFlags = true;
  uint32_t rejectMask = 0;
  bool rejectOutliers = true;
  int32_t outlierThreshold = 10000;
  bool skipRejected = true;
};

// The import dialog as the command sees it. False: the user cancelled.
class IKvdImportDialog {
 public:
  virtual ~IKvdImportDialog() = default;
  virtual bool Run(const std::vector<std::string>& paths, sKvdImportChoice& choice) = 0;
};

// The dialog confirmed as it opens: every KVD path once, in ascending path order, with all its
// systems; the pre-filter on with its defaults (no status bits, outliers at 10000, rejected
// soundings left out).
class CKvdImportDialogDefaults : public IKvdImportDialog {
 public:
  bool Run(const std::vector<std::string>& paths, sKvdImportChoice& choice) override;
};

// The file request of the command (filter, default extension, several files).
inline constexpr char kKvdFileFilter[] = "KVD Files (*.kvd)|*.kvd|All Files (*.*)|*.*||";

// The whole command. imported is set false first; e1..e4 (smallest X, largest Y, largest X,
// smallest Y) are written only when some file handed soundings to the model. False when the
// model is not open or a choice was cancelled (the model untouched), true once the import loop
// ran. Each file that cannot be read is reported through the user-interface callback with its
// name and the reason, and the loop goes on. The model's import state is ended once after the
// loop, also when an exception stops it (the exception then passes on).
bool RunKvdImport(CZLD& model, bool& imported, double& e1, double& e2, double& e3, double& e4, IProgress& progress,
                  IKvdImportDialog& dialog, IKvdFileLoader* loader = nullptr);

}  // namespace VYK::ZLD2
