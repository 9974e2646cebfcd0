/*
 * Carries a survey from opening to closing: the model in the point buffer, the zoom and count
 * grids derived from it, and the references to databases, images and overlays stored in it.
 * OnOpenDocument and OnFileNew both lead to OpenSequence, which readies the grids, loads the
 * references and announces the survey; a path that arrives before PostStart waits for it.
 * CloseSurvey stores the references while the model is still open, then closes and clears.
 * Opening, creating and closing the model happen under the buffer's writer lock. Side files are
 * derived from m_surveyPath, so it must be set first.
 */
#include "MelvoDoc.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <system_error>

#include "ChartDatumTransform.h"
#include "FileException.h"
#include "Logging.h"
#include "ColorLegendFile.h"
#include "DataFolders.h"
#include "FileException.h"
#include "FillGridFromModel.h"
#include "FormatString.h"
#include "HullBuilder.h"
#include "MainWindowMessages.h"
#include "MelvoOptions.h"
#include "MelvoPointBuffer.h"
#include "PathHelpers.h"
#include "PointLoadWorker.h"
#include "ProgressDialog.h"
#include "SpotSoundingCache.h"
#include "UpdateHints.h"
#include "UserInterface.h"
#include "ZLD.h"

namespace fs = std::filesystem;

namespace Vyk {

namespace {

// The layer numbers follow the order in which CreateZoomGridFile adds the layers. Level 2 of the
// zoom grid supplies the count grid's base cells.
constexpr int kValueLayer = 0;
constexpr int kCountLayer = 1;
constexpr int kCountGridLevel = 2;
constexpr const char* kCaption = "Melvo";
constexpr const char* kOverlayExtension = ".wcd";
// A dialog whose input is refused asks again; a script that never gives a valid answer is
// taken as Cancel after this many tries.
constexpr int kMaxDialogTries = 100;

// An empty path and a path that cannot be examined both count as absent; nothing is thrown.
bool Exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::exists(path, ec);
}

void RemoveFile(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

Ui::Answer Show(const std::string& text, Ui::MessageKind kind = Ui::MessageKind::Information,
                Ui::Buttons buttons = Ui::Buttons::Ok) {
  return Ui::Message(text, kCaption, kind, buttons);
}

bool AskYesNo(const std::string& text) {
  return Show(text, Ui::MessageKind::Question, Ui::Buttons::YesNo) == Ui::Answer::Yes;
}

// The part of a layer's name after its last '/' or '\'.
std::string LastNamePart(const std::string& name) {
  const auto at = name.find_last_of("/\\");
  return at == std::string::npos ? name : name.substr(at + 1);
}

bool EndsWithIgnoringCase(const std::string& text, const std::string& end) {
  if (text.size() < end.size()) return false;
  return std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

// 64-bit FNV-1a of a text, as 16 hex digits.
std::string HashText(const std::string& text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return FormatString("%016llx", static_cast<unsigned long long>(h));
}

// The canonical form of a path, as far as its folders exist.
fs::path Canonical(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
  return ec ? fs::path(path).lexically_normal() : p;
}

// Holds the point buffer's lock as the writer for a scope, so no view or job reads the model
// while it opens, is created or closes.
class CPointBufferWriteGuard {
 public:
  // The result of EnterWriter is kept so that the destructor leaves the lock only if it was
  // entered.
  explicit CPointBufferWriteGuard(CPointBufferLock& lock) : m_lock(lock), m_held(lock.EnterWriter()) {}
  ~CPointBufferWriteGuard() {
    if (m_held) m_lock.LeaveWriter();
  }
  CPointBufferWriteGuard(const CPointBufferWriteGuard&) = delete;
  CPointBufferWriteGuard& operator=(const CPointBufferWriteGuard&) = delete;

 private:
  CPointBufferLock& m_lock;
  bool m_held;
};

}  // namespace

// --- construction ------------------------------------------------------------------------------------

CMelvoDoc::CMelvoDoc(CMelvoPointBuffer& buffer, IUpdateHints& hints, IMainWindowMessages& messages,
                     IDocumentPrompts& prompts, CMelvoOptions* options)
    : m_buffer(buffer),
      m_hints(hints),
      m_messages(messages),
      m_prompts(prompts),
      m_options(options) {
  // The scroll line's own message numbers go to the main window through this document. The
  // notifier captures this, so it must not be called once the document is gone.
  m_scrollLine.SetNotifier([this](int message) { Post(static_cast<uint32_t>(message)); });
}

CMelvoDoc::~CMelvoDoc() {
  // The worker was given the buffer, both sinks and the address of m_gridReader, so it is stopped
  // and destroyed before anything else is taken down. The manager control is emptied next, since
  // it was handed plain pointers to managers that this document owns.
  if (m_worker) m_worker->Stop();
  m_worker.reset();
  m_managerControl.Clear();
  ReleaseSpotCache();
}

// The process-wide spot-sounding cache must not keep this document's model once the survey is
// closed or the document is gone.
void CMelvoDoc::ReleaseSpotCache() {
  CSpotSoundingCache& spots = CSpotSoundingCache::Instance();
  // Compared first, so that a model which another document has put there stays in place.
  if (spots.Model() == &Model()) spots.SetModel(nullptr);
}

// Options passed to the constructor take precedence over the shared instance.
CMelvoOptions& CMelvoDoc::Options() const { return m_options ? *m_options : CMelvoOptions::GetInstance(); }

VYK::ZLD2::CZLD& CMelvoDoc::Model() { return m_buffer.Data().Model(); }

bool CMelvoDoc::IsModelOpen() const { return m_buffer.Data().Model().IsOpen(); }

void CMelvoDoc::Hint(int hint) { m_hints.SendHint(hint); }

void CMelvoDoc::Post(uint32_t message) { m_messages.Post(message, 0, 0); }

// --- names -------------------------------------------------------------------------------------------

std::string CMelvoDoc::SurveyFile(const std::string& extension) const {
  std::string path = m_surveyPath;
  SetExtension(path, extension, false);
  return path;
}

std::string CMelvoDoc::WorkFile() const { return RemoveExtension(m_surveyPath) + ".processing"; }

// The folder name joins the cleaned survey title with a hash of the survey's full path, so two
// surveys called harbour in different folders keep their overlays apart. Moving or renaming a
// survey therefore leads to another folder.
std::string CMelvoDoc::OverlayFolder(const std::string& kind) const {
  std::string title = CleanFileName(RemoveExtension(GetFileName(m_surveyPath)), true, '_');
  if (title.empty()) title = "survey";
  const std::string key = title + "-" + HashText(Canonical(m_surveyPath).string());
  return (fs::path(UserDataDirectory()) / CMelvoOptions::kProgramName / kind / key).string();
}

// Names may be stored with either slash: Maps\depth.xml becomes Maps/depth.xml below the data
// directory. An absolute path is returned with its slashes turned and nothing else changed, and an
// empty name stays empty, which FileFound then reports as absent.
std::string CMelvoDoc::ResolveDataPath(const std::string& name) {
  if (name.empty()) return name;
  std::string path = name;
  std::replace(path.begin(), path.end(), '\\', '/');
  if (fs::path(path).is_absolute()) return path;
  return (fs::path(DataDirectory()) / path).lexically_normal().string();
}

std::string CMelvoDoc::DredgingLegendPath(const std::string& colourMap) {
  if (colourMap.empty()) return {};
  return JoinPath(GetFolder(ResolveDataPath(colourMap), true), "legend_dredging.xml");
}

bool CMelvoDoc::FileFound(const std::string& name) const { return Exists(ResolveDataPath(name)); }

std::string CMelvoDoc::GetCurrentUserText() {
  constexpr std::size_t kBuffer = 2000;
  char host[kBuffer] = {};
  // One byte of the zeroed buffer is held back, so the name stays terminated even if it fills the
  // rest.
  if (::gethostname(host, kBuffer - 1) != 0) host[0] = 0;
  std::string user;
  struct passwd entry;
  struct passwd* found = nullptr;
  std::vector<char> buffer(16384);
  // The name comes from the account of the effective user; the USER variable is the fallback when
  // that lookup gives nothing.
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
    user = found->pw_name;
  else if (const char* name = std::getenv("USER"))
    user = name;
  if (user.size() > kBuffer - 1) user.resize(kBuffer - 1);
  // Host and user form one text and are compared as one, so the same user on another machine
  // counts as a different user in CheckUserAndMissingFiles.
  return std::string(host) + " - " + user;
}

std::string CMelvoDoc::CurrentUser() const { return m_userOverride.empty() ? GetCurrentUserText() : m_userOverride; }

// --- framework operations ------------------------------------------------------------------------------

bool CMelvoDoc::OnNewDocument() {
  Hint(kHintNew);
  Hint(kHintEmpty);
  return true;
}

bool CMelvoDoc::OnOpenDocument(const std::string& path) {
  // Before PostStart there are no managers to show a survey, so the path is only remembered and
  // true is returned. A second call before then replaces the first path.
  if (!m_started) {
    m_pendingPath = path;
    return true;
  }
  // The previous survey is closed before the new file is tried, so a failed open leaves no survey
  // open.
  CloseSurvey();
  m_surveyPath = path;
  bool isModel = true;
  int32_t magic = 0;
  bool opened = false;
  std::string detail;
  {
    CPointBufferWriteGuard guard(m_buffer.DataLock());
    try {
      opened = Model().OpenAndProbe(path, false, isModel, magic);
    } catch (const File::Exception& e) {
      detail = e.fileName().empty() ? e.what() : e.fileName() + ": " + e.what();
      opened = false;
    } catch (const std::exception& e) {
      detail = e.what();
      opened = false;
    }
  }
  // The message depends on isModel: a file that was probed and is not a model is called
  // incompatible, while other failures name the path and add the exception's text if there was
  // one.
  if (!opened) {
    m_surveyPath.clear();
    if (!isModel)
      Show(kTextIncompatible, Ui::MessageKind::Error);
    else
      Show(FormatString(kTextFailedOpen, path.c_str()) + (detail.empty() ? "" : "\n\n" + detail),
           Ui::MessageKind::Error);
    return false;
  }
  return OpenSequence();
}

void CMelvoDoc::OnCloseDocument() {
  // The hint goes out before the options are saved, so that state its receivers put into the
  // options reaches the file. The references are likewise stored before CloseModel, because they
  // are written into the model.
  Hint(kHintStoreState);
  Options().Save();
  if (IsModelOpen()) m_references.Store(Model());
  if (m_worker) m_worker->Stop();
  CloseModel();
  m_gridManager.Grid().Close();
  m_countGrid.Close();
}

// --- commands -------------------------------------------------------------------------------------------

void CMelvoDoc::OnFileOpen() {
  sOpenFileRequest request;
  request.initialFolder = Options().GridPath;
  std::string path;
  if (!m_prompts.ChooseSurveyToOpen(request, path)) return;
  // The folder is remembered even if the survey then fails to open.
  Options().GridPath = GetFolder(path, true);
  OnOpenDocument(path);
}

void CMelvoDoc::OnFileNew() {
  sNewSurveyChoice choice;
  // Leaves in one of two ways: Cancel, or too many refused answers, returns with the current
  // survey untouched; an acceptable choice breaks out, and only then is the current survey closed.
  for (int tries = 0;; ++tries) {
    if (tries == kMaxDialogTries || !m_prompts.AskNewSurvey(Options().GridPath, choice)) return;
    // The dialog refuses a custom quality without a name and stays open.
    if (!(choice.customQuality && choice.qualityName.empty())) break;
  }
  CloseSurvey();
  m_lineSelection.Reset();
  Post(kMsgSurveyClosed);
  Post(kMsgSurveyReady);
  m_surveyPath = choice.path;
  bool created;
  {
    CPointBufferWriteGuard guard(m_buffer.DataLock());
    created = choice.customQuality ? Model().CreateWithQName(choice.path, choice.qualityName)
                                   : Model().Create(choice.path, kTpeHeaderValue, kTpeSectionSize);
  }
  if (!created) {
    m_surveyPath.clear();
    Show(kTextFailedCreate, Ui::MessageKind::Error);
    return;
  }
  Options().GridPath = GetFolder(choice.path, true);
  m_gridManager.Grid().Close();
  // A zoom grid left beside an earlier survey of the same name would otherwise be opened as this
  // survey's grid. With the file gone, OpenSequence takes the path that asks for a cell size and
  // creates a new one.
  RemoveFile(SurveyFile("zlg"));
  OpenSequence();
}

bool CMelvoDoc::OnRebuildZoomGrid() { return RebuildZoomGrid(true); }

// --- post-start ---------------------------------------------------------------------------------------------

void CMelvoDoc::CreateManagers() {
  // The manager control receives plain pointers; this document keeps the ownership. Managers held
  // by unique_ptr are null until this has run, which is why ApplyOptions and ApplyDredgingLegend
  // test for them.
  m_managerControl.AddManager(&m_gridManager);
  m_chartManager = std::make_unique<DisplayManagers::CTabrinManager>();
  m_featureManager = std::make_unique<DisplayManagers::CFeatureManager>();
  m_managerControl.AddManager(m_chartManager.get());
  m_managerControl.AddManager(m_featureManager.get());
  // A chart folder that was set but is gone is reported at once; with none set (a fresh
  // installation) nothing is said: charts are not asked for yet.
  const std::string chartFolder = DisplayManagers::CTabrinData::DataFolder();
  if (!chartFolder.empty() && !IsDirectory(chartFolder)) Show(FormatString(kTextBnxFolder, chartFolder.c_str()));
  ScanChartCells();
  m_wdxCadManager = std::make_unique<DisplayManagers::CCadManager>(&m_wdxSet);
  m_proCadManager = std::make_unique<DisplayManagers::CCadManager>(&m_proSet);
  m_colourScaleManager = std::make_unique<DisplayManagers::CColorScaleManager>(&m_colourScaleSettings);
  m_soundingManager = std::make_unique<CSoundingMgr>();
  m_spotSource = std::make_unique<CSpotLabelSource>(m_gridManager);
  // The source reads from m_gridManager and is owned here beside the sounding manager, which gets
  // only its address.
  m_soundingManager->SetSource(m_spotSource.get());
  m_managerControl.AddManager(&m_geoTiffManager);
  m_managerControl.AddManager(m_wdxCadManager.get());
  m_managerControl.AddManager(m_proCadManager.get());
  m_managerControl.AddManager(m_colourScaleManager.get());
  m_managerControl.AddManager(m_soundingManager.get());
  auto& registry = CChartDatumTransformRegistry::Instance();
  // Images are placed in survey grid coordinates: kind 3 takes them to geographic, kind 0 back.
  m_geoTiffManager.SetTransforms(registry.Get(3), registry.Get(0));
  m_geoTiffManager.SetLevel(kLayerGeoTiff);
  m_gridManager.SetLevel(kLayerGrid);
  m_wdxCadManager->SetLevel(kLayerWdx);
  m_proCadManager->SetLevel(kLayerPro);
  m_soundingManager->SetLevel(kLayerSounding);
  m_colourScaleManager->SetLevel(kLayerColourScale);
}

Melvo::Filters::CleaningProfileList& CMelvoDoc::Profiles() {
  // Built on first use, from the given folder if one was set.
  if (!m_profiles)
    m_profiles = m_profileFolder.empty() ? std::make_unique<Melvo::Filters::CleaningProfileList>()
                                         : std::make_unique<Melvo::Filters::CleaningProfileList>(m_profileFolder);
  return *m_profiles;
}

// A reference obtained earlier from Profiles() is dangling after this call and has to be fetched
// again.
void CMelvoDoc::ReloadProfiles() {
  // Listed again when next read (the main window reads them on the message).
  m_profiles.reset();
  Post(kMsgProfilesChanged);
}

// Builds the chart kernel (on first use) and registers the cells of its chart folder. Without a
// usable kernel folder (a fresh installation) the survey opens without charts; the reason is
// logged once, naming the file.
void CMelvoDoc::ScanChartCells() {
  // Static, so the reason is logged once per process and not once per document.
  static bool reported = false;
  try {
    DisplayManagers::CTabrinData::Instance().Kernel().ScanCells();
  } catch (const File::Exception& error) {
    if (!reported) LogMessage(2, "Charts are not shown: %s: %s", error.fileName().c_str(), error.what());
    reported = true;
  } catch (const std::exception& error) {
    if (!reported) LogMessage(2, "Charts are not shown: %s", error.what());
    reported = true;
  }
}

void CMelvoDoc::PostStart() {
  if (m_started) return;
  // The managers come first because ApplyDredgingLegend loads the colour files into the colour
  // scale manager, and skips that step while it is null.
  CreateManagers();
  ApplyDredgingLegend();
  // Must be set before the pending path is opened; otherwise OnOpenDocument would only store the
  // path again.
  m_started = true;
  // The main window lists the profiles in its menu and selector.
  ReloadProfiles();
  if (!m_pendingPath.empty()) {
    const std::string path = m_pendingPath;
    m_pendingPath.clear();
    OnOpenDocument(path);
  }
}

// --- open sequence ------------------------------------------------------------------------------------------

bool CMelvoDoc::OpenSequence() {
  // A damaged block met on the way (a record list, a section) ends the open with the file's
  // name and the fault, and no survey open.
  const std::string path = m_surveyPath;
  try {
    return RunOpenSequence();
  } catch (const std::exception& e) {
    // This clears m_surveyPath, which is why the message uses the copy taken at the start.
    AbandonSurvey();
    Show(FormatString(kTextFailedOpen, path.c_str()) + "\n\n" + e.what(), Ui::MessageKind::Error);
    return false;
  }
}

// Readies the grids first, then the references and what they name, and announces the survey last,
// so that receivers of the messages find everything in place. Returning false means that
// AbandonSurvey has already run; exceptions are left to OpenSequence.
bool CMelvoDoc::RunOpenSequence() {
  m_prompts.SetPathName(m_surveyPath);
  m_prompts.SetTitle(GetFileName(m_surveyPath));

  CVYKGrid& grid = m_gridManager.Grid();
  grid.Clear(true);
  // Three cases follow. A grid that cannot be opened is created after asking for a cell size; one
  // with a layer count other than 2, or with a work file beside the survey, is rebuilt without
  // asking; otherwise it is used as it stands.
  if (!grid.Open(SurveyFile("zlg"), false)) {
    if (!OpenZoomGrid(true)) {
      AbandonSurvey();
      return false;
    }
  } else if (grid.GetLayerCount() != 2 || Exists(WorkFile())) {
    CProgressDialog progress(m_prompts.ProgressWindow());
    progress.AddMessage(kTextRebuildingGrid);
    if (!RebuildZoomGrid(false)) {
      AbandonSurvey();
      return false;
    }
    // Removed only after the rebuild succeeded. After a failure the work file remains, so the next
    // opening tries the rebuild again.
    RemoveFile(WorkFile());
  }

  OpenCountGrid();
  // Everything down to the overlays reads these references. The missing-file check precedes the
  // loading, so entries the user agrees to drop are gone by then.
  m_references.Load(Model());
  CheckGeodeticDatabase();
  CheckUserAndMissingFiles();
  LoadGeoTiffReferences();
  m_geoTiffManager.ApplySettings(m_geoTiffSettings);
  LoadProOverlays();
  LoadWdxOverlays();
  CSpotSoundingCache& spots = CSpotSoundingCache::Instance();
  spots.SetModel(&Model());
  spots.LoadSpotFile(SurveyFile("zls"));
  m_gridManager.UpdateValueRanges();
  m_gridReader.SetPath(grid.GetFileName());
  Hint(kHintOpened);
  Post(kMsgSurveyClosed);
  Post(kMsgSurveyReady);
  Post(kMsgSurveyOpened);
  spots.SetCacheFile(SurveyFile("sndcache"));
  m_prompts.UpdateFrameTitle();
  return true;
}

void CMelvoDoc::CloseModel() {
  CPointBufferWriteGuard guard(m_buffer.DataLock());
  Model().Close();
}

// For an opening that failed: unlike CloseSurvey it neither stores the references nor sends
// messages or hints. It may run after OpenZoomGrid has already closed the model.
void CMelvoDoc::AbandonSurvey() {
  m_gridReader.SetPath({});
  CloseModel();
  m_gridManager.Grid().Close();
  m_countGrid.Close();
  m_surveyPath.clear();
}

void CMelvoDoc::CloseSurvey() {
  // Has to precede CloseModel, because the references are written into the model, and
  // m_references.Clear() below, which empties them.
  if (IsModelOpen()) m_references.Store(Model());
  m_gridReader.SetPath({});
  CloseModel();
  m_gridManager.Grid().Close();
  m_countGrid.Close();
  m_scrollLine.Clear();
  m_lineSelection.Reset();
  m_references.Clear();
  m_geoTiffSettings.Clear();
  m_proSet.Clear();
  m_wdxSet.Clear();
  // Still works with the model closed, since it compares the model's address and not its content.
  ReleaseSpotCache();
  Post(kMsgSurveyClosed);
  Hint(kHintStoreState);
  Hint(kHintReset);
}

// --- zoom grid ----------------------------------------------------------------------------------------------

bool CMelvoDoc::AskCellSize(double& cellSize) {
  for (int tries = 0; tries < kMaxDialogTries; ++tries) {
    double value = cellSize;
    if (!m_prompts.AskCellSize(value)) return false;
    // Both limits are allowed values. The caller's cellSize changes only on an accepted answer, so
    // after Cancel it still holds the proposal; a NaN fails the comparison and is asked again.
    if (value >= kMinCellSize && value <= kMaxCellSize) {
      cellSize = value;
      return true;
    }
    Show(kTextCellSizeRange, Ui::MessageKind::Warning);
  }
  return false;
}

// Opens the existing grid or creates and fills a new one. With ask the user picks the cell size
// and the option remembers it; without, the option's value is taken as it is. On Cancel or failure
// the model is closed as well.
bool CMelvoDoc::OpenZoomGrid(bool ask) {
  CVYKGrid& grid = m_gridManager.Grid();
  grid.Clear(true);
  if (grid.Open(SurveyFile("zlg"), false)) {
    m_gridManager.UpdateValueRanges();
    return true;
  }
  double cellSize = Options().CreationCellSize;
  if (ask) {
    if (!AskCellSize(cellSize)) {
      CloseModel();
      return false;
    }
    Options().CreationCellSize = cellSize;
  }
  bool ok = CreateZoomGridFile(cellSize);
  if (ok && !UpdateZoomGrid(CRealRectPosUp())) {
    // A partly filled file must not stay behind, or the next opening would take it for a finished
    // grid.
    grid.Close();
    RemoveFile(SurveyFile("zlg"));
    ok = false;
  }
  if (!ok) {
    Show(kTextFailedGrid, Ui::MessageKind::Error);
    CloseModel();
    return false;
  }
  return true;
}

bool CMelvoDoc::CreateZoomGridFile(double cellSize) {
  // Written as a negation so that NaN is refused along with zero and negative sizes.
  if (!(cellSize > 0.0)) return false;
  CVYKGrid& grid = m_gridManager.Grid();
  // The order fixes the layer indices: SURVEYDATA becomes kValueLayer and COUNTDATA kCountLayer.
  // RunOpenSequence expects exactly these two layers and rebuilds the grid when their number
  // differs.
  return grid.Create(SurveyFile("zlg"), cellSize, 0) && grid.AddLayer("SURVEYDATA", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}) &&
         grid.AddLayer("COUNTDATA", {0, 1});
}

bool CMelvoDoc::RebuildZoomGrid(bool ask) {
  if (!IsModelOpen()) return false;
  CVYKGrid& grid = m_gridManager.Grid();
  if (ask) {
    // Proposes the present grid's level-0 size, or the option's value when no grid is open. Cancel
    // returns before the grid is closed or its file removed.
    double cellSize = grid.IsOpen() ? grid.GetCellSize(0) : Options().CreationCellSize;
    if (!AskCellSize(cellSize)) return false;
    Options().CreationCellSize = cellSize;
  }
  grid.Close();
  RemoveFile(SurveyFile("zlg"));
  // With the file just removed, the open attempt inside fails and the grid is created anew with
  // the option's cell size.
  return OpenZoomGrid(false);
}

// Rounds the rectangle outwards to whole cells counted from the origin, then widens it by one cell
// at left and bottom and two at right and top. With c = 16, origin 0 and x from 20 to 40, rounding
// gives 16 to 48; the shift of 8 and the widening of 24 then give 0 to 80.
CRealRectPosUp CMelvoDoc::SnapUpdateRectangle(const CRealRectPosUp& rect, double c, double ox, double oy) {
  double left = std::floor((rect.x1 - ox) / c) * c + ox;
  double right = std::ceil((rect.x2 - ox) / c) * c + ox;
  double top = std::ceil((rect.y1 - oy) / c) * c + oy;
  double bottom = std::floor((rect.y2 - oy) / c) * c + oy;
  const double widen = 1.5 * c, shift = c / 2;
  left += shift - widen;
  right += shift + widen;
  top += shift + widen;
  bottom += shift - widen;
  CRealRectPosUp out;
  out.Set(left, top, right, bottom);
  return out;
}

// Fills the zoom grid from the model: a null rectangle means the whole survey and also rebuilds
// the count grid, while any other is snapped to level-4 cells and leaves the count grid alone.
// Exceptions from the filling are shown here and turned into false.
bool CMelvoDoc::UpdateZoomGrid(const CRealRectPosUp& rect) {
  std::unique_ptr<CProgressDialog> own;
  // A progress dialog that is already current is used again; one is opened here only when there is
  // none.
  CProgressDialog* progress = CProgressDialog::GetCurrent();
  if (!progress) {
    own = std::make_unique<CProgressDialog>(m_prompts.ProgressWindow());
    progress = own.get();
  }
  CVYKGrid& grid = m_gridManager.Grid();
  CRealRectPosUp area = rect;
  if (!rect.IsNull()) {
    double ox, oy;
    grid.GetOrigin(ox, oy);
    area = SnapUpdateRectangle(rect, grid.GetCellSize(4), ox, oy);
  }
  bool ok;
  int64_t outside = 0;
  try {
    ok = FillGridFromModel(grid, Model(), area, progress, kValueLayer, kCountLayer, &outside);
  } catch (const std::exception& e) {
    Show(e.what(), Ui::MessageKind::Error);
    ok = false;
  }
  // The flush stands first in the expression so that it runs even when the filling failed.
  ok = grid.FlushPartitions() && ok;
  // Soundings too far from the grid's origin for its cell size are left out of it; the survey
  // itself is whole, so it stays open and the user learns how to show them.
  if (ok && outside > 0) {
    CRealRectPosUp extent;
    Model().GetExtents(extent);
    Show(FormatString(kTextSoundingsOutsideGrid, static_cast<long long>(outside),
                      SmallestCellSizeHolding(extent)),
         Ui::MessageKind::Warning);
  }
  if (rect.IsNull()) {
    progress->AddMessage(kTextUpdatingCountGrid);
    // Called before ok is consulted, so the count grid is rebuilt even after a failed fill.
    ok = RebuildCountGrid() && ok;
  }
  return ok;
}

// --- count grid ----------------------------------------------------------------------------------------------

bool CMelvoDoc::OpenCountGrid() {
  m_countGrid.Clear(true);
  if (!m_countGrid.Open(SurveyFile("zlc"), false)) return RebuildCountGrid();
  // A count grid that no longer matches the zoom grid asks for a rebuild.
  const CVYKGrid& zoom = m_gridManager.Grid();
  double zx = 0, zy = 0, cx = 0, cy = 0;
  zoom.GetOrigin(zx, zy);
  m_countGrid.GetOrigin(cx, cy);
  // The field list and layer are those RebuildCountGrid writes. Cell size and origin are compared
  // exactly, without a tolerance, because RebuildCountGrid copies them from the zoom grid. A zoom
  // grid without an origin places no demand on the count grid's.
  const bool matches = m_countGrid.GetLayerCount() == 1 && m_countGrid.FindLayer("COUNTDATA") == 0 &&
                       m_countGrid.GetLayerCodec(0).GetFieldList() == std::vector<uint8_t>{0, 2} &&
                       m_countGrid.GetBaseCellSize() == zoom.GetCellSize(kCountGridLevel) &&
                       (!zoom.IsOriginSet() || (m_countGrid.IsOriginSet() && cx == zx && cy == zy));
  return matches ? true : RebuildCountGrid();
}

// Derives the count grid from the zoom grid alone; the model is not read. The old file goes first,
// so if the zoom grid is closed or a step fails, no outdated count grid is left.
bool CMelvoDoc::RebuildCountGrid() {
  const std::string path = SurveyFile("zlc");
  m_countGrid.Close();
  RemoveFile(path);
  CVYKGrid& zoom = m_gridManager.Grid();
  if (!zoom.IsOpen()) return false;
  if (!m_countGrid.Create(path, zoom.GetCellSize(kCountGridLevel), 0)) return false;
  // The origin must be in place before records are written, because the partition and cell indices
  // are worked out from the coordinates relative to it.
  if (zoom.IsOriginSet()) {
    double ox, oy;
    zoom.GetOrigin(ox, oy);
    if (!m_countGrid.SetOrigin(ox, oy, false)) return false;
  }
  if (!m_countGrid.AddLayer("COUNTDATA", {0, 2})) return false;
  int source = zoom.FindLayer("COUNTDATA");
  // A zoom grid without a layer of that name is read at the usual count index.
  if (source < 0) source = kCountLayer;
  const CVYKGridCodec& target = m_countGrid.GetLayerCodec(0);
  std::vector<uint8_t> record(static_cast<std::size_t>(target.GetRecordSize()));
  bool ok = true;
  // Each visited level-2 cell becomes one record at the same position: zeroed, marked as holding
  // data, with the integer count stored in the sum field. The callback returns true throughout, so
  // a failed write does not stop the visit, but ok &= remembers it.
  DisplayManagers::VisitGridCells(zoom, source, kCountGridLevel, nullptr,
                                  [&](double x, double y, const uint8_t* cell, const CVYKGridCodec& codec) {
                                    int32_t count = 0;
                                    codec.GetInt(cell, CVYKGridCodec::kCount, count);
                                    std::fill(record.begin(), record.end(), 0);
                                    target.SetByte(record.data(), CVYKGridCodec::kFlags, CVYKGridCodec::kHasData);
                                    target.SetDouble(record.data(), CVYKGridCodec::kSum, count);
                                    int32_t column, row;
                                    int cellColumn, cellRow;
                                    ok &= m_countGrid.GetPartitionIndex(0, x, y, column, row);
                                    m_countGrid.GetCellIndex(0, x, y, column, row, cellColumn, cellRow);
                                    ok &= m_countGrid.WriteRecord(0, 0, column, row, cellColumn, cellRow, record.data());
                                    return true;
                                  });
  return m_countGrid.FlushPartitions() && ok;
}

// --- references ------------------------------------------------------------------------------------------------

void CMelvoDoc::CheckUserAndMissingFiles() {
  // Only the first entry counts as the last user. A survey without one takes the current user
  // silently, so the notice about another user appears only when a different name was recorded.
  std::string last = m_references.lastUser.empty() ? std::string() : m_references.lastUser.front();
  const std::string current = CurrentUser();
  bool userSet = false;
  if (last.empty()) {
    last = current;
    m_references.lastUser = {current};
    userSet = true;
  }
  const bool differs = last != current;
  if (differs) Show(FormatString(kTextOtherUser, last.c_str(), current.c_str()));

  std::vector<std::string> missing;
  for (const auto& name : m_references.CollectFileNames())
    if (!FileFound(name)) missing.push_back(name);

  // With nothing missing, the model is written only when the user entry changed or was just filled
  // in; reopening by the same user stores nothing.
  if (missing.empty()) {
    if (differs) {
      Show(kTextAllPresent);
      m_references.lastUser = {current};
      m_references.Store(Model());
    } else if (userSet) {
      m_references.Store(Model());
    }
    return;
  }
  std::string list;
  for (const auto& name : missing) list += name + "\n";
  if (AskYesNo(FormatString(kTextMissingFiles, list.c_str()))) {
    for (const auto& name : missing) {
      // Database and auxiliary entries are blanked in place, so the remaining ones keep their
      // positions. Images and overlays are erased from their lists instead.
      for (auto& entry : m_references.database)
        if (entry == name) entry.clear();
      for (auto& entry : m_references.auxiliary)
        if (entry == name) entry.clear();
      auto tiff = std::find_if(m_references.geoTiffs.begin(), m_references.geoTiffs.end(),
                               [&](const sGeoTiffReference& r) { return r.path == name; });
      if (tiff != m_references.geoTiffs.end()) m_references.geoTiffs.erase(tiff);
      for (auto* list : {&m_references.proFiles, &m_references.wdxFiles}) {
        auto it = std::find(list->begin(), list->end(), name);
        if (it != list->end()) list->erase(it);
      }
    }
  }
  // The current user is recorded whether or not the missing names were dropped. After No they stay
  // in the references and are asked about at the next opening.
  m_references.lastUser = {current};
  m_references.Store(Model());
}

bool CMelvoDoc::CheckGeodeticDatabase() {
  CMelvoOptions& options = Options();
  const std::string survey = m_references.database.empty() ? std::string() : m_references.database.front();
  const std::string project = options.GeodeticDatabasePath;
  const bool surveyExists = FileFound(survey);
  std::string chosen;
  // The user is asked only when the survey names an existing database other than the project's and
  // the program is not standalone; Yes takes the project's, No the survey's. Otherwise the
  // survey's is taken if it exists, else the project's. With a survey naming a.db that is gone and
  // a project naming b.db, b.db is chosen without a question.
  if (!survey.empty() && survey != project && surveyExists && !options.Standalone)
    chosen = AskYesNo(FormatString(kTextGeodeticDiffers, survey.c_str(), project.c_str())) ? project : survey;
  else
    chosen = !survey.empty() && surveyExists ? survey : project;

  if (chosen.empty()) {
    // No database was ever chosen (a fresh installation): the default one when it is installed,
    // else none; nothing to report.
    const std::string fallback = (fs::path(DataDirectory()) / kDefaultDatabase).string();
    if (Exists(fallback)) chosen = fallback;
  } else if (!FileFound(chosen)) {
    const std::string text = FormatString(kTextDatabaseMissing, chosen.c_str());
    chosen = (fs::path(DataDirectory()) / kDefaultDatabase).string();
    // The default is put into the options before the settings command runs, so reading the option
    // back afterwards gives either the user's new choice or this default.
    options.GeodeticDatabasePath = chosen;
    if (Show(text, Ui::MessageKind::Question, Ui::Buttons::YesNo) == Ui::Answer::Yes) {
      m_prompts.RunGeodeticSettings();
      // The settings command may have chosen another database; keep the user's choice.
      if (!options.GeodeticDatabasePath.empty()) chosen = options.GeodeticDatabasePath;
    }
  }

  TakeGeodeticDatabase(chosen);
  options.GeodeticDatabasePath = chosen;
  return true;
}

void CMelvoDoc::TakeGeodeticDatabase(const std::string& databasePath) {
  auto& registry = CChartDatumTransformRegistry::Instance();
  // The header is loaded before the grid manager receives the transforms. The registry keeps them;
  // the grid manager gets the pointers.
  registry.LoadDatabaseHeader(ResolveDataPath(databasePath));
  for (int kind : {0, 3, 1, 4, 2, 5}) m_gridManager.SetTransform(kind, registry.Get(kind));
}

bool CMelvoDoc::ApplyGeodeticSettings(const std::string& databasePath, double referenceLevel,
                                      const std::vector<std::string>& geodeticList) {
  CMelvoOptions& options = Options();
  // False means that both values equal the present ones, and nothing is stored or hinted.
  if (databasePath == options.GeodeticDatabasePath && referenceLevel == m_references.GetGeodeticValue())
    return false;
  options.GeodeticDatabasePath = databasePath;
  TakeGeodeticDatabase(databasePath);
  Hint(kHintGridChanged);
  Hint(kHintZoomToExtent);
  m_geodeticList = geodeticList;
  m_references.SetGeodeticValue(referenceLevel);
  // Without an open model the level stays in memory only.
  if (IsModelOpen()) m_references.Store(Model());
  return true;
}

void CMelvoDoc::LoadGeoTiffReferences() {
  m_geoTiffSettings.Clear();
  m_geoTiffSettings.SetTransparency(255);
  m_geoTiffSettings.SetChanged(true);
  // An image whose file is absent is left out of the display but keeps its entry in the
  // references, so it returns once the file does.
  for (const auto& reference : m_references.geoTiffs)
    if (!reference.path.empty() && FileFound(reference.path))
      m_geoTiffSettings.Append(reference.path, reference.value, true);
}

// --- overlays ---------------------------------------------------------------------------------------------------

void CMelvoDoc::StoreOverlays(std::vector<std::string>& list, const DisplayManagers::CCadData& set,
                              const std::string& kind) {
  // Writes the set's layers into the survey's own folder, deletes files there that no layer uses
  // any more, and replaces the list of references. The list reaches the model with the next
  // m_references.Store, as on closing.
  const std::string folder = OverlayFolder(kind);
  CreateFolderPath(folder);
  const fs::path canonicalFolder = Canonical(folder);

  // Each layer is written under a name of its own: the last part of its key, once ".wcd".
  std::vector<std::string> written;
  std::set<std::string> used;
  set.ForEach([&](const std::string& key, const CadLib::CCadFile& file) {
    std::string base = LastNamePart(key);
    // Four is the length of the overlay extension, so plan.wcd becomes plan and does not end up as
    // plan.wcd.wcd.
    if (EndsWithIgnoringCase(base, kOverlayExtension)) base.resize(base.size() - 4);
    if (base.empty()) base = "layer";
    std::string name = base + kOverlayExtension;
    // Layers from different folders can share a last name part: a/plan.wcd and b/plan.wcd are
    // written as plan.wcd and plan-2.wcd.
    for (int n = 2; used.count(name); ++n) name = base + "-" + std::to_string(n) + kOverlayExtension;
    used.insert(name);
    const std::string path = (fs::path(folder) / name).string();
    std::string error;
    if (!file.Save(path, error)) {
      // The overlay stays in the set; the user learns that it was not kept with the survey.
      Show(error, Ui::MessageKind::Warning);
      // After a failed save, a file that already stands at the path keeps its reference; without
      // one the layer is left out of the list.
      if (!Exists(path)) return;
    }
    written.push_back(path);
  });

  // Files of the old list go only when this program wrote them: direct children of the survey's
  // own folder with the overlay extension, and not just rewritten.
  for (const auto& old : list) {
    const fs::path p = Canonical(ResolveDataPath(old));
    if (p.parent_path() != canonicalFolder || !EndsWithIgnoringCase(p.filename().string(), kOverlayExtension))
      continue;
    if (std::find(written.begin(), written.end(), p.string()) != written.end()) continue;
    // The written paths are not in canonical form, so they can differ from p when the folder is
    // reached through a link. The parent folder has been compared already, so the bare name
    // settles it.
    if (used.count(p.filename().string())) continue;
    std::error_code ec;
    if (fs::is_regular_file(p, ec)) fs::remove(p, ec);
  }
  // Replaced last, because the loop above still needs the old names.
  list = written;
}

void CMelvoDoc::StoreProOverlays() { StoreOverlays(m_references.proFiles, m_proSet, "Pro"); }
void CMelvoDoc::StoreWdxOverlays() { StoreOverlays(m_references.wdxFiles, m_wdxSet, "Wdx"); }

// Absent files and files that fail to load are skipped without a message. The layer's key is the
// name as stored, not the resolved path.
void CMelvoDoc::LoadOverlays(const std::vector<std::string>& list, DisplayManagers::CCadData& set) {
  for (const auto& name : list) {
    const std::string path = ResolveDataPath(name);
    if (!Exists(path)) continue;
    CadLib::CCadFile file;
    if (file.Load(path)) set.Add(name, file);
  }
}

void CMelvoDoc::LoadProOverlays() { LoadOverlays(m_references.proFiles, m_proSet); }
void CMelvoDoc::LoadWdxOverlays() { LoadOverlays(m_references.wdxFiles, m_wdxSet); }

// Makes target hold the same layers as source without replacing those it already has: for a key
// found in both, only the shown state is taken over and the target's own file stays.
void CMelvoDoc::ApplySet(DisplayManagers::CCadData& target, const DisplayManagers::CCadData& source) {
  const auto guard = target.Lock();  // the views see the set before or after, never between
  for (const auto& key : target.Keys())
    if (!source.Contains(key)) target.Remove(key);
  source.ForEach([&](const std::string& key, const CadLib::CCadFile& file) {
    if (!target.Contains(key)) target.Add(key, file);
    target.SetShown(key, source.IsShown(key));
  });
}

void CMelvoDoc::ApplyGeoTiffSettings(const DisplayManagers::CGeoTiffSettings& settings) {
  m_geoTiffSettings = settings;
  m_geoTiffManager.ApplySettings(m_geoTiffSettings);
  StoreProOverlays();
  StoreWdxOverlays();
}

void CMelvoDoc::ApplyProSet(const DisplayManagers::CCadData& set) {
  ApplySet(m_proSet, set);
  StoreProOverlays();
  StoreWdxOverlays();
}

void CMelvoDoc::ApplyWdxSet(const DisplayManagers::CCadData& set) {
  ApplySet(m_wdxSet, set);
  StoreProOverlays();
  StoreWdxOverlays();
}

// The change marks are cleared in the copies, so that RestoreDisplaySettings later applies only
// the parts altered in the options since.
void CMelvoDoc::StoreDisplaySettings(CMelvoOptions& options) const {
  options.GeoTiffSettings = m_geoTiffSettings;
  options.GeoTiffSettings.SetChanged(false);
  options.ProCadData = m_proSet;
  options.ProCadData.TakeChanged();
  options.WdxCadData = m_wdxSet;
  options.WdxCadData.TakeChanged();
  const auto entry = m_colourScaleSettings.entries.find(0);
  // Entry 0 exists once ApplyDredgingLegend has run to its end; before that the options keep their
  // level ranges.
  if (entry == m_colourScaleSettings.entries.end()) return;
  for (int kind = 0; kind < CMelvoOptions::kLevelRangeCount; ++kind) {
    const auto range = entry->second.ranges.find(kind);
    if (range == entry->second.ranges.end()) continue;
    options.LevelRanges[static_cast<std::size_t>(kind)] = {range->second.minimum, range->second.maximum,
                                                           range->second.reverse};
  }
}

bool CMelvoDoc::RestoreDisplaySettings(CMelvoOptions& options) {
  bool changed = false;
  if (options.GeoTiffSettings.IsChanged()) {
    // Cleared before applying, so the settings copied into the document are unmarked and a second
    // call does nothing.
    options.GeoTiffSettings.SetChanged(false);
    ApplyGeoTiffSettings(options.GeoTiffSettings);
    changed = true;
  }
  if (options.ProCadData.TakeChanged()) {
    ApplyProSet(options.ProCadData);
    changed = true;
  }
  if (options.WdxCadData.TakeChanged()) {
    ApplyWdxSet(options.WdxCadData);
    changed = true;
  }
  return changed;
}

// --- options ------------------------------------------------------------------------------------------------------

void CMelvoDoc::ApplyOptions() {
  const CMelvoOptions& options = Options();
  // Null until CreateManagers has run; options applied earlier skip the sounding limits.
  if (m_soundingManager) {
    m_soundingManager->plainScaleLimit = options.ZoomGridViewClassifiedSoundingSCAMIN;
    m_soundingManager->goldenScaleLimit = options.ZoomGridViewGoldenSoundingSCAMIN;
    m_soundingManager->shown = options.ZoomGridViewShowSpotsoundings;
  }
  ApplyDredgingLegend();
  Hint(kHintColourMaps);
}

void CMelvoDoc::ApplyDredgingLegend() {
  const CMelvoOptions& options = Options();
  const std::string& colourMap = options.ColorMapFileName;
  if (!FileFound(colourMap)) return;
  // Clamped because the option is used as an index into the level ranges.
  const int property = std::clamp<int>(options.ZoomGridProperty, 0, CMelvoOptions::kLevelRangeCount - 1);
  const sLevelRange& current = options.LevelRanges[static_cast<std::size_t>(property)];
  // A range without width cannot be stretched over a colour map, so the colours in use stay as
  // they are.
  if (current.minimum == current.maximum) return;
  const std::string path = ResolveDataPath(colourMap);

  // The legend file beside the colour map: the look it already has, else that of a new legend.
  // A legend that cannot be written is logged; the bar then takes the look of a new legend.
  const std::string legendPath = DredgingLegendPath(colourMap);
  Vyk::Color::CColorLegend legend;
  Vyk::Color::CColorLegendFile legendFile(legend);
  // Reset after a failed load, since the file may have filled the legend in part.
  if (FileFound(legendPath) && !legendFile.Load(legendPath)) legend = Vyk::Color::CColorLegend();
  legendFile.Save(legendPath);

  // Entry 0: the map stretched over the level range of each value kind.
  DisplayManagers::CColorScaleSettings::Entry& entry = m_colourScaleSettings.entries[0];
  entry.rangeMode = 1;
  entry.colorMapFile = path;
  entry.legendFile = legendPath;
  entry.colorAboveRange = static_cast<uint32_t>(options.GridManagerOverflowColor);
  entry.colorBelowRange = static_cast<uint32_t>(options.GridManagerUnderflowColor);
  entry.ranges.clear();
  for (int kind = 0; kind < CMelvoOptions::kLevelRangeCount; ++kind) {
    const sLevelRange& range = options.LevelRanges[static_cast<std::size_t>(kind)];
    entry.ranges[kind] = {range.minimum, range.maximum, range.swap};
  }
  // Set before the colour files are loaded, so the manager finds the complete entry and the
  // current kind.
  m_colourScaleSettings.currentKind = property;
  if (m_colourScaleManager) m_colourScaleManager->LoadColorFiles();
  m_gridManager.SetColorMap(path, true, current.minimum, current.maximum, current.swap);
}

bool CMelvoDoc::GridToWorld(double x, double y, double height, double& worldX, double& worldY,
                            double& worldHeight) const {
  // Local results keep the caller's variables unchanged when the conversion fails. The height
  // passes through as it is.
  double wx, wy;
  if (!m_gridManager.GridToWorld(x, y, wx, wy)) return false;
  worldX = wx;
  worldY = wy;
  worldHeight = height;
  return true;
}

// --- point-load worker ---------------------------------------------------------------------------------------------

bool CMelvoDoc::EnsureWorker() {
  // Created on the first request and kept until the document goes. A failed creation is reported
  // as false and tried again on the next request.
  if (m_worker) return true;
  try {
    m_worker = std::make_unique<CPointLoadWorker>(m_buffer, m_messages, m_hints, &m_gridReader);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

bool CMelvoDoc::RequestPointLoad(const CRealPolygon& area, int32_t expectedCount, int kind, int level) {
  if (Model().IsEmpty() || !EnsureWorker()) return false;
  // Kind and expectedCount change places compared with this method's own parameters; both are
  // integers, so a mix-up would compile.
  m_worker->RequestPointLoad(area, kind, expectedCount, level);
  return true;
}

bool CMelvoDoc::RequestTriangulation() {
  if (Model().IsEmpty() || !EnsureWorker()) return false;
  m_worker->RequestTriangulation();
  return true;
}

void CMelvoDoc::PointLoadFinished() { Hint(kHintPointLoadFinished); }
void CMelvoDoc::TriangulationFinished() { Hint(kHintTriangulationFinished); }

// --- surrounding polygon ---------------------------------------------------------------------------

bool CMelvoDoc::CalculateSurroundingPolygon(const sSurroundingPolygonSettings& settings, IProgress* progress) {
  // Checked before anything is cleared, so an empty count grid leaves the loaded points and the
  // previous polygon alone.
  if (!Cad::HullBuilder::GridHasData(m_countGrid)) {
    Show(kTextEmptyCountGrid);
    return false;
  }
  {
    // Clearing needs the writer's lock, the calculation only a reader's. The inner scope ends the
    // first hold before the second is taken.
    CPointBufferWriteGuard guard(m_buffer.DataLock());
    m_buffer.Clear();
  }
  Cad::HullBuilder builder;
  {
    // The model is read: no job may close or refill it meanwhile.
    CPointBufferReadLock reader(m_buffer.DataLock());
    builder.CalculateHull(m_countGrid, Model(), settings.linkDistance, settings.automatic,
                          std::clamp(settings.maximumPoints, 0, 1000000), progress);
  }
  // Without optimising, the tolerance passed is 0.
  builder.FinishHull(settings.optimise ? settings.tolerance : 0.0, 0.01);
  m_surroundingPolygon.clear();
  // The rings of all area sets go into one flat list, so which set a ring came from is not kept.
  for (const Cad::CAreaSet& set : builder.Result())
    m_surroundingPolygon.insert(m_surroundingPolygon.end(), set.rings.begin(), set.rings.end());
  Hint(kHintSurroundingPolygon);
  return true;
}

}  // namespace Vyk
