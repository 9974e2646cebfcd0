// The exchange with the terrain set through IMoxsLib: the binding (registry folder, program
// folder), the matrix writer's grid against a recording stand-in, and the real library end to
// end: gridded points into a matrix, matrices and triangle files imported, triangles exported.

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "GriddedPointsExport.h"
#include "LittleEndian.h"
#include "MelvoOptions.h"
#include "MelvoPointBuffer.h"
#include "MoxExchange.h"
#include "Registry.h"
#include "ScopedEnvironment.h"
#include "ScopedRegistryFolder.h"
#include "TempFolder.h"
#include "TestNames.h"
#include "UserInterface.h"
#include "VYKGrid.h"
#include "ZLD.h"
#include "ZLDIterator.h"

using namespace Vyk::Melvo::Imports;
using Vyk::Test::CTempFolder;
using VYK::ZLD2::CZLD;

namespace {

// Grid data is passed to and from the terrain library in two ways. After SetLocation the loader
// takes the library from a given folder, such as the recording one, whose calls land in a log that
// is compared line by line; otherwise the library beside the program does the work, and its files
// are read back through the same interfaces. The MoxExchange fixture holds the survey model, the
// log path, the registry and environment scopes and the recorded user interface, and
// TriangleExport adds a known set of soundings. The registry value must be set before a loader is
// constructed, because the loader binds its library at that point.
std::vector<std::string> LogLines(const std::string& path) {
  std::vector<std::string> lines;
  // A log that was never created counts as empty, which lets a test assert that no call was
  // recorded.
  std::string text = std::filesystem::exists(path) ? Vyk::Test::ReadText(path) : "";
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    // The text "a\nb" gives a and b, and "a\n" gives just a: a closing newline adds no empty line,
    // and a last line without one is still kept.
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// A failing ASSERT leaves only this helper. The failure is recorded, but the calling test goes on
// with whatever library the loader then finds.
void SetLocation(const std::string& folder) {
  Vyk::Registry::CKey key;
  ASSERT_EQ(Vyk::Registry::CKey::Create(Vyk::Registry::Root::LocalMachine, CMoxsLibLoader::kRegistryKey,
                                        Vyk::Registry::kAllAccess, key),
            Vyk::Registry::Status::Success);
  ASSERT_EQ(key.SetString(CMoxsLibLoader::kRegistryValue, folder), Vyk::Registry::Status::Success);
}

class MoxExchange : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(model.Create(folder.File("survey.zld")));
    context.model = &model;
    // The recording library learns from this variable where to log, so it is set before a test
    // loads any library.
    environment.Set("MOX_RECORDING_LOG", log);
  }
  // The options are one shared instance that outlives the fixture object; dropping it keeps values
  // from passing on to the next test.
  void TearDown() override { Vyk::CMelvoOptions::DestroyInstance(); }
  void UseRecordingLibrary() { SetLocation(MELVO_RECORDING_MOXS_DIR); }

  // Declared first because the log path and the survey file lie in it. Members are destroyed in
  // reverse order, so the model is gone before the folder is.
  CTempFolder folder;
  std::string log = folder.File("calls.log");
  Vyk::Registry::CScopedRegistryFolder registry;
  Vyk::Test::CScopedEnvironment environment;
  Vyk::Ui::CRecordingUserInterface ui;
  // Declared after ui, so the scope ends while the interface it refers to still exists.
  Vyk::Ui::CScopedUserInterface scopedUi{ui};
  CZLD model;
  GridCommandContext context;
};

// ---- binding ------------------------------------------------------------------------------------

TEST_F(MoxExchange, LibraryComesFromTheRegistryFolderElseFromTheProgramsFolder) {
  const std::string programFolder = std::getenv("MELVO_TEST_BIN_DIR");
  {
    CMoxsLibLoader loader;  // no registry value
    ASSERT_TRUE(loader.IsLoaded()) << loader.Error("");
    EXPECT_EQ(loader.Module().Path(), programFolder + "/IMoxsLib.so");
    EXPECT_NE(loader.createGrid, nullptr);
    EXPECT_NE(loader.createTriangles, nullptr);
  }
  UseRecordingLibrary();
  {
    CMoxsLibLoader loader;
    ASSERT_TRUE(loader.IsLoaded());
    EXPECT_EQ(loader.Module().Path(), std::string(MELVO_RECORDING_MOXS_DIR) + "/IMoxsLib.so");
  }
  // A folder without the library: the program's folder, and the folder tried is named.
  const std::string empty = folder.File("empty");
  std::filesystem::create_directory(empty);
  SetLocation(empty);
  {
    CMoxsLibLoader loader;
    ASSERT_TRUE(loader.IsLoaded());
    EXPECT_EQ(loader.Module().Path(), programFolder + "/IMoxsLib.so");
  }
}

