/*
 * Writes the soundings of the open survey into a grid file, either a new one or a layer of an
 * existing one. The target is first examined for the dialog, then the export either copies the
 * display grid whole, when that already is the wanted result, or fills a temporary grid sounding
 * by sounding. The target changes only when the finished temporary file is committed, so a failure
 * or a stop before that leaves it as it was. Errors go into the result as well as to the user.
 */
#include "GridFileExport.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "FileKind.h"
#include "MelvoStrings.h"
#include "ReplaceFile.h"
#include "StringHelpers.h"
#include "UserInterface.h"
#include "VYKGrid.h"
#include "VYKGridLevelWriter.h"
#include "ZLD.h"
#include "ZLDIterator.h"

namespace Vyk::Melvo::Imports {

namespace {

constexpr std::size_t kCopyBlock = 65536;
constexpr int64_t kSoundingsPerReport = 10000;
const std::vector<uint8_t> kStatisticsFields = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// Ignores the result of fclose, which is why CopyInto closes its output by hand when the copy
// succeeds.
struct sFileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, sFileCloser>;

// Writes to target but names shownTarget in its errors, so that the user reads the name of the
// chosen file and not of the temporary one. On failure a partial target stays behind for the
// caller's CReplaceFile to deal with.
bool CopyInto(const std::string& source, const std::string& target, const std::string& shownTarget,
              const std::function<void(double)>& progress, std::string& error) {
  FilePtr in(std::fopen(source.c_str(), "rb"));
  if (!in) {
    error = "'" + source + "' cannot be opened: " + std::strerror(errno);
    return false;
  }
  FilePtr out(std::fopen(target.c_str(), "wb"));
  if (!out) {
    error = "'" + shownTarget + "' cannot be created: " + std::strerror(errno);
    return false;
  }
  std::error_code ec;
  const double size = static_cast<double>(std::filesystem::file_size(source, ec));
  std::vector<char> block(kCopyBlock);
  double done = 0;
  for (;;) {
    const std::size_t n = std::fread(block.data(), 1, block.size(), in.get());
    // A count of 0 means the end or a read error, and only ferror tells them apart; without it a
    // half-read file would pass as a full copy.
    if (n == 0) {
      if (std::ferror(in.get())) {
        error = "'" + source + "': read error.";
        return false;
      }
      break;
    }
    if (std::fwrite(block.data(), 1, n, out.get()) != n) {
      error = "'" + shownTarget + "': write error: " + std::strerror(errno);
      return false;
    }
    done += static_cast<double>(n);
    // Called after each block: a file of 100000 bytes reports 0.655 and then 1.
    if (progress && size > 0) progress(done / size);
  }
  // Buffered bytes may reach the disk only now, so a full disk can show up first in this close.
  // The release keeps the pointer from closing the file a second time.
  if (std::fclose(out.release()) != 0) {
    error = "'" + shownTarget + "': write error: " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

bool CopyFileInBlocks(const std::string& source, const std::string& target, const std::function<void(double)>& progress,
                      std::string& error) {
  Vyk::File::CReplaceFile replace(target);
  if (!replace.Ok()) {
    error = replace.Error();
    return false;
  }
  if (!CopyInto(source, replace.TempPath(), target, progress, error)) return false;
  if (!replace.Commit()) {
    error = replace.Error();
    return false;
  }
  return true;
}

// The layer names are filled only for an existing grid that opens; with every other answer the
// list is empty.
GridTarget CheckGridExportTarget(const GridCommandContext& context, const std::string& path,
                                 std::vector<std::string>& layerNames) {
  layerNames.clear();
  if (IsSurveyGrid(context, path)) {
    Vyk::Ui::Message(SurveyGridRefusal(path), "Melvo", Vyk::Ui::MessageKind::Error);
    return GridTarget::Refused;
  }
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return GridTarget::New;
  // A file that is not a grid by its kind, or that does not open as one (damaged, or another
  // file under a grid's name), can only be replaced by a new grid.
  uint32_t kind = 0, flags = 0;
  Vyk::CVYKGrid grid;
  // The order counts: Open is tried only on a file of the grid kind, and when it fails its error
  // is put in front of the question below.
  if (!Vyk::DetectFileKind(path, kind, flags) || kind != Vyk::FileKindGrid || !grid.Open(path, true)) {
    std::string question = Vyk::GetMelvoString(Vyk::kStringNotAGridMerge);
    if (!grid.GetLastError().empty()) question = grid.GetLastError() + "\n\n" + question;
    const bool yes = Vyk::Ui::Message(question, "Melvo", Vyk::Ui::MessageKind::Question, Vyk::Ui::Buttons::YesNo) ==
                     Vyk::Ui::Answer::Yes;
    return yes ? GridTarget::New : GridTarget::Refused;
  }
  for (int i = 0; i < grid.GetLayerCount(); ++i) layerNames.push_back(grid.GetLayerCodec(i).GetName());
  return GridTarget::Existing;
}

namespace {

// The copy shortcut: the display grid's file copied whole; the display grid is reopened
// whatever the outcome.
sGridCommandResult CopyDisplayGrid(const GridCommandContext& context, const std::string& path, CCommandReport& report) {
  sGridCommandResult result;
  Vyk::CVYKGrid& display = *context.displayGrid;
  // Name and mode are taken before Close, because the display grid must be opened again just as it
  // was.
  const std::string source = display.GetFileName();
  const bool readOnly = display.IsReadOnly();
  display.Close();
  std::string error;
  // The callback returns nothing, so a wish to stop is not passed on and the copy runs to its end.
  const bool copied = CopyFileInBlocks(source, path, [&](double f) { report.BarAndStatus(f); }, error);
  if (!display.Open(source, readOnly))
    result.errors.push_back("'" + source + "': the display grid cannot be opened again. " + display.GetLastError());
  if (!copied) {
    // The copy error goes in front of a reopening error, so the first entry names the cause of the
    // failed export.
    result.errors.insert(result.errors.begin(), error);
    report.Failed(error, false);
    return result;
  }
  // A good copy still counts as failed when the display grid could not be reopened. The count
  // stays 0 on this path, as no soundings are visited.
  result.ok = result.errors.empty();
  return result;
}

}  // namespace

sGridCommandResult ExportGridFile(const GridCommandContext& context, const std::string& path,
                                  const GridExportSettings& settings) {
  sGridCommandResult result;
  CCommandReport report(context);
  // An existing grid keeps its own cell size, so the one in the settings is checked only for a new
  // grid.
  if (!CheckCommandInput(context, result, settings.newGrid ? &settings.cellSize : nullptr)) return result;
  if (IsSurveyGrid(context, path)) {
    result.errors.push_back(SurveyGridRefusal(path));
    Vyk::Ui::Message(result.errors.back(), "Melvo", Vyk::Ui::MessageKind::Error);
    return result;
  }
  const bool geographic = settings.units == GridExportSettings::kGeographicSeconds;
  report.JobStarted(Vyk::kStringExportingData);
  report.Line(Vyk::GetMelvoString(Vyk::kStringExportingData));
  // Posts the end of the job on every return from here on, the copy shortcut included. The returns
  // above come before JobStarted and so need no end message.
  struct sEnd {
    CCommandReport& r;
    ~sEnd() { r.JobEnded(); }
  } end{report};

  // The copy takes over the display grid's cell size and layers as they are: with a display cell
  // of 1.0 a wish for 1.005 is met by the copy, while 1.02 builds a new grid. The layer name in
  // the settings is not used then.
  if (settings.newGrid && settings.area == kAreaEntireSurvey && !geographic && context.displayGrid &&
      context.displayGrid->IsOpen() && std::fabs(settings.cellSize - context.displayGrid->GetCellSize(0)) <= 0.01)
    return CopyDisplayGrid(context, path, report);

  // The grid is built in a temporary file that replaces the target at the end.
  Vyk::File::CReplaceFile replace(path);
  auto fail = [&](const std::string& error) {
    result.errors.push_back(error);
    report.Failed(error, true);
    return result;
  };
  if (!replace.Ok()) return fail(replace.Error());
  // Declared after replace, so on an early return the grid object is destroyed before the object
  // that owns the temporary file.
  Vyk::CVYKGrid grid;
  if (settings.newGrid) {
    // A geographic grid is measured in degrees and the dialog's cell in seconds: 3.6 seconds
    // become 0.001 degrees.
    if (!grid.Create(replace.TempPath(), geographic ? settings.cellSize / 3600.0 : settings.cellSize, geographic ? 1 : 0))
      return fail("'" + path + "' cannot be created. " + grid.GetLastError());
  } else {
    std::string error;
    // Merging works on a copy of the target, so even emptying a layer below does no harm to the
    // original if a later step fails.
    if (!CopyInto(path, replace.TempPath(), path, {}, error)) return fail(error);
    if (!grid.Open(replace.TempPath(), false)) return fail("'" + path + "' cannot be opened. " + grid.GetLastError());
  }

  int layer = -1;
  if (settings.newGrid || settings.newLayer) {
    // A second layer of the same name could never be told from the first.
    for (int i = 0; i < grid.GetLayerCount(); ++i)
      if (Vyk::EqualsIgnoringCase(grid.GetLayerCodec(i).GetName(), settings.layerName.substr(0, 63)))
        return fail("'" + path + "' already has a layer named '" + settings.layerName + "'.");
    // Layers are numbered from 0, so the count before adding is the new layer's number: a grid
    // with layers 0 and 1 gets layer 2.
    layer = grid.GetLayerCount();
    if (!grid.AddLayer(settings.layerName, kStatisticsFields))
      return fail("'" + path + "': the layer '" + settings.layerName + "' cannot be added. " + grid.GetLastError());
    report.Line(StringText(Vyk::kStringCreatedLayer, settings.layerName.c_str(), layer));
  } else {
    layer = settings.layerId;
    if (!grid.IsLayer(layer)) return fail("'" + path + "' has no layer with ID " + std::to_string(layer) + ".");
    if (!settings.addToLayer) {
      report.Line(StringText(Vyk::kStringRemovingLayerData, layer));
      if (!grid.ClearCells(layer, nullptr, true, nullptr, nullptr))
        return fail("'" + path + "': the layer's data cannot be removed. " + grid.GetLastError());
    }
  }

  report.Line(Vyk::GetMelvoString(Vyk::kStringExportingToGrid));
  // Asked of the grid and not of the settings, since an existing grid has its own index mode
  // whatever units were chosen.
  const bool geographicGrid = grid.GetIndexMode() == 1;
  if (geographicGrid && !context.conversion)
    return fail("'" + path + "' is a geographic grid, and the survey has no geodetic configuration to convert positions.");
  VYK::ZLD2::CZLD& model = *context.model;
  if (settings.newGrid && geographicGrid && !model.IsEmpty()) {
    // The origin: the south-west corner of the survey's extent in geographic coordinates.
    double minX, minY, maxX, maxY;
    model.GetExtents(minX, minY, maxX, maxY);
    // A rectangle in survey coordinates is generally skewed in latitude and longitude, so its
    // south-west corner need not hold both minima. With corner longitudes 8.01, 8.00, 8.11 and
    // 8.10 the origin gets 8.00, which comes from the north-west corner.
    double lon = HUGE_VAL, lat = HUGE_VAL;
    for (const auto& [x, y] : {std::pair{minX, minY}, {minX, maxY}, {maxX, minY}, {maxX, maxY}}) {
      double la, lo;
      if (!context.conversion->GridToGeographic(x, y, la, lo))
        return fail("'" + path + "': the survey's extent has no geographic position in its geodetic configuration.");
      lat = std::min(lat, la), lon = std::min(lon, lo);
    }
    grid.SetOrigin(lon, lat, true);
  }
  VYK::ZLD2::CZLDIterator it(model);
  // Without a polygon, for the entire survey or an area that does not exist, the iterator is not
  // restricted.
  if (const CRealPolygon* polygon = context.AreaPolygon(settings.area)) it.SetPolygon(*polygon, false);
  Vyk::CVYKGridLevelWriter writer(grid, layer, 0);
  VYK::ZLD2::SZLDSounding s;
  int64_t n = 0, outside = 0, withoutPosition = 0;
  for (bool more = it.First(s); more; more = it.Next(s)) {
    // Skipped soundings count here too, so the report comes at every 10000 visited, whatever was
    // written. This is also the only place in the loop where a stop is noticed.
    if (++n % kSoundingsPerReport == 0 && !report.BarAndStatus(it.GetProgress())) {
      result.stopped = true;
      return result;  // the temporary grid goes, the target stays
    }
    // These soundings are left out without entering the count or either of the two left-out
    // totals.
    if (s.flags & 0x0001) continue;
    double x = s.x, y = s.y;
    // The conversion returns latitude first, so y is passed before x; x then holds the longitude,
    // matching the order given to SetOrigin.
    if (geographicGrid && !context.conversion->GridToGeographic(s.x, s.y, y, x)) {
      ++withoutPosition;
      continue;
    }
    if (writer.Add(x, y, Vyk::sGridValue{s.height, 0, 0.0})) ++result.count;
    else ++outside;
  }
  // The order of the closing steps matters: the writer finishes before the levels are rebuilt, and
  // the grid is closed before its file replaces the target. Each step can fail, and up to the
  // Commit a failure costs only the temporary file.
  if (!writer.Finish()) return fail("'" + path + "': writing the grid failed. " + grid.GetLastError());
  if (!grid.RebuildLevels(layer, CRealRectPosUp(), nullptr))
    return fail("'" + path + "': rebuilding the grid's levels failed. " + grid.GetLastError());
  if (!grid.Close()) return fail("'" + path + "': writing the grid failed.");
  if (!replace.Commit()) return fail(replace.Error());
  if (withoutPosition > 0)
    report.Line(std::to_string(withoutPosition) +
                " sounding(s) have no geographic position in the survey's geodetic configuration and were left out.");
  if (outside > 0)
    report.Line(std::to_string(outside) + " sounding(s) lay beyond the grid's index range and were left out.");
  result.ok = true;
  return result;
}

}  // namespace Vyk::Melvo::Imports
