// The grid commands on small surveys and hand-made grids: gridded points (from the display grid
// or a temporary grid), the export into grid files (new, geographic, copied, merged, refused)
// and the import of grid cells as soundings, with a recording user interface.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GridFileExport.h"
#include "GridFileImport.h"
#include "FillGridFromModel.h"
#include "GriddedPointsExport.h"
#include "ImportExportDispatch.h"
#include "LittleEndian.h"
#include "MainWindowMessages.h"
#include "MelvoOptions.h"
#include "GridTestSupport.h"
#include "ScopedRegistryFolder.h"
#include "TempFolder.h"
#include "UserInterface.h"
#include "VYKGrid.h"
#include "VYKGridLevelWriter.h"
#include "ZLD.h"
#include "ZLDIterator.h"

using namespace Vyk::Melvo::Imports;
using Vyk::CVYKGrid;
using Vyk::Test::CTempFolder;
using Vyk::Ui::Answer;
using VYK::ZLD2::CZLD;

namespace {

// A statistics record (fields 0 to 9) laid out byte by byte:
// flags @0, count @1 (int32), sum @5, sum of squares @13, smallest @21, largest @29 (doubles),
// position bytes of the smallest x @37, largest x @38, smallest y @39, largest y @40.
struct sHandRecord {
  uint8_t flags;
  int32_t count;
  double sum, sumSquares, smallest, largest;
  uint8_t smallestX, largestX, smallestY, largestY;
};
// Writes each field at its own offset because the record is packed: 1 + 4 + 4 x 8 + 4 = 41 bytes.
// The struct in memory has padding before its aligned members, so copying it whole would shift the
// fields.
std::vector<uint8_t> LayOut(const sHandRecord& r) {
  std::vector<uint8_t> b(41, 0);
  b[0] = r.flags;
  Vyk::LE::Put<int32_t>(&b[1], r.count);
  Vyk::LE::Put<double>(&b[5], r.sum);
  Vyk::LE::Put<double>(&b[13], r.sumSquares);
  Vyk::LE::Put<double>(&b[21], r.smallest);
  Vyk::LE::Put<double>(&b[29], r.largest);
  b[37] = r.smallestX, b[38] = r.largestX, b[39] = r.smallestY, b[40] = r.largestY;
  return b;
}

// The field list and LayOut belong together: a layer made with other fields would have another
// record layout, and the hand-made bytes would be read at the wrong offsets.
const std::vector<uint8_t> kStatistics = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// Records the pause instead of sleeping.
struct sPauses {
  std::vector<std::chrono::milliseconds> taken;
  // The returned function keeps a pointer to this object, so the object must stay in place for as
  // long as a context can call it.
  std::function<void(std::chrono::milliseconds)> Function() {
    return [this](std::chrono::milliseconds d) { taken.push_back(d); };
  }
};

class CProgressLines : public IProgress {
 public:
  // Returning true lets the command go on; false is the request to stop. The line is recorded
  // before the hook runs, so a hook can already find it in lines.
  bool Update(ProgressInfo info) override {
    if (!info.status.empty()) lines.push_back(info.status);
    if (onLine && !info.status.empty()) onLine(info.status);
    return true;
  }
  // Runs inside the command, at the moment a status line is reported, which lets a test look at
  // the disk halfway through an export.
  std::function<void(const std::string&)> onLine;
  bool Has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
  std::vector<std::string> lines;
};

class CTenthDegrees : public Vyk::Format::IPositionConversion {
 public:
  bool GeographicToGrid(double latitude, double longitude, double& x, double& y) override {
    x = longitude * 1000.0, y = latitude * 1000.0;
    return true;
  }
  bool GridToGeographic(double x, double y, double& latitude, double& longitude) override {
    latitude = y / 1000.0, longitude = x / 1000.0;
    return true;
  }
};

// Splits at CR LF only, so a lone LF stays inside its line. A closing CR LF adds no empty line at
// the end, and text without one still yields its last piece: substr cuts the oversized length off
// at the end of the text.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 2;
  }
  return lines;
}

class GridCommands : public testing::Test {
 protected:
  // The context holds pointers to members of this fixture, so a test that wants another model,
  // progress or conversion swaps the pointer in the context and leaves the members alone.
  void SetUp() override {
    ASSERT_TRUE(model.Create(folder.File("survey.zld")));
    context.model = &model;
    context.progress = &progress;
    context.status = &status;
    context.pause = pauses.Function();
    context.cubeThreads = 1;
  }
  // The options object read its settings from this test's registry folder.
  void TearDown() override { Vyk::CMelvoOptions::DestroyInstance(); }
  // A grid of base cell 2 and origin (100, 200), layer 0 with the statistics fields, two cells
  // laid out by hand: cell (3, 5) with data, cell (4, 5) with a count but without flag bit 0.
  void MakeHandGrid(CVYKGrid& grid, const std::string& path) {
    ASSERT_TRUE(grid.Create(path, 2.0, 0));
    ASSERT_TRUE(grid.SetOrigin(100.0, 200.0, false));
    ASSERT_TRUE(grid.AddLayer("DATA", kStatistics));
    // The record of two values, -6 and -4: their sum is -10 and the sum of their squares 36 + 16 =
    // 52. The four last bytes place -6 at x byte 64 and y byte 192, and -4 at x byte 0 and y byte
    // 255.
    ASSERT_TRUE(grid.WriteRecord(0, 0, 32768, 32768, 3, 5, LayOut({1, 2, -10.0, 52.0, -6.0, -4.0, 64, 0, 192, 255}).data()));
    // A plausible value of -3 with flag bit 0 clear. The commands must go by the flag and not by
    // the count, so this cell may not turn up in an exported file or among imported soundings.
    ASSERT_TRUE(grid.WriteRecord(0, 0, 32768, 32768, 4, 5, LayOut({0, 1, -3.0, 9.0, -3.0, -3.0, 0, 0, 0, 0}).data()));
    ASSERT_TRUE(grid.FlushPartitions());
  }

