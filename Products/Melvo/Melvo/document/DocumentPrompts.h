#pragma once
// What the survey document asks of the frame around it: the file dialogs, the cell-size dialog,
// the framework's path and title, the main frame's geodetic settings command and the window of
// the progress dialog. The application implements it over its windows; tests script it.

#include <string>

namespace Vyk {

class IProgressDialogWindow;

// The open-file dialog of the open command.
struct sOpenFileRequest {
  std::string defaultExtension = "zld";
  std::string filter = "ZLD Files (*.zld)|*.zld|All Files (*.*)|*.*||";
  std::string initialFolder;  // empty: the dialog's own choice
  bool hideReadOnly = true;
  bool fileMustExist = true;
  bool keepCurrentFolder = true;
};

// What the new-survey dialog returns.
struct sNewSurveyChoice {
  std::string path;
  bool customQuality = false;         // false: per-sounding TPE
  std::string qualityName = "Quality";
};

class IDocumentPrompts {
 public:
  virtual ~IDocumentPrompts() = default;
  // The open-file dialog; false on Cancel.
  virtual bool ChooseSurveyToOpen(const sOpenFileRequest& request, std::string& path) = 0;
  // The new-survey dialog (a save dialog with the quality choice) starting in `initialFolder`;
  // false on Cancel.
  virtual bool AskNewSurvey(const std::string& initialFolder, sNewSurveyChoice& choice) = 0;
  // The rebuild dialog: in, the cell size offered; out, the one typed. False on Cancel.
  virtual bool AskCellSize(double& cellSize) = 0;
  // The framework's path name of the document (it goes to the recent-file list) and its title.
  virtual void SetPathName(const std::string& path) = 0;
  virtual void SetTitle(const std::string& title) = 0;
  // The main frame shows the document's title.
  virtual void UpdateFrameTitle() = 0;
  // The main frame's geodetic settings command.
  virtual void RunGeodeticSettings() = 0;
  // The window progress dialogs of the document draw into.
  virtual IProgressDialogWindow& ProgressWindow() = 0;
};

}  // namespace Vyk
