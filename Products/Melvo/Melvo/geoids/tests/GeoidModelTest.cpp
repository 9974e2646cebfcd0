// The geoid model: manual heights, the limit check and its snapping, the longitude range,
// bilinear interpolation with missing nodes, cubic convolution and its fall-back, factor and
// offset of loaded and on-demand grids, libraries, exports, and the messages the user sees.

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>

#include "FormatString.h"
#include "GeoidFormats.h"
#include "GeoidInfo.h"
#include "GeoidModel.h"
#include "GeoidTestSupport.h"
#include "IProgress.h"
#include "UserInterface.h"

using namespace Vyk::Geoid;
using Vyk::Geoid::Test::CBytes;
using Vyk::Geoid::Test::CDataFolder;
using Vyk::Geoid::Test::Entry;

namespace {

// A model grid file (kind lldlld, arc-seconds header) of f(lat, lon) on the given axes.
void WriteModelGrid(const std::string& path, double lat0, double lat1, double dlat, double lon0, double lon1,
                    double dlon, const std::function<float(double, double)>& f) {
  // Six floats of arc-seconds make the 24-byte header: south, north, latitude step, west, east,
  // longitude step. Changing their order here breaks every grid file this helper writes.
  CBytes b;
  for (double v : {lat0, lat1, dlat, lon0, lon1, dlon}) b.Put(static_cast<float>(v * 3600));
  // Both ends of an axis are nodes, hence the + 1. Rounding is needed because a quotient such as 1
  // / 0.1 may come out just under 10, and truncation would then lose a row; with rounding, 50 to
  // 51 by 0.1 gives 11 rows.
  const int rows = static_cast<int>(std::lround((lat1 - lat0) / dlat)) + 1;
  const int cols = static_cast<int>(std::lround((lon1 - lon0) / dlon)) + 1;
  // Nodes are stored from the northern row down, each row from west to east, while f still gets
  // true coordinates.
  for (int r = rows - 1; r >= 0; --r)
    for (int c = 0; c < cols; ++c) b.Put(f(lat0 + r * dlat, lon0 + c * dlon));
  b.Write(path);
}

// Sets neither Factor nor Offset, so unless the tail adds them the heights expected from such an
// entry are plain interpolated node values.
std::string GridEntry(int id, const char* method, const char* file, const std::string& tail = {}) {
  return Entry("GeoidModel", id, "enabled",
               std::string("<CalcOption>") + method + "</CalcOption><GeoidFile>" + file +
                   "</GeoidFile><FileOption>lldlld</FileOption>" + tail);
}

TEST(GeoidModel, ManualModelIsItsOffsetAnywhere) {
  CDataFolder data;
  // The entry names no file at all; a manual model gets its height from the offset alone.
  data.Catalogue(Entry("GeoidModel", 30, "enabled", "<CalcOption>manual</CalcOption><Offset>12.5</Offset>"));
  // Factor 0: factor and offset both from the catalogue, whatever offset is given.
  CGeoidModel model(30, 0, -1, {}, 0, 3.0, 1);
  ASSERT_TRUE(model.IsReady());
  EXPECT_DOUBLE_EQ(model.Offset(), 12.5);
  // Latitude -95 and longitude 999 lie on no globe, which shows that the limit check does not
  // touch manual models. The third argument is subtracted from the result: 12.5 - (-40) gives
  // 52.5.
  for (double lat : {-95.0, 0.0, 52.0})
    for (double h : {0.0, 2.25, -40.0}) EXPECT_DOUBLE_EQ(model.GetHeight(lat, 999.0, h), 12.5 - h);
  // With a factor other than 0 the caller's offset 3 replaces the catalogue's 12.5, so height 1
  // gives 3 - 1 = 2.
  CGeoidModel given(30, 0, -1, {}, 1.0, 3.0, 1);
  EXPECT_DOUBLE_EQ(given.GetHeight(0, 0, 1), 2.0);
}

TEST(GeoidModel, LimitCheckSnapsNearTheEdge) {
  CDataFolder data;
  // The heights form a tilted plane, which bilinear interpolation reproduces; a difference from
  // the plane near an edge therefore comes from snapping. Without it the western point below would
  // give 5.495 and the northern one 10.495, both far outside the tolerance.
  WriteModelGrid(data.Geoid("g.bin"), 50, 51, 0.1, 4, 5, 0.1,
                 [](double lat, double lon) { return static_cast<float>(10 * (lat - 50) + (lon - 4)); });
  data.Catalogue(GridEntry(31, "bilinear", "g.bin"));
  CGeoidModel model(31, 0, -1, {}, 0, 0, 1);
  ASSERT_TRUE(model.IsReady());
  // In the middle of a cell: 10 x 0.55 + 0.55 = 6.05.
  EXPECT_NEAR(model.GetHeight(50.55, 4.55, 0), 6.05, 1e-5);
  // 0.05 spacing west of the western edge: on the edge.
  EXPECT_NEAR(model.GetHeight(50.55, 4 - 0.005, 0), 5.5, 1e-5);
  // 0.005 spacing inside the northern edge: on the edge.
  EXPECT_NEAR(model.GetHeight(51 - 0.0005, 4.5, 0), 10.5, 1e-5);
  // Installed before the first failing call, so that the empty list further down proves silence
  // and not merely a missing recorder.
  Vyk::Ui::CRecordingUserInterface ui;
  Vyk::Ui::CScopedUserInterface scope(ui);
  // 0.02 degree is 0.2 of the spacing, too far out to be snapped to the edge.
  EXPECT_EQ(model.GetHeight(50.55, 4 - 0.02, 0), -999.0);
  EXPECT_TRUE(ui.Messages().empty());  // messages off
  model.SetMessages(true);
  EXPECT_EQ(model.GetHeight(50.55, 4 - 0.02, 0), -999.0);
  // Two calls have failed by now, but only the one made after SetMessages(true) left a message.
  // Its text shows the coordinate as given, next to the limits of the axis that failed.
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].text, "Coordinate 3.980000 out of limits [4.000000, 5.000000]");
  // A failed call also overwrites the stored last height, so no earlier good value survives it.
  EXPECT_EQ(model.LastHeight(), -999.0);
}

