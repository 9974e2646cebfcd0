// The imported-files selector's list per cleaning area: the files of the loaded soundings for the
// slice box and the 3-D view's area, every file for the others; and the line selection its marks
// make.

#include "ImportedFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "LineSelection.h"

using namespace Vyk;

namespace {

sMelvoPoint PointOfPing(int32_t ping) {
  sMelvoPoint p{};
  p.ping = ping;
  return p;
}

TEST(ImportedFiles, FilesOfTheLoadedSoundingsAskOncePerRunOfAPing) {
  // Pings 0 and 1 belong to file 2, ping 5 to file 0, ping 7 to no file.
  const std::map<int32_t, int32_t> lineOf = {{0, 2}, {1, 2}, {5, 0}, {7, -1}};
  const std::vector<sMelvoPoint> points = {PointOfPing(0), PointOfPing(0), PointOfPing(0), PointOfPing(7),
                                           PointOfPing(7), PointOfPing(5), PointOfPing(0), PointOfPing(1)};
  std::vector<int32_t> asked;
  const std::set<int32_t> files =
      LineFilesOfPoints(points.data(), static_cast<int32_t>(points.size()), [&](int32_t ping) {
        asked.push_back(ping);
        return lineOf.at(ping);
      });
  EXPECT_EQ(files, (std::set<int32_t>{0, 2}));
  EXPECT_EQ(asked, (std::vector<int32_t>{0, 7, 5, 0, 1}));
  EXPECT_TRUE(LineFilesOfPoints(nullptr, 3, [](int32_t) { return 0; }).empty());
  EXPECT_TRUE(LineFilesOfPoints(points.data(), 0, [](int32_t) { return 0; }).empty());
}

struct sListCase {
  const char* name;
  int area;
  std::optional<std::set<int32_t>> present;
  std::vector<int32_t> expected;
};

class ListedLineFilesByArea : public ::testing::TestWithParam<sListCase> {};

TEST_P(ListedLineFilesByArea, ListsTheFilesOfTheArea) {
  const sListCase& c = GetParam();
  EXPECT_EQ(ListedLineFiles(c.area, 4, c.present), c.expected);
}

const std::set<int32_t> kFilesOneAndThree = {1, 3};

INSTANTIATE_TEST_SUITE_P(
    FourFiles, ListedLineFilesByArea,
    ::testing::Values(sListCase{"SliceBoxOnlyThePresent", 0, kFilesOneAndThree, {1, 3}},
                      sListCase{"View3DOnlyThePresent", 1, kFilesOneAndThree, {1, 3}},
                      sListCase{"View3DNothingLoaded", 1, std::set<int32_t>{}, {}},
                      sListCase{"View3DGridPointsEveryFile", 1, std::nullopt, {0, 1, 2, 3}},
                      sListCase{"EntireSurveyEveryFile", 2, kFilesOneAndThree, {0, 1, 2, 3}},
                      sListCase{"InsidePolygonEveryFile", 3, kFilesOneAndThree, {0, 1, 2, 3}},
                      sListCase{"OutsidePolygonEveryFile", 4, std::set<int32_t>{}, {0, 1, 2, 3}},
                      sListCase{"PresentBeyondTheModelIgnored", 0, std::set<int32_t>{2, 9}, {2}}),
    [](const ::testing::TestParamInfo<sListCase>& info) { return std::string(info.param.name); });

// The marks into the line selection: each file its check when listed, else its kept mark, else
// enabled; every file enabled is the all-lines answer true, anything else lists every file.
struct sMarksCase {
  const char* name;
  int32_t fileCount;
  FileMarks shown;
  FileMarks kept;
  std::optional<FileMarks> listed;  // no value: the all-lines answer true
};

class LineSelectionOfMarks : public ::testing::TestWithParam<sMarksCase> {};

TEST_P(LineSelectionOfMarks, EveryFileTakesItsMark) {
  const sMarksCase& c = GetParam();
  // The selection listed files before (one beyond the survey): what it held is replaced.
  CLineSelection selection;
  selection.SetLines({{0, false}, {9, false}});
  SelectMarkedLineFiles(selection, c.fileCount, c.shown, c.kept);
  if (!c.listed) {
    EXPECT_TRUE(selection.IsAllLines());
    EXPECT_TRUE(selection.AllLinesAnswer());
  } else {
    EXPECT_FALSE(selection.IsAllLines());
    EXPECT_EQ(selection.Lines(), *c.listed);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Marks, LineSelectionOfMarks,
    ::testing::Values(
        // Every file listed.
        sMarksCase{"AllTicked", 3, {{0, true}, {1, true}, {2, true}}, {}, std::nullopt},
        sMarksCase{"OneUnticked", 3, {{0, true}, {1, false}, {2, true}}, {}, FileMarks{{0, true}, {1, false}, {2, true}}},
        sMarksCase{"None", 2, {{0, false}, {1, false}}, {}, FileMarks{{0, false}, {1, false}}},
        // Files the area leaves out keep their marks; a file never marked is enabled.
        sMarksCase{"NotShownKeepsItsUntick", 3, {{0, true}}, {{1, false}}, FileMarks{{0, true}, {1, false}, {2, true}}},
        sMarksCase{"NotShownTickedOrNeverMarked", 3, {{1, true}}, {{0, true}}, std::nullopt},
        sMarksCase{"NothingShownKeptMarksDecide", 2, {}, {{0, false}, {1, true}}, FileMarks{{0, false}, {1, true}}},
        sMarksCase{"NoneAlsoForTheFilesNotShown", 3, {{0, false}}, {{1, false}, {2, false}},
                   FileMarks{{0, false}, {1, false}, {2, false}}},
        sMarksCase{"TheCheckShownWinsOverAKeptMark", 2, {{1, true}}, {{1, false}}, std::nullopt},
        // No line files, or marks of files the survey does not hold.
        sMarksCase{"EmptyModel", 0, {}, {}, std::nullopt},
        sMarksCase{"EmptyModelWithMarks", 0, {{0, false}}, {{1, false}}, std::nullopt},
        sMarksCase{"MarksBeyondTheSurveyIgnored", 2, {{0, true}, {1, true}}, {{2, false}, {-1, false}}, std::nullopt}),
    [](const ::testing::TestParamInfo<sMarksCase>& info) { return std::string(info.param.name); });

}  // namespace