  // Members are destroyed in reverse order, so the folder, declared first, outlasts the survey and
  // everything else that may still have a file in it.
  CTempFolder folder;
  Vyk::Registry::CScopedRegistryFolder registry;
  Vyk::Ui::CRecordingUserInterface ui;
  // Declared after ui because it is built from a reference to it, and is therefore also gone
  // before ui is.
  Vyk::Ui::CScopedUserInterface scopedUi{ui};
  CZLD model;
  CProgressLines progress;
  Vyk::CRecordingMainWindowMessages status;
  sPauses pauses;
  GridCommandContext context;
};

}  // namespace

// --- gridded points ------------------------------------------------------------------------------

TEST_F(GridCommands, GriddedPointsFromAHandMadeGridPlaceValuesByTheirPositionBytes) {
  CVYKGrid display;
  MakeHandGrid(display, folder.File("survey.zlg"));
  context.displayGrid = &display;
  // Cell (3, 5) spans x 106..108, y 210..212; centre (107, 211).
  struct sCase {
    int value;
    bool centre;
    std::string line;
  } cases[] = {
      {GriddedPointsSettings::kMean, false, "107.000,211.000,-5.000"},
      // largest value -4 at bytes 0 (x) and 255 (y): 106 + 0.5/256 x 2, 210 + 255.5/256 x 2
      {GriddedPointsSettings::kShallowest, false, "106.004,211.996,-4.000"},
      // smallest value -6 at bytes 64 and 192: 106 + 64.5/128, 210 + 192.5/128
      {GriddedPointsSettings::kDeepest, false, "106.504,211.504,-6.000"},
      {GriddedPointsSettings::kDeepest, true, "107.000,211.000,-6.000"},
      // sqrt((52 - 100 / 2) / 1) x 1.95996428539
      {GriddedPointsSettings::kStandardDeviation, false, "107.000,211.000,2.772"},
  };
  // Each case needs its own scripted answer, since each export puts the level question once. All
  // cases write to the same path, so the single line read back also shows that the previous points
  // were replaced and not added to.
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.line);
    ui.ScriptAnswer(Answer::Yes);  // export from the display grid's level 0
    GriddedPointsSettings settings;
    settings.cellSize = 2.0;
    settings.value = c.value;
    settings.cellCentre = c.centre;
    const std::string path = folder.File("points.pts");
    const sGridCommandResult r = ExportGriddedPoints(context, path, settings, {});
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
    // Comparing with exactly one line also proves that cell (4, 5), which lacks the data flag, was
    // left out.
    EXPECT_EQ(Lines(Vyk::Test::ReadText(path)), std::vector<std::string>{c.line});
    EXPECT_NE(ui.Messages().back().text.find("Level 0 of the grid"), std::string::npos);
  }
}

TEST_F(GridCommands, GriddedPointsWriteTheMetadataFirstAndOnlyPointsInsideThePolygon) {
  CVYKGrid display;
  MakeHandGrid(display, folder.File("survey.zlg"));
  // A second cell with data, to be cut away by the polygon: cell (10, 10) has its centre at x 100
  // + 10.5 x 2 = 121 and y 200 + 10.5 x 2 = 221.
  ASSERT_TRUE(display.WriteRecord(0, 0, 32768, 32768, 10, 10, LayOut({1, 1, -2.0, 4.0, -2.0, -2.0, 0, 0, 0, 0}).data()));
  context.displayGrid = &display;
  CRealPolygon area;
  area.SetRect(105, 209, 109, 213);  // holds cell (3, 5) only
  context.areas[3] = area;
  ui.ScriptAnswer(Answer::Yes);
  GriddedPointsSettings settings;
  settings.cellSize = 2.0;
  settings.area = kAreaSelectedPolygon;
  const std::string path = folder.File("points.pts");
  ASSERT_TRUE(ExportGriddedPoints(context, path, settings, {{"Vessel", "Nautilus"}}).ok);
  EXPECT_EQ(Vyk::Test::ReadText(path),
            "#[MetadataBegin]\r\n#[Vessel]Nautilus\r\n#[MetadataEnd]\r\n107.000,211.000,-5.000\r\n");
}