TEST(GeoidModel, LongitudesComeIntoTheGridsRange) {
  CDataFolder data;
  // Each node holds its own longitude, so the height returned tells which longitude the model
  // really used after bringing the input into range.
  WriteModelGrid(data.Geoid("world.bin"), -10, 10, 10, 0, 360, 10,
                 [](double, double lon) { return static_cast<float>(lon); });
  // This grid ends at 170, not 180, so its columns do not span the full circle; the points tested
  // below stay inside -180 to 170.
  WriteModelGrid(data.Geoid("west.bin"), -10, 10, 10, -180, 170, 10,
                 [](double, double lon) { return static_cast<float>(lon); });
  data.Catalogue(GridEntry(32, "bilinear", "world.bin") + GridEntry(33, "bilinear", "west.bin"));
  CGeoidModel world(32, 0, -1, {}, 0, 0, 1), west(33, 0, -1, {}, 0, 0, 1);
  // -10 + 360 = 350. The next point needs two turns taken off: 725 - 720 = 5.
  EXPECT_NEAR(world.GetHeight(0, -10, 0), 350, 1e-9);
  EXPECT_NEAR(world.GetHeight(0, 725, 0), 5, 1e-9);
  // The same rule works towards negative longitudes: 190 - 360 = -170. The point at -175 is
  // already in range and must stay as it is.
  EXPECT_NEAR(west.GetHeight(0, 190, 0), -170, 1e-9);
  EXPECT_NEAR(west.GetHeight(0, -175, 0), -175, 1e-9);
}

TEST(GeoidModel, MissingNodesInterpolateInTheirHalf) {
  CDataFolder data;
  // Nodes (lat 0, 1) x (lon 0, 1): z = 10 + 2 lat + 3 lon, the north-east node missing (mask).
  Vyk::Test::WriteText(data.Geoid("m.txt"), "0 1 1 0 1 1\n12 9999\n10 13\n");
  // The mask turns the 9999 in the text into a missing node. Without it the value would enter the
  // interpolation as a height.
  data.Catalogue(Entry("GeoidModel", 34, "enabled",
                       "<CalcOption>bilinear</CalcOption><GeoidData>m.txt</GeoidData><DataOption>lldlld</DataOption>"
                       "<Mask>9999</Mask>"));
  CGeoidModel model(34, 0, -1, {}, 0, 0, 0);
  // The last constructor argument 0 goes with values read by LoadData, which returns 1 on success,
  // so it has to come before the heights are asked for.
  ASSERT_EQ(model.LoadData(-1, -1, {}, 0, 0, nullptr), 1);
  // The plane through the three nodes in their half.
  EXPECT_NEAR(model.GetHeight(0.25, 0.5, 0), 10 + 0.5 + 1.5, 1e-6);
  // From 1 to 1.5 from the opposite corner: along the diagonal of the two nodes beside the gap.
  EXPECT_NEAR(model.GetHeight(0.6, 0.6, 0), 12.5, 1e-6);
  // Beyond 1.5: nothing.
  EXPECT_EQ(model.GetHeight(0.8, 0.8, 0), -999.0);
  // Even exactly on a node there is no fall-back to the neighbours: the fractions add up to 2,
  // past the 1.5 limit.
  EXPECT_EQ(model.GetHeight(1, 1, 0), -999.0);  // the missing node itself
}

