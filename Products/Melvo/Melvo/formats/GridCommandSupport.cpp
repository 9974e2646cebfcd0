/*
 * Gives the grid and cube commands one way to check their input, report progress and refuse
 * dangerous targets. CCommandReport sends lines and fractions to the progress dialog and job
 * messages to the status bar, and does without either when the context has none. The remaining
 * functions put questions or failures to the user and compare a target path with the survey's own
 * grids.
 */
#include "GridCommandSupport.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>

#include "MainWindowMessages.h"
#include "MelvoStrings.h"
#include "UserInterface.h"
#include "VYKGrid.h"
#include "ZLD.h"

namespace Vyk::Melvo::Imports {

// The arguments must match the placeholders of the string, text being passed as a C string. A
// result beyond 2047 characters is cut.
std::string StringText(int id, ...) {
  const std::string& pattern = Vyk::GetMelvoString(id);
  va_list args;
  va_start(args, id);
  char buffer[2048];
  std::vsnprintf(buffer, sizeof buffer, pattern.c_str(), args);
  va_end(args);
  return buffer;
}

// Sends the last fraction again so that the bar stays put. The dialog's answer is dropped here;
// only Bar and BarAndStatus pass on a request to stop.
void CCommandReport::Line(const std::string& text) {
  if (m_context.progress) m_context.progress->Update(ProgressInfo{m_fraction, text, {}});
}

bool CCommandReport::Bar(double fraction) {
  m_fraction = fraction;
  return !m_context.progress || m_context.progress->Update(ProgressInfo{fraction, {}, {}});
}

bool CCommandReport::BarAndStatus(double fraction) {
  // The percentage is cut, not rounded: 0.567 posts 56.
  if (m_context.status) m_context.status->Post(Vyk::kMsgProgress, 0, static_cast<int64_t>(fraction * 100.0));
  return Bar(fraction);
}

void CCommandReport::JobStarted(int statusString) {
  if (!m_context.status) return;
  m_context.status->Post(Vyk::kMsgJobStarted, 0, 0);
  m_context.status->Post(Vyk::kMsgStatusText, 0, statusString);
}

void CCommandReport::JobEnded() {
  if (m_context.status) m_context.status->Post(Vyk::kMsgJobEnded, 0, 0);
}

void CCommandReport::Failed(const std::string& error, bool pause) {
  Line(Vyk::GetMelvoString(Vyk::kStringExportFailed));
  Line(Vyk::GetMelvoString(Vyk::kStringFileIoError));
  if (!error.empty()) Line(error);
  if (pause) {
    if (m_context.pause) m_context.pause(std::chrono::seconds(3));
  }
}

bool CheckCommandInput(const GridCommandContext& context, sGridCommandResult& result, const double* cellSize) {
  if (!context.model || !context.model->IsOpen()) {
    result.errors.push_back("No survey is open.");
    return false;
  }
  // The negated comparison also catches a value that is not a number.
  if (cellSize && (!(*cellSize > 0.0) || !std::isfinite(*cellSize))) {
    result.errors.push_back("The cell size must be a positive number.");
    return false;
  }
  return true;
}

bool ConfirmOverwrite(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return true;
  return Vyk::Ui::Message(Vyk::GetMelvoString(Vyk::kStringFileExists), "Melvo", Vyk::Ui::MessageKind::Question,
                          Vyk::Ui::Buttons::YesNo) == Vyk::Ui::Answer::Yes;
}

void ShowFailure(sGridCommandResult& result, CCommandReport& report, const std::string& error) {
  result.errors.push_back(error);
  report.Line(error);
  Vyk::Ui::Message(error, "Melvo", Vyk::Ui::MessageKind::Error);
}

namespace {

// An empty path matches nothing, which covers a survey without a count grid. The equivalent test
// sees through links but needs existing files; otherwise the normalised paths are compared, so
// "/a/../b" still equals "/b".
bool SameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  std::error_code ec;
  if (std::filesystem::equivalent(a, b, ec)) return true;
  const auto ca = std::filesystem::weakly_canonical(a, ec);
  if (ec) return false;
  const auto cb = std::filesystem::weakly_canonical(b, ec);
  return !ec && ca == cb;
}

}  // namespace

bool IsSurveyGrid(const GridCommandContext& context, const std::string& path) {
  if (context.displayGrid && SameFile(context.displayGrid->GetFileName(), path)) return true;
  return SameFile(context.countGridPath, path);
}

std::string SurveyGridRefusal(const std::string& path) {
  return "'" + path + "' is a grid of the open survey (its zoom or count grid) and cannot be the target of an export.";
}

}  // namespace Vyk::Melvo::Imports