// The display grid is left without data on purpose of the check: the ten points counted below can
// then only come from the temporary grid, which is filled from the survey.
TEST_F(GridCommands, ALevelWithinTheToleranceIsOfferedAndNoBuildsATemporaryGridThatGoes) {
  CVYKGrid display;
  ASSERT_TRUE(display.Create(folder.File("survey.zlg"), 0.5, 0));
  ASSERT_TRUE(display.AddLayer("DATA", kStatistics));
  // The soundings are 3 apart in both directions, more than the cell of 2, so no two share a cell
  // and the count of points equals the count of soundings.
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(model.AddSounding(1000.0 + 3 * i, 2000.0 + 3 * i, -5.0 - i, 0));
  context.displayGrid = &display;
  ui.ScriptAnswer(Answer::No);
  GriddedPointsSettings settings;
  settings.cellSize = 2.0 + 4e-05;  // level 2 of 0.5 is 2
  const std::string path = folder.File("points.pts");
  bool temporaryWhileWriting = false;
  // The temporary grid is named after the target with ".tgrd" added. It has to be looked for while
  // the points are being written, because it is gone once the command returns.
  progress.onLine = [&](const std::string& line) {
    if (line == "Exporting point data") temporaryWhileWriting = std::filesystem::exists(path + ".tgrd");
  };
  const sGridCommandResult r = ExportGriddedPoints(context, path, settings, {});
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(temporaryWhileWriting);
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].text.rfind("Level 2 of the grid displayed in the zoom view", 0), 0u);
  EXPECT_TRUE(progress.Has("Building grid"));
  EXPECT_EQ(r.count, 10);
  EXPECT_FALSE(std::filesystem::exists(path + ".tgrd"));
  // Beyond the tolerance nothing is asked.
  ui.Clear();
  // With 4e-05 accepted above and 6e-05 not, the limit for a cell of 2 lies between the two. No
  // answer is scripted this time, as no question may come.
  settings.cellSize = 2.0 + 6e-05;
  ASSERT_TRUE(ExportGriddedPoints(context, path, settings, {}).ok);
  EXPECT_TRUE(ui.Messages().empty());
}

// The two answers to the level question export two cell lattices, each fixed by how its grid
// gets its origin. The display grid's origin is set when the survey's first sounding is added to
// it, snapped to its base cell c0 (and kept on every later refill): level L's cells, of size
// s = F(L) x c0, have their edges at that origin plus multiples of s. The temporary grid of
// "No" has base cell s and its origin at its first sounding snapped to s: edges at multiples of
// s. So both agree at level 0 and differ at levels 1 to 4 by (floor(x0 / c0) mod F(L)) x c0 in
// x (likewise in y) for the first sounding (x0, y0).
TEST_F(GridCommands, BothAnswersToTheLevelQuestionUseTheLatticeTheirGridsFix) {
  // The first sounding (2.5, 3.5) gives the display grid of 1 m cells the origin (2, 3).
  ASSERT_TRUE(model.AddSounding(2.5, 3.5, -5.0, 0));
  for (int i = 1; i < 60; ++i) ASSERT_TRUE(model.AddSounding(2.5 + (i % 10) * 1.7, 3.5 + (i / 10) * 2.3, -5.0 - i * 0.1, 0));
  ASSERT_TRUE(model.FlushBlocks());
  CVYKGrid display;
  ASSERT_TRUE(display.Create(folder.File("survey.zlg"), 1.0, 0));
  ASSERT_TRUE(display.AddLayer("SURVEYDATA", kStatistics));
  ASSERT_TRUE(display.AddLayer("COUNTDATA", {0, 1}));
  // The origin must come from filling the grid with the survey, as it does for a real display
  // grid. A SetOrigin call here would fix the lattice by hand and leave the rule described above
  // untested.
  ASSERT_TRUE(Vyk::FillGridFromModel(display, model, CRealRectPosUp(), nullptr, 0, 1));
  double ox = 0, oy = 0;
  display.GetOrigin(ox, oy);
  ASSERT_EQ(ox, 2.0);
  ASSERT_EQ(oy, 3.0);
  context.displayGrid = &display;

  struct sCase {
    int level;
    double cell;
    double yesX, yesY;  // cell centres modulo the cell size, from the display grid ("Yes")
    double noX, noY;    // from the temporary grid ("No")
  };
  const sCase cases[] = {
      {0, 1.0, 0.5, 0.5, 0.5, 0.5},  // (2 + 0.5) mod 1, (3 + 0.5) mod 1: the same lattice
      {1, 2.0, 1.0, 0.0, 1.0, 1.0},  // (2 + 1) mod 2, (3 + 1) mod 2 against 1, 1
      {2, 4.0, 0.0, 1.0, 2.0, 2.0},  // (2 + 2) mod 4, (3 + 2) mod 4 against 2, 2
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level);
    std::map<bool, std::set<std::pair<double, double>>> centres;
    for (bool yes : {true, false}) {
      ui.Clear();
      ui.ScriptAnswer(yes ? Answer::Yes : Answer::No);
      GriddedPointsSettings settings;
      settings.cellSize = c.cell;
      // Points are asked for at cell centres, so that each one gives away the lattice it was taken
      // from; a position inside the cell would not have a fixed remainder.
      settings.cellCentre = true;
      const std::string path = folder.File(yes ? "yes.pts" : "no.pts");
      const sGridCommandResult r = ExportGriddedPoints(context, path, settings, {});
      ASSERT_TRUE(r.ok);
      ASSERT_EQ(ui.Messages().size(), 1u) << "the level question";
      EXPECT_GT(r.count, 0);
      for (const std::string& line : Lines(Vyk::Test::ReadText(path))) {
        double x, y, z;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf,%lf", &x, &y, &z), 3) << line;
        // An exact comparison works here because the cell sizes are whole numbers, which puts the
        // centres on multiples of 0.5, and the three decimals in the file keep those without loss.
        EXPECT_DOUBLE_EQ(std::fmod(x, c.cell), yes ? c.yesX : c.noX) << line;
        EXPECT_DOUBLE_EQ(std::fmod(y, c.cell), yes ? c.yesY : c.noY) << line;
        centres[yes].insert({x, y});
      }
    }
    // Equal remainders alone do not prove equal cells, so at level 0 the sets themselves are
    // compared. At levels 1 and 2 the expected remainders differ in at least one axis, and the
    // sets cannot match.
    if (c.level == 0) {
      EXPECT_EQ(centres[true], centres[false]);
    }
  }
}