// Works on the grid class directly, without catalogue or file, so that single nodes can be taken
// away between the checks.
TEST(GeoidModel, BilinearWithTwoAndOneNodes) {
  CGeoidGrid grid;
  grid.extents = {0, 1, 1, 0, 1, 1};
  // The order matters: the extents give the node counts, the counts give the size of the storage,
  // and only then can NodeIndex address a value. The checks rely on nodes that were never set
  // counting as missing.
  grid.ComputeNodeCounts();
  grid.Allocate();
  // The first index counts rows from the south, the second columns from the west.
  const auto set = [&](int i, int j, float v) { grid.values[grid.NodeIndex(i, j)] = v; };
  set(0, 0, 10);
  set(0, 1, 20);  // the southern edge only
  // Latitude 0.4 is within half a cell of the edge that has values, so the height is taken along
  // that edge: halfway between 10 and 20. At 0.6 the point belongs to the empty half.
  EXPECT_NEAR(grid.Bilinear(0.4, 0.5), 15, 1e-9);
  EXPECT_EQ(grid.Bilinear(0.6, 0.5), kNoValue);
  set(0, 1, kNoValue);
  set(1, 1, 30);  // a diagonal
  // The point is projected onto the diagonal: (0.5 + 0.3) / 2 = 0.4 of the way from 10 to 30 gives
  // 18.
  EXPECT_NEAR(grid.Bilinear(0.5, 0.3), 18, 1e-9);
  // The fractions differ by 0.8, which puts the point near an empty corner and too far from the
  // diagonal.
  EXPECT_EQ(grid.Bilinear(0.9, 0.1), kNoValue);
  set(1, 1, kNoValue);  // one node
  // A lone node gives its value unchanged, but only close by; the next check at 0.3, 0.3 is
  // already out of its reach.
  EXPECT_EQ(grid.Bilinear(0.2, 0.2), 10);
  EXPECT_EQ(grid.Bilinear(0.3, 0.3), kNoValue);
  set(0, 0, kNoValue);
  set(1, 0, 5);
  set(0, 1, 7);  // the other diagonal: (0.7, 0.2) lies 0.1 from it
  // On this diagonal the position follows from the difference of the fractions: (0.7 - 0.2 + 1) /
  // 2 = 0.75 of the way from 7 to 5, which is 5.5.
  EXPECT_NEAR(grid.Bilinear(0.7, 0.2), 7 + (5 - 7) * ((0.7 - 0.2 + 1) / 2), 1e-9);
}

TEST(GeoidModel, SplineIsExactOnQuadraticsAndBilinearAtTheEdge) {
  CDataFolder data;
  const auto f = [](double lat, double lon) { return static_cast<float>((lat - 50) * (lat - 50) + 3 * (lon - 4) * (lon - 4)); };
  // A step of 0.125 degree is exact in binary and is 450 arc-seconds, so the float header adds no
  // rounding that could blur the comparison with f.
  WriteModelGrid(data.Geoid("q.bin"), 50, 51, 0.125, 4, 5, 0.125, f);
  data.Catalogue(GridEntry(35, "spline", "q.bin") + GridEntry(36, "bilinear", "q.bin"));
  CGeoidModel spline(35, 0, -1, {}, 0, 0, 1), bilinear(36, 0, -1, {}, 0, 0, 1);
  EXPECT_NEAR(spline.GetHeight(50.43, 4.61, 0), f(50.43, 4.61), 1e-5);
  // Guards against a spline entry that quietly falls back to bilinear: at this point the bilinear
  // error is about 0.009, far above the 1e-4 asked for, so the check above can only pass with the
  // cubic method.
  EXPECT_GT(std::fabs(bilinear.GetHeight(50.43, 4.61, 0) - f(50.43, 4.61)), 1e-4);
  // The window of a point in the first cell leaves the grid: the bilinear value.
  EXPECT_DOUBLE_EQ(spline.GetHeight(50.06, 4.61, 0), bilinear.GetHeight(50.06, 4.61, 0));
  // Latitude 50.5 is well inside, so here the eastern edge alone forces the fall-back: 4.95 lies
  // in the last column cell, and the window would need a column beyond 5.
  EXPECT_DOUBLE_EQ(spline.GetHeight(50.5, 4.95, 0), bilinear.GetHeight(50.5, 4.95, 0));
}

