/*
 * Runs the CUBE driver over the survey's soundings and delivers the nodes to a grid or a text
 * writer. Both exports check their input, set the driver up, run it into a temporary target and
 * commit only when the run succeeded and wrote at least one node. The grid export also hangs a
 * filter on the driver; its stop flag travels back through the progress wrapper to end the run.
 * When no node was written, the soundings are walked again to explain why.
 */
#include "CubeExport.h"

#include <cmath>
#include <cstdio>

#include "CubeAsciiWriter.h"
#include "FilterSUCT.h"
#include "ReplaceFile.h"
#include "UserInterface.h"
#include "VYKGrid.h"
#include "VykCubeGridWriter.h"
#include "ZLD.h"
#include "ZLDIterator.h"

namespace Vyk::Melvo::Imports {

namespace {

// Passes the driver's progress on and asks it to stop once the filter was told to stop.
class CStoppableProgress : public IProgress {
 public:
  CStoppableProgress(IProgress* inner, const Vyk::Melvo::Filters::CCubeExportPointFilter* filter) : m_inner(inner), m_filter(filter) {}
  bool Update(ProgressInfo info) override {
    // The filter is asked first, so a stop takes effect at the driver's next progress update, even
    // when there is no inner progress. The text export passes no filter and depends on the inner
    // progress alone.
    if (m_filter && m_filter->Stopped()) return false;
    return !m_inner || m_inner->Update(std::move(info));
  }

