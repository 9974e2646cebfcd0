// The cube exports: the grid writer's records laid out by hand, the hypothesis layers, the TPU
// question of the grid export, and both commands on a small survey.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ASCIIPointImport.h"
#include "CubeExport.h"
#include "FilterSUCT.h"
#include "GridTestSupport.h"
#include "LittleEndian.h"
#include "TempFolder.h"
#include "UserInterface.h"
#include "VYKGrid.h"
#include "VykCubeGridWriter.h"
#include "ZLD.h"

using namespace Vyk::Melvo::Imports;
using Vyk::CVYKGrid;
using Vyk::Test::CTempFolder;
using Vyk::Ui::Answer;
using VYK::ZLD2::CZLD;

namespace {

// The record of layer "Cube" (fields 0, 1, 2, 4, 5): flags @0, count @1 (int32), sum @5,
// smallest @13, largest @21 (doubles); 29 bytes.
std::vector<uint8_t> CubeRecord(int32_t count, double sum, double smallest, double largest) {
  // One flag byte, a 4-byte count and three 8-byte doubles make 1 + 4 + 24 = 29 bytes with no
  // padding, which is why the doubles sit at odd offsets. They are written with Put at a byte
  // address and not through a struct, whose alignment would move them.
  std::vector<uint8_t> b(29, 0);
  b[0] = 1;
  Vyk::LE::Put<int32_t>(&b[1], count);
  Vyk::LE::Put<double>(&b[5], sum);
  Vyk::LE::Put<double>(&b[13], smallest);
  Vyk::LE::Put<double>(&b[21], largest);
  return b;
}

// Reads level 0, the finest one; a test of a coarser level calls RecordAt itself with the level as
// third argument.
std::vector<uint8_t> ReadAt(CVYKGrid& grid, int layer, double x, double y) { return Vyk::Test::RecordAt(grid, layer, 0, x, y); }

// Soundings on a 20 m square, every 0.5 m, at depth -8.5 with TPEs (0.3, 0.2); with zeroTpe,
// one in every ten has both TPEs 0.
void FillSurvey(CZLD& model, bool zeroTpe) {
  // Each axis takes 40 values, 0.25 to 19.75, so the survey has 1600 soundings, and 160 of them
  // lose their TPEs when zeroTpe is set.
  int n = 0;
  for (double y = 0.25; y < 20; y += 0.5)
    for (double x = 0.25; x < 20; x += 0.5) {
      // n advances just when zeroTpe is set, because && stops at a false left side. A row has 40
      // soundings, a multiple of ten, so the zeros fall on the same x in every row: 4.75, 9.75,
      // 14.75 and 19.75.
      const bool zero = zeroTpe && ++n % 10 == 0;
      uint8_t quality[4];
      // Both TPEs travel packed in one 32-bit word, and the word 0 stands for a sounding without
      // them.
      Vyk::LE::Put<uint32_t>(quality, zero ? 0u : Vyk::Format::ASCII::TpeQualityWord(0.3, 0.2));
      // The offsets put the survey at x 1000.25 to 1019.75 and y 5000.25 to 5019.75; the positions
      // and polygons in the tests rely on this. A failed ASSERT leaves this helper but not the
      // test that called it.
      ASSERT_TRUE(model.AddSounding(1000 + x, 5000 + y, -8.5, quality, -1, 0, 0, 0));
    }
}

// The order of the members matters: they are destroyed in reverse, so the model goes before the
// folder that holds its file, and scopedUi goes before the ui it refers to.
class CubeExports : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(model.Create(folder.File("survey.zld")));
    context.model = &model;
    context.cubeThreads = 1;
    // With 1 m cells, each cell of the FillSurvey square holds 2 x 2 = 4 soundings, and cell
    // centres lie at .5, where the tests read.
    settings.cellSize = 1.0;
  }
  CTempFolder folder;
  Vyk::Ui::CRecordingUserInterface ui;
  Vyk::Ui::CScopedUserInterface scopedUi{ui};
  CZLD model;
  GridCommandContext context;
  CubeExportSettings settings;
};

}  // namespace

