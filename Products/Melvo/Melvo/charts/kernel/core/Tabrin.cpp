/*
 * Starts up the chart kernel and fills its list of cells from the data folder. The constructor
 * works in a fixed order: catalogues, symbolization procedures, presentation sources and rules,
 * palettes, then the linking of the library and its hand-over to the shared registry. ScanCells
 * loads a saved catalogue or walks the folder tree, registering files through PrepareCellFile.
 * Customizers added to the cell manager act on cells as they load, and one of them reads the DNC
 * symbology when the first DNC cell arrives.
 */
#include "Tabrin.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>

#include "Catalog.h"
#include "DataFolders.h"
#include "DncCodes.h"
#include "DncSymbolization.h"
#include "FeatureRepair.h"
#include "FileException.h"
#include "IHOReader.h"
#include "InlandProcedures.h"
#include "Notifier.h"
#include "S52Procedures.h"
#include "SymbolizationRegistry.h"
#include "TabrinView.h"

namespace fs = std::filesystem;

namespace Vyk {

// The ring assembly of the geometry library, for coverages and merged depth areas.
S57::RingAssembly MakeRingAssembly();

namespace {

// An empty text becomes "/". It is tested first because back() on an empty string is undefined.
std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string Lower(std::string text) {
  // The cast to unsigned char matters: tolower is undefined for the negative values a plain char
  // can hold.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// Rebuilds the path one component at a time, preferring the exact spelling and listing the folder
// only when that is missing. With "maps" on disk, "/data/Maps/a.dic" first becomes "/data/maps",
// and the search for "a.dic" goes on from there. When several names differ only in case, the first
// one listed wins.
fs::path FindPathIgnoringCase(const fs::path& path) {
  std::error_code ec;
  if (fs::exists(path, ec)) return path;
  fs::path found = path.root_path();
  for (const fs::path& part : path.relative_path()) {
    const fs::path exact = found / part;
    if (fs::exists(exact, ec)) {
      found = exact;
      continue;
    }
    const std::string wanted = Lower(part.string());
    bool matched = false;
    // A relative path starts with nothing found, so the current folder is listed; found itself
    // stays empty and the result stays relative.
    for (fs::directory_iterator it(found.empty() ? fs::path(".") : found, ec), end; !ec && it != end; it.increment(ec)) {
      if (Lower(it->path().filename().string()) == wanted) {
        found = found / it->path().filename();
        matched = true;
        break;
      }
    }
    // One unmatched component gives back the whole path as asked for, so a later open error names
    // the requested file.
    if (!matched) return path;
  }
  return found;
}

// --- initializer ----------------------------------------------------------------------------------

std::string CTabrin::DefaultKernelFolder() { return WithSlash((fs::path(UserDataDirectory()) / "Tabrin").string()); }

CTabrin::CInitializer::CInitializer() {
  const char* folder = std::getenv("TABRIN_PATH");
  // A variable that is set but empty counts as unset.
  SetKernelFolder(folder && *folder ? folder : DefaultKernelFolder());
}

void CTabrin::CInitializer::SetKernelFolder(std::string folder) { m_kernelFolder = WithSlash(std::move(folder)); }

void CTabrin::CInitializer::PrepareKernel(CTabrin&) {}
std::string CTabrin::CInitializer::AttributeCatalogFile() { return m_kernelFolder + "atrcatv4.dic"; }
std::string CTabrin::CInitializer::ObjectCatalogFile() { return m_kernelFolder + "objcatv4.dic"; }
std::string CTabrin::CInitializer::AgencyFile() { return m_kernelFolder + "agencode.dic"; }
std::string CTabrin::CInitializer::InlandCatalogFile() { return {}; }
std::string CTabrin::CInitializer::DataFolder() { return m_kernelFolder + "maps"; }
// Overrides must return a list, if need be an empty one, because the constructor dereferences the
// pointer without a test. The same holds for RuleFiles.
CTabrin::SourceList CTabrin::CInitializer::PresentationSources() {
  return std::make_shared<std::vector<std::string>>(std::vector<std::string>{m_kernelFolder + "presentation/PSLB03_4.DAI"});
}
CTabrin::SourceList CTabrin::CInitializer::InlandSymbolSources() {
  return std::make_shared<std::vector<std::string>>(
      std::vector<std::string>{m_kernelFolder + "preslib-inland/sym", m_kernelFolder + "preslib-inland/ras"});
}
CTabrin::RuleFileList CTabrin::CInitializer::RuleFiles() { return std::make_shared<std::vector<RuleFileEntry>>(); }
CTabrin::RuleFileList CTabrin::CInitializer::InlandRuleFiles() {
  auto list = std::make_shared<std::vector<RuleFileEntry>>();
  list->push_back({0, m_kernelFolder + "preslib-inland/dict/point.rul", "", 0.0f});
  list->push_back({1, m_kernelFolder + "preslib-inland/dict/line.rul", "", 0.0f});
  list->push_back({2, m_kernelFolder + "preslib-inland/dict/area.rul", "", 0.0f});
  return list;
}
std::string CTabrin::CInitializer::DncFolder() { return m_kernelFolder + "preslib-dnc/"; }

// --- construction ---------------------------------------------------------------------------------

CTabrin::CTabrin(CInitializer& init) {
  auto resolved = [](const std::string& path) { return FindPathIgnoringCase(path).string(); };
  m_cellManager.SetRingAssembly(MakeRingAssembly());
  m_merge.SetRingAssembly(MakeRingAssembly());
  m_merge.SetGeometryRepair([](S57::CCell& cell) { FixCellGeometry(cell); });

  // Taken before PrepareKernel runs. The other names are asked for afterwards, so an initializer
  // that changes its folder in PrepareKernel affects those but not this one.
  m_dncFolder = init.DncFolder();
  init.PrepareKernel(*this);
  S57::CCatalog& catalogue = *S57::CCatalog::InstanceForSetup();
  if (const std::string file = init.AttributeCatalogFile(); !file.empty()) catalogue.ReadAttributeCatalog(resolved(file));
  if (const std::string file = init.ObjectCatalogFile(); !file.empty()) catalogue.ReadObjectCatalog(resolved(file));
  if (const std::string file = init.InlandCatalogFile(); !file.empty()) {
    std::ifstream input(resolved(file), std::ios::binary);
    if (!input)
      NotifyError(NotificationKeys::INLAND_XML_CAT_FILE_OPEN, "Can't open Inland ECDIS XML catalogue");
    else
      catalogue.ReadInlandCatalog(input, file);
  }
  // Only a failure to open the agency file is tolerated; any other exception leaves the
  // constructor.
  const std::string agency = init.AgencyFile();
  try {
    catalogue.ReadAgencyFile(resolved(agency));
  } catch (const File::OpenReadError&) {
    NotifyWarning(NotificationKeys::READ_ERROR_AGENCY_FILE, agency);
  }
  // The DNC feature codes and attribute names, so that DNC cells read with their acronyms.
  EnterDncCodesIntoCatalog();

  // The procedures are registered before SetPresentationLibrary below, which runs the registry's
  // init callbacks.
  RegisterS52Symbolization();
  RegisterInlandSymbolization();

  CIHOReader reader(m_library, m_lookupTables);
  try {
    // The lists are held here: a range over *init.X() would outlive its temporary pointer.
    const SourceList sources = init.PresentationSources();
    const RuleFileList ruleFiles = init.RuleFiles();
    for (const std::string& source : *sources) reader.ReadDai(resolved(source), false);
    for (const RuleFileEntry& entry : *ruleFiles) {
      auto& styles = CDisplayStyleList::Instance();
      // The weight is applied only while the style name is unknown, so an entry cannot change the
      // weight of a style that already exists.
      if (!entry.styleName.empty() && !styles.Find(entry.styleName)) SetStyleWeight(entry.styleName, entry.weight);
      CIHOReader rules(m_library, m_lookupTables, entry.tableKind, entry.styleName);
      rules.Read(resolved(entry.path));
    }
  } catch (const File::FormatError& error) {
    NotifyError2(NotificationKeys::TABRIN_DAI_ERROR, error.fileName(), error.what());
    // The kernel is not built, and its destructor will not run. Nothing needs undoing, since the
    // registry and the cell manager receive their pointers only further down.
    throw;
  }

  if (m_library.palettes.FindNode("DAY") != m_library.palettes.end() &&
      m_library.palettes.FindNode("DAY_BRIGHT") == m_library.palettes.end()) {
    const CPalette day = m_library.palettes.Get("DAY");
    m_library.palettes.GetOrInsert("DAY_BRIGHT") = day;
    m_library.palettes.GetOrInsert("DAY_BLACKBACK") = day;
  }
  m_library.LinkReferences();
  SymbolizationRegistry::Instance().SetPresentationLibrary(&m_library);
  m_dataFolder = init.DataFolder();
  m_loader = std::make_unique<Facade::Impl::DynamicSymbologyLoader>(this);
  m_cellManager.AddCustomizer(m_loader.get());
  // Uses the reader that took in the presentation sources, so it has to live until the library has
  // been linked.
  reader.ResolveRules();
}

CTabrin::~CTabrin() {
  // The manager was given raw pointers, so the customizers are taken off before the loader is
  // destroyed. The merge is registered only while its flag is set.
  m_cellManager.RemoveCustomizer(m_loader.get());
  if (m_depthAreaMerge) m_cellManager.RemoveCustomizer(&m_merge);
  m_loader.reset();
  // The registry is shared; its pointer is cleared only if it still refers to this kernel's
  // library, not to one set since.
  if (SymbolizationRegistry::Instance().PresentationLibrary() == &m_library)
    SymbolizationRegistry::Instance().presentationLibrary = nullptr;
}

// --- cells ----------------------------------------------------------------------------------------

fs::file_time_type CTabrin::NewestTime(const fs::path& folder) {
  std::error_code ec;
  fs::file_time_type newest = fs::last_write_time(folder, ec);
  // An unreadable folder yields the earliest possible time, so it cannot make a catalogue look out
  // of date.
  if (ec) return fs::file_time_type::min();
  auto options = fs::directory_options::skip_permission_denied;
  for (fs::recursive_directory_iterator it(folder, options, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() >= 2 && name[0] == '.') {
      // Keeps the walk out of dot folders, so their contents do not count either.
      it.disable_recursion_pending();
      continue;
    }
    std::error_code entryError;
    if (it->is_symlink(entryError)) continue;
    // Files count too: a container replaced in place must renew its header.
    const auto time = it->last_write_time(entryError);
    if (!entryError && time > newest) newest = time;
  }
  return newest;
}

void CTabrin::ForEachFile(const fs::path& path, const std::function<bool(const fs::path&)>& function) {
  std::error_code ec;
  // Looks at the link itself; status() would follow it and hide that it is one.
  const fs::file_status status = fs::symlink_status(path, ec);
  if (ec || !fs::exists(status)) return;
  if (fs::is_symlink(status)) {
    // A link to a file is offered; a link to a folder is not followed (loops).
    if (fs::is_regular_file(fs::status(path, ec))) function(path);
    return;
  }
  if (!fs::is_directory(status)) {
    // The function's result is ignored, so a file that fails does not stop the walk.
    function(path);
    return;
  }
  // The listing is finished before the function is called, so changes it makes to the folder
  // cannot disturb an open iterator.
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
  for (const fs::path& entry : entries) ForEachFile(entry, function);
}

bool CTabrin::PrepareCellFile(const fs::path& path) {
  try {
    // One entry per path: a second scan, or a walk after a partial catalogue, renews the entry.
    const std::string key = fs::absolute(path).lexically_normal().string();
    for (auto it = m_cellManager.begin(); it != m_cellManager.end(); ++it) {
      if (fs::absolute(it->sourcePath).lexically_normal().string() == key) {
        // The old entry goes before the new one is read, so a file that has become unreadable ends
        // up unregistered. The loop must stop here because the iterator's entry is gone.
        m_cellManager.RemoveCell(it);
        break;
      }
    }
    m_cellManager.PrepareCell(path);
    return true;
  } catch (const std::exception& error) {
    NotifyWarning2(NotificationKeys::TABRIN_CANNOT_READ_BNX, NotificationText(path), error.what());
    return false;
  }
}

void CTabrin::ScanCells() {
  std::error_code ec;
  const fs::path folder(m_dataFolder);
  if (!fs::is_directory(folder, ec)) return;
  const fs::path catalogue = folder / "cells.db";
  auto prepare = [this](const fs::path& path) { return PrepareCellFile(path); };
  auto walkAndSave = [&] {
    ForEachFile(folder, prepare);
    try {
      m_cellManager.SaveCatalogue(catalogue);
    } catch (...) {
      // The cells stay registered in memory.
    }
  };
  const auto catalogueTime = fs::last_write_time(catalogue, ec);
  // A missing catalogue sets the error code and leads to a walk. The catalogue lies inside the
  // tree and counts towards the newest time, so it is used only when nothing is newer than itself;
  // hence the strict comparison.
  if (ec || catalogueTime < NewestTime(folder)) {
    walkAndSave();
    return;
  }
  try {
    m_cellManager.LoadCatalogue(catalogue);
    if (m_cellManager.size() == 0) walkAndSave();
  } catch (const std::exception& error) {
    NotifyWarning2(NotificationKeys::TABRIN_CANNOT_READ_DB, NotificationText(catalogue), error.what());
    // This walk does not save, so the unreadable catalogue stays as it is.
    ForEachFile(folder, prepare);
  }
}

std::shared_ptr<CTabrin::CView> CTabrin::AddView(CCanvasBase* canvas) { return std::make_shared<CView>(*this, canvas); }

void CTabrin::SetDepthAreaMerge(bool on) {
  // Repeating the current state must not add the customizer twice or unload the cells for nothing.
  if (on == m_depthAreaMerge) return;
  m_depthAreaMerge = on;
  if (on)
    m_cellManager.AddCustomizer(&m_merge);
  else
    m_cellManager.RemoveCustomizer(&m_merge);
  // Loaded cells were customized under the old setting; they have to load again to pick up the new
  // one.
  m_cellManager.UnloadAll();
}

void CTabrin::LoadDncSymbology() {
  // A failure is posted by the loader; what was read before it stays and is not read again.
  std::error_code error;
  if (!fs::is_directory(m_dncFolder, error)) return;
  // The qualification is needed: inside the class the plain name means this method.
  Vyk::LoadDncSymbology(m_dncFolder, m_library, m_lookupTables, m_dncLookupTables);
  // The procedure set caches the library: run the registry's init callbacks again. New symbols
  // and procedures moved the positions that cached presentations hold; the views rebuild them.
  SymbolizationRegistry::Instance().SetPresentationLibrary(&m_library);
  ++m_symbologyGeneration;
}

namespace Facade::Impl {
void DynamicSymbologyLoader::Customize(S57::CCell& cell) {
  // The kind must be settled before it is tested on the next line.
  cell.DetermineDataKind();
  if (cell.dataKind == 3 && !m_dncLoaded) {
    m_kernel->LoadDncSymbology();
    // Set whatever the outcome, so a missing DNC folder is not tried again for each cell.
    m_dncLoaded = true;
  }
}
}  // namespace Facade::Impl

}  // namespace Vyk
