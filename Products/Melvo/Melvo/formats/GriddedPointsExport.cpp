/*
 * Writes one point for each cell that holds data, through an exchangeable writer. The cells come
 * from a matching display grid level or from a temporary grid filled with the soundings, and the
 * same walk serves both. A writer that needs extent and value range beforehand gets a first walk
 * into a writer that only measures, so both walks choose points by the same rules. Source, extent,
 * opening, walk and closing must follow in this order.
 */
#include "GriddedPointsExport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "MelvoStrings.h"
#include "UserInterface.h"
#include "VYKGrid.h"
#include "VYKGridIterator.h"
#include "VYKGridLevelWriter.h"
#include "ZLD.h"
#include "ZLDIterator.h"

namespace Vyk::Melvo::Imports {

namespace {

constexpr int kCellsPerReport = 5000;
constexpr int kSoundingsPerReport = 5000;
// The layer needs position fields besides the values: WriteGridPoints asks for them and puts
// points at the cell centre when they are absent.
const std::vector<uint8_t> kStatisticsFields = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// Removes the temporary grid on every path out of the export.
class CTemporaryGrid {
 public:
  explicit CTemporaryGrid(std::string path) : m_path(std::move(path)) {}
  // The grid is closed first because Windows generally refuses to delete a file that is still
  // open. The error code form of remove reports a failure without throwing, which a destructor
  // must not do.
  ~CTemporaryGrid() {
    grid.Close();
    std::error_code ec;
    std::filesystem::remove(m_path, ec);
  }
  const std::string& Path() const { return m_path; }
  Vyk::CVYKGrid grid;