// The node is checked twice: the raw bytes fix the layout of the record, and the codec values fix
// how it is read back. A writer and a codec that were wrong in the same way would pass the second
// check but not the first.
TEST(VykCubeGridWriter, ANodeOfTwelveSoundingsGivesItsRecordByteForByte) {
  CTempFolder folder;
  CVYKGrid grid;
  ASSERT_TRUE(grid.Create(folder.File("c.grd"), 1.0, 0));
  CVykCubeGridWriter writer(grid, nullptr);
  // The upper left corner (100, 50) comes before the lower right one (110, 40), so y falls from
  // the first pair to the second. The false asks for no hypothesis layers; the next test passes
  // true.
  ASSERT_TRUE(writer.Begin(CRealRectPosUp(100, 50, 110, 40), false));
  // The arguments are x, y, depth, ratio, uncertainty and count, the same order in which the text
  // export writes its columns.
  ASSERT_TRUE(writer.WriteNode(100.5, 49.5, -8.5, 0.25, 0.3125, 12));
  ASSERT_TRUE(writer.End());
  const int layer = grid.FindLayer("Cube");
  ASSERT_EQ(layer, 0);
  const std::vector<uint8_t> record = ReadAt(grid, layer, 100.5, 49.5);
  // WriteNode gets a depth but the record keeps a sum: -8.5 * 12 = -102. The slots for smallest
  // and largest carry the ratio 0.25 and the uncertainty 0.3125 instead of depths.
  EXPECT_EQ(record, CubeRecord(12, -102.0, 0.25, 0.3125));
  const Vyk::CVYKGridCodec& codec = grid.GetLayerCodec(layer);
  // The record has no depth of its own, so this value has to come from sum over count: -102 / 12 =
  // -8.5.
  EXPECT_DOUBLE_EQ(codec.GetValue(record.data(), 0), -8.5);   // depth
  EXPECT_DOUBLE_EQ(codec.GetValue(record.data(), 1), 0.25);   // ratio
  EXPECT_DOUBLE_EQ(codec.GetValue(record.data(), 2), 0.3125); // uncertainty
  // The origin is the area's first corner: the node lies at the centre of cell (0, 31) below it.
  double ox, oy;
  grid.GetOrigin(ox, oy);
  EXPECT_EQ(ox, 100.0);
  EXPECT_EQ(oy, 50.0);
  // Levels 1 to 5 were rebuilt over the area.
  const std::vector<uint8_t> coarse = Vyk::Test::RecordAt(grid, layer, 5, 100.5, 49.5);
  // The node is the one value in the area, so a coarser cell that sums up its children still has
  // sum -102 and count 12, and with them the same depth.
  EXPECT_DOUBLE_EQ(codec.GetValue(coarse.data(), 0), -8.5);
}

