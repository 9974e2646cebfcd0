// The imported-files selector's list per cleaning area: the files of the loaded soundings for the
// slice box and the 3-D view's area, every file for the others.

#include "ImportedFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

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

}  // namespace