TEST(GeoidModel, FactorAndOffsetApplyOnce) {
  CDataFolder data;
  Vyk::Test::WriteText(data.Geoid("d.txt"), "0 1 1 0 1 1\n3 3\n3 3\n");
  WriteModelGrid(data.Geoid("m.bin"), 0, 1, 1, 0, 1, 1, [](double, double) { return 3.0f; });
  // One entry with both sources: the binary model file for on-demand reading and the text data
  // file for loading. Both hold 3 at every node, so the two ways must agree.
  data.Catalogue(Entry("GeoidModel", 37, "enabled",
                       "<CalcOption>bilinear</CalcOption><GeoidFile>m.bin</GeoidFile><FileOption>lldlld</FileOption>"
                       "<GeoidData>d.txt</GeoidData><DataOption>lldlld</DataOption><Factor>2</Factor><Offset>1</Offset>"));
  CGeoidModel loaded(37, 0, -1, {}, 0, 0, 0);
  ASSERT_EQ(loaded.LoadData(-1, -1, {}, 0, 0, nullptr), 1);
  // Applying factor and offset a second time would give 7 x 2 + 1 - 0.5 = 14.5 instead of 6.5.
  EXPECT_DOUBLE_EQ(loaded.GetHeight(0.5, 0.5, 0.5), 6.5);  // 3 x 2 + 1, once
  CGeoidModel onDemand(37, 0, -1, {}, 0, 0, 1);
  EXPECT_DOUBLE_EQ(onDemand.GetHeight(0.5, 0.5, 0.5), 6.5);
  // Exporting writes the loaded values into the catalogue's model file, not the data file.
  Vyk::Test::WriteText(data.Geoid("m.bin"), "");
  // The result is the number of bytes written: 24 of header and four 4-byte nodes. An empty path
  // selects the catalogue's model file, which was emptied just before, so whatever it holds now
  // comes from the export.
  EXPECT_EQ(loaded.ExportModelFile({}, 0, nullptr), 24 + 4 * 4);
  EXPECT_EQ(Vyk::Test::ReadText(data.Geoid("d.txt")), "0 1 1 0 1 1\n3 3\n3 3\n");
  // The export wrote heights with factor and offset already in them. Passing factor 1 and offset 0
  // overrides the catalogue and shows the stored 7; the catalogue's own values would turn it into
  // 15.
  CGeoidModel reread(37, 0, -1, {}, 1, 0, 1);  // factor 1: the stored values as they are
  EXPECT_DOUBLE_EQ(reread.GetHeight(0.5, 0.5, 0), 7.0);
}

TEST(GeoidModel, UnknownMethodsGiveNoHeight) {
  CDataFolder data;
  data.Catalogue(Entry("GeoidModel", 38, "enabled", "<CalcOption>potent</CalcOption><GeoidFile>c.bin</GeoidFile>") +
                 Entry("GeoidModel", 39, "enabled", "<CalcOption>manual</CalcOption><Offset>5</Offset>"));
  CGeoidModel manual(39, 0, -1, {}, 0, 0, 1);
  EXPECT_EQ(manual.GetHeight(0, 0, 0), 5.0);
  CGeoidModel coefficients(38, 0, -1, {}, 0, 0, 1);
  EXPECT_FALSE(coefficients.IsReady());
  EXPECT_EQ(coefficients.GetHeight(0, 0, 0), -999.0);
  // Entry 39 gave a height of 5 above; putting 77 where the other models pass -1 is enough to
  // leave it without one.
  CGeoidModel odd(39, 0, 77, {}, 0, 0, 1);
  EXPECT_EQ(odd.GetHeight(0, 0, 0), -999.0);
  CGeoidModel none;
  EXPECT_EQ(none.GetHeight(0, 0, 0), -999.0);
  const double p[3] = {1, 2, 3};
  // The array form takes the third element as the height to subtract, 5 - 3 = 2, and with a count
  // of 2 it uses height 0.
  EXPECT_EQ(manual.GetHeight(p, 3), 2.0);
  EXPECT_EQ(manual.GetHeight(p, 2), 5.0);
}