 private:
  std::string m_path;
};

// Fills the temporary grid's layer 0 at level 0 from the enabled soundings inside the polygon.
// False with error when the grid cannot be written; stopped when the progress asked to stop.
bool BuildTemporaryGrid(VYK::ZLD2::CZLD& model, Vyk::CVYKGrid& grid, const CRealPolygon* polygon, IProgress* progress,
                        bool& stopped) {
  VYK::ZLD2::CZLDIterator it(model);
  if (polygon) it.SetPolygon(*polygon, false);
  Vyk::CVYKGridLevelWriter writer(grid, 0, 0);
  VYK::ZLD2::SZLDSounding s;
  int64_t n = 0;
  bool ok = true;
  for (bool more = it.First(s); more; more = it.Next(s)) {
    // Building takes the first half of the bar, so a progress of 0.8 here shows as 0.4; the walk
    // over the cells fills the second half.
    if (++n % kSoundingsPerReport == 0 && progress &&
        !progress->Update(ProgressInfo{it.GetProgress() / 2.0, {}, {}})) {
      // Only the loop ends: the writer is still finished and flushed, and the function can return
      // true. The caller therefore has to test stopped as well as the return value.
      stopped = true;
      break;
    }
    if (s.flags & 0x0001) continue;
    // A sounding beyond the grid's index range (half a million cells from the first) is left out.
    writer.Add(s.x, s.y, Vyk::sGridValue{s.height, 0, 0.0});
  }
  if (!writer.Finish()) ok = false;
  return ok && grid.FlushPartitions();
}

}  // namespace

int MatchingDisplayLevel(const Vyk::CVYKGrid* displayGrid, double cellSize) {
  if (!displayGrid || !displayGrid->IsOpen()) return -1;
  for (int level = 0; level <= 4; ++level)
    if (std::fabs(displayGrid->GetCellSize(level) - cellSize) <= 5e-05) return level;
  return -1;
}

double SubCellPosition(double centre, double cellSize, int positionByte) {
  return centre - cellSize / 2.0 + (positionByte + 0.5) / 256.0 * cellSize;
}

// The result is not ok both when progress asks to stop and when the writer fails; the caller tells
// them apart by the writer's error text. The count covers the points written up to then.
sCellWalkResult WriteGridPoints(Vyk::CVYKGrid& grid, int level, const CRealPolygon* polygon,
                                const GriddedPointsSettings& settings, CGridXWriter& writer, IProgress* progress,
                                double barStart, double barShare) {
  sCellWalkResult result;
  const Vyk::CVYKGridCodec& codec = grid.GetLayerCodec(0);
  std::vector<uint8_t> record(static_cast<std::size_t>(std::max(codec.GetRecordSize(), 1)));
  const double s = grid.GetCellSize(level);
  // Which value, and which position bytes place it, decided once for the walk.
  int kind = 0, xField = -1, yField = -1;
  // The layer holds heights, so the shallowest value is the largest one and takes the position
  // bytes of the largest.
  switch (settings.value) {
    case GriddedPointsSettings::kShallowest: kind = 2, xField = Vyk::CVYKGridCodec::kLargestX, yField = Vyk::CVYKGridCodec::kLargestY; break;
    case GriddedPointsSettings::kDeepest: kind = 1, xField = Vyk::CVYKGridCodec::kSmallestX, yField = Vyk::CVYKGridCodec::kSmallestY; break;
    case GriddedPointsSettings::kStandardDeviation: kind = 4; break;
    default: kind = 0; break;
  }
  // From here on both fields are usable or both are -1, so the loop tests xField alone.
  if (settings.cellCentre || !codec.HasField(xField) || !codec.HasField(yField)) xField = yField = -1;

  // Expects a walk that already stands on a cell, since it reads before it advances. Both walk
  // types below offer the same three methods, so this one body serves them.
  auto visit = [&](auto& walk, auto progressOf) {
    int64_t cells = 0;
    for (;;) {
      if (++cells % kCellsPerReport == 0 && progress &&
          !progress->Update(ProgressInfo{barStart + progressOf() * barShare, {}, {}})) {
        result.ok = false;
        return;
      }
      walk.ReadRecord(0, record.data());
      if (codec.TestFlags(record.data(), Vyk::CVYKGridCodec::kHasData)) {
        double x, y;
        walk.GetCellCenter(x, y);
        if (xField >= 0) {
          uint8_t bx = 0, by = 0;
          codec.GetByte(record.data(), xField, bx);
          codec.GetByte(record.data(), yField, by);
          x = SubCellPosition(x, s, bx);
          y = SubCellPosition(y, s, by);
        }
        // The test uses the final position, after any move inside the cell. A cell that straddles
        // the border can thus be kept or dropped depending on whether its centre or its value's
        // own place is written.
        if (!polygon || polygon->Contains(x, y)) {
          if (!writer.Write(x, y, codec.GetValue(record.data(), kind))) {
            result.ok = false;
            return;
          }
          ++result.written;
        }
      }
      if (!walk.Advance()) return;
    }
  };

  if (polygon) {
    double minX, minY, maxX, maxY;
    polygon->GetExtents(minX, minY, maxX, maxY);
    struct sWalk {
      Vyk::CVYKGridAltIterator it;
      int32_t pc, pr;
      int cc, cr;
      bool Advance() { return it.Next(pc, pr, cc, cr); }
      void ReadRecord(int layer, uint8_t* b) { it.ReadRecord(layer, b); }
      void GetCellCenter(double& x, double& y) { it.GetCellCenter(x, y); }
    } walk{Vyk::CVYKGridAltIterator(grid), 0, 0, 0, 0};
    // The box only shortens the walk; cells in its corners outside the polygon are still visited
    // and are sorted out by Contains. The top edge is passed before the bottom one.
    walk.it.Start(level, CRealRectPosUp(minX, maxY, maxX, minY), false, true);
    if (walk.Advance()) visit(walk, [&] { return walk.it.Progress(); });
  } else {
    struct sWalk {
      Vyk::CVYKGridIterator it;
      int c, r;
      bool Advance() { return it.Next(c, r); }
      void ReadRecord(int layer, uint8_t* b) { it.ReadRecord(layer, b); }
      void GetCellCenter(double& x, double& y) { it.GetCellCenter(x, y); }
    } walk{Vyk::CVYKGridIterator(grid), 0, 0};
    walk.it.Start(level, false, true);
    const double rows = std::max(walk.it.GetTotalRows(), 1);
    // This iterator gets its first cell from First, the one above from its first Next. An empty
    // grid writes nothing and still returns ok.
    if (walk.it.First(walk.c, walk.r)) visit(walk, [&] { return walk.it.RowsDone() / rows; });
  }
  return result;
}

sGridCommandResult ExportGriddedPoints(const GridCommandContext& context, const std::string& path,
                                       const GriddedPointsSettings& settings, const Metadata::Pairs& metadata,
                                       CGridXWriter* writer) {
  sGridCommandResult result;
  if (!CheckCommandInput(context, result, &settings.cellSize)) return result;
  CCommandReport report(context);
  const CRealPolygon* polygon = context.AreaPolygon(settings.area);

  // The source: a matching level of the display grid, or a temporary grid of the soundings.
  Vyk::CVYKGrid* source = nullptr;
  int level = 0;
  const int match = MatchingDisplayLevel(context.displayGrid, settings.cellSize);
  if (match >= 0) {
    char text[1024];
    std::snprintf(text, sizeof text, Vyk::GetMelvoString(Vyk::kStringLevelMatches).c_str(), match);
    // With any answer but Yes the source stays null, and the temporary grid is built at the same
    // cell size.
    if (Vyk::Ui::Message(text, "Melvo", Vyk::Ui::MessageKind::Question, Vyk::Ui::Buttons::YesNo) ==
        Vyk::Ui::Answer::Yes) {
      source = context.displayGrid;
      level = match;
    }
  }
  // Lives until the function returns because source may point into it; a display grid used as
  // source belongs to the context and is not closed here.
  std::unique_ptr<CTemporaryGrid> temporary;
  double barStart = 0.0, barShare = 1.0;
  if (!source) {
    report.Line("Building grid");
    temporary = std::make_unique<CTemporaryGrid>(path + ".tgrd");
    Vyk::CVYKGrid& grid = temporary->grid;
    if (!grid.Create(temporary->Path(), settings.cellSize, 0) || !grid.AddLayer("EXPORT_DATA", kStatisticsFields)) {
      ShowFailure(result, report, "'" + temporary->Path() + "': the temporary grid cannot be created. " + grid.GetLastError());
      return result;
    }
    bool stopped = false;
    if (!BuildTemporaryGrid(*context.model, grid, polygon, context.progress, stopped)) {
      ShowFailure(result, report, "'" + temporary->Path() + "': the temporary grid cannot be written. " + grid.GetLastError());
      return result;
    }
    if (stopped) {
      result.stopped = true;
      return result;
    }
    source = &grid;
    barStart = 0.5, barShare = 0.5;
  }

  report.Line("Exporting point data");
  CGridAsciiWriter textWriter;
  CGridXWriter& out = writer ? *writer : textWriter;
  if (out.WantsSource()) {
    // A first walk finds the extent and the range of the values to be written; the extent is
    // snapped to the source level's cells, so that every point keeps a cell of its own.
    struct CRange : CGridXWriter {
      // The limits start inverted, so the first point sets them all. Without a finite value lowest
      // stays above highest, which the test after the scan relies on.
      double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
      double lowest = HUGE_VAL, highest = -HUGE_VAL;
      std::string none;
      bool Open(const std::string&, const GriddedPointsSettings&) override { return true; }
      bool Write(double x, double y, double v) override {
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        if (std::isfinite(v)) lowest = std::min(lowest, v), highest = std::max(highest, v);
        return true;
      }
      bool Close() override { return true; }
      const std::string& Error() const override { return none; }
    } range;
    // Without a progress object this scan cannot be stopped, and the bar stands still meanwhile.
    const sCellWalkResult scan = WriteGridPoints(*source, level, polygon, settings, range, nullptr, 0, 0);
    const double s = source->GetCellSize(level);
    double ox = 0, oy = 0;
    source->GetOrigin(ox, oy);
    // With nothing to measure, the extent shrinks to the single cell at the origin and the value
    // range to 0.
    if (scan.written == 0 || !(range.lowest <= range.highest)) {
      range.minX = range.maxX = ox, range.minY = range.maxY = oy, range.lowest = range.highest = 0;
    }
    // With origin 100 and size 2, points from 103.5 to 106 give left 102 and right 108: a point on
    // a cell edge belongs to the cell beyond it, hence the + 1. floor also holds left of the
    // origin, where 99 gives 98.
    const double left = ox + std::floor((range.minX - ox) / s) * s;
    const double bottom = oy + std::floor((range.minY - oy) / s) * s;
    const double right = ox + (std::floor((range.maxX - ox) / s) + 1) * s;
    const double top = oy + (std::floor((range.maxY - oy) / s) + 1) * s;
    out.TakeSource(left, bottom, right, top, s, range.lowest, range.highest);
  }
  // Opened only now, so a failed or stopped temporary grid returns before the writer has touched
  // the target.
  if (!out.Open(path, settings)) {
    ShowFailure(result, report, out.Error().empty() ? "'" + path + "' cannot be created." : out.Error());
    return result;
  }
  // Without a writer from the caller, out is textWriter, so these lines land in the file just
  // opened, ahead of the points.
  if (!writer && !metadata.empty())
    for (const std::string& line : Metadata::MetadataLines(metadata)) textWriter.WriteLine(line + "\r\n");
  const sCellWalkResult walk =
      WriteGridPoints(*source, level, polygon, settings, out, context.progress, barStart, barShare);
  result.count = walk.written;
  if (!walk.ok && out.Error().empty()) {  // stopped: the target stays as it was
    result.stopped = true;  // the writer is not closed: its temporary file goes with it
    return result;
  }
  // Successful writes are not enough: finishing the file can still fail, and then the export fails
  // although count already holds the points.
  if (!out.Close() || !walk.ok) {
    ShowFailure(result, report, out.Error().empty() ? "'" + path + "' cannot be written." : out.Error());
    return result;
  }
  // A notice does not make the export fail; it is asked for after Close, when the writer knows
  // what it left out.
  if (const std::string notice = out.Notice(); !notice.empty()) {
    result.notices.push_back(notice);
    report.Line(notice);
  }
  result.ok = true;
  return result;
}

}  // namespace Vyk::Melvo::Imports