// ---- the matrix writer --------------------------------------------------------------------------

TEST_F(MoxExchange, MatrixWriterCreatesTheGridOfItsSourceWithOriginLowerLeft) {
  UseRecordingLibrary();
  const std::string path = folder.File("m.mtr");
  CGridMoxMatrixWriter writer;
  // The values are left, bottom, right, top, cell size, smallest and largest height.
  writer.SetSource({1000, 2000, 1100, 2050, 2.0, -12.5, 3.25});  // 100 x 50 at cell 2
  ASSERT_TRUE(writer.Open(path, GriddedPointsSettings{}));
  EXPECT_TRUE(writer.Write(1001, 2001, -4));
  // The stand-in writes no file: Close says so, naming the target.
  EXPECT_FALSE(writer.Close());
  EXPECT_NE(writer.Error().find(path), std::string::npos);
  // There is one column more than cells along the extent: 100 / 2 + 1 = 51, and 50 / 2 + 1 = 26
  // rows. The library is given a .part name, so the real target name does not appear unless Close
  // succeeds. Release comes last even though this run fails.
  EXPECT_EQ(LogLines(log), (std::vector<std::string>{"Create " + path + ".part 1000 2000 0 2 2 51 26 -12.5 3.25",
                                                      "AddPoint 1001 2001 -4", "Release"}));
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(MoxExchange, MatrixWriterCountsThePointsTheGridDidNotStore) {
  const std::string path = folder.File("dropped.mtr");
  CGridMoxMatrixWriter writer;
  // A grid of 11 by 11 from the origin that accepts heights from -1 to 1.
  writer.SetSource({0, 0, 10, 10, 1.0, -1, 1});
  ASSERT_TRUE(writer.Open(path, GriddedPointsSettings{}));
  // Write returns true for stored and dropped points alike. The losses are read from Dropped and
  // Notice after Close and do not make the export fail.
  EXPECT_TRUE(writer.Write(0.5, 0.5, 0.5));
  EXPECT_TRUE(writer.Write(1.5, 0.5, 7));     // above the range
  EXPECT_TRUE(writer.Write(-3.5, 0.5, 0.5));  // left of the grid
  ASSERT_TRUE(writer.Close()) << writer.Error();
  EXPECT_EQ(writer.Dropped(), 2);
  EXPECT_NE(writer.Notice().find(path), std::string::npos);
  EXPECT_NE(writer.Notice().find(" 2 points"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

// The name becomes part of the test's name through NameOfCase.
struct sSizeCase {
  std::string name;
  sMatrixSource source;
  bool ok;
  int columns, rows;
};
class MatrixSizes : public testing::TestWithParam<sSizeCase> {};
TEST_P(MatrixSizes, FollowTheExtentAndCellSize) {
  int columns = 0, rows = 0;
  EXPECT_EQ(CGridMoxMatrixWriter::MatrixSize(GetParam().source, columns, rows), GetParam().ok);
  // For a refused source only the return value counts; the two outputs are not examined.
  if (GetParam().ok) {
    EXPECT_EQ(columns, GetParam().columns);
    EXPECT_EQ(rows, GetParam().rows);
  }
}
// An extent of zero still gives one column and one row, 0 / 1 + 1. Swapped top and bottom give the
// same 26 rows, since the distance counts and not its sign. 1e12 / 1e-3 is 1e15 columns, far more
// than an int holds, and NAN must be refused before it is converted to an integer.
INSTANTIATE_TEST_SUITE_P(Extents, MatrixSizes,
                         testing::Values(sSizeCase{"HundredByFiftyAtTwo", {0, 0, 100, 50, 2, 0, 1}, true, 51, 26},
                                         sSizeCase{"OnePoint", {5, 5, 5, 5, 1, 0, 1}, true, 1, 1},
                                         sSizeCase{"TopBelowBottom", {0, 50, 100, 0, 2, 0, 1}, true, 51, 26},
                                         sSizeCase{"TooManyColumns", {0, 0, 1e12, 1, 1e-3, 0, 1}, false, 0, 0},
                                         sSizeCase{"NotANumber", {0, 0, NAN, 1, 1, 0, 1}, false, 0, 0}),
                         Vyk::Test::NameOfCase());

// A display grid of base cell 2 at (100, 200) whose layer 0 holds two cells laid out by hand.
std::vector<uint8_t> Record(uint8_t flags, int32_t count, double sum, double sumSquares, double smallest,
                            double largest) {
  // The fields are packed without padding: the flags at 0, a four-byte count at 1 and four doubles
  // from 5 to 36. The last four of the 41 bytes stay zero.
  std::vector<uint8_t> b(41, 0);
  b[0] = flags;
  Vyk::LE::Put<int32_t>(&b[1], count);
  Vyk::LE::Put<double>(&b[5], sum);
  Vyk::LE::Put<double>(&b[13], sumSquares);
  Vyk::LE::Put<double>(&b[21], smallest);
  Vyk::LE::Put<double>(&b[29], largest);
  return b;
}

TEST_F(MoxExchange, GriddedPointsBecomeAMatrixOnTheSourceCellsWithEveryValueCoded) {
  Vyk::CVYKGrid display;
  ASSERT_TRUE(display.Create(folder.File("survey.zlg"), 2.0, 0));
  ASSERT_TRUE(display.SetOrigin(100.0, 200.0, false));
  ASSERT_TRUE(display.AddLayer("DATA", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // Cell (3, 5): mean -5, standard deviation from sum -10 and sum of squares 52 over 2; cell (9, 7): -300.
  ASSERT_TRUE(display.WriteRecord(0, 0, 32768, 32768, 3, 5, Record(1, 2, -10.0, 52.0, -6.0, -4.0).data()));
  // A single sounding of -300 has the sum of squares 90000, equal to the square of its sum, so its
  // deviation is exactly 0. It also lies far from the other mean, which makes the matrix cover a
  // wide range of heights.
  ASSERT_TRUE(display.WriteRecord(0, 0, 32768, 32768, 9, 7, Record(1, 1, -300.0, 90000.0, -300.0, -300.0).data()));
  ASSERT_TRUE(display.FlushPartitions());
  context.displayGrid = &display;
  for (int value : {GriddedPointsSettings::kMean, GriddedPointsSettings::kStandardDeviation}) {
    SCOPED_TRACE(value);
    // The answer is queued again in each round because the export asks its question every time.
    ui.ScriptAnswer(Vyk::Ui::Answer::Yes);  // from the display grid's level 0
    GriddedPointsSettings settings;
    settings.cellSize = 2.00004;  // within the tolerance: the level's own 2 is used
    settings.value = value;
    settings.matrix = true;
    // Both rounds use the same name, so the second export also has to replace an existing matrix.
    const std::string path = folder.File("gridded.mtr");
    CGridMoxMatrixWriter writer;
    const sGridCommandResult r = ExportGriddedPoints(context, path, settings, {}, &writer);
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
    EXPECT_EQ(r.count, 2);
    // A notice would report dropped points. None may appear, so the height range given to the
    // matrix has to include both extremes of the data.
    EXPECT_TRUE(r.notices.empty()) << r.notices[0];  // nothing left out
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));

    // The matrix is read back through a loader of its own, independent of the one the writer used.
    CMoxsLibLoader loader;
    IMoxsDtm* grid = loader.createGrid();
    ASSERT_EQ(grid->Open(path.c_str()), 1);
    std::vector<std::vector<double>> points;
    double e, n, z;
    while (grid->GetNextPoint(&e, &n, &z)) points.push_back({e, n, z});
    // The object is released while the loader that supplied its code is still in scope.
    grid->Release();
    ASSERT_EQ(points.size(), 2u);
    // Points lie at cell centres: 100 + 3.5 x 2 = 107 and 200 + 5.5 x 2 = 211 for cell (3, 5), and
    // 119 and 215 for cell (9, 7). Exact equality shows that the matrix nodes fall on the source
    // cells, with no shift by half a cell.
    EXPECT_EQ((std::vector<double>{points[0][0], points[0][1]}), (std::vector<double>{107, 211}));
    EXPECT_EQ((std::vector<double>{points[1][0], points[1][1]}), (std::vector<double>{119, 215}));
    if (value == GriddedPointsSettings::kMean) {
      // Heights are compared with a tolerance because the matrix stores them coded, while the
      // positions above must match exactly.
      EXPECT_NEAR(points[0][2], -5, 0.005);
      EXPECT_NEAR(points[1][2], -300, 0.005);
    } else {
      // The variance is (52 - 10 x 10 / 2) / (2 - 1) = 2, and 1.95996 x 1.41421 is about 2.772.
      EXPECT_NEAR(points[0][2], 2.772, 0.006);  // sqrt(1) x 1.95996 x sqrt(2)
      EXPECT_NEAR(points[1][2], 0, 0.006);
    }
  }
}

// ---- imports ------------------------------------------------------------------------------------

TEST_F(MoxExchange, ImportsMakeOnePseudoLinePerFileAndNameTheFilesTheyCannotRead) {
  UseRecordingLibrary();
  struct sCase {
    const char* name;
    // Both import commands have this signature, so one loop can test them.
    sGridCommandResult (*run)(const GridCommandContext&, const std::vector<std::string>&);
    sMoxImportKind kind;
  };
  const std::string missing = folder.File("missing.mtr");
  for (const sCase& c : {sCase{"matrix", &ImportTerrainMatrices, kMatrixImport},
                         sCase{"triangles", &ImportTriangleFiles, kTriangleImport}}) {
    SCOPED_TRACE(c.name);
    // The model is shared by both cases and keeps filling, so the checks compare with the counts
    // taken before each import.
    const int lines = model.GetLineFileCount(), systems = model.GetSystemCount();
    const int64_t soundings = model.GetSoundingCount();
    // Neither file is created on disk; the recording library decides which name opens.
    const std::string file = folder.File(std::string("survey-") + c.name + ".dat");
    const sGridCommandResult r = c.run(context, {file, missing});
    // The two points of the readable file are counted although the other file failed: an error
    // skips its own file and does not undo the import.
    EXPECT_EQ(r.count, 2);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find(missing), std::string::npos);
    EXPECT_EQ(model.GetSoundingCount(), soundings + 2);
    ASSERT_EQ(model.GetLineFileCount(), lines + 1);  // none for the file that did not open
    std::string name, original, project, user, vessel;
    ASSERT_TRUE(model.GetLineFile(lines, name, original, project, user, vessel));
    // The line takes the file's name without its folder.
    EXPECT_EQ(name, std::string("survey-") + c.name + ".dat");
    EXPECT_EQ(project, c.kind.project);
    ASSERT_EQ(model.GetSystemCount(), systems + 1);
    int32_t lineFile, id, type;
    double pipe;
    std::string device;
    ASSERT_TRUE(model.GetSystem(systems, lineFile, id, type, pipe, device));
    EXPECT_EQ(id, c.kind.id);
    EXPECT_EQ(device, c.kind.device);
  }
  VYK::ZLD2::CZLDIterator it(model);
  VYK::ZLD2::SZLDSounding s;
  std::vector<double> heights;
  for (bool more = it.First(s); more; more = it.Next(s)) heights.push_back(s.height);
  // Each import adds the heights 3 and 6, and the iterator returns them in the order they were
  // added, the matrix first.
  EXPECT_EQ(heights, (std::vector<double>{3, 6, 3, 6}));
}

TEST_F(MoxExchange, AMissingFactoryIsNamedAndNothingIsReadOrWritten) {
  SetLocation(MELVO_GRID_ONLY_MOXS_DIR);
  const std::string library = std::string(MELVO_GRID_ONLY_MOXS_DIR) + "/IMoxsLib.so";
  {
    CMoxsLibLoader loader;
    // A library with one factory missing still counts as loaded. A command therefore has to test
    // the factory it needs and cannot rely on IsLoaded alone.
    ASSERT_TRUE(loader.IsLoaded());
    EXPECT_EQ(loader.Module().Path(), library);
    EXPECT_NE(loader.createGrid, nullptr);
    EXPECT_EQ(loader.createTriangles, nullptr);
  }
  const std::string file = folder.File("points.dpv");
  const sGridCommandResult in = ImportTriangleFiles(context, {file});
  ASSERT_EQ(in.errors.size(), 1u);
  EXPECT_NE(in.errors[0].find(file), std::string::npos);
  EXPECT_NE(in.errors[0].find(library), std::string::npos);
  EXPECT_NE(in.errors[0].find("IMoxsTriangles_CreateObject"), std::string::npos);
  EXPECT_EQ(model.GetLineFileCount(), 0);
  EXPECT_EQ(model.GetSoundingCount(), 0);

  // These are the four corners of a rectangle and its centre, which can be triangulated, so the
  // export has something to write and fails for the missing factory alone.
  ASSERT_TRUE(model.AddSounding(0, 0, -1, 0));
  ASSERT_TRUE(model.AddSounding(4, 0, -2, 0));
  ASSERT_TRUE(model.AddSounding(0, 3, -3, 0));
  ASSERT_TRUE(model.AddSounding(4, 3, -4, 0));
  ASSERT_TRUE(model.AddSounding(2, 1.5, -2.5, 0));
  model.FlushBlocks();
  Vyk::CMelvoPointBuffer buffer(100);
  const sGridCommandResult out = ExportTriangles(context, buffer, file, {0, false, 100}, 100);
  EXPECT_FALSE(out.ok);
  ASSERT_EQ(out.errors.size(), 1u);
  EXPECT_NE(out.errors[0].find("IMoxsTriangles_CreateObject"), std::string::npos);
  // The factory is missed before the target is created, so no empty file is left.
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(LogLines(log).empty());
}

// ---- triangle export ----------------------------------------------------------------------------

struct sLimitCase {
  std::string name;
  TriangleExportSettings settings;
  double meanEdge, levelZero, limit;
};
class EdgeLimits : public testing::TestWithParam<sLimitCase> {};
TEST_P(EdgeLimits, FollowTheSetting) {
  EXPECT_DOUBLE_EQ(TriangleEdgeLimit(GetParam().settings, GetParam().meanEdge, GetParam().levelZero),
                   GetParam().limit);
}
// In the automatic setting the limit is five times the larger of the mean edge and the level 0
// cell: 5 x max(1, 2) = 10 and 5 x max(3, 2) = 15. Without a display grid the cell is 0 and the
// mean edge decides, 5 x 1.5 = 7.5. The stored maximum of 40 plays no part there; with the flag
// false it is the limit itself.
INSTANTIATE_TEST_SUITE_P(
    Settings, EdgeLimits,
    testing::Values(sLimitCase{"MeanOneLevelZeroTwo", {0, true, 40}, 1.0, 2.0, 10.0},
                    sLimitCase{"MeanThreeLevelZeroTwo", {0, true, 40}, 3.0, 2.0, 15.0},
                    sLimitCase{"NoDisplayGrid", {0, true, 40}, 1.5, 0.0, 7.5},
                    sLimitCase{"Maximum", {0, false, 12.5}, 1.0, 2.0, 12.5}),
    Vyk::Test::NameOfCase());

class TriangleExport : public MoxExchange {
 protected:
  // A 6 x 6 lattice of soundings 1 m apart and one far off, which only long edges reach.
  void AddSoundings() {
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) ASSERT_TRUE(model.AddSounding(10 + i, 20 + j, -(i + j) * 0.5, 0));
    // The nearest lattice point is (15, 23), 25 m away, so a limit of a few metres cuts this
    // sounding off.
    ASSERT_TRUE(model.AddSounding(40, 23, -9, 0));
    ASSERT_TRUE(model.AddSounding(12.5, 22.5, -100, 1));  // rejected: not exported
    // Soundings are flushed to the model's blocks before an export reads them.
    model.FlushBlocks();
  }
  // The count in points is assigned only once the file is open, so the caller has to initialise
  // it. The points are read to their end before the triangles.
  std::vector<std::vector<double>> ReadTriangles(const std::string& path, int& points) {
    CMoxsLibLoader loader;
    IMoxsTriangles* set = loader.createTriangles();
    std::vector<std::vector<double>> out;
    if (set->Open(path.c_str()) != 1) return out;
    // Room for three corners of x, y and height; reading single points reuses the same array.
    double p[9];
    points = 0;
    while (set->GetNextPoint(p)) ++points;
    while (set->GetNextTriangle(p)) out.emplace_back(p, p + 9);
    set->Release();
    return out;
  }
};

TEST_F(TriangleExport, KeepsTrianglesWhoseEdgesAreAllShorterThanTheLimit) {
  AddSoundings();
  auto run = [&](double maximum, int& points) {
    Vyk::CMelvoPointBuffer buffer(100);
    const std::string path = folder.File("t.dpv");
    const sGridCommandResult r = ExportTriangles(context, buffer, path, {0, false, maximum}, 100);
    EXPECT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
    const auto triangles = ReadTriangles(path, points);
    // The count reported to the user must equal the number of triangles found in the file.
    EXPECT_EQ(int64_t(triangles.size()), r.count);
    return triangles;
  };
  auto longest = [](const std::vector<std::vector<double>>& triangles) {
    double edge = 0;
    for (const auto& t : triangles)
      for (int k = 0; k < 3; ++k) {
        // The last corner is joined to the first: k = 2 gives m = 0.
        const int m = (k + 1) % 3;
        // The length is measured in plan. The height at offset 2 of each corner is left out.
        edge = std::max(edge, std::hypot(t[3 * k] - t[3 * m], t[3 * k + 1] - t[3 * m + 1]));
      }
    return edge;
  };
  int points = 0;
  // The limit 1.5 lies between the diagonal of a lattice square, about 1.414, and the next longer
  // distance, 2, so only triangles within one square remain.
  const auto lattice = run(1.5, points);
  // These are the 36 lattice soundings and the far one. The rejected sounding would make it 38,
  // and as it lies in the middle of a square it would also change the triangle count.
  EXPECT_EQ(points, 37);  // every enabled sounding, also those in no kept triangle
  EXPECT_EQ(lattice.size(), 50u);  // the 5 x 5 squares, two triangles each; none reaches the far point
  // A limit of exactly the longest kept edge leaves out every triangle with that edge.
  const double edge = longest(lattice);
  // The limit is read back from the file so that it equals a real edge, which tests that the
  // comparison is strict. If no triangle is left, longest returns 0 and the last check still
  // holds.
  const auto fewer = run(edge, points);
  EXPECT_LT(fewer.size(), lattice.size());
  EXPECT_LT(longest(fewer), edge);
}

TEST_F(TriangleExport, PassesTheBufferToTheLibraryInItsOrder) {
  UseRecordingLibrary();
  // The centre of the 4 x 3 rectangle is joined to its four corners, which gives the 5 points and
  // 4 triangles expected in the log.
  ASSERT_TRUE(model.AddSounding(0, 0, -1, 0));
  ASSERT_TRUE(model.AddSounding(4, 0, -2, 0));
  ASSERT_TRUE(model.AddSounding(0, 3, -3, 0));
  ASSERT_TRUE(model.AddSounding(4, 3, -4, 0));
  ASSERT_TRUE(model.AddSounding(2, 1.5, -2.5, 0));
  model.FlushBlocks();
  Vyk::CMelvoPointBuffer buffer(100);
  const std::string path = folder.File("r.dpv");
  const sGridCommandResult r = ExportTriangles(context, buffer, path, {0, false, 100}, 100);
  ASSERT_TRUE(r.ok);
  const auto lines = LogLines(log);
  ASSERT_GE(lines.size(), 9u);
  // The counts, then the smallest and largest x, y and height (positions as the survey stores them).
  ASSERT_EQ(lines[0].rfind("Create " + path + " 5 4 ", 0), 0u) << lines[0];
  std::istringstream numbers(lines[0].substr(("Create " + path + " 5 4 ").size()));
  // The order is all the minimums and then all the maximums. Heights are negative, so the smallest
  // is -4 and the largest -1.
  for (double expected : {0.0, 0.0, -4.0, 4.0, 3.0, -1.0}) {
    double v = NAN;
    numbers >> v;
    EXPECT_NEAR(v, expected, 1e-5);
  }
  // Searching backwards from position 0 can match only at the start of the line, so this is a test
  // for a prefix.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("AddPoint", 0) == 0; }), 5);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("AddTriangleByIndex", 0) == 0; }),
            4);
  // Save must follow the last point and triangle, and Release must follow Save, or the library
  // would write an incomplete set or none.
  EXPECT_EQ(lines[lines.size() - 2], "Save");
  EXPECT_EQ(lines.back(), "Release");
}

TEST_F(TriangleExport, OutOfMemoryStopsEmptiesTheBufferAndSaysSo) {
  AddSoundings();
  // The second argument caps the memory in bytes; at 64 bytes a point it is enough for 1000.
  Vyk::CMelvoPointBuffer buffer(100, 64 * 1000);  // no block above 1000 points can be had
  const std::string path = folder.File("oom.dpv");
  const sGridCommandResult r = ExportTriangles(context, buffer, path, {}, 100);
  EXPECT_FALSE(r.ok);
  // The buffer belongs to the caller, so the failed export has to leave it empty and ready for
  // further use.
  EXPECT_EQ(buffer.PointCount(), 0);
  ASSERT_FALSE(ui.Messages().empty());
  // Lack of memory is reported through the user interface, so the recorded messages are examined
  // here and not the result's error list.
  EXPECT_EQ(ui.Messages().back().text, "There is not enough memory available to continue.");
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