TEST_F(GridCommands, AShallowestSoundingComesBackWithinA256thOfACell) {
  // Cell size 0.7 with the origin wherever the first sounding puts it.
  std::vector<std::pair<double, double>> places;
  // Steps of 1.913 in x are wider than the cell of 0.7, so each sounding has a cell of its own.
  // The heights run from -10.00 to -9.61 in steps of 0.01, which makes the height in hundredths a
  // unique key for finding a sounding again.
  for (int i = 0; i < 40; ++i) {
    const double x = 5123.417 + i * 1.913, y = 87011.29 + std::fmod(i * 7.31, 13.0);
    ASSERT_TRUE(model.AddSounding(x, y, -10.0 + i * 0.01, 0));
  }
  VYK::ZLD2::CZLDIterator it(model);
  VYK::ZLD2::SZLDSounding s;
  std::map<long, std::pair<double, double>> stored;  // by height in hundredths
  // The reference positions are read back from the survey and not taken from the loop above, so
  // the check measures what the export does and not what storing a sounding does to its position.
  for (bool more = it.First(s); more; more = it.Next(s)) stored[std::lround(s.height * 100)] = {s.x, s.y};
  GriddedPointsSettings settings;
  settings.cellSize = 0.7;
  settings.value = GriddedPointsSettings::kShallowest;
  const std::string path = folder.File("points.pts");
  ASSERT_TRUE(ExportGriddedPoints(context, path, settings, {}).ok);
  const std::vector<std::string> lines = Lines(Vyk::Test::ReadText(path));
  ASSERT_EQ(lines.size(), 40u);
  for (const std::string& line : lines) {
    double x, y, z;
    ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf,%lf", &x, &y, &z), 3) << line;
    const auto& [sx, sy] = stored.at(std::lround(z * 100));
    // One step of a position byte is 0.7 / 256, about 0.0027. The extra 0.0006 covers the rounding
    // to three decimals in the file, at most 0.0005, so about 0.0033 is allowed in all.
    EXPECT_NEAR(x, sx, 0.7 / 256 + 0.0006) << line;
    EXPECT_NEAR(y, sy, 0.7 / 256 + 0.0006) << line;
  }
}

TEST_F(GridCommands, GriddedPointsIntoAFolderThatDoesNotExistReportTheFile) {
  ASSERT_TRUE(model.AddSounding(1, 2, -3, 0));
  const std::string path = folder.File("none/points.pts");
  // The subfolder "none" is never made, so opening the target has to fail. The error must name the
  // path, and the temporary grid that would lie beside it may not exist either.
  const sGridCommandResult r = ExportGriddedPoints(context, path, GriddedPointsSettings{}, {});
  EXPECT_FALSE(r.ok);
  ASSERT_FALSE(r.errors.empty());
  EXPECT_NE(r.errors[0].find(path), std::string::npos) << r.errors[0];
  EXPECT_FALSE(std::filesystem::exists(path + ".tgrd"));
}

TEST_F(GridCommands, AnExistingTargetIsOverwrittenOnlyAfterYes) {
  const std::string path = folder.File("points.pts");
  // Without a file at the path the answer is true at once, with no question put to the user.
  EXPECT_TRUE(ConfirmOverwrite(path));
  EXPECT_TRUE(ui.Messages().empty());
  Vyk::Test::WriteText(path, "x");
  ui.ScriptAnswer(Answer::No);
  EXPECT_FALSE(ConfirmOverwrite(path));
  ui.ScriptAnswer(Answer::Yes);
  EXPECT_TRUE(ConfirmOverwrite(path));
  ASSERT_EQ(ui.Messages().size(), 2u);
  EXPECT_EQ(ui.Messages()[0].text, "The file you have chosen already exists. Do you want to overwrite it?");
}

TEST_F(GridCommands, AStoppedExportLeavesEveryTargetAsItWas) {
  // Gives 300 columns by 100 rows, one sounding per square unit, so that both commands have enough
  // work to report progress and thereby meet the request to stop.
  for (int i = 0; i < 30000; ++i) ASSERT_TRUE(model.AddSounding(1000.0 + i % 300, 2000.0 + i / 300, -5.0, 0));
  struct CStopping : IProgress {
    // Refuses at the very first report, so each command is stopped at the earliest point where it
    // asks.
    bool Update(ProgressInfo) override { return false; }
  } stopping;
  context.progress = &stopping;
  const std::string points = folder.File("points.pts"), grid = folder.File("grid.grd");
  Vyk::Test::WriteText(points, "old points");
  Vyk::Test::WriteText(grid, "old grid");
  GriddedPointsSettings gridded;
  const sGridCommandResult a = ExportGriddedPoints(context, points, gridded, {});
  EXPECT_TRUE(a.stopped);
  // A stop is a result of its own: stopped is set and ok is false, so a caller that looks only at
  // ok cannot take the half-done export for a finished one.
  EXPECT_FALSE(a.ok);
  GridExportSettings settings;
  settings.cellSize = 1.0;
  settings.layerName = "L";
  const sGridCommandResult b = ExportGridFile(context, grid, settings);
  EXPECT_TRUE(b.stopped);
  EXPECT_FALSE(b.ok);
  EXPECT_EQ(Vyk::Test::ReadText(points), "old points");
  EXPECT_EQ(Vyk::Test::ReadText(grid), "old grid");
  // Old contents alone do not show that a command cleaned up. A temporary file left behind by
  // either command would make this count four or more.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 3);  // survey and targets
}