 private:
  IProgress* m_inner;
  const Vyk::Melvo::Filters::CCubeExportPointFilter* m_filter;
};

void SetUp(Vyk::VykCube& cube, const GridCommandContext& context, const CubeExportSettings& settings) {
  cube.SetCellSize(settings.cellSize);
  const int n = settings.alternativeHypotheses;
  // Zero alternatives switch the hypothesis export off and pass 2 as the count; a setting of 3
  // switches it on with 3.
  cube.SetHypothesisExport(n != 0, n != 0 ? n : 2);
  cube.SetCubeSettings(settings.cube);
  cube.SetWorkerThreads(context.cubeThreads);
}

// Checks common to both exports; the area's polygon (null for the entire survey) in polygon.
bool Prepare(const GridCommandContext& context, const CubeExportSettings& settings, const CRealPolygon*& polygon,
             sGridCommandResult& result) {
  if (!CheckCommandInput(context, result, &settings.cellSize)) return false;
  // A null polygon is valid only for the entire survey, where it means no restriction. For another
  // area it must end the command, or the run would cover the whole survey instead.
  polygon = context.AreaPolygon(settings.area);
  // An area whose polygon does not exist runs nothing.
  return settings.area == kAreaEntireSurvey || polygon;
}

// Why no node of the surface received a sounding. The driver takes a sounding only when it is
// not rejected and both its uncertainties (THU, TVU) are non-zero; the grid export's question
// may have passed over those without uncertainties too.
std::string WhyNoNode(VYK::ZLD2::CZLD& model, const CRealPolygon* polygon) {
  // Without uncertainties in the model the answer is known, so the walk over the soundings is
  // spared.
  if (!model.IsTpeEnabled()) return "the survey has no uncertainties (its soundings carry quality values)";
  VYK::ZLD2::CZLDIterator it(model);
  if (polygon) it.SetPolygon(*polygon, false);
  int64_t total = 0, rejected = 0, without = 0;
  VYK::ZLD2::SZLDSounding s;
  for (bool more = it.First(s); more; more = it.Next(s)) {
    ++total;
    // Rejection is tested first, so a rejected sounding without uncertainties counts once, as
    // rejected. The groups therefore never overlap and their sum can be compared with the total.
    // One near-zero uncertainty is enough to count as without.
    if (s.flags & 0x0001) ++rejected;
    else if (std::fabs(s.tpeH) < 1e-6 || std::fabs(s.tpeV) < 1e-6) ++without;
  }
  const char* where = polygon ? "the area" : "the survey";
  char text[256];
  // The empty case has to come first: with a total of 0 the comparisons below would hold as well
  // and give the wrong reason.
  if (total == 0) {
    std::snprintf(text, sizeof text, "%s holds no soundings", where);
  } else if (without == total) {
    std::snprintf(text, sizeof text, "%s has no uncertainties", where);
  } else if (rejected == total) {
    std::snprintf(text, sizeof text, "every sounding of %s is rejected", where);
  } else if (rejected + without == total) {
    // Reached only with a mixture, for example 10 soundings of which 4 are rejected and 6 have no
    // uncertainties.
    std::snprintf(text, sizeof text, "of the %lld soundings of %s, %lld are rejected and %lld have no uncertainties",
                  static_cast<long long>(total), where, static_cast<long long>(rejected),
                  static_cast<long long>(without));
  } else {
    // Counts the usable soundings only: 10 with 3 rejected and 2 without uncertainties are
    // reported as 5.
    std::snprintf(text, sizeof text, "none of the %lld soundings of %s reached a node",
                  static_cast<long long>(total - rejected - without), where);
  }
  return text;
}

// The failure of an export that ran to its end without writing a node.
std::string NothingWritten(const std::string& path, VYK::ZLD2::CZLD& model, const CRealPolygon* polygon) {
  return "'" + path + "' was not written: no node received a sounding: " + WhyNoNode(model, polygon) + ".";
}

}  // namespace

bool RunCubeIntoGrid(Vyk::VykCube& cube, VYK::ZLD2::CZLD& model, Vyk::CVYKGrid& grid, IProgress* progress,
                     std::string* error) {
  CVykCubeGridWriter writer(grid, progress);
  const bool ok = cube.Run(model, nullptr, writer, progress);
  // The writer's error text is handed out after every run, successful or not, so the caller's
  // string never keeps an older message.
  if (error) *error = writer.Error();
  return ok;
}

bool RunCubeIntoGrid(Vyk::VykCube& cube, VYK::ZLD2::CZLD& model, const CRealPolygon& polygon, Vyk::CVYKGrid& grid,
                     IProgress* progress, std::string* error) {
  CVykCubeGridWriter writer(grid, progress);
  const bool ok = cube.Run(model, &polygon, writer, progress);
  if (error) *error = writer.Error();
  return ok;
}

sGridCommandResult ExportCubeGrid(const GridCommandContext& context, const std::string& path,
                                  const CubeExportSettings& settings) {
  sGridCommandResult result;
  const CRealPolygon* polygon = nullptr;
  if (!Prepare(context, settings, polygon, result)) return result;
  CCommandReport report(context);
  // Refused before the replacement is set up, so nothing is started for a path that is one of the
  // survey's own grids.
  if (IsSurveyGrid(context, path)) {
    ShowFailure(result, report, SurveyGridRefusal(path));
    return result;
  }
  Vyk::File::CReplaceFile replace(path);
  if (!replace.Ok()) {
    ShowFailure(result, report, replace.Error());
    return result;
  }
  Vyk::CVYKGrid grid;
  // The grid is built under the temporary path; messages name the requested path, which is the one
  // the user knows.
  if (!grid.Create(replace.TempPath(), settings.cellSize, 0)) {
    ShowFailure(result, report, "'" + path + "' cannot be created. " + grid.GetLastError());
    return result;
  }
  Vyk::Melvo::Filters::CCubeExportPointFilter filter;
  CStoppableProgress progress(context.progress, &filter);
  Vyk::VykCube cube;
  SetUp(cube, context, settings);
  cube.SetFilter(&filter);
  CVykCubeGridWriter writer(grid, &progress);
  const bool ran = cube.Run(*context.model, polygon, writer, &progress);
  // Closed whatever the run returned, and before the commit, because the file has to be complete
  // before it takes the target's place. A failed close counts as a failed export.
  const bool closed = grid.Close();
  // Tested before the run's result, since a stop through the filter also cuts the run short and
  // would otherwise be shown as a failure. The early return skips the commit, so the target is not
  // replaced.
  if (filter.Stopped()) {
    result.stopped = true;
    const std::string text = "The CUBE export was stopped; '" + path + "' was left as it was.";
    report.Line(text);
    Vyk::Ui::Message(text, "Melvo", Vyk::Ui::MessageKind::Information);
    return result;
  }
  if (!ran || !closed) {
    ShowFailure(result, report,
                !writer.Error().empty() ? writer.Error() : "'" + path + "': the CUBE export failed or was stopped.");
    return result;
  }
  // An empty grid is no surface: the target keeps what it held.
  if (writer.NodeCount() == 0) {
    replace.Discard();
    ShowFailure(result, report, NothingWritten(path, *context.model, polygon));
    return result;
  }
  if (!replace.Commit()) {
    ShowFailure(result, report, replace.Error());
    return result;
  }
  result.ok = true;
  result.count = writer.NodeCount();
  return result;
}

sGridCommandResult ExportCubeText(const GridCommandContext& context, const std::string& path,
                                  const CubeExportSettings& settings) {
  sGridCommandResult result;
  const CRealPolygon* polygon = nullptr;
  if (!Prepare(context, settings, polygon, result)) return result;
  CCommandReport report(context);
  CCubeAsciiWriter writer(settings.encoding, settings.separator);
  writer.SetFile(path);
  Vyk::VykCube cube;
  SetUp(cube, context, settings);
  CStoppableProgress progress(context.progress, nullptr);
  const bool ran = cube.Run(*context.model, polygon, writer, &progress);
  // A stop through the progress ends here too; with no filter to tell it from a failure, the
  // fallback message names both.
  if (!ran) {
    writer.Discard();
    ShowFailure(result, report,
                !writer.Error().empty() ? writer.Error() : "'" + path + "': the CUBE export failed or was stopped.");
    return result;
  }
  if (writer.NodeCount() == 0) {
    writer.Discard();
    ShowFailure(result, report, NothingWritten(path, *context.model, polygon));
    return result;
  }
  // The writer renames the estimate and the hypothesis files together here, so success is reported
  // only after this call.
  if (!writer.Commit()) {
    ShowFailure(result, report, writer.Error());
    return result;
  }
  result.ok = true;
  result.count = writer.NodeCount();
  return result;
}

}  // namespace Vyk::Melvo::Imports
