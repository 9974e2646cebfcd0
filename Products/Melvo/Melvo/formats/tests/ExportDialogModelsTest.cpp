// The import and export dialogs' logic: the area list, the order of the OK checks with their
// messages, the records handed to the commands, and the file preview's text.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "ExportDialogModels.h"
#include "MelvoStrings.h"
#include "TempFolder.h"

using namespace Vyk::Melvo::Imports;
using Vyk::GetMelvoString;
using Vyk::Test::CTempFolder;

namespace {

// An area's index in the array is also the data number of its list item, so a missing polygon
// leaves a gap in the numbers and does not shift the later ones.
TEST(ExportDialogModelsTest, AreaListHoldsOnlyExistingPolygons) {
  std::array<std::optional<CRealPolygon>, 4> areas;
  EXPECT_EQ(BuildAreaList(areas), (std::vector<sChoiceItem>{{"Entire Survey", 0}}));
  // Even a polygon without points gets its item: what counts is that the optional has a value.
  areas[2] = CRealPolygon();
  areas[3] = CRealPolygon();
  // No 3-D view polygon: no item with data 1.
  EXPECT_EQ(BuildAreaList(areas), (std::vector<sChoiceItem>{
                                      {"Entire Survey", 0}, {"All In Slice view", 2}, {"All Inside Polygon Selection", 3}}));
  areas[1] = CRealPolygon();
  EXPECT_EQ(BuildAreaList(areas).size(), 4u);
  // The 3-D view comes back in its numeric place, between items 0 and 2, and not at the end of the
  // list.
  EXPECT_EQ(BuildAreaList(areas)[1], (sChoiceItem{"All In 3D View", 1}));
}

TEST(ExportDialogModelsTest, CubeExportChecksInOrder) {
  struct sCase {
    const char* name;
    const char* cell;
    bool exportHypotheses;
    const char* hypotheses;
    const char* median;
    const char* capture;
    const char* searchMin;
    EAcceptResult result;
    int message;  // string number, 0 for none
  };
  // The values are the texts as typed into the dialog. In "cell 0.1 refused first" every other
  // field is wrong too, and "hypotheses 1" also has the bad median 8, so their messages prove the
  // order cell size, hypotheses, median. The median 8 is refused although 7 and 9 pass, so the
  // length has to be odd. A search minimum above the maximum keeps the dialog open without a
  // message, hence kStay with 0.
  const sCase cases[] = {
      {"median 9 capture 5 passes", "2.0", true, "5", "9", "5", "3", EAcceptResult::kAccepted, 0},
      {"cell 0.1 refused first", "0.1", true, "1", "8", "0", "9", EAcceptResult::kMessage, Vyk::kStringCubeCellSizeSmall},
      {"cell nan refused", "nan", true, "5", "9", "5", "3", EAcceptResult::kMessage, Vyk::kStringCubeCellSizeSmall},
      {"hypotheses 1", "2.0", true, "1", "8", "5", "3", EAcceptResult::kMessage, Vyk::kStringHypothesesRange},
      {"hypotheses 256", "2.0", true, "256", "9", "5", "3", EAcceptResult::kMessage, Vyk::kStringHypothesesRange},
      {"hypotheses unchecked", "2.0", false, "1", "9", "5", "3", EAcceptResult::kAccepted, 0},
      {"median 8", "2.0", true, "5", "8", "5", "3", EAcceptResult::kMessage, Vyk::kStringMedianLengthRange},
      {"median 17", "2.0", true, "5", "17", "5", "3", EAcceptResult::kMessage, Vyk::kStringMedianLengthRange},
      {"capture 0.5", "2.0", true, "5", "9", "0.5", "3", EAcceptResult::kMessage, Vyk::kStringCaptureDistanceRange},
      {"capture 20.5", "2.0", true, "5", "9", "20.5", "3", EAcceptResult::kMessage, Vyk::kStringCaptureDistanceRange},
      {"search min above max", "2.0", true, "5", "9", "5", "9", EAcceptResult::kStay, 0},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The constructor's argument selects the kind of export: true accepts the entire survey at
    // once, while the grid export further down passes false and gets a question.
    CExportCubeModel model(true);
    model.cellSizeText = c.cell;
    model.exportHypotheses = c.exportHypotheses;
    model.hypothesesText = c.hypotheses;
    model.medianLengthText = c.median;
    model.captureText = c.capture;
    model.searchMinText = c.searchMin;
    const sAcceptOutcome outcome = model.Accept();
    EXPECT_EQ(outcome.result, c.result);
    // Number 0 in the table stands for no message, which the model reports as an empty text.
    EXPECT_EQ(outcome.message, c.message ? GetMelvoString(c.message) : "");
  }
  // The grid export over the entire survey asks before it starts; the record holds the values.
  CExportCubeModel grid(false, 2.5);
  // The cell size handed to the constructor appears in the field with four decimals.
  EXPECT_EQ(grid.cellSizeText, "2.5000");
  EXPECT_EQ(grid.medianLengthText, "7");
  grid.method = 2;
  grid.exportHypotheses = false;
  // The record is already filled when the answer is kAsk, as the checks below show, so the caller
  // can go on with it once the user agrees.
  EXPECT_EQ(grid.Accept().result, EAcceptResult::kAsk);
  EXPECT_DOUBLE_EQ(grid.settings.cellSize, 2.5);
  // An unchecked box gives 0 alternatives, whatever number is still in the text field.
  EXPECT_EQ(grid.settings.alternativeHypotheses, 0);
  EXPECT_EQ(grid.settings.cube.method, 2);
  EXPECT_EQ(grid.settings.cube.queueLength, 7);
  // With a polygon area there is no question, and a second Accept refreshes the record.
  grid.area = kAreaSliceView;
  EXPECT_EQ(grid.Accept().result, EAcceptResult::kAccepted);
  EXPECT_EQ(grid.settings.area, kAreaSliceView);
}

TEST(ExportDialogModelsTest, GridExportChecks) {
  CExportGridModel model;
  // 0.005 is refused and 0.01 passes, so the smallest cell size is itself allowed.
  model.cellSizeText = "0.005";
  EXPECT_EQ(model.Accept().message, GetMelvoString(Vyk::kStringCellSizeInvalid));
  model.cellSizeText = "0.01";
  EXPECT_EQ(model.Accept().result, EAcceptResult::kAccepted);
  EXPECT_TRUE(model.settings.newGrid);
  EXPECT_DOUBLE_EQ(model.settings.cellSize, 0.01);

  // From here on the target is an existing grid and the export merges into it, which brings the
  // layer checks into play.
  model.targetIsGrid = true;
  model.newGrid = false;
  // Each layer is a name with its id; the ids 1 and 4 differ from the list positions 0 and 1.
  model.layers = {{"depth", 1}, {"Backscatter", 4}};
  model.cellSizeText = "0";  // merging keeps the grid's own cell size
  EXPECT_EQ(model.Accept().message, GetMelvoString(Vyk::kStringLayerNameMissing));
  // "DEPTH" collides with "depth", so names are compared without regard to case.
  model.layerName = "DEPTH";
  EXPECT_EQ(model.Accept().message, GetMelvoString(Vyk::kStringLayerNameExists));
  model.layerName = "Depth 2";
  EXPECT_EQ(model.Accept().result, EAcceptResult::kAccepted);
  EXPECT_TRUE(model.settings.newLayer);
  EXPECT_EQ(model.settings.layerName, "Depth 2");
  model.layerMode = 2;
  // layerIndex is the position in the list: 1 selects "Backscatter", and the record must carry its
  // id 4, not the position.
  model.layerIndex = 1;
  EXPECT_EQ(model.Accept().result, EAcceptResult::kAccepted);
  // Switching to an existing layer has to clear newLayer, which the Accept before had set.
  EXPECT_FALSE(model.settings.newLayer);
  EXPECT_TRUE(model.settings.addToLayer);
  EXPECT_EQ(model.settings.layerId, 4);

  CExportGridAsciiModel ascii;
  // The four texts are too small, not a number, far too large and no number at all; one message
  // covers them.
  for (const char* bad : {"0.005", "nan", "1e300", "x"}) {
    ascii.cellSizeText = bad;
    EXPECT_EQ(ascii.Accept().message, GetMelvoString(Vyk::kStringCellSizeInvalid)) << bad;
  }
  ascii.cellSizeText = "0.5";
  EXPECT_EQ(ascii.Accept().result, EAcceptResult::kAccepted);
  EXPECT_DOUBLE_EQ(ascii.settings.cellSize, 0.5);
}

TEST(ExportDialogModelsTest, ImportScaleTrianglesAndProfileChecks) {
  CImportAsciiModel import;
  EXPECT_TRUE(import.Questions().empty());
  import.Spin(1);
  EXPECT_EQ(import.scaleText, "1.200");
  import.Invert();
  EXPECT_EQ(import.scaleText, "-1.200");
  import.scaleText = "0";
  import.allText = false;
  // With both problems present the questions come in a fixed order, the scale first.
  EXPECT_EQ(import.Questions(), (std::vector<int>{Vyk::kStringZeroVerticalScale, Vyk::kStringNotAllAscii}));

  CExportTrianglesModel triangles;
  // The maximum length can be edited only when the automatic choice is off, and only then is it
  // tested below.
  EXPECT_FALSE(triangles.IsMaximumEnabled());
  triangles.automatic = false;
  triangles.maximumText = "0.05";
  EXPECT_FALSE(triangles.Accept());
  // The limit 0.1 is itself allowed.
  triangles.maximumText = "0.1";
  EXPECT_TRUE(triangles.Accept());

  struct sCase {
    const char* name;
    const char* scale;
    bool everyPoint;
    const char* distance;
    int layout;
    bool canConvert;
    EAcceptResult result;
  };
  // The scale is judged by its size without the sign: 0.005 is too small while -0.01 passes.
  // Distances are tested with everyPoint off, where they are used, and "inf" is refused like a
  // negative one. Layout 1 writes latitude and longitude, so it needs a survey that can convert,
  // and this is the one refusal here that shows a message.
  const sCase cases[] = {
      {"defaults", "1.000", true, "0", 0, true, EAcceptResult::kAccepted},
      {"scale 0.005", "0.005", true, "0", 0, true, EAcceptResult::kStay},
      {"scale nan", "nan", true, "0", 0, true, EAcceptResult::kStay},
      {"negative distance", "1", false, "-1", 0, true, EAcceptResult::kStay},
      {"distance inf", "1", false, "inf", 0, true, EAcceptResult::kStay},
      {"negative scale", "-0.01", false, "5", 0, true, EAcceptResult::kAccepted},
      {"lat lon without conversion", "1", true, "0", 1, false, EAcceptResult::kMessage},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    CExportProfileAsciiModel model;
    model.scaleText = c.scale;
    model.everyPoint = c.everyPoint;
    model.distanceText = c.distance;
    model.layout = c.layout;
    model.canConvert = c.canConvert;
    EXPECT_EQ(model.Accept().result, c.result);
  }
  CExportProfileAsciiModel model;
  model.everyPoint = false;
  model.distanceText = "5";
  model.encoding = 2;
  ASSERT_EQ(model.Accept().result, EAcceptResult::kAccepted);
  // The distance typed by the user becomes the step of the record.
  EXPECT_DOUBLE_EQ(model.settings.step, 5.0);
  EXPECT_EQ(model.settings.encoding, 2);
}

TEST(ExportDialogModelsTest, PreviewNumbersLinesAndStopsAtTheLimit) {
  CTempFolder folder;
  const std::string path = folder.File("points.txt");
  {
    // Binary mode keeps "\r\n" as written on every platform. The inner block closes the stream, so
    // the file is complete before the preview reads it.
    std::ofstream out(path, std::ios::binary);
    // 1001 lines are one more than the preview shows, the smallest file that reaches the limit.
    for (int i = 1; i <= 1001; ++i) out << "a\tb" << i << "\r\n";
  }
  const auto preview = BuildPreviewText(path);
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->text.substr(0, 20), "1    a b1\n2    a b2\n");
  EXPECT_NE(preview->text.find("\n1000 a b1000\n--- ONLY FIRST 1000 LINES ARE PREVIEWED ---\n"), std::string::npos);
  EXPECT_EQ(preview->text.find("b1001"), std::string::npos);