TEST(GeoidModel, MessagesAndTheDataErrorQuestion) {
  CDataFolder data;
  CBytes ngs;
  // Four doubles, then three integers, the last of them 0, ahead of a 2 x 2 grid. The model is
  // expected to refuse this file as not little-endian, although CBytes writes it in that order.
  ngs.Put(40.0).Put(350.0).Put(0.5).Put(0.5).Put<int32_t>(2).Put<int32_t>(2).Put<int32_t>(0);
  for (int k = 0; k < 4; ++k) ngs.Put(1.0f);
  ngs.Write(data.Geoid("k0.bin"));
  // The second line lacks its height, which triggers the question. The last line supplies that
  // same node again, so the grid is complete once the bad line is passed over.
  Vyk::Test::WriteText(data.Geoid("p.llh"), "50 4 1\n50 4.5\n51 4 2\n51 4.5 3\n50 4.5 4\n");
  data.Catalogue(Entry("GeoidModel", 40, "enabled",
                       "<CalcOption>bilinear</CalcOption><GeoidFile>k0.bin</GeoidFile><FileOption>ngs</FileOption>") +
                 Entry("GeoidModel", 41, "enabled",
                       "<CalcOption>bilinear</CalcOption><GeoidData>p.llh</GeoidData><DataOption>llh</DataOption>") +
                 Entry("GeoidModel", 42, "enabled",
                       "<CalcOption>dll</CalcOption><CalcFunction>f</CalcFunction><MinMaxFunction>g</MinMaxFunction>"
                       "<GeoidFile>NoSuch.dll</GeoidFile><FileOption>geodll</FileOption>"));
  Vyk::Ui::CRecordingUserInterface ui;
  Vyk::Ui::CScopedUserInterface scope(ui);
  // Built empty so that messages can be switched on before Setup; the errors under test arise
  // during Setup itself.
  CGeoidModel ngsModel;
  ngsModel.SetMessages(true);
  EXPECT_EQ(ngsModel.Setup(40, 0, -1, {}, 0, 0, 1), 0);
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_NE(ui.Messages()[0].text.find("Binary format not little-endian"), std::string::npos) << ui.Messages()[0].text;
  // A position of 0 means that the text starts with this phrase.
  EXPECT_EQ(ui.Messages()[0].text.find("Unable to read from file: "), 0u);
  ui.Clear();

  CGeoidModel points(41, 0, -1, {}, 0, 0, 0);
  // Messages were never switched on for this model, yet the question is asked, because its answer
  // decides whether loading goes on. Cancel makes LoadData return 0.
  EXPECT_EQ(points.LoadData(-1, -1, {}, 0, 0, nullptr), 0);  // the question's default answer: Cancel
  ASSERT_EQ(ui.Messages().size(), 1u);
  // The place named is the last complete point read, 50 / 4, not the faulty line after it.
  EXPECT_EQ(ui.Messages()[0].text, "Geoid height data error at\n( 50.000000 ; 4.000000 ).\nPlease fix the geoid data file.");
  EXPECT_EQ(ui.Messages()[0].buttons, Vyk::Ui::Buttons::OkCancel);
  ui.ScriptAnswer(Vyk::Ui::Answer::Ok);
  EXPECT_EQ(points.LoadData(-1, -1, {}, 0, 0, nullptr), 1);
  // The centre of the cell is the mean of its corners: (1 + 2 + 3 + 4) / 4 = 2.5.
  EXPECT_DOUBLE_EQ(points.GetHeight(50.5, 4.25, 0), 2.5);
  ui.Clear();

  CGeoidModel library;
  library.SetMessages(true);
  EXPECT_EQ(library.Setup(42, 0, -1, {}, 0, 0, 1), 0);
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].text, "Unable to open DLL: NoSuch.dll");
  EXPECT_EQ(library.GetHeight(52, 5, 0), -999.0);
  // Drive and file name stay and the folders between them become dots; a path without a drive is
  // cut down to its file name.
  EXPECT_EQ(ShortenPathForMessage("C:\\a\\b\\c.bin"), "C:\\...\\c.bin");
  EXPECT_EQ(ShortenPathForMessage("a\\c.bin"), "c.bin");
}