// Layer 0 takes the chosen hypothesis, wherever it stands in the arrays; the others follow in
// array order until the offered number of layers is used up.
TEST(VykCubeGridWriter, TheChosenHypothesisGoesToLayerZeroAndNoLayerBeyondTheOfferedOnes) {
  CTempFolder folder;
  CVYKGrid grid;
  ASSERT_TRUE(grid.Create(folder.File("c.grd"), 1.0, 0));
  CVykCubeGridWriter writer(grid, nullptr);
  ASSERT_TRUE(writer.Begin(CRealRectPosUp(0, 10, 10, 0), true));
  // Entry i has depth -(i + 1), uncertainty 0.1 * (i + 1) and count i + 1, so a record read back
  // shows which entry it came from.
  const double depths[] = {-1.0, -2.0, -3.0, -4.0};
  const double uncertainties[] = {0.1, 0.2, 0.3, 0.4};
  const int counts[] = {1, 2, 3, 4};
  // The node itself repeats the values of the fourth hypothesis, the chosen one: depth -4,
  // uncertainty 0.4, count 4.
  ASSERT_TRUE(writer.WriteNode(0.5, 9.5, -4.0, 0, 0.4, 4));
  // Two offered, the chosen one the fourth.
  ASSERT_TRUE(writer.WriteHypotheses(2, 3, depths, uncertainties, counts));
  ASSERT_TRUE(writer.End());
  // Three layers are "Cube" and the two offered hypotheses; the entries with depths -2 and -3 find
  // no place and must not create layers.
  ASSERT_EQ(grid.GetLayerCount(), 3);
  const int h0 = grid.FindLayer("Hypothesis No. 0"), h1 = grid.FindLayer("Hypothesis No. 1");
  ASSERT_GE(h0, 0);
  ASSERT_GE(h1, 0);
  // The sum is 4 * -4 = -16. A hypothesis has no ratio, so its uncertainty fills both the smallest
  // and the largest slot.
  EXPECT_EQ(ReadAt(grid, h0, 0.5, 9.5), CubeRecord(4, -16.0, 0.4, 0.4));
  // Entry 0 is the first one that was not chosen, so it takes the next layer, with the sum 1 * -1
  // = -1.
  EXPECT_EQ(ReadAt(grid, h1, 0.5, 9.5), CubeRecord(1, -1.0, 0.1, 0.1));
}

// Accept answers 0 to let a sounding through, 1 to leave it out and 2 to stop the export. The
// user's reply is remembered in the filter object, so the question comes up once per filter and
// not once per sounding.
TEST(CubeExportPointFilter, AsksOnceWhenToldToContinueAndStopsWhenToldToStop) {
  Vyk::Ui::CRecordingUserInterface ui;
  Vyk::Ui::CScopedUserInterface scoped(ui);
  // The value 5e-07 is not zero but must be treated as a missing TPE, so the filter cannot compare
  // with exact zero.
  double x = 0, y = 0, h = 0, z = 0, zero = 0, small = 5e-07, tpe = 0.3;
  int32_t ping = 0, beam = 0, attribute = 0;
  uint16_t flags = 0;
  Vyk::Melvo::Filters::CCubeExportPointFilter filter;
  // One TPE above zero is enough: 0.3 with 0 passes and raises no question, as the message count
  // below confirms.
  EXPECT_EQ(filter.Accept(&x, &y, &h, &z, &tpe, &zero, &ping, &beam, &attribute, &flags, 0, 0), 0);
  // The reply has to be scripted before the call that asks. No means do not stop, so the soundings
  // without TPEs are skipped.
  ui.ScriptAnswer(Answer::No);
  EXPECT_EQ(filter.Accept(&x, &y, &h, &z, &zero, &small, &ping, &beam, &attribute, &flags, 0, 0), 1);
  EXPECT_EQ(filter.Accept(&x, &y, &h, &z, &zero, &zero, &ping, &beam, &attribute, &flags, 0, 0), 1);
  ASSERT_EQ(ui.Messages().size(), 1u);
  // rfind with start position 0 can match only at the beginning, so the result 0 means that the
  // text starts with this phrase.
  EXPECT_EQ(ui.Messages()[0].text.rfind("While exporting data to the CUBE grid", 0), 0u);
  EXPECT_EQ(ui.Messages()[0].buttons, Vyk::Ui::Buttons::YesNo);

  // A second filter knows nothing of the first one's reply, so it asks again.
  Vyk::Melvo::Filters::CCubeExportPointFilter stopping;
  ui.ScriptAnswer(Answer::Yes);
  EXPECT_EQ(stopping.Accept(&x, &y, &h, &z, &zero, &zero, &ping, &beam, &attribute, &flags, 0, 0), 2);
  EXPECT_TRUE(stopping.Stopped());
  // Once stopped, the filter repeats 2 without asking: two filters have been used and there are
  // two messages.
  EXPECT_EQ(stopping.Accept(&x, &y, &h, &z, &zero, &zero, &ping, &beam, &attribute, &flags, 0, 0), 2);
  EXPECT_EQ(ui.Messages().size(), 2u);
}

