#pragma once
// What the grid and cube commands share: their outcome record, progress lines and status-bar
// messages, the pause after a failure, and the refusal of the survey's own grids as targets.

#include <cstdint>
#include <string>
#include <vector>

#include "GridExportSettings.h"

namespace Vyk::Melvo::Imports {

struct sGridCommandResult {
  bool ok = false;        // the command ran to its end
  bool stopped = false;   // the user stopped it; targets were left as they were
  int64_t count = 0;      // soundings exported or imported, points or nodes written
  std::vector<std::string> errors;  // each naming its file
  std::vector<std::string> notices;  // what a finished command left out, each naming its file
};

// The text of string id with printf arguments.
std::string StringText(int id, ...);

// Progress and status reporting of one command.
class CCommandReport {
 public:
  explicit CCommandReport(const GridCommandContext& context) : m_context(context) {}
  // A line in the progress dialog (the bar where it is).
  void Line(const std::string& text);
  // The bar (0..1); false when the user asked to stop.
  bool Bar(double fraction);
  // The bar and the status bar's percentage (2665).
  bool BarAndStatus(double fraction);
  void JobStarted(int statusString);  // 2662, then 2664 with the string
  void JobEnded();                    // 2663
  // Lines 195 and 196, the error (when given) and the pause.
  void Failed(const std::string& error, bool pause);

 private:
  const GridCommandContext& m_context;
  double m_fraction = 0.0;
};

// The checks every command makes first: an open survey, and (with a cell size) a positive,
// finite cell size. False with the error recorded.
bool CheckCommandInput(const GridCommandContext& context, sGridCommandResult& result, const double* cellSize = nullptr);

// The save dialogs' overwrite question (193) for an existing file: true when the file does not
// exist or the user answers Yes.
bool ConfirmOverwrite(const std::string& path);

// Shows a failure the user must not miss (a file that could not be written) and records it.
void ShowFailure(sGridCommandResult& result, CCommandReport& report, const std::string& error);

// True when path names the same file as the display grid or the count grid of the survey.
bool IsSurveyGrid(const GridCommandContext& context, const std::string& path);
// The message of that refusal.
std::string SurveyGridRefusal(const std::string& path);

}  // namespace Vyk::Melvo::Imports
