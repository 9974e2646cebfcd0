// The height profile as text: golden bytes of the four encodings, the sampling along the whole
// profile, the geographic layout and what a failed write leaves behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "HeightProfileExport.h"
#include "TempFolder.h"

using namespace Vyk::Melvo::Imports;
using Vyk::Test::CTempFolder;

namespace {

std::vector<sHeightProfileSegment> OnePoint() { return {{{{1.0, 2.0, -3.5, 0.0}}}}; }

// A straight profile along x: each segment's points at x equal to their distance, height -x.
sHeightProfileSegment Straight(std::initializer_list<double> distances) {
  sHeightProfileSegment segment;
  for (double d : distances) segment.points.push_back({d, 100.0, -d, d});
  return segment;
}

class CFakeConversion : public Vyk::Format::IPositionConversion {
 public:
  bool GeographicToGrid(double, double, double&, double&) override { return false; }
  bool GridToGeographic(double x, double y, double& latitude, double& longitude) override {
    latitude = 52.0 + y / 1000.0;
    longitude = 4.0 + x / 1000.0;
    return true;
  }
};

TEST(HeightProfileExportTest, GoldenBytesOfTheEncodingsAndSeparators) {
  struct sCase {
    const char* name;
    int encoding, separator;
    std::string expected;
  };
  using namespace std::string_literals;
  const std::string line = "1.0000,2.0000,-3.50\r\n";
  std::string before, after;
  for (char c : line) before += "\0"s + c, after += c + "\0"s;
  const sCase cases[] = {
      {"ascii comma", 0, 0, line},
      {"utf8 tab", 3, 1, "1.0000\t2.0000\t-3.50\r\n"},
      {"big endian", 1, 0, before},
      {"little endian", 2, 0, after},
      {"ascii space", 0, 2, "1.0000 2.0000 -3.50\r\n"},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeightProfileExportSettings settings;
    settings.encoding = c.encoding;
    settings.separator = c.separator;
    std::string bytes, error;
    ASSERT_TRUE(FormatHeightProfile(OnePoint(), settings, nullptr, bytes, error));
    EXPECT_EQ(bytes, c.expected);  // no byte-order mark in any encoding
  }
  HeightProfileExportSettings scaled;
  scaled.verticalScale = -2.0;
  std::string bytes, error;
  ASSERT_TRUE(FormatHeightProfile(OnePoint(), scaled, nullptr, bytes, error));
  EXPECT_EQ(bytes, "1.0000,2.0000,7.00\r\n");
}

TEST(HeightProfileExportTest, SamplingRunsAlongTheWholeProfileAndNeverAcrossAGap) {
  struct sCase {
    const char* name;
    std::vector<sHeightProfileSegment> profile;
    double step;
    std::vector<double> expected;  // distances of the output points
  };
  const sCase cases[] = {
      {"every point", {Straight({0, 3, 12}), {}, Straight({12, 14})}, 0.0, {0, 3, 12, 12, 14}},
      {"tiny step is every point", {Straight({0, 3, 12})}, 0.0001, {0, 3, 12}},
      {"step 5 on 12 m", {Straight({0, 12})}, 5.0, {0, 5, 10}},
      {"second segment continues", {Straight({0, 12}), Straight({12, 20})}, 5.0, {0, 5, 10, 15, 20}},
      {"gap between segments", {Straight({0, 4}), {}, Straight({8, 21})}, 5.0, {0, 10, 15, 20}},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<sHeightProfilePoint> points = HeightProfileOutputPoints(c.profile, c.step);
    ASSERT_EQ(points.size(), c.expected.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      EXPECT_DOUBLE_EQ(points[i].distance, c.expected[i]);
      EXPECT_DOUBLE_EQ(points[i].x, c.expected[i]);  // interpolated between the points around it
      EXPECT_DOUBLE_EQ(points[i].height, -c.expected[i]);
    }
  }
}

TEST(HeightProfileExportTest, FilesGeographicLayoutAndFailures) {
  CTempFolder folder;
  HeightProfileExportSettings settings;
  settings.step = 5.0;
  std::string error;
  const std::string path = folder.File("profile.pts");
  ASSERT_TRUE(ExportHeightProfile(path, {Straight({0, 12})}, settings, nullptr, error)) << error;
  EXPECT_EQ(Vyk::Test::ReadText(path),
            "0.0000,100.0000,-0.00\r\n5.0000,100.0000,-5.00\r\n10.0000,100.0000,-10.00\r\n");

  settings.layout = 1;
  settings.step = 0.0;
  CFakeConversion conversion;
  ASSERT_TRUE(ExportHeightProfile(path, OnePoint(), settings, &conversion, error)) << error;
  EXPECT_EQ(Vyk::Test::ReadText(path), "52.00200000,4.00100000,-3.50\r\n");

  // Latitude and longitude without a conversion: refused before any file is made.
  const std::string refused = folder.File("refused.pts");
  EXPECT_FALSE(ExportHeightProfile(refused, OnePoint(), settings, nullptr, error));
  EXPECT_NE(error.find(refused), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(refused));

  // A target that cannot be written: the reason names it and nothing is left behind.
  settings.layout = 0;
  const std::string missing = folder.File("no-such-folder/profile.pts");
  EXPECT_FALSE(ExportHeightProfile(missing, OnePoint(), settings, nullptr, error));
  EXPECT_NE(error.find(missing), std::string::npos);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

}  // namespace