// --- export to a grid file -------------------------------------------------------------------------

TEST_F(GridCommands, GeographicSecondsMakeAGridOfDegreesInIndexModeOne) {
  CTenthDegrees degrees;
  context.conversion = &degrees;
  // In the conversion above this is longitude 52.0005 and latitude 4.0005.
  ASSERT_TRUE(model.AddSounding(52000.5, 4000.5, -7.0, 0));
  ASSERT_TRUE(model.AddSounding(52003.5, 4001.5, -8.0, 0));
  GridExportSettings settings;
  // The size is in seconds of arc, and 3600 of them make one degree, hence the base cell of 1.0
  // checked below.
  settings.cellSize = 3600;
  settings.units = GridExportSettings::kGeographicSeconds;
  settings.layerName = "Depth";
  const std::string path = folder.File("geo.grd");
  const sGridCommandResult r = ExportGridFile(context, path, settings);
  ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
  EXPECT_EQ(r.count, 2);
  CVYKGrid grid;
  ASSERT_TRUE(grid.Open(path, true));
  EXPECT_EQ(grid.GetBaseCellSize(), 1.0);
  EXPECT_EQ(grid.GetIndexMode(), 1);
  ASSERT_EQ(grid.GetLayerCount(), 1);
  // Both soundings (longitudes 52.0005 and 52.0035, latitudes 4.0005 and 4.0015) in one cell of
  // one degree, with the origin on the whole degrees of the survey's south-west corner.
  double ox, oy;
  grid.GetOrigin(ox, oy);
  EXPECT_EQ(ox, 52.0);
  EXPECT_EQ(oy, 4.0);
  const std::vector<uint8_t> record = Vyk::Test::RecordAt(grid, 0, 0, 52.002, 4.001);
  // The mean of the two soundings, (-7 - 8) / 2, which shows that both went into the same cell.
  EXPECT_DOUBLE_EQ(grid.GetLayerCodec(0).GetValue(record.data(), 0), -7.5);
  // Progress messages are filtered out so that the fixed ones can be checked by position: 2662
  // comes first, 2664 next and 2663 last. The closing 2663 is also expected when an export fails.
  const auto posted = status.MessagesWithoutProgress();
  ASSERT_GE(posted.size(), 3u);
  EXPECT_EQ(posted.front(), (Vyk::sWindowMessage{2662, 0, 0}));
  EXPECT_EQ(posted[1], (Vyk::sWindowMessage{2664, 0, 194}));
  EXPECT_EQ(posted.back(), (Vyk::sWindowMessage{2663, 0, 0}));
  EXPECT_TRUE(progress.Has("Created new layer 'Depth' with ID 0..."));
}

TEST_F(GridCommands, TheCopyShortcutCopiesTheDisplayGridByteForByteAndReopensIt) {
  CVYKGrid display;
  MakeHandGrid(display, folder.File("survey.zlg"));
  // A second layer shows that the copy takes the whole grid and not a single layer.
  ASSERT_TRUE(display.AddLayer("COUNT", kStatistics));
  // The layer has to reach the file before the export, since the test compares the files on disk
  // and not the grids in memory.
  ASSERT_TRUE(display.FlushPartitions());
  context.displayGrid = &display;
  GridExportSettings settings;
  // The shortcut is taken although the size is 0.005 off the display grid's 2, a much wider margin
  // than the one for offering a level to the gridded points.
  settings.cellSize = 2.005;
  // No layer is created on this path, so the name has no effect; the copy keeps the display grid's
  // own layers.
  settings.layerName = "ignored";
  const std::string path = folder.File("copy.grd");
  ASSERT_TRUE(ExportGridFile(context, path, settings).ok);
  EXPECT_TRUE(display.IsOpen());
  EXPECT_EQ(display.GetLayerCount(), 2);
  EXPECT_EQ(Vyk::Test::ReadBytes(path), Vyk::Test::ReadBytes(folder.File("survey.zlg")));
  bool progressPosted = false;
  for (const auto& m : status.Messages()) progressPosted |= m.message == 2665;
  EXPECT_TRUE(progressPosted);
}

TEST_F(GridCommands, AFailedCopyStillReopensTheDisplayGrid) {
  CVYKGrid display;
  MakeHandGrid(display, folder.File("survey.zlg"));
  context.displayGrid = &display;
  GridExportSettings settings;
  settings.cellSize = 2.0;
  // The missing subfolder makes the copy itself fail, after the point where the display grid would
  // have been closed for it. The open grid and its layer count below show that the failure path
  // brings it back.
  const std::string path = folder.File("none/copy.grd");
  const sGridCommandResult r = ExportGridFile(context, path, settings);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(display.IsOpen());
  EXPECT_EQ(display.GetLayerCount(), 1);
  EXPECT_TRUE(progress.Has("Exporting data failed."));
  EXPECT_TRUE(progress.Has("A file I/O error occurred while writing data."));
  ASSERT_FALSE(r.errors.empty());
  EXPECT_NE(r.errors[0].find(path), std::string::npos) << r.errors[0];
}

