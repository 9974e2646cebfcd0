/*
 * Turns the cells of one layer of a grid file into soundings of the open survey. The source check
 * runs before the dialog and lists the layer names; the import then opens the file again, tests
 * layer and geodetic conversion, and only after that changes the survey. It creates one chain of
 * line file, system, transducer and ping, and walks the finest level once, adding soundings under
 * that single ping. The creation cell size is set on the way, ahead of the display grid rebuild
 * that ends the import.
 */
#include "GridFileImport.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "FileKind.h"
#include "GriddedPointsExport.h"
#include "MelvoOptions.h"
#include "MelvoStrings.h"
#include "UserInterface.h"
#include "VYKGrid.h"
#include "VYKGridIterator.h"
#include "ZLD.h"

namespace Vyk::Melvo::Imports {

namespace {
constexpr int32_t kPseudoId = 100002;
// Cells without data count too, so the bar also moves through empty stretches. A request to stop
// is noticed only at these reports.
constexpr int64_t kCellsPerReport = 10000;
}  // namespace

// The list is emptied first, so a refused file leaves no names from an earlier call. A name's
// place in the list is the layer index that GetLayerCodec takes.
bool CheckGridImportSource(const std::string& path, std::vector<std::string>& layerNames) {
  layerNames.clear();
  uint32_t kind = 0, flags = 0;
  if (!Vyk::DetectFileKind(path, kind, flags) || kind != Vyk::FileKindGrid) {
    Vyk::Ui::Message(Vyk::GetMelvoString(Vyk::kStringNotAGrid) + "\n'" + path + "'", "Melvo",
                     Vyk::Ui::MessageKind::Error);
    return false;
  }
  Vyk::CVYKGrid grid;
  if (!grid.Open(path, true)) {
    Vyk::Ui::Message(Vyk::GetMelvoString(Vyk::kStringGridCannotOpen) + "\n" + grid.GetLastError(), "Melvo",
                     Vyk::Ui::MessageKind::Error);
    return false;
  }
  for (int i = 0; i < grid.GetLayerCount(); ++i) layerNames.push_back(grid.GetLayerCodec(i).GetName());
  return true;
}

// The extension stays in the name: "C:\data\bay.grd" with value 1 and layer 0 gives
// "bay.grd-shallowest_0". A value outside 0 to 3 is named "-mean", just as the import's switch
// falls back to the mean.
std::string GridImportLineName(const std::string& path, const GridImportSettings& settings) {
  static const char* const kSuffix[] = {"-mean", "-shallowest", "-deepest", "-shallowest_deepest"};
  const std::size_t cut = path.find_last_of("\\/");
  std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  name += kSuffix[settings.value >= 0 && settings.value <= 3 ? settings.value : 0];
  return name + "_" + std::to_string(settings.layer);
}

sGridCommandResult ImportGridFile(const GridCommandContext& context, const std::string& path,
                                  const GridImportSettings& settings) {
  sGridCommandResult result;
  CCommandReport report(context);
  if (!CheckCommandInput(context, result)) return result;
  if (context.model->IsReadOnly()) {
    result.errors.push_back("The survey is open read-only; nothing can be imported into it.");
    return result;
  }
  report.JobStarted(Vyk::kStringImportingData);
  // Ends the job on every return below, so the early error returns need no call of their own.
  struct sEnd {
    CCommandReport& r;
    ~sEnd() { r.JobEnded(); }
  } end{report};
  report.Line(Vyk::GetMelvoString(Vyk::kStringImportingGrid));
  Vyk::CVYKGrid grid;
  if (!grid.Open(path, true)) {
    result.errors.push_back("'" + path + "': " + Vyk::GetMelvoString(Vyk::kStringGridCannotOpen) + " " +
                            grid.GetLastError());
    report.Line(Vyk::GetMelvoString(Vyk::kStringGridCannotOpen));
    report.Line(result.errors.back());
    if (context.pause) context.pause(std::chrono::seconds(3));
    return result;
  }
  if (!grid.IsLayer(settings.layer)) {
    result.errors.push_back("'" + path + "' has no layer " + std::to_string(settings.layer) + ".");
    report.Line(result.errors.back());
    return result;
  }
  // A grid in geographical seconds holds longitudes and latitudes: its cells become soundings at
  // their grid positions through the survey's geodetic configuration.
  const bool geographic = grid.GetIndexMode() == 1;
  // Past this test a geographic grid implies a conversion, which is why the later uses of
  // context.conversion do not test it for null.
  if (geographic && !context.conversion) {
    result.errors.push_back("'" + path +
                            "' is a geographic grid, and the survey has no geodetic configuration to convert positions.");
    report.Line(result.errors.back());
    return result;
  }
  const double cell = grid.GetCellSize(0);
  // The display grid is rebuilt in survey units: a geographic cell is measured on the ground at
  // the grid's origin (its larger side), not taken as a number of degrees.
  double surveyCell = cell;
  if (geographic) {
    double ox, oy, x0, y0, xe, ye, xn, yn;
    grid.GetOrigin(ox, oy);
    // GeographicToGrid takes latitude before longitude, whereas the origin comes as x (longitude),
    // y (latitude). The origin, one cell east and one cell north are converted; if the steps
    // measure 15 and 31 in survey units, the cell size becomes 31.
    if (!context.conversion->GeographicToGrid(oy, ox, x0, y0) ||
        !context.conversion->GeographicToGrid(oy, ox + cell, xe, ye) ||
        !context.conversion->GeographicToGrid(oy + cell, ox, xn, yn)) {
      result.errors.push_back("'" + path + "': the grid's origin has no position in the survey's geodetic configuration.");
      report.Line(result.errors.back());
      return result;
    }
    surveyCell = std::max(std::hypot(xe - x0, ye - y0), std::hypot(xn - x0, yn - y0));
  }
  report.Line(StringText(Vyk::kStringSourceBinSize, surveyCell));
  report.Line(Vyk::GetMelvoString(Vyk::kStringDisplayGridRebuilt));
  // A size that is zero, negative or not finite leaves the earlier creation cell size in force.
  if (surveyCell > 0.0 && std::isfinite(surveyCell)) Vyk::CMelvoOptions::GetInstance().CreationCellSize = surveyCell;

  VYK::ZLD2::CZLD& model = *context.model;
  report.Line(Vyk::GetMelvoString(Vyk::kStringCreatingImportNodes));
  const int lineFile = model.AddLineFile(GridImportLineName(path, settings), path, "<VYK GRID import>", "", "");
  const int system = model.AddSystem(lineFile, kPseudoId, 0, 0.0, "<VYK GRID import device>");
  const int transducer = model.AddTransducer(system, kPseudoId, 1, 0.0, 0.0, 0.0);
  const int ping = model.AddPing(system, transducer, 1, 0, 0.0, 0.0, 1, 1);
  model.FlushBlocks();
  if (lineFile < 0 || system < 0 || transducer < 0 || ping < 0) {
    result.errors.push_back("'" + path + "': the survey cannot take new line files.");
    report.Line(result.errors.back());
    return result;
  }

  report.Line(Vyk::GetMelvoString(Vyk::kStringReadingSoundings));
  const Vyk::CVYKGridCodec& codec = grid.GetLayerCodec(settings.layer);
  std::vector<uint8_t> record(static_cast<std::size_t>(std::max(codec.GetRecordSize(), 1)));
  const uint8_t quality[4] = {0, 0, 0, 0};
  // All four position fields must be present, even for a choice that reads two of them; otherwise
  // the soundings go to the cell centres.
  const bool positions = codec.HasField(6) && codec.HasField(7) && codec.HasField(8) && codec.HasField(9);
  // One (value kind, x byte field, y byte field) per sounding of a cell; -1: at the centre.
  struct sTake {
    int kind, xField, yField;
  };
  std::vector<sTake> takes;
  // Both values of a cell are added without comparing them, so a cell whose shallowest and deepest
  // values are equal still gives two soundings.
  switch (settings.value) {
    case GridImportSettings::kShallowest: takes = {{2, 7, 9}}; break;
    case GridImportSettings::kDeepest: takes = {{1, 6, 8}}; break;
    case GridImportSettings::kShallowestAndDeepest: takes = {{2, 7, 9}, {1, 6, 8}}; break;
    default: takes = {{0, -1, -1}}; break;
  }
  Vyk::CVYKGridIterator it(grid);
  // Level 0 is the level whose size was read into cell; SubCellPosition needs the two to agree.
  it.Start(0, false, true);
  // At least 1, so that the progress never divides by zero.
  const double rows = std::max(it.GetTotalRows(), 1);
  int column, row;
  int64_t cells = 0;
  for (bool more = it.First(column, row); more; more = it.Next(column, row)) {
    if (++cells % kCellsPerReport == 0 && !report.BarAndStatus(it.RowsDone() / rows)) {
      result.stopped = true;
      break;
    }
    it.ReadRecord(settings.layer, record.data());
    if (!codec.TestFlags(record.data(), Vyk::CVYKGridCodec::kHasData)) continue;
    double cx, cy;
    it.GetCellCenter(cx, cy);
    for (const sTake& t : takes) {
      double x = cx, y = cy;
      if (t.xField >= 0 && positions) {
        uint8_t bx = 0, by = 0;
        codec.GetByte(record.data(), t.xField, bx);
        codec.GetByte(record.data(), t.yField, by);
        // The place inside the cell is worked out in the file's own units, with cell and not
        // surveyCell, and only then converted to survey units.
        x = SubCellPosition(cx, cell, bx);
        y = SubCellPosition(cy, cell, by);
      }
      if (geographic) {
        // Copies keep the input apart from x and y, which receive the converted position.
        const double longitude = x, latitude = y;
        // A cell the geodetic configuration cannot place is left out.
        if (!context.conversion->GeographicToGrid(latitude, longitude, x, y)) continue;
      }
      // Only soundings the survey accepts are counted, so the count can be lower than the number
      // of values read.
      if (model.AddSounding(x, y, codec.GetValue(record.data(), t.kind), quality, ping, 1, 0, 0)) ++result.count;
    }
  }
  grid.Close();
  // A stopped import also comes through here: the soundings added so far stay in the survey and
  // the display grid is rebuilt, but the result is not ok.
  model.FlushBlocks();
  report.Line(Vyk::GetMelvoString(Vyk::kStringRebuildingDisplayGrid));
  if (context.updateZoomGrid) context.updateZoomGrid();
  result.ok = !result.stopped;
  return result;
}

}  // namespace Vyk::Melvo::Imports
