#pragma once
// The main frame's side of the import plug-ins, without the toolkit: the command ids given to
// the plug-ins' actions (the menu entries to add), and the import and open commands. What the
// commands need of the document and the frame comes through IPlugInHost, so tests run them
// against fake plug-ins and a recording host.
//
// The working folder never changes: for the length of an import the processed-data folder
// ("KVDPath") is the start folder of the file requests the plug-in makes (Ui::CScopedStartFolder).

#include <cstdint>
#include <string>
#include <vector>

#include "PlugInHost.h"
#include "RealRect.h"

class IProgress;

namespace Vyk {

inline constexpr int kPlugInActionImport = 1;
inline constexpr int kPlugInActionOpen = 8;

// One menu entry of a plug-in action.
struct sPlugInMenuEntry {
  std::string name;
  int command = 0;
  bool open = false;  // true: File menu position 2; false: the end of File > Import
  bool operator==(const sPlugInMenuEntry&) const = default;
};

// Gives the actions of the kept plug-ins their command ids in load order (import from 32871,
// open from 32861, each range ten ids long) and lists the entries to add, in the order they
// are added. A plug-in without a name gets neither ids nor entries; actions beyond the ten
// ids of a range get none.
std::vector<sPlugInMenuEntry> AssignPlugInCommands(CPlugInList& plugIns);

// Some kept plug-in opens surveys.
bool HasOpenPlugIn(const CPlugInList& plugIns);

class IPlugInHost {
 public:
  virtual ~IPlugInHost() = default;
  // The terrain model of the process-wide point buffer.
  virtual VYK::ZLD2::CZLD& Model() = 0;
  virtual void SendHint(int hint) = 0;
  virtual void PostToMainWindow(uint32_t message) = 0;
  // After an import that read soundings: the zoom grid refilled inside the rectangle, the
  // grid's value ranges updated, the count grid rebuilt.
  virtual void RefillAfterImport(const CRealRectPosUp& rect) = 0;
  virtual std::string ProcessedDataFolder() const = 0;
  // The progress dialog 248 for the import, shown until EndImportProgress; never null.
  virtual IProgress* BeginImportProgress() = 0;
  virtual void EndImportProgress() = 0;
  // Open through a plug-in: the document closes its survey before the plug-in runs ...
  virtual void CloseSurvey() = 0;
  // ... and after it opened one: the spot-sounding cache pointed at the survey's cache file and
  // loaded, the path name set (recent files updated), then the open sequence, or with
  // `askCellSize` the zoom grid opened asking for a cell size.
  virtual void FinishOpen(bool askCellSize) = 0;
};

// Import command 32871..32880. Hint 12 and the progress dialog come first; with the plug-in's
// import true, the rectangle it reports is normalised and, when soundings were imported, the
// grids are refilled; hint 1 and message 2675 follow either way. False when the command is out
// of range, no plug-in has it, or the import answered false.
bool RunPlugInImport(CPlugInList& plugIns, int command, IPlugInHost& host);
// Open command 32861..32870. False when nothing was opened.
bool RunPlugInOpen(CPlugInList& plugIns, int command, IPlugInHost& host);
// The document's open command when a plug-in opens surveys: the first such plug-in opens.
bool OpenWithFirstPlugIn(CPlugInList& plugIns, IPlugInHost& host);

}  // namespace Vyk
