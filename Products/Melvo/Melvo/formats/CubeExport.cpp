#include "CubeExport.h"

#include <cmath>

#include "CubeAsciiWriter.h"
#include "FilterSUCT.h"
#include "ReplaceFile.h"
#include "UserInterface.h"
#include "VYKGrid.h"
#include "VykCubeGridWriter.h"
#include "ZLD.h"

namespace Vyk::Melvo::Imports {

namespace {

// Passes the driver's progress on and asks it to stop once the filter was told to stop.
class CStoppableProgress : public IProgress {
 public:
  CStoppableProgress(IProgress* inner, const Vyk::Melvo::Filters::CCubeExportPointFilter* filter) : m_inner(inner), m_filter(filter) {}
  bool Update(ProgressInfo info) override {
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
  cube.SetHypothesisExport(n != 0, n != 0 ? n : 2);
  cube.SetCubeSettings(settings.cube);
  cube.SetWorkerThreads(context.cubeThreads);
}

// Checks common to both exports; the area's polygon (null for the entire survey) in polygon.
bool Prepare(const GridCommandContext& context, const CubeExportSettings& settings, const CRealPolygon*& polygon,
             sGridCommandResult& result) {
  if (!CheckCommandInput(context, result, &settings.cellSize)) return false;
  polygon = context.AreaPolygon(settings.area);
  // An area whose polygon does not exist runs nothing.
  return settings.area == kAreaEntireSurvey || polygon;
}

}  // namespace

bool RunCubeIntoGrid(Vyk::VykCube& cube, VYK::ZLD2::CZLD& model, Vyk::CVYKGrid& grid, IProgress* progress,
                     std::string* error) {
  CVykCubeGridWriter writer(grid, progress);
  const bool ok = cube.Run(model, nullptr, writer, progress);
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
  const bool closed = grid.Close();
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
  if (!replace.Commit()) {
    ShowFailure(result, report, replace.Error());
    return result;
  }
  result.ok = true;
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
  if (!ran) {
    writer.Discard();
    ShowFailure(result, report,
                !writer.Error().empty() ? writer.Error() : "'" + path + "': the CUBE export failed or was stopped.");
    return result;
  }
  if (!writer.Commit()) {
    ShowFailure(result, report, writer.Error());
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace Vyk::Melvo::Imports