TEST_F(GridCommands, OverwritingALayerClearsEveryLevelOfItsOldData) {
  const std::string path = folder.File("merge.grd");
  {
    CVYKGrid grid;
    ASSERT_TRUE(grid.Create(path, 1.0, 0));
    ASSERT_TRUE(grid.AddLayer("A", kStatistics));
    Vyk::CVYKGridLevelWriter writer(grid, 0);
    // The old value is far from the new one, so a trace of it is easy to see: a level that was not
    // cleared would give a mean of (-99 - 4) / 2 = -51.5 instead of -4.
    ASSERT_TRUE(writer.Add(10.5, 10.5, {-99.0, 0, 0.0}));
    ASSERT_TRUE(writer.Finish());
    ASSERT_TRUE(grid.Close());
  }
  ASSERT_TRUE(model.AddSounding(11.5, 10.5, -4.0, 0));
  std::vector<std::string> layers;
  ASSERT_EQ(CheckGridExportTarget(context, path, layers), GridTarget::Existing);
  EXPECT_EQ(layers, std::vector<std::string>{"A"});
  GridExportSettings settings;
  // These three flags together mean an existing file, an existing layer, and replacing instead of
  // adding; layerId then picks the layer whose data is removed first.
  settings.newGrid = false;
  settings.newLayer = false;
  settings.addToLayer = false;
  settings.layerId = 0;
  ASSERT_TRUE(ExportGridFile(context, path, settings).ok);
  EXPECT_TRUE(progress.Has("Removing data from existing layer with ID 0..."));
  CVYKGrid grid;
  ASSERT_TRUE(grid.Open(path, true));
  for (int level = 0; level < 6; ++level) {
    SCOPED_TRACE(level);
    const std::vector<uint8_t> record = Vyk::Test::RecordAt(grid, 0, level, 10.5, 10.5);
    // Level 0 holds only the old cell (now empty); coarser cells hold the new sounding alone.
    if (level == 0) EXPECT_FALSE(grid.GetLayerCodec(0).HoldsData(record.data()));
    else EXPECT_DOUBLE_EQ(grid.GetLayerCodec(0).GetValue(record.data(), 0), -4.0);
  }
}

TEST_F(GridCommands, ANewLayerJoinsTheOthersAndADuplicateNameLeavesTheGridAsItWas) {
  const std::string path = folder.File("merge.grd");
  {
    CVYKGrid grid;
    MakeHandGrid(grid, path);
  }
  ASSERT_TRUE(model.AddSounding(150.5, 250.5, -4.0, 0));
  const auto before = Vyk::Test::ReadBytes(path);
  GridExportSettings settings;
  settings.newGrid = false;
  // Differs from the layer "DATA" only in case and is still refused, so layer names are compared
  // without regard to case.
  settings.layerName = "data";
  const sGridCommandResult refused = ExportGridFile(context, path, settings);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(Vyk::Test::ReadBytes(path), before);
  // The two entries are the survey and the grid; a working copy left over from the refused merge
  // would be a third.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2);  // no temporary left

  settings.layerName = "Second";
  ASSERT_TRUE(ExportGridFile(context, path, settings).ok);
  EXPECT_TRUE(progress.Has("Created new layer 'Second' with ID 1..."));
  CVYKGrid grid;
  ASSERT_TRUE(grid.Open(path, true));
  ASSERT_EQ(grid.GetLayerCount(), 2);
  std::vector<uint8_t> record(grid.GetRecordSize(0));
  // Reads the old cell by its indices and compares all 41 bytes, so a change to a single statistic
  // or position byte in the first layer would show.
  ASSERT_TRUE(grid.ReadRecord(0, 0, 32768, 32768, 3, 5, record.data()));
  EXPECT_EQ(record, LayOut({1, 2, -10.0, 52.0, -6.0, -4.0, 64, 0, 192, 255}));
  record = Vyk::Test::RecordAt(grid, 1, 0, 150.5, 250.5);
  EXPECT_DOUBLE_EQ(grid.GetLayerCodec(1).GetValue(record.data(), 0), -4.0);
}

TEST_F(GridCommands, TheSurveysOwnGridsAreRefusedAsTargets) {
  CVYKGrid display;
  MakeHandGrid(display, folder.File("survey.zlg"));
  context.displayGrid = &display;
  context.countGridPath = folder.File("survey.zlc");
  Vyk::Test::WriteText(context.countGridPath, "count");
  const auto before = Vyk::Test::ReadBytes(folder.File("survey.zlg"));
  // The second target spells the count grid's path with "./" in it. It has to be refused as well,
  // so comparing the path texts would not be enough.
  for (const std::string& target : {folder.File("survey.zlg"), folder.File("./survey.zlc")}) {
    SCOPED_TRACE(target);
    GridExportSettings settings;
    settings.cellSize = 5;
    const sGridCommandResult r = ExportGridFile(context, target, settings);
    EXPECT_FALSE(r.ok);
    ASSERT_FALSE(r.errors.empty());
    EXPECT_NE(r.errors[0].find(target), std::string::npos);
    std::vector<std::string> layers;
    // The check before the export and the export itself refuse independently, so a caller that
    // skips the check still cannot write over these grids.
    EXPECT_EQ(CheckGridExportTarget(context, target, layers), GridTarget::Refused);
  }
  EXPECT_EQ(Vyk::Test::ReadBytes(folder.File("survey.zlg")), before);
  EXPECT_EQ(Vyk::Test::ReadText(context.countGridPath), "count");
}

