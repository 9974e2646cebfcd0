/*
 * Connects the application's viewports to one process-wide chart kernel, which CTabrinData builds
 * on first use from folders named in the registry or the environment.
 * CTabrinManager::AttachViewport has to come first: it builds that holder and gives the viewport a
 * kernel view with two canvases. ChangeViewport, Resize and ChangeMarinerSettings then look the
 * view up and pass the viewport's state to it. Draw binds the canvases to the viewport's surface
 * for one level and unbinds them before it returns. CFeatureManager shares the same views and
 * primary canvas to put overlays on top, and does nothing while the holder does not exist.
 * Failures while updating or drawing are logged, not passed to the caller.
 */
#include "ChartManagers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "Canvas.h"
#include "Catalog.h"
#include "FileException.h"
#include "GeographicGrid.h"
#include "Graphics.h"
#include "Image.h"
#include "DataFolders.h"
#include "GdiplusCanvas.h"
#include "Logging.h"
#include "Registry.h"
#include "TabrinView.h"
#include "Viewport.h"

namespace fs = std::filesystem;

namespace Vyk::DisplayManagers {

namespace {

// Function-local, so the pointer is made at first use. Instance fills it, Release empties it and
// Exists only looks at it, so asking never builds a kernel.
std::unique_ptr<CTabrinData>& DataInstance() {
  static std::unique_ptr<CTabrinData> instance;
  return instance;
}

constexpr const char* kChartKey = "Software\\VYK\\Tabrin\\2.0";
// Both names serve twice: as registry values under kChartKey and as environment variables.
constexpr const char* kDataValue = "VYK_TABRIN2_DATA";
constexpr const char* kPathValue = "VYK_TABRIN2_PATH";

// The string value of the chart kernel's key: the user's, then the machine's; none when neither
// holds it (an empty value is an answer).
std::optional<std::string> RegistryText(const char* name) {
  // The user's key is tried before the machine's. A key that does not open, or a value that is
  // missing or is not of type REG_SZ, moves the search on to the next root.
  for (const Registry::Root root : {Registry::Root::CurrentUser, Registry::Root::LocalMachine}) {
    Registry::CKey key;
    if (Registry::CKey::Open(root, kChartKey, Registry::kQueryValue, key) != Registry::Status::Success) continue;
    Registry::sValue value;
    if (key.QueryValue(name, value) != Registry::Status::Success || value.type != Registry::REG_SZ) continue;
    std::string text(value.data.begin(), value.data.end());
    // The stored data may include its terminating NUL, so the text is cut at the first one.
    // Without a NUL, find gives npos and substr returns the whole text.
    return text.substr(0, text.find('\0'));
  }
  return std::nullopt;
}

// The registry value, else the environment variable; empty when neither says anything.
std::string Setting(const char* name) {
  // A registry value that exists but is empty ends the search here, so the environment variable is
  // not consulted and the caller falls back to its default.
  if (auto text = RegistryText(name)) return *text;
  if (const char* value = std::getenv(name)) return value;
  return {};
}

// An empty folder becomes "/", so callers put their default in before they call this.
std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// The path is matched without regard to case, so data files whose names differ only in case are
// still found. With the error code overload a failed query gives false and no exception.
bool PathExists(const std::string& path) {
  std::error_code ec;
  return fs::exists(FindPathIgnoringCase(path), ec);
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(FindPathIgnoringCase(path), ec);
}

}  // namespace

// --- initializer ----------------------------------------------------------------------------------

CTabrinData::CInit::CInit() {
  // Fixes the kernel folder for the life of this initializer. The other methods append relative
  // names straight to m_kernelFolder, so they rely on it ending with a slash.
  const std::string folder = Setting(kPathValue);
  SetKernelFolder(folder.empty() ? CTabrin::DefaultKernelFolder() : folder);
}

namespace {
// The two dictionaries count only as a pair: with one of them missing, PrepareKernel reads the
// GDAL tables and both file name methods return an empty name. Using this one test in all three
// places keeps the catalogue from being half one source and half the other.
bool HasDictionaries(const std::string& folder) {
  return PathExists(folder + "atrcatv4.dic") && PathExists(folder + "objcatv4.dic");
}
}  // namespace

void CTabrinData::CInit::PrepareKernel(CTabrin&) {
  if (!HasDictionaries(m_kernelFolder)) S57::CCatalog::InstanceForSetup()->ReadGdalCatalogs(S57::CCatalog::GdalDataFolder());
}
std::string CTabrinData::CInit::AttributeCatalogFile() {
  return HasDictionaries(m_kernelFolder) ? m_kernelFolder + "atrcatv4.dic" : std::string();
}
std::string CTabrinData::CInit::ObjectCatalogFile() {
  return HasDictionaries(m_kernelFolder) ? m_kernelFolder + "objcatv4.dic" : std::string();
}

std::string CTabrinData::CInit::InlandCatalogFile() {
  // Optional: an empty name says that the inland catalogue is not there.
  const std::string path = m_kernelFolder + "preslib-inland-2.3/IENC_FC_23.xml";
  return PathExists(path) ? path : std::string();
}

std::string CTabrinData::CInit::DataFolder() {
  const std::string folder = Setting(kDataValue);
  // The default is put in before WithSlash, so an unset value gives the kernel folder's "maps/"
  // and a stored "/charts" becomes "/charts/".
  return WithSlash(folder.empty() ? m_kernelFolder + "maps" : folder);
}

CTabrin::SourceList CTabrinData::CInit::PresentationSources() {
  auto list = std::make_shared<std::vector<std::string>>();
  list->push_back(m_kernelFolder + "presentation/PSLB03_4.DAI");
  list->push_back(m_kernelFolder + "preslib-vyk/sym");
  // At most one inland set is listed. When both folders exist, 2.3 wins and the older one is
  // ignored; RuleFiles makes the same choice in the same order, so symbols and rules come from the
  // same set.
  if (IsFolder(m_kernelFolder + "preslib-inland-2.3")) {
    list->push_back(m_kernelFolder + "preslib-inland-2.3/vector");
    list->push_back(m_kernelFolder + "preslib-inland-2.3/raster_high");
  } else if (IsFolder(m_kernelFolder + "preslib-inland")) {
    list->push_back(m_kernelFolder + "preslib-inland/sym");
    list->push_back(m_kernelFolder + "preslib-inland/ras");
  }
  return list;
}

CTabrin::RuleFileList CTabrinData::CInit::RuleFiles() {
  // Extends the base class's list, so the kernel's own rule files stay in front of those added
  // here.
  auto list = CTabrin::CInitializer::RuleFiles();
  list->push_back({0, m_kernelFolder + "preslib-vyk/dict/psymiho.dic", "RODARAVEV", 0.0f});
  const std::string annotations = m_kernelFolder + "preslib-vyk/dict/psymannot.dic";
  if (PathExists(annotations)) {
    // The annotation attributes are entered in the catalogue only when their rule file is present,
    // and before that file is listed.
    auto& attributes = S57::CCatalog::InstanceForSetup()->attributes;
    const struct {
      uint32_t code;
      const char* acronym;
      const char* name;
      int32_t type;
    } kAnnotations[] = {{80000, "ANNOT1", "Name", 6},
                        {80001, "ANNOT2", "Description", 6},
                        {80002, "ANNOT3", "Linked File", 6},
                        {80003, "ANNOT4", "Icon", 4}};
    for (const auto& entry : kAnnotations) {
      S57::AttributeDesc descriptor;
      descriptor.acronym = entry.acronym;
      descriptor.name = entry.name;
      descriptor.valueType = entry.type;
      // Overwrites an entry that already has this code, so building the kernel again after Release
      // does not leave duplicates.
      attributes.GetOrInsert(entry.code) = descriptor;
    }
    list->push_back({0, annotations, "VYKBASE", 0.0f});
  }
  if (IsFolder(m_kernelFolder + "preslib-inland-2.3")) {
    // The style names given here are repeated in the CTabrinData constructor, which sets their
    // weights; a name changed in one place has to be changed in the other.
    list->push_back({0, m_kernelFolder + "preslib-inland-2.3/pienc23t.dic", "IE2_PAPER_CHART", 0.0f});
    list->push_back({1, m_kernelFolder + "preslib-inland-2.3/lienc23.dic", "IE2", 0.0f});
    list->push_back({2, m_kernelFolder + "preslib-inland-2.3/aienc23t.dic", "IE2_SYMBOLIZED_BOUNDARIES", 0.0f});
  } else if (IsFolder(m_kernelFolder + "preslib-inland")) {
    list->push_back({0, m_kernelFolder + "preslib-inland/dict/point.rul", "", 0.0f});
    list->push_back({1, m_kernelFolder + "preslib-inland/dict/line.rul", "", 0.0f});
    list->push_back({2, m_kernelFolder + "preslib-inland/dict/area.rul", "", 0.0f});
  }
  return list;
}

// --- holder ---------------------------------------------------------------------------------------

std::string CTabrinData::DataFolder() {
  // The initializer's answer, so the folder the document checks is the one the kernel scans
  // (an empty registry value counts as found there too).
  const std::string folder = CInit().DataFolder();
  // A fresh installation: the user's own chart folder, made once.
  if (folder == CTabrin::DefaultKernelFolder() + "maps/") {
    std::error_code ec;
    fs::create_directories(folder, ec);
  }
  return folder;
}

// Writes to the user's root, which RegistryText reads first, so the stored folder takes precedence
// over a machine-wide value and over the environment variable. Storing an empty text brings back
// the default folder.
bool CTabrinData::SetDataFolder(const std::string& folder) {
  Registry::CKey key;
  if (Registry::CKey::Create(Registry::Root::CurrentUser, kChartKey, Registry::kAllAccess, key) !=
      Registry::Status::Success)
    return false;
  return key.SetString(kDataValue, folder) == Registry::Status::Success;
}

CTabrinData::CTabrinData() {
  {
    // The initializer lives only for this block, so it serves the kernel during construction and
    // is gone afterwards.
    CInit init;
    m_kernel = std::make_unique<CTabrin>(init);
  }
  m_kernel->CellManager().SetBudget(100000);
  SetStyleWeight("RODARAVEV", 1.0f);
  SetStyleWeight("IE2", 0.5f);
  SetStyleWeight("IE2_PAPER_CHART", 0.5f);
  SetStyleWeight("IE2_SYMBOLIZED_BOUNDARIES", 0.5f);
  m_kernel->LookupTables().Reorder();
  // Registration comes after the kernel is built. If the CTabrin constructor throws, the
  // destructor of this object does not run, so an earlier registration would leave a dangling
  // client behind.
  CQUsageSettings::Instance().AddClient(this);
  CDisplayPaletteSettings::Instance().Register(this);
}

CTabrinData::~CTabrinData() {
  // The canvases were made with a pointer to the kernel's presentation library, so they have to go
  // before the kernel. Both settings objects are told to forget this client before the views are
  // cleared, so that no notification walks maps that are being torn down.
  m_canvases.clear();
  m_secondCanvases.clear();
  CDisplayPaletteSettings::Instance().Unregister(this);
  CQUsageSettings::Instance().RemoveClient(this);
  // The views go while the kernel still exists.
  m_views.clear();
  m_kernel.reset();
}

CTabrinData& CTabrinData::Instance() {
  auto& instance = DataInstance();
  // When the constructor throws, the pointer stays null and the exception reaches the caller, so
  // the next call makes a fresh attempt.
  if (!instance) instance.reset(new CTabrinData());
  return *instance;
}

// Any reference from Instance, and any canvas reference from FindCanvas, is invalid after this.
// The pointer is already null while the destructor runs, so Exists answers false during the
// teardown.
void CTabrinData::Release() { DataInstance().reset(); }

bool CTabrinData::Exists() { return DataInstance() != nullptr; }

// The Find methods throw for a viewport that was not attached, whereas GetView creates what is
// missing. Callers that must not create a view use these and handle the exception.
std::shared_ptr<CTabrin::CView> CTabrinData::FindView(CViewport* viewport) const {
  const auto it = m_views.find(viewport);
  if (it == m_views.end()) throw Exception("View not found");
  return it->second;
}

Vyk::CGdiplusCanvas& CTabrinData::FindCanvas(CViewport* viewport) const {
  const auto it = m_canvases.find(viewport);
  if (it == m_canvases.end()) throw Exception("Canvas not found");
  return *it->second;
}

Vyk::CGdiplusCanvas& CTabrinData::FindSecondCanvas(CViewport* viewport) const {
  const auto it = m_secondCanvases.find(viewport);
  if (it == m_secondCanvases.end()) throw Exception("Canvas not found");
  return *it->second;
}

// Gives a new canvas the viewport's resolution and the mariner's scales. Later scale changes
// arrive through ChangeMarinerSettings, which has to treat both canvases alike as is done here.
void CTabrinData::SetupCanvas(Vyk::CGdiplusCanvas& canvas, CViewport& viewport) {
  const auto& state = viewport.GetState();
  canvas.SetPixelsPerMillimetre(static_cast<float>(state.pixelsPerMmX));
  const auto& mariner = viewport.MarinerSettings();
  canvas.SetSymbolScale(static_cast<float>(mariner.m_dIconScaleFactor));
  canvas.SetLineScale(static_cast<float>(mariner.m_dLineScaleFactor));
  canvas.SetTextScale(static_cast<float>(mariner.m_dTextScaleFactor));
  canvas.SelectPaletteByIndex(m_kernel->PresentationLibrary().palettes.IndexOf("vyk_custom"));
  canvas.SetPointSizedFonts(m_pointSizedFonts);
}

std::shared_ptr<CTabrin::CView> CTabrinData::GetView(CViewport* viewport) {
  // The chart and feature managers both call this for the same viewport; whichever comes second
  // gets the existing view.
  if (const auto it = m_views.find(viewport); it != m_views.end()) return it->second;
  const CPresentationLibrary* library = &m_kernel->PresentationLibrary();
  auto first = std::make_unique<Vyk::CGdiplusCanvas>(library);
  auto second = std::make_unique<Vyk::CGdiplusCanvas>(library);
  SetupCanvas(*first, *viewport);
  SetupCanvas(*second, *viewport);
  // The kernel gets a plain pointer; the canvas stays owned here. Moving the unique_ptr into the
  // map further down does not move the canvas itself, so that pointer remains good.
  auto view = m_kernel->AddView(first.get());
  if (!view) throw Exception("Could not add view");
  ApplyUsageSettings(*view);
  // The maps are filled only after everything that is checked has succeeded. A failed AddView
  // therefore leaves no entry behind, and a viewport found in m_views normally has both of its
  // canvases.
  m_views[viewport] = view;
  m_canvases[viewport] = std::move(first);
  m_secondCanvases[viewport] = std::move(second);
  return view;
}

void CTabrinData::UsageSettingsChanged() {
  for (auto& [viewport, view] : m_views) ApplyUsageSettings(*view);
}

void CTabrinData::ApplyUsageSettings(CTabrin::CView& view) {
  // The predicate is built with the scale the view has at this moment, not with one read later.
  view.SetPredicate(MakeCellPredicate(CQUsageSettings::Instance(), view.GetScale()));
}

void CTabrinData::InvalidateViews() {
  for (auto& [viewport, view] : m_views) view->Invalidate();
}

void CTabrinData::OnPaletteChanged() {
  try {
    auto& settings = CDisplayPaletteSettings::Instance();
    static const char* const kNames[] = {"DAY_BRIGHT", "DAY_WHITEBACK", "DAY_BLACKBACK", "DUSK", "NIGHT"};
    const int32_t index = settings.GetPalette();
    // An index outside 0 to 4 falls back to DAY_BRIGHT, so the table is never read out of bounds.
    const std::string base = index >= 0 && index < 5 ? kNames[index] : "DAY_BRIGHT";
    auto& palettes = m_kernel->PresentationLibrary().palettes;
    // Both entries are made sure of before any palette is read, so the lookups below find them.
    // The colours are then changed in a copy, which leaves the base palette intact for the next
    // change.
    palettes.GetOrInsert(base);
    palettes.GetOrInsert("vyk_custom");
    CPalette custom = palettes.Get(base);
    if (settings.IsMonochrome()) {
      for (auto& [name, colour] : custom) {
        const uint8_t grey = static_cast<uint8_t>((59 * colour.red + 30 * colour.green + 11 * colour.blue) / 100);
        colour.red = colour.green = colour.blue = grey;
      }
    }
    // Dimming comes after the grey step, so with both settings on it is the grey that is darkened.
    // A brightness of 100 or more changes nothing.
    if (const int32_t brightness = settings.GetBrightness(); brightness < 100) {
      const float t = static_cast<float>(100 - brightness) / 100.0f;
      auto dim = [t](uint8_t c) {
        // Moves the channel towards 0 by the fraction t. At brightness 50, t is 0.5 and 200
        // becomes 100; a negative brightness makes t exceed 1, and the clamp then holds the result
        // at 0.
        const int value = static_cast<int>(c + t * (0.0f - c));
        return static_cast<uint8_t>(std::clamp(value, 0, 255));
      };
      for (auto& [name, colour] : custom) {
        colour.red = dim(colour.red);
        colour.green = dim(colour.green);
        colour.blue = dim(colour.blue);
      }
    }
    palettes.Get("vyk_custom") = custom;
    const int customIndex = palettes.IndexOf("vyk_custom");
    for (auto* map : {&m_canvases, &m_secondCanvases})
      for (auto& [viewport, canvas] : *map) {
        // The colours of "vyk_custom" change while its index may well stay the same. Going through
        // index 0 first makes the second call a real change of index, unless the custom palette is
        // itself at 0.
        canvas->SelectPaletteByIndex(0);
        canvas->SelectPaletteByIndex(customIndex);
      }
  } catch (const Exception&) {
    LogMessage(2, "CTabrinManager::ChangePalette()");
  }
}

// --- chart display manager --------------------------------------------------------------------------

namespace {

// The drawings of the viewports in cached mode, shared by every chart display manager.
std::map<CViewport*, std::unique_ptr<Canvas::CImage>>& ImageCache() {
  static std::map<CViewport*, std::unique_ptr<Canvas::CImage>> cache;
  return cache;
}

}  // namespace

// The cache is shared, so this drops the drawings of all viewports, not just those this manager
// served. CachedImage then gives null until level 0 is drawn again in cached mode.
CTabrinManager::~CTabrinManager() { ImageCache().clear(); }

Canvas::CImage* CTabrinManager::CachedImage(CViewport* viewport) {
  const auto it = ImageCache().find(viewport);
  return it == ImageCache().end() ? nullptr : it->second.get();
}

CTabrinTransform* CTabrinManager::TransformOf(CViewport& viewport) {
  const auto it = m_transforms.find(&viewport);
  return it == m_transforms.end() ? nullptr : &it->second;
}

CTabrinData* CTabrinManager::Holder() {
  if (CTabrinData::Exists()) return &CTabrinData::Instance();
  // One flag for all managers in the process: a kernel that cannot be built is tried again at each
  // attach, but its error is logged once.
  static bool reported = false;
  try {
    return &CTabrinData::Instance();
  } catch (const File::Exception& error) {
    if (!reported) LogMessage(2, "Charts are not shown: %s: %s", error.fileName().c_str(), error.what());
  } catch (const std::exception& error) {
    if (!reported) LogMessage(2, "Charts are not shown: %s", error.what());
  }
  reported = true;
  return nullptr;
}

void CTabrinManager::AttachViewport(CViewport& viewport) {
  CTabrinData* holder = Holder();
  if (!holder) return;
  // Until this flag is set, ChangeViewport leaves the view alone.
  holder->Initialise();
  const auto view = holder->GetView(&viewport);
  // The viewport keeps the address of this map entry. Entries of a std::map do not move when
  // others are added, so the pointer stays good while the manager lives and the entry is not
  // erased.
  CTabrinTransform& transform = m_transforms[&viewport];
  transform = CTabrinTransform(view->Transform());
  viewport.SetTransform(&transform);
}

void CTabrinManager::ChangeViewport(CViewport& viewport) {
  CTabrinData* holder = CTabrinData::Exists() ? &CTabrinData::Instance() : nullptr;
  if (!holder || !holder->IsInitialised()) return;
  try {
    const auto view = holder->FindView(&viewport);
    const auto& state = viewport.GetState();
    double x = state.centreLon;
    // Outside -90 to 90 the longitude is brought into 0 to 360: -100 becomes 260, while 100 stays
    // 100. Views near the 180 degree meridian thus get a continuous range, where 179 and -179
    // become 179 and 181.
    if (x < -90.0 || x > 90.0) x = x - 360.0 * std::floor(x / 360.0);
    // Converting a double outside the range of uint32_t is undefined, so it is clamped first: -5
    // gives 0 and 22000.7 gives 22000.
    const auto scale = static_cast<uint32_t>(std::clamp(state.scale, 0.0, 4294967295.0));
    // The view is set twice on purpose. The first pass uses the wrapped longitude so that the
    // viewport's transform can be taken from it; the second puts the true centre back for drawing.
    // UpdateFrom has to stay between the two.
    view->SetCentre(state.centreLat, x);
    view->SetScale(scale);
    // The kernel view takes the rotation with the opposite sign, so 30 is passed on as -30.
    view->SetRotation(-static_cast<float>(state.rotation));
    m_transforms[&viewport].UpdateFrom(view->Transform());
    view->SetCentre(state.centreLat, state.centreLon);
    view->SetScale(scale);
    view->SetRotation(-static_cast<float>(state.rotation));
  } catch (const std::exception&) {
    LogMessage(2, "CTabrinManager::ChangeViewport()");
  }
}

void CTabrinManager::Resize(CViewport& viewport) {
  if (!CTabrinData::Exists()) return;
  try {
    const auto rect = viewport.GetDeviceRect();
    // A reversed rectangle would give a negative size, which as an unsigned number would be huge;
    // it becomes 0 instead.
    CTabrinData::Instance().FindView(&viewport)->SetSize(static_cast<uint32_t>(std::max(0, rect.right - rect.left)),
                                                       static_cast<uint32_t>(std::max(0, rect.bottom - rect.top)));
  } catch (const std::exception&) {
    LogMessage(2, "CTabrinManager::Resize()");
  }
}

void CTabrinManager::ChangeMarinerSettings(CViewport& viewport) {
  if (!CTabrinData::Exists()) return;
  try {
    CTabrinData& holder = CTabrinData::Instance();
    const auto view = holder.FindView(&viewport);
    const CMarinerSettings& mariner = viewport.MarinerSettings();
    // This is the view's own set, so edits take effect in the view at once. It names the styles to
    // leave out: inserting a name hides that style and erasing it shows it.
    auto& styles = view->LeftOutStyles();
    bool changed = false;
    switch (mariner.m_nPresentation) {
      case 0:
        // Each case first tests whether the set is already in its state, so calling this again
        // with the same presentation does not invalidate the view. Case 0 shows SIMPLIFIED, case 2
        // shows RODARAVEV and PAPER_CHART, and the default shows PAPER_CHART while hiding the
        // other two.
        if (styles.count("SIMPLIFIED")) {
          styles.insert("PAPER_CHART");
          styles.insert("RODARAVEV");
          styles.erase("SIMPLIFIED");
          changed = true;
        }
        break;
      case 2:
        if (styles.count("RODARAVEV")) {
          styles.erase("PAPER_CHART");
          styles.erase("RODARAVEV");
          styles.insert("SIMPLIFIED");
          changed = true;
        }
        break;
      default:
        if (!(styles.count("SIMPLIFIED") && styles.count("RODARAVEV"))) {
          styles.erase("PAPER_CHART");
          styles.insert("RODARAVEV");
          styles.insert("SIMPLIFIED");
          changed = true;
        }
        break;
    }
    view->Settings().FillFromMarinerSettings(mariner);
    if (mariner.m_bSymbolizedAreaBoundaries) {
      styles.erase("SYMBOLIZED_BOUNDARIES");
      styles.insert("PLAIN_BOUNDARIES");
    } else {
      styles.insert("SYMBOLIZED_BOUNDARIES");
      styles.erase("PLAIN_BOUNDARIES");
    }
    Vyk::CGdiplusCanvas& primary = holder.FindCanvas(&viewport);
    Vyk::CGdiplusCanvas& secondary = holder.FindSecondCanvas(&viewport);
    // Both canvases: the cached passes draw on the second.
    primary.SetOpacity(mariner.m_fAreaTransparency);
    secondary.SetOpacity(mariner.m_fAreaTransparency);
    const float symbol = static_cast<float>(mariner.m_dIconScaleFactor);
    const float line = static_cast<float>(mariner.m_dLineScaleFactor);
    const float text = static_cast<float>(mariner.m_dTextScaleFactor);
    // Asking the primary is enough, because both canvases get their scales together here and in
    // SetupCanvas. The values are compared as floats, after the same conversion that was used to
    // store them, so unchanged settings compare equal.
    if (primary.GetSymbolScale() != symbol || primary.GetLineScale() != line || primary.GetTextScale() != text) {
      changed = true;
      for (Vyk::CGdiplusCanvas* canvas : {&primary, &secondary}) {
        canvas->SetSymbolScale(symbol);
        canvas->SetLineScale(line);
        canvas->SetTextScale(text);
      }
    }
    if (changed) view->Invalidate();
    CTabrin& kernel = holder.Kernel();
    // The merge object is asked only when merging is switched on. New merge settings unload all
    // cells, not just those of this viewport, as the cell manager belongs to the shared kernel.
    if (kernel.IsDepthAreaMerge() && kernel.DepthAreaMerge().SettingsChanged()) kernel.CellManager().UnloadAll();
  } catch (const std::exception&) {
    LogMessage(2, "CTabrinManager::ChangeMarinerSettings()");
  }
}

bool CTabrinManager::GetExtents(point& min, point& max) {
  if (!CTabrinData::Exists()) return false;
  const S57::CellExtent extent = CTabrinData::Instance().Kernel().CellManager().GetExtent(m_usageFilter);
  // An extent of four zeros is treated like an empty one. In both cases min and max keep the
  // caller's values, so they may be used only after true.
  if (extent.empty || (extent.west == 0 && extent.south == 0 && extent.east == 0 && extent.north == 0)) return false;
  min = {extent.west, extent.south};
  max = {extent.east, extent.north};
  return true;
}

bool CTabrinManager::SetLevel(int level) {
  // The level can be set or read only in cached mode, but Draw uses the stored value in both
  // modes: one set earlier still applies after caching is switched off.
  if (!m_cached) return false;
  m_topLevel = level;
  return true;
}

bool CTabrinManager::GetLevel(int& level) {
  if (!m_cached) return false;
  level = m_topLevel;
  return true;
}

void CTabrinManager::Draw(CViewport& viewport, int level) {
  if (level > 10 || !CTabrinData::Exists()) return;
  Vyk::CGdiplusCanvas* primary = nullptr;
  Vyk::CGdiplusCanvas* secondary = nullptr;
  try {
    CTabrinData& holder = CTabrinData::Instance();
    primary = &holder.FindCanvas(&viewport);
    const auto view = holder.FindView(&viewport);
    auto* display = dynamic_cast<DisplayManagers::CGdiplusCanvas*>(viewport.GetCanvas());
    // A GDI+ display canvas offers an image per level; another canvas is reached through its
    // device context. The cast also gives null when the viewport has no canvas, which is why the
    // second branch tests again.
    if (display)
      primary->AttachToImage(display->GetImage(level));
    else if (viewport.GetCanvas())
      primary->AttachToDC(viewport.GetCanvas()->GetDC(level), true);
    const auto rect = viewport.GetDeviceRect();
    const int width = std::max(0, rect.right - rect.left), height = std::max(0, rect.bottom - rect.top);
    if (m_cached && display) {
      primary->SetTextQuality(1);
      // In cached mode all kernel drawing happens at level 0: one run feeds the level's own
      // surface and the cached image. The top level then only copies that image, so it can be
      // repainted without running the kernel again.
      if (level == 0) {
        auto& image = ImageCache()[&viewport];
        // Replaces and frees the viewport's previous drawing, so the cached image has the current
        // size.
        image = std::make_unique<Canvas::CImage>(width, height);
        secondary = &holder.FindSecondCanvas(&viewport);
        secondary->AttachToImage(image.get());
        secondary->SetTextQuality(1);
        if (m_clear) {
          view->DrawIntoTwoCanvases(primary, secondary);
        } else {
          // Without clearing, the level 0 surface must keep what others drew on it. The primary
          // output therefore goes to a scratch image that is thrown away, and only the cached
          // image is kept. The primary is unbound before the scratch image goes out of scope.
          primary->Detach();
          Canvas::CImage scratch(width, height);
          primary->AttachToImage(&scratch);
          view->DrawIntoTwoCanvases(primary, secondary);
          primary->Detach();
        }
        secondary->Detach();
      }
      // Not an else branch: with a top level of 0 the drawing is made and copied within the same
      // call.
      if (level == m_topLevel) {
        Canvas::CImage* cached = CachedImage(&viewport);
        Canvas::CImage* target = display->GetImage(level);
        if (cached && target) {
          Canvas::CGraphics graphics(*target);
          graphics.DrawImage(*cached, 0.0f, 0.0f);
        }
      }
    } else {
      if (level == 0) {
        if (m_clear) view->ClearBackground("NODTA");
        // Prepare runs at level 0 before any pass, so the passes 6 to 10 of the top level depend
        // on level 0 having been drawn first.
        view->Prepare();
        if (m_clear)
          for (int pass = 0; pass <= 5; ++pass) view->DrawLevel(pass);
      }
      if (level == m_topLevel) {
        // The kernel's eleven passes are split: 0 to 5 belong to level 0 and 6 to 10 to the top
        // level, so other managers can draw between them. The cells are released only after the
        // last pass has used them.
        for (int pass = 6; pass <= 10; ++pass) view->DrawLevel(pass);
        if (m_release) view->ReleaseCells();
      }
    }
    primary->Detach();
  } catch (const std::exception&) {
    LogMessage(2, "CTabrinManager::Draw() : Error Drawing level %d", level);
  }
  // Neither canvas stays bound to a surface that level 0 or the holder may delete.
  if (primary) primary->Detach();
  if (secondary) secondary->Detach();
}

// --- chart overlay manager --------------------------------------------------------------------------

void CFeatureManager::AttachViewport(CViewport& viewport) {
  if (!CTabrinData::Exists()) return;  // the chart display manager builds the holder
  CTabrinData& holder = CTabrinData::Instance();
  holder.Initialise();
  holder.GetView(&viewport);
}

void CFeatureManager::ChangeViewport(CViewport& viewport) {
  if (!CTabrinData::Exists() || !CTabrinData::Instance().IsInitialised()) return;
  try {
    const auto view = CTabrinData::Instance().FindView(&viewport);
    const auto& state = viewport.GetState();
    view->SetCentre(state.centreLat, state.centreLon);
    // The scale goes through float first, which keeps about seven digits: 20000001 becomes
    // 20000000. The clamp works in double because 4294967295 has no exact float; the nearest one,
    // 4294967296, would not fit the target type.
    view->SetScale(static_cast<uint32_t>(std::clamp(static_cast<double>(static_cast<float>(state.scale)), 0.0, 4294967295.0)));
    view->SetRotation(-static_cast<float>(state.rotation));
  } catch (const std::exception&) {
    LogMessage(2, "CFeatureManager::ChangeViewport()");
  }
}

void CFeatureManager::Resize(CViewport& viewport) {
  if (!CTabrinData::Exists()) return;
  try {
    const auto rect = viewport.GetDeviceRect();
    CTabrinData::Instance().FindView(&viewport)->SetSize(static_cast<uint32_t>(std::max(0, rect.right - rect.left)),
                                                       static_cast<uint32_t>(std::max(0, rect.bottom - rect.top)));
  } catch (const std::exception&) {
    LogMessage(2, "CFeatureManager::Resize()");
  }
}

void CFeatureManager::Draw(CViewport& viewport, int level) {
  // Overlays belong to one level, so calls for the others return at once.
  if (level != Level() || !CTabrinData::Exists()) return;
  Vyk::CGdiplusCanvas* primary = nullptr;
  try {
    primary = &CTabrinData::Instance().FindCanvas(&viewport);
    auto* display = dynamic_cast<DisplayManagers::CGdiplusCanvas*>(viewport.GetCanvas());
    if (display)
      primary->AttachToImage(display->GetImage(level));
    else if (viewport.GetCanvas())
      primary->AttachToDC(viewport.GetCanvas()->GetDC(level), true);
    // The grid's black as the kernel canvas's palette holds it.
    DrawChartOverlays(*primary, viewport, primary->GetColorIndex("CHBLK"));
  } catch (const std::exception&) {
    LogMessage(2, "Error Drawing level %d\n", level);
  }
  // Runs after success and failure alike, because the chart manager uses the same canvas and must
  // not find it bound to this level's surface.
  if (primary) primary->Detach();
}

}  // namespace Vyk::DisplayManagers