TEST_F(CubeExports, TheGridExportWritesTheSurfaceAndItsHypotheses) {
  FillSurvey(model, true);
  ui.ScriptAnswer(Answer::No);  // continue past the soundings without TPU
  const std::string path = folder.File("cube.grd");
  const sGridCommandResult r = ExportCubeGrid(context, path, settings);
  ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
  // 160 soundings lack TPEs, yet the user is asked a single time.
  EXPECT_EQ(ui.Messages().size(), 1u);
  CVYKGrid grid;
  ASSERT_TRUE(grid.Open(path, true));
  const int cube = grid.FindLayer("Cube");
  ASSERT_GE(cube, 0);
  EXPECT_GE(grid.FindLayer("Hypothesis No. 0"), 0);
  // The cell from 1010 to 1011 lies well inside the survey, and none of the x values without TPEs
  // (1009.75 and 1014.75 are the nearest) falls into it, so all four of its soundings count.
  const std::vector<uint8_t> record = ReadAt(grid, cube, 1010.5, 5010.5);
  ASSERT_TRUE(grid.GetLayerCodec(cube).HoldsData(record.data()));
  EXPECT_NEAR(grid.GetLayerCodec(cube).GetValue(record.data(), 0), -8.5, 1e-4);
  EXPECT_GT(grid.GetLayerCodec(cube).GetValue(record.data(), 2), 0.0);
}

TEST_F(CubeExports, YesToTheTpuQuestionStopsTheWholeExportAndKeepsTheTarget) {
  FillSurvey(model, true);
  const std::string path = folder.File("cube.grd");
  // Known content in the target shows later whether the export touched it.
  Vyk::Test::WriteText(path, "previous");
  ui.ScriptAnswer(Answer::Yes);
  const sGridCommandResult r = ExportCubeGrid(context, path, settings);
  EXPECT_FALSE(r.ok);
  // stopped separates the user's own decision from an error; exports that fail for lack of data
  // leave it false.
  EXPECT_TRUE(r.stopped);
  ASSERT_EQ(ui.Messages().size(), 2u);  // the question, then that the target was kept
  EXPECT_NE(ui.Messages()[1].text.find("was left as it was"), std::string::npos);
  EXPECT_EQ(Vyk::Test::ReadText(path), "previous");
  // A default directory_iterator is the end, so distance counts the folder's entries; a third one
  // would be a temporary file left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2);  // survey and target
}

TEST_F(CubeExports, TheTextExportWritesTheEstimateAndOneFilePerOfferedHypothesis) {
  FillSurvey(model, true);  // soundings without TPU are left out without a question
  settings.alternativeHypotheses = 2;
  settings.separator = 2;
  const std::string path = folder.File("survey.cpts");
  const sGridCommandResult r = ExportCubeText(context, path, settings);
  ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
  EXPECT_TRUE(ui.Messages().empty());
  const std::string text = Vyk::Test::ReadText(path);
  ASSERT_FALSE(text.empty());
  double x, y, depth, ratio, uncertainty;
  int count;
  // A blank in the format matches any run of white space but no comma, so six conversions also
  // show that separator 2 puts white space between the columns.
  ASSERT_EQ(std::sscanf(text.c_str(), "%lf %lf %lf %lf %lf %d", &x, &y, &depth, &ratio, &uncertainty, &count), 6);
  EXPECT_NEAR(depth, -8.5, 1e-4);
  EXPECT_GT(count, 0);
  // Each node here holds one hypothesis: file 0 gets it, file 1 is never needed.
  EXPECT_TRUE(std::filesystem::exists(folder.File("survey-hyp000.cpts")));
  // The file name takes "-hyp" and a three-digit index before its extension. The number of
  // alternatives is an upper limit: a file that would have no content is not created.
  EXPECT_FALSE(std::filesystem::exists(folder.File("survey-hyp001.cpts")));
}