// The second name has a grid's extension over plain text, which shows that the contents decide and
// not the name. After Yes the result is New and not Existing, as there is nothing in such a file
// to merge with.
TEST_F(GridCommands, AFileThatIsNotAGridAsksBeforeItIsReplaced) {
  // A text file, and text under a grid's name.
  for (const char* name : {"notes.txt", "notes.grd"}) {
    SCOPED_TRACE(name);
    ui.Clear();
    const std::string path = folder.File(name);
    Vyk::Test::WriteText(path, "hello\r\n");
    std::vector<std::string> layers;
    ui.ScriptAnswer(Answer::No);
    EXPECT_EQ(CheckGridExportTarget(context, path, layers), GridTarget::Refused);
    ui.ScriptAnswer(Answer::Yes);
    EXPECT_EQ(CheckGridExportTarget(context, path, layers), GridTarget::New);
    ASSERT_EQ(ui.Messages().size(), 2u);
    EXPECT_NE(ui.Messages()[0].text.find("The file you have selected does not appear to be a VYK grid file. Merging"),
              std::string::npos);
  }
}

TEST_F(GridCommands, AGridThatCannotBeCreatedShowsTheFailureAndPauses) {
  ASSERT_TRUE(model.AddSounding(1, 2, -3, 0));
  GridExportSettings settings;
  settings.cellSize = 5;
  settings.layerName = "L";
  const std::string path = folder.File("none/out.grd");
  const sGridCommandResult r = ExportGridFile(context, path, settings);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(progress.Has("Exporting data failed."));
  EXPECT_TRUE(progress.Has("A file I/O error occurred while writing data."));
  // The three seconds are asked of the context's pause function, which only records them here, so
  // the test does not wait.
  EXPECT_EQ(pauses.taken, std::vector<std::chrono::milliseconds>{std::chrono::seconds(3)});
  EXPECT_EQ(status.MessagesWithoutProgress().back(), (Vyk::sWindowMessage{2663, 0, 0}));
}

// --- grid import -------------------------------------------------------------------------------------

TEST_F(GridCommands, ImportingShallowestAndDeepestAddsTwoSoundingsPerCellShallowestFirst) {
  const std::string path = folder.File("hand.grd");
  {
    CVYKGrid grid;
    MakeHandGrid(grid, path);
  }
  // Set to something other than the grid's base cell of 2, so that the 2.0 expected later can only
  // come from the import.
  Vyk::CMelvoOptions::GetInstance().CreationCellSize = 7;
  bool rebuilt = false;
  context.updateZoomGrid = [&] { rebuilt = true; };
  std::vector<std::string> layers;
  ASSERT_TRUE(CheckGridImportSource(path, layers));
  EXPECT_EQ(layers, std::vector<std::string>{"DATA"});
  GridImportSettings settings;
  settings.value = GridImportSettings::kShallowestAndDeepest;
  const sGridCommandResult r = ImportGridFile(context, path, settings);
  ASSERT_TRUE(r.ok);
  // Two soundings come from the one cell with data; the cell without the flag adds none.
  EXPECT_EQ(r.count, 2);
  EXPECT_TRUE(rebuilt);
  EXPECT_EQ(Vyk::CMelvoOptions::GetInstance().CreationCellSize, 2.0);
  EXPECT_TRUE(progress.Has("Source grid binsize is '2.0000'. After the import completes,"));

  std::string name, original, project, user, vessel;
  ASSERT_TRUE(model.GetLineFile(0, name, original, project, user, vessel));
  EXPECT_EQ(name, "hand.grd-shallowest_deepest_0");
  EXPECT_EQ(project, "<VYK GRID import>");
  int32_t lineFile, id, type;
  double diameter;
  std::string device;
  ASSERT_TRUE(model.GetSystem(0, lineFile, id, type, diameter, device));
  EXPECT_EQ(id, 100002);
  EXPECT_EQ(device, "<VYK GRID import device>");

  VYK::ZLD2::CZLDIterator it(model);
  VYK::ZLD2::SZLDSounding s;
  std::vector<VYK::ZLD2::SZLDSounding> added;
  for (bool more = it.First(s); more; more = it.Next(s)) added.push_back(s);
  ASSERT_EQ(added.size(), 2u);
  // The order in which the iterator visits soundings says nothing here about the order of adding,
  // so they are sorted by index before the shallowest is expected first.
  std::sort(added.begin(), added.end(), [](const auto& a, const auto& b) { return a.index < b.index; });
  EXPECT_DOUBLE_EQ(added[0].height, -4.0);
  // The largest value, -4, has position bytes 0 and 255, each taken at the middle of its step: 106
  // + 0.5 / 128 and 210 + 255.5 / 128.
  EXPECT_NEAR(added[0].x, 106.00390625, 1e-3);
  EXPECT_NEAR(added[0].y, 211.99609375, 1e-3);
  EXPECT_DOUBLE_EQ(added[1].height, -6.0);
  EXPECT_NEAR(added[1].x, 106.50390625, 1e-3);
  EXPECT_NEAR(added[1].y, 211.50390625, 1e-3);
}