  // A file without line ends is cut at 4096 characters.
  const std::string endless = folder.File("endless.txt");
  // The unnamed stream is destroyed at the end of the statement, which closes the file before it
  // is read.
  std::ofstream(endless, std::ios::binary) << std::string(100000, 'x');
  const auto cut = BuildPreviewText(endless);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->text, "1    " + std::string(4096, 'x') + "\n");
  // The prefix counts as part of the line: 5 + 4096 = 4101.
  EXPECT_EQ(cut->longestLine, 4101u);
  EXPECT_FALSE(BuildPreviewText(folder.File("missing.txt")));
}

TEST(ExportDialogModelsTest, ImportFileTypesByKind) {
  CTempFolder folder;
  struct sCase {
    const char* name;
    std::string bytes;
    const char* type;
    bool text;
  };
  // The wide text needs its length of 12 because zero bytes would end a plain literal: 2 bytes of
  // byte order mark and 5 characters of 2 bytes. Its literal is split so that "\xFE" does not
  // swallow the following 1 as a hex digit, nor "\0" the following 2 as an octal one.
  const sCase cases[] = {
      {"plain.txt", "1000.25,5000.75,-12.50\r\n1001.25,5001.75,-12.75\r\n", "Ascii", true},
      {"wide.txt", std::string("\xFF\xFE" "1\0,\0" "2\0\r\0\n\0", 12), "Unicode", true},
      {"profile.ryx", std::string("VYKMELVOFLTR2.00") + std::string(8, '\0'), "VYK Proprietary", false},
      // A few short lines are text, whatever their line ends.
      {"short.pts", "1,2,-3\n4,5,-6\n7,8,-9\n", "Ascii", true},
      {"short crlf.pts", "1\t2\t-3\r\n4\t5\t-6\r\n", "Ascii", true},
      {"bytes.bin", std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8), "Binary", false},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.File(c.name);
    std::ofstream(path, std::ios::binary) << c.bytes;
    // Starts with the opposite of the expected value, so the check passes only if the function
    // sets it.
    bool isText = !c.text;
    EXPECT_EQ(ImportFileTypeText(path, isText), c.type);
    EXPECT_EQ(isText, c.text);
  }
  // Starts as true for the same reason: a missing file has to set it to false.
  bool isText = true;
  EXPECT_EQ(ImportFileTypeText(folder.File("missing.txt"), isText), "Error");
  EXPECT_FALSE(isText);
}

TEST(ExportDialogModelsTest, TransformationNeedsAnExistingDatabase) {
  CTempFolder folder;
  const std::string database = folder.File("target.db");
  // One letter is no real database, but it is enough here: the check asks whether the file exists
  // and does not read it.
  std::ofstream(database) << "x";
  struct sCase {
    const char* name;
    int transformation;
    std::string path;
    bool refused;
  } cases[] = {
      {"none, no path", 0, "", false},
      {"2d, existing", 1, database, false},
      {"3d, existing", 2, database, false},
      {"2d, no path", 1, "", true},
      {"3d, missing", 2, folder.File("missing.db"), true},
      {"2d, a folder", 1, folder.Path().string(), true},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty result means that the export may go on. Transformation 0 ignores the path; 1 and 2
    // need one that names an existing file, so a folder is refused although it exists.
    const auto message = CheckExportTransformation(c.transformation, c.path);
    EXPECT_EQ(message.has_value(), c.refused);
    if (message) {
      EXPECT_EQ(*message, kTransformationDatabaseMissing);
    }
  }
}

}  // namespace
