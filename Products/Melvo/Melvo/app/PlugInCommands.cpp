/*
 * Gives plug-in actions their menu command ids and carries out the import and open commands
 * against a host interface. AssignPlugInCommands has to run first, since the run functions find
 * their plug-in by the id stored in it. An import sends its hints and shows progress around the
 * plug-in call; both ways of opening end in OpenThrough.
 */
#include "PlugInCommands.h"

#include "MainMenu.h"
#include "UserInterface.h"
#include "ZLD.h"

namespace Vyk {

namespace {

constexpr int kHintReset = 12;
constexpr int kHintOpened = 1;
constexpr uint32_t kMsgRefreshImportedFiles = 2675;

CPlugInLibrary* FindByCommand(CPlugInList& plugIns, int action, int command) {
  for (const auto& plugIn : plugIns.PlugIns())
    if (plugIn->GetCommand(action) == command) return plugIn.get();
  return nullptr;
}

// Ends the progress dialog on every way out.
class CImportProgress {
 public:
  explicit CImportProgress(IPlugInHost& host) : m_host(host), m_progress(host.BeginImportProgress()) {}
  ~CImportProgress() { m_host.EndImportProgress(); }
  CImportProgress(const CImportProgress&) = delete;
  CImportProgress& operator=(const CImportProgress&) = delete;
  IProgress* Get() const { return m_progress; }

 private:
  IPlugInHost& m_host;
  IProgress* m_progress;
};

bool OpenThrough(CPlugInLibrary& plugIn, IPlugInHost& host, bool askCellSize) {
  // The plug-in's own answer is not enough: the model must also report itself open before the host
  // finishes the sequence.
  if (!plugIn.OpenZLD(&host.Model(), 0) || !host.Model().IsOpen()) return false;
  host.FinishOpen(askCellSize);
  return true;
}

}  // namespace

std::vector<sPlugInMenuEntry> AssignPlugInCommands(CPlugInList& plugIns) {
  std::vector<sPlugInMenuEntry> entries;
  int nextImport = kCmdImportPlugInFirst, nextOpen = kCmdOpenPlugInFirst;
  for (const auto& plugIn : plugIns.PlugIns()) {
    const char* name = plugIn->GetName();
    if (!name) continue;
    const uint32_t actions = plugIn->GetActions();
    // The two ranges count separately, so a plug-in with both actions gets two ids and two
    // entries.
    if ((actions & kPlugInActionImport) && nextImport <= kCmdImportPlugInLast) {
      plugIn->SetCommand(kPlugInActionImport, nextImport);
      entries.push_back({name, nextImport++, false});
    }
    if ((actions & kPlugInActionOpen) && nextOpen <= kCmdOpenPlugInLast) {
      plugIn->SetCommand(kPlugInActionOpen, nextOpen);
      entries.push_back({name, nextOpen++, true});
    }
  }
  return entries;
}

bool HasOpenPlugIn(const CPlugInList& plugIns) {
  for (const auto& plugIn : plugIns.PlugIns())
    if (plugIn->GetActions() & kPlugInActionOpen) return true;
  return false;
}

bool RunPlugInImport(CPlugInList& plugIns, int command, IPlugInHost& host) {
  if (command < kCmdImportPlugInFirst || command > kCmdImportPlugInLast) return false;
  Ui::CScopedStartFolder startFolder(host.ProcessedDataFolder());
  host.SendHint(kHintReset);
  // Declared after startFolder, so it is destroyed first: the dialog ends while the start folder
  // is still set.
  CImportProgress progress(host);
  CPlugInLibrary* plugIn = FindByCommand(plugIns, kPlugInActionImport, command);
  if (!plugIn) return false;
  bool imported = false;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (!plugIn->ImportZLDEx(&host.Model(), &imported, &x1, &y1, &x2, &y2, progress.Get())) return false;
  const CRealRectPosUp rect(x1, y1, x2, y2);
  // A plug-in can succeed without reading soundings; the grids are then left alone, but the
  // closing hint and message still go out.
  if (imported) host.RefillAfterImport(rect);
  host.SendHint(kHintOpened);
  host.PostToMainWindow(kMsgRefreshImportedFiles);
  return true;
}

bool RunPlugInOpen(CPlugInList& plugIns, int command, IPlugInHost& host) {
  if (command < kCmdOpenPlugInFirst || command > kCmdOpenPlugInLast) return false;
  CPlugInLibrary* plugIn = FindByCommand(plugIns, kPlugInActionOpen, command);
  if (!plugIn) return false;
  // The survey is closed only once a plug-in is found, so an unassigned command leaves it open.
  host.CloseSurvey();
  return OpenThrough(*plugIn, host, false);
}

// Only the first plug-in with the open action is tried; its failure is the answer, and later ones
// are not asked.
bool OpenWithFirstPlugIn(CPlugInList& plugIns, IPlugInHost& host) {
  for (const auto& plugIn : plugIns.PlugIns())
    if (plugIn->GetActions() & kPlugInActionOpen) return OpenThrough(*plugIn, host, true);
  return false;
}

}  // namespace Vyk