TEST(GeoidModel, LibrarySampledIntoASurferGrid) {
  CDataFolder data;
  data.Catalogue(Entry("GeoidModel", 43, "enabled",
                       "<CalcOption>dll</CalcOption><CalcFunction>CalculateGEODEMIN</CalcFunction>"
                       "<MinMaxFunction>MinMaxDelGEODEMIN</MinMaxFunction><GeoidFile>GeoidDutch.dll</GeoidFile>"
                       "<FileOption>geodll</FileOption><GeoidData>GeoidDutch.dll</GeoidData><DataOption>geodll</DataOption>"));
  CGeoidModel model(43, 0, -1, {}, 0, 0, 0);
  ASSERT_EQ(model.LoadData(-1, -1, {}, 0, 0, nullptr), 1);
  ASSERT_NE(model.Library(), nullptr);
  EXPECT_EQ(model.Library()->nodesFirst, 64);
  EXPECT_EQ(model.Library()->nodesSecond, 52);
  // A 56-byte header and 64 x 52 four-byte nodes, 13368 bytes in all.
  EXPECT_EQ(model.ExportModelFile(data.Geoid("demin.grd"), 0, nullptr), 56 + 64 * 52 * 4);
  // Reading the export back through the grid class checks the header fields as well as the size:
  // extents[0] is the southern latitude and extents[4] the eastern longitude.
  CGeoidGrid grid(data.Geoid("demin.grd"));
  OpenGridModel(grid, KindSurfer);
  EXPECT_NEAR(grid.extents[0], 50.525, 1e-9);
  EXPECT_NEAR(grid.extents[4], 7.4583333, 1e-6);
  EXPECT_EQ(grid.nodesFirst, 64);
  // The library holds no node values yet: every node is -999 and no height comes out.
  EXPECT_EQ(model.GetHeight(52, 5, 0), -999.0);
}

TEST(GeoidModel, LoadingReportsProgressAndStopsWhenAsked) {
  CDataFolder data;
  // 101 x 101 nodes, enough text for the loader to report many times on its way.
  std::string text = "0 1 0.01 0 1 0.01\n";
  for (int r = 0; r <= 100; ++r) {
    for (int c = 0; c <= 100; ++c) text += "1.5 ";
    text += "\n";
  }
  Vyk::Test::WriteText(data.Geoid("big.txt"), text);
  data.Catalogue(Entry("GeoidModel", 44, "enabled",
                       "<CalcOption>bilinear</CalcOption><GeoidData>big.txt</GeoidData><DataOption>lldlld</DataOption>"));
  // Records each fraction reported and asks for a stop by returning false on call number
  // stopAfter; the large default lets a load run to its end.
  struct CCounting : IProgress {
    bool Update(ProgressInfo info) override {
      fractions.push_back(info.fraction);
      return static_cast<int>(fractions.size()) < stopAfter;
    }
    std::vector<double> fractions;
    int stopAfter = 1000000;
  };
  CCounting all;
  CGeoidModel model(44, 0, -1, {}, 0, 0, 0);
  ASSERT_EQ(model.LoadData(-1, -1, {}, 0, 0, &all), 1);
  ASSERT_GT(all.fractions.size(), 50u);
  EXPECT_TRUE(std::is_sorted(all.fractions.begin(), all.fractions.end()));
  EXPECT_LE(all.fractions.back(), 1.0);
  EXPECT_DOUBLE_EQ(model.GetHeight(0.555, 0.555, 0), 1.5);
  CCounting stopping;
  stopping.stopAfter = 10;
  CGeoidModel stopped(44, 0, -1, {}, 0, 0, 0);
  EXPECT_EQ(stopped.LoadData(-1, -1, {}, 0, 0, &stopping), 0);
  // Exactly ten reports: after the tenth returns false the loader must not call again, and the
  // half-read model must not count as ready.
  EXPECT_EQ(stopping.fractions.size(), 10u);
  EXPECT_FALSE(stopped.IsReady());
}

}  // namespace