TEST_F(CubeExports, AnAreaWithoutItsPolygonRunsNothingAndAMissingFolderIsNamed) {
  FillSurvey(model, false);
  // The context has no polygon for this area, and the export must not fall back to the entire
  // survey.
  settings.area = kArea3DView;
  // This failure shows no message, since the count at the end of the test covers the two missing
  // folders alone.
  EXPECT_FALSE(ExportCubeText(context, folder.File("a.cpts"), settings).ok);
  EXPECT_FALSE(std::filesystem::exists(folder.File("a.cpts")));
  settings.area = kAreaEntireSurvey;
  // The folder "none" is not created, so the target cannot be opened for writing.
  const std::string path = folder.File("none/c.grd");
  const sGridCommandResult r = ExportCubeGrid(context, path, settings);
  EXPECT_FALSE(r.ok);
  ASSERT_FALSE(r.errors.empty());
  EXPECT_NE(r.errors[0].find(path), std::string::npos) << r.errors[0];
  const std::string text = folder.File("none/c.cpts");
  const sGridCommandResult t = ExportCubeText(context, text, settings);
  EXPECT_FALSE(t.ok);
  ASSERT_FALSE(t.errors.empty());
  EXPECT_NE(t.errors[0].find(text), std::string::npos) << t.errors[0];
  // Each failure was shown, naming its file.
  ASSERT_EQ(ui.Messages().size(), 2u);
  EXPECT_NE(ui.Messages()[0].text.find(path), std::string::npos);
  EXPECT_NE(ui.Messages()[1].text.find(text), std::string::npos);
  EXPECT_EQ(ui.Messages()[1].kind, Vyk::Ui::MessageKind::Error);
}

TEST_F(CubeExports, TheDriverRunsIntoAGridWriterOfItsOwn) {
  FillSurvey(model, false);
  CVYKGrid grid;
  ASSERT_TRUE(grid.Create(folder.File("own.grd"), 1.0, 0));
  Vyk::VykCube cube;
  cube.SetCellSize(1.0);
  CRealPolygon inside;
  // The corners are given as smallest x, smallest y, largest x, largest y.
  inside.SetRect(1005, 5005, 1010, 5010);
  ASSERT_TRUE(RunCubeIntoGrid(cube, model, inside, grid, nullptr));
  const int layer = grid.FindLayer("Cube");
  ASSERT_GE(layer, 0);
  EXPECT_TRUE(grid.GetLayerCodec(layer).HoldsData(ReadAt(grid, layer, 1007.5, 5007.5).data()));
  // Soundings exist at (1015.5, 5015.5), so the empty cell is the work of the polygon and not of
  // the survey.
  EXPECT_FALSE(grid.GetLayerCodec(layer).HoldsData(ReadAt(grid, layer, 1015.5, 5015.5).data()));
  // The overload without a polygon covers the whole survey. It runs with the same cube and grid,
  // and the old layer index now finds data where there was none, so a repeated run fills the
  // existing layer.
  ASSERT_TRUE(RunCubeIntoGrid(cube, model, grid, nullptr));
  EXPECT_TRUE(grid.GetLayerCodec(layer).HoldsData(ReadAt(grid, layer, 1015.5, 5015.5).data()));
}

namespace {

// A survey of 100 soundings on a 10 m square, all with the given TPEs and flags.
void FillUniform(CZLD& model, double thu, double tvu, int32_t flags) {
  // The remainder gives the column and the integer quotient the row: i = 37 lies at (1007.5,
  // 5003.5), the centre of a 1 m cell.
  for (int i = 0; i < 100; ++i) {
    uint8_t quality[4];
    Vyk::LE::Put<uint32_t>(quality, thu == 0.0 && tvu == 0.0 ? 0u : Vyk::Format::ASCII::TpeQualityWord(thu, tvu));
    ASSERT_TRUE(model.AddSounding(1000.5 + i % 10, 5000.5 + i / 10, -8.5, quality, -1, 0, 0, flags));
  }
  ASSERT_TRUE(model.FlushBlocks());
}

}  // namespace