TEST_F(GridCommands, AGeographicGridComesBackAtItsGridPositions) {
  CTenthDegrees degrees;
  context.conversion = &degrees;
  ASSERT_TRUE(model.AddSounding(52000.5, 4000.5, -7.0, 0));
  GridExportSettings settings;
  settings.cellSize = 3600;
  settings.units = GridExportSettings::kGeographicSeconds;
  settings.layerName = "Depth";
  const std::string path = folder.File("geo.grd");
  ASSERT_TRUE(ExportGridFile(context, path, settings).ok);

  // The import goes into a survey of its own, so the sounding found there is the imported one and
  // not the one that was exported.
  CZLD target;
  ASSERT_TRUE(target.Create(folder.File("target.zld")));
  context.model = &target;
  ASSERT_TRUE(ImportGridFile(context, path, GridImportSettings{}).ok);
  VYK::ZLD2::CZLDIterator it(target);
  VYK::ZLD2::SZLDSounding s;
  ASSERT_TRUE(it.First(s));
  // The centre of the one-degree cell (52.5, 4.5) in the survey's grid.
  EXPECT_NEAR(s.x, 52500.0, 1e-3);
  EXPECT_NEAR(s.y, 4500.0, 1e-3);
  EXPECT_DOUBLE_EQ(s.height, -7.0);
  // The display grid is rebuilt with the cell measured on the ground: one degree is 1000 units here.
  EXPECT_NEAR(Vyk::CMelvoOptions::GetInstance().CreationCellSize, 1000.0, 1e-6);

  // Without a conversion the degrees in the grid cannot be turned into survey positions, so the
  // same file that was just imported must now be refused.
  context.conversion = nullptr;
  const sGridCommandResult r = ImportGridFile(context, path, GridImportSettings{});
  EXPECT_FALSE(r.ok);
  ASSERT_FALSE(r.errors.empty());
  EXPECT_NE(r.errors[0].find("geographic"), std::string::npos);
}

TEST_F(GridCommands, ANonGridAndADamagedGridAreRefusedWithTheirMessages) {
  const std::string text = folder.File("a.txt");
  Vyk::Test::WriteText(text, "1,2,3\r\n");
  std::vector<std::string> layers;
  EXPECT_FALSE(CheckGridImportSource(text, layers));
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].text.rfind("The file you have selected does not appear to be a VYK grid file.", 0), 0u);
  EXPECT_EQ(ui.Messages()[0].kind, Vyk::Ui::MessageKind::Error);

  // A grid cut short after its header.
  const std::string hand = folder.File("hand.grd");
  {
    CVYKGrid grid;
    MakeHandGrid(grid, hand);
  }
  auto bytes = Vyk::Test::ReadBytes(hand);
  bytes.resize(bytes.size() / 2);
  const std::string cut = folder.File("cut.grd");
  Vyk::Test::WriteBytes(cut, bytes);
  ui.Clear();
  EXPECT_FALSE(CheckGridImportSource(cut, layers));
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].text.rfind("The grid file could not be opened. The import can not continue.", 0), 0u);
  const sGridCommandResult r = ImportGridFile(context, cut, GridImportSettings{});
  EXPECT_FALSE(r.ok);
  ASSERT_FALSE(r.errors.empty());
  EXPECT_NE(r.errors[0].find(cut), std::string::npos);
  // Only the import command pauses to show its failure; the checks above report through a message
  // and add no pause.
  EXPECT_EQ(pauses.taken.size(), 1u);
  // The refusal has to come before the survey is touched, so not even an empty line file may be
  // left in it.
  EXPECT_EQ(model.GetLineFileCount(), 0);
}

// --- dispatchers --------------------------------------------------------------------------------------

TEST(ImportExportDispatch, EachKindRunsItsCommandAndOthersNothing) {
  struct CCommands : IImportExportCommands {
    std::string ran;
    void ExportAsciiPoints() override { ran += "e0 "; }
    void ExportGridFile() override { ran += "e1 "; }
    void ExportCubeGrid() override { ran += "e2 "; }
    void ExportCubeText() override { ran += "e3 "; }
    void ExportGriddedText() override { ran += "e4 "; }
    void ExportGriddedMatrix() override { ran += "e5 "; }
    void ExportTriangles() override { ran += "e6 "; }
    void ImportAsciiPoints() override { ran += "i0 "; }
    void ImportGridFile() override { ran += "i1 "; }
    void ImportTerrainMatrix() override { ran += "i5 "; }
    void ImportTriangles() override { ran += "i6 "; }
  } commands;
  // Runs from one below the first kind to one above the last, so values outside 0 to 6 are shown
  // to do nothing at both ends.
  for (int kind = -1; kind <= 7; ++kind) RunExport(kind, commands);
  for (int kind = -1; kind <= 7; ++kind) RunImport(kind, commands);
  // Each command appends its own tag, so this text proves order and number of calls at once. Kinds
  // 2, 3 and 4 exist for export only, which is why the imports jump from i1 to i5.
  EXPECT_EQ(commands.ran, "e0 e1 e2 e3 e4 e5 e6 i0 i1 i5 i6 ");
}
