#pragma once
// The chart kernel: everything the chart display needs that does not depend on one view. Built
// once from an initializer, which names the folders and files, it fills the object and attribute
// catalogue, registers the conditional symbology, reads the presentation library and the look-up
// rules and prepares the palettes. ScanCells registers the cells of the data folder; AddView
// makes a view that selects, loads, symbolises and draws cells onto one canvas.
//
// Folder texts end with '/'; file names below the kernel folder are joined with '/' and looked up
// as spelt, then ignoring letter case.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CellManager.h"
#include "CellPredicates.h"
#include "CellSelection.h"
#include "GeoSymRules.h"
#include "KernelSettings.h"
#include "LookupTables.h"
#include "MergeDepare.h"
#include "PresentationLibrary.h"

namespace Vyk {

class CCanvasBase;
class CTabrin;

namespace Facade::Impl {
// Runs on every cell the cell manager loads: settles the cell's product kind.
class DynamicSymbologyLoader : public S57::CCellManager::CCustomizer {
 public:
  explicit DynamicSymbologyLoader(CTabrin* kernel) : m_kernel(kernel) {}
  void Customize(S57::CCell& cell) override;
  bool DncSymbologyLoaded() const { return m_dncLoaded; }

 private:
  CTabrin* m_kernel;  // not owned
  bool m_dncLoaded = false;
};
}  // namespace Facade::Impl

// One look-up rule file: table kind (0 point, 1 line, 2 area), path, display style and weight.
struct RuleFileEntry {
  int tableKind = 0;
  std::string path;
  std::string styleName;
  float weight = 0.0f;
};

// The path as spelt when it exists, else the path whose components match it ignoring letter
// case, else the path as spelt.
std::filesystem::path FindPathIgnoringCase(const std::filesystem::path& path);

class CTabrin {
 public:
  using CCellPredicate = Vyk::CCellPredicate;
  using RuleFileList = std::shared_ptr<std::vector<RuleFileEntry>>;
  using SourceList = std::shared_ptr<std::vector<std::string>>;

  // Supplies the kernel folder and the files read at start-up.
  class CInitializer {
   public:
    // The kernel folder: the environment variable "TABRIN_PATH", else <user data>/Tabrin/.
    CInitializer();
    virtual ~CInitializer() = default;
    virtual void PrepareKernel(CTabrin& kernel);
    virtual std::string AttributeCatalogFile();
    virtual std::string ObjectCatalogFile();
    virtual std::string AgencyFile();
    virtual std::string InlandCatalogFile();
    virtual std::string DataFolder();
    virtual SourceList PresentationSources();
    virtual SourceList InlandSymbolSources();
    virtual RuleFileList RuleFiles();
    virtual RuleFileList InlandRuleFiles();
    virtual std::string DncFolder();

    const std::string& KernelFolder() const { return m_kernelFolder; }
    // Stores the folder with a '/' appended when it lacks one.
    void SetKernelFolder(std::string folder);

   protected:
    std::string m_kernelFolder;
  };

  class CView;

  // The default kernel folder: <user data>/Tabrin/.
  static std::string DefaultKernelFolder();

  explicit CTabrin(CInitializer& initializer);
  virtual ~CTabrin();
  CTabrin(const CTabrin&) = delete;
  CTabrin& operator=(const CTabrin&) = delete;

  // Registers the cells of the data folder through its catalogue "cells.db", walking the folder
  // when the catalogue is missing, older than the folder tree, unreadable or empty.
  void ScanCells();
  // Calls the function for every file below the path, depth first in listing order. Folder
  // links are not followed; unreadable folders are passed over.
  static void ForEachFile(const std::filesystem::path& path, const std::function<bool(const std::filesystem::path&)>& function);
  // Registers one file with the cell manager; false, with a warning, when it cannot be read. A
  // path already known is registered again in place of the old entry.
  bool PrepareCellFile(const std::filesystem::path& path);
  // The newest last-write time of the folder tree: folders and files, dot entries left out.
  static std::filesystem::file_time_type NewestTime(const std::filesystem::path& folder);

  std::shared_ptr<CView> AddView(CCanvasBase* canvas);

  void SetDepthAreaMerge(bool on);
  bool IsDepthAreaMerge() const { return m_depthAreaMerge; }

  // The cell selection of the views.
  static void CollectVisibleCells(S57::CCellManager& manager, const Cad::CAreaSet& view, const CCellPredicate& predicate,
                                  std::vector<S57::CCellManager::iterator>& result, BandAreas& bandAreas) {
    Vyk::CollectVisibleCells(manager, view, predicate, result, bandAreas);
  }

  S57::CCellManager& CellManager() { return m_cellManager; }
  CPresentationLibrary& PresentationLibrary() { return m_library; }
  CLookupTables& LookupTables() { return m_lookupTables; }
  // The GeoSym rules of the DNC symbology, empty until the first DNC cell loads.
  GeoSymRuleMap& DncLookupTables() { return m_dncLookupTables; }
  // Counts the loads of symbology after start-up; a view whose cached presentations were built
  // under an earlier count builds them again (their symbol and procedure positions moved).
  uint32_t SymbologyGeneration() const { return m_symbologyGeneration; }
  const CKernelSettings& KernelSettings() const { return m_settings; }
  S57::CMergeDepare& DepthAreaMerge() { return m_merge; }
  const std::string& DataFolder() const { return m_dataFolder; }
  const std::string& DncFolder() const { return m_dncFolder; }
  Facade::Impl::DynamicSymbologyLoader* SymbologyLoader() { return m_loader.get(); }

  // The DNC symbology: nothing is read when the DNC folder is missing.
  void LoadDncSymbology();

 private:
  CPresentationLibrary m_library;
  CLookupTables m_lookupTables;
  GeoSymRuleMap m_dncLookupTables;
  uint32_t m_symbologyGeneration = 0;
  S57::CCellManager m_cellManager;
  CKernelSettings m_settings;
  S57::CMergeDepare m_merge;
  std::string m_dataFolder;
  bool m_depthAreaMerge = false;
  std::string m_dncFolder;
  std::unique_ptr<Facade::Impl::DynamicSymbologyLoader> m_loader;
};

}  // namespace Vyk