// An export in which no node received a sounding wrote no data: it fails, says why, and leaves
// the target as it was (or absent) with no temporary file beside it.
TEST(CubeExportsWithoutData, NeitherExportReportsSuccessAndTheTargetIsKept) {
  struct sCase {
    const char* name;
    bool qualityModel;
    double thu, tvu;
    int32_t flags;
    const char* why;
  };
  const sCase cases[] = {
      {"no uncertainties", false, 0.0, 0.0, 0, "the survey has no uncertainties"},
      {"quality model", true, 0.0, 0.0, 0, "the survey has no uncertainties (its soundings carry quality values)"},
      {"all rejected", false, 0.3, 0.2, 1, "every sounding of the survey is rejected"},
  };
  for (const sCase& c : cases) {
    // Both exports must give the same error text, so each case runs through each of them.
    for (bool grid : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.name << (grid ? ", grid" : ", text"));
      // A new folder per run keeps the count of its entries meaningful.
      CTempFolder folder;
      Vyk::Ui::CRecordingUserInterface ui;
      Vyk::Ui::CScopedUserInterface scopedUi{ui};
      CZLD model;
      ASSERT_TRUE(c.qualityModel ? model.CreateWithQName(folder.File("survey.zld"), "Q")
                                 : model.Create(folder.File("survey.zld")));
      FillUniform(model, c.thu, c.tvu, c.flags);
      GridCommandContext context;
      context.model = &model;
      context.cubeThreads = 1;
      CubeExportSettings settings;
      settings.cellSize = 1.0;
      // With hypotheses switched on, a leftover hypothesis file would show in the entry count too.
      settings.alternativeHypotheses = 2;
      const std::string path = folder.File(grid ? "cube.grd" : "cube.cpts");
      Vyk::Test::WriteText(path, "previous");
      if (grid) ui.ScriptAnswer(Answer::No);  // continue past the soundings without TPU
      const sGridCommandResult r = grid ? ExportCubeGrid(context, path, settings) : ExportCubeText(context, path, settings);
      EXPECT_FALSE(r.ok);
      EXPECT_FALSE(r.stopped);
      const std::string expected = "'" + path + "' was not written: no node received a sounding: " + c.why + ".";
      ASSERT_EQ(r.errors.size(), 1u);
      EXPECT_EQ(r.errors[0], expected);
      ASSERT_FALSE(ui.Messages().empty());
      // The last message is taken and not the first, because in a grid run the TPU question can
      // come before the error.
      EXPECT_EQ(ui.Messages().back().text, expected);
      EXPECT_EQ(ui.Messages().back().kind, Vyk::Ui::MessageKind::Error);
      EXPECT_EQ(Vyk::Test::ReadText(path), "previous");
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2)  // survey and target
          << "no temporary or hypothesis file is left";
    }
  }
}

// Inside an area without soundings nothing is written either; the reason names the area.
TEST_F(CubeExports, AnAreaWithoutSoundingsWritesNothing) {
  FillSurvey(model, false);
  CRealPolygon empty;
  // The rectangle from (0, 0) to (10, 10) is far from the soundings, which start at (1000.25,
  // 5000.25).
  empty.SetRect(0, 0, 10, 10);
  // The polygons are indexed by the area constants; the polygon here and the area in the settings
  // must name the same one, or the export finds no polygon.
  context.areas[kAreaSelectedPolygon] = empty;
  settings.area = kAreaSelectedPolygon;
  const std::string path = folder.File("empty.cpts");
  const sGridCommandResult r = ExportCubeText(context, path, settings);
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0], "'" + path + "' was not written: no node received a sounding: the area holds no soundings.");
  EXPECT_FALSE(std::filesystem::exists(path));
}
